#pragma once

// The program's one printer. Every print command, the preview and the printer setup use the same
// QPrinter, so that what the user chose in the setup dialogs (printer, paper, orientation, margins)
// is what the next print gets. Those choices are kept through a settings store the program
// installs (its settings file); a chosen printer that is no longer installed, or no printer at all
// (common on Linux), means printing to a PDF file the user names.

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <functional>
#include <optional>

class QPrinter;
class QTextDocument;
class QWidget;

namespace qm::kit {

/// The printer's page in device units and inches, read from its current settings.
struct PageMetrics {
    int dpiX = 0;
    int dpiY = 0;
    int pageWidth = 0;   // the whole sheet, device units, in the current orientation
    int pageHeight = 0;
    int offsetX = 0;     // the unprintable edge, device units
    int offsetY = 0;
    double widthInches = 0;
    double heightInches = 0;
    double offsetXInches = 0;
    double offsetYInches = 0;
};

/// The settings kept between runs, each range-checked when read.
struct PrinterChoice {
    QString printerName;      // empty: the system's default printer
    bool toPdf = false;       // print into a PDF file instead of a printer
    QPageSize pageSize;       // invalid: the printer's own default
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};
    QString pdfFile;          // the PDF file named last (the next file picker starts there)

    /// Kept as separate settings keys; a bad or missing value takes its default when read.
    using Reader = std::function<QString(const QString& key)>;
    using Writer = std::function<void(const QString& key, const QString& value)>;
    void write(const Writer& writer) const;
    static PrinterChoice read(const Reader& reader);
};

/// One print run of a document.
struct PrintJob {
    QString title;         // the job title (the printer queue shows it)
    int fromPage = 0;      // 0, 0: every page
    int toPage = 0;
    QString pdfCaption = QStringLiteral("Print to PDF File");
    QString suggestedPdfName;  // file name offered when the user names the PDF file
};

class Printing {
public:
    /// Where the choice is kept: read gives a key's stored value ("" when none), write stores it.
    struct Store {
        PrinterChoice::Reader read;
        PrinterChoice::Writer write;
    };
    /// Installs the store. Without one the choice lives only in memory for the run.
    static void setStore(Store store);

    /// The one printer, created on first use with the stored choice applied.
    static QPrinter& printer();
    /// Puts the stored choice back on the printer: what a print command starts from, whatever an
    /// earlier command set for itself.
    static void reloadSettings();
    /// Stores the printer's present settings as the choice.
    static void saveSettings();
    /// The choice the printer holds now.
    static PrinterChoice currentChoice();
    /// Applies a choice to the printer (not stored).
    static void applyChoice(const PrinterChoice& choice);

    /// Whether any printer is installed; false means every job goes to a PDF file.
    static bool printersInstalled();
    /// Tests: pretend that no printer is installed (true) or ask the system again (false).
    static void setNoPrintersForTests(bool noPrinters);

    static PageMetrics metrics();

    /// The printer and the page-setup dialogs, modal through kit::Dialogs. True when the user
    /// confirmed both; the new settings are then stored. Cancel leaves the stored choice as it was.
    /// orientation, when given, is the one the dialogs start from instead of the stored one (a
    /// print command that sets its own shows the user that).
    static bool runSetupDialogs(QWidget* parent,
                                std::optional<QPageLayout::Orientation> orientation = std::nullopt);

    /// Paints a whole job onto a printer (ours, or the preview's), honouring its page range
    /// (fromPage/toPage, 0 for every page). False when painting failed.
    using Painter = std::function<bool(QPrinter& target)>;

    /// Runs painter on the printer with the job's range and title. Into a PDF file when the
    /// printer prints to PDF: the user names the file, which is written whole or not at all.
    /// False with a readable reason when nothing was printed; cancelled is set when the user
    /// cancelled the file picker (no error then).
    static bool print(const Painter& painter, const PrintJob& job, QString* error = nullptr,
                      bool* cancelled = nullptr, QWidget* parent = nullptr);
    /// The same for a document, laid out to the printer's page first.
    static bool print(QTextDocument& document, const PrintJob& job, QString* error = nullptr,
                      bool* cancelled = nullptr, QWidget* parent = nullptr);
    /// The painter of a document (paginate, then paint).
    static Painter documentPainter(QTextDocument& document);
    /// Lays document out on the printer's printable page (96 pixels an inch, no margin of its
    /// own), so that the preview and the printout break pages alike.
    static void paginate(QTextDocument& document);
    /// The same for the printable page of target (the preview's printer, or ours).
    static void paginate(QTextDocument& document, const QPrinter& target);
    /// Paints document onto a printer (the preview's or ours), honouring its page range.
    static bool paint(QTextDocument& document, QPrinter& target);

    /// A painter that stops because the user cancelled calls this before it returns false: the
    /// job then ends as cancelled, without an error, and nothing comes of it (a printer's job is
    /// aborted, a PDF file is not written and an old one stays as it was).
    static void cancelJob(QPrinter& target);

    /// Tests and shutdown: drops the printer; the next use creates it afresh from the store.
    static void reset();
};

} // namespace qm::kit
