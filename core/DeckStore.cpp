/*
 * Sizes and releases the per-pair arrays and candidate lists declared in DeckStore.h. The forEach
 * helpers hand one lambda to every array of a group, so each group gets the same treatment.
 * AllocatePairArrays zeroes every array for a fresh load. GrowPairArrays only extends the arrays
 * and keeps their entries. RefitPairArrays reshapes the arrays to load size after pairs change
 * places. FreePairArrays returns their memory.
 */
#include "core/DeckStore.h"

#include <algorithm>

namespace qm {

namespace {

template <typename F> void forEachPairArray(F f)
{
    for (PairArray* array :
         {&PairLastDate, &PairLastTime, &PairEditDate, &PairEditTime, &PairCorrectToday, &PairCorrectTotal,
          &PairLeitnerBox, &PairIncorrectToday, &PairIncorrectTotal, &PairLearnedDays, &PairHistoryStatus, &PairFlags,
          &PairID, &PairSpare, &PairPassState})
        f(*array);
}

template <typename F> void forEachCandidateList(F f)
{
    for (PairArray* array : {&AllCandidates, &PriorityCandidates, &OtherCandidates, &InRangeCandidates,
                             &OutOfRangeCandidates, &UnlearnedCandidates, &ShortTermCandidates, &LongTermCandidates})
        f(*array);
}

template <typename F> void forEachIntArray(F f)
{
    forEachPairArray(f);
    forEachCandidateList(f);
}

/// Resizes a to size and sets every entry from `from` on to value.
template <typename T> void refit(std::vector<T>& a, size_t size, size_t from, const T& value)
{
    // Entries that are new take value from resize. The fill then resets everything from `from` on.
    // min keeps the fill start inside the array when from exceeds size.
    a.resize(size, value);
    std::fill(a.begin() + std::min(from, size), a.end(), value);
}

} // namespace

void AllocatePairArrays(int pairCount)
{
    // Ten pairs give a capacity of 21: slots 1..10 hold pairs, and slot 0 and the tail stay spare.
    PairCapacity = pairCount + 11;
    const auto size = static_cast<size_t>(PairCapacity);
    forEachIntArray([size](PairArray& array) { array.assign(size, 0); });
    LeitnerSortRecords.assign(size, TLeitnerSortRecord{});
    PairCategories.assign(size, QStringLiteral("0"));
    PairStatsLines.assign(size, QStringLiteral("Z"));
}

void GrowPairArrays(int pairCount)
{
    // Never shrinks. With capacity 21, pairCount 20 returns here, while pairCount 21 makes the
    // capacity 32.
    if (pairCount < PairCapacity)
        return;
    PairCapacity = pairCount + 11;
    const auto size = static_cast<size_t>(PairCapacity);
    forEachIntArray([size](PairArray& array) { array.resize(size, 0); });
    LeitnerSortRecords.resize(size, TLeitnerSortRecord{});
    PairCategories.resize(size, QStringLiteral("0"));
    PairStatsLines.resize(size, QStringLiteral("Z"));
}

void RefitPairArrays(int pairCount)
{
    PairCapacity = pairCount + 11;
    const auto size = static_cast<size_t>(PairCapacity);
    const auto past = static_cast<size_t>(pairCount) + 1;
    // past is pairCount+1. With 10 pairs, slots 0..10 are kept and slots 11..20 are zeroed, as a
    // load would leave them.
    forEachPairArray([&](PairArray& array) { refit(array, size, past, 0); });
    // Cleared from slot 0, because every entry names a pair by a number that may no longer hold.
    forEachCandidateList([&](PairArray& array) { refit<int>(array, size, 0, 0); });
    LeitnerSortRecords.assign(size, TLeitnerSortRecord{});
    refit(PairCategories, size, past, QStringLiteral("0"));
    // Raw lines are kept from slot 0 (pair 1).
    refit(PairStatsLines, size, past - 1, QStringLiteral("Z"));
}

void FreePairArrays()
{
    PairCapacity = 0;
    // Swapping with an empty vector gives back the storage, which clear would keep.
    forEachIntArray([](PairArray& array) { PairArray().swap(array); });
    std::vector<TLeitnerSortRecord>().swap(LeitnerSortRecords);
    std::vector<QString>().swap(PairCategories);
    std::vector<QString>().swap(PairStatsLines);
}

} // namespace qm
