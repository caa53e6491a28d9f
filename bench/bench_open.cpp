// Opening a deck of 5000 pairs the way the user does (File, Open): from the open command until
// the question window shows the first question, with the real main, question and answer windows
// on the offscreen platform. The whole program's start on the same deck, to its first question,
// is timed beside it: the cost a user meets when opening a deck is the program's start. The baseline in the same run reads the deck and its companion file,
// decodes them and splits them into lines. Printing the same deck as a table of every pair into a
// PDF file is measured beside them (from the Print Tables command to the file written).

#include "core/DeckFiles.h"
#include "core/Globals.h"
#include "core/PlainSource.h"
#include "core/Settings.h"
#include "editor/TFEditor.h"
#include "kit/Dialogs.h"
#include "kit/LargePages.h"
#include "kit/TextCodec.h"
#include "kit/Printing.h"
#include "core/PrintOptions.h"
#include "main/TFMain.h"
#include "main/print/TFQMPrintTables.h"
#include "study/RadioGroup.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <chrono>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>

using namespace qm;

namespace {

constexpr int kPairs = 5000;

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

QString deckPath()
{
    return home().filePath(QStringLiteral("decks/Big.qzs"));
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

QString pdfPath()
{
    return home().filePath(QStringLiteral("Big.pdf"));
}

struct Windows {
    std::unique_ptr<TFMain> main;
    std::unique_ptr<TFQuestion> question;
    std::unique_ptr<TFAnswer> answer;
};

Windows& windows()
{
    static Windows w;
    if (!w.main) {
        writeDeck();
        // Every message is answered as a user who reads it would: OK, or No to a question.
        kit::Dialogs::setHandler([](const kit::DialogRequest& request, QDialog* form) {
            kit::DialogAnswer answer;
            // The table print: every pair, questions and answers, into the PDF file.
            if (auto* tables = qobject_cast<TFQMPrintTables*>(form)) {
                tables->RGStyle->setItemIndex(psTableQA);
                tables->RGPrintRange->setItemIndex(prAll);
                tables->BBOK->click();
                answer.modalResult = tables->result();
                return answer;
            }
            if (request.kind == kit::DialogRequest::Kind::SaveFile) {
                answer.text = pdfPath();
                return answer;
            }
            if (request.caption != QLatin1String("Oversize Source File"))
                std::fprintf(stderr, "dialog: %s: %s\n", qPrintable(request.caption), qPrintable(request.text));
            answer.result = request.buttons == kit::MsgButtons::Ok ? kit::MsgResult::Ok : kit::MsgResult::No;
            return answer;
        });
        w.main = std::make_unique<TFMain>(QStringList{QStringLiteral("quizmark-learner")});
        FMain = w.main.get();
        w.question = std::make_unique<TFQuestion>();
        FQuestion = w.question.get();
        w.answer = std::make_unique<TFAnswer>();
        FAnswer = w.answer.get();
    }
    return w;
}

bool open()
{
    DeckPath = deckPath();
    windows().main->InitQZSFile();
    QCoreApplication::processEvents();
    return DeckOpen && windows().question->isVisible();
}

void close()
{
    windows().main->ClickFileExitQA();
    QCoreApplication::processEvents();
    if (DeckOpen)
        qFatal("the deck did not close");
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
    // The program itself, started on a copy of the deck as a new user (start-up tips off) with
    // the start-up trace, which writes when the first question was painted and then quits.
    windows();
    for (auto _ : state) {
        QTemporaryDir user;
        const QString deck = user.filePath(QStringLiteral("Big.qzs"));
        const QString settings = user.filePath(QStringLiteral(".config/Northgrove Software/QMLEARNER_100"));
        QDir().mkpath(settings);
        QFile ini(settings + QStringLiteral("/QUIZMARK.INI"));
        if (!QFile::copy(deckPath(), deck) || !ini.open(QIODevice::WriteOnly) ||
            ini.write("[QUIZMARK]\r\nEnableStartupTips=  0\r\n") < 0)
            qFatal("cannot set up the user");
        ini.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), user.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), user.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QM_STARTUP_TRACE"), QStringLiteral("quit"));
        QProcess program;
        program.setProcessEnvironment(env);
        const auto start = std::chrono::system_clock::now();
        program.start(QStringLiteral(QM_PROGRAM_PATH), {deck});
        if (!program.waitForFinished(120000) || program.exitCode() != 0)
            qFatal("the program did not start and quit: %s", program.readAllStandardError().constData());
        double shown = -1;
        for (const QByteArray& line : program.readAllStandardError().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "startup-trace" && parts[1] == "first-question")
                shown = double(parts[2].toLongLong() -
                               std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count());
        }
        if (shown < 0)
            qFatal("the program showed no first question");
        state.SetIterationTime(shown / 1e6);
    }
}

void BM_PrintTableToPdf(benchmark::State& state)
{
    kit::Printing::setNoPrintersForTests(true);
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
    // deleted, then an empty pair inserted after it (the deck is full, so the delete goes first).
    // Each edit writes the deck and its companion under a journal, renumbers side files and
    // brings the open deck up to date in memory.
    openInEditor();
    ConfirmDelete = 0;
    CurrentPairNo = 2500;
    for (auto _ : state) {
        FEditor->BBDeletePairClick();
        FEditor->BBAddPairClick();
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
    // The heap as the program sets it up: without it, a print's page buffers (freed and grown
    // again page after page) hand the top of the heap back and fault it in afresh each time.
    kit::UseLargePagesForHeap();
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
    FAnswer = nullptr;
    FQuestion = nullptr;
    FMain = nullptr;
    windows() = Windows{};
    return 0;
}
