// The pair editor's Table View on a rich deck of 5000 pairs (every pair kind, styled two-line
// questions, hints, comments, some long answers), with the real editor window on the offscreen
// platform: building the table and painting what is in sight, and scrolling it a page at a time.
// The baseline in the same run walks the same deck table once, taking the plain text of every
// question and answer cell.

#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/PairTableModel.h"
#include "editor/PairTableView.h"
#include "editor/TFEditor.h"
#include "kit/base/Dialogs.h"
#include "kit/base/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qm;

namespace {

constexpr int kPairs = 5000;

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

void setCell(kit::RichTable& t, int row, int column, const QString& text, int style = 0)
{
    t.cell(row, column).content = kit::RichContent::fromPlainText(text, style);
}

/// Writes the deck as a rich-text source and opens it as the program does.
void makeAndOpenDeck()
{
    DeckDocument.clear();
    kit::RichTextStyle question;
    question.fontFamily = QStringLiteral("DejaVu Serif");
    question.pointSize = 12;
    kit::RichTextStyle answer;
    answer.fontFamily = QStringLiteral("DejaVu Sans");
    answer.pointSize = 12;
    kit::RichTextStyle bold = question;
    bold.bold = true;
    bold.color = QColor(160, 0, 0);
    DeckDocument.styles.textStyles = {kit::RichTextStyle{}, question, answer, bold};
    DeckTable = DeckDocument.appendTable(kPairs, DeckColumnCount);
    kit::RichTable& t = *DeckTable;
    for (int r = 0; r < kPairs; ++r) {
        const QString n = QString::number(r + 1);
        kit::RichContent q;
        q.appendParagraph(QStringLiteral("What is the answer to question "), 1);
        q.blocks.last().inlines.append(kit::RichInline{kit::RichInline::Kind::Text, n, 3, QString(), nullptr});
        q.appendParagraph(QStringLiteral("It has a second line with more words to read."), 1);
        t.cell(r, colQuestion).content = q;
        QString a = QStringLiteral("The answer is ") + n + QStringLiteral(".");
        if (r % 7 == 0)
            for (int k = 0; k < 6; ++k)
                a += QStringLiteral(" A longer explanation follows, so that the answer wraps over several lines.");
        setCell(t, r, colAnswer, a, 2);
        if (r % 3 == 0)
            setCell(t, r, colHint1, QStringLiteral("A hint for ") + n, 1);
        if (r % 5 == 0)
            setCell(t, r, colComment1, QStringLiteral("A comment"), 2);
        switch (r % 6) {
        case 1:
            for (int k = 0; k < 4; ++k)
                setCell(t, r, colChoice1 + k, QStringLiteral("Choice ") + QString::number(k + 1), 2);
            setCell(t, r, colAnswerCode, QStringLiteral("3"));
            break;
        case 2:
            setCell(t, r, colChoice1, QStringLiteral("TrueFalse Pair"), 2);
            setCell(t, r, colAnswerCode, QStringLiteral("A"));
            break;
        case 3:
            setCell(t, r, colFillInKind, QStringLiteral("F"));
            setCell(t, r, colFillIn1, QStringLiteral("blank"), 2);
            break;
        default:
            break;
        }
    }
    PairCount = kPairs;
    AllocatePairArrays(PairCount);
    DeckPath = home().filePath(QStringLiteral("Big.qzu"));
    FileKind = fkSource;
    RichTextSource = true;
    DeckSettingsPath = CompanionPathFor(DeckPath);
    StatsFilePath = DeckSettingsPath;
    DeckModified = true;
    kit::IniFile companion = NewCompanionFile(false);
    if (!SaveQZSFile(true, companion))
        qFatal("cannot write the deck");
    FreePairData();
    ClearDeckDocuments();
    LoadStatus = lsOK;
    if (!LoadQZSFile() || LoadStatus != lsOK || PairCount != kPairs)
        qFatal("the deck did not load");
    DeckOpen = true;
}

// Held here, not in a function's static: the window must go before the application object does,
// and a static would outlive it.
std::unique_ptr<TFEditor> window;

TFEditor& editor()
{
    if (!window) {
        Today = 20261212;
        ProgramSettingsPath = home().filePath(QStringLiteral("QUIZMARK.INI"));
        SharedFilesDir = home().filePath(QStringLiteral("shared"));
        kit::Dialogs::setHandler([](const kit::DialogRequest&, QDialog*) {
            kit::DialogAnswer answer;
            answer.result = kit::MsgResult::Ok;
            return answer;
        });
        makeAndOpenDeck();
        OpenToRavevAdid = 0;
        AutoResetPage = 0;
        CurrentPairNo = 2500;
        window = std::make_unique<TFEditor>();
        FEditor = window.get();
        PlainFormatWarningDue = false;
        window->show();
        window->resize(1000, 700);
        QCoreApplication::processEvents();
        if (window->Notebook->currentIndex() != TFEditor::pgTableView || !window->RichViewEdit1->isVisible())
            qFatal("the Table View is not shown");
    }
    return *window;
}

void paintInSight(PairTableView* view)
{
    static QImage image;
    if (image.size() != view->viewport()->size())
        image = QImage(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view->viewport()->render(&image);
}

void setOneLine(TFEditor& e, bool oneLine)
{
    if (e.CBOneLineTable->isChecked() != oneLine)
        e.CBOneLineTable->setChecked(oneLine);
}

/// A pair was saved (or the deck loaded): the whole table is built again and painted.
void BM_TableViewBuildAndShow(benchmark::State& state)
{
    TFEditor& e = editor();
    setOneLine(e, state.range(0) == 1);
    PairTableView* view = e.RichViewEdit1;
    for (auto _ : state) {
        e.TableViewStale = true;
        e.BBUpdateGridClick();
        paintInSight(view);
    }
    state.counters["rows"] = view->pairModel()->rowCount();
    state.counters["documents"] = view->pairModel()->cachedDocuments();
}

/// Scrolling through the deck a page at a time; each step paints the rows that came into sight.
void BM_TableViewScrollPage(benchmark::State& state)
{
    TFEditor& e = editor();
    setOneLine(e, state.range(0) == 1);
    e.TableViewStale = true;
    e.BBUpdateGridClick();
    PairTableView* view = e.RichViewEdit1;
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        if (next >= bar->maximum())
            next = 0;
        bar->setValue(next);
        paintInSight(view);
    }
}

/// One click on the font size arrows: every row takes the new size, the rows in sight are painted.
void BM_TableViewFontChange(benchmark::State& state)
{
    TFEditor& e = editor();
    setOneLine(e, state.range(0) == 1);
    e.TableViewStale = true;
    e.BBUpdateGridClick();
    PairTableView* view = e.RichViewEdit1;
    int size = 10;
    for (auto _ : state) {
        size = size == 10 ? 11 : 10;
        e.SETableFont->setValue(size);
        paintInSight(view);
    }
}

void BM_BaselineWalkDeckTable(benchmark::State& state)
{
    editor();
    for (auto _ : state) {
        qsizetype characters = 0;
        for (int r = 0; r < DeckTable->rows; ++r)
            characters += DeckTable->cell(r, colQuestion).content.plainText().size() +
                          DeckTable->cell(r, colAnswer).content.plainText().size();
        benchmark::DoNotOptimize(characters);
    }
}

} // namespace

BENCHMARK(BM_BaselineWalkDeckTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewBuildAndShow)->ArgName("oneLine")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewFontChange)->ArgName("oneLine")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewScrollPage)->ArgName("oneLine")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A private home, so the program's settings and shared files stay out of the user's own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray root = home().path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FEditor = nullptr;
    window.reset();
    return 0;
}
