// What pasting a spreadsheet range costs in a rich editing box, shown in a window the size of the
// editor's: the look at the HTML's tags alone (PastedHtml), its text for a range too large, and
// the whole paste of a range the window shows as a table beside one pasted as text. Ranges are
// written as a spreadsheet puts them on the clipboard (a style sheet, one short number a cell).
// The figures behind PastedHtml's limits: the scan is linear and stops once past them, so even
// 200 x 6000 (18 MB of HTML) costs a look at its first rows.

#include "kit/base/PastedHtml.h"
#include "kit/widgets/RichEdit.h"

#include <QApplication>
#include <QMimeData>
#include <benchmark/benchmark.h>

using namespace qm::kit;

namespace {

QString range(int rows, int columns)
{
    QString html = QStringLiteral("<html><head><style>td { font-family: \"Liberation Sans\"; }</style></head><body>"
                                  "<table cellspacing=0 border=0>");
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<td>") + QString::number(r * columns + c) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

class PastingEdit : public RichEdit {
public:
    using RichEdit::insertFromMimeData;
};

void BM_Measure(benchmark::State& state)
{
    const QString html = range(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PastedHtml::fitsAsRich(html));
    state.counters["html_bytes"] = double(html.size());
}

void BM_Text(benchmark::State& state)
{
    const QString html = range(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PastedHtml::text(html));
}

void BM_PasteShown(benchmark::State& state)
{
    const QString html = range(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        PastingEdit edit;
        edit.resize(500, 200);
        edit.show();
        QMimeData data;
        data.setHtml(html);
        edit.insertFromMimeData(&data);
        QApplication::processEvents();
        benchmark::DoNotOptimize(edit.document()->size());
    }
}

} // namespace

BENCHMARK(BM_Measure)->Args({80, 20})->Args({1000, 20})->Args({200, 6000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text)->Args({1000, 20})->Args({200, 6000})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PasteShown)->Args({80, 20})->Args({1000, 20})->Args({200, 6000})->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
