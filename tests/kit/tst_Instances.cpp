/*
 * Tests how running copies are found and sent messages, each against a real helper process. init
 * points XDG_RUNTIME_DIR at a fresh temporary directory so each test sees only the sockets it
 * makes, and cleanup restores it. startCopy launches the helper and reads its first output line to
 * learn the socket path. The tests then call Instances::findPeers, sendClose or sendRaise and
 * check the helper's further output lines or the socket file.
 */
#include "kit/widgets/Instances.h"
#include "tests/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

using namespace qm::kit;

class TestInstances : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void peerReportsTitleAndStudyWindowAndCloses();
    void raiseRestoresMinimisedCopy();
    void peerSaysWhetherItIsIdle_data();
    void peerSaysWhetherItIsIdle();
    void deadCopysSocketIsRemoved();
    void silentSocketIsRemovedWithoutHanging();
    void foreignFileIsIgnored();

private:
    /// Starts a second copy and waits until it listens; returns its socket path.
    QString startCopy(QProcess& process, const QStringList& extra);
    bool waitForLine(QProcess& process, const QByteArray& line);

    // Created anew by init and deleted by cleanup, which also removes any socket files a test left
    // in it.
    std::unique_ptr<QTemporaryDir> m_runtime;
    // The variable's value before init, put back by cleanup.
    QByteArray m_oldRuntime;
};

void TestInstances::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
}

void TestInstances::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    m_runtime.reset();
}

QString TestInstances::startCopy(QProcess& process, const QStringList& extra)
{
    process.setProgram(QStringLiteral(QM_BINARY_DIR "/tests/instance_helper"));
    process.setArguments(QStringList{QStringLiteral("Quizmark Learner v10.1")} + extra);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    // An empty path tells the caller that the copy did not start or never printed a line; each
    // wait gives up after 10 seconds.
    if (!process.waitForStarted(10000))
        return {};
    while (!process.canReadLine())
        if (!process.waitForReadyRead(10000))
            return {};
    const QByteArray line = process.readLine().trimmed();
    // The first line must be "READY " and the socket path; the six prefix characters are cut off,
    // so "READY abc" yields "abc", and any other first line yields an empty string.
    return line.startsWith("READY ") ? QString::fromUtf8(line.mid(6)) : QString();
}

// Reads lines until one, trimmed, equals the wanted text; lines before it are consumed and lost.
// Returns false once 10 seconds pass with no new output.
bool TestInstances::waitForLine(QProcess& process, const QByteArray& wanted)
{
    for (;;) {
        while (process.canReadLine())
            if (process.readLine().trimmed() == wanted)
                return true;
        if (!process.waitForReadyRead(10000))
            return false;
    }
}

void TestInstances::peerReportsTitleAndStudyWindowAndCloses()
{
    QProcess copy;
    // --studying has the helper open a study window whose title the peer report must list.
    const QString socket = startCopy(copy, {QStringLiteral("--studying")});
    QVERIFY(!socket.isEmpty());
    // The socket lands in the directory set by init and carries the prefix that findPeers looks
    // for.
    QVERIFY(socket.startsWith(m_runtime->path() + QLatin1Char('/') + Instances::namePrefix()));

    const QList<InstancePeer> peers = Instances::findPeers();
    QCOMPARE(peers.size(), 1);
    QCOMPARE(peers[0].serverName, socket);
    QCOMPARE(peers[0].mainTitle, QStringLiteral("Quizmark Learner v10.1"));
    QVERIFY(peers[0].visibleWindows.contains(
        QStringLiteral("Question - Ask All Questions Equally Often Mode - deck.qzs")));

    // The close is answered only once the copy has handled it.
    QVERIFY(Instances::sendClose(socket));
    // The CLOSED line may already be buffered, so the wait runs only when no whole line is there
    // yet.
    QVERIFY(copy.canReadLine() || copy.waitForReadyRead(10000));
    QCOMPARE(copy.readLine().trimmed(), QByteArray("CLOSED"));
    QVERIFY(copy.waitForFinished(10000));
    QCOMPARE(copy.exitCode(), 0);
    // A copy that shuts down normally removes its own socket file.
    QVERIFY(!QFileInfo::exists(socket));
}

void TestInstances::raiseRestoresMinimisedCopy()
{
    QProcess copy;
    const QString socket = startCopy(copy, {QStringLiteral("--minimized")});
    QVERIFY(!socket.isEmpty());
    QVERIFY(Instances::sendRaise(socket));
    // After the raise, the minimised helper must report its state as normal.
    QVERIFY(waitForLine(copy, "STATE normal"));
    QVERIFY(Instances::sendClose(socket));
    QVERIFY(copy.waitForFinished(10000));
}

void TestInstances::peerSaysWhetherItIsIdle_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("idle");
    // With --idle the copy reports itself idle; with --studying it says nothing about idleness,
    // which must read as false.
    QTest::newRow("idle") << QStringList{QStringLiteral("--idle")} << true;
    QTest::newRow("studying, says nothing") << QStringList{QStringLiteral("--studying")} << false;
}

void TestInstances::peerSaysWhetherItIsIdle()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, idle);
    QProcess copy;
    const QString socket = startCopy(copy, arguments);
    QVERIFY(!socket.isEmpty());
    const QList<InstancePeer> peers = Instances::findPeers();
    QCOMPARE(peers.size(), 1);
    QCOMPARE(peers[0].idle, idle);
    QCOMPARE(peers[0].mainTitle, QStringLiteral("Quizmark Learner v10.1"));
    QVERIFY(Instances::sendClose(socket));
    QVERIFY(copy.waitForFinished(10000));
}

void TestInstances::deadCopysSocketIsRemoved()
{
    QProcess copy;
    const QString socket = startCopy(copy, {});
    QVERIFY(!socket.isEmpty());
    copy.kill();  // no chance to remove its socket file
    QVERIFY(copy.waitForFinished(10000));
    QVERIFY(QFileInfo::exists(socket));

    // findPeers cannot reach the dead socket, so it leaves it out of the result and deletes the
    // file; a later close to that path then fails.
    QVERIFY(Instances::findPeers().isEmpty());
    QVERIFY(!QFileInfo::exists(socket));
    QVERIFY(!Instances::sendClose(socket));
}

void TestInstances::silentSocketIsRemovedWithoutHanging()
{
    // A listener that never answers (here: nobody runs this thread's event loop to accept).
    QLocalServer silent;
    // The name carries the peer prefix, so findPeers treats it as a peer socket.
    const QString path = m_runtime->path() + QLatin1Char('/') + Instances::namePrefix() + QStringLiteral("999999");
    QVERIFY(silent.listen(path));
    QElapsedTimer timer;
    timer.start();
    // The call must give up on the unanswering listener, finish in under 5 seconds and delete its
    // file.
    QVERIFY(Instances::findPeers(200).isEmpty());
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(!QFileInfo::exists(path));
}

void TestInstances::foreignFileIsIgnored()
{
    // A name without the peer prefix must be neither reported nor deleted.
    QFile other(m_runtime->path() + QStringLiteral("/some-other-program-socket"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QVERIFY(Instances::findPeers().isEmpty());
    QVERIFY(other.exists());
}

QM_TEST_MAIN(TestInstances)
#include "tst_Instances.moc"
