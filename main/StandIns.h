#pragma once

// Stand-ins, compiled only while the tree lacks the real routines (see main/CMakeLists.txt): they
// let the start-up code link and run before the settings and folder routines land. Nothing else
// may call them; each section disappears by itself once its real counterpart is in the tree.

#include "core/Settings.h"

#ifdef QM_PENDING_SETTINGS_DECL
namespace qm {
/// Fixes AppDataDir, SharedFilesDir and MyFilesDir (created where the program needs them).
void FixProgramFolders();
/// Fills the shared files folder from the installed data at first start.
void InstallSharedFiles();
} // namespace qm
#endif
