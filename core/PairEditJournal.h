#pragma once

// A structural edit changes three things on disk that no single write covers: the side files of
// the later pairs (renamed), the deck source and the progress lines (companion or statistics
// file). Before the first of them changes, the whole change is written to a journal beside the
// deck: every rename with the temporary name the file waits under, the new source's checksum and
// the new progress files. The deck written with its new bytes is the point of no return: a journal
// found when the deck is opened is finished when the deck on disk is the new one, else rolled back.
// Either way the side files, the source and the progress lines agree again, and no file is left
// under a temporary name.

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace qm {

/// One side file of a structural edit: it leaves source for temporary, then takes target.
struct PairEditStep {
    QString source;     // file name in the deck's folder; an outside file (outside set) as a path;
                        // empty when the file is already under its temporary name
    QString temporary;  // file name in the deck's folder
    QString target;     // file name in the deck's folder; empty: the file goes
    bool outside = false;  // a transfer file: copied in, never renamed back to
};

/// Everything one structural edit writes, in the order it is written.
struct PairEditChange {
    QString deckPath;
    QByteArray deckBytes;
    /// Statistics and companion file contents, written after the deck.
    std::vector<std::pair<QString, QByteArray>> progressFiles;
    std::vector<PairEditStep> steps;
};

/// Where the edit stops when a test asks it to: the places a kill can fall between.
enum class PairEditStop {
    JournalWritten,
    SetAside,        // after the index-th side file went to its temporary name
    DeckWritten,
    ProgressWritten,
    Renamed,         // after the index-th side file took its new name
    BeforeJournalRemoved,
};

/// The journal of the deck at deckPath: its file name with ".journal" added, beside it.
QString PairEditJournalPath(const QString& deckPath);

/// Carries out change: journal, side files set aside, deck, progress files, new names, journal
/// removed. On failure, before the deck was written everything is put back; after it, the change
/// is left to the journal's roll-back by the caller (RevertPairEdit). error names the failure and
/// deckWritten says which case it is.
bool ApplyPairEdit(const PairEditChange& change, bool* deckWritten, QString* error);
/// After a failure past the deck write: writes the old deck and progress files (old) and puts the
/// side files of change back, itself journaled.
bool RevertPairEdit(const PairEditChange& change, const PairEditChange& old, QString* error);

/// What the open found beside a deck.
enum class PairEditRecovery { NoJournal, Finished, RolledBack, Unfinished };
/// Finishes or rolls back the journal of the deck at deckPath, if there is one.
PairEditRecovery RecoverPairEdit(const QString& deckPath);

/// Renames a file (never over an existing one); tests can make it fail.
bool RenamePairFile(const QString& from, const QString& to);
void SetPairFileRenameFailureForTests(std::function<bool(const QString& from, const QString& to)> failWhen);
/// Tests: the edit stops dead (as if the program had been killed) where the predicate says.
void SetPairEditStopForTests(std::function<bool(PairEditStop where, int index)> stopWhen);
/// Thrown when a test stops the edit; RunPairEdit catches it.
struct PairEditStopped {};

} // namespace qm
