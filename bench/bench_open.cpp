// Opening a deck of 5000 pairs the way the user does (File, Open): from the open command until
// the question window shows the first question, with the real main, question and answer windows
// on the offscreen platform. The whole program's start on the same deck, to its first question,
// is timed beside it: the cost a user meets when opening a deck is the program's start. The baseline in the same run reads the deck and its companion file,
// decodes them and splits them into lines. Printing the same deck as a table of every pair into a
// PDF file is measured beside them (from the Print Tables command to the file written).

#include "bench/ProgramHarness.h"
#include "core/DeckFiles.h"
#include "core/PlainSource.h"
#include "editor/TFEditor.h"
#include "kit/widgets/RichEdit.h"
#include "kit/base/TextCodec.h"

#include <QTabBar>
#include <random>

using namespace qm;

namespace {

constexpr int kPairs = 5000;

using bench::pdfPath;

QString deckPath()
{
    return bench::home().filePath(QStringLiteral("decks/Big.qzs"));
}

/// The same mix of pairs as the comparison with other programs uses: standard pairs with a
/// category and a hint, multiple choice, fill-in, and two-line questions.
void writeDeck()
{
    static const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf",
                                  "hotel", "india", "juliet", "kilo", "lima", "mike", "november",
                                  "oscar", "papa", "quebec", "romeo", "sierra", "tango"};
    std::mt19937 random(7);
    const auto phrase = [&](int k) {
        QByteArray out;
        for (int i = 0; i < k; ++i) {
            if (i)
                out += ' ';
            out += words[random() % 20];
        }
        return out;
    };
    QByteArray deck = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int i = 1; i <= kPairs; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray q = "Question " + n + ": " + phrase(12) + "?";
        const QByteArray a = "Answer " + n + ": " + phrase(8) + ".";
        switch (i % 4) {
        case 0:
            deck += "Q" + n + "=<NAM>Cat" + QByteArray::number(i % 20) + "<HC1>" + phrase(4) + "%" + q + "\r\nA" + n +
                    "=" + a + "\r\n";
            break;
        case 1:
            deck += "Q" + n + "=<MC1>" + phrase(2) + "<MC2>" + phrase(2) + "<MC3>" + phrase(2) + "%" + q + "\r\nA" +
                    n + "=<FIB>2%" + a + "\r\n";
            break;
        case 2:
            deck += "Q" + n + "=<FIB>%" + q + "\r\nA" + n + "=<MC1>" + phrase(1) + "<MC2>" + phrase(1) + "%" + a +
                    "\r\n";
            break;
        default:
            deck += "Q" + n + "=" + q + "^" + phrase(6) + "\r\nA" + n + "=" + a + "\r\n";
        }
    }
    QDir().mkpath(QFileInfo(deckPath()).absolutePath());
    QFile file(deckPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(deck) != deck.size())
        qFatal("cannot write the deck");
}

bench::Windows& windows()
{
    static const bool made = [] {
        writeDeck();
        bench::quietCaptions() << QStringLiteral("Oversize Source File");
        return true;
    }();
    Q_UNUSED(made);
    return bench::windows();
}

bool open()
{
    windows();
    return bench::open(deckPath());
}

void close()
{
    bench::close();
}

void BM_OpenToFirstQuestion(benchmark::State& state)
{
    // The first open writes the deck's default options; every measured open reads them.
    if (!open())
        qFatal("the deck did not open");
    close();
    for (auto _ : state) {
        if (!open())
            qFatal("the deck did not open");
        state.PauseTiming();
        close();
        state.ResumeTiming();
    }
}

void BM_ProgramStartToFirstQuestion(benchmark::State& state)
{
    // The program itself, started on a copy of the deck as a new user.
    windows();
    for (auto _ : state)
        state.SetIterationTime(bench::runProgram(QStringLiteral(QM_PROGRAM_PATH), deckPath()).seconds);
}

void BM_PrintTableToPdf(benchmark::State& state)
{
    if (!open())
        qFatal("the deck did not open");
    for (auto _ : state) {
        windows().main->PrintTablesClick();
        state.PauseTiming();
        if (QFileInfo(pdfPath()).size() == 0)
            qFatal("no PDF file was written");
        QFile::remove(pdfPath());
        state.ResumeTiming();
    }
    close();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

void BM_BaselineReadDeckAndCompanion(benchmark::State& state)
{
    windows();
    if (!open())
        qFatal("the deck did not open");
    close();
    const QString companion = CompanionPathFor(deckPath());
    for (auto _ : state) {
        for (const QString& path : {deckPath(), companion}) {
            const QStringList lines = SplitSourceLines(kit::decodeText(readAll(path)).text);
            benchmark::DoNotOptimize(lines.size());
        }
    }
}

/// The deck opened, then the pair editor on it, as Edit, Open Current Q&A File in Editor does.
void openInEditor()
{
    if (!open())
        qFatal("the deck did not open");
    windows().main->EditFileInQMClick();
    QCoreApplication::processEvents();
    if (!FEditor || !FEditor->isVisible())
        qFatal("the editor did not open");
}

void closeEditorAndDeck()
{
    FEditor->BBCloseClick();
    QCoreApplication::processEvents();
    close();
}

void BM_PairEditDeleteAndInsert(benchmark::State& state)
{
    // One iteration is two structural edits in the pair editor at 5000 pairs: the current pair
    // deleted, then a pair inserted after it (the deck is full, so the delete goes first; the new
    // pair is inserted when it is saved with its text). Each edit writes the deck and its
    // companion under a journal, renumbers side files and brings the open deck up to date in memory.
    openInEditor();
    ConfirmDelete = 0;
    CurrentPairNo = 2500;
    for (auto _ : state) {
        FEditor->BBDeletePairClick();
        FEditor->BBAddPairClick();
        FEditor->QMemo->setPlainText(QStringLiteral("inserted"));
        FEditor->CommitShownPair();
        QCoreApplication::processEvents();
        if (PairCount != kPairs || !DeckOpen)
            qFatal("the edits did not keep the deck at %d pairs", kPairs);
    }
    closeEditorAndDeck();
}

void BM_TableViewCommand(benchmark::State& state)
{
    // The Table View page of the pair editor at 5000 pairs, as a user reaches it after opening the
    // deck: the table is built anew (as after a deck load), laid out and shown. The load-times
    // question is answered by the benchmark's handler.
    openInEditor();
    for (auto _ : state) {
        state.PauseTiming();
        FEditor->TabSet->setCurrentIndex(TFEditor::pgQuestion);
        QCoreApplication::processEvents();
        TableViewReload = true;
        FEditor->TableViewStale = true;
        state.ResumeTiming();
        FEditor->TabSet->setCurrentIndex(TFEditor::pgTableView);
        QCoreApplication::processEvents();
        FEditor->repaint();
    }
    closeEditorAndDeck();
}

} // namespace

BENCHMARK(BM_TableViewCommand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PairEditDeleteAndInsert)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BaselineReadDeckAndCompanion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstQuestion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramStartToFirstQuestion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_PrintTableToPdf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
