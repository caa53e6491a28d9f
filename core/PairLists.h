#pragma once

// Commands over the flags and learned categories of every pair of the open deck: bring the
// disabled pairs back, empty the priority list, start the history mode again from scratch.

#include <QStringList>

namespace qm {

/// The deck's distinct categories (case-sensitive) in order of first use, skipping "0" (no
/// category); CategoryNames is refilled from entry 0 with as many of them as it holds.
QStringList RebuildCategoryNames();

/// Every disabled pair is enabled again (its priority mark stays); tells the user, and the next
/// selection starts a new pass.
void ReenableQuestions();
/// Every pair leaves the priority list (a disabled pair stays disabled); tells the user.
void ClearPriorityList();
/// After the user confirms: every pair becomes unlearned, with no right answers today and no
/// counted days.
void ResetToUnlearned();

} // namespace qm
