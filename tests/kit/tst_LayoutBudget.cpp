#include "kit/base/ContentLimits.h"
#include "kit/base/LayoutBudget.h"
#include "kit/base/RtfReader.h"
#include "tests/TestMain.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QTextBlock>
#include <QTextDocument>

using namespace qm::kit;

namespace {

RichContent paragraphs(int count, int length)
{
    RichContent content;
    const QString text(length, u'x');
    for (int i = 0; i < count; ++i)
        content.appendParagraph(text);
    return content;
}

RichContent table(int rows, int columns, const QString& text = {})
{
    RichContent content;
    RichBlock block;
    block.kind = RichBlock::Kind::Table;
    block.table = std::make_shared<RichTable>(rows, columns);
    if (!text.isEmpty())
        block.table->cell(0, 0).content = RichContent::fromPlainText(text);
    content.blocks.append(block);
    return content;
}

/// An RTF table whose every row defines 64 cells and writes none: the shape in which a few bytes
/// ask for many cells.
QByteArray paddedRows(int rows)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int r = 0; r < rows; ++r) {
        rtf += "\\trowd";
        for (int c = 1; c <= 64; ++c)
            rtf += "\\cellx" + QByteArray::number(c * 100);
        rtf += "\\row\n";
    }
    return rtf + "\\pard}";
}

QString lastParagraphText(const RichContent& content)
{
    if (content.blocks.isEmpty() || content.blocks.last().kind != RichBlock::Kind::Paragraph)
        return {};
    QString text;
    for (const RichInline& item : content.blocks.last().inlines)
        text += item.text;
    return text;
}

/// A document in normal form whose styles are numbered as fromTextDocument numbers them.
RichDocument normalised(const RichDocument& doc)
{
    RichDocument out;
    out.appendContent(doc.content, doc.styles);
    return out;
}

std::shared_ptr<RichPicture> onePixelPicture(QSize shownAt)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    auto picture = std::make_shared<RichPicture>();
    QBuffer buffer(&picture->data);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "PNG");
    picture->format = "png";
    picture->displaySize = shownAt;
    return picture;
}

/// `count` paragraphs of "a short line" in a text style of `points` and a paragraph style spaced
/// `spacing` before and after and indented `indent`.
RichDocument sized(int count, double points, double spacing, double indent = 0)
{
    RichDocument doc;
    RichTextStyle text;
    text.pointSize = points;
    RichParaStyle para;
    para.spaceBefore = para.spaceAfter = spacing;
    para.leftIndent = para.firstIndent = indent;
    const int t = doc.styles.textStyleIndex(text);
    const int p = doc.styles.paraStyleIndex(para);
    for (int i = 0; i < count; ++i)
        doc.content.appendParagraph(QStringLiteral("a short line"), t, p);
    return doc;
}

RichDocument pictures(int count, QSize shownAt)
{
    RichDocument doc;
    RichBlock block;
    const auto picture = onePixelPicture(shownAt);
    for (int i = 0; i < count; ++i) {
        RichInline item;
        item.kind = RichInline::Kind::Picture;
        item.picture = picture;
        block.inlines.append(item);
    }
    doc.content.blocks.append(block);
    return doc;
}

/// A table of one row whose first cell holds another such table, `depth` tables in all.
RichDocument nestedTables(int depth)
{
    RichContent content = RichContent::fromPlainText(QStringLiteral("innermost"));
    for (int d = 0; d < depth; ++d) {
        RichContent outer;
        RichBlock block;
        block.kind = RichBlock::Kind::Table;
        block.table = std::make_shared<RichTable>(1, 2);
        block.table->cell(0, 0).content = content;
        block.table->cell(0, 1).content = RichContent::fromPlainText(QStringLiteral("level %1").arg(depth - d));
        outer.blocks.append(block);
        content = outer;
    }
    RichDocument doc;
    doc.content = content;
    return doc;
}

/// A table of 2 x 2 cells with borders and padding of `pixels`.
RichDocument paddedTable(int pixels)
{
    RichDocument doc;
    RichTable* table = doc.appendTable(2, 2);
    table->borderWidth = pixels;
    table->cellPadding = pixels;
    table->cell(0, 0).content = RichContent::fromPlainText(QStringLiteral("cell"));
    return doc;
}

/// `count` runs, each in a font family of its own.
RichDocument distinctFonts(int count)
{
    RichDocument doc;
    RichBlock block;
    for (int i = 0; i < count; ++i) {
        RichTextStyle style;
        style.fontFamily = QStringLiteral("Font %1").arg(i);
        RichInline item;
        item.text = QStringLiteral("w%1 ").arg(i);
        item.textStyle = doc.styles.textStyleIndex(style);
        block.inlines.append(item);
    }
    doc.content.blocks.append(block);
    return doc;
}

int tableDepth(const QTextFrame* frame)
{
    int deepest = 0;
    for (const QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, tableDepth(child) + (qobject_cast<const QTextTable*>(child) ? 1 : 0));
    return deepest;
}

/// How many character formats and font families text shows.
std::pair<int, int> formatsAndFamilies(const QTextDocument& text)
{
    QSet<int> indexes;
    QSet<QString> families;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            indexes.insert(it.fragment().charFormatIndex());
            families.insert(it.fragment().charFormat().fontFamilies().toStringList().value(0));
        }
    return {int(indexes.size()), int(families.size())};
}

/// Empty when every measure text shows is within what a page holds, else the first that is not.
QString pastAPage(const QTextDocument& text)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        for (double measure : {bf.leftMargin(), bf.rightMargin(), bf.textIndent(), bf.topMargin(), bf.bottomMargin()})
            if (!(std::abs(measure) <= LayoutBudget::MaxPoints))
                return QStringLiteral("a paragraph spaced or indented %1 points").arg(measure);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat cf = it.fragment().charFormat();
            if (!(cf.fontPointSize() <= LayoutBudget::MaxPoints))
                return QStringLiteral("a font of %1 points").arg(cf.fontPointSize());
            const QTextImageFormat image = cf.toImageFormat();
            if (cf.isImageFormat() && !(image.width() <= LayoutBudget::MaxPictureSide && image.height() <= LayoutBudget::MaxPictureSide))
                return QStringLiteral("a picture shown at %1 x %2").arg(image.width()).arg(image.height());
        }
    }
    for (const QTextFrame* frame : text.rootFrame()->childFrames()) {
        const QTextFrameFormat format = frame->frameFormat();
        if (!(format.border() <= LayoutBudget::MaxPictureSide) ||
            !(format.toTableFormat().cellPadding() <= LayoutBudget::MaxPictureSide))
            return QStringLiteral("a table bordered %1 and padded %2 pixels")
                .arg(format.border())
                .arg(format.toTableFormat().cellPadding());
    }
    if (tableDepth(text.rootFrame()) > LayoutBudget::MaxTableDepth)
        return QStringLiteral("tables %1 deep").arg(tableDepth(text.rootFrame()));
    return {};
}

} // namespace

class TestLayoutBudget : public QObject {
    Q_OBJECT
private slots:
    void cutKeepsBeginningWithNote_data();
    void cutKeepsBeginningWithNote();
    void cutTableClampsRowSpans();
    void paddedRtfCellsCountAsPieces();
    void unlistedNativeCellsCountAsPieces();
    void tooLargePictureIsASmallMarkWithReason();
    void shownWithinAPageStoredWhole_data();
    void shownWithinAPageStoredWhole();
    void editedMeasureWins();
    void budgetCountsSizes_data();
    void budgetCountsSizes();
};

// Whatever sizes, nesting and fonts a file names, a window lays out no more than a page holds,
// and what is read back from the window (an editor's save) is what the file held.
void TestLayoutBudget::shownWithinAPageStoredWhole_data()
{
    QTest::addColumn<RichDocument>("doc");
    QTest::addColumn<bool>("keptWhole");  // else its text is kept, tables inside tables flattened
    QTest::newRow("ordinary sizes") << sized(3, 12, 6, 36) << true;
    QTest::newRow("fonts of 5000 points") << sized(3, 5000, 0) << true;
    QTest::newRow("spacing of 30,000 points") << sized(3, 12, 30'000) << true;
    QTest::newRow("indents of 100,000 points") << sized(3, 12, 0, 100'000) << true;
    QTest::newRow("hanging by 100,000 points") << sized(3, 12, 0, -100'000) << true;
    QTest::newRow("pictures shown at 4000 x 4000") << pictures(3, QSize(4000, 4000)) << true;
    QTest::newRow("a picture shown at 100,000 x 10") << pictures(1, QSize(100'000, 10)) << true;
    QTest::newRow("a table bordered and padded 100,000 pixels") << paddedTable(100'000) << true;
    QTest::newRow("tables nested as deep as shown") << nestedTables(LayoutBudget::MaxTableDepth) << true;
    QTest::newRow("tables nested 20 deep") << nestedTables(20) << false;
    QTest::newRow("tables nested 64 deep") << nestedTables(64) << false;
    QTest::newRow("400 fonts") << distinctFonts(400) << true;
    QTest::newRow("3000 fonts") << distinctFonts(3000) << false;
}

void TestLayoutBudget::shownWithinAPageStoredWhole()
{
    QFETCH(RichDocument, doc);
    QFETCH(bool, keptWhole);
    doc = normalised(doc);

    QTextDocument text;
    RichDocument::contentToTextDocument(doc.content, doc.styles, text);
    const QString past = pastAPage(text);
    QVERIFY2(past.isEmpty(), qPrintable(past));
    const auto [formats, families] = formatsAndFamilies(text);
    QVERIFY2(formats <= LayoutBudget::MaxFormats + 100, qPrintable(QString::number(formats)));  // and one a look
    QVERIFY2(families <= LayoutBudget::MaxFontFamilies, qPrintable(QString::number(families)));

    const RichDocument back = RichDocument::fromTextDocument(text);
    if (keptWhole) {
        QVERIFY(back.styles == doc.styles);
        QVERIFY(back.content == doc.content);
    } else {
        const QString shown = back.plainText();
        for (const QString& word : doc.plainText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            QVERIFY2(shown.contains(word), qPrintable(word));
    }
}

// A measure shown clamped comes back as the file's while it is untouched; a size the user gives
// it in the window wins.
void TestLayoutBudget::editedMeasureWins()
{
    const RichDocument doc = normalised(sized(2, 5000, 30'000));
    QTextDocument text;
    RichDocument::contentToTextDocument(doc.content, doc.styles, text);
    QTextCursor cursor(text.begin());
    cursor.select(QTextCursor::BlockUnderCursor);
    QTextCharFormat size;
    size.setFontPointSize(20);
    cursor.mergeCharFormat(size);
    QTextBlockFormat spacing;
    spacing.setTopMargin(4);
    cursor.mergeBlockFormat(spacing);

    const RichDocument back = RichDocument::fromTextDocument(text);
    QCOMPARE(back.content.blocks.size(), 2);
    const RichBlock& edited = back.content.blocks[0];
    const RichBlock& untouched = back.content.blocks[1];
    QCOMPARE(back.styles.textStyles[edited.inlines[0].textStyle].pointSize, 20.0);
    QCOMPARE(back.styles.paraStyles[edited.paraStyle].spaceBefore, 4.0);
    QCOMPARE(back.styles.paraStyles[edited.paraStyle].spaceAfter, 30'000.0);
    QCOMPARE(back.styles.textStyles[untouched.inlines[0].textStyle].pointSize, 5000.0);
    QCOMPARE(back.styles.paraStyles[untouched.paraStyle].spaceBefore, 30'000.0);
}

// Sizes cost the height they make a window lay out: small files of huge sizes are cut to what a
// window lays out in time, ordinary pages are shown whole.
void TestLayoutBudget::budgetCountsSizes_data()
{
    QTest::addColumn<RichDocument>("doc");
    QTest::addColumn<bool>("cut");
    QTest::newRow("a page of 12-point text") << sized(40, 12, 6) << false;
    QTest::newRow("20 photos of 640 x 480") << pictures(20, QSize(640, 480)) << false;
    QTest::newRow("300 paragraphs at 5000 points") << sized(300, 5000, 0) << true;
    QTest::newRow("2000 paragraphs spaced 30,000 points") << sized(2000, 12, 30'000) << true;
    QTest::newRow("3000 pictures shown at 4000 x 4000") << pictures(3000, QSize(4000, 4000)) << true;
    QTest::newRow("20,000 pictures shown at 960 x 960") << pictures(20'000, QSize(960, 960)) << true;
    RichDocument chains;
    for (int i = 0; i < 100; ++i)
        chains.content.blocks.append(nestedTables(LayoutBudget::MaxTableDepth).content.blocks);
    QTest::newRow("100 tables nested as deep as shown") << chains << true;
    QTest::newRow("a table nested 3 deep") << nestedTables(3) << false;
}

void TestLayoutBudget::budgetCountsSizes()
{
    QFETCH(RichDocument, doc);
    QFETCH(bool, cut);
    QCOMPARE(LayoutBudget::cut(doc.content, 0, LayoutBudget::ShownUnits, &doc.styles), cut);
    QVERIFY(LayoutBudget::cost(doc.content, 2 * LayoutBudget::ShownUnits, &doc.styles) <= LayoutBudget::ShownUnits);
    if (cut)
        QCOMPARE(lastParagraphText(doc.content), LayoutBudget::cutNote());
    QTextDocument text;
    RichDocument::contentToTextDocument(doc.content, doc.styles, text);
    text.setTextWidth(280);
    // What is left is no taller than the budget's height, in pixels of a 96-dot screen.
    const double tallest = LayoutBudget::ShownUnits * LayoutBudget::PointsPerUnit * 96 / 72;
    QVERIFY2(text.size().height() <= tallest, qPrintable(QString::number(text.size().height())));
}

void TestLayoutBudget::cutKeepsBeginningWithNote_data()
{
    QTest::addColumn<RichContent>("content");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<int>("firstBlockKind");  // RichBlock::Kind of the first block kept

    const int para = int(RichBlock::Kind::Paragraph);
    const int tbl = int(RichBlock::Kind::Table);
    QTest::newRow("a page of text is shown whole") << paragraphs(20, 1000) << false << para;
    QTest::newRow("a table of 5 x 100 is shown whole") << table(100, 5, QStringLiteral("term")) << false << tbl;
    QTest::newRow("30 MB of 1000-character paragraphs") << paragraphs(30'000, 1000) << true << para;
    QTest::newRow("one paragraph of 2 million characters") << paragraphs(1, 2'000'000) << true << para;
    QTest::newRow("64 x 1562 empty cells") << table(1562, 64) << true << tbl;
    QTest::newRow("a first cell of 2 million characters") << table(3, 2, QString(2'000'000, u'y')) << true << tbl;
}

void TestLayoutBudget::cutKeepsBeginningWithNote()
{
    QFETCH(RichContent, content);
    QFETCH(bool, cut);
    QFETCH(int, firstBlockKind);

    const RichContent before = content;
    QCOMPARE(LayoutBudget::cut(content), cut);
    QVERIFY(!content.blocks.isEmpty());
    QCOMPARE(int(content.blocks.first().kind), firstBlockKind);
    if (!cut) {
        QVERIFY(content == before);
        return;
    }
    QCOMPARE(lastParagraphText(content), LayoutBudget::cutNote());
    QVERIFY(LayoutBudget::cost(content, LayoutBudget::ShownUnits * 2) <= LayoutBudget::ShownUnits);
    // Laid out as a view does: what is left is what the budget allows, in proportion.
    QTextDocument text;
    RichDocument::contentToTextDocument(content, RichStyleSheet{}, text);
    QVERIFY2(text.characterCount() <= LayoutBudget::ShownUnits + 1000, qPrintable(QString::number(text.characterCount())));
}

void TestLayoutBudget::cutTableClampsRowSpans()
{
    RichContent content = table(2000, 4);
    content.blocks[0].table->cell(0, 1).rowSpan = 2000;  // a cell merged down the whole table
    QVERIFY(LayoutBudget::cut(content));
    const RichTable& kept = *content.blocks[0].table;
    QVERIFY(kept.rows > 0 && kept.rows < 2000);
    QCOMPARE(kept.cell(0, 1).rowSpan, kept.rows);
    QTextDocument text;
    RichDocument::contentToTextDocument(content, RichStyleSheet{}, text);  // a span past the edge would assert
}

void TestLayoutBudget::paddedRtfCellsCountAsPieces()
{
    // Limits a few kilobytes reach: 4000 pieces. 100 rows of 64 defined cells are 6400 cells,
    // although the file writes none of them.
    ContentLimits limits;
    limits.documentFixedBytes = 4000 * limits.documentPieceBytes;
    ContentLimits::setForTests(limits);
    QString error;
    const std::optional<RichDocument> padded = ReadRtf(paddedRows(100), &error);
    const std::optional<RichDocument> few = ReadRtf(paddedRows(20), &error);
    ContentLimits::setForTests(ContentLimits{});
    QVERIFY(!padded);
    QVERIFY2(error.contains(QLatin1String("table cells")) || few, qPrintable(error));
    QVERIFY(few);  // 1280 cells are well within
    QCOMPARE(few->content.blocks.first().table->columns, 64);
}

void TestLayoutBudget::unlistedNativeCellsCountAsPieces()
{
    // A table that lists no cells is all empty cells: as many as it claims are counted.
    // Padded with a member the reader skips, to room enough for the cells to have been listed.
    const QByteArray native = R"({"format":"quizmark-rich","version":1,"pad":")" + QByteArray(64 * 300 * 3, 'x')
        + R"(","content":[{"t":{"r":300,"c":64}}]})";
    ContentLimits limits;
    limits.deckFixedBytes = 0;
    limits.deckCellBytes = 64;  // (2 x 58 KB) / 64: some 1800 cells
    ContentLimits::setForTests(limits);
    QString error;
    const std::optional<RichDocument> doc = RichDocument::fromNative(native, &error);
    ContentLimits::setForTests(ContentLimits{});
    QVERIFY2(!doc, "19,200 unlisted cells passed a limit of some 1800 pieces");
    QVERIFY2(error.contains(QLatin1String("table cells")), qPrintable(error));
}

void TestLayoutBudget::tooLargePictureIsASmallMarkWithReason()
{
    QImage big(5000, 4000, QImage::Format_Mono);
    big.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(big.save(&buffer, "PNG"));
    auto picture = std::make_shared<RichPicture>();
    picture->data = png;
    picture->format = "png";
    picture->displaySize = QSize(5000, 4000);
    RichContent content;
    RichBlock block;
    RichInline item;
    item.kind = RichInline::Kind::Picture;
    item.picture = picture;
    block.inlines.append(item);
    content.blocks.append(block);

    QTextDocument text;
    RichDocument::contentToTextDocument(content, RichStyleSheet{}, text);
    QVERIFY2(RichDocument::pictureProblem(text).contains(QLatin1String("too large")),
             qPrintable(RichDocument::pictureProblem(text)));
    QTextImageFormat shown;
    for (auto it = text.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            shown = it.fragment().charFormat().toImageFormat();
    QVERIFY(shown.isValid());
    QVERIFY(shown.width() <= 64 && shown.height() <= 64);
    // The size stored with the picture survives an edit of the document around it.
    const RichDocument back = RichDocument::fromTextDocument(text);
    QCOMPARE(back.content.blocks.first().inlines.first().picture->displaySize, QSize(5000, 4000));

    // A picture that is drawn leaves no reason behind.
    RichDocument::contentToTextDocument(paragraphs(1, 5), RichStyleSheet{}, text);
    QVERIFY(RichDocument::pictureProblem(text).isEmpty());
}

QM_TEST_MAIN(TestLayoutBudget)
#include "tst_LayoutBudget.moc"
