/*
 * Exercises the recent-file list against a settings file in a temporary application data folder.
 * Each test drives the list through AddUsedFile, RemoveUsedFile, ClearUsedFiles and
 * CountUsedFiles, then reads the UsedFileKey(n) keys of the QUIZMARK section straight from disk
 * with kit::IniFile to check order, length and exactly what was written. initTestCase points HOME
 * and the XDG folders into m_home once. init resets program state, recreates the folder and drops
 * the settings file and its cache before every test, so no test sees another's list. Data-driven
 * tests also check caption text, ShortenFilePath and ShownDeckName on fixed strings.
 */
#include "core/Globals.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "kit/base/IniFile.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

using namespace qm;

namespace {
// Lets an expected list be written as one brace list of UTF-8 literals; an empty brace list gives
// an empty QStringList.
QStringList strings(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}
} // namespace

// The recent-file list kept in the program settings file of a temporary application data folder.
class TestRecentFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void addPutsNewestFirst();
    void addExistingMovesToTop();
    void addInOtherCapitals_data();
    void addInOtherCapitals();
    void overflowAtNine();
    void removeExactMatchOnly();
    void removeWritesEmptyKeys();
    void countSkipsGaps();
    void clearEmptiesAll();
    void captions();
    void shorten_data();
    void shorten();
    void folderWithLineBreaksPlantsNothing();
    void shownName_data();
    void shownName();

private:
    // Reads the list from the file, not from program memory, so a test sees only what actually
    // reached disk.
    QStringList entries() const;
    void writeKeys(const QStringList& values);
    // Opens the settings file at the path init set, so the file is read afresh on each call.
    kit::IniFile file() const { return kit::IniFile(ProgramSettingsPath); }
    // Holds the fake home, config, data and appdata folders for the whole run; the folder is
    // removed with the test object.
    QTemporaryDir m_home;
};

void TestRecentFiles::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Folder lookups that follow HOME, XDG_CONFIG_HOME or XDG_DATA_HOME now land inside m_home
    // rather than in the real home folder.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
}

void TestRecentFiles::init()
{
    // Clears globals such as UsedFileCount before AppDataDir and ProgramSettingsPath are set again
    // below.
    ResetProgramState();
    AppDataDir = m_home.filePath(QStringLiteral("appdata"));
    // ForceFolder returns an empty string when the folder exists or was made, and otherwise the
    // path that failed.
    QVERIFY(ForceFolder(AppDataDir).isEmpty());
    ProgramSettingsPath = AppDataDir + QStringLiteral("/QUIZMARK.INI");
    // Starting with no file makes every test begin with an empty list.
    QFile::remove(ProgramSettingsPath);
    // Drops values cached from the previous test, so the next read goes to the now-missing file.
    ResetSettingsCache();
}

QStringList TestRecentFiles::entries() const
{
    const kit::IniFile ini = file();
    QStringList list;
    // Reads all slots up to UsedFileMax, so a missing key and an empty value both come back as an
    // empty string.
    for (int n = 1; n <= UsedFileMax; ++n)
        list << ini.readString(QStringLiteral("QUIZMARK"), UsedFileKey(n));
    // Drops trailing empties only. A two-entry list then compares equal whether the remaining keys
    // are missing or written empty, while a gap in the middle stays as an empty string.
    while (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
    return list;
}

void TestRecentFiles::writeKeys(const QStringList& values)
{
    // Uses the program's own writer, one call per key from slot 1; keys past values.size() are
    // left as they are.
    for (int n = 1; n <= values.size(); ++n)
        WriteSettingString(UsedFileKey(n), values.at(n - 1));
}

void TestRecentFiles::addPutsNewestFirst()
{
    // Two adds into an empty list: b, added last, takes slot 1 and pushes a down to slot 2.
    AddUsedFile(QStringLiteral("/d/a.qzu"));
    AddUsedFile(QStringLiteral("/d/b.qzu"));
    QCOMPARE(entries(), (QStringList{QStringLiteral("/d/b.qzu"), QStringLiteral("/d/a.qzu")}));
    QCOMPARE(UsedFileCount, 2);
    // Empty entries are not written at all.
    QVERIFY(!file().hasKey(QStringLiteral("QUIZMARK"), QStringLiteral("UsedFilePath3")));
}

// All nine slots are filled, then the fifth is added again. It moves to slot 1, slots 1 to 4 shift
// down one, and 6 to 9 stay put, so the list keeps nine entries with no duplicate.
void TestRecentFiles::addExistingMovesToTop()
{
    QStringList paths;
    for (int n = 1; n <= 9; ++n)
        paths << QStringLiteral("/d/%1.qzu").arg(n);
    writeKeys(paths);
    AddUsedFile(QStringLiteral("/d/5.qzu"));
    QCOMPARE(entries(), strings({"/d/5.qzu", "/d/1.qzu", "/d/2.qzu", "/d/3.qzu", "/d/4.qzu", "/d/6.qzu",
                                     "/d/7.qzu", "/d/8.qzu", "/d/9.qzu"}));
}

void TestRecentFiles::addInOtherCapitals_data()
{
    QTest::addColumn<QString>("onDisk"); // "none", "two files", "one file" (either spelling finds it)
    QTest::addColumn<QStringList>("expected");
    // On Linux Deck.qzs and deck.qzs are two decks; on a FAT stick or an SMB share the two
    // spellings name one file, which a hard link stands for here.
    QTest::newRow("two decks on disk") << QStringLiteral("two files")
                                       << strings({"D/SPANISH.QZU", "d/a.qzu", "D/spanish.qzu", "d/c.qzu"});
    // The hard link makes both spellings name one file. The older lowercase entry is therefore
    // dropped and the added spelling goes on top, so four entries become three.
    QTest::newRow("one deck, either spelling finds it")
        << QStringLiteral("one file") << strings({"D/SPANISH.QZU", "d/a.qzu", "d/c.qzu"});
    // With neither file on disk the spellings are kept apart, exactly as for two separate files.
    QTest::newRow("neither on disk") << QStringLiteral("none")
                                     << strings({"D/SPANISH.QZU", "d/a.qzu", "D/spanish.qzu", "d/c.qzu"});
}

// Creates folder D, lists its lowercase file between two others, then adds the uppercase spelling.
// Each entry is stripped of the temporary root so the rows can give short paths.
void TestRecentFiles::addInOtherCapitals()
{
    QFETCH(QString, onDisk);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("D"));
    QVERIFY(QDir().mkpath(folder));
    const QString listed = folder + QStringLiteral("/spanish.qzu");
    const QString added = folder + QStringLiteral("/SPANISH.QZU");
    if (onDisk != QLatin1String("none")) {
        test::writeFile(listed, "[Quizmark]\r\n");
        if (onDisk == QLatin1String("one file"))
            QCOMPARE(::link(QFile::encodeName(listed).constData(), QFile::encodeName(added).constData()), 0);
        else
            test::writeFile(added, "[Quizmark]\r\n");
    }
    const QString root = dir.path() + QLatin1Char('/');
    writeKeys({root + QStringLiteral("d/a.qzu"), listed, root + QStringLiteral("d/c.qzu")});
    AddUsedFile(added);
    QStringList got = entries();
    // Every entry was written under root, so removing root.size() leading characters leaves a path
    // such as "d/a.qzu".
    for (QString& entry : got)
        entry.remove(0, root.size());
    QCOMPARE(got, expected);
}

// Ten adds into nine slots: /d/1, the oldest, falls off the end, /d/10 is first, /d/2 is last, and
// the count stops at 9.
void TestRecentFiles::overflowAtNine()
{
    for (int n = 1; n <= 10; ++n)
        AddUsedFile(QStringLiteral("/d/%1.qzu").arg(n));
    const QStringList list = entries();
    QCOMPARE(list.size(), 9);
    QCOMPARE(list.first(), QStringLiteral("/d/10.qzu"));
    QCOMPARE(list.last(), QStringLiteral("/d/2.qzu"));
    QVERIFY(!list.contains(QStringLiteral("/d/1.qzu")));
    QCOMPARE(UsedFileCount, 9);
}

// Removal compares paths exactly. A differently capitalised path leaves the list untouched; only
// the exact spelling removes it.
void TestRecentFiles::removeExactMatchOnly()
{
    writeKeys({QStringLiteral("/d/A.qzu"), QStringLiteral("/d/B.qzu")});
    RemoveUsedFile(QStringLiteral("/d/a.qzu"));
    QCOMPARE(entries(), strings({"/d/A.qzu", "/d/B.qzu"}));
    RemoveUsedFile(QStringLiteral("/d/A.qzu"));
    QCOMPARE(entries(), QStringList{QStringLiteral("/d/B.qzu")});
}

// Removing the middle of three closes the gap, so c moves up to slot 2. Afterwards all nine keys
// exist, the freed ones written empty, unlike adding, which writes no empty keys.
void TestRecentFiles::removeWritesEmptyKeys()
{
    writeKeys({QStringLiteral("/d/a.qzu"), QStringLiteral("/d/b.qzu"), QStringLiteral("/d/c.qzu")});
    RemoveUsedFile(QStringLiteral("/d/b.qzu"));
    QCOMPARE(entries(), strings({"/d/a.qzu", "/d/c.qzu"}));
    const kit::IniFile ini = file();
    for (int n = 1; n <= 9; ++n)
        QVERIFY2(ini.hasKey(QStringLiteral("QUIZMARK"), UsedFileKey(n)), qPrintable(UsedFileKey(n)));
}

// Counting does not stop at the empty second slot and gives 3. UsedFileCaption takes a zero-based
// index: index 1 (slot 2) gives no caption, and index 2 gives slot 3 numbered "&3".
void TestRecentFiles::countSkipsGaps()
{
    writeKeys({QStringLiteral("/d/a.qzu"), QString(), QStringLiteral("/d/c.qzu")});
    CountUsedFiles();
    QCOMPARE(UsedFileCount, 3);
    QVERIFY(UsedFileCaption(1).isEmpty());
    QCOMPARE(UsedFileCaption(2), QStringLiteral("&3  /d/c.qzu"));
}

// Clearing leaves no filled slot on disk, and a fresh count afterwards finds 0.
void TestRecentFiles::clearEmptiesAll()
{
    writeKeys({QStringLiteral("/d/a.qzu"), QStringLiteral("/d/b.qzu")});
    ClearUsedFiles();
    QVERIFY(entries().isEmpty());
    CountUsedFiles();
    QCOMPARE(UsedFileCount, 0);
}

// A caption is an ampersand, the one-based slot number, two spaces and the path. Indexes past the
// filled slots, up to 9, give an empty string.
void TestRecentFiles::captions()
{
    writeKeys({QStringLiteral("/d/a.qzu")});
    CountUsedFiles();
    QCOMPARE(UsedFileCaption(0), QStringLiteral("&1  /d/a.qzu"));
    QVERIFY(UsedFileCaption(1).isEmpty());
    QVERIFY(UsedFileCaption(9).isEmpty());
}

// Captions for files under the user or shared files folder become "&n ../" plus the part below
// that folder, with one space less. Plain paths there keep ".../" and the folder name. Other paths
// with five or more separators keep their first three folders, then "...", then the file name.
void TestRecentFiles::shorten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortened");
    const QString my = QStringLiteral("/home/ann/Documents/My Quizmark Files/");
    const QString shared = QStringLiteral("/home/ann/.local/share/Quizmark/Shared Quizmark Files/");
    QTest::newRow("caption, user files subfolder") << QStringLiteral("&1  ") + my + QStringLiteral("Spanish/verbs.qzu")
                                                   << QStringLiteral("&1 ../Spanish/verbs.qzu");
    QTest::newRow("caption, directly in user files")
        << QStringLiteral("&2  ") + my + QStringLiteral("verbs.qzu") << QStringLiteral("&2 ../verbs.qzu");
    QTest::newRow("caption, shared files") << QStringLiteral("&3  ") + shared + QStringLiteral("EXAMPLES/CAPITALS.QZZ")
                                           << QStringLiteral("&3 ../EXAMPLES/CAPITALS.QZZ");
    QTest::newRow("caption, user files deep below")
        << QStringLiteral("&9  ") + my + QStringLiteral("a/b/c/d/e.qzu") << QStringLiteral("&9 ../a/b/c/d/e.qzu");
    // The user files folder at the root has nothing above it to drop, so the caption stays whole.
    QTest::newRow("caption, user files folder at the root")
        << QStringLiteral("&1  /My Quizmark Files/a.qzu") << QStringLiteral("&1  /My Quizmark Files/a.qzu");
    QTest::newRow("caption, five levels deep")
        << QStringLiteral("&2  /a/b/c/d/e/deck.qzu") << QStringLiteral("&2  /a/b/c/.../deck.qzu");
    // Four separators is still short enough; at five the middle folders become "...".
    QTest::newRow("caption, four separators unchanged")
        << QStringLiteral("&4  /a/b/c/deck.qzu") << QStringLiteral("&4  /a/b/c/deck.qzu");
    QTest::newRow("caption, five separators") << QStringLiteral("&5  /a/b/c/d/deck.qzu")
                                              << QStringLiteral("&5  /a/b/c/.../deck.qzu");
    QTest::newRow("plain path in user files")
        << my + QStringLiteral("Spanish/verbs.qzu") << QStringLiteral(".../My Quizmark Files/Spanish/verbs.qzu");
    QTest::newRow("plain path directly in user files")
        << my + QStringLiteral("ASTRONOMY.QZU") << QStringLiteral(".../My Quizmark Files/ASTRONOMY.QZU");
    QTest::newRow("plain path in shared files") << shared + QStringLiteral("EXAMPLES/PLANETS.QZU")
                                                << QStringLiteral(".../Shared Quizmark Files/EXAMPLES/PLANETS.QZU");
    QTest::newRow("user files folder at the root")
        << QStringLiteral("/My Quizmark Files/a.qzu") << QStringLiteral("/My Quizmark Files/a.qzu");
    // The folder name must match whole: a folder merely ending in that name is not shortened.
    QTest::newRow("marker only as part of a folder name") << QStringLiteral("/home/ann/Old My Quizmark Files/a.qzu")
                                                          << QStringLiteral("/home/ann/Old My Quizmark Files/a.qzu");
    QTest::newRow("a deep folder below user files keeps every folder below it")
        << my + QStringLiteral("a/b/c/d/e.qzu") << QStringLiteral(".../My Quizmark Files/a/b/c/d/e.qzu");
    QTest::newRow("plain path, deep") << QStringLiteral("/a/b/c/d/e/f/deck.qzu") << QStringLiteral("/a/b/c/.../deck.qzu");
    // A bare file name with no separator passes through unchanged.
    QTest::newRow("no folder") << QStringLiteral("deck.qzu") << QStringLiteral("deck.qzu");
}

void TestRecentFiles::shorten()
{
    QFETCH(QString, text);
    QFETCH(QString, shortened);
    QCOMPARE(ShortenFilePath(text), shortened);
}

void TestRecentFiles::folderWithLineBreaksPlantsNothing()
{
    // A zip can carry a folder whose name holds line breaks; opened, it goes into the list.
    const QString planted = QStringLiteral("/home/u/Lesson\nTextEditor=./run.sh\n[Planted]\nx/DECK.QZS");
    // Adds a plain entry first, so the file already holds one key before the path with line breaks
    // goes in.
    AddUsedFile(QStringLiteral("/d/a.qzu"));
    AddUsedFile(planted);
    const kit::IniFile ini = file();
    QVERIFY(!ini.hasKey(QStringLiteral("QUIZMARK"), QStringLiteral("TextEditor")));
    QVERIFY(!ini.hasSection(QStringLiteral("Planted")));
    // Three lines: the section header and the two UsedFilePath keys. The line breaks are stored
    // inside the one value rather than starting new lines.
    QCOMPARE(ini.lines().size(), 3);
    // Dropping the cache makes CountUsedFiles read from disk, which proves the path survives the
    // round trip through the file intact.
    ResetSettingsCache();
    CountUsedFiles();
    QCOMPARE(UsedFileCount, 2);
    // UsedFiles is indexed from 1 here: slot 1 is the newest entry.
    QCOMPARE(UsedFiles[1], planted);
    QCOMPARE(UsedFiles[2], QStringLiteral("/d/a.qzu"));
    // Removal matches the stored path with its breaks exactly, leaving only /d/a.qzu.
    RemoveUsedFile(planted);
    QCOMPARE(entries(), QStringList{QStringLiteral("/d/a.qzu")});
}

void TestRecentFiles::shownName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    // A source deck's text is shown as given. For a study or test deck the .qzs extension becomes
    // .qzz or .qzt, in the same letter case as the name.
    QTest::newRow("source deck as on disk")
        << QStringLiteral(".../My Quizmark Files/Biology Review.qzu") << int(fkSource)
        << QStringLiteral(".../My Quizmark Files/Biology Review.qzu");
    QTest::newRow("compiled, lower case")
        << QStringLiteral("Biology Review.qzs") << int(fkStudy) << QStringLiteral("Biology Review.qzz");
    QTest::newRow("compiled, upper case")
        << QStringLiteral("CAPITALS.QZS") << int(fkStudy) << QStringLiteral("CAPITALS.QZZ");
    QTest::newRow("test, lower case") << QStringLiteral("History.qzs") << int(fkTest) << QStringLiteral("History.qzt");
    QTest::newRow("test, upper case") << QStringLiteral("CAPITALS.QZS") << int(fkTest)
                                      << QStringLiteral("CAPITALS.QZT");
    // An empty name stays empty, with no extension added.
    QTest::newRow("empty") << QString() << int(fkStudy) << QString();
}

void TestRecentFiles::shownName()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, shown);
    QCOMPARE(ShownDeckName(text, kind), shown);
}

QM_TEST_MAIN(TestRecentFiles)
#include "tst_RecentFiles.moc"
