#include "kit/print/Printing.h"

#include "kit/base/AtomicFile.h"
#include "kit/base/Dialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <optional>

namespace qm::kit {

namespace {

const QString KeyName = QStringLiteral("PrinterName");
const QString KeyPdf = QStringLiteral("PrintToPDF");
const QString KeyPaper = QStringLiteral("PrinterPaper");
const QString KeyOrientation = QStringLiteral("PrinterOrientation");
const QString KeyMargins = QStringLiteral("PrinterMargins");
const QString KeyPdfFile = QStringLiteral("PrinterPDFFile");

// Generous bounds: a value outside them is a damaged setting, not a choice.
constexpr double MaxMarginMm = 100;
constexpr double MinPaperMm = 20;
constexpr double MaxPaperMm = 2000;

std::unique_ptr<QPrinter> g_printer;
Printing::Store g_store;
PrinterChoice g_memoryChoice;  // the choice when no store is installed
std::optional<bool> g_noPrintersForTests;
bool g_jobCancelled = false;

QPageSize pageSizeFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (t.startsWith(QLatin1String("Custom,"), Qt::CaseInsensitive)) {
        const QStringList parts = t.split(QLatin1Char(','));
        if (parts.size() != 3)
            return {};
        bool okW = false, okH = false;
        const double w = parts[1].toDouble(&okW), h = parts[2].toDouble(&okH);
        // Written so that "nan", which converts, fails every comparison and is refused too.
        if (!okW || !okH || !(w >= MinPaperMm && w <= MaxPaperMm && h >= MinPaperMm && h <= MaxPaperMm))
            return {};
        return QPageSize(QSizeF(w, h), QPageSize::Millimeter);
    }
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const auto size = static_cast<QPageSize::PageSizeId>(id);
        if (size != QPageSize::Custom && QPageSize::key(size).compare(t, Qt::CaseInsensitive) == 0)
            return QPageSize(size);
    }
    return {};
}

QString pageSizeToText(const QPageSize& size)
{
    if (!size.isValid())
        return {};
    if (size.id() == QPageSize::Custom) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        return QStringLiteral("Custom,%1,%2").arg(mm.width()).arg(mm.height());
    }
    return size.key();
}

std::optional<QMarginsF> marginsFromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !(v[i] >= 0 && v[i] <= MaxMarginMm))  // "nan" converts, and is refused here
            return std::nullopt;
    }
    return QMarginsF(v[0], v[1], v[2], v[3]);
}

PrinterChoice storedChoice()
{
    return g_store.read ? PrinterChoice::read(g_store.read) : g_memoryChoice;
}

void storeChoice(const PrinterChoice& choice)
{
    if (g_store.write)
        choice.write(g_store.write);
    else
        g_memoryChoice = choice;
}

bool printerInstalled(const QString& name)
{
    return QPrinterInfo::availablePrinterNames().contains(name);
}

// The output the printer should have: a named printer that is installed, the system default, or
// a PDF file when the user chose one or there is nothing else.
void applyOutput(QPrinter& printer, const PrinterChoice& choice)
{
    bool pdf = choice.toPdf || !Printing::printersInstalled();
    if (!pdf) {
        QString name = choice.printerName;
        if (name.isEmpty() || !printerInstalled(name))
            name = QPrinterInfo::defaultPrinterName();
        if (name.isEmpty()) {
            const QStringList names = QPrinterInfo::availablePrinterNames();
            name = names.isEmpty() ? QString() : names.first();
        }
        if (name.isEmpty()) {
            pdf = true;
        } else {
            printer.setOutputFileName(QString());
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(name);
        }
    }
    if (pdf) {
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::PdfFormat);
    }
}

double sourceDpi()
{
    // The dpi QTextDocument lays out at when it has no paint device of its own.
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 100;
}

// Qt's setup dialogs size their lists for a shorter text than some entries ("Print to File
// (PDF)", the units, the page order): at each show, when the skin's style has been applied, each
// list gets the width of its longest entry and the window grows to hold them.
class ListFitter : public QObject {
public:
    explicit ListFitter(QDialog& dialog)
        : QObject(&dialog)
        , m_dialog(dialog)
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            for (QComboBox* list : m_dialog.findChildren<QComboBox*>()) {
                list->ensurePolished();
                list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                // The longest entry, the arrow and the skin's padding, which the list's own size
                // leaves out.
                int longest = 0;
                for (int i = 0; i < list->count(); ++i)
                    longest = std::max(longest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
                QStyleOptionComboBox option;
                option.initFrom(list);
                const QSize content(longest + list->fontMetrics().horizontalAdvance(QStringLiteral("MM")),
                                    list->fontMetrics().height());
                const int width = list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, list).width();
                list->setMinimumWidth(std::max(width, list->sizeHint().width()));
            }
            m_dialog.resize(m_dialog.size().expandedTo(m_dialog.minimumSizeHint()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog& m_dialog;
};

void fitLists(QDialog& dialog)
{
    new ListFitter(dialog);
}

// Qt's printer dialog as the setup uses it: no output file row (it shows the row again at every
// show, so the row moves into a hidden holder; the file name stays the scratch one, also after
// the user picks the PDF entry), and lists wide enough for their entries.
void prepareSetupDialog(QPrintDialog& dialog, const QString& scratchFile)
{
    if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) {
        file->setText(scratchFile);
        auto* holder = new QWidget(&dialog);
        holder->setObjectName(QStringLiteral("HiddenFileRow"));
        holder->hide();
        for (const char* name : {"lOutput", "filename", "fileBrowser"})
            if (auto* widget = dialog.findChild<QWidget*>(QLatin1String(name)))
                widget->setParent(holder);
        if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers")))
            QObject::connect(printers, &QComboBox::currentIndexChanged, file,
                             [file, scratchFile] { file->setText(scratchFile); });
    }
    fitLists(dialog);
}

} // namespace

// ---------------------------------------------------------------- the kept choice

void PrinterChoice::write(const Writer& writer) const
{
    writer(KeyName, printerName);
    writer(KeyPdf, toPdf ? QStringLiteral("1") : QStringLiteral("0"));
    writer(KeyPaper, pageSizeToText(pageSize));
    writer(KeyOrientation, orientation == QPageLayout::Landscape ? QStringLiteral("1") : QStringLiteral("0"));
    writer(KeyMargins, QStringLiteral("%1,%2,%3,%4")
                           .arg(marginsMm.left())
                           .arg(marginsMm.top())
                           .arg(marginsMm.right())
                           .arg(marginsMm.bottom()));
    writer(KeyPdfFile, pdfFile);
}

namespace {

/// A printer or file name as chosen in a dialog: one line of printable characters. One holding a
/// line break or another control character (the settings file's escaped form can spell them) was
/// not written by this program and names nothing to print on: no choice.
QString oneLineName(const QString& value)
{
    const QString name = value.trimmed();
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return {};
    return name;
}

} // namespace

PrinterChoice PrinterChoice::read(const Reader& reader)
{
    PrinterChoice choice;
    choice.printerName = oneLineName(reader(KeyName));
    choice.toPdf = reader(KeyPdf).trimmed() == QLatin1String("1");
    choice.pageSize = pageSizeFromText(reader(KeyPaper));
    choice.orientation =
        reader(KeyOrientation).trimmed() == QLatin1String("1") ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (const auto margins = marginsFromText(reader(KeyMargins)))
        choice.marginsMm = *margins;
    choice.pdfFile = oneLineName(reader(KeyPdfFile));
    return choice;
}

// ---------------------------------------------------------------- the printer

void Printing::setStore(Store store)
{
    g_store = std::move(store);
}

QPrinter& Printing::printer()
{
    if (!g_printer) {
        // Gone before the application object: a printer's engine must not outlive it.
        static bool cleanupAdded = false;
        if (!cleanupAdded && QCoreApplication::instance()) {
            qAddPostRoutine([] { g_printer.reset(); });
            cleanupAdded = true;
        }
        g_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        applyChoice(storedChoice());
    }
    return *g_printer;
}

void Printing::reset()
{
    g_printer.reset();
    g_memoryChoice = PrinterChoice{};
}

void Printing::reloadSettings()
{
    applyChoice(storedChoice());
}

void Printing::saveSettings()
{
    PrinterChoice choice = currentChoice();
    // The PDF file is named at each print; the setup only says whether the output is a file.
    if (choice.pdfFile.isEmpty())
        choice.pdfFile = storedChoice().pdfFile;
    storeChoice(choice);
}

PrinterChoice Printing::currentChoice()
{
    QPrinter& p = printer();
    PrinterChoice choice;
    choice.toPdf = p.outputFormat() == QPrinter::PdfFormat;
    choice.printerName = choice.toPdf ? storedChoice().printerName : p.printerName();
    const QPageLayout layout = p.pageLayout();
    choice.pageSize = layout.pageSize();
    choice.orientation = layout.orientation();
    choice.marginsMm = layout.margins(QPageLayout::Millimeter);
    if (choice.toPdf)
        choice.pdfFile = p.outputFileName();
    return choice;
}

void Printing::applyChoice(const PrinterChoice& choice)
{
    QPrinter& p = printer();
    // A card print paints the whole sheet; the margins of the choice hold again for the next job.
    p.setFullPage(false);
    applyOutput(p, choice);
    if (choice.pageSize.isValid())
        p.setPageSize(choice.pageSize);
    p.setPageOrientation(choice.orientation);
    // Margins kept from a larger paper can leave no room on a small one (each margin is checked
    // alone when read): the page then gets the default margins, shrunk to fit, rather than nothing
    // to print on.
    QMarginsF margins = choice.marginsMm;
    const QSizeF sheet = p.pageLayout().fullRect(QPageLayout::Millimeter).size();
    if (!(margins.left() + margins.right() < sheet.width() && margins.top() + margins.bottom() < sheet.height())) {
        const double side = std::min({10.0, sheet.width() / 4, sheet.height() / 4});
        margins = QMarginsF(side, side, side, side);
    }
    p.setPageMargins(margins, QPageLayout::Millimeter);
    p.setFromTo(0, 0);
    p.setCopyCount(1);
}

bool Printing::printersInstalled()
{
    if (g_noPrintersForTests)
        return !*g_noPrintersForTests;
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void Printing::setNoPrintersForTests(bool noPrinters)
{
    if (noPrinters)
        g_noPrintersForTests = true;
    else
        g_noPrintersForTests.reset();
}

PageMetrics Printing::metrics()
{
    QPrinter& p = printer();
    PageMetrics m;
    m.dpiX = p.logicalDpiX() > 0 ? p.logicalDpiX() : (p.resolution() > 0 ? p.resolution() : 600);
    m.dpiY = p.logicalDpiY() > 0 ? p.logicalDpiY() : m.dpiX;
    const QRectF paper = p.paperRect(QPrinter::DevicePixel);
    m.pageWidth = qRound(paper.width());
    m.pageHeight = qRound(paper.height());
    // The printable area's edge; our margins lie inside it and are the print commands' own.
    const QMarginsF unprintable = p.pageLayout().minimumMargins();
    const QSizeF pts = p.pageLayout().fullRect(QPageLayout::Point).size();
    m.offsetX = pts.width() > 0 ? qMax(0, qRound(unprintable.left() * paper.width() / pts.width())) : 0;
    m.offsetY = pts.height() > 0 ? qMax(0, qRound(unprintable.top() * paper.height() / pts.height())) : 0;
    if (m.pageWidth <= 0 || m.pageHeight <= 0) {
        // Letter at the printer's resolution, so that no caller divides by zero.
        m.pageWidth = qRound(8.5 * m.dpiX);
        m.pageHeight = 11 * m.dpiY;
    }
    m.widthInches = double(m.pageWidth) / m.dpiX;
    m.heightInches = double(m.pageHeight) / m.dpiY;
    m.offsetXInches = double(m.offsetX) / m.dpiX;
    m.offsetYInches = double(m.offsetY) / m.dpiY;
    return m;
}

// ---------------------------------------------------------------- setup

bool Printing::runSetupDialogs(QWidget* parent, std::optional<QPageLayout::Orientation> orientation)
{
    QPrinter& p = printer();
    // The dialogs show the user's kept choice, never what the last job set for itself (a card
    // print's whole page without margins, a table's orientation and margins).
    reloadSettings();
    if (orientation)
        p.setPageOrientation(*orientation);
    p.setDocName(QString());
    // Which file a PDF goes to is asked when something is printed, not here. Qt's dialog checks
    // the file it shows when it closes (and asks before "overwriting" one that exists), so it is
    // given a name that does not exist, in a folder of its own, and the file row is hidden.
    QTemporaryDir scratch;
    const QString scratchFile = scratch.filePath(QStringLiteral("print.pdf"));
    if (p.outputFormat() == QPrinter::PdfFormat)
        p.setOutputFileName(scratchFile);
    {
        QPrintDialog dialog(&p, parent);
        dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
        dialog.setWindowTitle(QStringLiteral("Printer Setup"));
        // Which printer and how it prints; pages and copies are the print commands' matter.
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        // It chooses; it does not print.
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                ok->setText(QStringLiteral("OK"));
        prepareSetupDialog(dialog, scratchFile);
        if (Dialogs::execModal(&dialog) != QDialog::Accepted) {
            reloadSettings();
            return false;
        }
    }
    {
        QPageSetupDialog dialog(&p, parent);
        dialog.setObjectName(QStringLiteral("PageSetupDialog"));
        dialog.setWindowTitle(QStringLiteral("Page Setup"));
        fitLists(dialog);
        if (Dialogs::execModal(&dialog) != QDialog::Accepted) {
            reloadSettings();
            return false;
        }
    }
    PrinterChoice choice = currentChoice();
    // The PDF file named last stays the next file picker's start; the scratch name is no file.
    choice.pdfFile = storedChoice().pdfFile;
    storeChoice(choice);
    // What a print command starts from: the kept settings, with the page range cleared.
    reloadSettings();
    return true;
}

// ---------------------------------------------------------------- printing

void Printing::paginate(QTextDocument& document)
{
    paginate(document, printer());
}

void Printing::paginate(QTextDocument& document, const QPrinter& target)
{
    const QRectF paint = target.pageLayout().paintRect(QPageLayout::Inch);
    const double dpi = sourceDpi();
    document.setDocumentMargin(0);
    document.setPageSize(QSizeF(paint.width() * dpi, paint.height() * dpi));
}

bool Printing::paint(QTextDocument& document, QPrinter& target)
{
    document.print(&target);
    return target.printerState() != QPrinter::Error && target.printerState() != QPrinter::Aborted;
}

void Printing::cancelJob(QPrinter& target)
{
    g_jobCancelled = true;
    // A printer's queue drops what it has; a PDF (or the preview) is simply not used.
    if (target.outputFormat() == QPrinter::NativeFormat && target.isValid())
        target.abort();
}

Printing::Painter Printing::documentPainter(QTextDocument& document)
{
    return [&document](QPrinter& target) {
        paginate(document);
        return paint(document, target);
    };
}

bool Printing::print(QTextDocument& document, const PrintJob& job, QString* error, bool* cancelled,
                     QWidget* parent)
{
    return print(documentPainter(document), job, error, cancelled, parent);
}

bool Printing::print(const Painter& painter, const PrintJob& job, QString* error, bool* cancelled, QWidget* parent)
{
    if (cancelled)
        *cancelled = false;
    QPrinter& p = printer();
    const bool pdf = p.outputFormat() == QPrinter::PdfFormat;
    QString target;
    std::unique_ptr<QTemporaryDir> work;
    if (pdf) {
        // Start where the last PDF went, with a name taken from the document.
        QString folder = QFileInfo(storedChoice().pdfFile).absolutePath();
        if (storedChoice().pdfFile.isEmpty() || !QFileInfo(folder).isDir())
            folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString name = job.suggestedPdfName.isEmpty() ? QStringLiteral("print.pdf") : job.suggestedPdfName;
        target = Dialogs::saveFileName(job.pdfCaption, QDir(folder).filePath(name),
                                       QStringLiteral("PDF files (*.pdf)"), parent);
        if (target.isEmpty()) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
        if (QFileInfo(target).suffix().isEmpty())
            target += QStringLiteral(".pdf");
        // The printer writes a file of its own; ours is replaced only by a whole one.
        work = std::make_unique<QTemporaryDir>();
        if (!work->isValid()) {
            if (error)
                *error = QStringLiteral("No temporary folder could be made for the PDF file.");
            return false;
        }
        p.setOutputFileName(work->filePath(QStringLiteral("print.pdf")));
    }
    p.setDocName(job.title);
    p.setCopyCount(1);
    p.setFromTo(job.fromPage, job.toPage);
    g_jobCancelled = false;
    const bool painted = painter(p);
    const bool stopped = g_jobCancelled;
    g_jobCancelled = false;
    const bool failed = !stopped && (!painted || p.printerState() == QPrinter::Error);
    p.setFromTo(0, 0);
    p.setDocName(QString());
    if (stopped) {
        if (pdf) {
            p.setOutputFileName(QString());
            p.setOutputFormat(QPrinter::PdfFormat);
        }
        if (cancelled)
            *cancelled = true;
        return false;
    }

    bool ok = !failed;
    QString reason;
    if (failed)
        reason = QStringLiteral("The printer reported an error.");
    if (pdf) {
        const QString temp = p.outputFileName();
        // Back to PDF output without a file: the next job names its own.
        p.setOutputFileName(QString());
        p.setOutputFormat(QPrinter::PdfFormat);
        QFile file(temp);
        if (ok && (!file.open(QIODevice::ReadOnly) || file.size() == 0)) {
            ok = false;
            reason = QStringLiteral("The PDF file could not be made.");
        }
        if (ok) {
            QString writeError;
            if (!AtomicFile::write(target, file.readAll(), &writeError)) {
                ok = false;
                reason = writeError;
            }
        }
        if (ok) {
            PrinterChoice choice = storedChoice();
            choice.pdfFile = target;
            storeChoice(choice);
        }
    }
    if (!ok && error)
        *error = reason;
    return ok;
}

} // namespace qm::kit
