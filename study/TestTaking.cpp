#include "study/TestTaking.h"

#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/RecentFiles.h"
#include "core/TestAnswers.h"
#include "core/TestResults.h"
#include "kit/base/Dialogs.h"
#include "study/Selection.h"

#include <QWidget>

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace qm {

namespace {

TTestAnswerRec* record(int n)
{
    if (n < 1 || static_cast<size_t>(n) >= TestAnswers.size())
        return nullptr;
    return &TestAnswers[static_cast<size_t>(n)];
}

void setPassState(int n, int state)
{
    if (n >= 1 && static_cast<size_t>(n) < PairPassState.size())
        PairPassState[static_cast<size_t>(n)] = state;
}

} // namespace

void ApplyTestStep(TestStep step, QWidget* questionWindow)
{
    switch (step) {
    case TestStep::Stay:
        return;
    case TestStep::ShowAgain:
        questionWindow->hide();
        questionWindow->show();
        return;
    case TestStep::NextQuestion:
        questionWindow->hide();
        SelectNextPair();  // may close the deck (a declined new pass)
        if (DeckOpen)
            questionWindow->show();
        return;
    case TestStep::EndTest:
        // The close writes the results without asking (the last one-pass question) and closes the
        // deck; a write the student could not complete keeps the window and says nothing more.
        if (questionWindow->close())
            kit::Dialogs::show(TestCompletedText);
        return;
    }
}

bool TestTimeRanOut()
{
    return TimeLimitEnabled == 1 && TestHooks.countdownRunning && !TestHooks.countdownRunning();
}

void RunTestCountdown()
{
    if (TestHooks.setCountdownRunning)
        TestHooks.setCountdownRunning(TimeLimitEnabled == 1);
}

QString TestWindowCaption(const QString& sourcePath)
{
    return QStringLiteral("Test - ") + ShownDeckName(QFileInfo(sourcePath).fileName(), fkTest);
}

void StoreTestAnswer(const kit::RichContent& given, const std::array<const kit::RichContent*, 7>* blanks)
{
    TTestAnswerRec* rec = record(CurrentPairNo);
    if (!rec)
        return;
    if (rec->GivenAnswerData)
        *rec->GivenAnswerData = given;  // a deep copy: records never share cells with work cells
    if (!blanks)
        return;
    for (size_t k = 1; k <= 6; ++k) {
        kit::RichContent* cell = rec->BlankData[k];
        if (!cell)
            continue;
        const kit::RichContent* entry = (*blanks)[k];
        if (entry && !entry->isEmpty())
            *cell = *entry;
        else
            cell->clear();
    }
}

bool OnLastOnePassQuestion()
{
    return OnePassTest == 1 && CurrentPairNo == PairCount;
}

TestStep TestAfterAnswer()
{
    return OnLastOnePassQuestion() ? TestStep::EndTest : TestStep::NextQuestion;
}

TestStep TestSkip()
{
    if (TTestAnswerRec* rec = record(CurrentPairNo)) {
        if (rec->GivenAnswerData)
            rec->GivenAnswerData->clear();
        rec->Mark = tmUnanswered;
    }
    return TestAfterAnswer();
}

TestStep TestNextUnanswered()
{
    const int current = CurrentPairNo;
    auto unanswered = [](int n) {
        const TTestAnswerRec* rec = record(n);
        return rec && rec->Mark == tmUnanswered;
    };
    int found = 0;
    // From the last question the search starts again at question 1, and then the current question
    // counts too.
    const int start = current >= PairCount ? 1 : current + 1;
    for (int n = start; n <= PairCount && !found; ++n)
        if (unanswered(n))
            found = n;
    if (!found && current != 1)
        for (int n = 1; n < current && !found; ++n)
            if (unanswered(n))
                found = n;
    if (!found || found == current)
        return TestStep::Stay;
    CurrentPairNo = found;
    // Asked in this pass, as a move by "F" is: the answer to it then moves on instead of the
    // numerical choice picking this same question again.
    setPassState(found, psAsked);
    return TestStep::ShowAgain;
}

TestStep TestForward()
{
    if (CurrentPairNo >= PairCount) {
        CurrentPairNo = 1;
        for (int n = 1; n <= PairCount; ++n)
            setPassState(n, 0);
    } else {
        ++CurrentPairNo;
    }
    setPassState(CurrentPairNo, 1);
    return TestStep::ShowAgain;
}

TestStep TestBack()
{
    CurrentPairNo = CurrentPairNo <= 1 ? PairCount : CurrentPairNo - 1;
    return TestStep::ShowAgain;
}

int UnansweredCount()
{
    int count = 0;
    for (int n = 1; n <= PairCount; ++n)
        if (const TTestAnswerRec* rec = record(n); rec && rec->Mark == tmUnanswered)
            ++count;
    return count;
}

void StoreShownQuestion(const kit::RichContent& question, bool sideHasNoText)
{
    TTestAnswerRec* rec = record(CurrentPairNo);
    if (!rec || !rec->QuestionData)
        return;
    if (sideHasNoText)
        *rec->QuestionData = kit::RichContent::fromPlainText(NeverViewedText);
    else
        *rec->QuestionData = question;
}

QList<int> StoredChoiceSlots(const QString& stored, const std::array<int, 7>& displaySlot, const QList<int>& visible)
{
    if (stored.contains(QLatin1String("All Of The Above")))
        return visible;
    QList<int> chosen;
    for (int k = 1; k <= 6; ++k) {
        // The stored answer names choices by their stored numbers; the buttons are display chosen.
        if (!stored.contains(QStringLiteral("Number ") + QString::number(k)))
            continue;
        const int slot = displaySlot[static_cast<size_t>(k)] > 0 ? displaySlot[static_cast<size_t>(k)] : k;
        if (visible.contains(slot) && !chosen.contains(slot))
            chosen << slot;
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

bool SaveTestResults()
{
    if (TestResultsWritten || TestAbandoned)
        return true;
    QString folder;
    for (;;) {
        QString error;
        if (WriteTestResultFile(&error, folder)) {
            // The student hands the file in: say where it is (it may be a folder they never chose).
            kit::Dialogs::message(TestResultsSavedCaption,
                                  QStringLiteral("Your test results have been saved in the file %1.  Give this file "
                                                 "to the person administering the test.")
                                      .arg(QDir::toNativeSeparators(ResultFilePath)),
                                  kit::MsgIcon::Information);
            return true;
        }
        const QString where = folder.isEmpty() ? QFileInfo(TestResultPath()).absolutePath() : folder;
        // The answers exist only in memory: never drop them without the student's say-so.
        const kit::MsgResult again = kit::Dialogs::message(
            QStringLiteral("Test Results Not Saved"),
            QStringLiteral("Your test results could not be saved in %1:\n%2\n\nClick \"Yes\" to choose another folder "
                           "for them, or \"No\" to go back to the test.")
                .arg(where, error),
            kit::MsgIcon::Error, kit::MsgButtons::YesNo);
        if (again == kit::MsgResult::Yes) {
            const QString picked =
                kit::Dialogs::folderName(QStringLiteral("Choose A Folder For Your Test Results"), where);
            if (!picked.isEmpty()) {
                folder = picked;
                continue;
            }
        }
        const kit::MsgResult giveUp = kit::Dialogs::message(
            QStringLiteral("Discard Test Results"),
            QStringLiteral("Close the test WITHOUT saving your answers?  They will be lost.  Click \"No\" to go back "
                           "to the test and try saving again later."),
            kit::MsgIcon::Warning, kit::MsgButtons::YesNo);
        if (giveUp == kit::MsgResult::Yes) {
            TestAbandoned = true;
            return true;
        }
        return false;
    }
}

bool TestCloseQuery(const std::function<bool()>& timeRanOut)
{
    if (TestResultsWritten || TestAbandoned)
        return true;
    const bool ask = !(timeRanOut && timeRanOut()) && !OnLastOnePassQuestion();
    if (ask) {
        const kit::MsgResult answer = kit::Dialogs::message(
            QStringLiteral("Warning"),
            QStringLiteral("Are you sure you're done with the test?  Clicking \"Yes\" will save your results and close "
                           "the test.  Click \"No\" to continue reviewing your answers."),
            kit::MsgIcon::Warning, kit::MsgButtons::YesNo);
        // The countdown may have run out, or another way of ending the test may have finished it,
        // while the question was open: the time limit ends the test whatever the answer.
        if (TestResultsWritten || TestAbandoned)
            return true;
        if (answer == kit::MsgResult::No && !(timeRanOut && timeRanOut()))
            return false;
    }
    return SaveTestResults();
}

bool TestFormCloseQuery()
{
    return TestCloseQuery(&TestTimeRanOut);
}

} // namespace qm
