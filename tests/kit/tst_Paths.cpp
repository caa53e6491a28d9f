#include "kit/Paths.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

QM_TEST_MAIN(TestPaths)
#include "tst_Paths.moc"
