/*
 * Tests the startup decision functions without windows. DecideStartup takes whether another copy
 * was found and what it is doing, the AllowMulti value, the command-line arguments and a
 * fileExists predicate. It picks between starting, raising the running copy and ending, or handing
 * a deck over, together with the message to show. The rows in decision_data fix the precedence of
 * these inputs. Other tests cover the stored parameter slots, the window-title matchers, and
 * reading AllowMulti while writing IAmFirst in a temporary ini file.
 */
#include "main/ProgramMainBlock.h"
#include "tests/TestMain.h"

#include "kit/base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qm;

// Declaring the enums as metatypes lets them serve as QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(qm::StartAction)
Q_DECLARE_METATYPE(qm::StartMessage)

class TestStartupDecision : public QObject {
    Q_OBJECT

private slots:
    void decision_data();
    void decision();
    void handOverStoresExaminedArguments();
    void titles_data();
    void titles();
    void allowMultiReadAndIAmFirstWritten_data();
    void allowMultiReadAndIAmFirstWritten();
    void missingSettingsFolderIsLeftAlone();
};

void TestStartupDecision::decision_data()
{
    QTest::addColumn<bool>("copyFound");
    QTest::addColumn<bool>("studying");
    QTest::addColumn<bool>("idle");
    QTest::addColumn<int>("allowMulti");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("existing");
    // The reply given if the run-another-copy question is asked.
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<StartAction>("action");
    QTest::addColumn<StartMessage>("message");
    // The argument handed to the running copy; empty when there is no hand-over.
    QTest::addColumn<QString>("handOver");

    // These paths are only looked up by the fileExists lambda, so none must exist on disk; missing
    // is never listed in existing.
    const QString deck = QStringLiteral("/decks/spanish.qzu");
    const QString other = QStringLiteral("/decks/french.qzs");
    const QString missing = QStringLiteral("/decks/missing.qzs");
    const QStringList none;
    const QStringList decks{deck, other};

    // Without a copy the program starts, whatever AllowMulti and the arguments are.
    QTest::newRow("no copy, AllowMulti 1") << false << false << false << 1 << QStringList{deck} << decks << false
                                           << StartAction::Start << StartMessage::None << QString();
    QTest::newRow("no copy, AllowMulti 0") << false << false << false << 0 << none << decks << false
                                           << StartAction::Start << StartMessage::None << QString();
    // With a copy and AllowMulti 1 the question is asked, and Yes starts a new copy.
    QTest::newRow("copy, AllowMulti 1, Yes") << true << false << false << 1 << none << decks << true
                                             << StartAction::Start << StartMessage::RunAnotherCopy << QString();
    // With No, a studying copy is raised and this one ends even though a deck was given: the
    // question comes before any hand-over.
    QTest::newRow("copy studying, AllowMulti 1, deck, No")
        << true << true << false << 1 << QStringList{deck} << decks << false << StartAction::RaiseAndEnd
        << StartMessage::RunAnotherCopy << QString();
    QTest::newRow("copy studying, deck") << true << true << false << 0 << QStringList{deck} << decks << false
                                         << StartAction::HandOver << StartMessage::None << deck;
    // Only the value 1 enables the question; 2 behaves like 0.
    QTest::newRow("copy studying, AllowMulti 2 is not 1")
        << true << true << false << 2 << QStringList{deck} << decks << false << StartAction::HandOver
        << StartMessage::None << deck;
    // Upper-case /H is skipped as a switch; with no deck left the copy is only raised.
    QTest::newRow("copy studying, only /H") << true << true << false << 0 << QStringList{QStringLiteral("/H")} << decks
                                            << false << StartAction::RaiseAndEnd << StartMessage::None << QString();
    QTest::newRow("copy studying, missing path") << true << true << false << 0 << QStringList{missing} << decks << false
                                                 << StartAction::RaiseAndEnd << StartMessage::None << QString();
    // /D, /P and the empty argument are skipped, and the first existing path left is handed over.
    QTest::newRow("copy studying, switches and empty skipped")
        << true << true << false << 0 << QStringList{QStringLiteral("/D"), QString(), QStringLiteral("/P"), other}
        << decks << false << StartAction::HandOver << StartMessage::None << other;
    // Lower-case "/h" is not taken as the switch: when a file of that name exists it is handed
    // over ahead of the deck.
    QTest::newRow("copy studying, lower-case /h is examined like a path")
        << true << true << false << 0 << QStringList{QStringLiteral("/h"), deck}
        << QStringList{QStringLiteral("/h"), deck} << false << StartAction::HandOver << StartMessage::None
        << QStringLiteral("/h");
    QTest::newRow("copy studying, lower-case /h that is no file, then deck")
        << true << true << false << 0 << QStringList{QStringLiteral("/h"), deck} << decks << false
        << StartAction::HandOver << StartMessage::None << deck;
    // Arguments are tried in order and the first existing one wins: missing is passed over, so
    // other is chosen before deck.
    QTest::newRow("copy studying, first of two decks")
        << true << true << false << 0 << QStringList{missing, other, deck} << decks << false << StartAction::HandOver
        << StartMessage::None << other;
    // A copy with no deck and no dialog takes the deck the way a studying one does; a copy busy
    // elsewhere is named as the reason, and only when a deck was asked for.
    QTest::newRow("copy idle, deck") << true << false << true << 0 << QStringList{deck} << decks << false
                                     << StartAction::HandOver << StartMessage::None << deck;
    QTest::newRow("copy idle, no arguments") << true << false << true << 0 << none << decks << false
                                             << StartAction::RaiseAndEnd << StartMessage::None << QString();
    QTest::newRow("copy idle, missing path") << true << false << true << 0 << QStringList{missing} << decks << false
                                             << StartAction::RaiseAndEnd << StartMessage::None << QString();
    // A copy neither studying nor idle is raised with the busy message when a deck was given, even
    // after a /H switch.
    QTest::newRow("copy busy, deck") << true << false << false << 0 << QStringList{QStringLiteral("/H"), deck} << decks
                                     << false << StartAction::RaiseAndEnd << StartMessage::RunningCopyBusy << QString();
    QTest::newRow("copy busy, no arguments") << true << false << false << 0 << none << decks << false
                                             << StartAction::RaiseAndEnd << StartMessage::None << QString();
    // AllowMulti 1 comes before the busy state: the question is asked and Yes starts a new copy.
    QTest::newRow("copy busy, AllowMulti 1 asks instead")
        << true << false << false << 1 << QStringList{deck} << decks << true << StartAction::Start
        << StartMessage::RunAnotherCopy << QString();
}

void TestStartupDecision::decision()
{
    QFETCH(bool, copyFound);
    QFETCH(bool, studying);
    QFETCH(bool, idle);
    QFETCH(int, allowMulti);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, existing);
    QFETCH(bool, answerYes);
    QFETCH(StartAction, action);
    QFETCH(StartMessage, message);
    QFETCH(QString, handOver);

    StartupInputs inputs;
    inputs.copyFound = copyFound;
    inputs.copyStudying = studying;
    inputs.copyIdle = idle;
    inputs.allowMulti = allowMulti;
    inputs.arguments = arguments;
    // existing is captured by reference; the lambda is only used while this row runs.
    inputs.fileExists = [&](const QString& path) { return existing.contains(path); };
    inputs.answerYes = answerYes;
    // AsksToRunAnotherCopy must be true exactly for the rows expecting the RunAnotherCopy message.
    QCOMPARE(AsksToRunAnotherCopy(copyFound, allowMulti), message == StartMessage::RunAnotherCopy);
    const StartupDecision decision = DecideStartup(inputs);
    QCOMPARE(decision.action, action);
    QCOMPARE(decision.message, message);
    QCOMPARE(decision.handOverArgument, handOver);
}

void TestStartupDecision::handOverStoresExaminedArguments()
{
    StartupInputs inputs;
    inputs.copyFound = true;
    inputs.copyStudying = true;
    // Eleven arguments, of which the second becomes /H and only the third exists.
    for (int i = 1; i <= 11; ++i)
        inputs.arguments << QStringLiteral("/none/%1.qzs").arg(i);
    inputs.arguments[1] = QStringLiteral("/H");
    inputs.fileExists = [](const QString& path) { return path == QLatin1String("/none/3.qzs"); };
    const StartupDecision decision = DecideStartup(inputs);
    QCOMPARE(decision.action, StartAction::HandOver);
    QCOMPARE(decision.handOverArgument, QStringLiteral("/none/3.qzs"));
    // Slot 0 stays empty and slots 1 to 9 hold the first nine arguments in order, /H included,
    // although only an existing path is handed over.
    QVERIFY(decision.params[0].isEmpty());
    QCOMPARE(decision.params[1], QStringLiteral("/none/1.qzs"));
    QCOMPARE(decision.params[2], QStringLiteral("/H"));
    QCOMPARE(decision.params[9], QStringLiteral("/none/9.qzs"));  // arguments 10 and 11 are not kept
}

void TestStartupDecision::titles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("runningCopy");
    QTest::addColumn<bool>("studyWindow");
    // A title matches the running copy when it starts with the full product title in any case; a
    // shorter title or one with text in front does not.
    QTest::newRow("main caption") << QStringLiteral("Quizmark Learner v10.1") << true << false;
    QTest::newRow("capitals") << QStringLiteral("QUIZMARK LEARNER") << true << false;
    QTest::newRow("shorter than the title") << QStringLiteral("Quizmark Learne") << false << false;
    QTest::newRow("another program") << QStringLiteral("Notes - Quizmark Learner") << false << false;
    // A study window title starts with "Question -" or "Answer -" in any case; exactly "Answer -"
    // matches, but no dash or a dash right after the word does not.
    QTest::newRow("question window") << QStringLiteral("Question - Leitner Box System Mode - a.qzs") << false << true;
    QTest::newRow("answer window, lower case") << QStringLiteral("answer - x") << false << true;
    QTest::newRow("exactly Answer -") << QStringLiteral("Answer -") << false << true;
    QTest::newRow("Answer without dash") << QStringLiteral("Answer") << false << false;
    QTest::newRow("Question dash without blank") << QStringLiteral("Question-") << false << false;
}

void TestStartupDecision::titles()
{
    QFETCH(QString, title);
    QFETCH(bool, runningCopy);
    QFETCH(bool, studyWindow);
    QCOMPARE(IsRunningCopyTitle(title), runningCopy);
    QCOMPARE(IsStudyWindowTitle(title), studyWindow);
}

void TestStartupDecision::allowMultiReadAndIAmFirstWritten_data()
{
    // Bytes of the ini as it is before the call; an empty value means no file is written.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("copyFound");
    QTest::addColumn<int>("allowMulti");
    QTest::addColumn<QString>("iAmFirst");
    // IAmFirst ends up 1 when no copy was found and 0 when one was, whatever the file held before.
    QTest::newRow("no file, no copy") << QByteArray() << false << 0 << QStringLiteral("1");
    QTest::newRow("no file, copy") << QByteArray() << true << 0 << QStringLiteral("0");
    QTest::newRow("AllowMulti 1, copy") << QByteArray("[QUIZMARK]\r\nAllowMulti=1\r\nIAmFirst=1\r\n") << true << 1
                                        << QStringLiteral("0");
    // Blanks before the number are accepted, while a value that is not a number reads as 0.
    QTest::newRow("AllowMulti 1, no copy") << QByteArray("[QUIZMARK]\r\nAllowMulti=  1\r\nIAmFirst=0\r\n") << false
                                           << 1 << QStringLiteral("1");
    QTest::newRow("AllowMulti not a number") << QByteArray("[QUIZMARK]\r\nAllowMulti=yes\r\n") << false << 0
                                             << QStringLiteral("1");
}

void TestStartupDecision::allowMultiReadAndIAmFirstWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, copyFound);
    QFETCH(int, allowMulti);
    QFETCH(QString, iAmFirst);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QUIZMARK.INI"));
    // For rows without bytes no file is created, so the call itself must write the ini.
    if (!before.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    QCOMPARE(ReadAllowMultiAndMarkFirst(path, copyFound), allowMulti);
    const kit::IniFile after(path);
    QCOMPARE(after.readString(QStringLiteral("QUIZMARK"), QStringLiteral("IAmFirst")), iAmFirst);
    // One section only, whatever case the entry routine names it in.
    QCOMPARE(after.lines().filter(QStringLiteral("[")).size(), 1);
}

void TestStartupDecision::missingSettingsFolderIsLeftAlone()
{
    QTemporaryDir dir;
    // The ini's folder does not exist: the call returns 0 and must not create the folder.
    const QString path = dir.filePath(QStringLiteral("not/there/QUIZMARK.INI"));
    QCOMPARE(ReadAllowMultiAndMarkFirst(path, true), 0);
    QVERIFY(!QDir(dir.filePath(QStringLiteral("not"))).exists());
}

QM_TEST_MAIN(TestStartupDecision)
#include "tst_StartupDecision.moc"
