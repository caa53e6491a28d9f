/*
 * Works out which of the main, question and answer windows' menus, actions and toolbar widgets are
 * enabled and visible for the open file kind, then applies that by objectName. InitMenus drives it
 * in a fixed order: ReadMenuState takes the current state from the widgets, InitMenuState changes
 * it in a plain MenuState list, and ApplyMenuState writes it back, then disables menus left with
 * no usable command. The widgets carry three dynamic properties on their QActions: a kept enabled
 * state, a not-built marker and a no-commands marker. Through them the enabled state the table
 * wants survives hiding and forced disabling, and MenuItemEnabled reads that state back.
 */
#include "main/MenuState.h"

#include "core/Globals.h"
#include "kit/base/Paths.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace qm {

namespace {

// The File menu's deck commands: disabled in the design, enabled for source and study files.
const QStringList MainFileItems{QStringLiteral("FileStatistics"), QStringLiteral("PrintTables"),
                                QStringLiteral("PrintCards"), QStringLiteral("FileExitQA")};
// Enabled only for a source file; a study file disables them.
const QStringList PairEditItems{QStringLiteral("EditFileInQM"), QStringLiteral("EditCurrentPair"),
                                QStringLiteral("DeleteCurrentPair"), QStringLiteral("InsertNewPair"),
                                QStringLiteral("AddPairAtEnd"), QStringLiteral("CopyCurrentQAPair1")};
// Enabled as a group for a source file; a study file disables only the DeckFileItems subset, so
// the rest keep whatever state they came in with.
const QStringList LearnerItems{QStringLiteral("LrnShowGlossary"), QStringLiteral("LrnSpellCheckCurrentDeck"),
                               QStringLiteral("LrnConfigureSpellChecker"), QStringLiteral("LrnDeleteCurrentSourceFile"),
                               QStringLiteral("LrnBackupCurrentSourceFile")};
// The Learner items that act on the deck's own file: a compiled study file is a copy unpacked
// into the work folder, so spell checking, deleting or backing it up would act on that copy.
const QStringList DeckFileItems{QStringLiteral("LrnSpellCheckCurrentDeck"),
                                QStringLiteral("LrnDeleteCurrentSourceFile"),
                                QStringLiteral("LrnBackupCurrentSourceFile")};
// Enabled for a source file and hidden for a test; no file kind disables them.
const QStringList OpenNewButtons{QStringLiteral("SBFileOpen"), QStringLiteral("SBFileNew")};
const QStringList PairButtons{QStringLiteral("SBEditCurrentPair"), QStringLiteral("SBInsertPair"),
                              QStringLiteral("SBInsertAtEnd"), QStringLiteral("SBCopyCurrentPair")};
// Only ever hidden here (for a test); no file kind enables or shows them.
const QStringList OtherButtons{QStringLiteral("SBSubjectOutline"), QStringLiteral("SBTextToSpeech"),
                               QStringLiteral("SBRgstr")};
// The pair commands of the question and answer windows' menus (same names in both).
const QStringList StudyWindowPairItems{QStringLiteral("EditCurrentPair1"), QStringLiteral("CopyCurrentPair1"),
                                      QStringLiteral("DeleteCurrentPair1"), QStringLiteral("InsertPair1"),
                                      QStringLiteral("InsertNewQAPairAtEndOfDeck1")};

// Through MenuState::setEnabled, so a name not yet in state is appended with visible true.
void setAllEnabled(MenuState& state, const QStringList& names, bool enabled)
{
    for (const QString& name : names)
        state.setEnabled(name, enabled);
}

// Through MenuState::setVisible, so a name not yet in state is appended with enabled true.
void setAllVisible(MenuState& state, const QStringList& names, bool visible)
{
    for (const QString& name : names)
        state.setVisible(name, visible);
}

// Collects the root itself when it carries the name, then every descendant with that name, since
// findChildren searches recursively by default. Null roots are skipped. An object reachable from
// two roots is listed once, at its first place.
QList<QObject*> objectsNamed(const QList<QObject*>& roots, const QString& name)
{
    QList<QObject*> found;
    for (QObject* root : roots) {
        if (!root)
            continue;
        if (root->objectName() == name)
            found.append(root);
        const QList<QObject*> children = root->findChildren<QObject*>(name);
        for (QObject* child : children) {
            if (!found.contains(child))
                found.append(child);
        }
    }
    return found;
}

// The enabled state the menu table asked for, kept on the action while Qt's own flag is forced
// off.
const char* const EnabledProperty = "qmMenuItemEnabled";
const char* const NotBuiltProperty = "qmNotBuilt";
// A menu disabled only because none of its commands can be chosen; its own state is kept beside it.
const char* const NoCommandsProperty = "qmNoCommands";

} // namespace

// A menu's action counts as built only when at least one non-separator item of its submenu is
// built, checked recursively. A menu that is empty or holds only separators gives false, because
// std::any_of over no matches is false.
bool MenuItemBuilt(const QAction* action)
{
    if (action->property(NotBuiltProperty).toBool())
        return false;
    if (const QMenu* menu = action->menu()) {
        const QList<QAction*> items = menu->actions();
        return std::any_of(items.begin(), items.end(), [](const QAction* item) {
            return !item->isSeparator() && MenuItemBuilt(item);
        });
    }
    return true;
}

void MarkNotBuilt(QAction* action)
{
    // The state is saved before the action is disabled, or the kept value would read false. While
    // the action is hidden, isEnabled cannot be trusted, so MenuItemEnabled's reading is kept
    // instead.
    action->setProperty(EnabledProperty, action->isVisible() ? action->isEnabled() : MenuItemEnabled(action));
    action->setProperty(NotBuiltProperty, true);
    action->setEnabled(false);
}

bool MenuItemEnabled(const QAction* action)
{
    // Checked first: DisableMenusWithoutCommands turns off a menu that is still visible and built,
    // and its real state is the kept one.
    if (action->property(NoCommandsProperty).toBool())
        return action->property(EnabledProperty).toBool();
    // A command not built yet keeps the state its file kind gives it beside it, so that the menu
    // state reads as the table says while the command itself stays disabled.
    const QVariant kept = action->property(EnabledProperty);
    // A visible command gives its live flag when it is built or nothing was kept. A visible
    // command that is not built but has a kept value falls through, so its forced-off flag is not
    // reported.
    if (action->isVisible() && (MenuItemBuilt(action) || !kept.isValid()))
        return action->isEnabled();
    // Hidden: Qt reports it disabled whatever it was. An item hidden by the window's design (the
    // test's own command) is enabled once it is shown.
    return kept.isValid() ? kept.toBool() : true;
}

// Clears the no-commands marker, so a menu that was disabled only for lacking commands is judged
// afresh. For example, enabling a command that is not built keeps true beside it while Qt's flag
// stays false.
void SetMenuItemEnabled(QAction* action, bool enabled)
{
    action->setProperty(NoCommandsProperty, QVariant());
    action->setProperty(EnabledProperty, enabled);
    action->setEnabled(enabled && MenuItemBuilt(action));
}

// Linear search that returns the first match. setEnabled and setVisible never add a second item
// with the same name.
MenuItemState* MenuState::find(const QString& objectName)
{
    for (MenuItemState& item : items) {
        if (item.objectName == objectName)
            return &item;
    }
    return nullptr;
}

const MenuItemState* MenuState::find(const QString& objectName) const
{
    for (const MenuItemState& item : items) {
        if (item.objectName == objectName)
            return &item;
    }
    return nullptr;
}

void MenuState::setEnabled(const QString& objectName, bool enabled)
{
    if (MenuItemState* item = find(objectName)) {
        item->enabled = enabled;
        return;
    }
    // A new item gets visible true; setVisible below likewise gives a new item enabled true.
    items.append({objectName, enabled, true});
}

void MenuState::setVisible(const QString& objectName, bool visible)
{
    if (MenuItemState* item = find(objectName)) {
        item->visible = visible;
        return;
    }
    items.append({objectName, true, visible});
}

// The names ReadMenuState reads by default: menus (File1, Edit1 and so on), their commands,
// toolbar buttons and the study windows' pair commands.
QStringList MenuStateItemNames()
{
    QStringList names{QStringLiteral("File1"), QStringLiteral("FileSaveAs"), QStringLiteral("SBFileSave")};
    names << MainFileItems;
    names << QStringLiteral("Options1") << QStringLiteral("Edit1") << PairEditItems << QStringLiteral("Search1");
    names << QStringLiteral("Learner1") << LearnerItems << OpenNewButtons << PairButtons
          << QStringLiteral("SBReplayIntro") << OtherButtons;
    names << QStringLiteral("Demo1") << QStringLiteral("Help1") << QStringLiteral("SaveTestExit1");
    names << StudyWindowPairItems;
    return names;
}

// Every item starts enabled and visible, then the design's exceptions are applied over that.
MenuState DesignMenuState()
{
    MenuState state;
    for (const QString& name : MenuStateItemNames())
        state.items.append({name, true, true});
    // Disabled in the design: Save As, the deck items of the File menu, the Edit, Search and
    // Options menus, the Learner menu's deck items and the pair and file toolbar buttons.
    setAllEnabled(state, {QStringLiteral("FileSaveAs"), QStringLiteral("SBFileSave"), QStringLiteral("Options1"),
                          QStringLiteral("Edit1"), QStringLiteral("Search1"), QStringLiteral("SBReplayIntro")},
                  false);
    setAllEnabled(state, MainFileItems, false);
    setAllEnabled(state, LearnerItems, false);
    setAllEnabled(state, PairButtons, false);
    // Hidden by the design and by TFMain.FormShow.
    setAllVisible(state, {QStringLiteral("SaveTestExit1"), QStringLiteral("SBTextToSpeech"), QStringLiteral("SBRgstr")},
                  false);
    return state;
}

// Only the names set in each case change. Every other item, for example Search1 for a study file,
// keeps the state it came in with. An unknown file kind leaves state as it is.
void InitMenuState(MenuState& state, int fileKind, bool introFileExists, int autoPilot)
{
    switch (fileKind) {
    case fkSource:
        setAllEnabled(state, {QStringLiteral("FileSaveAs"), QStringLiteral("SBFileSave")}, true);
        setAllEnabled(state, MainFileItems, true);
        setAllEnabled(state, {QStringLiteral("Options1"), QStringLiteral("Edit1"), QStringLiteral("Search1")}, true);
        setAllEnabled(state, PairEditItems, true);
        setAllEnabled(state, LearnerItems, true);
        setAllEnabled(state, OpenNewButtons, true);
        setAllEnabled(state, PairButtons, true);
        // For example, an existing intro file with autoPilot 1 leaves the replay button disabled.
        state.setEnabled(QStringLiteral("SBReplayIntro"), introFileExists && autoPilot == 0);
        break;
    case fkStudy:
        setAllEnabled(state, MainFileItems, true);
        setAllEnabled(state, {QStringLiteral("Options1"), QStringLiteral("Edit1")}, true);
        setAllEnabled(state, PairEditItems, false);
        setAllEnabled(state, DeckFileItems, false);
        // Unlike a source file, a study file ignores autoPilot here.
        state.setEnabled(QStringLiteral("SBReplayIntro"), introFileExists);
        setAllEnabled(state, StudyWindowPairItems, false);
        break;
    case fkTest:
        setAllVisible(state, {QStringLiteral("SBFileSave"), QStringLiteral("File1"), QStringLiteral("Options1"),
                              QStringLiteral("Edit1"), QStringLiteral("Search1"), QStringLiteral("Learner1")},
                      false);
        // Edit1 is also set disabled; the other menus hidden above keep the enabled flag they came
        // in with.
        state.setEnabled(QStringLiteral("Edit1"), false);
        setAllVisible(state, OpenNewButtons, false);
        setAllVisible(state, PairButtons, false);
        state.setVisible(QStringLiteral("SBReplayIntro"), false);
        setAllVisible(state, OtherButtons, false);
        setAllVisible(state, {QStringLiteral("Demo1"), QStringLiteral("Help1")}, false);
        state.setVisible(QStringLiteral("SaveTestExit1"), true);
        // The only place popupMenus becomes false; no case sets it back to true.
        state.popupMenus = false;
        break;
    default:
        break;
    }
}

// A name with no object under roots is skipped, so it is missing from the result. A later
// setEnabled then appends it with visible true. When several objects share a name, the first one
// found decides the item.
MenuState ReadMenuState(const QList<QObject*>& roots, const QStringList& names)
{
    MenuState state;
    for (const QString& name : names) {
        const QList<QObject*> objects = objectsNamed(roots, name);
        if (objects.isEmpty())
            continue;
        QObject* object = objects.first();
        MenuItemState item{name, true, true};
        if (auto* menu = qobject_cast<QMenu*>(object)) {
            item.enabled = MenuItemEnabled(menu->menuAction());
            item.visible = menu->menuAction()->isVisible();
        } else if (auto* action = qobject_cast<QAction*>(object)) {
            item.enabled = MenuItemEnabled(action);
            item.visible = action->isVisible();
        } else if (auto* widget = qobject_cast<QWidget*>(object)) {
            item.enabled = widget->isEnabled();
            // isHidden is used rather than isVisible, so a button in a window not yet shown reads
            // as visible unless it was hidden explicitly.
            item.visible = !widget->isHidden();
        }
        state.items.append(item);
    }
    // The last question or answer window among roots decides popupMenus.
    for (QObject* root : roots) {
        auto* widget = qobject_cast<QWidget*>(root);
        if (widget && (widget->objectName() == QLatin1String("TFQuestion") ||
                       widget->objectName() == QLatin1String("TFAnswer")))
            state.popupMenus = widget->contextMenuPolicy() != Qt::NoContextMenu;
    }
    return state;
}

// A menu counts as commandless when none of its non-separator items is both visible and enabled;
// an empty menu counts too. A submenu's action is judged only by its own flags, with no recursion
// into it.
void DisableMenusWithoutCommands(const QList<QMenu*>& menus)
{
    for (QMenu* menu : menus) {
        const QList<QAction*> items = menu->actions();
        if (std::none_of(items.begin(), items.end(), [](const QAction* a) {
                return !a->isSeparator() && a->isVisible() && a->isEnabled();
            })) {
            // The menu's own state stays what the file kind gives it, so that the next state applied
            // enables it again once one of its commands is enabled.
            QAction* item = menu->menuAction();
            // The kept state is stored only on the first pass. Running this again on a menu
            // already disabled here would otherwise overwrite the kept state with the forced
            // false.
            if (!item->property(NoCommandsProperty).toBool()) {
                item->setProperty(EnabledProperty, MenuItemEnabled(item));
                item->setProperty(NoCommandsProperty, true);
            }
            item->setEnabled(false);
        }
    }
}

// Unlike ReadMenuState, this changes every object that carries an item's name. For menus and
// actions, the enabled state goes through SetMenuItemEnabled before the visibility is set.
void ApplyMenuState(const QList<QObject*>& roots, const MenuState& state)
{
    QList<QMenu*> menus;
    for (const MenuItemState& item : state.items) {
        for (QObject* object : objectsNamed(roots, item.objectName)) {
            if (auto* menu = qobject_cast<QMenu*>(object)) {
                SetMenuItemEnabled(menu->menuAction(), item.enabled);
                menu->menuAction()->setVisible(item.visible);
                // The Demos menu opens whatever file is open, as it does before any: its greyed
                // items show which example files are missing.
                if (item.objectName != QLatin1String("Demo1"))
                    menus.append(menu);
            } else if (auto* action = qobject_cast<QAction*>(object)) {
                SetMenuItemEnabled(action, item.enabled);
                action->setVisible(item.visible);
            } else if (auto* widget = qobject_cast<QWidget*>(object)) {
                // A widget has no kept state: its Qt flags are set directly.
                widget->setEnabled(item.enabled);
                widget->setVisible(item.visible);
            }
        }
    }
    // Only turns pop-up menus off; a true popupMenus never restores a context menu policy that was
    // removed earlier.
    for (QObject* root : roots) {
        auto* widget = qobject_cast<QWidget*>(root);
        if (widget && (widget->objectName() == QLatin1String("TFQuestion") ||
                       widget->objectName() == QLatin1String("TFAnswer")) &&
            !state.popupMenus)
            widget->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // Runs after all items are applied, because a menu's commands get their states in the same
    // loop, possibly after the menu itself.
    DisableMenusWithoutCommands(menus);
}

void InitMenus(const QList<QObject*>& roots)
{
    // Replaces the deck name's last three characters with "int". For example, "decks/x.qzs" (11
    // characters) keeps left(8) "decks/x." and becomes "decks/x.int". An empty DeckPath is clamped
    // to 0 and gives just "int".
    IntroFile = DeckPath.left(std::max<qsizetype>(0, DeckPath.size() - 3)) + QStringLiteral("int");
    MenuState state = ReadMenuState(roots);
    // A non-empty result from kit::Paths::findExisting counts as the intro file existing.
    InitMenuState(state, FileKind, !kit::Paths::findExisting(IntroFile).isEmpty(), AutoPilot);
    ApplyMenuState(roots, state);
}

} // namespace qm
