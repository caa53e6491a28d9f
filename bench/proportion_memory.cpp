// proportion_memory [FOLDER]: the peak memory and time of each reader on files of many tiny pieces
// (the worst a file can make of its bytes) and on ordinary files, each read in a child process of
// its own (peak resident size from wait4), beside the file's size and the target of three times
// the size and 150 MB; and the time from SIGTERM to the end of a child still reading. Run from a
// Release build: build-rel/bench/proportion_memory [folder for the generated files].

#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/Dialogs.h"
#include "kit/EndSignals.h"
#include "kit/IniFile.h"
#include "kit/Paths.h"
#include "kit/RichDocument.h"
#include "kit/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;

namespace {

constexpr qint64 MB = 1000 * 1000;

void writeRepeated(const QString& path, const QByteArray& head, const QByteArray& unit, qint64 bytes,
                   const QByteArray& tail = QByteArray())
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(head);
    QByteArray block;
    while (block.size() < (1 << 20))
        block += unit;
    qint64 written = head.size();
    while (written + block.size() <= bytes - tail.size()) {
        f.write(block);
        written += block.size();
    }
    while (written + unit.size() <= bytes - tail.size()) {
        f.write(unit);
        written += unit.size();
    }
    f.write(tail);
}

QByteArray plainDeck(int pairs)
{
    QByteArray out = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= pairs; ++n) {
        out += "Q" + QByteArray::number(n) + "=<NAM>Category " + QByteArray::number(n % 17) +
               "%What is the meaning of the word number " + QByteArray::number(n) + " in this list?\r\n";
        out += "A" + QByteArray::number(n) + "=It means the thing numbered " + QByteArray::number(n) +
               ", as the list explains at length.\r\n";
    }
    return out;
}

QByteArray richDeck(int pairs, int tinyParagraphs)
{
    kit::RichDocument doc;
    kit::RichTable* table = doc.appendTable(pairs, DeckColumnCount);
    for (int r = 0; r < pairs; ++r)
        for (int c : {1, 4, 7, 8, 15, 18})
            table->cell(r, c).content =
                kit::RichContent::fromPlainText(QStringLiteral("The text of cell %1 of pair %2, a sentence long.").arg(c).arg(r + 1));
    for (int i = 0; i < tinyParagraphs; ++i) {
        kit::RichBlock block;
        block.inlines.append(kit::RichInline{});
        block.inlines.back().text = QStringLiteral("a");
        doc.content.blocks.append(block);
    }
    return doc.toNative();
}

struct Run {
    double seconds = 0;
    qint64 peakBytes = 0;
    int exitCode = -1;
    double endSeconds = -1; // from SIGTERM to the child's end, when one was sent
};

const char* self = nullptr;

/// Runs "self --read job path" in a fresh process; with terminateAfter >= 0, sends SIGTERM that
/// many seconds in.
Run inChild(const char* job, const QString& path, double terminateAfter = -1)
{
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    const QByteArray file = QFile::encodeName(path);
    const QByteArray peakFile = QFile::encodeName(QDir::tempPath()) + "/proportion_memory.peak";
    QFile::remove(QFile::decodeName(peakFile));
    qputenv("QM_PEAK_FILE", peakFile);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(self, self, "--read", job, file.constData(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    Run run;
    int status = 0;
    struct rusage usage {};
    if (terminateAfter >= 0) {
        ::usleep(useconds_t(terminateAfter * 1e6));
        QElapsedTimer sinceEnd;
        sinceEnd.start();
        ::kill(child, SIGTERM);
        ::wait4(child, &status, 0, &usage);
        run.endSeconds = sinceEnd.nsecsElapsed() / 1e9;
    } else {
        ::wait4(child, &status, 0, &usage);
    }
    run.seconds = clock.nsecsElapsed() / 1e9;
    QFile peak(QFile::decodeName(peakFile));
    run.peakBytes = peak.open(QIODevice::ReadOnly) ? peak.readAll().toLongLong() * 1024 : -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

/// Opens a deck as the program does; 0 when it opened.
int openDeck(const QString& path)
{
    int argc = 1;
    char name[] = "proportion_memory";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    kit::Dialogs::setUnattended(true);
    DeckPath = path;
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(path);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = 0;
    LoadStatus = lsOK;
    return OpenDeckFiles({}) && LoadStatus == lsOK ? 0 : 1;
}

/// Reads an RTF file and lays it out whole, as the introduction window shows it; 0 when shown.
int showRtf(const QString& path)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "proportion_memory";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const std::optional<kit::RichDocument> doc = kit::ReadRtfFile(path);
    if (!doc)
        return 1;
    QTextDocument text;
    doc->toTextDocument(text);
    text.setTextWidth(600);
    return text.size().height() > 0 ? 0 : 1;
}

int readOnly(const QString& path)
{
    return kit::Paths::read(path, kit::FileLimits::RtfDocument) ? 0 : 1;
}

void report(const char* what, const QString& path, const Run& run, const Run& baseline)
{
    const qint64 size = QFileInfo(path).size();
    const qint64 target = 3 * size + 150 * MB;
    std::printf("%-46s %8.1f MB  peak %8.1f MB (plain read %7.1f MB)  target %8.1f MB  %s  %6.2f s  %s",
                what, size / 1e6, run.peakBytes / 1e6, baseline.peakBytes / 1e6, target / 1e6,
                run.peakBytes <= target ? "within" : "OVER  ", run.seconds,
                run.exitCode == 0 ? "read" : run.endSeconds >= 0 ? "stopped" : "refused");
    if (run.endSeconds >= 0)
        std::printf("  SIGTERM heard in %.2f s (exit %d)", run.endSeconds, run.exitCode);
    std::printf("\n");
}

} // namespace

int readAs(const QString& job, const QString& path)
{
    if (job == QLatin1String("deck"))
        return openDeck(path);
    if (job == QLatin1String("companion"))  // the deck beside its companion, given by the companion
        return openDeck(path.left(path.size() - 1) + QLatin1Char('S'));
    if (job == QLatin1String("rtf"))
        return showRtf(path);
    return readOnly(path);
}

/// The process's own peak resident size (VmHWM), into the file the parent named: a forked child's
/// rusage counts its parent's pages too.
void tellPeak()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) {
            QFile out(QFile::decodeName(qgetenv("QM_PEAK_FILE")));
            if (out.open(QIODevice::WriteOnly))
                out.write(line.mid(6).trimmed().split(' ').value(0));
        }
}

int main(int argc, char** argv)
{
    self = argv[0];
    if (argc == 4 && qstrcmp(argv[1], "--read") == 0) {
        kit::EndSignals::install();
        const int result = readAs(QString::fromLatin1(argv[2]), QFile::decodeName(argv[3]));
        tellPeak();
        return result;
    }
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(folder);
    auto at = [&](const QString& name) -> QString { return folder + QLatin1Char('/') + name; };
    const QByteArray rtfHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";

    struct Case {
        const char* what;
        QString path;
        const char* job;
    };
    std::vector<Case> cases;

    // Decks: the worst cases, and ordinary decks of 5000 pairs.
    const QString companionDeck = at(QStringLiteral("COMPANION.QZS"));
    {
        QFile f(companionDeck);
        f.open(QIODevice::WriteOnly);
        f.write(plainDeck(10));
    }
    writeRepeated(CompanionPathFor(companionDeck), "[QUIZMARK]\r\n", "a\n", 60 * MB);
    cases.push_back({"companion of 'a' lines, 60 MB", CompanionPathFor(companionDeck), "companion"});
    const QString lineDeck = at(QStringLiteral("LINES.QZS"));
    writeRepeated(lineDeck, "[Quizmark]\r\n", "a\n", 114 * MB, "Q1=x\r\nA1=y\r\n");
    cases.push_back({"plain deck of 2-byte lines, 114 MB", lineDeck, "deck"});
    const QString plain = at(QStringLiteral("PLAIN.QZS"));
    {
        QFile f(plain);
        f.open(QIODevice::WriteOnly);
        f.write(plainDeck(5000));
    }
    cases.push_back({"plain deck of 5000 pairs", plain, "deck"});
    const QString tinyRich = at(QStringLiteral("TINY.qzu"));
    {
        QFile f(tinyRich);
        f.open(QIODevice::WriteOnly);
        f.write(richDeck(3, 4'000'000));
    }
    cases.push_back({".qzu of 4 M tiny paragraphs", tinyRich, "deck"});
    const QString rich = at(QStringLiteral("RICH.qzu"));
    {
        QFile f(rich);
        f.open(QIODevice::WriteOnly);
        f.write(richDeck(5000, 0));
    }
    cases.push_back({".qzu of 5000 pairs", rich, "deck"});

    // RTF documents laid out whole, as the introduction and side-file windows show them.
    const QString shortRtf = at(QStringLiteral("SHORTQ1.RTF"));
    writeRepeated(shortRtf, rtfHead, "a\\par\n", 100 * MB, "}");
    cases.push_back({"RTF of short paragraphs, 100 MB", shortRtf, "rtf"});
    const QString hugeRtf = at(QStringLiteral("HUGEQ1.RTF"));
    writeRepeated(hugeRtf, rtfHead, "a\\par\n", 416 * MB, "}");
    cases.push_back({"RTF of short paragraphs, 416 MB", hugeRtf, "rtf"});
    const QString proseRtf = at(QStringLiteral("PROSEQ1.RTF"));
    writeRepeated(proseRtf, rtfHead,
                  "A paragraph of ordinary prose, some sentences long, as a deck's introduction holds "
                  "them; {\\b a few words in bold} and the rest plain, about four hundred bytes in all, "
                  "which is what a page of text spends on each of its paragraphs when a word processor "
                  "writes it out in RTF without pictures, tables or anything else of that sort.\\par\n",
                  10 * MB, "}");
    cases.push_back({"RTF of prose paragraphs, 10 MB", proseRtf, "rtf"});

    std::printf("%-46s %11s  %s\n", "file", "size", "peak resident memory of a process reading it alone");
    for (const Case& c : cases) {
        const Run baseline = inChild("plain", c.path);
        report(c.what, c.path, inChild(c.job, c.path), baseline);
    }
    std::printf("\nSIGTERM 1 s into reading (the child ends once the reader stops):\n");
    for (const Case& c : cases) {
        const Run baseline = inChild("plain", c.path);
        report(c.what, c.path, inChild(c.job, c.path, 1.0), baseline);
    }
    return 0;
}
