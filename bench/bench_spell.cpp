// The spelling check's scan of a 5000-pair deck with the installed English dictionary: every
// checked text of every pair (question, six choices, three hints, answer, six fill-ins, three
// comments) is looked at for a word to stop at, as the deck check does before it loads a pair into
// the editor. Beside it, a baseline that only finds the words of the same texts.

#include "kit/base/Speller.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qm::kit;

namespace {

constexpr int Pairs = 5000;
constexpr int TextsPerPair = 20;

const QStringList& texts()
{
    static const QStringList all = [] {
        const QStringList sentences{
            QStringLiteral("What is the capital city of the country that borders the northern sea?"),
            QStringLiteral("The answer is written in the second chapter of the book."),
            QStringLiteral("Think about the river that flows through the old town."),
            QStringLiteral("Remember the rule about adjectives before nouns."),
        };
        QStringList list;
        list.reserve(Pairs * TextsPerPair);
        for (int p = 0; p < Pairs; ++p)
            for (int t = 0; t < TextsPerPair; ++t)
                list << (t < 12 ? sentences[(p + t) % sentences.size()] : QString());
        return list;
    }();
    return all;
}

Speller& speller()
{
    static QTemporaryDir folder;
    static Speller checker(folder.path());
    static const bool ready = [] {
        SpellerOptions english;
        english.language = QStringLiteral("en_US");
        checker.setOptions(english);
        return checker.dictionary() != nullptr;
    }();
    if (!ready)
        qFatal("the hunspell-en-us dictionary is needed (scripts/deps)");
    return checker;
}

void BM_DeckScanForMisspelt(benchmark::State& state)
{
    Speller& checker = speller();
    for (auto _ : state) {
        int pairsToShow = 0;
        for (int p = 0; p < Pairs; ++p) {
            bool found = false;
            for (int t = 0; t < TextsPerPair && !found; ++t)
                found = checker.hasMisspelt(texts()[p * TextsPerPair + t]);
            pairsToShow += found ? 1 : 0;
        }
        benchmark::DoNotOptimize(pairsToShow);
    }
}

void BM_BaselineFindWords(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype words = 0;
        for (const QString& text : texts())
            words += Speller::words(text).size();
        benchmark::DoNotOptimize(words);
    }
}

} // namespace

BENCHMARK(BM_DeckScanForMisspelt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineFindWords)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
