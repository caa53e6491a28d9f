#include "kit/base/ContentLimits.h"
#include "kit/base/LayoutBudget.h"
#include "kit/base/RtfReader.h"
#include "tests/TestMain.h"

#include <QBuffer>
#include <QImage>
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
};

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
    limits.richFixedBytes = 4000 * limits.documentPieceBytes;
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
    limits.richFixedBytes = 0;
    limits.deckPieceBytes = 64;  // (2 x 58 KB) / 64: some 1800 pieces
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
