#include "main/print/PairTablePages.h"
#include "main/print/PairTableWorkers.h"
#include "main/print/PrintTables.h"
#include "tests/PdfTools.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "kit/widgets/Progress.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace qm;

namespace {

using Cells = std::function<kit::RichContent(int r, int c)>;

// The styles the tables below use: 1 bold, 2 red, 3 blue underlined serif, 4 highlighted,
// 5 raised, 6 small struck out, 7 bold serif; paragraph styles 1 right-to-left, 2 justified,
// 3 hanging indent, 4 spaced.
kit::RichStyleSheet testStyles()
{
    kit::RichStyleSheet sheet;
    kit::RichTextStyle bold;
    bold.bold = true;
    kit::RichTextStyle red;
    red.color = QColor(200, 0, 0);
    kit::RichTextStyle underlined;
    underlined.fontFamily = QStringLiteral("Times New Roman");
    underlined.pointSize = 13;
    underlined.underline = true;
    underlined.color = QColor(0, 0, 160);
    kit::RichTextStyle highlighted;
    highlighted.background = QColor(255, 255, 0);
    kit::RichTextStyle raised;
    raised.vAlign = kit::RichTextStyle::VAlign::Superscript;
    kit::RichTextStyle struck;
    struck.pointSize = 8;
    struck.strikeOut = true;
    kit::RichTextStyle serif;
    serif.fontFamily = QStringLiteral("DejaVu Serif");
    serif.pointSize = 11;
    serif.bold = true;
    sheet.textStyles << bold << red << underlined << highlighted << raised << struck << serif;
    kit::RichParaStyle rightToLeft;
    rightToLeft.rightToLeft = true;
    kit::RichParaStyle justified;
    justified.alignment = kit::RichParaStyle::Align::Justify;
    kit::RichParaStyle hanging;
    hanging.leftIndent = 20;
    hanging.firstIndent = -12;
    kit::RichParaStyle spaced;
    spaced.spaceBefore = 6;
    spaced.spaceAfter = 4;
    sheet.paraStyles << rightToLeft << justified << hanging << spaced;
    return sheet;
}

kit::RichContent text(const QString& line, int textStyle = 0, int paraStyle = 0)
{
    return kit::RichContent::fromPlainText(line, textStyle, paraStyle);
}

void append(kit::RichContent& content, const QString& more, int textStyle)
{
    kit::RichInline item;
    item.text = more;
    item.textStyle = textStyle;
    content.blocks.last().inlines.append(item);
}

// Runs of several colours and an underline inside a paragraph; paragraphs wholly in one colour,
// highlighted, raised or struck out; spacing, a hanging indent with a tab, a line break, justified
// text, empty paragraphs and now and then an empty cell.
kit::RichContent colouredRuns(int r, int c)
{
    if (r % 7 == 0 && c == 1)
        return {};
    kit::RichContent content;
    if (r % 5 == 0)
        content.appendParagraph(QString(), 6);
    content.appendParagraph(QStringLiteral("Plain %1.%2 then ").arg(r).arg(c), 0, 4);
    append(content, QStringLiteral("red words "), 2);
    append(content, QStringLiteral("bold serif "), 7);
    append(content, QStringLiteral("blue underlined"), 3);
    append(content, QStringLiteral(" and plain again, long enough to wrap onto the next line"), 0);
    content.appendParagraph(QStringLiteral("1.\tA hanging item of row %1, long enough to wrap under its indent").arg(r),
                            0, 3);
    content.appendParagraph(QStringLiteral("A red paragraph %1 long enough to wrap onto a second line").arg(r), 2,
                            r % 2 ? 2 : 0);
    content.appendParagraph(QString(), r % 2 ? 0 : 6);
    content.appendParagraph(QStringLiteral("Bold serif %1\nafter a line break").arg(r), 7, 4);
    content.appendParagraph(QStringLiteral("Highlighted %1").arg(r), 4);
    content.appendParagraph(QStringLiteral("E = mc"), 0);
    append(content, QStringLiteral("2"), 5);
    content.appendParagraph(QStringLiteral("Struck out %1").arg(r), 6);
    return content;
}

// Right-to-left paragraphs, in one style and in several.
kit::RichContent rightToLeft(int r, int c)
{
    kit::RichContent content = text(QStringLiteral("Answer %1.%2 read from the right").arg(r).arg(c), 0, 1);
    content.appendParagraph(QStringLiteral("Then "), 0, 1);
    append(content, QStringLiteral("red "), 2);
    append(content, QStringLiteral("and bold words that wrap in a right-to-left paragraph of row %1").arg(r), 1);
    return content;
}

// Characters the paragraph's own font lacks come from fallback fonts.
kit::RichContent fallbackFonts(int r, int)
{
    kit::RichContent content = text(QStringLiteral("Row %1: שלום עולם and Latin").arg(r));
    content.appendParagraph(QStringLiteral("مرحبا بالعالم %1").arg(r), 0, 1);
    content.appendParagraph(QStringLiteral("中文文本 %1 with Latin").arg(r), 2);
    content.appendParagraph(QStringLiteral("Ελληνικά και кириллица %1").arg(r));
    content.appendParagraph(QStringLiteral("Ligatures: office fluffy %1").arg(r), 7);
    return content;
}

// Pictures make a cell a document of its own, laid out by the main thread beside worker lines.
kit::RichContent pictures(int r, int c)
{
    kit::RichContent content = text(QStringLiteral("Side %1.%2").arg(r).arg(c), 2);
    if (c != 2 || r % 3 != 1)
        return content;
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 30));
    QByteArray png;
    QBuffer buffer(&png);
    if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
        kit::RichInline item;
        item.kind = kit::RichInline::Kind::Picture;
        item.picture = std::make_shared<kit::RichPicture>(kit::RichPicture{png, "png", QSize()});
        content.blocks.last().inlines.append(item);
    }
    content.appendParagraph(QStringLiteral("After the picture of row %1").arg(r), 2);
    return content;
}

// Rows from..to of a table as BuildPairTable makes it.
std::shared_ptr<kit::RichDocument> tablePart(int from, int to, const Cells& cells)
{
    auto part = std::make_shared<kit::RichDocument>();
    part->styles = testStyles();
    kit::RichTable* table = part->appendTable(to - from + 2, 3);
    table->bestWidth = 0;
    const QStringList headings{QStringLiteral("Pair"), QStringLiteral("Question"), QStringLiteral("Answer")};
    for (int c = 0; c < 3; ++c)
        table->cell(0, c).content = text(headings[c], 1);
    for (int r = from; r <= to; ++r) {
        table->cell(r - from + 1, 0).content = text(QString::number(r));
        for (int c = 1; c < 3; ++c)
            table->cell(r - from + 1, c).content = cells(r, c);
    }
    return part;
}

void setUpPrinter(QPrinter& printer, const QString& pdf)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(false);
    printer.setPageMargins(QMarginsF(13, 13, 10, 10), QPageLayout::Millimeter);
}

// The threads of ours that are running.
int workerThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "PairTableLines")
            ++count;
    }
    return count;
}

QImage pageImage(const QString& pdf, int page, const QString& prefix)
{
    test::runPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"),
                                                  QString::number(page), QStringLiteral("-l"), QString::number(page),
                                                  QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace

/// The pair table's rows laid out by worker threads: the pages are the pages the main thread lays
/// out alone, to the glyph and the pixel, whatever the runs hold; and no worker outlives a print,
/// however it ends.
class TestPairTableWorkers : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void workersPrintWhatTheMainThreadPrints_data();
    void workersPrintWhatTheMainThreadPrints();
    void printThatEndsEarlyJoinsTheWorkers_data();
    void printThatEndsEarlyJoinsTheWorkers();
    void workersStopWithPartsQueued();

private:
    /// The table printed in parts of partRows rows, laid out by workers or by this thread alone.
    QString print(const Cells& cells, int rows, int partRows, bool workers, int* workerParagraphs = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_files = 0;
};

void TestPairTableWorkers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPairTableWorkers::cleanup()
{
    kit::Progress::setObserver({});
    m_dir.reset();
}

QString TestPairTableWorkers::print(const Cells& cells, int rows, int partRows, bool withWorkers,
                                    int* workerParagraphs)
{
    const QString pdf = m_dir->filePath(QStringLiteral("table%1.pdf").arg(++m_files));
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, pdf);
    PairTablePages pages(printer, 1, INT_MAX, rows);
    std::vector<std::shared_ptr<kit::RichDocument>> parts;
    for (int first = 1; first <= rows; first += partRows)
        parts.push_back(tablePart(first, std::min(rows, first + partRows - 1), cells));
    PairTableWorkers workers(withWorkers ? pages.lineSpec(*parts.front()) : PairTableLineSpec{}, withWorkers ? 2 : 0);
    for (const auto& part : parts)
        workers.submit(part);
    for (const auto& part : parts) {
        std::unique_ptr<PreparedPairTablePart> prepared = workers.take();
        if (prepared && workerParagraphs)
            for (const PreparedPairTableParagraph& paragraph : prepared->paragraphs)
                *workerParagraphs += paragraph.done ? 1 : 0;
        if (!pages.addPart(*part, std::move(prepared)))
            return {};
    }
    if (!pages.finish() || !pages.end())
        return {};
    return pdf;
}

void TestPairTableWorkers::workersPrintWhatTheMainThreadPrints_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("coloured, underlined, highlighted and raised runs; indents, spacing") << 0;
    QTest::newRow("right-to-left paragraphs") << 1;
    QTest::newRow("characters from fallback fonts") << 2;
    QTest::newRow("pictures beside the lines") << 3;
}

// Page by page the same words at the same places, and the same pixels: what the workers hand
// over is drawn in the same fonts, colours and positions, and what they cannot hand over exactly
// (a fallback font, an underline, a highlight, raised text, a picture) is laid out as before.
void TestPairTableWorkers::workersPrintWhatTheMainThreadPrints()
{
    QFETCH(int, kind);
    const Cells cells = std::vector<Cells>{colouredRuns, rightToLeft, fallbackFonts, pictures}[size_t(kind)];
    int workerParagraphs = 0;
    const QString expected = print(cells, 40, 40, false);
    const QString actual = print(cells, 40, 7, true, &workerParagraphs);
    QVERIFY(!expected.isEmpty() && !actual.isEmpty());
    QVERIFY2(workerParagraphs > 40, qPrintable(QString::number(workerParagraphs)));
    const int pages = test::pdfPageCount(expected);
    QVERIFY(pages >= 2);
    QCOMPARE(test::pdfPageCount(actual), pages);
    for (int page = 1; page <= pages; ++page) {
        const QList<test::PdfWord> want = test::pdfWords(expected, page);
        const QList<test::PdfWord> got = test::pdfWords(actual, page);
        QCOMPARE(got.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i) {
            const QString where = QStringLiteral("page %1 word %2 \"%3\"").arg(page).arg(i).arg(want[i].text);
            QVERIFY2(got[i].text == want[i].text, qPrintable(where + QStringLiteral(" is ") + got[i].text));
            // The workers' glyphs are moved to from one glyph to the next in longer runs, which
            // a reader sums in floating point: a millionth of a point off, never more.
            QVERIFY2(std::abs(got[i].xMin - want[i].xMin) < 0.001 && std::abs(got[i].yMin - want[i].yMin) < 0.001,
                     qPrintable(where + QStringLiteral(" at %1,%2 not %3,%4")
                                            .arg(got[i].xMin).arg(got[i].yMin).arg(want[i].xMin).arg(want[i].yMin)));
        }
        const QImage wantImage = pageImage(expected, page, m_dir->filePath(QStringLiteral("want")));
        const QImage gotImage = pageImage(actual, page, m_dir->filePath(QStringLiteral("got")));
        QVERIFY(!wantImage.isNull());
        QVERIFY2(gotImage == wantImage, qPrintable(QStringLiteral("page %1 looks different").arg(page)));
    }
}

void TestPairTableWorkers::printThatEndsEarlyJoinsTheWorkers_data()
{
    QTest::addColumn<int>("cancelAt");  // the progress step whose Cancel is pressed; 0: none
    QTest::addColumn<bool>("printerFails");
    QTest::newRow("cancelled at the first step") << 1 << false;
    QTest::newRow("cancelled later") << 3 << false;
    QTest::newRow("the printer fails") << 0 << true;
    QTest::newRow("page range ends before the table") << 0 << false;
}

// However the print ends (Cancel while the workers are laying out parts ahead, a printer that
// fails, the last page of the range painted), every worker has stopped and a new print gives the
// whole table.
void TestPairTableWorkers::printThatEndsEarlyJoinsTheWorkers()
{
    QFETCH(int, cancelAt);
    QFETCH(bool, printerFails);
    if (PairTableWorkers::suitableThreads() == 0)
        QSKIP("no thread to spare on this machine: the print uses no workers");
    test::usePrivateHome(m_dir->path());
    ResetProgramState();
    ResetSettingsCache();
    // A deck of 700 pairs: seven parts and more, so that parts are laid out ahead.
    const int pairs = 700;
    DeckDocument.clear();
    DeckTable = DeckDocument.appendTable(pairs, DeckColumnCount);
    for (int row = 0; row < pairs; ++row) {
        DeckTable->cell(row, colQuestion).content =
            text(QStringLiteral("Question number %1 with a few words").arg(row + 1));
        DeckTable->cell(row, colAnswer).content = text(QStringLiteral("Answer %1").arg(row + 1));
    }
    CreateSideTable();
    PairTablePrint table;
    for (int n = 1; n <= pairs; ++n)
        table.pairs << n;
    table.marginsMm = QMarginsF(13, 13, 10, 10);

    int steps = 0;
    int runningAtFirstStep = -1;
    kit::Progress::setObserver([&](const kit::Progress::Step&) {
        if (++steps == 1)
            runningAtFirstStep = workerThreads();
        return cancelAt == 0 || steps < cancelAt;
    });
    {
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, printerFails ? m_dir->filePath(QStringLiteral("missing/table.pdf"))
                                           : m_dir->filePath(QStringLiteral("ended.pdf")));
        if (!printerFails && cancelAt == 0)
            printer.setFromTo(2, 3);
        const bool printed = PaintPairTable(printer, table);
        QCOMPARE(printed, !printerFails && cancelAt == 0);
    }
    // The workers were there while the job ran (one of them laid out the first part).
    if (!printerFails)
        QVERIFY2(runningAtFirstStep > 0, qPrintable(QString::number(runningAtFirstStep)));
    QTRY_COMPARE(workerThreads(), 0);

    kit::Progress::setObserver({});
    const QString pdf = m_dir->filePath(QStringLiteral("whole.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, pdf);
        QVERIFY(PaintPairTable(printer, table));
    }
    const QString all = test::pdfText(pdf);
    for (int n = 1; n <= pairs; ++n)
        QVERIFY2(all.count(QStringLiteral("Question number %1 ").arg(n)) == 1, qPrintable(QString::number(n)));
    QTRY_COMPARE(workerThreads(), 0);
}

// Workers destroyed while they lay out one part and more wait: they stop at the row they are at,
// nothing is left running, and a part not yet taken is never handed out.
void TestPairTableWorkers::workersStopWithPartsQueued()
{
    const QString pdf = m_dir->filePath(QStringLiteral("stopped.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, pdf);
    PairTablePages pages(printer, 1, INT_MAX, 2000);
    const Cells cells = colouredRuns;
    std::vector<std::shared_ptr<kit::RichDocument>> parts;
    for (int first = 1; first <= 2000; first += 200)
        parts.push_back(tablePart(first, first + 199, cells));
    {
        PairTableWorkers workers(pages.lineSpec(*parts.front()), 2);
        for (const auto& part : parts)
            workers.submit(part);
        const std::unique_ptr<PreparedPairTablePart> first = workers.take();
        QVERIFY(first);
        QCOMPARE(first->rows(), 200);
        QTRY_COMPARE(workerThreads(), 2);
    }
    QTRY_COMPARE(workerThreads(), 0);
    for (const auto& part : parts)
        QCOMPARE(part.use_count(), 1);
}

QM_TEST_MAIN(TestPairTableWorkers)
#include "tst_PairTableWorkers.moc"
