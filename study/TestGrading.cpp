/*
 * Grades a test answer. TakeTestAnswer copies what the question window left in AnswerWork into the
 * current pair's record in display form. CheckTestAnswer then parses the pair, rebuilds the
 * record's correct-answer text and sets its Mark. Multiple-choice pairs (a non-empty AnswerCode)
 * go to GradeChoice with the given code; fill-in pairs are compared text by text in
 * FillInAnswerRight. Both steps read the shared CurrentPairNo, CurrentSide and AnswerWork, and
 * ParsePairRecord overwrites CurrentSide, so the order of the parses matters.
 */
#include "study/TestGrading.h"

#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/TestAnswers.h"
#include "kit/base/Dialogs.h"
#include "study/AnswerPanels.h"
#include "study/AutoChoice.h"
#include "study/Grading.h"
#include "study/TestTaking.h"

#include <array>

namespace qm {

namespace {

QString cellText(const kit::RichContent* cell)
{
    return cell ? cell->plainText() : QString();
}

// Records are numbered from 1: index 0 and anything past the table give null.
TTestAnswerRec* currentRecord()
{
    if (CurrentPairNo < 1 || static_cast<size_t>(CurrentPairNo) >= TestAnswers.size())
        return nullptr;
    return &TestAnswers[static_cast<size_t>(CurrentPairNo)];
}

/// The right choices of a multiple-choice pair, composed as the answer window composes them.
void buildChoiceText(kit::RichContent& dest, const QString& code, const std::array<kit::RichContent, 6>& choices)
{
    // These pointers point into choices and are valid only during this call.
    std::array<const kit::RichContent*, 6> cells{};
    for (size_t k = 0; k < 6; ++k)
        cells[k] = &choices[k];
    kit::RichContent composed;
    ComposeChoiceAnswerText(composed, code, false, cells, nullptr, MCDisplaySlot, StringStyle(AnswerFontForStrings));
    dest.blocks += composed.blocks;  // a deep copy: a record never shares a table with a work cell
}

} // namespace

// The whole text must match: "Paris " does not match "Paris". Without matchCase, both sides are
// case-folded first.
bool TestTextsMatch(const QString& entry, const QString& accepted, bool matchCase)
{
    if (matchCase)
        return QString::localeAwareCompare(entry, accepted) == 0;
    return QString::localeAwareCompare(entry.toCaseFolded(), accepted.toCaseFolded()) == 0;
}

bool FillInAnswerRight(const QStringList& entries, const QStringList& accepted, bool multi, int checkCase,
                       int checkOrder)
{
    // Only the value 1 turns on case matching; any other value ignores case.
    const bool matchCase = checkCase == 1;
    auto answer = [&](int i) { return i < accepted.size() ? accepted[i] : QString(); };
    if (answer(0).isEmpty())
        return false;
    // blankCount is the position of the last non-empty answer, with gaps counted. Example: answers
    // "a", "", "c" give 3.
    int blankCount = 0;
    for (int i = 0; i < 6; ++i)
        if (!answer(i).isEmpty())
            blankCount = i + 1;
    // A single blank compares entry 0 with every non-empty answer and is right on the first match.
    if (!multi) {
        const QString entry = entries.value(0);
        for (int i = 0; i < 6; ++i)
            if (!answer(i).isEmpty() && TestTextsMatch(entry, answer(i), matchCase))
                return true;
        return false;
    }
    // Marks answers already claimed, so two blanks cannot both match one answer. Example: answers
    // "x", "y" and entries "x", "x": the first blank claims answer 1, the second finds nothing
    // free, and the result is false.
    std::array<bool, 6> used{};
    for (int b = 0; b < blankCount; ++b) {
        // A blank missing from entries counts as EmptyBlankText.
        const QString entry = entries.value(b, EmptyBlankText);
        if (checkOrder == 1) {
            if (!TestTextsMatch(entry, answer(b), matchCase))
                return false;
            continue;
        }
        bool found = false;
        // Greedy: each blank takes the first unused answer it matches.
        for (int i = 0; i < blankCount && !found; ++i) {
            if (!used[static_cast<size_t>(i)] && TestTextsMatch(entry, answer(i), matchCase)) {
                used[static_cast<size_t>(i)] = true;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

QString FillInCorrectText(const QStringList& accepted, bool multi)
{
    QString text;
    // Empty answers are skipped, but numbers keep their positions. Example: "a", "", "c" shows as
    // "1. a 3. c" with several blanks and as "a OR c" with one.
    for (int i = 0; i < accepted.size() && i < 6; ++i) {
        if (accepted[i].isEmpty())
            continue;
        if (multi)
            text += (i == 0 ? QString() : QStringLiteral(" ")) + QString::number(i + 1) + QStringLiteral(". ") +
                    accepted[i];
        else
            text += (text.isEmpty() ? QString() : QStringLiteral(" OR ")) + accepted[i];
    }
    return text;
}

QString TrueFalseCorrectText(const QString& firstChoice, const QString& answerCode)
{
    // Only "N" gives the second word; any other code, empty included, gives "Yes" or "True".
    const bool no = answerCode == QLatin1String("N");
    if (firstChoice == QLatin1String("YesNo Pair"))
        return no ? QStringLiteral("No") : QStringLiteral("Yes");
    return no ? QStringLiteral("False") : QStringLiteral("True");
}

void CheckTestAnswer()
{
    TTestAnswerRec* rec = currentRecord();
    // With no record for CurrentPairNo, nothing is graded or changed.
    if (!rec)
        return;
    // The question side first: the answer side's reading depends on its kind, and its choices
    // are the correct answer of a multiple-choice pair.
    const bool questionRead = ParsePairRecord(QStringLiteral("Q"), CurrentPairNo);
    const bool multi = PairIsMultiFillIn;
    // Copied now because parsing the answer side replaces CurrentSide's choice cells.
    std::array<kit::RichContent, 6> choices;
    for (size_t k = 0; k < 6; ++k)
        if (CurrentSide.ChoiceData[k])
            choices[k] = *CurrentSide.ChoiceData[k];
    const QString firstChoice = choices[0].plainText();
    // If either side fails to parse, the answer is marked wrong, with no correct-answer text
    // rebuilt.
    if (!questionRead || !ParsePairRecord(QStringLiteral("A"), CurrentPairNo)) {
        kit::Dialogs::show(QStringLiteral("An error has occurred in checking the answer. The test results may not be valid"));
        rec->Mark = tmWrong;
        return;
    }
    // Cleared before rebuilding, so grading the same pair again does not append the text twice.
    if (rec->CorrectAnswerData)
        rec->CorrectAnswerData->clear();
    const QString code = CurrentSide.AnswerCode;
    bool right = false;
    if (!code.isEmpty()) {
        // The same sets of choices are the same answer: a one-choice question answered "all of
        // the above" is right for the deck's code of that one choice.
        int choiceCount = 0;
        for (size_t k = 0; k < choices.size(); ++k)
            if (!choices[k].plainText().isEmpty())
                choiceCount = int(k) + 1;
        // The given code sits in GivenAnswer[1]; choiceCount is the position of the last non-empty
        // choice.
        right = GradeChoice(code, cellText(AnswerWork.GivenAnswer[1]), choiceCount, false, false);
        if (rec->CorrectAnswerData) {
            if (firstChoice == QLatin1String("TrueFalse Pair") || firstChoice == QLatin1String("YesNo Pair"))
                rec->CorrectAnswerData->appendParagraph(TrueFalseCorrectText(firstChoice, code), AnswerFontForStrings);
            else
                buildChoiceText(*rec->CorrectAnswerData, code, choices);
        }
    } else {
        QStringList accepted;
        // Read after the answer side is parsed, so these are the answer side's accepted texts.
        for (size_t k = 0; k < 6; ++k)
            accepted << cellText(CurrentSide.ChoiceData[k]);
        QStringList entries;
        for (size_t k = 1; k <= 6; ++k)
            entries << cellText(AnswerWork.GivenAnswer[k]);
        if (rec->CorrectAnswerData && !accepted[0].isEmpty())
            rec->CorrectAnswerData->appendParagraph(FillInCorrectText(accepted, multi), AnswerFontForStrings);
        right = FillInAnswerRight(entries, accepted, multi, CheckCase, CheckOrder);
    }
    rec->Mark = right ? tmRight : tmWrong;
}

void TakeTestAnswer()
{
    // The kind of the pair decides which work cell holds the answer in display form.
    ParsePairRecord(QStringLiteral("Q"), CurrentPairNo);
    const QString firstChoice = cellText(CurrentSide.ChoiceData[0]);
    const QString code = cellText(AnswerWork.GivenAnswer[1]);
    kit::RichContent given;
    if (PairIsMultiFillIn) {
        // Slot 0 stays null, so slots 1..6 line up with the record's BlankData[1..6].
        std::array<const kit::RichContent*, 7> blanks{};
        for (size_t k = 1; k <= 6; ++k) {
            const kit::RichContent* entry = AnswerWork.GivenAnswer[k];
            // An empty blank reaches the record as an empty entry, never as its marker text.
            if (entry && !entry->isEmpty() && entry->plainText() != EmptyBlankText)
                blanks[k] = entry;
        }
        // Slot 7 holds the entries joined into one display text.
        if (AnswerWork.GivenAnswer[7])
            given = *AnswerWork.GivenAnswer[7];
        StoreTestAnswer(given, &blanks);
    } else {
        if (PairIsFillIn) {
            if (AnswerWork.GivenAnswer[1])
                given = *AnswerWork.GivenAnswer[1];
        } else if (firstChoice == QLatin1String("TrueFalse Pair") || firstChoice == QLatin1String("YesNo Pair")) {
            // Stored as a word, not a code. Example: code "N" on a yes/no pair stores "No".
            given.appendParagraph(TrueFalseCorrectText(firstChoice, code), AnswerFontForStrings);
        } else if (AnswerWork.ChosenNumbers) {
            // With no chosen numbers, an empty answer is stored.
            given = *AnswerWork.ChosenNumbers;
        }
        StoreTestAnswer(given);
    }
    CheckTestAnswer();
}

} // namespace qm
