/*
 * Tests path lookup and bounded file reading on real files made in a QTemporaryDir, plus links,
 * pipes, sparse files, /dev/zero and /proc/self/pagemap, so they need a POSIX system with those.
 * Paths::findExisting resolves a path case-insensitively to its spelling on disk. upperFileName,
 * fromWindows and toNative rewrite paths, and stamp reports whether a file changed. Paths::read
 * and readRegular refuse special files, links when asked and anything over a FileLimit. The read
 * tests install a hook through setBeforeEachReadForTests that runs before each chunk is read,
 * letting them grow a file mid-read or start Ending. A scope guard removes the hook so no later
 * read runs it. IniFile and RenameNoReplace are checked on the same kinds of files.
 */
#include "kit/base/Ending.h"
#include "kit/base/IniFile.h"
#include "kit/base/Paths.h"
#include "kit/base/RenameNoReplace.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <sys/stat.h>

using qm::kit::Ending;
using qm::kit::FileLimit;
using qm::kit::Paths;
namespace FileLimits = qm::kit::FileLimits;

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    void findExisting();
    void findExistingRelative();
    void upperFileName_data();
    void upperFileName();
    void fromWindowsAndToNative();
    void stampSeesChanges();
    void readOnlyRegularFiles_data();
    void readOnlyRegularFiles();
    void readWithinBounds_data();
    void readWithinBounds();
    void largeReadStopsWhenTheProgramEnds_data();
    void largeReadStopsWhenTheProgramEnds();
    void renameNoReplace_data();
    void renameNoReplace();
};

namespace {
// Creates or empties the file. A failed QVERIFY2 here returns only from touch: the failure is
// recorded, but the calling test goes on.
void touch(const QString& path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}
} // namespace

void TestPaths::findExisting()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("Decks/French")));
    touch(root + QStringLiteral("/Decks/French/VERBSQ12.RTF"));
    touch(root + QStringLiteral("/Decks/French/verbs.qzs"));

    // An exact path comes back unchanged. The lines after it match each component without regard
    // to case, folders included, and return the spelling on disk. No match, or an empty path,
    // gives an empty string.
    QCOMPARE(Paths::findExisting(root + QStringLiteral("/Decks/French/verbs.qzs")),
             root + QStringLiteral("/Decks/French/verbs.qzs"));
    QCOMPARE(Paths::findExisting(root + QStringLiteral("/Decks/French/VerbsQ12.rtf")),
             root + QStringLiteral("/Decks/French/VERBSQ12.RTF"));
    QCOMPARE(Paths::findExisting(root + QStringLiteral("/DECKS/french/VERBS.QZS")),
             root + QStringLiteral("/Decks/French/verbs.qzs"));
    QCOMPARE(Paths::findExisting(root + QStringLiteral("/decks/FRENCH")), root + QStringLiteral("/Decks/French"));
    QCOMPARE(Paths::findExisting(root + QStringLiteral("/Decks/French/missing.qzs")), QString());
    QCOMPARE(Paths::findExisting(root + QStringLiteral("/Nowhere/verbs.qzs")), QString());
    QCOMPARE(Paths::findExisting(QString()), QString());

    // An exact match wins over one that differs only in case.
    touch(root + QStringLiteral("/Decks/French/Verbs.qzs"));
    QCOMPARE(Paths::findExisting(root + QStringLiteral("/Decks/French/Verbs.qzs")),
             root + QStringLiteral("/Decks/French/Verbs.qzs"));
}

void TestPaths::findExistingRelative()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Sub")));
    touch(dir.path() + QStringLiteral("/Sub/File.TXT"));
    // The working directory is restored before the comparison. A failing QCOMPARE returns at once,
    // and would otherwise leave the process inside a folder that QTemporaryDir then deletes.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString found = Paths::findExisting(QStringLiteral("sub/file.txt"));
    QDir::setCurrent(cwd);
    // A relative path stays relative, with each component in the spelling found on disk.
    QCOMPARE(found, QStringLiteral("Sub/File.TXT"));
}

void TestPaths::upperFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Only the last component is upper-cased; folders keep their case. A path ending in a slash
    // has no file name and comes back as it was.
    QTest::newRow("folders kept") << "/home/Anna/My Decks/verbsQ12.rtf" << "/home/Anna/My Decks/VERBSQ12.RTF";
    QTest::newRow("bare name") << "deck.qzs" << "DECK.QZS";
    QTest::newRow("relative") << "decks/a.jpg" << "decks/A.JPG";
    QTest::newRow("folder only") << "/home/anna/" << "/home/anna/";
}

void TestPaths::upperFileName()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(Paths::upperFileName(path), expected);
}

void TestPaths::fromWindowsAndToNative()
{
    QCOMPARE(Paths::fromWindows(QStringLiteral("Pictures\\France\\paris.jpg")),
             QStringLiteral("Pictures/France/paris.jpg"));
    // No file by this name exists, so the backslash becomes a slash. The file created below with a
    // backslash in its name keeps it.
    QCOMPARE(Paths::toNative(QStringLiteral("Pictures\\paris.jpg")), QStringLiteral("Pictures/paris.jpg"));
    QCOMPARE(Paths::toNative(QStringLiteral("/home/a/b.jpg")), QStringLiteral("/home/a/b.jpg"));

    // A Linux file whose name really holds a backslash is left alone.
    QTemporaryDir dir;
    const QString odd = dir.path() + QStringLiteral("/odd\\name.txt");
    touch(odd);
    QCOMPARE(Paths::toNative(odd), odd);
}

void TestPaths::stampSeesChanges()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/f.ini");
    QVERIFY(!Paths::stamp(path).exists);
    touch(path);
    const auto first = Paths::stamp(path);
    QVERIFY(first.exists);
    // The first stamp of a fresh file reports it exists with size 0. A second stamp of the
    // unchanged file compares equal.
    QCOMPARE(first.size, qint64(0));
    QCOMPARE(Paths::stamp(path), first);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    // The size moves from 0 to 3 bytes, so the stamps differ even if the file's time did not
    // change within the clock's resolution.
    QVERIFY(!(Paths::stamp(path) == first));
    QCOMPARE(Paths::stamp(path).size, qint64(3));
}

void TestPaths::readOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("noLinks");
    // Each reason is a piece of the error message, and the error must also name the path.
    QTest::addColumn<QString>("reason");  // empty: read
    QTest::newRow("regular file") << "file" << false << "";
    QTest::newRow("link to a regular file") << "link" << false << "";
    QTest::newRow("link to a regular file, links refused") << "link" << true << "is a symbolic link";
    QTest::newRow("pipe") << "fifo" << false << "is not a regular file";
    QTest::newRow("link to a pipe") << "fifolink" << false << "is not a regular file";
    QTest::newRow("device") << "device" << false << "is not a regular file";
    QTest::newRow("folder") << "folder" << false << "is not a regular file";
    QTest::newRow("missing") << "missing" << false << "No such file";
}

void TestPaths::readOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, noLinks);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("deck.qzd"));
    const QString real = dir.filePath(QStringLiteral("real"));
    {
        QFile f(real);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[QUIZMARK]\r\nNoPriority=0\r\n");
    }
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // The pipe is made in every row, though only the two pipe rows use it.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    if (kind == QLatin1String("file"))
        path = real;
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(real, path));
    else if (kind == QLatin1String("fifo"))
        path = pipe;
    else if (kind == QLatin1String("fifolink"))
        QVERIFY(QFile::link(pipe, path));
    else if (kind == QLatin1String("device"))
        path = QStringLiteral("/dev/zero");
    else if (kind == QLatin1String("folder"))
        path = dir.path();

    // A pipe nobody writes into would hold an ordinary open for ever: these return at once.
    QString error;
    // missing starts true, so readRegular has to clear it for every kind except the missing file.
    bool missing = true;
    const auto bytes = Paths::readRegular(path, qm::kit::FileLimits::Settings, &error, &missing,
                                          noLinks ? Paths::Links::NoLinks : Paths::Links::Follow);
    QCOMPARE(bytes.has_value(), reason.isEmpty());
    QCOMPARE(missing, kind == QLatin1String("missing"));
    if (!reason.isEmpty())
        QVERIFY2(error.contains(reason) && error.contains(path), qPrintable(error));
    else
        QCOMPARE(*bytes, QByteArray("[QUIZMARK]\r\nNoPriority=0\r\n"));

    // The ini files beside a deck are read the same way, and say why a file there was not read.
    if (noLinks)
        return;
    const qm::kit::IniFile ini(path);
    // existed is false for everything that was not read, even the pipe and the folder, which do
    // exist on disk.
    QCOMPARE(ini.existed(), reason.isEmpty());
    // A missing ini file leaves readError empty. Only a file that exists but was refused reports
    // an error.
    QCOMPARE(ini.readError().isEmpty(), reason.isEmpty() || kind == QLatin1String("missing"));
    QCOMPARE(ini.hasKey(QStringLiteral("QUIZMARK"), QStringLiteral("NoPriority")), reason.isEmpty());
}

void TestPaths::readWithinBounds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("bytes"); // the file's real or claimed size
    QTest::addColumn<bool>("noLinks");
    QTest::addColumn<int>("status");   // Paths::ReadStatus
    QTest::addColumn<QString>("told"); // what the message says beside the path; empty: read
    // The statuses are stored as int so they fit a QFETCH column, and they are compared as int
    // below.
    const int read = int(Paths::ReadStatus::Read);
    const int tooLarge = int(Paths::ReadStatus::TooLarge);
    const int notRegular = int(Paths::ReadStatus::NotRegular);
    // The message names the limit and its description, "a test file", taken from the FileLimit
    // built in readWithinBounds.
    const QString large = QStringLiteral("is too large to read: it holds more than 1 MB, more than a test file can");
    const QString other = QStringLiteral("is not a regular file");
    QTest::newRow("empty") << "file" << qint64(0) << false << read << "";
    // 1 << 20 is 1048576 bytes, which is read in full. One byte more is refused as too large.
    QTest::newRow("exactly the limit") << "file" << qint64(1 << 20) << false << read << "";
    QTest::newRow("one byte over the limit") << "file" << qint64((1 << 20) + 1) << false << tooLarge << large;
    // Refused by its size before a byte is read: a sparse file costs nothing on disk.
    QTest::newRow("sparse, 1 TiB") << "sparse" << (qint64(1) << 40) << false << tooLarge << large;
    QTest::newRow("link to a sparse file") << "sparselink" << (qint64(1) << 40) << false << tooLarge << large;
    // Claims no size and never ends: refused without reading.
    QTest::newRow("link to /proc/self/pagemap") << "pagemap" << qint64(0) << false << notRegular << other;
    QTest::newRow("/proc/self/pagemap") << "pagemapitself" << qint64(0) << false << notRegular << other;
    QTest::newRow("link to /dev/zero") << "zero" << qint64(0) << false << notRegular << other;
    QTest::newRow("pipe") << "fifo" << qint64(0) << false << notRegular << other;
    QTest::newRow("folder") << "folder" << qint64(0) << false << notRegular << other;
    // Yields more than its size on disk said: another process appends while it is read. The read
    // stops once more than the limit came, however long the file goes on growing.
    QTest::newRow("grows past the limit while read") << "growing" << qint64(16 << 20) << false << tooLarge << large;
    // The hook appends 65536, 65536, 65536 and then 3392 bytes. The read returns the 10 starting
    // bytes followed by 200000 appended ones, well under the limit.
    QTest::newRow("grows while read, within the limit") << "growing" << qint64(200000) << false << read << "";
    // NoLinks refuses the link itself, with the status Link, whatever the size of the file it
    // points to.
    QTest::newRow("link, links refused") << "sparselink" << qint64(10) << true << int(Paths::ReadStatus::Link)
                                         << "is a symbolic link";
}

void TestPaths::readWithinBounds()
{
    QFETCH(QString, kind);
    QFETCH(qint64, bytes);
    QFETCH(bool, noLinks);
    QFETCH(int, status);
    QFETCH(QString, told);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("DECK.QZD"));
    const QString real = dir.filePath(QStringLiteral("real"));
    QByteArray content;
    if (kind == QLatin1String("file")) {
        content = QByteArray(bytes, 'x');
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), bytes);
    } else if (kind.startsWith(QLatin1String("sparse"))) {
        QFile f(kind == QLatin1String("sparse") ? path : real);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // resize sets the length without writing data, so the file takes almost no disk space. A
        // file system that cannot hold that length skips the row.
        if (!f.resize(bytes))
            QSKIP("this file system holds no sparse file of that size");
        if (kind == QLatin1String("sparselink"))
            QVERIFY(QFile::link(real, path));
    } else if (kind == QLatin1String("pagemap")) {
        QVERIFY(QFile::link(QStringLiteral("/proc/self/pagemap"), path));
    } else if (kind == QLatin1String("pagemapitself")) {
        path = QStringLiteral("/proc/self/pagemap");
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    }
    // A file of 10 bytes on disk that gains a chunk before every read, up to bytes in all.
    constexpr qint64 chunk = 65536;
    qint64 appended = 0;
    if (kind == QLatin1String("growing")) {
        content = QByteArray(10, 'x');
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), qint64(10));
        // Each call adds at most one chunk, until bytes bytes have been appended in all. appended
        // counts only writes that fully succeeded.
        Paths::setBeforeEachReadForTests([&] {
            const qint64 add = std::min(chunk, bytes - appended);
            if (add <= 0)
                return;
            QFile grow(path);
            if (grow.open(QIODevice::Append) && grow.write(QByteArray(add, 'y')) == add)
                appended += add;
        });
    }
    // The guard removes the hook even when a QVERIFY returns early. The hook captures this
    // function's locals by reference, so leaving it installed would let a later read run it after
    // they are gone.
    const auto noHook = qScopeGuard([] { Paths::setBeforeEachReadForTests({}); });

    const qm::kit::FileLimit limit{1 << 20, "a test file"};
    const Paths::FileRead result = Paths::read(path, limit, noLinks ? Paths::Links::NoLinks : Paths::Links::Follow);
    if (kind == QLatin1String("growing")) {
        // Read until just past the limit, not until the file stopped growing.
        QVERIFY2(appended <= limit.bytes + 2 * chunk, qPrintable(QString::number(appended)));
        // The hook is removed before readRegular below, so that read sees the file as it now
        // stands and does not grow it further.
        Paths::setBeforeEachReadForTests({});
        if (status == int(Paths::ReadStatus::Read))
            content += QByteArray(appended, 'y');
    }
    QCOMPARE(int(result.status), status);
    if (told.isEmpty()) {
        QCOMPARE(result.bytes, content);
        QVERIFY(result.error.isEmpty());
    } else {
        // The message names the file and says why; the file is left as it was.
        QVERIFY2(result.error.startsWith(path + QStringLiteral(": ")) && result.error.contains(told),
                 qPrintable(result.error));
        // A refused read returns no bytes at all, not the part read before the refusal.
        QVERIFY(result.bytes.isEmpty());
        // The refused sparse file keeps its full length: refusing it did not truncate it.
        if (kind == QLatin1String("sparse"))
            QCOMPARE(QFileInfo(path).size(), bytes);
    }
    // The helper for callers that want the bytes alone says the same.
    QString error;
    // None of these rows is a missing file, so readRegular has to set missing to false.
    bool missing = true;
    const std::optional<QByteArray> alone =
        Paths::readRegular(path, limit, &error, &missing, noLinks ? Paths::Links::NoLinks : Paths::Links::Follow);
    QCOMPARE(alone.has_value(), told.isEmpty());
    // readRegular's message matches read's word for word, path prefix included.
    QCOMPARE(error, result.error);
    QVERIFY(!missing);
}

void TestPaths::largeReadStopsWhenTheProgramEnds_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("stops");
    // A deck or a document a load reads is read in chunks that hear a logout; a settings file is
    // read whole, since the save at the end reads it too.
    QTest::newRow("a rich deck") << qint64(FileLimits::RichDeck.bytes) << true;
    QTest::newRow("a settings file") << qint64(FileLimits::Settings.bytes) << false;
}

void TestPaths::largeReadStopsWhenTheProgramEnds()
{
    QFETCH(qint64, limit);
    QFETCH(bool, stops);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.qzu"));
    // The file is 12 MiB, so it is read in several chunks and the hook fires more than once.
    const QByteArray content(12 * FileLimits::MiB, 'x');
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), qint64(content.size()));
    }
    int reads = 0;
    // Ending starts on the second chunk, after the first has already been read.
    Paths::setBeforeEachReadForTests([&] {
        if (++reads == 2)
            Ending::begin();
    });
    // The guard undoes Ending::begin as well as removing the hook. Otherwise the ending would stay
    // set for the tests run after this one.
    const auto restore = qScopeGuard([] {
        Paths::setBeforeEachReadForTests({});
        Ending::resetForTests();
    });
    // Only a load that asks for it is stopped: the save at the end reads the deck again.
    const Paths::FileRead unasked = Paths::read(path, FileLimit{limit, "a test file"});
    QCOMPARE(unasked.bytes, content);
    // The counter is reset so the hook starts Ending again on the second chunk of the next read.
    reads = 0;
    const Paths::FileRead result = [&] {
        // The StopAtTheEnd object lives only inside this lambda, so only this read is asked to
        // stop.
        const Paths::StopAtTheEnd stop;
        return Paths::read(path, FileLimit{limit, "a test file"});
    }();
    if (stops) {
        QCOMPARE(int(result.status), int(Paths::ReadStatus::Failed));
        QVERIFY(result.bytes.isEmpty());
        // Stopped for the end, not refused: the file may still be written.
        QVERIFY(!Paths::couldNotRead(path));
    } else {
        // With the settings limit, Ending and a StopAtTheEnd in scope still do not stop the read:
        // the whole file is returned.
        QCOMPARE(int(result.status), int(Paths::ReadStatus::Read));
        QCOMPARE(result.bytes, content);
    }
}

void TestPaths::renameNoReplace_data()
{
    QTest::addColumn<QString>("source");  // "file", "link" (to a file), "folder", "missing"
    QTest::addColumn<QString>("target");  // "none", "file", "link" (dangling)
    QTest::addColumn<bool>("renamed");
    QTest::newRow("file to a free name") << "file" << "none" << true;
    QTest::newRow("target file kept") << "file" << "file" << false;
    QTest::newRow("dangling link at the target kept") << "file" << "link" << false;
    QTest::newRow("link not renamed") << "link" << "none" << false;
    QTest::newRow("folder not renamed") << "folder" << "none" << false;
    QTest::newRow("missing source") << "missing" << "none" << false;
}

void TestPaths::renameNoReplace()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, renamed);
    QTemporaryDir dir;
    // The source and target names differ, so each row tests a rename to a new name in the same
    // folder.
    const QString from = dir.filePath(QStringLiteral("a[1].qzz"));
    const QString to = dir.filePath(QStringLiteral("a.qzz"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.qzz"));
    // elsewhere is created empty and is the target of the link source. The last check confirms
    // nothing was written to it through the link.
    touch(elsewhere);
    if (source == QLatin1String("file")) {
        QFile f(from);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine");
    } else if (source == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, from));
    } else if (source == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(from));
    }
    if (target == QLatin1String("file")) {
        QFile f(to);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("theirs");
    } else if (target == QLatin1String("link")) {
        // The link points at "gone", which is never created, so it dangles. Even so, it has to
        // block the rename.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), to));
    }
    QString error;
    QCOMPARE(qm::kit::RenameNoReplace(from, to, &error), renamed);
    // A successful rename leaves the error empty. Every refusal explains itself.
    QCOMPARE(error.isEmpty(), renamed);
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    if (renamed) {
        QVERIFY(!QFileInfo::exists(from));
        QCOMPARE(bytes(to), QByteArray("mine"));
        return;
    }
    // Nothing changed: the target is what it was, the source where it was.
    if (target == QLatin1String("file"))
        QCOMPARE(bytes(to), QByteArray("theirs"));
    if (target == QLatin1String("link"))
        QVERIFY(QFileInfo(to).isSymLink());
    if (target == QLatin1String("none"))
        QVERIFY(!QFileInfo(to).exists() && !QFileInfo(to).isSymLink());
    if (source == QLatin1String("file"))
        QCOMPARE(bytes(from), QByteArray("mine"));
    if (source == QLatin1String("link"))
        QVERIFY(QFileInfo(from).isSymLink());
    QCOMPARE(bytes(elsewhere), QByteArray());
}

QM_TEST_MAIN(TestPaths)
#include "tst_Paths.moc"
