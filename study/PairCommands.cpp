/*
 * Implements the pair commands over the global per-pair arrays PairFlags and PairPassState,
 * indexed 1..PairCount. groupOf splits pairs by the current QAMode (priority list or range), and
 * PairCanBeDisabled requires another enabled pair in the same group. TogglePriority flips a pair's
 * priority bit. ParseGoToTarget reads the Go To text. AdjustPassForJump rewrites pass states so
 * that a numerical walk carries on from the pair jumped to.
 */
#include "study/PairCommands.h"

#include "core/DeckDocument.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "study/Selection.h"

namespace qm {

namespace {

int flagsOf(int n)
{
    // A number outside the array gives flags 0: not disabled and not on the priority list.
    return n >= 1 && n < static_cast<int>(PairFlags.size()) ? PairFlags[static_cast<size_t>(n)] : 0;
}

bool inRange(int n)
{
    // A pair range is inclusive. Without a table, or past its rows, every pair is in range;
    // otherwise the category of table row n-1 decides.
    if (RangeKind == rkPairRange)
        return n >= LowRange && n <= HighRange;
    if (RangeKind == rkEntireFile || !DeckTable || n > DeckTable->rows)
        return true;
    return IsSelectedRange(DeckTable->cell(n - 1, colQCategory).content.plainText());
}

/// The group of pairs among which the selection must still find one.
int groupOf(int n)
{
    // Priority mode has two groups, on and off the list; range mode has in and out of range; any
    // other mode has a single group, 0.
    if (QAMode == qaPriorityList)
        return (flagsOf(n) & pfPriority) ? 1 : 0;
    if (QAMode == qaRange)
        return inRange(n) ? 1 : 0;
    return 0;
}

void setPass(int from, int to, int state)
{
    // The span is clamped to 1 and to the array's size.
    for (int k = std::max(from, 1); k <= to && k < static_cast<int>(PairPassState.size()); ++k) {
        int& pass = PairPassState[static_cast<size_t>(k)];
        // Passing over a pair answered in this pass keeps its answer for the pass's summary.
        if (state != psAsked || pass == psNotAsked)
            pass = state;
    }
}

} // namespace

bool PairCanBeDisabled(int n)
{
    if (n < 1 || n > PairCount)
        return false;
    if (IncludeDisabled == 1)
        return true;
    const int group = groupOf(n);
    for (int m = 1; m <= PairCount; ++m) {
        // For example, with one pair on the priority list in priority mode, that pair cannot be
        // disabled because no other pair shares its group.
        if (m != n && !(flagsOf(m) & pfDisabled) && groupOf(m) == group)
            return true;
    }
    return false;
}

bool TogglePriority(int n)
{
    if (n < 1 || n >= static_cast<int>(PairFlags.size()))
        return false;
    if (n < static_cast<int>(PairPassState.size()))
        PairPassState[static_cast<size_t>(n)] = psNotAsked;
    PairFlags[static_cast<size_t>(n)] ^= pfPriority;
    // The result is the priority bit after the flip.
    return PairFlags[static_cast<size_t>(n)] & pfPriority;
}

TGoToResult ParseGoToTarget(const QString& text, int current, int pairCount, int* target)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return TGoToResult::Ignore;
    bool ok = false;
    const int n = typed.toInt(&ok);
    if (!ok)
        return TGoToResult::NotANumber;
    // Typing the current pair is ignored before any range check; target is written for an
    // out-of-range number as well as for a jump.
    if (n == current)
        return TGoToResult::Ignore;
    if (target)
        *target = n;
    return n < 1 || n > pairCount ? TGoToResult::OutOfRange : TGoToResult::Jump;
}

void ShowInvalidPairNumber(QWidget* parent)
{
    kit::Dialogs::message(QStringLiteral("Error"), QStringLiteral("You must enter a valid Pair Number in the edit box"),
                          kit::MsgIcon::Error, kit::MsgButtons::Ok, parent);
}

void AdjustPassForJump(int oldPair, int newPair)
{
    if (GoToMode != 1 || Numerical != 1 || oldPair == newPair)
        return;
    // Forward order, 5 to 9: pairs 1..9 are marked asked; 9 to 3: pairs 4..9 become not asked.
    // Reverse order, 5 to 9: pairs 5..8 become not asked; 9 to 3: pairs 3..9 are marked asked.
    if (Reverse == 0) {
        if (newPair > oldPair)
            setPass(1, newPair, psAsked);
        else
            setPass(newPair + 1, oldPair, psNotAsked);
    } else {
        if (newPair > oldPair)
            setPass(oldPair, newPair - 1, psNotAsked);
        else
            setPass(newPair, oldPair, psAsked);
    }
}

} // namespace qm
