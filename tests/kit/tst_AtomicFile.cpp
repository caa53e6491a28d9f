/*
 * Tests the AtomicFile writes, which replace a named file as a whole or not at all, refuse targets
 * that are links, pipes or folders, keep the old file's permission bits, and name their temporary
 * files with a marker that removeLeftovers later uses to find what interrupted writes left behind.
 * The `FileSizeLimit` guard forces real write failures, and `entries` lists a folder so each test
 * can check that no stray temporary file stays. Two hooks steer the code under test:
 * `setLockFailureForTests` decides the result of each lock attempt, and `Clock::setForTests` fixes
 * the time that leftovers are aged against. `cleanup` resets both hooks after every test.
 */
#include "kit/base/AtomicFile.h"
#include "kit/base/Clock.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using qm::kit::AtomicFile;
using qm::kit::Clock;
using qm::test::readFile;
using qm::test::writeFile;

namespace {

/// Lowers the file-size limit (ulimit -f) for the scope, with the signal ignored as the program
/// ignores it; the old limit and signal action come back at the end.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered. Otherwise a write past the limit would
    // raise SIGXFSZ, whose default action ends the test process. With it ignored, the write fails
    // with EFBIG instead, whose text is the "File too large" that the test checks. Only the soft
    // limit is lowered and the hard limit is kept, so `ok()` reports whether setrlimit accepted
    // the change.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // The limit is restored before the signal action, so the signal stays ignored for as long as
    // the low limit is in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the old limit and handler a second time from its own destructor, so
    // copying is not allowed.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    // Holds both the soft and the hard limit as read at construction, and both are written back as
    // they were.
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// Hidden entries are included so that no leftover escapes the comparisons. `.` and `..` are
// excluded, so an empty folder gives an empty list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void fileSizeLimitGivesTheRealReason_data();
    void fileSizeLimitGivesTheRealReason();
    void uncommittedWriterLeavesOldFile();
    void targetThatIsNotARegularFileIsRefused_data();
    void targetThatIsNotARegularFileIsRefused();
    void replacingKeepsPermissions_data();
    void replacingKeepsPermissions();
    void temporaryFileCarriesTheMarker();
    void longestNamesAreWritten_data();
    void longestNamesAreWritten();
    void leftoversGoOnlyWhenMarkedOwnedAndUnlocked();
    void writesWhereLocksFail_data();
    void writesWhereLocksFail();
    void leftoversWithoutLocksGoByAge_data();
    void leftoversWithoutLocksGoByAge();
};

// QtTest runs this after each test function, so a failing-lock hook or a fixed clock set in one
// test never reaches the next.
void TestAtomicFile::cleanup()
{
    AtomicFile::setLockFailureForTests({});
    Clock::setForTests(QDateTime());
}

void TestAtomicFile::fileSizeLimitGivesTheRealReason_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("whole") << false;
    QTest::newRow("streamed") << true;
}

// The limit is 4096 bytes and the data is 65536 bytes. The whole write passes the limit at once.
// In the streamed row, the first 1000 bytes fit and the second write crosses the limit. Either
// way, the old contents and the folder's single entry must survive.
void TestAtomicFile::fileSizeLimitGivesTheRealReason()
{
    QFETCH(bool, streamed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzd"));
    writeFile(path, "old content");
    const QByteArray big(64 * 1024, 'x');
    QString error;
    // `written` starts true, so the later check proves that a failing step really set it to false.
    bool written = true;
    {
        // The inner scope restores the limit before the checks, and the destructor still restores
        // it if QVERIFY returns early.
        FileSizeLimit limit(4096);
        QVERIFY(limit.ok());
        if (streamed) {
            AtomicFile::Writer writer(path);
            // The && chain stops at the first failing step, so `error` holds that step's reason
            // and not a later one.
            written = writer.open(&error) && writer.write(big.constData(), 1000, &error) &&
                      writer.write(big.constData(), big.size(), &error) && writer.commit(&error);
        } else {
            written = AtomicFile::write(path, big, &error);
        }
    }
    QVERIFY(!written);
    QCOMPARE(error, QStringLiteral("File too large"));
    QCOMPARE(readFile(path), QByteArray("old content"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("deck.qzd")});
}

// A writer destroyed without `commit` leaves the old bytes and no temporary file. The second
// writer then shows that successive writes append in order ("new " + "data").
void TestAtomicFile::uncommittedWriterLeavesOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("member.jpg"));
    writeFile(path, "old");
    {
        AtomicFile::Writer writer(path);
        QVERIFY(writer.open());
        QVERIFY(writer.write("new data", 8));
    }
    QCOMPARE(readFile(path), QByteArray("old"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("member.jpg")});
    AtomicFile::Writer writer(path);
    QVERIFY(writer.open());
    QVERIFY(writer.write("new ", 4));
    QVERIFY(writer.write("data", 4));
    QVERIFY(writer.commit());
    QCOMPARE(readFile(path), QByteArray("new data"));
}

void TestAtomicFile::targetThatIsNotARegularFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");   // what stands under the target's name
    QTest::addColumn<bool>("viaRename"); // AtomicFile::rename instead of write
    QTest::addColumn<QString>("reason");
    // Each kind of target gets two rows, one through `write` and one through `rename`, and the row
    // name is prefixed with how the target was reached.
    for (const bool rename : {false, true}) {
        const char* how = rename ? "rename onto " : "write to ";
        QTest::newRow(QByteArray(how).append("a link to a file outside").constData())
            << "link" << rename << "is a symbolic link";
        QTest::newRow(QByteArray(how).append("a broken link").constData()) << "broken" << rename << "is a symbolic link";
        QTest::newRow(QByteArray(how).append("a pipe").constData()) << "fifo" << rename << "is not a regular file";
        QTest::newRow(QByteArray(how).append("a folder").constData()) << "folder" << rename << "is not a regular file";
    }
}

void TestAtomicFile::targetThatIsNotARegularFileIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(bool, viaRename);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QTemporaryDir outsideDir;
    // The outside file exists only for the "link" row. For "broken", the link points at this same
    // path, which never exists.
    const QString outside = outsideDir.filePath(QStringLiteral("autostart.desktop"));
    if (kind == QLatin1String("link"))
        writeFile(outside, "the user's own file");
    const QString deck = dir.filePath(QStringLiteral("deck"));
    QVERIFY(QDir().mkpath(deck));
    // The target sits in its own subfolder so that the before and after lists cover only what the
    // refused call could have touched.
    const QString target = deck + QStringLiteral("/DECKBAK.QZS");
    if (kind == QLatin1String("link") || kind == QLatin1String("broken"))
        QVERIFY(QFile::link(outside, target));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(target));
    const QStringList before = entries(deck);

    QString error;
    bool ok = false;
    if (viaRename) {
        const QString staged = dir.filePath(QStringLiteral("staged"));
        writeFile(staged, "deck text");
        ok = AtomicFile::rename(staged, target, &error);
        // A refused rename must leave its source in place with its data intact.
        QCOMPARE(readFile(staged), QByteArray("deck text"));
    } else {
        ok = AtomicFile::write(target, "deck text", &error);
    }
    QVERIFY(!ok);
    // The message must carry both the reason and the target's path.
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY2(error.contains(target), qPrintable(error));
    // Nothing was written through the link, and the link itself is still there as it was.
    if (kind == QLatin1String("link"))
        QCOMPARE(readFile(outside), QByteArray("the user's own file"));
    else
        QVERIFY(!QFileInfo::exists(outside));
    // `symLinkTarget` still naming the outside path shows the link itself was neither replaced nor
    // followed.
    if (kind == QLatin1String("link") || kind == QLatin1String("broken"))
        QCOMPARE(QFileInfo(target).symLinkTarget(), outside);
    QCOMPARE(entries(deck), before);
}

void TestAtomicFile::replacingKeepsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("owner reads and writes, group reads") << 0640;
    QTest::newRow("read-only") << 0444;
    QTest::newRow("a script") << 0755;
    // No permissions at all are still the old file's: the new one must not open up.
    QTest::newRow("none") << 0000;
}

// The rows include 0444 and 0000, and the write must still succeed on those files while carrying
// their mode over to the new contents.
void TestAtomicFile::replacingKeepsPermissions()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzd"));
    const QByteArray encoded = QFile::encodeName(path);
    writeFile(path, "old");
    QCOMPARE(::chmod(encoded.constData(), mode_t(mode)), 0);
    QString error;
    QVERIFY2(AtomicFile::write(path, "new", &error), qPrintable(error));
    struct stat st {};
    QCOMPARE(::stat(encoded.constData(), &st), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits of `st_mode`.
    QCOMPARE(int(st.st_mode & 07777), mode);
    // The mode is opened back up to 0600 so that `readFile` can read a file left at 0000.
    QCOMPARE(::chmod(encoded.constData(), 0600), 0);
    QCOMPARE(readFile(path), QByteArray("new"));
}

// While the writer is open, the folder holds only the temporary file, because the target does not
// exist yet. That file is named target + ".qmtmp-" + six letters or digits, and `temporaryTarget`
// maps it back to "deck.qzu".
void TestAtomicFile::temporaryFileCarriesTheMarker()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzu"));
    AtomicFile::Writer writer(path);
    QVERIFY(writer.open());
    const QStringList during = entries(dir.path());
    QCOMPARE(during.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^deck\\.qzu\\.qmtmp-[A-Za-z0-9]{6}$")).match(during.first()).hasMatch(),
             qPrintable(during.first()));
    QCOMPARE(AtomicFile::temporaryTarget(during.first()), QStringLiteral("deck.qzu"));
    QVERIFY(writer.write("x", 1));
    QVERIFY(writer.commit());
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("deck.qzu")});
}

void TestAtomicFile::longestNamesAreWritten_data()
{
    QTest::addColumn<QString>("name");
    // The marker and its suffix must not push a name the folder holds over its longest name.
    QTest::newRow("255 ASCII bytes") << QString(251, QLatin1Char('L')) + QStringLiteral(".RTF");
    QTest::newRow("244 bytes (an archive member)") << QString(240, QLatin1Char('L')) + QStringLiteral(".RTF");
    QTest::newRow("two-byte letters up to the limit") << QString(125, QChar(0x00DC)) + QStringLiteral(".RTF");
    QTest::newRow("a deck of 246 letters") << QString(242, QLatin1Char('D')) + QStringLiteral(".qzs");
    QTest::newRow("letters outside the basic plane") << QString(60, QChar(0xD83D)).replace(
        QString(1, QChar(0xD83D)), QStringLiteral("\U0001F600")) + QStringLiteral(".qzd");
}

void TestAtomicFile::longestNamesAreWritten()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QStringList temporaries;
    // Here the hook fails nothing and only records the name of each temporary file. Returning 0
    // lets the lock succeed.
    AtomicFile::setLockFailureForTests([&](const QString& temporary) {
        temporaries.append(QFileInfo(temporary).fileName());
        return 0;
    });
    QString error;
    QVERIFY2(AtomicFile::write(path, "pair", &error), qPrintable(error));
    QCOMPARE(readFile(path), QByteArray("pair"));
    QCOMPARE(entries(dir.path()), QStringList{name});
    // The temporary name is cut as the program cuts its other long names, with a hash of the
    // whole: the clean-up of leftovers finds it by the name it belongs to, and a name that
    // differs only at its end gets a temporary name of its own.
    QCOMPARE(temporaries.size(), 1);
    // The encoded temporary name must fit within NAME_MAX bytes even when the target itself is at
    // that limit.
    QVERIFY(QFile::encodeName(temporaries.first()).size() <= NAME_MAX);
    // For a long name, the temporary file maps back to the cut stem of the name, not to the whole
    // name.
    QCOMPARE(AtomicFile::temporaryTarget(temporaries.first()), AtomicFile::temporaryStem(name));
    QString other = name;
    // Inserting 'X' just before the 4-character extension gives a name that differs only near its
    // end, which must still get its own stem.
    other.insert(other.size() - 4, QLatin1Char('X'));
    QVERIFY(AtomicFile::temporaryStem(other) != AtomicFile::temporaryStem(name));
    // The cut must not split a surrogate pair and leave half a character at the stem's end.
    QVERIFY(!AtomicFile::temporaryStem(name).back().isHighSurrogate());
}

void TestAtomicFile::leftoversGoOnlyWhenMarkedOwnedAndUnlocked()
{
    QTemporaryDir dir;
    QTemporaryDir outsideDir;
    const QString outside = outsideDir.filePath(QStringLiteral("kept"));
    writeFile(outside, "outside");
    const QString folder = dir.path();
    // Left by writes cut short: these go.
    const QStringList gone{QStringLiteral("deck.qzs.qmtmp-Ab12Cd"), QStringLiteral("deck.qzd.qmtmp-000000")};
    // Everything else stays: a user's copies, another program's temporary names, another
    // deck's leftovers, names that only look like ours, a link and a pipe under our marker.
    const QStringList kept{QStringLiteral("deck.qzs.backup"),       QStringLiteral("deck.qzs.ABC123"),
                           QStringLiteral("deck.qzd.backup"),       QStringLiteral("other.qzs.qmtmp-Ab12Cd"),
                           QStringLiteral("deck.qzs.qmtmp-Ab12Cde"), QStringLiteral("deck.qzs.qmtmp-Ab1"),
                           QStringLiteral("deck.qzs.qmtmp-Ab_2Cd"),  QStringLiteral("deck.qzs")};
    // Every listed name gets a small regular file, so only the name decides between kept and gone.
    for (const QString& name : gone + kept)
        writeFile(folder + QLatin1Char('/') + name, "x");
    // The link and the pipe carry the marker and an owned target, yet must stay. Removing the link
    // must not touch the outside file.
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/deck.qzs.qmtmp-LINK01")));
    QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/deck.qzd.qmtmp-FIFO01")).constData(), 0600), 0);
    // A write that is still running (another copy of the program) keeps its file.
    AtomicFile::Writer running(folder + QStringLiteral("/deck.qzs"));
    QVERIFY(running.open());
    // This list is taken after `open`, so the expected result includes the running writer's
    // temporary file.
    const QStringList withRunning = entries(folder);

    const auto owned = [](const QString& target) {
        return target == QLatin1String("deck.qzs") || target == QLatin1String("deck.qzd");
    };
    // The return value counts the removed files, here the two names in `gone`.
    QCOMPARE(AtomicFile::removeLeftovers(folder, owned), gone.size());
    QStringList expected = withRunning;
    for (const QString& name : gone)
        expected.removeAll(name);
    QCOMPARE(entries(folder), expected);
    QCOMPARE(readFile(outside), QByteArray("outside"));
    // The writer still commits after the sweep, which shows its temporary file survived it.
    QVERIFY(running.write("new", 3));
    QVERIFY(running.commit());
    QCOMPARE(readFile(folder + QStringLiteral("/deck.qzs")), QByteArray("new"));
}

// With EWOULDBLOCK on the first name only, call 1 sees tried.size() 1 ≤ 1 and fails, call 2 sees 2
// and gets 0, which gives 2 attempts. When every lock fails, the write gives up after 100 names.
void TestAtomicFile::writesWhereLocksFail_data()
{
    QTest::addColumn<int>("lockError");
    QTest::addColumn<int>("failures"); // how many locks fail, -1 every one
    QTest::addColumn<int>("attempts"); // temporary files made
    QTest::addColumn<bool>("written");
    // A file system that keeps no locks (NFS without its lock daemon, FUSE): the write goes on
    // without one, with its first temporary file.
    QTest::newRow("no lock daemon") << ENOLCK << -1 << 1 << true;
    QTest::newRow("locks not supported") << EOPNOTSUPP << -1 << 1 << true;
    QTest::newRow("locks refused") << EINVAL << -1 << 1 << true;
    // A lock held elsewhere is a clean-up that took the name: another name is tried.
    QTest::newRow("a clean-up holds the first name") << EWOULDBLOCK << 1 << 2 << true;
    QTest::newRow("a clean-up holds every name") << EWOULDBLOCK << -1 << 100 << false;
}

void TestAtomicFile::writesWhereLocksFail()
{
    QFETCH(int, lockError);
    QFETCH(int, failures);
    QFETCH(int, attempts);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzd"));
    writeFile(path, "old");
    QStringList tried;
    AtomicFile::setLockFailureForTests([&](const QString& temporary) {
        tried.append(temporary);
        // A row with failures -1 fails every call, and a positive value fails only the first calls
        // up to that count.
        return failures < 0 || tried.size() <= failures ? lockError : 0;
    });
    QString error;
    QCOMPARE(AtomicFile::write(path, "new", &error), written);
    QCOMPARE(tried.size(), attempts);
    for (const QString& temporary : tried)
        QCOMPARE(AtomicFile::temporaryTarget(QFileInfo(temporary).fileName()), QStringLiteral("deck.qzd"));
    QCOMPARE(readFile(path), written ? QByteArray("new") : QByteArray("old"));
    if (!written)
        QVERIFY2(error.startsWith(QStringLiteral("No temporary file could be made beside")), qPrintable(error));
    // No temporary file stays, whichever way it went.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("deck.qzd")});
}

void TestAtomicFile::leftoversWithoutLocksGoByAge_data()
{
    // A negative age puts the modification time in the future, as a server clock running ahead
    // would.
    QTest::addColumn<qint64>("age"); // seconds since the leftover last changed
    QTest::addColumn<bool>("removed");
    QTest::newRow("a day") << qint64(24 * 3600) << true;
    QTest::newRow("just over the margin") << AtomicFile::LeftoverAgeWithoutLocks + 60 << true;
    // Could be a write running in another copy (on another computer, with the server's clock).
    QTest::newRow("just under the margin") << AtomicFile::LeftoverAgeWithoutLocks - 60 << false;
    QTest::newRow("a second") << qint64(1) << false;
    QTest::newRow("from a server clock running ahead") << qint64(-3600) << false;
}

void TestAtomicFile::leftoversWithoutLocksGoByAge()
{
    QFETCH(qint64, age);
    QFETCH(bool, removed);
    // The clock is fixed to the same instant the leftover's age is set from, so time passing
    // during the test cannot move a row across the margin.
    const QDateTime now = QDateTime::currentDateTime();
    Clock::setForTests(now);
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString leftover = folder + QStringLiteral("/deck.qzs.qmtmp-Ab12Cd");
    writeFile(leftover, "x");
    qm::test::setModificationTime(leftover, now.addSecs(-age));
    // No lock is to be had, as on NFS without its lock daemon; a write is running meanwhile.
    AtomicFile::setLockFailureForTests([](const QString&) { return ENOLCK; });
    AtomicFile::Writer running(folder + QStringLiteral("/deck.qzd"));
    QVERIFY(running.open());
    QVERIFY(running.write("new", 3));
    const QStringList before = entries(folder);
    // The two entries are the leftover and the running writer's temporary file. The target
    // "deck.qzd" does not exist until `commit`.
    QCOMPARE(before.size(), 2);

    const auto owned = [](const QString& target) {
        return target == QLatin1String("deck.qzs") || target == QLatin1String("deck.qzd");
    };
    // Only the aged leftover may go, so the count is 1 or 0.
    QCOMPARE(AtomicFile::removeLeftovers(folder, owned), removed ? 1 : 0);
    QStringList expected = before;
    if (removed)
        expected.removeAll(QFileInfo(leftover).fileName());
    QCOMPARE(entries(folder), expected);
    QVERIFY(running.commit());
    QCOMPARE(readFile(folder + QStringLiteral("/deck.qzd")), QByteArray("new"));
}

QM_TEST_MAIN(TestAtomicFile)
#include "tst_AtomicFile.moc"
