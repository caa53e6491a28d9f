#include "kit/base/BackgroundRemover.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using qm::kit::BackgroundRemover;

/// A scratch folder leaves its place at once and is removed aside, never through a link.
class TestBackgroundRemover : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { BackgroundRemover::waitUntilIdle(); }
    void movesAsideAtOnceAndRemoves();
    void cannotMoveLeavesItToTheCaller();
    void sweepRemovesWhatWasLeftAndRestarts();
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

QM_TEST_MAIN(TestBackgroundRemover)
#include "tst_BackgroundRemover.moc"
