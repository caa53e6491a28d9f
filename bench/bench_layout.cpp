// What laying rich content out costs in a window, piece by piece: a character of paragraph text,
// an empty paragraph, an empty table cell, a cell with a glossary line. Each is laid out in a text
// browser of a study window's size, as the windows show it (the browser lays it out when shown and
// again when its scroll bar appears), beside a baseline of one short paragraph. The per-piece
// figures are the counters; LayoutBudget's units (one character = 1) come from their ratios, and
// its budget from what lays out in about a second. The last benchmark opens a 30 MB side file of
// 1000-character paragraphs as the study window does (read, cut, laid out).

#include "kit/base/LayoutBudget.h"
#include "kit/base/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBrowser>
#include <benchmark/benchmark.h>

using namespace qm::kit;

namespace {

RichContent paragraphs(int count, int length)
{
    RichContent content;
    QString text(length, u'x');
    for (int i = 5; i < length; i += 6)
        text[i] = u' ';
    for (int i = 0; i < count; ++i)
        content.appendParagraph(text);
    return content;
}

RichContent table(int rows, int columns, const QString& cellText)
{
    RichContent content;
    RichBlock block;
    block.kind = RichBlock::Kind::Table;
    block.table = std::make_shared<RichTable>(rows, columns);
    if (!cellText.isEmpty())
        block.table->forEachCell([&](RichTableCell& cell) { cell.content = RichContent::fromPlainText(cellText); });
    content.blocks.append(block);
    return content;
}

/// Shows content in a browser of a study window's text box and waits until it is laid out.
void showInBrowser(const RichContent& content)
{
    QTextBrowser view;
    view.resize(290, 560);
    view.show();
    RichDocument::contentToTextDocument(content, RichStyleSheet{}, *view.document());
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.document()->documentLayout()->documentSize());
    QApplication::processEvents();
}

void measure(benchmark::State& state, const RichContent& content, const char* counter, double pieces)
{
    for (auto _ : state)
        showInBrowser(content);
    state.counters[counter] =
        benchmark::Counter(pieces * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BaselineOneShortParagraph(benchmark::State& state)
{
    measure(state, paragraphs(1, 10), "s_per_piece", 1);
}

void BM_PlainCharacters(benchmark::State& state)
{
    const int count = int(state.range(0));
    measure(state, paragraphs(count, 1000), "s_per_char", count * 1000.0);
}

void BM_EmptyParagraphs(benchmark::State& state)
{
    const int count = int(state.range(0));
    measure(state, paragraphs(count, 0), "s_per_paragraph", count);
}

void BM_EmptyCells64Wide(benchmark::State& state)
{
    const int rows = int(state.range(0));
    measure(state, table(rows, 64, {}), "s_per_cell", rows * 64.0);
}

void BM_GlossaryCells5Wide(benchmark::State& state)
{
    const int rows = int(state.range(0));
    measure(state, table(rows, 5, QStringLiteral("a term of a glossary")), "s_per_cell", rows * 5.0);
}

void BM_CutDocumentAtBudget(benchmark::State& state)
{
    // What the budget lets through, laid out: about a second is the aim.
    RichContent content = paragraphs(30'000, 1000);
    LayoutBudget::cut(content);
    measure(state, content, "s_per_char", double(LayoutBudget::ShownUnits));
}

void BM_Open30MBSideFileCut(benchmark::State& state)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    const QByteArray line = QByteArray(999, 'w').replace(7, 1, " ") + "\\par\n";
    rtf.reserve(30'000 * line.size() + 16);
    for (int i = 0; i < 30'000; ++i)
        rtf += line;
    rtf += '}';
    for (auto _ : state) {
        std::optional<RichDocument> doc = ReadRtf(rtf);
        if (!doc) {
            state.SkipWithError("the reader refused the file");
            return;
        }
        LayoutBudget::cut(doc->content);
        showInBrowser(doc->content);
    }
    state.counters["bytes"] = double(rtf.size());
}

} // namespace

BENCHMARK(BM_BaselineOneShortParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCharacters)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyParagraphs)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyCells64Wide)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlossaryCells5Wide)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutDocumentAtBudget)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open30MBSideFileCut)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
