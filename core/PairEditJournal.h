#pragma once

// A structural edit changes three things on disk that no single write covers: the side files of
// the later pairs (renamed), the deck source and the progress lines (companion or statistics
// file). Before the first of them changes, the whole change is written to a journal beside the
// deck: every rename with the temporary name the file waits under, the old and the new source's
// checksums and the new progress files. The deck written with its new bytes is the point of no
// return: a journal found when the deck is opened is finished when the deck on disk is the new
// one, rolled back when it is the old one. Either way the side files, the source and the progress
// lines agree again, and no file is left under a temporary name.
//
// A journal is a file beside a deck, and a deck folder may come from anyone: the recovery takes
// no path from it. It may name only this deck's numbered side files and this deck's temporary
// names (DeckFileNames), as plain names in the deck's folder; the progress it carries goes only to
// the files the open itself computed; it never renames onto or from a symbolic link, never
// replaces a file, and reads the journal only when it is a plain file of a size an edit of 5000
// pairs can have. A journal of any other shape is refused whole, with a message, and nothing is
// changed. While a journal stays unresolved, no new structural edit starts. A running edit holds a
// lock beside the deck that an open in another copy of the program respects.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qm::kit {
class LockFile;
}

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

/// The journal of the deck at deckPath: its file name with ".journal" added, beside it; for a name
/// too long for that, cut with a hash of the whole name (DeckFileNames::besideName). A journal the
/// previous release left under the full name, where that fits, is found first.
QString PairEditJournalPath(const QString& deckPath);
/// The lock a running edit holds: the deck's file name with ".lock" added, beside it, made to fit
/// as the journal's name is.
QString PairEditLockPath(const QString& deckPath);
/// The most bytes a journal of the program's own can hold (an edit of 5000 pairs); a larger file
/// is refused unread.
qint64 MaxPairEditJournalBytes();

/// The lock of a running structural edit of one deck (kit::LockFile beside it, whose rule says
/// which lock is left over and taken over). One held by a live process, or by a process on another
/// computer sharing the folder, is respected; one that nothing here can prove left over
/// (Unproven) is too, and why names the file to remove once no other copy runs.
class PairEditLock {
public:
    explicit PairEditLock(const QString& deckPath);
    ~PairEditLock();
    PairEditLock(const PairEditLock&) = delete;
    PairEditLock& operator=(const PairEditLock&) = delete;

    enum class State { Taken, HeldElsewhere, Unproven, Failed };
    /// Takes the lock without waiting. why says who holds it, or why it could not be taken.
    State take(QString* why);
    void release();

private:
    std::unique_ptr<kit::LockFile> m_lock;
};

/// Carries out change: journal, side files set aside, deck, progress files, new names, journal
/// removed. On failure, before the deck was written everything is put back; after it, the change
/// is left to the journal's roll-back by the caller (RevertPairEdit). error names the failure and
/// deckWritten says which case it is. The caller holds the deck's PairEditLock.
bool ApplyPairEdit(const PairEditChange& change, bool* deckWritten, QString* error);
/// After a failure past the deck write: writes the old deck and progress files (old) and puts the
/// side files of change back, itself journaled.
bool RevertPairEdit(const PairEditChange& change, const PairEditChange& old, QString* error);

/// What the open found beside a deck.
enum class PairEditRecovery {
    NoJournal,
    Finished,   // the edit was carried to its end
    RolledBack, // the edit was undone
    SetAside,   // no renumbering can be trusted (the deck changed after the edit, or the note cannot tell):
                // the waiting files came back under visible names
    Incomplete, // finished or undone, but files it had set aside were gone (the message names them)
    Unfinished, // a step could not be done: the journal stays and says what is left
    Refused,    // the journal is not one the program wrote for this deck: nothing was done
    Busy,       // another copy of the program is editing the deck: nothing was done
};
/// What a recovery did and the one message that tells the user (empty for NoJournal).
struct PairEditRecoveryReport {
    PairEditRecovery result = PairEditRecovery::NoJournal;
    QString caption;
    QString text;
};
/// Finishes or rolls back the journal of the deck at deckPath, if there is one. progressPaths: the
/// companion and statistics files as the open computed them, the only files its progress may go
/// to. The caller shows the report's message.
PairEditRecoveryReport RecoverPairEdit(const QString& deckPath, const QStringList& progressPaths);
/// Why no structural edit of the deck may start now (an unresolved journal beside it), as a
/// caption and a message; false when one may.
bool PairEditBlocked(const QString& deckPath, QString* caption, QString* text);

/// Renames a file (never over an existing one, never a symbolic link, nor through one); tests can
/// make it fail.
bool RenamePairFile(const QString& from, const QString& to);
void SetPairFileRenameFailureForTests(std::function<bool(const QString& from, const QString& to)> failWhen);
/// Tests: the edit stops dead (as if the program had been killed) where the predicate says.
void SetPairEditStopForTests(std::function<bool(PairEditStop where, int index)> stopWhen);
/// Thrown when a test stops the edit; RunPairEdit catches it.
struct PairEditStopped {};

} // namespace qm
