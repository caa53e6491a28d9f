#pragma once

class QString;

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

} // namespace qm::kit
