/*
 * Tests the general helper routines against fixed expectations: the seeded random generators,
 * checked draw by draw against a second implementation kept in this file, short-date parsing and
 * formatting, string helpers, file-tree search, copy and delete, program launching, number padding
 * and printer metrics. Many of these routines read or write shared globals such as RandSeed,
 * ShuffleTable, ReseedRandom and NewestFileAge. So init resets them, along with the test clock and
 * shell runner, before every test, and cleanup does the same after. Random tests first fix the
 * seed and call ShuffledRandom with reseed 1, since every later draw depends on the table that
 * call fills.
 */
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/base/Clock.h"
#include "kit/base/Shell.h"
#include "tests/OrdinaryUser.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <limits>

#include <cmath>
#include <stdexcept>
#include <unistd.h>

using namespace qm;
using qm::test::readFile;
using qm::test::setModificationTime;
using qm::test::writeFile;

namespace {

/// The shuffled generator written out a second time, straight from its description, to check the
/// program's one against.
class ReferenceShuffle {
public:
    // Keeps the seed so every reseed restarts from it; the running seed and the table stay zero
    // until the first call with reseed 1.
    explicit ReferenceShuffle(quint32 seed) : m_fixedSeed(seed) {}
    // Returns a whole number in [0, n) for n of 1 or more, and 0 for n of 0 or 1: with x below 1,
    // n 10 gives at most trunc(9.999 * x) = 9, and n 0 gives trunc(-0.001 * x) = 0. Reseed 1
    // resets the seed and refills slots 1 to 197 before the draw.
    int next(int n, int reseed)
    {
        if (reseed == 1) {
            m_seed = m_fixedSeed;
            for (int i = 1; i <= 197; ++i)
                m_table[i] = draw();
        }
        // A draw below 1 maps to a slot from 1 to 197: u of 0.5 gives trunc(98.5) + 1 = 99, and u
        // just under 1 gives 197.
        const long double u = draw();
        const int index = static_cast<int>(std::trunc(u * 197.0L)) + 1;
        const long double x = m_table[index];
        // The slot just read is refilled with a fresh draw, so the value returned is never served
        // from that slot a second time.
        m_table[index] = draw();
        return static_cast<int>(std::trunc((static_cast<long double>(n) - 0.001L) * x));
    }

private:
    long double draw()
    {
        // The seed stays below 2^32, so the product stays below 2^60 and the 64-bit arithmetic
        // cannot wrap before the modulo; from seed 0 the next seed is 1.
        m_seed = (m_seed * 134775813ULL + 1ULL) % 4294967296ULL;
        // Dividing by 2^32 keeps the result in [0, 1): seed 1 gives 1 / 4294967296.
        return static_cast<long double>(m_seed) / 4294967296.0L;
    }
    // Restored into m_seed on each reseed.
    quint64 m_fixedSeed;
    quint64 m_seed = 0;
    // Holds the 197 shuffled values at indices 1 to 197; index 0 is never read or written.
    long double m_table[198] = {};
};

} // namespace

// Each slot tests one routine; each slot ending in _data feeds rows to the slot of the same name
// without that suffix.
class TestGeneralRoutines : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void platformGeneratorIsTheSpecifiedLcg();
    void appendNumberPadsLikeRightJustified_data();
    void appendNumberPadsLikeRightJustified();
    void shuffledRandomMatchesReference_data();
    void shuffledRandomMatchesReference();
    void shuffledRandomFixedSequence();
    void shuffledRandomZeroAndOne();
    void shuffledRandomReseedClearsFlag();
    void randomStringFixedSeed();
    void randomStringNeverStartsWithZero();
    void randomStringSymbols_data();
    void randomStringSymbols();

    void shortDateOrderOfFormat_data();
    void shortDateOrderOfFormat();
    void formatShortDateAs_data();
    void formatShortDateAs();
    void formatShortDateUsesLocale();
    void timeAndDateNumbers();

    void trimToWord_data();
    void trimToWord();
    void removeAll_data();
    void removeAll();
    void replaceAll_data();
    void replaceAll();
    void copyLeft_data();
    void copyLeft();
    void lastPos_data();
    void lastPos();

    void findNewestFile();
    void findNewestFileMissingFolder();
    void shellCopyFilesRenamesOnCollision();
    void shellCopyFilesNeverIntoItself();
    void shellCopyFilesSingleFileAndNewFolder();
    void deleteFolderTreeMissingFolderIsNoOp();
    void deleteFolderTreeReadOnlyFiles();
    void deleteFolderTreeKeepsLinkTargets();
    void deleteFolderTreeOfALink();
    void deleteFolderTreeRefusesRootAndHome();
    void deleteFolderTreeFailureThrows();

    void runAndWaitExitCodes();
    void runAndWaitGoesThroughShell();
    void printerMetricsAreSane();
};

// Clears the fixed seed, the test clock, the shell runner, the shuffle table and the running seed,
// so no test sees state left by the one before; ReseedRandom goes back to 1, the value
// shuffledRandomReseedClearsFlag starts from.
void TestGeneralRoutines::init()
{
    SetFixedRandomSeedForTests(std::nullopt);
    kit::Clock::setForTests(QDateTime());
    kit::Shell::setRunnerForTests({});
    std::fill(ShuffleTable.begin(), ShuffleTable.end(), 0.0);
    RandSeed = 0;
    ReseedRandom = 1;
}

// Repeats the reset after each test, so the last test of a run also leaves the globals at their
// starting values.
void TestGeneralRoutines::cleanup()
{
    init();
}

// Traces the generator by hand: from seed 0 the next seed is 0 * 134775813 + 1 = 1, giving 1 /
// 2^32, then 1 * 134775813 + 1 = 134775814. The 0xFFFFFFFF case checks that the product is kept
// modulo 2^32: the expected seed is computed in 64 bits and cut to 32.
void TestGeneralRoutines::platformGeneratorIsTheSpecifiedLcg()
{
    RandSeed = 0;
    QCOMPARE(PlatformRandom(), 1.0 / 4294967296.0);
    QCOMPARE(RandSeed, quint32(1));
    QCOMPARE(PlatformRandom(), 134775814.0 / 4294967296.0);
    RandSeed = 0xFFFFFFFFu;
    const double d = PlatformRandom();
    QCOMPARE(RandSeed, quint32(0xFFFFFFFFull * 134775813ull + 1ull));
    // Even from the largest seed the result stays in [0, 1).
    QVERIFY(d >= 0.0 && d < 1.0);
}

// Rows cover the seed extremes 0 and 0xFFFFFFFF and bounds from 2 up to 5000.
void TestGeneralRoutines::shuffledRandomMatchesReference_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("n");
    QTest::newRow("seed 1, n 10") << quint32(1) << 10;
    QTest::newRow("seed 12345, n 100") << quint32(12345) << 100;
    QTest::newRow("seed 0xDEADBEEF, n 7") << quint32(0xDEADBEEF) << 7;
    QTest::newRow("seed 0, n 5000") << quint32(0) << 5000;
    QTest::newRow("seed max, n 2") << quint32(0xFFFFFFFF) << 2;
}

// Compares the program's generator with ReferenceShuffle draw for draw, so any change to the seed
// update, the slot choice or the scaling fails at the first draw that differs.
void TestGeneralRoutines::shuffledRandomMatchesReference()
{
    QFETCH(quint32, seed);
    QFETCH(int, n);
    SetFixedRandomSeedForTests(seed);
    ReferenceShuffle reference(seed);
    // Both sides reseed first, because draws can only agree once both tables are filled from the
    // same fixed seed.
    QCOMPARE(ShuffledRandom(n, 1), reference.next(n, 1));
    for (int i = 0; i < 2000; ++i) {
        // m cycles through 1 to n, so for n 10 each bound from 1 to 10 is tested once every ten
        // draws.
        const int m = 1 + (i % n);
        const int got = ShuffledRandom(m, 0);
        QCOMPARE(got, reference.next(m, 0));
        // Besides matching, every result must lie in [0, m).
        QVERIFY(got >= 0 && got < qMax(1, m));
    }
    // A second reseed starts the same stream again.
    QCOMPARE(ShuffledRandom(n, 1), reference.next(n, 1));
}

// Pins twenty draws below 10 and ten below 1000 from seed 12345, so a change made to both
// generators alike still fails here.
void TestGeneralRoutines::shuffledRandomFixedSequence()
{
    SetFixedRandomSeedForTests(12345);
    QList<int> got;
    got << ShuffledRandom(10, 1);
    for (int i = 0; i < 19; ++i)
        got << ShuffledRandom(10, 0);
    const QList<int> expected{7, 5, 5, 0, 5, 4, 7, 8, 9, 5, 2, 9, 8, 5, 7, 2, 4, 2, 6, 5};
    QCOMPARE(got, expected);
    // The wide draws continue the same stream, right after the twenty above, without reseeding.
    QList<int> wide;
    for (int i = 0; i < 10; ++i)
        wide << ShuffledRandom(1000, 0);
    QCOMPARE(wide, (QList<int>{527, 58, 964, 777, 787, 823, 85, 960, 81, 341}));
}

// n 0 and n 1 both yield 0, since (n - 0.001) times a value below 1 truncates to 0 either way.
void TestGeneralRoutines::shuffledRandomZeroAndOne()
{
    SetFixedRandomSeedForTests(99);
    QCOMPARE(ShuffledRandom(0, 1), 0);
    for (int i = 0; i < 500; ++i) {
        QCOMPARE(ShuffledRandom(0, 0), 0);
        QCOMPARE(ShuffledRandom(1, 0), 0);
    }
}

// Passes the global flag itself as the reseed argument and expects the call to have set it to 0,
// so a later call given the same flag does not refill the table again.
void TestGeneralRoutines::shuffledRandomReseedClearsFlag()
{
    SetFixedRandomSeedForTests(7);
    ReseedRandom = 1;
    ShuffledRandom(10, ReseedRandom);
    QCOMPARE(ReseedRandom, 0);
    // After the refill each of the 197 slots holds a draw in [0, 1).
    for (int i = 1; i <= 197; ++i)
        QVERIFY(ShuffleTable[i] >= 0.0 && ShuffleTable[i] < 1.0);
}

// Pins strings from seed 12345 for each kind: 1 for digits, 2 for letters, 3 for both, as
// randomStringSymbols_data lists.
void TestGeneralRoutines::randomStringFixedSeed()
{
    SetFixedRandomSeedForTests(12345);
    ShuffledRandom(100, 1);
    QCOMPARE(RandomString(8, 1), QStringLiteral("74310767"));
    QCOMPARE(RandomString(8, 1), QStringLiteral("59158338"));
    QCOMPARE(RandomString(12, 3), QStringLiteral("yGbEA1RKSOOo"));
    QCOMPARE(RandomString(5, 2), QStringLiteral("EYSGv"));
    // The number form draws the same symbols and leaves the generator where the string form does.
    SetFixedRandomSeedForTests(12345);
    // Reseeding restores the table, so the second half replays the draws of the first.
    ShuffledRandom(100, 1);
    QCOMPARE(RandomNumber(8), 74310767);
    QCOMPARE(RandomNumber(8), 59158338);
    QCOMPARE(RandomString(12, 3), QStringLiteral("yGbEA1RKSOOo"));
}

// Setting RandSeed directly skips the reseed, so the first draws come from the zeroed table; every
// length from 1 to 12 must still come out at exactly count characters.
void TestGeneralRoutines::randomStringNeverStartsWithZero()
{
    // From an empty table (every draw 0 at first) as well as from seeded ones.
    for (quint32 seed : {0u, 1u, 42u, 12345u, 0xCAFEBABEu}) {
        std::fill(ShuffleTable.begin(), ShuffleTable.end(), 0.0);
        RandSeed = seed;
        for (int count = 1; count <= 12; ++count) {
            for (int i = 0; i < 300; ++i) {
                const QString s = RandomString(count, 1);
                QCOMPARE(s.size(), count);
                QVERIFY2(!s.startsWith(QLatin1Char('0')), qPrintable(s));
            }
        }
        // Only the non-zero seeds get the reseeded pass of 2000 eight-digit strings.
        if (seed != 0) {
            SetFixedRandomSeedForTests(seed);
            ShuffledRandom(10, 1);
            for (int i = 0; i < 2000; ++i)
                QVERIFY(!RandomString(8, 1).startsWith(QLatin1Char('0')));
        }
    }
}

// Each kind is paired with the full set of symbols it may produce.
void TestGeneralRoutines::randomStringSymbols_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("symbols");
    QTest::newRow("digits") << 1 << QStringLiteral("0123456789");
    QTest::newRow("letters") << 2 << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QTest::newRow("both") << 3
                          << QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

// Checks membership, not order: lengths 1, 8 and 30 with every character from the kind's set, and
// an empty string for count 0.
void TestGeneralRoutines::randomStringSymbols()
{
    QFETCH(int, kind);
    QFETCH(QString, symbols);
    SetFixedRandomSeedForTests(2024);
    ShuffledRandom(10, 1);
    for (int count : {1, 8, 30}) {
        for (int i = 0; i < 200; ++i) {
            const QString s = RandomString(count, kind);
            QCOMPARE(s.size(), count);
            for (QChar c : s)
                QVERIFY2(symbols.contains(c), qPrintable(s));
        }
    }
    QVERIFY(RandomString(0, kind).isEmpty());
}

// Order 0 is month first, 1 day first and 2 year first. Quoted text before the fields is skipped,
// so the y in 'Day' is not read as a year. A format whose fields are split by blanks reports day
// first with a slash.
void TestGeneralRoutines::shortDateOrderOfFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("separator");
    QTest::newRow("US") << "M/d/yy" << 0 << "/";
    QTest::newRow("German") << "dd.MM.yy" << 1 << ".";
    QTest::newRow("British") << "dd/MM/yyyy" << 1 << "/";
    QTest::newRow("ISO") << "yyyy-MM-dd" << 2 << "-";
    QTest::newRow("Swedish") << "yyyy-MM-dd" << 2 << "-";
    QTest::newRow("quoted text first") << "'Day' d.M.yyyy" << 1 << ".";
    QTest::newRow("no separator") << "d MMM yyyy" << 1 << "/";
}

// gotOrder starts at -1, so a call that never writes the order fails the comparison.
void TestGeneralRoutines::shortDateOrderOfFormat()
{
    QFETCH(QString, format);
    QFETCH(int, order);
    QFETCH(QString, separator);
    int gotOrder = -1;
    QString gotSeparator;
    ShortDateOrderOfFormat(format, &gotOrder, &gotSeparator);
    QCOMPARE(gotOrder, order);
    QCOMPARE(gotSeparator, separator);
}

// The date comes as eight digits yyyymmdd. Any order other than 1 or 2 lays it out month first, as
// order 7 shows, and a date of the wrong length gives x placeholders in the chosen layout.
void TestGeneralRoutines::formatShortDateAs_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("order 0") << "20240315" << 0 << "/" << "03/15/2024";
    QTest::newRow("order 1 dot") << "20240315" << 1 << "." << "15.03.2024";
    QTest::newRow("order 2 dash") << "20240315" << 2 << "-" << "2024-03-15";
    QTest::newRow("other order") << "20240315" << 7 << "/" << "03/15/2024";
    QTest::newRow("7 chars order 0") << "2024031" << 0 << "/" << "xx/xx/xxxx";
    QTest::newRow("7 chars order 1") << "2024031" << 1 << "." << "xx.xx.xxxx";
    QTest::newRow("7 chars order 2") << "2024031" << 2 << "-" << "xxxx-xx-xx";
    QTest::newRow("empty") << "" << 0 << "/" << "xx/xx/xxxx";
}

void TestGeneralRoutines::formatShortDateAs()
{
    QFETCH(QString, date);
    QFETCH(int, order);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(FormatShortDateAs(date, order, separator), expected);
}

// FormatShortDate follows the default locale: German gives day first with dots, US English month
// first with slashes. saved takes the default before any change, so it can be put back at the end.
void TestGeneralRoutines::formatShortDateUsesLocale()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(FormatShortDate(QStringLiteral("20240315")), QStringLiteral("15.03.2024"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(FormatShortDate(QStringLiteral("20240315")), QStringLiteral("03/15/2024"));
    QLocale::setDefault(saved);
}

// Time packs as hhmmss and the date as yyyymmdd: 9:05:07 gives 9 * 10000 + 5 * 100 + 7 = 90507,
// and 23:59:59 on the last day of 1999 checks the largest fields.
void TestGeneralRoutines::timeAndDateNumbers()
{
    kit::Clock::setForTests(QDateTime(QDate(2025, 1, 9), QTime(9, 5, 7)));
    QCOMPARE(TimeOfDayNumber(), 9 * 10000 + 5 * 100 + 7);
    QCOMPARE(TodayNumber(), 20250109);
    kit::Clock::setForTests(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)));
    QCOMPARE(TimeOfDayNumber(), 235959);
    QCOMPARE(TodayNumber(), 19991231);
}

// The limit lies between 289 and 290 characters: 57 copies of "word " make 285, plus abcd gives
// 289, kept whole; plus abcde gives 290, cut back through the last blank to 285. Over-long text
// with no blank becomes empty, and text ending in a blank keeps everything through that blank,
// here all 296 characters.
void TestGeneralRoutines::trimToWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString words289 = QString(QStringLiteral("word ")).repeated(57) + QStringLiteral("abcd");
    QTest::newRow("289 unchanged") << words289 << words289;
    QTest::newRow("short") << "a b c" << "a b c";
    const QString text290 = QString(QStringLiteral("word ")).repeated(57) + QStringLiteral("abcde");
    QTest::newRow("290 cut after last blank") << text290 << QString(QStringLiteral("word ")).repeated(57);
    QTest::newRow("long without blank") << QString(300, QLatin1Char('x')) << QString();
    const QString endsBlank = QString(295, QLatin1Char('y')) + QStringLiteral(" ");
    QTest::newRow("ends with blank") << endsBlank << endsBlank;
}

void TestGeneralRoutines::trimToWord()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TrimToWord(text), expected);
}

// RemoveAll repeats until no match is left: removing the ab in the middle of aabb leaves ab, which
// goes too. The CRLF row expects each line break to become a blank, while a plain part simply
// vanishes; an empty part changes nothing, and a lone CR or LF does not match CRLF.
void TestGeneralRoutines::removeAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two line breaks") << "one\r\ntwo\r\nthree" << "\r\n" << "one two three";
    QTest::newRow("plain part") << "a-b-c" << "-" << "abc";
    QTest::newRow("removal forms a new one") << "aabb" << "ab" << "";
    QTest::newRow("none") << "abc" << "x" << "abc";
    QTest::newRow("empty part") << "abc" << "" << "abc";
    QTest::newRow("lone CR stays") << "a\rb\nc" << "\r\n" << "a\rb\nc";
}

void TestGeneralRoutines::removeAll()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QFETCH(QString, expected);
    QCOMPARE(RemoveAll(text, part), expected);
}

// Runs of ;; collapse all the way to one ;, yet a replacement that itself contains the part is
// applied in one pass, giving a..b.
void TestGeneralRoutines::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("simple") << "a/b/c" << "/" << "\\" << "a\\b\\c";
    QTest::newRow("runs collapse") << "a;;;;b" << ";;" << ";" << "a;b";
    QTest::newRow("none") << "abc" << "x" << "y" << "abc";
    QTest::newRow("replacement holds part: one pass") << "a.b" << "." << ".." << "a..b";
}

void TestGeneralRoutines::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceAll(text, part, replacement), expected);
}

// Takes at most count characters from the left; zero or a negative count gives an empty string.
void TestGeneralRoutines::copyLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shorter") << "hello" << 3 << "hel";
    QTest::newRow("longer count") << "hi" << 5 << "hi";
    QTest::newRow("exact") << "hi" << 2 << "hi";
    QTest::newRow("zero") << "hi" << 0 << "";
    QTest::newRow("negative") << "hi" << -1 << "";
}

void TestGeneralRoutines::copyLeft()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(CopyLeft(text, count), expected);
}

// Positions are 1-based, with 0 for no match, an empty part or empty text; overlapping matches
// count, so the last aa in aaa starts at 2.
void TestGeneralRoutines::lastPos_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("last of two") << "b" << "abcb" << 4;
    QTest::newRow("first char") << "a" << "abc" << 1;
    QTest::newRow("overlapping") << "aa" << "aaa" << 2;
    QTest::newRow("multi-char") << "ab" << "abab" << 3;
    QTest::newRow("none") << "x" << "abc" << 0;
    QTest::newRow("empty part") << "" << "abc" << 0;
    QTest::newRow("empty text") << "a" << "" << 0;
}

void TestGeneralRoutines::lastPos()
{
    QFETCH(QString, part);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(LastPos(part, text), expected);
}

// The dot folder holds a newer match and other.txt is newer still, yet the expected result is b/c:
// the dot folder is skipped, other names are ignored, and the search reaches below the first
// level.
void TestGeneralRoutines::findNewestFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("a")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("b/c")));
    QVERIFY(QDir(root).mkpath(QStringLiteral(".hidden")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("Upper")));
    const QDateTime base(QDate(2020, 1, 1), QTime(12, 0));
    writeFile(root + QStringLiteral("/a/quizmark.sub"), "1");
    setModificationTime(root + QStringLiteral("/a/quizmark.sub"), base);
    writeFile(root + QStringLiteral("/b/c/quizmark.sub"), "2");
    setModificationTime(root + QStringLiteral("/b/c/quizmark.sub"), base.addDays(2));
    writeFile(root + QStringLiteral("/.hidden/quizmark.sub"), "3");
    setModificationTime(root + QStringLiteral("/.hidden/quizmark.sub"), base.addDays(10));
    writeFile(root + QStringLiteral("/b/other.txt"), "4");
    setModificationTime(root + QStringLiteral("/b/other.txt"), base.addDays(20));

    NewestFileAge.clear();
    FindNewestFile(root, QStringLiteral("quizmark.sub"));
    QCOMPARE(NewestFileAge, root + QStringLiteral("/b/c/quizmark.sub"));

    // A file named in capitals matches a lower-case name; the path kept is the real one.
    writeFile(root + QStringLiteral("/Upper/QUIZMARK.SUB"), "5");
    // Five days beats the two of b/c, so the file with the capital-letter name wins.
    setModificationTime(root + QStringLiteral("/Upper/QUIZMARK.SUB"), base.addDays(5));
    NewestFileAge.clear();
    FindNewestFile(root, QStringLiteral("quizmark.sub"));
    QCOMPARE(NewestFileAge, root + QStringLiteral("/Upper/QUIZMARK.SUB"));

    // A name given with capitals matches nothing (the comparison is exact).
    NewestFileAge.clear();
    FindNewestFile(root, QStringLiteral("QUIZMARK.SUB"));
    QVERIFY(NewestFileAge.isEmpty());

    // What the caller left in the string counts when it exists and is newer.
    writeFile(root + QStringLiteral("/newest.sub"), "6");
    setModificationTime(root + QStringLiteral("/newest.sub"), base.addDays(100));
    NewestFileAge = root + QStringLiteral("/newest.sub");
    // Only b is searched, where the best match is two days past base; the preset path at 100 days
    // is newer, so it stays.
    FindNewestFile(root + QStringLiteral("/b"), QStringLiteral("quizmark.sub"));
    QCOMPARE(NewestFileAge, root + QStringLiteral("/newest.sub"));
}

// A folder that does not exist leaves the caller's string as it was; the string is cleared
// afterwards because cleanup does not reset NewestFileAge.
void TestGeneralRoutines::findNewestFileMissingFolder()
{
    NewestFileAge = QStringLiteral("kept");
    FindNewestFile(QStringLiteral("/nonexistent/folder/for/sure"), QStringLiteral("x"));
    QCOMPARE(NewestFileAge, QStringLiteral("kept"));
    NewestFileAge.clear();
}

void TestGeneralRoutines::shellCopyFilesRenamesOnCollision()
{
    QTemporaryDir dir;
    const QString from = dir.path() + QStringLiteral("/from");
    const QString to = dir.path() + QStringLiteral("/to");
    QVERIFY(QDir().mkpath(from + QStringLiteral("/sub")));
    QVERIFY(QDir().mkpath(to));
    writeFile(from + QStringLiteral("/a.txt"), "new a");
    writeFile(from + QStringLiteral("/noext"), "no extension");
    writeFile(from + QStringLiteral("/sub/inner.wav"), "inner");
    writeFile(to + QStringLiteral("/a.txt"), "user's a");

    QVERIFY(ShellCopyFiles(from + QStringLiteral("/*.*"), to));
    QCOMPARE(readFile(to + QStringLiteral("/a.txt")), QByteArray("user's a"));
    QCOMPARE(readFile(to + QStringLiteral("/Copy of a.txt")), QByteArray("new a"));
    QCOMPARE(readFile(to + QStringLiteral("/noext")), QByteArray("no extension"));
    QCOMPARE(readFile(to + QStringLiteral("/sub/inner.wav")), QByteArray("inner"));

    QVERIFY(ShellCopyFiles(from + QStringLiteral("/a.*"), to));
    QCOMPARE(readFile(to + QStringLiteral("/Copy (2) of a.txt")), QByteArray("new a"));
    QCOMPARE(readFile(to + QStringLiteral("/a.txt")), QByteArray("user's a"));
    QCOMPARE(readFile(to + QStringLiteral("/Copy of a.txt")), QByteArray("new a"));
}

// Copying from into its own sub folder returns false, yet b.txt still arrives and sub is not
// copied into itself.
void TestGeneralRoutines::shellCopyFilesNeverIntoItself()
{
    QTemporaryDir dir;
    const QString from = dir.path() + QStringLiteral("/from");
    QVERIFY(QDir().mkpath(from + QStringLiteral("/sub")));
    writeFile(from + QStringLiteral("/sub/a.txt"), "a");
    writeFile(from + QStringLiteral("/b.txt"), "b");
    QVERIFY(!ShellCopyFiles(from + QStringLiteral("/*"), from + QStringLiteral("/sub")));
    QCOMPARE(readFile(from + QStringLiteral("/sub/b.txt")), QByteArray("b"));
    QVERIFY(!QFileInfo::exists(from + QStringLiteral("/sub/sub")));
}

// A file may be copied into a folder that does not exist yet, which gets created; a missing source
// returns false.
void TestGeneralRoutines::shellCopyFilesSingleFileAndNewFolder()
{
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/one.qzs"), "deck");
    const QString to = dir.path() + QStringLiteral("/new/folder");
    QVERIFY(ShellCopyFiles(dir.path() + QStringLiteral("/one.qzs"), to));
    QCOMPARE(readFile(to + QStringLiteral("/one.qzs")), QByteArray("deck"));
    QVERIFY(!ShellCopyFiles(dir.path() + QStringLiteral("/missing.qzs"), to));
}

// A missing path and an empty string are both accepted without effect.
void TestGeneralRoutines::deleteFolderTreeMissingFolderIsNoOp()
{
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/not/there");
    DeleteFolderTree(missing);
    DeleteFolderTree(QString());
    // A file is not a folder: nothing happens to it.
    writeFile(dir.path() + QStringLiteral("/file"), "x");
    DeleteFolderTree(dir.path() + QStringLiteral("/file"));
    QVERIFY(QFile::exists(dir.path() + QStringLiteral("/file")));
}

// The modes make plain deletes fail: files readable by the owner only, and deep/er without write
// permission, so its entries cannot be unlinked as it stands. The tree must go anyway, while the
// TEMP parent and the working folder stay as they were.
void TestGeneralRoutines::deleteFolderTreeReadOnlyFiles()
{
    QTemporaryDir dir;
    const QString victim = dir.path() + QStringLiteral("/TEMP/QM");
    QVERIFY(QDir().mkpath(victim + QStringLiteral("/deep/er")));
    writeFile(victim + QStringLiteral("/ro.qzs"), "read only");
    writeFile(victim + QStringLiteral("/.hidden"), "hidden");
    writeFile(victim + QStringLiteral("/deep/er/ro2.rtf"), "read only too");
    QVERIFY(QFile::setPermissions(victim + QStringLiteral("/ro.qzs"), QFile::ReadOwner));
    QVERIFY(QFile::setPermissions(victim + QStringLiteral("/deep/er/ro2.rtf"), QFile::ReadOwner));
    QVERIFY(QFile::setPermissions(victim + QStringLiteral("/deep/er"), QFile::ReadOwner | QFile::ExeOwner));

    const QString cwd = QDir::currentPath();
    DeleteFolderTree(victim);
    QVERIFY(!QFileInfo::exists(victim));
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/TEMP")).isDir());
    QCOMPARE(QDir::currentPath(), cwd);
}

// Links inside the tree are removed, not followed: the folder and file they point to keep their
// content, and a link to nothing does not stop the delete.
void TestGeneralRoutines::deleteFolderTreeKeepsLinkTargets()
{
    QTemporaryDir dir;
    const QString outside = dir.path() + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(outside));
    writeFile(outside + QStringLiteral("/precious.qzs"), "precious");
    writeFile(dir.path() + QStringLiteral("/lone.txt"), "lone");
    const QString victim = dir.path() + QStringLiteral("/victim");
    QVERIFY(QDir().mkpath(victim));
    QVERIFY(QFile::link(outside, victim + QStringLiteral("/linkToFolder")));
    QVERIFY(QFile::link(dir.path() + QStringLiteral("/lone.txt"), victim + QStringLiteral("/linkToFile")));
    QVERIFY(QFile::link(dir.path() + QStringLiteral("/gone"), victim + QStringLiteral("/brokenLink")));

    const QString cwd = QDir::currentPath();
    DeleteFolderTree(victim);
    QVERIFY(!QFileInfo::exists(victim));
    QCOMPARE(readFile(outside + QStringLiteral("/precious.qzs")), QByteArray("precious"));
    QCOMPARE(readFile(dir.path() + QStringLiteral("/lone.txt")), QByteArray("lone"));
    QCOMPARE(QDir::currentPath(), cwd);
}

// Given a link as the folder, the link is no longer there as a link, and the folder it points to
// keeps its file.
void TestGeneralRoutines::deleteFolderTreeOfALink()
{
    QTemporaryDir dir;
    const QString outside = dir.path() + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(outside));
    writeFile(outside + QStringLiteral("/precious.qzs"), "precious");
    const QString link = dir.path() + QStringLiteral("/link");
    QVERIFY(QFile::link(outside, link));
    DeleteFolderTree(link);
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(readFile(outside + QStringLiteral("/precious.qzs")), QByteArray("precious"));
}

// HOME points at a temporary folder while the refusals are checked; a trailing slash or a doubled
// slash must still be recognised as home or root.
void TestGeneralRoutines::deleteFolderTreeRefusesRootAndHome()
{
    const QByteArray savedHome = qgetenv("HOME");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    writeFile(home.path() + QStringLiteral("/keep.txt"), "kept");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, DeleteFolderTree(QStringLiteral("/")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, DeleteFolderTree(QStringLiteral("//")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, DeleteFolderTree(home.path() + QStringLiteral("/")));
    qputenv("HOME", savedHome);
    // keep.txt still holding its text shows that nothing under home was removed.
    QCOMPARE(readFile(home.path() + QStringLiteral("/keep.txt")), QByteArray("kept"));
}

// The parent loses write permission, so victim cannot be removed from it, while f.txt inside
// victim still can.
void TestGeneralRoutines::deleteFolderTreeFailureThrows()
{
    QM_RUN_ROW_AS_ORDINARY_USER();
    QTemporaryDir dir;
    const QString parent = dir.path() + QStringLiteral("/locked");
    const QString victim = parent + QStringLiteral("/victim");
    QVERIFY(QDir().mkpath(victim));
    writeFile(victim + QStringLiteral("/f.txt"), "f");
    QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
    bool threw = false;
    try {
        DeleteFolderTree(victim);
    } catch (const std::runtime_error&) {
        threw = true;
    }
    // Permissions are restored before any check can return early, so the temporary folder can
    // still be removed afterwards.
    QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(threw);
    // What could be deleted stays deleted.
    QVERIFY(!QFileInfo::exists(victim + QStringLiteral("/f.txt")));
}

// Exit codes come back unchanged; a program that cannot start, or an empty name, gives -1.
void TestGeneralRoutines::runAndWaitExitCodes()
{
    QCOMPARE(RunAndWait(QStringLiteral("/bin/true"), {}), 0);
    QCOMPARE(RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}), 3);
    QCOMPARE(RunAndWait(QStringLiteral("/nonexistent/program"), {}), -1);
    QCOMPARE(RunAndWait(QString(), {}), -1);
    // The arguments go to the program as they are: no shell sees them.
    QTemporaryDir dir;
    const QString marker = dir.path() + QStringLiteral("/x; echo injected & $(echo y) 'q'");
    // The name full of shell characters reaches touch as one argument, and exactly one file with
    // that name appears.
    QCOMPARE(RunAndWait(QStringLiteral("/usr/bin/touch"), {marker}), 0);
    QVERIFY(QFileInfo::exists(marker));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// The runner hook set here records the request and returns 42; RunAndWait must pass that back
// unchanged, with the kind, program and arguments as given.
void TestGeneralRoutines::runAndWaitGoesThroughShell()
{
    kit::Shell::Request seen;
    kit::Shell::setRunnerForTests([&seen](const kit::Shell::Request& request) {
        seen = request;
        return 42;
    });
    QCOMPARE(RunAndWait(QStringLiteral("/usr/bin/editor"), {QStringLiteral("deck.qzd")}), 42);
    QCOMPARE(seen.kind, kit::Shell::Request::Kind::RunAndWait);
    QCOMPARE(seen.program, QStringLiteral("/usr/bin/editor"));
    QCOMPARE(seen.arguments, QStringList{QStringLiteral("deck.qzd")});
}

// Checks ranges only: positive sizes and resolutions, offsets under half the page, pages between 3
// and 20 inches, and inch offsets equal to the offset divided by the resolution.
void TestGeneralRoutines::printerMetricsAreSane()
{
    ReadPrinterMetrics();
    QVERIFY(PrinterDpiX > 0);
    QVERIFY(PrinterDpiY > 0);
    QVERIFY(PrinterPageWidth > 0);
    QVERIFY(PrinterPageHeight > 0);
    QVERIFY(PrinterOffsetX >= 0 && PrinterOffsetX < PrinterPageWidth / 2);
    QVERIFY(PrinterOffsetY >= 0 && PrinterOffsetY < PrinterPageHeight / 2);
    QVERIFY2(PageWidthInches > 3 && PageWidthInches < 20, qPrintable(QString::number(PageWidthInches)));
    QVERIFY2(PageHeightInches > 3 && PageHeightInches < 20, qPrintable(QString::number(PageHeightInches)));
    QCOMPARE(PageOffsetXInches, double(PrinterOffsetX) / PrinterDpiX);
    QCOMPARE(PageOffsetYInches, double(PrinterOffsetY) / PrinterDpiY);
}

// Values include 0, a negative, numbers wider than every width, and both qint64 extremes, whose
// minimum has no positive counterpart in qint64; each is paired with widths 0, 3 and 8.
void TestGeneralRoutines::appendNumberPadsLikeRightJustified_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("width");
    for (const qint64 value : {qint64(0), qint64(7), qint64(-5), qint64(20261213), qint64(123456789012),
                               std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()})
        for (const int width : {0, 3, 8})
            QTest::addRow("%lld in %d", static_cast<long long>(value), width) << value << width;
}

// AppendNumber must add to the text already there and match QString::number padded on the left
// with blanks; rightJustified does not cut, so a number wider than width is appended whole.
void TestGeneralRoutines::appendNumberPadsLikeRightJustified()
{
    QFETCH(qint64, value);
    QFETCH(int, width);
    QString out = QStringLiteral("Q&A");
    AppendNumber(out, value, width);
    QCOMPARE(out, QStringLiteral("Q&A") + QString::number(value).rightJustified(width, QLatin1Char(' ')));
}

QM_TEST_MAIN(TestGeneralRoutines)
#include "tst_GeneralRoutines.moc"
