/*
 * Drives the editor's table view of pairs and the Tab keys of the two QuickDeck boxes.
 * BBUpdateGridClick applies the font-size box and one-line check box to the table model, rebuilds
 * the model only when it is flagged stale or reload-pending or was never built, then scrolls to
 * the current pair. The font and one-line handlers apply those same settings at once, except while
 * a pair is loading. A mouse release on rows goes to the topmost selected pair through the go-to
 * box and, with Shift held, also opens the page of the clicked column. An event filter on the
 * QuickDeck boxes turns Tab and Shift+Tab into moving between question and answer and on to other
 * pairs.
 */
#include "editor/TFEditor.h"

#include "core/DeckDocument.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/WarningSlots.h"
#include "editor/PairTableModel.h"
#include "editor/PairTableView.h"
#include "kit/base/Ending.h"
#include "kit/widgets/RichEdit.h"
#include "kit/base/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

namespace qm {

using kit::WaitCursor;

namespace {

/// Lets pending paint and timer events run; user input waits.
void letMessagesRun()
{
    kit::Ending::letEventsRun(QEventLoop::ExcludeUserInputEvents);
}

QString tableViewLoadText()
{
    return QStringLiteral("For large and/or complex decks (ESPECIALLY with graphics pasted directly into the source "
                          "file) the refresh time when updating the table view can become very long. You may wish to "
                          "minimize this delay by following the Help file's guidance on the use of graphics in study "
                          "files - located in the Using Graphics topic. ");
}

/// The QuickDeck boxes' keys and focus, ahead of the boxes' own handling (a Tab would otherwise
/// be typed into the text).
class QuickDeckKeys : public QObject {
public:
    explicit QuickDeckKeys(TFEditor* editor)
        : QObject(editor)
        , m_editor(editor)
    {
    }

protected:
    // Every key press goes to QuickDeckKeyPress, which returns true only for a Tab it handled, so
    // all other keys still reach the box; returning false lets focus events through as well.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return m_editor->QuickDeckKeyPress(watched, static_cast<QKeyEvent*>(event));
        // Typing pair after pair keeps this page from one pair to the next.
        if (event->type() == QEvent::FocusIn && watched == m_editor->QQDMemo)
            m_editor->CBAutoResetPage->setChecked(false);
        return false;
    }

private:
    TFEditor* m_editor;
};

} // namespace

void TFEditor::setupTableView()
{
    connect(SETableFont, &QSpinBox::valueChanged, this, &TFEditor::SETableFontChange);
    connect(CBOneLineTable, &QCheckBox::toggled, this, &TFEditor::CBOneLineTableClick);
    connect(RichViewEdit1, &PairTableView::cellReleased, this, &TFEditor::RichViewEdit1RVMouseUp);
    // One filter, parented to the editor, serves both boxes and lives as long as the editor does.
    auto* keys = new QuickDeckKeys(this);
    QQDMemo->installEventFilter(keys);
    AQDMemo->installEventFilter(keys);
}

void TFEditor::BBUpdateGridClick()
{
    PairTableView* view = RichViewEdit1;
    PairTableModel* model = view->pairModel();
    // Kept here: the page change that asked for the view clears the deck loader's flag.
    if (TableViewReload)
        m_tableReloadPending = true;
    // While the window is being made there is no pair to show; its first show builds the view.
    if ((LoadingPair && !isVisible()) || !DeckTable) {
        view->hide();
        return;
    }
    const bool rebuild = TableViewStale || m_tableReloadPending || !model->isBuilt();
    // The slow-load warning appears only for a rebuild caused by a pending reload, never for
    // staleness or a first build alone.
    if (rebuild && m_tableReloadPending && TableViewLoadIsSlow(PairCount, QFileInfo(DeckPath).size()))
        ShowWarningSlot(wsTableViewLoad, tableViewLoadText(), QStringLiteral("Table View Load Times"));

    // Updates stay off until the model and layout are settled, so the view is not painted
    // half-changed.
    WaitCursor cursor;
    view->setUpdatesEnabled(false);
    // Font, one-line and rebuild changes are collected so applyLayout runs at most once per call.
    bool relayout = false;
    if (model->fontSize() != SETableFont->value()) {
        model->setFontSize(SETableFont->value());
        relayout = true;
    }
    if (model->oneLine() != CBOneLineTable->isChecked()) {
        model->setOneLine(CBOneLineTable->isChecked());
        relayout = true;
    }
    if (rebuild) {
        // Built once per deck load or pair save; other showings only reselect and scroll.
        TableViewStale = false;
        m_tableReloadPending = false;
        TableViewReload = false;
        model->setBaseFont(font());
        model->rebuild();
        relayout = true;
    }
    if (relayout)
        view->applyLayout();
    view->show();
    view->setUpdatesEnabled(true);
    view->showPair(CurrentPairNo);
}

void TFEditor::RichViewEdit1RVMouseUp(Qt::KeyboardModifiers modifiers)
{
    PairTableView* view = RichViewEdit1;
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // Rows are 0-based and the go-to box takes a 1-based pair number: with rows 4 and 7 selected,
    // "5" is entered.
    int top = rows.first().row();
    for (const QModelIndex& index : rows)
        top = std::min(top, index.row());
    // Taken before the go-to: showing the pair may rebuild the table.
    const int column = view->currentIndex().isValid() ? view->currentIndex().column() : ptcPair;
    EGoToPair->setText(QString::number(top + 1));
    BBGoToPairClick();
    // The pair is shown before the go-to box is emptied.
    letMessagesRun();
    EGoToPair->clear();
    if (!(modifiers & Qt::ShiftModifier))
        return;
    // Columns with no matching page leave page at -1, so the current page stays.
    int page = -1;
    switch (column) {
    case ptcFiles:
        page = pgFiles;
        break;
    case ptcNotes:
        page = pgHints;
        break;
    case ptcQuestion:
        page = pgQuestion;
        break;
    case ptcAnswer:
        page = pgAnswer;
        break;
    default:
        break;
    }
    if (page >= 0 && isVisible())
        Notebook->setCurrentIndex(page);
}

void TFEditor::SETableFontChange()
{
    // During a load the controls are being set from the pair; any difference is picked up by the
    // next BBUpdateGridClick, which compares the model with the controls.
    if (LoadingPair)
        return;
    PairTableView* view = RichViewEdit1;
    if (view->pairModel()->fontSize() == SETableFont->value())
        return;
    view->pairModel()->setFontSize(SETableFont->value());
    view->applyLayout();
    view->showPair(CurrentPairNo);
}

void TFEditor::CBOneLineTableClick()
{
    if (LoadingPair)
        return;
    // Kept as 0 or 1 and written to the settings at once.
    OneLineTable = CBOneLineTable->isChecked() ? 1 : 0;
    WriteSettingInt(QStringLiteral("OneLineTable"), OneLineTable);
    PairTableView* view = RichViewEdit1;
    view->pairModel()->setOneLine(OneLineTable == 1);
    view->applyLayout();
    view->showPair(CurrentPairNo);
}

bool TFEditor::QuickDeckKeyPress(QObject* box, QKeyEvent* event)
{
    if (box != QQDMemo && box != AQDMemo)
        return false;
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        return false;
    // Ctrl, Alt or Meta with Tab is left to the box and the window.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Shift+Tab usually arrives as Key_Backtab; a Tab carrying the Shift modifier counts the same.
    const bool shift = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    if (box == AQDMemo) {
        AQDMemoExit(shift);
    } else if (shift) {
        QQDMemoExit(true);
    } else {
        // Tab alone goes on to the answer, as the window's tab order does.
        AQDMemo->setFocus(Qt::TabFocusReason);
        QMemoExit(QQDMemo);
    }
    return true;
}

void TFEditor::AQDMemoExit(bool shift)
{
    // The answer's Shift+Tab goes back to the question of the same pair.
    if (shift) {
        QQDMemo->setFocus(Qt::BacktabFocusReason);
    } else if (BBUp->isEnabled()) {
        BBUpClick();
        QQDMemo->setFocus(Qt::TabFocusReason);
    } else {
        // With BBUp disabled, a new pair is added at the end and, if the window is shown, the
        // QuickDeck page is reopened with the focus on its question.
        BBAddAtEndClick();
        if (isVisible()) {
            Notebook->setCurrentIndex(pgQuickDeck);
            QQDMemo->setFocus(Qt::TabFocusReason);
        }
    }
    // Runs after the focus has moved, clearing any selection left in the answer box.
    QMemoExit(AQDMemo);
}

void TFEditor::QQDMemoExit(bool shift)
{
    // A plain Tab from the question is handled in QuickDeckKeyPress itself, so only Shift does
    // anything here.
    if (!shift)
        return;
    if (BBDown->isEnabled()) {
        BBDownClick();
        // The pair change is allowed to land before the focus moves to its answer.
        letMessagesRun();
        AQDMemo->setFocus(Qt::BacktabFocusReason);
    } else {
        // The first pair has no predecessor.
        QQDMemo->setFocus(Qt::BacktabFocusReason);
    }
    QMemoExit(QQDMemo);
}

} // namespace qm
