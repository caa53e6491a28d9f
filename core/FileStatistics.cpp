/*
 * Tallies the loaded deck's per-pair arrays into a TFileStatistics and resets the today or total
 * right and wrong counters. Every loop runs over pairs 1..countedPairs(), which caps PairCount at
 * the arrays' last index so that nothing loaded counts nothing, while stats.pairs still reports
 * PairCount itself.
 */
#include "core/FileStatistics.h"

#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/PairLists.h"

namespace qm {

namespace {
// The arrays are sized for the loaded deck; a count beyond them (nothing loaded) counts nothing.
int countedPairs()
{
    // Index 0 is unused, so an array of size 11 holds pairs 1..10; an empty array gives -1, which
    // max raises to 0.
    const int available = static_cast<int>(PairFlags.size()) - 1;
    return std::max(0, std::min(PairCount, available));
}
} // namespace

TFileStatistics CountFileStatistics()
{
    TFileStatistics stats;
    const int pairs = countedPairs();
    stats.pairs = PairCount;

    stats.categories = static_cast<int>(RebuildCategoryNames().size());

    for (int n = 1; n <= pairs; ++n) {
        const auto i = static_cast<size_t>(n);
        switch (PairHistoryStatus[i]) {
        case hsUnlearned: ++stats.unlearned; break;
        case hsShortTerm: ++stats.shortTerm; break;
        case hsLongTerm: ++stats.longTerm; break;
        default: break;
        }
        const int flags = PairFlags[i];
        // Flag values 2, 3 and anything above 5 count as disabled; priority is tested as a bit, so
        // one pair may count in both.
        if (flags == 2 || flags == 3 || flags > 5)
            ++stats.disabled;
        if (flags & pfPriority)
            ++stats.priority;
        const int box = PairLeitnerBox[i];
        if (box >= 1 && box <= 9)
            ++stats.leitnerBoxes[static_cast<size_t>(box)];
        stats.correctToday += PairCorrectToday[i];
        stats.incorrectToday += PairIncorrectToday[i];
        stats.correctTotal += PairCorrectTotal[i];
        stats.incorrectTotal += PairIncorrectTotal[i];
    }
    return stats;
}

void ClearTodayStatistics()
{
    const int pairs = countedPairs();
    for (int n = 1; n <= pairs; ++n) {
        PairCorrectToday[static_cast<size_t>(n)] = 0;
        PairIncorrectToday[static_cast<size_t>(n)] = 0;
    }
}

void ClearLongTermStatistics()
{
    const int pairs = countedPairs();
    for (int n = 1; n <= pairs; ++n) {
        PairCorrectTotal[static_cast<size_t>(n)] = 0;
        PairIncorrectTotal[static_cast<size_t>(n)] = 0;
    }
}

} // namespace qm
