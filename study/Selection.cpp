#include "study/Selection.h"

#include <QFileInfo>

#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/PairLists.h"
#include "kit/base/Dialogs.h"
#include "study/Progress.h"
#include "study/SelectionHooks.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace qm {

namespace {

// Every place where the selection calls itself goes one level deeper; past this the pair chosen so
// far stands, so no combination of settings can make the selection loop.
constexpr int MaxSelectionDepth = 8;

// Set by BuildCandidateLists when every non-empty history group has a zero frequency: the groups
// then share the rolls equally and a zero frequency no longer ends the pass.
bool zeroFrequencyFallback = false;

// Group sizes of the last BuildCandidateLists, asked or not: the percentages are weights per pair.
struct EligibleCounts {
    int favoured = 0, other = 0, unlearned = 0, shortTerm = 0, longTerm = 0;
};
EligibleCounts eligible;

// The lists match the per-pair state except for pass-state changes this selection made itself,
// so that its closing step can take the chosen pair out instead of walking the deck again.
bool listsFresh = false;

// Every pair in the Leitner order, kept between selections: an answer re-stamps one pair, so the
// order is repaired by moving the re-stamped pairs instead of sorting the deck at every pick.
std::vector<int> leitnerOrder;
std::vector<int> leitnerDates, leitnerTimes;
// DayNumberOf the last date, per pair; a day number of a yyyymmdd date fits an int.
std::vector<int> leitnerDays;
std::vector<char> leitnerCandidate; // per pair, during one walk

// Whether each pair's category is an included one, kept between walks of the deck: the walk asks
// for every pair at every pick, and categories and the included list seldom change. An answer is
// reused only while the pair's string is still the very one it was computed for: the kept copy
// shares its data, and a shared string cannot be changed without detaching (copy on write).
struct CategoryScopeCache {
    QStringList included;          // the list the answers hold for
    std::vector<QString> category; // per pair, a shared copy of the string answered for
    std::vector<char> selected;
};
CategoryScopeCache categoryCache;

// The included categories by hash, for the pairs the cache cannot answer. Same exact,
// case-sensitive equality as the list's own lookup.
class IncludedCategorySet {
public:
    explicit IncludedCategorySet(const QStringList& included)
    {
        for (const QString& category : included)
            m_set.insert(QStringView(category));
    }
    bool contains(const QString& category) const { return m_set.contains(QStringView(category)); }

private:
    struct Hash {
        size_t operator()(QStringView text) const noexcept { return qHash(text); }
    };
    std::unordered_set<QStringView, Hash> m_set; // views into the list it was built from
};

// Prepares the cache for a walk of n pairs; the set answers the pairs it cannot.
void prepareCategoryCache(int n)
{
    CategoryScopeCache& c = categoryCache;
    const auto size = static_cast<size_t>(n) + 1;
    if (c.included != IncludedCategories || c.category.size() != size) {
        c.included = IncludedCategories;
        c.category.assign(size, QString());
        c.selected.assign(size, 0);
    }
}

bool sameString(const QString& a, const QString& b)
{
    return a.data_ptr().isSharedWith(b.data_ptr()) && a.constData() == b.constData() && a.size() == b.size();
}

// The set's answer for a pair the cache could not answer, kept for the next walks.
bool refreshSelectedRange(int i, const QString& category, const IncludedCategorySet& set)
{
    CategoryScopeCache& c = categoryCache;
    const auto k = static_cast<size_t>(i);
    const bool selected = set.contains(category);
    c.category[k] = category;
    c.selected[k] = selected;
    return selected;
}

enum class Flow { Continue, Stop };

void computePercentages(int mode);
void removeCandidate(int mode, int pair);

struct Group {
    PairArray* list;
    int* count;
    int* rollover;
    void (*reset)();
    int frequency; // the group's frequency setting (mode 4), for the pass-end test
};

Group priorityGroup()
{
    return {&PriorityCandidates, &PriorityCount, &PriorityRollover, &ResetPriorityGroupPass, 0};
}
Group otherGroup()
{
    return {&OtherCandidates, &OtherCount, &OtherRollover, &ResetOtherGroupPass, 0};
}
Group inRangeGroup()
{
    return {&InRangeCandidates, &InRangeCount, &InRangeRollover, &ResetInRangeGroupPass, 0};
}
Group outOfRangeGroup()
{
    return {&OutOfRangeCandidates, &OutOfRangeCount, &OutOfRangeRollover, &ResetOutOfRangeGroupPass, 0};
}
Group unlearnedGroup()
{
    return {&UnlearnedCandidates, &UnlearnedCount, &UnlearnedRollover, &ResetUnlearnedGroupPass, UnFrequency};
}
Group shortTermGroup()
{
    return {&ShortTermCandidates, &ShortTermCount, &STLearnedRollover, &ResetShortTermGroupPass, ShortFrequency};
}
Group longTermGroup()
{
    return {&LongTermCandidates, &LongTermCount, &LTLearnedRollover, &ResetLongTermGroupPass, LongFrequency};
}

bool validPair(int n)
{
    return n >= 1 && n <= PairCount && static_cast<size_t>(n) < PairPassState.size();
}

bool enabledOrIncluded(int i)
{
    return PairFlags[i] < pfDisabled || IncludeDisabled == 1;
}

bool inRangeScope(int i)
{
    switch (RangeKind) {
    case rkCategory:
        return IsSelectedRange(PairCategories[static_cast<size_t>(i)]);
    case rkLeitnerBoxes:
        return InLeitnerRange(PairLeitnerBox[i]);
    default:
        return i >= RangeFirst && i <= RangeLast;
    }
}

void processMessages()
{
    if (SelectionHooks.ProcessMessages)
        SelectionHooks.ProcessMessages();
}

int roll()
{
    SelectionRoll = ShuffledRandom(100, ReseedRandom) + 1;
    return SelectionRoll;
}

// The first candidate in the direction of travel, passing over the pair asked just before: a pair
// put back into the pass (the priority-list button, a promotion, a reopened group of one) would
// otherwise come again at once. That pair only when it is the list's only one. The first pick of
// a run has no pair asked before it.
int pickNumerical(const PairArray& list, int count)
{
    const int first = Reverse == 1 ? list[count] : list[1];
    if (count < 2 || first != PreviousPairNo || FirstPick)
        return first;
    return Reverse == 1 ? list[count - 1] : list[2];
}

// Draws until the pair differs from the one asked before, unless it is the only candidate.
int pickRandom(const PairArray& list, int count)
{
    int pair = list[ShuffledRandom(count, ReseedRandom) + 1];
    for (int tries = 0; count > 1 && pair == PreviousPairNo; ++tries) {
        if (tries == 1000) {
            // A generator that keeps returning one index must not hang the program.
            pair = list[1] == PreviousPairNo ? list[2] : list[1];
            break;
        }
        pair = list[ShuffledRandom(count, ReseedRandom) + 1];
    }
    return pair;
}

int pickInOrder(const PairArray& list, int count)
{
    return Numerical == 1 ? pickNumerical(list, count) : pickRandom(list, count);
}

void clearChangeFlags()
{
    OrderChangedToNumerical = 0;
    OrderChangedToRandom = 0;
    SwitchedToOnePass = 0;
    DirectionChanged = 0;
    RangeKindChanged = 0;
    ModeChanged = 0;
}

void clearRollovers()
{
    PriorityRollover = 0;
    OtherRollover = 0;
    InRangeRollover = 0;
    OutOfRangeRollover = 0;
    UnlearnedRollover = 0;
    STLearnedRollover = 0;
    LTLearnedRollover = 0;
}

void keepCurrentPairValid()
{
    if (!validPair(CurrentPairNo))
        CurrentPairNo = PairCount >= 1 ? 1 : 0;
}

// The exit-deck command may be cancelled at its unsaved-edits question; the deck is closed only
// when DeckOpen says so afterwards.
bool closeDeck()
{
    if (SelectionHooks.ExitDeckCommand)
        SelectionHooks.ExitDeckCommand();
    return !DeckOpen;
}

// No candidate at the start of a pass (modes 1-4): the current pair is asked again, enabled.
void noCandidate()
{
    WarnLastPairInRange();
    keepCurrentPairValid();
    if (validPair(CurrentPairNo) && PairFlags[CurrentPairNo] >= pfDisabled) {
        PairFlags[CurrentPairNo] -= pfDisabled;
        listsFresh = false;
    }
}

int countPassState(int state)
{
    int count = 0;
    for (int i = 1; i <= PairCount; ++i)
        if (PairPassState[i] == state)
            ++count;
    return count;
}

bool passEnded(int mode)
{
    switch (mode) {
    case qaEqual:
    case qaLeitner:
        if (AllCandidateCount == 0)
            return true;
        // In numerical order the pass ends with its last pair in the direction of travel.
        return Numerical == 1 && CurrentPairNo == (Reverse == 1 ? AllCandidates[1] : AllCandidates[AllCandidateCount]);
    case qaPriorityList:
        return ((PriorityCount == 0 || Frequency == 0) && OtherRollover == 1) ||
               ((OtherCount == 0 || Frequency == 100) && PriorityRollover == 1);
    case qaRange:
        return ((InRangeCount == 0 || Frequency == 0) && OutOfRangeRollover == 1) ||
               ((OutOfRangeCount == 0 || Frequency == 100) && InRangeRollover == 1);
    case qaHistory: {
        for (const Group& g : {unlearnedGroup(), shortTermGroup(), longTermGroup()}) {
            const bool noFrequency = g.frequency == 0 && !zeroFrequencyFallback;
            if (!(*g.count == 0 || noFrequency || *g.rollover == 1))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

void selectNextPair(int depth);

// Declining the pass question or the Leitner adjustment closes the deck. When the user cancels the
// close, the deck stays open with its current pair, and the next selection asks again.
Flow declineAndClose()
{
    if (closeDeck())
        return Flow::Stop;
    keepCurrentPairValid();
    PassComplete = true;
    return Flow::Stop;
}

Flow endOfPassDialog(int mode)
{
    int missed = 0;
    const QString text = PassSummaryText(missed);
    const kit::MsgResult answer =
        kit::Dialogs::message(QStringLiteral("Continuation"), text, kit::MsgIcon::Question, kit::MsgButtons::YesNo);
    processMessages();
    if (answer != kit::MsgResult::Yes) {
        if (OnePass == 1 && !QuietReopen && PassAskedCount > 0)
            --PassAskedCount; // this selection picked nothing
        return declineAndClose();
    }
    if (mode == qaEqual && missed > 0) {
        const kit::MsgResult onlyMissed = kit::Dialogs::message(
            QStringLiteral("Only Include Missed Pairs?"),
            QStringLiteral("Do you want the next pass to include ONLY the pairs that were answered incorrectly on the "
                           "previous pass?"),
            kit::MsgIcon::Question, kit::MsgButtons::YesNo);
        if (onlyMissed == kit::MsgResult::Yes) {
            PassAskedCount = 0;
            OnlyMissedPass = true;
        }
    }
    return Flow::Continue;
}

QString leitnerDeadEndText()
{
    return QStringLiteral(
               "This file's current range has no pairs available for review under the current Leitner settings. "
               "This may be because no Leitner pairs in the range are DUE for review OR because there ARE no pairs in "
               "the current range. Do you want to enable the \"Allow Pairs to be Asked Before Due\" option so you can "
               "continue to review this file? If this option is already enabled then the range option must be reset "
               "to \"Use Entire File\" to allow the Leitner Pair Box(es) containing the pairs to be accessible. Do you "
               "want the program to make the adjustment now so you can continue to review the file? Click 'Yes' to "
               "continue, 'No' to close the file. ") +
           LineBreak + LineBreak +
           QStringLiteral("See the Help File topic \"Leitner Box System\" for a discussion of the system and its "
                          "various settings. If you select \"No\" the file will simply be closed. ") +
           LineBreak + LineBreak +
           QStringLiteral("Note - if the file is added to the Subject Outline View, you can check for the next date "
                          "the file needs to be reviewed in that view - it is shown as the \"Review Date\" followed by "
                          "the number of pairs that are due on TODAY'S date. ");
}

// Mode 5 with no candidate at the start of a pass.
Flow leitnerDeadEnd()
{
    if (OpenedForEditing == 1) {
        CurrentPairNo = 1;
        return Flow::Stop;
    }
    while (AllCandidateCount == 0) {
        // Both adjustments are in effect and still nothing can be asked: every pair is disabled.
        // Asking again could only loop, so the user is told once and the current pair stays.
        if (LeitnerAskBeforeDue == 1 && RangeKind == rkEntireFile) {
            kit::Dialogs::message(QStringLiteral("Leitner Pair Status"),
                                  QStringLiteral("Every pair of this file is disabled, so there is no pair to review. "
                                                 "Re-enable the disabled pairs to continue reviewing this file."),
                                  kit::MsgIcon::Warning, kit::MsgButtons::Ok);
            processMessages();
            keepCurrentPairValid();
            return Flow::Stop;
        }
        DisableMainMenus();
        const kit::MsgResult answer = kit::Dialogs::message(QStringLiteral("Leitner Pair Status"), leitnerDeadEndText(),
                                                            kit::MsgIcon::Question, kit::MsgButtons::YesNo);
        processMessages();
        RestoreMainMenus();
        processMessages();
        if (answer != kit::MsgResult::Yes) {
            if (closeDeck()) {
                CurrentPairNo = 0;
                return Flow::Stop;
            }
            keepCurrentPairValid();
            return Flow::Stop;
        }
        if (LeitnerAskBeforeDue == 1)
            RangeKind = rkEntireFile;
        else
            LeitnerAskBeforeDue = 1;
        BuildCandidateLists();
        if (SelectionHooks.EnableOptionsMenu)
            SelectionHooks.EnableOptionsMenu();
    }
    return Flow::Continue;
}

// A group that still offers a pair other than the one asked before.
bool offersAnotherPair(const Group& g)
{
    return *g.count > 1 || (*g.count == 1 && ((*g.list)[1] != PreviousPairNo || FirstPick));
}

// Modes 2-4 in numerical order: the group's first pair that was not just asked; when the group
// offers only that pair, the first pair of another group that offers one. False when no group
// does (then the group's own pair is taken).
bool pickNumericalAvoidingPrevious(const Group& g, std::initializer_list<const Group*> others)
{
    if (!offersAnotherPair(g)) {
        for (const Group* h : others) {
            if (offersAnotherPair(*h)) {
                CurrentPairNo = pickNumerical(*h->list, *h->count);
                return true;
            }
        }
        CurrentPairNo = pickNumerical(*g.list, *g.count);
        return false;
    }
    CurrentPairNo = pickNumerical(*g.list, *g.count);
    return true;
}

// The eligible pairs of the mode's groups, asked in this pass or not.
int eligibleInMode(int mode)
{
    if (mode == qaHistory)
        return eligible.unlearned + eligible.shortTerm + eligible.longTerm;
    return eligible.favoured + eligible.other;
}

// Modes 2 and 3: the favoured group and the other one.
std::pair<Group, Group> twoGroups(int mode)
{
    if (mode == qaPriorityList)
        return {priorityGroup(), otherGroup()};
    return {inRangeGroup(), outOfRangeGroup()};
}

Flow firstPick(int mode)
{
    switch (mode) {
    case qaEqual:
        if (AllCandidateCount == 0)
            noCandidate();
        else
            CurrentPairNo = pickInOrder(AllCandidates, AllCandidateCount);
        return Flow::Continue;
    case qaPriorityList:
    case qaRange: {
        auto [favoured, other] = twoGroups(mode);
        if (*favoured.count == 0 && *other.count == 0) {
            noCandidate();
            return Flow::Continue;
        }
        const int r = roll();
        const bool useFavoured = (r <= FavouredPercent && *favoured.count > 0) || *other.count == 0;
        const Group& g = useFavoured ? favoured : other;
        const int count = *g.count;
        if (Numerical == 1)
            pickNumericalAvoidingPrevious(g, {useFavoured ? &other : &favoured});
        else
            CurrentPairNo = pickInOrder(*g.list, count);
        if (count == 1)
            g.reset();
        return Flow::Continue;
    }
    case qaHistory: {
        const Group un = unlearnedGroup(), st = shortTermGroup(), lt = longTermGroup();
        if (*un.count == 0 && *st.count == 0 && *lt.count == 0) {
            noCandidate();
            return Flow::Continue;
        }
        const int r = roll();
        const double u = UnlearnedPercent, s = ShortTermPercent;
        const Group* g = &lt;
        if ((r<u&& * un.count> 0) || (*st.count == 0 && *lt.count == 0))
            g = &un;
        else if ((u <= r && r<u + s&& * st.count> 0) || *lt.count == 0)
            g = &st;
        const int count = *g->count;
        if (Numerical == 1)
            pickNumericalAvoidingPrevious(*g, {g == &un ? &st : &un, g == &lt ? &st : &lt});
        else
            CurrentPairNo = pickInOrder(*g->list, count);
        if (count == 1)
            g->reset();
        return Flow::Continue;
    }
    case qaLeitner:
        if (AllCandidateCount == 0 && leitnerDeadEnd() == Flow::Stop)
            return Flow::Stop;
        // The pair asked longest ago comes first; the direction does not apply.
        if (Numerical == 1) {
            const int first = AllCandidates[1];
            CurrentPairNo =
                AllCandidateCount > 1 && first == PreviousPairNo && !FirstPick ? AllCandidates[2] : first;
        } else {
            CurrentPairNo = pickRandom(AllCandidates, AllCandidateCount);
        }
        return Flow::Continue;
    default:
        return Flow::Stop;
    }
}

bool allRolledOver(std::initializer_list<const Group*> groups)
{
    return std::all_of(groups.begin(), groups.end(), [](const Group* g) { return *g->rollover == 1; });
}

// A random draw from g. singleIsPrevious decides what happens when g's only candidate is the pair
// asked before: accepted, or the attempt gives up (false). After an accepted draw from a group of
// one, the group is reopened at once, or the pass is complete when the others are used up already.
bool attempt(const Group& g, bool acceptSinglePrevious, std::initializer_list<const Group*> others)
{
    const int count = *g.count;
    if (count == 1 && (*g.list)[1] == PreviousPairNo && !acceptSinglePrevious) {
        CurrentPairNo = (*g.list)[1];
        return false;
    }
    CurrentPairNo = pickRandom(*g.list, count);
    if (count == 1) {
        if (allRolledOver(others)) {
            PassComplete = true;
        } else {
            g.reset();
            *g.rollover = 1;
        }
    }
    return true;
}

// Modes 2-4 in numerical order, continuing a pass with group g rolled: its first pair that was not
// just asked, or another group's. When the lists hold only the pair just asked, a group used up
// is reopened for another pair, as a roll on it would; when every other group is used up the pass
// is complete. The pair just asked comes again only when it is the only pair that can be asked.
Flow pickNumericalInPass(const Group& g, std::initializer_list<const Group*> others, int mode, int depth)
{
    if (pickNumericalAvoidingPrevious(g, others) || eligibleInMode(mode) <= 1)
        return Flow::Continue;
    for (const Group* h : others) {
        if (*h->rollover == 1 || *h->count > 0)
            continue;
        *h->rollover = 1;
        h->reset();
        if (offersAnotherPair(*h)) {
            CurrentPairNo = pickNumerical(*h->list, *h->count);
            return Flow::Continue;
        }
    }
    if (std::all_of(others.begin(), others.end(), [](const Group* h) { return *h->rollover == 1; })) {
        PassComplete = true;
        selectNextPair(depth + 1);
        return Flow::Stop;
    }
    return Flow::Continue;
}

// Continuing a pass.
Flow continuePass(int mode, int depth)
{
    if (mode == qaEqual || mode == qaLeitner) {
        if (AllCandidateCount == 0) {
            keepCurrentPairValid();
            return Flow::Continue;
        }
        CurrentPairNo = pickInOrder(AllCandidates, AllCandidateCount);
        return Flow::Continue;
    }

    const int r = SingleCandidateReopened ? SelectionRoll : roll();
    if (mode == qaPriorityList || mode == qaRange) {
        auto [favoured, other] = twoGroups(mode);
        if (*favoured.count == 0 && *other.count == 0) {
            PassComplete = true;
            selectNextPair(depth + 1);
            return Flow::Stop;
        }
        if (Numerical == 1) {
            const bool useOther = r > FavouredPercent;
            const Group& g = useOther ? other : favoured;
            const Group& rest = useOther ? favoured : other;
            if (*g.count > 0)
                return pickNumericalInPass(g, {&rest}, mode, depth);
            if (*rest.rollover == 1) {
                PassComplete = true;
            } else {
                *g.rollover = 1;
                g.reset();
            }
            selectNextPair(depth + 1);
            return Flow::Stop;
        }
        const int favouredCount = *favoured.count, otherCount = *other.count;
        bool gaveUp = false;
        bool picked = false;
        if ((r <= FavouredPercent && favouredCount > 0) || otherCount == 0) {
            picked = attempt(favoured, FavouredPercent >= 100, {&other});
            gaveUp = !picked;
        }
        if (otherCount > 0 && (r > FavouredPercent || favouredCount == 0 || gaveUp))
            picked = attempt(other, true, {&favoured}) || picked;
        return Flow::Continue;
    }

    // History mode.
    const Group un = unlearnedGroup(), st = shortTermGroup(), lt = longTermGroup();
    if (*un.count == 0 && *st.count == 0 && *lt.count == 0) {
        PassComplete = true;
        selectNextPair(depth + 1);
        return Flow::Stop;
    }
    const double u = UnlearnedPercent, s = ShortTermPercent;
    if (Numerical == 1) {
        const Group* g = &lt;
        const Group* others[2] = {&un, &st};
        if (r < u) {
            g = &un;
            others[0] = &st;
            others[1] = &lt;
        } else if (r < u + s) {
            g = &st;
            others[1] = &lt;
        }
        if (*g->count > 0)
            return pickNumericalInPass(*g, {others[0], others[1]}, mode, depth);
        if (*others[0]->rollover == 1 && *others[1]->rollover == 1) {
            PassComplete = true;
        } else {
            *g->rollover = 1;
            g->reset();
        }
        selectNextPair(depth + 1);
        return Flow::Stop;
    }

    const int unCount = *un.count, stCount = *st.count, ltCount = *lt.count;
    bool picked = false;
    bool latestGaveUp = false;
    bool unlearnedGaveUp = false;
    if ((r <= u && unCount > 0) || (stCount == 0 && ltCount == 0)) {
        picked = attempt(un, false, {&st, &lt});
        unlearnedGaveUp = latestGaveUp = !picked;
    }
    if (stCount > 0 && ((u < r && r <= u + s) || unlearnedGaveUp)) {
        const bool ok = attempt(st, s >= 100, {&un, &lt});
        picked = picked || ok;
        latestGaveUp = !ok;
    }
    if (ltCount > 0 && (r >= u + s || latestGaveUp))
        picked = attempt(lt, true, {&un, &st}) || picked;
    if (!picked) {
        // The roll fell on a group without candidates while another group still has a pair that
        // was not just asked: take that one rather than asking the previous pair twice in a row.
        for (const Group* g : {&un, &st, &lt}) {
            if (offersAnotherPair(*g)) {
                const Group* others[2] = {g == &un ? &st : &un, g == &lt ? &st : &lt};
                attempt(*g, true, {others[0], others[1]});
                break;
            }
        }
    }
    return Flow::Continue;
}

void closeSelection(int depth)
{
    if (SingleCandidateReopened) {
        SingleCandidateReopened = false;
    } else if (validPair(CurrentPairNo) && PairPassState[CurrentPairNo] == psNotAsked) {
        // A pair already answered in this pass keeps its answer when it is asked again.
        PairPassState[CurrentPairNo] = psAsked;
    }
    PreviousPairNo = CurrentPairNo;
    if (listsFresh) {
        // Only the chosen pair's pass state changed since the lists were built.
        removeCandidate(QAMode, CurrentPairNo);
        computePercentages(QAMode);
    } else {
        BuildCandidateLists();
    }

    if (LastPairInRangeStreak < 5) {
        LastPairInRangeStreak = LastPairInRangeError ? LastPairInRangeStreak + 1 : 0;
        return;
    }
    const int answer = LastPairInRangeStreak;
    LastPairInRangeStreak = 0;
    if (answer == 6) {
        ReenableQuestions();
        selectNextPair(depth + 1);
    } else if (answer == 7) {
        RangeKind = rkEntireFile;
        selectNextPair(depth + 1);
    }
}

void selectNextPair(int depth)
{
    if (depth > MaxSelectionDepth) {
        keepCurrentPairValid();
        return;
    }
    QuestionIsUp = true;
    LastPairInRangeError = false;
    if (OnePass == 1 && !QuietReopen)
        ++PassAskedCount;
    RandomizeFromClock();
    BuildCandidateLists();
    OnlyMissedPass = false;

    const int mode = QAMode;
    if (mode < qaEqual || mode > qaLeitner || PairCount <= 0 || PairPassState.size() <= static_cast<size_t>(PairCount))
        return;

    const bool ended = passEnded(mode);
    if ((ended || PassComplete) && OnePass == 1 && SwitchedToOnePass == 0 && !FirstPick) {
        if (endOfPassDialog(mode) == Flow::Stop)
            return;
    }

    const bool newPass = OrderChangedToNumerical == 1 || OrderChangedToRandom == 1 || SwitchedToOnePass == 1 ||
                         DirectionChanged == 1 || RangeKindChanged == 1 || ModeChanged == 1 ||
                         (FirstPick && Resume != 1) || ended || PassComplete;
    if (newPass) {
        if (!OnlyMissedPass || SwitchedToOnePass == 1) {
            for (int i = 1; i <= PairCount; ++i)
                PairPassState[i] = psNotAsked;
            PassAskedCount = 0;
            PassCarriedOver = 0;
        } else {
            for (int i = 1; i <= PairCount; ++i)
                if (PairPassState[i] == psMissed)
                    PairPassState[i] = psNotAsked;
            // The pairs answered right stay asked: they are not part of this pass's summary.
            PassCarriedOver = countPassState(psRight);
        }
        BuildCandidateLists();
        if (firstPick(mode) == Flow::Stop)
            return;
        clearChangeFlags();
        PassComplete = false;
        clearRollovers();
    } else if (continuePass(mode, depth) == Flow::Stop) {
        return;
    }
    closeSelection(depth);
}

// Applies one group-pass reset: the pairs of the group are set back to not asked.
template <typename Pred> void resetGroupPass(Pred inGroup, int& count, double favouredWhenNone, bool setsFavoured)
{
    GroupReopened = false;
    SingleCandidateReopened = false;
    bool reopened = false;
    for (int i = 1; i <= PairCount; ++i) {
        if (inGroup(i)) {
            if (PairPassState[i] != psNotAsked)
                reopened = true;
            PairPassState[i] = psNotAsked;
        }
    }
    if (reopened) {
        GroupReopened = true;
        BuildCandidateLists();
    } else {
        count = 0;
        if (setsFavoured)
            FavouredPercent = favouredWhenNone;
    }
    if (count == 1)
        SingleCandidateReopened = true;
}

void computePercentages(int mode)
{
    if (mode == qaPriorityList || mode == qaRange) {
        const int f = Frequency;
        const int m = eligible.favoured, l = eligible.other;
        if (m == 0)
            FavouredPercent = 0;
        else if (l == 0)
            FavouredPercent = 100;
        else
            FavouredPercent = (double(m) * f) * (100.0 / double((100 - f) * l + m * f));
    } else if (mode == qaHistory) {
        const int d = eligible.unlearned, c = eligible.shortTerm, a = eligible.longTerm;
        const int h = d * UnFrequency + c * ShortFrequency + a * LongFrequency;
        zeroFrequencyFallback = false;
        if (h > 0) {
            const double x = 100.0 / h;
            UnlearnedPercent = (d * UnFrequency) * x;
            ShortTermPercent = (c * ShortFrequency) * x;
        } else if (d + c + a > 0) {
            // Every group that has pairs is set to zero: share the rolls equally between them
            // rather than asking one pair over and over.
            zeroFrequencyFallback = true;
            WarnZeroFrequency();
            const int groups = (d > 0) + (c > 0) + (a > 0);
            const double share = 100.0 / groups;
            UnlearnedPercent = d > 0 ? share : 0;
            ShortTermPercent = c > 0 ? share : 0;
        }
    }
}

bool leitnerBefore(int a, int b)
{
    return ComparePoolEntries({a, PairLastDate[a], PairLastTime[a]}, {b, PairLastDate[b], PairLastTime[b]}) < 0;
}

// Makes the kept Leitner order fit a deck of n pairs; true when it had to be built afresh (then it
// matches every stamp already).
bool ensureLeitnerOrder(int n)
{
    const auto size = static_cast<size_t>(n);
    if (leitnerOrder.size() == size && leitnerDates.size() == size + 1)
        return false;
    leitnerOrder.resize(size);
    leitnerDates.assign(size + 1, 0);
    leitnerTimes.assign(size + 1, 0);
    leitnerDays.assign(size + 1, 0);
    for (int i = 1; i <= n; ++i) {
        leitnerOrder[size_t(i - 1)] = i;
        leitnerDates[size_t(i)] = PairLastDate[i];
        leitnerTimes[size_t(i)] = PairLastTime[i];
        leitnerDays[size_t(i)] = static_cast<int>(DayNumberOf(PairLastDate[i]));
    }
    std::stable_sort(leitnerOrder.begin(), leitnerOrder.end(), leitnerBefore);
    return true;
}

// Moves the re-stamped pairs to their places; the others kept their stamps, so their order holds.
void repairLeitnerOrder(const std::vector<int>& changed)
{
    if (changed.empty())
        return;
    if (changed.size() > 64) {
        std::stable_sort(leitnerOrder.begin(), leitnerOrder.end(), leitnerBefore);
        return;
    }
    std::erase_if(leitnerOrder,
                  [&changed](int pair) { return std::find(changed.begin(), changed.end(), pair) != changed.end(); });
    for (int pair : changed)
        leitnerOrder.insert(std::lower_bound(leitnerOrder.begin(), leitnerOrder.end(), pair, leitnerBefore), pair);
}

// The chosen pair leaves the lists of the current mode.
void removeCandidate(int mode, int pair)
{
    const auto removeFrom = [pair](PairArray& list, int& count) {
        for (int k = 1; k <= count; ++k) {
            if (list[k] == pair) {
                std::copy(list.begin() + k + 1, list.begin() + count + 1, list.begin() + k);
                list[count] = 0;
                --count;
                return true;
            }
        }
        return false;
    };
    switch (mode) {
    case qaEqual:
    case qaLeitner:
        removeFrom(AllCandidates, AllCandidateCount);
        break;
    case qaPriorityList:
        removeFrom(PriorityCandidates, PriorityCount) || removeFrom(OtherCandidates, OtherCount);
        break;
    case qaRange:
        removeFrom(InRangeCandidates, InRangeCount) || removeFrom(OutOfRangeCandidates, OutOfRangeCount);
        break;
    default:
        removeFrom(UnlearnedCandidates, UnlearnedCount) || removeFrom(ShortTermCandidates, ShortTermCount) ||
            removeFrom(LongTermCandidates, LongTermCount);
        break;
    }
}

} // namespace

// ---------------------------------------------------------------- predicates

bool IsSelectedRange(const QString& category)
{
    // The list's exact lookup; a plain loop because it runs for every pair at every pick.
    for (const QString& included : IncludedCategories)
        if (included == category)
            return true;
    return false;
}

bool InLeitnerRange(int box)
{
    return LowLeitner <= box && box <= HighLeitner;
}

int ComparePoolEntries(const TLeitnerSortRecord& a, const TLeitnerSortRecord& b)
{
    if (a.lastDate != b.lastDate)
        return a.lastDate < b.lastDate ? -1 : 1;
    if (a.lastTime != b.lastTime)
        return a.lastTime < b.lastTime ? -1 : 1;
    if (a.pair != b.pair)
        return a.pair < b.pair ? -1 : 1;
    return 0;
}

// ---------------------------------------------------------------- candidate lists

void BuildCandidateLists()
{
    AllCandidateCount = PriorityCount = OtherCount = InRangeCount = OutOfRangeCount = 0;
    UnlearnedCount = ShortTermCount = LongTermCount = 0;
    zeroFrequencyFallback = false;
    if (RangeKind == rkPairRange) {
        RangeFirst = LowRange;
        RangeLast = HighRange;
    } else {
        RangeFirst = 1;
        RangeLast = PairCount;
    }
    const int mode = QAMode;
    const int n = PairCount;
    listsFresh = false;
    if (mode < qaEqual || mode > qaLeitner || n <= 0 || PairPassState.size() <= static_cast<size_t>(n))
        return;

    const auto clearList = [n](PairArray& list) { std::fill(list.begin() + 1, list.begin() + n + 1, 0); };
    switch (mode) {
    case qaEqual:
    case qaLeitner:
        clearList(AllCandidates);
        break;
    case qaPriorityList:
        clearList(PriorityCandidates);
        clearList(OtherCandidates);
        break;
    case qaRange:
        clearList(InRangeCandidates);
        clearList(OutOfRangeCandidates);
        break;
    default:
        clearList(UnlearnedCandidates);
        clearList(ShortTermCandidates);
        clearList(LongTermCandidates);
        break;
    }

    const bool dueRule = mode == qaLeitner && LeitnerAskBeforeDue != 1;
    const int today = Today;
    const int now = dueRule ? TimeOfDayNumber() : 0;
    const qint64 todayDay = dueRule ? DayNumberOf(today) : 0;
    const bool includeDisabled = IncludeDisabled == 1;
    int favouredEligible = 0, otherEligible = 0;
    int unEligible = 0, stEligible = 0, ltEligible = 0;
    // Mode 5 notices re-stamped pairs during its walk of the deck and repairs the kept order after it.
    const bool trackStamps = mode == qaLeitner && !ensureLeitnerOrder(n);
    std::vector<int> restamped;

    // Local pointers and counts: these loops run over the whole deck at every pick. Mode 5 (the only
    // one with the due rule) always takes the first loop.
    const int* flags = PairFlags.data();
    const int* passState = PairPassState.data();
    const int* history = PairHistoryStatus.data();
    const int* lastDate = PairLastDate.data();
    const int* lastTime = PairLastTime.data();
    const int* box = PairLeitnerBox.data();
    int* first = nullptr;  // all / priority / in range / unlearned
    int* second = nullptr; // other / out of range / short term
    int* third = nullptr;  // long term
    switch (mode) {
    case qaEqual:
    case qaLeitner:
        first = AllCandidates.data();
        break;
    case qaPriorityList:
        first = PriorityCandidates.data();
        second = OtherCandidates.data();
        break;
    case qaRange:
        first = InRangeCandidates.data();
        second = OutOfRangeCandidates.data();
        break;
    default:
        first = UnlearnedCandidates.data();
        second = ShortTermCandidates.data();
        third = LongTermCandidates.data();
        break;
    }
    int firstCount = 0, secondCount = 0, thirdCount = 0;
    const LeitnerIntervalArray intervals = LeitnerIntervals;
    const int rangeKind = RangeKind;
    const int rangeFirst = RangeFirst, rangeLast = RangeLast;
    std::optional<IncludedCategorySet> includedSet;
    if (rangeKind == rkCategory) {
        prepareCategoryCache(n);
        includedSet.emplace(categoryCache.included);
    }
    const QString* categories = PairCategories.data();
    const QString* answeredFor = categoryCache.category.data();
    const char* selected = categoryCache.selected.data();
    const auto scopeOf = [&](int i) {
        if (!includedSet)
            return inRangeScope(i);
        const QString& category = categories[i];
        if (sameString(answeredFor[i], category))
            return selected[i] != 0;
        return refreshSelectedRange(i, category, *includedSet);
    };

    // Without branches on the pair's data: mixed stamps and flags would make every branch a guess.
    const bool simpleRange = rangeKind == rkPairRange || rangeKind == rkEntireFile;
    if (mode == qaEqual) {
        for (int i = 1; i <= n; ++i) {
            const bool enabled = (flags[i] < pfDisabled) | includeDisabled;
            const bool inScope = simpleRange ? ((i >= rangeFirst) & (i <= rangeLast)) : scopeOf(i);
            first[firstCount + 1] = i;
            firstCount += enabled & inScope & (passState[i] == psNotAsked);
        }
        if (firstCount < n)
            first[firstCount + 1] = 0;
    } else if (mode == qaLeitner) {
        // The re-stamped pairs first, so that the kept order and day numbers hold for the walk.
        int* keptDates = leitnerDates.data();
        int* keptTimes = leitnerTimes.data();
        int anyRestamped = 0; // first a quick check: one pair at most is re-stamped at a pick
        for (int i = 1; trackStamps && i <= n; ++i)
            anyRestamped |= (lastDate[i] ^ keptDates[i]) | (lastTime[i] ^ keptTimes[i]);
        if (anyRestamped != 0) {
            for (int i = 1; i <= n; ++i) {
                if ((lastDate[i] != keptDates[i]) | (lastTime[i] != keptTimes[i])) {
                    keptDates[i] = lastDate[i];
                    keptTimes[i] = lastTime[i];
                    leitnerDays[size_t(i)] = static_cast<int>(DayNumberOf(lastDate[i]));
                    restamped.push_back(i);
                }
            }
        }
        repairLeitnerOrder(restamped);
        // Which pairs are candidates, then the candidates in the Leitner order: the kept order is
        // walked once instead of collecting the candidates and reordering them afterwards.
        const bool nothingDue = dueRule && todayDay < 0;
        const int* keptDays = leitnerDays.data();
        const int todayNumber = static_cast<int>(todayDay);
        leitnerCandidate.resize(size_t(n) + 1);
        char* candidate = leitnerCandidate.data();
        // By value: the stores into the char array could otherwise alias every captured variable.
        const auto isCandidate = [=](int i, bool inScope) {
            const bool enabled = (flags[i] < pfDisabled) | includeDisabled;
            const bool open = enabled & inScope & (passState[i] == psNotAsked);
            // Only a pair that could be asked needs the due rule: late in a pass most cannot.
            if (!open)
                return char(0);
            if (dueRule) {
                const int ld = lastDate[i], lt = lastTime[i];
                const int b = box[i];
                const int interval = static_cast<unsigned>(b - 2) <= 7u ? intervals[size_t(b)] : 0;
                const bool future = (today < ld) | ((today == ld) & (lt > now));
                // A last date that is no calendar date has day number -1: long ago, so due.
                const int days = todayNumber - keptDays[i] - (now < lt ? 1 : 0);
                inScope = inScope & !future & (days >= interval) & !nothingDue;
            }
            return static_cast<char>(inScope);
        };
        if (simpleRange) {
            for (int i = 1; i <= n; ++i)
                candidate[i] = isCandidate(i, (i >= rangeFirst) & (i <= rangeLast));
        } else {
            for (int i = 1; i <= n; ++i)
                candidate[i] = isCandidate(i, scopeOf(i));
        }
        for (int pair : leitnerOrder) {
            first[firstCount + 1] = pair;
            firstCount += candidate[pair];
        }
        if (firstCount < n)
            first[firstCount + 1] = 0;
    }

    for (int i = 1; i <= n && mode != qaEqual && mode != qaLeitner; ++i) {
        if (flags[i] >= pfDisabled && !includeDisabled)
            continue;
        bool inScope;
        if (rangeKind == rkPairRange || rangeKind == rkEntireFile)
            inScope = i >= rangeFirst && i <= rangeLast;
        else
            inScope = scopeOf(i);
        const bool open = passState[i] == psNotAsked;
        if (!inScope) {
            if (mode == qaRange) {
                ++otherEligible;
                if (open)
                    second[++secondCount] = i;
            }
            continue;
        }
        switch (mode) {
        case qaEqual:
        case qaLeitner:
            if (open)
                first[++firstCount] = i;
            break;
        case qaPriorityList:
            if (flags[i] & pfPriority) {
                ++favouredEligible;
                if (open)
                    first[++firstCount] = i;
            } else {
                ++otherEligible;
                if (open)
                    second[++secondCount] = i;
            }
            break;
        case qaRange:
            ++favouredEligible;
            if (open)
                first[++firstCount] = i;
            break;
        default:
            if (history[i] == hsUnlearned) {
                ++unEligible;
                if (open)
                    first[++firstCount] = i;
            } else if (history[i] == hsShortTerm) {
                ++stEligible;
                if (open)
                    second[++secondCount] = i;
            } else {
                ++ltEligible;
                if (open)
                    third[++thirdCount] = i;
            }
            break;
        }
    }
    switch (mode) {
    case qaEqual:
    case qaLeitner:
        AllCandidateCount = firstCount;
        break;
    case qaPriorityList:
        PriorityCount = firstCount;
        OtherCount = secondCount;
        break;
    case qaRange:
        InRangeCount = firstCount;
        OutOfRangeCount = secondCount;
        break;
    default:
        UnlearnedCount = firstCount;
        ShortTermCount = secondCount;
        LongTermCount = thirdCount;
        break;
    }

    eligible = {favouredEligible, otherEligible, unEligible, stEligible, ltEligible};
    computePercentages(mode);
    listsFresh = true;
}

// ---------------------------------------------------------------- the selection

void SelectNextPair()
{
    selectNextPair(0);
}

QString PassSummaryText(int& missed)
{
    QString text;
    missed = 0;
    if (QAMode == qaEqual) {
        // The answers of the pass: a pair asked but never answered (on the screen when the deck
        // closed, left by a jump) is not counted; a pair answered twice in the pass is one pair; the
        // pairs carried over as right into a missed-only pass are not part of it.
        missed = countPassState(psMissed);
        const int correct = std::max(0, countPassState(psRight) - PassCarriedOver);
        text = QStringLiteral("You Got ");
        if (correct == 0)
            text += QStringLiteral("No Questions correct and ");
        else if (correct == 1)
            text += QStringLiteral("1 Question correct and ");
        else
            text += QString::number(correct) + QStringLiteral(" Questions correct and ");
        if (missed == 0)
            text += QStringLiteral("none incorrect on that pass. ");
        else
            text += QString::number(missed) + QStringLiteral(" incorrect on that pass. ");
    }
    text += QStringLiteral("That completes this run-through of ") + QFileInfo(DeckPath).fileName() +
            QStringLiteral(". Do you want to run it again?");
    return text;
}

// ---------------------------------------------------------------- warnings

void WarnLastPairInRange()
{
    LastPairInRangeError = true;
    kit::Dialogs::message(
        QStringLiteral("Last Pair in Range"),
        QStringLiteral("This is the last selected pair in the selected Range - it cannot be disabled!"),
        kit::MsgIcon::Warning, kit::MsgButtons::Ok);
    processMessages();
    if (LastPairInRangeStreak != 2)
        return;
    const kit::MsgResult answer = kit::Dialogs::message(
        QStringLiteral("Fix Range Problem?"),
        QStringLiteral(
            "This is the third successive \"Last Pair in Range\" error. It is probable that this has been caused by "
            "switching into a Range that previously has had all of its pairs disabled. I can reenable all disabled "
            "pairs, switch the Range back to \"Use Entire File\" or do nothing and allow you to make some other "
            "adjustment to fix this problem. Click \"Yes\" to reset all pairs to enabled, \"No\" to switch back to "
            "\"Use Entire File\" or \"Cancel\" to continue without any changes "),
        kit::MsgIcon::Question, kit::MsgButtons::YesNoCancel);
    processMessages();
    LastPairInRangeStreak = answer == kit::MsgResult::Yes ? 6 : answer == kit::MsgResult::No ? 7 : 5;
    LastPairInRangeError = false;
}

void WarnZeroFrequency()
{
    if (ZeroFrequencyWarned)
        return;
    ZeroFrequencyWarned = true;
    kit::Dialogs::message(QStringLiteral("Frequency Settings Problem"),
                          QStringLiteral("The only remaining, non-disabled, Q&A Pairs are now in Categories where the "
                                         "Frequency is set to zero. These Categories will be chosen equally often "
                                         "until the Frequency setting is adjusted"),
                          kit::MsgIcon::Warning, kit::MsgButtons::Ok);
    processMessages();
}

void ResetZeroFrequencyWarning()
{
    ZeroFrequencyWarned = false;
}

// ---------------------------------------------------------------- group-pass resets

void ResetPriorityGroupPass()
{
    resetGroupPass([](int i) { return (PairFlags[i] & pfPriority) && enabledOrIncluded(i); }, PriorityCount, 0, true);
}

void ResetOtherGroupPass()
{
    resetGroupPass([](int i) { return !((PairFlags[i] & pfPriority) && enabledOrIncluded(i)); }, OtherCount, 100, true);
}

// In range as BuildCandidateLists scopes it, so that a reset never reopens the other group's pairs.
void ResetInRangeGroupPass()
{
    resetGroupPass([](int i) { return inRangeScope(i) && enabledOrIncluded(i); }, InRangeCount, 0, true);
}

void ResetOutOfRangeGroupPass()
{
    resetGroupPass([](int i) { return !inRangeScope(i) && enabledOrIncluded(i); }, OutOfRangeCount, 100, true);
}

void ResetUnlearnedGroupPass()
{
    resetGroupPass([](int i) { return PairHistoryStatus[i] == hsUnlearned && enabledOrIncluded(i); }, UnlearnedCount, 0,
                   false);
}

void ResetShortTermGroupPass()
{
    resetGroupPass([](int i) { return PairHistoryStatus[i] == hsShortTerm && enabledOrIncluded(i); }, ShortTermCount, 0,
                   false);
}

void ResetLongTermGroupPass()
{
    resetGroupPass([](int i) { return PairHistoryStatus[i] >= hsLongTerm && enabledOrIncluded(i); }, LongTermCount, 0,
                   false);
}

// ---------------------------------------------------------------- menus

void DisableMainMenus()
{
    if (SelectionHooks.DisableMainMenus)
        SelectionHooks.DisableMainMenus();
}

void RestoreMainMenus()
{
    if (SelectionHooks.RestoreMainMenus)
        SelectionHooks.RestoreMainMenus();
}

} // namespace qm
