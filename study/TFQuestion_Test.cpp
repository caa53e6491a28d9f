#include "study/TFQuestion.h"

// The question window in a test: the test panel's moves, grading, the stored answer shown again,
// and the close that ends the test. The logic is test taking's (study/TestTaking.h,
// study/TestGrading.h); these handlers only call it.

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/TestAnswers.h"
#include "kit/media/MediaPlayer.h"
#include "study/SelectionHooks.h"
#include "study/TestGrading.h"
#include "study/TestPanel.h"
#include "study/TestTaking.h"

namespace qm {

void TFQuestion::BBSkipClick()
{
    ApplyTestStep(TestSkip(), this);
}

void TFQuestion::BBNextUnansweredClick()
{
    ApplyTestStep(TestNextUnanswered(), this);
}

void TFQuestion::BBForwardClick()
{
    ApplyTestStep(TestForward(), this);
}

void TFQuestion::BBBackClick()
{
    ApplyTestStep(TestBack(), this);
}

void TFQuestion::CheckTestAnswer()
{
    qm::CheckTestAnswer();
}

bool TFQuestion::FormCloseQuery()
{
    Timer2->stop();
    if (FileKind != fkTest || !DeckOpen)
        return !PreviewFromEditor;  // an editor preview goes back through the editor
    return TestFormCloseQuery();
}

void TFQuestion::FormClose()
{
    m_player->close();
    for (QToolButton* b : MP1Buttons)
        b->setEnabled(false);
    // Closing the question closes the deck (a test's results are written by now).
    if (DeckOpen && SelectionHooks.ExitDeckCommand)
        SelectionHooks.ExitDeckCommand();
}

void TFQuestion::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        // A preview from the editor is not the deck's run: closing it goes back to the editor.
        if (PreviewFromEditor && isVisible())
            leavePreview();
        return;
    }
    FormClose();
    // The user kept the deck at its unsaved-edits question: the window stays, since hiding it
    // would hand the question over to the answer window.
    if (DeckOpen) {
        event->ignore();
        return;
    }
    event->accept();
}

// The test panel's "&F" and "&Next Unanswered  " share their keys with "&False" and "&No": a key
// two buttons share only moves the focus between them, so Alt+F on a true/false question would
// go to Forward instead of answering. While an answer button of the question shows, its key is
// its own; the moving button keeps its caption and takes its key back on the next question.
void TFQuestion::letAnswerKeysAnswer()
{
    auto* panel = static_cast<qm::TestPanel*>(TestPanel);
    QList<QKeySequence> answerKeys;
    for (QFrame* answers : {DE, MC, FI, CO})
        if (answers->isVisibleTo(this))
            for (const QAbstractButton* button : answers->findChildren<QAbstractButton*>())
                if (button->isVisibleTo(this))
                    answerKeys << QKeySequence::mnemonic(button->text());
    for (QPushButton* move : {panel->BBSkip, panel->BBNextUnanswered, panel->BBForward, panel->BBBack}) {
        const QKeySequence own = QKeySequence::mnemonic(move->text());
        move->setShortcut(answerKeys.contains(own) ? QKeySequence() : own);
    }
}

void TFQuestion::showTestState()
{
    static_cast<qm::TestPanel*>(TestPanel)->ShowForCurrentQuestion(TimeLimitEnabled == 1);
    RunTestCountdown();
    const QString enter = QStringLiteral("&Enter My Answer");
    for (QPushButton* b : {BBCheckFI, BBCheckFIM})
        b->setText(enter);
    if (BBMCAll->text() == QLatin1String("&Check My Answer"))
        BBMCAll->setText(enter);
    letAnswerKeysAnswer();
    StoreShownQuestion(CurrentSide.TextData ? *CurrentSide.TextData : kit::RichContent(), SideHasNoText != 0);

    if (CurrentPairNo < 1 || static_cast<size_t>(CurrentPairNo) >= TestAnswers.size())
        return;
    const TTestAnswerRec& rec = TestAnswers[static_cast<size_t>(CurrentPairNo)];
    if (!rec.GivenAnswerData || rec.GivenAnswerData->isEmpty())
        return;
    const QString stored = rec.GivenAnswerData->plainText();
    if (m_panel == TAnswerPanel::MC && BBMCAll->text() == enter) {
        QList<int> visible;
        for (int d = 1; d <= 6; ++d)
            if (BBMC[d]->isVisibleTo(this))
                visible << d;
        for (int d : StoredChoiceSlots(stored, MCDisplaySlot, visible))
            BBMC[d]->setEnabled(false);  // a disabled number button counts as chosen
    } else if (m_panel == TAnswerPanel::FI) {
        EBFillIn->setText(stored);
    } else if (m_panel == TAnswerPanel::CO) {
        for (int k = 1; k <= 6; ++k)
            if (EFIM[k]->isVisibleTo(this))
                EFIM[k]->setText(rec.BlankData[static_cast<size_t>(k)] ? rec.BlankData[static_cast<size_t>(k)]->plainText()
                                                                       : QString());
    }
}

} // namespace qm
