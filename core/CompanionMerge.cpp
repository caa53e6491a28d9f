#include "core/CompanionMerge.h"

#include "core/DeckDiskStamp.h"
#include "core/DeckFiles.h"
#include "core/DeckStore.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/PairStats.h"
#include "kit/base/IniFile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace qm {

namespace {

/// What this copy knows of its progress files and options.
struct Noted {
    QHash<QString, QString> fileHashes;    // absolute path -> hash of the file as read or written
    QStringList progressLines;             // pair order, as this copy last composed them
    QHash<QString, QString> options;       // folded key -> value, as this copy last read or composed
    QHash<QString, QString> pendingOptions; // the options of a save not yet known to be written
    bool known = false;
    int takenPairs = 0;
};

Noted& noted()
{
    static Noted state;
    return state;
}

QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

QString fileHash(const kit::IniFile& file)
{
    // The file as the ini layer reads it: two readings of the same bytes give the same text, and a
    // file this copy wrote reads back as what it wrote.
    return DeckBytesStamp(file.toBytes());
}

bool isBookkeepingKey(const QString& folded)
{
    // Written by every save for itself: not options, never taken from the other copy.
    return folded == QLatin1String("lastdayused") || folded == QLatin1String("deckstamp");
}

QString foldKey(const QString& key)
{
    QString out = key;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return out;
}

/// The keys of the settings section in front of the progress block: folded key -> (key, value).
QHash<QString, std::pair<QString, QString>> optionKeys(const kit::IniFile& file)
{
    QHash<QString, std::pair<QString, QString>> keys;
    const QStringList& lines = file.lines();
    const int blockStart = FindPairStatsBlockStart(lines);
    const int end = blockStart < 0 ? int(lines.size()) : blockStart;
    bool inSection = false;
    for (int i = 0; i < end; ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            inSection = trimmed.compare(QLatin1Char('[') + SettingsSection + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || trimmed.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = trimmed.left(eq).trimmed();
        const QString folded = foldKey(key);
        if (isBookkeepingKey(folded) || keys.contains(folded))
            continue;
        keys.insert(folded, {key, file.readString(SettingsSection, key)});
    }
    return keys;
}

QHash<QString, QString> optionValues(const kit::IniFile& file)
{
    QHash<QString, QString> values;
    const auto keys = optionKeys(file);
    for (auto it = keys.begin(); it != keys.end(); ++it)
        values.insert(it.key(), it.value().second);
    return values;
}

/// The block of a progress file: from its first "&A" line, one line per pair.
QStringList progressBlock(const kit::IniFile& file)
{
    QStringList block;
    const QStringList& lines = file.lines();
    const int start = FindPairStatsBlockStart(lines);
    if (start < 0)
        return block;
    for (int i = start; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!(line.size() >= 3 && line[1] == QLatin1Char('&') && line[2] == QLatin1Char('A')))
            break;
        block.append(line);
    }
    return block;
}

/// A pair's key: its identifier and which of the pairs carrying it this is (a copied pair keeps
/// its original's identifier).
QStringList pairKeys(const QList<int>& ids)
{
    QHash<int, int> seen;
    QStringList keys;
    keys.reserve(ids.size());
    for (int id : ids)
        keys.append(QString::number(id) + QLatin1Char('#') + QString::number(seen[id]++));
    return keys;
}

QList<int> idsOf(const QStringList& lines)
{
    QList<int> ids;
    ids.reserve(lines.size());
    for (const QString& line : lines)
        ids.append(ParsePairStatsLine(line).id);
    return ids;
}

/// The record of a line without what belongs to a pass in progress (the +4 encodings), which
/// the reading copy decides for itself.
std::array<int, 13> record(const QString& line)
{
    const PairStatsFields f = ParsePairStatsLine(line);
    const int history = f.historyStatus >= 4 ? f.historyStatus - 4 : f.historyStatus;
    const int flags = f.flags >= 4 ? (f.flags - 4) & (pfPriority | pfDisabled) : f.flags;
    return {f.lastDate, f.correctToday, f.leitnerBox, f.correctTotal, f.incorrectToday, f.incorrectTotal,
            f.learnedDays, history, flags, f.lastTime, f.editDate, f.editTime, f.spare};
}

qint64 askedAt(const QString& line)
{
    const PairStatsFields f = ParsePairStatsLine(line);
    return qint64(f.lastDate) * 1000000 + f.lastTime;
}

/// Takes the record of line into pair n's entries, with the read rules of a load; the pair's place
/// in this copy's pass stays this copy's.
void adoptRecord(int n, const QString& line, bool dayChanged)
{
    const auto i = static_cast<size_t>(n);
    const PairStatsFields f = ParsePairStatsLine(line);
    SetPairFromStatsFields(i, f, dayChanged, TimeOfDayNumber());
    if (f.id != 0)
        PairID[i] = f.id;
}

/// Takes into the per-pair arrays the records of the pairs another copy studied (disk) since this
/// copy composed base.
int mergeProgress(const QStringList& base, const QStringList& disk, int diskDay)
{
    if (PairCount <= 0 || disk.isEmpty())
        return 0;
    QList<int> ourIds;
    ourIds.reserve(PairCount);
    for (int n = 1; n <= PairCount; ++n)
        ourIds.append(PairID[static_cast<size_t>(n)]);
    const QStringList ourKeys = pairKeys(ourIds);
    const QSet<QString> ourKeySet(ourKeys.begin(), ourKeys.end());

    QHash<QString, int> baseAt;
    const QStringList baseKeys = pairKeys(idsOf(base));
    for (int k = 0; k < baseKeys.size(); ++k)
        baseAt.insert(baseKeys[k], k);
    QHash<QString, int> diskAt;
    const QStringList diskKeys = pairKeys(idsOf(disk));
    for (int k = 0; k < diskKeys.size(); ++k)
        diskAt.insert(diskKeys[k], k);

    const bool dayChanged = diskDay < Today;
    int taken = 0;
    for (int n = 1; n <= PairCount; ++n) {
        const QString& key = ourKeys[n - 1];
        const auto b = baseAt.constFind(key);
        if (b == baseAt.constEnd())
            continue;  // a pair new to this copy since it last read or wrote the file: only its own
        const QString& baseLine = base[*b];
        int d = diskAt.value(key, -1);
        // A pair whose identifier the other copy does not know (one that read as zeros and was
        // given a new one here) is found at its place, when nothing of ours claims that line.
        if (d < 0 && *b < disk.size() && !ourKeySet.contains(diskKeys[*b]))
            d = *b;
        if (d < 0)
            continue;
        const QString& diskLine = disk[d];
        const QString ours = PairStatsLine(n);
        const auto ourRecord = record(ours);
        const auto diskRecord = record(diskLine);
        if (diskRecord == ourRecord)
            continue;
        const auto baseRecord = record(baseLine);
        bool takeDisk = false;
        if (ourRecord == baseRecord)
            takeDisk = true;  // studied only by the other copy
        else if (diskRecord == baseRecord)
            takeDisk = false; // studied only here
        else
            takeDisk = askedAt(diskLine) > askedAt(ours); // studied by both: the one asked last; ours on a tie
        if (takeDisk) {
            adoptRecord(n, diskLine, dayChanged);
            ++taken;
        }
    }
    return taken;
}

/// line with the pair number number.
QString renumbered(const QString& line, int number)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return QStringLiteral("Q&A") + QString::number(number) + line.mid(eq);
}

} // namespace

QStringList ProgressInDiskOrder(const kit::IniFile& progressFile)
{
    const QStringList disk = progressBlock(progressFile);
    QList<int> ourIds;
    ourIds.reserve(PairCount);
    for (int n = 1; n <= PairCount; ++n)
        ourIds.append(PairID[static_cast<size_t>(n)]);
    const QStringList ourKeys = pairKeys(ourIds);
    QHash<QString, int> ourAt;
    for (int k = 0; k < ourKeys.size(); ++k)
        ourAt.insert(ourKeys[k], k + 1);
    const QStringList diskKeys = pairKeys(idsOf(disk));
    const QSet<QString> diskKeySet(diskKeys.begin(), diskKeys.end());

    QStringList block;
    block.reserve(disk.size());
    for (int d = 0; d < disk.size(); ++d) {
        int n = ourAt.value(diskKeys[d], 0);
        // Identifiers the two copies gave on their own (an older deck, read as zeros by both):
        // the pair at the same place, when neither of the two is known to the other copy.
        // The identifier on disk becomes this copy's, so that the two copies agree from now on.
        if (n == 0 && d < PairCount && !diskKeySet.contains(ourKeys[d])) {
            n = d + 1;
            if (const int id = ParsePairStatsLine(disk[d]).id; id != 0)
                PairID[static_cast<size_t>(n)] = id;
        }
        block.append(n > 0 ? renumbered(PairStatsLine(n), d + 1) : disk[d]);
    }
    return block;
}

void NoteCompanionLoaded(const kit::IniFile& stats, const kit::IniFile& companion)
{
    Noted& state = noted();
    state = Noted{};
    state.fileHashes.insert(absolute(stats.path()), fileHash(stats));
    if (&stats != &companion)
        state.fileHashes.insert(absolute(companion.path()), fileHash(companion));
    state.progressLines = BuildPairStatsBlock();
    state.options = optionValues(companion);
    state.known = true;
}

void NoteCompanionWritten(const QString& path, const QByteArray& bytes)
{
    Noted& state = noted();
    if (!state.known)
        return;
    state.fileHashes.insert(absolute(path), DeckBytesStamp(bytes));
}

void NoteCompanionSaved(const QStringList& progressLines)
{
    Noted& state = noted();
    if (!state.known)
        return;
    state.progressLines = progressLines;
    state.options = state.pendingOptions;
}

void ForgetCompanionFiles()
{
    noted() = Noted{};
    CompanionSharedByTwin = false;
}

int LastMergeTakenPairs()
{
    return noted().takenPairs;
}

CompanionMerge MergeCompanionChanges(kit::IniFile& companion, const QString& progressPath, QString* why)
{
    Noted& state = noted();
    state.takenPairs = 0;
    if (!state.known)
        return CompanionMerge::Nothing;

    const QString optionsPath = DeckSettingsPath;
    const bool sameFile = absolute(optionsPath) == absolute(progressPath);
    const kit::IniFile diskOptions(optionsPath);
    kit::IniFile diskProgressFile;
    if (!sameFile)
        diskProgressFile.load(progressPath);
    const kit::IniFile& diskProgress = sameFile ? diskOptions : diskProgressFile;

    for (const kit::IniFile* file : {&diskOptions, &diskProgress}) {
        // A link is never written through: whatever it leads to is someone else's file.
        if (QFileInfo(file->path()).isSymLink()) {
            if (why)
                *why = file->path() + QStringLiteral(" is a symbolic link");
            return CompanionMerge::Unreadable;
        }
        if (!file->readError().isEmpty()) {
            if (why)
                *why = file->readError();
            return CompanionMerge::Unreadable;
        }
        // Something is there that another copy (or another program) wrote, and it is no companion
        // file: what it is cannot be told, so it is not replaced.
        if (file->existed() && !file->hasSection(SettingsSection) &&
            std::any_of(file->lines().begin(), file->lines().end(),
                        [](const QString& line) { return !line.trimmed().isEmpty(); })) {
            if (why)
                *why = file->path() + QStringLiteral(" does not hold the section [") + SettingsSection +
                       QStringLiteral("] of a companion file");
            return CompanionMerge::Unreadable;
        }
    }

    bool merged = false;
    // Progress: only when another copy wrote the file since this copy read or wrote it; otherwise
    // the arrays already hold everything the file does.
    const auto noted = state.fileHashes.constFind(absolute(progressPath));
    if (diskProgress.existed() && noted != state.fileHashes.constEnd() && *noted != fileHash(diskProgress)) {
        const int day = kit::IniFile::parseInt(
            diskProgress.readString(SettingsSection, QStringLiteral("LastDayUsed"), QStringLiteral("1")));
        state.takenPairs = mergeProgress(state.progressLines, progressBlock(diskProgress), day);
        merged = state.takenPairs > 0;
    }

    // Options: every time, against what this copy last wrote as well: a value taken over from the
    // other copy at one save must not be written over by this copy's older one at the next.
    const auto ours = optionKeys(companion);
    QHash<QString, QString> ourValues;
    for (auto it = ours.begin(); it != ours.end(); ++it)
        ourValues.insert(it.key(), it.value().second);
    state.pendingOptions = ourValues;
    if (diskOptions.existed()) {
        const auto disk = optionKeys(diskOptions);
        for (auto it = disk.begin(); it != disk.end(); ++it) {
            const QString& folded = it.key();
            const QString& diskValue = it.value().second;
            const auto our = ourValues.constFind(folded);
            bool take = false;
            if (our != ourValues.constEnd())
                take = *our != diskValue && state.options.contains(folded) && state.options.value(folded) == *our;
            else
                take = !state.options.contains(folded);  // a key the other copy added
            if (take) {
                companion.writeString(SettingsSection, our != ourValues.constEnd() ? ours.value(folded).first
                                                                                    : it.value().first,
                                      diskValue);
                merged = true;
            }
        }
    }
    return merged ? CompanionMerge::Merged : CompanionMerge::Nothing;
}

} // namespace qm
