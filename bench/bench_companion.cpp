// The companion file of a deck of 5000 pairs (the largest plain-text deck): reading its progress
// block into the per-pair arrays, reading its options, and composing and writing the whole file,
// each beside a baseline that reads the same bytes and splits them into lines.

#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/PairStats.h"
#include "kit/base/Clock.h"
#include "kit/base/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qm;

namespace {

constexpr int DeckSize = 5000;

/// A companion file with every option and one progress line per pair; the arrays allocated.
QString makeCompanion(const QTemporaryDir& dir)
{
    ResetProgramState();
    kit::Clock::setForTests(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
    SetFixedRandomSeedForTests(7);
    Today = LastDayUsed = 20240615;
    ProgramSettingsPath = dir.filePath(QStringLiteral("QUIZMARK.INI"));
    DeckSettingsPath = StatsFilePath = dir.filePath(QStringLiteral("deck.qzd"));
    PairCount = DeckSize;
    AllocatePairArrays(DeckSize);
    for (int i = 1; i <= DeckSize; ++i) {
        PairLastDate[i] = 20240501 + i % 30;
        PairLastTime[i] = 100000 + i % 5000;
        PairEditDate[i] = 20240101;
        PairEditTime[i] = 90000;
        PairLeitnerBox[i] = 1 + i % 5;
        PairCorrectTotal[i] = i % 300;
        PairID[i] = 10000000 + i;
        PairPassState[i] = i % 3;
    }
    kit::IniFile ini = NewCompanionFile(false);
    ReplacePairStatsBlock(ini);
    ini.save();
    return DeckSettingsPath;
}

} // namespace

static void BM_BaselineReadAndSplit(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = makeCompanion(dir);
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_BaselineReadAndSplit)->Unit(benchmark::kMillisecond);

static void BM_LoadProgressBlock(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = makeCompanion(dir);
    for (auto _ : state) {
        // What a load does: the raw lines taken from the file, then turned into the arrays.
        AllocatePairArrays(DeckSize);
        FillPairStatsLines(kit::IniFile(path).lines());
        LoadPairStatistics();
        benchmark::DoNotOptimize(PairID[DeckSize]);
    }
}
BENCHMARK(BM_LoadProgressBlock)->Unit(benchmark::kMillisecond);

static void BM_ReadFileOptions(benchmark::State& state)
{
    QTemporaryDir dir;
    makeCompanion(dir);
    for (auto _ : state) {
        ReadFileOptions();
        benchmark::DoNotOptimize(LoadStatus);
    }
}
BENCHMARK(BM_ReadFileOptions)->Unit(benchmark::kMillisecond);

static void BM_SaveCompanionFile(benchmark::State& state)
{
    QTemporaryDir dir;
    makeCompanion(dir);
    for (auto _ : state) {
        kit::IniFile ini = NewCompanionFile(false);
        ini.writeString(SettingsSection, QStringLiteral("LastDayUsed"), QStringLiteral("20240615"));
        ReplacePairStatsBlock(ini);
        benchmark::DoNotOptimize(ini.save());
    }
}
BENCHMARK(BM_SaveCompanionFile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
