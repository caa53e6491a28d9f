#pragma once

// The suppressible information dialogs: ten flags in "WarningDlgEnable", one per
// slot, and the protocol every caller follows. The dialog itself (TFWarningDlg, main/) installs
// itself as the presenter, so study and editor code can show a slot without including a form.
// WarningDlgCaption, WarningDlgText and WarningDlgDisable are globals of core/Globals.h.

#include <QString>
#include <functional>

namespace qm {

/// Slots of WarningDlgEnable (character k, counted from 1). 3, 8, 9 and 10 are not used.
enum TWarningSlot : int {
    wsNewFileType = 1,      // "File Type Recommendation for New Files": New deck
    wsEditingQZS = 2,       // "Editing .QZS Files": the pair editor
    wsPrintPreview = 4,     // "Generating Print Preview": print dialogs
    wsGraphicsPaste = 5,    // "Direct Graphics Pasting Into Q's and A's": editor paste
    wsAutoMultiChoice = 6,  // "Automatic Multiple Choice From Standard Pairs"
    wsTableViewLoad = 7,    // "Table View Load Times": editor Table View
};

/// The caption of a slot ("" for the unused ones).
QString WarningSlotCaption(int slot);
/// Whether character slot of WarningDlgEnable is '1' (a shorter text is not padded: no '1').
bool WarningSlotEnabled(int slot);

/// Shows the dialog modally with WarningDlgCaption and WarningDlgText, and sets WarningDlgDisable.
using WarningPresenter = std::function<void()>;
void SetWarningPresenter(WarningPresenter presenter);

/// The protocol: skip unless the slot's flag is '1'; set caption and text and show the dialog;
/// when the box was ticked, put '0' into that slot only. Returns whether the dialog was shown.
bool ShowWarningSlot(int slot, const QString& text, const QString& caption = QString());

/// "&Reenable All Disabled Warning Dialogs": all ten characters back to '1'.
void ReenableAllWarningDialogs();

} // namespace qm
