#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "study/Selection.h"
#include "study/SelectionHooks.h"
#include "study/StudyHooks.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestMain.h"
#include "tests/fakes/FakeMediaBackend.h"
#include "tests/study/CycleDeck.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace qm;

/// The question and answer windows' player buttons, their context menus' main-window commands,
/// and closing them by the title bar.
class TestStudyWindowCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mediaButtons_data();
    void mediaButtons();
    void mainCommands_data();
    void mainCommands();
    void closeByTitleBar_data();
    void closeByTitleBar();

private:
    void makeWindows();
    /// Shows pair 1 (a standard pair) and, for the answer window, displays its answer.
    QWidget* showPairIn(const QString& window);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TFQuestion> question;
    std::unique_ptr<TFAnswer> answer;
};

void TestStudyWindowCommands::init()
{
    ResetProgramState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // Each side of pair 1 has a sound of its own.
    test::openCycleDeck(*dir, {QStringLiteral("CYCLEQ1.WAV"), QStringLiteral("CYCLEA1.WAV")});
    if (QTest::currentTestFailed())
        return;
    AutoPlayAudio = 0;
}

void TestStudyWindowCommands::cleanup()
{
    DeckOpen = false;
    question.reset();
    answer.reset();
    FQuestion = nullptr;
    FAnswer = nullptr;
    test::FakeMediaBackend::uninstall();
    StudyHooks = {};
    SelectionHooks = {};
    SetFixedRandomSeedForTests(std::nullopt);
    kit::Clock::setForTests(QDateTime());
    FreePairData();
    ClearDeckDocuments();
    dir.reset();
}

void TestStudyWindowCommands::makeWindows()
{
    question = std::make_unique<TFQuestion>();
    answer = std::make_unique<TFAnswer>();
    FQuestion = question.get();
    FAnswer = answer.get();
}

QWidget* TestStudyWindowCommands::showPairIn(const QString& window)
{
    CurrentPairNo = 1;
    question->show();
    if (window == QLatin1String("question"))
        return question.get();
    QTest::mouseClick(question->BBDispAns, Qt::LeftButton);
    return answer.get();
}

void TestStudyWindowCommands::mediaButtons_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("autoPlay");
    QTest::addColumn<QList<int>>("clicks"); // 0 Play, 1 Stop, 2 Prev; 3: the sound comes to its end
    QTest::addColumn<QString>("enabled");   // Play, Stop, Prev afterwards
    QTest::addColumn<QString>("action");    // what the player did last

    for (const QString& window : {QStringLiteral("question"), QStringLiteral("answer")}) {
        auto row = [&window](const char* name) -> QTestData& { return QTest::newRow(qPrintable(window + QLatin1Char(' ') + QLatin1String(name))); };
        row("opened for the user") << window << 0 << QList<int>{} << QStringLiteral("100") << QString();
        row("played at once") << window << 1 << QList<int>{} << QStringLiteral("010") << QStringLiteral("play");
        row("play") << window << 0 << QList<int>{0} << QStringLiteral("010") << QStringLiteral("play");
        row("play, stop") << window << 0 << QList<int>{0, 1} << QStringLiteral("101") << QStringLiteral("stop");
        row("play, stop, back") << window << 0 << QList<int>{0, 1, 2} << QStringLiteral("100")
                                << QStringLiteral("stop");
        row("stop while playing at once") << window << 1 << QList<int>{1} << QStringLiteral("101")
                                          << QStringLiteral("stop");
        row("back, play again") << window << 1 << QList<int>{1, 2, 0} << QStringLiteral("010")
                                << QStringLiteral("play");
        // At its end the buttons are as after Stop: a sound that ended is no sound to stop.
        row("played to its end") << window << 1 << QList<int>{3} << QStringLiteral("101") << QStringLiteral("play");
        row("played to its end, played again")
            << window << 0 << QList<int>{0, 3, 0} << QStringLiteral("010") << QStringLiteral("play");
    }
}

void TestStudyWindowCommands::mediaButtons()
{
    QFETCH(QString, window);
    QFETCH(int, autoPlay);
    QFETCH(QList<int>, clicks);
    QFETCH(QString, enabled);
    QFETCH(QString, action);
    AutoPlayAudio = autoPlay;
    test::FakeMediaBackend::playsOn() = true; // until the row says it ends
    makeWindows();
    showPairIn(window);
    const std::array<QToolButton*, 3>& buttons = window == QLatin1String("question") ? question->MP1Buttons
                                                                                     : answer->MP2Buttons;
    const QString wav = window == QLatin1String("question") ? QStringLiteral("CYCLEQ1.WAV") : QStringLiteral("CYCLEA1.WAV");
    QVERIFY(test::FakeMediaBackend::log().contains(QStringLiteral("open ") + dir->filePath(wav)));
    for (int button : clicks) {
        if (button == 3) {
            QVERIFY(test::FakeMediaBackend::latest());
            test::FakeMediaBackend::latest()->endForTests();
            continue;
        }
        QVERIFY2(buttons[size_t(button)]->isEnabled(), "a click on a disabled button");
        QTest::mouseClick(buttons[size_t(button)], Qt::LeftButton);
    }
    QString state;
    for (QToolButton* b : buttons)
        state += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(state, enabled);
    const QStringList log = test::FakeMediaBackend::log();
    QCOMPARE(log.last().startsWith(QLatin1String("open ")) ? QString() : log.last(), action);
}

void TestStudyWindowCommands::mainCommands_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("built");

    for (const QString& window : {QStringLiteral("question"), QStringLiteral("answer")}) {
        for (const char* item : {"EditCurrentPair1", "FileStatistics1"})
            QTest::newRow(qPrintable(window + QLatin1Char(' ') + QLatin1String(item)))
                << window << QString::fromLatin1(item) << true;
        for (const char* item : {"RealOptions", "CopyCurrentPair1", "DeleteCurrentPair1", "InsertPair1",
                                 "InsertNewQAPairAtEndOfDeck1"})
            QTest::newRow(qPrintable(window + QLatin1Char(' ') + QLatin1String(item)))
                << window << QString::fromLatin1(item) << false;
    }
}

// A command the main window offers runs through its hook, with the study timers stopped while it
// is up (statistics and options are modal); one it does not offer stays disabled, also when the
// menu state enables the item after a deck is closed.
void TestStudyWindowCommands::mainCommands()
{
    QFETCH(QString, window);
    QFETCH(QString, item);
    QFETCH(bool, built);
    QStringList ran;
    QStringList tickingDuringCommand;
    auto command = [&](const QString& name) {
        return [&ran, &tickingDuringCommand, name, this] {
            ran << name;
            for (QWidget* w : {static_cast<QWidget*>(question.get()), static_cast<QWidget*>(answer.get())})
                for (QTimer* timer : w->findChildren<QTimer*>())
                    if (timer->isActive())
                        tickingDuringCommand << timer->objectName();
        };
    };
    StudyHooks.EditCurrentPair = command(QStringLiteral("EditCurrentPair1"));
    StudyHooks.FileStatistics = command(QStringLiteral("FileStatistics1"));
    makeWindows();
    UseTimer = 1; // the answer countdown ticks in the question window
    NumSeconds = 30;
    QWidget* shown = showPairIn(window);
    auto* menu = shown->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    QVERIFY(menu);
    auto* action = menu->findChild<QAction*>(item);
    QVERIFY(action);
    QCOMPARE(action->isEnabled(), built);
    // The menu state enables the pair commands again after a deck is closed.
    action->setEnabled(true);
    QCOMPARE(action->isEnabled(), built);
    action->trigger();
    QCOMPARE(ran, built ? QStringList{item} : QStringList{});
    QVERIFY2(tickingDuringCommand.isEmpty(), qPrintable(tickingDuringCommand.join(QLatin1Char(' '))));
    if (window == QLatin1String("question"))
        QVERIFY(question->Timer2->isActive()); // back after the command
    else
        QVERIFY(answer->Timer1->isActive());
}

void TestStudyWindowCommands::closeByTitleBar_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("deckClose"); // what the exit-deck command does
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("staysUp");
    QTest::addColumn<bool>("backToEditor");

    for (const QString& window : {QStringLiteral("question"), QStringLiteral("answer")}) {
        auto row = [&window](const char* name) -> QTestData& { return QTest::newRow(qPrintable(window + QLatin1Char(' ') + QLatin1String(name))); };
        row("closes the deck") << window << QStringLiteral("closes") << false << true << false << false;
        row("deck kept at its question") << window << QStringLiteral("kept") << false << false << true << false;
        row("preview from the editor") << window << QStringLiteral("closes") << true << false << false << true;
    }
}

// Closing a study window by its title bar closes the deck, and neither hands over to the other
// window nor records the answer; when the deck stays open (the user cancelled at its question) the
// window stays as it was. A preview from the editor is no study run: its window steps aside and
// the editor comes back, the deck staying open.
void TestStudyWindowCommands::closeByTitleBar()
{
    QFETCH(QString, window);
    QFETCH(QString, deckClose);
    QFETCH(bool, preview);
    QFETCH(bool, closed);
    QFETCH(bool, staysUp);
    QFETCH(bool, backToEditor);
    int exitClicks = 0;
    SelectionHooks.ExitDeckCommand = [&exitClicks, &deckClose, this] {
        ++exitClicks;
        if (deckClose != QLatin1String("closes"))
            return;
        // As the main window's close does: the deck goes first, then the windows hide.
        DeckOpen = false;
        question->hide();
        answer->hide();
    };
    int editorShown = 0;
    StudyHooks.ShowEditor = [&editorShown] { ++editorShown; };
    makeWindows();
    QWidget* shown = showPairIn(window);
    QVERIFY(shown->isVisible());
    const auto passBefore = PairPassState[1];
    const auto boxBefore = PairLeitnerBox[1];
    const int pairBefore = CurrentPairNo;
    PreviewFromEditor = preview;
    kit::DialogScript script;
    QCOMPARE(shown->close(), closed);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!PreviewFromEditor);
    QCOMPARE(exitClicks, preview ? 0 : 1);
    QCOMPARE(editorShown, backToEditor ? 1 : 0);
    QCOMPARE(shown->isVisible(), staysUp);
    QCOMPARE(DeckOpen, !closed);
    // No hand-over: the other window did not come up, and nothing was recorded.
    QWidget* other = window == QLatin1String("question") ? static_cast<QWidget*>(answer.get()) : question.get();
    QVERIFY(!other->isVisible());
    QCOMPARE(PairPassState[1], passBefore);
    QCOMPARE(PairLeitnerBox[1], boxBefore);
    QCOMPARE(CurrentPairNo, pairBefore);
}

QM_TEST_MAIN(TestStudyWindowCommands)
#include "tst_StudyWindowCommands.moc"
