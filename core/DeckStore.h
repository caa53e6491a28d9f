#pragma once

// The per-pair state of the open deck: parallel arrays indexed 1..PairCount (entry 0 carries
// nothing), each PairCapacity = PairCount + 11 entries long, allocated by the loader and released
// by FreePairData. They live from load to close.

#include <QString>
#include <QStringList>
#include <vector>

namespace qm {

/// Pass state of a pair in the current pass of the selection.
enum TPassState : int {
    psNotAsked = 0,
    psAsked = 1,
    psMissed = 2,
    psRight = 3, // asked and answered right; psAsked: asked and not (yet) answered
};

/// Learned category of the history mode.
enum THistoryStatus : int {
    hsUnlearned = 0,
    hsShortTerm = 1,
    hsLongTerm = 2,
};

/// Bits of PairFlags.
enum TPairFlag : int {
    pfPriority = 1,
    pfDisabled = 2,
};

struct TLeitnerSortRecord {
    int pair = 0;
    int lastDate = 0;
    int lastTime = 0;
};

using PairArray = std::vector<int>;

inline int PairCapacity = 0;

inline PairArray PairLastDate, PairLastTime, PairEditDate, PairEditTime, PairCorrectToday, PairCorrectTotal,
    PairLeitnerBox, PairIncorrectToday, PairIncorrectTotal, PairLearnedDays, PairHistoryStatus, PairFlags, PairID,
    PairSpare, PairPassState;

// Candidate lists of the next-pair selection.
inline PairArray AllCandidates, PriorityCandidates, OtherCandidates, InRangeCandidates, OutOfRangeCandidates,
    UnlearnedCandidates, ShortTermCandidates, LongTermCandidates;

inline std::vector<TLeitnerSortRecord> LeitnerSortRecords;

/// Category of pair n in entry n ("0" until set).
inline std::vector<QString> PairCategories;
/// Raw progress line of pair n in entry n-1; "Z" when the pair has none.
inline std::vector<QString> PairStatsLines;

/// Allocates every per-pair array for pairCount pairs, all entries zero.
void AllocatePairArrays(int pairCount);
/// Makes room for pairCount pairs, keeping every entry (a pair added at the end by the editor).
void GrowPairArrays(int pairCount);
/// After pairs were inserted, deleted or moved in place: every array takes the size a load of
/// pairCount pairs gives it, the entries of pairs 1..pairCount kept and the rest as a load leaves
/// them; the candidate lists, which name pairs by their old numbers, are emptied.
void RefitPairArrays(int pairCount);
/// Releases them (PairCapacity 0).
void FreePairArrays();

} // namespace qm
