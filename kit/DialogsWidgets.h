#pragma once

// Qt's own dialogs for kit/Dialogs, kept apart so that the store and the command-line tools do not
// link Qt Widgets. The program installs them once at start; tests and tools answer every request
// through a handler instead.

namespace qm::kit {

/// Makes every dialog request that no handler answers show as a Qt dialog.
void InstallWidgetDialogs();

} // namespace qm::kit
