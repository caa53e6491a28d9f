/*
 * Drives the real question window, TFQuestion, through a test that is either taken in one pass or
 * revisited. init writes a deck into a temporary folder that also serves as the home, config and
 * data folders, and fixes the clock. It also creates the window and publishes it as FQuestion. The
 * study hook for checking an answer is routed into TakeTestAnswer followed by ApplyTestStep of
 * TestAfterAnswer, so a click on an answer button stores the answer, grades it and moves on as the
 * test logic decides. Each test sets CurrentPairNo, shows the window, types or clicks, scripts the
 * dialogs it expects, and then checks TestAnswers, the panel widgets, DeckOpen and the result file
 * named by the student ID in capitals.
 */
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/TestAnswers.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "study/SelectionHooks.h"
#include "study/StudyHooks.h"
#include "study/TFQuestion.h"
#include "study/TestGrading.h"
#include "study/TestPanel.h"
#include "study/TestTaking.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QFileInfo>
#include <QLabel>
#include <QTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

using namespace qm;
using kit::MsgResult;

namespace {

// Pair 1 is multiple choice among three, pairs 2 to 5 are plain pairs, and pair 6 is a fill-in; as
// the last pair, pair 6 ends a one-pass test.
const QByteArray kTest = "[Quizmark]\r\nIntroAudio=\r\n"
                         "Q1=<MC1>one<MC2>two<MC3>three%Pick one and three\r\n"
                         "A1=<FIB>50%\r\n"
                         "Q2=Two?\r\nA2=2\r\nQ3=Three?\r\nA3=3\r\nQ4=Four?\r\nA4=4\r\nQ5=Five?\r\nA5=5\r\n"
                         "Q6=<FIB>%The capital of France is ____\r\n"
                         "A6=<MC1>Paris%Paris\r\n";

// True/false and yes/no questions between plain ones, for the keys of their buttons.
const QByteArray kChoiceKeys = "[Quizmark]\r\nIntroAudio=\r\n"
                               "Q1=<MC1>TrueFalse Pair%The sun is a star.\r\nA1=<FIB>A%True\r\n"
                               "Q2=<MC1>YesNo Pair%Is ice colder than steam?\r\nA2=<FIB>A%Yes\r\n"
                               "Q3=Three?\r\nA3=3\r\n"
                               "Q4=Four?\r\nA4=4\r\n";

} // namespace

/// Taking a one-pass test in the real question window.
class TestTestQuestionWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answersAreStoredGradedAndTheLastEndsTheTest();
    void revisitedFillInShowsTheStoredEntry();
    void revisitedChoicesAreChosenAgain();
    void otherDecksCloseUnlessPreviewing();
    void standardPairMovesOnUnmarked_data();
    void standardPairMovesOnUnmarked();
    void answerKeysAnswer_data();
    void answerKeysAnswer();

private:
    void loadTest(const QByteArray& deck);
    std::unique_ptr<QTemporaryDir> m_dir;
    // Owns the window while FQuestion points at it, so cleanup destroys the window and then clears
    // that pointer.
    std::unique_ptr<TFQuestion> m_question;
};

void TestTestQuestionWindow::init()
{
    ResetProgramState();
    m_dir = std::make_unique<QTemporaryDir>();
    // HOME and the XDG folders point into the temporary folder, so anything the window saves stays
    // inside it and is removed with it.
    qputenv("HOME", m_dir->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (m_dir->path() + QStringLiteral("/data")).toUtf8());
    // A fixed clock time makes whatever the window or the result file reads from the clock the
    // same on every run.
    kit::Clock::setForTests(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    loadTest(kTest);
    m_question = std::make_unique<TFQuestion>();
    FQuestion = m_question.get();
    // Taking the answer and applying the next step mirror what the window needs from this hook, so
    // a click grades the answer and then continues or ends the test.
    StudyHooks.CheckTestAnswer = [] {
        TakeTestAnswer();
        ApplyTestStep(TestAfterAnswer(), FQuestion);
    };
    // Exiting the deck only clears DeckOpen, which lets the tests see that a finished test closed
    // its deck.
    SelectionHooks.ExitDeckCommand = [] { DeckOpen = false; };
}

void TestTestQuestionWindow::loadTest(const QByteArray& deck)
{
    // A non-null TestAnswerTable marks a deck already loaded in this test, and that deck is freed
    // before the next is written over it.
    if (TestAnswerTable) {
        FreePairData();
        ClearDeckDocuments();
    }
    DeckPath = m_dir->filePath(QStringLiteral("QUIZ.QZS"));
    test::writeFile(DeckPath, deck);
    // Loaded as a source (an archive would be unpacked first), then taken as the test it becomes.
    FileKind = fkSource;
    DeckSettingsPath = m_dir->filePath(QStringLiteral("QUIZ.QZD"));
    StatsFilePath = DeckSettingsPath;
    LoadStatus = lsOK;
    QVERIFY(LoadQZSFile());
    FileKind = fkTest;
    TestAnswerTable = WorkDocument.appendTable(PairCount + 1, 9);
    CreateTestAnswers();
    DeckOpen = true;
    // QOnly and OnePassTest at 1 make a one-pass test; tests that revisit questions turn
    // OnePassTest off after loading.
    QOnly = 1;
    OnePassTest = 1;
    // The ID is typed in lower case, yet the result file checked later is GMS11212.QZR.
    StudentID = QStringLiteral("gms11212");
    StudentName = QStringLiteral("Smith, George");
}

void TestTestQuestionWindow::cleanup()
{
    // DeckOpen is cleared before the window is destroyed. The hooks and the clock are reset as
    // well, so nothing set by this test reaches the next one.
    DeckOpen = false;
    m_question.reset();
    FQuestion = nullptr;
    StudyHooks = {};
    SelectionHooks = {};
    kit::Clock::setForTests(QDateTime());
    FreePairData();
    ClearDeckDocuments();
    m_dir.reset();
}

void TestTestQuestionWindow::answersAreStoredGradedAndTheLastEndsTheTest()
{
    // Pair 6 is the last, so answering it in a one-pass test ends the test.
    CurrentPairNo = 6;
    m_question->show();
    auto* panel = m_question->findChild<TestPanel*>(QStringLiteral("TestPanel"));
    QVERIFY(panel && panel->isVisible());
    // In a one-pass test Back is disabled, and the panel shows the question number.
    QVERIFY(!panel->BBBack->isEnabled());
    QCOMPARE(panel->PQTest->text(), QStringLiteral("6"));
    QCOMPARE(m_question->BBCheckFI->text(), QStringLiteral("&Enter My Answer"));
    QCOMPARE(TestAnswers[6].QuestionData->plainText(), QStringLiteral("The capital of France is ____"));
    QTest::keyClicks(m_question->EBFillIn, QStringLiteral("paris"));
    kit::DialogScript script;
    // Two dialogs are expected in order: the results-saved message, then the completion message
    // under the application name.
    script.answer(TestResultsSavedCaption).answer(QCoreApplication::applicationName());  // "That completes..."
    QTest::mouseClick(m_question->BBCheckFI, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(QCoreApplication::applicationName()), TestCompletedText);
    QCOMPARE(TestAnswers[6].GivenAnswerData->plainText(), QStringLiteral("paris"));
    QCOMPARE(TestAnswers[6].Mark, int(tmRight));
    // After the last answer, the window is hidden, the deck is closed through the hook, and the
    // result file exists under the capitalised ID.
    QVERIFY(!m_question->isVisible());
    QVERIFY(!DeckOpen);
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("GMS11212.QZR"))));
}

void TestTestQuestionWindow::revisitedFillInShowsTheStoredEntry()
{
    // With OnePassTest off, revisiting pair 6 shows its stored wrong answer both in the fill-in
    // edit and in the panel, and Back is enabled.
    OnePassTest = 0;
    CurrentPairNo = 6;
    *TestAnswers[6].GivenAnswerData = kit::RichContent::fromPlainText(QStringLiteral("Lyon"));
    TestAnswers[6].Mark = tmWrong;
    m_question->show();
    QCOMPARE(m_question->EBFillIn->text(), QStringLiteral("Lyon"));
    auto* panel = m_question->findChild<TestPanel*>(QStringLiteral("TestPanel"));
    QCOMPARE(panel->MAnswer->toPlainText(), QStringLiteral("Lyon"));
    QVERIFY(panel->BBBack->isEnabled());
}

void TestTestQuestionWindow::revisitedChoicesAreChosenAgain()
{
    OnePassTest = 0;
    CurrentPairNo = 1;
    *TestAnswers[1].GivenAnswerData =
        kit::RichContent::fromPlainText(QStringLiteral("Number 1\n And Number 3"));
    TestAnswers[1].Mark = tmRight;
    m_question->show();
    QVERIFY(m_question->MC->isVisible());
    QCOMPARE(m_question->BBMCAll->text(), QStringLiteral("&Enter My Answer"));
    // The stored numbers are choices; the buttons are display slots.
    for (int d = 1; d <= 3; ++d) {
        // MCChoiceOrder gives the choice held by display slot d. A slot's button must be disabled
        // exactly when it holds choice 1 or 3, the stored choices, whatever the shuffle.
        const bool chosen = MCChoiceOrder[size_t(d)] == 1 || MCChoiceOrder[size_t(d)] == 3;
        QCOMPARE(!m_question->BBMC[size_t(d)]->isEnabled(), chosen);
    }
}

void TestTestQuestionWindow::otherDecksCloseUnlessPreviewing()
{
    // The deck is opened as a source, not as a test, so neither close asks the end-of-test
    // question or writes results, as the last checks confirm.
    FileKind = fkSource;
    CurrentPairNo = 2;
    PreviewFromEditor = true;
    int editorShown = 0;
    // Counts how often the editor is shown through the hook; the refused close must show it once.
    StudyHooks.ShowEditor = [&editorShown] { ++editorShown; };
    m_question->show();
    kit::DialogScript script;
    // A preview goes back to the editor instead.
    QVERIFY(!m_question->close());
    QVERIFY(!m_question->isVisible());
    QVERIFY(!PreviewFromEditor);
    QCOMPARE(editorShown, 1);
    // With the hook cleared and PreviewFromEditor already reset, the second close is accepted.
    StudyHooks.ShowEditor = {};
    m_question->show();
    QVERIFY(m_question->close());  // no end-of-test question, no results
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!TestResultsWritten);
}

void TestTestQuestionWindow::standardPairMovesOnUnmarked_data()
{
    QTest::addColumn<int>("onePass");
    QTest::addColumn<int>("pair");
    QTest::addColumn<int>("next");  // 0: the test ends with its results written
    // In an ordinary test, pair 2 moves on to 3. In a one-pass test, pair 3 moves on to 4, and
    // pair 4, the last, ends the test.
    QTest::newRow("a question before the last") << 0 << 2 << 3;
    QTest::newRow("one pass, a question before the last") << 1 << 3 << 4;
    QTest::newRow("last question of a one-pass test") << 1 << 4 << 0;
}

void TestTestQuestionWindow::standardPairMovesOnUnmarked()
{
    QFETCH(int, onePass);
    QFETCH(int, pair);
    QFETCH(int, next);
    // Standard pairs (graded by the student in study) last, where a one-pass test ends.
    loadTest("[Quizmark]\r\nIntroAudio=\r\n"
             "Q1=<FIB>%The capital of France is ____\r\nA1=<MC1>Paris%Paris\r\n"
             "Q2=Two?\r\nA2=2\r\nQ3=Three?\r\nA3=3\r\nQ4=Why is the sky blue?\r\nA4=Scattering.\r\n");
    OnePassTest = onePass;
    // The questions before were asked in this pass: the next one is the one after.
    for (int n = 1; n <= pair; ++n)
        PairPassState[static_cast<size_t>(n)] = psAsked;
    CurrentPairNo = pair;
    m_question->show();
    // A standard pair shows BBDispAns. Clicking it stores the question text but leaves no given
    // answer and the mark tmUnanswered.
    QVERIFY(m_question->BBDispAns->isVisible());
    kit::DialogScript script;
    if (next == 0)
        script.answer(TestResultsSavedCaption).answer(QCoreApplication::applicationName());
    QTest::mouseClick(m_question->BBDispAns, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(TestAnswers[static_cast<size_t>(pair)].Mark, int(tmUnanswered));
    QVERIFY(TestAnswers[static_cast<size_t>(pair)].GivenAnswerData->isEmpty());
    QVERIFY(!TestAnswers[static_cast<size_t>(pair)].QuestionData->isEmpty());
    if (next > 0) {
        QCOMPARE(CurrentPairNo, next);
        QVERIFY(m_question->isVisible());
        QVERIFY(DeckOpen);
    } else {
        QCOMPARE(script.lastText(QCoreApplication::applicationName()), TestCompletedText);
        QVERIFY(!DeckOpen);
        QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("GMS11212.QZR"))));
    }
}

void TestTestQuestionWindow::answerKeysAnswer_data()
{
    QTest::addColumn<int>("pair");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stored");  // the answer given; empty: none, the test moved on
    QTest::addColumn<int>("shownAfter");  // the question moved to; 0: an answer was given
    // On pair 1 (true/false), Alt+F and Alt+T answer False and True, and on pair 2 (yes/no) Alt+N
    // answers No. On the plain pair 3, Alt+F moves forward and Alt+N to the next unanswered pair;
    // both reach pair 4.
    QTest::newRow("Alt+F on true/false: False") << 1 << int(Qt::Key_F) << "False" << 0;
    QTest::newRow("Alt+T on true/false: True") << 1 << int(Qt::Key_T) << "True" << 0;
    QTest::newRow("Alt+N on yes/no: No") << 2 << int(Qt::Key_N) << "No" << 0;
    QTest::newRow("Alt+F on a fill-in question: forward") << 3 << int(Qt::Key_F) << "" << 4;
    QTest::newRow("Alt+F after a true/false question: forward") << -3 << int(Qt::Key_F) << "" << 4;
    QTest::newRow("Alt+N on a fill-in question: next unanswered") << 3 << int(Qt::Key_N) << "" << 4;
}

// A key that an answer button of the question shares with a button of the test panel ("&False"
// and "&F", "&No" and "&Next Unanswered  ") answers; on other questions it moves as before.
void TestTestQuestionWindow::answerKeysAnswer()
{
    QFETCH(int, pair);
    QFETCH(int, key);
    QFETCH(QString, stored);
    QFETCH(int, shownAfter);
    loadTest(kChoiceKeys);
    OnePassTest = 0;
    if (pair < 0) {
        // Reached from a true/false question, whose keys must not stay with the answer buttons.
        CurrentPairNo = 1;
        m_question->show();
        // Showing and hiding question 1 sets up the true/false answer buttons once before the
        // plain question is shown.
        m_question->hide();
        // The sign is flipped back, so pair becomes the question actually tested.
        pair = -pair;
    }
    CurrentPairNo = pair;
    m_question->show();
    // Qt delivers window shortcuts to the active window, so the test waits for activation before
    // sending the key.
    QVERIFY(QTest::qWaitForWindowActive(m_question.get()));
    kit::DialogScript script;
    QTest::keyClick(m_question.get(), Qt::Key(key), Qt::AltModifier);
    // A key reaches the buttons' shortcuts once the window system's events are delivered.
    if (shownAfter == 0) {
        // GivenAnswer[0] holds the answer the button gave; QTRY_COMPARE polls until it appears.
        QTRY_COMPARE(AnswerWork.GivenAnswer[0]->plainText(), stored);
    } else {
        QTRY_COMPARE(CurrentPairNo, shownAfter);
        // Moving between questions gives no answer, so GivenAnswer[0] stays empty.
        QCOMPARE(AnswerWork.GivenAnswer[0]->plainText(), QString());
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
}

QM_TEST_MAIN(TestTestQuestionWindow)
#include "tst_TestQuestionWindow.moc"
