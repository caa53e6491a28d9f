/*
 * Drives the study selection engine through a Qt Test class, setting the program's global deck and
 * mode state directly and then calling the selection routines. Each test builds a deck with
 * makeDeck, adjusts flags, stamps, ranges or frequencies, and walks a run of selections, or builds
 * candidate lists, before checking the chosen pairs, the computed group percentages or the dialogs
 * that appear. Dialogs are answered by kit::DialogScript objects or a custom handler, and closing
 * the deck goes through a hook that each test can make fail. Every selection is given its own
 * repeatable seed, so the random orders are the same on every run.
 */
#include "core/DeckStore.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "study/Selection.h"
#include "study/SelectionHooks.h"
#include "tests/TestMain.h"

#include <QSet>

using namespace qm;
using kit::MsgResult;

// Test fixture. Its slots run in declaration order, with init before and cleanup after each one,
// and state is shared through the program's globals.
class TestSelection : public QObject {
    Q_OBJECT

private slots:
    // Resets the globals and fixes the day, the clock and the seed, so that every test starts from
    // the same deck-open state.
    void init();
    // Removes the hooks, the fixed seed and the fixed clock again, so that nothing set for a test
    // outlives it.
    void cleanup();
    void sameSeedSameWalk();
    void weights_data();
    void weights();
    void historyWeights();
    void passWalk_data();
    void passWalk();
    void rangeKinds_data();
    void rangeKinds();
    void categoryScopeFollowsChanges();
    void groupModesWalk_data();
    void groupModesWalk();
    void favouredGroupOnlyRollsOverIntoNewPass();
    void scriptedRollRollsOver_data();
    void scriptedRollRollsOver();
    void leitnerOrderWithTies();
    void leitnerOrderFollowsNewStamps();
    void leitnerDeadEndYesYes();
    void leitnerDeadEndNoClosesDeck();
    void leitnerDeadEndNoCancelledKeepsDeck();
    void leitnerEveryPairDisabledAsksNoMore();
    void passSummary_data();
    void passSummary();
    void endOfPassWithMissedOnlyPass();
    void endOfPassCloseCancelled();
    void fixRangeProblem_data();
    void fixRangeProblem();
    void zeroFrequencyWarnsOnceAndSpreads();
    void singlePairIsAskedEveryTime();

private:
    // Makes one first selection and then picks - 1 further selections, returning the pair numbers
    // in the order they were chosen.
    QList<int> walk(int picks);
    // Counts calls to the ExitDeckCommand hook that init installs.
    int exitCalls = 0;
    // When true, the exit hook leaves DeckOpen set, as if the user had cancelled the close.
    bool cancelClose = false;
};

namespace {

// Builds an n-pair deck with pairs numbered 1..n. Every pair gets the same stamp and Leitner box
// 1, and odd-numbered pairs get category "Odd" while even ones get "Even". Calling it again
// reallocates the arrays for a new size.
void makeDeck(int n)
{
    PairCount = n;
    AllocatePairArrays(n);
    for (int i = 1; i <= n; ++i) {
        PairLastDate[i] = 20240101;
        PairLastTime[i] = 100000;
        PairLeitnerBox[i] = 1;
        PairCategories[size_t(i)] = i % 2 ? QStringLiteral("Odd") : QStringLiteral("Even");
    }
}

// Every selection seeds the generator from the clock; the tests give each one its own fixed seed
// instead, so a run is repeatable and still draws a fresh stream per selection.
quint32 nextSeed = 1;

void seedNextSelection()
{
    // nextSeed goes up by one on each call, so consecutive selections get different but repeatable
    // seeds. The unsigned multiply wraps modulo 2^32.
    SetFixedRandomSeedForTests(nextSeed++ * 2654435761u);
}

void selectNext()
{
    seedNextSelection();
    SelectNextPair();
}

// The first selection of a run, as the deck runner makes it.
void firstSelection()
{
    // FirstPick is raised only around this one call, so every later selectNext acts as a selection
    // that continues the run.
    seedNextSelection();
    FirstPick = true;
    SelectNextPair();
    FirstPick = false;
}

} // namespace

void TestSelection::init()
{
    // ResetProgramState comes first, because the values set after it would otherwise be wiped.
    ResetProgramState();
    Today = 20240107;
    kit::Clock::setForTests(QDateTime(QDate(2024, 1, 7), QTime(12, 0)));
    // Restarting the seed counter makes each test's sequence of seeds independent of the tests
    // that ran before it.
    nextSeed = 1;
    SetFixedRandomSeedForTests(20240107u);
    ReseedRandom = 1;
    DeckOpen = true;
    // The file name of this path is what the end-of-pass texts checked below quote.
    DeckPath = QStringLiteral("/home/student/decks/Capitals.qzs");
    exitCalls = 0;
    cancelClose = false;
    // Clearing the hooks first drops any lambdas that an earlier test installed and that captured
    // that test's locals.
    SelectionHooks = {};
    // The hook stands in for the close command. It always counts the call, and it closes the deck
    // only when the test has not asked for the close to be cancelled.
    SelectionHooks.ExitDeckCommand = [this] {
        ++exitCalls;
        if (!cancelClose)
            DeckOpen = false;
    };
}

void TestSelection::cleanup()
{
    SelectionHooks = {};
    // std::nullopt ends the fixed seed, so selections go back to seeding from the clock.
    SetFixedRandomSeedForTests(std::nullopt);
    kit::Clock::setForTests(QDateTime());
}

QList<int> TestSelection::walk(int picks)
{
    // The first entry comes from firstSelection, so the list holds exactly picks entries.
    QList<int> seen;
    firstSelection();
    seen << CurrentPairNo;
    for (int i = 1; i < picks; ++i) {
        selectNext();
        seen << CurrentPairNo;
    }
    return seen;
}

void TestSelection::sameSeedSameWalk()
{
    // Numerical = 0 makes the picks random, so equality of the two walks depends only on the
    // seeding.
    makeDeck(20);
    Numerical = 0;
    const QList<int> first = walk(40);
    // init is called by hand to reset every global and the seed counter before the second walk.
    init();
    makeDeck(20);
    Numerical = 0;
    QCOMPARE(walk(40), first);
    QVERIFY(first != QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

void TestSelection::weights_data()
{
    // The mode is an int column. Rows with 2 take the priority-flag branch below, and rows with 3
    // take the range branch.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("l");
    QTest::addColumn<int>("f");
    QTest::addColumn<double>("percent");
    // With m favoured pairs, l others and frequency f, the expected share is m*f / (m*f +
    // l*(100-f)) * 100. Here 10*50 / (10*50 + 90*50) gives 10%.
    QTest::newRow("10 of 100 at 50") << 2 << 10 << 90 << 50 << 10.0;
    QTest::newRow("1 of 100 at 50") << 2 << 1 << 99 << 50 << 1.0;
    // An empty other group makes the favoured share 100 whatever the frequency is, and an empty
    // favoured group makes it 0.
    QTest::newRow("no other pairs") << 2 << 5 << 0 << 50 << 100.0;
    QTest::newRow("no priority pairs") << 2 << 0 << 5 << 50 << 0.0;
    QTest::newRow("frequency 0") << 2 << 10 << 10 << 0 << 0.0;
    QTest::newRow("frequency 100") << 2 << 10 << 10 << 100 << 100.0;
    // 3*80 = 240 and 7*20 = 140, so the share is 240 / 380 of 100, written as 24000.0 / 380.0.
    QTest::newRow("3 and 7 at 80") << 2 << 3 << 7 << 80 << 24000.0 / 380.0;
    QTest::newRow("range 4 in, 6 out at 50") << 3 << 4 << 6 << 50 << 40.0;
    // 2*80 = 160 and 8*20 = 160, so the share is 160 / 320 of 100, which is 50%.
    QTest::newRow("range 2 in, 8 out at 80") << 3 << 2 << 8 << 80 << 16000.0 / 320.0;
}

void TestSelection::weights()
{
    QFETCH(int, mode);
    QFETCH(int, m);
    QFETCH(int, l);
    QFETCH(int, f);
    QFETCH(double, percent);
    // This first deck and its range setting are replaced by the second makeDeck below. What
    // BuildCandidateLists sees is the setup that follows it.
    makeDeck(m + l);
    QAMode = mode;
    Frequency = f;
    if (mode == qaPriorityList) {
        for (int i = 1; i <= m; ++i)
            PairFlags[i] = pfPriority;
    } else {
        RangeKind = rkPairRange;
        LowRange = 1;
        HighRange = m;
    }
    // A disabled pair counts in no group.
    makeDeck(m + l + 1);
    // The favoured flags are set again on the rebuilt deck. In range mode no pair gets pfPriority
    // from this loop.
    for (int i = 1; i <= m && mode == qaPriorityList; ++i)
        PairFlags[i] = pfPriority;
    // The extra pair is both disabled and favoured. The expected percentages leave it out, so a
    // disabled pair must not count as favoured.
    PairFlags[m + l + 1] = pfDisabled | pfPriority;
    if (mode == qaRange) {
        RangeKind = rkCategory;
        // In range mode the scope is the "In" category, so the first m pairs are in range and the
        // rest, including the disabled extra pair, are "Out".
        IncludedCategories = {QStringLiteral("In")};
        for (int i = 1; i <= m + l + 1; ++i)
            PairCategories[size_t(i)] = i <= m ? QStringLiteral("In") : QStringLiteral("Out");
    }
    BuildCandidateLists();
    // FavouredPercent is a double, so the check allows a 1e-9 rounding tolerance instead of exact
    // equality.
    QVERIFY(qAbs(FavouredPercent - percent) < 1e-9);
}

void TestSelection::historyWeights()
{
    makeDeck(10);
    QAMode = qaHistory;
    // Pairs 1-2 are unlearned, pairs 3-6 are short term and pairs 7-10 are long term.
    for (int i = 1; i <= 10; ++i)
        PairHistoryStatus[i] = i <= 2 ? hsUnlearned : i <= 6 ? hsShortTerm : hsLongTerm;
    BuildCandidateLists();
    // h = 2*80 + 4*10 + 4*10 = 240
    QVERIFY(qAbs(UnlearnedPercent - 160.0 * 100 / 240) < 1e-9);
    QVERIFY(qAbs(ShortTermPercent - 40.0 * 100 / 240) < 1e-9);
    QCOMPARE(UnlearnedCount, 2);
    QCOMPARE(ShortTermCount, 4);
    QCOMPARE(LongTermCount, 4);
    // No unlearned pair: h counts only the learned groups.
    for (int i = 1; i <= 2; ++i)
        PairHistoryStatus[i] = hsShortTerm;
    BuildCandidateLists();
    QCOMPARE(UnlearnedPercent, 0.0);
    QVERIFY(qAbs(ShortTermPercent - 60.0) < 1e-9);
}

void TestSelection::passWalk_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("numerical");
    QTest::addColumn<int>("reverse");
    QTest::addColumn<int>("onePass");
    // Sixteen rows cover modes 1 and 5 crossed with random or numerical order, forward or reverse,
    // and one pass or continuous.
    for (int mode : {1, 5})
        for (int numerical : {0, 1})
            for (int reverse : {0, 1})
                for (int onePass : {0, 1})
                    QTest::addRow("mode %d %s%s%s", mode, numerical ? "numerical" : "random", reverse ? " reverse" : "",
                                  onePass ? " one pass" : " continuous")
                        << mode << numerical << reverse << onePass;
}

// Three passes over 9 pairs with pairs 4 and 7 disabled: every enabled pair once per pass, in
// order when numerical, never the same pair twice in a row.
void TestSelection::passWalk()
{
    QFETCH(int, mode);
    QFETCH(int, numerical);
    QFETCH(int, reverse);
    QFETCH(int, onePass);
    makeDeck(9);
    QAMode = mode;
    Numerical = numerical;
    Reverse = reverse;
    OnePass = onePass;
    PairFlags[4] = pfDisabled;
    // The disabled pair is also favoured, which checks that the priority flag does not bring a
    // disabled pair back into these modes.
    PairFlags[7] = pfDisabled | pfPriority;
    // Leitner: distinct stamps, pair 9 asked longest ago, every pair due.
    for (int i = 1; i <= 9; ++i) {
        // Each stamp is one day earlier as the pair number rises, so pair 9 is the oldest and pair
        // 1 the newest.
        PairLastDate[i] = 20231201 + (9 - i);
        // Boxes alternate between 1 and 2. The expected order shows that, at these stamps, all of
        // them are due.
        PairLeitnerBox[i] = 1 + i % 2;
    }
    const QList<int> enabled{1, 2, 3, 5, 6, 8, 9};
    kit::DialogScript script;
    // With one pass, 21 picks cross two pass ends (after picks 7 and 14), so exactly two
    // Continuation questions are expected, and both are answered Yes.
    if (onePass)
        script.answer(QStringLiteral("Continuation"), MsgResult::Yes)
            .answer(QStringLiteral("Continuation"), MsgResult::Yes);
    const QList<int> seen = walk(21);
    QVERIFY2(script.done(), qPrintable(script.why()));
    for (int pass = 0; pass < 3; ++pass) {
        // The 21 picks split into three passes of 7, one for each enabled pair.
        QList<int> one = seen.mid(pass * 7, 7);
        QList<int> sorted = one;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, enabled);
        if (numerical && mode == 1) {
            QList<int> expected = enabled;
            if (reverse)
                std::reverse(expected.begin(), expected.end());
            QCOMPARE(one, expected);
        }
    }
    // In Leitner mode the numerical order follows the stamps and not the pair numbers. Pair 4 is
    // missing because it is disabled, and pair 7 because it is disabled and favoured.
    if (numerical && mode == 5 && !reverse)
        QCOMPARE(seen.mid(0, 7), QList<int>({9, 8, 6, 5, 3, 2, 1})); // asked longest ago first
    // The no-repeat check also spans the pass boundaries, where a new shuffled pass could
    // otherwise start with the pair that ended the last one.
    for (int i = 1; i < seen.size(); ++i)
        QVERIFY2(seen[i] != seen[i - 1], qPrintable(QStringLiteral("repeat at %1").arg(i)));
    if (onePass) {
        QCOMPARE(script.seen().size(), 2);
        const QString tail =
            QStringLiteral("That completes this run-through of Capitals.qzs. Do you want to run it again?");
        // Nothing was answered in this walk: the summary counts answers, not the pairs shown.
        QCOMPARE(script.lastText(QStringLiteral("Continuation")),
                 mode == 1 ? QStringLiteral("You Got No Questions correct and none incorrect on that pass. ") + tail
                           : tail);
    }
}

void TestSelection::rangeKinds_data()
{
    QTest::addColumn<int>("rangeKind");
    QTest::addColumn<int>("includeDisabled");
    QTest::addColumn<QList<int>>("expected");
    // The deck has 8 pairs, and pair 4 is disabled unless disabled pairs are included. Range 3..6
    // therefore leaves 3, 5 and 6.
    QTest::newRow("pair range 3..6") << int(rkPairRange) << 0 << QList<int>{3, 5, 6};
    QTest::newRow("category Even") << int(rkCategory) << 0 << QList<int>{2, 6, 8};
    // Boxes 2..3 hold only pairs 2, 3, 4 and 8, and dropping the disabled pair 4 leaves 2, 3 and
    // 8.
    QTest::newRow("Leitner boxes 2..3") << int(rkLeitnerBoxes) << 0 << QList<int>{2, 3, 8};
    QTest::newRow("entire file") << int(rkEntireFile) << 0 << QList<int>{1, 2, 3, 5, 6, 7, 8};
    // With IncludeDisabled set, the disabled pair 4 becomes a candidate again within the scope.
    QTest::newRow("pair range with disabled pairs included") << int(rkPairRange) << 1 << QList<int>{3, 4, 5, 6};
    QTest::newRow("category with disabled pairs included") << int(rkCategory) << 1 << QList<int>{2, 4, 6, 8};
}

// Mode 1, numerical: one pass visits exactly the enabled pairs in scope.
void TestSelection::rangeKinds()
{
    QFETCH(int, rangeKind);
    QFETCH(int, includeDisabled);
    QFETCH(QList<int>, expected);
    makeDeck(8);
    RangeKind = rangeKind;
    IncludeDisabled = includeDisabled;
    // All scope settings are filled in at once, and only the one that RangeKind selects should
    // decide the pairs.
    LowRange = 3;
    HighRange = 6;
    IncludedCategories = {QStringLiteral("Even")};
    LowLeitner = 2;
    HighLeitner = 3;
    PairFlags[4] = pfDisabled;
    for (int i : {2, 3, 4, 8})
        PairLeitnerBox[i] = 2;
    // Two passes' worth of picks are taken, so the second half also shows that the next pass
    // repeats the same order.
    const QList<int> seen = walk(int(expected.size()) * 2);
    QCOMPARE(seen.mid(0, expected.size()), expected);
    QCOMPARE(seen.mid(expected.size()), expected);
}

// The category answers are kept between walks: a category changed in place or replaced, and a
// changed list of included categories, must still count at the next walk. Exact, case-sensitive.
void TestSelection::categoryScopeFollowsChanges()
{
    makeDeck(8);
    for (int i = 1; i <= 8; ++i)
        PairCategories[size_t(i)] = QString::fromLatin1(i % 2 ? "Odd" : "Even"); // strings of their own
    QAMode = qaRange;
    RangeKind = rkCategory;
    IncludedCategories = {QStringLiteral("Even")};
    const auto inRange = [] {
        BuildCandidateLists();
        QList<int> pairs;
        // Candidate lists are 1-based, with InRangeCount entries.
        for (int k = 1; k <= InRangeCount; ++k)
            pairs << InRangeCandidates[k];
        return pairs;
    };
    QCOMPARE(inRange(), (QList<int>{2, 4, 6, 8}));
    // A second build with nothing changed must give the same answer as the first.
    QCOMPARE(inRange(), (QList<int>{2, 4, 6, 8}));

    // Pair 2 leaves "Even" by an in-place edit, pair 3 joins by replacement, and pair 5's
    // lowercase "even" does not match. The result is therefore 3, 4, 6 and 8.
    PairCategories[2][0] = QLatin1Char('O'); // "Oven", changed in place
    PairCategories[3] = QString::fromLatin1("Even");
    PairCategories[5] = QString::fromLatin1("even");
    QCOMPARE(inRange(), (QList<int>{3, 4, 6, 8}));

    IncludedCategories = {QStringLiteral("Odd"), QStringLiteral("Oven")};
    // Pairs 1 and 7 are still "Odd" and pair 2 is now "Oven". Pairs 3 and 5 were moved out of
    // "Odd", so the result is 1, 2 and 7.
    QCOMPARE(inRange(), (QList<int>{1, 2, 7}));
}

void TestSelection::groupModesWalk_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("numerical");
    QTest::addColumn<int>("reverse");
    QTest::addColumn<int>("onePass");
    for (int mode : {2, 3, 4})
        for (int numerical : {0, 1})
            for (int reverse : {0, 1})
                for (int onePass : {0, 1})
                    QTest::addRow("mode %d %s%s%s", mode, numerical ? "numerical" : "random", reverse ? " reverse" : "",
                                  onePass ? " one pass" : " continuous")
                        << mode << numerical << reverse << onePass;
}

// Modes 2-4 over 12 pairs in three groups: every pick is enabled and in its mode's scope, no pair
// comes twice in a row, every enabled pair comes within a few passes, and within a group the
// numerical order holds.
void TestSelection::groupModesWalk()
{
    QFETCH(int, mode);
    QFETCH(int, numerical);
    QFETCH(int, reverse);
    QFETCH(int, onePass);
    makeDeck(12);
    QAMode = mode;
    Numerical = numerical;
    Reverse = reverse;
    OnePass = onePass;
    Frequency = 60;
    // Only range mode uses the range 1..5. The other modes use the entire file, so their groups
    // come from flags or history alone.
    RangeKind = mode == qaRange ? rkPairRange : rkEntireFile;
    LowRange = 1;
    HighRange = 5;
    for (int i = 1; i <= 12; ++i) {
        // Every third pair is favoured, and the history status cycles 0, 1, 2 by pair number,
        // giving three history groups.
        PairFlags[i] = i % 3 == 0 ? pfPriority : 0;
        PairHistoryStatus[i] = i % 3;
    }
    // With pairs 5 and 9 disabled, 10 pairs are enabled. visited.size() is compared with that
    // count below.
    PairFlags[5] = pfDisabled;
    PairFlags[9] = pfDisabled | pfPriority;
    int answered = 0;
    // A handler is used instead of a script, because the number of Continuation questions in 120
    // picks is not fixed. Any other dialog is cancelled and logged as a warning.
    kit::Dialogs::Handler previous = kit::Dialogs::setHandler([&answered](const kit::DialogRequest& r, QDialog*) {
        kit::DialogAnswer a;
        a.result = r.caption == QLatin1String("Continuation") ? MsgResult::Yes : MsgResult::Cancel;
        if (r.caption == QLatin1String("Continuation"))
            ++answered;
        else
            qWarning("unexpected dialog %s", qPrintable(r.caption));
        return a;
    });
    const QList<int> seen = walk(120);
    // The previous handler is put back before any QVERIFY can return early.
    kit::Dialogs::setHandler(previous);
    QSet<int> visited;
    for (int i = 0; i < seen.size(); ++i) {
        const int p = seen[i];
        QVERIFY(p >= 1 && p <= 12);
        QVERIFY2(p != 5 && p != 9, "a disabled pair was asked");
        if (i > 0)
            QVERIFY2(p != seen[i - 1], qPrintable(QStringLiteral("repeat at %1").arg(i)));
        visited.insert(p);
    }
    QCOMPARE(visited.size(), 10);
    // One-pass runs must reach at least one pass end within 120 picks. Continuous runs must never
    // ask.
    if (onePass)
        QVERIFY(answered > 0);
    else
        QCOMPARE(answered, 0);
    if (numerical) {
        // Within one group each pair is followed by the next one in the direction of travel, or the
        // group starts again from its first pair.
        auto groupOf = [mode](int p) {
            if (mode == 2)
                return (PairFlags[p] & pfPriority) ? 0 : 1;
            if (mode == 3)
                return p <= 5 ? 0 : 1;
            return PairHistoryStatus[p];
        };
        QHash<int, QList<int>> members;
        for (int p = 1; p <= 12; ++p)
            if (p != 5 && p != 9)
                members[groupOf(p)] << p;
        for (QList<int>& list : members)
            if (reverse)
                std::reverse(list.begin(), list.end());
        QHash<int, int> last;
        for (int i = 0; i < seen.size(); ++i) {
            const int p = seen[i];
            const int g = groupOf(p);
            const QList<int>& list = members[g];
            if (last.contains(g)) {
                const qsizetype at = list.indexOf(last[g]);
                // The successor wraps around, so after a group's last member its first member is
                // also accepted as a restart.
                const int next = list[(at + 1) % list.size()];
                QVERIFY2(p == next || p == list.first(), qPrintable(QStringLiteral("out of order at %1").arg(i)));
            }
            last[g] = p;
        }
    }
}

// Mode 2 numerical with frequency 100: only the priority pairs, in order; when they are used up the
// group rolls over and the next selection starts a new pass.
void TestSelection::favouredGroupOnlyRollsOverIntoNewPass()
{
    makeDeck(8);
    QAMode = qaPriorityList;
    Frequency = 100;
    for (int p : {2, 5, 7})
        PairFlags[p] = pfPriority;
    // At frequency 100, only the favoured pairs 2, 5 and 7 are picked, in numerical order, and the
    // group starts over after pair 7.
    QCOMPARE(walk(7), QList<int>({2, 5, 7, 2, 5, 7, 2}));
    Frequency = 0;
    // Raising ModeChanged makes the next selection take up the new frequency. The selection clears
    // the flag, as the check below shows.
    ModeChanged = 1;
    selectNext();
    // At frequency 0, only the other group is picked, starting from its lowest pair.
    QCOMPARE(CurrentPairNo, 1);
    QCOMPARE(ModeChanged, 0);
    for (int expected : {3, 4, 6, 8, 1}) {
        selectNext();
        QCOMPARE(CurrentPairNo, expected);
    }
    // Mode 4 numerical with everything unlearned: one group, its pairs in order, pass after pass;
    // the new pass passes over pair 1, asked just before, and takes it next.
    QAMode = qaHistory;
    ModeChanged = 1;
    QList<int> seen;
    for (int i = 0; i < 10; ++i) {
        selectNext();
        seen << CurrentPairNo;
    }
    QCOMPARE(seen, QList<int>({2, 1, 3, 4, 5, 6, 7, 8, 1, 2}));
    // Many passes have been crossed, yet PassComplete is false after a selection.
    QCOMPARE(PassComplete, false);
}

void TestSelection::scriptedRollRollsOver_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("roll");
    QTest::addColumn<bool>("othersRolledOver");
    QTest::addColumn<int>("onePass");
    QTest::newRow("priority group used up, reopened") << 2 << 10 << false << 0;
    QTest::newRow("priority group used up after the other: new pass") << 2 << 10 << true << 0;
    QTest::newRow("other group used up, reopened") << 2 << 90 << false << 0;
    QTest::newRow("in-range group used up after the other: one pass asks") << 3 << 10 << true << 1;
    QTest::newRow("unlearned used up, reopened") << 4 << 5 << false << 0;
    QTest::newRow("unlearned used up after both others: new pass") << 4 << 5 << true << 0;
    QTest::newRow("long term used up, reopened") << 4 << 99 << false << 1;
}

// A selection that continues a pass reuses the previous roll after a one-candidate reopen, which
// lets a test choose the group: the chosen group has no candidate left, so it rolls over; when the
// other groups rolled over already, the pass is complete and a new one starts.
void TestSelection::scriptedRollRollsOver()
{
    QFETCH(int, mode);
    QFETCH(int, roll);
    QFETCH(bool, othersRolledOver);
    QFETCH(int, onePass);
    makeDeck(9);
    QAMode = mode;
    OnePass = onePass;
    Frequency = 50;
    RangeKind = mode == qaRange ? rkPairRange : rkEntireFile;
    LowRange = 1;
    HighRange = 3;
    // Group of the roll: pairs 1-3 (priority / in range / unlearned) or the rest.
    const bool firstGroup = roll < 50;
    for (int i = 1; i <= 9; ++i) {
        PairFlags[i] = i <= 3 ? pfPriority : 0;
        PairHistoryStatus[i] = i <= 3 ? hsUnlearned : i <= 6 ? hsShortTerm : hsLongTerm;
    }
    // In mode 4 the rest of the deck is two groups (4-6 short term, 7-9 long term), so a used-up
    // second group there means only pairs 7-9.
    const QList<int> usedUp = mode == qaHistory ? (firstGroup ? QList<int>{1, 2, 3} : QList<int>{7, 8, 9})
                                                : (firstGroup ? QList<int>{1, 2, 3} : QList<int>{4, 5, 6, 7, 8, 9});
    for (int p : usedUp)
        PairPassState[p] = psAsked;
    // Setting both numbers to the last used-up pair makes the state look as if that pair was just
    // asked.
    CurrentPairNo = PreviousPairNo = usedUp.last();
    // When the other groups rolled over already, the pass-end test starts a new pass before any roll.
    SingleCandidateReopened = !othersRolledOver;
    SelectionRoll = roll;
    int* flags[3] = {nullptr, nullptr, nullptr};
    // Comma expressions fill both slots in one statement. With the swap below, flags[1] always
    // points at the rolled group's rollover flag.
    if (mode == qaPriorityList)
        flags[0] = &OtherRollover, flags[1] = &PriorityRollover;
    else if (mode == qaRange)
        flags[0] = &OutOfRangeRollover, flags[1] = &InRangeRollover;
    if (!firstGroup)
        std::swap(flags[0], flags[1]);
    // Mode 4 has three groups, so all three slots are filled. The ordering of the three
    // frequencies below decides which group each roll lands in.
    if (mode == qaHistory) {
        flags[0] = firstGroup ? &STLearnedRollover : &UnlearnedRollover;
        flags[1] = firstGroup ? &UnlearnedRollover : &LTLearnedRollover;
        flags[2] = firstGroup ? &LTLearnedRollover : &STLearnedRollover;
        UnFrequency = 40;
        ShortFrequency = 30;
        LongFrequency = 30;
    }
    // flags[1]: the rolled group's own flag; flags[0] and flags[2]: the others.
    if (othersRolledOver) {
        *flags[0] = 1;
        if (flags[2])
            *flags[2] = 1;
    }
    kit::DialogScript script;
    // A Continuation question is expected only when the pass completes under one pass. Otherwise
    // the script expects no dialog at all.
    if (othersRolledOver && onePass)
        script.answer(QStringLiteral("Continuation"), MsgResult::Yes);
    selectNext();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(CurrentPairNo >= 1 && CurrentPairNo <= 9);
    if (othersRolledOver) {
        // A new pass: every flag cleared and only the chosen pair asked.
        QCOMPARE(*flags[0], 0);
        QCOMPARE(*flags[1], 0);
        QCOMPARE(PassComplete, false);
        int asked = 0;
        for (int i = 1; i <= 9; ++i)
            asked += PairPassState[i] != psNotAsked;
        // After a new pass starts, exactly one pair, the one just chosen, has left psNotAsked.
        QCOMPARE(asked, 1);
    } else {
        // The rolled group has no candidate left, so its rollover flag must be raised.
        QCOMPARE(*flags[1], 1);
        // The reopened group's pairs are candidates again (except a pair just chosen).
        int open = 0;
        for (int p : usedUp)
            open += PairPassState[p] == psNotAsked;
        // A reopened pair may be the one just chosen, so one fewer than the whole group may still
        // be open.
        QVERIFY(open >= usedUp.size() - 1);
    }
}

void TestSelection::leitnerOrderWithTies()
{
    makeDeck(5);
    QAMode = qaLeitner;
    // Row 0 is a filler, so the stamps can be indexed by pair number. Pairs 2 and 3 have the same
    // stamp.
    const int stamps[6][2] = {
        {0, 0}, {20240105, 100000}, {20240101, 120000}, {20240101, 120000}, {20240101, 90000}, {20240107, 110000}};
    for (int i = 1; i <= 5; ++i) {
        PairLastDate[i] = stamps[i][0];
        PairLastTime[i] = stamps[i][1];
    }
    PairLeitnerBox[5] = 2; // not due: asked an hour ago
    // Pair 4 has the earliest time on the earliest day, and pairs 2 and 3 tie and come in pair
    // order. Pair 1 is on a later day, and pair 5 is never due. The second pass repeats the same
    // order.
    QCOMPARE(walk(8), QList<int>({4, 2, 3, 1, 4, 2, 3, 1}));
    // An entry is {pair, date, time}. Equal stamps are ordered by pair number, so ties are broken
    // deterministically.
    QVERIFY(ComparePoolEntries({2, 20240101, 120000}, {3, 20240101, 120000}) < 0);
    QVERIFY(ComparePoolEntries({3, 20240101, 120000}, {2, 20240101, 120000}) > 0);
    // The date is compared before the time, so an earlier day wins even with a later time, and
    // even with a higher pair number.
    QVERIFY(ComparePoolEntries({9, 20231231, 235959}, {1, 20240101, 0}) < 0);
    QCOMPARE(ComparePoolEntries({4, 20240101, 1}, {4, 20240101, 1}), 0);
}

// The Leitner order is kept between selections; answers re-stamp pairs, and a new deck may change
// every stamp: the candidate list must always equal a fresh sort.
void TestSelection::leitnerOrderFollowsNewStamps()
{
    makeDeck(100);
    QAMode = qaLeitner;
    // Asking before due makes every pair eligible whatever its box, so all 100 pairs are
    // candidates.
    LeitnerAskBeforeDue = 1;
    for (int i = 1; i <= 100; ++i) {
        PairLastDate[i] = 20240101 + i % 5;
        PairLastTime[i] = (i * 37) % 100 * 100;
    }
    const auto expectedOrder = [] {
        // The fresh sort is the expected list. It holds every pair still not asked, sorted with
        // ComparePoolEntries.
        QList<int> pairs;
        for (int i = 1; i <= PairCount; ++i)
            if (PairPassState[i] == psNotAsked)
                pairs << i;
        std::sort(pairs.begin(), pairs.end(), [](int a, int b) {
            return ComparePoolEntries({a, PairLastDate[a], PairLastTime[a]}, {b, PairLastDate[b], PairLastTime[b]}) < 0;
        });
        return pairs;
    };
    const auto candidates = [] {
        QList<int> pairs;
        for (int k = 1; k <= AllCandidateCount; ++k)
            pairs << AllCandidates[k];
        return pairs;
    };
    firstSelection();
    QCOMPARE(candidates(), expectedOrder());
    // Three answers re-stamp three pairs.
    for (int k = 1; k <= 3; ++k) {
        // The first three candidates are taken after the first selection, and each gets a new
        // stamp in the current day, a distinct second apart.
        const int pair = AllCandidates[k];
        PairLastDate[pair] = 20240107;
        PairLastTime[pair] = 110000 + k;
    }
    selectNext();
    QCOMPARE(candidates(), expectedOrder());
    // Every stamp changes (another deck of the same size).
    for (int i = 1; i <= 100; ++i) {
        // The date is smallest where (100 - i) is a multiple of 17, that is at i = 100, 83, 66,
        // 49, 32 and 15. Since the time equals i, pair 15 is the earliest.
        PairLastDate[i] = 20231201 + (100 - i) % 17;
        PairLastTime[i] = i;
    }
    // ModeChanged is raised here as it would be after loading another deck, and the candidate
    // order must still follow the new stamps.
    ModeChanged = 1;
    selectNext();
    QCOMPARE(CurrentPairNo, 15); // 20231201 (pairs 15, 32, ... 100), the earliest time
    QCOMPARE(candidates(), expectedOrder());
}

void TestSelection::leitnerDeadEndYesYes()
{
    makeDeck(4);
    QAMode = qaLeitner;
    RangeKind = rkLeitnerBoxes;
    LowLeitner = 1;
    HighLeitner = 1;
    // All pairs are in box 3, outside the 1..1 scope, and are stamped in the current day. No pair
    // can be selected until the settings change.
    for (int i = 1; i <= 4; ++i) {
        PairLeitnerBox[i] = 3;
        PairLastDate[i] = 20240107;
        PairLastTime[i] = 110000 - i;
    }
    int menusDisabled = 0, menusRestored = 0, optionsEnabled = 0;
    SelectionHooks.DisableMainMenus = [&] { ++menusDisabled; };
    SelectionHooks.RestoreMainMenus = [&] { ++menusRestored; };
    SelectionHooks.EnableOptionsMenu = [&] { ++optionsEnabled; };
    kit::DialogScript script;
    // Two Yes answers are needed. In the end the code has both turned on asking before due and
    // widened the scope to the entire file, as the checks below show.
    script.answer(QStringLiteral("Leitner Pair Status"), MsgResult::Yes)
        .answer(QStringLiteral("Leitner Pair Status"), MsgResult::Yes);
    firstSelection();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The message contains a blank line, made from two line breaks in a row.
    QVERIFY(script.lastText(QStringLiteral("Leitner Pair Status")).contains(LineBreak + LineBreak));
    QCOMPARE(LeitnerAskBeforeDue, 1);
    QCOMPARE(RangeKind, int(rkEntireFile));
    // With stamps 110000 - i, pair 4 has the smallest time.
    QCOMPARE(CurrentPairNo, 4); // the oldest stamp
    // The menus are disabled and restored once around each of the two questions.
    QCOMPARE(menusDisabled, 2);
    QCOMPARE(menusRestored, 2);
    QCOMPARE(optionsEnabled, 2);
    QVERIFY(DeckOpen);
}

void TestSelection::leitnerDeadEndNoClosesDeck()
{
    makeDeck(3);
    QAMode = qaLeitner;
    for (int i = 1; i <= 3; ++i) {
        // Box 2 pairs stamped in the current day are not due, and with the default scope nothing
        // can be asked.
        PairLeitnerBox[i] = 2;
        PairLastDate[i] = 20240107;
    }
    CurrentPairNo = 2;
    kit::DialogScript script;
    script.answer(QStringLiteral("Leitner Pair Status"), MsgResult::No);
    firstSelection();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(exitCalls, 1);
    QVERIFY(!DeckOpen);
    // After the deck closes, no pair is current.
    QCOMPARE(CurrentPairNo, 0);
}

void TestSelection::leitnerDeadEndNoCancelledKeepsDeck()
{
    makeDeck(3);
    QAMode = qaLeitner;
    for (int i = 1; i <= 3; ++i) {
        PairLeitnerBox[i] = 2;
        PairLastDate[i] = 20240107;
    }
    CurrentPairNo = 2;
    PreviousPairNo = 2;
    cancelClose = true;
    kit::DialogScript script;
    script.answer(QStringLiteral("Leitner Pair Status"), MsgResult::No);
    firstSelection();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(exitCalls, 1);
    QVERIFY(DeckOpen);
    // The close was cancelled, so the current pair keeps a valid number, and the No answer did not
    // turn on asking before due.
    QCOMPARE(CurrentPairNo, 2); // still a pair the question window can show
    QCOMPARE(LeitnerAskBeforeDue, 0);
}

void TestSelection::leitnerEveryPairDisabledAsksNoMore()
{
    makeDeck(3);
    QAMode = qaLeitner;
    RangeKind = rkLeitnerBoxes;
    // Every pair is disabled, so no answer that only widens the scope or the due rule can give a
    // candidate. The final Ok acknowledges the message about disabled pairs.
    for (int i = 1; i <= 3; ++i)
        PairFlags[i] = pfDisabled;
    kit::DialogScript script;
    script.answer(QStringLiteral("Leitner Pair Status"), MsgResult::Yes)
        .answer(QStringLiteral("Leitner Pair Status"), MsgResult::Yes)
        .answer(QStringLiteral("Leitner Pair Status"), MsgResult::Ok);
    firstSelection();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(QStringLiteral("Leitner Pair Status")).contains(QStringLiteral("disabled")));
    QVERIFY(DeckOpen);
    QCOMPARE(exitCalls, 0);
    // Even with no enabled pair, the current pair stays a valid number within the deck.
    QVERIFY(CurrentPairNo >= 1 && CurrentPairNo <= 3);
    // A later selection tells the user again, but never asks in a loop.
    kit::DialogScript again;
    // The later selection gets a single Ok message. A further question would fail the script.
    again.answer(QStringLiteral("Leitner Pair Status"), MsgResult::Ok);
    selectNext();
    QVERIFY2(again.done(), qPrintable(again.why()));
}

void TestSelection::passSummary_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("missed");
    // The column is the number of asked pairs, counted from the end, that are left in psAsked
    // instead of being marked right or wrong.
    QTest::addColumn<int>("unanswered"); // of the asked pairs, the last ones were shown, not answered
    QTest::addColumn<int>("passAskedCount");
    QTest::addColumn<QString>("summary");
    QTest::newRow("7 right 3 wrong") << 10 << 3 << 0 << 10
                                     << QStringLiteral("You Got 7 Questions correct and 3 incorrect on that pass. ");
    // PassAskedCount is raised to 16, but the summary still counts 10 pairs by their states.
    QTest::newRow("re-asked pairs do not count twice")
        << 10 << 3 << 0 << 16 << QStringLiteral("You Got 7 Questions correct and 3 incorrect on that pass. ");
    // A count of one uses the singular "Question".
    QTest::newRow("one right") << 3 << 2 << 0 << 3
                               << QStringLiteral("You Got 1 Question correct and 2 incorrect on that pass. ");
    QTest::newRow("none right") << 4 << 4 << 0 << 4
                                << QStringLiteral("You Got No Questions correct and 4 incorrect on that pass. ");
    QTest::newRow("none wrong") << 5 << 0 << 0 << 5
                                << QStringLiteral("You Got 5 Questions correct and none incorrect on that pass. ");
    QTest::newRow("pairs shown and not answered are not counted")
        << 10 << 3 << 2 << 10 << QStringLiteral("You Got 5 Questions correct and 3 incorrect on that pass. ");
}

void TestSelection::passSummary()
{
    QFETCH(int, asked);
    QFETCH(int, missed);
    QFETCH(int, unanswered);
    QFETCH(int, passAskedCount);
    QFETCH(QString, summary);
    makeDeck(12);
    for (int i = 1; i <= asked; ++i)
        PairPassState[i] = i <= missed ? psMissed : i > asked - unanswered ? psAsked : psRight;
    PassAskedCount = passAskedCount;
    // gotMissed is an out parameter. It starts at -1 so that the check proves it was written.
    int gotMissed = -1;
    QCOMPARE(PassSummaryText(gotMissed),
             summary + QStringLiteral("That completes this run-through of Capitals.qzs. Do you want to run it again?"));
    QCOMPARE(gotMissed, missed);
    // In Leitner mode the summary leaves out the right-or-wrong sentence, even though the pass
    // states are unchanged.
    QAMode = qaLeitner;
    QCOMPARE(PassSummaryText(gotMissed),
             QStringLiteral("That completes this run-through of Capitals.qzs. Do you want to run it again?"));
}

// Ten pairs, three missed: Yes, then Yes to the missed-only question gives a pass of exactly the
// three missed pairs, whose own summary counts only them; No then closes the deck.
void TestSelection::endOfPassWithMissedOnlyPass()
{
    makeDeck(10);
    Numerical = 0;
    OnePass = 1;
    QList<int> firstPass;
    firstSelection();
    firstPass << CurrentPairNo;
    for (int i = 1; i < 10; ++i) {
        selectNext();
        firstPass << CurrentPairNo;
    }
    QList<int> sorted = firstPass;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (int p = 1; p <= 10; ++p)
        PairPassState[p] = p == 2 || p == 5 || p == 9 ? psMissed : psRight; // the answer window's marks

    kit::DialogScript script;
    // The first Yes asks for another pass, and the second Yes takes up the offer to ask only the
    // missed pairs.
    script.answer(QStringLiteral("Continuation"), MsgResult::Yes)
        .answer(QStringLiteral("Only Include Missed Pairs?"), MsgResult::Yes);
    selectNext();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.seen().first().text,
             QStringLiteral("You Got 7 Questions correct and 3 incorrect on that pass. That completes this run-through "
                            "of Capitals.qzs. Do you want to run it again?"));
    // The selection that showed the dialogs already chose the first pair of the missed-only pass.
    QList<int> missedPass{CurrentPairNo};
    selectNext();
    missedPass << CurrentPairNo;
    selectNext();
    missedPass << CurrentPairNo;
    std::sort(missedPass.begin(), missedPass.end());
    QCOMPARE(missedPass, QList<int>({2, 5, 9}));
    // These marks make the missed-only pass end with 2 right and 1 wrong, and its summary counts
    // only those three pairs.
    PairPassState[2] = PairPassState[9] = psRight;
    PairPassState[5] = psMissed;

    kit::DialogScript close;
    close.answer(QStringLiteral("Continuation"), MsgResult::No);
    selectNext();
    QVERIFY2(close.done(), qPrintable(close.why()));
    QVERIFY(close.seen().first().text.startsWith(
        QStringLiteral("You Got 2 Questions correct and 1 incorrect on that pass. ")));
    QCOMPARE(exitCalls, 1);
    QVERIFY(!DeckOpen);
}

// The user declines another pass but cancels the close at the unsaved-edits question: the deck stays
// open with a valid pair, nothing is lost, and the next selection asks again.
void TestSelection::endOfPassCloseCancelled()
{
    makeDeck(3);
    OnePass = 1;
    // The return value is not used. The walk only brings the one-pass run to its last pair.
    walk(3);
    const int last = CurrentPairNo;
    QCOMPARE(last, 3);
    // The pass states are saved so the test can show that the declined, cancelled close leaves
    // them untouched.
    const QList<int> states{PairPassState[1], PairPassState[2], PairPassState[3]};
    cancelClose = true;
    {
        kit::DialogScript script;
        script.answer(QStringLiteral("Continuation"), MsgResult::No);
        selectNext();
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    QCOMPARE(exitCalls, 1);
    QVERIFY(DeckOpen);
    QCOMPARE(CurrentPairNo, last);
    QCOMPARE(QList<int>({PairPassState[1], PairPassState[2], PairPassState[3]}), states);
    cancelClose = false;
    kit::DialogScript script;
    script.answer(QStringLiteral("Continuation"), MsgResult::Yes);
    selectNext();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Yes starts a new pass, and it begins at pair 1.
    QCOMPARE(CurrentPairNo, 1);
    QVERIFY(DeckOpen);
}

void TestSelection::fixRangeProblem_data()
{
    QTest::addColumn<int>("answer");
    // A value of 0 in this column stands for "the current pair stays", and the check maps it to
    // pair 1.
    QTest::addColumn<int>("expectedPair"); // 0: the current pair stays
    QTest::addColumn<int>("expectedRangeKind");
    // Yes also brings up a "Priority List" message, so the script expects it as well.
    QTest::newRow("Yes re-enables") << int(MsgResult::Yes) << 3 << int(rkPairRange);
    QTest::newRow("No uses the entire file") << int(MsgResult::No) << 2 << int(rkEntireFile);
    QTest::newRow("Cancel changes nothing") << int(MsgResult::Cancel) << 0 << int(rkPairRange);
}

// Every pair of the range is disabled: each selection warns; the third offers the repair.
void TestSelection::fixRangeProblem()
{
    QFETCH(int, answer);
    QFETCH(int, expectedPair);
    makeDeck(6);
    RangeKind = rkPairRange;
    LowRange = 3;
    HighRange = 5;
    for (int i = 3; i <= 5; ++i)
        PairFlags[i] = pfDisabled;
    // Pair 1 is outside the range, so a pick of 1 shows that the current pair was kept.
    CurrentPairNo = 1;
    PreviousPairNo = 1;
    {
        kit::DialogScript script;
        // The answers carry no result. Each selection shows one warning, and the streak counter
        // counts them.
        script.answer(QStringLiteral("Last Pair in Range")).answer(QStringLiteral("Last Pair in Range"));
        firstSelection();
        selectNext();
        QVERIFY2(script.done(), qPrintable(script.why()));
        QCOMPARE(LastPairInRangeStreak, 2);
    }
    kit::DialogScript script;
    script.answer(QStringLiteral("Last Pair in Range")).answer(QStringLiteral("Fix Range Problem?"), MsgResult(answer));
    if (MsgResult(answer) == MsgResult::Yes)
        script.answer(QStringLiteral("Priority List"));
    selectNext();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Cancel keeps pair 1, and No widens the scope to the entire file and picks pair 2 instead of
    // repeating pair 1.
    QCOMPARE(CurrentPairNo, expectedPair ? expectedPair : 1);
    QTEST(RangeKind, "expectedRangeKind");
    // The streak is reset after the repair question, whatever the answer was.
    QCOMPARE(LastPairInRangeStreak, 0);
    QVERIFY(DeckOpen);
}

// All history frequencies 0: one warning per open deck, and the picks spread over the groups
// instead of pair 1 over and over.
void TestSelection::zeroFrequencyWarnsOnceAndSpreads()
{
    makeDeck(9);
    QAMode = qaHistory;
    Numerical = 0;
    // With all three frequencies at 0, the weights give no usable split, which triggers the
    // warning.
    UnFrequency = ShortFrequency = LongFrequency = 0;
    for (int i = 1; i <= 9; ++i)
        PairHistoryStatus[i] = i % 3;
    QList<int> seen;
    {
        kit::DialogScript script;
        script.answer(QStringLiteral("Frequency Settings Problem"));
        // Across 45 selections the warning must appear exactly once, since the script holds a
        // single answer.
        seen = walk(45);
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    QSet<int> groups;
    QSet<int> pairs;
    for (int p : seen) {
        groups.insert(PairHistoryStatus[p]);
        pairs.insert(p);
    }
    QCOMPARE(groups.size(), 3);
    QCOMPARE(pairs.size(), 9);
    // The fallback weighs the three groups equally, so each has a third of the share.
    QVERIFY(qAbs(UnlearnedPercent - 100.0 / 3) < 1e-9);
    // Resetting the warning flag stands in for opening a deck again, so exactly one more warning
    // is expected over the next two selections.
    ResetZeroFrequencyWarning();
    kit::DialogScript script;
    script.answer(QStringLiteral("Frequency Settings Problem"));
    selectNext();
    selectNext();
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestSelection::singlePairIsAskedEveryTime()
{
    makeDeck(1);
    Numerical = 0;
    // With a single enabled pair, the rule against repeating the previous pair gives way, and the
    // same pair is chosen on every selection.
    QCOMPARE(walk(4), QList<int>({1, 1, 1, 1}));
}

QM_TEST_MAIN(TestSelection)
#include "tst_Selection.moc"
