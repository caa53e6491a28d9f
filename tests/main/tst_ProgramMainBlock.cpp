#include "kit/base/IniFile.h"
#include "kit/widgets/Instances.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace qm::kit;

namespace {

/// The "SigIgn" mask of a running process (bit n-1 for signal n), from /proc.
quint64 ignoredSignals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    return 0;
}

/// Starts the program in home (whose environment it gets: this process looks for it in the same
/// runtime folder); false when it did not start.
bool startProgram(QProcess& program, const qm::test::PrivateHome& home, const QStringList& arguments,
                  QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
{
    program.setProcessEnvironment(home.programEnvironment());
    program.setWorkingDirectory(home.path());
    program.setProcessChannelMode(channels);
    program.start(QStringLiteral(QM_BINARY_DIR "/main/quizmark-learner"), arguments);
    return program.waitForStarted(10000);
}

} // namespace

/// The real program, started as a process of its own: it starts, listens for later copies and
/// ends when a later copy closes it, writing its settings on the way.
class TestProgramMainBlock : public QObject {
    Q_OBJECT

private slots:
    void startsListensAndClosesOnRequest();
    void deckHandedOverByAnIdleCopy();
    void endSignalSavesWhatACloseSaves_data();
    void endSignalSavesWhatACloseSaves();
    void hangUpIgnoredByTheStarterStaysIgnored();
};

void TestProgramMainBlock::startsListensAndClosesOnRequest()
{
    qm::test::PrivateHome home;
    QVERIFY(home.isValid());

    QProcess program;
    QVERIFY(startProgram(program, home, {QStringLiteral("/H")}));

    QList<InstancePeer> peers;
    QTRY_VERIFY_WITH_TIMEOUT(!(peers = Instances::findPeers()).isEmpty(), 20000);
    QCOMPARE(peers.size(), 1);
    QCOMPARE(peers[0].mainTitle, QStringLiteral("Quizmark Learner v10.1"));
    QVERIFY(peers[0].visibleWindows.contains(QStringLiteral("Quizmark Learner v10.1")));
    // A file-size limit must fail a save with a message, not kill the program: the signal is ignored.
    QCOMPARE(ignoredSignals(program.processId()) & (quint64(1) << (SIGXFSZ - 1)), quint64(1) << (SIGXFSZ - 1));
    QVERIFY(peers[0].idle);  // no deck open: a later copy started with a deck may take its place

    QVERIFY(Instances::sendClose(peers[0].serverName));
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const IniFile settings(home.filePath(QStringLiteral(".config/Northgrove Software/QMLEARNER_100/QUIZMARK.INI")));
    QCOMPARE(settings.readString(QStringLiteral("QUIZMARK"), QStringLiteral("IAmFirst")), QStringLiteral("1"));
    QCOMPARE(settings.readString(QStringLiteral("QUIZMARK"), QStringLiteral("WFontName")), QStringLiteral("Arial"));
    QCOMPARE(settings.readString(QStringLiteral("QUIZMARK"), QStringLiteral("MainWidth")), QStringLiteral("600"));
}

void TestProgramMainBlock::deckHandedOverByAnIdleCopy()
{
    qm::test::PrivateHome home;
    QVERIFY(home.isValid());
    const QString deck = home.filePath(QStringLiteral("notes.qzs"));
    {
        QFile file(deck);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Q1=One plus one?\r\nA1=2\r\nQ2=Two plus two?\r\nA2=4\r\nQ3=Three?\r\nA3=3\r\n");
    }

    QProcess first;
    QVERIFY(startProgram(first, home, {QStringLiteral("/H")}));
    QTRY_VERIFY_WITH_TIMEOUT(Instances::findPeers().size() == 1, 20000);

    // The first copy has no deck open: it is closed and the second one opens the deck.
    QProcess second;
    QVERIFY(startProgram(second, home, {QStringLiteral("/H"), deck}));
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(first.exitCode(), 0);
    QList<InstancePeer> peers;
    QTRY_VERIFY_WITH_TIMEOUT((peers = Instances::findPeers()).size() == 1 && !peers[0].idle, 20000);
    QCOMPARE(second.state(), QProcess::Running);
    bool studying = false;
    for (const QString& title : peers[0].visibleWindows)
        studying = studying || title.startsWith(QStringLiteral("Question -"));
    QVERIFY2(studying, qPrintable(peers[0].visibleWindows.join(QLatin1Char('|'))));

    QVERIFY(Instances::sendClose(peers[0].serverName));
    QVERIFY(second.waitForFinished(20000));
}

void TestProgramMainBlock::endSignalSavesWhatACloseSaves_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (logout, shutdown)") << int(SIGTERM);
    QTest::newRow("SIGHUP (session gone)") << int(SIGHUP);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

void TestProgramMainBlock::endSignalSavesWhatACloseSaves()
{
    // The session's study progress and the program's settings live in memory until a close writes
    // them: a signal must not lose them.
    QFETCH(int, signalNumber);
    qm::test::PrivateHome home;
    QVERIFY(home.isValid());
    const QString deck = home.filePath(QStringLiteral("notes.qzs"));
    const QByteArray source = "Q1=One plus one?\r\nA1=2\r\nQ2=Two plus two?\r\nA2=4\r\nQ3=Three?\r\nA3=3\r\n";
    {
        QFile file(deck);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(source);
    }
    const QString companion = home.filePath(QStringLiteral("notes.qzd"));
    const QString settingsPath =
        home.filePath(QStringLiteral(".config/Northgrove Software/QMLEARNER_100/QUIZMARK.INI"));
    auto contains = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    };
    auto progressLines = [&companion] {
        QFile file(companion);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        int count = 0;
        for (const QByteArray& line : file.readAll().split('\n'))
            count += line.startsWith("Q&A") ? 1 : 0;
        return count;
    };

    QProcess program;
    QVERIFY(startProgram(program, home, {QStringLiteral("/H"), deck}));
    auto studying = [] {
        for (const InstancePeer& peer : Instances::findPeers())
            for (const QString& title : peer.visibleWindows)
                if (title.startsWith(QStringLiteral("Question -")))
                    return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(studying(), 20000);
    // The open wrote the options and the pairs' first progress; the day of use and the window's
    // settings are written by a close only.
    QCOMPARE(progressLines(), 3);
    QVERIFY(!contains(companion, "LastDayUsed="));
    QVERIFY(!contains(settingsPath, "WFontName="));

    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QCOMPARE(progressLines(), 3);
    QVERIFY(contains(companion, "LastDayUsed="));
    QFile saved(deck);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("Q3=Three?"));
    const IniFile settings(settingsPath);
    QCOMPARE(settings.readString(QStringLiteral("QUIZMARK"), QStringLiteral("UsedFilePath1")), deck);
    QCOMPARE(settings.readString(QStringLiteral("QUIZMARK"), QStringLiteral("WFontName")), QStringLiteral("Arial"));
}

void TestProgramMainBlock::hangUpIgnoredByTheStarterStaysIgnored()
{
    // Started with "nohup" (SIGHUP ignored), the program outlives its terminal: the hang-up does
    // nothing, while SIGTERM still ends it the way a close does.
    qm::test::PrivateHome home;
    QVERIFY(home.isValid());

    QProcess program;
    program.setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
    QVERIFY(startProgram(program, home, {QStringLiteral("/H")}, QProcess::ForwardedOutputChannel));
    QTRY_VERIFY_WITH_TIMEOUT(Instances::findPeers().size() == 1, 20000);
    const quint64 hangUp = quint64(1) << (SIGHUP - 1);
    QCOMPARE(ignoredSignals(program.processId()) & hangUp, hangUp);

    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGHUP), 0);
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QByteArray said = program.readAllStandardError();
    QVERIFY2(said.contains("signal 15: saving and ending") && !said.contains("signal 1:"), said.constData());
    const IniFile settings(home.filePath(QStringLiteral(".config/Northgrove Software/QMLEARNER_100/QUIZMARK.INI")));
    QCOMPARE(settings.readString(QStringLiteral("QUIZMARK"), QStringLiteral("WFontName")), QStringLiteral("Arial"));
}

QM_TEST_MAIN(TestProgramMainBlock)
#include "tst_ProgramMainBlock.moc"
