// Next-pair choice on a deck of 5000 pairs (the largest deck) in each Q&A mode, beside a baseline
// that walks the per-pair arrays once. Each iteration is one complete SelectNextPair.

#include "core/DeckStore.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/base/Clock.h"
#include "study/Selection.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace qm;

namespace {

constexpr int DeckSize = 5000;

void makeDeck(int mode)
{
    ResetProgramState();
    Today = 20240615;
    kit::Clock::setForTests(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
    DeckOpen = true;
    PairCount = DeckSize;
    AllocatePairArrays(DeckSize);
    QAMode = mode;
    Numerical = 0;
    // Each value follows from the pair number alone; for example, pair 17 gives 17 mod 30 = 17,
    // which is not under 15, so it gets the June stamp 20240601 + 17 mod 14 = 20240604.
    for (int i = 1; i <= DeckSize; ++i) {
        // Mixed stamps over the last 60 days; every fifth pair disabled.
        PairLastDate[i] = i % 30 < 15 ? 20240501 + i % 30 : 20240601 + i % 14;
        PairLastTime[i] = (i * 7919) % 235959;
        PairLeitnerBox[i] = 1 + i % 5;
        PairHistoryStatus[i] = i % 3;
        // Pairs 10, 20, 30 and so on are priority, and pairs 1, 6, 11 and so on are disabled; i
        // mod 10 = 0 forces i mod 5 = 0, so no pair is both.
        PairFlags[i] = (i % 10 == 0 ? pfPriority : 0) | (i % 5 == 1 ? pfDisabled : 0);
        PairCategories[size_t(i)] = QStringLiteral("Cat%1").arg(i % 7);
    }
    // The deck's first pick is made here, outside any timing, so every timed SelectNextPair is a
    // later pick in the same state.
    ReseedRandom = 1;
    FirstPick = true;
    SelectNextPair();
    FirstPick = false;
}

// Times one SelectNextPair per iteration on whatever deck and mode makeDeck and the case set up;
// the counter keeps the last pair picked.
void runSelection(benchmark::State& state)
{
    for (auto _ : state) {
        SelectNextPair();
        benchmark::DoNotOptimize(CurrentPairNo);
    }
    state.counters["pair"] = CurrentPairNo;
}

} // namespace

static void BM_BaselineWalkArrays(benchmark::State& state)
{
    // Sums five per-pair arrays over the same deck, the least any pass over all pairs costs.
    makeDeck(qaEqual);
    for (auto _ : state) {
        long long sum = 0;
        for (int i = 1; i <= DeckSize; ++i)
            sum += PairFlags[i] + PairHistoryStatus[i] + PairPassState[i] + PairLeitnerBox[i] + PairLastDate[i];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineWalkArrays);

static void BM_SelectEqualRandom(benchmark::State& state)
{
    makeDeck(qaEqual);
    runSelection(state);
}
BENCHMARK(BM_SelectEqualRandom);

static void BM_SelectPriorityList(benchmark::State& state)
{
    makeDeck(qaPriorityList);
    runSelection(state);
}
BENCHMARK(BM_SelectPriorityList);

static void BM_SelectPairRange(benchmark::State& state)
{
    makeDeck(qaRange);
    // The range is set after makeDeck's first pick, and ModeChanged flags it before the first
    // timed pick.
    RangeKind = rkPairRange;
    LowRange = 1000;
    HighRange = 2000;
    ModeChanged = 1;
    runSelection(state);
}
BENCHMARK(BM_SelectPairRange);

static void BM_SelectCategoryRange(benchmark::State& state)
{
    makeDeck(qaRange);
    RangeKind = rkCategory;
    // Categories come from i mod 7, so these two hold 715 + 714 = 1429 of the 5000 pairs, disabled
    // ones included.
    IncludedCategories = {QStringLiteral("Cat2"), QStringLiteral("Cat5")};
    ModeChanged = 1;
    runSelection(state);
}
BENCHMARK(BM_SelectCategoryRange);

static void BM_SelectHistory(benchmark::State& state)
{
    makeDeck(qaHistory);
    runSelection(state);
}
BENCHMARK(BM_SelectHistory);

static void BM_SelectLeitner(benchmark::State& state)
{
    makeDeck(qaLeitner);
    Numerical = 1;
    runSelection(state);
}
BENCHMARK(BM_SelectLeitner);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
