/*
 * Tests the settings layer against a settings file in a fresh temporary folder for each test. It
 * covers reading and writing single values, the file's layout on disk, batched writes, re-reading
 * when another copy changes the file, failed and refused writes, folder helpers, program-folder
 * setup with its cleanup of leftover temporary files, copying shipped shared files, and glossary
 * text limits. init makes the folder and resets program state and the settings cache; cleanup
 * clears the write hook and the installed-data override, so nothing carries into the next test.
 * kit::AtomicFile::setFailureForTests serves two uses here: counting writes when its function
 * returns false, and making writes fail when it returns true.
 */
#include "core/Globals.h"
#include "core/Glossary.h"
#include "core/Settings.h"
#include "core/PathLimits.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Paths.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Folders.h"
#include "tests/OrdinaryUser.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using qm::test::readFile;
using qm::test::writeFile;

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshFile();
    void readSettingInt_data();
    void readSettingInt();
    void readSettingStringLimit_data();
    void readSettingStringLimit();
    void writeSettingIntStoresAbsoluteValue();
    void keepsOtherLinesAndSections();
    void batchWritesOnce();
    void nestedBatchWritesOnceAtTheEnd();
    void valuesAlreadyHeldAreNotWrittenAgain();
    void valueDifferingByALineBreakIsWritten();
    void fileChangedByAnotherCopyIsReRead();
    void batchKeepsAnotherCopysChanges();
    void failedWriteKeepsValueInMemory();
    void unreadableFileIsToldOnceAndNeverWrittenOver_data();
    void unreadableFileIsToldOnceAndNeverWrittenOver();
    void glossaryTextIsNeverCutInsideAPair();
    void longGlossaryTextInTheFileIsCut();

    void forceFolderThreeLevels();
    void forceFolderReportsTheFolderThatFailed();
    void isFolderWritable();
    void isFolderWritableNeverTouchesAProbeLikeFile();
    void isFolderWritableReadOnlyFolder();

    void fixProgramFolders();
    void settingsLeftoversGoAtTheNextStart_data();
    void settingsLeftoversGoAtTheNextStart();
    void installSharedFilesCopiesMissingKeepsUsers();
    void installSharedFilesRefreshesUnchangedShipped();

private:
    // Created in init and deleted in cleanup, so each test starts with an empty folder and no
    // settings file.
    QTemporaryDir* m_dir = nullptr;
    QString settingsPath() const { return m_dir->path() + QStringLiteral("/QUIZMARK.INI"); }
};

void TestSettings::init()
{
    ResetProgramState();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The path is set before the cache is reset, so the first read in the test looks at this
    // folder's file.
    ProgramSettingsPath = settingsPath();
    ResetSettingsCache();
}

void TestSettings::cleanup()
{
    // Clears a hook a test may have set, so later tests write normally.
    kit::AtomicFile::setFailureForTests({});
    kit::Folders::setInstalledDataForTests(QString());
    ResetSettingsCache();
    delete m_dir;
    m_dir = nullptr;
}

void TestSettings::freshFile()
{
    QVERIFY(!QFile::exists(settingsPath()));
    QCOMPARE(ReadSettingString(QStringLiteral("MainSkin")), QString());
    // A missing integer reads as 30000, and reading alone creates no file, as the check after it
    // shows.
    QCOMPARE(ReadSettingInt(QStringLiteral("MainLeft")), 30000);
    QVERIFY(!QFile::exists(settingsPath()));

    WriteSettingString(QStringLiteral("MainSkin"), QStringLiteral("Blue Glow"));
    int left = 10;
    WriteSettingInt(QStringLiteral("MainLeft"), left);
    // The first write creates the file with a [QUIZMARK] header and CRLF line ends, with keys in
    // the order written.
    QCOMPARE(readFile(settingsPath()), QByteArray("[QUIZMARK]\r\nMainSkin=Blue Glow\r\nMainLeft=10\r\n"));
    // Key lookup ignores letter case, so "mainskin" and "MAINLEFT" find the keys written above.
    QCOMPARE(ReadSettingString(QStringLiteral("mainskin")), QStringLiteral("Blue Glow"));
    QCOMPARE(ReadSettingInt(QStringLiteral("MAINLEFT")), 10);
}

void TestSettings::readSettingInt_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");
    // A missing or empty value gives 30000. Otherwise the leading integer after any blanks is
    // taken and stops at the first non-digit; "abc", with no digits, gives 0.
    QTest::newRow("missing") << QByteArray() << 30000;
    QTest::newRow("abc") << QByteArray("Key=abc") << 0;
    QTest::newRow("leading blanks") << QByteArray("Key=  7") << 7;
    QTest::newRow("trailing text") << QByteArray("Key=12px") << 12;
    QTest::newRow("negative") << QByteArray("Key=-5") << -5;
    QTest::newRow("empty counts as missing") << QByteArray("Key=") << 30000;
    QTest::newRow("width 3") << QByteArray("Key=  1") << 1;
}

void TestSettings::readSettingInt()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);
    // Another key comes first so the key is found among others; on the "missing" row the added
    // line is blank.
    writeFile(settingsPath(), "[QUIZMARK]\r\nOther=1\r\n" + line + "\r\n");
    QCOMPARE(ReadSettingInt(QStringLiteral("Key")), expected);
}

void TestSettings::readSettingStringLimit_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("read");
    // A folder (StartDIR and the like) is as long as the system takes a path: what the options
    // wrote is read back whole, or the folder is another one.
    QTest::newRow("300 characters") << 300 << 300;
    QTest::newRow("as long as a path may be") << int(MaxPathChars) << int(MaxPathChars);
    QTest::newRow("longer than any path") << int(MaxPathChars) + 100 << int(MaxPathChars);
}

void TestSettings::readSettingStringLimit()
{
    QFETCH(int, written);
    QFETCH(int, read);
    // A slash plus written - 1 letters gives a value exactly written characters long.
    const QByteArray folder = '/' + QByteArray(written - 1, 'z');
    // The header here is spelled "[Quizmark]" and is still found. Blanks around the Path value are
    // trimmed on reading.
    writeFile(settingsPath(), "[Quizmark]\r\nStartDIR=" + folder + "\r\nPath=  /home/u/deck.qzs  \r\n");
    QCOMPARE(ReadSettingString(QStringLiteral("StartDIR")), QString::fromLatin1(folder.left(read)));
    QCOMPARE(ReadSettingString(QStringLiteral("Path")), QStringLiteral("/home/u/deck.qzs"));
    // A character outside the basic plane across the limit is left out whole, and what is read
    // is written back as it was read.
    const QString straddling = QString(MaxPathChars - 1, QLatin1Char('z')) + QStringLiteral("\U0001F600z");
    WriteSettingString(QStringLiteral("Wide"), straddling);
    const QString readBack = ReadSettingString(QStringLiteral("Wide"));
    QCOMPARE(readBack, QString(MaxPathChars - 1, QLatin1Char('z')));
    // Writing back what was read and reading it again from disk must give the same text, so a
    // value does not shrink on each round trip.
    WriteSettingString(QStringLiteral("Wide"), readBack);
    ResetSettingsCache();
    QCOMPARE(ReadSettingString(QStringLiteral("Wide")), readBack);
}

void TestSettings::writeSettingIntStoresAbsoluteValue()
{
    // WriteSettingInt takes the int by reference and replaces a negative with its absolute value,
    // so the caller's -1280 also becomes 1280.
    int left = -1280;
    WriteSettingInt(QStringLiteral("MainLeft"), left);
    QCOMPARE(left, 1280);
    QCOMPARE(ReadSettingInt(QStringLiteral("MainLeft")), 1280);
    QVERIFY(readFile(settingsPath()).contains("MainLeft=1280\r\n"));
    int zero = 0;
    WriteSettingInt(QStringLiteral("Zero"), zero);
    // Zero is stored as 0 and reads back as 0, not as the 30000 given for a missing key.
    QCOMPARE(ReadSettingInt(QStringLiteral("Zero")), 0);
}

void TestSettings::keepsOtherLinesAndSections()
{
    // The same key also appears in [Other], alongside a comment line and another key in QUIZMARK.
    writeFile(settingsPath(), "; comment\r\n[Other]\r\nMainLeft=1\r\n[QUIZMARK]\r\nMainLeft=2\r\nGlossary 1=x\r\n");
    int left = 3;
    WriteSettingInt(QStringLiteral("MainLeft"), left);
    // Only MainLeft in QUIZMARK changes; the comment, the [Other] copy and the neighbouring key
    // stay in place.
    QCOMPARE(readFile(settingsPath()),
             QByteArray("; comment\r\n[Other]\r\nMainLeft=1\r\n[QUIZMARK]\r\nMainLeft=3\r\nGlossary 1=x\r\n"));
}

void TestSettings::batchWritesOnce()
{
    int writes = 0;
    // Returning false lets each write go ahead; the function only counts the writes.
    kit::AtomicFile::setFailureForTests([&writes](const QString&) {
        ++writes;
        return false;
    });
    {
        SettingsWriteBatch batch;
        for (int i = 0; i < 20; ++i) {
            // Each key gets -i, and i runs to 19, so Key7 holds 7 and Key19 holds 19 once their
            // absolute values are taken.
            int v = -i;
            WriteSettingInt(QStringLiteral("Key%1").arg(i), v);
        }
        WriteSettingString(QStringLiteral("StartDIR"), QString());
        QCOMPARE(writes, 0);
        QVERIFY(!QFile::exists(settingsPath()));
        // Reads inside the batch see the values written in it.
        QCOMPARE(ReadSettingInt(QStringLiteral("Key7")), 7);
    }
    // Leaving the batch scope writes all twenty-one values in one file write.
    QCOMPARE(writes, 1);
    const QByteArray bytes = readFile(settingsPath());
    QVERIFY(bytes.contains("Key19=19\r\n"));
    QVERIFY(bytes.contains("StartDIR=\r\n"));

    int v = 5;
    WriteSettingInt(QStringLiteral("Single"), v);
    // Outside a batch, each write goes to disk at once.
    QCOMPARE(writes, 2);
}

void TestSettings::nestedBatchWritesOnceAtTheEnd()
{
    int writes = 0;
    kit::AtomicFile::setFailureForTests([&writes](const QString&) {
        ++writes;
        return false;
    });
    {
        SettingsWriteBatch outer;
        WriteSettingString(QStringLiteral("A"), QStringLiteral("1"));
        {
            SettingsWriteBatch inner;
            WriteSettingString(QStringLiteral("B"), QStringLiteral("2"));
        }
        QCOMPARE(writes, 0);
        WriteSettingString(QStringLiteral("C"), QStringLiteral("3"));
    }
    QCOMPARE(writes, 1);
    QCOMPARE(readFile(settingsPath()), QByteArray("[QUIZMARK]\r\nA=1\r\nB=2\r\nC=3\r\n"));
    {
        // A batch in which nothing was written causes no file write when it ends.
        SettingsWriteBatch nothingWritten;
        QCOMPARE(ReadSettingString(QStringLiteral("A")), QStringLiteral("1"));
    }
    QCOMPARE(writes, 1);
}

void TestSettings::valuesAlreadyHeldAreNotWrittenAgain()
{
    writeFile(settingsPath(), "[QUIZMARK]\r\nA=1\r\nEmpty=\r\n");
    int writes = 0;
    kit::AtomicFile::setFailureForTests([&writes](const QString&) {
        ++writes;
        return false;
    });
    // A value equal to one already held causes no file write. Here "1" is held, and the int 1, the
    // empty Empty key and the padded "    1" all read back equal, so none of them is written.
    WriteSettingString(QStringLiteral("a"), QStringLiteral("1"));
    {
        SettingsWriteBatch batch;
        int one = 1;
        WriteSettingInt(QStringLiteral("A"), one);
        WriteSettingString(QStringLiteral("Empty"), QString());
        // Options are written padded to their width; read back they are the same value.
        WriteSettingString(QStringLiteral("A"), QStringLiteral("    1"));
    }
    QCOMPARE(writes, 0);
    // A missing key is written even when empty, and a changed value is written.
    WriteSettingString(QStringLiteral("Missing"), QString());
    QCOMPARE(writes, 1);
    WriteSettingString(QStringLiteral("A"), QStringLiteral("2"));
    QCOMPARE(writes, 2);
    // The new key is appended after the existing ones, and A is changed in its own line.
    QCOMPARE(readFile(settingsPath()), QByteArray("[QUIZMARK]\r\nA=2\r\nEmpty=\r\nMissing=\r\n"));
}

void TestSettings::valueDifferingByALineBreakIsWritten()
{
    // Values are compared as they read back: a break at the end is kept, not trimmed away.
    writeFile(settingsPath(), "[QUIZMARK]\r\nA=x\r\n");
    WriteSettingString(QStringLiteral("A"), QStringLiteral("x\n"));
    // The break is written inside a quoted, escaped value, so the line stays one line in the file.
    QCOMPARE(readFile(settingsPath()), QByteArray("[QUIZMARK]\r\nA=\\\"x\\n\"\r\n"));
    ResetSettingsCache();
    QCOMPARE(ReadSettingString(QStringLiteral("A")), QStringLiteral("x\n"));
}

void TestSettings::fileChangedByAnotherCopyIsReRead()
{
    // Reading here fills the cache with 0 before the file is changed from outside.
    writeFile(settingsPath(), "[QUIZMARK]\r\nAllowMulti=0\r\n");
    QCOMPARE(ReadSettingInt(QStringLiteral("AllowMulti")), 0);
    // Another running copy saves the file (a new file renamed into place).
    QVERIFY(kit::AtomicFile::write(settingsPath(), "[QUIZMARK]\r\nAllowMulti=1\r\n"));
    QCOMPARE(ReadSettingInt(QStringLiteral("AllowMulti")), 1);
    // ... a real other process does the same.
    QProcess other;
    // The settings path goes in as $1, after "sh" as $0, so the shell takes it as one argument
    // whatever it contains.
    other.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("printf '[QUIZMARK]\\r\\nAllowMulti=3\\r\\n' > \"$1.tmp\" && mv \"$1.tmp\" \"$1\""),
                 QStringLiteral("sh"), settingsPath()});
    QVERIFY(other.waitForFinished());
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(ReadSettingInt(QStringLiteral("AllowMulti")), 3);
    // ... or rewrites it in place with the same size, a moment later.
    writeFile(settingsPath(), "[QUIZMARK]\r\nAllowMulti=2\r\n");
    {
        QFile f(settingsPath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The rewrite keeps the same size, since "2" replaces "3", so the modification time is
        // moved 5 seconds ahead to make the file differ from the one last read.
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    }
    QCOMPARE(ReadSettingInt(QStringLiteral("AllowMulti")), 2);
    // Our next write keeps what the other copy wrote.
    writeFile(settingsPath(), "[QUIZMARK]\r\nAllowMulti=2\r\nIAmFirst=0\r\n");
    // Writing merges into the file as it is now: the other copy's IAmFirst stays, and MainSkin is
    // appended.
    WriteSettingString(QStringLiteral("MainSkin"), QStringLiteral("None"));
    QCOMPARE(readFile(settingsPath()), QByteArray("[QUIZMARK]\r\nAllowMulti=2\r\nIAmFirst=0\r\nMainSkin=None\r\n"));
}

void TestSettings::batchKeepsAnotherCopysChanges()
{
    writeFile(settingsPath(), "[QUIZMARK]\r\nA=1\r\n");
    {
        SettingsWriteBatch batch;
        WriteSettingString(QStringLiteral("B"), QStringLiteral("mine"));
        // Another copy replaces the file while the batch is still open.
        QVERIFY(kit::AtomicFile::write(settingsPath(), "[QUIZMARK]\r\nA=1\r\nC=theirs\r\n"));
        // Inside the batch, reads see both the other copy's new key and this copy's unwritten
        // value.
        QCOMPARE(ReadSettingString(QStringLiteral("C")), QStringLiteral("theirs"));
        QCOMPARE(ReadSettingString(QStringLiteral("B")), QStringLiteral("mine"));
    }
    // The batch's single write at the end keeps C from the other copy and adds B.
    const QByteArray bytes = readFile(settingsPath());
    QVERIFY(bytes.contains("C=theirs\r\n"));
    QVERIFY(bytes.contains("B=mine\r\n"));
}

void TestSettings::failedWriteKeepsValueInMemory()
{
    writeFile(settingsPath(), "[QUIZMARK]\r\nMainTop=5\r\n");
    // Returning true makes every write fail, so the file keeps MainTop=5 while the value stays in
    // memory.
    kit::AtomicFile::setFailureForTests([](const QString&) { return true; });
    int top = 77;
    WriteSettingInt(QStringLiteral("MainTop"), top);
    QCOMPARE(ReadSettingInt(QStringLiteral("MainTop")), 77);
    QCOMPARE(readFile(settingsPath()), QByteArray("[QUIZMARK]\r\nMainTop=5\r\n"));
    // Once the disk takes writes again, the value reaches the file with the next write.
    kit::AtomicFile::setFailureForTests({});
    // The next write that succeeds also carries the held MainTop=77, not just the key written now.
    WriteSettingString(QStringLiteral("Other"), QStringLiteral("x"));
    QCOMPARE(readFile(settingsPath()), QByteArray("[QUIZMARK]\r\nMainTop=77\r\nOther=x\r\n"));

    // A settings folder that does not exist: no message, the value lives in memory.
    ProgramSettingsPath = m_dir->path() + QStringLiteral("/missing/QUIZMARK.INI");
    WriteSettingString(QStringLiteral("K"), QStringLiteral("v"));
    QCOMPARE(ReadSettingString(QStringLiteral("K")), QStringLiteral("v"));
    QVERIFY(!QFile::exists(ProgramSettingsPath));
}

void TestSettings::forceFolderThreeLevels()
{
    const QString base = m_dir->path() + QStringLiteral("/one/two/three");
    // Each of the three missing levels is made, and an empty string means success.
    QCOMPARE(ForceFolder(base), QString());
    QVERIFY(QFileInfo(m_dir->path() + QStringLiteral("/one")).isDir());
    QVERIFY(QFileInfo(m_dir->path() + QStringLiteral("/one/two")).isDir());
    QVERIFY(QFileInfo(base).isDir());
    // A trailing slash is accepted, and a folder that already exists also counts as success.
    QCOMPARE(ForceFolder(base + QStringLiteral("/")), QString());
    QCOMPARE(ForceFolder(m_dir->path() + QStringLiteral("/a/b/")), QString());
    QVERIFY(QFileInfo(m_dir->path() + QStringLiteral("/a/b")).isDir());
}

void TestSettings::forceFolderReportsTheFolderThatFailed()
{
    const QString file = m_dir->path() + QStringLiteral("/afile");
    writeFile(file, "x");
    // A regular file stands where a folder must go. The result is the file's own path, both for
    // deeper paths and for the file itself.
    QCOMPARE(ForceFolder(file + QStringLiteral("/sub/deeper")), file);
    QCOMPARE(ForceFolder(file), file);
}

void TestSettings::isFolderWritable()
{
    QVERIFY(IsFolderWritable(m_dir->path()));
    QVERIFY(IsFolderWritable(m_dir->path() + QStringLiteral("/")));
    // A missing folder, an empty path and a regular file all give false.
    QVERIFY(!IsFolderWritable(m_dir->path() + QStringLiteral("/missing")));
    QVERIFY(!IsFolderWritable(QString()));
    writeFile(m_dir->path() + QStringLiteral("/file"), "x");
    QVERIFY(!IsFolderWritable(m_dir->path() + QStringLiteral("/file")));
    // No probe is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file")});
}

void TestSettings::isFolderWritableNeverTouchesAProbeLikeFile()
{
    // A user file named like a probe must keep its bytes and remain the only entry in the folder.
    const QString probeLike = m_dir->path() + QStringLiteral("/X2Y3Z1A4.ZZZ");
    writeFile(probeLike, "the user's own file");
    QVERIFY(IsFolderWritable(m_dir->path()));
    QCOMPARE(readFile(probeLike), QByteArray("the user's own file"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("X2Y3Z1A4.ZZZ")});
}

void TestSettings::isFolderWritableReadOnlyFolder()
{
    QM_RUN_ROW_AS_ORDINARY_USER();
    const QString ro = m_dir->path() + QStringLiteral("/ro");
    QVERIFY(QDir().mkdir(ro));
    // Owner read and execute only, so nothing can be created inside it.
    QVERIFY(QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(!IsFolderWritable(ro));
    // Gives the owner write access back before the folder is removed.
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSettings::fixProgramFolders()
{
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    // The two variables are moved into the test folder only for the FixProgramFolders call and
    // restored right after, so later tests see the previous values.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->path() + QStringLiteral("/data")));
    FixProgramFolders();
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_DATA_HOME", savedData);

    // The application data folder lies under XDG_CONFIG_HOME and the shared files folder under
    // XDG_DATA_HOME. The settings file sits inside the first, and both folders are created.
    QCOMPARE(AppDataDir, m_dir->path() + QStringLiteral("/config/Northgrove Software/QMLEARNER_100"));
    QCOMPARE(SharedFilesDir, m_dir->path() + QStringLiteral("/data/Quizmark/Shared Quizmark Files"));
    QVERIFY(MyFilesDir.endsWith(QStringLiteral("/My Quizmark Files")));
    QCOMPARE(ProgramSettingsPath, AppDataDir + QStringLiteral("/QUIZMARK.INI"));
    QVERIFY(QFileInfo(AppDataDir).isDir());
    QVERIFY(QFileInfo(SharedFilesDir).isDir());

    // Writes now reach the settings file at the new path.
    WriteSettingString(QStringLiteral("MainSkin"), QStringLiteral("None"));
    QVERIFY(readFile(ProgramSettingsPath).contains("MainSkin=None"));
}

void TestSettings::settingsLeftoversGoAtTheNextStart_data()
{
    QTest::addColumn<QString>("name");   // a file beside the settings when the program starts
    // "live" holds an exclusive lock on the file during the call; "link" makes the name a symbolic
    // link to a user file outside the folder.
    QTest::addColumn<QString>("kind");   // "left", "live" (a write running in another copy), "link"
    QTest::addColumn<bool>("removed");
    // Only a leftover that carries the settings file's own name with a temporary suffix, is a
    // plain file and is not locked is removed.
    QTest::newRow("settings write killed") << "QUIZMARK.INI.qmtmp-a1B2c3" << "left" << true;
    QTest::newRow("settings write still running") << "QUIZMARK.INI.qmtmp-a1B2c3" << "live" << false;
    QTest::newRow("a link by such a name") << "QUIZMARK.INI.qmtmp-a1B2c3" << "link" << false;
    QTest::newRow("another file's temporary") << "NOTES.TXT.qmtmp-a1B2c3" << "left" << false;
    QTest::newRow("not a temporary name") << "QUIZMARK.INI.qmtmp-a1B2c3.old" << "left" << false;
}

// A write of the settings killed before its rename leaves its temporary file, as large as the
// settings; the next start removes it, and nothing else.
void TestSettings::settingsLeftoversGoAtTheNextStart()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    const QString config = m_dir->path() + QStringLiteral("/config");
    const QString folder = config + QStringLiteral("/Northgrove Software/QMLEARNER_100");
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/QUIZMARK.INI"), "[QUIZMARK]\r\nMainSkin=None\r\n");
    const QString path = folder + QLatin1Char('/') + name;
    const QString target = m_dir->path() + QStringLiteral("/elsewhere.txt");
    writeFile(target, "the user's");
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(target, path));
    else
        writeFile(path, QByteArray(64 * 1024, 'x'));
    int held = -1;
    if (kind == QLatin1String("live")) {
        held = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        // A non-blocking exclusive flock on a read-only descriptor holds the file as a write still
        // running in another copy would; it is released after FixProgramFolders.
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    }

    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->path() + QStringLiteral("/data")));
    FixProgramFolders();
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_DATA_HOME", savedData);
    if (held >= 0)
        ::close(held);

    QCOMPARE(ProgramSettingsPath, folder + QStringLiteral("/QUIZMARK.INI"));
    // exists() follows links and is false for a dangling one, so isSymLink is checked too: a link
    // left in place counts as not removed.
    QCOMPARE(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink(), removed);
    QCOMPARE(readFile(ProgramSettingsPath), QByteArray("[QUIZMARK]\r\nMainSkin=None\r\n"));
    // The settings file and the link's target must both keep their bytes.
    QCOMPARE(readFile(target), QByteArray("the user's"));
}

void TestSettings::installSharedFilesCopiesMissingKeepsUsers()
{
    const QString source = m_dir->path() + QStringLiteral("/installed");
    QVERIFY(QDir().mkpath(source + QStringLiteral("/Skins")));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/Tutorial/Lesson 2")));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/dictionaries")));
    writeFile(source + QStringLiteral("/Skins/Blue Glow.skn"), "shipped skin");
    writeFile(source + QStringLiteral("/Tutorial/Tutorial.qzs"), "shipped tutorial");
    writeFile(source + QStringLiteral("/Tutorial/Lesson 2/More.qzs"), "shipped more");
    // Shipped files are read from this folder for the rest of the test; cleanup clears the
    // override.
    kit::Folders::setInstalledDataForTests(source);

    SharedFilesDir = m_dir->path() + QStringLiteral("/shared");
    QVERIFY(QDir().mkpath(SharedFilesDir + QStringLiteral("/Tutorial")));
    writeFile(SharedFilesDir + QStringLiteral("/Tutorial/Tutorial.qzs"), "the user's edited tutorial");

    // Missing files are copied, nested folders included, and the empty dictionaries folder is
    // created. The user's existing Tutorial.qzs is kept.
    InstallSharedFiles();
    QCOMPARE(readFile(SharedFilesDir + QStringLiteral("/Tutorial/Tutorial.qzs")),
             QByteArray("the user's edited tutorial"));
    QCOMPARE(readFile(SharedFilesDir + QStringLiteral("/Skins/Blue Glow.skn")), QByteArray("shipped skin"));
    QCOMPARE(readFile(SharedFilesDir + QStringLiteral("/Tutorial/Lesson 2/More.qzs")), QByteArray("shipped more"));
    QVERIFY(QFileInfo(SharedFilesDir + QStringLiteral("/dictionaries")).isDir());

    // A second start copies nothing over what is there.
    writeFile(SharedFilesDir + QStringLiteral("/Skins/Blue Glow.skn"), "changed skin");
    InstallSharedFiles();
    QCOMPARE(readFile(SharedFilesDir + QStringLiteral("/Skins/Blue Glow.skn")), QByteArray("changed skin"));
}

void TestSettings::installSharedFilesRefreshesUnchangedShipped()
{
    const QString source = m_dir->path() + QStringLiteral("/installed");
    QVERIFY(QDir().mkpath(source + QStringLiteral("/Skins")));
    writeFile(source + QStringLiteral("/Skins/Blue Glow.skn"), "skin 1");
    writeFile(source + QStringLiteral("/Skins/Red.skn"), "red 1");
    writeFile(source + QStringLiteral("/Skins/Green.skn"), "green 1");
    kit::Folders::setInstalledDataForTests(source);
    SharedFilesDir = m_dir->path() + QStringLiteral("/shared");
    // Copied by an older program that kept no record: one still as shipped, one the user changed.
    QVERIFY(QDir().mkpath(SharedFilesDir + QStringLiteral("/Skins")));
    // Green.skn matches the shipped bytes and Red.skn does not; the first install copies only the
    // missing Blue Glow.skn.
    writeFile(SharedFilesDir + QStringLiteral("/Skins/Green.skn"), "green 1");
    writeFile(SharedFilesDir + QStringLiteral("/Skins/Red.skn"), "red, the user's");
    InstallSharedFiles();
    QCOMPARE(readFile(SharedFilesDir + QStringLiteral("/Skins/Blue Glow.skn")), QByteArray("skin 1"));

    // The user changes one shipped file; then a newer program ships new versions of all three.
    writeFile(SharedFilesDir + QStringLiteral("/Skins/Blue Glow.skn"), "skin 1, the user's");
    writeFile(source + QStringLiteral("/Skins/Blue Glow.skn"), "skin 2");
    writeFile(source + QStringLiteral("/Skins/Red.skn"), "red 2");
    writeFile(source + QStringLiteral("/Skins/Green.skn"), "green 2");
    // Blue Glow was changed after copying and Red never matched, so both are kept. Green still
    // matches the last shipped bytes, green 1, so it becomes green 2.
    InstallSharedFiles();
    QCOMPARE(readFile(SharedFilesDir + QStringLiteral("/Skins/Blue Glow.skn")), QByteArray("skin 1, the user's"));
    QCOMPARE(readFile(SharedFilesDir + QStringLiteral("/Skins/Red.skn")), QByteArray("red, the user's"));
    QCOMPARE(readFile(SharedFilesDir + QStringLiteral("/Skins/Green.skn")), QByteArray("green 2"));

    // A refreshed file the user then changes is left alone by later versions too.
    writeFile(SharedFilesDir + QStringLiteral("/Skins/Green.skn"), "green, the user's");
    writeFile(source + QStringLiteral("/Skins/Green.skn"), "green 3");
    InstallSharedFiles();
    QCOMPARE(readFile(SharedFilesDir + QStringLiteral("/Skins/Green.skn")), QByteArray("green, the user's"));
    // A file the user set back to the last shipped bytes is refreshed again.
    writeFile(SharedFilesDir + QStringLiteral("/Skins/Green.skn"), "green 2");
    // The user's file matches green 2, the last shipped version, again, so it counts as unchanged
    // and is refreshed to green 3.
    InstallSharedFiles();
    QCOMPARE(readFile(SharedFilesDir + QStringLiteral("/Skins/Green.skn")), QByteArray("green 3"));

    // A shipped deck is copied when missing but never replaced: the user's progress belongs to it.
    QVERIFY(QDir().mkpath(source + QStringLiteral("/EXAMPLES")));
    writeFile(source + QStringLiteral("/EXAMPLES/Capitals.QZZ"), "deck 1");
    InstallSharedFiles();
    writeFile(source + QStringLiteral("/EXAMPLES/Capitals.QZZ"), "deck 2");
    // The .QZZ deck is copied at the first install while missing, then left as deck 1 when deck 2
    // ships.
    InstallSharedFiles();
    QCOMPARE(readFile(SharedFilesDir + QStringLiteral("/EXAMPLES/Capitals.QZZ")), QByteArray("deck 1"));
}

void TestSettings::initTestCase()
{
    // Nothing here may reach the real home folder.
    static QTemporaryDir home;
    // The folder is static so it lasts for the whole run, and the variables below keep pointing
    // into it.
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
}

// A settings file that is there and cannot be read holds the user's own values: the program runs on
// its built-in ones, keeps what is set in memory, tells the user once and never writes over it.
void TestSettings::unreadableFileIsToldOnceAndNeverWrittenOver_data()
{
    // Each kind makes the path exist but fail to read: a file past the size limit, a folder, a
    // named pipe, or a file with no permissions.
    QTest::addColumn<QString>("kind");
    QTest::newRow("too large") << "large";
    QTest::newRow("folder") << "folder";
    QTest::newRow("pipe") << "fifo";
    QTest::newRow("no permission") << "mode000";
}

void TestSettings::unreadableFileIsToldOnceAndNeverWrittenOver()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("mode000"))
        QM_RUN_ROW_AS_ORDINARY_USER();
    const QString path = settingsPath();
    const QByteArray own = "[QUIZMARK]\r\nEnableStartupTips=0\r\nG1QString1=mine\r\n";
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        test::writeFile(path, own);
        if (kind == QLatin1String("large"))
            QVERIFY(QFile::resize(path, kit::FileLimits::Settings.bytes + 1));  // sparse
        else
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    }
    // The stamp taken now is compared after all the writes to show the path was never touched.
    const kit::FileStamp before = kit::Paths::stamp(path);

    kit::DialogScript script;
    // The script answers the message with this caption; done() below checks that the scripted
    // dialog ran as set up.
    script.answer(SettingsNotReadCaption);
    // The file's 0 is not read; the built-in 30000 is used instead.
    QCOMPARE(ReadSettingInt(QStringLiteral("EnableStartupTips")), 30000);  // built-in values
    ReportUnreadableSettings();
    int value = 7;
    // Neither this single write nor the batch below may touch the unreadable path.
    WriteSettingInt(QStringLiteral("SubjectLeft"), value);
    {
        SettingsWriteBatch batch;
        WriteSettingString(QStringLiteral("UsedFilePath1"), QStringLiteral("/decks/a.qzs"));
    }
    // The value written while the file cannot be read is still read back from memory.
    QCOMPARE(ReadSettingInt(QStringLiteral("SubjectLeft")), 7);  // kept in memory
    ReportUnreadableSettings();
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString told = script.lastText(SettingsNotReadCaption);
    // The message text names the settings path, and SettingsReadError keeps a reason.
    QVERIFY2(told.contains(path), qPrintable(told));
    QVERIFY(!SettingsReadError().isEmpty());

    QCOMPARE(kit::Paths::stamp(path), before);
    if (kind == QLatin1String("large") || kind == QLatin1String("mode000")) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Once permissions are restored, the file still begins with the user's own bytes.
        QVERIFY(test::readFile(path).startsWith(own));
    }
    // Only the one entry remains, so no temporary file was left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("QUIZMARK.INI")});
}

// A glossary text is cut to its length between two characters: half a pair written alone would be
// no character at all.
void TestSettings::glossaryTextIsNeverCutInsideAPair()
{
    const QString pair = QStringLiteral("\U0001D400");
    // GlossaryTextMax - 1 letters plus a two-unit pair is one unit over the limit. Cutting at the
    // limit would split the pair, so the whole pair goes, leaving GlossaryTextMax - 1 letters.
    QString text = QString(GlossaryTextMax - 1, QLatin1Char('a')) + pair;
    QCOMPARE(GlossaryTextCut(text), QString(GlossaryTextMax - 1, QLatin1Char('a')));
    // Texts are indexed from 1 here, so texts[0] is left empty.
    std::array<QString, 11> texts;
    texts[1] = text;
    // GlossaryTextMax - 2 letters, then the pair ending exactly at the limit, then c: only c is
    // cut and the pair stays whole.
    texts[2] = QString(GlossaryTextMax - 2, QLatin1Char('b')) + pair + QStringLiteral("c");
    WriteGlossaryTexts(true, 1, texts);
    // Dropping the cache makes LoadGlossarySet read the texts back from disk.
    ResetSettingsCache();
    LoadGlossarySet(1);
    QCOMPARE(GlossaryQ[1], QString(GlossaryTextMax - 1, QLatin1Char('a')));
    QCOMPARE(GlossaryQ[2], QString(GlossaryTextMax - 2, QLatin1Char('b')) + pair);
    // No '?' appears in the file, so no half pair was written and replaced.
    QVERIFY(!test::readFile(settingsPath()).contains('?'));
}

// A glossary text made longer by hand in the settings file comes in cut, as the program writes it.
void TestSettings::longGlossaryTextInTheFileIsCut()
{
    // A key of set 2 holds 1000 characters, far past the limit, written by hand.
    writeFile(settingsPath(), "[QUIZMARK]\r\n" + GlossaryKey(true, 3, 2).toLatin1() + "=" + QByteArray(1000, 'q') + "\r\n");
    ResetSettingsCache();
    LoadGlossarySet(2);
    // Loading cuts it to GlossaryTextMax characters, the same length the program would write.
    QCOMPARE(GlossaryQ[3], QString(GlossaryTextMax, QLatin1Char('q')));
}

QM_TEST_MAIN(TestSettings)
#include "tst_Settings.moc"
