#pragma once

// What the pair editor needs from the main window, which editor/ cannot include. The app installs
// these when the main window exists; tests install their own. An empty hook does the plain thing
// named beside it.

#include <QFont>
#include <functional>

class QWidget;

namespace qm {

struct EditorHooksSet {
    /// The main window, whose menu items and toolbar buttons the editor disables and enables by
    /// their object names while it is up (empty: none).
    std::function<QWidget*()> MainWindow;
    /// The main window's font (empty: the application font).
    std::function<QFont()> MainFont;
    /// Enables or disables the exit-deck command FileExitQA (empty: nothing).
    std::function<void(bool enabled)> SetExitDeckEnabled;
    /// Clicks FileExitQA: closes the deck while that command is enabled (empty: nothing).
    std::function<void()> ExitDeck;
    /// Opens the deck named in DeckPath (InitQZSFile; empty: nothing).
    std::function<void()> OpenDeck;
    /// A structural edit changed the deck's rows and saved them: the main window brings what its
    /// run derives from the rows up to date (empty: nothing).
    std::function<void()> DeckRowsChanged;
    /// The study run goes on after the editor: pairs may have been added, removed or changed, so
    /// the main window brings the run's pass (what is left to ask) up to date (empty: nothing).
    std::function<void()> RunResumes;
    /// Whether a plain-text deck keeps its format on save: 1 keep, 2 convert, other: cancelled
    /// (empty: 1).
    std::function<int()> CheckSaveAsQZS;
    /// Rebuilds the recent-file menu (empty: nothing).
    std::function<void()> UpdateUsedFileMenu;
    /// The open deck's file is now DeckPath (a plain-text deck saved as rich text; empty: nothing).
    std::function<void()> DeckFileRenamed;
};

inline EditorHooksSet EditorHooks;

} // namespace qm
