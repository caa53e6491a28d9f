#pragma once

// The menu and toolbar state by file kind (TFMain.InitMenus) as a plain table over
// objectNames, worked out without widgets and then applied to the main, question and answer
// windows' actions, menus and buttons by objectName.

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QObject;

namespace qm {

struct MenuItemState {
    QString objectName;
    bool enabled = true;
    bool visible = true;
    bool operator==(const MenuItemState&) const = default;
};

struct MenuState {
    QList<MenuItemState> items;
    /// The question and answer windows' pop-up menus open on a right click.
    bool popupMenus = true;

    MenuItemState* find(const QString& objectName);
    const MenuItemState* find(const QString& objectName) const;
    /// Sets enabled or visible of an item, adding it when missing.
    void setEnabled(const QString& objectName, bool enabled);
    void setVisible(const QString& objectName, bool visible);
};

/// Whether a menu item is enabled, also while it is hidden. Qt disables a hidden action until it is
/// shown again (QAction::isEnabled() is false while it is invisible), so an item hidden for a test
/// would read as disabled and come back disabled: its own state is kept beside it.
bool MenuItemEnabled(const QAction* action);
/// Enables or disables a menu item, remembering the state for MenuItemEnabled while it is hidden.
void SetMenuItemEnabled(QAction* action, bool enabled);
/// A menu none of whose commands can be chosen is disabled with them (its own state is kept, so
/// the next state applied enables it again once a command is enabled).
void DisableMenusWithoutCommands(const QList<QMenu*>& menus);

/// Marks a command whose feature this build does not have yet: it stays disabled whatever the
/// menu state says, while the state itself keeps what the file kind would give it.
void MarkNotBuilt(QAction* action);
/// False for a command marked not built and for a menu without any built command in it (an
/// enabled menu is never empty).
bool MenuItemBuilt(const QAction* action);

/// Every item InitMenus may change.
QStringList MenuStateItemNames();
/// The state the window's design gives those items before any deck was opened.
MenuState DesignMenuState();

/// The InitMenus table for a file kind (fkSource, fkStudy, fkTest); items the table leaves
/// "unchanged" keep their state in state.
void InitMenuState(MenuState& state, int fileKind, bool introFileExists, int autoPilot);

/// Reads the current state of the named items from the objects below roots (and the roots).
MenuState ReadMenuState(const QList<QObject*>& roots, const QStringList& names = MenuStateItemNames());
/// Applies state to every object below roots with an item's objectName: a QMenu through its menu
/// action, a QAction, or a widget (toolbar button). Without pop-up menus the question and answer
/// windows ("TFQuestion", "TFAnswer") get no context menu.
void ApplyMenuState(const QList<QObject*>& roots, const MenuState& state);

/// TFMain.InitMenus: sets IntroFile from DeckPath, then reads, works out and applies the state
/// for FileKind over the given windows (the main window, and the question and answer windows).
void InitMenus(const QList<QObject*>& roots);

} // namespace qm
