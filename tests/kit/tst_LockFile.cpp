#include "kit/base/LockFile.h"
#include "tests/TestMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using qm::kit::LockFile;

namespace {

QByteArray readProc(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(4096);
}

/// Field 22 of /proc/<pid>/stat: when the process started.
QByteArray startTimeOf(qint64 pid)
{
    const QByteArray stat = readProc(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ').value(19);
}

QByteArray pidNamespace()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/ns/pid")).section(QLatin1Char('/'), -1).toUtf8();
}

struct LockText {
    qint64 pid = 0;
    QByteArray host = QSysInfo::machineHostName().toUtf8();
    QByteArray machine = QSysInfo::machineUniqueId();
    QByteArray boot = QSysInfo::bootUniqueId();
    QByteArray program = "quizmark-learner";
    QByteArray started;       // empty: the previous release's text (Qt's five lines)
    QByteArray pidSpace;
    QByteArray bytes() const
    {
        QByteArray text = QByteArray::number(pid) + '\n' + program + '\n' + host + '\n' + machine + '\n' + boot + '\n';
        if (!started.isEmpty())
            text += started + '\n' + pidSpace + '\n';
        return text;
    }
};

} // namespace

class TestLockFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void leftOverOrNot_data();
    void leftOverOrNot();
    void aLockHeldHereIsHeld_data();
    void aLockHeldHereIsHeld();
    void previousReleaseReadsTheLock();
    void aLockAnotherProcessHoldsIsHeld_data();
    void aLockAnotherProcessHoldsIsHeld();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString lockPath() const { return m_dir->filePath(QStringLiteral("deck.qzs.lock")); }
    /// A live process of this computer (not this one), ended in cleanup.
    qint64 liveProcess();
    std::unique_ptr<QProcess> m_live;
};

void TestLockFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The temporary folder's file system must not decide the rows.
    LockFile::setFlockOnlyHereForTests(false);
}

void TestLockFile::cleanup()
{
    LockFile::setFlockForTests({});
    LockFile::setUnnamedFilesForTests(true);
    LockFile::setFlockOnlyHereForTests(std::nullopt);
    if (m_live) {
        m_live->kill();
        m_live->waitForFinished();
        m_live.reset();
    }
    m_dir.reset();
}

qint64 TestLockFile::liveProcess()
{
    m_live = std::make_unique<QProcess>();
    m_live->start(QStringLiteral("sleep"), {QStringLiteral("600")});
    return m_live->waitForStarted() ? m_live->processId() : 0;
}

void TestLockFile::leftOverOrNot_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("flockWorks");
    QTest::addColumn<int>("expected");    // LockFile::State
    QTest::addColumn<QString>("words");   // what why says, "" for nothing to check

    const int taken = int(LockFile::State::Taken);
    const int held = int(LockFile::State::Held);
    const int unproven = int(LockFile::State::Unproven);
    struct Row {
        const char* setup;
        int withFlock;     // where flock works: a lock nobody holds is left over
        int withoutFlock;  // where it fails (ENOLCK): only a provably gone process's
        const char* words; // why, without flock
    };
    const Row rows[] = {
        {"dead PID", taken, taken, ""},
        {"dead PID, previous release's lock", taken, taken, ""},
        {"live PID with the same start time", taken, held, "process "},
        {"live PID, previous release's lock", taken, held, "process "},
        {"live PID whose start time differs", taken, taken, ""},
        {"live PID of an earlier boot", taken, taken, ""},
        {"own PID not held", taken, unproven, "names this copy's own process number|remove %LOCK%"},
        {"live PID of another PID namespace", taken, unproven, "another process namespace|remove %LOCK%"},
        {"live PID of another program", taken, taken, ""},
        {"live PID of another program, previous release's lock", taken, taken, ""},
        // A stick taken out of another computer during an edit, a folder received from someone:
        // where flock says nobody holds the lock, nobody does.
        {"other host", taken, unproven, "on the computer elsewhere.example|remove %LOCK%"},
        {"other machine id", taken, unproven, "remove %LOCK%"},
        // sshfs and other FUSE file systems keep flocks in this computer's kernel only.
        {"other host on FUSE", unproven, unproven, "on the computer elsewhere.example|remove %LOCK%"},
        {"empty young lock", held, held, ""},
        {"empty old lock", taken, taken, ""},
        // A file server's clock ahead of this one, a zip that keeps dates.
        {"empty lock dated in the future", taken, taken, ""},
        {"names no process", taken, unproven, "names no process|remove %LOCK%"},
    };
    for (const Row& row : rows) {
        QTest::addRow("%s, flock works", row.setup) << QString::fromLatin1(row.setup) << true << row.withFlock
                                                    << QString();
        QTest::addRow("%s, no flock", row.setup) << QString::fromLatin1(row.setup) << false << row.withoutFlock
                                                 << QString::fromLatin1(row.words);
    }
}

void TestLockFile::leftOverOrNot()
{
    QFETCH(QString, setup);
    QFETCH(bool, flockWorks);
    QFETCH(int, expected);
    QFETCH(QString, words);

    LockText text;
    text.started = "1";
    text.pidSpace = pidNamespace();
    QByteArray bytes;
    qint64 ageSeconds = 0;
    if (setup.startsWith(QLatin1String("dead PID"))) {
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted());
        text.pid = ended.processId();
        text.started = startTimeOf(text.pid);
        QVERIFY(ended.waitForFinished());
        if (text.started.isEmpty())
            text.started = "12345";
    } else if (setup.startsWith(QLatin1String("live PID")) || setup.startsWith(QLatin1String("other host")) ||
               setup == QLatin1String("other machine id")) {
        text.pid = liveProcess();
        QVERIFY(text.pid > 0);
        text.started = startTimeOf(text.pid);
        QVERIFY(!text.started.isEmpty());
        // The live process is a copy of the program the lock names, unless the row says otherwise.
        text.program = setup.contains(QLatin1String("another program")) ? "quizmark-learner" : "sleep";
    } else if (setup == QLatin1String("own PID not held")) {
        // In a PID namespace every copy can have this number: a live one's lock looks the same.
        text.pid = QCoreApplication::applicationPid();
        text.started = startTimeOf(text.pid);
    }
    if (setup.endsWith(QLatin1String("previous release's lock")))
        text.started.clear();
    if (setup == QLatin1String("live PID whose start time differs"))
        text.started = QByteArray::number(text.started.toLongLong() + 1);
    if (setup == QLatin1String("live PID of an earlier boot"))
        text.boot = "00000000-0000-0000-0000-000000000000";
    if (setup == QLatin1String("live PID of another PID namespace"))
        text.pidSpace = "pid:[1]";
    if (setup.startsWith(QLatin1String("other host")))
        text.host = "elsewhere.example";
    if (setup.endsWith(QLatin1String("on FUSE")))
        LockFile::setFlockOnlyHereForTests(true);
    if (setup == QLatin1String("other machine id"))
        text.machine = "0123456789abcdef0123456789abcdef";
    if (setup.startsWith(QLatin1String("empty"))) {
        if (setup.contains(QLatin1String("old")))
            ageSeconds = 3600;
        else if (setup.contains(QLatin1String("future")))
            ageSeconds = -3600;
    } else if (setup == QLatin1String("names no process")) {
        bytes = "not a number\n";
    } else {
        bytes = text.bytes();
    }
    {
        QFile lock(lockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QCOMPARE(lock.write(bytes), bytes.size());
        if (ageSeconds != 0)
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
    }

    // Without flock (NFS without its lock daemon) every flock fails; with it, this records the
    // flocks taken, for the young empty lock that must not get one.
    QSet<QString> flocked;
    LockFile::setFlockForTests([&](const QString& path) {
        flocked.insert(path);
        return flockWorks ? 0 : ENOLCK;
    });
    LockFile lock(lockPath());
    QString why;
    const LockFile::State state = lock.take(&why);
    QCOMPARE(int(state), expected);
    if (state == LockFile::State::Taken) {
        // Taken over: the lock now names this process.
        QFile now(lockPath());
        QVERIFY(now.open(QIODevice::ReadOnly));
        QCOMPARE(now.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
    } else {
        QCOMPARE(readProc(lockPath()), bytes); // left as it was
        for (QString word : words.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            word.replace(QStringLiteral("%LOCK%"), lockPath());
            QVERIFY2(why.contains(word), qPrintable(why));
        }
    }
    if (setup == QLatin1String("empty young lock"))
        QVERIFY2(flocked.isEmpty(), "a young empty lock, maybe one being made, was flocked");
}

void TestLockFile::aLockHeldHereIsHeld_data()
{
    QTest::addColumn<bool>("flockWorks");
    QTest::addColumn<bool>("unnamedFiles"); // false: made empty under its name, then filled
    QTest::newRow("flock works") << true << true;
    QTest::newRow("no flock") << false << true;
    QTest::newRow("flock works, named") << true << false;
    QTest::newRow("no flock, named") << false << false;
}

void TestLockFile::aLockHeldHereIsHeld()
{
    // One copy's own consecutive locks: a second take while the first holds it is refused, and
    // once released the lock is gone and can be taken again.
    QFETCH(bool, flockWorks);
    QFETCH(bool, unnamedFiles);
    LockFile::setFlockForTests([=](const QString&) { return flockWorks ? 0 : ENOLCK; });
    LockFile::setUnnamedFilesForTests(unnamedFiles);
    LockFile first(lockPath());
    LockFile second(lockPath());
    QString why;
    QCOMPARE(first.take(&why), LockFile::State::Taken);
    // Made whole: the text names this process.
    QCOMPARE(readProc(lockPath()).split('\n').value(0).toLongLong(), QCoreApplication::applicationPid());
    QCOMPARE(second.take(&why), LockFile::State::Held);
    QVERIFY(QFile::exists(lockPath()));
    first.release();
    QVERIFY(!QFile::exists(lockPath()));
    QCOMPARE(second.take(&why), LockFile::State::Taken);
    second.release();
    QCOMPARE(first.take(&why), LockFile::State::Taken);
}

void TestLockFile::previousReleaseReadsTheLock()
{
    // The previous release reads a lock with QLockFile: the same process, program and computer,
    // and a lock it cannot take while this one holds it.
    LockFile lock(lockPath());
    QString why;
    QCOMPARE(lock.take(&why), LockFile::State::Taken);
    QLockFile previous(lockPath());
    previous.setStaleLockTime(0);
    qint64 pid = 0;
    QString host;
    QString program;
    QVERIFY(previous.getLockInfo(&pid, &host, &program));
    QCOMPARE(pid, QCoreApplication::applicationPid());
    QCOMPARE(host, QSysInfo::machineHostName());
    QVERIFY(!previous.tryLock(0));
    QCOMPARE(startTimeOf(pid).isEmpty(), false);
    QVERIFY(readProc(lockPath()).contains(QByteArray("\n" + startTimeOf(pid) + "\n")));
}

void TestLockFile::aLockAnotherProcessHoldsIsHeld_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("ageSeconds");
    QTest::newRow("another computer's lock") << QByteArray("4242\nquizmark-learner\nelsewhere.example\n"
                                                           "0123456789abcdef0123456789abcdef\nboot\n")
                                             << qint64(0);
    QTest::newRow("lock naming a process of another program")
        << QByteArray::number(QCoreApplication::applicationPid()) + "\nsomething-else\n" +
               QSysInfo::machineHostName().toUtf8() + '\n'
        << qint64(0);
    QTest::newRow("empty lock dated in the future") << QByteArray() << qint64(-3600);
    QTest::newRow("empty old lock") << QByteArray() << qint64(3600);
}

void TestLockFile::aLockAnotherProcessHoldsIsHeld()
{
    // A real process holds the flock of a lock that would be left over were it not held: a lock
    // is only taken over where nobody holds it, whatever it says.
    QFETCH(QByteArray, text);
    QFETCH(qint64, ageSeconds);
    {
        QFile lock(lockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QCOMPARE(lock.write(text), text.size());
        if (ageSeconds != 0)
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
    }
    m_live = std::make_unique<QProcess>();
    // --no-fork: the process that holds the flock is the one ended below.
    m_live->start(QStringLiteral("flock"), {QStringLiteral("--exclusive"), QStringLiteral("--no-fork"), lockPath(),
                                            QStringLiteral("sleep"), QStringLiteral("600")});
    QVERIFY(m_live->waitForStarted());
    const auto heldByHelper = [this] {
        const int fd = ::open(QFile::encodeName(lockPath()).constData(), O_RDONLY | O_CLOEXEC);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0)
            ::close(fd);
        return held;
    };
    QTRY_VERIFY(heldByHelper());

    LockFile lock(lockPath());
    QString why;
    QCOMPARE(lock.take(&why), LockFile::State::Held);
    QCOMPARE(readProc(lockPath()), text);

    // Once that process ends, nobody holds it.
    m_live->kill();
    QVERIFY(m_live->waitForFinished());
    QCOMPARE(lock.take(&why), LockFile::State::Taken);
}

QM_TEST_MAIN(TestLockFile)
#include "tst_LockFile.moc"
