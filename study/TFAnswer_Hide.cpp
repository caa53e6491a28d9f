// TFAnswer: recording the grade and moving on to the next pair.

#include "study/TFAnswer.h"

#include <QTimer>

#include <utility>

#include "core/DeckStore.h"
#include "core/Globals.h"
#include "kit/media/MediaPlayer.h"
#include "study/Progress.h"
#include "study/Selection.h"
#include "study/StudyHooks.h"
#include "study/StudyView.h"
#include "study/TFQuestion.h"

namespace qm {

void TFAnswer::recordGrade()
{
    const bool inPass = CurrentPairNo >= 1 && CurrentPairNo < int(PairPassState.size());
    if (AnswerCorrect) {
        // Answered in this pass (the summary counts it), unless the priority-list button has just
        // put the pair back into the pass to be asked again.
        if (inPass && !m_passReopened)
            PairPassState[CurrentPairNo] = psRight;
        PromotePair();
    } else {
        if (inPass)
            PairPassState[CurrentPairNo] = psMissed;
        DemotePair();
    }
}

void TFAnswer::RecordShownGrade()
{
    if (!isVisible() || !m_graded || !m_verdictShown || !m_recordOnHide || !DeckOpen || TryAgain != 0 ||
        PreviewFromEditor || AutoPilot != 0 || QAMode < qaEqual || QAMode > qaLeitner)
        return;
    recordGrade();
    m_recordOnHide = false;
    m_recordedPair = CurrentPairNo;
}

void TFAnswer::FormHide()
{
    // The exit-deck command stays enabled: the deck is still open (its close disables it).
    Timer1->stop();
    Timer2->stop();
    ALeft = StudyWindowPlace(this).x();
    ATop = StudyWindowPlace(this).y();
    AHeight = height();
    AWidth = width();
    m_player->stop();
    const bool record = std::exchange(m_recordOnHide, true);
    // A jump started here belongs to this hide alone, whatever the mode: a flag left behind would
    // send a later answer to this target.
    const bool jump = std::exchange(GoToPairPending, 0) != 0;
    const int target = std::exchange(m_goToTarget, 0);
    const bool jumpValid = jump && target >= 1 && target <= PairCount;

    if ((QAMode >= qaEqual && QAMode <= qaLeitner) || PreviewFromEditor) {
        if (TryAgain == 0 && DeckOpen && !PreviewFromEditor) {
            // A pair whose answer could not be read was never graded: nothing to record.
            if (AutoPilot == 0 && m_graded && record)
                recordGrade();
            if (jump) {
                // The grade above was the shown pair's; the jump's target is shown next.
                if (jumpValid)
                    CurrentPairNo = target;
            } else if (!JumpInProgress)
                SelectNextPair();
        }
        if (DeckOpen && !JumpInProgress && !PreviewFromEditor && FQuestion) {
            if (KeepQOpen == 1)
                FQuestion->hide();
            FQuestion->show();
        } else if (PreviewFromEditor) {
            PreviewFromEditor = false;
            if (StudyHooks.ShowEditor)
                StudyHooks.ShowEditor();
        }
        return;
    }
    // Browse and fast timed mode record nothing; a jump only changes the pair shown next.
    if (jumpValid && DeckOpen) {
        CurrentPairNo = target;
        if (FQuestion)
            FQuestion->UpdateBrowseButtons();
    }
    if (DeckOpen && FQuestion)
        FQuestion->show();
}

} // namespace qm
