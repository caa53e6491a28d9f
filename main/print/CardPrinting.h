#pragma once

// Flash cards painted sheet by sheet: each card's side composed from the deck, its picture found
// and scaled, and the sheets of one or both passes painted on a printer (a real one, a PDF file or
// the preview). The layout arithmetic is in main/CardLayout.h.

#include "kit/base/RichDocument.h"
#include "main/print/CardLayout.h"
#include "core/PrintOptions.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <memory>

class QPrinter;
class QTextDocument;
class QWidget;

namespace qm {

/// Everything one card print needs, taken from the dialog's settings when the print starts.
struct CardPrintJob {
    TPrintOptions options;
    QList<int> pairs;          // pair numbers in print order
    int xScale = 100;
    int yScale = 100;
    bool centerH = false;
    bool centerV = false;
    bool forceFontSize = false;
    int fontSize = 12;
    bool rightToLeftQ = false;
    bool rightToLeftA = false;
    /// Picture names already looked up in this print, with the file found (empty: none), so that
    /// a missing picture is reported once and not at every repaint of the preview.
    std::shared_ptr<QHash<QString, QString>> pictureFiles = std::make_shared<QHash<QString, QString>>();

    /// The deck's print options, scales, alignment and font settings as they are now.
    static CardPrintJob fromSettings(const QList<int>& pairs);
    bool pictures() const { return options.style == psCardsPictures; }
    bool twoSided() const { return options.bothSides == 1; }
    const CardStock& stock() const { return ChosenCardStock(options.sheetLayout == 1, options.stock); }
    int passCount() const { return twoSided() ? 2 : 1; }
};

/// One side of a pair as a card shows it.
struct CardFace {
    kit::RichDocument text;
    QImage picture;              // null: nothing to draw
    bool pictureNamed = false;   // the side names a picture (its half of the card is kept)
    bool textless = false;       // the side is only a picture
};

/// Composes side `side` of pair `pairNo`; with pictures, also finds and reads the side's picture.
CardFace ComposeCardFace(int pairNo, CardSide side, bool withPictures, QHash<QString, QString>* pictureFiles = nullptr);

/// One printed page: sheet `sheet` (0-based) of pass `pass` (1 questions, 2 answers).
struct CardPage {
    int pass = 1;
    int sheet = 0;
    bool operator==(const CardPage&) const = default;
};

/// The pages of the given passes. Interleaved: each sheet's back follows its front (a two-sided
/// PDF or preview), otherwise pass after pass. A single test sheet keeps the first sheet of each pass.
QList<CardPage> CardPages(const CardPrintJob& job, const QList<int>& passes, bool interleaved);

/// The sheet layout of the job on the printer's paper; not ok, with a reason, when the paper is too
/// small for the stock.
CardSheet CardSheetFor(const QPrinter& printer, const CardPrintJob& job);

/// Sets the printer's orientation and zero margins for the job and paints the pages, one sheet to
/// a page. False with a reason when the page is too small for the stock or the printer cannot start.
/// cutPairs, when given, receives the pairs (numbers, once each, in print order) whose text did not
/// fit on its card even at half size and was cut.
/// A progress window with Cancel (over progressParent) shows how far a long print is; Cancel stops
/// the job and the result is false with no reason.
bool PaintCardPages(QPrinter& printer, const CardPrintJob& job, const QList<CardPage>& pages, QString* error,
                    QList<int>* cutPairs = nullptr, QWidget* progressParent = nullptr);

/// The resolution a picture is printed at when the printer's own is finer.
inline constexpr int PrintedPictureDpi = 300;
/// image as it goes onto the page: no larger than devicePixels (its printed size on a device of
/// deviceDpi) at PrintedPictureDpi, keeping its proportions; a smaller image as it is.
QImage PrintedPicture(const QImage& image, QSizeF devicePixels, int deviceDpi);
/// Replaces each picture of document (a printed table's cell) by PrintedPicture of it, its printed
/// size being its image format's size in the document's units times devicePixelsPerUnit. The
/// layout is unchanged: it goes by the formats' sizes, which stay.
void LimitPrintedPictures(QTextDocument& document, double devicePixelsPerUnit, int deviceDpi);

/// The message naming the pairs whose card text was cut ("3, 5-9, 12"), pair numbers in order.
QString CardTextCutMessage(QList<int> pairs);

} // namespace qm
