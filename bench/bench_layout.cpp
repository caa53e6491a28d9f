// What laying rich content out costs in a window, piece by piece: a character of paragraph text,
// an empty paragraph, an empty table cell, a cell with a glossary line. Each is laid out in a text
// browser of a study window's size, as the windows show it (the browser lays it out when shown and
// again when its scroll bar appears), beside a baseline of one short paragraph. The per-piece
// figures are the counters; LayoutBudget's units (one character = 1) come from their ratios, and
// its budget from what lays out in about a second. Three benchmarks open side files as the study
// window does (read, cut, laid out): 30 MB of 1000-character paragraphs, and one whose font table
// lists a great many fonts (also read alone).

#include "kit/base/LayoutBudget.h"
#include "kit/base/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QImage>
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
void showInBrowser(const RichContent& content, const RichStyleSheet& styles = RichStyleSheet{})
{
    QTextBrowser view;
    view.resize(290, 560);
    view.show();
    RichDocument::contentToTextDocument(content, styles, *view.document());
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.document()->documentLayout()->documentSize());
    QApplication::processEvents();
}

void measure(benchmark::State& state, const RichContent& content, const char* counter, double pieces,
             const RichStyleSheet& styles = RichStyleSheet{})
{
    for (auto _ : state)
        showInBrowser(content, styles);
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

/// A side file whose font table lists range(0) fonts, followed by 20,000 short runs each in one of
/// them, as some converters write it: about 5.5 MB at 200,000 fonts.
QByteArray manyFontsRtf(int fonts)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}";
    for (int i = 1; i < fonts; ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fnil Font" + QByteArray::number(i) + ";}";
    rtf += "}\n";
    for (int run = 0; run < 20'000; ++run) {
        rtf += "{\\f" + QByteArray::number(run * 10 % fonts) + " run " + QByteArray::number(run) + " text}";
        if (run % 20 == 19)
            rtf += "\\par\n";
    }
    rtf += '}';
    return rtf;
}

/// Reading that file alone: the font table is most of it.
void BM_ReadManyFontsSideFile(benchmark::State& state)
{
    const QByteArray rtf = manyFontsRtf(int(state.range(0)));
    for (auto _ : state) {
        std::optional<RichDocument> doc = ReadRtf(rtf);
        if (!doc) {
            state.SkipWithError("the reader refused the file");
            return;
        }
        benchmark::DoNotOptimize(doc->styles.textStyles.size());
    }
    state.counters["bytes"] = double(rtf.size());
}

/// The same file opened as the study window does (read, cut, laid out).
void BM_OpenManyFontsSideFile(benchmark::State& state)
{
    const QByteArray rtf = manyFontsRtf(int(state.range(0)));
    for (auto _ : state) {
        std::optional<RichDocument> doc = ReadRtf(rtf);
        if (!doc) {
            state.SkipWithError("the reader refused the file");
            return;
        }
        LayoutBudget::cut(doc->content);
        showInBrowser(doc->content, doc->styles);
    }
    state.counters["bytes"] = double(rtf.size());
}

// ---- Shapes whose cost is not in their pieces: sizes, spacing, pictures, nesting, formats ----
// Each is laid out as the window lays it out, so the figures are what is left after the writer
// clamps it to what a page can hold.

/// 300 short paragraphs in a font of range(0) points.
void BM_HugeFont(benchmark::State& state)
{
    RichStyleSheet styles;
    RichTextStyle big;
    big.pointSize = double(state.range(0));
    styles.textStyles.append(big);
    RichContent content;
    for (int i = 0; i < 300; ++i)
        content.appendParagraph(QStringLiteral("a short line"), 1);
    measure(state, content, "s_per_paragraph", 300, styles);
}

/// 2000 paragraphs spaced range(0) points before and after.
void BM_HugeSpacing(benchmark::State& state)
{
    RichStyleSheet styles;
    RichParaStyle spaced;
    spaced.spaceBefore = spaced.spaceAfter = double(state.range(0));
    styles.paraStyles.append(spaced);
    RichContent content;
    for (int i = 0; i < 2000; ++i)
        content.appendParagraph(QStringLiteral("spaced"), 0, 1);
    measure(state, content, "s_per_paragraph", 2000, styles);
}

/// 3000 one-pixel pictures each shown at range(0) x range(0) pixels.
void BM_HugePictures(benchmark::State& state)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "PNG");
    auto picture = std::make_shared<RichPicture>();
    picture->data = png;
    picture->format = "png";
    picture->displaySize = QSize(int(state.range(0)), int(state.range(0)));
    RichContent content;
    RichBlock block;
    for (int i = 0; i < 3000; ++i) {
        RichInline item;
        item.kind = RichInline::Kind::Picture;
        item.picture = picture;
        block.inlines.append(item);
    }
    content.blocks.append(block);
    measure(state, content, "s_per_picture", 3000);
}

/// A table of 2 x 2 cells in each cell of which is another, range(0) deep.
void BM_NestedTables(benchmark::State& state)
{
    RichContent content = RichContent::fromPlainText(QStringLiteral("x"));
    for (int depth = 0; depth < state.range(0); ++depth) {
        RichContent outer;
        RichBlock block;
        block.kind = RichBlock::Kind::Table;
        block.table = std::make_shared<RichTable>(1, 2);
        block.table->cell(0, 0).content = content;
        block.table->cell(0, 1).content = RichContent::fromPlainText(QStringLiteral("y"));
        outer.blocks.append(block);
        content = outer;
    }
    measure(state, content, "s_per_level", double(state.range(0)));
}

/// range(0) runs, each in a font of its own.
void BM_DistinctFonts(benchmark::State& state)
{
    RichStyleSheet styles;
    RichContent content;
    RichBlock block;
    for (int i = 0; i < state.range(0); ++i) {
        RichTextStyle style;
        style.fontFamily = QStringLiteral("Font%1").arg(i);
        styles.textStyles.append(style);
        RichInline item;
        item.text = QStringLiteral("w ");
        item.textStyle = int(styles.textStyles.size() - 1);
        block.inlines.append(item);
    }
    content.blocks.append(block);
    measure(state, content, "s_per_run", double(state.range(0)), styles);
}

} // namespace

BENCHMARK(BM_HugeFont)->Arg(72)->Arg(1638)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HugeSpacing)->Arg(100)->Arg(1638)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HugePictures)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NestedTables)->DenseRange(4, 20, 4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DistinctFonts)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BaselineOneShortParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCharacters)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyParagraphs)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyCells64Wide)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlossaryCells5Wide)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutDocumentAtBudget)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open30MBSideFileCut)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadManyFontsSideFile)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenManyFontsSideFile)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
