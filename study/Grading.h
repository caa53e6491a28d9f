#pragma once

// Answer codes of choice pairs and the grading of choice and fill-in answers: plain functions
// over texts, shared by the question window (which builds the code) and the answer window (which
// compares it).

#include "core/Globals.h"

#include <QList>
#include <QString>
#include <array>

namespace qm {

/// A choice question's answer as the question window reads it off its number buttons.
struct ChoiceAnswer {
    QString code;           // "N", "A", a single stored number, or 10 * the sum of 2^(k-1)
    QList<int> chosenSlots; // chosen display chosenSlots, in order
    QList<int> stored;      // their stored choice numbers (through MCChoiceOrder)
    int visible = 0;        // shown number buttons
};

/// shown[d] / chosen[d] for display chosenSlots d = 1..6 (entry 0 unused); order maps chosenSlots to stored
/// choice numbers. Every shown choice chosen gives "A", also when only one choice is shown (the
/// grading compares the sets of choices, so it still equals a deck's single-number code).
ChoiceAnswer ChoiceAnswerCode(const std::array<bool, 7>& shown, const std::array<bool, 7>& chosen,
                              const ChoiceSlotArray& order);

/// The stored choices an answer code names, as a bit set (bit k-1 for choice k): "A" all of
/// 1..choiceCount, "N" none, 1..6 one choice, a larger number n the bits of n / 10. -1 when the
/// code names no set (empty, not a number, a choice past 6).
int ChoiceSetOfCode(const QString& code, int choiceCount);

/// A choice answer is right when the deck's code and the given code name the same set of
/// choices (so "A" and "30" agree on a two-choice question), and never when it timed out.
/// autoChoice: automatic multiple choice, where choice 1 is always the pair's own answer.
bool GradeChoice(const QString& deckCode, const QString& given, int choiceCount, bool timedOut, bool autoChoice);

/// Fill-in grading. accepted: accepted answers 1..6 (index 0..5); given: the entries of blanks
/// 1..6 (an empty blank holds EmptyBlankMark). Whole strings, no trimming; case-sensitive only
/// with checkCase. With multi, blankCount entries are matched, each accepted answer once, in any
/// order unless checkOrder.
bool GradeFillIn(const std::array<QString, 6>& accepted, const std::array<QString, 6>& given, bool multi,
                 int blankCount, bool checkCase, bool checkOrder);

/// What an empty blank is stored as, so that it never equals an accepted answer.
inline const QString EmptyBlankMark = QStringLiteral("BlAnK");

/// The joined entries of several blanks: "1. Paris", "2. No Entry", ... one line each.
QStringList CollectFillInLines(const QStringList& entries);

} // namespace qm
