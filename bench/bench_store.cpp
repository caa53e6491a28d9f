// Loading and saving a deck of 5000 pairs (every pair kind, hints, comments, categories, a
// progress block), as plain text (.qzs) and as a rich deck (.qzu), each beside a baseline in the
// same run: for a load, reading the same files and splitting them into lines; for a save,
// writing the same bytes (plainly, and atomically as the program must).

#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/PairStats.h"
#include "core/PlainSource.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Dialogs.h"
#include "kit/base/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qm;

namespace {

// Pairs in each deck; every load and open below stops the run unless exactly this many arrive.
constexpr int kPairs = 5000;

// One temporary folder kept for the whole process, so the decks makeDecks writes once stay there
// for every case.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString deckPath(bool rich)
{
    return folder().filePath(rich ? QStringLiteral("bench.qzu") : QStringLiteral("bench.qzs"));
}

// Replaces a cell's whole content with plain text in the given text style index; 0 is the default
// style.
void setCell(kit::RichTable& t, int row, int column, const QString& text, int style = 0)
{
    t.cell(row, column).content = kit::RichContent::fromPlainText(text, style);
}

/// A deck table of kPairs pairs, cycling through the six pair kinds.
void buildDeckTable()
{
    // Fills the global DeckDocument and DeckTable that the saves read; styles 1 (Times New Roman)
    // and 2 (bold) are the ones the cells below use.
    DeckDocument.clear();
    DeckDocument.styles.textStyles = {kit::RichTextStyle{}, kit::RichTextStyle{}, kit::RichTextStyle{}};
    DeckDocument.styles.textStyles[1].fontFamily = QStringLiteral("Times New Roman");
    DeckDocument.styles.textStyles[2].bold = true;
    DeckTable = DeckDocument.appendTable(kPairs, DeckColumnCount);
    kit::RichTable& t = *DeckTable;
    for (int r = 0; r < kPairs; ++r) {
        const QString n = QString::number(r + 1);
        const QString category = QStringLiteral("Category ") + QString::number(r % 40);
        setCell(t, r, colQCategory, category);
        setCell(t, r, colACategory, category);
        // The question spans two lines and holds %, <, > and ^, so saving and loading handle more
        // than plain letters.
        setCell(t, r, colQuestion, QStringLiteral("What is the answer to question ") + n +
                                        QStringLiteral("?\nIt has a second line, 50% more <text> and a ^."), 1);
        setCell(t, r, colHint1, QStringLiteral("First hint for ") + n, 1);
        setCell(t, r, colHint2, QStringLiteral("Second hint"), 1);
        setCell(t, r, colComment1, QStringLiteral("A comment on pair ") + n, 2);
        setCell(t, r, colAnswer, QStringLiteral("The answer is ") + n + QStringLiteral(".\n\nSee the notes."), 2);
        // The kind follows from the row: row 7 gives 7 mod 6 = 1, a multiple choice pair with four
        // choices and answer code 3.
        switch (r % 6) {
        case 0:  // standard
            break;
        case 1:  // multiple choice
            for (int k = 0; k < 4; ++k)
                setCell(t, r, colChoice1 + k, QStringLiteral("Choice ") + QString::number(k + 1), 2);
            setCell(t, r, colAnswerCode, QStringLiteral("3"));
            break;
        case 2:
            setCell(t, r, colChoice1, QStringLiteral("TrueFalse Pair"), 2);
            setCell(t, r, colAnswerCode, QStringLiteral("A"));
            break;
        case 3:
            setCell(t, r, colChoice1, QStringLiteral("YesNo Pair"), 2);
            setCell(t, r, colAnswerCode, QStringLiteral("N"));
            break;
        case 4:
            setCell(t, r, colFillInKind, QStringLiteral("FIB"));
            setCell(t, r, colFillIn1, QStringLiteral("answer ") + n, 2);
            setCell(t, r, colFillIn2, QStringLiteral("alternative ") + n, 2);
            break;
        default:
            setCell(t, r, colFillInKind, QStringLiteral("FCO"));
            setCell(t, r, colFillIn1, QStringLiteral("first"), 2);
            setCell(t, r, colFillIn2, QStringLiteral("second"), 2);
            setCell(t, r, colFillIn3, QStringLiteral("third"), 2);
            break;
        }
    }
}

/// The same plain deck without the header key of our escapes (read with the classic rules), and
/// one of 6000 pairs of which the load takes the first 5000.
QString classicPath()
{
    return folder().filePath(QStringLiteral("classic.qzs"));
}

QString oversizePath()
{
    return folder().filePath(QStringLiteral("oversize.qzs"));
}

void pointAt(const QString& path)
{
    // Sets every global a load or save reads for a deck: its path, its kind, whether it is rich
    // (from the .qzu ending), and the companion file, which also serves as the progress file.
    DeckPath = path;
    FileKind = fkSource;
    RichTextSource = path.endsWith(QStringLiteral(".qzu"));
    DeckSettingsPath = CompanionPathFor(DeckPath);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = 0;
}

// The same as the path form, for the two decks makeDecks writes.
void pointAt(bool rich)
{
    DeckPath = deckPath(rich);
    FileKind = fkSource;
    RichTextSource = rich;
    DeckSettingsPath = CompanionPathFor(DeckPath);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = 0;
}

/// Writes both decks and their companion files (options and a progress line for every pair).
void makeDecks()
{
    // Every case calls makeDecks; the flag makes the files be written just once per process.
    static bool made = false;
    if (made)
        return;
    made = true;
    // A fixed date, and settings and shared-file paths inside the temporary folder.
    Today = 20261212;
    ProgramSettingsPath = folder().filePath(QStringLiteral("QUIZMARK.INI"));
    SharedFilesDir = folder().filePath(QStringLiteral("shared"));
    // Answers Ok to every dialog request, so a run needs no one at the keyboard.
    kit::Dialogs::setHandler([](const kit::DialogRequest&, QDialog*) {
        kit::DialogAnswer answer;
        answer.result = kit::MsgResult::Ok;
        return answer;
    });
    buildDeckTable();
    PairCount = kPairs;
    AllocatePairArrays(PairCount);
    // Progress values for pairs 1 to PairCount, also derived from the number: pair 7 is in Leitner
    // box 3 with 7 correct.
    for (int n = 1; n <= PairCount; ++n) {
        PairLastDate[n] = 20261201;
        PairEditDate[n] = 20261101;
        PairID[n] = 10000000 + n;
        PairLeitnerBox[n] = 1 + n % 5;
        PairCorrectTotal[n] = n % 50;
    }
    for (bool rich : {false, true}) {
        pointAt(rich);
        // Each format is saved with a fresh companion file; the plain deck's companion is the one
        // copied for the two variants below.
        DeckModified = true;
        kit::IniFile companion = NewCompanionFile(false);
        SaveQZSFile(rich, companion);
    }
    // The saved state is freed so the first case starts with no deck in memory.
    FreePairData();
    ClearDeckDocuments();

    QFile plain(deckPath(false));
    plain.open(QIODevice::ReadOnly);
    QByteArray classic = plain.readAll();
    classic.replace(QByteArray(SourceEscapesKey.toLatin1() + "=2\r\n"), QByteArray());
    QByteArray oversize = classic;
    // Pairs 5001 to 6000 are appended as plain Q and A lines, 1000 more than the load keeps.
    for (int n = kPairs + 1; n <= 6000; ++n)
        oversize += "Q" + QByteArray::number(n) + "=<NAM>Extra%Question " + QByteArray::number(n) + "\r\nA" +
                    QByteArray::number(n) + "=Answer\r\n";
    const QByteArray companion = [] {
        QFile f(CompanionPathFor(deckPath(false)));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Both variants are written atomically, each with a copy of the plain deck's companion file
    // beside it.
    for (const auto& [path, bytes] : {std::pair{classicPath(), classic}, std::pair{oversizePath(), oversize}}) {
        kit::AtomicFile::write(path, bytes);
        kit::AtomicFile::write(CompanionPathFor(path), companion);
    }
}

void loadPath(const QString& path)
{
    pointAt(path);
    // LoadStatus is reset before every load, and a count other than kPairs stops the run; for the
    // oversize deck this check proves the load kept only 5000 pairs.
    LoadStatus = lsOK;
    if (!LoadQZSFile() || PairCount != kPairs)
        qFatal("load failed");
}

void load(bool rich)
{
    pointAt(rich);
    LoadStatus = lsOK;
    if (!LoadQZSFile() || PairCount != kPairs)
        qFatal("load failed");
}

void close()
{
    // Frees the pair arrays and the deck documents; the cases call it with timing paused, so only
    // the load or open is timed.
    FreePairData();
    ClearDeckDocuments();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void BM_LoadQzs(benchmark::State& state)
{
    makeDecks();
    for (auto _ : state) {
        load(false);
        state.PauseTiming();
        close();
        state.ResumeTiming();
    }
}

void BM_LoadQzu(benchmark::State& state)
{
    makeDecks();
    for (auto _ : state) {
        load(true);
        state.PauseTiming();
        close();
        state.ResumeTiming();
    }
}

void BM_LoadQzsClassic(benchmark::State& state)
{
    makeDecks();
    for (auto _ : state) {
        loadPath(classicPath());
        state.PauseTiming();
        close();
        state.ResumeTiming();
    }
}

// Times the load of the 6000-pair file, which loadPath requires to end with 5000 pairs.
void BM_LoadQzsOversize(benchmark::State& state)
{
    makeDecks();
    for (auto _ : state) {
        loadPath(oversizePath());
        state.PauseTiming();
        close();
        state.ResumeTiming();
    }
}

/// What opening a deck does with its files: the look for options in the companion file, then the
/// load.
void BM_OpenQzs(benchmark::State& state)
{
    makeDecks();
    for (auto _ : state) {
        // Each open starts from the same globals and LoadStatus as BM_LoadQzs, so the difference
        // between the two is the work OpenDeckFiles adds around the load.
        pointAt(false);
        LoadStatus = lsOK;
        if (!OpenDeckFiles() || PairCount != kPairs)
            qFatal("open failed");
        state.PauseTiming();
        close();
        state.ResumeTiming();
    }
}

/// Reads the deck and its companion file, decodes them and splits them into lines.
void baselineRead(benchmark::State& state, bool rich)
{
    makeDecks();
    const QString deck = deckPath(rich);
    const QString companion = CompanionPathFor(deck);
    for (auto _ : state) {
        // Both files are read in each iteration, as the deck and its companion are both read when
        // a deck opens.
        for (const QString& path : {deck, companion}) {
            const QStringList lines = SplitSourceLines(kit::decodeText(readAll(path)).text);
            benchmark::DoNotOptimize(lines.size());
        }
    }
}

void BM_BaselineReadQzs(benchmark::State& state)
{
    baselineRead(state, false);
}

void BM_BaselineReadQzu(benchmark::State& state)
{
    baselineRead(state, true);
}

void save(benchmark::State& state, bool rich)
{
    makeDecks();
    // One load before the timing starts; each iteration then saves that same loaded deck over its
    // own file.
    load(rich);
    for (auto _ : state) {
        // The deck is marked modified and given a fresh companion before every save, as in
        // makeDecks.
        DeckModified = true;
        kit::IniFile companion = NewCompanionFile(false);
        if (!SaveQZSFile(rich, companion))
            qFatal("save failed");
    }
    close();
}

void BM_SaveQzs(benchmark::State& state)
{
    save(state, false);
}

void BM_SaveQzu(benchmark::State& state)
{
    save(state, true);
}

/// Writes the bytes of the deck and its companion file again: plainly, or atomically.
void baselineWrite(benchmark::State& state, bool rich, bool atomic)
{
    makeDecks();
    const QString deck = deckPath(rich);
    const QString companion = CompanionPathFor(deck);
    const QByteArray deckBytes = readAll(deck);
    const QByteArray companionBytes = readAll(companion);
    // The copies go to .copy paths, so the decks that the load cases read stay as makeDecks wrote
    // them.
    const QString copyDeck = deck + QStringLiteral(".copy");
    const QString copyCompanion = companion + QStringLiteral(".copy");
    for (auto _ : state) {
        if (atomic) {
            kit::AtomicFile::write(copyDeck, deckBytes);
            kit::AtomicFile::write(copyCompanion, companionBytes);
        } else {
            for (const auto& [path, bytes] : {std::pair{copyDeck, deckBytes}, std::pair{copyCompanion, companionBytes}}) {
                QFile f(path);
                // Truncate drops the previous iteration's copy; with no atomic rename, this is the
                // plainest write of the same bytes.
                f.open(QIODevice::WriteOnly | QIODevice::Truncate);
                f.write(bytes);
            }
        }
    }
    // The counter is the bytes written per iteration, deck and companion together.
    state.counters["bytes"] = double(deckBytes.size() + companionBytes.size());
}

void BM_BaselineWriteQzs(benchmark::State& state)
{
    baselineWrite(state, false, false);
}

void BM_BaselineAtomicWriteQzs(benchmark::State& state)
{
    baselineWrite(state, false, true);
}

void BM_BaselineWriteQzu(benchmark::State& state)
{
    baselineWrite(state, true, false);
}

void BM_BaselineAtomicWriteQzu(benchmark::State& state)
{
    baselineWrite(state, true, true);
}

} // namespace

// Each baseline is registered just before the cases it stands beside, so they run one after the
// other in this order.
BENCHMARK(BM_BaselineReadQzs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadQzs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadQzsClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadQzsOversize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenQzs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineReadQzu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadQzu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineWriteQzs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineAtomicWriteQzs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveQzs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineWriteQzu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineAtomicWriteQzu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveQzu)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
