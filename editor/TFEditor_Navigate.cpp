#include "editor/TFEditor.h"

#include "core/DeckStore.h"
#include "core/EditorDeckSave.h"
#include "core/Globals.h"
#include "core/PairRows.h"
#include "core/Settings.h"
#include "editor/EditorHooks.h"
#include "editor/TFCopyPair.h"
#include "editor/TFFind.h"
#include "editor/TFNGChar.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Ending.h"
#include "kit/widgets/RichEdit.h"
#include "kit/base/WaitCursor.h"
#include "study/PairCommands.h"
#include "study/StudyTimerGuard.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <algorithm>

namespace qm {

using kit::WaitCursor;

namespace {

/// Lets pending paint and timer events run; user input waits, so that no second command starts
/// in the middle of this one.
void letMessagesRun()
{
    kit::Ending::letEventsRun(QEventLoop::ExcludeUserInputEvents);
}

/// Hides the study window that is up without running the study cycle (its hide handler sees
/// DeckOpen clear).
void hideStudyWindow()
{
    DeckOpen = false;
    if (QuestionIsUp) {
        if (FQuestion)
            FQuestion->hide();
    } else if (FAnswer) {
        FAnswer->hide();
    }
    DeckOpen = true;
}

void showQuestionWindow()
{
    if (!FQuestion)
        return;
    QuestionIsUp = true;
    FQuestion->show();
}

int pairNumberIn(const QLineEdit* box)
{
    bool ok = false;
    const int n = box->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// ---------------------------------------------------------------- moving between pairs

void TFEditor::BBDownClick()
{
    stepToPair(-1);
}

void TFEditor::BBUpClick()
{
    stepToPair(+1);
}

void TFEditor::stepToPair(int step)
{
    const bool wasAdding = AddingPair;
    const int shown = CurrentPairNo;
    const bool back = step < 0;
    if (dropUntouchedNewPair()) {
        // The pairs after the new one have moved up: the next of them now has its number.
        CurrentPairNo = back ? std::max(1, shown - 1) : std::min(shown, PairCount);
        reloadPair();
        return;
    }
    AddingPair = false;
    // A refused save keeps the editor on the pair as typed: a reload would put the stored pair
    // back over the user's edits.
    if (!SaveShownPair()) {
        AddingPair = wasAdding;
        return;
    }
    if (back ? CurrentPairNo > 1 : CurrentPairNo < PairCount) {
        (back ? BBUp : BBDown)->setEnabled(true);
        CurrentPairNo += back ? -1 : 1;
        if (CurrentPairNo == (back ? 1 : PairCount))
            (back ? BBDown : BBUp)->setEnabled(false);
    }
    reloadPair();
}

void TFEditor::reloadPair()
{
    // The window stays on the screen while it changes pairs: hidden and shown again, it would lose
    // the keyboard to another window until the window manager gives it back, and what the user
    // typed meanwhile would be lost. Keys typed during the change wait (commands let no user input
    // through) and reach the new pair's box, in order.
    if (!isVisible()) {
        show();
        return;
    }
    FormHide();
    FormShow();
}

bool TFEditor::newPairPending() const
{
    return CurrentPairNo >= 1 && (CurrentPairNo > PairCount || CurrentPairNo == m_pendingInsertAt);
}

bool TFEditor::newPairUntouched() const
{
    // A pending pair has no row and no file of its own (a picture makes it a row first).
    if (newPairPending())
        return shownPairEmpty();
    if (!AddingPair || CurrentPairNo < 1)
        return false;
    if (!shownPairEmpty())
        return false;
    // A picture pasted for the new pair, or a sound recorded for it, is something of the user's.
    for (const char* side : {"Q", "A"})
        for (const char* ext : {".JPG", ".WAV", ".RTF"})
            if (!FindSideFile(SideFilePath(DeckPath, QString::fromLatin1(side), CurrentPairNo, QString::fromLatin1(ext)))
                     .isEmpty())
                return false;
    return true;
}

bool TFEditor::shownPairEmpty() const
{
    if (!IsPlaceholderText(QMemo->plainTextCRLF(), true) && !QMemo->isEmptyRich())
        return false;
    if (!IsPlaceholderText(AMemo->plainTextCRLF(), false) && !AMemo->isEmptyRich())
        return false;
    for (const QList<kit::RichEdit*>& boxes :
         {QList<kit::RichEdit*>(EMC.begin(), EMC.end()), QList<kit::RichEdit*>(EFIB.begin(), EFIB.end()),
          QList<kit::RichEdit*>(EH.begin(), EH.end()), QList<kit::RichEdit*>(ECMT.begin(), ECMT.end())})
        for (const kit::RichEdit* box : boxes)
            if (!box->isEmptyRich())
                return false;
    for (const QLineEdit* edit : {EQAVI, EQBMP, EAAVI, EABMP})
        if (!edit->text().trimmed().isEmpty())
            return false;
    return true;
}

bool TFEditor::dropUntouchedNewPair()
{
    // A new pair the user left without typing anything is no pair of the deck: its empty row,
    // put in when it was inserted, is taken out again, and study never asks it.
    // A pending one was never written: it is only left.
    if (!newPairUntouched())
        return false;
    if (!newPairPending()) {
        if (!PairRowsDelete(CurrentPairNo))
            return false;  // the step said why; the empty pair stays, nothing is lost
        deckRowsChanged();
    }
    m_pendingInsertAt = 0;
    AddingPair = false;
    PairEdited = false;
    m_kindInherited = false;
    CurrentPairNo = std::clamp(CurrentPairNo, 1, std::max(1, PairCount));
    return true;
}

void TFEditor::BBGoToPairClick()
{
    const int shown = CurrentPairNo;
    const bool dropped = dropUntouchedNewPair();
    // The refused save has said why; the pair stays as typed.
    if (!dropped && PairEdited && !SavePair(0))
        return;
    AddingPair = false;
    int n = pairNumberIn(EGoToPair);
    // The number was read with the new pair in the deck: the pairs after it have moved up.
    if (dropped && n > shown)
        --n;
    if (n >= 1 && n <= PairCount) {
        CurrentPairNo = n;
        reloadPair();
        return;
    }
    if (dropped)
        reloadPair();
    ShowInvalidPairNumber(this);
}

bool TFEditor::EGoToPairKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    const int n = pairNumberIn(EGoToPair);
    if (n != 0) {
        EGoToPair->setText(QString::number(n));
        BBGoToPairClick();
        letMessagesRun();
    }
    letMessagesRun();
    EGoToPair->clear();
    return true;
}

// ---------------------------------------------------------------- inserting and deleting

void TFEditor::BBAddPairClick()
{
    WaitCursor cursor;
    // The new pair shown is still empty: it is the pair this command would make.
    if (newPairUntouched()) {
        reloadPair();
        return;
    }
    const bool wasAdding = AddingPair;
    AddingPair = true;
    MovePair = false;
    // A pair whose save was refused keeps the editor on it: the user corrects it first.
    if (PairEdited && !SavePair(0)) {
        AddingPair = wasAdding;
        return;
    }
    // The new pair waits in the editor: it is inserted once something is typed into it, so that
    // an empty one never reaches the deck.
    if (CurrentPairNo < PairCount) {
        if (!beginNewPairAt(CurrentPairNo + 1)) {
            AddingPair = wasAdding;
            return;
        }
        reloadPair();
        return;
    }
    if (CurrentPairNo > PairCount) {
        const kit::MsgResult answer = kit::Dialogs::message(
            QStringLiteral("Insert Additional Pair?"),
            QStringLiteral("Do you wish to save the current unedited inserted pair "
                           "and add another pair to the end of the file?  Press Yes "
                           "to do this.  Press No to return to editing the current "
                           "unedited inserted pair."),
            kit::MsgIcon::Information, kit::MsgButtons::YesNo, this);
        if (answer != kit::MsgResult::Yes)
            return;
        if (!SavePair(0))
            return;
    }
    // At the end the new pair waits in the editor: it is written once something is typed into
    // it, so that an empty one never reaches the deck.
    if (!beginNewPairAtEnd()) {
        AddingPair = wasAdding;
        return;
    }
    reloadPair();
}

void TFEditor::BBAddAtEndClick()
{
    // The new pair shown is still empty: at the end, it is the pair this command would make;
    // inserted before the end, it is dropped for the one at the end.
    if (newPairUntouched() && CurrentPairNo > PairCount) {
        reloadPair();
        return;
    }
    const bool dropped = dropUntouchedNewPair();
    const bool wasAdding = AddingPair;
    AddingPair = true;
    MovePair = false;
    if (!dropped && PairEdited && !SavePair(0)) {
        AddingPair = wasAdding;
        return;
    }
    WaitCursor cursor;
    // Nothing is written yet: the new pair becomes a pair of the deck when it is saved with
    // something in it (see beginNewPairAtEnd).
    const int before = CurrentPairNo;
    if (!beginNewPairAtEnd()) {
        CurrentPairNo = before;
        AddingPair = wasAdding && !dropped;
        return;
    }
    reloadPair();
    BBUp->setEnabled(false);
    letMessagesRun();
}

void TFEditor::BBDeletePairClick()
{
    if (StartFromBeginning == 0 && ConfirmDelete == 1 &&
        kit::Dialogs::message(QStringLiteral("Warning"), QStringLiteral("Are you sure you want to delete the current pair?"),
                              kit::MsgIcon::Warning, kit::MsgButtons::YesNo, this) != kit::MsgResult::Yes)
        return;
    WaitCursor cursor;
    if (newPairPending()) {
        // The new pair is in no row yet: deleting it only leaves it.
        AddingPair = false;
        PairEdited = false;
        m_kindInherited = false;
        m_pendingInsertAt = 0;
        CurrentPairNo = std::clamp(CurrentPairNo, 1, std::max(1, PairCount));
        hide();
        if (StartFromBeginning == 0 && DeckOpen) {
            hideStudyWindow();
            show();
        }
        StartFromBeginning = 0;
        return;
    }
    if (AddingPair) {
        // An empty new pair has nothing to save: saving it would only warn of missing choices.
        if (!newPairUntouched())
            SavePair(0);
        PairEdited = false;
        AddingPair = false;
    }
    SavePair(2);
    hide();
    if (StartFromBeginning == 0 && DeckOpen) {
        hideStudyWindow();
        show();
    }
    StartFromBeginning = 0;
}

void TFEditor::structuralStepFailed(bool wasAdding)
{
    // The step said why. The deck either kept its rows (the editor stays on the pair, its edits
    // in the table) or could not be opened again (nothing is left to edit).
    AddingPair = wasAdding;
    if (!DeckOpen)
        hide();
}

// ---------------------------------------------------------------- copy and move

void TFEditor::BBCopyPairToClick(QObject* sender)
{
    const bool move = sender == BBMovePairTo;
    // A new pair nothing was typed into has nothing to copy or move; one with text is first
    // written, so that it has a number in the deck.
    if (newPairPending()) {
        if (dropUntouchedNewPair()) {
            reloadPair();
            return;
        }
        if (!SavePair(0))
            return;
        AddingPair = false;
        PairEdited = false;
    }
    const int s = CurrentPairNo;
    if (move && PlanPairCopy(true, CopyDialogAnswer::Other, 0, s, PairCount).kind == PairCopyPlan::TooFewPairs) {
        kit::Dialogs::message(QStringLiteral("Warning"),
                              QStringLiteral("Pairs cannot be deleted if less than three pairs will remain."),
                              kit::MsgIcon::Warning, kit::MsgButtons::Ok, this);
        return;
    }

    int result = 0;
    {
        TFCopyPair dialog(PairCount, this);
        dialog.setWindowTitle(move ? QStringLiteral("Move Current Pair To...") : QStringLiteral("Copy Current Pair To..."));
        MovePair = move;
        result = dialog.ShowModal();
        CopyTarget = dialog.CopyTarget;
    }
    const CopyDialogAnswer answer = result == TFCopyPair::mrYes  ? CopyDialogAnswer::NextPosition
                                    : result == TFCopyPair::mrNo ? CopyDialogAnswer::End
                                                                 : CopyDialogAnswer::Other;
    const PairCopyPlan plan = PlanPairCopy(move, answer, CopyTarget, s, PairCount);
    switch (plan.kind) {
    case PairCopyPlan::AlreadyAtEnd:
        kit::Dialogs::show(QStringLiteral("Pair ") + QString::number(s) +
                               QStringLiteral(" is already at the end of the study file."),
                           this);
        return;
    case PairCopyPlan::UseEndButton:
        kit::Dialogs::show(QStringLiteral("Please use the At End Of Deck button rather than the numbered deck "
                                          "location to copy a pair to the end of the deck."),
                           this);
        return;
    case PairCopyPlan::Nothing:
    case PairCopyPlan::TooFewPairs:
        return;
    case PairCopyPlan::Copy:
        break;
    }

    WaitCursor cursor;
    const bool wasAdding = AddingPair;
    AddingPair = false;
    if (PairEdited && !SavePair(0)) {
        AddingPair = wasAdding;
        return;
    }
    QString error;
    // A move renames the source's own files; only a copy needs them in the transfer files.
    if (!move && !StoreTransferFiles(CurrentPairNo, &error)) {
        kit::Dialogs::message(QStringLiteral("Pair Not Copied"),
                              QStringLiteral("The pair was not copied: ") + error + QLatin1Char('.'),
                              kit::MsgIcon::Error, kit::MsgButtons::Ok, this);
        return;
    }
    CurrentPairNo = plan.currentPair;
    CopySourcePair = plan.source;
    CopyTargetPair = plan.target;
    const bool copied = SavePair(3);
    if (!move)
        ClearTransferFiles();
    if (!copied) {
        CurrentPairNo = s;
        structuralStepFailed(false);
        return;
    }
    // A move takes the source out in the same save; the editor shows the pair that took the
    // source's place.
    CurrentPairNo = move ? std::min(plan.source, PairCount) : CurrentPairNo + 1;
    reloadPair();
}

// ---------------------------------------------------------------- the row routines of the save

namespace {

bool runRowStep(PairEdit edit, int pairNo)
{
    // The structural step: rows, progress entries and side files, saved and brought up to date
    // in memory.
    return RunPairEdit(edit, pairNo, {}) == PairEditResult::Done;
}

} // namespace

bool TFEditor::PairRowsInsert(int pairNo)
{
    return runRowStep(PairEdit::Insert, pairNo);
}

bool TFEditor::PairRowsDelete(int pairNo)
{
    return runRowStep(PairEdit::Delete, pairNo);
}

bool TFEditor::PairRowsStoreCopy()
{
    return runRowStep(MovePair ? PairEdit::Move : PairEdit::Copy, 0);
}

// ---------------------------------------------------------------- saving the deck, preview, close

void TFEditor::BBSaveClick()
{
    WaitCursor cursor;
    letMessagesRun();
    const int shown = CurrentPairNo;
    if (dropUntouchedNewPair()) {
        CurrentPairNo = std::max(1, std::min(shown - 1, PairCount));
    } else if (!SavePair(0)) {
        return;
    }
    PairEdited = false;
    AddingPair = false;
    // Stays on the screen while the deck is written (see reloadPair).
    const bool visible = isVisible();
    if (visible)
        FormHide();
    const QString before = DeckPath;
    SaveDeckFromEditor([] {
        const int choice = EditorHooks.CheckSaveAsQZS ? EditorHooks.CheckSaveAsQZS() : 1;
        return choice == 1 ? PlainSaveChoice::KeepPlain
                           : choice == 2 ? PlainSaveChoice::ConvertToRich : PlainSaveChoice::Cancel;
    });
    if (DeckPath != before) {
        if (EditorHooks.DeckFileRenamed)
            EditorHooks.DeckFileRenamed();
        if (EditorHooks.UpdateUsedFileMenu)
            EditorHooks.UpdateUsedFileMenu();
    }
    if (visible)
        FormShow();
    else
        show();
}

void TFEditor::BBRunPairClick()
{
    // An empty new pair has nothing to preview (its save leaves it).
    if (!SavePair(0) || newPairPending())
        return;
    AddingPair = false;
    DeckOpen = false;
    hide();
    DeckOpen = true;
    hideStudyWindow();
    PreviewFromEditor = true;
    showQuestionWindow();
}

void TFEditor::BBFindClick()
{
    if (!FFind)
        return;
    FFind->show();
    FFind->raise();
    FFind->activateWindow();
    FFind->DisableButtons();
}

bool TFEditor::SaveShownPair()
{
    if (dropUntouchedNewPair())
        return true;
    return !(PairEdited || IntroChanged) || SavePair(0);
}

bool TFEditor::CommitShownPair()
{
    if (!SaveShownPair())
        return false;
    PairEdited = false;
    IntroChanged = false;
    AddingPair = false;
    return true;
}

void TFEditor::BBCloseClick()
{
    // A pair whose save was refused keeps the editor open on it, so that no edit is lost.
    if (!SaveShownPair())
        return;
    if (OpenedForEditing != 0 && QAMode == qaLeitner) {
        hide();
        AddingPair = false;
        if (EditorHooks.ExitDeck)
            EditorHooks.ExitDeck();
        if (DeckOpen) {
            // The user kept the deck open at the unsaved-edits question: back to editing.
            show();
            return;
        }
        OpenedForEditing = 0;
        StartFromBeginning = 1;
        if (EditorHooks.OpenDeck)
            EditorHooks.OpenDeck();
        return;
    }
    hide();
    if (FFind)
        FFind->hide();
    AddingPair = false;
    // Pairs deleted in the editor may have taken the run's pair with them: the run goes on with
    // the last pair there is.
    CurrentPairNo = std::clamp(SavedPairNo, 1, std::max(1, PairCount));
    if (DeckOpen) {
        if (EditorHooks.RunResumes)
            EditorHooks.RunResumes();
        showQuestionWindow();
    }
    ResumeStudyTimers();
}

// ---------------------------------------------------------------- hiding

void TFEditor::FormHide()
{
    {
        WaitCursor cursor;
        letMessagesRun();
        if (FNGChar)
            FNGChar->hide();
    }
    EditorShowing = false;
    CloseEditorPlayer();
    // The next new pair takes the kind of the pair left (no kind ticked: the kind stays).
    if (const int kind = shownPairType(); kind >= 0)
        NewPairType = kind;
    PlayerBusy = false;
    setMainWindowForEditing(false);
    if (Notebook->currentIndex() == pgQuestion && isActiveWindow())
        QMemo->setFocus();

    EditorLeft = pos().x();
    EditorTop = pos().y();
    EditorHeight = height();
    EditorWidth = width();
    EditorTableFontSize = SETableFont->value();
    // One write of the settings file for the five values, not one each.
    SettingsWriteBatch batch;
    WriteSettingPosition(QStringLiteral("EditorLeft"), EditorLeft);
    WriteSettingPosition(QStringLiteral("EditorTop"), EditorTop);
    WriteSettingInt(QStringLiteral("EditorHeight"), EditorHeight);
    WriteSettingInt(QStringLiteral("EditorWidth"), EditorWidth);
    WriteSettingInt(QStringLiteral("EditorTableFontSize"), EditorTableFontSize);
}

} // namespace qm
