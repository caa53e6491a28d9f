/*
 * Tests PastedHtml's three entry points against fixed inputs. measure's cell count is checked
 * against what QTextDocument really builds from the same HTML, and its depths against counted
 * values. fitsAsRich is checked on either side of MaxDepth, MaxTableDepth and MaxCharacters, and
 * text against tab- and newline-separated strings. The helpers spreadsheet and nested generate
 * large or deep inputs, and qtCells reads the cell count back out of a parsed document's frame
 * tree. Each check is data-driven: its _data slot supplies the rows and the slot of the same name
 * fetches them.
 */
#include "kit/base/PastedHtml.h"
#include "tests/TestMain.h"

#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

using namespace qm::kit;

/// Pasted HTML counted from its tags before Qt reads it: the counts follow Qt's own reading of
/// tables, spans and nesting, and what is out of proportion is told apart from what a window shows.
class TestPastedHtml : public QObject {
    Q_OBJECT

private slots:
    void cellsCountedAsQtBuildsThem_data();
    void cellsCountedAsQtBuildsThem();
    void nesting_data();
    void nesting();
    void fitsAsRich_data();
    void fitsAsRich();
    void text_data();
    void text();
};

namespace {

/// A spreadsheet range as a spreadsheet puts it on the clipboard: a style sheet in the head,
/// a column list, and styled cells.
QString spreadsheet(int rows, int columns)
{
    // Each cell holds r * columns + c, so every cell has its own number. spreadsheet(4, 3) gives
    // one table whose twelve cells read 0 to 11, and Qt builds 4 × 3 = 12 cells from it.
    QString html = QStringLiteral("<html><head><meta charset=utf-8><style>td { font-family: Calibri; }</style></head>"
                                  "<body><table border=0 cellspacing=0><col width=64 span=%1>")
                       .arg(columns);
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr height=20>");
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<td class=xl65 style='border:.5pt solid windowtext'>%1</td>").arg(r * columns + c);
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

// Writes depth copies of open, then inner, then depth copies of close. nested("<b>", "</b>", 2)
// gives "<b><b>x</b></b>". An empty close leaves every tag unclosed, which the rows below use to
// test unclosed nesting.
QString nested(const QString& open, const QString& close, int depth, const QString& inner = QStringLiteral("x"))
{
    QString html;
    for (int n = 0; n < depth; ++n)
        html += open;
    html += inner;
    for (int n = 0; n < depth; ++n)
        html += close;
    return html;
}

/// The cells Qt makes of html: every table's rows times its columns.
qint64 qtCells(const QString& html)
{
    QTextDocument doc;
    // The fragment is inserted through a cursor, so the document holds the tables Qt itself makes
    // of the HTML, including any it invents for stray rows and cells.
    QTextCursor(&doc).insertFragment(QTextDocumentFragment::fromHtml(html, &doc));
    qint64 cells = 0;
    // The list works as a stack: each frame's child frames are pushed in turn, so a table inside a
    // table cell is reached and counted too.
    QList<QTextFrame*> frames{doc.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame* frame = frames.takeLast();
        if (auto* table = qobject_cast<QTextTable*>(frame))
            cells += qint64(table->rows()) * table->columns();
        frames += frame->childFrames();
    }
    return cells;
}

} // namespace

void TestPastedHtml::cellsCountedAsQtBuildsThem_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("spreadsheet range") << spreadsheet(4, 3);
    QTest::newRow("no table") << QStringLiteral("<p>one</p><p>two</p>");
    QTest::newRow("wide cell") << QStringLiteral("<table><tr><td colspan=40>x</td></tr><tr><td>y</td></tr></table>");
    // This row and the four after it give spans and tag names that are oddly written. The expected
    // count is whatever Qt builds from each, not a number fixed here.
    QTest::newRow("span with spaces and a sign") << QStringLiteral("<table><tr><td colspan=\" +30 \">x</td></tr></table>");
    QTest::newRow("span not a number") << QStringLiteral("<table><tr><td colspan=\"30x\">x</td></tr></table>");
    QTest::newRow("span spelt by entities")
        << QStringLiteral("<table><tr><td colspan=\"&#51;&#48;\">x</td></tr></table>");
    QTest::newRow("tag spelt by an entity") << QStringLiteral("<t&#100; colspan=30>x</td>");
    QTest::newRow("tall cell widens the rows below")
        << QStringLiteral("<table><tr><td rowspan=3>a</td><td>b</td></tr><tr><td>c</td></tr><tr><td>d</td>"
                          "<td>e</td></tr></table>");
    QTest::newRow("rows outside a table") << QStringLiteral("<tr><td colspan=25>x</td></tr><tr><td>y</td></tr>");
    QTest::newRow("cells outside a table") << QStringLiteral("<td>a</td><td colspan=9>b</td>");
    QTest::newRow("misspelt table") << QStringLiteral("<ta*le><tr><td colspan=50>x</td></tr></table>");
    QTest::newRow("row groups") << QStringLiteral("<table><thead><tr><th>h</th><th>i</th></tr></thead><tbody><tr>"
                                                  "<td>a</td><td>b</td></tr></tbody></table>");
    QTest::newRow("row group outside a table") << QStringLiteral("<thead><tr><td>a</td><td>b</td></tr></thead>");
    QTest::newRow("table in a cell") << QStringLiteral("<table><tr><td><table><tr><td>a</td><td>b</td></tr></table>"
                                                       "</td><td>c</td></tr></table>");
    QTest::newRow("unclosed cells and rows") << QStringLiteral("<table><tr><td>a<td>b<td>c<tr><td>d</table>");
    // The two comment rows check that markup inside a comment is skipped exactly as far as Qt
    // skips it.
    QTest::newRow("tags in a comment are none") << QStringLiteral("<!-- <table><tr><td colspan=90> --><p>x</p>");
    QTest::newRow("a comment opened by one dash") << QStringLiteral("<!-x<td colspan=90>-->y<td colspan=7>z</td>");
    QTest::newRow("quoted greater-than inside a tag")
        << QStringLiteral("<table><tr><td title=\"a>b\" colspan=12>x</td></tr></table>");
}

void TestPastedHtml::cellsCountedAsQtBuildsThem()
{
    QFETCH(QString, html);
    // Qt's own build is the reference, so each row passes only if measure and QTextDocument agree
    // on the number of cells.
    QCOMPARE(PastedHtml::measure(html).cells, qtCells(html));
}

void TestPastedHtml::nesting_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("tableDepth");
    const QString table = QStringLiteral("<table><tr><td>");
    const QString tableEnd = QStringLiteral("</td></tr></table>");
    // Table rows add three to depth per level, one each for table, tr and td. Five levels
    // therefore give depth 15 and tableDepth 5.
    QTest::newRow("spans") << nested(QStringLiteral("<span>"), QStringLiteral("</span>"), 10) << 10 << 0;
    QTest::newRow("unclosed spans nest") << nested(QStringLiteral("<span>"), QString(), 10) << 10 << 0;
    QTest::newRow("unknown elements nest") << nested(QStringLiteral("<o:p>"), QString(), 7) << 7 << 0;
    // Fifty unclosed paragraphs stay at depth 1, each <p> ending the one before it. Fifty unclosed
    // spans would count fifty.
    QTest::newRow("unclosed paragraphs do not") << nested(QStringLiteral("<p>"), QString(), 50) << 1 << 0;
    // Only the <b> counts. br, img and hr are void elements and add no depth however many follow.
    QTest::newRow("line breaks and pictures hold nothing")
        << QStringLiteral("<b>") + nested(QStringLiteral("<br><img src=a><hr>"), QString(), 40) << 1 << 0;
    QTest::newRow("self-closed tags hold nothing") << nested(QStringLiteral("<span/>"), QString(), 40) << 0 << 0;
    QTest::newRow("a close tag closes what it matches")
        << QStringLiteral("<div><b><i><u>x</div><div>y</div>") << 4 << 0;
    QTest::newRow("a stray close tag is ignored") << QStringLiteral("</div></div><b>x</b>") << 1 << 0;
    QTest::newRow("tables") << nested(table, tableEnd, 5) << 15 << 5;
    QTest::newRow("a cell closes the table inside the last one")
        << QStringLiteral("<table><tr><td><table><tr><td>a</td></tr></table><td>b</td></tr></table>") << 6 << 2;
}

void TestPastedHtml::nesting()
{
    QFETCH(QString, html);
    QFETCH(int, depth);
    QFETCH(int, tableDepth);
    const PastedHtmlShape shape = PastedHtml::measure(html);
    QCOMPARE(shape.depth, depth);
    QCOMPARE(shape.tableDepth, tableDepth);
}

void TestPastedHtml::fitsAsRich_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("fits");
    QTest::newRow("a paragraph") << QStringLiteral("<p><b>bold</b> and <i>italic</i></p>") << true;
    // 80 × 20 is 1600 cells and fits. The next row's 1000 × 20 is 20000 cells and does not.
    QTest::newRow("spreadsheet range of 80 x 20") << spreadsheet(80, 20) << true;
    QTest::newRow("spreadsheet range of 1000 x 20") << spreadsheet(1000, 20) << false;
    QTest::newRow("spreadsheet range of 200 x 6000 (cut short)") << spreadsheet(2, 6000) << false;
    // A short string with one cell spanning 100000 columns and five more rows. Qt would build 6 ×
    // 100000 grid cells from it, so the row must be refused.
    QString wide = QStringLiteral("<table><tr><td colspan=100000>x</td></tr>");
    for (int row = 0; row < 5; ++row)
        wide += QStringLiteral("<tr><td>y</td></tr>");
    wide += QStringLiteral("</table>");
    QTest::newRow("165 bytes spanning 100000 columns") << wide << false;
    // The span is larger than any integer type holds. It has to be refused, not wrapped to a small
    // value.
    QTest::newRow("span too large to read") << QStringLiteral("<td colspan=99999999999999999999999999999>x</td>")
                                            << false;
    // The limits are inclusive: exactly MaxDepth or MaxTableDepth levels fit, and one more level
    // does not.
    QTest::newRow("elements nested 128 deep")
        << nested(QStringLiteral("<span>"), QStringLiteral("</span>"), PastedHtml::MaxDepth) << true;
    QTest::newRow("elements nested 129 deep")
        << nested(QStringLiteral("<span>"), QStringLiteral("</span>"), PastedHtml::MaxDepth + 1) << false;
    QTest::newRow("elements nested 20000 deep") << nested(QStringLiteral("<span>"), QString(), 20000) << false;
    const QString table = QStringLiteral("<table><tr><td>");
    const QString tableEnd = QStringLiteral("</td></tr></table>");
    QTest::newRow("tables nested 8 deep") << nested(table, tableEnd, PastedHtml::MaxTableDepth) << true;
    QTest::newRow("tables nested 9 deep") << nested(table, tableEnd, PastedHtml::MaxTableDepth + 1) << false;
    // 100 paragraphs of 3000 characters make 300000 characters of text and fit. The next row's 400
    // make 1200000 and do not.
    QTest::newRow("a page of text") << QStringLiteral("<p>%1</p>").arg(QString(3000, u'w')).repeated(100) << true;
    QTest::newRow("more text than a window lays out at once")
        << QStringLiteral("<p>%1</p>").arg(QString(3000, u'w')).repeated(400) << false;
    const QString markup = QStringLiteral("<span style='color:red'></span>");
    // markup is repeated floor(MaxCharacters / size) + 1 times, so the total passes MaxCharacters
    // by less than one copy. Because the spans hold no text, the refusal comes from the markup's
    // length alone.
    QTest::newRow("over a megabyte of markup") << markup.repeated(PastedHtml::MaxCharacters / markup.size() + 1)
                                               << false;
}

void TestPastedHtml::fitsAsRich()
{
    QFETCH(QString, html);
    QFETCH(bool, fits);
    QCOMPARE(PastedHtml::fitsAsRich(html), fits);
}

void TestPastedHtml::text_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    // Cells are joined by tabs and rows by newlines. An empty cell leaves two tabs side by side,
    // which keeps later cells in their columns.
    QTest::newRow("range with an empty cell")
        << QStringLiteral("<table><tr><td>a</td><td></td><td>c</td></tr><tr><td>d</td><td>e</td><td>f</td></tr>"
                          "</table>")
        << QStringLiteral("a\t\tc\nd\te\tf");
    QTest::newRow("cells outside a table") << QStringLiteral("<tr><td>1<td>2<tr><td>3<td>4")
                                           << QStringLiteral("1\t2\n3\t4");
    // Runs of spaces and newlines fold into one space, and entities are decoded: &nbsp; comes out
    // as an ordinary space, giving "3 <4".
    QTest::newRow("spaces run together, entities read")
        << QStringLiteral("<td>  fish &amp;\n  chips </td><td>&#51;&nbsp;&lt;4</td>")
        << QStringLiteral("fish & chips\t3 <4");
    // A break inside a cell becomes a space, so one spreadsheet row stays one line of text.
    QTest::newRow("a break in a cell stays in its row")
        << QStringLiteral("<table><tr><td>one<br>two</td><td>three</td></tr></table>")
        << QStringLiteral("one two\tthree");
    QTest::newRow("paragraphs around a table")
        << QStringLiteral("<p>before</p><table><tr><td>a</td><td>b</td></tr></table><p>after</p>")
        << QStringLiteral("before\na\tb\nafter");
    QTest::newRow("style sheet, script, head and comment are no text")
        << QStringLiteral("<html><head><title>T</title><style>td{color:red}</style></head><body><script>x=1</script>"
                          "<!-- note -->shown</body></html>")
        << QStringLiteral("shown");
    // The span adds no padding: the output is "x\ny", not a row of tabs for each spanned column.
    QTest::newRow("wide span") << QStringLiteral("<table><tr><td colspan=100000>x</td></tr><tr><td>y</td></tr></table>")
                               << QStringLiteral("x\ny");
}

void TestPastedHtml::text()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(PastedHtml::text(html), text);
    // For every row here, text's result is never longer than its input, including the
    // 100000-column span.
    QVERIFY(PastedHtml::text(html).size() <= html.size());
}

QM_TEST_MAIN(TestPastedHtml)
#include "tst_PastedHtml.moc"
