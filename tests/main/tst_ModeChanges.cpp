#include "main/TFMain.h"

#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/TFEditor.h"
#include "kit/base/DialogScript.h"
#include "main/options/TFOptionsDlg.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/main/StudyWindows.h"

#include <QLabel>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

using namespace qm;

namespace {

const char* const ModeNames[] = {"", "equal", "list", "range", "history", "Leitner", "browse", "fast timed"};

/// Five pairs of one kind: standard pairs the user grades, or fill-in pairs whose blank takes
/// "Earth".
QByteArray deckBytes(const QString& kind)
{
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= 5; ++n) {
        const QByteArray number = QByteArray::number(n);
        if (kind == QLatin1String("fill-in"))
            source += "Q" + number + "=<FIB>%Planet " + number + " is ____\r\nA" + number + "=<MC1>Earth%Earth\r\n";
        else
            source += "Q" + number + "=What is " + number + "?\r\nA" + number + "=" + number + "\r\n";
    }
    return source;
}

/// Counts the times a window is hidden.
class HideCounter : public QObject {
public:
    int hides = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        return QObject::eventFilter(watched, event);
    }
};

int gradesRecorded()
{
    int sum = 0;
    for (int n = 1; n <= PairCount; ++n)
        sum += PairCorrectTotal[static_cast<size_t>(n)] + PairIncorrectTotal[static_cast<size_t>(n)];
    return sum;
}

} // namespace

/// Changing the Q&A mode while a deck is open, and the study timers and deck commands around the
/// autopilot and the pair editor, with the real main window, study windows and options dialog.
class TestModeChanges : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void changeThroughOptions_data();
    void changeThroughOptions();
    void deckCommandsWhileTheAutopilotRuns_data();
    void deckCommandsWhileTheAutopilotRuns();
    void studyTimersWaitForTheEditor_data();
    void studyTimersWaitForTheEditor();
    void autopilotSwitchedOnStartsAtOnce();

private:
    QString makeDeck(const QString& name, const QString& kind);
    void open(const QString& path);
    /// Options > Q&A Modes > the mode's radio > OK.
    void chooseMode(int mode);
    /// The panel the question window shows for the mode and pair kind.
    static QString expectedPanel(int mode, const QString& kind);
    QString shownPanel() const;
    /// Answers the shown pair as the mode lets the user, and checks what comes of it.
    void answerPair(int mode, const QString& kind);
    /// The study timers that run.
    QStringList runningTimers() const;

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<test::StudyWindows> m_windows;
    QString m_oldCurrent;
};

void TestModeChanges::initTestCase()
{
    QCoreApplication::setApplicationName(ProductTitle);
    m_oldCurrent = QDir::currentPath();
    // One private home for every case: the program's first start fills its shared folder once.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    test::usePrivateHome(m_home->path());
    test::switchOffStartupTips();
}

void TestModeChanges::cleanupTestCase()
{
    QDir::setCurrent(m_oldCurrent);
    m_home.reset();
}

void TestModeChanges::init()
{
    // Each case's decks start without options or progress of their own.
    QDir home(m_home->path());
    for (const QString& name : home.entryList({QStringLiteral("first.*"), QStringLiteral("next.*")}, QDir::Files))
        QVERIFY(home.remove(name));
    QDir::setCurrent(m_home->path());
    ResetProgramState();
    ResetSettingsCache();
    m_windows = std::make_unique<test::StudyWindows>();
    WarningDlgEnable = QStringLiteral("1011111111"); // no plain-format warning in the editor
    PromoMessage = 2;                                // no box for a pair promoted in the Leitner mode
}

void TestModeChanges::cleanup()
{
    m_windows.reset();
    ResetSettingsCache();
}

QString TestModeChanges::makeDeck(const QString& name, const QString& kind)
{
    const QString path = m_home->path() + QLatin1Char('/') + name;
    test::writeFile(path, deckBytes(kind));
    return path;
}

void TestModeChanges::open(const QString& path)
{
    DeckPath = path;
    StartFromBeginning = 1;
    m_windows->main->InitQZSFile();
    QVERIFY(DeckOpen);
    QVERIFY(m_windows->question->isVisible());
}

void TestModeChanges::chooseMode(int mode)
{
    kit::DialogScript script;
    script.modal(QStringLiteral("Quizmark Options"), [mode](QDialog* form) {
        auto* dialog = static_cast<TFOptionsDlg*>(form);
        dialog->ModeGroup->button(mode)->setChecked(true);
        return dialog->AnyOptionOKClick() ? dialog->result() : 2;
    });
    m_windows->main->Options1Click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(QAMode, mode);
}

QString TestModeChanges::expectedPanel(int mode, const QString& kind)
{
    if (mode == qaBrowse)
        return QStringLiteral("BR");
    if (mode == qaFastTimed)
        return QStringLiteral("TM");
    return kind == QLatin1String("fill-in") ? QStringLiteral("FI") : QStringLiteral("DE");
}

QString TestModeChanges::shownPanel() const
{
    QStringList shown;
    for (const char* name : {"DE", "MC", "FI", "CO", "BR", "TM"}) {
        auto* panel = m_windows->question->findChild<QFrame*>(QLatin1String(name));
        if (panel && panel->isVisibleTo(m_windows->question.get()))
            shown.append(QLatin1String(name));
    }
    return shown.join(QLatin1Char(','));
}

QStringList TestModeChanges::runningTimers() const
{
    QStringList running;
    for (QWidget* window :
         {static_cast<QWidget*>(m_windows->question.get()), static_cast<QWidget*>(m_windows->answer.get())})
        for (QTimer* timer : window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            if (timer->isActive())
                running.append(window->objectName() + QLatin1Char('.') + timer->objectName());
    return running;
}

void TestModeChanges::answerPair(int mode, const QString& kind)
{
    const int pair = CurrentPairNo;
    const int graded = gradesRecorded();
    if (mode == qaBrowse) {
        QTest::mouseClick(m_windows->question->BBNextQuestion, Qt::LeftButton);
        QCOMPARE(CurrentPairNo, std::min(pair + 1, PairCount));
        QCOMPARE(gradesRecorded(), graded);
    } else if (mode == qaFastTimed) {
        QVERIFY(!m_windows->question->Timer2->isActive()); // each run waits for Start
        QTest::mouseClick(m_windows->question->BBStartTimed, Qt::LeftButton);
        QVERIFY(m_windows->question->Timer2->isActive());
        // At the middle pace a pair stays 110 ticks of 10 ms. The next pair comes into the window
        // as it stands: a window hidden and shown again would take the focus from the menus.
        HideCounter counter;
        m_windows->question->installEventFilter(&counter);
        for (int tick = 0; tick < 210 - m_windows->question->TB1->value(); ++tick)
            m_windows->question->Timer2Timer();
        m_windows->question->removeEventFilter(&counter);
        QCOMPARE(counter.hides, 0);
        QCOMPARE(CurrentPairNo, pair % PairCount + 1);
        QCOMPARE(m_windows->main->statusBar()->currentMessage(),
                 QStringLiteral("Pair %1 of %2").arg(CurrentPairNo).arg(PairCount));
        QVERIFY(m_windows->question->Timer2->isActive());
        QCOMPARE(m_windows->question->Timer2->interval(), 10);
        QCOMPARE(gradesRecorded(), graded);
    } else {
        if (kind == QLatin1String("fill-in")) {
            m_windows->question->EBFillIn->setText(QStringLiteral("Earth"));
            QTest::keyClick(m_windows->question->EBFillIn, Qt::Key_Return);
        } else {
            QTest::mouseClick(m_windows->question->BBDispAns, Qt::LeftButton);
        }
        QVERIFY2(m_windows->answer->isVisible(), "the answer window shows the answer to grade");
        QVERIFY(!m_windows->question->isVisible());
        QCOMPARE(CurrentPairNo, pair);
        if (kind == QLatin1String("fill-in")) {
            QVERIFY(AnswerCorrect);
            QTest::mouseClick(m_windows->answer->BBNextQ, Qt::LeftButton);
        } else {
            QTest::mouseClick(m_windows->answer->BBCorrect, Qt::LeftButton);
        }
        QCOMPARE(PairCorrectTotal[static_cast<size_t>(pair)], 1);
        QCOMPARE(gradesRecorded(), graded + 1);
    }
    QVERIFY(m_windows->question->isVisible());
    QVERIFY(!m_windows->answer->isVisible());
    QVERIFY(m_windows->main->FileExitQA->isEnabled());
}

void TestModeChanges::changeThroughOptions_data()
{
    QTest::addColumn<int>("opened");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("kind");
    // The deck is read in a scored mode or in browse or fast timed mode (which it carries into
    // the run), taken to the mode "from" through Options when that differs, then to "to".
    for (int opened : {int(qaEqual), int(qaBrowse), int(qaFastTimed)})
        for (int from = qaEqual; from <= qaFastTimed; ++from)
            for (int to = qaEqual; to <= qaFastTimed; ++to)
                for (const char* kind : {"standard", "fill-in"})
                    QTest::addRow("read in %s, %s to %s, %s", ModeNames[opened], ModeNames[from], ModeNames[to], kind)
                        << opened << from << to << QString::fromLatin1(kind);
}

// Every mode change gives the new mode's own windows at once: the answer panel, the timer's
// pace, an answer window that grades in the scored modes and none in the unscored ones; and the
// next deck opens through File > Open, taking the mode with it.
void TestModeChanges::changeThroughOptions()
{
    QFETCH(int, opened);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, kind);
    QAMode = opened; // a deck without options of its own takes those of the deck before it
    open(makeDeck(QStringLiteral("first.qzs"), kind));
    QCOMPARE(QAMode, opened);
    if (from != opened)
        chooseMode(from);
    chooseMode(to);

    QCOMPARE(BrowseModeActive(), to == qaBrowse || to == qaFastTimed);
    QVERIFY(m_windows->question->isVisible());
    QVERIFY(!m_windows->answer->isVisible());
    QCOMPARE(shownPanel(), expectedPanel(to, kind));
    QCOMPARE(m_windows->question->Timer2->interval(), to == qaFastTimed ? 10 : 1000);
    QCOMPARE(runningTimers(), QStringList());
    QVERIFY(m_windows->main->FileExitQA->isEnabled());

    answerPair(to, kind);
    if (QTest::currentTestFailed())
        return;

    // File > Open: the open deck closes through the exit-deck command, the new one opens in the
    // mode the first one left (it has no options of its own).
    const QString next = makeDeck(QStringLiteral("next.qzs"), kind);
    kit::DialogScript script;
    script.text(QStringLiteral("Open Quizmark File"), next);
    m_windows->main->FileOpen->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(QFileInfo(DeckPath).fileName(), QStringLiteral("next.qzs"));
    QCOMPARE(QAMode, to);
    QVERIFY(m_windows->question->isVisible());
    QVERIFY(!m_windows->answer->isVisible());
    QCOMPARE(shownPanel(), expectedPanel(to, kind));
    QCOMPARE(m_windows->question->Timer2->interval(), to == qaFastTimed ? 10 : 1000);
    answerPair(to, kind);
}

void TestModeChanges::deckCommandsWhileTheAutopilotRuns_data()
{
    QTest::addColumn<int>("keepQuestionOpen");
    QTest::addColumn<int>("mode");
    for (int keep : {0, 1})
        for (int mode : {int(qaEqual), int(qaPriorityList), int(qaRange)})
            QTest::addRow("%s%s", ModeNames[mode], keep ? ", question kept open" : "") << keep << mode;
}

// With the autopilot on, the question's time hands over to the answer's time and back; the
// question's timer does not go on ticking behind the answer, and the deck can be closed and
// another opened at every step.
void TestModeChanges::deckCommandsWhileTheAutopilotRuns()
{
    QFETCH(int, keepQuestionOpen);
    QFETCH(int, mode);
    QAMode = mode;
    open(makeDeck(QStringLiteral("first.qzs"), QStringLiteral("standard")));
    AutoPilot = 1;
    AutoQTime = 2;
    AutoATime = 2;
    KeepQOpen = keepQuestionOpen;
    m_windows->question->hide();
    m_windows->question->show();
    QVERIFY(m_windows->question->Timer2->isActive());

    for (int tick = 0; tick < AutoQTime; ++tick)
        m_windows->question->Timer2Timer();
    QVERIFY(m_windows->answer->isVisible());
    QCOMPARE(m_windows->question->isVisible(), keepQuestionOpen == 1);
    QVERIFY(!m_windows->question->Timer2->isActive());
    QVERIFY(m_windows->answer->Timer1->isActive());
    QVERIFY(m_windows->main->FileExitQA->isEnabled());

    // The answer's time runs out: the next question comes, nothing is graded on autopilot.
    for (int tick = 0; tick <= AutoATime; ++tick)
        m_windows->answer->Timer1Timer();
    QVERIFY(!m_windows->answer->isVisible());
    QVERIFY(m_windows->question->isVisible());
    QVERIFY(m_windows->question->Timer2->isActive());
    QCOMPARE(gradesRecorded(), 0);
    QVERIFY(m_windows->main->FileExitQA->isEnabled());

    // Back to the answer, and from there File > Open.
    for (int tick = 0; tick < AutoQTime; ++tick)
        m_windows->question->Timer2Timer();
    QVERIFY(m_windows->answer->isVisible());
    const QString next = makeDeck(QStringLiteral("next.qzs"), QStringLiteral("standard"));
    kit::DialogScript script;
    script.text(QStringLiteral("Open Quizmark File"), next);
    m_windows->main->FileOpen->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(QFileInfo(DeckPath).fileName(), QStringLiteral("next.qzs"));
    QVERIFY(m_windows->question->isVisible());
    QVERIFY(!m_windows->answer->isVisible());

    // And File > Exit This Q&A File from the next deck's answer.
    for (int tick = 0; tick < AutoQTime; ++tick)
        m_windows->question->Timer2Timer();
    QVERIFY(m_windows->answer->isVisible());
    QVERIFY(m_windows->main->FileExitQA->isEnabled());
    m_windows->main->FileExitQA->trigger();
    QVERIFY(!DeckOpen);
    QVERIFY(!m_windows->answer->isVisible());
    QCOMPARE(runningTimers(), QStringList());
}

void TestModeChanges::studyTimersWaitForTheEditor_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("runsAfter");
    // The editor switches the autopilot off; a countdown and a running fast flash go on, a paused
    // one stays paused.
    QTest::newRow("question on autopilot") << QStringLiteral("autopilot question") << false;
    QTest::newRow("answer on autopilot") << QStringLiteral("autopilot answer") << false;
    QTest::newRow("answer countdown") << QStringLiteral("countdown") << true;
    QTest::newRow("fast flash running") << QStringLiteral("flash running") << true;
    QTest::newRow("fast flash paused") << QStringLiteral("flash paused") << false;
}

// No study timer ticks while the pair editor is up (a tick would show a study window over it or
// move the run on); closing the editor restarts a timer only when it ran before.
void TestModeChanges::studyTimersWaitForTheEditor()
{
    QFETCH(QString, state);
    QFETCH(bool, runsAfter);
    QAMode = state.startsWith(QLatin1String("flash")) ? qaFastTimed : qaEqual;
    open(makeDeck(QStringLiteral("first.qzs"), QStringLiteral("standard")));
    if (state.startsWith(QLatin1String("autopilot"))) {
        AutoPilot = 1;
        AutoQTime = 2;
        AutoATime = 5;
    } else if (state == QLatin1String("countdown")) {
        UseTimer = 1;
        NumSeconds = 10;
    }
    m_windows->question->hide();
    m_windows->question->show();
    if (state == QLatin1String("autopilot answer")) {
        for (int tick = 0; tick < AutoQTime; ++tick)
            m_windows->question->Timer2Timer();
        QVERIFY(m_windows->answer->isVisible());
    }
    if (state == QLatin1String("flash running"))
        QTest::mouseClick(m_windows->question->BBStartTimed, Qt::LeftButton);
    const int pair = CurrentPairNo;
    QVERIFY(!runningTimers().isEmpty() || state == QLatin1String("flash paused"));

    m_windows->main->EditCurrentPairClick();
    QVERIFY(FEditor && FEditor->isVisible());
    QVERIFY(!m_windows->question->isVisible());
    QVERIFY(!m_windows->answer->isVisible());
    QCOMPARE(runningTimers(), QStringList());
    // Moving through the editor's pairs keeps them stopped.
    FEditor->BBUpClick();
    QVERIFY(FEditor->isVisible());
    QCOMPARE(runningTimers(), QStringList());

    FEditor->BBCloseClick();
    QVERIFY(!FEditor->isVisible());
    QCOMPARE(CurrentPairNo, pair);
    QVERIFY(m_windows->question->isVisible());
    QVERIFY(!m_windows->answer->isVisible());
    QCOMPARE(AutoPilot, 0);
    // A timer that runs has something to do at its next tick.
    if (m_windows->question->Timer2->isActive())
        m_windows->question->Timer2Timer();
    QCOMPARE(m_windows->question->Timer2->isActive(), runsAfter);
    QCOMPARE(m_windows->question->Timer2->interval(), QAMode == qaFastTimed ? 10 : 1000);
    QVERIFY(m_windows->main->FileExitQA->isEnabled());
}

// Options > View > "Display Q's and A's continuously" > OK: the shown question's time starts
// running at once, and the answer follows when it is up.
void TestModeChanges::autopilotSwitchedOnStartsAtOnce()
{
    open(makeDeck(QStringLiteral("first.qzs"), QStringLiteral("standard")));
    QVERIFY(!m_windows->question->Timer2->isActive());
    kit::DialogScript script;
    script.modal(QStringLiteral("Quizmark Options"), [](QDialog* form) {
        auto* dialog = static_cast<TFOptionsDlg*>(form);
        dialog->CBAutoPilot->setChecked(true);
        dialog->EditAutoQTime->setText(QStringLiteral("2"));
        return dialog->AnyOptionOKClick() ? dialog->result() : 2;
    });
    m_windows->main->Options1Click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(AutoPilot, 1);
    QVERIFY(m_windows->question->isVisible());
    QVERIFY(m_windows->question->Timer2->isActive());
    for (int tick = 0; tick < AutoQTime; ++tick)
        m_windows->question->Timer2Timer();
    QVERIFY(m_windows->answer->isVisible());
    QVERIFY(m_windows->answer->Timer1->isActive());
}

QM_TEST_MAIN(TestModeChanges)
#include "tst_ModeChanges.moc"
