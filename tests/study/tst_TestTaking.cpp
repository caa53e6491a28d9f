/*
 * Checks the test-taking logic without the question window: moving between questions, the one-pass
 * rules, the test panel, stored answers, and closing the test with its result file. init builds a
 * ten-pair deck in memory with its answer records, program settings under a temporary folder and a
 * fixed clock, and opens it as a test for a student whose ID is typed in lower case. Navigation
 * calls such as TestSkip, TestNextUnanswered, TestBack and TestForward return a TestStep and
 * change CurrentPairNo, PairPassState and the marks, which the tests then read. TestCloseQuery
 * takes a callback saying whether time is up, and the DialogScript fixes the order of its dialogs.
 * AtomicFile's failure hook makes writes fail so the retry and discard paths run.
 */
#include "core/DeckDocument.h"
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/TestAnswers.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Paths.h"
#include "study/Selection.h"
#include "study/TestPanel.h"
#include "study/TestTaking.h"
#include "tests/TestMain.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <memory>

using namespace qm;
using namespace Qt::StringLiterals;
using kit::DialogScript;
using kit::MsgResult;
using kit::RichContent;

namespace {

// These captions are the ones TestCloseQuery can show: the end-of-test question, the not-saved
// notice, the folder picker and the discard question; DialogScript matches its answers to them.
const QString kEndQuestion = QStringLiteral("Warning");
const QString kNotSaved = QStringLiteral("Test Results Not Saved");
const QString kPickFolder = QStringLiteral("Choose A Folder For Your Test Results");
const QString kDiscard = QStringLiteral("Discard Test Results");

// Sets pair n's mark and gives it the answer text "x", filling a record the way a taken answer
// would without the window.
void answer(int n, int mark)
{
    TestAnswers[static_cast<size_t>(n)].Mark = mark;
    *TestAnswers[static_cast<size_t>(n)].GivenAnswerData = RichContent::fromPlainText(QStringLiteral("x"));
}

} // namespace

class TestTestTaking : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void skipThenNextUnansweredFindsIt();
    void answerAfterNextUnansweredMovesOn();
    void nextUnansweredWraps_data();
    void nextUnansweredWraps();
    void backFromFirstGoesToLast();
    void forwardFromLastStartsNewPass();
    void onePassEndsOnLastAnswerOrSkip();
    void onePassPanelDisablesMoves();
    void panelShowsStoredAnswerAndAllAnsweredOnce();
    void revisitedBlanksHoldTheLastAnswer();
    void storedChoicesMapToDisplaySlots_data();
    void storedChoicesMapToDisplaySlots();
    void closeAsksAndWritesOnce();
    void closeNoKeepsTheTestRunning();
    void timeOutDuringTheQuestionWritesOnce();
    void failedWriteOffersAnotherFolder();
    void failedWriteKeepsTheTestUntilGivenUp();
    void resultFileOfAnIdInAnotherCase();
    void captionAndTimeUp();
    void endTestClosesTheWindowThenTells();
    void shownQuestionIsRecorded();

private:
    // The result file is named by the student ID in capitals and sits in the temporary folder next
    // to the deck settings.
    QString resultFile() const { return m_dir->filePath(QStringLiteral("GMS11212.QZR")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTestTaking::init()
{
    ResetProgramState();
    m_dir = std::make_unique<QTemporaryDir>();
    // Program settings live in a folder inside the temporary directory, and ResetSettingsCache
    // makes the next read use this path.
    AppDataDir = m_dir->filePath(QStringLiteral("app"));
    QDir().mkpath(AppDataDir);
    ProgramSettingsPath = AppDataDir + QStringLiteral("/QUIZMARK.INI");
    ResetSettingsCache();
    kit::Clock::setForTests(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    // Ten pairs with no deck file: the pair arrays, the answer table and the records are built
    // directly.
    PairCount = 10;
    AllocatePairArrays(PairCount);
    ClearDeckDocuments();
    TestAnswerTable = WorkDocument.appendTable(PairCount + 1, 9);
    CreateTestAnswers();
    FileKind = fkTest;
    // The deck counts as an open test from the start, so TestCloseQuery treats it as a test to end
    // and write.
    DeckOpen = true;
    DeckSettingsPath = m_dir->filePath(QStringLiteral("QUIZ.QZD"));
    StudentID = QStringLiteral("gms11212");
    StudentName = QStringLiteral("Smith, George");
    CurrentPairNo = 1;
}

void TestTestTaking::cleanup()
{
    // The write-failure hook and the fixed clock are cleared first, so neither reaches the next
    // test.
    kit::AtomicFile::setFailureForTests({});
    kit::Clock::setForTests(QDateTime());
    FreeTestAnswers();
    ClearDeckDocuments();
    FreePairArrays();
    m_dir.reset();
}

void TestTestTaking::skipThenNextUnansweredFindsIt()
{
    // All ten pairs are answered. Skipping pair 5 clears its mark and answer, so a search from 8
    // wraps round and finds 5, the only unanswered pair.
    for (int n = 1; n <= PairCount; ++n)
        answer(n, tmRight);
    CurrentPairNo = 5;
    QCOMPARE(TestSkip(), TestStep::NextQuestion);
    QCOMPARE(TestAnswers[5].Mark, int(tmUnanswered));
    QVERIFY(TestAnswers[5].GivenAnswerData->isEmpty());
    CurrentPairNo = 8;
    QCOMPARE(TestNextUnanswered(), TestStep::ShowAgain);
    QCOMPARE(CurrentPairNo, 5);
    // The count of unanswered pairs must agree, at 1.
    QCOMPARE(UnansweredCount(), 1);
}

// The question reached by "Next Unanswered" counts as asked in this pass: answering it goes on
// to another question instead of choosing the same one again.
void TestTestTaking::answerAfterNextUnansweredMovesOn()
{
    // These selection settings make SelectNextPair take pairs in number order here, starting at 1
    // from a current pair of 0.
    QAMode = qaEqual;
    Numerical = 1;
    OnePass = 1;
    QOnly = 1;
    CurrentPairNo = 0;
    SelectNextPair();
    QCOMPARE(CurrentPairNo, 1);
    answer(1, tmRight);
    // With pairs 1 and 3 to 5 answered, the next unanswered pair after 1 is 2.
    for (int n = 3; n <= 5; ++n)
        answer(n, tmRight);
    QCOMPARE(TestNextUnanswered(), TestStep::ShowAgain);
    QCOMPARE(CurrentPairNo, 2);
    answer(2, tmRight);
    QCOMPARE(TestAfterAnswer(), TestStep::NextQuestion);
    SelectNextPair();
    QCOMPARE(CurrentPairNo, 3);

    // From 3, with 1 to 5 answered, the next unanswered pair is 6. Once 6 is answered, selection
    // must leave it, and 6 stays marked as asked.
    QCOMPARE(TestNextUnanswered(), TestStep::ShowAgain);
    QCOMPARE(CurrentPairNo, 6);
    answer(6, tmRight);
    SelectNextPair();
    QVERIFY(CurrentPairNo != 6);
    QCOMPARE(PairPassState[6], int(psAsked));
}

void TestTestTaking::nextUnansweredWraps_data()
{
    QTest::addColumn<QList<int>>("unanswered");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The search starts after the current pair and wraps past 10 to 1. From 10, pair 10 itself is
    // found only after 1 to 9 are passed. When no other pair is unanswered, the current one stays.
    QTest::newRow("forward") << QList<int>{3, 7} << 4 << 7;
    QTest::newRow("wraps to the start") << QList<int>{3} << 9 << 3;
    QTest::newRow("from the last the search starts at 1") << QList<int>{10} << 10 << 10;
    QTest::newRow("only the current one") << QList<int>{4} << 4 << 4;
    QTest::newRow("none") << QList<int>{} << 6 << 6;
}

void TestTestTaking::nextUnansweredWraps()
{
    QFETCH(QList<int>, unanswered);
    QFETCH(int, from);
    QFETCH(int, to);
    for (int n = 1; n <= PairCount; ++n)
        answer(n, unanswered.contains(n) ? tmUnanswered : tmWrong);
    CurrentPairNo = from;
    // Stay is returned when the search ends where it began, ShowAgain when it moved to another
    // pair.
    QCOMPARE(TestNextUnanswered(), from == to ? TestStep::Stay : TestStep::ShowAgain);
    QCOMPARE(CurrentPairNo, to);
}

void TestTestTaking::backFromFirstGoesToLast()
{
    // Pair 3's pass state is set to check that moving back leaves pass marks alone. Back from pair
    // 1 wraps to 10, and back again gives 9.
    PairPassState[3] = 1;
    CurrentPairNo = 1;
    QCOMPARE(TestBack(), TestStep::ShowAgain);
    QCOMPARE(CurrentPairNo, 10);
    TestBack();
    QCOMPARE(CurrentPairNo, 9);
    QCOMPARE(PairPassState[3], 1);
}

void TestTestTaking::forwardFromLastStartsNewPass()
{
    // With every pair asked, forward from 10 wraps to 1 and starts a new pass. Every mark is
    // cleared except pair 1's, which is set as it is shown; the next forward marks pair 2.
    for (int n = 1; n <= PairCount; ++n)
        PairPassState[static_cast<size_t>(n)] = 1;
    CurrentPairNo = 10;
    QCOMPARE(TestForward(), TestStep::ShowAgain);
    QCOMPARE(CurrentPairNo, 1);
    QCOMPARE(PairPassState[1], 1);
    for (int n = 2; n <= PairCount; ++n)
        QCOMPARE(PairPassState[static_cast<size_t>(n)], 0);
    TestForward();
    QCOMPARE(CurrentPairNo, 2);
    QCOMPARE(PairPassState[2], 1);
}

void TestTestTaking::onePassEndsOnLastAnswerOrSkip()
{
    // In a one-pass test, answering or skipping before the last question moves on, while on
    // question 10 both end the test.
    OnePassTest = 1;
    CurrentPairNo = 9;
    QCOMPARE(TestAfterAnswer(), TestStep::NextQuestion);
    QCOMPARE(TestSkip(), TestStep::NextQuestion);
    CurrentPairNo = 10;
    QCOMPARE(TestAfterAnswer(), TestStep::EndTest);
    QCOMPARE(TestSkip(), TestStep::EndTest);
    // The window's close then writes without the end-of-test question, and says where.
    DialogScript script;
    script.answer(TestResultsSavedCaption);
    QVERIFY(TestCloseQuery([] { return false; }));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(QFileInfo::exists(resultFile()));
    // The saved message names the result file with native separators.
    QVERIFY(script.lastText(TestResultsSavedCaption).contains(QDir::toNativeSeparators(resultFile())));
    QVERIFY(TestResultsWritten);
}

void TestTestTaking::onePassPanelDisablesMoves()
{
    OnePassTest = 1;
    QWidget window;
    // The panel's parent is window, which deletes it at the end of the scope.
    auto* panel = new TestPanel(&window);
    CurrentPairNo = 2;
    // In a one-pass test only Skip is enabled, and the one-pass warning is shown while the answer
    // box and timer are hidden.
    panel->ShowForCurrentQuestion(false);
    QVERIFY(!panel->BBBack->isEnabled());
    QVERIFY(!panel->BBForward->isEnabled());
    QVERIFY(!panel->BBNextUnanswered->isEnabled());
    QVERIFY(panel->BBSkip->isEnabled());
    QVERIFY(panel->MOnePassWarning->isVisibleTo(&window));
    QVERIFY(!panel->MAnswer->isVisibleTo(&window));
    QVERIFY(!panel->PTimer->isVisibleTo(&window));

    OnePassTest = 0;
    // With OnePassTest off, all moves are enabled, the warning goes and the timer is shown.
    panel->ShowForCurrentQuestion(true);
    QVERIFY(panel->BBBack->isEnabled() && panel->BBForward->isEnabled() && panel->BBNextUnanswered->isEnabled());
    QVERIFY(!panel->MOnePassWarning->isVisibleTo(&window));
    QVERIFY(panel->PTimer->isVisibleTo(&window));
}

void TestTestTaking::panelShowsStoredAnswerAndAllAnsweredOnce()
{
    QWidget window;
    auto* panel = new TestPanel(&window);
    // Pairs 1 to 9 are answered and 10 is left open, so the panel shows one pair left out of 10.
    for (int n = 1; n < PairCount; ++n)
        answer(n, tmRight);
    CurrentPairNo = 3;
    *TestAnswers[3].GivenAnswerData = RichContent::fromPlainText(QStringLiteral("Number 2"));
    panel->ShowForCurrentQuestion(false);
    QCOMPARE(panel->PQTest->text(), QStringLiteral("3"));
    QCOMPARE(panel->LMaxNum->text(), QStringLiteral("Of 10"));
    QCOMPARE(panel->PLeftTest->text(), QStringLiteral("1"));
    QCOMPARE(panel->MAnswer->toPlainText(), QStringLiteral("Number 2"));
    QCOMPARE(panel->PQTest->palette().color(QPalette::Window), TestPanel::AnsweredColour());
    // At size 8, however large the deck's text style: each run carries its style's own size.
    WorkDocument.styles.textStyles[0].pointSize = 20;
    panel->ShowForCurrentQuestion(false);
    for (QTextBlock block = panel->MAnswer->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat().font().pointSizeF(), 8.0);

    // The unanswered pair 10 shows an empty answer box and the unanswered colour.
    CurrentPairNo = 10;
    panel->ShowForCurrentQuestion(false);
    QVERIFY(panel->MAnswer->toPlainText().isEmpty());
    QCOMPARE(panel->PQTest->palette().color(QPalette::Window), TestPanel::UnansweredColour());

    // Answering the last open pair makes the panel announce that all are answered. Two refreshes
    // meet one scripted message, so the message must come only once, and Next Unanswered is
    // disabled.
    answer(10, tmWrong);
    DialogScript script;
    script.answer(QCoreApplication::applicationName());
    panel->ShowForCurrentQuestion(false);
    panel->ShowForCurrentQuestion(false);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(QCoreApplication::applicationName()), AllAnsweredText);
    QVERIFY(!panel->BBNextUnanswered->isEnabled());
}

void TestTestTaking::revisitedBlanksHoldTheLastAnswer()
{
    CurrentPairNo = 4;
    const RichContent red = RichContent::fromPlainText(QStringLiteral("red"));
    const RichContent blue = RichContent::fromPlainText(QStringLiteral("blue"));
    const RichContent empty;
    // Slot 0 is unused; only slots 1 and 2 hold blank entries here.
    std::array<const RichContent*, 7> first{nullptr, &red, &blue, nullptr, nullptr, nullptr, nullptr};
    StoreTestAnswer(RichContent::fromPlainText(QStringLiteral("1. red\n2. blue")), &first);
    QCOMPARE(TestAnswers[4].BlankData[2]->plainText(), QStringLiteral("blue"));
    std::array<const RichContent*, 7> second{nullptr, &blue, &empty, nullptr, nullptr, nullptr, nullptr};
    // The second answer gives blue for blank 1 and empty content for blank 2.
    StoreTestAnswer(RichContent::fromPlainText(QStringLiteral("1. blue\n2. No Entry")), &second);
    QCOMPARE(TestAnswers[4].BlankData[1]->plainText(), QStringLiteral("blue"));
    // Box 2 was left empty this time: showing the question again must not bring back "blue".
    QVERIFY(TestAnswers[4].BlankData[2]->isEmpty());
    QCOMPARE(TestAnswers[4].GivenAnswerData->plainText(), QStringLiteral("1. blue\n2. No Entry"));
}

void TestTestTaking::storedChoicesMapToDisplaySlots_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<int>>("order");  // displaySlot[1..6]
    QTest::addColumn<QList<int>>("chosen");
    // An empty order leaves every slot 0, and the stored choices 1 and 3 come out as 1 and 3. With
    // shuffled, they come out as slots 2 and 4, while "All Of The Above" gives all four and "None
    // Of The Above" gives none.
    const QList<int> shuffled{4, 1, 2, 3, 0, 0};
    QTest::newRow("unshuffled") << "Number 1\n And Number 3" << QList<int>{} << QList<int>{1, 3};
    QTest::newRow("shuffled") << "Number 1\n And Number 3" << shuffled << QList<int>{2, 4};
    QTest::newRow("all") << "All Of The Above" << shuffled << QList<int>{1, 2, 3, 4};
    QTest::newRow("none") << "None Of The Above" << shuffled << QList<int>{};
}

void TestTestTaking::storedChoicesMapToDisplaySlots()
{
    QFETCH(QString, stored);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, chosen);
    std::array<int, 7> displaySlot{};
    for (int k = 0; k < order.size(); ++k)
        displaySlot[static_cast<size_t>(k + 1)] = order[k];
    QCOMPARE(StoredChoiceSlots(stored, displaySlot, {1, 2, 3, 4}), chosen);
}

void TestTestTaking::closeAsksAndWritesOnce()
{
    DialogScript script;
    // Yes to ending, then the saved message. A second close query and a direct save after the file
    // is removed must not write it again.
    script.answer(kEndQuestion, MsgResult::Yes).answer(TestResultsSavedCaption);
    QVERIFY(TestCloseQuery([] { return false; }));
    QVERIFY(QFileInfo::exists(resultFile()));
    // Another way of ending the same test (the main window's close after the question window's)
    // writes nothing more.
    QVERIFY(QFile::remove(resultFile()));
    QVERIFY(TestCloseQuery([] { return true; }));
    QVERIFY(SaveTestResults());
    QVERIFY(!QFileInfo::exists(resultFile()));
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestTestTaking::closeNoKeepsTheTestRunning()
{
    DialogScript script;
    // No to ending keeps the test open: the query returns false, nothing is written and
    // TestResultsWritten stays false.
    script.answer(kEndQuestion, MsgResult::No);
    QVERIFY(!TestCloseQuery([] { return false; }));
    QVERIFY(!QFileInfo::exists(resultFile()));
    QVERIFY(!TestResultsWritten);
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestTestTaking::timeOutDuringTheQuestionWritesOnce()
{
    // The countdown's tick comes while the end-of-test question is open: it ends the test through
    // a nested close (which Qt does not deliver to a window already closing) and the student then
    // answers No. The time limit still ends the test, with one write.
    TimeLimitEnabled = 1;
    bool timeUp = false;
    int questions = 0;
    // A handler replaces the script because the answer to the time callback must change while the
    // question is open; the previous handler is restored afterwards.
    auto previous = kit::Dialogs::setHandler([&](const kit::DialogRequest& request, QDialog*) {
        kit::DialogAnswer reply;
        if (request.caption == kEndQuestion) {
            ++questions;
            timeUp = true;
            reply.result = MsgResult::No;
        } else if (request.caption == TestResultsSavedCaption) {
            reply.result = MsgResult::Ok;
        } else {
            reply.result = MsgResult::Cancel;
            QTest::qFail(qPrintable(QStringLiteral("unexpected dialog ") + request.caption), __FILE__, __LINE__);
        }
        return reply;
    });
    // The callback reads timeUp, which the handler set when the question was asked, so after the
    // No the time has run out and the close goes ahead.
    const bool closes = TestCloseQuery([&] { return timeUp; });
    kit::Dialogs::setHandler(previous);
    QVERIFY(closes);
    // The question is asked once and one file is written; removing it then shows that the
    // following close writes nothing.
    QCOMPARE(questions, 1);
    QVERIFY(QFileInfo::exists(resultFile()));
    QVERIFY(QFile::remove(resultFile()));
    QVERIFY(TestCloseQuery([&] { return timeUp; }));  // the close that follows writes no second time
    QVERIFY(!QFileInfo::exists(resultFile()));
}

void TestTestTaking::failedWriteOffersAnotherFolder()
{
    const QString other = m_dir->filePath(QStringLiteral("usb"));
    QDir().mkpath(other);
    const QString blocked = m_dir->path();
    // Writes fail only for files directly inside the temporary folder, so the usb subfolder can
    // take the file.
    kit::AtomicFile::setFailureForTests([blocked](const QString& path) {
        return QFileInfo(path).absolutePath() == QFileInfo(blocked).absoluteFilePath();
    });
    answer(2, tmRight);
    DialogScript script;
    // The expected order is: Yes to ending, Yes to saving elsewhere, the picker returning usb, and
    // then the saved message.
    script.answer(kEndQuestion, MsgResult::Yes)
        .answer(kNotSaved, MsgResult::Yes)
        .text(kPickFolder, other)
        .answer(TestResultsSavedCaption);
    QVERIFY(TestCloseQuery([] { return false; }));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!QFileInfo::exists(resultFile()));
    QVERIFY(QFileInfo::exists(other + QStringLiteral("/GMS11212.QZR")));
    // The student is told the folder they picked, not the one that failed.
    QVERIFY(script.lastText(TestResultsSavedCaption)
                .contains(QDir::toNativeSeparators(other + QStringLiteral("/GMS11212.QZR"))));
    QVERIFY(TestResultsWritten);
}

void TestTestTaking::failedWriteKeepsTheTestUntilGivenUp()
{
    // Every write fails, wherever it goes.
    kit::AtomicFile::setFailureForTests([](const QString&) { return true; });
    answer(2, tmRight);
    {
        // Picker cancelled, then "No" to giving up: the test stays open with its answers.
        DialogScript script;
        script.answer(kEndQuestion, MsgResult::Yes)
            .answer(kNotSaved, MsgResult::Yes)
            .text(kPickFolder, std::nullopt)
            .answer(kDiscard, MsgResult::No);
        QVERIFY(!TestCloseQuery([] { return false; }));
        QVERIFY2(script.done(), qPrintable(script.why()));
        QCOMPARE(TestAnswers[2].Mark, int(tmRight));
        QVERIFY(!TestResultsWritten);
    }
    {
        // The time is up: no question, but still no silent loss.
        DialogScript script;
        // With time up, the end question is not asked. No to saving elsewhere leads to the discard
        // question, and Yes there abandons the test and lets the close go ahead.
        script.answer(kNotSaved, MsgResult::No).answer(kDiscard, MsgResult::Yes);
        QVERIFY(TestCloseQuery([] { return true; }));
        QVERIFY2(script.done(), qPrintable(script.why()));
        QVERIFY(TestAbandoned);
    }
    DialogScript quiet;
    QVERIFY(TestCloseQuery([] { return true; }));  // given up once: nothing is asked again
    QVERIFY2(quiet.done(), qPrintable(quiet.why()));
}

void TestTestTaking::resultFileOfAnIdInAnotherCase()
{
    // The result file is named by the ID in capitals; a second run with the ID typed in lower
    // case replaces the member of the same archive rather than making a second file.
    DialogScript script;
    // The ID is typed in mixed case; both extension patterns are listed, so a lower-case file name
    // would also show.
    script.answer(kEndQuestion, MsgResult::Yes).answer(TestResultsSavedCaption);
    StudentID = QStringLiteral("GmS11212");
    QVERIFY(TestCloseQuery([] { return false; }));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.QZR"), QStringLiteral("*.qzr")}),
             QStringList{u"GMS11212.QZR"_s});
}

void TestTestTaking::captionAndTimeUp()
{
    // The caption is "Test - " followed by the deck's file name with the qzt extension.
    QCOMPARE(TestWindowCaption(QStringLiteral("/work/QM/1/History.qzs")), QStringLiteral("Test - History.qzt"));
    bool running = true;
    // The hook reports whether the countdown runs. Time has run out only when the limit is enabled
    // and the countdown has stopped.
    TestHooks.countdownRunning = [&] { return running; };
    TimeLimitEnabled = 1;
    QVERIFY(!TestTimeRanOut());
    running = false;
    QVERIFY(TestTimeRanOut());
    TimeLimitEnabled = 0;
    QVERIFY(!TestTimeRanOut());  // an untimed test never runs out, whatever the timer does
    // The hooks are reset so later tests use the default countdown check.
    TestHooks = TestHooksSet{};
}

void TestTestTaking::endTestClosesTheWindowThenTells()
{
    // A window whose close runs the test's close query, as the question window's does.
    class Window : public QWidget {
    protected:
        // Accepts the close only when TestFormCloseQuery agrees, ignoring it otherwise.
        void closeEvent(QCloseEvent* event) override { TestFormCloseQuery() ? event->accept() : event->ignore(); }
    } window;
    OnePassTest = 1;
    CurrentPairNo = PairCount;
    window.show();
    DialogScript script;
    script.answer(TestResultsSavedCaption).answer(QCoreApplication::applicationName());
    // Skipping the last pair of a one-pass test returns EndTest. ApplyTestStep closes the window,
    // whose close writes the results, and then shows the completion message, in the order the
    // script expects.
    ApplyTestStep(TestSkip(), &window);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(QCoreApplication::applicationName()), TestCompletedText);
    QVERIFY(!window.isVisible());
    QVERIFY(QFileInfo::exists(resultFile()));
}

void TestTestTaking::shownQuestionIsRecorded()
{
    CurrentPairNo = 2;
    // The second store replaces the first question text.
    StoreShownQuestion(RichContent::fromPlainText(QStringLiteral("Old question")), false);
    RichContent shown = RichContent::fromPlainText(QStringLiteral("What is 2 + 2?"));
    StoreShownQuestion(shown, false);
    shown.clear();  // the record holds a copy, not the window's cell
    QCOMPARE(TestAnswers[2].QuestionData->plainText(), QStringLiteral("What is 2 + 2?"));
    // Storing with true and empty content records NeverViewedText in place of a question.
    StoreShownQuestion(RichContent(), true);
    QCOMPARE(TestAnswers[2].QuestionData->plainText(), NeverViewedText);
}

QM_TEST_MAIN(TestTestTaking)
#include "tst_TestTaking.moc"
