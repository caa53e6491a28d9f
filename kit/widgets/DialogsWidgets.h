#pragma once

#include <memory>

class QMessageBox;
class QString;
class QWidget;

// Qt's own dialogs for kit/Dialogs, kept apart so that the store and the command-line tools do not
// link Qt Widgets. The program installs them once at start; tests and tools answer every request
// through a handler instead.

namespace qm::kit {

/// Makes every dialog request that no handler answers show as a Qt dialog.
void InstallWidgetDialogs();

/// How wide a window must be for the window manager's title bar to show caption whole, with room
/// for its icon and buttons. Measured in the desktop's bold default font, not in a window's own
/// (often smaller) font, since the title bar is drawn in the desktop's.
int TitleBarWidth(const QString& caption);

struct DialogRequest;

/// The window a dialog opens over: parent when its window is on the screen. While it is hidden
/// (a print hides the program's windows as it runs) a dialog over it would open at the screen's
/// corner, where its hidden window maps; it opens over the window the user works in instead, or,
/// with none (nullptr), in the middle of the screen.
QWidget* DialogOwner(QWidget* parent);

/// The message box of a message request as it is shown (not shown yet), over DialogOwner of the
/// request's parent.
std::unique_ptr<QMessageBox> MessageBoxFor(const DialogRequest& request);

} // namespace qm::kit
