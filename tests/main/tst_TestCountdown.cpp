/*
 * Tests the countdown of a timed test. The pure step TestCountdownTick maps the time now to the
 * remaining-time text and to warning and expiry flags. TFMain's Timer2 drives that step for real,
 * showing the two-minute warning window and, at zero, saving the results and closing the deck.
 * Each test fixes the clock through kit::Clock, runs in a fresh temporary home, and counts writes
 * of the .QZR result archive through the AtomicFile failure hook. The later tests check that every
 * way of ending a test (expiry, the end question, the save-and-exit command, closing the main
 * window or the deck) writes the archive once.
 */
#include "core/DeckDocument.h"
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/TestAnswers.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "main/QmApplication.h"
#include "main/TFMain.h"
#include "main/TFWarn2Min.h"
#include "main/TestCountdown.h"
#include "study/TFQuestion.h"
#include "study/TestPanel.h"
#include "study/TestTaking.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

using namespace qm;
using kit::DialogScript;
using kit::MsgResult;

namespace {

// The fake clock and TestStartTime share this start, so every elapsed time is an exact offset in
// seconds from it.
const QDateTime kStart(QDate(2026, 12, 12), QTime(9, 0));

/// The real question window, with its test panel at hand.
class QuestionInTest : public TFQuestion {
public:
    // Gives the test access to the question window's panel as a qm::TestPanel, so its PTimer label
    // can be read.
    qm::TestPanel* panel = static_cast<qm::TestPanel*>(TestPanel);
};

} // namespace

class TestTestCountdown : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tick_data();
    void tick();
    void warningOnceThenHiddenThenResultsAtZero();
    void timeRunsOutWhileTheEndQuestionIsOpen();
    void saveResultsAndExitWritesOnce();
    void mainWindowCloseEndsTheTestAndStays();
    void warningOkHides();
    void deckCloseWithoutTheQuestionWindowWritesOnce();
    void deckCloseAfterFailedWriteStaysOpen();

private:
    // This is the archive the tests expect in the private home for the student that startTest sets
    // up.
    QString resultFile() const { return m_home->filePath(QStringLiteral("GMS11212.QZR")); }
    std::unique_ptr<QTemporaryDir> m_home;
    // Reset in init and raised by the hook for each .QZR write, so a test can check there was
    // exactly one.
    int m_resultWrites = 0;
};

void TestTestCountdown::initTestCase()
{
    QCoreApplication::setApplicationName(ProductTitle);
}

void TestTestCountdown::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    const QString home = m_home->path();
    qm::test::usePrivateHome(home);
    qm::test::switchOffStartupTips();
    ResetProgramState();
    ResetSettingsCache();
    ResetTerminateRequest();
    TFMain::InstallTestHooks();
    kit::Clock::setForTests(kStart);
    // Every write of the result archive is counted; none fails.
    m_resultWrites = 0;
    // The hook returns false, so no write fails; it is used only to count result archive writes.
    kit::AtomicFile::setFailureForTests([this](const QString& path) {
        if (path.endsWith(QLatin1String(".QZR")))
            ++m_resultWrites;
        return false;
    });
}

void TestTestCountdown::cleanup()
{
    // The hooks, the clock and the global state are undone here. FQuestion and FWarn2Min are
    // cleared because they pointed at stack windows that no longer exist.
    kit::AtomicFile::setFailureForTests({});
    kit::Clock::setForTests(QDateTime());
    FreeTestAnswers();
    ClearDeckDocuments();
    FQuestion = nullptr;
    FWarn2Min = nullptr;
    ResetSettingsCache();
    m_home.reset();
}

void TestTestCountdown::tick_data()
{
    // A 5-minute limit is 300 seconds, so remaining time is 300 minus elapsed.
    QTest::addColumn<int>("elapsed");  // seconds since the start of a 5-minute test
    QTest::addColumn<bool>("clockReset");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("expired");
    QTest::newRow("start") << 0 << true << "00:05:00" << false << false << false;
    QTest::newRow("2:01 left") << 179 << true << "00:02:01" << false << false << false;
    // At 180 seconds, 120 seconds are left; the warning shows because clockReset is still set.
    QTest::newRow("2:00 left") << 180 << true << "00:02:00" << true << false << false;
    QTest::newRow("already warned") << 181 << false << "00:01:59" << false << false << false;
    // Hiding is asked for at 1:45 and at 1 second left, but not at 1:59.
    QTest::newRow("1:45 left") << 195 << false << "00:01:45" << false << true << false;
    QTest::newRow("1 second left") << 299 << false << "00:00:01" << false << true << false;
    // From zero onwards the text is empty and only expiry is flagged.
    QTest::newRow("zero") << 300 << false << "" << false << false << true;
    QTest::newRow("past") << 400 << false << "" << false << false << true;
}

void TestTestCountdown::tick()
{
    QFETCH(int, elapsed);
    QFETCH(bool, clockReset);
    QFETCH(QString, remaining);
    QFETCH(bool, show);
    QFETCH(bool, hide);
    QFETCH(bool, expired);
    TestStartTime = kStart;
    TimeLimit = 5;
    TestClockReset = clockReset;
    const TestCountdownStep step = TestCountdownTick(kStart.addSecs(elapsed));
    QCOMPARE(step.remaining, remaining);
    QCOMPARE(step.showWarning, show);
    QCOMPARE(step.hideWarning, hide);
    QCOMPARE(step.expired, expired);
    // The flag is cleared only on the step that shows the warning, which is what limits the
    // warning to once per test.
    QCOMPARE(TestClockReset, clockReset && !show);
}

namespace {

/// A running timed test of three questions, opened at kStart.
void startTest(const QString& folder)
{
    PairCount = 3;
    AllocatePairArrays(PairCount);
    ClearDeckDocuments();
    // The table has PairCount+1 rows, so three questions give four answer entries, which
    // deckCloseAfterFailedWriteStaysOpen counts.
    TestAnswerTable = WorkDocument.appendTable(PairCount + 1, 9);
    CreateTestAnswers();
    FileKind = fkTest;
    DeckOpen = true;
    DeckSettingsPath = folder + QStringLiteral("/QUIZ.QZD");
    StudentID = QStringLiteral("gms11212");
    StudentName = QStringLiteral("Smith, George");
    TestStartTime = kStart;
    // With the flag set, the two-minute warning can still fire once in this test.
    TestClockReset = true;
    TimeLimitEnabled = 1;
    TimeLimit = 5;
    CurrentPairNo = 1;
}

} // namespace

void TestTestCountdown::warningOnceThenHiddenThenResultsAtZero()
{
    TFMain window({QStringLiteral("quizmark-learner")});
    FMain = &window;
    TFWarn2Min warning;
    FWarn2Min = &warning;
    QuestionInTest question;
    FQuestion = &question;
    startTest(m_home->path());
    window.show();
    question.show();
    kit::Clock::setForTests(kStart.addSecs(1));
    // Starting one second in, the label already reads 4:59 before Timer2 first fires.
    RunTestCountdown();
    QVERIFY(window.Timer2->isActive());
    // Shown from the start, not only after the first tick a second later.
    QCOMPARE(question.panel->PTimer->text(), QStringLiteral("00:04:59"));

    kit::Clock::setForTests(kStart.addSecs(180));
    window.Timer2Timer();
    QVERIFY(warning.isVisible());
    QCOMPARE(question.panel->PTimer->text(), QStringLiteral("00:02:00"));
    // The warning is hidden by hand, as its OK button would do, to check that it does not come
    // back.
    warning.hide();
    kit::Clock::setForTests(kStart.addSecs(181));
    window.Timer2Timer();
    QVERIFY(!warning.isVisible());  // once per test
    kit::Clock::setForTests(kStart.addSecs(195));
    window.Timer2Timer();
    QVERIFY(!warning.isVisible());

    DialogScript script;
    // The script answers the boxes in this order: first the expiry message, then the saved notice.
    script.answer(QCoreApplication::applicationName());  // "Time has expired..."
    script.answer(QStringLiteral("Test Results Saved"));
    kit::Clock::setForTests(kStart.addSecs(300));
    window.Timer2Timer();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(QCoreApplication::applicationName()), TimeExpiredText);
    QVERIFY(!window.Timer2->isActive());
    QVERIFY(QFileInfo::exists(resultFile()));
    QCOMPARE(m_resultWrites, 1);
    QVERIFY(!DeckOpen);
    QVERIFY(window.isVisible());  // the program stays open
    // FMain is cleared before the window on the stack is destroyed.
    FMain = nullptr;
}

void TestTestCountdown::timeRunsOutWhileTheEndQuestionIsOpen()
{
    TFMain window({QStringLiteral("quizmark-learner")});
    FMain = &window;
    QuestionInTest question;
    FQuestion = &question;
    startTest(m_home->path());
    window.show();
    question.show();
    RunTestCountdown();
    QVERIFY(window.Timer2->isActive());

    int endQuestions = 0;
    int expiredMessages = 0;
    // One handler answers every box, so the tick that happens inside the end question can be
    // traced. setHandler returns the previous handler, which is put back below.
    auto previous = kit::Dialogs::setHandler([&](const kit::DialogRequest& request, QDialog*) {
        kit::DialogAnswer reply;
        if (request.caption == QLatin1String("Warning")) {
            ++endQuestions;
            // The countdown's tick comes while this box is open.
            kit::Clock::setForTests(kStart.addSecs(301));
            window.Timer2Timer();
            reply.result = MsgResult::No;  // "continue reviewing", too late
        } else if (request.text == TimeExpiredText) {
            ++expiredMessages;
            reply.result = MsgResult::Ok;
        } else if (request.caption == QLatin1String("Test Results Saved")) {
            reply.result = MsgResult::Ok;
        } else {
            QTest::qFail(qPrintable(QStringLiteral("unexpected dialog ") + request.caption), __FILE__, __LINE__);
        }
        return reply;
    });
    question.close();
    kit::Dialogs::setHandler(previous);
    QCOMPARE(endQuestions, 1);
    QCOMPARE(expiredMessages, 1);
    QCOMPARE(m_resultWrites, 1);
    QVERIFY(QFileInfo::exists(resultFile()));
    QVERIFY(!question.isVisible());
    QVERIFY(!DeckOpen);
    FMain = nullptr;
}

void TestTestCountdown::saveResultsAndExitWritesOnce()
{
    TFMain window({QStringLiteral("quizmark-learner")});
    FMain = &window;
    QuestionInTest question;
    FQuestion = &question;
    startTest(m_home->path());
    // With the time limit off, no countdown tick can interfere with the save-and-exit path.
    TimeLimitEnabled = 0;
    window.show();
    question.show();
    DialogScript script;
    script.answer(QStringLiteral("Warning"), MsgResult::Yes).answer(QStringLiteral("Test Results Saved"));
    // The action is made visible before it is triggered.
    window.SaveTestExit1->setVisible(true);
    window.SaveTestExit1->trigger();
    QVERIFY(!question.isVisible());
    // The main window's close afterwards (the deck is closed now) writes nothing more.
    question.show();
    question.close();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(m_resultWrites, 1);
    FMain = nullptr;
}

void TestTestCountdown::mainWindowCloseEndsTheTestAndStays()
{
    TFMain window({QStringLiteral("quizmark-learner")});
    FMain = &window;
    QuestionInTest question;
    FQuestion = &question;
    startTest(m_home->path());
    TimeLimitEnabled = 0;
    window.show();
    question.show();
    DialogScript script;
    script.answer(QStringLiteral("Warning"), MsgResult::Yes).answer(QStringLiteral("Test Results Saved"));
    // close() returns false: the close is refused, the test ends, and the program stays open.
    QVERIFY(!window.close());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(window.isVisible());
    QVERIFY(!question.isVisible());
    QCOMPARE(m_resultWrites, 1);
    FMain = nullptr;
}

void TestTestCountdown::warningOkHides()
{
    TFWarn2Min warning;
    warning.show();
    QCOMPARE(warning.windowTitle(), QStringLiteral("Two Minute Warning!"));
    // The warning is not modal, so the test can go on while it is shown.
    QVERIFY(!warning.isModal());
    QTest::mouseClick(warning.BitBtn1, Qt::LeftButton);
    QVERIFY(!warning.isVisible());
}

void TestTestCountdown::deckCloseWithoutTheQuestionWindowWritesOnce()
{
    // The end-of-pass question of a test that allows several passes closes the deck through the
    // exit-deck command, not through the question window: the answers are saved there too.
    TFMain window({QStringLiteral("quizmark-learner")});
    FMain = &window;
    startTest(m_home->path());
    TimeLimitEnabled = 0;
    TestAnswers[2].Mark = tmRight;
    DialogScript script;
    // Only the saved notice is expected; no end question is asked on this path.
    script.answer(QStringLiteral("Test Results Saved"));
    window.FileExitQAClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!DeckOpen);
    QVERIFY(QFileInfo::exists(resultFile()));
    QCOMPARE(m_resultWrites, 1);
    FMain = nullptr;
}

void TestTestCountdown::deckCloseAfterFailedWriteStaysOpen()
{
    TFMain window({QStringLiteral("quizmark-learner")});
    FMain = &window;
    startTest(m_home->path());
    // This replaces the counting hook, so every archive write fails and m_resultWrites is not
    // checked here.
    kit::AtomicFile::setFailureForTests([](const QString& path) { return path.endsWith(QLatin1String(".QZR")); });
    DialogScript script;
    // Answering No to both boxes keeps the deck open with its answers.
    script.answer(QStringLiteral("Test Results Not Saved"), MsgResult::No)
        .answer(QStringLiteral("Discard Test Results"), MsgResult::No);
    window.FileExitQAClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    // The PairCount+1 answer entries are still there after the failed write.
    QCOMPARE(TestAnswers.size(), size_t(4));
    FMain = nullptr;
}

QM_TEST_MAIN(TestTestCountdown)
#include "tst_TestCountdown.moc"
