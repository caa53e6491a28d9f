/*
 * Collects the deck's standard pairs into a pool and uses it to fill choices 2 to 6 of an
 * automatic multiple-choice question with other pairs' answers, or their questions when a reversal
 * option is on. RefillAutoMultipleChoice copies the table's cells into AutoMCPool.
 * AutoChoicesForQuestion then either draws from the pool at random or takes its slots in order.
 * ChoicePicker writes each accepted slot into MCShuffleWork and into the current side's choice
 * cells. BuildChoiceAnswerText saves the parser's global counts, reparses the question side for
 * its choices, composes the correct-answer text and puts the counts back.
 */
#include "study/AutoChoice.h"

#include <QApplication>
#include <QCursor>

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/WarningSlots.h"
#include "study/AnswerPanels.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

// Either answer-first option counts as a reversal: the pool then offers questions, and the pair's
// own text is its question copy.
bool reversalOn()
{
    return AnsFirst != 0 || RandAnsFirst != 0;
}

// Shows the wait cursor for the enclosing scope and restores it on exit; without an application
// object it does nothing.
struct CursorGuard {
    CursorGuard()
    {
        if (qApp)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CursorGuard()
    {
        if (qApp)
            QApplication::restoreOverrideCursor();
    }
};

/// The wrong choices of one question as they are accepted.
class ChoicePicker {
public:
    explicit ChoicePicker(const QString& own)
        : m_own(own)
    {
    }

    int accepted() const { return static_cast<int>(m_texts.size()); }
    // Five wrong choices fill choices 2 to 6, since choice 1 is the caller's.
    bool full() const { return accepted() >= 5; }

    /// Draws from candidates until five choices were accepted or every slot was drawn once. Each draw
    /// takes one of the candidates not drawn yet, so the loop ends whatever the generator returns.
    void drawFrom(std::vector<int> candidates)
    {
        while (!full() && !candidates.empty()) {
            const int n = static_cast<int>(candidates.size());
            // The clamp keeps any generator result inside the candidate list. Removing the drawn
            // entry by moving the last one into its place is enough, because the order of the
            // remaining candidates does not matter for a random draw.
            const int r = std::clamp(ShuffledRandom(n, 1), 0, n - 1);
            const int slot = candidates[static_cast<size_t>(r)];
            candidates[static_cast<size_t>(r)] = candidates.back();
            candidates.pop_back();
            consider(slot);
        }
    }

    /// Accepts slot unless its text is the pair's own or one already accepted.
    bool consider(int slot)
    {
        const kit::RichContent& offer = AutoMCPool.offered(slot);
        const QString text = offer.plainText();
        // Duplicates are judged by plain text, so two slots whose text differs only in formatting
        // count as one. A rejected slot is still used up by drawFrom.
        if (text == m_own || m_texts.contains(text))
            return false;
        m_texts.append(text);
        const int k = accepted(); // choice k + 1
        // After the append, k is 1 for the first accepted choice, so it lands in index 1, which is
        // choice 2. The slot is recorded and counted even when the choice cell is null.
        MCShuffleWork[static_cast<size_t>(k)] = slot;
        if (kit::RichContent* cell = CurrentSide.ChoiceData[static_cast<size_t>(k)])
            WorkDocument.copyInto(*cell, offer, DeckDocument.styles);
        return true;
    }

private:
    QString m_own;
    QStringList m_texts;
};

QString ownText()
{
    // Compares against the side the pool offers. A missing copy gives an empty own text.
    const kit::RichContent* own = reversalOn() ? AnswerWork.QuestionCopy : AnswerWork.AnswerCopy;
    return own ? own->plainText() : QString();
}

void clearWrongChoices()
{
    // Only indices 1 to 5 are cleared, so choice 1 is left as the caller set it.
    MCShuffleWork = ChoiceSlotArray{};
    for (int k = 1; k < 6; ++k) {
        if (CurrentSide.ChoiceData[static_cast<size_t>(k)])
            CurrentSide.ChoiceData[static_cast<size_t>(k)]->clear();
    }
}

void appendCopy(kit::RichContent& dest, const kit::RichContent* source)
{
    if (source)
        AppendContent(dest, *source, true);
}

} // namespace

const kit::RichContent& TAutoMCPool::offered(int slot) const
{
    static const kit::RichContent none;
    // Slot 0 is the placeholder, and slots past the end return a shared empty content, so callers
    // always get a valid reference.
    if (slot < 1 || slot > size())
        return none;
    return reversalOn() ? QCells[slot] : ACells[slot];
}

void FreeAutoMultipleChoice()
{
    // A default pool holds the placeholder entry 0 again, so size() is 0.
    AutoMCPool = TAutoMCPool{};
}

void BuildAutoMultipleChoice()
{
    CursorGuard cursor;
    // Larger decks only get the notice; the pool is built either way.
    if (PairCount > 200) {
        ShowWarningSlot(wsAutoMultiChoice,
                        QStringLiteral("When using the Automatic Multiple Choice from Standard Pairs mode with study "
                                       "files larger than about 200 pairs, a noticeable delay in load times will be "
                                       "encountered - increasing as the file becomes larger. You may wish to "
                                       "consider using Automatic Fill-in-the-blank from Standard Pairs for these "
                                       "larger study files. "),
                        QStringLiteral("Automatic Multiple Choice From Standard Pairs"));
    }
    RefillAutoMultipleChoice();
}

void RefillAutoMultipleChoice()
{
    FreeAutoMultipleChoice();
    // Without a table, or with too few columns, the pool stays empty, and the pickers then accept
    // nothing and return 1.
    if (!DeckTable || DeckTable->columns < DeckColumnCount)
        return;
    // The pool's slot numbers follow the accepted rows: the first standard row becomes slot 1,
    // whatever its row number.
    const int rows = std::min(PairCount, DeckTable->rows);
    AutoMCPool.QCells.reserve(rows + 1);
    AutoMCPool.ACells.reserve(rows + 1);
    for (int row = 0; row < rows; ++row) {
        // Standard pairs only: true/false and yes/no pairs carry their marker in choice 1, and a
        // fill-in pair is marked in its kind cell.
        if (!DeckTable->cell(row, colChoice1).content.isEmpty())
            continue;
        const QString kind = DeckTable->cell(row, colFillInKind).content.plainText();
        if (kind.startsWith(QLatin1Char('F')))
            continue;
        AutoMCPool.QCells.append(DeckTable->cell(row, colQuestion).content);
        AutoMCPool.ACells.append(DeckTable->cell(row, colAnswer).content);
        // Category names are cut to 23 characters before PickAutoChoices compares them with the
        // side's category.
        AutoMCPool.Names.append(DeckTable->cell(row, colQCategory).content.plainText().left(23));
    }
}

int PickAutoChoices()
{
    clearWrongChoices();
    ChoicePicker picker(ownText());
    const int size = AutoMCPool.size();
    std::vector<int> all(static_cast<size_t>(size));
    for (int s = 1; s <= size; ++s)
        all[static_cast<size_t>(s - 1)] = s;
    const QString category = CurrentSide.Category;
    // With no category, the draw is over the whole pool.
    if (category.isEmpty()) {
        picker.drawFrom(all);
        return picker.accepted() + 1;
    }
    std::vector<int> same;
    for (int s = 1; s <= size; ++s) {
        if (AutoMCPool.Names[s] == category)
            same.push_back(s);
    }
    // A category shared by exactly one slot is skipped, and those questions draw from the whole
    // pool. With three same-category slots, up to three wrong choices are taken from them first;
    // the whole pool then fills the rest, and repeats of their texts are rejected as duplicates.
    if (same.size() != 1)
        picker.drawFrom(same);
    if (!picker.full())
        picker.drawFrom(all);
    return picker.accepted() + 1;
}

int FillAutoChoicesInOrder()
{
    clearWrongChoices();
    // The same rule as the draw: a text already offered (the pair's own or another slot's) is
    // never offered twice.
    ChoicePicker picker(CurrentSide.ChoiceData[0] ? CurrentSide.ChoiceData[0]->plainText() : ownText());
    // Example: with four slots where slot 2's text equals choice 1, slots 1, 3 and 4 are accepted
    // and 4 is returned.
    for (int s = 1; s <= AutoMCPool.size() && !picker.full(); ++s)
        picker.consider(s);
    return picker.accepted() + 1;
}

int AutoChoicesForQuestion()
{
    // Pools of seven slots or more are drawn from at random; smaller ones are taken in order.
    return AutoMCPool.size() > 6 ? PickAutoChoices() : FillAutoChoicesInOrder();
}

bool IsValidChoiceCode(const QString& code)
{
    if (code == QLatin1String("A") || code == QLatin1String("N"))
        return true;
    bool ok = false;
    const int c = code.toInt(&ok);
    if (!ok)
        return false;
    // A multiple of ten encodes a set of choices as bits of c / 10, and 630 gives 63, all six
    // bits. For example, 50 gives 5, which is binary 101: choices 1 and 3.
    return (c >= 1 && c <= 6) || (c >= 10 && c <= 630 && c % 10 == 0);
}

void ComposeChoiceAnswerText(kit::RichContent& dest, const QString& code, bool automatic,
                             const std::array<const kit::RichContent*, 6>& choices, const kit::RichContent* own,
                             const std::array<int, 7>& displaySlot, int style)
{
    dest.clear();
    if (code == QLatin1String("A") || code == QLatin1String("N")) {
        dest.blocks.append(kit::RichBlock{});
        AppendText(
            dest, code == QLatin1String("A") ? QStringLiteral("All Of The Above") : QStringLiteral("None Of The Above"),
            style);
        return;
    }
    // An invalid code leaves dest cleared. In automatic mode the code is never checked, because
    // the right choice is always choice 1.
    if (!automatic && !IsValidChoiceCode(code))
        return;
    const int c = automatic ? 1 : code.toInt();
    auto shown = [&](int k) {
        const int d = displaySlot[static_cast<size_t>(k)];
        // A display number outside 1 to 6 falls back to the stored choice number.
        return QString::number(d >= 1 && d <= 6 ? d : k);
    };
    dest.blocks.append(kit::RichBlock{});
    if (c <= 6) {
        AppendText(dest, QStringLiteral("Number ") + shown(c), style);
        AppendLineBreak(dest);
        AppendLineBreak(dest);
        // In automatic mode the text comes from own, and the choices array may hold only nulls,
        // which appendCopy skips.
        appendCopy(dest, automatic ? own : choices[static_cast<size_t>(c - 1)]);
        return;
    }
    const int m = c / 10;
    bool first = true;
    for (int k = 1; k <= 6; ++k) {
        // Example: code 130 gives m = 13, binary 1101, which gives "Number 1", then " and Number
        // 3", then " and Number 4", each followed by that choice's text.
        if (!(m & (1 << (k - 1))))
            continue;
        AppendText(dest, (first ? QStringLiteral("Number ") : QStringLiteral(" and Number ")) + shown(k), style);
        first = false;
        AppendLineBreak(dest);
        AppendLineBreak(dest);
        appendCopy(dest, choices[static_cast<size_t>(k - 1)]);
        // Two line breaks follow each listed choice except choice 6.
        if (k < 6) {
            AppendLineBreak(dest);
            AppendLineBreak(dest);
        }
    }
}

kit::RichContent* BuildChoiceAnswerText(int pairNo, const QString& restoreSide)
{
    kit::RichContent* dest = AnswerWork.CorrectAnswer;
    if (!dest)
        return nullptr;
    dest->clear();
    const QString code = CurrentSide.AnswerCode;
    // Automatic means the pseudo-multiple-choice option is on and the pair itself is not a
    // multiple-choice pair.
    const bool automatic = PseudoMCOn && !RealMCPair;
    // The question side is parsed for its choices; the parser's counts and flags belong to the
    // caller's showing (an automatic question's choice count is not the deck's).
    const int choiceCount = ChoiceCount, blankCount = BlankCount;
    const int noText = SideHasNoText, pictureFree = PicturePanelFree;
    const bool fillIn = PairIsFillIn, multiFillIn = PairIsMultiFillIn;
    kit::RichContent composed;
    // These cases take their text from the code or from the own copy, so the question side is not
    // reparsed.
    if (code == QLatin1String("A") || code == QLatin1String("N") || automatic) {
        ComposeChoiceAnswerText(composed, code, automatic, {},
                                reversalOn() ? AnswerWork.QuestionCopy : AnswerWork.AnswerCopy, MCDisplaySlot,
                                StringStyle(AnswerFontForStrings));
    } else if (IsValidChoiceCode(code) && ParseShownSide(QStringLiteral("Q"), pairNo)) {
        // Choice cells that are null become empty copies, so every entry of choices points at
        // valid content.
        std::array<kit::RichContent, 6> copies;
        std::array<const kit::RichContent*, 6> choices{};
        for (size_t k = 0; k < 6; ++k) {
            if (CurrentSide.ChoiceData[k])
                copies[k] = *CurrentSide.ChoiceData[k];
            choices[k] = &copies[k];
        }
        ComposeChoiceAnswerText(composed, code, false, choices, nullptr, MCDisplaySlot,
                                StringStyle(AnswerFontForStrings));
        ParseShownSide(restoreSide, pairNo);
        // The code read before the parses is put back on the current side after it is restored.
        CurrentSide.AnswerCode = code;
    }
    ChoiceCount = choiceCount;
    BlankCount = blankCount;
    SideHasNoText = noText;
    PicturePanelFree = pictureFree;
    PairIsFillIn = fillIn;
    PairIsMultiFillIn = multiFillIn;
    *dest = composed;
    // dest gets the composed text only after the globals are restored.
    return dest;
}

} // namespace qm
