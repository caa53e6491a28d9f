/*
 * Exercises the printing layer against an in-memory settings store and scripted dialogs. init()
 * clears the store, resets Printing and points it at m_store, so each test starts from defaults
 * and sees what is written. PrinterChoice is checked for a round trip through the store and for
 * falling back to defaults on bad stored text. Printing is checked for fitting margins to small
 * paper, reporting page metrics, printing a page range to PDF through a scripted file picker, and
 * what a cancelled picker, a failed write and the setup dialogs leave in the store and on the
 * printer.
 */
#include "kit/base/AtomicFile.h"
#include "kit/base/DialogScript.h"
#include "kit/print/Printing.h"
#include "tests/PdfTools.h"
#include "tests/TestMain.h"

#include <QFile>
#include <QHash>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

using namespace qm::kit;

namespace {

// From and to of 0, the default, print every page, as the "every page" row shows.
PrintJob job(int from = 0, int to = 0)
{
    PrintJob j;
    j.title = QStringLiteral("Job");
    j.fromPage = from;
    j.toPage = to;
    return j;
}

// The caption the PDF file picker is answered under in DialogScript.
const QString PdfCaption = QStringLiteral("Print to PDF File");

// A document of `lines` numbered paragraphs.
void fillLines(QTextDocument& document, int lines)
{
    QTextCursor cursor(&document);
    for (int i = 1; i <= lines; ++i) {
        if (i > 1)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("Line %1").arg(i));
    }
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choiceSurvivesTheStore();
    void badStoredValuesTakeDefaults_data();
    void badStoredValuesTakeDefaults();
    void marginsLeaveRoomOnThePaper_data();
    void marginsLeaveRoomOnThePaper();
    void metricsFollowThePaper_data();
    void metricsFollowThePaper();
    void printsEveryPageOrTheRange_data();
    void printsEveryPageOrTheRange();
    void cancelledPickerPrintsNothing();
    void failedWriteKeepsTheOldFile();
    void cancelledSetupKeepsTheChoice();
    void confirmedSetupIsStored();

private:
    // Holds PDFs written during the run and is removed with the test object.
    QTemporaryDir m_dir;
    // Plays the role of the settings store: keys map to the stored text, and tests plant or read
    // values here directly.
    QHash<QString, QString> m_store;
};

void TestPrinting::init()
{
    m_store.clear();
    Printing::reset();
    // With no printers, print() asks for a PDF file, which each test answers through DialogScript.
    Printing::setNoPrintersForTests(true);
    Printing::setStore({[this](const QString& key) { return m_store.value(key); },
                        [this](const QString& key, const QString& value) { m_store.insert(key, value); }});
}

void TestPrinting::cleanup()
{
    // Clears the write-failure hook so later tests write their files normally.
    AtomicFile::setFailureForTests({});
    Printing::reset();
}

void TestPrinting::choiceSurvivesTheStore()
{
    PrinterChoice choice;
    choice.toPdf = true;
    choice.pageSize = QPageSize(QPageSize::A5);
    choice.orientation = QPageLayout::Landscape;
    // The fractional bottom margin checks that fractions survive the stored text.
    choice.marginsMm = QMarginsF(5, 6, 7, 8.5);
    // The space and the semicolon in the path must come back unchanged.
    choice.pdfFile = QStringLiteral("/tmp/a b;c.pdf");
    choice.write([this](const QString& k, const QString& v) { m_store.insert(k, v); });
    const PrinterChoice back = PrinterChoice::read([this](const QString& k) { return m_store.value(k); });
    QVERIFY(back.toPdf);
    QCOMPARE(back.pageSize.id(), QPageSize::A5);
    QCOMPARE(back.orientation, QPageLayout::Landscape);
    QCOMPARE(back.marginsMm, QMarginsF(5, 6, 7, 8.5));
    QCOMPARE(back.pdfFile, choice.pdfFile);

    // A paper of the user's own size too.
    choice.pageSize = QPageSize(QSizeF(100, 150), QPageSize::Millimeter);
    choice.write([this](const QString& k, const QString& v) { m_store.insert(k, v); });
    const QSizeF mm =
        PrinterChoice::read([this](const QString& k) { return m_store.value(k); }).pageSize.size(QPageSize::Millimeter);
    // The size is rounded because a custom size passes through a conversion and may not come back
    // exact.
    QCOMPARE(qRound(mm.width()), 100);
    QCOMPARE(qRound(mm.height()), 150);
}

void TestPrinting::badStoredValuesTakeDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("unknown paper") << "PrinterPaper" << "Napkin";
    // A 1 x 1 mm custom paper must be refused as too small, like unreadable numbers.
    QTest::newRow("custom paper too small") << "PrinterPaper" << "Custom,1,1";
    QTest::newRow("custom paper not numbers") << "PrinterPaper" << "Custom,a,b";
    QTest::newRow("custom paper not a number") << "PrinterPaper" << "Custom,nan,nan";
    QTest::newRow("custom paper infinite") << "PrinterPaper" << "Custom,inf,100";
    QTest::newRow("margins short") << "PrinterMargins" << "1,2,3";
    QTest::newRow("margin negative") << "PrinterMargins" << "1,-2,3,4";
    QTest::newRow("margin huge") << "PrinterMargins" << "1,2,3,4000";
    QTest::newRow("margin text") << "PrinterMargins" << "x,2,3,4";
    QTest::newRow("margin not a number") << "PrinterMargins" << "nan,2,3,4";
    QTest::newRow("orientation") << "PrinterOrientation" << "7";
    QTest::newRow("pdf flag") << "PrintToPDF" << "yes";
    // A newline or an escape character in a stored name must not be taken as the name.
    QTest::newRow("printer name of two lines") << "PrinterName" << "Lab\n[Planted]";
    QTest::newRow("printer name with a control character") << "PrinterName" << QStringLiteral("Lab\x1b[2J");
    QTest::newRow("pdf file of two lines") << "PrinterPDFFile" << "/tmp/a.pdf\r\nMore";
}

void TestPrinting::badStoredValuesTakeDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    m_store.insert(key, value);
    const PrinterChoice read = PrinterChoice::read([this](const QString& k) { return m_store.value(k); });
    const PrinterChoice defaults;
    // Each row plants one bad value and expects that field back at its default. The paper default
    // is an invalid QPageSize.
    QCOMPARE(read.pageSize.isValid(), false);
    QCOMPARE(read.marginsMm, defaults.marginsMm);
    QCOMPARE(read.orientation, defaults.orientation);
    QCOMPARE(read.toPdf, defaults.toPdf);
    QCOMPARE(read.printerName, defaults.printerName);
    QCOMPARE(read.pdfFile, defaults.pdfFile);
}

void TestPrinting::marginsLeaveRoomOnThePaper_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("margins");
    QTest::addColumn<double>("keptLeft");  // the left margin the printer should get; 0: any that fits
    QTest::newRow("margins that fit are kept") << "Custom,50,50" << "10,12,10,12" << 10.0;
    // 100 mm margins on 20 mm paper: the stored margins cannot be kept.
    QTest::newRow("each margin wider than the paper") << "Custom,20,20" << "100,100,100,100" << 0.0;
    // 15 + 15 mm across 30 mm paper leaves no width, even though each margin alone fits.
    QTest::newRow("two margins wider than the paper") << "Custom,30,20" << "15,1,15,1" << 0.0;
    // A6 is 105 mm wide, and 60 + 60 mm would overrun it.
    QTest::newRow("margins of a larger paper") << "A6" << "60,10,60,10" << 0.0;
}

void TestPrinting::marginsLeaveRoomOnThePaper()
{
    // Margins kept from a larger paper must not leave a small one without room to print.
    QFETCH(QString, paper);
    QFETCH(QString, margins);
    QFETCH(double, keptLeft);
    m_store.insert(QStringLiteral("PrinterPaper"), paper);
    m_store.insert(QStringLiteral("PrinterMargins"), margins);
    Printing::reloadSettings();
    // Whatever margins are kept, the printable rectangle must still have area.
    const QRectF page = Printing::printer().pageRect(QPrinter::Millimeter);
    QVERIFY2(page.width() > 0 && page.height() > 0,
             qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
    if (keptLeft > 0)
        QCOMPARE(Printing::currentChoice().marginsMm.left(), keptLeft);
}

void TestPrinting::metricsFollowThePaper_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // A4 is 210 x 297 mm, about 8.27 x 11.69 inches.
    QTest::newRow("A4") << int(QPageSize::A4) << false << 210 / 25.4 << 297 / 25.4;
    QTest::newRow("Letter") << int(QPageSize::Letter) << false << 8.5 << 11.0;
    QTest::newRow("Letter landscape") << int(QPageSize::Letter) << true << 11.0 << 8.5;
}

void TestPrinting::metricsFollowThePaper()
{
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QFETCH(double, width);
    QFETCH(double, height);
    PrinterChoice choice;
    choice.pageSize = QPageSize(QPageSize::PageSizeId(paper));
    choice.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    choice.write([this](const QString& k, const QString& v) { m_store.insert(k, v); });
    Printing::reloadSettings();
    const PageMetrics m = Printing::metrics();
    QVERIFY(m.dpiX > 0 && m.dpiY > 0);
    // The tolerance of 0.02 inch absorbs rounding to whole device pixels.
    QVERIFY2(qAbs(m.widthInches - width) < 0.02, qPrintable(QString::number(m.widthInches)));
    QVERIFY2(qAbs(m.heightInches - height) < 0.02, qPrintable(QString::number(m.heightInches)));
    // The inch size must be derived from the pixel width and the dpi, not taken separately.
    QCOMPARE(m.widthInches, double(m.pageWidth) / m.dpiX);
}

void TestPrinting::printsEveryPageOrTheRange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("absent");
    // The "every page" row's count of 3 is replaced below by the real page count.
    QTest::newRow("every page") << 0 << 0 << 3 << "Line 300" << "";
    QTest::newRow("page 1 only") << 1 << 1 << 1 << "Line 1\n" << "Line 300";
    QTest::newRow("pages 2 to 3") << 2 << 3 << 2 << "Line" << "Line 1\n";
}

void TestPrinting::printsEveryPageOrTheRange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, pages);
    QFETCH(QString, present);
    QFETCH(QString, absent);
    // Several Letter pages of numbered lines.
    Printing::printer().setPageSize(QPageSize(QPageSize::Letter));
    QTextDocument document;
    fillLines(document, 300);
    Printing::paginate(document);
    // 300 lines on Letter must fill at least three pages for the 2-to-3 range to mean something.
    const int all = document.pageCount();
    QVERIFY2(all >= 3, qPrintable(QString::number(all)));
    if (from == 0)
        pages = all;

    const QString path = m_dir.filePath(QStringLiteral("range.pdf"));
    // An old file at the path must not satisfy the checks.
    QFile::remove(path);
    DialogScript script;
    script.text(PdfCaption, path);
    QString error;
    QVERIFY2(Printing::print(document, job(from, to), &error), qPrintable(error));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(qm::test::pdfPageCount(path), pages);
    const QString text = qm::test::pdfText(path);
    QVERIFY2(text.contains(present), qPrintable(text.left(200)));
    if (!absent.isEmpty())
        QVERIFY(!text.contains(absent));
    // The range belongs to that job only.
    QCOMPARE(Printing::printer().fromPage(), 0);
    QCOMPARE(Printing::printer().outputFormat(), QPrinter::PdfFormat);
    QVERIFY(Printing::printer().outputFileName().isEmpty());
    // The next picker starts at the file just written.
    QCOMPARE(m_store.value(QStringLiteral("PrinterPDFFile")), path);
}

void TestPrinting::cancelledPickerPrintsNothing()
{
    QTextDocument document;
    fillLines(document, 3);
    DialogScript script;
    // No answer means the picker is cancelled.
    script.text(PdfCaption, std::nullopt);
    bool cancelled = false;
    QString error;
    QVERIFY(!Printing::print(document, job(), &error, &cancelled));
    QVERIFY(cancelled);
    // A cancellation is not an error, so the message stays empty.
    QVERIFY(error.isEmpty());
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestPrinting::failedWriteKeepsTheOldFile()
{
    const QString path = m_dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    // Only writes to this one path are made to fail.
    AtomicFile::setFailureForTests([path](const QString& p) { return p == path; });
    QTextDocument document;
    fillLines(document, 3);
    DialogScript script;
    script.text(PdfCaption, path);
    QString error;
    // Starts true so the check below proves print() clears it on a write failure.
    bool cancelled = true;
    QVERIFY(!Printing::print(document, job(), &error, &cancelled));
    QVERIFY(!cancelled);
    QVERIFY(!error.isEmpty());
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The failed write must leave the earlier content in place.
    QCOMPARE(old.readAll(), QByteArray("old content"));
}

void TestPrinting::cancelledSetupKeepsTheChoice()
{
    PrinterChoice choice;
    choice.pageSize = QPageSize(QPageSize::Letter);
    choice.write([this](const QString& k, const QString& v) { m_store.insert(k, v); });
    Printing::reloadSettings();
    // A copy of the store to compare against once the dialogs are done.
    const QHash<QString, QString> before = m_store;
    DialogScript script;
    // The printer dialog is confirmed with A4 set, the page setup cancelled: nothing is kept.
    script.modal(QStringLiteral("Printer Setup"), [](QDialog*) {
        Printing::printer().setPageSize(QPageSize(QPageSize::A4));
        return int(QDialog::Accepted);
    });
    script.modal(QStringLiteral("Page Setup"), [](QDialog*) { return int(QDialog::Rejected); });
    QVERIFY(!Printing::runSetupDialogs(nullptr));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(m_store, before);
    // The printer change made in the first dialog is undone when the second is cancelled.
    QCOMPARE(Printing::printer().pageLayout().pageSize().id(), QPageSize::Letter);
}

void TestPrinting::confirmedSetupIsStored()
{
    DialogScript script;
    script.modal(QStringLiteral("Printer Setup"), [](QDialog*) { return int(QDialog::Accepted); });
    script.modal(QStringLiteral("Page Setup"), [](QDialog* form) {
        auto* setup = qobject_cast<QPageSetupDialog*>(form);
        setup->printer()->setPageSize(QPageSize(QPageSize::A4));
        setup->printer()->setPageOrientation(QPageLayout::Landscape);
        setup->printer()->setPageMargins(QMarginsF(12, 13, 14, 15), QPageLayout::Millimeter);
        return int(QDialog::Accepted);
    });
    QVERIFY(Printing::runSetupDialogs(nullptr));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(m_store.value(QStringLiteral("PrinterPaper")), QStringLiteral("A4"));
    // Landscape is stored as "1".
    QCOMPARE(m_store.value(QStringLiteral("PrinterOrientation")), QStringLiteral("1"));
    // Margins are stored in millimetres, comma-separated.
    QCOMPARE(m_store.value(QStringLiteral("PrinterMargins")), QStringLiteral("12,13,14,15"));
    // A fresh printer (the next run) starts from the kept choice.
    Printing::setStore({[this](const QString& key) { return m_store.value(key); }, {}});
    // The lambda below captures this copy by value, so the fresh printer reads only what had been
    // stored.
    QHash<QString, QString> kept = m_store;
    Printing::reset();
    Printing::setStore({[kept](const QString& key) { return kept.value(key); }, {}});
    const PageMetrics m = Printing::metrics();
    // A4 in landscape is 297 mm wide, about 11.69 inches.
    QVERIFY2(qAbs(m.widthInches - 297 / 25.4) < 0.02, qPrintable(QString::number(m.widthInches)));
}

QM_TEST_MAIN(TestPrinting)
#include "tst_Printing.moc"
