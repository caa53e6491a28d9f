#include "core/DeckStore.h"

namespace qm {

namespace {

template <typename F> void forEachIntArray(F f)
{
    for (PairArray* array :
         {&PairLastDate, &PairLastTime, &PairEditDate, &PairEditTime, &PairCorrectToday, &PairCorrectTotal,
          &PairLeitnerBox, &PairIncorrectToday, &PairIncorrectTotal, &PairLearnedDays, &PairHistoryStatus, &PairFlags,
          &PairID, &PairSpare, &PairPassState, &AllCandidates, &PriorityCandidates, &OtherCandidates,
          &InRangeCandidates, &OutOfRangeCandidates, &UnlearnedCandidates, &ShortTermCandidates,
          &LongTermCandidates})
        f(*array);
}

} // namespace

void AllocatePairArrays(int pairCount)
{
    PairCapacity = pairCount + 11;
    const auto size = static_cast<size_t>(PairCapacity);
    forEachIntArray([size](PairArray& array) { array.assign(size, 0); });
    LeitnerSortRecords.assign(size, TLeitnerSortRecord{});
    PairCategories.assign(size, QStringLiteral("0"));
    PairStatsLines.assign(size, QStringLiteral("Z"));
}

void GrowPairArrays(int pairCount)
{
    if (pairCount < PairCapacity)
        return;
    PairCapacity = pairCount + 11;
    const auto size = static_cast<size_t>(PairCapacity);
    forEachIntArray([size](PairArray& array) { array.resize(size, 0); });
    LeitnerSortRecords.resize(size, TLeitnerSortRecord{});
    PairCategories.resize(size, QStringLiteral("0"));
    PairStatsLines.resize(size, QStringLiteral("Z"));
}

void FreePairArrays()
{
    PairCapacity = 0;
    forEachIntArray([](PairArray& array) { PairArray().swap(array); });
    std::vector<TLeitnerSortRecord>().swap(LeitnerSortRecords);
    std::vector<QString>().swap(PairCategories);
    std::vector<QString>().swap(PairStatsLines);
}

} // namespace qm
