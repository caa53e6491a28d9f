/*
 * Prints flash cards from the deck. CardPrintJob freezes the settings and CardPages orders the
 * (pass, sheet) pages. CardSheetFor lays out one sheet on the printer's paper, and PaintCardPages
 * paints each page through paintCard. paintCard composes a side with ComposeCardFace and draws its
 * text and picture in card pixels that the painter scales to the printer. Pictures pass through
 * PrintedPicture so that none is embedded finer than PrintedPictureDpi, and LimitPrintedPictures
 * applies the same cap to the pictures of a QTextDocument. The job's shared pictureFiles hash is
 * filled as faces are composed and reused by later faces and repaints.
 */
#include "main/print/CardPrinting.h"

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/MediaFiles.h"
#include "kit/base/Picture.h"
#include "kit/print/Printing.h"
#include "kit/widgets/Progress.h"
#include "main/PairTexts.h"

#include <QAbstractTextDocumentLayout>
#include <QSet>
#include <QTextBlock>
#include <QUrl>
#include <QStringList>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

bool cellEmpty(int row, int column)
{
    return DeckTable->cell(row, column).content.isEmpty();
}

QString cellPlain(int row, int column)
{
    return DeckTable->cell(row, column).content.plainText().trimmed();
}

// The picture a side names, as the study windows find it: the pair's picture cell, else the
// pair's JPEG side file.
QString pictureName(int pairNo, bool question)
{
    // Pair numbers start at 1 and table rows at 0.
    const int row = pairNo - 1;
    // The answer side uses the same column offsets, shifted by colACategory.
    const int base = question ? 0 : colACategory;
    QString name;
    if (EnableGraphics == 1)
        name = cellPlain(row, base + colQPicture);
    // Without a picture cell name, the side file is looked up by deck path, Q or A, pair number
    // and .JPG.
    if (name.isEmpty() && !DeckPath.isEmpty())
        name = FindSideFile(SideFilePath(DeckPath, question ? QStringLiteral("Q") : QStringLiteral("A"), pairNo,
                                         QStringLiteral(".JPG")));
    // Names are rooted as media names for every FileKind but fkSource.
    if (!name.isEmpty() && FileKind != fkSource)
        name = RootedMediaName(name);
    return name;
}

// A fixed 96 dots to the inch for laying out card text, whatever the screen: the card layout is
// in those units and the painter scales them to the printer.
QPaintDevice* cardLayoutDevice()
{
    // The 1 x 1 image exists only to carry a resolution. It is built once and shared by every
    // layout.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 96 / 0.0254 is about 3779.5, rounded to 3780 dots per meter.
        const int dotsPerMeter = qRound(CardPixelsPerInch / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

void styleFace(kit::RichDocument& doc, const CardPrintJob& job, bool rightToLeft)
{
    // Only the first paragraph style takes the alignment, while a forced size, if positive, goes
    // to every text style.
    doc.styles.paraStyles[0].alignment = job.centerH ? kit::RichParaStyle::Align::Center : kit::RichParaStyle::Align::Left;
    if (job.forceFontSize && job.fontSize > 0)
        for (kit::RichTextStyle& style : doc.styles.textStyles)
            style.pointSize = job.fontSize;
    if (rightToLeft)
        for (kit::RichParaStyle& style : doc.styles.paraStyles)
            style.rightToLeft = true;
}

// Text longer than its card is drawn smaller, down to half size, and what still does not fit is
// cut at the card's edge rather than drawn over its neighbours. True when text was cut.
bool paintText(QPainter& painter, const kit::RichDocument& doc, const QRectF& area, bool centerV)
{
    // An empty text or an area without size draws nothing and counts as not cut.
    if (doc.isEmpty() || area.width() <= 0 || area.height() <= 0)
        return false;
    QTextDocument text;
    // The device is set before the content goes in, so fonts are measured at 96 dpi, the unit of
    // area.
    text.documentLayout()->setPaintDevice(cardLayoutDevice());
    text.setDocumentMargin(0);
    kit::RichDocument::contentToTextDocument(doc.content, doc.styles, text, kit::RichDocument::PictureDetail::Full);
    text.setTextWidth(area.width());
    double factor = 1;
    double height = text.size().height();
    // The text is laid out again at width / factor so that, once scaled by factor, it still spans
    // the area, and its height is measured again because wider lines wrap differently. Example:
    // text 160 high in a 200 x 100 area gives factor 0.625 and a layout 320 wide. Below half size
    // the factor stays 0.5 and the rest is clipped.
    if (height > area.height()) {
        factor = std::max(0.5, area.height() / height);
        text.setTextWidth(area.width() / factor);
        height = text.size().height() * factor;
    }
    double top = area.top();
    if (centerV && height < area.height())
        top += (area.height() - height) / 2;
    painter.save();
    // IntersectClip keeps any clip the caller has already set.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.translate(area.left(), top);
    painter.scale(factor, factor);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    text.documentLayout()->draw(&painter, context);
    painter.restore();
    // Half a pixel of slack: rounding is no cut.
    return height > area.height() + 0.5;
}

void paintPicture(QPainter& painter, const QImage& image, const QRectF& area, QSizeF cell, bool pictureOnly,
                  const CardPrintJob& job)
{
    if (image.isNull())
        return;
    // The size is in card pixels, and no size means nothing is drawn.
    const std::optional<QSize> size = CardPictureSize(image.size(), cell, pictureOnly);
    if (!size)
        return;
    // The painter's transform, which PaintCardPages scales from card pixels to printer dots, gives
    // the picture's size in device pixels for PrintedPicture to cap.
    const QSizeF onDevice = painter.worldTransform().mapRect(QRectF(QPointF(0, 0), QSizeF(*size))).size();
    // With no device the dpi is 0, so the image is capped only at its device size.
    const QImage printed = PrintedPicture(image, onDevice, painter.device() ? painter.device()->logicalDpiX() : 0);
    const double x = job.centerH ? area.left() + (area.width() - size->width()) / 2 : area.left();
    const double y = job.centerV ? area.top() + (area.height() - size->height()) / 2 : area.top();
    painter.save();
    // A picture-only side may be wider than its cell; the clip keeps it inside area.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(x, y), QSizeF(*size)), printed);
    painter.restore();
}

// Paints one card; true when its text did not fit and was cut.
bool paintCard(QPainter& painter, const CardSheet& sheet, int row, int column, const CardSlot& slot,
               const CardPrintJob& job)
{
    const QRectF card = sheet.card(row, column);
    // The outline is drawn before the empty check, so empty cards keep their border.
    if (job.options.outlines == 1) {
        painter.save();
        // Mitred corners: Qt's PDF writer strokes a pen with the default bevelled joins through a
        // stroker of its own, which gave the first card of a job an outline of no width at all; a
        // mitred pen is written as the file's own rectangle of the pen's width.
        painter.setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(card);
        painter.restore();
    }
    // An empty slot, or an order past the pairs list, gets only its outline.
    if (slot.isEmpty() || slot.order >= job.pairs.size())
        return false;
    const bool pictures = job.pictures();
    const bool question = slot.side == CardSide::Question;
    CardFace face = ComposeCardFace(job.pairs[slot.order], slot.side, pictures, job.pictureFiles.get());
    styleFace(face.text, job, question ? job.rightToLeftQ : job.rightToLeftA);
    const QRectF whole = sheet.content(row, column);
    // The text fills the whole card when the print has no pictures, or when the side neither names
    // a picture nor is picture-only. A side whose named picture was not found still keeps its
    // half.
    if (!pictures || (!face.pictureNamed && !face.textless))
        return paintText(painter, face.text, whole, job.centerV);
    const double p = sheet.padding;
    // The left half of the card is padded on every side, so each half gets its own padding, not
    // just the card's edge.
    const QRectF textCell = QRectF(card.left(), card.top(), card.width() / 2, card.height()).adjusted(p, p, -p, -p);
    if (face.textless) {
        // Picture-only faces draw into the whole content. The half-card cell, with pictureOnly,
        // lets CardPictureSize double its width.
        paintPicture(painter, face.picture, whole, textCell.size(), true, job);
        return false;
    }
    // The picture cell is the right half, the same size as the text cell.
    const QRectF pictureCell = textCell.translated(card.width() / 2, 0);
    const bool cut = paintText(painter, face.text, textCell, job.centerV);
    paintPicture(painter, face.picture, pictureCell, textCell.size(), false, job);
    return cut;
}

} // namespace

QImage PrintedPicture(const QImage& image, QSizeF devicePixels, int deviceDpi)
{
    // A null image or an empty target comes back unchanged.
    if (image.isNull() || devicePixels.isEmpty())
        return image;
    // A printer's own resolution (a PDF's is 1200 dpi) shows a photo of 4000 pixels on a card of
    // three inches at 1,300 ppi: each page carries megabytes that no eye or printer tells from
    // 300 ppi.
    const double keep = deviceDpi > PrintedPictureDpi ? double(PrintedPictureDpi) / deviceDpi : 1.0;
    const QSize wanted(std::max(1, int(std::ceil(devicePixels.width() * keep))),
                       std::max(1, int(std::ceil(devicePixels.height() * keep))));
    // Images are never enlarged, only reduced to fit within wanted with their proportions kept.
    if (image.width() <= wanted.width() && image.height() <= wanted.height())
        return image;
    return image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void LimitPrintedPictures(QTextDocument& document, double devicePixelsPerUnit, int deviceDpi)
{
    // Each image name is resized once, from its first sized occurrence. Later uses share that
    // resource.
    QSet<QString> done;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            // Formats without an explicit size are skipped, since their printed size is unknown
            // here.
            if (image.width() <= 0 || image.height() <= 0 || done.contains(image.name()))
                continue;
            const QUrl url(image.name());
            const QImage picture = document.resource(QTextDocument::ImageResource, url).value<QImage>();
            if (picture.isNull())
                continue;
            done.insert(image.name());
            const QSizeF onDevice(image.width() * devicePixelsPerUnit, image.height() * devicePixelsPerUnit);
            const QImage printed = PrintedPicture(picture, onDevice, deviceDpi);
            // Only resources whose size changes are replaced. The layout goes by the format sizes,
            // so it does not move.
            if (printed.size() != picture.size())
                document.addResource(QTextDocument::ImageResource, url, printed);
        }
    }
}

CardPrintJob CardPrintJob::fromSettings(const QList<int>& pairs)
{
    CardPrintJob job;
    // The globals are read now, so settings changed later do not alter this job.
    job.options = DecodePrintResult(PrintResult);
    job.pairs = pairs;
    job.xScale = XScale;
    job.yScale = YScale;
    job.centerH = Center == 1;
    job.centerV = CenterV == 1;
    job.forceFontSize = OriginalFontSize == 1;
    job.fontSize = QPTFontSize;
    job.rightToLeftQ = DefaultBiDirQ == 1;
    job.rightToLeftA = DefaultBiDirA == 1;
    return job;
}

CardFace ComposeCardFace(int pairNo, CardSide side, bool withPictures, QHash<QString, QString>* pictureFiles)
{
    CardFace face;
    const bool question = side == CardSide::Question;
    // If the side cannot be composed, the face comes back with no picture and not textless.
    const bool composed = question ? FormatQuestionText(face.text, pairNo) : FormatAnswerText(face.text, pairNo);
    if (!composed || !withPictures)
        return face;
    const int row = pairNo - 1;
    // A question is picture-only when its question and first choice cells are empty. An answer is
    // picture-only when its answer and first fill-in cells are empty and no answer code reads from
    // its cell.
    face.textless = question ? cellEmpty(row, colQuestion) && cellEmpty(row, colChoice1)
                             : cellEmpty(row, colAnswer) && cellEmpty(row, colFillIn1) &&
                                   ReadAnswerCode(cellPlain(row, colAnswerCode)).isEmpty();
    const QString name = pictureName(pairNo, question);
    if (name.isEmpty())
        return face;
    face.pictureNamed = true;
    QString path;
    // The cache is keyed on picture name. A failed lookup stores an empty path, so
    // ValidateMediaFileNamed is not asked again for that name in this job.
    if (pictureFiles && pictureFiles->contains(name)) {
        path = pictureFiles->value(name);
    } else {
        path = ValidateMediaFileNamed(QStringLiteral("BMP"), name);
        if (pictureFiles)
            pictureFiles->insert(name, path);
    }
    if (!path.isEmpty()) {
        // An unreadable or sizeless image leaves picture null, so paintPicture draws nothing while
        // pictureNamed still keeps the half.
        if (std::optional<QImage> image = kit::Picture::read(path); image && !image->size().isEmpty())
            face.picture = *image;
    }
    return face;
}

QList<CardPage> CardPages(const CardPrintJob& job, const QList<int>& passes, bool interleaved)
{
    const int columns = job.stock().columns;
    int sheets = 0;
    // Taking the largest count over the passes gives every pass the same number of sheets, so
    // backs pair with fronts.
    for (int pass : passes)
        sheets = std::max(sheets, CardSheetCount(static_cast<int>(AssignCards(static_cast<int>(job.pairs.size()), columns,
                                                                               job.twoSided(), pass)
                                                                       .size()),
                                                 job.stock().rows));
    if (job.options.range == prTestSheet)
        sheets = std::min(sheets, 1);
    QList<CardPage> pages;
    // Example: passes {1, 2} over 2 sheets give (1,0), (2,0), (1,1), (2,1) interleaved, otherwise
    // (1,0), (1,1), (2,0), (2,1).
    if (interleaved) {
        for (int s = 0; s < sheets; ++s)
            for (int pass : passes)
                pages.append({pass, s});
    } else {
        for (int pass : passes)
            for (int s = 0; s < sheets; ++s)
                pages.append({pass, s});
    }
    return pages;
}

CardSheet CardSheetFor(const QPrinter& printer, const CardPrintJob& job)
{
    CardSheetInput input;
    // A QPageSize reports the paper's portrait size whatever the printer's orientation, which
    // LayoutCardSheet expects.
    input.pageInches = printer.pageLayout().pageSize().size(QPageSize::Inch);
    input.stock = job.stock();
    input.xOffset = job.options.offsetX;
    input.yOffset = job.options.offsetY;
    input.cardMargin = job.options.cardMargin;
    input.xScale = job.xScale;
    input.yScale = job.yScale;
    input.pictures = job.pictures();
    return LayoutCardSheet(input);
}

bool PaintCardPages(QPrinter& printer, const CardPrintJob& job, const QList<CardPage>& pages, QString* error,
                    QList<int>* cutPairs, QWidget* progressParent)
{
    const CardStock& stock = job.stock();
    // The layout is checked before the printer is touched, so a refused sheet leaves the printer's
    // settings alone.
    const CardSheet sheet = CardSheetFor(printer, job);
    if (!sheet.ok) {
        if (error)
            *error = sheet.error;
        return false;
    }
    // Full page and zero margins are set before painter.begin, so the painter's origin is the
    // paper's corner, where sheet coordinates start.
    printer.setFullPage(true);
    printer.setPageOrientation(sheet.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("The printer could not be started.");
        return false;
    }
    // At 600 dpi this is 6.25 printer dots per card pixel.
    painter.scale(printer.logicalDpiX() / CardPixelsPerInch, printer.logicalDpiY() / CardPixelsPerInch);
    const int pairCount = static_cast<int>(job.pairs.size());
    // Each pass's slots are assigned once, on its first page, and reused for its other sheets.
    QHash<int, QList<QList<CardSlot>>> cards;
    // Pages of photos take a while each: the window says how far the print is and can stop it.
    kit::Progress progress(QStringLiteral("Printing"), int(pages.size()), progressParent);
    int done = 0;
    bool first = true;
    for (const CardPage& page : pages) {
        // Progress is checked before each page. Cancel abandons the job and leaves error
        // untouched.
        if (!progress.update(done, QStringLiteral("Printing page %1 of %2").arg(done + 1).arg(pages.size()))) {
            kit::Printing::cancelJob(printer);
            painter.end();
            return false;
        }
        ++done;
        // Every page but the first needs newPage.
        if (!first && !printer.newPage()) {
            if (error)
                *error = QStringLiteral("The printer stopped before the last page.");
            painter.end();
            return false;
        }
        first = false;
        if (!cards.contains(page.pass))
            cards.insert(page.pass, AssignCards(pairCount, stock.columns, job.twoSided(), page.pass));
        const QList<QList<CardSlot>>& rows = cards[page.pass];
        for (int r = 0; r < sheet.rows; ++r) {
            const int index = page.sheet * sheet.rows + r;
            // Sheet rows past the end of the pass get empty slots, so their outlines are still
            // drawn.
            const QList<CardSlot> row = index < rows.size() ? rows[index] : QList<CardSlot>(sheet.columns);
            for (int c = 0; c < sheet.columns; ++c) {
                // value(c) gives an empty slot where a row holds fewer slots than the sheet has
                // columns.
                const CardSlot slot = row.value(c);
                // paintCard returns true only for a slot inside job.pairs, so slot.order indexes
                // it here. Each pair number is recorded once, in print order.
                if (paintCard(painter, sheet, r, c, slot, job) && cutPairs && !cutPairs->contains(job.pairs[slot.order]))
                    cutPairs->append(job.pairs[slot.order]);
            }
        }
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("The print job could not be finished.");
        return false;
    }
    return true;
}

QString CardTextCutMessage(QList<int> pairs)
{
    // Sorting and removing duplicates puts consecutive numbers side by side. {4, 2, 3, 3, 7}
    // becomes "2-4, 7".
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    QStringList runs;
    for (qsizetype i = 0; i < pairs.size();) {
        qsizetype j = i;
        // j moves on while each next number is one more than the last, ending the run at its final
        // number.
        while (j + 1 < pairs.size() && pairs[j + 1] == pairs[j] + 1)
            ++j;
        runs << (j == i ? QString::number(pairs[i]) : QStringLiteral("%1-%2").arg(pairs[i]).arg(pairs[j]));
        i = j + 1;
    }
    return QStringLiteral("The text of these pairs is too long for its card and was cut short on the printed "
                          "card: ") +
           runs.join(QStringLiteral(", ")) +
           QStringLiteral(". A smaller forced font size, a larger card or less text per side lets it fit.");
}

} // namespace qm
