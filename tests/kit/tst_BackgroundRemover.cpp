#include "kit/base/BackgroundRemover.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using qm::kit::BackgroundRemover;

/// A scratch folder leaves its place at once and is removed aside, never through a link.
class TestBackgroundRemover : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { BackgroundRemover::waitUntilIdle(); }
    void movesAsideAtOnceAndRemoves();
    void cannotMoveLeavesItToTheCaller();
    void sweepRemovesWhatWasLeftAndRestarts();
    void folderThatCannotGoIsGivenUp_data();
    void folderThatCannotGoIsGivenUp();
    void sweepLeavesALinkedBinAlone();
};

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

/// Makes folder/x/x/... deeper than a path can name (each step made from the one before), with a
/// file at the bottom: a path-based removal cannot open its deepest folders.
bool makeTooDeep(const QString& folder)
{
    QDir().mkpath(folder);
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    const std::string name(200, 'x');
    for (int depth = 0; fd >= 0 && depth * (int(name.size()) + 1) <= PATH_MAX + 400; ++depth) {
        ::mkdirat(fd, name.c_str(), 0700);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    const int file = ::openat(fd, "F.RTF", O_WRONLY | O_CREAT, 0600);
    ::close(file);
    ::close(fd);
    return file >= 0;
}

/// Removes what makeTooDeep made, step by step from each folder's own handle.
void removeAt(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) {
        ::unlinkat(parent, name, 0);
        return;
    }
    ::fchmod(fd, 0700);
    if (DIR* dir = ::fdopendir(::dup(fd))) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        ::closedir(dir);
        for (const std::string& n : names)
            removeAt(fd, n.c_str());
    }
    ::close(fd);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

void removeTooDeep(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(folder).path()).constData(), O_RDONLY | O_DIRECTORY);
    removeAt(fd, QFile::encodeName(QFileInfo(folder).fileName()).constData());
    ::close(fd);
}

} // namespace

void TestBackgroundRemover::movesAsideAtOnceAndRemoves()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("QM/abc"));
    for (int i = 0; i < 50; ++i)
        write(folder + QStringLiteral("/sub%1/deep/F%2.RTF").arg(i % 3).arg(i), "x");
    const QString outside = dir.filePath(QStringLiteral("keep/kept.txt"));
    write(outside, "kept");
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/sub0/file-link")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("keep")), folder + QStringLiteral("/folder-link")));
    const QString bin = dir.filePath(QStringLiteral("QMgone"));
    QVERIFY(BackgroundRemover::remove(folder, bin));
    QVERIFY(!QFileInfo::exists(folder));
    BackgroundRemover::waitUntilIdle();
    QCOMPARE(entries(bin), QStringList());
    QCOMPARE(entries(dir.filePath(QStringLiteral("keep"))), QStringList{QStringLiteral("kept.txt")});
}

void TestBackgroundRemover::cannotMoveLeavesItToTheCaller()
{
    QTemporaryDir dir;
    QVERIFY(!BackgroundRemover::remove(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("bin"))));
    write(dir.filePath(QStringLiteral("file")), "x");
    // The bin cannot be made where a file stands.
    QVERIFY(!BackgroundRemover::remove(dir.filePath(QStringLiteral("QM")), dir.filePath(QStringLiteral("file/bin"))));
}

void TestBackgroundRemover::sweepRemovesWhatWasLeftAndRestarts()
{
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("QMgone"));
    write(bin + QStringLiteral("/left1/a/F.RTF"), "x");
    write(bin + QStringLiteral("/left2/G.RTF"), "y");
    BackgroundRemover::stop();
    BackgroundRemover::sweep(bin);
    BackgroundRemover::waitUntilIdle();
    QCOMPARE(entries(bin), QStringList());
    // A stopped remover starts again for the next folder.
    BackgroundRemover::stop();
    write(dir.filePath(QStringLiteral("QM/x/F.RTF")), "z");
    QVERIFY(BackgroundRemover::remove(dir.filePath(QStringLiteral("QM/x")), bin));
    BackgroundRemover::waitUntilIdle();
    QCOMPARE(entries(bin), QStringList());
}

void TestBackgroundRemover::folderThatCannotGoIsGivenUp_data()
{
    QTest::addColumn<QString>("why");
    QTest::newRow("a path too long to open") << QStringLiteral("deep");
    QTest::newRow("a sub-folder we have no right to empty") << QStringLiteral("locked");
}

// A folder that stays whatever is done (read again and again, it was a core busy for good and a
// remover that never became idle) is given up; everything else in the tree still goes.
void TestBackgroundRemover::folderThatCannotGoIsGivenUp()
{
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("QM/abc"));
    const QString stuck = folder + QStringLiteral("/sub/stuck");
    for (int i = 0; i < 20; ++i)
        write(folder + QStringLiteral("/sub%1/F%2.RTF").arg(i % 3).arg(i), "x");
    write(folder + QStringLiteral("/sub/G.RTF"), "x");
    if (why == QLatin1String("deep")) {
        QVERIFY(makeTooDeep(stuck));
    } else {
        if (::geteuid() == 0)
            QSKIP("the super-user may empty any folder");
        write(stuck + QStringLiteral("/locked/F.RTF"), "x");
        QVERIFY(QFile::setPermissions(stuck + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QString bin = dir.filePath(QStringLiteral("QMgone"));
    QVERIFY(BackgroundRemover::remove(folder, bin));
    BackgroundRemover::waitUntilIdle();  // returns: the folder was given up
    // Only the way down to what could not go is left.
    const QStringList moved = entries(bin);
    QCOMPARE(moved.size(), 1);
    const QString top = bin + QLatin1Char('/') + moved.first();
    QCOMPARE(entries(top), QStringList{QStringLiteral("sub")});
    QCOMPARE(entries(top + QStringLiteral("/sub")), QStringList{QStringLiteral("stuck")});
    // The next sweep tries again, and is bounded again.
    BackgroundRemover::sweep(bin);
    BackgroundRemover::waitUntilIdle();
    QCOMPARE(entries(bin), moved);
    removeTooDeep(top);
}

// A bin that is a link (to a home folder, say) is not the program's own: a sweep removes nothing
// through it.
void TestBackgroundRemover::sweepLeavesALinkedBinAlone()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    write(home + QStringLiteral("/letters/letter.txt"), "mine");
    write(home + QStringLiteral("/notes.txt"), "mine");
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("TEMP"))));
    const QString bin = dir.filePath(QStringLiteral("TEMP/QMgone"));
    QVERIFY(QFile::link(home, bin));
    BackgroundRemover::sweep(bin);
    BackgroundRemover::waitUntilIdle();
    QCOMPARE(entries(home), (QStringList{QStringLiteral("letters"), QStringLiteral("notes.txt")}));
    QCOMPARE(entries(home + QStringLiteral("/letters")), QStringList{QStringLiteral("letter.txt")});
}

QM_TEST_MAIN(TestBackgroundRemover)
#include "tst_BackgroundRemover.moc"
