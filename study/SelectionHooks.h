#pragma once

// What the next-pair selection needs from the main window, which study/ cannot see: the exit-deck
// command and the top-level menus. The app installs these when the main window exists; tests
// install their own. An empty hook does nothing.

#include <functional>

namespace qm {

struct SelectionHooksSet {
    /// Enables and clicks the main window's exit-deck command (FileExitQA). The user may cancel it
    /// at the unsaved-edits question, so callers read DeckOpen afterwards.
    std::function<void()> ExitDeckCommand;
    /// Remembers the enabled state of every top-level menu of the main window and disables them.
    std::function<void()> DisableMainMenus;
    /// Puts back what DisableMainMenus remembered.
    std::function<void()> RestoreMainMenus;
    /// Enables the main window's Options menu.
    std::function<void()> EnableOptionsMenu;
    /// Lets pending events run once after a modal box (timer events of the study windows).
    std::function<void()> ProcessMessages;
};

inline SelectionHooksSet SelectionHooks;

} // namespace qm
