#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <array>

class QAction;
class QIcon;
class QMenu;
class QWidget;

namespace qm::kit {

class RichEdit;

/// The formatting commands of a set of rich editing boxes: one action each, run on the box that
/// has (or last had) the focus, for a toolbar and the boxes' context menu. Only what our rich
/// model stores is offered (a save keeps every format a command gives); overline, for one, is
/// not, because neither the model nor RTF can hold it.
class RichFormatActions : public QObject {
    Q_OBJECT
public:
    enum Command {
        Bold,
        Italic,
        Underline,
        StrikeOut,
        ShrinkFont,
        GrowFont,
        TextColor,
        BackColor,
        AlignLeft,
        AlignCenter,
        AlignRight,
        IndentMore,
        IndentLess,
        CommandCount
    };
    /// One step of "increase indent", in points.
    static constexpr double IndentStep = 24;
    /// Font sizes the size commands stay within, in points.
    static constexpr double MinPointSize = 1;
    static constexpr double MaxPointSize = 1638;

    /// dialogParent is the parent of the colour pickers.
    explicit RichFormatActions(QWidget* dialogParent);

    /// Follows the focus of box; while the commands are available a right click opens the menu.
    void addBox(RichEdit* box);
    QAction* action(Command command) const { return m_actions[static_cast<size_t>(command)]; }
    QList<QAction*> actions() const;

    /// Plain-text decks cannot keep formatting: there the commands are off and the boxes get the
    /// standard edit menu.
    void setAvailable(bool available);
    bool available() const { return m_available; }

    /// The box the commands work on: the focused one, or the one focused last.
    RichEdit* target() const { return m_target; }
    void setTarget(RichEdit* box);

    /// The context menu of box: the standard edit commands, then the formatting commands, then the
    /// commands added here. The caller owns it.
    QMenu* createContextMenu(RichEdit* box);
    /// A command of the program's own for the end of the context menu.
    void addMenuAction(QAction* action) { m_menuExtras.append(action); }

    /// The icon of a command: the desktop theme's, else Tango's, else one drawn here.
    static QIcon icon(Command command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(Command command);
    void toggleCharFormat(Command command);
    void changeFontSize(double delta);
    void chooseColor(bool background);
    void changeIndent(double delta);
    void updateChecks();

    QList<QAction*> m_menuExtras;

    QWidget* m_dialogParent;
    std::array<QAction*, CommandCount> m_actions{};
    QList<QPointer<RichEdit>> m_boxes;
    QPointer<RichEdit> m_target;
    QList<QMetaObject::Connection> m_targetConnections;
    bool m_available = true;
};

} // namespace qm::kit
