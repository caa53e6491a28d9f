#include "kit/IniFile.h"
#include "kit/Paths.h"
#include "kit/RenameNoReplace.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

using qm::kit::Paths;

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
    void renameNoReplace_data();
    void renameNoReplace();
};

namespace {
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
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString found = Paths::findExisting(QStringLiteral("sub/file.txt"));
    QDir::setCurrent(cwd);
    QCOMPARE(found, QStringLiteral("Sub/File.TXT"));
}

void TestPaths::upperFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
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
    QCOMPARE(first.size, qint64(0));
    QCOMPARE(Paths::stamp(path), first);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    QVERIFY(!(Paths::stamp(path) == first));
    QCOMPARE(Paths::stamp(path).size, qint64(3));
}

void TestPaths::readOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("noLinks");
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
    bool missing = true;
    const auto bytes = Paths::readRegular(path, &error, &missing, noLinks ? Paths::Links::NoLinks : Paths::Links::Follow);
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
    QCOMPARE(ini.existed(), reason.isEmpty());
    QCOMPARE(ini.readError().isEmpty(), reason.isEmpty() || kind == QLatin1String("missing"));
    QCOMPARE(ini.hasKey(QStringLiteral("QUIZMARK"), QStringLiteral("NoPriority")), reason.isEmpty());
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
    const QString from = dir.filePath(QStringLiteral("a[1].qzz"));
    const QString to = dir.filePath(QStringLiteral("a.qzz"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.qzz"));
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
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), to));
    }
    QString error;
    QCOMPARE(qm::kit::RenameNoReplace(from, to, &error), renamed);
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
