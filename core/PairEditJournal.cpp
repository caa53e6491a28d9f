#include "core/PairEditJournal.h"

#include "core/DeckFileNames.h"
#include "core/DeckFiles.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/FileEntry.h"
#include "kit/base/FileLimits.h"
#include "kit/base/LockFile.h"
#include "kit/base/Paths.h"
#include "kit/base/RenameNoReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// The first version named the progress files only; the second adds the old deck's checksum, so
// that a deck changed by hand after a crash is told apart from one the edit never reached.
const QByteArray JournalHeaderV1 = "QuizmarkPairEdit 1";
const QByteArray JournalHeader = "QuizmarkPairEdit 2";

// The largest journal an edit of the program can write, worked out from its lines:
// - steps: an insertion before pair 1 of a deck of 5000 pairs moves the six side files of every
//   pair; a copy brings six more in: 6 * 5001 + 6 steps. A step line is "step 0 " and three
//   base64 fields with two blanks between them and a newline: two file names of at most 255 bytes
//   (344 characters each in base64) and a temporary name of at most 160 (216): the deck's stem,
//   cut, and the edit's numbers.
// - progress: the companion file and a student's statistics file, each at most 4 MiB (5000
//   progress lines of 70 bytes and the options take about 360 KiB); a line is "progress ", the
//   path (at most 4096 bytes), the content, both in base64, a blank and a newline.
// - the header, deck, old and end lines: less than 256 bytes; the first version's transfer-file
//   paths: six paths more.
// That is about 38 MB; anything larger is no journal of ours and is not read.
constexpr qint64 base64Size(qint64 bytes)
{
    return (bytes + 2) / 3 * 4;
}
constexpr qint64 MaxSteps = 6 * (qint64(MaxPlainPairs) + 1) + 6;
constexpr qint64 MaxNameBytes = 255;
constexpr qint64 MaxTemporaryBytes = DeckFileNames::MaxTemporaryNameBytes;
constexpr qint64 MaxPathBytes = 4096;
constexpr qint64 MaxProgressBytes = 4 * 1024 * 1024;
constexpr qint64 StepLineBytes = 7 + 2 * base64Size(MaxNameBytes) + base64Size(MaxTemporaryBytes) + 3;
constexpr qint64 ProgressLineBytes = 9 + base64Size(MaxPathBytes) + base64Size(MaxProgressBytes) + 2;
constexpr qint64 MaxJournalBytes =
    256 + MaxSteps * StepLineBytes + 2 * ProgressLineBytes + 6 * base64Size(MaxPathBytes);

std::function<bool(const QString&, const QString&)>& renameFailure()
{
    static std::function<bool(const QString&, const QString&)> failWhen;
    return failWhen;
}

std::function<bool(PairEditStop, int)>& stopWhen()
{
    static std::function<bool(PairEditStop, int)> stop;
    return stop;
}

void stopPoint(PairEditStop where, int index = 0)
{
    if (stopWhen() && stopWhen()(where, index))
        throw PairEditStopped{};
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray field(const QString& text)
{
    return text.isEmpty() ? QByteArray("-") : text.toUtf8().toBase64();
}

/// A field as the journal writes it: "-" for nothing, else strict base64 of UTF-8.
bool textOf(const QByteArray& field, QString* text)
{
    text->clear();
    if (field == "-")
        return true;
    const auto decoded = QByteArray::fromBase64Encoding(field, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return false;
    *text = QString::fromUtf8(decoded.decoded);
    return text->toUtf8() == decoded.decoded;
}

QString folderOf(const QString& deckPath)
{
    return QFileInfo(deckPath).absolutePath() + QLatin1Char('/');
}

// ---------------------------------------------------------------- files, without following links

using kit::EntryKind;

/// A link, folder or special file where the program only ever makes plain files: something a
/// crafted folder put there.
bool isForeign(EntryKind kind)
{
    return kind == EntryKind::Link || kind == EntryKind::Folder || kind == EntryKind::Special;
}

// ---------------------------------------------------------------- the journal's text

struct DeckState {
    qint64 size = -1; // -1: no deck (the old deck of a deck never written before); -2: a deck that
                      // could not be read (matches nothing)
    QString stamp;
};

/// The deck as it is on disk now.
DeckState deckOnDisk(const QString& deckPath, qint64 limit)
{
    DeckState state;
    const kit::Paths::FileRead read =
        kit::Paths::read(deckPath, kit::FileLimit{std::min(limit, kit::FileLimits::RichDeck.bytes), "a deck"},
                         kit::Paths::Links::NoLinks);
    switch (read.status) {
    case kit::Paths::ReadStatus::Missing:
        break;
    case kit::Paths::ReadStatus::Read:
        state.size = read.bytes.size();
        state.stamp = DeckBytesStamp(read.bytes);
        break;
    default:
        state.size = -2;
        break;
    }
    return state;
}

QByteArray stateLine(const char* kind, DeckState state)
{
    state.size = std::max<qint64>(state.size, -1);
    return QByteArray(kind) + ' ' + QByteArray::number(state.size) + ' ' +
           (state.size < 0 ? QByteArray("-") : state.stamp.toLatin1()) + '\n';
}

QByteArray journalBytes(const PairEditChange& change, const DeckState& old)
{
    QByteArray out = JournalHeader + '\n';
    out += stateLine("deck", {change.deckBytes.size(), DeckBytesStamp(change.deckBytes)});
    out += stateLine("old", old);
    for (const auto& [path, bytes] : change.progressFiles)
        out += "progress " + field(QFileInfo(path).absoluteFilePath()) + ' ' +
               (bytes.isEmpty() ? QByteArray("-") : bytes.toBase64()) + '\n';
    // A transfer file's own path is of no use to a recovery (it only ever finds the file under
    // its temporary name), so it is not written.
    for (const PairEditStep& step : change.steps)
        out += "step " + QByteArray(step.outside ? "1 " : "0 ") + field(step.outside ? QString() : step.source) + ' ' +
               field(step.temporary) + ' ' + field(step.target) + '\n';
    out += "end\n";
    return out;
}

struct Journal {
    int version = 0;
    DeckState deck;
    bool hasOld = false;
    DeckState old;
    PairEditChange change;
    /// It names temporary names of the previous release, which carry no deck's name: they may be
    /// another deck's waiting files.
    bool sharedNames = false;
};

bool parseState(const QList<QByteArray>& parts, DeckState* state, bool mayBeAbsent)
{
    bool ok = false;
    state->size = parts[1].toLongLong(&ok);
    if (!ok || state->size < (mayBeAbsent ? -1 : 0))
        return false;
    if (state->size < 0)
        return parts[2] == "-";
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{16}$"));
    state->stamp = QString::fromLatin1(parts[2]);
    return hex.match(state->stamp).hasMatch();
}

/// Reads the journal's lines; any line of another shape, a missing or repeated one, or anything
/// after "end" refuses the whole journal.
bool parseJournal(const QByteArray& bytes, Journal& journal, QString* why)
{
    *why = QStringLiteral("it is not in the form the program writes");
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty())
        return false;
    if (lines.first() == JournalHeader)
        journal.version = 2;
    else if (lines.first() == JournalHeaderV1)
        journal.version = 1;
    else
        return false;
    bool hasDeck = false;
    qsizetype i = 1;
    for (; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line == "end")
            break;
        const QList<QByteArray> parts = line.split(' ');
        const QByteArray& kind = parts.first();
        if (kind == "deck" && parts.size() == 3 && !hasDeck) {
            hasDeck = parseState(parts, &journal.deck, false);
            if (!hasDeck)
                return false;
        } else if (kind == "old" && parts.size() == 3 && journal.version == 2 && !journal.hasOld) {
            journal.hasOld = parseState(parts, &journal.old, true);
            if (!journal.hasOld)
                return false;
        } else if (kind == "progress" && parts.size() == 3 && journal.change.progressFiles.size() < 2) {
            QString path;
            if (!textOf(parts[1], &path) || path.isEmpty())
                return false;
            QByteArray content;
            if (parts[2] != "-") {
                const auto decoded = QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded)
                    return false;
                content = decoded.decoded;
            }
            journal.change.progressFiles.emplace_back(path, content);
        } else if (kind == "step" && parts.size() == 5 && (parts[1] == "0" || parts[1] == "1") &&
                   qint64(journal.change.steps.size()) < MaxSteps) {
            PairEditStep step;
            step.outside = parts[1] == "1";
            if (!textOf(parts[2], &step.source) || !textOf(parts[3], &step.temporary) ||
                !textOf(parts[4], &step.target))
                return false;
            // The first version wrote a transfer file's own path; nothing of the recovery uses it,
            // and the second writes none.
            if (step.outside && journal.version == 2 && !step.source.isEmpty())
                return false;
            if (step.outside)
                step.source.clear();
            journal.change.steps.push_back(step);
        } else {
            return false;
        }
    }
    // "end", then only the newline that ends it.
    if (i >= lines.size() || !(i + 2 == lines.size() && lines.last().isEmpty())) {
        *why = QStringLiteral("it is incomplete or has something after its end");
        return false;
    }
    if (!hasDeck || (journal.version == 2 && !journal.hasOld))
        return false;
    return true;
}

/// The names a journal of the deck at deckPath may give: its own numbered side files (in any case,
/// as decks copied from Windows carry them) and its own temporary names (or the previous release's,
/// which carried no deck name), plain names in the deck's folder; and its progress may go only to
/// progressPaths.
bool checkNames(const QString& deckPath, const QStringList& progressPaths, Journal& journal, QString* why)
{
    const DeckFileNames deck(deckPath);
    // Numbers as the program writes them: no leading zero, at most the pairs a deck can have.
    static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{0,5}$"));
    QSet<QString> temporaries;
    QSet<QString> sources;
    QSet<QString> targets;
    for (const PairEditStep& step : journal.change.steps) {
        const bool shared = DeckFileNames::isSharedTemporaryName(step.temporary);
        if ((!deck.isTemporaryName(step.temporary) && !shared) || temporaries.contains(step.temporary)) {
            *why = QStringLiteral("it names a file that is no temporary name of the program for this deck: ") +
                   step.temporary;
            return false;
        }
        journal.sharedNames = journal.sharedNames || shared;
        temporaries.insert(step.temporary);
        for (const auto& [name, seen] : {std::pair{&step.source, &sources}, std::pair{&step.target, &targets}}) {
            if (name->isEmpty())
                continue;
            const auto side = deck.sideFile(*name);
            const QString key = DeckFileNames::key(*name);
            if (!side || !number.match(side->number).hasMatch() || seen->contains(key)) {
                *why =
                    QStringLiteral("it names a file that is not a picture, sound or text file of the deck: ") + *name;
                return false;
            }
            seen->insert(key);
        }
    }
    QSet<QString> allowed;
    for (const QString& path : progressPaths)
        if (!path.isEmpty())
            allowed.insert(QFileInfo(path).absoluteFilePath());
    QSet<QString> written;
    for (auto& [path, bytes] : journal.change.progressFiles) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (!QFileInfo(path).isAbsolute() || !allowed.contains(absolute) || written.contains(absolute)) {
            *why = QStringLiteral("it names a progress file that is not this deck's: ") + path;
            return false;
        }
        written.insert(absolute);
        path = absolute;
    }
    return true;
}

// ---------------------------------------------------------------- carrying a change out

/// Each file to its temporary name. A file already there (a step done before) counts as done.
bool setAside(const PairEditChange& change, QString* error)
{
    const QString folder = folderOf(change.deckPath);
    for (size_t i = 0; i < change.steps.size(); ++i) {
        const PairEditStep& step = change.steps[i];
        const QString temporary = folder + step.temporary;
        if (step.source.isEmpty())
            continue;
        bool ok = true;
        QString why;
        if (step.outside) {
            // A transfer file from another folder is copied; it stays where it is for a retry.
            ok = kit::CopyToNewFile(step.source, temporary, &why);
        } else {
            const QString source = folder + step.source;
            ok = (kit::EntryAt(temporary) == EntryKind::Plain && kit::EntryAt(source) == EntryKind::Absent) ||
                 RenamePairFile(source, temporary);
        }
        if (!ok) {
            if (error)
                *error = QStringLiteral("the file ") + (step.outside ? step.source : folder + step.source) +
                         QStringLiteral(" could not be renamed");
            return false;
        }
        stopPoint(PairEditStop::SetAside, int(i));
    }
    return true;
}

/// Each file from its temporary name to its new one, then the ones that go are removed (a rename
/// that fails leaves them there to be put back). A step whose temporary file is gone was done
/// before.
bool giveNewNames(const PairEditChange& change, QString* error)
{
    const QString folder = folderOf(change.deckPath);
    for (const bool removals : {false, true}) {
        for (size_t i = 0; i < change.steps.size(); ++i) {
            const PairEditStep& step = change.steps[i];
            const QString temporary = folder + step.temporary;
            if (step.target.isEmpty() != removals || kit::EntryAt(temporary) == EntryKind::Absent)
                continue;
            const bool ok =
                removals ? kit::RemovePlainFile(temporary) : RenamePairFile(temporary, folder + step.target);
            if (!ok) {
                if (error)
                    *error = QStringLiteral("the file ") + (step.source.isEmpty() ? step.temporary : step.source) +
                             QStringLiteral(" could not be renamed to ") + folder + step.target;
                return false;
            }
            stopPoint(PairEditStop::Renamed, int(i));
        }
    }
    return true;
}

/// Each file still under its temporary name back to where it came from; a copied-in file goes.
bool putBack(const PairEditChange& change)
{
    const QString folder = folderOf(change.deckPath);
    bool ok = true;
    for (auto it = change.steps.rbegin(); it != change.steps.rend(); ++it) {
        const QString temporary = folder + it->temporary;
        if (kit::EntryAt(temporary) == EntryKind::Absent)
            continue;
        if (it->outside || it->source.isEmpty())
            ok = kit::RemovePlainFile(temporary) && ok;
        else
            ok = RenamePairFile(temporary, folder + it->source) && ok;
    }
    return ok;
}

bool writeProgressFiles(const PairEditChange& change, QString* error,
                        kit::AtomicFile::FolderSync folderSync = kit::AtomicFile::FolderSync::Now)
{
    for (const auto& [path, bytes] : change.progressFiles) {
        QString why;
        if (!kit::AtomicFile::write(path, bytes, kit::FileLimits::Settings, &why, folderSync)) {
            if (error)
                *error = QStringLiteral("the file ") + path + QStringLiteral(" could not be written (") + why +
                         QLatin1Char(')');
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- recovery

/// "A, B and 3 more": a list of file names short enough for a message.
QString someNames(const QStringList& names)
{
    constexpr int shownNames = 8;
    QStringList list = names.mid(0, shownNames);
    QString text = list.join(QStringLiteral(", "));
    if (names.size() > shownNames)
        text += QStringLiteral(" and %1 more").arg(names.size() - shownNames);
    return text;
}

/// The files of the journal that still wait under a temporary name.
QStringList waitingFiles(const QString& folder, const PairEditChange& change)
{
    QStringList names;
    for (const PairEditStep& step : change.steps)
        if (kit::EntryAt(folder + step.temporary) == EntryKind::Plain)
            names.append(step.temporary);
    return names;
}

/// Files under the deck's temporary names (or the previous release's) in its folder, when the
/// journal cannot say which.
QStringList temporaryNamesIn(const QString& deckPath)
{
    const DeckFileNames deck(deckPath);
    QStringList names;
    for (const QString& name : QDir(deck.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (deck.isTemporaryName(name) || DeckFileNames::isSharedTemporaryName(name))
            names.append(name);
    return names;
}

/// A name for a file that waited under a temporary name and cannot take a number: its old name
/// (or its new one) with ".recovered", and a count when that is taken.
QString visibleName(const QString& folder, const QString& base)
{
    for (int n = 1; n < 1000; ++n) {
        const QString name = base + QStringLiteral(".recovered") + (n == 1 ? QString() : QString::number(n));
        if (kit::EntryAt(folder + name) == EntryKind::Absent)
            return name;
    }
    return QString();
}

PairEditRecoveryReport report(PairEditRecovery result, const QString& caption, const QString& text)
{
    return {result, caption, text};
}

const QString NotFinishedCaption = QStringLiteral("Interrupted Edit Not Finished");

PairEditRecoveryReport notFinished(const QString& deckPath, const QString& why, const QStringList& waiting)
{
    const QString folder = QFileInfo(deckPath).absolutePath();
    QString text = QStringLiteral("An interrupted edit of ") + shown(deckPath) +
                   QStringLiteral(" (inserting, deleting, copying or moving pairs) could not be finished: ") + why +
                   QStringLiteral(".");
    if (!waiting.isEmpty())
        text += QStringLiteral("  Pictures, sounds or text files of its pairs still wait under temporary names in ") +
                shown(folder) + QStringLiteral(" (%1): ").arg(waiting.size()) + someNames(waiting) +
                QStringLiteral(".");
    text += QStringLiteral("  Its note ") + shown(PairEditJournalPath(deckPath)) +
            QStringLiteral(" was kept, and the next open of the deck tries again.  Until then no pair can be "
                           "inserted, deleted, copied or moved.");
    return report(PairEditRecovery::Unfinished, NotFinishedCaption, text);
}

PairEditRecoveryReport refused(const QString& deckPath, const QString& why)
{
    const QString folder = QFileInfo(deckPath).absolutePath();
    const QString journal = PairEditJournalPath(deckPath);
    QString text = QStringLiteral("The file ") + shown(journal) +
                   QStringLiteral(" beside the deck is not a note of an interrupted edit that this program wrote "
                                  "for this deck (") +
                   why + QStringLiteral("), so nothing it names was changed.");
    const QStringList waiting = temporaryNamesIn(deckPath);
    if (!waiting.isEmpty())
        text += QStringLiteral("  Files under the program's temporary names in ") + shown(folder) +
                QStringLiteral(": ") + someNames(waiting) + QStringLiteral(".");
    text += QStringLiteral("  No pair can be inserted, deleted, copied or moved until that file is removed.");
    return report(PairEditRecovery::Refused, NotFinishedCaption, text);
}

/// Every file the chosen way will rename, remove or write must be a plain file (or absent where a
/// file is to come), so that nothing is half done when one of them is in the way.
bool checkWay(const QString& folder, const Journal& journal, bool forward, QString* why, bool* hostile)
{
    *hostile = false;
    for (const PairEditStep& step : journal.change.steps) {
        const EntryKind temporary = kit::EntryAt(folder + step.temporary);
        if (temporary == EntryKind::Absent)
            continue;
        if (temporary != EntryKind::Plain) {
            *hostile = isForeign(temporary);
            *why = QStringLiteral("the file ") + step.temporary + QStringLiteral(" is not a plain file");
            return false;
        }
        const QString& goesTo = forward ? step.target : (step.outside ? QString() : step.source);
        if (goesTo.isEmpty())
            continue;
        const EntryKind there = kit::EntryAt(folder + goesTo);
        if (there != EntryKind::Absent) {
            *hostile = isForeign(there);
            *why = QStringLiteral("the file ") + goesTo + QStringLiteral(" is in the way");
            return false;
        }
    }
    if (forward)
        for (const auto& file : journal.change.progressFiles) {
            const EntryKind there = kit::EntryAt(file.first);
            if (there != EntryKind::Absent && there != EntryKind::Plain) {
                *hostile = true;
                *why = QStringLiteral("the file ") + shown(file.first) + QStringLiteral(" is not a plain file");
                return false;
            }
        }
    return true;
}

/// Read and validate: the journal of the deck, parsed and held to the deck's own names. A report
/// when there is none, or it may not be used or cannot be read now.
std::optional<PairEditRecoveryReport> readJournal(const QString& deckPath, const QStringList& progressPaths,
                                                  Journal& journal)
{
    const kit::Paths::FileRead read =
        kit::Paths::read(PairEditJournalPath(deckPath), kit::FileLimit{MaxJournalBytes, "a note of an edit"},
                         kit::Paths::Links::NoLinks);
    QString why = read.reason;
    switch (read.status) {
    case kit::Paths::ReadStatus::Missing:
        return PairEditRecoveryReport{};
    case kit::Paths::ReadStatus::Read:
        break;
    case kit::Paths::ReadStatus::NotRegular:
    case kit::Paths::ReadStatus::Link:
    case kit::Paths::ReadStatus::TooLarge:
        return refused(deckPath, why);
    case kit::Paths::ReadStatus::Failed:
        return notFinished(deckPath, QStringLiteral("its note could not be read (") + why + QLatin1Char(')'),
                           temporaryNamesIn(deckPath));
    }
    try {
        if (!parseJournal(read.bytes, journal, &why))
            return refused(deckPath, why);
    } catch (const std::bad_alloc&) {
        return refused(deckPath, QStringLiteral("there is not enough memory to read it"));
    }
    if (!checkNames(deckPath, progressPaths, journal, &why))
        return refused(deckPath, why);
    journal.change.deckPath = deckPath;
    return std::nullopt;
}

enum class Way { Finish, Undo, SetAside };

/// Which way the journal goes: the deck on disk tells how far the edit came (its new bytes are the
/// point of no return). Set aside, with the reason, when no renumbering can be trusted.
Way chooseWay(const Journal& journal, QString* why)
{
    if (journal.sharedNames) {
        *why = QStringLiteral("it was written by an earlier version of the program, whose temporary names carry no "
                              "deck's name, so the files under them may be another deck's");
        return Way::SetAside;
    }
    const DeckState deck = deckOnDisk(journal.change.deckPath, std::max(journal.deck.size, journal.old.size));
    const auto same = [&deck](const DeckState& state) {
        return deck.size == state.size && (deck.size < 0 || deck.stamp == state.stamp);
    };
    if (same(journal.deck))
        return Way::Finish;
    if (journal.hasOld && same(journal.old))
        return Way::Undo;
    // The first version noted no old deck: one that is not the new deck may be the old one or one
    // changed by hand after the crash, and an undo of the latter would give its pairs other
    // pairs' files.
    *why = journal.hasOld ? QStringLiteral("the deck was changed after it: it is neither the deck before the edit "
                                           "nor the deck after it")
                          : QStringLiteral("the deck is not the one after the edit, and the note, written by an "
                                           "earlier version of the program, cannot tell whether it is the one "
                                           "before it or was changed by hand since");
    return Way::SetAside;
}

/// Set aside: which numbering the deck follows is unknown, so no file takes a number. Each waiting
/// file comes back under a visible name, and the note is kept aside.
PairEditRecoveryReport setAsideJournal(const Journal& journal, const QString& reason)
{
    const QString& deckPath = journal.change.deckPath;
    const QString folder = folderOf(deckPath);
    QStringList recovered;
    for (const PairEditStep& step : journal.change.steps) {
        const QString temporary = folder + step.temporary;
        if (kit::EntryAt(temporary) != EntryKind::Plain)
            continue;
        const QString base = !step.source.isEmpty()   ? step.source
                             : !step.target.isEmpty() ? step.target
                                                      : step.temporary;
        const QString name = visibleName(folder, base);
        if (name.isEmpty() || !RenamePairFile(temporary, folder + name))
            return notFinished(deckPath,
                               QStringLiteral("the file ") + step.temporary +
                                   QStringLiteral(" could not be given a visible name"),
                               waitingFiles(folder, journal.change));
        recovered.append(name);
    }
    const QString journalPath = PairEditJournalPath(deckPath);
    const QString kept = visibleName(folder, QFileInfo(journalPath).fileName());
    if (kept.isEmpty() || !RenamePairFile(journalPath, folder + kept))
        return notFinished(deckPath, QStringLiteral("its note could not be set aside"), {});
    kit::AtomicFile::syncFolder(deckPath);
    QString text = QStringLiteral("An interrupted edit of ") + shown(deckPath) +
                   QStringLiteral(" (inserting, deleting, copying or moving pairs) was found, but ") + reason +
                   QStringLiteral(".  No picture, sound or text file was renumbered, and the progress was left as "
                                  "it is.");
    if (!recovered.isEmpty())
        text += QStringLiteral("  What waited under temporary names is back in ") +
                shown(QFileInfo(deckPath).absolutePath()) +
                QStringLiteral(" under these names (%1): ").arg(recovered.size()) + someNames(recovered) +
                QStringLiteral("; rename each to the pair it belongs to.");
    text += QStringLiteral("  The note of the edit was kept as ") + shown(folder + kept) + QLatin1Char('.');
    return report(PairEditRecovery::SetAside, QStringLiteral("Interrupted Edit Set Aside"), text);
}

/// The files the edit set aside that are gone: neither under their temporary name nor where the
/// chosen way has already put them. They are reported, never counted as moved.
QStringList vanishedFiles(const QString& folder, const PairEditChange& change, bool forward)
{
    QStringList names;
    for (const PairEditStep& step : change.steps) {
        if (kit::EntryAt(folder + step.temporary) != EntryKind::Absent)
            continue;
        const QString& goal = forward ? step.target : (step.outside ? QString() : step.source);
        if (!goal.isEmpty() && kit::EntryAt(folder + goal) == EntryKind::Absent)
            names.append(goal);
    }
    return names;
}

/// Finish (forward) or undo the edit, once every file on the way has been checked.
PairEditRecoveryReport finishOrUndo(const Journal& journal, bool forward)
{
    const QString& deckPath = journal.change.deckPath;
    const QString folder = folderOf(deckPath);
    QString why;
    bool hostile = false;
    if (!checkWay(folder, journal, forward, &why, &hostile))
        return hostile ? refused(deckPath, why) : notFinished(deckPath, why, waitingFiles(folder, journal.change));
    const QStringList missing = vanishedFiles(folder, journal.change, forward);
    QString error;
    const bool done = forward ? giveNewNames(journal.change, &error) && writeProgressFiles(journal.change, &error)
                              : putBack(journal.change);
    if (!done)
        return notFinished(deckPath, error.isEmpty() ? QStringLiteral("a file could not be renamed") : error,
                           waitingFiles(folder, journal.change));
    QFile::remove(PairEditJournalPath(deckPath));
    kit::AtomicFile::syncFolder(deckPath);
    const QString start = QStringLiteral("An interrupted edit of ") + shown(deckPath) +
                          QStringLiteral(" (inserting, deleting, copying or moving pairs) was ");
    if (!missing.isEmpty())
        return report(PairEditRecovery::Incomplete,
                      forward ? QStringLiteral("Interrupted Edit Finished, Files Missing")
                              : QStringLiteral("Interrupted Edit Undone, Files Missing"),
                      start + (forward ? QStringLiteral("finished") : QStringLiteral("undone")) +
                          QStringLiteral(", but files it had set aside under temporary names were gone (%1): ")
                              .arg(missing.size()) +
                          someNames(missing) +
                          QStringLiteral(".  The pairs they belonged to have no such picture, sound or text file "
                                         "now; the rest is as ") +
                          (forward ? QStringLiteral("the edit left it.") : QStringLiteral("it was before the edit.")));
    if (forward)
        return report(PairEditRecovery::Finished, QStringLiteral("Interrupted Edit Finished"),
                      start + QStringLiteral("finished: the pairs, their pictures, sounds and text files and their "
                                             "progress are as the edit left them."));
    return report(PairEditRecovery::RolledBack, QStringLiteral("Interrupted Edit Undone"),
                  start + QStringLiteral("undone: the pairs and their pictures, sounds and text files are as they "
                                         "were before it."));
}

} // namespace

namespace {

/// The file beside the deck named after it with suffix, made to fit the folder with room bytes to
/// spare; one the previous release left under the deck's full name with the suffix is found first.
QString besidePath(const QString& deckPath, const QString& suffix, qsizetype room)
{
    const DeckFileNames names(deckPath);
    const QString folder = names.folder() + QLatin1Char('/');
    const QString name = names.besideName(suffix, room);
    const QString full = names.fullBesideName(suffix);
    if (!full.isEmpty() && full != name && kit::EntryAt(folder + full) != EntryKind::Absent)
        return folder + full;
    return folder + name;
}

} // namespace

QString PairEditJournalPath(const QString& deckPath)
{
    // Room for the ".recovered" and a count that a journal set aside takes.
    return besidePath(deckPath, QStringLiteral(".journal"), 13);
}

QString PairEditLockPath(const QString& deckPath)
{
    // Room for the ".rmlock" that QLockFile puts beside a lock it removes.
    return besidePath(deckPath, QStringLiteral(".lock"), 7);
}

qint64 MaxPairEditJournalBytes()
{
    return MaxJournalBytes;
}

PairEditLock::PairEditLock(const QString& deckPath)
    : m_lock(std::make_unique<kit::LockFile>(PairEditLockPath(deckPath)))
{
}

PairEditLock::~PairEditLock() = default;

PairEditLock::State PairEditLock::take(QString* why)
{
    switch (m_lock->take(why)) {
    case kit::LockFile::State::Taken:
        return State::Taken;
    case kit::LockFile::State::Held:
        return State::HeldElsewhere;
    case kit::LockFile::State::Unproven:
        return State::Unproven;
    case kit::LockFile::State::Failed:
        break;
    }
    return State::Failed;
}

void PairEditLock::release()
{
    m_lock->release();
}

bool RenamePairFile(const QString& from, const QString& to)
{
    if (renameFailure() && renameFailure()(from, to))
        return false;
    QString why;
    return kit::RenameNoReplace(from, to, &why);
}

void SetPairFileRenameFailureForTests(std::function<bool(const QString&, const QString&)> failWhen)
{
    renameFailure() = std::move(failWhen);
}

void SetPairEditStopForTests(std::function<bool(PairEditStop, int)> stop)
{
    stopWhen() = std::move(stop);
}

bool ApplyPairEdit(const PairEditChange& change, bool* deckWritten, QString* error)
{
    // What reaches the disk in which order. Each file's data is synced before it is renamed into
    // place, so a name never stands for half-written data. The folder is synced once, when the
    // edit is done: its entries (journal, set-aside names, deck, progress file, new names, the
    // journal's removal) reach the disk in the order they were made, which the set-aside renames
    // before the deck's write rely on as well. A progress file in another folder (a student's own
    // statistics) is no entry of the deck's folder: the deck's folder is synced before it is
    // written, so the progress never runs ahead of the deck it belongs to.
    using kit::AtomicFile;
    const QString folder = folderOf(change.deckPath);
    bool progressElsewhere = false;
    for (const auto& file : change.progressFiles)
        progressElsewhere = progressElsewhere || folderOf(file.first) != folder;
    *deckWritten = false;
    const QString journal = PairEditJournalPath(change.deckPath);
    // The deck as it is now is the old one: a recovery that finds neither it nor the new one
    // knows the deck was changed after the crash.
    const QByteArray text = journalBytes(change, deckOnDisk(change.deckPath, kit::FileLimits::RichDeck.bytes));
    QString why;
    if (text.size() > MaxJournalBytes) {
        if (error)
            *error = QStringLiteral("the edit is too large to be noted safely in ") + journal;
        return false;
    }
    if (!AtomicFile::write(journal, text, &why, AtomicFile::FolderSync::Later)) {
        if (error)
            *error = QStringLiteral("the file ") + journal + QStringLiteral(" could not be written (") + why +
                     QLatin1Char(')');
        return false;
    }
    stopPoint(PairEditStop::JournalWritten);

    const auto backOut = [&] {
        if (putBack(change))
            QFile::remove(journal);
    };
    if (!setAside(change, error)) {
        backOut();
        return false;
    }
    if (!AtomicFile::write(change.deckPath, change.deckBytes, &why,
                           progressElsewhere ? AtomicFile::FolderSync::Now : AtomicFile::FolderSync::Later)) {
        if (error)
            *error = QStringLiteral("the file ") + change.deckPath + QStringLiteral(" could not be written (") + why +
                     QLatin1Char(')');
        backOut();
        return false;
    }
    *deckWritten = true;
    stopPoint(PairEditStop::DeckWritten);
    if (!writeProgressFiles(change, error, AtomicFile::FolderSync::Later))
        return false;
    stopPoint(PairEditStop::ProgressWritten);
    if (!giveNewNames(change, error))
        return false;
    stopPoint(PairEditStop::BeforeJournalRemoved);
    QFile::remove(journal);
    AtomicFile::syncFolder(change.deckPath);
    for (const auto& file : change.progressFiles)
        if (folderOf(file.first) != folder)
            AtomicFile::syncFolder(file.first);
    return true;
}

bool RevertPairEdit(const PairEditChange& change, const PairEditChange& old, QString* error)
{
    // The reverse change: every file from its new name (or from its temporary name, where it has
    // not taken the new one yet) back to its old name; copied-in files go.
    PairEditChange back = old;
    back.steps.clear();
    for (const PairEditStep& step : change.steps) {
        PairEditStep reverse;
        reverse.source = step.target;
        reverse.temporary = step.temporary;
        reverse.target = step.outside ? QString() : step.source;
        back.steps.push_back(reverse);
    }
    bool deckWritten = false;
    return ApplyPairEdit(back, &deckWritten, error);
}

bool PairEditBlocked(const QString& deckPath, QString* caption, QString* text)
{
    const QString journal = PairEditJournalPath(deckPath);
    QString lookup;
    const EntryKind entry = kit::EntryAt(journal, nullptr, &lookup);
    if (entry == EntryKind::Absent)
        return false;
    *caption = NotFinishedCaption;
    if (entry == EntryKind::Unknown) {
        // Only a note that is there blocks; one that cannot be looked for is said as it is.
        *text = QStringLiteral("Whether an earlier edit of ") + shown(deckPath) +
                QStringLiteral(" was interrupted cannot be told: the note of such an edit, ") + shown(journal) +
                QStringLiteral(", could not be looked for (") + lookup +
                QStringLiteral(").  No pair can be inserted, deleted, copied or moved until it can.");
        return true;
    }
    *text = QStringLiteral("An earlier edit of ") + shown(deckPath) +
            QStringLiteral(" was interrupted and is not resolved: its note ") + shown(journal) +
            QStringLiteral(" is still beside the deck.  No pair can be inserted, deleted, copied or moved until it "
                           "is: open the deck again to finish the edit, or, when the open said that the note is not "
                           "the program's own, remove that file.");
    return true;
}

PairEditRecoveryReport RecoverPairEdit(const QString& deckPath, const QStringList& progressPaths)
{
    const QString journalPath = PairEditJournalPath(deckPath);
    PairEditLock lock(deckPath);
    QString lockWhy;
    QString lookup;
    const EntryKind entry = kit::EntryAt(journalPath, nullptr, &lookup);
    if (entry == EntryKind::Unknown)
        // A look-up that failed is no note: said for what it is, and nothing is touched.
        return report(PairEditRecovery::Unfinished, QStringLiteral("Interrupted Edit Not Checked"),
                      QStringLiteral("Whether an earlier edit of ") + shown(deckPath) +
                          QStringLiteral(" (inserting, deleting, copying or moving pairs) was interrupted cannot be "
                                         "told: the note of such an edit, ") +
                          shown(journalPath) + QStringLiteral(", could not be looked for (") + lookup +
                          QStringLiteral(").  Nothing was changed; no pair can be inserted, deleted, copied or "
                                         "moved until it can."));
    if (entry == EntryKind::Absent) {
        // A lock left by a process that died between its lock and its journal goes with it.
        if (kit::EntryAt(PairEditLockPath(deckPath)) == EntryKind::Plain)
            lock.take(&lockWhy);
        return {};
    }
    const PairEditLock::State locked = lock.take(&lockWhy);
    if (locked == PairEditLock::State::HeldElsewhere)
        return report(PairEditRecovery::Busy, QStringLiteral("Deck Being Edited"),
                      QStringLiteral("Another copy of the program (") + lockWhy +
                          QStringLiteral(") is inserting, deleting, copying or moving pairs of ") + shown(deckPath) +
                          QStringLiteral(".  The deck was opened as it is on disk now; no pair can be inserted, "
                                         "deleted, copied or moved here until that edit is done and the deck is "
                                         "opened again."));
    if (locked == PairEditLock::State::Unproven)
        return report(PairEditRecovery::Busy, QStringLiteral("Deck Being Edited"),
                      QStringLiteral("An edit of ") + shown(deckPath) +
                          QStringLiteral(" may still be running in another copy of the program: ") + lockWhy +
                          QStringLiteral(".  The deck was opened as it is on disk now; no pair can be inserted, "
                                         "deleted, copied or moved here until then."));

    Journal journal;
    if (const std::optional<PairEditRecoveryReport> unusable = readJournal(deckPath, progressPaths, journal))
        return *unusable;
    if (locked != PairEditLock::State::Taken)
        return notFinished(deckPath, lockWhy, waitingFiles(folderOf(deckPath), journal.change));
    QString reason;
    const Way way = chooseWay(journal, &reason);
    if (way == Way::SetAside)
        return setAsideJournal(journal, reason);
    return finishOrUndo(journal, way == Way::Finish);
}

} // namespace qm
