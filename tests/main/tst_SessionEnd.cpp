#include "main/SessionEnd.h"

#include "core/DeckFiles.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/TFEditor.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Dialogs.h"
#include "kit/base/EndSignals.h"
#include "kit/base/Ending.h"
#include "kit/base/IniFile.h"
#include "kit/widgets/RichEdit.h"
#include "kit/base/Shell.h"
#include "main/TFMain.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/main/MainFixture.h"

#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QSessionManager>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace qm;

namespace {

/// The "Q&A<n>=" progress lines of a companion file.
int progressLines(const QString& companion)
{
    int count = 0;
    for (const QByteArray& line : test::readFile(companion).split('\n'))
        count += line.startsWith("Q&A") ? 1 : 0;
    return count;
}

} // namespace

/// A real signal sent to this process while a deck is open: the program closes as a close does,
/// asking nothing, and what it held in memory is on disk.
class TestSessionEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void signalSavesWhatACloseSaves_data();
    void signalSavesWhatACloseSaves();
    void signalEndsAnOpenDialogsLoop();
    void secondSignalChangesNothing();
    void checkpointSavesInPlaceAndRunsOn_data();
    void checkpointSavesInPlaceAndRunsOn();
    void signalDuringASetupErrorStartsNoProgram();
    void displayLostSavesWithoutLettingEventsRun();

private:
    std::unique_ptr<test::MainFixture> m_fixture;
    QString m_deck;
    void writeDeck();
    void openDeck();
    /// edit "new": a new pair, else the current one, in the editor, typed over; "closed" closes
    /// the editor afterwards.
    void typeInEditor(const QString& edit);
    /// What a close writes besides the deck's source: every pair's progress, the day of use and
    /// the program settings.
    void verifyProgressAndSettings(int pairs);
};

void TestSessionEnd::initTestCase()
{
    QCoreApplication::setApplicationName(ProductTitle);
    QVERIFY(kit::EndSignals::install());
}

void TestSessionEnd::init()
{
    m_fixture = std::make_unique<test::MainFixture>(test::MainFixture::Start::WindowsLater);
    QVERIFY(m_fixture->isValid());
    kit::EndSignals::forgetReceived();
    m_fixture->windows = std::make_unique<test::StudyWindows>();
}

void TestSessionEnd::cleanup()
{
    kit::Ending::resetForTests();
    kit::EndSignals::forgetReceived();
    kit::Shell::setRunnerForTests({});
    // The end left every event loop, and a loop started later would return at once: the
    // application's own loop, run once, clears that for the next test.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    m_fixture.reset();
}

void TestSessionEnd::writeDeck()
{
    QDir().mkpath(m_fixture->home.path() + QStringLiteral("/decks"));
    m_deck = m_fixture->home.path() + QStringLiteral("/decks/notes.qzs");
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= 4; ++n)
        source += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) +
                  "=a" + QByteArray::number(n) + "\r\n";
    test::writeFile(m_deck, source);
    WarningDlgEnable = QStringLiteral("1011111111");  // no plain-format warning
}

void TestSessionEnd::openDeck()
{
    writeDeck();
    DeckPath = m_deck;
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();
    QVERIFY(DeckOpen);
    // The open wrote the options and the pairs' first progress; the session's own progress (the
    // day of use among it) is written by a close only.
    QVERIFY(!test::readFile(DeckSettingsPath).contains("LastDayUsed="));
}

void TestSessionEnd::typeInEditor(const QString& edit)
{
    kit::DialogScript script;
    if (edit == QLatin1String("new"))
        m_fixture->windows->main->InsertNewPairClick();
    else
        m_fixture->windows->main->EditCurrentPairClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(FEditor && FEditor->isVisible());
    FEditor->QMemo->setFocus();
    FEditor->QMemo->selectAll();
    QTest::keyClicks(FEditor->QMemo, QStringLiteral("typed before the logout"));
    if (edit == QLatin1String("closed")) {
        QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
        QVERIFY(!FEditor->isVisible());
        QVERIFY(DeckModified);
    }
}

void TestSessionEnd::verifyProgressAndSettings(int pairs)
{
    const QString companion = CompanionPathFor(m_deck);
    QCOMPARE(progressLines(companion), pairs);
    QVERIFY(test::readFile(companion).contains("LastDayUsed="));
    const kit::IniFile settings(ProgramSettingsPath);
    QVERIFY(!settings.readString(SettingsSection, QStringLiteral("WFontName")).isEmpty());
}

void TestSessionEnd::signalSavesWhatACloseSaves_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("edit");  // "" none, "closed" editor closed after, "open" editor still open, "new" a new pair
    QTest::addColumn<int>("pairs");     // pairs in the deck on disk afterwards
    QTest::newRow("SIGTERM, nothing edited: progress and options") << int(SIGTERM) << "" << 4;
    QTest::newRow("SIGTERM, pair edited, editor closed") << int(SIGTERM) << "closed" << 4;
    QTest::newRow("SIGHUP, pair edited, editor still open") << int(SIGHUP) << "open" << 4;
    QTest::newRow("SIGINT, new pair typed, editor still open") << int(SIGINT) << "new" << 5;
}

void TestSessionEnd::signalSavesWhatACloseSaves()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, edit);
    openDeck();
    SessionEnd end;
    if (!edit.isEmpty())
        typeInEditor(edit);
    QVERIFY(!test::readFile(m_deck).contains("typed before the logout"));

    kit::DialogScript script; // nothing is asked
    QCOMPARE(::kill(::getpid(), signalNumber), 0);
    QTRY_VERIFY(end.requested());
    QCOMPARE(kit::EndSignals::received(), signalNumber);
    QVERIFY(kit::Dialogs::unattended());
    QCOMPARE(end.finish(), 0);
    QVERIFY2(script.done(), qPrintable(script.why()));

    QVERIFY(!DeckOpen);
    const QByteArray saved = test::readFile(m_deck);
    QCOMPARE(saved.contains("typed before the logout"), !edit.isEmpty());
    QFETCH(int, pairs);
    QCOMPARE(int(saved.count("\nQ")), pairs);
    verifyProgressAndSettings(pairs);
}

void TestSessionEnd::signalEndsAnOpenDialogsLoop()
{
    // A dialog's exec is a loop of its own: the signal ends it (its caller gets Cancel), and the
    // close then runs once the interrupted command has returned, not inside it.
    openDeck();
    CurrentPairNo = 1;
    m_fixture->windows->main->EditCurrentPairClick();
    QVERIFY(FEditor && FEditor->isVisible());
    FEditor->QMemo->setFocus();
    FEditor->QMemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(FEditor->QMemo, QStringLiteral(" and more"));
    SessionEnd end;
    QEventLoop dialogLoop;
    QTimer::singleShot(0, &dialogLoop, [] { ::kill(::getpid(), SIGTERM); });
    QTimer::singleShot(10000, &dialogLoop, [&dialogLoop] { dialogLoop.exit(2); });  // only if it failed
    QCOMPARE(dialogLoop.exec(), 0);
    QVERIFY(end.requested());
    // Nothing was saved or closed inside the loop.
    QVERIFY(DeckOpen);
    QVERIFY(FEditor->isVisible());
    // A loop started later returns at once: no dialog the interrupted command still shows waits.
    QEventLoop later;
    QCOMPARE(later.exec(), -1);

    kit::DialogScript script;
    QCOMPARE(end.finish(), 0);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(test::readFile(m_deck).contains("q1 and more"));
}

void TestSessionEnd::secondSignalChangesNothing()
{
    openDeck();
    SessionEnd end;
    int requests = 0;
    connect(&end, &SessionEnd::endRequested, this, [&requests] { ++requests; });
    QCOMPARE(::kill(::getpid(), SIGTERM), 0);
    QTRY_VERIFY(end.requested());
    // A second signal during the save is read and dropped: no second end, and the process lives.
    QCOMPARE(::kill(::getpid(), SIGINT), 0);
    QCoreApplication::processEvents();
    QCOMPARE(end.finish(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(requests, 1);
    QCOMPARE(kit::EndSignals::received(), int(SIGTERM));
    QCOMPARE(progressLines(CompanionPathFor(m_deck)), 4);
    QVERIFY(test::readFile(CompanionPathFor(m_deck)).contains("LastDayUsed="));
}

void TestSessionEnd::checkpointSavesInPlaceAndRunsOn_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("pairs");
    QTest::newRow("nothing edited: progress, options, settings") << "" << 4;
    QTest::newRow("pair edited, editor open") << "open" << 4;
    QTest::newRow("pair edited, editor closed") << "closed" << 4;
    QTest::newRow("new pair typed, editor open") << "new" << 5;
}

void TestSessionEnd::checkpointSavesInPlaceAndRunsOn()
{
    // A session manager's request to save may come at any time, also for a logout that is then
    // cancelled: everything is saved where it is, and the program runs on with the deck open.
    QFETCH(QString, edit);
    QFETCH(int, pairs);
    openDeck();
    SessionEnd end;
    if (!edit.isEmpty())
        typeInEditor(edit);
    auto* manager = qApp->findChild<QSessionManager*>();
    QVERIFY(manager);
    {
        kit::DialogScript script; // nothing is asked
        emit qApp->commitDataRequest(*manager);
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    QVERIFY(!end.requested());
    QVERIFY(!kit::Ending::active());
    QVERIFY(!kit::Dialogs::unattended());
    QVERIFY(DeckOpen);
    QCOMPARE(FEditor && FEditor->isVisible(), edit == QLatin1String("open") || edit == QLatin1String("new"));
    const QByteArray saved = test::readFile(m_deck);
    QCOMPARE(saved.contains("typed before the logout"), !edit.isEmpty());
    QCOMPARE(int(saved.count("\nQ")), pairs);
    verifyProgressAndSettings(pairs);
    QVERIFY(!DeckModified);
    // Loops run as before: nothing was told to end.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(3); });
    QCOMPARE(loop.exec(), 3);
    {
        // The user's own close now has nothing to ask about: the pair in the editor was saved.
        kit::DialogScript script;
        QVERIFY(m_fixture->windows->main->FormCloseQuery());
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    // The logout's signal then ends the program, its close saving the same again.
    QCOMPARE(::kill(::getpid(), SIGTERM), 0);
    QTRY_VERIFY(end.requested());
    QCOMPARE(end.finish(), 0);
    QVERIFY(!DeckOpen);
    QCOMPARE(test::readFile(m_deck).contains("typed before the logout"), !edit.isEmpty());
    verifyProgressAndSettings(pairs);
}

void TestSessionEnd::signalDuringASetupErrorStartsNoProgram()
{
    // A deck whose companion holds invalid options says so and then starts the text editor on the
    // companion. A logout while the message is up ends the message, and no editor starts for a
    // session that is going away.
    writeDeck();
    test::writeFile(CompanionPathFor(m_deck), "[QUIZMARK]\r\nNoPriority=  1\r\nFrequency=200\r\n");
    SessionEnd end;
    QList<kit::Shell::Request> started;
    kit::Shell::setRunnerForTests([&started](const kit::Shell::Request& request) {
        started.append(request);
        return 0;
    });
    QStringList captions;
    const kit::Dialogs::Handler previous =
        kit::Dialogs::setHandler([&captions, &end](const kit::DialogRequest& request, QDialog*) {
            captions << request.caption;
            if (request.caption == QLatin1String("Q&A SetUp Data Error")) {
                // The message's own loop is where the signal arrives.
                ::kill(::getpid(), SIGTERM);
                if (!QTest::qWaitFor([&end] { return end.requested(); }, 10000))
                    qWarning("the signal was not seen");
            }
            kit::DialogAnswer answer;
            answer.result = kit::MsgResult::Ok;
            return answer;
        });
    DeckPath = m_deck;
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();
    kit::Dialogs::setHandler(previous);
    QVERIFY2(captions.contains(QStringLiteral("Q&A SetUp Data Error")), qPrintable(captions.join(u'|')));
    QVERIFY(end.requested());
    QVERIFY(started.isEmpty());
    QVERIFY(!DeckOpen);
    QCOMPARE(end.finish(), 0);
    QVERIFY(started.isEmpty());
}

void TestSessionEnd::displayLostSavesWithoutLettingEventsRun()
{
    // Qt's X11 platform reports the broken connection from its event handling and ends the
    // program (exit(1)) when that handling runs again: the close that runs in the report must let
    // no event run. An event that runs during the close stands for that exit here.
    openDeck();
    SessionEnd end;
    typeInEditor(QStringLiteral("open"));
    bool closing = false;
    int ranWhileClosing = 0;
    QTimer::singleShot(0, this, [&] { ranWhileClosing += closing ? 1 : 0; });
    QMetaObject::invokeMethod(
        this, [&] { ranWhileClosing += closing ? 1 : 0; }, Qt::QueuedConnection);
    const char* report = "The X11 connection broke (error 1). Did the X11 server die?";
    QTest::ignoreMessage(QtWarningMsg, report);
    kit::DialogScript script; // nothing is asked
    closing = true;
    qWarning("%s", report);
    closing = false;
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(ranWhileClosing, 0);
    QVERIFY(end.requested());
    QVERIFY(!DeckOpen);
    QVERIFY(test::readFile(m_deck).contains("typed before the logout"));
    verifyProgressAndSettings(4);
    // The editor's own settings too: nothing runs after this close to write them later.
    QVERIFY(!FEditor->isVisible());
    const kit::IniFile settings(ProgramSettingsPath);
    QCOMPARE(settings.readInt(SettingsSection, QStringLiteral("EditorWidth"), 0), FEditor->width());
}

QM_TEST_MAIN(TestSessionEnd)
#include "tst_SessionEnd.moc"
