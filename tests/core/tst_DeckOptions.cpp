/*
 * Tests for reading, writing and validating a deck's options and the program settings, and for the
 * text-editor round trip of the companion file. Each test sets the program's global options and
 * pair arrays, then calls WriteFileOptions, ReadFileOptions, ValidateOptions or
 * EditStatisticsFile. It checks the file bytes, the globals and the dialogs that a DialogScript
 * answers. init and cleanup reset the shared global state, so every test starts from defaults, and
 * the failure and runner hooks never leak into the next test. Golden files under QM_FIXTURES_DIR
 * fix the exact byte layout.
 */
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/PairStats.h"
#include "core/Settings.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/DialogScript.h"
#include "kit/base/IniFile.h"
#include "kit/base/Shell.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

using namespace qm;
using kit::DialogScript;
using kit::MsgIcon;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty fixture; writesGoldenFile guards against that by checking that the golden bytes are not
// empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the lines as Latin-1 text, each ended by CRLF, including the last one. This matches the
// line endings of the companion file the code under test writes.
void writeLines(const QString& path, const QStringList& lines)
{
    QVERIFY(kit::AtomicFile::write(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1()));
}

/// The integer options a test row may set, by name.
int& option(const QString& name)
{
    // Maps each name a data row may use to the global it sets. A name must be one of these keys,
    // because the result is a dereference of the looked-up pointer.
    static const QMap<QString, int*> options = {
        {QStringLiteral("NumSeconds"), &NumSeconds},         {QStringLiteral("Frequency"), &Frequency},
        {QStringLiteral("LowRange"), &LowRange},             {QStringLiteral("HighRange"), &HighRange},
        {QStringLiteral("LowLeitner"), &LowLeitner},         {QStringLiteral("HighLeitner"), &HighLeitner},
        {QStringLiteral("UnFrequency"), &UnFrequency},       {QStringLiteral("ShortFrequency"), &ShortFrequency},
        {QStringLiteral("LongFrequency"), &LongFrequency},   {QStringLiteral("ShortThreshold"), &ShortThreshold},
        {QStringLiteral("LongAnsThreshold"), &LongAnsThreshold}, {QStringLiteral("LongDayThreshold"), &LongDayThreshold},
        {QStringLiteral("QAMode"), &QAMode},                 {QStringLiteral("QOnly"), &QOnly},
        {QStringLiteral("AutoPilot"), &AutoPilot},           {QStringLiteral("UseGraphicsDIR"), &UseGraphicsDIR},
        {QStringLiteral("LeitnerBoxCount"), &LeitnerBoxCount},
    };
    return *options.value(name);
}

void applySettings(const QString& settings)
{
    // Takes a comma-separated list such as "QAMode=4,QOnly=1". For each piece, the text before the
    // first '=' is the option name and the rest is read with toInt, so a value that is not a
    // number sets 0. Empty pieces are skipped, so an empty string changes nothing.
    for (const QString& assignment : settings.split(QLatin1Char(','), Qt::SkipEmptyParts))
        option(assignment.section(QLatin1Char('='), 0, 0)) = assignment.section(QLatin1Char('='), 1).toInt();
}

// The exact text the range repair shows when ValidateOptions runs for a file;
// highRangeFromFileIsRepaired compares it whole.
const QString RangeMessage = QStringLiteral(
    "A recent change made to this file has caused the Low Range and/or High Range values to be invalid.  These values "
    "have been reset to \"1\" and \"3\" respectively to allow Quizmark to continue without an error.  You may wish to "
    "change these settings to your desired values consistent with the current file status.");

} // namespace

// One QObject holds all the test slots. Qt runs init before and cleanup after every slot, and the
// object, with its temporary folder, lives through the whole run.
class TestDeckOptions : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesGoldenFile();
    void browsePositionWrittenOnlyWhileBrowsing_data();
    void browsePositionWrittenOnlyWhileBrowsing();
    void saveComposesTheWholeFileInOneWrite();
    void writesProgramSettingsWithWidths();
    void newStudentFileGetsFixedRangeTexts();
    void roundTrip();
    void longFoldersComeBackWhole_data();
    void longFoldersComeBackWhole();
    void optionWithLineBreaksStaysOnItsLine_data();
    void optionWithLineBreaksStaysOnItsLine();
    void missingKeysGetDefaults();
    void fileWithoutOptionsTakesOptionsInMemory();
    void failedWriteOfMissingOptionsIsReportedOnce();
    void modeZeroConversion_data();
    void modeZeroConversion();
    void leitnerIntervals_data();
    void leitnerIntervals();
    void readRules();
    void categoriesComeBackExactly_data();
    void categoriesComeBackExactly();
    void categoriesOfEarlierFiles_data();
    void categoriesOfEarlierFiles();
    void fileValuesBroughtIntoRange_data();
    void fileValuesBroughtIntoRange();
    void secondsOutsideTheRangeAreADataError_data();
    void secondsOutsideTheRangeAreADataError();
    void fontsAndColoursOnlyWhenValid();

    void validate_data();
    void validate();
    void highRangeFromFileIsRepaired();
    void smallDeckKeepsTheNewDeckRange();
    void deckWithoutPairs();
    void folderChecks();
    void noEnabledQuestions();

    void editStatisticsFile();
    void editStatisticsFileAlreadyOpen();
    void editorThatCannotStart();

private:
    /// A companion file with these lines, a deck of `pairs` enabled pairs.
    void openDeck(const QStringList& lines, int pairs = 10);

    // Shared by every test for the whole run, so init removes the files a previous test left in
    // it.
    QTemporaryDir m_dir;
    // The companion file of the test deck. It serves both as the deck settings file and as the
    // statistics file.
    QString m_path;
};

void TestDeckOptions::init()
{
    // Clears the globals first, so the paths assigned below are not wiped by the reset.
    ResetProgramState();
    m_path = m_dir.filePath(QStringLiteral("deck 1.qzd"));
    // Removing the deck file means a test that passes no lines to openDeck starts with no
    // companion file at all.
    QFile::remove(m_path);
    ProgramSettingsPath = m_dir.filePath(QStringLiteral("QUIZMARK.INI"));
    QFile::remove(ProgramSettingsPath);
    // Called after the INI file is removed, so no cached program settings from an earlier test
    // survive.
    ResetSettingsCache();
    // Options and pair statistics go to the same file, which is why the tests find progress lines
    // and option keys side by side.
    DeckSettingsPath = m_path;
    StatsFilePath = m_path;
}

void TestDeckOptions::cleanup()
{
    // An empty hook restores real writes; without this, a failure injected by one test would
    // affect the writes of every later test.
    kit::AtomicFile::setFailureForTests({});
    // Releases the arrays openDeck allocated, before the state reset clears PairCount.
    FreePairArrays();
    ResetProgramState();
    ResetSettingsCache();
}

void TestDeckOptions::openDeck(const QStringList& lines, int pairs)
{
    // With no lines no file is written, and because init removed it, the read or write under test
    // sees no companion file.
    if (!lines.isEmpty())
        writeLines(m_path, lines);
    // PairCount is set before allocation; the tests then index the arrays from 1 up to pairs.
    PairCount = pairs;
    AllocatePairArrays(pairs);
}

void TestDeckOptions::writesGoldenFile()
{
    // In Leitner mode the written ExitBrowseQNumber comes from BrowsePairNo (7), not from
    // CurrentPairNo (3), as browsePositionWrittenOnlyWhileBrowsing checks for every mode.
    QAMode = qaLeitner;
    BrowsePairNo = 7;  // the position browse mode left behind
    CurrentPairNo = 3; // the Leitner run's pair is no browse position
    QFontStyle = 3;
    AFontColor = 255;
    IncludedCategories = {QStringLiteral("Verbs"), QStringLiteral("Nouns")};
    IntroAudio = QStringLiteral("intro.wav");
    PassAskedCount = 12;               // written as 0 without Resume
    QLeft = -5;                        // written as at least 0
    QString error;
    // The flag is false for an ordinary save; newStudentFileGetsFixedRangeTexts shows what true
    // changes.
    QVERIFY2(WriteFileOptions(false, &error), qPrintable(error));
    const QByteArray golden = readAll(QStringLiteral(QM_FIXTURES_DIR "/options/golden.qzd"));
    QVERIFY(!golden.isEmpty());
    // A byte-for-byte comparison, so key order, value widths and CRLF endings are all part of the
    // contract.
    QCOMPARE(readAll(m_path), golden);
    // Writing adjusts only what goes into the file: the globals keep their values, including the
    // negative QLeft.
    QCOMPARE(BrowsePairNo, 7);
    QCOMPARE(QLeft, -5);

    // The table of keys is the golden file's order.
    QStringList keys;
    // mid(1) skips the section header line; every other line gives its key. Adding a key therefore
    // means updating both DeckOptionKeys and the golden fixture, in the same order.
    for (const QString& line : kit::IniFile(m_path).lines().mid(1))
        keys.append(line.section(QLatin1Char('='), 0, 0));
    QCOMPARE(DeckOptionKeys(), keys);
}

void TestDeckOptions::browsePositionWrittenOnlyWhileBrowsing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("written");
    // The pair shown is 4; the position browse mode left behind is 2.
    QTest::newRow("equally often") << int(qaEqual) << 2;
    QTest::newRow("priority list") << int(qaPriorityList) << 2;
    QTest::newRow("range") << int(qaRange) << 2;
    QTest::newRow("history") << int(qaHistory) << 2;
    QTest::newRow("leitner") << int(qaLeitner) << 2;
    QTest::newRow("browse") << int(qaBrowse) << 4;
    QTest::newRow("fast timed") << int(qaFastTimed) << 2;
}

void TestDeckOptions::browsePositionWrittenOnlyWhileBrowsing()
{
    QFETCH(int, mode);
    QFETCH(int, written);
    openDeck({}, 10);
    QAMode = mode;
    // With Resume at 0 the read would set BrowsePairNo to 1 (see readRules), so the read-back
    // check would not show the written value.
    Resume = 1; // keeps the position when the file is read again
    BrowsePairNo = 2;
    CurrentPairNo = 4;
    QVERIFY(WriteFileOptions(false));
    const QStringList lines = kit::IniFile(m_path).lines();
    // arg(written, 3) right-aligns the number in three characters, as in "ExitBrowseQNumber=  2",
    // which is how integer options are written.
    QVERIFY2(lines.contains(QStringLiteral("ExitBrowseQNumber=%1").arg(written, 3)),
             qPrintable(lines.join(QLatin1Char('|'))));
    // Cleared before reading, so the comparison proves the value came from the file.
    BrowsePairNo = 0;
    QVERIFY(ReadFileOptions());
    QCOMPARE(BrowsePairNo, written);
}

void TestDeckOptions::saveComposesTheWholeFileInOneWrite()
{
    // An old file with keys in another order, a stale block and a key after it.
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NumSeconds=  9"), QStringLiteral("Q&A1=old"),
              QStringLiteral("Q&A2=old"), QStringLiteral("Q&A3=old"), QStringLiteral("Center=  1")},
             2);
    // Pair statistics for the two pairs, so ReplacePairStatsBlock has lines to write in place of
    // the stale block.
    for (int n = 1; n <= 2; ++n) {
        PairLastDate[n] = 20240310;
        PairLeitnerBox[n] = n;
        PairID[n] = 10000000 + n;
    }
    QAMode = qaLeitner;
    BrowsePairNo = 7;
    CurrentPairNo = 3;
    QFontStyle = 3;
    AFontColor = 255;
    IncludedCategories = {QStringLiteral("Verbs"), QStringLiteral("Nouns")};
    IntroAudio = QStringLiteral("intro.wav");
    QLeft = -5;
    int writes = 0;
    // Returning false injects no failure; the hook only counts writes to the deck file, so the
    // save can be checked to touch it exactly once.
    kit::AtomicFile::setFailureForTests([&](const QString& path) {
        writes += path == m_path;
        return false;
    });

    // The file is composed in memory: fresh options, then an extra key, then the pair block, and
    // is saved once at the end.
    kit::IniFile ini = NewCompanionFile(false);
    ini.writeString(SettingsSection, QStringLiteral("LastDayUsed"), QStringLiteral("20240310"));
    ReplacePairStatsBlock(ini);
    QString error;
    QVERIFY2(ini.save(&error), qPrintable(error));
    QCOMPARE(writes, 1);
    // The old keys, their order, the stale pair lines and the key after them all disappear. What
    // remains is the golden options, then LastDayUsed, then one PairStatsLine per pair, each ended
    // by CRLF.
    const QByteArray expected = readAll(QStringLiteral(QM_FIXTURES_DIR "/options/golden.qzd")) +
                                "LastDayUsed=20240310\r\n" + PairStatsLine(1).toLatin1() + "\r\n" +
                                PairStatsLine(2).toLatin1() + "\r\n";
    QCOMPARE(readAll(m_path), expected);
}

void TestDeckOptions::writesProgramSettingsWithWidths()
{
    MultiUser = 1;
    StartDIR = QStringLiteral("/home/me/decks");
    TextEditor = QStringLiteral("/usr/bin/mousepad");
    QVERIFY(WriteFileOptions(false));
    const QStringList lines = kit::IniFile(ProgramSettingsPath).lines();
    // Integers appear right-aligned in three characters ("  1"), while strings, including an empty
    // one, appear as they are.
    for (const char* expected : {"MultiUser=  1", "StoreLocal=  0", "StartDIR=/home/me/decks", "UseLastOpenDIR=  1",
                                 "AllowColorCoding=  1", "UseStartDIR=  0", "TextEditor=/usr/bin/mousepad",
                                 "GraphicsEditor=", "AllowMulti=  0"})
        QVERIFY2(lines.contains(QString::fromLatin1(expected)), expected);
    // None of them lands in the companion file.
    QVERIFY(!kit::IniFile(m_path).hasKey(SettingsSection, QStringLiteral("MultiUser")));
}

void TestDeckOptions::newStudentFileGetsFixedRangeTexts()
{
    LowRange = 4;
    HighRange = 9;
    Frequency = 70;
    RangeKind = rkCategory;
    RangeName = QStringLiteral("Verbs");
    IncludedCategories = {QStringLiteral("Verbs")};
    IntroAudio = QStringLiteral("intro.wav");
    TwoKLimit = 1;
    // With true the range and frequency keys get fixed texts whatever memory holds: LowRange 4 and
    // Frequency 70 come out as 1 and 50, written without padding, and the category range fields
    // come out empty.
    QVERIFY(WriteFileOptions(true));
    const kit::IniFile ini(m_path);
    const QStringList lines = ini.lines();
    for (const char* expected : {"LowRange=1", "HighRange=3", "LowLeitner=1", "HighLeitner=3", "Frequency=50",
                                 "UnFrequency=80", "ShortFrequency=10", "LongFrequency=10", "UseNamedRange=3",
                                 "RangeName=", "SelectedRangeString=", "TwoKLimit=  0"})
        QVERIFY2(lines.contains(QString::fromLatin1(expected)), expected);
    // The new student file leaves the IntroAudio key out altogether.
    QVERIFY(!ini.hasKey(SettingsSection, QStringLiteral("IntroAudio")));
}

void TestDeckOptions::roundTrip()
{
    openDeck({}, 10);
    QAMode = qaPriorityList;
    PriorityRollover = 1;
    OtherRollover = 1;
    NumSeconds = 17;
    LowRange = 2;
    HighRange = 9;
    QFontStyle = 5;
    AFontColor = 255;
    QFontName = QStringLiteral("Courier New");
    IncludedCategories = {QStringLiteral("Verbs"), QStringLiteral("Nouns")};
    RangeName = QStringLiteral("Irregular verbs here");
    LeitnerRatio = 15;
    QVERIFY(WriteFileOptions(false));

    // Everything is reset between the write and the read, so each comparison below proves the
    // value came from the file and not from memory.
    ResetProgramState();
    // The paths are set again after the reset, so the read finds the file that was just written.
    DeckSettingsPath = StatsFilePath = m_path;
    ProgramSettingsPath = m_dir.filePath(QStringLiteral("QUIZMARK.INI"));
    openDeck({}, 10);
    QVERIFY(ReadFileOptions());
    QCOMPARE(LoadStatus, int(lsOK));
    QCOMPARE(QAMode, int(qaPriorityList));
    QCOMPARE(PriorityRollover, 1);
    QCOMPARE(OtherRollover, 1);
    QCOMPARE(NumSeconds, 17);
    QCOMPARE(LowRange, 2);
    QCOMPARE(HighRange, 9);
    QCOMPARE(QFontStyle, 5);
    QCOMPARE(AFontColor, 255);
    QCOMPARE(QFontName, QStringLiteral("Courier New"));
    QCOMPARE(IncludedCategories, (QStringList{QStringLiteral("Verbs"), QStringLiteral("Nouns")}));
    QCOMPARE(RangeName, QStringLiteral("Irregular verbs here"));
    // With ratio 15 and the default interval, box 3 holds 4, as in the "halves to even" row of
    // leitnerIntervals.
    QCOMPARE(LeitnerIntervals[3], 4);
}

void TestDeckOptions::longFoldersComeBackWhole_data()
{
    QTest::addColumn<int>("length"); // of the folder's whole path
    QTest::newRow("300 characters") << 300;
    QTest::newRow("1000 characters") << 1000;
    QTest::newRow("nearly as long as a path may be") << 4000;
}

void TestDeckOptions::longFoldersComeBackWhole()
{
    // The options accept any folder that exists: the deck must open again with it.
    QFETCH(int, length);
    // Appends "/" plus g's until the path is exactly length characters long. A remainder above 200
    // takes 100 g's; otherwise the last segment takes the whole remainder. For example, from a
    // 20-character path toward 300: room 279 adds 100 g's (size 121), then room 178 adds 178 g's
    // (size 300).
    QString folder = m_dir.path();
    while (folder.size() < length) {
        const int room = length - int(folder.size()) - 1;
        folder += QLatin1Char('/') + QString(qMin(room > 200 ? 100 : room, 200), QLatin1Char('g'));
    }
    QCOMPARE(folder.size(), length);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFileInfo(folder).isDir());

    openDeck({}, 10);
    UseGraphicsDIR = UseSoundDIR = 1;
    GraphicsDIR = folder;
    // The trailing slash checks that a folder comes back exactly as written, with or without one.
    SoundDIR = folder + QStringLiteral("/");
    QVERIFY(WriteFileOptions(false));

    ResetProgramState();
    DeckSettingsPath = StatsFilePath = m_path;
    ProgramSettingsPath = m_dir.filePath(QStringLiteral("QUIZMARK.INI"));
    openDeck({}, 10);
    // A script with no answers expects no dialog, so a data error or folder message during the
    // read or validation would leave it unfinished.
    DialogScript script; // no "Options Data Error"
    QVERIFY(ReadFileOptions());
    QCOMPARE(GraphicsDIR, folder);
    QCOMPARE(SoundDIR, folder + QStringLiteral("/"));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(LoadStatus, int(lsOK));
    // Validation as run for an opened file, which must accept the long folders without a message
    // and return 1.
    ValidateCaller = ValidateFromFile;
    QCOMPARE(ValidateOptions(), 1);
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestDeckOptions::optionWithLineBreaksStaysOnItsLine_data()
{
    QTest::addColumn<QStringList>("before");
    // A progress line, here only as data for the read to keep in place.
    const QString pair1 = QStringLiteral("Q&A1=20240115 32  17 0 4111 9300520231201 8000012345678       0");
    // New keys go in front of a progress block, or at the end of the section without one.
    QTest::newRow("before the progress lines") << QStringList{QStringLiteral("[QUIZMARK]"), pair1};
    QTest::newRow("end of the section") << QStringList{QStringLiteral("[QUIZMARK]"), QStringLiteral("Center=  0")};
    QTest::newRow("replacing the key") << QStringList{QStringLiteral("[QUIZMARK]"), QStringLiteral("RangeName=old")};
}

void TestDeckOptions::optionWithLineBreaksStaysOnItsLine()
{
    QFETCH(QStringList, before);
    openDeck(before, 5);
    // Twenty characters, the most the key keeps.
    const QString name = QStringLiteral("A\r\n[Planted]\r\nQ&A9=1");
    RangeName = name;
    QVERIFY(WriteFileOptions(false));
    const kit::IniFile ini(m_path);
    // Neither the planted header nor the planted key may appear as real lines; the value must
    // survive in encoded form and decode back in full.
    QVERIFY(!ini.hasSection(QStringLiteral("Planted")));
    QVERIFY(!ini.lines().contains(QStringLiteral("Q&A9=1")));
    QCOMPARE(ini.readString(SettingsSection, QStringLiteral("RangeName")), name);
    RangeName.clear();
    QVERIFY(ReadFileOptions());
    QCOMPARE(RangeName, name);
}

void TestDeckOptions::missingKeysGetDefaults()
{
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  2"), QStringLiteral("QFontSize=  14"),
              QStringLiteral("PrintResult=0201503000150000299")});
    // Values of a deck opened before must not survive where this file has no key.
    ShowCountdown = 0;
    GraphicsDIR = QStringLiteral("/somewhere");
    CJDIR = QStringLiteral("/cheers");
    QFontColor = 99;
    LastCharCode = 7;
    QVERIFY(ReadFileOptions());
    QCOMPARE(LoadStatus, int(lsOK));
    QCOMPARE(QAMode, int(qaPriorityList));
    QCOMPARE(ShowCountdown, 1);
    QCOMPARE(TwoKLimit, 1);
    QCOMPARE(HighLeitner, 3);
    QCOMPARE(RangeKind, int(rkPairRange)); // "UseNamedRange" missing reads as 0 without "UseEntireFile"
    // The size follows the QFontSize value in the file (14), even though QFontSize itself is reset
    // to 12 below, because QFontName is missing.
    QCOMPARE(QPTFontSize, 14);             // the question size read just before
    QCOMPARE(QPTestFontSize, 14);
    // The stored value is 19 characters long, but only the first 17 are taken.
    QCOMPARE(PrintResult, QStringLiteral("02015030001500002")); // 17 characters arrive
    // The default GraphicsDIR, when the key is missing, is the text "1".
    QCOMPARE(GraphicsDIR, QStringLiteral("1"));
    QCOMPARE(CJDIR, QString());
    QCOMPARE(LastCharCode, 100);
    QCOMPARE(LastFontName, QStringLiteral("Arial"));
    QCOMPARE(LastCharset, 1);
    QCOMPARE(MWCurBkGndColor, 16777215);
    // "QFontName" missing: Arial 12, no style, black (also over the size read from the file).
    QCOMPARE(QFontName, QStringLiteral("Arial"));
    QCOMPARE(QFontSize, 12);
    QCOMPARE(QFontColor, 0);
    QCOMPARE(AFontName, QStringLiteral("Tahoma"));
    // Program settings read back at deck open, with their own missing values.
    QCOMPARE(UseLastOpenDIR, 1);
    QCOMPARE(AllowColorCoding, 0);
    QCOMPARE(UseStartDIR, 0);
    QCOMPARE(TextEditor, QString());
    QVERIFY(IncludedCategories.isEmpty());
}

void TestDeckOptions::fileWithoutOptionsTakesOptionsInMemory()
{
    // Progress lines only: this companion file has no option keys, just a day key and two pair
    // lines.
    const QString pair1 = QStringLiteral("Q&A1=20240115 32  17 0 4111 9300520231201 8000012345678       0");
    const QString pair2 = QStringLiteral("Q&A2=20240115 32  17 0 4111 9300520231201 8000012345679       0");
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("LastDayUsed=20240115"), pair1, pair2}, 5);
    QAMode = qaRange;
    NumSeconds = 17;
    QOnly = 1;
    int companionWrites = 0;
    // No failure is injected; the count shows that the read writes the options from memory into
    // the file exactly once.
    kit::AtomicFile::setFailureForTests([&](const QString& path) {
        companionWrites += path == m_path;
        return false;
    });
    // Five pairs hold the default range of 1 to 3, so no range repair dialog appears.
    DialogScript script; // five pairs: the range 1..3 is valid, no message
    QVERIFY(ReadFileOptions());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(companionWrites, 1);
    QCOMPARE(LoadStatus, int(lsOK));
    QCOMPARE(QAMode, int(qaRange));
    QCOMPARE(NumSeconds, 17);
    // QOnly is set to 1 before the read but ends up 0 afterwards, while QAMode and NumSeconds keep
    // their values from memory.
    QCOMPARE(QOnly, 0);

    const kit::IniFile ini(m_path);
    // The default of 8 in readInt makes the check prove that the key was written, not just
    // defaulted.
    QCOMPARE(ini.readInt(SettingsSection, QStringLiteral("NoPriority"), 8), 3);
    const QStringList lines = ini.lines();
    // The options went in front of the progress block, which stays whole at the end.
    QCOMPARE(lines.first(), QStringLiteral("[QUIZMARK]"));
    // The new options are inserted after the existing day key and in front of the progress block;
    // the block itself stays at the end, unchanged and in order.
    QCOMPARE(lines[1], QStringLiteral("LastDayUsed=20240115"));
    QCOMPARE(lines[2], QStringLiteral("Center=  0"));
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{pair1, pair2}));
}

void TestDeckOptions::failedWriteOfMissingOptionsIsReportedOnce()
{
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("LastDayUsed=20240115")}, 5);
    const QByteArray before = readAll(m_path);
    NumSeconds = 17;
    int attempts = 0;
    // Returning true fails every write to the deck file; the count proves the read attempts the
    // write only once and does not retry.
    kit::AtomicFile::setFailureForTests([&](const QString& path) {
        attempts += path == m_path;
        return path == m_path;
    });
    QString error;
    // The read reports the failure through the error text and a false result, and leaves the file
    // as it was.
    QVERIFY(!ReadFileOptions(&error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(attempts, 1);
    QCOMPARE(readAll(m_path), before);
    // The failed write does not stop the deck: the load status stays OK and the values in memory
    // are used.
    QCOMPARE(LoadStatus, int(lsOK)); // the deck goes on with the values in memory
    QCOMPARE(NumSeconds, 17);
}

void TestDeckOptions::modeZeroConversion_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("mode");
    // NoPriority 0 is converted by the Use* flags, with UseList first, then UseRange, then
    // UseHistory, and the equal mode when none of them is set. The rows list the flags so each row
    // also proves the later ones are ignored.
    QTest::newRow("UseList") << QStringLiteral("UseList=1,UseRange=1,UseHistory=1") << int(qaPriorityList);
    QTest::newRow("UseRange") << QStringLiteral("UseRange=1,UseHistory=1") << int(qaRange);
    QTest::newRow("UseHistory") << QStringLiteral("UseHistory=1") << int(qaHistory);
    QTest::newRow("none") << QStringLiteral("UseList=0") << int(qaEqual);
}

void TestDeckOptions::modeZeroConversion()
{
    QFETCH(QString, keys);
    QFETCH(int, mode);
    QStringList lines = {QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  0")};
    lines += keys.split(QLatin1Char(','));
    openDeck(lines);
    // The result is not checked; only the converted mode and what follows from it are.
    ReadFileOptions();
    QCOMPARE(QAMode, mode);
    QCOMPARE(BrowseModeActive(), false);
    // The timer interval is 1000 outside the fast timed mode; readRules shows 10 in that mode.
    QCOMPARE(QuestionTimerInterval(), 1000);
}

void TestDeckOptions::leitnerIntervals_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QList<int>>("boxes2to9");
    // The rows fit a ratio in tenths, applied box after box to the unrounded interval and rounded
    // half to even. For example, 3 × 1.5 = 4.5 gives 4, 4.5 × 1.5 = 6.75 gives 7, and 10.125 gives
    // 10; with ratio 25, 2 × 2.5 = 5 and 12.5 gives 12.
    QTest::newRow("defaults") << 3 << 20 << QList<int>{3, 6, 12, 24, 48, 96, 192, 384};
    QTest::newRow("halves to even") << 3 << 15 << QList<int>{3, 4, 7, 10, 15, 23, 34, 51};
    QTest::newRow("ratio 25") << 2 << 25 << QList<int>{2, 5, 12, 31, 78, 195, 488, 1221};
}

void TestDeckOptions::leitnerIntervals()
{
    QFETCH(int, interval);
    QFETCH(int, ratio);
    QFETCH(QList<int>, boxes2to9);
    // arg(…, 3) pads the numbers to three characters, the way integer options are written.
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  5"),
              QStringLiteral("LeitnerRatio=%1").arg(ratio, 3), QStringLiteral("LeitnerInterval=%1").arg(interval, 3)});
    QVERIFY(ReadFileOptions());
    QCOMPARE(LeitnerRatio, ratio);
    // Indices 2 onward hold boxes 2 to 9, eight values; the first two entries are not compared.
    const QList<int> read(LeitnerIntervals.begin() + 2, LeitnerIntervals.end());
    QCOMPARE(read, boxes2to9);
    // The values read from the file and those from ComputeLeitnerIntervals must agree for the same
    // inputs.
    const LeitnerIntervalArray computed = ComputeLeitnerIntervals(interval, ratio);
    QCOMPARE(QList<int>(computed.begin() + 2, computed.end()), boxes2to9);
}

void TestDeckOptions::readRules()
{
    // NoPriority 7 reads as the fast timed mode. UseNamedRange 0 together with UseEntireFile 1
    // gives the entire-file range, whereas missingKeysGetDefaults shows 0 without UseEntireFile
    // giving a pair range.
    const QStringList base = {QStringLiteral("[QUIZMARK]"),         QStringLiteral("NoPriority=  7"),
                              QStringLiteral("EnterBrowseQNumber=  6"), QStringLiteral("ExitBrowseQNumber=  8"),
                              QStringLiteral("PseudoMC=  1"),        QStringLiteral("FIBAsStandard=  1"),
                              QStringLiteral("TwoKLimit=  1"),       QStringLiteral("UseNamedRange=  0"),
                              QStringLiteral("UseEntireFile=1"),     QStringLiteral("SelectedRangeString=Verbs,Nouns")};
    // Without /P the stored automatic pair types stay off; Resume 0 forgets the browse position.
    openDeck(base + QStringList{QStringLiteral("Resume=  0")});
    QVERIFY(ReadFileOptions());
    QCOMPARE(QAMode, int(qaFastTimed));
    QCOMPARE(BrowseModeActive(), true);
    QCOMPARE(QuestionTimerInterval(), 10);
    QCOMPARE(PseudoMC, 1);
    // The stored PseudoMC value is kept as read, but the switches that turn pair types on stay off
    // while AutoPairTypesSwitch is false.
    QCOMPARE(PseudoMCOn, false);
    QCOMPARE(FIBAsStandardOn, false);
    // With Resume 0 both the entry and exit browse positions read as 1 instead of the stored 6 and
    // 8.
    QCOMPARE(PairBeforeBrowse, 1);
    QCOMPARE(BrowsePairNo, 1);
    QCOMPARE(TwoKLimit, 1);
    QCOMPARE(RangeKind, int(rkEntireFile));
    QCOMPARE(IncludedCategories, (QStringList{QStringLiteral("Verbs"), QStringLiteral("Nouns")}));

    // Read again (as after the text editor): the categories are not added twice.
    AutoPairTypesSwitch = true;
    ReadOnlyDeck = 1;
    openDeck(base + QStringList{QStringLiteral("Resume=  1")});
    QVERIFY(ReadFileOptions());
    QCOMPARE(PseudoMCOn, true);
    QCOMPARE(FIBAsStandardOn, true);
    // PseudoFIBOn stays off because the base lines have no key for it; only the pair types stored
    // as 1 are turned on.
    QCOMPARE(PseudoFIBOn, false);
    QCOMPARE(PairBeforeBrowse, 6);
    QCOMPARE(BrowsePairNo, 8);
    // TwoKLimit is stored as 1 but reads as 0 here, where ReadOnlyDeck is set.
    QCOMPARE(TwoKLimit, 0);
    // The read replaces the category list instead of appending to it, so a re-read after an edit
    // still has two entries, not four.
    QCOMPARE(IncludedCategories.size(), 2);
}

void TestDeckOptions::categoriesComeBackExactly_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("stored"); // the value as the companion file holds it
    // A list that a plain comma split would read back unchanged is stored as a plain join.
    // Otherwise the value is wrapped in commas, with a comma or backslash inside a name escaped by
    // a backslash.
    QTest::newRow("plain names keep the plain join")
        << QStringList{QStringLiteral("Nouns"), QStringLiteral("Verbs")} << QStringLiteral("Nouns,Verbs");
    QTest::newRow("a blank inside the value, a backslash")
        << QStringList{QStringLiteral("A"), QStringLiteral(" b"), QStringLiteral("C:\\x")}
        << QStringLiteral("A, b,C:\\x");
    QTest::newRow("a name with a comma")
        << QStringList{QStringLiteral("Nouns"), QStringLiteral("Verbs, regular")}
        << QStringLiteral(",Nouns,Verbs\\, regular,");
    QTest::newRow("commas at both ends of a name, a backslash")
        << QStringList{QStringLiteral(",x,"), QStringLiteral("a\\b")} << QStringLiteral(",\\,x\\,,a\\\\b,");
    QTest::newRow("a blank opening the value") << QStringList{QStringLiteral(" Verbs")} << QStringLiteral(", Verbs,");
    QTest::newRow("a blank closing the value")
        << QStringList{QStringLiteral("Nouns"), QStringLiteral("Verbs ")} << QStringLiteral(",Nouns,Verbs ,");
    // A lone "1" is wrapped because a plain "1" reads as no categories (see
    // categoriesOfEarlierFiles).
    QTest::newRow("the lone name 1") << QStringList{QStringLiteral("1")} << QStringLiteral(",1,");
    QTest::newRow("1 among others") << QStringList{QStringLiteral("1"), QStringLiteral("2")} << QStringLiteral("1,2");
    // An empty list is stored as an empty value and must read back as empty.
    QTest::newRow("none") << QStringList{} << QString();
}

void TestDeckOptions::categoriesComeBackExactly()
{
    QFETCH(QStringList, categories);
    QFETCH(QString, stored);
    openDeck({}, 4);
    IncludedCategories = categories;
    QVERIFY(WriteFileOptions(false));
    QCOMPARE(kit::IniFile(m_path).readString(SettingsSection, QStringLiteral("SelectedRangeString")), stored);
    // A stale entry planted before the read, so the check proves the read replaces the list.
    IncludedCategories = {QStringLiteral("stale")};
    QVERIFY(ReadFileOptions());
    QCOMPARE(IncludedCategories, categories);
}

void TestDeckOptions::categoriesOfEarlierFiles_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("categories");
    QTest::newRow("two names") << "Verbs,Nouns" << QStringList{QStringLiteral("Verbs"), QStringLiteral("Nouns")};
    // Values in the plain form split on commas, with empty pieces dropped, blanks kept and
    // backslashes left as they are; a lone "1" means no categories.
    QTest::newRow("none") << "1" << QStringList{};
    QTest::newRow("empty pieces are skipped")
        << "Verbs,,Nouns," << QStringList{QStringLiteral("Verbs"), QStringLiteral("Nouns")};
    QTest::newRow("blanks inside kept") << "Verbs , regular" << QStringList{QStringLiteral("Verbs "), QStringLiteral(" regular")};
    QTest::newRow("a leading comma") << ",Verbs,Nouns" << QStringList{QStringLiteral("Verbs"), QStringLiteral("Nouns")};
    QTest::newRow("a backslash in a plain value") << "C:\\x,y" << QStringList{QStringLiteral("C:\\x"), QStringLiteral("y")};
}

void TestDeckOptions::categoriesOfEarlierFiles()
{
    QFETCH(QString, stored);
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  1"),
              QStringLiteral("SelectedRangeString=") + stored},
             4);
    QVERIFY(ReadFileOptions());
    QTEST(IncludedCategories, "categories");
}

void TestDeckOptions::fileValuesBroughtIntoRange_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<int>("expected");
    // Out-of-range values here are corrected quietly and the load stays OK: box counts are clamped
    // to 3..9, zero rates become 1, a zero ratio becomes 15, and an unknown mode becomes 1. Answer
    // seconds behave differently, as the next test shows.
    QTest::newRow("12 Leitner boxes") << QStringLiteral("LeitnerBoxes= 12") << QStringLiteral("LeitnerBoxCount") << 9;
    QTest::newRow("1 Leitner box") << QStringLiteral("LeitnerBoxes=  1") << QStringLiteral("LeitnerBoxCount") << 3;
    QTest::newRow("CRate 0") << QStringLiteral("CRate=  0") << QStringLiteral("CRate") << 1;
    QTest::newRow("JRate 0") << QStringLiteral("JRate=  0") << QStringLiteral("JRate") << 1;
    QTest::newRow("LeitnerRatio 0") << QStringLiteral("LeitnerRatio=  0") << QStringLiteral("LeitnerRatio") << 15;
    QTest::newRow("mode 9") << QStringLiteral("NoPriority=  9") << QStringLiteral("QAMode") << 1;
}

void TestDeckOptions::fileValuesBroughtIntoRange()
{
    QFETCH(QString, line);
    QFETCH(QString, variable);
    QFETCH(int, expected);
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  1"), line});
    QVERIFY(ReadFileOptions());
    QCOMPARE(LoadStatus, int(lsOK));
    const QMap<QString, int*> vars = {{QStringLiteral("LeitnerBoxCount"), &LeitnerBoxCount},
                                      {QStringLiteral("CRate"), &CRate},
                                      {QStringLiteral("JRate"), &JRate},
                                      {QStringLiteral("NumSeconds"), &NumSeconds},
                                      {QStringLiteral("LeitnerRatio"), &LeitnerRatio},
                                      {QStringLiteral("QAMode"), &QAMode}};
    // The row's variable name must be one of the map's keys.
    QCOMPARE(*vars.value(variable), expected);
}

void TestDeckOptions::secondsOutsideTheRangeAreADataError_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("seconds");
    QTest::newRow("0") << QStringLiteral("NumSeconds=  0") << 0;
    QTest::newRow("-3") << QStringLiteral("NumSeconds= -3") << -3;
    QTest::newRow("61") << QStringLiteral("NumSeconds= 61") << 61;
}

// A stored answer time outside 1..60 is reported as the error it is, below the range as above it,
// and kept as read for the user to correct in the text editor: nothing makes it 1 unseen.
void TestDeckOptions::secondsOutsideTheRangeAreADataError()
{
    QFETCH(QString, line);
    QFETCH(int, seconds);
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  1"), line});
    DialogScript script;
    // Exactly one "Data Error" dialog is expected and answered.
    script.answer(QStringLiteral("Data Error"));
    ReadFileOptions();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(QStringLiteral("Data Error")),
             QStringLiteral("Error in Display Answer After value - must be an integer between 1 and 60 - please "
                            "re-enter"));
    // The load is marked as having bad options, which is the state the editor round trip lets the
    // user correct.
    QCOMPARE(LoadStatus, int(lsBadOptions));
    QCOMPARE(NumSeconds, seconds);
}

void TestDeckOptions::fontsAndColoursOnlyWhenValid()
{
    const QStringList fonts = {QStringLiteral("QFontName=Courier"), QStringLiteral("QFontColor=       255"),
                               QStringLiteral("QFontStyle=[fsUnderline][fsBold]")};
    // Frequency 150 is out of range, so the read reports a data error and marks the options bad.
    openDeck(QStringList{QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  1"),
                         QStringLiteral("Frequency=150"), QStringLiteral("NumSeconds= 20")} +
             fonts);
    {
        DialogScript script;
        script.answer(QStringLiteral("Data Error"));
        ReadFileOptions();
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    QCOMPARE(LoadStatus, int(lsBadOptions));
    QCOMPARE(NumSeconds, 20); // the integers keep what was read
    QCOMPARE(Frequency, 150);
    // While the options are bad, the font name, colour and style from the file are not taken; the
    // defaults stay.
    QCOMPARE(QFontName, QStringLiteral("Arial"));
    QCOMPARE(QFontColor, 0);
    QCOMPARE(QFontStyle, 0);

    // The same font keys without the bad Frequency are taken as written.
    openDeck(QStringList{QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  1")} + fonts);
    NewDeckSettings = true;
    QVERIFY(ReadFileOptions());
    QCOMPARE(LoadStatus, int(lsOK));
    QCOMPARE(QFontName, QStringLiteral("Courier"));
    QCOMPARE(QFontColor, 255);
    // The two style names in brackets read as the single value 5.
    QCOMPARE(QFontStyle, 5);
    // Reading the file clears NewDeckSettings.
    QCOMPARE(NewDeckSettings, false);
}

void TestDeckOptions::validate_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    const QString data = QStringLiteral("Data Error");
    const QString options = QStringLiteral("Options Data Error");
    // An empty settings string leaves every default in place, so validation passes and no dialog
    // is expected.
    QTest::newRow("valid") << QString() << 1 << QString() << QString();
    QTest::newRow("NumSeconds 61")
        << QStringLiteral("NumSeconds=61") << 0 << data
        << QStringLiteral("Error in Display Answer After value - must be an integer between 1 and 60 - please re-enter");
    QTest::newRow("Frequency 101")
        << QStringLiteral("Frequency=101") << 0 << data
        << QStringLiteral("Error in Frequency value - must be an integer between 0 and 100 - please re-enter");
    QTest::newRow("LowRange 0") << QStringLiteral("LowRange=0") << 0 << data
                                << QStringLiteral("Error in Low Range value - must be a positive integer - please re-enter");
    // LowRange 3 is not below the High Range held in memory, so validation fails.
    QTest::newRow("HighRange not above LowRange")
        << QStringLiteral("LowRange=3") << 0 << data
        << QStringLiteral("Error in Range value(s) - Low Range must be less than High Range - please re-enter");
    // The deck in validate has 8 pairs, so a High Range of 10 names a pair that does not exist.
    QTest::newRow("HighRange 10 on 8 pairs")
        << QStringLiteral("HighRange=10") << 0 << data
        << QStringLiteral("Error in High Range value - High Range must be <= 8, the highest Q/A Pair number - please "
                          "re-enter");
    QTest::newRow("LowLeitner 0")
        << QStringLiteral("LowLeitner=0") << 0 << data
        << QStringLiteral("Error in Low Leitner Box value - must be a positive integer - please re-enter");
    QTest::newRow("HighLeitner below LowLeitner")
        << QStringLiteral("LowLeitner=2,HighLeitner=1") << 0 << data
        << QStringLiteral("Error in Leitner Box value(s) - Low Leitner Box must be less than or equal to High Leitner "
                          "Box - please re-enter");
    QTest::newRow("HighLeitner 6 of 5 boxes")
        << QStringLiteral("HighLeitner=6") << 0 << data
        << QStringLiteral("Error in High Leitner Box value - this value must be <= 5, the number of the highest "
                          "allowed Leitner Box - please re-enter");
    QTest::newRow("UnFrequency 101")
        << QStringLiteral("UnFrequency=101") << 0 << data
        << QStringLiteral("Unlearned Frequency value must be an integer between 0 and 100 - please re-enter");
    QTest::newRow("ShortFrequency -1")
        << QStringLiteral("ShortFrequency=-1") << 0 << data
        << QStringLiteral("Short Term Frequency value must be an integer between 0 and 100 - please re-enter");
    QTest::newRow("LongFrequency 200")
        << QStringLiteral("LongFrequency=200") << 0 << data
        << QStringLiteral("Long Term Frequency value must be an integer between 0 and 100 - please re-enter");
    QTest::newRow("sum 90") << QStringLiteral("UnFrequency=70") << 0 << data
                            << QStringLiteral("Frequency values must add up to 100 - please re-enter");
    QTest::newRow("ShortThreshold 10")
        << QStringLiteral("ShortThreshold=10") << 0 << data
        << QStringLiteral("Unlearned to Short Term Promotion value must be an integer between 1 and 9 - please re-enter");
    QTest::newRow("LongAnsThreshold 0")
        << QStringLiteral("LongAnsThreshold=0") << 0 << data
        << QStringLiteral(
               "Short Term to Long Term Promotion value must be an integer between 1 and 9 - please re-enter");
    QTest::newRow("LongDayThreshold 0")
        << QStringLiteral("LongDayThreshold=0") << 0 << data
        << QStringLiteral("Number of Days Threshold value must be an integer between 1 and 9 - please re-enter");
    // Folder and mode conflicts use the "Options Data Error" caption; value errors use "Data
    // Error".
    QTest::newRow("graphics folder missing")
        << QStringLiteral("UseGraphicsDIR=1") << 0 << options
        << QStringLiteral("The directory specified for Graphics Files does not exist");
    QTest::newRow("question only in history mode")
        << QStringLiteral("QAMode=4,QOnly=1") << 0 << options
        << QStringLiteral("Question Only cannot be used when in Frequency Based on History or Leitner Box modes.");
    QTest::newRow("autopilot in Leitner mode")
        << QStringLiteral("QAMode=5,AutoPilot=1") << 0 << options
        << QStringLiteral("The AutoPilot cannot be used when in Frequency Based on History or Leitner Box modes.");
    // Four failing settings, but only the first check's message appears and only one dialog is
    // answered, so the checks stop at the first failure.
    QTest::newRow("first failure stops the later checks")
        << QStringLiteral("NumSeconds=0,UnFrequency=70,QAMode=4,QOnly=1") << 0 << data
        << QStringLiteral("Error in Display Answer After value - must be an integer between 1 and 60 - please re-enter");
}

void TestDeckOptions::validate()
{
    QFETCH(QString, settings);
    QFETCH(int, result);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    openDeck({}, 8);
    applySettings(settings);
    // The options dialog as caller: bad values are reported and rejected, where a caller reading
    // from the file repairs ranges instead.
    ValidateCaller = QStringLiteral("Options");
    DialogScript script;
    if (!caption.isEmpty())
        script.answer(caption);
    QCOMPARE(ValidateOptions(), result);
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (!caption.isEmpty()) {
        // Each failing row expects exactly one dialog, with a warning icon and the exact text.
        QCOMPARE(script.seen().first().text, text);
        QCOMPARE(script.seen().first().icon, MsgIcon::Warning);
    }
}

void TestDeckOptions::highRangeFromFileIsRepaired()
{
    openDeck({}, 8);
    HighRange = 10;
    // For a file, an out-of-range High Range is repaired to 1 and 3 after one message, and
    // validation still returns 1.
    ValidateCaller = ValidateFromFile;
    DialogScript script;
    script.answer(QStringLiteral("Low/High Range Settings Changed"));
    QCOMPARE(ValidateOptions(), 1);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.seen().first().text, RangeMessage);
    QCOMPARE(LowRange, 1);
    QCOMPARE(HighRange, 3);

    // The Leitner range the same way, with its own caption and opening.
    HighLeitner = 7;
    DialogScript leitner;
    leitner.answer(QStringLiteral("Low/High Leitner Box Range Settings Changed"));
    QCOMPARE(ValidateOptions(), 1);
    QVERIFY2(leitner.done(), qPrintable(leitner.why()));
    QVERIFY(leitner.seen().first().text.startsWith(
        QStringLiteral("A recent change made to this file has caused the Low Leitner Box and/or High Leitner Box "
                       "values to be invalid.  These values have been reset to \"1\" and \"3\" respectively")));
    QCOMPARE(HighLeitner, 3);
}

// A deck of one or two pairs has the range every new deck gets (1 to 3), which the repair would
// give it again: no message at every open. A range set past such a deck is still repaired.
void TestDeckOptions::smallDeckKeepsTheNewDeckRange()
{
    openDeck({}, 2);
    LowRange = 1;
    HighRange = 3;
    ValidateCaller = ValidateFromFile;
    {
        DialogScript script;
        QCOMPARE(ValidateOptions(), 1);
        QVERIFY2(script.done(), qPrintable(script.why()));
        QVERIFY(script.seen().isEmpty());
        QCOMPARE(HighRange, 3);
    }
    HighRange = 9;
    DialogScript script;
    script.answer(QStringLiteral("Low/High Range Settings Changed"));
    QCOMPARE(ValidateOptions(), 1);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(LowRange, 1);
    QCOMPARE(HighRange, 3);
}

void TestDeckOptions::deckWithoutPairs()
{
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  1")}, 0);
    DialogScript script;  // nothing to repair a range over: the caller reports the missing pairs alone
    ReadFileOptions();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.seen().isEmpty());
    // No range dialog and no other dialog appears; the load status alone reports that the deck has
    // no pairs.
    QCOMPARE(LoadStatus, int(lsNoPairs));
}

void TestDeckOptions::folderChecks()
{
    openDeck({}, 8);
    ValidateCaller = QStringLiteral("Options");
    UseStartDIR = 1;
    // A start folder that does not exist. Validation turns UseStartDIR off and UseLastOpenDIR on
    // after one message, and still returns 1.
    StartDIR = m_dir.filePath(QStringLiteral("gone"));
    UseLastOpenDIR = 0;
    {
        DialogScript script;
        script.answer(QStringLiteral("Options Data Error"));
        QCOMPARE(ValidateOptions(), 1);
        QVERIFY2(script.done(), qPrintable(script.why()));
        QCOMPARE(script.seen().first().text,
                 QStringLiteral("The directory specified for Source Files does not exist - the last open .QZS directory "
                                "will be used"));
        QCOMPARE(UseStartDIR, 0);
        QCOMPARE(UseLastOpenDIR, 1);
    }
    // All three media folders are tested, each with its message.
    UseGraphicsDIR = UseSoundDIR = UseCJDIR = 1;
    SoundDIR = m_dir.path();
    CJDIR = m_dir.filePath(QStringLiteral("cheers"));
    DialogScript script;
    script.answer(QStringLiteral("Options Data Error")).answer(QStringLiteral("Options Data Error"));
    QCOMPARE(ValidateOptions(), 0);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.seen()[0].text, QStringLiteral("The directory specified for Graphics Files does not exist"));
    QCOMPARE(script.seen()[1].text, QStringLiteral("The directory specified for Cheers & Jeers Files does not exist"));
}

void TestDeckOptions::noEnabledQuestions()
{
    openDeck({}, 3);
    // Every pair is disabled, one of them also on the priority list.
    PairFlags[1] = pfDisabled;
    PairFlags[2] = pfDisabled | pfPriority;
    PairFlags[3] = pfDisabled;
    ValidateCaller = ValidateFromFile;
    DialogScript script;
    // Two dialogs in a row: the re-enable notice, then one captioned "Priority List".
    script.answer(QStringLiteral("No Enabled Questions")).answer(QStringLiteral("Priority List"));
    QCOMPARE(ValidateOptions(), 1);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.seen()[0].text,
             QStringLiteral("There are now no enabled Questions - all Questions will be re-enabled"));
    QCOMPARE(PairFlags[1], 0);
    // Re-enabling clears only the disabled flag; the priority flag stays.
    QCOMPARE(PairFlags[2], int(pfPriority));
    QCOMPARE(PairFlags[3], 0);
    QCOMPARE(PassComplete, true);
}

void TestDeckOptions::editStatisticsFile()
{
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  1"), QStringLiteral("NumSeconds=  5")});
    // Like most desktop editors, this one hands the file over and returns at once: the file is read
    // again only after the user says the edit is done, which is when the user has changed it.
    QList<kit::Shell::Request> requests;
    // The runner records the launch instead of starting a process; returning 0 counts as started.
    kit::Shell::setRunnerForTests([&requests](const kit::Shell::Request& request) {
        requests.append(request);
        return 0;
    });
    QStringList captions;
    int numSecondsWhenAsked = -1;
    // The dialog that waits for the user stands in for the edit: it records the value in memory
    // and then changes the file, so the check after the call proves the file was read again only
    // after the answer.
    const auto previous = kit::Dialogs::setHandler([&](const kit::DialogRequest& request, QDialog*) {
        captions << request.caption;
        numSecondsWhenAsked = NumSeconds;
        QByteArray bytes = readAll(m_path);
        bytes.replace("NumSeconds=  5", "NumSeconds= 42");
        kit::AtomicFile::write(m_path, bytes);
        kit::DialogAnswer answer;
        answer.result = kit::MsgResult::Ok;
        return answer;
    });
    const bool started = EditStatisticsFile();
    // The previous handler and the real runner are restored before any check, so a failed check
    // cannot leave them in place.
    kit::Dialogs::setHandler(previous);
    kit::Shell::setRunnerForTests({});

    QVERIFY(started);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().kind, kit::Shell::Request::Kind::StartDetached);
    // The editor gets the companion file as its only argument.
    QCOMPARE(requests.first().arguments, QStringList{m_path});
    QCOMPARE(captions, QStringList{QStringLiteral("Text Editor")});
    QCOMPARE(numSecondsWhenAsked, 5);
    QCOMPARE(NumSeconds, 42);
    QCOMPARE(LoadStatus, int(lsOK));
    // Both editing flags are cleared once the file has been read back.
    QCOMPARE(TextEditorOpen, 0);
    QCOMPARE(EditingStatsFile, 0);
}

void TestDeckOptions::editStatisticsFileAlreadyOpen()
{
    // With an editor already marked as open, the call shows a warning and returns false, leaving
    // the flag set.
    TextEditorOpen = 1;
    DialogScript script;
    script.answer(QStringLiteral("Already Open"));
    QVERIFY(!EditStatisticsFile());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.seen().first().text,
             QStringLiteral("The current .QZD file is already open in NotePad (or the specified text editor)"));
    QCOMPARE(script.seen().first().icon, MsgIcon::Warning);
    QCOMPARE(TextEditorOpen, 1);
}

void TestDeckOptions::editorThatCannotStart()
{
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  1"), QStringLiteral("NumSeconds=  7")});
    TextEditor = m_dir.filePath(QStringLiteral("no such editor"));
    QList<kit::Shell::Request> requests;
    kit::Shell::setRunnerForTests([&requests](const kit::Shell::Request& request) {
        requests.append(request);
        // A result of -1 makes the launch count as failed.
        return -1;
    });
    DialogScript script;
    script.answer(QStringLiteral("Text Editor"));
    const bool started = EditStatisticsFile();
    kit::Shell::setRunnerForTests({});
    QVERIFY(!started);
    QVERIFY2(script.done(), qPrintable(script.why()));
    // A configured editor that does not exist gives way to one of the desktop's; the file is its
    // only argument.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().kind, kit::Shell::Request::Kind::StartDetached);
    QVERIFY(requests.first().program != TextEditor);
    QCOMPARE(requests.first().arguments, QStringList{m_path});
    // The message shown to the user names the program that was tried.
    QVERIFY(script.seen().first().text.contains(requests.first().program));
    // The options are read again all the same, and the editor can be asked for again.
    QCOMPARE(NumSeconds, 7);
    QCOMPARE(TextEditorOpen, 0);
}

// Creates the application and runs every private slot of TestDeckOptions.
QM_TEST_MAIN(TestDeckOptions)
#include "tst_DeckOptions.moc"
