// proportion_memory [FOLDER] [--all]: what a paragraph, an item and a table cell cost. Each file
// (ordinary large decks and documents, and the shapes that make the most pieces of their bytes) is
// read in a child process of its own, twice: with no count, for its peak resident memory (VmHWM)
// over the pieces it makes, less what a process reading a one-pair file needs; and with the limits
// in force, beside three times the file's size and 150 MB. kit/base/ContentLimits.h takes its costs
// from this table. --all adds the largest files and the time from SIGTERM to the end of a child
// still reading them. QM_ONLY=deck|rtf|companion runs one reader's cases, QM_CASE=TEXT those whose
// name holds TEXT. Run by hand:
// build/bench/proportion_memory [folder for the generated files, some 150 MB].

#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/base/ContentLimits.h"
#include "kit/base/Dialogs.h"
#include "kit/base/EndSignals.h"
#include "kit/base/IniFile.h"
#include "kit/base/Paths.h"
#include "kit/base/RichDocument.h"
#include "kit/base/RtfReader.h"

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

/// A deck as notes pasted from a word processor make it: every question and answer holds
/// `paragraphs` short paragraphs, each a bold term, a line of text and an italic note.
QByteArray notesDeck(int pairs, int paragraphs, bool tail = false)
{
    kit::RichDocument doc;
    kit::RichTextStyle bold;
    bold.bold = true;
    kit::RichTextStyle italic;
    italic.italic = true;
    const int boldStyle = doc.styles.textStyleIndex(bold);
    const int italicStyle = doc.styles.textStyleIndex(italic);
    kit::RichTable* table = doc.appendTable(pairs, DeckColumnCount);
    for (int r = 0; r < pairs; ++r)
        for (int c : {int(colQuestion), int(colAnswer)}) {
            kit::RichContent& content = table->cell(r, c).content;
            for (int p = 0; p < paragraphs; ++p) {
                kit::RichBlock block;
                block.inlines.append(kit::RichInline{kit::RichInline::Kind::Text, QStringLiteral("Term %1").arg(p + 1), boldStyle, {}, {}});
                block.inlines.append(kit::RichInline{kit::RichInline::Kind::Text, QStringLiteral(": what it means, "), 0, {}, {}});
                block.inlines.append(kit::RichInline{kit::RichInline::Kind::Text, QStringLiteral("see note %1").arg(r), italicStyle, {}, {}});
                if (tail)
                    block.inlines.append(kit::RichInline{kit::RichInline::Kind::Text, QStringLiteral("."), 0, {}, {}});
                content.blocks.append(block);
            }
        }
    return doc.toNative();
}

/// A deck of `pairs` pairs and nothing in them: each of its cells is a piece of a few bytes.
QByteArray emptyCellsDeck(int pairs)
{
    kit::RichDocument doc;
    kit::RichTable* table = doc.appendTable(pairs, DeckColumnCount);
    for (int r = 0; r < pairs; ++r)
        table->cell(r, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("q"));
    return doc.toNative();
}

/// A deck whose first question holds `paragraphs` empty paragraphs, or one paragraph of `items`
/// one-letter items in turn bold and plain.
QByteArray tinyPiecesDeck(int paragraphs, int items)
{
    kit::RichDocument doc;
    kit::RichTextStyle bold;
    bold.bold = true;
    const int boldStyle = doc.styles.textStyleIndex(bold);
    kit::RichTable* table = doc.appendTable(1, DeckColumnCount);
    kit::RichContent& content = table->cell(0, colQuestion).content;
    for (int i = 0; i < paragraphs; ++i)
        content.blocks.append(kit::RichBlock{});
    if (items > 0) {
        kit::RichBlock block;
        for (int i = 0; i < items; ++i)
            block.inlines.append(kit::RichInline{kit::RichInline::Kind::Text, QStringLiteral("a"), i % 2 ? boldStyle : 0, {}, {}});
        content.blocks.append(block);
    }
    table->cell(0, colAnswer).content = kit::RichContent::fromPlainText(QStringLiteral("a"));
    return doc.toNative();
}

/// A report a word processor exported: a table of `rows` rows of five cells, each row with its
/// own definition (borders, widths) as Word and LibreOffice write them.
QByteArray wordTableRtf(int rows)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    for (int r = 0; r < rows; ++r) {
        out += "\\trowd\\irow" + QByteArray::number(r) + "\\irowband" + QByteArray::number(r) +
               "\\ts11\\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10\\trbrdrl\\brdrs\\brdrw10"
               "\\trbrdrb\\brdrs\\brdrw10\\trbrdrr\\brdrs\\brdrw10\\trftsWidth1\\trpaddl108\\trpaddr108\n";
        for (int c = 1; c <= 5; ++c)
            out += "\\clvertalt\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                   "\\clbrdrr\\brdrs\\brdrw10\\cltxlrtb\\clftsWidth3\\clwWidth1915\\cellx" +
                   QByteArray::number(c * 1915) + "\n";
        for (int c = 1; c <= 5; ++c)
            out += "\\pard\\plain\\ql\\intbl\\f0\\fs20 Entry " + QByteArray::number(r) + " column " +
                   QByteArray::number(c) + (c == 2 ? " {\\b bold term}" : "") + "\\cell\n";
        out += "\\pard\\plain\\intbl\\row\n";
    }
    return out + "}";
}

/// Paragraphs, items and table cells as the readers count them, each cell with its content; the
/// RTF reader counts an empty cell twice, as the cell and the paragraph that ends it.
qint64 pieces(const kit::RichContent& content, bool rtf)
{
    qint64 count = 0;
    for (const kit::RichBlock& block : content.blocks) {
        count += 1 + block.inlines.size();
        if (block.kind == kit::RichBlock::Kind::Table && block.table)
            for (int r = 0; r < block.table->rows; ++r)
                for (int c = 0; c < block.table->columns; ++c) {
                    const kit::RichContent& cell = block.table->cell(r, c).content;
                    count += 1 + (rtf && cell.blocks.isEmpty() ? 1 : pieces(cell, rtf));
                }
    }
    return count;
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
        if (qEnvironmentVariableIsSet("QM_UNLIMITED")) {
            // What the pieces cost when nothing stops the reader: the measure for the limits.
            kit::ContentLimits unlimited;
            unlimited.deckFixedBytes = qint64(1) << 40;
            unlimited.documentFixedBytes = qint64(1) << 40;
            kit::ContentLimits::setForTests(unlimited);
        }
        const int result = readAs(QString::fromLatin1(argv[2]), QFile::decodeName(argv[3]));
        tellPeak();
        return result;
    }
    const bool all = argc > 1 && qstrcmp(argv[argc - 1], "--all") == 0;
    if (all)
        --argc;
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(folder);
    auto at = [&](const QString& name) -> QString { return folder + QLatin1Char('/') + name; };
    auto save = [&](const QString& name, const QByteArray& bytes) {
        QFile f(at(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
        return at(name);
    };
    const QByteArray rtfHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";

    struct Case {
        const char* what;
        QString path;
        const char* job;
    };
    std::vector<Case> cases;

    // Decks: ordinary large ones, then the most pieces a deck's bytes can spell.
    cases.push_back({"deck: 5000 pairs, one sentence a cell", save(QStringLiteral("RICH.qzu"), richDeck(5000, 0)), "deck"});
    cases.push_back({"deck: 5000 pairs of 8 noted paragraphs", save(QStringLiteral("NOTES8.qzu"), notesDeck(5000, 8)), "deck"});
    cases.push_back({"deck: 5000 pairs of 12 noted paragraphs", save(QStringLiteral("NOTES12.qzu"), notesDeck(5000, 12)), "deck"});
    cases.push_back({"deck: 5000 pairs of 12 noted sentences", save(QStringLiteral("NOTES12S.qzu"), notesDeck(5000, 12, true)), "deck"});
    cases.push_back({"deck: 5000 pairs of 24 noted paragraphs", save(QStringLiteral("NOTES24.qzu"), notesDeck(5000, 24)), "deck"});
    cases.push_back({"deck: 2 M empty paragraphs", save(QStringLiteral("EMPTYPARAS.qzu"), tinyPiecesDeck(2'000'000, 0)), "deck"});
    cases.push_back({"deck: 2 M one-letter items", save(QStringLiteral("TINYITEMS.qzu"), tinyPiecesDeck(0, 2'000'000)), "deck"});
    cases.push_back({"deck: 150,000 pairs of empty cells", save(QStringLiteral("EMPTYCELLS.qzu"), emptyCellsDeck(150'000)), "deck"});
    cases.push_back({"deck: 2 M tiny paragraphs", save(QStringLiteral("TINY.qzu"), richDeck(3, 2'000'000)), "deck"});

    // RTF documents laid out whole, as the introduction and side-file windows show them.
    cases.push_back({"RTF: 300-page report, 12,000 x 5 table", save(QStringLiteral("REPORTQ1.RTF"), wordTableRtf(12'000)), "rtf"});
    const QString proseRtf = at(QStringLiteral("PROSEQ1.RTF"));
    writeRepeated(proseRtf, rtfHead,
                  "A paragraph of ordinary prose, some sentences long, as a deck's introduction holds "
                  "them; {\\b a few words in bold} and the rest plain, about four hundred bytes in all, "
                  "which is what a page of text spends on each of its paragraphs when a word processor "
                  "writes it out in RTF without pictures, tables or anything else of that sort.\\par\n",
                  10 * MB, "}");
    cases.push_back({"RTF: prose paragraphs, 10 MB", proseRtf, "rtf"});
    const QString shortRtf = at(QStringLiteral("SHORTQ1.RTF"));
    writeRepeated(shortRtf, rtfHead, "a\\par\n", 2 * MB, "}");
    cases.push_back({"RTF: one-letter paragraphs, 2 MB", shortRtf, "rtf"});
    const QString itemsRtf = at(QStringLiteral("ITEMSQ1.RTF"));
    writeRepeated(itemsRtf, rtfHead, QByteArray("\\b a\\b0 a").repeated(5) + "\\par\n", 2 * MB, "}");
    cases.push_back({"RTF: paragraphs of 10 one-letter items, 2 MB", itemsRtf, "rtf"});
    const QString cellsRtf = at(QStringLiteral("CELLSQ1.RTF"));
    {
        QByteArray head = rtfHead + "\\trowd";
        for (int c = 1; c <= 64; ++c)
            head += "\\cellx" + QByteArray::number(c * 150);
        writeRepeated(cellsRtf, head + "\n\\pard\\intbl", QByteArray("\\cell").repeated(64) + "\\row\n", 2 * MB, "}");
    }
    cases.push_back({"RTF: empty cells of 64-cell rows, 2 MB", cellsRtf, "rtf"});

    // A companion file as large as a settings file may be, of long lines (notes kept per pair).
    const QString longCompanionDeck = save(QStringLiteral("NOTES.QZS"), plainDeck(10));
    {
        QByteArray lines = "[QUIZMARK]\r\n";
        for (int i = 0; i < 240'000; ++i)
            lines += "Note" + QByteArray::number(i) + '=' + QByteArray(240, 'n') + "\r\n";
        save(QFileInfo(CompanionPathFor(longCompanionDeck)).fileName(), lines);
    }
    cases.push_back({"companion of 240,000 long lines", CompanionPathFor(longCompanionDeck), "companion"});

    if (all) {
        // The largest files a reader takes, and the time to hear SIGTERM while reading them.
        const QString companionDeck = at(QStringLiteral("COMPANION.QZS"));
        save(QStringLiteral("COMPANION.QZS"), plainDeck(10));
        writeRepeated(CompanionPathFor(companionDeck), "[QUIZMARK]\r\n", "a\n", 60 * MB);
        cases.push_back({"companion of 'a' lines, 60 MB", CompanionPathFor(companionDeck), "companion"});
        const QString lineDeck = at(QStringLiteral("LINES.QZS"));
        writeRepeated(lineDeck, "[Quizmark]\r\n", "a\n", 114 * MB, "Q1=x\r\nA1=y\r\n");
        cases.push_back({"plain deck of 2-byte lines, 114 MB", lineDeck, "deck"});
        cases.push_back({"plain deck of 5000 pairs", save(QStringLiteral("PLAIN.QZS"), plainDeck(5000)), "deck"});
        const QString longRtf = at(QStringLiteral("LONGQ1.RTF"));
        writeRepeated(longRtf, rtfHead, "a\\par\n", 100 * MB, "}");
        cases.push_back({"RTF of short paragraphs, 100 MB", longRtf, "rtf"});
    }

    // The pieces each file makes, counted here (the reader counts alike), and what a process that
    // reads nothing but a one-pair file of the same kind needs.
    auto piecesOf = [](const Case& c) -> qint64 {
        kit::ContentLimits unlimited;
        unlimited.deckFixedBytes = qint64(1) << 40;
        unlimited.documentFixedBytes = qint64(1) << 40;
        kit::ContentLimits::setForTests(unlimited);
        qint64 count = -1;
        if (QLatin1String(c.job) == QLatin1String("rtf")) {
            if (const std::optional<kit::RichDocument> doc = kit::ReadRtfFile(c.path))
                count = pieces(doc->content, true);
        } else if (c.path.endsWith(QLatin1String(".qzu"))) {
            QFile f(c.path);
            if (f.open(QIODevice::ReadOnly))
                if (const std::optional<kit::RichDocument> doc = kit::RichDocument::fromNative(f.readAll()))
                    count = pieces(doc->content, false);
        }
        kit::ContentLimits::setForTests(kit::ContentLimits{});
        return count;
    };
    const Run deckBase = inChild("deck", save(QStringLiteral("ONE.qzu"), richDeck(1, 0)));
    const Run rtfBase = inChild("rtf", save(QStringLiteral("ONEQ1.RTF"), rtfHead + "a\\par}"));
    std::printf("A process that opens a one-pair deck peaks at %.1f MB, one that shows a one-line RTF at %.1f MB.\n\n",
                deckBase.peakBytes / 1e6, rtfBase.peakBytes / 1e6);
    std::printf("%-42s %8s %9s | %-28s | %-38s\n", "", "", "", "read whole (no count)", "with the limits in force");
    std::printf("%-42s %8s %9s | %9s %9s %8s | %9s %9s %-8s %-6s\n", "file", "size MB", "pieces", "peak MB",
                "per piece", "per byte", "peak MB", "allowed", "result", "");
    const QByteArray only = qgetenv("QM_ONLY");  // "deck" or "rtf": the cases of that reader alone
    for (const Case& c : cases) {
        if (!only.isEmpty() && only != c.job)
            continue;
        if (!qEnvironmentVariableIsEmpty("QM_CASE") && !QString::fromLatin1(c.what).contains(qEnvironmentVariable("QM_CASE")))
            continue;
        const qint64 size = QFileInfo(c.path).size();
        const qint64 count = piecesOf(c);
        const Run& base = QLatin1String(c.job) == QLatin1String("rtf") ? rtfBase : deckBase;
        qputenv("QM_UNLIMITED", "1");
        const Run whole = inChild(c.job, c.path);
        qunsetenv("QM_UNLIMITED");
        const Run limited = inChild(c.job, c.path);
        const qint64 allowed = 3 * size + 150 * MB;
        std::printf("%-42s %8.1f %9lld | %9.1f %9.0f %8.1f | %9.1f %9.1f %-8s %-6s\n", c.what, size / 1e6,
                    static_cast<long long>(count), whole.peakBytes / 1e6,
                    count > 0 ? double(whole.peakBytes - base.peakBytes) / count : 0.0,
                    double(whole.peakBytes - base.peakBytes) / size, limited.peakBytes / 1e6, allowed / 1e6,
                    limited.exitCode == 0 ? "read" : "refused", limited.peakBytes <= allowed ? "within" : "OVER");
    }
    if (all) {
        std::printf("\nSIGTERM 1 s into reading (the child ends once the reader stops):\n");
        for (const Case& c : cases) {
            const Run baseline = inChild("plain", c.path);
            report(c.what, c.path, inChild(c.job, c.path, 1.0), baseline);
        }
    }
    return 0;
}
