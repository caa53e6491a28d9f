#pragma once

// The recent-file part of the File menu (TFMain.UpdateUsedFileMenu): the separator
// N20, "Clear Used File List" (ClearUsedFile), the separator N21 and the nine items UsedFile1 to
// UsedFile9. The owner connects ClearUsedFile and the nine items (TFMain.UsedFile1Click reads the
// entry number 1..9 from the action's data()).

class QAction;
class QMenu;

namespace qm {

/// Appends the items to menu when it does not have them yet (all hidden); returns "ClearUsedFile".
QAction* EnsureUsedFileItems(QMenu* menu);
/// Counts the recent files and shows, captions or hides the nine items, the clear item and the
/// two separators.
void UpdateUsedFileMenu(QMenu* menu);

} // namespace qm
