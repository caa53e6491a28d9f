#pragma once

// The answers of a running test: one record per pair, whose rich cells are row n of
// TestAnswerTable (column 0 the question as shown, 1 the given answer, 2 the correct answer,
// 3..8 the entries of blanks 1..6).

#include "kit/base/RichDocument.h"

#include <array>
#include <vector>

namespace qm {

enum TTestMark : int {
    tmWrong = 0,
    tmRight = 1,
    tmUnanswered = 2,
};

struct TTestAnswerRec {
    kit::RichContent* QuestionData = nullptr;
    kit::RichContent* GivenAnswerData = nullptr;
    kit::RichContent* CorrectAnswerData = nullptr;
    std::array<kit::RichContent*, 7> BlankData{};  // 1..6
    int Mark = tmUnanswered;
};

/// Entries 0..PairCount; entry 0 is never read.
inline std::vector<TTestAnswerRec> TestAnswers;
/// True once the results of the running test were written: every way of ending a test writes
/// them, and only once.
inline bool TestResultsWritten = false;
/// True when the student chose to end the running test without its results after a failed write.
inline bool TestAbandoned = false;

/// The question of a record whose question was never shown, or had no text: what the result file
/// says in place of it.
inline const QString NeverViewedText =
    QStringLiteral("Either this question was never viewed or it had no textual content.");

/// Binds the records to the rows of TestAnswerTable, empties every cell and marks every
/// question unanswered and never viewed. Does nothing without a test answer table.
void CreateTestAnswers();
void FreeTestAnswers();

} // namespace qm
