/*
 * Tests how the per-pair statistics lines in a deck's companion file are composed, parsed, loaded,
 * repaired and saved. Each line is "Q&A<n>=" followed by fixed-width fields. The tests build such
 * lines with lineOf, which does not use the code under test, and write them to a file. openDeck
 * then allocates the global pair arrays and hands the raw lines to FillPairStatsLines. After that,
 * LoadPairStatistics, PairStatsLine, BuildPairStatsBlock or SavePairStatsBlock runs, and the tests
 * check both the arrays and the file's lines or bytes. init fixes the clock, random seed and day
 * globals so results repeat, and the AtomicFile failure hook either counts writes or forces them
 * to fail.
 */
#include "core/DeckStore.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/PairStats.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Clock.h"
#include "kit/base/IniFile.h"
#include "tests/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qm;

namespace {

/// A progress line written field by field, independently of the code under test.
struct Fields {
    // The defaults give box 1 and non-zero stamps and identifier, so a line built from them loads
    // without any field being replaced; pair 1 in blockStartsAfterOptions keeps 55554444.
    QString lastDate = QStringLiteral("20240301");
    int correctToday = 0, box = 1, correctTotal = 0, incorrectToday = 0, incorrectTotal = 0, learnedDays = 0,
        history = 0, flags = 0, lastTime = 101010, editDate = 20240101, editTime = 90000, id = 55554444, spare = 0;
};

// The widths 8,2,1,4,2,2,1,1,1,6,8,6,8,8 add up to 58. rightJustified pads with blanks but never
// cuts a longer value, so each value must fit its width; correctTotal 40, for example, becomes "
// 40".
QString lineOf(int n, const Fields& f)
{
    auto num = [](qint64 v, int w) { return QString::number(v).rightJustified(w, QLatin1Char(' ')); };
    return QStringLiteral("Q&A%1=").arg(n) + f.lastDate.rightJustified(8, QLatin1Char(' ')) + num(f.correctToday, 2) +
           num(f.box, 1) + num(f.correctTotal, 4) + num(f.incorrectToday, 2) + num(f.incorrectTotal, 2) +
           num(f.learnedDays, 1) + num(f.history, 1) + num(f.flags, 1) + num(f.lastTime, 6) + num(f.editDate, 8) +
           num(f.editTime, 6) + num(f.id, 8) + num(f.spare, 8);
}

// An empty array on a failed open lets tests compare the file's bytes before and after a load.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines are joined with CRLF and end with one. A failed QVERIFY returns only from this helper, but
// it still marks the test failed.
void writeFile(const QString& path, const QStringList& lines)
{
    QVERIFY(kit::AtomicFile::write(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1()));
}

} // namespace

class TestPairStats : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void composeLine_data();
    void composeLine();
    void composeKeepsEveryFieldInItsWidth();
    void parseLine_data();
    void parseLine();
    void defaultLine();

    void readRules_data();
    void readRules();
    void blockStartsAfterOptions();
    void missingLinesAreAppendedInOneWrite();
    void lineWithoutEqualsIsReplacedInPlace();
    void newDeckSettingsGivesEveryPairAFreshLine();
    void failedAppendIsReported();
    void saveRoundTrip();
    void replaceBlockKeepsKeysAfterIt();

private:
    /// Companion file = statistics file = path; the arrays allocated and the raw lines taken.
    void openDeck(const QStringList& fileLines, int pairs);

    // init removes the file at m_path, so each test function starts without one even though all
    // tests share this directory.
    QTemporaryDir m_dir;
    QString m_path;
};

void TestPairStats::init()
{
    ResetProgramState();
    // With the clock at 14:05:09, zero time stamps and fresh lines read 140509.
    kit::Clock::setForTests(QDateTime(QDate(2024, 3, 10), QTime(14, 5, 9)));
    SetFixedRandomSeedForTests(4242);
    // Today equals LastDayUsed, so loads keep today's counters unless a test sets LastDayUsed to
    // an earlier day.
    Today = 20240310;
    LastDayUsed = 20240310;
    m_path = m_dir.filePath(QStringLiteral("deck 1.qzd"));
    QFile::remove(m_path);
    // The settings and the statistics share one file, so appended or replaced lines land among the
    // options.
    DeckSettingsPath = m_path;
    StatsFilePath = m_path;
}

void TestPairStats::cleanup()
{
    kit::AtomicFile::setFailureForTests({});
    kit::Clock::setForTests(QDateTime());
    SetFixedRandomSeedForTests(std::nullopt);
    ResetProgramState();
}

// The file must be written before IniFile reads it, and the arrays allocated before
// FillPairStatsLines. Tests then index pairs from 1 to pairs.
void TestPairStats::openDeck(const QStringList& fileLines, int pairs)
{
    writeFile(m_path, fileLines);
    PairCount = pairs;
    AllocatePairArrays(pairs);
    FillPairStatsLines(kit::IniFile(m_path).lines());
}

void TestPairStats::composeLine_data()
{
    // States 0 and 1 give the same line. State 3 adds 4 to flags, so the fields read "4115". State
    // 2 adds 4 to both history and flags, so they read "4155".
    QTest::addColumn<int>("passState");
    QTest::addColumn<QString>("expected");
    // 58 characters after "=": 8 2 1 4 2 2 1 1 1 6 8 6 8 8, right-aligned with blanks.
    QTest::newRow("not asked") << 0 << QStringLiteral("Q&A12=20240115 32  17 0 4111 9300520231201 8000012345678       0");
    // Asked and not answered (on the screen at the save): a resumed pass asks it again.
    QTest::newRow("asked, not answered") << 1
                                         << QStringLiteral("Q&A12=20240115 32  17 0 4111 9300520231201 8000012345678       0");
    QTest::newRow("answered right: flags + 4")
        << 3 << QStringLiteral("Q&A12=20240115 32  17 0 4115 9300520231201 8000012345678       0");
    QTest::newRow("missed: history and flags + 4")
        << 2 << QStringLiteral("Q&A12=20240115 32  17 0 4155 9300520231201 8000012345678       0");
}

void TestPairStats::composeLine()
{
    QFETCH(int, passState);
    QFETCH(QString, expected);
    PairCount = 12;
    AllocatePairArrays(12);
    PairLastDate[12] = 20240115;
    PairCorrectToday[12] = 3;
    PairLeitnerBox[12] = 2;
    PairCorrectTotal[12] = 17;
    PairIncorrectToday[12] = 0;
    PairIncorrectTotal[12] = 4;
    PairLearnedDays[12] = 1;
    PairHistoryStatus[12] = 1;
    PairFlags[12] = 1;
    PairLastTime[12] = 93005;
    PairEditDate[12] = 20231201;
    PairEditTime[12] = 80000;
    PairID[12] = 12345678;
    PairSpare[12] = 0;
    PairPassState[12] = passState;
    const QString line = PairStatsLine(12);
    QCOMPARE(line, expected);
    // The part after '=' must be exactly the field width, 58 characters per the comment in
    // composeLine_data.
    QCOMPARE(line.size() - line.indexOf(QLatin1Char('=')) - 1, PairStatsFieldChars);
}

void TestPairStats::composeKeepsEveryFieldInItsWidth()
{
    PairCount = 1;
    AllocatePairArrays(1);
    PairCorrectToday[1] = 150; // a counter past its cap must not shift the fields behind it
    PairLeitnerBox[1] = 12;
    PairIncorrectTotal[1] = -3;
    const QString line = PairStatsLine(1);
    // "Q&A1=" is 5 characters, so overflowing values must not lengthen the line.
    QCOMPARE(line.size(), 5 + PairStatsFieldChars);
    const PairStatsFields f = ParsePairStatsLine(line);
    // Parsing back shows clamping to each field's width: 150 becomes 99, 12 becomes 9 and -3
    // becomes 0.
    QCOMPARE(f.correctToday, 99);
    QCOMPARE(f.leitnerBox, 9);
    QCOMPARE(f.incorrectTotal, 0);
}

void TestPairStats::parseLine_data()
{
    QTest::addColumn<QString>("line");
    // Only six of the fields are compared, read in this order from ParsePairStatsLine.
    QTest::addColumn<QList<int>>("expected"); // date, right today, box, right total, id, spare

    QTest::newRow("blanks read as zeros")
        << QStringLiteral("Q&A1=20240115 32  17 0 4111 9300520231201 8000012345678       0")
        << QList<int>{20240115, 3, 2, 17, 12345678, 0};
    // Parsing alone returns box 0 here; the box-0-reads-1 rule belongs to loading.
    QTest::newRow("a field of blanks reads 0")
        << QStringLiteral("Q&A1=20240115  0    0 0 0000 9300520231201 80000        ")
        << QList<int>{20240115, 0, 0, 0, 0, 0};
    // "12ab5678" stops at the first letter and gives 12, while the spare field skips its leading
    // blanks and gives 7.
    QTest::newRow("identifier with letters reads its leading digits")
        << QStringLiteral("Q&A1=20240115 32  17 0 4111 9300520231201 8000012ab5678       7")
        << QList<int>{20240115, 3, 2, 17, 12, 7};
    // "2024x115" gives 2024, a lone "x" in the box gives 0, and "x2345678" gives 0.
    QTest::newRow("field without leading digits reads 0")
        << QStringLiteral("Q&A1=2024x115 3x  17 0 4111 9300520231201 80000x2345678       0")
        << QList<int>{2024, 3, 0, 17, 0, 0};
    // The line ends four characters into the eight-character identifier field, and that partial
    // field still reads 0.
    QTest::newRow("fields past the end read 0")
        << QStringLiteral("Q&A1=20240115 32  17 0 4111 9300520231201 800001234")
        << QList<int>{20240115, 3, 2, 17, 0, 0};
    QTest::newRow("the number before = is not read")
        << QStringLiteral("Q&A777=20240115 32  17 0 4111 9300520231201 8000012345678       0")
        << QList<int>{20240115, 3, 2, 17, 12345678, 0};
}

void TestPairStats::parseLine()
{
    QFETCH(QString, line);
    QFETCH(QList<int>, expected);
    const PairStatsFields f = ParsePairStatsLine(line);
    QCOMPARE((QList<int>{f.lastDate, f.correctToday, f.leitnerBox, f.correctTotal, f.id, f.spare}), expected);
}

void TestPairStats::defaultLine()
{
    // Unlike composed lines, the default tail is zero-padded: 8+14+6+8+6 = 42 characters, with
    // 50509 written as "050509".
    const QString tail = DefaultPairStatsTail(20240310, 50509);
    // today, zero counters with box 1, time with its leading zero, today, time
    const QString expected = QStringLiteral("20240310") + QStringLiteral("00100000000000") + QStringLiteral("050509") +
                             QStringLiteral("20240310") + QStringLiteral("050509");
    QCOMPARE(tail, expected);
    // DefaultPairStatsLine appends the identifier and a blank-padded spare of 0, bringing the line
    // to the full 58 fields.
    QCOMPARE(DefaultPairStatsLine(3, tail, 87654321), QStringLiteral("Q&A3=") + expected + QStringLiteral("87654321       0"));
}

void TestPairStats::readRules_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("lastDayUsed");
    QTest::addColumn<int>("resume");
    QTest::addColumn<bool>("quietReopen");
    // right today, wrong today, box, history, flags, pass state
    QTest::addColumn<QList<int>>("expected");

    // Expected values follow from these load rules: flags lose 4 in every case, and history loses
    // 4 only when flags also carried it. The pass state is right (3) or missed (2) only under
    // Resume 1 or QuietReopen, and 0 otherwise.
    Fields f;
    f.correctToday = 3;
    f.incorrectToday = 2;
    f.correctTotal = 40;
    f.box = 3;
    QTest::newRow("same day keeps today's counters")
        << lineOf(1, f) << 20240310 << 0 << false << QList<int>{3, 2, 3, 0, 0, 0};
    // LastDayUsed 20240309 differs from Today, so today's counters reset while the box and totals
    // stay.
    QTest::newRow("last used yesterday zeroes today's counters")
        << lineOf(1, f) << 20240309 << 0 << false << QList<int>{0, 0, 3, 0, 0, 0};
    Fields box0;
    box0.box = 0;
    QTest::newRow("box 0 reads 1") << lineOf(1, box0) << 20240310 << 0 << false << QList<int>{0, 0, 1, 0, 0, 0};
    Fields asked;
    asked.history = 1;
    asked.flags = 5;
    // History 1 with flags 5: flags drop to 1 and history stays 1.
    QTest::newRow("asked, Resume 0: flags lose 4, not asked")
        << lineOf(1, asked) << 20240310 << 0 << false << QList<int>{0, 0, 1, 1, 1, 0};
    QTest::newRow("asked, Resume 1: answered right")
        << lineOf(1, asked) << 20240310 << 1 << false << QList<int>{0, 0, 1, 1, 1, 3};
    QTest::newRow("asked, quiet reopen: answered right")
        << lineOf(1, asked) << 20240310 << 0 << true << QList<int>{0, 0, 1, 1, 1, 3};
    Fields missed;
    missed.history = 6;
    missed.flags = 4;
    // History 6 with flags 4 become 2 and 0, and the pass state becomes missed.
    QTest::newRow("missed, Resume 1: missed")
        << lineOf(1, missed) << 20240310 << 1 << false << QList<int>{0, 0, 1, 2, 0, 2};
    QTest::newRow("missed, Resume 0: history loses 4 too")
        << lineOf(1, missed) << 20240310 << 0 << false << QList<int>{0, 0, 1, 2, 0, 0};
    Fields disabled;
    disabled.flags = 7;
    disabled.history = 5;
    // Flags 7 become 3 and history 5 becomes 1. Under a quiet reopen this reads as missed.
    QTest::newRow("disabled priority pair missed, quiet reopen")
        << lineOf(1, disabled) << 20240310 << 0 << true << QList<int>{0, 0, 1, 1, 3, 2};
    Fields historyOnly;
    historyOnly.history = 4;
    historyOnly.flags = 2;
    // History 4 without flags +4 drops to 0 and the flags stay 2; even with Resume 1 the pair
    // counts as not asked.
    QTest::newRow("history + 4 without flags + 4: not asked")
        << lineOf(1, historyOnly) << 20240310 << 1 << false << QList<int>{0, 0, 1, 0, 2, 0};
}

void TestPairStats::readRules()
{
    QFETCH(QString, line);
    QFETCH(int, lastDayUsed);
    QFETCH(int, resume);
    QFETCH(bool, quietReopen);
    QFETCH(QList<int>, expected);
    LastDayUsed = lastDayUsed;
    QuietReopen = quietReopen;
    // arg(resume, 3) pads to the file's form, for example "Resume=  0".
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("Resume=%1").arg(resume, 3), line}, 1);
    const QByteArray before = readAll(m_path);
    QVERIFY(LoadPairStatistics());
    // QuietReopen changes pass states but leaves Resume as the file gives it.
    QCOMPARE(Resume, resume);
    QCOMPARE((QList<int>{PairCorrectToday[1], PairIncorrectToday[1], PairLeitnerBox[1], PairHistoryStatus[1],
                         PairFlags[1], PairPassState[1]}),
             expected);
    QCOMPARE(PairCorrectTotal[1], ParsePairStatsLine(line).correctTotal);
    QCOMPARE(readAll(m_path), before); // nothing to add: the file is not written
}

void TestPairStats::blockStartsAfterOptions()
{
    Fields a, b, c;
    a.correctTotal = 5;
    b.correctTotal = 6;
    c.correctTotal = 7;
    c.lastTime = 0;
    c.editDate = 0;
    c.editTime = 0;
    c.id = 0;
    // Numbered 5, 6, 7: the numbers are not read, the position in the block counts.
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  1"), QStringLiteral("Resume=  0"),
              lineOf(5, a), lineOf(6, b), lineOf(7, c)},
             3);
    QVERIFY(LoadPairStatistics());
    QCOMPARE(PairCorrectTotal[1], 5);
    QCOMPARE(PairCorrectTotal[2], 6);
    QCOMPARE(PairCorrectTotal[3], 7);
    // Zero stamps and identifier read as now, today and a new identifier.
    QCOMPARE(PairLastTime[3], 140509);
    QCOMPARE(PairEditDate[3], 20240310);
    QCOMPARE(PairEditTime[3], 140509);
    QVERIFY(PairID[3] >= 10000000 && PairID[3] <= 99999999);
    QCOMPARE(PairID[1], 55554444);
}

void TestPairStats::missingLinesAreAppendedInOneWrite()
{
    Fields a;
    a.correctTotal = 9;
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  1"), lineOf(1, a), lineOf(2, a)}, 4);
    int writes = 0;
    // Returning false lets each write go ahead while counting it; exactly one write means both
    // missing lines went out together.
    kit::AtomicFile::setFailureForTests([&writes](const QString&) {
        ++writes;
        return false;
    });
    QVERIFY(LoadPairStatistics());
    QCOMPARE(writes, 1);

    const QStringList lines = kit::IniFile(m_path).lines();
    // Two header lines plus four pair lines.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[2], lineOf(1, a));
    for (int n = 3; n <= 4; ++n) {
        // Pair n sits at index n+1 because two header lines come first.
        const QString& line = lines[n + 1];
        QVERIFY2(line.startsWith(QStringLiteral("Q&A%1=").arg(n) + DefaultPairStatsTail(20240310, 140509)),
                 qPrintable(line));
        QVERIFY(line.endsWith(QStringLiteral("       0")));
        QCOMPARE(line.size(), QStringLiteral("Q&A%1=").arg(n).size() + PairStatsFieldChars);
        // The identifier starts after the 42-character tail, which is 43 characters past the index
        // of '='.
        QCOMPARE(PairID[n], line.mid(line.indexOf(QLatin1Char('=')) + 43, 8).toInt());
        QCOMPARE(PairLeitnerBox[n], 1);
        QCOMPARE(PairLastDate[n], 20240310);
    }
    QVERIFY(PairID[3] != PairID[4]);
    QCOMPARE(PairCorrectTotal[1], 9);
}

void TestPairStats::lineWithoutEqualsIsReplacedInPlace()
{
    Fields a, c;
    a.correctTotal = 1;
    c.correctTotal = 3;
    // The damaged line has no '=', so pair 2 gets a fresh line in the same place. The line count
    // stays 4 and the line after it is kept unchanged.
    openDeck({QStringLiteral("[QUIZMARK]"), lineOf(1, a), QStringLiteral("Q&A2 damaged"), lineOf(3, c)}, 3);
    QVERIFY(LoadPairStatistics());
    const QStringList lines = kit::IniFile(m_path).lines();
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[2].startsWith(QStringLiteral("Q&A2=20240310")));
    QCOMPARE(lines[3], lineOf(3, c));
    QCOMPARE(PairCorrectTotal[2], 0);
    QCOMPARE(PairCorrectTotal[3], 3);
}

void TestPairStats::newDeckSettingsGivesEveryPairAFreshLine()
{
    Fields a;
    a.correctTotal = 12;
    openDeck({QStringLiteral("[QUIZMARK]"), lineOf(1, a)}, 2);
    // NewDeckSettings discards the stored values, so pair 1's total of 12 resets to 0.
    NewDeckSettings = true;
    QVERIFY(LoadPairStatistics());
    QCOMPARE(PairCorrectTotal[1], 0);
    const QStringList lines = kit::IniFile(m_path).lines();
    QCOMPARE(lines.size(), 3); // the old line replaced, not followed by a second block
    QVERIFY(lines[1].startsWith(QStringLiteral("Q&A1=20240310")));
    QVERIFY(lines[2].startsWith(QStringLiteral("Q&A2=20240310")));
}

void TestPairStats::failedAppendIsReported()
{
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  1")}, 2);
    const QByteArray before = readAll(m_path);
    // Returning true makes every atomic write fail.
    kit::AtomicFile::setFailureForTests([](const QString&) { return true; });
    QString error;
    QVERIFY(!LoadPairStatistics(&error));
    QVERIFY(!error.isEmpty());
    // The failed append leaves the file's bytes untouched, yet the load still fills in defaults in
    // memory.
    QCOMPARE(readAll(m_path), before);
    QCOMPARE(PairLeitnerBox[2], 1); // the pairs are usable all the same
    QCOMPARE(PairLastDate[2], 20240310);
}

void TestPairStats::saveRoundTrip()
{
    Fields a, b;
    a.history = 5;
    a.flags = 5;
    a.correctTotal = 321;
    b.flags = 6;
    b.lastTime = 5;
    // Under Resume 1, a (history 5, flags 5) loads as missed and b (flags 6, history 0) loads as
    // right.
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("Resume=  1"), lineOf(1, a), lineOf(2, b)}, 2);
    QVERIFY(LoadPairStatistics());
    QCOMPARE(PairPassState[1], int(psMissed));
    QCOMPARE(PairPassState[2], int(psRight));
    // The interrupted pass comes back out exactly as it went in.
    QCOMPARE(BuildPairStatsBlock(), (QStringList{lineOf(1, a), lineOf(2, b)}));
}

void TestPairStats::replaceBlockKeepsKeysAfterIt()
{
    Fields a;
    // The block is broken by "junk" and a second pair line, and followed by a key and an empty
    // string.
    openDeck({QStringLiteral("[QUIZMARK]"), QStringLiteral("NoPriority=  1"), lineOf(1, a), QStringLiteral("junk"),
              lineOf(2, a), QStringLiteral("LastDayUsed=20240101"), QString()},
             1);
    // These values differ from a's, so the saved line shows that the in-memory arrays were
    // written.
    PairCorrectTotal[1] = 77;
    PairLastDate[1] = 20240310;
    PairLeitnerBox[1] = 1;
    QVERIFY(SavePairStatsBlock(m_path));
    const QStringList lines = kit::IniFile(m_path).lines();
    // Of the old lines after the options, only the LastDayUsed key remains, and the new one-line
    // block follows it.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[2], QStringLiteral("LastDayUsed=20240101"));
    QCOMPARE(lines[3], PairStatsLine(1));
    QCOMPARE(ParsePairStatsLine(lines[3]).correctTotal, 77);

    // With writes forced to fail, the save must return false and fill in the error text.
    kit::AtomicFile::setFailureForTests([](const QString&) { return true; });
    QString error;
    QVERIFY(!SavePairStatsBlock(m_path, &error));
    QVERIFY(!error.isEmpty());
}

QM_TEST_MAIN(TestPairStats)
#include "tst_PairStats.moc"
