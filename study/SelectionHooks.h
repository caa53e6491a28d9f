#pragma once

// What the next-pair selection needs from the main window, which study/ cannot see: the exit-deck
// command and the top-level menus. The app installs these when the main window exists; tests
// install their own. An empty hook does nothing.

#include <functional>

namespace qm {

/// Enables and clicks the main window's exit-deck command (FileExitQA). It may be cancelled by the
/// user at the unsaved-edits question: callers read DeckOpen afterwards.
inline std::function<void()> ExitDeckCommand;
/// Remembers the enabled state of every top-level menu of the main window and disables them.
inline std::function<void()> DisableMainMenusHook;
/// Puts back what DisableMainMenusHook remembered.
inline std::function<void()> RestoreMainMenusHook;
/// Enables the main window's Options menu.
inline std::function<void()> EnableOptionsMenuHook;
/// Lets pending events run once after a modal box (timer events of the study windows).
inline std::function<void()> ProcessMessagesHook;

/// Removes every hook (tests).
inline void ClearSelectionHooks()
{
    ExitDeckCommand = nullptr;
    DisableMainMenusHook = nullptr;
    RestoreMainMenusHook = nullptr;
    EnableOptionsMenuHook = nullptr;
    ProcessMessagesHook = nullptr;
}

} // namespace qm
