/*
 * Tests the Print Tables command and the printer setup as a user reaches them, through a
 * MainFixture with the study windows and a fake media backend, with no printer installed. Each
 * test writes a deck file into the fixture's home, opens it with openDeck, queues the expected
 * dialogs on a kit::DialogScript and starts the command. Results are read back from the PDF as
 * text, per-page words, page size or a rendered image. Several tests lay out a reference table
 * with BuildPairTable, PairTableTextDocument and kit::Printing::paginate and compare its page
 * count with the printed file. init must run before openDeck because it creates the windows, and
 * cleanup clears the hooks for failing files and program ending before the next test.
 */
#include "main/print/PrintRun.h"
#include "main/print/PrintTables.h"
#include "main/TFMain.h"
#include "main/print/TFPrintPreview.h"
#include "main/print/TFQMPrintCards.h"
#include "main/print/TFQMPrintTables.h"
#include "main/TFWarningDlg.h"
#include "tests/PdfTools.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include "core/DeckStore.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/PrintOptions.h"
#include "core/ProgramPrinter.h"
#include "editor/TFEditor.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Ending.h"
#include "kit/print/Printing.h"
#include "kit/widgets/Progress.h"
#include "kit/widgets/WindowPlace.h"
#include "study/RadioGroup.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/fakes/FakeMediaBackend.h"
#include "tests/main/MainFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace qm;
using kit::MsgResult;

namespace {

// Captions the script steps match against; the preview warning appears under WarningCaption unless
// index 3 of WarningDlgEnable is '0'.
const QString PdfCaption = QStringLiteral("Print to PDF File");
const QString PreviewCaption = QStringLiteral("Print Preview");
const QString WarningCaption = QStringLiteral("Generating Print Preview");

// How many times each "Question number n" occurs in text.
QMap<int, int> questionCounts(const QString& text)
{
    QMap<int, int> counts;
    // Only deck questions read "Question number n", so the column heading "Question" is not
    // counted. For example, text holding "Question number 3" twice gives {3: 2}, and the map's
    // size is the number of distinct pairs found.
    static const QRegularExpression re(QStringLiteral("Question number (\\d+)\\b"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        ++counts[it.next().captured(1).toInt()];
    return counts;
}

} // namespace

/// The Print Tables command as a user reaches it: the dialog, the pair table printed to PDF or
/// previewed page by page, the printer setup, and the study run left as it was.
class TestPrintTables : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaultChoicesPrintTheFirstPageOnly();
    void onePrintCommandAtATime();
    void allPrintsEveryPairOnceWithHeadingsOnEveryPage();
    void currentRangePrintsItsPairsAndLeavesTheRunAlone();
    void emptyRangeOrClosedDeckPrintsNothing_data();
    void emptyRangeOrClosedDeckPrintsNothing();
    void longPairPrintsWhole();
    void dialogKeepsTheCardFields();
    void previewGoesBackToTheDialog_data();
    void previewGoesBackToTheDialog();
    void previewPrintGivesOneJob();
    void previewWarningCanBeSwitchedOff();
    void failedPrintIsReportedAndWindowsComeBack();
    void cancelledPdfPickerEndsQuietly();
    void testSheetPreviewShowsPageOneOnly();
    void printerSetupPaperIsWhatTheMetricsReport();
    void previewWindowSizeFollowsThePage();
    void rightToLeftSidesPrintRightToLeft();
    void forcedFontSizeFromTheCompanionFile_data();
    void forcedFontSizeFromTheCompanionFile();
    void tableMarginHoldsAfterCards_data();
    void tableMarginHoldsAfterCards();
    void printerSetupShowsTheKeptMarginsAfterCards();
    void printerSetupAsksNothingAboutFiles_data();
    void printerSetupAsksNothingAboutFiles();
    void longRowsAtPartEndsPrintWhole();
    void progressCountsThePages();
    void cancelledPrintLeavesNoNewFile_data();
    void cancelledPrintLeavesNoNewFile();
    void forcedFontSizeCheckedAlikeInBothDialogs_data();
    void forcedFontSizeCheckedAlikeInBothDialogs();
    void printDialogsOpenCentred_data();
    void printDialogsOpenCentred();
    void everyRowStartsOnOnePage_data();
    void everyRowStartsOnOnePage();
    void previewShowsEveryGridLine();
    void dialogShowsTheOrientationChosenInTheSetup_data();
    void dialogShowsTheOrientationChosenInTheSetup();

private:
    /// A deck of n pairs of the kinds a large deck mixes: categories and hints, multiple choice,
    /// fill-in, two-line questions; questions "Question n: ..." and answers "Answer n: ...".
    QString writeMixedDeck(int pairs);
    // Writes the same table.qzs in the fixture's home on every call. Each pair becomes
    // "Qn=Question number n" and "An=" followed by answer(n) when given, otherwise "Answer n",
    // with CRLF line ends.
    QString writeDeck(int pairs, const std::function<QString(int)>& answer = {});
    void openDeck(const QString& path, bool run);
    QString dialogCaption() const;
    /// Prints (or previews and closes) the open deck's cards, one side on 2 x 4 stock.
    void runCards(bool preview);
    /// Prints every pair as a table into pdf.
    void printAllTo(const QString& pdf);
    /// Fills the table dialog and presses button (an objectName) in it.
    std::function<int(QDialog*)> choose(int range, const char* button, int style = 0);

    // Owns the home directory and, through its windows member, the main, question and answer
    // windows.
    std::unique_ptr<test::MainFixture> m_fixture;
    // The warning dialog that init installs as FWarningDlg and cleanup destroys.
    std::unique_ptr<TFWarningDlg> m_warning;
};

void TestPrintTables::init()
{
    // The study windows are created below, after the print state and the printer have been reset.
    m_fixture = std::make_unique<test::MainFixture>(test::MainFixture::Start::WindowsLater);
    QVERIFY(m_fixture->isValid());
    ResetPrintState();
    PlainFormatWarningDue = false;
    kit::Printing::reset();
    kit::Printing::setNoPrintersForTests(true);
    test::FakeMediaBackend::install();
    m_fixture->windows = std::make_unique<test::StudyWindows>();
    m_warning = std::make_unique<TFWarningDlg>();
    // The global FWarningDlg points at this test's own warning dialog.
    FWarningDlg = m_warning.get();
}

void TestPrintTables::cleanup()
{
    kit::AtomicFile::setFailureForTests({});
    // The failure hook and the ending flag are set by single tests; clearing them here keeps them
    // out of the next one.
    kit::Ending::resetForTests();
    DeckOpen = false;
    m_warning.reset();
    m_fixture->windows.reset();
    kit::Printing::reset();
    test::FakeMediaBackend::uninstall();
    m_fixture.reset();
}

QString TestPrintTables::writeDeck(int pairs, const std::function<QString(int)>& answer)
{
    QByteArray text = "[Quizmark]\r\n";
    for (int n = 1; n <= pairs; ++n) {
        text += QStringLiteral("Q%1=Question number %1\r\n").arg(n).toUtf8();
        text += QStringLiteral("A%1=%2\r\n").arg(n).arg(answer ? answer(n) : QStringLiteral("Answer %1").arg(n)).toUtf8();
    }
    const QString path = m_fixture->home.filePath(QStringLiteral("table.qzs"));
    test::writeFile(path, text);
    return path;
}

void TestPrintTables::openDeck(const QString& path, bool run)
{
    // An empty script: any dialog that opening the deck brings up makes script.done() fail.
    kit::DialogScript script;
    DeckPath = path;
    // Set before InitQZSFile so the run starts at the first pair.
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    m_fixture->windows->main->show();
    if (run) {
        m_fixture->windows->main->RunQZSFile();
        // RunQZSFile only starts the run; QTRY_VERIFY waits until the question window shows.
        QTRY_VERIFY(m_fixture->windows->question->isVisible());
    }
}

QString TestPrintTables::dialogCaption() const
{
    return QStringLiteral("Print Tables from File ") + ShortenFilePath(DeckPath);
}

std::function<int(QDialog*)> TestPrintTables::choose(int range, const char* button, int style)
{
    // A range below zero leaves the range the dialog already shows; the style is always set. The
    // button is found by its objectName, such as "BBOK" or "BBPrintPreview".
    return [range, button, style](QDialog* form) {
        auto* dialog = qobject_cast<TFQMPrintTables*>(form);
        if (!dialog)
            return int(QDialog::Rejected);
        if (range >= 0)
            dialog->RGPrintRange->setItemIndex(range);
        dialog->RGStyle->setItemIndex(style);
        dialog->findChild<QPushButton*>(QLatin1String(button))->click();
        return dialog->result();
    };
}

// With the string it starts from, the dialog offers the Q&A table, the single test sheet and a
// margin of 5 tenths; OK prints page 1 only.
void TestPrintTables::defaultChoicesPrintTheFirstPageOnly()
{
    openDeck(writeDeck(150), false);
    const QString pdf = m_fixture->home.filePath(QStringLiteral("sheet.pdf"));
    kit::DialogScript script;
    // Rejecting on any non-default choice ends the command before the PDF picker, so script.done()
    // fails instead of a wrong print passing.
    script.modal(dialogCaption(), [](QDialog* form) {
        auto* dialog = qobject_cast<TFQMPrintTables*>(form);
        if (dialog->RGStyle->itemIndex() != 0 || dialog->RGPrintRange->itemIndex() != 2 ||
            dialog->SEBottomMargin->value() != 5)
            return int(QDialog::Rejected);
        dialog->BBOK->click();
        return dialog->result();
    });
    script.text(PdfCaption, pdf);
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // OK with untouched choices must store exactly the default choice string.
    QCOMPARE(PrintResult, DefaultPrintResult);
    QCOMPARE(test::pdfPageCount(pdf), 1);
    const QString text = test::pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Pair")));
    QVERIFY(text.contains(QStringLiteral("Answer 1")));
    // 150 pairs take several pages, so the last pair's absence shows that only page 1 was printed.
    QVERIFY(!text.contains(QStringLiteral("Question number 150")));
    QVERIFY(m_fixture->windows->main->isVisible());
    QVERIFY(!JumpInProgress);
}

// A print command started while another one is up (its dialog or preview is modal, but the
// command can still be reached) does nothing; the print state is clear afterwards.
void TestPrintTables::onePrintCommandAtATime()
{
    openDeck(writeDeck(5), false);
    kit::DialogScript script;
    TFMain* main = m_fixture->windows->main.get();
    // Both nested calls come while the table dialog is modal; returning Rejected then closes it.
    script.modal(dialogCaption(), [main](QDialog*) {
        main->PrintCardsClick(); // no card dialog: the script would fail on it
        main->PrintTablesClick();
        return int(QDialog::Rejected);
    });
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PrintConfirmed, 0);
    QCOMPARE(PreviewShowing, 0);
    QVERIFY(m_fixture->windows->main->isVisible());
}

void TestPrintTables::allPrintsEveryPairOnceWithHeadingsOnEveryPage()
{
    const int pairs = 150;
    openDeck(writeDeck(pairs), false);
    // The pages expected: the same table laid out on the same page.
    ReadPrinterMetrics();
    kit::RichDocument table;
    BuildPairTable(table, PrintPairOrder(false), psTableQA, m_fixture->windows->main->RVStyleQ);
    QTextDocument expected;
    PairTableTextDocument(table, expected);
    // The same margins the printed table gets, so the expected page count matches the PDF's.
    ProgramPrinter().setPageMargins(QMarginsF(13, 13, 10, 10), QPageLayout::Millimeter);
    kit::Printing::paginate(expected);
    const int pages = expected.pageCount();
    // At least three pages, so repeated headings and page breaks between pairs are really tested.
    QVERIFY(pages >= 3);

    const QString pdf = m_fixture->home.filePath(QStringLiteral("all.pdf"));
    kit::DialogScript script;
    script.modal(dialogCaption(), choose(prAll, "BBOK"));
    script.text(PdfCaption, pdf);
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(test::pdfPageCount(pdf), pages);
    const QMap<int, int> counts = questionCounts(test::pdfText(pdf));
    QCOMPARE(counts.size(), pairs);
    for (auto it = counts.begin(); it != counts.end(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(QString::number(it.key())));
    // Each page must start with the repeated heading row: its text begins with "Pair" and holds
    // the "Question" heading.
    for (int page = 1; page <= pages; ++page) {
        const QString text = test::pdfText(pdf, page, page);
        QVERIFY2(text.contains(QStringLiteral("Question\n")) || text.contains(QStringLiteral("Question ")),
                 qPrintable(QString::number(page)));
        QVERIFY2(text.trimmed().startsWith(QStringLiteral("Pair")), qPrintable(text.left(80)));
    }
}

void TestPrintTables::currentRangePrintsItsPairsAndLeavesTheRunAlone()
{
    openDeck(writeDeck(20), false);
    // The range is set before the run starts, so the run asks pairs 5 to 9 only.
    RangeKind = rkPairRange;
    LowRange = 5;
    HighRange = 9;
    m_fixture->windows->main->RunQZSFile();
    QTRY_VERIFY(m_fixture->windows->question->isVisible());
    const int current = CurrentPairNo;
    // Snapshot of the run's state before printing; every value must come back unchanged.
    const PairArray passStates = PairPassState;
    const int mode = QAMode, numerical = Numerical, onePass = OnePass, reverse = Reverse;
    // The deck's colour number: red in the low byte.
    const QColor panel(MWCurBkGndColor & 0xFF, (MWCurBkGndColor >> 8) & 0xFF, (MWCurBkGndColor >> 16) & 0xFF);

    const QString pdf = m_fixture->home.filePath(QStringLiteral("range.pdf"));
    kit::DialogScript script;
    script.modal(dialogCaption(), choose(prCurrentRange, "BBOK"));
    script.text(PdfCaption, pdf);
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));

    const QString text = test::pdfText(pdf);
    const QMap<int, int> counts = questionCounts(text);
    // Exactly pairs 5 to 9, none missing and none extra.
    QCOMPARE(counts.keys(), (QList<int>{5, 6, 7, 8, 9}));
    // Rows numbered 1 to 5.
    QVERIFY(text.contains(QStringLiteral("5\n")));
    // The number column counts rows, not pairs: the fifth row shows 5, and a line holding only 6
    // would mean the rows were numbered by pair.
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("^6$"), QRegularExpression::MultilineOption)));
    // The run goes on where it was.
    QCOMPARE(CurrentPairNo, current);
    QVERIFY(PairPassState == passStates);
    QCOMPARE(QAMode, mode);
    QCOMPARE(Numerical, numerical);
    QCOMPARE(OnePass, onePass);
    QCOMPARE(Reverse, reverse);
    QVERIFY(m_fixture->windows->question->isVisible());
    QVERIFY(QuestionIsUp);
    QVERIFY(!m_fixture->windows->answer->isVisible());
    QVERIFY(m_fixture->windows->main->isVisible());
    // Shown again in the deck's colours.
    QCOMPARE(m_fixture->windows->main->Panel1->palette().color(QPalette::Window), panel);
    QVERIFY(!JumpInProgress);
}

void TestPrintTables::emptyRangeOrClosedDeckPrintsNothing_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("no pair in the range") << false;
    QTest::newRow("deck closed") << true;
}

void TestPrintTables::emptyRangeOrClosedDeckPrintsNothing()
{
    QFETCH(bool, closed);
    openDeck(writeDeck(6), false);
    kit::DialogScript script;
    if (closed) {
        // Closed deck: the script is empty, so the command must not open even its dialog.
        DeckOpen = false;
        QVERIFY(PrintPairOrder(true).isEmpty());
        QVERIFY(PrintPairOrder(false).isEmpty());
    } else {
        // Every pair disabled: the range has nothing to ask.
        for (int i = 1; i <= PairCount; ++i)
            PairFlags[size_t(i)] = pfDisabled;
        // PrintPairOrder(true) gives the current range's order, now empty; PrintPairOrder(false),
        // used elsewhere, gives every pair.
        QVERIFY(PrintPairOrder(true).isEmpty());
        script.modal(dialogCaption(), choose(prCurrentRange, "BBOK"));
        script.answer(kit::Dialogs::applicationTitle()); // the plain message box
    }
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (!closed)
        QVERIFY(script.lastText(kit::Dialogs::applicationTitle()).contains(QStringLiteral("no pairs")));
    QVERIFY(m_fixture->windows->main->isVisible());
    QVERIFY(!JumpInProgress);
}

void TestPrintTables::longPairPrintsWhole()
{
    // One answer longer than a page, between two short pairs.
    const auto answer = [](int n) {
        // Only pair 2 gets the long answer; pairs 1 and 3 stay short.
        if (n != 2)
            return QStringLiteral("Short %1").arg(n);
        QString text;
        // "^" is a line break in the plain format.
        for (int line = 1; line <= 90; ++line)
            text += QStringLiteral("Long line %1%2").arg(line).arg(line < 90 ? QStringLiteral("^") : QString());
        return text;
    };
    openDeck(writeDeck(3, answer), false);
    const QString pdf = m_fixture->home.filePath(QStringLiteral("long.pdf"));
    kit::DialogScript script;
    script.modal(dialogCaption(), choose(prAll, "BBOK"));
    script.text(PdfCaption, pdf);
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The long row cannot fit on one page, so the PDF has at least two.
    QVERIFY(test::pdfPageCount(pdf) >= 2);
    const QString text = test::pdfText(pdf);
    for (int line = 1; line <= 90; ++line)
        QVERIFY2(text.contains(QStringLiteral("Long line %1\n").arg(line)), qPrintable(QString::number(line)));
    // The short pair after the long one must still print.
    QVERIFY(text.contains(QStringLiteral("Short 3")));
}

// Printing tables rewrites style, range and margin only; the card positions survive.
void TestPrintTables::dialogKeepsTheCardFields()
{
    openDeck(writeDeck(3), false);
    // Stored choices that differ from the defaults; the dialog reads its style and bottom margin
    // from them.
    PrintResult = QStringLiteral("411005155512501");
    // A kept forced size of 12, which the invalid text typed below must leave as it is.
    QPTFontSize = 12;
    kit::DialogScript script;
    script.modal(dialogCaption(), [](QDialog* form) {
        auto* dialog = qobject_cast<TFQMPrintTables*>(form);
        // Cards style shows as the first table style.
        if (dialog->RGStyle->itemIndex() != 0 || dialog->SEBottomMargin->value() != 15)
            return int(QDialog::Rejected);
        dialog->RGStyle->setItemIndex(1);
        dialog->RGPrintRange->setItemIndex(0);
        dialog->SEBottomMargin->setValue(9);
        dialog->RGOrient->setItemIndex(1);
        dialog->RGFontSize->setItemIndex(0);
        dialog->EQPFont->setText(QStringLiteral("twelve")); // not a number: the size stays
        dialog->BBCancel->click();
        return dialog->result();
    });
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PrintResult, QStringLiteral("411005155512501")); // Cancel changes nothing

    // A dialog made here and filled the same way, then confirmed with AnyOptionOKClick(false);
    // PrintConfirmed must still be 0 afterwards.
    TFQMPrintTables dialog;
    dialog.FormShow();
    dialog.RGStyle->setItemIndex(1);
    dialog.RGPrintRange->setItemIndex(0);
    dialog.SEBottomMargin->setValue(9);
    dialog.RGOrient->setItemIndex(1);
    // Unlike the scripted run, item 1 of RGFontSize is chosen here, and OriginalFontSize must then
    // read 1.
    dialog.RGFontSize->setItemIndex(1);
    dialog.EQPFont->setText(QStringLiteral("twelve"));
    dialog.AnyOptionOKClick(false);
    // Compared exactly with the string the choices above must produce.
    QCOMPARE(PrintResult, QStringLiteral("101005095512501"));
    QCOMPARE(PrintOrient, 1);
    QCOMPARE(OriginalFontSize, 1);
    QCOMPARE(QPTFontSize, 12);
    QCOMPARE(PrintConfirmed, 0);
}

void TestPrintTables::previewGoesBackToTheDialog_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
    QTest::newRow("Close button") << "button";
}

void TestPrintTables::previewGoesBackToTheDialog()
{
    QFETCH(QString, how);
    // 150 pairs give several pages for the page buttons; the run is started so its state can be
    // checked afterwards.
    openDeck(writeDeck(150), true);
    const int current = CurrentPairNo;
    QStringList seen;
    kit::DialogScript script;
    script.modal(dialogCaption(), choose(prAll, "BBPrintPreview"));
    // Accepts the preview warning while its result is still 0, so the preview follows.
    script.modal(WarningCaption, [](QDialog* form) { return form->result() == 0 ? int(QDialog::Accepted) : 0; });
    script.modal(PreviewCaption, [&seen, how](QDialog* form) {
        auto* preview = qobject_cast<TFPrintPreview*>(form);
        // Shown so the page label and buttons behave as they do on screen.
        preview->show();
        seen << preview->PageLabel->text();
        // Page buttons: Previous on page 1 and Next on the last page do nothing.
        preview->SBPrevious->click();
        seen << QString::number(preview->currentPage());
        preview->SBNext->click();
        seen << preview->PageLabel->text();
        preview->SBLast->click();
        const int last = preview->currentPage();
        preview->SBNext->click();
        // How far Next moves from the last page: it must be 0.
        seen << QString::number(preview->currentPage() - last);
        preview->SBFirst->click();
        seen << QString::number(preview->currentPage());
        if (how == QLatin1String("esc"))
            QTest::keyClick(preview, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            preview->close();
        else
            preview->SBClose->click();
        // Each way of closing must leave the preview hidden.
        seen << (preview->isVisible() ? QStringLiteral("visible") : QStringLiteral("hidden"));
        return preview->result();
    });
    // Back in the dialog with the same choices; Cancel ends the command without printing.
    script.modal(dialogCaption(), [&seen](QDialog* form) {
        auto* dialog = qobject_cast<TFQMPrintTables*>(form);
        seen << QString::number(dialog->RGPrintRange->itemIndex());
        dialog->BBCancel->click();
        return dialog->result();
    });
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The seven entries in order: "Page 1 of N", 1 after Previous, "Page 2 of N" after Next, 0
    // moved past the last page, 1 after First, "hidden", and the range item the reopened dialog
    // shows.
    QCOMPARE(seen.size(), 7);
    QVERIFY2(seen[0].startsWith(QStringLiteral("Page 1 of ")), qPrintable(seen[0]));
    QCOMPARE(seen[1], QStringLiteral("1"));
    QVERIFY2(seen[2].startsWith(QStringLiteral("Page 2 of ")), qPrintable(seen[2]));
    QCOMPARE(seen[3], QStringLiteral("0"));
    QCOMPARE(seen[4], QStringLiteral("1"));
    QCOMPARE(seen[5], QStringLiteral("hidden"));
    QCOMPARE(seen[6], QStringLiteral("0"));
    QCOMPARE(PreviewShowing, 0);
    QCOMPARE(PrintConfirmed, 0);
    // The run started in openDeck must still be on the same pair with its question window up.
    QVERIFY(m_fixture->windows->question->isVisible());
    QCOMPARE(CurrentPairNo, current);
    QVERIFY(!JumpInProgress);
}

void TestPrintTables::previewPrintGivesOneJob()
{
    openDeck(writeDeck(150), false);
    // Index 3 set to '0' leaves out the preview warning, so no WarningCaption step is queued.
    WarningDlgEnable = QStringLiteral("1110111111"); // the preview warning switched off
    const QString pdf = m_fixture->home.filePath(QStringLiteral("from-preview.pdf"));
    int previewPages = 0;
    kit::DialogScript script;
    script.modal(dialogCaption(), choose(prAll, "BBPrintPreview"));
    script.modal(PreviewCaption, [&previewPages](QDialog* form) {
        auto* preview = qobject_cast<TFPrintPreview*>(form);
        preview->show();
        previewPages = preview->pageCount();
        // SpeedButton1 prints from the preview; the PDF picker follows.
        preview->SpeedButton1->click();
        return preview->result();
    });
    script.text(PdfCaption, pdf);
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(previewPages >= 3);
    // The printed job has as many pages as the preview, and every pair appears in it.
    QCOMPARE(test::pdfPageCount(pdf), previewPages);
    QCOMPARE(questionCounts(test::pdfText(pdf)).size(), 150);
    // The from-preview flag is back at 0 once the job ends.
    QCOMPARE(PrintFromPreview, 0);
    QCOMPARE(PreviewShowing, 0);
    QVERIFY(!JumpInProgress);
}

void TestPrintTables::previewWarningCanBeSwitchedOff()
{
    WarningDlgEnable = QStringLiteral("1111111111");
    kit::DialogScript script;
    script.modal(WarningCaption, [](QDialog* form) {
        // Checking CBDisable before accepting turns index 3 of WarningDlgEnable from '1' to '0',
        // the only change in the string.
        form->findChild<QCheckBox*>(QStringLiteral("CBDisable"))->setChecked(true);
        return int(QDialog::Accepted);
    });
    m_fixture->windows->main->PrintPreviewWarning();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(WarningDlgEnable, QStringLiteral("1110111111"));
    QVERIFY(script.seen().constFirst().caption == WarningCaption);
    // Off: no dialog at all (the strict handler fails any).
    m_fixture->windows->main->PrintPreviewWarning();
    // The command that brings every warning back brings this one back.
    m_fixture->windows->main->findChild<QAction*>(QStringLiteral("HelpReenableWarnings"))->trigger();
    // After the re-enable command, index 3 reads '1' again.
    QCOMPARE(WarningDlgEnable.at(3), QLatin1Char('1'));
}

void TestPrintTables::failedPrintIsReportedAndWindowsComeBack()
{
    openDeck(writeDeck(5), true);
    const QString pdf = m_fixture->home.filePath(QStringLiteral("fails.pdf"));
    // The hook makes writing this one path fail, so the print's output cannot be saved.
    kit::AtomicFile::setFailureForTests([pdf](const QString& path) { return path == pdf; });
    kit::DialogScript script;
    script.modal(dialogCaption(), choose(prAll, "BBOK"));
    script.text(PdfCaption, pdf);
    script.answer(QStringLiteral("Print Error"));
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The "Print Error" box must say the job could not be completed, and no partial file may be
    // left behind.
    QVERIFY(script.lastText(QStringLiteral("Print Error")).contains(QStringLiteral("could not be completed")));
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(m_fixture->windows->main->isVisible());
    QVERIFY(m_fixture->windows->question->isVisible());
    QVERIFY(!JumpInProgress);
}

void TestPrintTables::cancelledPdfPickerEndsQuietly()
{
    openDeck(writeDeck(5), true);
    kit::DialogScript script;
    script.modal(dialogCaption(), choose(prAll, "BBOK"));
    // std::nullopt cancels the picker.
    script.text(PdfCaption, std::nullopt);
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why())); // no error message, no second dialog
    QVERIFY(m_fixture->windows->main->isVisible());
    QVERIFY(m_fixture->windows->question->isVisible());
    QVERIFY(!JumpInProgress);
    QCOMPARE(PrintConfirmed, 0);
    QCOMPARE(PreviewShowing, 0);
}

void TestPrintTables::testSheetPreviewShowsPageOneOnly()
{
    openDeck(writeDeck(150), false);
    WarningDlgEnable = QStringLiteral("1110111111");
    int pages = 0;
    kit::DialogScript script;
    // The test sheet range, previewed rather than printed.
    script.modal(dialogCaption(), choose(prTestSheet, "BBPrintPreview"));
    script.modal(PreviewCaption, [&pages](QDialog* form) {
        auto* preview = qobject_cast<TFPrintPreview*>(form);
        pages = preview->pageCount();
        preview->SBClose->click();
        return preview->result();
    });
    script.modal(dialogCaption(), [](QDialog* form) {
        qobject_cast<TFQMPrintTables*>(form)->BBCancel->click();
        return form->result();
    });
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // One page only; the check after it expects fromPage 0, which in QPrinter means no page range
    // is set, so the preview's range is not left on the program printer.
    QCOMPARE(pages, 1);
    // The range was that preview's only.
    QCOMPARE(ProgramPrinter().fromPage(), 0);
}

void TestPrintTables::printerSetupPaperIsWhatTheMetricsReport()
{
    QVERIFY(m_fixture->windows->main->PrinterSetup1->isEnabled());
    kit::DialogScript script;
    // The printer dialog is accepted as it is; the page setup that follows chooses A4 portrait.
    script.modal(QStringLiteral("Printer Setup"), [](QDialog*) { return int(QDialog::Accepted); });
    script.modal(QStringLiteral("Page Setup"), [](QDialog* form) {
        auto* setup = qobject_cast<QPageSetupDialog*>(form);
        setup->printer()->setPageSize(QPageSize(QPageSize::A4));
        setup->printer()->setPageOrientation(QPageLayout::Portrait);
        return int(QDialog::Accepted);
    });
    m_fixture->windows->main->PrinterSetup1->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Kept in the program settings: a fresh printer (the next run) starts from A4.
    QCOMPARE(ReadSettingString(QStringLiteral("PrinterPaper")), QStringLiteral("A4"));
    // A reset printer is read again from the kept settings, so the metrics must give A4's 210 by
    // 297 mm in inches, within 0.02.
    kit::Printing::reset();
    ReadPrinterMetrics();
    QVERIFY2(qAbs(PageWidthInches - 210 / 25.4) < 0.02, qPrintable(QString::number(PageWidthInches)));
    QVERIFY2(qAbs(PageHeightInches - 297 / 25.4) < 0.02, qPrintable(QString::number(PageHeightInches)));
}

void TestPrintTables::previewWindowSizeFollowsThePage()
{
    // Expected window sizes at 96 dpi for an 8.5 by 11 inch page and for A4, whose millimetres are
    // turned into inches by dividing by 25.4.
    QCOMPARE(TFPrintPreview::PreviewWindowSize(96, 8.5, 11), QSize(550, 488));
    QCOMPARE(TFPrintPreview::PreviewWindowSize(96, 210 / 25.4, 297 / 25.4), QSize(583, 477));
}

void TestPrintTables::rightToLeftSidesPrintRightToLeft()
{
    openDeck(writeDeck(3), false);
    // Question sides right to left, answer sides left to right.
    DefaultBiDirQ = 1;
    DefaultBiDirA = 0;
    kit::RichDocument table;
    BuildPairTable(table, {1, 2}, psTableQA, m_fixture->windows->main->RVStyleQ);
    const kit::RichTable* t = table.firstTable();
    QVERIFY(t);
    // A heading row plus one row per pair, and three columns: row number, question, answer.
    QCOMPARE(t->rows, 3);
    QCOMPARE(t->columns, 3);
    for (int row = 1; row <= 2; ++row) {
        // Column 0 holds the row number, 1 or 2.
        QCOMPARE(t->cell(row, 0).content.plainText(), QString::number(row));
        for (const kit::RichBlock& block : t->cell(row, 1).content.blocks)
            QVERIFY(table.styles.paraStyles[block.paraStyle].rightToLeft);
        for (const kit::RichBlock& block : t->cell(row, 2).content.blocks)
            QVERIFY(!table.styles.paraStyles[block.paraStyle].rightToLeft);
    }
    // One style per direction: the sheet does not grow pair by pair.
    const int styles = table.styles.paraStyles.size();
    BuildPairTable(table, {1, 2, 1, 2}, psTableQA, m_fixture->windows->main->RVStyleQ);
    QCOMPARE(table.styles.paraStyles.size(), styles);
    // The printed document keeps the directions.
    QTextDocument document;
    PairTableTextDocument(table, document);
    bool rtl = false, ltr = false;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        if (b.text().startsWith(QStringLiteral("Question number")))
            rtl = rtl || b.blockFormat().layoutDirection() == Qt::RightToLeft;
        // The heading cell "Answer" is skipped, so only answer texts count.
        if (b.text().startsWith(QStringLiteral("Answer")) && b.text() != QStringLiteral("Answer"))
            ltr = ltr || b.blockFormat().layoutDirection() != Qt::RightToLeft;
    }
    QVERIFY(rtl);
    QVERIFY(ltr);
}

void TestPrintTables::forcedFontSizeFromTheCompanionFile_data()
{
    QTest::addColumn<int>("forced");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expected"); // 0: the deck's own sizes
    QTest::newRow("forced to 9") << 1 << 9 << 9;
    // A forced size of 30000 or 0 is not used: the texts get 12 points, as these rows expect.
    QTest::newRow("forced to a size no font has") << 1 << 30000 << 12;
    QTest::newRow("forced to 0") << 1 << 0 << 12;
    // Not forced: the kept size is ignored however large.
    QTest::newRow("original sizes") << 0 << 30000 << 0;
}

void TestPrintTables::forcedFontSizeFromTheCompanionFile()
{
    QFETCH(int, forced);
    QFETCH(int, size);
    QFETCH(int, expected);
    openDeck(writeDeck(3), false);
    OriginalFontSize = forced;
    QPTFontSize = size;
    kit::RichDocument table;
    // The forced table and a second one built with the deck's own sizes; their text styles are
    // compared one by one.
    BuildPairTable(table, {1, 2, 3}, psTableQA, m_fixture->windows->main->RVStyleQ);
    kit::RichDocument original;
    OriginalFontSize = 0;
    BuildPairTable(original, {1, 2, 3}, psTableQA, m_fixture->windows->main->RVStyleQ);
    // Same number of text styles, so index i names the same style in both.
    QCOMPARE(table.styles.textStyles.size(), original.styles.textStyles.size());
    for (int i = 0; i < table.styles.textStyles.size(); ++i)
        QCOMPARE(table.styles.textStyles[i].pointSize,
                 expected ? double(expected) : original.styles.textStyles[i].pointSize);
}

void TestPrintTables::runCards(bool preview)
{
    kit::DialogScript script;
    script.modal(QStringLiteral("Print Cards from File ") + ShortenFilePath(DeckPath), [preview](QDialog* form) {
        auto* dialog = qobject_cast<TFQMPrintCards*>(form);
        // All pairs, one side only, full sheet, CBSize item 4.
        dialog->RGPrintRange->setItemIndex(prAll);
        dialog->RGCardOptions->setItemIndex(0);
        dialog->RBFullSheet->setChecked(true);
        dialog->CBSize->setCurrentIndex(4);
        dialog->AnyOptionOKClick(preview);
        return dialog->result();
    });
    if (preview) {
        // Previewed: the warning is accepted, the preview closed, and the reopened card dialog
        // cancelled, so nothing is printed.
        script.modal(WarningCaption, [](QDialog*) { return int(QDialog::Accepted); });
        script.modal(PreviewCaption, [](QDialog* form) {
            qobject_cast<TFPrintPreview*>(form)->SBClose->click();
            return form->result();
        });
        script.modal(QStringLiteral("Print Cards from File ") + ShortenFilePath(DeckPath), [](QDialog* form) {
            qobject_cast<TFQMPrintCards*>(form)->BBCancel->click();
            return form->result();
        });
    } else {
        // Printed: the PDF goes to cards.pdf in the fixture's home.
        script.text(PdfCaption, m_fixture->home.filePath(QStringLiteral("cards.pdf")));
    }
    m_fixture->windows->main->PrintCardsClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestPrintTables::printAllTo(const QString& pdf)
{
    kit::DialogScript script;
    script.modal(dialogCaption(), choose(prAll, "BBOK"));
    script.text(PdfCaption, pdf);
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
}

// A card print paints the whole sheet without margins; the tables printed after it keep theirs.
void TestPrintTables::tableMarginHoldsAfterCards_data()
{
    QTest::addColumn<int>("cards"); // 0 none, 1 printed, 2 previewed
    QTest::newRow("no cards before") << 0;
    QTest::newRow("after a card print") << 1;
    QTest::newRow("after a card preview") << 2;
}

void TestPrintTables::tableMarginHoldsAfterCards()
{
    QFETCH(int, cards);
    openDeck(writeDeck(20), false);
    // cards 1 prints the cards and 2 previews them before the tables are printed.
    if (cards > 0)
        runCards(cards == 2);
    const QString pdf = m_fixture->home.filePath(QStringLiteral("after-cards.pdf"));
    printAllTo(pdf);
    const QList<test::PdfWord> words = test::pdfWords(pdf, 1);
    QVERIFY(!words.isEmpty());
    // Smallest left and top word positions on page 1, in points, starting from values beyond any
    // page.
    double left = 1e9, top = 1e9;
    for (const test::PdfWord& word : words) {
        left = std::min(left, word.xMin);
        top = std::min(top, word.yMin);
    }
    // The dialog's 5 tenths of an inch (36 points), within the border and the cell's padding.
    QVERIFY2(left >= 36 && left < 50, qPrintable(QString::number(left)));
    QVERIFY2(top >= 36 && top < 50, qPrintable(QString::number(top)));
}

// The setup shows and keeps what the user chose, not the margins a card print left on the printer.
void TestPrintTables::printerSetupShowsTheKeptMarginsAfterCards()
{
    openDeck(writeDeck(8), false);
    runCards(false);
    QMarginsF shown;
    kit::DialogScript script;
    script.modal(QStringLiteral("Printer Setup"), [](QDialog*) { return int(QDialog::Accepted); });
    script.modal(QStringLiteral("Page Setup"), [&shown](QDialog* form) {
        auto* setup = qobject_cast<QPageSetupDialog*>(form);
        shown = setup->printer()->pageLayout().margins(QPageLayout::Millimeter);
        // A printer still set to full page by the card print rejects the setup, which ends the
        // script early and fails it.
        return setup->printer()->fullPage() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    });
    m_fixture->windows->main->PrinterSetup1->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The margins shown and the kept setting must both be 10 mm on each side.
    QCOMPARE(shown, QMarginsF(10, 10, 10, 10));
    QCOMPARE(ReadSettingString(QStringLiteral("PrinterMargins")), QStringLiteral("10,10,10,10"));
}

// PDF output chosen in the setup: the setup closes with OK whatever files exist; the file is
// named when something is printed, and the one named last is still offered then.
void TestPrintTables::printerSetupAsksNothingAboutFiles_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("the last PDF file exists") << true;
    QTest::newRow("no PDF file named yet") << false;
}

void TestPrintTables::printerSetupAsksNothingAboutFiles()
{
    QFETCH(bool, fileExists);
    const QString last = m_fixture->home.filePath(QStringLiteral("last.pdf"));
    if (fileExists) {
        // An old file with known bytes, named as the last PDF file in the settings.
        test::writeFile(last, "%PDF-1.4 old");
        WriteSettingString(QStringLiteral("PrinterPDFFile"), last);
    }
    // PDF output is chosen in the kept settings before the setup opens.
    WriteSettingString(QStringLiteral("PrintToPDF"), QStringLiteral("1"));
    QStringList questions;
    bool fileRowShown = true;
    kit::DialogScript script;
    script.modal(QStringLiteral("Printer Setup"), [&questions, &fileRowShown](QDialog* form) {
        form->show();
        // The line edit named "filename" in Qt's print dialog must be hidden in the setup.
        fileRowShown = form->findChild<QLineEdit*>(QStringLiteral("filename"))->isVisible();
        // Qt's own question would run a loop of its own: answer it No, as the user who was stuck did.
        QTimer::singleShot(0, form, [&questions] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                questions << box->text();
                box->done(QMessageBox::No);
            }
        });
        // Any question box that accepting shows runs in a modal loop; the zero-delay timer fires
        // inside that loop, records the question and answers No.
        form->accept();
        return form->result();
    });
    script.modal(QStringLiteral("Page Setup"), [](QDialog*) { return int(QDialog::Accepted); });
    m_fixture->windows->main->PrinterSetup1->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY2(questions.isEmpty(), qPrintable(questions.join(QLatin1Char('|'))));
    QVERIFY(!fileRowShown);
    QCOMPARE(ReadSettingString(QStringLiteral("PrintToPDF")), QStringLiteral("1"));
    // The last file name is kept as it was, or stays empty when none was named, and the old file's
    // bytes are untouched.
    QCOMPARE(ReadSettingString(QStringLiteral("PrinterPDFFile")), fileExists ? last : QString());
    if (fileExists)
        QCOMPARE(test::readFile(last), QByteArray("%PDF-1.4 old"));
}

// Rows are laid out a few pages at a time; rows longer than a page where one part ends and the
// next begins still print whole, once, on the pages the whole table would take.
void TestPrintTables::longRowsAtPartEndsPrintWhole()
{
    const auto answer = [](int n) {
        // Pairs 90, 93, 96 and 99 get 70-line answers; every other pair stays short.
        if (n < 90 || n > 100 || n % 3 != 0)
            return QStringLiteral("Short %1").arg(n);
        QString text;
        for (int line = 1; line <= 70; ++line)
            text += QStringLiteral("Pair %1 line %2%3").arg(n).arg(line).arg(line < 70 ? QStringLiteral("^") : QString());
        return text;
    };
    // 260 pairs, enough for the rows to be laid out in several parts.
    const int pairs = 260;
    openDeck(writeDeck(pairs, answer), false);
    ReadPrinterMetrics();
    kit::RichDocument table;
    BuildPairTable(table, PrintPairOrder(false), psTableQA, m_fixture->windows->main->RVStyleQ);
    QTextDocument whole;
    PairTableTextDocument(table, whole);
    ProgramPrinter().setPageMargins(QMarginsF(13, 13, 10, 10), QPageLayout::Millimeter);
    // The whole table laid out at once gives the page count the part-by-part print must match.
    kit::Printing::paginate(whole);

    const QString pdf = m_fixture->home.filePath(QStringLiteral("long-rows.pdf"));
    printAllTo(pdf);
    QCOMPARE(test::pdfPageCount(pdf), whole.pageCount());
    const QString text = test::pdfText(pdf);
    const QMap<int, int> counts = questionCounts(text);
    QCOMPARE(counts.size(), pairs);
    for (auto it = counts.begin(); it != counts.end(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(QString::number(it.key())));
    // Each line exactly once: a line printed twice at a part end, or dropped there, fails here.
    for (int n = 90; n <= 99; n += 3)
        for (int line = 1; line <= 70; ++line)
            QVERIFY2(text.count(QStringLiteral("Pair %1 line %2\n").arg(n).arg(line)) == 1,
                     qPrintable(QStringLiteral("%1/%2").arg(n).arg(line)));
}

void TestPrintTables::progressCountsThePages()
{
    openDeck(writeDeck(400), false);
    QStringList labels;
    QList<int> values;
    int maximum = 0;
    // Records every progress step; returning true lets the job go on. The previous observer is put
    // back after the print.
    const auto previous = kit::Progress::setObserver([&](const kit::Progress::Step& step) {
        labels << step.label;
        values << step.value;
        maximum = step.maximum;
        return true;
    });
    const QString pdf = m_fixture->home.filePath(QStringLiteral("progress.pdf"));
    printAllTo(pdf);
    kit::Progress::setObserver(previous);
    const int pages = test::pdfPageCount(pdf);
    QVERIFY(pages > 10);
    QVERIFY(labels.size() > 1);
    // The last step names the real page count twice; the first gives only an estimate with "of
    // about".
    QCOMPARE(labels.last(), QStringLiteral("Printing page %1 of %1").arg(pages));
    QVERIFY2(labels.first().contains(QStringLiteral(" of about ")), qPrintable(labels.first()));
    // Progress runs over the 400 pairs, never goes backwards, and ends at 400.
    QCOMPARE(maximum, 400);
    QCOMPARE(values.last(), 400);
    QVERIFY(std::is_sorted(values.begin(), values.end()));
}

// Cancel in the progress window: the job ends quietly, a PDF file is not written and one that
// was there stays as it was. A program that begins to end (a logout) cancels the job the same way.
void TestPrintTables::cancelledPrintLeavesNoNewFile_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<int>("cancelAt"); // the progress step whose Cancel is pressed
    QTest::addColumn<bool>("ending");  // instead of Cancel, the program begins to end at that step
    QTest::newRow("new file, first step") << false << 1 << false;
    QTest::newRow("old file kept, later step") << true << 3 << false;
    // 500 rows are composed in six parts: the last step comes after every page is painted.
    QTest::newRow("old file kept, last step") << true << 6 << false;
    QTest::newRow("program ending, new file") << false << 2 << true;
    QTest::newRow("program ending, old file kept") << true << 3 << true;
}

void TestPrintTables::cancelledPrintLeavesNoNewFile()
{
    QFETCH(bool, oldFile);
    QFETCH(int, cancelAt);
    QFETCH(bool, ending);
    openDeck(writeDeck(500), true);
    const QString pdf = m_fixture->home.filePath(QStringLiteral("cancelled.pdf"));
    if (oldFile)
        test::writeFile(pdf, "old");
    int steps = 0;
    // Counts steps; at step cancelAt it returns false to press Cancel or, when ending, begins the
    // program's end and lets the step go on.
    const auto previous = kit::Progress::setObserver([&steps, cancelAt, ending](const kit::Progress::Step&) {
        if (++steps < cancelAt)
            return true;
        if (!ending)
            return false;
        kit::Ending::begin();
        return true;
    });
    kit::DialogScript script;
    script.modal(dialogCaption(), choose(prAll, "BBOK"));
    script.text(PdfCaption, pdf);
    m_fixture->windows->main->PrintTablesClick();
    kit::Progress::setObserver(previous);
    // Reset before the checks so the end begun here does not reach later tests.
    kit::Ending::resetForTests();
    QVERIFY2(script.done(), qPrintable(script.why())); // no error message
    // No progress step came after the one that cancelled.
    QCOMPARE(steps, cancelAt);
    // An old file stays with its bytes; a new one is never created.
    QCOMPARE(QFile::exists(pdf), oldFile);
    if (oldFile)
        QCOMPARE(test::readFile(pdf), QByteArray("old"));
    QVERIFY(m_fixture->windows->main->isVisible());
    QVERIFY(m_fixture->windows->question->isVisible());
    QCOMPARE(PrintConfirmed + PreviewShowing + PrintFromPreview, 0);
    QVERIFY(!JumpInProgress);
}

// One check for the size both dialogs force: a whole number of points from 1 to 400, anything
// else leaves the kept size.
void TestPrintTables::forcedFontSizeCheckedAlikeInBothDialogs_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::newRow("a size") << "9" << 9;
    QTest::newRow("the largest") << "400" << 400;
    QTest::newRow("blanks around") << " 14 " << 14;
    QTest::newRow("too large") << "401" << 11;
    QTest::newRow("huge") << "30000" << 11;
    QTest::newRow("zero") << "0" << 11;
    QTest::newRow("negative") << "-3" << 11;
    QTest::newRow("not a number") << "twelve" << 11;
    QTest::newRow("empty") << "" << 11;
}

void TestPrintTables::forcedFontSizeCheckedAlikeInBothDialogs()
{
    QFETCH(QString, typed);
    QFETCH(int, expected);
    openDeck(writeDeck(3), false);
    // Each dialog starts from a kept size of 11, so a rejected entry leaves 11.
    QPTFontSize = 11;
    TFQMPrintTables tables;
    // FormShow loads the kept choices before the field is typed into.
    tables.FormShow();
    tables.EQPFont->setText(typed);
    tables.AnyOptionOKClick(false);
    QCOMPARE(QPTFontSize, expected);

    QPTFontSize = 11;
    TFQMPrintCards cards;
    cards.FormShow();
    cards.EQPFont->setText(typed);
    cards.AnyOptionOKClick(false);
    QCOMPARE(QPTFontSize, expected);
}

void TestPrintTables::printDialogsOpenCentred_data()
{
    QTest::addColumn<bool>("cards");
    QTest::newRow("Print Tables") << false;
    QTest::newRow("Print Cards") << true;
}

void TestPrintTables::printDialogsOpenCentred()
{
    QFETCH(bool, cards);
    openDeck(writeDeck(3), false);
    // The unique_ptr deletes the dialog when the test ends, although the main window is its
    // parent.
    std::unique_ptr<QDialog> dialog;
    if (cards) {
        auto* form = new TFQMPrintCards(m_fixture->windows->main.get());
        dialog.reset(form);
        form->FormShow();
    } else {
        auto* form = new TFQMPrintTables(m_fixture->windows->main.get());
        dialog.reset(form);
        form->FormShow();
    }
    dialog->show();
    const QRect available = kit::AvailableArea(dialog.get());
    // QTRY waits for the frame to be placed; the centres may differ by at most 4 pixels, both
    // directions summed.
    QTRY_VERIFY2((dialog->frameGeometry().center() - available.center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(dialog->frameGeometry().x())
                                .arg(dialog->frameGeometry().y())
                                .arg(dialog->frameGeometry().width())
                                .arg(dialog->frameGeometry().height())));
}

QString TestPrintTables::writeMixedDeck(int pairs)
{
    static const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf",
                                  "hotel", "india", "juliet", "kilo", "lima", "mike", "november",
                                  "oscar", "papa", "quebec", "romeo", "sierra", "tango"};
    // A fixed seed, so every run writes the same deck.
    quint32 seed = 7;
    const auto phrase = [&seed](int k) {
        QString out;
        for (int i = 0; i < k; ++i) {
            // A linear congruential step; the bits from 16 up, taken modulo 20, pick one of the 20
            // words.
            seed = seed * 1103515245u + 12345u;
            out += (i ? QStringLiteral(" ") : QString()) + QLatin1String(words[(seed >> 16) % 20]);
        }
        return out;
    };
    QString text = QStringLiteral("[Quizmark]\r\n");
    for (int i = 1; i <= pairs; ++i) {
        const QString q = QStringLiteral("Question %1: %2?").arg(i).arg(phrase(12));
        const QString a = QStringLiteral("Answer %1: %2.").arg(i).arg(phrase(8));
        // i % 4 picks the pair's kind: pair 4 takes case 0, pair 5 case 1, pair 6 case 2 and pair
        // 7 the two-line question.
        switch (i % 4) {
        case 0:
            // Every case keeps the "Question i:" and "Answer i:" texts, so everyRowStartsOnOnePage
            // can find each side.
            text += QStringLiteral("Q%1=<NAM>Cat%2<HC1>%3%%4\r\nA%1=%5\r\n").arg(i).arg(i % 20).arg(phrase(4), q, a);
            break;
        case 1:
            text += QStringLiteral("Q%1=<MC1>%2<MC2>%3<MC3>%4%%5\r\nA%1=<FIB>2%%6\r\n")
                        .arg(i)
                        .arg(phrase(2), phrase(2), phrase(2), q, a);
            break;
        case 2:
            text += QStringLiteral("Q%1=<FIB>%%2\r\nA%1=<MC1>%3<MC2>%4%%5\r\n").arg(i).arg(q, phrase(1), phrase(1), a);
            break;
        default:
            text += QStringLiteral("Q%1=%2^%3\r\nA%1=%4\r\n").arg(i).arg(q, phrase(6), a);
        }
    }
    const QString path = m_fixture->home.filePath(QStringLiteral("mixed.qzs"));
    test::writeFile(path, text.toUtf8());
    return path;
}

void TestPrintTables::everyRowStartsOnOnePage_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("margin");     // left and top, tenths of an inch
    QTest::addColumn<int>("bottomMm");   // as the printer setup keeps it
    QTest::addColumn<int>("forced");     // points every text is forced to; 0: the deck's own sizes
    QTest::addColumn<bool>("landscape");
    QTest::newRow("questions and answers") << int(psTableQA) << 5 << 10 << 0 << false;
    QTest::newRow("40 mm at the foot") << int(psTableQA) << 5 << 40 << 0 << false;
    QTest::newRow("no margin, 25 mm at the foot") << int(psTableQA) << 0 << 25 << 0 << false;
    QTest::newRow("wide margin, forced to 9") << int(psTableQA) << 15 << 33 << 9 << false;
    QTest::newRow("forced to 14") << int(psTableQA) << 5 << 40 << 14 << false;
    QTest::newRow("landscape, forced to 11") << int(psTableQA) << 10 << 17 << 11 << true;
    QTest::newRow("questions only") << int(psTableQ) << 5 << 40 << 0 << false;
    QTest::newRow("answers only, forced to 16") << int(psTableA) << 5 << 21 << 16 << false;
}

// A row begins on the page where its number, its question and its answer all begin: none of them
// is left at the foot of the page before with the rest of the row on the next.
void TestPrintTables::everyRowStartsOnOnePage()
{
    QFETCH(int, style);
    QFETCH(int, margin);
    QFETCH(int, bottomMm);
    QFETCH(int, forced);
    QFETCH(bool, landscape);
    const int pairs = 240;
    openDeck(writeMixedDeck(pairs), false);
    // Fonts are forced only when a size is given; 0 means the deck's own sizes.
    OriginalFontSize = forced > 0 ? 1 : 0;
    QPTFontSize = forced;
    const QString pdf = m_fixture->home.filePath(QStringLiteral("rows.pdf"));
    {
        // Printed straight through PaintPairTable to a high-resolution A4 PDF, without the
        // dialogs; the block ends the printer before the file is read.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        PairTablePrint print;
        print.pairs = PrintPairOrder(false);
        print.style = style;
        print.base = m_fixture->windows->main->RVStyleQ;
        print.landscape = landscape;
        // Only left and top come from the tenths of an inch; the right margin is 10 mm and the
        // bottom as the setup keeps it.
        const double mm = TableMarginMm(margin);
        print.marginsMm = QMarginsF(mm, mm, 10, bottomMm);
        QVERIFY(PaintPairTable(printer, print));
    }
    const int pages = test::pdfPageCount(pdf);
    QVERIFY(pages >= 4);
    // The page each row's number, question ("Question n:") and answer ("Answer n:") start on.
    const bool question = style != psTableA;
    // At least four pages follow, so many rows meet a page break.
    const bool answer = style != psTableQ;
    QMap<int, QList<int>> numberOn, questionOn, answerOn;
    static const QRegularExpression side(QStringLiteral("^(\\d+):$"));
    for (int page = 1; page <= pages; ++page) {
        const QList<test::PdfWord> words = test::pdfWords(pdf, page);
        // The columns begin where their headings do.
        double secondColumn = -1, thirdColumn = 1e9;
        // Row numbers lie left of the second column and question sides left of the third. With
        // only one side shown, thirdColumn stays at 1e9 and every side word goes to that side's
        // map.
        for (const test::PdfWord& w : words) {
            if (w.text == (question ? QStringLiteral("Question") : QStringLiteral("Answer")) && secondColumn < 0)
                secondColumn = w.xMin;
            if (question && answer && w.text == QStringLiteral("Answer") && thirdColumn == 1e9)
                thirdColumn = w.xMin;
        }
        QVERIFY2(secondColumn > 0, qPrintable(QStringLiteral("no heading on page %1").arg(page)));
        for (qsizetype i = 0; i < words.size(); ++i) {
            const test::PdfWord& w = words[i];
            bool isNumber = false;
            const int n = w.text.toInt(&isNumber);
            // The 2 point slack keeps a word starting right at a column edge in that column;
            // numbers inside the texts lie further right and are not row numbers.
            if (isNumber && w.xMin < secondColumn - 2) {
                numberOn[n] << page;
                continue;
            }
            // Side words are the "n:" of "Question n:" or "Answer n:".
            const QRegularExpressionMatch m = side.match(w.text);
            if (!m.hasMatch())
                continue;
            const int k = m.captured(1).toInt();
            (question && w.xMin < thirdColumn - 2 ? questionOn : answerOn)[k] << page;
        }
    }
    // Every pair's row number must be found, and only once.
    QCOMPARE(numberOn.size(), pairs);
    for (int n = 1; n <= pairs; ++n) {
        const QString where = QStringLiteral("pair %1").arg(n);
        QVERIFY2(numberOn.value(n).size() == 1, qPrintable(where));
        const int page = numberOn.value(n).first();
        // The question and answer must each start on exactly the page of the row number.
        if (question)
            QVERIFY2(questionOn.value(n) == QList<int>{page},
                     qPrintable(where + QStringLiteral(": number on page %1, question on %2").arg(page).arg(questionOn.value(n).value(0))));
        if (answer)
            QVERIFY2(answerOn.value(n) == QList<int>{page},
                     qPrintable(where + QStringLiteral(": number on page %1, answer on %2").arg(page).arg(answerOn.value(n).value(0))));
    }
}

// The preview shows every rule of the table that the printed page has, however small it shows the
// page: rules thinner than a screen pixel are not lost between the pixels.
void TestPrintTables::previewShowsEveryGridLine()
{
    openDeck(writeDeck(150), false);
    QImage shown;
    kit::DialogScript script;
    script.modal(dialogCaption(), choose(prAll, "BBPrintPreview"));
    script.modal(WarningCaption, [](QDialog*) { return int(QDialog::Accepted); });
    script.modal(PreviewCaption, [&shown](QDialog* form) {
        auto* preview = qobject_cast<TFPrintPreview*>(form);
        preview->show();
        // The image is grabbed only once the preview is exposed; fitInView first shrinks the whole
        // page into the view.
        if (QTest::qWaitForWindowExposed(preview)) {
            preview->RVPrintPreview1->fitInView();
            shown = preview->RVPrintPreview1->grab().toImage();
        }
        preview->SBClose->click();
        return preview->result();
    });
    script.modal(dialogCaption(), [](QDialog* form) {
        qobject_cast<TFQMPrintTables*>(form)->BBCancel->click();
        return form->result();
    });
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!shown.isNull());
    const QString pdf = m_fixture->home.filePath(QStringLiteral("grid.pdf"));
    printAllTo(pdf);
    // Page 1 is rendered to an image and its table rules found, as for the preview grab.
    const QList<int> printed = test::tableRules(test::pdfPageImage(pdf, 1, 100, m_fixture->home.path()));
    const QList<int> previewed = test::tableRules(shown);
    QVERIFY2(printed.size() > 20, qPrintable(QString::number(printed.size())));
    // The page is shown at about a third of its printed size here: the rules still stand apart.
    QVERIFY2(previewed.size() == printed.size(),
             qPrintable(QStringLiteral("%1 rules shown, %2 printed").arg(previewed.size()).arg(printed.size())));
    // In the same places, at the preview's scale.
    const double scale = double(previewed.last() - previewed.first()) / (printed.last() - printed.first());
    // The scale comes from the span between the first and last rules; rules printed at 100 and
    // 1100 and shown at 30 and 330 give 0.3, so a rule printed at 600 must show within 2 pixels of
    // 180.
    for (qsizetype i = 0; i < printed.size(); ++i)
        QVERIFY2(std::abs(previewed.first() + (printed[i] - printed.first()) * scale - previewed[i]) <= 2,
                 qPrintable(QStringLiteral("rule %1 shown at %2").arg(i).arg(previewed[i])));
}

void TestPrintTables::dialogShowsTheOrientationChosenInTheSetup_data()
{
    QTest::addColumn<bool>("fromDialog");  // the dialog's "&Setup", else the menu's "&Printer Setup..."
    QTest::addColumn<int>("before");       // the table orientation before: 0 portrait, 1 landscape
    QTest::addColumn<int>("chosen");       // chosen in the page setup
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("landscape from the menu") << false << 0 << 1 << true;
    QTest::newRow("portrait from the menu") << false << 1 << 0 << true;
    QTest::newRow("landscape from the dialog") << true << 0 << 1 << true;
    QTest::newRow("portrait from the dialog") << true << 1 << 0 << true;
    QTest::newRow("cancelled from the menu") << false << 0 << 1 << false;
    QTest::newRow("cancelled from the dialog") << true << 1 << 0 << false;
}

// The orientation a user chooses in the printer setup is the one the table dialog shows next and
// the table prints in; the setup starts from the orientation the table would print in.
void TestPrintTables::dialogShowsTheOrientationChosenInTheSetup()
{
    QFETCH(bool, fromDialog);
    QFETCH(int, before);
    QFETCH(int, chosen);
    QFETCH(bool, confirmed);
    openDeck(writeDeck(30), false);
    PrintOrient = before;
    int setupShowed = -1;
    int dialogShowed = -1;
    kit::DialogScript script;
    // Queues the two setup dialogs; the page setup records the orientation it opened with, sets
    // the chosen one and accepts only when confirmed.
    const auto setup = [&] {
        script.modal(QStringLiteral("Printer Setup"), [](QDialog*) { return int(QDialog::Accepted); });
        script.modal(QStringLiteral("Page Setup"), [&setupShowed, chosen, confirmed](QDialog* form) {
            auto* page = qobject_cast<QPageSetupDialog*>(form);
            setupShowed = page->printer()->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
            page->printer()->setPageOrientation(chosen == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
            return confirmed ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    };
    // From the menu, the setup comes before the table dialog; from the dialog, its Setup button
    // opens it inside the dialog's step, so the setup steps are queued after that step.
    if (!fromDialog) {
        setup();
        m_fixture->windows->main->PrinterSetup1->trigger();
    }
    script.modal(dialogCaption(), [&dialogShowed, fromDialog](QDialog* form) {
        auto* dialog = qobject_cast<TFQMPrintTables*>(form);
        if (fromDialog)
            dialog->BBPrintSetup->click();
        // Read after any setup, so it is the orientation the dialog shows on return.
        dialogShowed = dialog->RGOrient->itemIndex();
        dialog->RGPrintRange->setItemIndex(prAll);
        dialog->BBOK->click();
        return dialog->result();
    });
    if (fromDialog)
        setup();
    const QString pdf = m_fixture->home.filePath(QStringLiteral("oriented.pdf"));
    script.text(PdfCaption, pdf);
    m_fixture->windows->main->PrintTablesClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // A cancelled setup keeps the orientation from before.
    const int expected = confirmed ? chosen : before;
    QCOMPARE(setupShowed, before);
    QCOMPARE(dialogShowed, expected);
    QCOMPARE(PrintOrient, expected);
    const QStringList size = test::pdfPageSize(pdf).split(QLatin1Char(' '));
    QVERIFY(size.size() >= 3);
    // The first and third fields of the reported page size are compared: the first is larger
    // exactly when the table printed landscape.
    QCOMPARE(size[0].toDouble() > size[2].toDouble(), expected == 1);
}

QM_TEST_MAIN(TestPrintTables)
#include "tst_PrintTables.moc"
