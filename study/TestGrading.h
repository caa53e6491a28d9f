#pragma once

// Grading of a test answer: the stored answer of a question against its pair, with no partial
// credit. The question window's answer buttons store the answer and then call CheckTestAnswer.

#include <QString>
#include <QStringList>

namespace qm {

/// The text an empty blank is stored as, so that it never equals an accepted answer.
inline const QString EmptyBlankText = QStringLiteral("BlAnK");

/// One entry against one accepted answer: the whole text, locale-aware; case counts only when
/// matchCase is set (the deck option "CheckCase").
bool TestTextsMatch(const QString& entry, const QString& accepted, bool matchCase);

/// Whether the entries of a fill-in pair are right. accepted: answers 1..6 ("" where none);
/// entries: blank 1.. as stored (EmptyBlankText for an empty blank). A single blank matches any
/// accepted answer; several blanks are checked in order, each against answer i (checkOrder 1) or
/// against the first answer no earlier blank used (checkOrder 0).
bool FillInAnswerRight(const QStringList& entries, const QStringList& accepted, bool multi, int checkCase,
                       int checkOrder);

/// The correct answer of a fill-in pair in display form: "a OR b" for one blank, "1. a 2. b" for
/// several.
QString FillInCorrectText(const QStringList& accepted, bool multi);

/// The correct answer of a true/false or yes/no pair: code "N" gives the second word.
QString TrueFalseCorrectText(const QString& firstChoice, const QString& answerCode);

/// Grades the stored answer of CurrentPairNo (the given code or entries are in
/// AnswerWork.GivenAnswer[1..6]): rebuilds its CorrectAnswerData and sets its Mark. A pair whose
/// answer side cannot be read is marked wrong after a message. Leaves the answer side parsed.
void CheckTestAnswer();

/// What the question window's answer buttons do in a test, from what they left in AnswerWork:
/// stores the answer of CurrentPairNo in display form (the chosen numbers, "True"/"False",
/// "Yes"/"No", the entry, or the joined entries with each blank's entry) and grades it.
void TakeTestAnswer();

} // namespace qm
