#pragma once

// The counts behind the File Statistics window, computed from the loaded deck's per-pair arrays.

#include <array>

namespace qm {

struct TFileStatistics {
    int pairs = 0;
    int categories = 0;
    int disabled = 0;
    int priority = 0;
    int unlearned = 0;
    int shortTerm = 0;
    int longTerm = 0;
    std::array<int, 10> leitnerBoxes{};  // entries 1..9
    int correctToday = 0;
    int incorrectToday = 0;
    int correctTotal = 0;
    int incorrectTotal = 0;
};

/// Counts pairs 1..PairCount. Also rebuilds CategoryNames from the pairs' categories in pair order
/// (as many as it holds); the category count is that of every distinct name.
TFileStatistics CountFileStatistics();
/// Sets the today (or the since-last-cleared) right and wrong counters of every pair to 0.
void ClearTodayStatistics();
void ClearLongTermStatistics();

} // namespace qm
