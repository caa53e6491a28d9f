#pragma once

// Every write to the open deck's files goes through one gate: the deck and its progress files,
// the side files a structural edit renumbers or the editor's picture buttons write and delete,
// Backup, Save As, Delete and the close. Before anything is written the gate
// - takes the edit lock beside the deck, so that another copy's structural edit is not under way;
// - refuses while an interrupted edit's note (journal) is beside the deck: its side files wait
//   under temporary names, and a write now would strand them (an open finishes or undoes it);
// - compares the deck on disk with what this copy loaded or last wrote (DeckDiskStamp);
// - refuses, for the writes that touch side files, a deck whose twin shares them (DeckTwins).
// A lock another process holds is waited for a few seconds (a copy saving holds it a moment)
// before the gate refuses. While a gate holds the lock, nothing is shown: messages of the write
// wait for the gate to be left (SayAfterGate), so that no copy's message box keeps the others out.
// The answer is a result the caller must look at ([[nodiscard]]); the window shows a refusal with
// ShowDeckWriteRefusal, which also keeps this copy's unsaved pair texts in a file.

#include "kit/base/Dialogs.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace qm::kit {
class IniFile;
}

namespace qm {

class PairEditLock;

/// What is about to be written: the checks and the wording of a refusal follow from it.
enum class DeckWriteKind {
    Save,      // deck source and progress files (also at a close)
    PairEdit,  // insert, delete, copy or move of pairs: the deck, progress and renumbered side files
    SideFile,  // a picture or sound file of one pair written or deleted by the editor
    Backup,    // the deck's set copied to its backup set
    SaveAs,    // the deck's set copied under a new name
    Delete,    // the deck's set deleted
};

enum class DeckWriteRefusal {
    None,
    LockHeld,       // another copy holds the edit lock
    LockUnproven,   // a lock that may be left over, but nothing here can prove it
    JournalPending, // an interrupted edit's note is beside the deck
    Changed,        // another copy wrote the deck since this copy loaded or wrote it
    Unreadable,     // the deck could not be read to compare
    Twin,           // another deck shares this deck's side files
    WriteFailed,    // the gate let the write through, but it failed
};

/// The gate's answer. A refusal carries the message the window shows.
struct [[nodiscard]] DeckWriteResult {
    DeckWriteRefusal refusal = DeckWriteRefusal::None;
    QString caption;
    QString text;
    /// A save let through for progress only: the deck on disk is another copy's (it changed, or it
    /// is gone), so its text is not written, and the progress merges pair by pair into the files
    /// on disk. caption and text say why the deck itself was not written.
    bool deckNotOurs = false;
    bool allowed() const { return refusal == DeckWriteRefusal::None; }
    /// A refusal that no retry of this copy's can mend while the other copy's state stands: the
    /// deck changed elsewhere, a lock held or unprovable, an unresolved note, a twin. A close then
    /// goes on without saving (after saying what stays unsaved) rather than keep the deck open for
    /// a save that cannot succeed.
    bool refusedByAnotherCopy() const;
};

/// The last refusal a save of the open deck met (None after a save that went through), so that
/// a close can tell a refusal from a failed write.
inline DeckWriteRefusal LastDeckWriteRefusal = DeckWriteRefusal::None;
/// Whether the last save of the open deck, whose deck on disk was another copy's, merged this
/// copy's progress into the files on disk (the close then says only what was not kept).
inline bool LastSaveMergedProgress = false;

class DeckWriteGate {
public:
    /// The gate of the deck at deckPath (empty: the open deck, as it was loaded).
    explicit DeckWriteGate(DeckWriteKind kind, const QString& deckPath = {});
    ~DeckWriteGate();
    DeckWriteGate(const DeckWriteGate&) = delete;
    DeckWriteGate& operator=(const DeckWriteGate&) = delete;

    /// Takes the lock (waiting a few seconds for another process that holds it) and checks. While
    /// the result is allowed, the lock stays held until release() or the gate goes; a refusal
    /// holds nothing (the user never reads it under a lock). Messages said meanwhile through
    /// SayAfterGate are shown once the last gate of this copy is left.
    DeckWriteResult enter();
    void release();

private:
    DeckWriteResult holding();
    DeckWriteResult heldForProgress(const QString& caption, const QString& text);

    DeckWriteKind m_kind;
    QString m_deckPath;
    std::unique_ptr<PairEditLock> m_lock;
    bool m_holding = false;
};

/// Shows a message of a write at once, or, while a gate of this copy holds a deck's lock, once the
/// last one is left: another copy waiting for the lock is not kept out while the user reads it.
void SayAfterGate(const QString& caption, const QString& text, kit::MsgIcon icon);

/// Enters the gate, runs write while it is held and leaves it. write returns false with error
/// set when it failed (WriteFailed, error as the text).
DeckWriteResult WriteThroughGate(DeckWriteKind kind, const std::function<bool(QString* error)>& write,
                                 const QString& deckPath = {});

/// Shows a refusal. Where this copy holds unsaved pair edits, their texts are first written to a
/// file beside the program settings (UnsavedPairsPath), and the message names it. The clipboard is
/// left as the user left it (it may hold a picture saved nowhere else). Nothing is shown for an
/// allowed result.
void ShowDeckWriteRefusal(const DeckWriteResult& result, QWidget* parent = nullptr);

/// Notes a side file the editor wrote or deleted at once (a pasted picture): a later save that is
/// refused names it, as a change that was not held back with the rest.
void NoteSideFileChanged(const QString& path);

/// Marks pair pairNo (1-based) as edited in this copy and not yet written to the deck file.
void NoteUnsavedPair(int pairNo);
/// Forgets the marks: the deck was written whole, or closed.
void ForgetUnsavedPairs();
/// Every field of each pair edited and not saved (every pair when the deck holds edits whose
/// pairs were not marked), as text; empty without unsaved edits.
QString UnsavedPairsText();
/// Where UnsavedPairsText is kept after a refusal: a file beside the program settings.
QString UnsavedPairsPath();
/// Writes UnsavedPairsText there (atomically). Returns the file's path, or empty when there was
/// nothing to keep or it could not be written (error says why).
QString KeepUnsavedPairs(QString* error = nullptr);

/// The deck whose lock guards the open deck's progress files: the source deck, or for a compiled
/// study file (whose source is an unpacked copy of this copy's own) its companion beside the archive.
QString ProgressLockDeck();

/// A write the open of a deck makes into its companion or statistics file (default options,
/// progress lines for new pairs): under the deck's lock, so that it does not fall between another
/// copy's read and write of a merged save, and only while the file is still as this copy read it
/// (asRead, the file's bytes then). Otherwise another copy saved meanwhile: nothing is written, and
/// what the open added stays in memory for the next save, which merges it. False (error set) only
/// when the write itself failed.
bool SaveWhileOpening(kit::IniFile& file, const QByteArray& asRead, QString* error);

/// Tests: observer is called at every entry of a gate, with its kind and deck.
void SetDeckWriteGateObserverForTests(std::function<void(DeckWriteKind, const QString&)> observer);

} // namespace qm
