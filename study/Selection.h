#pragma once

// The choice of the next pair of the open deck in the Q&A modes 1-5: candidate lists per group,
// weighted group rolls, numerical or random order, passes with their end-of-pass dialogs.

#include "core/DeckStore.h"

#include <QString>

namespace qm {

/// Chooses the next pair into CurrentPairNo. May show the end-of-pass, Leitner and range dialogs
/// and may close the deck through SelectionHooks.ExitDeckCommand: callers read DeckOpen afterwards.
void SelectNextPair();
/// Rebuilds the candidate lists, counts and group percentages of the current mode; sets RangeFirst
/// and RangeLast.
void BuildCandidateLists();

bool IsSelectedRange(const QString& category);
bool InLeitnerRange(int box);
/// The Leitner order: the pair asked longest ago first, then the lower pair number.
int ComparePoolEntries(const TLeitnerSortRecord& a, const TLeitnerSortRecord& b);

void WarnLastPairInRange();
/// Warns, once per open deck, that every remaining group has a zero frequency.
void WarnZeroFrequency();
/// The deck opener calls this so that the next deck gets its own zero-frequency warning.
void ResetZeroFrequencyWarning();

void ResetPriorityGroupPass();
void ResetOtherGroupPass();
void ResetInRangeGroupPass();
void ResetOutOfRangeGroupPass();
void ResetUnlearnedGroupPass();
void ResetShortTermGroupPass();
void ResetLongTermGroupPass();

void DisableMainMenus();
void RestoreMainMenus();

/// The "Continuation" text for the current pass (the summary only in mode 1); missed receives the
/// number of pairs missed in the pass.
QString PassSummaryText(int& missed);

} // namespace qm
