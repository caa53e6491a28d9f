#include "main/print/PairTablePages.h"
#include "main/print/PrintTables.h"
#include "tests/PdfTools.h"
#include "tests/TestMain.h"

#include "kit/print/Printing.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace qm;

namespace {

// The cell contents of a row r (1 and up) and column c (1: question, 2: answer) of a test table.
using Cells = std::function<kit::RichContent(int r, int c)>;

kit::RichStyleSheet testStyles(double forcedSize = 0)
{
    kit::RichStyleSheet sheet;
    kit::RichTextStyle heading;
    heading.bold = true;
    kit::RichTextStyle big;
    big.fontFamily = QStringLiteral("Times New Roman");
    big.pointSize = 14;
    big.italic = true;
    big.underline = true;
    big.color = QColor(0, 0, 160);
    kit::RichTextStyle small;
    small.pointSize = 8;
    small.strikeOut = true;
    sheet.textStyles << heading << big << small;
    kit::RichParaStyle spaced;
    spaced.spaceBefore = 6;
    spaced.spaceAfter = 4;
    kit::RichParaStyle hanging;
    hanging.leftIndent = 20;
    hanging.firstIndent = -12;
    kit::RichParaStyle rightToLeft;
    rightToLeft.rightToLeft = true;
    kit::RichParaStyle centred;
    centred.alignment = kit::RichParaStyle::Align::Center;
    kit::RichParaStyle justified;
    justified.alignment = kit::RichParaStyle::Align::Justify;
    sheet.paraStyles << spaced << hanging << rightToLeft << centred << justified;
    if (forcedSize > 0)
        for (kit::RichTextStyle& s : sheet.textStyles)
            s.pointSize = forcedSize;
    return sheet;
}

// Rows from..to of a table as BuildPairTable makes it: the heading row, then one row per pair.
kit::RichDocument tablePart(const kit::RichStyleSheet& styles, int columns, int from, int to, const Cells& cells)
{
    kit::RichDocument part;
    part.styles = styles;
    kit::RichTable* table = part.appendTable(to - from + 2, columns);
    table->bestWidth = 0;
    const QStringList headings = columns == 3 ? QStringList{QStringLiteral("Pair"), QStringLiteral("Question"),
                                                            QStringLiteral("Answer")}
                                              : QStringList{QStringLiteral("Pair"), QStringLiteral("Answer")};
    for (int c = 0; c < columns; ++c)
        table->cell(0, c).content = kit::RichContent::fromPlainText(headings[c], 1);
    for (int r = from; r <= to; ++r) {
        table->cell(r - from + 1, 0).content = kit::RichContent::fromPlainText(QString::number(r));
        for (int c = 1; c < columns; ++c)
            table->cell(r - from + 1, c).content = cells(r, columns == 3 ? c : 2);
    }
    return part;
}

kit::RichContent text(const QString& line, int textStyle = 0, int paraStyle = 0)
{
    return kit::RichContent::fromPlainText(line, textStyle, paraStyle);
}

kit::RichContent longAnswer(int r, int lines)
{
    QStringList all;
    for (int i = 1; i <= lines; ++i)
        all << QStringLiteral("Row %1 line %2").arg(r).arg(i);
    return text(all.join(QLatin1Char('\n')));
}

kit::RichContent pictureAndTable(int r)
{
    kit::RichContent content = text(QStringLiteral("Picture of row %1").arg(r));
    QImage image(90, 60, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    auto picture = std::make_shared<kit::RichPicture>();
    QBuffer buffer(&picture->data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    picture->format = "png";
    kit::RichInline item;
    item.kind = kit::RichInline::Kind::Picture;
    item.picture = picture;
    content.blocks.last().inlines.append(item);
    kit::RichBlock inner;
    inner.kind = kit::RichBlock::Kind::Table;
    inner.table = std::make_shared<kit::RichTable>(2, 2);
    for (int i = 0; i < 4; ++i)
        inner.table->cell(i / 2, i % 2).content = text(QStringLiteral("Inner %1.%2").arg(r).arg(i));
    content.blocks.append(inner);
    content.appendParagraph(QStringLiteral("After the table of row %1").arg(r));
    return content;
}

// A row of paragraphs in several styles, with spacing, a hanging indent with a tab, line breaks,
// empty paragraphs and, now and then, an empty cell.
kit::RichContent mixed(int r, int c)
{
    if (r % 7 == 0 && c == 1)
        return {};
    kit::RichContent content;
    // A cell that starts with an empty line in large print: the document measures that line in
    // its own font.
    if (r % 5 == 0)
        content.appendParagraph(QString(), 2);
    content.appendParagraph(QStringLiteral("Mixed %1.%2 with some words that wrap onto a second line in the column").arg(r).arg(c), 0, 1);
    content.appendParagraph(QStringLiteral("1.\tHanging item of row %1 long enough to wrap under its own indent").arg(r), 0, 2);
    content.appendParagraph(QString(), r % 2 ? 0 : 2);
    content.appendParagraph(QStringLiteral("Large %1\nbroken line").arg(r), 1, 4);
    kit::RichBlock& last = content.blocks.last();
    kit::RichInline small;
    small.text = QStringLiteral(" and small print");
    small.textStyle = 2;
    last.inlines.append(small);
    content.appendParagraph(QStringLiteral("Justified text of row %1 that runs over more than one line so that it is spread out").arg(r), 0, 5);
    return content;
}

// The table's borders on a page, from a picture of it: where the horizontal lines cross the
// number column (just right of the table's left border), and where the left border ends.
struct Borders {
    QList<int> rows;
    int leftEnd = -1;
};

Borders bordersOf(const QString& pdf, int page, const QString& work)
{
    Borders out;
    const QImage image = test::pdfPageImage(pdf, page, 100, work);
    if (image.isNull())
        return out;
    const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // The heading's top border is the first dark pixel down the middle; the left border the
    // first one from the left just below it.
    int top = 0;
    while (top < image.height() && !dark(image.width() / 2, top))
        ++top;
    if (top + 5 >= image.height())
        return out;
    int left = 0;
    while (left < image.width() && !dark(left, top + 5))
        ++left;
    if (left + 2 >= image.width())
        return out;
    for (int y = 0; y < image.height(); ++y)
        if (dark(left, y))
            out.leftEnd = y;
    for (int y = 0; y < image.height(); ++y) {
        if (!dark(left + 2, y))
            continue;
        const int start = y;
        while (y < image.height() && dark(left + 2, y))
            ++y;
        out.rows << (start + y) / 2;
    }
    return out;
}

} // namespace

/// The pair table laid out line by line: the same pages as the document table it replaces, rows
/// longer than a page split and whole, the page range, and the pages painted as the rows come.
class TestPairTablePages : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagesAsTheDocumentTable_data();
    void pagesAsTheDocumentTable();
    void rowLongerThanPagesPrintsEveryLineOnce();
    void pictureTallerThanAPagesRoomPrintsOnce_data();
    void pictureTallerThanAPagesRoomPrintsOnce();
    void photoInACellIsEmbeddedAtPrintResolution();
    void pageRangePrintsThosePages_data();
    void pageRangePrintsThosePages();
    void pagesArePaintedAsRowsCome();
    void pairNumbersAreNeverBroken_data();
    void pairNumbersAreNeverBroken();

private:
    struct Table {
        kit::RichStyleSheet styles;
        int columns = 3;
        int rows = 0;
        Cells cells;
    };
    void setUpPrinter(QPrinter& printer, const QString& pdf, bool landscape) const;
    /// The table printed by PairTablePages in parts of partRows rows.
    QString printLineByLine(const Table& table, int partRows, bool landscape, int from = 0, int to = 0);
    /// The same table as one document table, painted page by page as Print Tables painted it.
    QString printAsDocument(const Table& table, bool landscape);

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_files = 0;
};

void TestPairTablePages::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPairTablePages::cleanup()
{
    m_dir.reset();
}

void TestPairTablePages::setUpPrinter(QPrinter& printer, const QString& pdf, bool landscape) const
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(false);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(13, 13, 10, 10), QPageLayout::Millimeter);
}

QString TestPairTablePages::printLineByLine(const Table& table, int partRows, bool landscape, int from, int to)
{
    const QString pdf = m_dir->filePath(QStringLiteral("lines%1.pdf").arg(++m_files));
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, pdf, landscape);
    PairTablePages pages(printer, from > 0 ? from : 1, to > 0 ? to : INT_MAX, table.rows);
    for (int first = 1; first <= table.rows && !pages.rangeDone(); first += partRows) {
        const int last = std::min(table.rows, first + partRows - 1);
        if (!pages.addPart(tablePart(table.styles, table.columns, first, last, table.cells)))
            return {};
    }
    if (!pages.finish() || !pages.end())
        return {};
    return pdf;
}

QString TestPairTablePages::printAsDocument(const Table& table, bool landscape)
{
    const QString pdf = m_dir->filePath(QStringLiteral("document%1.pdf").arg(++m_files));
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, pdf, landscape);
    QTextDocument document;
    PairTableTextDocument(tablePart(table.styles, table.columns, 1, table.rows, table.cells), document);
    kit::Printing::paginate(document, printer);
    const QSizeF page = document.pageSize();
    QPainter painter(&printer);
    painter.scale(printer.width() / page.width(), printer.height() / page.height());
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0)
            printer.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        const QRectF view(0, i * page.height(), page.width(), page.height());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
    return pdf;
}

void TestPairTablePages::pagesAsTheDocumentTable_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("forcedSize");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("kind");  // 0 short, 1 mixed styles, 2 long rows, 3 right-to-left, 4 pictures
    QTest::addColumn<double>("tolerance");  // points
    QTest::newRow("short rows") << 150 << 3 << 0.0 << false << 0 << 0.5;
    QTest::newRow("styles, spacing, indents, empty cells") << 60 << 3 << 0.0 << false << 1 << 0.5;
    QTest::newRow("rows longer than a page") << 40 << 3 << 0.0 << false << 2 << 0.5;
    QTest::newRow("right-to-left answers") << 80 << 3 << 0.0 << false << 3 << 0.5;
    // A cell with a picture or a table is a small document of its own: a table inside it that
    // goes on to the next page starts a few points higher than inside the big table.
    QTest::newRow("pictures and tables in cells") << 40 << 3 << 0.0 << false << 4 << 4.0;
    QTest::newRow("landscape, two columns") << 60 << 2 << 0.0 << true << 1 << 0.5;
    QTest::newRow("forced large print widens the number column") << 60 << 3 << 26.0 << false << 0 << 0.5;
}

// Page by page, every word where the document table puts it: the same breaks, columns and lines.
void TestPairTablePages::pagesAsTheDocumentTable()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(double, forcedSize);
    QFETCH(bool, landscape);
    QFETCH(int, kind);
    QFETCH(double, tolerance);
    Table table;
    table.styles = testStyles(forcedSize);
    table.columns = columns;
    table.rows = rows;
    table.cells = [kind](int r, int c) -> kit::RichContent {
        switch (kind) {
        case 1: return mixed(r, c);
        case 2: return c == 2 && r % 9 == 4 ? longAnswer(r, 70 + r) : text(QStringLiteral("Side %1.%2").arg(r).arg(c));
        case 3: return c == 2 ? text(QStringLiteral("Answer %1 from the right").arg(r), 0, 3)
                              : text(QStringLiteral("Question %1").arg(r));
        case 4: return c == 2 && r % 4 == 1 ? pictureAndTable(r) : text(QStringLiteral("Side %1.%2").arg(r).arg(c));
        default: return text(QStringLiteral("Side %1.%2").arg(r).arg(c));
        }
    };
    const QString expected = printAsDocument(table, landscape);
    const QString actual = printLineByLine(table, 7, landscape);
    QVERIFY(!actual.isEmpty());
    const int pages = test::pdfPageCount(expected);
    QVERIFY(pages >= 2);
    QCOMPARE(test::pdfPageCount(actual), pages);
    // The document table was painted whole onto every page, clipped to the page: what lies
    // outside the printable area is in the file but not on paper.
    const double top = 13 / 25.4 * 72;
    const double bottom = (landscape ? 595.3 : 841.9) - 10 / 25.4 * 72;
    const auto onPaper = [top, bottom](const QList<test::PdfWord>& words) {
        QList<test::PdfWord> out;
        for (const test::PdfWord& word : words)
            if (word.yMin >= top - 1 && word.yMin < bottom)
                out.append(word);
        return out;
    };
    for (int page = 1; page <= pages; ++page) {
        const QList<test::PdfWord> want = onPaper(test::pdfWords(expected, page));
        const QList<test::PdfWord> got = onPaper(test::pdfWords(actual, page));
        QCOMPARE(got.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i) {
            const QString where = QStringLiteral("page %1 word %2 \"%3\"").arg(page).arg(i).arg(want[i].text);
            QVERIFY2(got[i].text == want[i].text, qPrintable(where + QStringLiteral(" is ") + got[i].text));
            QVERIFY2(std::abs(got[i].xMin - want[i].xMin) < tolerance && std::abs(got[i].yMin - want[i].yMin) < tolerance,
                     qPrintable(where + QStringLiteral(" at %1,%2 not %3,%4")
                                            .arg(got[i].xMin).arg(got[i].yMin).arg(want[i].xMin).arg(want[i].yMin)));
        }
    }
    // The same borders: the rows that meet on a page are ruled between, a page the table goes on
    // from is open at its foot. In pixels at 100 dpi. Where a row was moved whole to the next page,
    // the document table sometimes ends the page's sides a few pixels above the page's foot.
    const int slack = tolerance > 1 ? 6 : 1;
    const int sideSlack = 6;
    for (int page = 1; page <= pages; ++page) {
        const Borders want = bordersOf(expected, page, m_dir->path());
        const Borders got = bordersOf(actual, page, m_dir->path());
        const QString where = QStringLiteral("page %1").arg(page);
        QVERIFY2(!want.rows.isEmpty(), qPrintable(where));
        QVERIFY2(std::abs(got.leftEnd - want.leftEnd) <= sideSlack,
                 qPrintable(where + QStringLiteral(": left border ends at %1 not %2 (%3 lines)").arg(got.leftEnd).arg(want.leftEnd).arg(want.rows.size())));
        QCOMPARE(got.rows.size(), want.rows.size());
        for (qsizetype i = 0; i < want.rows.size(); ++i)
            QVERIFY2(std::abs(got.rows[i] - want.rows[i]) <= slack,
                     qPrintable(where + QStringLiteral(": line %1 at %2 not %3").arg(i).arg(got.rows[i]).arg(want.rows[i])));
    }
    if (kind == 4) {
        // Every picture is in the file.
        const QString images = test::runPoppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), actual});
        QCOMPARE(images.count(QStringLiteral(" image ")), (rows + 3) / 4);
    }
}

// A row three pages long: every line once, in order, below the heading of each page it is on.
void TestPairTablePages::rowLongerThanPagesPrintsEveryLineOnce()
{
    Table table;
    table.rows = 5;
    table.cells = [](int r, int c) {
        return c == 2 && r == 3 ? longAnswer(r, 150) : text(QStringLiteral("Short %1.%2").arg(r).arg(c));
    };
    const QString pdf = printLineByLine(table, 96, false);
    QVERIFY(!pdf.isEmpty());
    const int pages = test::pdfPageCount(pdf);
    QVERIFY(pages >= 3);
    qsizetype at = -1;
    const QString all = test::pdfText(pdf);
    for (int line = 1; line <= 150; ++line) {
        const QString wanted = QStringLiteral("Row 3 line %1\n").arg(line);
        QCOMPARE(all.count(wanted), 1);
        const qsizetype next = all.indexOf(wanted);
        QVERIFY2(next > at, qPrintable(wanted));
        at = next;
    }
    for (int page = 1; page <= pages; ++page)
        QVERIFY2(test::pdfText(pdf, page, page).trimmed().startsWith(QStringLiteral("Pair")), qPrintable(QString::number(page)));
    QVERIFY(all.contains(QStringLiteral("Short 5.2")));
}

void TestPairTablePages::pictureTallerThanAPagesRoomPrintsOnce_data()
{
    QTest::addColumn<int>("height");  // layout pixels; a page's room below the heading is about 1000
    QTest::newRow("taller than the room, shorter than the page") << 1020;
    QTest::newRow("taller than the page") << 1300;
}

// A picture taller than the room a page has below its heading cannot fit on any page: it goes on
// to the next page once (cut at its foot), and the rows after it print as usual.
void TestPairTablePages::pictureTallerThanAPagesRoomPrintsOnce()
{
    QFETCH(int, height);
    Table table;
    table.rows = 6;
    table.cells = [height](int r, int c) {
        kit::RichContent content = text(QStringLiteral("Side %1.%2").arg(r).arg(c));
        if (r != 3 || c != 2)
            return content;
        QImage image(60, height, QImage::Format_RGB32);
        image.fill(QColor(30, 30, 200));
        auto picture = std::make_shared<kit::RichPicture>();
        QBuffer buffer(&picture->data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        picture->format = "png";
        kit::RichInline item;
        item.kind = kit::RichInline::Kind::Picture;
        item.picture = picture;
        content.appendParagraph(QString());
        content.blocks.last().inlines.append(item);
        return content;
    };
    const QString pdf = printLineByLine(table, 96, false);
    QVERIFY(!pdf.isEmpty());
    const QString all = test::pdfText(pdf);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 2; ++c)
            QVERIFY2(all.count(QStringLiteral("Side %1.%2").arg(r).arg(c)) == 1, qPrintable(QStringLiteral("%1.%2").arg(r).arg(c)));
    const QString images = test::runPoppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QCOMPARE(images.count(QStringLiteral(" image ")), 1);
    // The picture's line has a page to itself: row 3 begins on page 1, row 4 on page 3.
    QCOMPARE(test::pdfPageCount(pdf), 3);
    QVERIFY(test::pdfText(pdf, 1, 1).contains(QStringLiteral("Side 3.2")));
    QVERIFY(test::pdfText(pdf, 3, 3).contains(QStringLiteral("Side 4.1")));
}

// A phone photo shown small in a cell goes into the PDF at about 300 ppi of its printed size, not
// at its own 3000 pixels (nor at the printer's 1200 dpi).
void TestPairTablePages::photoInACellIsEmbeddedAtPrintResolution()
{
    Table table;
    table.rows = 2;
    table.cells = [](int r, int c) {
        kit::RichContent content = text(QStringLiteral("Side %1.%2").arg(r).arg(c));
        if (c != 2)
            return content;
        QImage image(3000, 2000, QImage::Format_RGB32);
        image.fill(QColor(30, 160, 30));
        auto picture = std::make_shared<kit::RichPicture>();
        QBuffer buffer(&picture->data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        picture->format = "jpeg";
        picture->displaySize = QSize(300, 200);
        kit::RichInline item;
        item.kind = kit::RichInline::Kind::Picture;
        item.picture = picture;
        content.appendParagraph(QString());
        content.blocks.last().inlines.append(item);
        return content;
    };
    const QString pdf = printLineByLine(table, 96, false);
    QVERIFY(!pdf.isEmpty());
    const QString list = test::runPoppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    int images = 0;
    for (const QString& line : list.split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 5 || fields[2] != QLatin1String("image"))
            continue;
        ++images;
        // Some four inches wide on the page: well under 1500 pixels at 300 ppi.
        QVERIFY2(fields[3].toInt() > 0 && fields[3].toInt() <= 1500, qPrintable(line));
    }
    QVERIFY2(images >= 1, qPrintable(list));
}

void TestPairTablePages::pageRangePrintsThosePages_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("the first page") << 1 << 1;
    QTest::newRow("pages in the middle") << 3 << 4;
    QTest::newRow("to the end") << 5 << 0;
}

// The pages of a range are those pages of the whole print, and no others.
void TestPairTablePages::pageRangePrintsThosePages()
{
    QFETCH(int, from);
    QFETCH(int, to);
    Table table;
    table.rows = 60;
    table.styles = testStyles();
    table.cells = mixed;
    const QString whole = printLineByLine(table, 96, false);
    const int pages = test::pdfPageCount(whole);
    QVERIFY(pages >= 6);
    const int last = to > 0 ? to : pages;
    const QString part = printLineByLine(table, 10, false, from, to);
    QVERIFY(!part.isEmpty());
    QCOMPARE(test::pdfPageCount(part), last - from + 1);
    for (int page = from; page <= last; ++page)
        QCOMPARE(test::pdfText(part, page - from + 1, page - from + 1), test::pdfText(whole, page, page));
}

// Pages are painted while later rows are still to come, so the rows held stay few.
void TestPairTablePages::pagesArePaintedAsRowsCome()
{
    Table table;
    table.rows = 400;
    table.cells = [](int r, int c) { return text(QStringLiteral("Side %1.%2").arg(r).arg(c)); };
    const QString pdf = m_dir->filePath(QStringLiteral("parts.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, pdf, false);
    PairTablePages pages(printer, 1, INT_MAX, table.rows);
    QList<int> finished;
    for (int first = 1; first <= table.rows; first += 100) {
        QVERIFY(pages.addPart(tablePart(table.styles, 3, first, first + 99, table.cells)));
        finished << pages.finishedPages();
    }
    QVERIFY(pages.finish());
    QVERIFY(pages.end());
    const int total = test::pdfPageCount(pdf);
    QCOMPARE(pages.finishedPages(), total);
    QVERIFY2(finished.first() > 0 && finished.first() < finished.last() && finished.last() < total,
             qPrintable(QStringLiteral("%1 %2 %3").arg(finished.first()).arg(finished.last()).arg(total)));
}

void TestPairTablePages::pairNumbersAreNeverBroken_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("forcedSize");
    QTest::addColumn<bool>("landscape");
    // The largest deck has 5000 pairs: four digits, at sizes a user prints at.
    QTest::newRow("four digits") << 1601 << 3 << 0.0 << false;
    QTest::newRow("four digits at 12 points") << 1601 << 3 << 12.0 << false;
    QTest::newRow("four digits at 12 points, two columns") << 4992 << 2 << 12.0 << false;
    QTest::newRow("four digits, large print") << 4990 << 3 << 20.0 << false;
    QTest::newRow("four digits at 12 points, landscape") << 1601 << 3 << 12.0 << true;
}

// A deck of thousands of pairs: each pair's number stays whole on one line, in the line-by-line
// print and in the document table it follows, and the question starts beside it.
void TestPairTablePages::pairNumbersAreNeverBroken()
{
    QFETCH(int, from);
    QFETCH(int, columns);
    QFETCH(double, forcedSize);
    QFETCH(bool, landscape);
    const int to = from + 8;
    const kit::RichStyleSheet styles = testStyles(forcedSize);
    const Cells cells = [](int r, int c) { return text(QStringLiteral("Side %1.%2").arg(r).arg(c)); };
    const QString lines = m_dir->filePath(QStringLiteral("numbers.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, lines, landscape);
        PairTablePages pages(printer, 1, INT_MAX, to);
        QVERIFY(pages.addPart(tablePart(styles, columns, from, to, cells)));
        QVERIFY(pages.finish());
        QVERIFY(pages.end());
    }
    QTextDocument document;
    PairTableTextDocument(tablePart(styles, columns, from, to, cells), document);
    document.setTextWidth(landscape ? 1000 : 680);
    document.documentLayout()->documentSize();  // lays the table out
    QTextTable* table = nullptr;
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(frame)))
            break;
    QVERIFY(table);
    QList<test::PdfWord> words;
    for (int page = 1; page <= test::pdfPageCount(lines); ++page)
        words << test::pdfWords(lines, page);
    for (int n = from; n <= to; ++n) {
        const QString number = QString::number(n);
        const auto at = std::find_if(words.cbegin(), words.cend(), [&](const test::PdfWord& w) { return w.text == number; });
        QVERIFY2(at != words.cend(), qPrintable(number + QStringLiteral(" is not one word")));
        const QString side = QStringLiteral("%1.%2").arg(n).arg(columns == 3 ? 1 : 2);
        const auto beside = std::find_if(words.cbegin(), words.cend(), [&](const test::PdfWord& w) { return w.text == side; });
        QVERIFY2(beside != words.cend() && std::abs(beside->yMin - at->yMin) < 4,
                 qPrintable(number + QStringLiteral(" is not on its question's line")));
        const QTextBlock block = table->cellAt(n - from + 1, 0).firstCursorPosition().block();
        QVERIFY2(block.layout() && block.layout()->lineCount() == 1, qPrintable(number + QStringLiteral(" wraps in the document")));
    }
}

QM_TEST_MAIN(TestPairTablePages)
#include "tst_PairTablePages.moc"
