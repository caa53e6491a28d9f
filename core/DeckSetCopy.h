#pragma once

// A copy of a deck's whole file set (Save As, Backup) that is whole or not there at all.
//
// The files are first copied into a hidden folder beside the target, ".<target file name>.qmcopy",
// which no open looks into, under the names they will carry. Only when every file is there (and
// on disk) does the copy take its names: the target deck's earlier set goes, the files are moved
// out of the folder, and the deck source itself comes last, so that an open never finds the new
// deck before all of its files are beside it. A mark file in the folder says how far the copy got;
// a copy cut short (a kill, a power cut) is found at the next open of any deck of the folder:
// - still being built: it is removed, and the earlier set (an earlier backup) was never touched;
// - built and taking its names: it is finished.
// A copy that is running holds a lock on a file in its folder, so another copy of the program
// never takes it for one cut short.
//
// A conversion between the two source formats writes the new source before the old one goes. A
// mark ".<name of the one that goes>.qmconvert" beside them, made before and removed after, lets
// the next open finish one that was cut short instead of finding the deck twice under one name.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qm {

/// One file of a copied set: its source (bytes, for a file made by the copy) and its file name
/// in the target's folder. A source that is not there is left out of the copy.
struct SetCopyFile {
    QString from;
    QString name;
    std::optional<QByteArray> bytes = std::nullopt;
};

/// The steps of a set copy and of a conversion, for tests that stop there.
enum class SetCopyStep {
    Building,   // before file n of the copy is copied into its folder
    Built,      // every file copied, the copy not yet marked complete
    Marked,     // marked complete, nothing of the target touched yet
    Clearing,   // the target's earlier set is being removed
    Moving,     // before file n is moved to its name (the deck source is the last)
    Moved,      // every file has its name, the folder not yet removed
    ConversionMarked,  // the conversion's mark is there, the new source not yet
    ConversionWritten, // the new source is written, the old one not yet removed
    ConversionRemoved, // the old source removed, the mark not yet
};

/// Tests: called at every step (with the file's index at Building and Moving); true stops the
/// copy or conversion there as a kill would: nothing is undone, the lock is let go.
void SetSetCopyStopForTests(std::function<bool(SetCopyStep step, int n)> stop);
/// Whether the test hook stops at this step.
bool SetCopyStopsAt(SetCopyStep step, int n = 0);

/// Called after each file with how many are done of how many; false stops the copy (it is undone).
using SetCopyProgress = std::function<bool(int done, int total)>;

enum class SetCopyEnd { Done, Failed, Stopped };

/// Copies files into the set of targetDeck (a path; the files' names are in its folder). The
/// target's earlier set (its source in either format and their companions, introductions and
/// side files) is replaced whole; nothing of it is touched before the new set is complete. A stop
/// (progress said no, the program is ending) or a failure removes what the copy made.
SetCopyEnd CopyDeckSet(const QString& targetDeck, const QList<SetCopyFile>& files, const SetCopyProgress& progress,
                       QString* error);

/// The hidden folder a copy to targetDeck is built in.
QString SetCopyFolderFor(const QString& targetDeck);

/// Finishes or removes, in the folder of deckPath, what copies and conversions cut short left
/// (copies of running programs stay), and removes the staged files an older Save As left and a
/// backup mark whose backup is gone. Returns the path to open: deckPath, or the deck in the other
/// format when deckPath was the old side of a finished conversion.
QString FinishUnfinishedCopies(const QString& deckPath);

/// The mark of a conversion whose old source `goes`: written before the new source, removed (by
/// ForgetConversion) once `goes` is gone.
bool MarkConversion(const QString& goes, QString* error = nullptr);
void ForgetConversion(const QString& goes);

} // namespace qm
