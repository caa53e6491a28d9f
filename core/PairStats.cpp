#include "core/PairStats.h"

#include "core/DeckFiles.h"

#include "core/CompanionMerge.h"
#include "core/DeckStore.h"
#include "core/DeckWriteGate.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/TOstring.h"
#include "kit/base/IniFile.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace qm {

namespace {

// Field widths in line order; they add up to PairStatsFieldChars:
// last date, right today, Leitner box, right total, wrong today, wrong total, learned days,
// history status, flags, last time, edit date, edit time, identifier, spare.
constexpr std::array<int, 14> FieldWidths = {8, 2, 1, 4, 2, 2, 1, 1, 1, 6, 8, 6, 8, 8};

constexpr int fieldSum()
{
    int sum = 0;
    for (int width : FieldWidths)
        sum += width;
    return sum;
}
static_assert(fieldSum() == PairStatsFieldChars);

/// A value that does not fit its field would shift every field after it: keep it inside.
qint64 fitWidth(qint64 value, int width)
{
    qint64 limit = 1;
    for (int i = 0; i < width; ++i)
        limit *= 10;
    if (value < 0)
        return 0;
    return value >= limit ? limit - 1 : value;
}

/// The field's leading digits, blanks read as zeros (the padding of a right-aligned number).
int leadingDigits(QStringView field)
{
    int value = 0;
    for (QChar c : field) {
        if (c == QLatin1Char(' '))
            c = QLatin1Char('0');
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool isBlockLine(const QString& line)
{
    return line.size() >= 3 && line[1] == QLatin1Char('&') && line[2] == QLatin1Char('A');
}

} // namespace

PairStatsFields ParsePairStatsLine(const QString& line)
{
    std::array<int, 14> values{};
    const QString& text = line;
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    qsizetype pos = eq + 1; // no "=": the fields start at the first character
    for (size_t i = 0; i < FieldWidths.size(); ++i) {
        const int width = FieldWidths[i];
        if (pos + width <= text.size())
            values[i] = leadingDigits(QStringView(text).mid(pos, width));
        pos += width;
    }
    PairStatsFields f;
    f.lastDate = values[0];
    f.correctToday = values[1];
    f.leitnerBox = values[2];
    f.correctTotal = values[3];
    f.incorrectToday = values[4];
    f.incorrectTotal = values[5];
    f.learnedDays = values[6];
    f.historyStatus = values[7];
    f.flags = values[8];
    f.lastTime = values[9];
    f.editDate = values[10];
    f.editTime = values[11];
    f.id = values[12];
    f.spare = values[13];
    return f;
}

QString PairStatsLine(int n)
{
    const auto i = static_cast<size_t>(n);
    int history = PairHistoryStatus[i];
    int flags = PairFlags[i];
    const int pass = PairPassState[i];
    if (pass == psMissed && history < 4)
        history += 4;
    // Only an answered pair is marked asked: a resumed pass asks again the pair that was on the
    // screen unanswered, and a pair passed over by a jump.
    if ((pass == psRight || pass == psMissed) && flags <= 3)
        flags += 4;
    const std::array<qint64, 14> values = {
        PairLastDate[i], PairCorrectToday[i], PairLeitnerBox[i], PairCorrectTotal[i], PairIncorrectToday[i],
        PairIncorrectTotal[i], PairLearnedDays[i], history, flags, PairLastTime[i],
        PairEditDate[i], PairEditTime[i], PairID[i], PairSpare[i]};

    // Composed in place (a save writes thousands of lines): "Q&A" + n + "=", then each value
    // right-aligned with blanks in its field, as the fixed-width builder of the record lays it out.
    char line[PairStatsLineCapacity + 32];
    char* p = std::copy_n("Q&A", 3, line);
    p = std::to_chars(p, line + sizeof(line), n).ptr;
    *p++ = '=';
    for (size_t k = 0; k < values.size(); ++k) {
        char digits[24];
        const auto length = std::to_chars(digits, digits + sizeof(digits), fitWidth(values[k], FieldWidths[k])).ptr - digits;
        p = std::fill_n(p, std::max<qsizetype>(0, FieldWidths[k] - length), ' ');
        p = std::copy_n(digits, length, p);
    }
    return QString::fromLatin1(line, std::min<qsizetype>(p - line, PairStatsLineCapacity));
}

QString DefaultPairStatsTail(int today, int timeOfDay)
{
    TOstring tail(PairStatsLineCapacity);
    tail.AddInt(today, 8);
    tail.AddText(QStringLiteral("00100000000000"));
    tail.AddInt(timeOfDay, 6);
    tail.AddInt(today, 8);
    tail.AddInt(timeOfDay, 6);
    QString text = tail.Text();
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    return text;
}

QString DefaultPairStatsLine(int pairNo, const QString& tail, int id)
{
    // Written for every pair of a deck opened the first time: composed in one buffer.
    QString line;
    line.reserve(PairStatsLineCapacity + 24);
    line += QLatin1String("Q&A");
    AppendNumber(line, pairNo);
    line += QLatin1Char('=');
    line += QStringView(tail).left(32000);
    AppendNumber(line, id, 8);
    AppendNumber(line, 0, 8);
    line.truncate(PairStatsLineCapacity);
    return line;
}

int FindPairStatsBlockStart(const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (isBlockLine(lines[i]))
            return i;
    }
    return -1;
}

void FillPairStatsLines(const QStringList& fileLines)
{
    const int start = FindPairStatsBlockStart(fileLines);
    if (start < 0)
        return;
    for (int n = 1; n <= PairCount; ++n) {
        const int index = start + n - 1;
        if (index >= fileLines.size())
            break;
        PairStatsLines[static_cast<size_t>(n - 1)] = fileLines[index].left(PairStatsLineCapacity);
    }
}

QStringList BuildPairStatsBlock()
{
    QStringList block;
    block.reserve(PairCount);
    for (int n = 1; n <= PairCount; ++n)
        block.append(PairStatsLine(n));
    return block;
}

void ReplacePairStatsBlock(kit::IniFile& ini)
{
    ReplacePairStatsBlock(ini, BuildPairStatsBlock());
}

void ReplacePairStatsBlock(kit::IniFile& ini, const QStringList& block)
{
    QStringList& lines = ini.mutableLines();
    const int start = FindPairStatsBlockStart(lines);
    if (start >= 0) {
        QStringList kept = lines.mid(0, start);
        for (int i = start; i < lines.size(); ++i) {
            const QString& line = lines[i];
            const bool keyOrSection =
                line.contains(QLatin1Char('=')) || line.trimmed().startsWith(QLatin1Char('['));
            if (!isBlockLine(line) && keyOrSection)
                kept.append(line);
        }
        lines = kept;
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    lines.append(block);
}

bool SavePairStatsBlock(const QString& path, QString* error)
{
    kit::IniFile ini(path);
    ReplacePairStatsBlock(ini);
    return ini.save(error);
}

bool LoadPairStatistics(QString* error)
{
    kit::IniFile stats(StatsFilePath);
    if (DeckSettingsPath == StatsFilePath)
        return LoadPairStatistics(stats, stats, error);
    const kit::IniFile companion(DeckSettingsPath);
    return LoadPairStatistics(stats, companion, error);
}

bool LoadPairStatistics(kit::IniFile& stats, const kit::IniFile& companion, QString* error)
{
    const int timeNow = TimeOfDayNumber();
    const QString tail = DefaultPairStatsTail(Today, timeNow);

    Resume = companion.readInt(SettingsSection, QStringLiteral("Resume"), 0);

    // Fills the shuffle table from a freshly seeded generator before the identifiers are drawn.
    RandomizeFromClock();
    ShuffledRandom(2, 1);

    const bool restorePass = Resume == 1 || QuietReopen;
    const bool dayChanged = LastDayUsed < Today;
    // A pair's line is block start + n - 1 of the same file the loader took the lines from, so a
    // default line replaces a malformed line in place and a missing one goes to the end.
    // Taken for writing only when a line is replaced: an untouched file keeps its key index.
    int blockStart = FindPairStatsBlockStart(stats.lines());
    bool fileChanged = false;
    QByteArray asRead; // the file as read, once a line of it is replaced

    for (int n = 1; n <= PairCount; ++n) {
        const auto i = static_cast<size_t>(n);
        // Drawn for every pair, needed or not, so that the generator's sequence does not depend on
        // which lines are missing; the line itself is composed only when it is used.
        const int defaultId = RandomNumber(8);
        QString line = PairStatsLines[i - 1];
        if (line == QLatin1String("Z") || NewDeckSettings || !line.contains(QLatin1Char('='))) {
            line = DefaultPairStatsLine(n, tail, defaultId);
            if (!fileChanged)
                asRead = stats.toBytes();
            QStringList& fileLines = stats.mutableLines();
            if (blockStart < 0) {
                blockStart = static_cast<int>(fileLines.size());
                fileLines.append(line);
            } else if (blockStart + n - 1 < fileLines.size()) {
                fileLines[blockStart + n - 1] = line;
            } else {
                fileLines.append(line);
            }
            fileChanged = true;
            PairStatsLines[i - 1] = line;
        }

        const PairStatsFields f = ParsePairStatsLine(line);
        SetPairFromStatsFields(i, f, dayChanged, timeNow);
        PairID[i] = f.id == 0 ? RandomNumber(8) : f.id;
        PairPassState[i] = restorePass && f.flags >= 4 ? (f.historyStatus >= 4 ? psMissed : psRight) : psNotAsked;
    }

    if (!fileChanged || DeckLoadReadOnly || CompanionSharedByTwin)
        return true;
    return SaveWhileOpening(stats, asRead, error);
}

void SetPairFromStatsFields(size_t i, const PairStatsFields& f, bool dayChanged, int timeNow)
{
    PairLastDate[i] = f.lastDate;
    PairCorrectToday[i] = dayChanged ? 0 : f.correctToday;
    PairLeitnerBox[i] = f.leitnerBox < 1 ? 1 : f.leitnerBox;
    PairCorrectTotal[i] = f.correctTotal;
    PairIncorrectToday[i] = dayChanged ? 0 : f.incorrectToday;
    PairIncorrectTotal[i] = f.incorrectTotal;
    PairLearnedDays[i] = f.learnedDays;
    PairLastTime[i] = f.lastTime == 0 ? timeNow : f.lastTime;
    PairEditDate[i] = f.editDate == 0 ? Today : f.editDate;
    PairEditTime[i] = f.editTime == 0 ? timeNow : f.editTime;
    PairSpare[i] = f.spare;
    PairHistoryStatus[i] = f.historyStatus >= 4 ? f.historyStatus - 4 : f.historyStatus;
    PairFlags[i] = f.flags >= 4 ? (f.flags - 4) & (pfPriority | pfDisabled) : f.flags;
}

} // namespace qm
