#include "core/TestAnswers.h"

#include "core/DeckDocument.h"

namespace qm {

void CreateTestAnswers()
{
    TestAnswers.clear();
    TestResultsWritten = false;
    TestAbandoned = false;
    if (!TestAnswerTable)
        return;
    TestAnswers.resize(static_cast<size_t>(TestAnswerTable->rows));
    for (int n = 0; n < TestAnswerTable->rows; ++n) {
        TTestAnswerRec& rec = TestAnswers[static_cast<size_t>(n)];
        auto cell = [n](int column) {
            kit::RichContent* content = &TestAnswerTable->cell(n, column).content;
            content->clear();
            return content;
        };
        rec.QuestionData = cell(0);
        rec.GivenAnswerData = cell(1);
        rec.CorrectAnswerData = cell(2);
        rec.BlankData[0] = nullptr;
        for (int b = 1; b <= 6; ++b)
            rec.BlankData[static_cast<size_t>(b)] = cell(2 + b);
        rec.Mark = tmUnanswered;
        // A question the student never reached still names itself in the result file: a blank
        // there would read as a question without text.
        if (n > 0)
            *rec.QuestionData = kit::RichContent::fromPlainText(NeverViewedText);
    }
}

void FreeTestAnswers()
{
    std::vector<TTestAnswerRec>().swap(TestAnswers);
}

} // namespace qm
