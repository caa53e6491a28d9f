/*
 * Turns the choices picked on a choice question into an answer code, reads codes back as sets of
 * choices, and grades choice and fill-in answers. ChoiceAnswerCode builds the code from the shown
 * and chosen number buttons. GradeChoice passes both the deck's code and the given code through
 * ChoiceSetOfCode, so codes that are spelled differently but name the same choices still agree.
 * GradeFillIn matches blank entries against accepted answers, and CollectFillInLines numbers
 * entries for display; no state is shared.
 */
#include "study/Grading.h"

namespace qm {

ChoiceAnswer ChoiceAnswerCode(const std::array<bool, 7>& shown, const std::array<bool, 7>& chosen,
                              const ChoiceSlotArray& order)
{
    ChoiceAnswer out;
    int sum = 0;
    for (int d = 1; d <= 6; ++d) {
        if (!shown[d])
            continue;
        ++out.visible;
        if (!chosen[d])
            continue;
        // order maps a display slot to its stored choice number, and a value outside 1..6 falls
        // back to the slot itself; for example, slot 2 with order[2] = 5 adds bit 16 to sum and
        // stores 5.
        const int k = order[d] >= 1 && order[d] <= 6 ? order[d] : d;
        sum += 1 << (k - 1);
        out.chosenSlots.append(d);
        out.stored.append(k);
    }
    const int c = int(out.chosenSlots.size());
    // Example with four shown: stored choices 1 and 3 chosen give sum 1 + 4 = 5 and code "50";
    // choice 3 alone gives "3"; all four chosen give "A", which one shown and chosen choice also
    // gives.
    if (c == 0)
        out.code = QStringLiteral("N");
    else if (c == out.visible)
        out.code = QStringLiteral("A");
    else if (c == 1)
        out.code = QString::number(out.stored.first());
    else
        out.code = QString::number(10 * sum);
    return out;
}

int ChoiceSetOfCode(const QString& code, int choiceCount)
{
    // Clamping keeps the shift within 0..6; choiceCount 3 gives 7, the bits of choices 1..3.
    const int all = (1 << std::clamp(choiceCount, 0, 6)) - 1;
    if (code == QLatin1String("A"))
        return all;
    if (code == QLatin1String("N"))
        return 0;
    bool ok = false;
    const int n = code.toInt(&ok);
    if (!ok || n < 1)
        return -1;
    if (n <= 6)
        return 1 << (n - 1);
    // A multi-choice code must be a multiple of 10 whose tenth fits six bits: "50" gives 5
    // (choices 1 and 3), "25" and "7" give -1, and "630" is the largest accepted.
    if (n % 10 != 0 || n / 10 > 63)
        return -1;
    return n / 10;
}

bool GradeChoice(const QString& deckCode, const QString& given, int choiceCount, bool timedOut, bool autoChoice)
{
    if (timedOut)
        return false;
    if (!deckCode.isEmpty() && deckCode == given)
        return true;
    if (!deckCode.isEmpty()) {
        const int want = ChoiceSetOfCode(deckCode, choiceCount);
        const int got = ChoiceSetOfCode(given, choiceCount);
        // want >= 0 keeps two unreadable codes, both -1, from counting as the same set.
        if (want >= 0 && want == got)
            return true;
    }
    // Automatic multiple choice: choice 1 alone is the pair's own answer (also as "A" when it was
    // the only choice shown).
    return autoChoice && ChoiceSetOfCode(given, choiceCount) == 1;
}

bool GradeFillIn(const std::array<QString, 6>& accepted, const std::array<QString, 6>& given, bool multi,
                 int blankCount, bool checkCase, bool checkOrder)
{
    const Qt::CaseSensitivity cs = checkCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // An empty blank is stored as the mark; compared without regard to case it would equal an
    // accepted answer "blank", so the mark itself never matches.
    auto same = [cs](const QString& entry, const QString& accepted) {
        return entry != EmptyBlankMark && entry.compare(accepted, cs) == 0;
    };
    if (!multi) {
        if (same(given[0], accepted[0]))
            return true;
        // The entry is tried against the remaining accepted answers; empty ones are skipped.
        for (int k = 1; k < 6; ++k) {
            if (!accepted[k].isEmpty() && same(given[0], accepted[k]))
                return true;
        }
        return false;
    }
    const int b = std::clamp(blankCount, 0, 6);
    bool right = true;
    std::array<bool, 6> matched{};
    for (int i = 0; i < b; ++i) {
        // Unordered matching: each entry takes the first accepted answer among the first b that it
        // equals and that no earlier entry took. Accepted {"a","b"} with given {"b","a"} passes;
        // accepted {"a","a"} with given {"a","b"} fails. Once an entry fails, right stays false.
        if (!checkOrder && right) {
            bool found = false;
            for (int k = 0; k < b; ++k) {
                if (!matched[k] && same(given[i], accepted[k])) {
                    matched[k] = true;
                    found = true;
                    break;
                }
            }
            right = found;
        } else if (!same(given[i], accepted[i])) {
            right = false;
        }
    }
    return right;
}

QStringList CollectFillInLines(const QStringList& entries)
{
    QStringList lines;
    // Numbering starts at 1, and an empty entry is listed as "No Entry".
    for (int k = 0; k < entries.size(); ++k) {
        const QString number = QString::number(k + 1);
        if (entries[k].isEmpty())
            lines.append(number + QStringLiteral(". No Entry"));
        else
            lines.append(number + QStringLiteral(". ") + entries[k]);
    }
    return lines;
}

} // namespace qm
