#include "main/TFMain.h"

#include "core/Globals.h"
#include "editor/EditorHooks.h"
#include "editor/TFEditor.h"
#include "kit/base/Dialogs.h"
#include "study/StudyHooks.h"

namespace qm {

void TFMain::SetupEditor()
{
    if (!FEditor) {
        // A child window of the main window, so that it never outlives it.
        FEditor = new TFEditor(this);
        FEditor->hide();
        // Ctrl+M ("&Move to Memo") is this window's item but acts in the editor, where it is used.
        if (MoveToMemo)
            FEditor->addAction(MoveToMemo);
    }
    EditorPairNo = 0;
}

void TFMain::InstallEditorHooks()
{
    EditorHooks.MainWindow = [this] { return static_cast<QWidget*>(this); };
    EditorHooks.MainFont = [this] { return font(); };
    EditorHooks.SetExitDeckEnabled = [this](bool enabled) { FileExitQA->setEnabled(enabled); };
    EditorHooks.ExitDeck = [this] { ClickFileExitQA(); };
    EditorHooks.OpenDeck = [this] { InitQZSFile(); };
    EditorHooks.DeckRowsChanged = [this] { DeckRowsChanged(); };
    EditorHooks.RunResumes = [this] { RenewRunLists(); };
    EditorHooks.UpdateUsedFileMenu = [this] { UpdateUsedFileMenu(); };
    EditorHooks.CheckSaveAsQZS = [this] { return CheckSaveAsQZS(); };
    EditorHooks.DeckFileRenamed = [this] { DeckFileRenamed(); };
    // A preview from the editor ends back in the editor, on the pair it previewed.
    StudyHooks.ShowEditor = [this] {
        if (FEditor && DeckOpen)
            showEditor();
    };
}

void TFMain::EditFileInQMClick()
{
    if (!DeckOpen || !EditorPrologue())
        return;
    CurrentPairNo = 1;
    AddingPair = false;
    showEditor();
}

void TFMain::EditCurrentPairClick()
{
    if (!DeckOpen || !EditorPrologue())
        return;
    AddingPair = false;
    showEditor();
}

void TFMain::SerOpenEditorSearchClick()
{
    if (!DeckOpen || !EditorPrologue())
        return;
    CurrentPairNo = 1;
    AddingPair = false;
    showEditor();
    FEditor->BBFindClick();
}

bool TFMain::EditorIsVisible()
{
    return FEditor && FEditor->isVisible();
}

bool TFMain::RestoreEditor()
{
    if (!FEditor || !EditorShowing)
        return false;
    // The editor is already shown: bringing it back is no new load, so its edits stay.
    if (FEditor->isMinimized())
        FEditor->showNormal();
    FEditor->raise();
    FEditor->activateWindow();
    return true;
}

} // namespace qm
