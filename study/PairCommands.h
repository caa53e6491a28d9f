#pragma once

// The pair commands of the study windows as plain functions over the deck state: the priority
// list, disabling, and jumping to a pair.

#include <QString>

class QWidget;

namespace qm {

/// Whether pair n can be disabled: some other enabled pair stays selectable in the current mode
/// (in the same group: on or off the priority list, inside or outside the range). Changes nothing.
bool PairCanBeDisabled(int n);

/// Puts pair n on the priority list or takes it off; its pass state becomes "not asked".
/// Returns whether the pair is now on the list.
bool TogglePriority(int n);

/// What the Go To prompt's text asks for: nothing (no text, or the current pair), a jump, a number
/// out of range, or not a number at all (letters), which the user is told about. target gets the
/// number typed for a jump or one out of range.
enum class TGoToResult { Ignore, NotANumber, OutOfRange, Jump };
TGoToResult ParseGoToTarget(const QString& text, int current, int pairCount, int* target);
/// The message for a pair number that is not a number, the same in the editor and the study windows.
void ShowInvalidPairNumber(QWidget* parent);

/// With GoToMode 1 and numerical order, the pass state that lets the numerical walk go on from
/// newPair after a jump from oldPair.
void AdjustPassForJump(int oldPair, int newPair);

} // namespace qm
