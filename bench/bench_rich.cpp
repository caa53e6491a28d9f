// Native load and save of a rich deck table of 5000 rows x 28 cells, beside a baseline that only
// decodes the same bytes and splits them at commas.

#include "kit/base/RichDocument.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <cstring>
#include <malloc.h>

using namespace qm::kit;

namespace {

RichDocument makeDeck(int rows)
{
    RichDocument doc;
    RichTextStyle question;
    question.fontFamily = QStringLiteral("Times New Roman");
    question.pointSize = 12;
    const int sQuestion = doc.styles.textStyleIndex(question);
    RichTextStyle answer;
    answer.bold = true;
    answer.color = QColor(0, 0, 128);
    const int sAnswer = doc.styles.textStyleIndex(answer);
    RichTable* table = doc.appendTable(rows, 28);
    table->bestWidth = 1000;
    for (int r = 0; r < rows; ++r) {
        const QString n = QString::number(r + 1);
        table->cell(r, 0).content = RichContent::fromPlainText(QStringLiteral("Category"));
        table->cell(r, 1).content = RichContent::fromPlainText(QStringLiteral("What is question number ") + n + u'?', sQuestion);
        for (int c = 4; c <= 6; ++c)
            table->cell(r, c).content = RichContent::fromPlainText(QStringLiteral("hint ") + n, sQuestion);
        for (int c = 7; c <= 12; ++c)
            table->cell(r, c).content = RichContent::fromPlainText(QStringLiteral("choice ") + n, sAnswer);
        table->cell(r, 14).content = RichContent::fromPlainText(QStringLiteral("Category"));
        table->cell(r, 15).content = RichContent::fromPlainText(QStringLiteral("The answer is ") + n, sAnswer);
        table->cell(r, 27).content = RichContent::fromPlainText(QStringLiteral("3"));
    }
    return doc;
}

const RichDocument& deck()
{
    static const RichDocument doc = makeDeck(5000);
    return doc;
}

const QByteArray& deckBytes()
{
    static const QByteArray bytes = deck().toNative();
    return bytes;
}

void BM_NativeSave(benchmark::State& state)
{
    for (auto _ : state) {
        QByteArray bytes = deck().toNative();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(deckBytes().size());
}

void BM_NativeLoad(benchmark::State& state)
{
    for (auto _ : state) {
        auto doc = RichDocument::fromNative(deckBytes());
        if (!doc || doc->firstTable()->rows != 5000)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc);
    }
}

// One load in a fresh heap, as a program opening a deck does it (the looped figure above also
// pays for freeing the previous iteration's document).
std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

std::size_t loadedHeapBytes = 0;

void BM_NativeLoadOnce(benchmark::State& state)
{
    deckBytes();
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto doc = RichDocument::fromNative(deckBytes());
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        loadedHeapBytes = heapInUse() - before;
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["heapMB"] = double(loadedHeapBytes) / (1024 * 1024);
}

// Baseline for the one-shot load: fresh heap memory of the loaded document's size, touched once.
// On machines where page faults are dear this is most of the one-shot figure.
void BM_BaselineTouchFreshMemoryOnce(benchmark::State& state)
{
    for (auto _ : state) {
        char* p = static_cast<char*>(std::malloc(loadedHeapBytes));
        std::memset(p, 1, loadedHeapBytes);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

void BM_BaselineDecodeAndSplit(benchmark::State& state)
{
    for (auto _ : state) {
        const QString text = QString::fromUtf8(deckBytes());
        auto parts = QStringView(text).split(u',');
        benchmark::DoNotOptimize(parts.data());
    }
}

void BM_CopyDeck(benchmark::State& state)
{
    for (auto _ : state) {
        RichDocument copy;
        copy.appendContent(deck().content, deck().styles);
        benchmark::DoNotOptimize(copy.firstTable());
    }
}

// Showing one pair: a cell of the deck into a QTextDocument and back.
void BM_CellToTextDocumentAndBack(benchmark::State& state)
{
    const RichContent& cell = deck().firstTable()->cell(2500, 1).content;
    for (auto _ : state) {
        QTextDocument text;
        RichDocument::contentToTextDocument(cell, deck().styles, text);
        RichDocument back = RichDocument::fromTextDocument(text);
        benchmark::DoNotOptimize(back.content.blocks.data());
    }
}

// The whole deck table as one QTextDocument (what printing a pair table costs at most).
void BM_DeckToTextDocument(benchmark::State& state)
{
    for (auto _ : state) {
        QTextDocument text;
        deck().toTextDocument(text);
        benchmark::DoNotOptimize(text.characterCount());
    }
}

} // namespace

BENCHMARK(BM_NativeLoadOnce)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BaselineTouchFreshMemoryOnce)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NativeSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineDecodeAndSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyDeck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellToTextDocumentAndBack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckToTextDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // QTextDocument needs fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
