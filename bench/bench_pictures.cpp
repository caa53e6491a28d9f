// Pictures in rich text, with the real main, question, answer and editor windows on the offscreen
// platform, each case beside its text-only twin in the same run and beside single decodes of the
// photo: the first question whose side RTF file holds 3 phone photos (4000x3000 JPEG); browsing 20
// pairs whose questions hold a photo each (question, answer, next); a rich deck's pair holding 3
// photos opened in the pair editor, and printed as a table into a PDF file. The whole program's
// start to its first question is timed too, with its memory there (resident set, in MB).
// The photos are made here: a noisy picture saved as JPEG, about as large as a phone's.

#include "bench/ProgramHarness.h"
#include "core/DeckTable.h"
#include "editor/TFEditor.h"
#include "kit/base/Picture.h"
#include "kit/base/RichDocument.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <random>

using namespace qm;

namespace {

using bench::close;
using bench::home;
using bench::pdfPath;
using bench::windows;

/// A phone photo: 4000x3000 pixels of light and colour that vary smoothly, with noise over them
/// as a camera's sensor gives, saved as JPEG at quality 92 (about 2.5 MB).
const QByteArray& photo()
{
    static const QByteArray bytes = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        std::mt19937 random(11);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int n = int(random() % 20) - 10;
                line[x] = qRgb(std::clamp(x * 255 / 4000 + n, 0, 255), std::clamp(y * 255 / 3000 + n, 0, 255),
                               std::clamp(128 + ((x / 40 + y / 30) % 2) * 60 + n, 0, 255));
            }
        }
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        if (!writer.write(image))
            qFatal("cannot make the photo");
        std::fprintf(stderr, "photo: 4000x3000 JPEG of %.2f MB\n", double(out.size()) / 1e6);
        return out;
    }();
    return bytes;
}

/// An RTF side file: a line of text and `photos` photos shown at 320x240.
QByteArray sideRtf(int photos)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Which bird is this?\\par ";
    for (int i = 0; i < photos; ++i)
        rtf += "{\\pict\\jpegblip\\picw4000\\pich3000\\picwgoal4800\\pichgoal3600 " + photo().toHex() + "}";
    return rtf + "\\par}";
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

/// A plain deck of `pairs` pairs in a folder of its own; with photos, each question has a side
/// RTF file holding that many.
QString plainDeck(const QString& name, int pairs, int photos)
{
    const QString deck = home().filePath(name + QStringLiteral("/") + name + QStringLiteral(".qzs"));
    QByteArray text = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int i = 1; i <= pairs; ++i)
        text += "Q" + QByteArray::number(i) + "=Which bird is this, number " + QByteArray::number(i) + "?\r\nA" +
                QByteArray::number(i) + "=A robin.\r\n";
    write(deck, text);
    if (photos > 0) {
        const QByteArray rtf = sideRtf(photos);
        for (int i = 1; i <= pairs; ++i)
            write(SideFilePath(deck, QStringLiteral("Q"), i, QStringLiteral(".RTF")), rtf);
    }
    return deck;
}

/// A rich deck of three pairs; the first one's question holds `photos` photos shown at 320x240.
QString richDeck(const QString& name, int photos)
{
    const QString deck = home().filePath(name + QStringLiteral("/") + name + QStringLiteral(".qzu"));
    kit::RichDocument doc;
    kit::RichTable* table = doc.appendTable(3, DeckColumnCount);
    for (int row = 1; row < 3; ++row) {
        table->cell(row, colQuestion).content.appendParagraph(QStringLiteral("Which tree is this?"));
        table->cell(row, colAnswer).content.appendParagraph(QStringLiteral("An oak."));
    }
    table->bestWidth = 1000;
    kit::RichContent& question = table->cell(0, colQuestion).content;
    question.appendParagraph(QStringLiteral("Which bird is this?"));
    auto picture = std::make_shared<kit::RichPicture>(kit::RichPicture{photo(), "jpeg", QSize(320, 240)});
    for (int i = 0; i < photos; ++i) {
        kit::RichInline item;
        item.kind = kit::RichInline::Kind::Picture;
        item.picture = picture;
        question.blocks.last().inlines.append(item);
    }
    table->cell(0, colAnswer).content.appendParagraph(QStringLiteral("A robin."));
    write(deck, doc.toNative());
    return deck;
}

/// The deck opened to its first question, painted.
void open(const QString& deck)
{
    if (!bench::open(deck))
        qFatal("%s did not open", qPrintable(deck));
}

void report(benchmark::State& state, quint64 decodesBefore)
{
    state.counters["decodes"] =
        benchmark::Counter(double(kit::Picture::decodeCount() - decodesBefore), benchmark::Counter::kAvgIterations);
}

void BM_DecodePhotoWhole(benchmark::State& state)
{
    // The baseline: one decode of the photo at its full size, as any image program does it.
    for (auto _ : state) {
        QByteArray bytes = photo();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "jpeg");
        const QImage image = reader.read();
        if (image.size() != QSize(4000, 3000))
            qFatal("the photo did not decode");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_FirstQuestion(benchmark::State& state)
{
    const int photos = int(state.range(0));
    // Three pairs, the fewest a deck's default study range takes without a word.
    const QString deck = plainDeck(QStringLiteral("First%1").arg(photos), 3, photos);
    open(deck);  // the deck's options written once
    close();
    const quint64 decodes = kit::Picture::decodeCount();
    for (auto _ : state) {
        open(deck);
        state.PauseTiming();
        close();
        state.ResumeTiming();
    }
    report(state, decodes);
}

void BM_Browse20Pairs(benchmark::State& state)
{
    const int photos = int(state.range(0));
    const QString deck = plainDeck(QStringLiteral("Browse%1").arg(photos), 20, photos);
    open(deck);
    close();
    const quint64 decodes = kit::Picture::decodeCount();
    for (auto _ : state) {
        open(deck);
        for (int i = 1; i < 20; ++i) {
            FQuestion->BBDispAnsClick();
            QCoreApplication::processEvents();
            FAnswer->repaint();
            FAnswer->BBNextQClick();
            QCoreApplication::processEvents();
            FQuestion->repaint();
        }
        state.PauseTiming();
        close();
        state.ResumeTiming();
    }
    report(state, decodes);
}

void BM_EditorOpen(benchmark::State& state)
{
    const int photos = int(state.range(0));
    const QString deck = richDeck(QStringLiteral("Editor%1").arg(photos), photos);
    const quint64 decodes = kit::Picture::decodeCount();
    for (auto _ : state) {
        state.PauseTiming();
        open(deck);
        state.ResumeTiming();
        FMain->EditFileInQMClick();
        QCoreApplication::processEvents();
        if (!FEditor || !FEditor->isVisible())
            qFatal("the editor did not open");
        FEditor->repaint();
        state.PauseTiming();
        FEditor->BBCloseClick();
        QCoreApplication::processEvents();
        close();
        state.ResumeTiming();
    }
    report(state, decodes);
}

void BM_PrintTable(benchmark::State& state)
{
    const int photos = int(state.range(0));
    const QString deck = richDeck(QStringLiteral("Print%1").arg(photos), photos);
    open(deck);
    const quint64 decodes = kit::Picture::decodeCount();
    for (auto _ : state) {
        FMain->PrintTablesClick();
        state.PauseTiming();
        if (QFileInfo(pdfPath()).size() == 0)
            qFatal("no PDF file was written");
        QFile::remove(pdfPath());
        state.ResumeTiming();
    }
    report(state, decodes);
    close();
}

void BM_ProgramStartToFirstQuestion(benchmark::State& state)
{
    // The program itself on the one-pair deck, as a new user: the time the first question was
    // painted, and the memory it holds then.
    const int photos = int(state.range(0));
    const QString source = plainDeck(QStringLiteral("Start%1").arg(photos), 3, photos);
    bench::ProgramRun run;
    for (auto _ : state) {
        run = bench::runProgram(QStringLiteral(QM_PROGRAM_PATH), source, [&](const QString& deck) {
            for (int i = 1; photos > 0 && i <= 3; ++i)
                QFile::copy(SideFilePath(source, QStringLiteral("Q"), i, QStringLiteral(".RTF")),
                            SideFilePath(deck, QStringLiteral("Q"), i, QStringLiteral(".RTF")));
        });
        state.SetIterationTime(run.seconds);
    }
    state.counters["rss_MB"] = run.rssMB;
    state.counters["peak_MB"] = run.peakMB;
}

} // namespace

BENCHMARK(BM_DecodePhotoWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstQuestion)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Browse20Pairs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorOpen)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintTable)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramStartToFirstQuestion)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
