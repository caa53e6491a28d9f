#include "kit/base/AtomicFile.h"
#include "kit/base/RenameNoReplace.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using qm::kit::AtomicFile;
using qm::kit::RenameStep;
using qm::test::readFile;
using qm::test::writeFile;

namespace {

// A file system is made to lack what the row says: "full" lacks nothing, "no flags" the rename
// that refuses an existing target (NFS, FUSE), "no links" second names as well (some FUSE).
int lackedBy(const QString& fileSystem, RenameStep step)
{
    if (step == RenameStep::NoReplaceRename && fileSystem != QLatin1String("full"))
        return EINVAL;
    if (step == RenameStep::Link && fileSystem == QLatin1String("no links"))
        return EPERM;
    return 0;
}

char letterOf(RenameStep step)
{
    switch (step) {
    case RenameStep::NoReplaceRename:
        return 'N';
    case RenameStep::Link:
        return 'L';
    case RenameStep::UnlinkSource:
        return 'U';
    case RenameStep::PlainRename:
        return 'P';
    case RenameStep::CopyPiece:
        return 'C';
    }
    return '?';
}

/// Three pieces and a little: a copy cut short after a piece leaves a part of the file.
QByteArray content()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 3 * 65536 + 100; ++i)
        bytes += QByteArray::number(i) + ' ';
    return bytes;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

/// What stands at path: its bytes, "link" for a symbolic link, "none".
QByteArray standing(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return "link";
    return info.exists() ? readFile(path) : QByteArray("none");
}

} // namespace

class TestRenameNoReplace : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void eachWay_data();
    void eachWay();
    void killedAtEachStep_data();
    void killedAtEachStep();
};

void TestRenameNoReplace::cleanup()
{
    qm::kit::SetRenameStepsForTests({});
    AtomicFile::setFailureForTests({});
}

void TestRenameNoReplace::eachWay_data()
{
    QTest::addColumn<bool>("copy");          // CopyToNewFile, else RenameNoReplace
    QTest::addColumn<QString>("fileSystem"); // see lackedBy
    QTest::addColumn<QString>("there");  // under the target's name: "none", "file", "link", "appears" (during the copy)
    QTest::addColumn<QString>("failAt"); // the step (its letter) made to fail, "" for none, "D" a full disk
    QTest::addColumn<int>("failWith");
    QTest::addColumn<QString>("steps");  // the steps taken, in order
    QTest::addColumn<QString>("reason"); // empty when it succeeds

    const QString exists = QString::fromLocal8Bit(std::strerror(EEXIST));
    const QString io = QString::fromLocal8Bit(std::strerror(EIO));
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    // The steps that give the name: one rename, a second name and the first removed, a plain rename.
    const std::pair<const char*, const char*> naming[]{{"full", "N"}, {"no flags", "NLU"}, {"no links", "NLP"}};
    for (const bool copy : {false, true}) {
        for (const auto& [system, ways] : naming) {
            const QString fileSystem = QString::fromLatin1(system);
            const QString name = QString::fromLatin1(ways);
            const bool full = fileSystem == QLatin1String("full");
            const QString pieces = copy ? QStringLiteral("CCCC") : QString();
            const QByteArray prefix = QByteArray(copy ? "copy, " : "rename, ") + system + ": ";
            const auto row = [&prefix](const QByteArray& what) -> QTestData& {
                return QTest::newRow(QByteArray(prefix + what).constData());
            };
            row("free name") << copy << fileSystem << "none"
                             << "" << 0 << pieces + name << "";
            // The look or the kernel refuses before anything is written.
            row("a file there is kept") << copy << fileSystem << "file"
                                        << "" << 0 << (copy ? QString() : name.left(full ? 1 : 2)) << exists;
            row("a dangling link there is kept") << copy << fileSystem << "link"
                                                 << "" << 0 << (copy ? QString() : name.left(full ? 1 : 2))
                                                 << (copy ? QStringLiteral("is a symbolic link") : exists);
            // Each step that can fail fails, and is reported; nothing is left of the attempt.
            for (qsizetype i = 0; i < name.size(); ++i) {
                const QChar step = name[i];
                if ((step == u'N' && !full) || (step == u'L' && name == QLatin1String("NLP")))
                    continue; // there its failure is the lack the row is about
                const int error = step == u'U' ? EACCES : EIO;
                row(QByteArray("step ") + step.toLatin1() + " fails")
                    << copy << fileSystem << "none" << QString(step) << error << pieces + name.left(i + 1)
                    << (error == EACCES ? denied : io);
            }
            if (copy) {
                row("a piece fails") << copy << fileSystem << "none"
                                     << "C" << EIO << "CC" << io;
                row("the disk is full") << copy << fileSystem << "none"
                                        << "D" << 0 << "C"
                                        << "No space left on device";
                // The name was free when the copy began and is taken before it ends: the file
                // that took it stays.
                row("a file takes the name during the copy") << copy << fileSystem << "appears"
                                                             << "" << 0 << pieces + name.left(full ? 1 : 2) << exists;
            }
        }
    }
}

void TestRenameNoReplace::eachWay()
{
    QFETCH(bool, copy);
    QFETCH(QString, fileSystem);
    QFETCH(QString, there);
    QFETCH(QString, failAt);
    QFETCH(int, failWith);
    QFETCH(QString, steps);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("DECKQ1.JPG"));
    const QString to = dir.filePath(QStringLiteral("DECKQ2.JPG"));
    writeFile(from, content());
    if (there == QLatin1String("file"))
        writeFile(to, "theirs");
    else if (there == QLatin1String("link"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), to));
    const QStringList before = entries(dir.path());
    if (failAt == QLatin1String("D"))
        AtomicFile::setFailureForTests([to](const QString& path) { return path == to; });
    QString taken;
    qm::kit::SetRenameStepsForTests([&](RenameStep step) {
        taken += QLatin1Char(letterOf(step));
        if (there == QLatin1String("appears") && step == RenameStep::CopyPiece && taken.size() == 2)
            writeFile(to, "theirs");
        if (failAt == QString(QLatin1Char(letterOf(step))) && (step != RenameStep::CopyPiece || taken.size() == 2))
            return failWith;
        return lackedBy(fileSystem, step);
    });

    QString error;
    const bool done = copy ? qm::kit::CopyToNewFile(from, to, &error) : qm::kit::RenameNoReplace(from, to, &error);
    QCOMPARE(taken, steps);
    QCOMPARE(done, reason.isEmpty());
    if (done) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(standing(to), content());
        QCOMPARE(standing(from), copy ? content() : QByteArray("none"));
        QCOMPARE(entries(dir.path()),
                 copy ? before + QStringList{QStringLiteral("DECKQ2.JPG")} : QStringList{QStringLiteral("DECKQ2.JPG")});
        return;
    }
    QVERIFY2(error.contains(reason), qPrintable(error));
    // Nothing changed: the source where it was, whatever stood under the name still there, and no
    // temporary file or second name left.
    QCOMPARE(standing(from), content());
    QCOMPARE(standing(to), there == QLatin1String("link")   ? QByteArray("link")
                           : there == QLatin1String("none") ? QByteArray("none")
                                                            : QByteArray("theirs"));
    QCOMPARE(entries(dir.path()),
             there == QLatin1String("appears") ? before + QStringList{QStringLiteral("DECKQ2.JPG")} : before);
}

void TestRenameNoReplace::killedAtEachStep_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("fileSystem");
    for (const bool copy : {false, true})
        for (const char* fileSystem : {"full", "no flags", "no links"})
            QTest::newRow(QByteArray(QByteArray(copy ? "copy, " : "rename, ") + fileSystem).constData())
                << copy << QString::fromLatin1(fileSystem);
}

/// The process is killed before each step in turn (after the one before it): whatever the moment,
/// the name to holds nothing or the whole file, the file is never lost, and what a copy leaves is
/// a marked temporary file that the next clean-up removes.
void TestRenameNoReplace::killedAtEachStep()
{
    QFETCH(bool, copy);
    QFETCH(QString, fileSystem);
    constexpr int Stopped = 77;
    for (int stopAt = 0;; ++stopAt) {
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("DECKQ1.JPG"));
        const QString to = dir.filePath(QStringLiteral("DECKQ2.JPG"));
        writeFile(from, content());
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            int step = 0;
            qm::kit::SetRenameStepsForTests([&](RenameStep at) {
                if (step++ == stopAt)
                    ::_exit(Stopped);
                return lackedBy(fileSystem, at);
            });
            const bool done = copy ? qm::kit::CopyToNewFile(from, to) : qm::kit::RenameNoReplace(from, to);
            ::_exit(done ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        QVERIFY2(code == 0 || code == Stopped, qPrintable(QStringLiteral("stop %1: exit %2").arg(stopAt).arg(code)));
        const QString at = QStringLiteral("killed before step %1").arg(stopAt);
        const QByteArray target = standing(to);
        QVERIFY2(target == "none" || target == content(),
                 qPrintable(at + QStringLiteral(": a part stands under the name")));
        if (copy)
            QVERIFY2(standing(from) == content(), qPrintable(at));
        else
            QVERIFY2(target == content() || standing(from) == content(),
                     qPrintable(at + QStringLiteral(": the file is lost")));
        for (const QString& name : entries(dir.path()))
            if (name != QLatin1String("DECKQ1.JPG") && name != QLatin1String("DECKQ2.JPG"))
                QVERIFY2(copy && AtomicFile::temporaryTarget(name) == QLatin1String("DECKQ2.JPG"),
                         qPrintable(at + QStringLiteral(": left ") + name));
        AtomicFile::removeLeftovers(dir.path(),
                                    [](const QString& target) { return target == QLatin1String("DECKQ2.JPG"); });
        QStringList expected;
        if (standing(from) != "none")
            expected << QStringLiteral("DECKQ1.JPG");
        if (target != "none")
            expected << QStringLiteral("DECKQ2.JPG");
        QCOMPARE(entries(dir.path()), expected);
        if (code == 0) {
            QCOMPARE(target, content());
            QVERIFY(stopAt > 0);
            break;
        }
    }
}

QM_TEST_MAIN(TestRenameNoReplace)
#include "tst_RenameNoReplace.moc"
