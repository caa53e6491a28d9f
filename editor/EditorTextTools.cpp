#include "editor/EditorTextTools.h"
#include "editor/InsertSymbol.h"

#include "editor/TFEditor.h"
#include "kit/widgets/RichEdit.h"
#include "kit/widgets/RichFormatActions.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace qm {

namespace {

/// The character-map icon: the desktop theme's, else Tango's PNG, else the style's.
QIcon insertSymbolIcon()
{
    const QString name = QStringLiteral("accessories-character-map");
    QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        return icon;
    icon = QIcon();
    for (const QString& root : QIcon::themeSearchPaths())
        for (const char* size : {"16x16", "22x22", "24x24", "32x32"}) {
            const QString file = root + QStringLiteral("/Tango/") + QLatin1String(size) + QStringLiteral("/apps/") +
                                 name + QStringLiteral(".png");
            if (QFileInfo::exists(file))
                icon.addFile(file);
        }
    if (!icon.availableSizes().isEmpty())
        return icon;
    return QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView);
}

} // namespace

EditorTextTools::EditorTextTools(TFEditor* editor)
    : QObject(editor)
    , m_editor(editor)
    , m_actions(new kit::RichFormatActions(editor))
{
    for (kit::RichEdit* box : editor->pairBoxes()) {
        m_actions->addBox(box);
        box->installEventFilter(this);
    }
    for (kit::RichEdit* box : {editor->QMemo, editor->AMemo, editor->QQDMemo, editor->AQDMemo}) {
        box->viewport()->installEventFilter(this);
        // Queued: the warning comes once the paste has finished and pending messages have run.
        connect(
            box, &kit::RichEdit::mimeInserted, editor,
            [editor, box](bool picture, bool text) { editor->QMemoPaste(box, picture, text); }, Qt::QueuedConnection);
    }
    // Ctrl+B, Ctrl+I and Ctrl+U anywhere in the editor.
    editor->addActions(m_actions->actions());
    buildToolBar();
}

void EditorTextTools::buildToolBar()
{
    QToolBar* bar = m_editor->ToolBar1;
    bar->setIconSize(QSize(16, 16));
    // Two rows of buttons, so that at the smallest window width none hides behind an extension.
    auto* grid = new QWidget(bar);
    grid->setObjectName(QStringLiteral("ToolBar1Buttons"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    constexpr int Columns = 7;
    int k = 0;
    auto place = [&](QToolButton* button) {
        button->setAutoRaise(true);
        button->setIconSize(bar->iconSize());
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button, k / Columns, k % Columns);
        ++k;
    };
    for (QAction* action : m_actions->actions()) {
        auto* button = new QToolButton(grid);
        button->setObjectName(QStringLiteral("TB") + action->objectName());
        button->setDefaultAction(action);
        place(button);
    }
    // The insert-symbol command, on the toolbar and at the end of the boxes' context menu; it
    // inserts into the box the formatting commands work on (the toolbar takes no focus).
    m_insertSymbolAction = new QAction(insertSymbolIcon(), QStringLiteral("Insert &Symbol..."), this);
    m_insertSymbolAction->setObjectName(QStringLiteral("rvActionInsertSymbol1"));
    m_insertSymbolAction->setToolTip(QStringLiteral("Insert Symbol"));
    connect(m_insertSymbolAction, &QAction::triggered, this, [this] {
        if (kit::RichEdit* box = m_actions->target())
            runInsertSymbol(m_editor, box);
    });
    m_actions->addMenuAction(m_insertSymbolAction);
    m_insertSymbol = new QToolButton(grid);
    m_insertSymbol->setObjectName(QStringLiteral("ToolButton13"));
    m_insertSymbol->setDefaultAction(m_insertSymbolAction);
    place(m_insertSymbol);
    bar->addWidget(grid);
}

void EditorTextTools::setRichDeck(bool rich)
{
    m_actions->setAvailable(rich);
    m_insertSymbolAction->setEnabled(rich);
}

bool EditorTextTools::eventFilter(QObject* watched, QEvent* event)
{
    TFEditor* e = m_editor;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == e->QMemo || watched == e->AMemo || watched == e->QQDMemo || watched == e->AQDMemo)
            e->AQDMemoEnter(watched);
        else if (std::find(e->EH.begin(), e->EH.end(), watched) != e->EH.end())
            e->EH1Enter(watched);
        else
            e->EMC1Enter(watched);
        break;
    case QEvent::FocusOut: {
        // A context menu or another window taking the focus is no leaving: the selection stays
        // for the command about to run on it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && watched != e->AQDMemo)
            e->QMemoExit(watched);
        break;
    }
    case QEvent::MouseButtonDblClick: {
        // After the box's own double-click handling (which selects a word).
        QObject* box = watched->parent();
        QMetaObject::invokeMethod(
            e, [e, box] { e->QMemoRVDblClick(box); }, Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qm
