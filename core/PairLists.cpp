/*
 * Commands over the open deck's per-pair arrays. Each loop runs over pairs 1 onward and is bounded
 * by pairsHeld, so entry 0 is never touched and arrays shorter than PairCount cut the loop short.
 * The flag commands compare whole flag values, so only pairs whose flags equal exactly the named
 * bit combinations change. Each command tells the user once, after its loop.
 */
#include "core/PairLists.h"

#include "core/DeckStore.h"
#include "core/Globals.h"
#include "kit/base/Dialogs.h"

#include <QSet>

namespace qm {

QStringList RebuildCategoryNames()
{
    CategoryNames.fill(QString());
    QStringList names;
    QSet<QString> seen;
    // Bounded by the count and by the array, whose entry 0 is unused: with PairCount 10 and 6
    // entries, only pairs 1..5 are read.
    const int pairs = std::min(PairCount, static_cast<int>(PairCategories.size()) - 1);
    for (int n = 1; n <= pairs; ++n) {
        const QString& name = PairCategories[static_cast<size_t>(n)];
        if (name == QLatin1String("0") || name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        // Names beyond CategoryNames' capacity still go into the returned list.
        if (names.size() < static_cast<qsizetype>(CategoryNames.size()))
            CategoryNames[static_cast<size_t>(names.size())] = name;
        names.append(name);
    }
    return names;
}

namespace {

/// The pairs 1..PairCount that the arrays hold (none before a load).
int pairsHeld()
{
    const int held = static_cast<int>(PairFlags.size()) - 1;
    // Example: with PairFlags of 4 entries and PairCount 10 this gives 3; an empty array gives 0
    // rather than -1.
    return held < PairCount ? (held < 0 ? 0 : held) : PairCount;
}

} // namespace

void ReenableQuestions()
{
    for (int n = 1; n <= pairsHeld(); ++n) {
        int& flags = PairFlags[static_cast<size_t>(n)];
        if (flags == pfDisabled)
            flags = 0;
        else if (flags == (pfDisabled | pfPriority))
            flags = pfPriority;
    }
    kit::Dialogs::message(QStringLiteral("Priority List"), QStringLiteral("The disabled Questions have been re-enabled"),
                          kit::MsgIcon::Information);
    PassComplete = true;
}

void ClearPriorityList()
{
    for (int n = 1; n <= pairsHeld(); ++n) {
        int& flags = PairFlags[static_cast<size_t>(n)];
        if (flags == pfPriority)
            flags = 0;
        else if (flags == (pfDisabled | pfPriority))
            flags = pfDisabled;
    }
    kit::Dialogs::message(QStringLiteral("Priority List"), QStringLiteral("The Priority List has been cleared"),
                          kit::MsgIcon::Information);
}

void ResetToUnlearned()
{
    const kit::MsgResult answer = kit::Dialogs::message(
        QStringLiteral("Reset To Unlearned"),
        QStringLiteral("This will reset ALL Questions in this file to Unlearned status - are you sure?"),
        kit::MsgIcon::Question, kit::MsgButtons::YesNo);
    // Any other answer leaves every pair as it was.
    if (answer != kit::MsgResult::Yes)
        return;
    for (int n = 1; n <= pairsHeld(); ++n) {
        const auto i = static_cast<size_t>(n);
        PairCorrectToday[i] = 0;
        PairLearnedDays[i] = 0;
        PairHistoryStatus[i] = hsUnlearned;
    }
}

} // namespace qm
