#pragma once

// Two copies of the program (two users on a shared folder, or one user on two computers) may
// study one deck at once. Neither changes the deck, so the deck's own check lets both save; but
// both write the companion file (options and one progress line per pair), and the copy that closes
// last would write its whole progress block over the other's. So the save compares the companion
// (and a student's statistics file) on disk with what this copy last read or wrote there, and when
// another copy changed it, merges instead of replacing:
//
//   - progress, pair by pair (pairs are matched by their identifier, or by position where an
//     identifier does not tell): a pair only one copy studied keeps that copy's record; a pair both
//     studied keeps the record asked last (date and time of the last question), this copy's on a tie;
//     the record taken from disk also becomes this copy's, so the rest of the session goes on from it;
//   - options, key by key: a key this copy changed since it last read or wrote the file takes this
//     copy's value, every other key keeps the value on disk.
//
// A companion that the other copy left unreadable, or that is no companion file at all, is never
// written over: the save stops and says why.

#include <QString>
#include <QStringList>

namespace qm::kit {
class IniFile;
}

namespace qm {

/// After a load: the companion (and statistics file) as read, the progress and options this copy
/// starts from. stats and companion may be the same object.
void NoteCompanionLoaded(const kit::IniFile& stats, const kit::IniFile& companion);
/// After this copy wrote the files of a save composed by MergeCompanionChanges: path and bytes.
void NoteCompanionWritten(const QString& path, const QByteArray& bytes);
/// The progress lines and options this copy wrote with them become what the next save compares with.
void NoteCompanionSaved(const QStringList& progressLines);
/// The deck was closed.
void ForgetCompanionFiles();

enum class CompanionMerge {
    Nothing,    // nothing of another copy to take (or nothing noted to compare with)
    Merged,     // another copy's progress or options were taken over
    Unreadable, // the file on disk could not be read, or is not a companion file: why says so
};
/// Before the progress block is composed: when the file holding the progress lines (progressPath)
/// was changed on disk by another copy, takes its newer records into the per-pair arrays; then
/// puts into companion (the options this copy would write) the values on disk of every key this
/// copy did not change. why gets the reason for Unreadable.
CompanionMerge MergeCompanionChanges(kit::IniFile& companion, const QString& progressPath, QString* why);

/// How many pairs the last merge took from disk (for tests and the user's message).
int LastMergeTakenPairs();

/// For a save whose deck on disk is another copy's (it changed or went since this copy read it):
/// the progress block of progressFile as it is on disk, pair for pair in its order, where each
/// pair this copy also has (matched by identifier, or by place where identifiers do not tell)
/// takes this copy's record, which MergeCompanionChanges already made the newer of the two. A pair
/// the other copy deleted keeps nothing; one it added keeps the record on disk. A pair matched by
/// place takes the identifier on disk.
QStringList ProgressInDiskOrder(const kit::IniFile& progressFile);

/// Set at open when a twin deck (a.qzs beside a.qzu) uses the same companion file: that file
/// holds at most one of the two decks' progress, so this deck never writes it.
inline bool CompanionSharedByTwin = false;

} // namespace qm
