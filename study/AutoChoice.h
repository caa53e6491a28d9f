#pragma once

// Automatic multiple choice: standard pairs asked as multiple-choice questions whose wrong
// choices are the answers (or questions) of other standard pairs, and the one composer of a
// multiple-choice pair's correct-answer text.

#include "kit/base/RichDocument.h"

#include <QList>
#include <QString>

namespace qm {

/// The pool of standard pairs, slots 1..size() (index 0 unused). Cells hold copies of the deck
/// table's cells in the deck document's styles; a choice gets a copy, never the slot itself.
struct TAutoMCPool {
    QList<kit::RichContent> QCells{kit::RichContent{}};
    QList<kit::RichContent> ACells{kit::RichContent{}};
    QStringList Names{QString()};
    int size() const { return static_cast<int>(QCells.size()) - 1; }
    /// The text a slot offers: its answer, or its question when a reversal option is on.
    const kit::RichContent& offered(int slot) const;
};

inline TAutoMCPool AutoMCPool;

/// Rebuilds the pool for the open deck (after the deck-size notice for large decks).
void BuildAutoMultipleChoice();
/// Rebuilds the pool without the notice: the open deck's rows changed (a structural edit).
void RefillAutoMultipleChoice();
/// Drops the pool (the deck closed).
void FreeAutoMultipleChoice();

/// Fills choices 2..6 of the current side with wrong choices drawn from the pool and returns the
/// number of choices (1 + the wrong choices accepted). Choice 1 is the caller's.
int PickAutoChoices();
/// A small pool (at most six slots): every other slot in pool order, skipping the ones whose
/// text equals choice 1 or a choice already taken. Returns the number of choices filled.
int FillAutoChoicesInOrder();
/// What the question window calls: the draw for pools of seven slots or more, else the order.
int AutoChoicesForQuestion();

/// Whether code is a choice code: "A", "N", 1-6, or a multiple of ten from 10 to 630.
bool IsValidChoiceCode(const QString& code);
/// Composes the correct-answer text of a multiple-choice pair into dest (cleared first):
/// "All Of The Above", "None Of The Above", or "Number d" with each right choice's text
/// (" and Number " between several). automatic: the right choice is choice 1, with text own.
/// displaySlot maps a stored choice to its displayed number (0: the same). A code that is not a
/// choice code composes nothing.
void ComposeChoiceAnswerText(kit::RichContent& dest, const QString& code, bool automatic,
                             const std::array<const kit::RichContent*, 6>& choices, const kit::RichContent* own,
                             const std::array<int, 7>& displaySlot, int style);
/// The correct-answer text of pair pairNo into AnswerWork.CorrectAnswer; reparses the question
/// side for its choices, then restoreSide ("A" normally) and the parser's counts, so the caller
/// finds the current side as it left it.
kit::RichContent* BuildChoiceAnswerText(int pairNo, const QString& restoreSide = QStringLiteral("A"));

} // namespace qm
