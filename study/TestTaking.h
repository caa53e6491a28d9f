#pragma once

// Taking a test in the question window: storing an answer, the test panel's moves between
// questions, and ending the test with its results written exactly once. Plain functions over the
// test records and CurrentPairNo; the question window calls them and does what they return.

#include "core/TestAnswers.h"
#include "kit/base/RichDocument.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>

class QWidget;

namespace qm {

/// What a test needs from the main window, which study/ cannot see: its countdown timer (Timer2).
/// The app installs these when the main window exists; tests install their own.
struct TestHooksSet {
    std::function<void(bool run)> setCountdownRunning;
    std::function<bool()> countdownRunning;
};
inline TestHooksSet TestHooks;

/// True when the time limit has ended the test: the limit is on and the countdown has stopped.
bool TestTimeRanOut();
/// Starts the countdown for a timed test and stops it otherwise (each showing of the question).
void RunTestCountdown();
/// "Test - " and the test file's name in capitals (the unpacked source's name with its last letter
/// made "T").
QString TestWindowCaption(const QString& sourcePath);

/// What the question window does after a test step.
enum class TestStep {
    Stay,          // nothing changed
    ShowAgain,     // the current question changed: hide the window and show it again
    NextQuestion,  // choose the next question (SelectNextPair) and show the window when the deck is open
    EndTest,       // the last question of a one-pass test: close the window, which writes the results
};

/// Caption of the message that tells the student where the result file went.
inline const QString TestResultsSavedCaption = QStringLiteral("Test Results Saved");
inline const QString TestCompletedText = QStringLiteral("That completes this test. Your answers have been stored.");
inline const QString AllAnsweredText = QStringLiteral(
    "You've completed answering all of the questions. You may exit the test by clicking on the \"x\" in the upper "
    "right hand corner of the Question form, by typing \"Alt-F4\" or by choosing \"Save Results and Exit Test\" "
    "from the main menu. ");

/// Does what a step asks of the question window: hide and show it again (ShowAgain), hide it,
/// choose the next question and show it while the deck is open (NextQuestion), or close it, which
/// ends the test, and then say so (EndTest).
void ApplyTestStep(TestStep step, QWidget* questionWindow);

/// Stores the answer of CurrentPairNo: given is its display form. For a multi-blank pair blanks
/// holds the entries 1..6 (nullptr past BlankCount); a blank left empty clears its stored entry, so
/// that a revisited question shows what this answer holds and not an earlier one.
void StoreTestAnswer(const kit::RichContent& given, const std::array<const kit::RichContent*, 7>* blanks = nullptr);
/// After the stored answer was graded: EndTest on the last question of a one-pass test, else
/// NextQuestion.
TestStep TestAfterAnswer();

/// "&Skip": the question becomes unanswered (its blanks and correct answer stay).
TestStep TestSkip();
/// "&Next Unanswered  ": moves to the next unanswered question, wrapping once.
TestStep TestNextUnanswered();
/// "&F": the next question; on the last one question 1 and a new pass.
TestStep TestForward();
/// "&B": the previous question; from question 1 the last one.
TestStep TestBack();

int UnansweredCount();
bool OnLastOnePassQuestion();

/// Where the question window records what it showed: a copy of the question, or
/// NeverViewedText when the side has no text.
void StoreShownQuestion(const kit::RichContent& question, bool sideHasNoText);

/// The display slots (1..6) to show chosen again for a stored multiple-choice answer. stored is
/// the stored answer text ("Number 3", "Number 1 And Number 3", "All Of The Above"...), which
/// names choices by their stored numbers; displaySlot[k] is where choice k is shown (0 or missing:
/// slot k); visible lists the slots shown.
QList<int> StoredChoiceSlots(const QString& stored, const std::array<int, 7>& displaySlot, const QList<int>& visible);

/// Writes the results; after a failure tells the user and offers another folder until they are
/// written or the user explicitly gives them up. True when the test may end.
bool SaveTestResults();

/// The close query of the question window in a test. timeRanOut says whether the time limit has
/// ended the test; it is asked again after the end-of-test question, whose box may be open when the
/// time runs out. True when the window may close: the results were written (now or by an earlier
/// way of ending) or the student gave them up. The results are written at most once.
bool TestCloseQuery(const std::function<bool()>& timeRanOut);
/// TestCloseQuery with the main window's countdown (TestTimeRanOut).
bool TestFormCloseQuery();

} // namespace qm
