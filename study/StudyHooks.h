#pragma once

// What the question and answer windows need from the main window and from study features built
// elsewhere (cheers and jeers, the editor's preview, tests), which study/ cannot include. The app
// installs these when the main window exists; tests install their own. An empty hook does the
// plain thing named beside it.

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPixmap>
#include <functional>

class QWidget;

namespace qm {

struct StudyHooksSet {
    /// Enables or disables the main window's exit-deck command FileExitQA (empty: nothing).
    std::function<void(bool enabled)> SetExitDeckEnabled;
    /// The main window's font (empty: the application font).
    std::function<QFont()> MainFont;
    /// The skin's panel colour (empty: the palette's button face).
    std::function<QColor()> PanelColor;
    /// The right (even index) and wrong (odd index) images of the image sets (empty: none).
    std::function<QPixmap(int index)> AnswerImage;
    /// Cheers and jeers (empty: silence).
    std::function<void()> PlayCheer;
    std::function<void()> PlayJeer;
    /// A preview from the editor ended: show the editor again (empty: nothing).
    std::function<void()> ShowEditor;
    /// The full-screen view of a side file (empty: nothing).
    std::function<void(const QString& path)> ZoomSideFile;
    /// A test's answer was given with QOnly (stores and grades it; empty: nothing).
    std::function<void()> CheckTestAnswer;

    /// The main window's commands in the question and answer windows' context menus. An empty
    /// hook is a command the program does not have yet: its item stays disabled.
    std::function<void()> Options;           // the Options dialog
    std::function<void()> EditCurrentPair;   // the editor at the current pair
    std::function<void()> CopyCurrentPair;   // the editor's copy of the current pair
    std::function<void()> DeleteCurrentPair;
    std::function<void()> InsertPair;        // a new pair after the current one
    std::function<void()> InsertPairAtEnd;
    std::function<void()> FileStatistics;    // the deck's statistics
    /// Browse mode on or off (the question window's browse button; empty: the button is disabled).
    std::function<void()> ToggleBrowse;
    /// The question window has shown a pair (the main window's status line names it).
    std::function<void()> QuestionShown;
    /// The insert-symbol command into target, a box of window (empty: the buttons stay disabled).
    std::function<void(QWidget* window, QWidget* target)> InsertSymbol;
};

inline StudyHooksSet StudyHooks;

/// The font the small study windows take when they show: the main window's.
inline QFont StudyMainFont()
{
    return StudyHooks.MainFont ? StudyHooks.MainFont() : QGuiApplication::font();
}

} // namespace qm
