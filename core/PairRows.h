#pragma once

// A pair is a row of the deck table, one entry in each per-pair progress array and up to six side
// files whose names carry its number (<STEM>Q<n>.RTF/.WAV/.JPG, <STEM>A<n>...). Inserting,
// copying and deleting pairs keeps the three in step.
//
// The side files are renumbered in two phases so that rows and files never drift apart: the row
// routines only plan the renames (SideFileRenumbering); RunPairEdit checks the plan and hands it,
// with the deck's new bytes, to a journaled change (PairEditJournal.h): every touched file goes to
// a temporary name, the deck is written, and only then do the files take their new names. Any
// failure puts every file and row back and says why; a crash is finished or undone by the next open.

#include "core/DeckFileNames.h"
#include "core/PairEditJournal.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace qm {

/// The six side-file kinds in the order they are always handled: Q.RTF, A.RTF, Q.WAV, A.WAV,
/// Q.JPG, A.JPG.
struct SideFileKind {
    const char* side;  // "Q" or "A"
    const char* ext;   // ".RTF", ".WAV", ".JPG"
};
inline constexpr SideFileKind SideFileKinds[6] = {{"Q", ".RTF"}, {"A", ".RTF"}, {"Q", ".WAV"},
                                                  {"A", ".WAV"}, {"Q", ".JPG"}, {"A", ".JPG"}};

/// The renames, deletions and copies one structural edit makes in the deck's folder, planned
/// before anything on disk changes.
class SideFileRenumbering {
public:
    /// deckPath: the deck whose side files are renumbered. Lists its folder once.
    explicit SideFileRenumbering(const QString& deckPath);
    ~SideFileRenumbering();
    SideFileRenumbering(const SideFileRenumbering&) = delete;
    SideFileRenumbering& operator=(const SideFileRenumbering&) = delete;

    /// Pair `from`'s side files take pair `to`'s names (each kind only when it exists).
    void movePair(const QString& deckPath, int from, int to);
    /// Pair n's side files go.
    void deletePair(const QString& deckPath, int n);
    /// An outside file (a transfer file) becomes the side file `target` of the deck.
    void bringIn(const QString& source, const QString& target);

    /// Checks the plan: no target may be taken, without regard to case, by a file the plan does
    /// not move away. False with the reason in error.
    bool check(QString* error) const;
    /// The plan as the steps of a journaled change, each with a free temporary name in the folder.
    std::vector<PairEditStep> steps();

    bool isEmpty() const { return m_steps.empty(); }
    /// Tests: makes every rename whose paths the predicate accepts fail, as a locked file or a
    /// read-only folder would. Pass an empty function to switch it off.
    static void setRenameFailureForTests(std::function<bool(const QString& from, const QString& to)> failWhen);
    /// "old name -> new name" (or "old name -> deleted") per step, file names only: for tests.
    QStringList describe() const;

private:
    struct Step {
        QString from;       // existing file (the deck's folder, or a transfer file for a copy)
        QString to;         // new path; empty: the file is deleted
        bool outside = false;
    };
    static Step makeStep(const QString& from, const QString& to);
    QString existing(const QString& path) const;
    /// Whether the folder may hold a side file of pair n of the deck: no file name of the folder
    /// carries the number, in any case, when it answers false.
    bool mayHaveSideFiles(const QString& deckPath, int n);
    QString temporaryName();

    DeckFileNames m_deck;
    QString m_folder;
    QStringList m_names;  // the folder's file names
    QSet<QString> m_exact;
    QHash<QString, QString> m_byKey;        // decks copied from Windows: names in another case
    QString m_numberedDeck;                 // the deck m_numbered was worked out for
    QSet<int> m_numbered;                   // pair numbers that side-file names of the folder carry
    std::vector<Step> m_steps;
    int m_counter = 0;
};

/// Inserts an empty row at table row `row` (0-based; the new pair gets number row + 1): the
/// progress entries of the later pairs move one up and their side files are planned one number
/// up; the new pair's entries are fresh, or copied from CopySourcePair when MovePair is set.
/// The number of pairs is taken from the table, not PairCount. Sets DeckModified and PairEdited.
void InsertTablePair(int row, SideFileRenumbering& files);
/// Deletes pair `pair`'s row: its side files are planned for deletion, the later pairs' entries
/// move one down and their side files are planned one number down.
void DeleteTablePair(int pair, SideFileRenumbering& files);
/// Inserts the copy of CopySourcePair at CopyTargetPair (CopyTablePair) and plans the transfer
/// files to become the new pair's side files.
void StoreTempPairFiles(SideFileRenumbering& files);
/// InsertTablePair at CopyTargetPair - 1, then all 28 cells of row CopySourcePair - 1 copied into
/// row CopyTargetPair - 1.
void CopyTablePair(SideFileRenumbering& files);
/// Pair `from` (1-based) takes number `to`; the pairs between move one number over, with their
/// progress entries and side files. The moved pair keeps its own entries and files.
void MoveTablePair(int from, int to, SideFileRenumbering& files);

/// The private folder of this program run where a copied or moved pair's side files wait
/// (created on demand, readable by the user only).
QString TransferFolder();
/// The transfer file of one kind ("TEMPQ.RTF" ... "TEMPA.JPG") in TransferFolder().
QString TransferFilePath(const SideFileKind& kind);
/// Copies pair n's side files into the transfer files; a kind the pair lacks leaves no transfer
/// file. False, with the reason in error, when a copy failed.
bool StoreTransferFiles(int pairNo, QString* error);
/// Removes the transfer folder once a copy or move is done with it.
void ClearTransferFiles();

/// Deletes the files of the deck at path: its side files (<STEM>Q<n> and <STEM>A<n> with .RTF,
/// .WAV or .JPG, n digits only, so deck SPANISH never touches SPANISHQUIZ's files), the source at
/// path itself (not a source of the other format), its companion, backup and introduction files.
/// Returns those still there afterwards, looked for by their exact names.
QStringList DeleteStudyFiles(const QString& path);
/// The files that exist of those DeleteStudyFiles deletes for path, each once.
QStringList StudyFilesOf(const QString& path);

/// How the copy/move dialog was left.
enum class CopyDialogAnswer {
    NextPosition,  // "Next Position in Deck"
    End,           // "End of the Deck"
    Other,         // "Cancel", the title bar, or "Deck Location" (location then set)
};

/// What a copy or move of the current pair does, worked out before anything changes.
struct PairCopyPlan {
    enum Kind {
        Nothing,         // cancelled, or a move to the place after the last pair
        AlreadyAtEnd,    // "Next Position" for a move of the last pair
        UseEndButton,    // a copy to the location after the last pair
        TooFewPairs,     // a move whose removal of the source the delete rule would refuse
        Copy,            // CopySourcePair to CopyTargetPair, then CurrentPairNo + 1 is the copy
    };
    Kind kind = Nothing;
    int source = 0;       // CopySourcePair (numbered after the insertion)
    int target = 0;       // CopyTargetPair
    int currentPair = 0;  // CurrentPairNo before the structural step
};

/// The decision of the copy and move commands: s the current pair, location the number accepted
/// with "Deck Location" (0 for none), pairCount the deck's pairs.
PairCopyPlan PlanPairCopy(bool move, CopyDialogAnswer answer, int location, int s, int pairCount);

/// What a structural edit came to.
enum class PairEditResult {
    Done,     // edited, saved and renamed; in memory the deck is as an open of its files gives it
    Refused,  // a rule refused it (with its message); nothing changed
    Failed,   // a step failed (with its message); the deck is as before the edit, or open after it
};

enum class PairEdit { Insert, Delete, Copy, Move };

/// Steps after the edit, each returning true when it succeeded (tests close and reopen the deck
/// here; the program needs none, the edit leaves the deck in memory up to date).
struct PairEditHooks {
    std::function<bool()> quietClose;
    std::function<bool()> quietReopen;
    /// Insert: fills the new row (0-based) before anything is written, so that a pair inserted
    /// with its texts never stands empty on disk.
    std::function<void(int row)> fillInserted;
};

/// The structural step of the pair editor. Insert: an empty pair after pair `pairNo` (row pairNo).
/// Delete: pair `pairNo`. Copy: CopySourcePair to CopyTargetPair with the transfer files (pairNo
/// unused). Move: the same numbers as the copy, but the source goes in the same save, keeping its
/// progress and files. Refused at 5000 pairs (insert, copy) and when fewer than three pairs would
/// remain (delete). The change is journaled (PairEditJournal.h); a failed save or rename puts rows,
/// progress entries and files back. Once it is on disk, everything a load derives from the files
/// (PairCount, the per-pair arrays at their loaded size, categories, raw progress lines, the last
/// day used, the source's encoding) is brought up to date in place, as an open of them would give
/// it; the candidate lists are emptied and RebuildCategoryList and TableViewReload set.
PairEditResult RunPairEdit(PairEdit edit, int pairNo, const PairEditHooks& hooks);

/// "File Size Limit": the deck holds the most pairs it may, so no pair can be added.
void ShowPairLimitMessage(QWidget* parent = nullptr);

} // namespace qm
