/*
 * Tests the rich text model: a RichDocument holds a style sheet and content made of blocks, each
 * either a paragraph of inline items or a table whose cells hold content in turn. Styles are
 * referred to by index into the sheet, with index 0 always present, so every test that moves
 * content between documents checks that indices are remapped and unused ones dropped. The
 * everyFeature helper builds one document using each feature, which several tests push through the
 * native JSON form (toNative, fromNative, ReadRichNative) and through a QTextDocument
 * (toTextDocument, fromTextDocument) and expect back equal. Other tests feed hand-written or
 * damaged bytes and check each refusal's reason, kind and byte offset. The last test reads RTF
 * pictures and counts decodes through Picture.
 */
#include "kit/base/Picture.h"
#include "kit/base/RichDocument.h"
#include "kit/base/RichNativeError.h"
#include "kit/base/RtfReader.h"
#include "tests/TestMain.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

using namespace qm::kit;

// Lets RichContent be a column type in the data-driven tests (QTest::addColumn<RichContent>) by
// carrying it in a QVariant.
Q_DECLARE_METATYPE(qm::kit::RichContent)

namespace {

// Encodes a 4 by 3 image filled with one colour as PNG bytes in a shared RichPicture;
// textDocumentShowsTheModel later expects the decoded resource to be exactly 4 by 3. An invalid
// display size means none was given, unlike the 40 by 30 picture in everyFeature.
std::shared_ptr<const RichPicture> makePicture(QColor color, QSize display = QSize())
{
    QImage image(4, 3, QImage::Format_RGB32);
    // Every pixel gets the same colour, so pictures made with different colours hold different
    // bytes and compare unequal.
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto pic = std::make_shared<RichPicture>();
    pic->data = bytes;
    pic->format = "png";
    pic->displaySize = display;
    return pic;
}

// A text item in the given text style, 0 being the sheet's first style, with an optional link
// target carried on the item itself rather than in its style.
RichInline text(const QString& s, int style = 0, const QString& link = QString())
{
    RichInline i;
    i.text = s;
    i.textStyle = style;
    i.link = link;
    return i;
}

// A non-text item such as a line break, tab or picture; its text stays empty, and its style still
// matters because the item keeps it through round trips.
RichInline item(RichInline::Kind kind, int style = 0)
{
    RichInline i;
    i.kind = kind;
    i.textStyle = style;
    return i;
}

// A paragraph block built from its items; table blocks are made by hand instead, setting kind and
// table as in emptyRules_data.
RichBlock para(QList<RichInline> inlines, int style = 0)
{
    RichBlock b;
    b.paraStyle = style;
    b.inlines = std::move(inlines);
    return b;
}

// A document that uses every feature the model holds.
RichDocument everyFeature()
{
    // textStyleIndex and paraStyleIndex add a style and return its index, or return the index of
    // an equal one, as styleMapping shows. On a fresh document the five distinct text styles below
    // therefore get 1 to 5 and the three paragraph styles 1 to 3.
    RichDocument doc;
    RichTextStyle big;
    big.fontFamily = QStringLiteral("DejaVu Serif");
    big.pointSize = 14.5;
    big.bold = true;
    big.italic = true;
    big.color = QColor(200, 10, 20);
    // One style carries family, a fractional point size of 14.5, bold, italic and colour, so
    // textDocumentShowsTheModel can check weight, size and family on a single run.
    const int sBig = doc.styles.textStyleIndex(big);
    RichTextStyle marked;
    marked.underline = true;
    marked.strikeOut = true;
    marked.background = QColor(255, 255, 0);
    const int sMarked = doc.styles.textStyleIndex(marked);
    RichTextStyle sup;
    sup.vAlign = RichTextStyle::VAlign::Superscript;
    const int sSup = doc.styles.textStyleIndex(sup);
    RichTextStyle sub;
    sub.vAlign = RichTextStyle::VAlign::Subscript;
    // A colour with an alpha part, so every round trip has to keep alpha as well as red, green and
    // blue.
    sub.color = QColor(0, 0, 255, 128);
    const int sSub = doc.styles.textStyleIndex(sub);
    RichTextStyle link;
    link.isLink = true;
    link.underline = true;
    link.color = QColor(0, 0, 255);
    const int sLink = doc.styles.textStyleIndex(link);

    RichParaStyle centred;
    centred.alignment = RichParaStyle::Align::Center;
    centred.spaceBefore = 3;
    // A fractional spacing of 4.25, so round trips must keep values that are not whole numbers.
    centred.spaceAfter = 4.25;
    const int pCentred = doc.styles.paraStyleIndex(centred);
    RichParaStyle indented;
    indented.alignment = RichParaStyle::Align::Justify;
    indented.leftIndent = 12;
    indented.rightIndent = 6;
    // A negative first indent makes the first line start left of the others.
    indented.firstIndent = -4;
    const int pIndented = doc.styles.paraStyleIndex(indented);
    RichParaStyle rtl;
    rtl.alignment = RichParaStyle::Align::Right;
    // Right-to-left is stored together with right alignment; the paragraph at 491 and the empty
    // styled text at 493 use this style.
    rtl.rightToLeft = true;
    const int pRtl = doc.styles.paraStyleIndex(rtl);

    // pic has a display size of 40 by 30 and is placed twice, in the second paragraph and in the
    // inner table, so one shared picture is reached from two levels. picOwnSize has no display
    // size and a non-default text style.
    auto pic = makePicture(Qt::red, QSize(40, 30));
    RichInline picItem = item(RichInline::Kind::Picture);
    picItem.picture = pic;
    RichInline picOwnSize = item(RichInline::Kind::Picture, sBig);
    picOwnSize.picture = makePicture(Qt::green);

    // The first paragraph, centred, mixes the default, big, marked, superscript and subscript
    // styles and a styled tab item. The marked run holds quotes, a backslash, characters needing
    // several UTF-8 bytes and one outside the Basic Multilingual Plane, which UTF-16 holds as a
    // surrogate pair: each case the native writer must escape or encode.
    doc.content.blocks.append(para({text(QStringLiteral("Plain "), 0), text(QStringLiteral("big"), sBig),
                                    text(QStringLiteral(" \"quoted\" \\ \u00e9\u4e2d\U0001F600"), sMarked),
                                    text(QStringLiteral("2"), sSup), item(RichInline::Kind::Tab, sMarked),
                                    text(QStringLiteral("x"), sSub)},
                                   pCentred));
    // The second paragraph, justified and indented, holds a line-break item, a linked run and both
    // pictures; textDocumentShowsTheModel looks in this block for the line separator, the anchor
    // and the image 40 wide.
    doc.content.blocks.append(para({text(QStringLiteral("line one")), item(RichInline::Kind::LineBreak),
                                    text(QStringLiteral("line two"), sBig),
                                    text(QStringLiteral("a link"), sLink, QStringLiteral("https://example.org/x?a=1")),
                                    picItem, picOwnSize},
                                   pIndented));
    doc.content.blocks.append(para({text(QStringLiteral("\u05e9\u05dc\u05d5\u05dd"))}, pRtl));
    // The model tells apart a paragraph with no items and one holding an empty text item in a
    // style (see emptyRules), and round trips must keep both forms.
    doc.content.blocks.append(para({}));                           // empty paragraph
    doc.content.blocks.append(para({text(QString(), sBig)}, pRtl)); // empty text in a style

    // appendTable adds a 3 by 3 table block and returns the table, which is filled in through the
    // pointer.
    RichTable* table = doc.appendTable(3, 3);
    table->bestWidth = 500;
    table->borderWidth = 2;
    table->cellBorderWidth = 3;
    table->cellPadding = 5;
    // Through toTextDocument these become the shown table's format: bestWidth 500 a fixed table
    // width of 500, borderWidth 2 a border of 2.0, and cell (0, 0)'s width 120 a fixed constraint
    // on column 0, all checked in textDocumentShowsTheModel.
    table->cell(0, 0).content.appendParagraph(QStringLiteral("a"), sBig, pCentred);
    table->cell(0, 0).width = 120;
    table->cell(0, 1).content.appendParagraph(QStringLiteral("merged"));
    // Spanning two columns and two rows from (0, 1), this cell covers (0, 2), (1, 1) and (1, 2),
    // which get no content; textDocumentShowsTheModel checks that cellAt(1, 2) reports column 1.
    table->cell(0, 1).colSpan = 2;
    table->cell(0, 1).rowSpan = 2;
    table->cell(0, 1).vAlign = RichTableCell::VAlign::Center;
    table->cell(0, 1).background = QColor(10, 20, 30);
    table->cell(1, 0).vAlign = RichTableCell::VAlign::Bottom;
    table->cell(1, 0).content.appendParagraph(QStringLiteral("two"));
    table->cell(1, 0).content.appendParagraph(QStringLiteral("paragraphs"), sMarked);
    // Cell (2, 2) holds a paragraph, a nested 1 by 2 table and another paragraph, so the nested
    // table is blocks[1] of this cell, the path copyIsDeep follows.
    RichTableCell& nestHolder = table->cell(2, 2);
    RichBlock nested;
    nested.kind = RichBlock::Kind::Table;
    nested.table = std::make_shared<RichTable>(1, 2);
    nested.table->cell(0, 0).content.appendParagraph(QStringLiteral("inner"));
    nested.table->cell(0, 1).content.blocks.append(para({picItem}));
    nestHolder.content.appendParagraph(QStringLiteral("before"));
    nestHolder.content.blocks.append(nested);
    nestHolder.content.appendParagraph(QStringLiteral("after"));
    // A paragraph after the table, so the table is neither first nor last block and both edges of
    // it are crossed in each round trip.
    doc.content.appendParagraph(QStringLiteral("end"), sSub);
    return doc;
}

// Native bytes holding depth tables of one cell, each nested in the only cell of the one outside
// it; depth 2 gives the opening text twice and the closing text twice. nestedTables(64) must load
// and 65 must be refused, which fixes the limit's edge.
QByteArray nestedTables(int depth)
{
    QByteArray open;
    QByteArray close;
    for (int i = 0; i < depth; ++i) {
        open += "{\"t\":{\"r\":1,\"c\":1,\"x\":[{\"c\":[";
        close += "]}]}}";
    }
    return "{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[" + open + close + "]}";
}

// The same document with its styles numbered in order of first use, unused ones dropped: the form
// fromTextDocument builds its style sheet in.
RichDocument canonical(const RichDocument& doc)
{
    // appendContent copies content into the empty document and maps each used style into its sheet
    // as it meets it, so unused styles vanish and the rest are numbered by first use.
    // textDocumentRoundTrip compares against this form, not the original.
    RichDocument out;
    out.appendContent(doc.content, doc.styles);
    return out;
}

QTextTable* firstTextTable(QTextDocument& doc)
{
    // Looks only at frames directly under the root frame, so a table nested in a cell is never
    // returned; gives nullptr when the document holds no table.
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame()))
            return t;
    return nullptr;
}

} // namespace

// Each slot checks one behaviour of the model; a slot ending in _data supplies the rows for the
// slot of the same name without the ending.
class TestRichDocument : public QObject {
    Q_OBJECT

private slots:
    void emptyRules_data();
    void emptyRules();
    void plainText_data();
    void plainText();
    void appendParagraphLineEnds();
    void copyIsDeep();
    void tableRows();
    void tableRowsKeepCellsInPlace();
    void unwrittenRowsReadEmpty();
    void firstTable();
    void nativeRoundTrip();
    void nativeIsCompact();
    void damagedNative_data();
    void damagedNative();
    void refusalKinds_data();
    void refusalKinds();
    void everyDamageIsRefusedOrRead();
    void nativeSkipsUnknownMembers();
    void nativeStrings_data();
    void nativeStrings();
    void loneSurrogateInMemoryIsWrittenAsReplacement();
    void styleMapping();
    void copyIntoCell();
    void contentNativeCarriesOnlyUsedStyles();
    void deleteUnusedStyles();
    void textDocumentRoundTrip();
    void textDocumentShowsTheModel();
    void hangingIndentTabLandsAtTheIndent();
    void narrowColumnsGrowToTheirWidestWord_data();
    void narrowColumnsGrowToTheirWidestWord();
    void textDocumentEmptyContent_data();
    void textDocumentEmptyContent();
    void fromTextDocumentSharesEqualFormats();
    void editedTextDocument();
    void picturesDecodedOnceAtTheShownSize_data();
    void picturesDecodedOnceAtTheShownSize();
};

// By these rows isEmpty holds for no block or for exactly one paragraph that shows nothing; a
// second paragraph, a line break, a picture or even an empty table makes content non-empty.
void TestRichDocument::emptyRules_data()
{
    QTest::addColumn<RichContent>("content");
    QTest::addColumn<bool>("empty");

    QTest::newRow("no block") << RichContent() << true;
    RichContent emptyText;
    emptyText.blocks.append(para({text(QString())}));
    QTest::newRow("paragraph with empty text") << emptyText << true;
    RichContent noItems;
    noItems.blocks.append(para({}));
    QTest::newRow("paragraph without items") << noItems << true;
    RichContent twoEmpty;
    twoEmpty.blocks.append(para({}));
    twoEmpty.blocks.append(para({}));
    QTest::newRow("two empty paragraphs") << twoEmpty << false;
    RichContent br;
    br.blocks.append(para({item(RichInline::Kind::LineBreak)}));
    QTest::newRow("line break only") << br << false;
    RichContent pic;
    RichInline p = item(RichInline::Kind::Picture);
    p.picture = makePicture(Qt::blue);
    pic.blocks.append(para({p}));
    QTest::newRow("picture only") << pic << false;
    RichContent table;
    RichBlock t;
    t.kind = RichBlock::Kind::Table;
    t.table = std::make_shared<RichTable>(1, 1);
    table.blocks.append(t);
    QTest::newRow("empty nested table") << table << false;
    // fromPlainText of an empty string gives no block at all (see the "empty" row of
    // plainText_data), hence empty.
    QTest::newRow("fromPlainText empty") << RichContent::fromPlainText(QString()) << true;
    QTest::newRow("fromPlainText text") << RichContent::fromPlainText(QStringLiteral("a")) << false;
}

void TestRichDocument::emptyRules()
{
    QFETCH(RichContent, content);
    QFETCH(bool, empty);
    QCOMPARE(content.isEmpty(), empty);
}

// Rows give input, the plainText expected back and the block count: each line is a paragraph, so
// "a\nb\n" gives 3 with an empty last one, and CRLF counts as one line end.
void TestRichDocument::plainText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("blocks");
    QTest::newRow("empty") << QString() << QString() << 0;
    QTest::newRow("one line") << QStringLiteral("abc") << QStringLiteral("abc") << 1;
    QTest::newRow("lines") << QStringLiteral("a\nb\n") << QStringLiteral("a\nb\n") << 3;
    QTest::newRow("crlf") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb") << 2;
    QTest::newRow("tabs") << QStringLiteral("a\tb\t") << QStringLiteral("a\tb\t") << 1;
}

void TestRichDocument::plainText()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(int, blocks);
    // Text style 2 and paragraph style 1 are passed in; the loop checks each block and item
    // carries them, and that tabs become Tab items rather than text, while plainText writes them
    // back as tabs.
    const RichContent c = RichContent::fromPlainText(input, 2, 1);
    QCOMPARE(c.blocks.size(), blocks);
    QCOMPARE(c.plainText(), expected);
    for (const RichBlock& b : c.blocks) {
        QCOMPARE(b.paraStyle, 1);
        for (const RichInline& i : b.inlines) {
            QCOMPARE(i.textStyle, 2);
            QVERIFY(!i.text.contains(QLatin1Char('\t')));
        }
    }
}

void TestRichDocument::appendParagraphLineEnds()
{
    RichContent c;
    // "a", break, "b", tab, "c", break, "d" makes 7 items: CRLF and the line separator U+2028 both
    // become LineBreak items, which plainText writes as "\n".
    c.appendParagraph(QStringLiteral("a\r\nb\tc\u2028d"), 1, 2);
    QCOMPARE(c.blocks.size(), 1);
    const QList<RichInline>& items = c.blocks[0].inlines;
    QCOMPARE(items.size(), 7);
    QCOMPARE(items[1].kind, RichInline::Kind::LineBreak);
    QCOMPARE(items[3].kind, RichInline::Kind::Tab);
    QCOMPARE(items[5].kind, RichInline::Kind::LineBreak);
    QCOMPARE(items[0].text, QStringLiteral("a"));
    QCOMPARE(c.plainText(), QStringLiteral("a\nb\tc\nd"));
    // An empty text still yields one text item, so the paragraph keeps style 3 instead of falling
    // back to style 0.
    c.appendParagraph(QString(), 3);
    QCOMPARE(c.blocks[1].inlines.size(), 1);  // an empty text keeps its style
    QCOMPARE(c.blocks[1].inlines[0].textStyle, 3);

    // A text item holding a line end (not in normal form) still stays one paragraph when shown.
    RichDocument doc;
    // A text item with a raw "\n" and a paragraph separator U+2029 inside its text; shown, it
    // stays one block, and both read back as line ends within that paragraph.
    doc.content.blocks.append(para({text(QStringLiteral("x\ny\u2029z"))}));
    QTextDocument shown;
    doc.toTextDocument(shown);
    QCOMPARE(shown.blockCount(), 1);
    QCOMPARE(RichDocument::fromTextDocument(shown).plainText(), QStringLiteral("x\ny\nz"));
}

void TestRichDocument::copyIsDeep()
{
    RichDocument doc = everyFeature();
    // Tables sit behind shared pointers in blocks, yet copying content must copy them too; the
    // loop finds the table block in the copy, its last table block being the only one here.
    RichContent copy = doc.content;
    QCOMPARE(copy, doc.content);
    // Change the nested table through the copy: the original must not see it.
    RichTable* table = nullptr;
    for (RichBlock& b : copy.blocks)
        if (b.table)
            table = b.table.get();
    QVERIFY(table);
    // blocks[1] of cell (2, 2) is the nested table built in everyFeature; changing it through the
    // copy must leave the original reading "inner".
    RichTable* inner = table->cell(2, 2).content.blocks[1].table.get();
    inner->cell(0, 0).content = RichContent::fromPlainText(QStringLiteral("changed"));
    QVERIFY(!(copy == doc.content));
    QCOMPARE(doc.firstTable()->cell(2, 2).content.blocks[1].table->cell(0, 0).content.plainText(),
             QStringLiteral("inner"));

    // Copying a RichTable directly is deep as well: removing every row of the inner table in
    // tableCopy leaves the original's row count.
    RichTable tableCopy = *doc.firstTable();
    const int innerRows = doc.firstTable()->cell(2, 2).content.blocks[1].table->rows;
    QVERIFY(innerRows > 0);
    tableCopy.cell(2, 2).content.blocks[1].table->removeRows(0, innerRows);
    QCOMPARE(doc.firstTable()->cell(2, 2).content.blocks[1].table->rows, innerRows);
}

void TestRichDocument::tableRowsKeepCellsInPlace()
{
    // A window may hold a cell while pairs are inserted or deleted around it.
    RichTable t(4, 3);
    // held points at cell (2, 1)'s content. Inserting 5 rows at 0 moves it to row 7 of 9,
    // inserting 2 at 9 appends after it to make 11, and removing rows 1 to 3 moves it to row 4 of
    // 8; the address must not change through any of it.
    RichContent* held = &t.cell(2, 1).content;
    *held = RichContent::fromPlainText(QStringLiteral("held"));
    t.insertRows(0, 5);
    t.insertRows(9, 2);
    t.removeRows(1, 3);
    QCOMPARE(t.rows, 8);
    QCOMPARE(&t.cell(4, 1).content, held);
    QCOMPARE(t.cell(4, 1).content.plainText(), QStringLiteral("held"));
    held->appendParagraph(QStringLiteral("more"));
    QCOMPARE(t.cell(4, 1).content.plainText(), QStringLiteral("held\nmore"));
}

void TestRichDocument::unwrittenRowsReadEmpty()
{
    RichTable untouched(3, 2);
    RichTable written(3, 2);
    // Writing through cell may create row storage; a row made but left empty must compare equal to
    // one never made.
    written.cell(1, 1).content.clear();  // makes row 1, leaves it empty
    QCOMPARE(written, untouched);
    // The const cell of a row never made reads as a default cell.
    QCOMPARE(std::as_const(untouched).cell(2, 1), RichTableCell{});
    RichDocument empty;
    empty.appendTable(3, 2);
    // An empty 3 by 2 table writes cells joined by tabs and rows by newlines, so two tabs and two
    // newlines.
    QCOMPARE(empty.plainText(), QStringLiteral("\t\n\t\n\t"));

    // Copies, style mapping and the native format see the same table whichever rows were made.
    written.cell(2, 0).content = RichContent::fromPlainText(QStringLiteral("x"));
    // Copies, style mapping through appendContent and a native round trip each give a table equal
    // to written, whichever of its rows were made.
    const RichTable copy = written;
    QCOMPARE(copy, written);
    RichDocument doc;
    RichTable* table = doc.appendTable(3, 2);
    table->cell(2, 0).content = RichContent::fromPlainText(QStringLiteral("x"));
    RichDocument mapped;
    mapped.appendContent(doc.content, doc.styles);
    QCOMPARE(*mapped.firstTable(), written);
    const auto back = RichDocument::fromNative(doc.toNative());
    QVERIFY(back.has_value());
    QCOMPARE(*back->firstTable(), written);
}

void TestRichDocument::tableRows()
{
    // Each cell's text names its row and column, so the tracing below can tell rows apart after
    // inserts and removals.
    RichTable t(3, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            t.cell(r, c).content = RichContent::fromPlainText(QStringLiteral("%1.%2").arg(r).arg(c));
    // Two empty rows go in at 1 and 2; old row 1 moves to 3 and old row 2 to 4.
    t.insertRows(1, 2);
    QCOMPARE(t.rows, 5);
    QCOMPARE(t.columns, 2);
    QCOMPARE(t.cell(0, 1).content.plainText(), QStringLiteral("0.1"));
    QVERIFY(t.cell(1, 0).content.isEmpty());
    QVERIFY(t.cell(2, 1).content.isEmpty());
    QCOMPARE(t.cell(3, 0).content.plainText(), QStringLiteral("1.0"));
    QCOMPARE(t.cell(4, 1).content.plainText(), QStringLiteral("2.1"));
    // A start past the end appends, giving 6 rows.
    t.insertRows(99, 1);  // past the end: appended
    QCOMPARE(t.rows, 6);
    QVERIFY(t.cell(5, 0).content.isEmpty());

    // Removing rows 0 to 2 drops "0.x" and the two inserted empty rows, leaving "1.x", "2.x" and
    // the appended empty row.
    t.removeRows(0, 3);
    QCOMPARE(t.rows, 3);
    QCOMPARE(t.cell(0, 0).content.plainText(), QStringLiteral("1.0"));
    // Ten rows asked from row 1 are clamped to the two that exist, leaving only "1.x".
    t.removeRows(1, 10);  // clamped at the end
    QCOMPARE(t.rows, 1);
    QCOMPARE(t.cell(0, 1).content.plainText(), QStringLiteral("1.1"));
    // A negative start, and a start equal to the row count, remove nothing.
    t.removeRows(-1, 1);  // outside: nothing
    t.removeRows(1, 1);
    QCOMPARE(t.rows, 1);
}

void TestRichDocument::firstTable()
{
    RichDocument doc;
    QVERIFY(!doc.firstTable());
    doc.content.appendParagraph(QStringLiteral("intro"));
    // firstTable returns the first table among the top-level blocks, past the introducing
    // paragraph. A row of 28 columns has 27 tabs, so two rows give 54, and the 1 by 1 table adds
    // none.
    RichTable* first = doc.appendTable(2, 28);
    doc.appendTable(1, 1);
    QCOMPARE(doc.firstTable(), first);
    QCOMPARE(std::as_const(doc).firstTable()->columns, 28);
    QCOMPARE(doc.plainText().count(QLatin1Char('\t')), 2 * 27);
    // clear empties the content and also returns the sheet to its default.
    doc.clear();
    QVERIFY(doc.isEmpty());
    QCOMPARE(doc.styles, RichStyleSheet{});
}

void TestRichDocument::nativeRoundTrip()
{
    const RichDocument doc = everyFeature();
    // The bytes begin with the format tag and version. Writing the read-back document again must
    // give the same bytes, so the writer's output depends only on the model.
    const QByteArray bytes = doc.toNative();
    QVERIFY(bytes.startsWith("{\"format\":\"quizmark-rich\",\"version\":1,"));
    QString error;
    const auto back = RichDocument::fromNative(bytes, &error);
    QVERIFY2(back.has_value(), qPrintable(error));
    QCOMPARE(back->styles, doc.styles);
    QVERIFY(back->content == doc.content);
    QCOMPARE(back->toNative(), bytes);

    // The empty document too.
    const auto empty = RichDocument::fromNative(RichDocument().toNative());
    QVERIFY(empty.has_value());
    QVERIFY(empty->content.blocks.isEmpty());
    QCOMPARE(empty->styles, RichStyleSheet{});
}

void TestRichDocument::nativeIsCompact()
{
    // A 2 by 28 table with one written cell: the bytes hold no whitespace, an empty cell is
    // written as {}, and a paragraph with a single unstyled text item is written as a bare string,
    // keeping 56 cells under 300 bytes.
    RichDocument doc;
    RichTable* t = doc.appendTable(2, 28);
    t->cell(0, 1).content = RichContent::fromPlainText(QStringLiteral("q"));
    const QByteArray bytes = doc.toNative();
    QVERIFY2(!bytes.contains(' ') && !bytes.contains('\n'), bytes.constData());
    QVERIFY2(bytes.contains("\"x\":[{},{\"c\":[{\"i\":[\"q\"]}]},{},"), bytes.constData());
    QVERIFY2(bytes.size() < 300, bytes.constData());
}

void TestRichDocument::damagedNative_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // Each row gives bytes and a piece of the reason fromNative must report; damagedNative also
    // requires the error to name a byte position.
    const QByteArray good = everyFeature().toNative();
    QTest::newRow("empty") << QByteArray() << QStringLiteral("ends too early");
    QTest::newRow("truncated") << good.left(good.size() / 2) << QStringLiteral("ends too early");
    QTest::newRow("truncated by one") << good.left(good.size() - 1) << QStringLiteral("ends too early");
    QTest::newRow("not json") << QByteArray("hello") << QStringLiteral("bad JSON");
    QTest::newRow("rtf") << QByteArray("{\\rtf1\\ansi hello}") << QStringLiteral("bad JSON");
    QTest::newRow("wrong tag") << QByteArray("{\"format\":\"other\",\"version\":1}") << QStringLiteral("format \"other\"");
    QTest::newRow("no tag") << QByteArray("{\"version\":1}") << QStringLiteral("no format tag");
    // A newer version is refused as such even though its content holds a member this version does
    // not know.
    QTest::newRow("version 99") << QByteArray("{\"format\":\"quizmark-rich\",\"version\":99,\"content\":[{\"zz\":1}]}")
                                << QStringLiteral("newer version");
    QTest::newRow("version 0") << QByteArray("{\"format\":\"quizmark-rich\",\"version\":0}")
                               << QStringLiteral("unknown format version");
    QTest::newRow("negative text style")
        << QByteArray("{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"i\":[{\"t\":\"a\",\"s\":-1}]}]}")
        << QStringLiteral("negative text style");
    QTest::newRow("text style past the sheet")
        << QByteArray("{\"format\":\"quizmark-rich\",\"version\":1,\"textStyles\":[{},{}],"
                      "\"content\":[{\"i\":[{\"t\":\"a\",\"s\":2}]}]}")
        << QStringLiteral("text style 2 does not exist");
    QTest::newRow("para style past the sheet")
        << QByteArray("{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"s\":1}]}")
        << QStringLiteral("paragraph style 1 does not exist");
    // A 2 by 2 table listing one cell is refused by the count of cells it holds.
    QTest::newRow("cell count")
        << QByteArray("{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"t\":{\"r\":2,\"c\":2,\"x\":[{}]}}]}")
        << QStringLiteral("holds 1 cells");
    QTest::newRow("span past edge")
        << QByteArray("{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"t\":{\"r\":1,\"c\":2,"
                      "\"x\":[{},{\"cs\":2}]}}]}")
        << QStringLiteral("spans past");
    // Huge row and column claims are judged against the listed cells, here none, before any cell
    // is made for them.
    QTest::newRow("huge table claim")
        << QByteArray("{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"t\":{\"r\":10000000,\"c\":100000,"
                      "\"x\":[]}}]}")
        << QStringLiteral("holds 0 cells");
    // 77 bytes claiming a deck table of a million pairs: refused at once, no cell made.
    const QByteArray millionRows = "{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"t\":{\"r\":1000000,\"c\":28}}]}";
    // With no cell list at all the reason differs from a list of the wrong length.
    QTest::newRow("million rows, no cells listed") << millionRows << QStringLiteral("lists none of its cells");
    QTest::newRow("largest claim, no cells listed")
        << QByteArray("{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"t\":{\"r\":10000000,\"c\":100000}}]}")
        << QStringLiteral("lists none of its cells");
    QTest::newRow("bad base64")
        << QByteArray("{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"i\":[{\"k\":\"pic\",\"d\":\"@@@\"}]}]}")
        << QStringLiteral("bad picture data");
    QTest::newRow("bad colour") << QByteArray("{\"format\":\"quizmark-rich\",\"version\":1,\"textStyles\":[{\"c\":\"red\"}]}")
                                << QStringLiteral("bad colour");
    QTest::newRow("unknown kind")
        << QByteArray("{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"i\":[{\"k\":\"xx\"}]}]}")
        << QStringLiteral("unknown item kind");
    QTest::newRow("trailing data") << good + "x" << QStringLiteral("after the document");
    // 64 levels load (nativeSkipsUnknownMembers), so 65 and 10000 both fail at the same limit.
    QTest::newRow("nested 10000 deep") << nestedTables(10000) << QStringLiteral("nested more than 64");
    QTest::newRow("nested 65 deep") << nestedTables(65) << QStringLiteral("nested more than 64");
    // 100000 opening brackets inside an unknown member: skipping what is not understood is bounded
    // in depth too, and says so in its own words.
    QByteArray deepUnknown = "{\"format\":\"quizmark-rich\",\"version\":1,\"zz\":" + QByteArray(100000, '[');
    QTest::newRow("deep unknown member") << deepUnknown << QStringLiteral("nested too deeply");
}

void TestRichDocument::damagedNative()
{
    // Every damaged row gives no document, and an error holding both the expected reason and a
    // byte position.
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QString error;
    const auto doc = RichDocument::fromNative(bytes, &error);
    QVERIFY(!doc.has_value());
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("at byte")), qPrintable(error));
}

void TestRichDocument::refusalKinds_data()
{
    using Kind = RichNativeError::Kind;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qsizetype>("offset");  // -1: not checked
    const QByteArray good = everyFeature().toNative();
    QTest::newRow("empty") << QByteArray() << int(Kind::Foreign) << qsizetype(0);
    QTest::newRow("not json") << QByteArray("hello") << int(Kind::Foreign) << qsizetype(0);
    // The opening brace is taken as JSON, so the refusal comes at byte 1, where the backslash
    // stands in place of a member.
    QTest::newRow("rtf") << QByteArray("{\\rtf1\\ansi hello}") << int(Kind::Foreign) << qsizetype(1);
    QTest::newRow("wrong tag") << QByteArray("{\"format\":\"other\",\"version\":1}") << int(Kind::Foreign)
                               << qsizetype(-1);
    QTest::newRow("version 99") << QByteArray("{\"format\":\"quizmark-rich\",\"version\":99}") << int(Kind::Newer)
                                << qsizetype(-1);
    // A cut is Truncated, with the offset at the cut, equal to the length of what is left.
    QTest::newRow("cut in half") << good.left(good.size() / 2) << int(Kind::Truncated) << good.size() / 2;
    QByteArray broken = good;
    // "\"content\"" is 9 bytes, so +9 is the colon after it and +10 the byte after the colon;
    // replacing that byte with '#' must be reported as Damaged exactly there.
    const qsizetype at = broken.indexOf("\"content\"") + 10;
    broken[at] = '#';
    QTest::newRow("a byte changed") << broken << int(Kind::Damaged) << at;
    // Extra data after a whole document is Damaged at the first extra byte, the old size.
    QTest::newRow("trailing data") << good + "x" << int(Kind::Damaged) << good.size();
    // Inside a picture: the damaged byte itself, not the end of the picture's text.
    const qsizetype picture = good.indexOf("\"d\":\"") + 5;
    QVERIFY(picture > 5 && good.indexOf('"', picture) > picture + 8);
    QByteArray badPicture = good;
    // '#' is not a Base64 character, so the offset must be this byte, six into the picture.
    badPicture[picture + 6] = '#';
    QTest::newRow("a byte inside a picture") << badPicture << int(Kind::Damaged) << picture + 6;
    // Every byte could be Base64, the padding stands in the middle: the picture's first byte.
    QByteArray badPadding = good;
    // '=' is a Base64 character, but padding one byte into the text is out of place; the offset
    // reported is then the picture's first byte.
    badPadding[picture + 1] = '=';
    QTest::newRow("padding inside a picture") << badPadding << int(Kind::Damaged) << picture;
}

// What kind of refusal it is, and where, so that the user can be told whether a file is a deck at
// all and where a deck broke.
void TestRichDocument::refusalKinds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(qsizetype, offset);
    RichNativeError why;
    // ReadRichNative fills a RichNativeError with kind, offset and the input's size, and
    // fromNative's message must be the text of that same error.
    QVERIFY(!ReadRichNative(bytes, &why).has_value());
    QCOMPARE(int(why.kind), kind);
    QCOMPARE(why.size, bytes.size());
    if (offset >= 0)
        QCOMPARE(why.offset, offset);
    QString text;
    RichDocument::fromNative(bytes, &text);
    QCOMPARE(text, why.text());
    // Reusing why on a good document must reset its kind to None, so a success never shows an
    // earlier error.
    QVERIFY(ReadRichNative(everyFeature().toNative(), &why).has_value());
    QCOMPARE(int(why.kind), int(RichNativeError::Kind::None));
}

// Every prefix and every single-byte change of a document either loads or is refused with a
// reason; none crashes (the sanitizer build checks the reads).
void TestRichDocument::everyDamageIsRefusedOrRead()
{
    // Every proper prefix, the empty one included, must be refused with a message, since a cut
    // document is never whole.
    const QByteArray good = everyFeature().toNative();
    int refused = 0;
    for (qsizetype n = 0; n < good.size(); ++n) {
        QString error;
        const auto doc = RichDocument::fromNative(good.left(n), &error);
        QVERIFY(!doc.has_value());
        QVERIFY(!error.isEmpty());
        ++refused;
    }
    // Each byte of the good document is replaced in turn by each of these: NUL, a quote, structure
    // characters, a digit, a minus, a backslash and 0xFF, which never occurs in UTF-8.
    const char replacements[] = {'\0', '"', '{', ']', '9', '-', '\\', '\xff'};
    for (qsizetype n = 0; n < good.size(); ++n) {
        for (char r : replacements) {
            QByteArray bad = good;
            bad[n] = r;
            QString error;
            const auto doc = RichDocument::fromNative(bad, &error);
            // A change may still leave valid bytes; such a document must go through toTextDocument
            // and toNative without failing.
            QVERIFY(doc.has_value() || !error.isEmpty());
            if (doc) {
                // Whatever loads is a usable document.
                QTextDocument text;
                doc->toTextDocument(text);
                (void)doc->toNative();
            }
        }
    }
    // The prefix loop ran over more than 100 lengths, so the document was long enough to test
    // anything.
    QVERIFY(refused > 100);
}

void TestRichDocument::nativeStrings_data()
{
    // Rows give one JSON string as written in the file, the text it must read as, or a piece of
    // the reason for refusing it.
    QTest::addColumn<QByteArray>("json");    // one string as it stands in the file
    QTest::addColumn<QString>("text");       // what it reads as
    QTest::addColumn<QString>("refusal");    // or why it is refused
    const QString bom = QString(QChar(0xFEFF));
    QTest::newRow("plain") << QByteArray("\"abc\"") << "abc" << "";
    QTest::newRow("utf-8") << QByteArray("\"caf\xc3\xa9 \xe6\x97\xa5\"") << QStringLiteral("caf\u00e9 \u65e5") << "";
    QTest::newRow("BOM at the start") << QByteArray("\"\xef\xbb\xbf" "a\"") << bom + QStringLiteral("a") << "";
    QTest::newRow("BOM after an escape")
        << QByteArray("\"a\\n\xef\xbb\xbf" "b\"") << QStringLiteral("a\n") + bom + QStringLiteral("b") << "";
    QTest::newRow("BOM escaped") << QByteArray("\"\\ufeffx\"") << bom + QStringLiteral("x") << "";
    // An escaped surrogate pair joins into one character, the same one its four-byte UTF-8 form
    // gives.
    QTest::newRow("surrogate pair") << QByteArray("\"\\ud83d\\ude00\"") << QStringLiteral("\U0001F600") << "";
    QTest::newRow("pair in UTF-8") << QByteArray("\"\xf0\x9f\x98\x80\"") << QStringLiteral("\U0001F600") << "";
    QTest::newRow("NUL escaped") << QByteArray("\"a\\u0000b\"") << QString::fromUtf16(u"a\0b", 3) << "";
    const QString lone = QStringLiteral("lone surrogate");
    // A high surrogate not followed by a low one, a low one alone, two highs, and a high before
    // another escape are all refused as lone surrogates.
    QTest::newRow("lone high") << QByteArray("\"\\ud83dx\"") << "" << lone;
    QTest::newRow("lone high at the end") << QByteArray("\"\\ud83d\"") << "" << lone;
    QTest::newRow("lone low") << QByteArray("\"\\ude00\"") << "" << lone;
    QTest::newRow("high then high") << QByteArray("\"\\ud83d\\ud83d\"") << "" << lone;
    QTest::newRow("high then other escape") << QByteArray("\"\\ud83d\\n\"") << "" << lone;
    // Bad hex after a high surrogate is reported as a bad escape, not a lone surrogate.
    QTest::newRow("high then bad hex") << QByteArray("\"\\ud83d\\uzzzz\"") << "" << "bad \\u escape";
    QTest::newRow("bad hex") << QByteArray("\"\\u12g4\"") << "" << "bad \\u escape";
    QTest::newRow("unknown escape") << QByteArray("\"\\q\"") << "" << "unknown escape";
    // 0xE9 alone is no UTF-8 sequence, 0xC3 cut short by a backslash is incomplete, and the
    // three-byte encoding of a surrogate is refused as not UTF-8 as well.
    QTest::newRow("not UTF-8") << QByteArray("\"caf\xe9\"") << "" << "not UTF-8";
    QTest::newRow("cut UTF-8 before an escape") << QByteArray("\"\xc3\\n\"") << "" << "not UTF-8";
    QTest::newRow("encoded surrogate") << QByteArray("\"\xed\xa0\xbd\"") << "" << "not UTF-8";
}

void TestRichDocument::nativeStrings()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    // The string becomes the only item of the only paragraph, in the bare string form
    // nativeIsCompact shows for unstyled text.
    const QByteArray bytes = "{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"i\":[" + json + "]}]}";
    QString error;
    const auto doc = RichDocument::fromNative(bytes, &error);
    if (!refusal.isEmpty()) {
        QVERIFY(!doc.has_value());
        QVERIFY2(error.contains(refusal) && error.contains(QStringLiteral("at byte")), qPrintable(error));
        return;
    }
    QVERIFY2(doc.has_value(), qPrintable(error));
    QCOMPARE(doc->content.blocks.size(), 1);
    QCOMPARE(doc->content.blocks[0].inlines.size(), 1);
    QCOMPARE(doc->content.blocks[0].inlines[0].text, text);
    // Every character read is written back and reads as itself.
    const auto again = RichDocument::fromNative(doc->toNative(), &error);
    QVERIFY2(again.has_value(), qPrintable(error));
    QCOMPARE(again->content.blocks[0].inlines[0].text, text);
}

void TestRichDocument::loneSurrogateInMemoryIsWrittenAsReplacement()
{
    RichDocument doc;
    // Each surrogate is lone, the first followed by "b" and the second last, so neither forms a
    // pair; both must come back as U+FFFD.
    doc.content.appendParagraph(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00));
    QString error;
    const auto back = RichDocument::fromNative(doc.toNative(), &error);
    QVERIFY2(back.has_value(), qPrintable(error));
    const QString r = QString(QChar::ReplacementCharacter);
    QCOMPARE(back->plainText(), QStringLiteral("a") + r + QStringLiteral("b") + r);
}

void TestRichDocument::nativeSkipsUnknownMembers()
{
    QString error;
    // Whitespace between tokens, unknown members holding numbers, true, null and nested arrays,
    // unknown members on styles, items and blocks, and a trailing newline are all read past; "\n",
    // "\t" and "\"" are decoded.
    const auto doc = RichDocument::fromNative(
        "{ \"format\" : \"quizmark-rich\" , \"version\" : 1 , \"future\" : {\"a\":[1,2.5e3,true,null,\"x\\u00e9\"]},"
        "\"textStyles\":[{},{\"b\":1,\"new\":[{}]}],"
        "\"content\":[{\"i\":[\"a\\nb\\t\\\"\",{\"t\":\"c\",\"s\":1,\"extra\":false}],\"more\":{}},"
        "{\"t\":{\"r\":1,\"c\":1}}]}\n",
        &error);
    QVERIFY2(doc.has_value(), qPrintable(error));
    QCOMPARE(doc->styles.textStyles.size(), 2);
    QVERIFY(doc->styles.textStyles[1].bold);
    QCOMPARE(doc->content.blocks[0].inlines[0].text, QStringLiteral("a\nb\t\""));
    QCOMPARE(doc->content.blocks[0].inlines[1].textStyle, 1);
    // A one-cell table without a cell list loads as one cell, unlike the million-row claim that is
    // refused.
    QCOMPARE(doc->firstTable()->rows * doc->firstTable()->columns, 1);

    // 64 levels, the deepest allowed, read back.
    const auto deepOk = RichDocument::fromNative(nestedTables(64), &error);
    QVERIFY2(deepOk.has_value(), qPrintable(error));
}

void TestRichDocument::styleMapping()
{
    // Target starts with bold at 1. Source has red 1, bold 2 and centred paragraph 1; appending
    // reuses target's bold, adds red as 2 and centred as paragraph 1, and the cell inside the
    // table is remapped the same way.
    RichDocument target;
    RichTextStyle bold;
    bold.bold = true;
    const int targetBold = target.styles.textStyleIndex(bold);
    QCOMPARE(targetBold, 1);

    RichDocument source;
    RichTextStyle red;
    red.color = Qt::red;
    const int sRed = source.styles.textStyleIndex(red);
    const int sBold = source.styles.textStyleIndex(bold);
    RichParaStyle centred;
    centred.alignment = RichParaStyle::Align::Center;
    const int pCentred = source.styles.paraStyleIndex(centred);
    QCOMPARE(sRed, 1);
    QCOMPARE(sBold, 2);
    source.content.appendParagraph(QStringLiteral("red"), sRed, pCentred);
    source.content.appendParagraph(QStringLiteral("bold"), sBold);
    RichTable* t = source.appendTable(1, 1);
    t->cell(0, 0).content.appendParagraph(QStringLiteral("in cell"), sRed, pCentred);

    target.appendContent(source.content, source.styles);
    QCOMPARE(target.styles.textStyles.size(), 3);  // bold reused, red added
    QCOMPARE(target.styles.paraStyles.size(), 2);
    const int tRed = target.styles.textStyles.indexOf(red);
    QCOMPARE(tRed, 2);
    QCOMPARE(target.content.blocks[0].inlines[0].textStyle, tRed);
    QCOMPARE(target.content.blocks[0].paraStyle, 1);
    QCOMPARE(target.content.blocks[1].inlines[0].textStyle, targetBold);
    QCOMPARE(target.firstTable()->cell(0, 0).content.blocks[0].inlines[0].textStyle, tRed);
    QCOMPARE(target.plainText(), source.plainText());

    // Appending again adds no style; appending a document to itself doubles its content.
    target.appendContent(source.content, source.styles);
    QCOMPARE(target.styles.textStyles.size(), 3);
    const RichContent before = target.content;
    target.appendContent(target.content, target.styles);
    QCOMPARE(target.content.blocks.size(), 2 * before.blocks.size());
    QCOMPARE(target.styles.textStyles.size(), 3);
}

void TestRichDocument::copyIntoCell()
{
    // Deck holds a question style at 1 and view holds italic at 1; copyInto must map view's 1 into
    // deck's sheet as a new index, otherwise the cell would point at the question style.
    RichDocument deck;
    RichTextStyle question;
    question.fontFamily = QStringLiteral("Times");
    deck.styles.textStyleIndex(question);
    RichTable* table = deck.appendTable(2, 28);
    table->cell(0, 1).content = RichContent::fromPlainText(QStringLiteral("old"));

    RichDocument view;
    RichTextStyle italic;
    italic.italic = true;
    const int sItalic = view.styles.textStyleIndex(italic);
    const RichContent edited = RichContent::fromPlainText(QStringLiteral("new"), sItalic);

    deck.copyInto(table->cell(0, 1).content, edited, view.styles);
    const RichContent& cell = deck.firstTable()->cell(0, 1).content;
    QCOMPARE(cell.plainText(), QStringLiteral("new"));
    QCOMPARE(deck.styles.textStyles[cell.blocks[0].inlines[0].textStyle], italic);

    // A cell copied onto itself stays whole.
    deck.copyInto(table->cell(0, 1).content, table->cell(0, 1).content, deck.styles);
    QCOMPARE(table->cell(0, 1).content.plainText(), QStringLiteral("new"));
}

void TestRichDocument::contentNativeCarriesOnlyUsedStyles()
{
    const RichDocument doc = everyFeature();
    // Cell (1, 0) uses style 0 and the marked style, 2 in doc; contentToNative writes only these
    // two, so back holds 2 text styles, and the marked one, now 1, must equal doc's style 2 by
    // value.
    const RichContent& cell = doc.firstTable()->cell(1, 0).content;  // uses style 0 and "marked"
    const QByteArray bytes = RichDocument::contentToNative(cell, doc.styles);
    QString error;
    const auto back = RichDocument::contentFromNative(bytes, &error);
    QVERIFY2(back.has_value(), qPrintable(error));
    QCOMPARE(back->styles.textStyles.size(), 2);
    QCOMPARE(back->plainText(), cell.plainText());
    QCOMPARE(back->styles.textStyles[back->content.blocks[1].inlines[0].textStyle],
             doc.styles.textStyles[cell.blocks[1].inlines[0].textStyle]);
}

void TestRichDocument::deleteUnusedStyles()
{
    RichDocument doc;
    // Text styles sized 11 to 15 land at indices 1 to 5 and paragraph styles indented 1 to 5 at 1
    // to 5, each index checked as it is made.
    for (int i = 1; i <= 5; ++i) {
        RichTextStyle s;
        s.pointSize = 10 + i;
        QCOMPARE(doc.styles.textStyleIndex(s), i);
        RichParaStyle p;
        p.leftIndent = i;
        QCOMPARE(doc.styles.paraStyleIndex(p), i);
    }
    // Used styles: text 2 and paragraph 4 here, text 5 and paragraph 2 inside the table nested in
    // a table, so deleteUnusedStyles must walk nested tables.
    doc.content.appendParagraph(QStringLiteral("a"), 2, 4);
    RichTable* t = doc.appendTable(1, 1);
    RichBlock inner;
    inner.kind = RichBlock::Kind::Table;
    inner.table = std::make_shared<RichTable>(1, 1);
    inner.table->cell(0, 0).content.appendParagraph(QStringLiteral("deep"), 5, 2);
    t->cell(0, 0).content.blocks.append(inner);

    // Kept text styles 0, 2, 5 become 0, 1, 2 and kept paragraph styles 0, 2, 4 become 0, 1, 2;
    // the deep paragraph's text 5 turns into 2 and paragraph 2 into 1.
    doc.deleteUnusedStyles();
    QCOMPARE(doc.styles.textStyles.size(), 3);  // 0, 2, 5
    QCOMPARE(doc.styles.paraStyles.size(), 3);  // 0, 2, 4
    QCOMPARE(doc.styles.textStyles[1].pointSize, 12.0);
    QCOMPARE(doc.styles.textStyles[2].pointSize, 15.0);
    QCOMPARE(doc.styles.paraStyles[1].leftIndent, 2.0);
    QCOMPARE(doc.styles.paraStyles[2].leftIndent, 4.0);
    QCOMPARE(doc.content.blocks[0].inlines[0].textStyle, 1);
    QCOMPARE(doc.content.blocks[0].paraStyle, 2);
    const RichBlock& deep = doc.firstTable()->cell(0, 0).content.blocks[0].table->cell(0, 0).content.blocks[0];
    QCOMPARE(deep.inlines[0].textStyle, 2);
    QCOMPARE(deep.paraStyle, 1);

    RichDocument empty;
    RichTextStyle unused;
    unused.bold = true;
    empty.styles.textStyleIndex(unused);
    empty.deleteUnusedStyles();
    // Style 0 is never removed, so only the unused bold goes and the sheet equals the default one.
    QCOMPARE(empty.styles, RichStyleSheet{});  // style 0 stays
}

void TestRichDocument::textDocumentRoundTrip()
{
    const RichDocument doc = everyFeature();
    // fromTextDocument builds its sheet in order of first use, so the expected result is the
    // canonical form; comparing the text first shows canonical loses nothing.
    const RichDocument expected = canonical(doc);
    QCOMPARE(expected.plainText(), doc.plainText());

    QTextDocument text;
    doc.toTextDocument(text);
    const RichDocument back = RichDocument::fromTextDocument(text);
    // The style count, then each block with its index, are compared before the whole so that a
    // failure points at what differs.
    QCOMPARE(back.styles.textStyles.size(), expected.styles.textStyles.size());
    QCOMPARE(back.styles, expected.styles);
    QCOMPARE(back.content.blocks.size(), expected.content.blocks.size());
    for (qsizetype i = 0; i < back.content.blocks.size(); ++i)
        QVERIFY2(back.content.blocks[i] == expected.content.blocks[i], qPrintable(QString::number(i)));
    QVERIFY(back.content == expected.content);

    // A second trip through the same QTextDocument object changes nothing either.
    back.toTextDocument(text);
    const RichDocument again = RichDocument::fromTextDocument(text);
    QCOMPARE(again.styles, back.styles);
    QVERIFY(again.content == back.content);
    QCOMPARE(again.toNative(), back.toNative());
}

// A bullet, a tab, then the text: the text starts at the paragraph's indent, not at a default
// tab stop far beyond it.
void TestRichDocument::narrowColumnsGrowToTheirWidestWord_data()
{
    // Rows give the stored width of column 0, its bold header text, and whether the shown column
    // must grow past the stored width.
    QTest::addColumn<int>("storedWidth");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("grows");
    // A column written for a narrower font than the one this machine shows it in.
    QTest::newRow("header word wider than its column") << 30 << QStringLiteral("Moons") << true;
    QTest::newRow("two words: the wider one counts") << 30 << QStringLiteral("Diameter (km)") << true;
    QTest::newRow("wide enough already") << 300 << QStringLiteral("Moons") << false;
}

void TestRichDocument::narrowColumnsGrowToTheirWidestWord()
{
    QFETCH(int, storedWidth);
    QFETCH(QString, text);
    QFETCH(bool, grows);
    RichDocument doc;
    RichTextStyle bold;
    bold.bold = true;
    doc.styles.textStyles.append(bold);
    RichTable* table = doc.appendTable(2, 2);
    // Both cells of column 0 store the width; column 1 stores none and must stay variable.
    table->cell(0, 0).width = storedWidth;
    table->cell(0, 0).content.appendParagraph(text, 1);
    table->cell(1, 0).width = storedWidth;
    table->cell(1, 0).content.appendParagraph(QStringLiteral("0"));
    table->cell(0, 1).content.appendParagraph(QStringLiteral("auto"));
    table->cell(1, 1).content.appendParagraph(QStringLiteral("width"));

    QTextDocument shown;
    doc.toTextDocument(shown);
    QTextTable* shownTable = firstTextTable(shown);
    QVERIFY(shownTable);
    const QTextLength column = shownTable->format().columnWidthConstraints().value(0);
    QCOMPARE(column.type(), QTextLength::FixedLength);
    // The header is measured in the bold style's family and size, bolded; splitting on spaces
    // means "Diameter (km)" is judged by its widest word, since a column may wrap between words.
    QFont font(bold.fontFamily);
    font.setPointSizeF(bold.pointSize);
    font.setBold(true);
    qreal widest = 0;
    for (const QString& word : text.split(QLatin1Char(' ')))
        widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(word));
    if (grows)
        QVERIFY2(column.rawValue() >= widest, qPrintable(QStringLiteral("%1 < %2").arg(column.rawValue()).arg(widest)));
    else
        QCOMPARE(column.rawValue(), qreal(storedWidth));
    // The second column keeps its automatic width, and the deck keeps the width it stored.
    QCOMPARE(shownTable->format().columnWidthConstraints().value(1).type(), QTextLength::VariableLength);
    const RichDocument back = RichDocument::fromTextDocument(shown);
    QVERIFY(back.firstTable());
    // Growing is only for showing: reading back gives the stored width, not the grown one.
    QCOMPARE(back.firstTable()->cell(0, 0).width, storedWidth);
}

void TestRichDocument::hangingIndentTabLandsAtTheIndent()
{
    // The first paragraph has left indent 18, first line -12, and a bullet, a tab and "Item"; the
    // second has left indent 18 only. "Item" after the tab must start within 1 of where the second
    // paragraph starts.
    RichDocument doc;
    RichParaStyle hanging;
    hanging.leftIndent = 18;
    hanging.firstIndent = -12;
    doc.content.appendParagraph(QStringLiteral("\u2022\tItem"), 0, doc.styles.paraStyleIndex(hanging));
    RichParaStyle indented;
    indented.leftIndent = 18;
    doc.content.appendParagraph(QStringLiteral("Item"), 0, doc.styles.paraStyleIndex(indented));
    QTextDocument text;
    text.setTextWidth(400);
    doc.toTextDocument(text);
    text.documentLayout(); // lays the blocks out
    const QTextBlock block = text.begin();
    const int itemAt = int(block.text().indexOf(QLatin1Char('I')));
    QVERIFY(itemAt > 0);
    // A point's x is its line's x within the layout plus the layout's position in the document;
    // both blocks are measured the same way.
    const qreal x = block.layout()->position().x() + block.layout()->lineAt(0).cursorToX(itemAt);
    const QTextLayout* plain = block.next().layout();
    const qreal plainX = plain->position().x() + plain->lineAt(0).cursorToX(0);
    QVERIFY2(qAbs(x - plainX) <= 1, qPrintable(QStringLiteral("%1 %2").arg(x).arg(plainX)));
    // The tab stop is only shown: the model reads back unchanged.
    const RichDocument back = RichDocument::fromTextDocument(text);
    // value returns a default when the index is out of range, so a missing block fails the
    // comparison instead of crashing.
    QCOMPARE(back.styles.paraStyles.value(back.content.blocks.value(0).paraStyle), hanging);
}

void TestRichDocument::textDocumentShowsTheModel()
{
    const RichDocument doc = everyFeature();
    QTextDocument text;
    doc.toTextDocument(text);

    // First paragraph: centred, big run bold in its family and size.
    const QTextBlock first = text.begin();
    // "Plain " is 6 characters, so position 7 follows the "b" of "big"; a cursor reads the format
    // of the character before it, which is the big run.
    QCOMPARE(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(first.text().startsWith(QStringLiteral("Plain big")));
    QVERIFY(first.text().contains(QLatin1Char('\t')));
    QTextCursor c(first);
    c.setPosition(first.position() + 7);
    QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
    QCOMPARE(c.charFormat().fontPointSize(), 14.5);
    QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));

    // Second paragraph: a line separator, an anchor, the picture as a resource at its display size.
    const QTextBlock second = first.next();
    QVERIFY(second.text().contains(QChar::LineSeparator));
    bool sawLink = false;
    bool sawSizedPicture = false;
    for (auto it = second.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.isAnchor() && f.anchorHref() == QStringLiteral("https://example.org/x?a=1"))
            sawLink = true;
        // The sized picture is known by its width 40, its display width; the resource behind it
        // must still be the 4 by 3 image.
        if (f.isImageFormat() && f.toImageFormat().width() == 40) {
            sawSizedPicture = true;
            // Decoded once, never scaled up past its own size.
            const QVariant res = text.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()));
            QCOMPARE(res.typeId(), QMetaType::QImage);
            QCOMPARE(res.value<QImage>().size(), QSize(4, 3));
        }
    }
    QVERIFY(sawLink);
    QVERIFY(sawSizedPicture);

    QTextTable* table = firstTextTable(text);
    QVERIFY(table);
    QCOMPARE(table->rows(), 3);
    QCOMPARE(table->columns(), 3);
    QCOMPARE(table->cellAt(0, 1).columnSpan(), 2);
    QCOMPARE(table->cellAt(0, 1).rowSpan(), 2);
    // Cell (1, 2) lies under the span, so the cell found there starts at column 1.
    QCOMPARE(table->cellAt(1, 2).column(), 1);  // covered by the span
    QCOMPARE(table->cellAt(0, 1).format().background().color(), QColor(10, 20, 30));
    QCOMPARE(table->format().columnWidthConstraints().value(0), QTextLength(QTextLength::FixedLength, 120));
    QCOMPARE(table->format().width(), QTextLength(QTextLength::FixedLength, 500));
    QCOMPARE(table->format().border(), 2.0);
    // The first block of the cell holding the nested table is its paragraph before that table.
    QCOMPARE(table->cellAt(2, 2).firstCursorPosition().block().text(), QStringLiteral("before"));
}

// Each content must come back equal after contentToTextDocument and fromTextDocument, keeping
// whether it is empty; with two tables and nothing else, the blocks a QTextDocument keeps around
// tables must not return as paragraphs.
void TestRichDocument::textDocumentEmptyContent_data()
{
    QTest::addColumn<RichContent>("content");
    QTest::newRow("no block") << RichContent();
    RichContent noItems;
    noItems.blocks.append(para({}));
    QTest::newRow("paragraph without items") << noItems;
    RichContent emptyText;
    emptyText.blocks.append(para({text(QString())}));
    QTest::newRow("empty text") << emptyText;
    RichContent tableOnly;
    RichBlock t;
    t.kind = RichBlock::Kind::Table;
    t.table = std::make_shared<RichTable>(1, 1);
    tableOnly.blocks.append(t);
    tableOnly.blocks.append(t);
    QTest::newRow("two tables, nothing else") << tableOnly;
    RichContent br;
    br.blocks.append(para({item(RichInline::Kind::LineBreak)}));
    br.blocks.append(para({}));
    QTest::newRow("line break, then an empty paragraph") << br;
}

void TestRichDocument::textDocumentEmptyContent()
{
    QFETCH(RichContent, content);
    RichDocument doc;
    doc.content = content;
    QTextDocument text;
    RichDocument::contentToTextDocument(doc.content, doc.styles, text);
    const RichDocument back = RichDocument::fromTextDocument(text);
    QVERIFY(back.content == doc.content);
    QCOMPARE(back.content.isEmpty(), doc.content.isEmpty());
}

void TestRichDocument::fromTextDocumentSharesEqualFormats()
{
    // Two blocks: "one " bold and "two" plain, then "three" bold and "link" bold with an anchor.
    QTextDocument text;
    QTextCursor c(&text);
    QTextCharFormat bold;
    bold.setFontFamilies(QStringList{QStringLiteral("Arial")});
    bold.setFontPointSize(10);
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat plain = bold;
    plain.setFontWeight(QFont::Normal);
    c.insertText(QStringLiteral("one "), bold);
    c.insertText(QStringLiteral("two"), plain);
    c.insertBlock();
    c.insertText(QStringLiteral("three"), bold);
    QTextCharFormat boldLink = bold;
    boldLink.setAnchor(true);
    boldLink.setAnchorHref(QStringLiteral("https://example.org"));
    c.insertText(QStringLiteral("link"), boldLink);

    const RichDocument doc = RichDocument::fromTextDocument(text);
    QCOMPARE(doc.content.blocks.size(), 2);
    // Equal formats share one style. The anchor goes to the item's link, not its style, so "link"
    // shares style 1 with "three".
    QCOMPARE(doc.styles.textStyles.size(), 2);  // default Arial 10 is style 0; bold is style 1
    const RichBlock& b0 = doc.content.blocks[0];
    const RichBlock& b1 = doc.content.blocks[1];
    QCOMPARE(b0.inlines[0].textStyle, 1);
    QCOMPARE(b0.inlines[1].textStyle, 0);
    QCOMPARE(b1.inlines[0].textStyle, 1);
    QCOMPARE(b1.inlines[1].textStyle, 1);
    QCOMPARE(b1.inlines[1].link, QStringLiteral("https://example.org"));
    QCOMPARE(doc.plainText(), QStringLiteral("one two\nthreelink"));
}

// What a user does in an editor showing the content comes back as paragraphs.
void TestRichDocument::editedTextDocument()
{
    // A one-row table whose first cell holds "a", shown, then edited as a user would.
    RichDocument doc;
    RichTable* t = doc.appendTable(1, 2);
    t->cell(0, 0).content = RichContent::fromPlainText(QStringLiteral("a"));
    QTextDocument text;
    doc.toTextDocument(text);

    // Enter before the table, then text typed after it.
    QTextCursor c(&text);
    // The cursor starts before the table, so the new block becomes an empty first paragraph; text
    // typed at the end becomes a third block after the table.
    c.insertBlock();
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("after"));
    RichDocument back = RichDocument::fromTextDocument(text);
    QCOMPARE(back.content.blocks.size(), 3);
    QCOMPARE(back.content.blocks[0].kind, RichBlock::Kind::Paragraph);
    QVERIFY(back.content.blocks[0].inlines.isEmpty());
    QCOMPARE(back.content.blocks[1].kind, RichBlock::Kind::Table);
    QCOMPARE(back.content.blocks[1].table->cell(0, 0).content.plainText(), QStringLiteral("a"));
    QCOMPARE(back.content.blocks[2].inlines.value(0).text, QStringLiteral("after"));

    // Text typed into an empty cell.
    QTextTable* table = firstTextTable(text);
    QVERIFY(table);
    // The cell (0, 1) was empty in the model; typing into it must read back as its content.
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    cell.insertText(QStringLiteral("typed"));
    back = RichDocument::fromTextDocument(text);
    QCOMPARE(back.content.blocks[1].table->cell(0, 1).content.plainText(), QStringLiteral("typed"));
}

// A picture of a side file laid out on screen: decoded once when the document is built, at the
// size it is shown at, kept as an image whose size the layout reads from its format; laying the
// document out again decodes nothing, and the stored bytes come back unchanged.
void TestRichDocument::picturesDecodedOnceAtTheShownSize_data()
{
    // Rows give the RTF goal size, the detail level, the size the layout must use and the size the
    // picture must be decoded at. A goal of 3000 by 2250 is laid out at 200 by 150, fifteen goal
    // units a pixel; Shown decodes at that size, Full at the picture's own 800 by 600, and without
    // a goal both are 800 by 600.
    QTest::addColumn<QByteArray>("goal");
    QTest::addColumn<int>("detail");
    QTest::addColumn<QSize>("laidOut");
    QTest::addColumn<QSize>("decoded");
    const int shown = int(RichDocument::PictureDetail::Shown);
    const int full = int(RichDocument::PictureDetail::Full);
    QTest::newRow("shown at its goal") << QByteArray("\\picwgoal3000\\pichgoal2250") << shown << QSize(200, 150)
                                       << QSize(200, 150);
    QTest::newRow("printed at its goal") << QByteArray("\\picwgoal3000\\pichgoal2250") << full << QSize(200, 150)
                                         << QSize(800, 600);
    QTest::newRow("no goal: its own size") << QByteArray() << shown << QSize(800, 600) << QSize(800, 600);
}

void TestRichDocument::picturesDecodedOnceAtTheShownSize()
{
    QFETCH(QByteArray, goal);
    QFETCH(int, detail);
    QFETCH(QSize, laidOut);
    QFETCH(QSize, decoded);
    QImage photo(800, 600, QImage::Format_RGB32);
    photo.fill(qRgb(200, 120, 40));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "JPEG"));
    // The same JPEG twice as hex, the first with picw and pich and the goal, the second with the
    // goal only, so both ways of sizing are read.
    const QByteArray rtf = "{\\rtf1\\ansi Before {\\pict\\jpegblip\\picw800\\pich600" + goal + " " + jpeg.toHex() +
                           "} after, and again {\\pict\\jpegblip" + goal + " " + jpeg.toHex() + "}\\par}";
    const std::optional<RichDocument> doc = ReadRtf(rtf);
    QVERIFY(doc.has_value());

    const quint64 before = Picture::decodeCount();
    QTextDocument text;
    doc->toTextDocument(text, RichDocument::PictureDetail(detail));
    // Building the QTextDocument decodes each of the two pictures once.
    QCOMPARE(Picture::decodeCount(), before + 2);
    int pictures = 0;
    for (auto it = text.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (!f.isImageFormat())
            continue;
        ++pictures;
        const QTextImageFormat image = f.toImageFormat();
        // The image format carries width and height itself, so the layout can size the picture
        // without decoding it.
        QVERIFY(image.hasProperty(QTextFormat::ImageWidth) && image.hasProperty(QTextFormat::ImageHeight));
        QCOMPARE(QSize(qRound(image.width()), qRound(image.height())), laidOut);
        const QVariant resource = text.resource(QTextDocument::ImageResource, QUrl(image.name()));
        QCOMPARE(resource.typeId(), QMetaType::QImage);
        QCOMPARE(resource.value<QImage>().size(), decoded);
    }
    QCOMPARE(pictures, 2);
    // Laying out at 300 and then 1200 wide must leave the decode count unchanged; at 300 wide the
    // document is at least as tall as a picture.
    text.setTextWidth(300);
    QVERIFY(text.size().height() >= laidOut.height());
    text.setTextWidth(1200);
    (void)text.size();
    QCOMPARE(Picture::decodeCount(), before + 2);

    const RichDocument back = RichDocument::fromTextDocument(text);
    QCOMPARE(back.content, doc->content);
    // Item 1 of the first paragraph is the first picture, after "Before "; its stored bytes must
    // be the original JPEG, untouched by decoding for display.
    QCOMPARE(back.content.blocks[0].inlines[1].picture->data, jpeg);
}

QM_TEST_MAIN(TestRichDocument)
#include "tst_RichDocument.moc"
