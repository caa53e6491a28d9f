// TFMain: the Edit and Search menus' pair commands, the hidden shortcut items, browse mode on and
// off, and the glossary switch of the Learner menu.

#include "main/TFMain.h"

#include "core/Globals.h"
#include "editor/TFEditor.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/RichEdit.h"
#include "main/MenuState.h"
#include "study/Selection.h"
#include "study/StudyHooks.h"
#include "study/StudyTimerGuard.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace qm {

namespace {

const QString GlossaryOnCaption = QStringLiteral("Hide &Glossary Buttons in Editor && F.I.B. Panel");
const QString GlossaryOffCaption = QStringLiteral("Show &Glossary Buttons in Editor && F.I.B. Panel");

/// The menu whose state a hidden item's key follows (it has no menu entry of its own).
const char* const KeyMenuProperty = "qmKeyMenu";

bool menuOpenToKeys(const QMenu* menu)
{
    const QAction* item = menu->menuAction();
    return item->isEnabled() && item->isVisible();
}

/// Whether an action's key may run it: every menu that holds it (and the menus above that one)
/// is enabled and shown, and so is the menu a hidden item belongs to.
bool keyReachesAction(const QAction* action, int depth = 0)
{
    if (depth > 8)
        return true;
    if (const auto* owner = qobject_cast<const QMenu*>(action->property(KeyMenuProperty).value<QObject*>()))
        if (!menuOpenToKeys(owner) || !keyReachesAction(owner->menuAction(), depth + 1))
            return false;
    for (QObject* object : action->associatedObjects()) {
        if (const auto* menu = qobject_cast<const QMenu*>(object))
            if (!menuOpenToKeys(menu) || !keyReachesAction(menu->menuAction(), depth + 1))
                return false;
    }
    return true;
}

/// A key of the main window's menus runs its command only while the menu holding it is enabled:
/// Qt would run the item of a disabled menu (the pair editor disables whole menus while it is up,
/// and a test hides them), so the key event is dropped there.
/// In a study window, which shares those keys, a text box claims the keys of its own editing
/// commands before any shortcut sees them (Ctrl+A selects all in a fill-in box): a key of a
/// command that can run goes to the command there, as the menu beside it says.
class MenuKeyGate : public QObject {
public:
    explicit MenuKeyGate(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride)
            return keepFromTextBox(watched, static_cast<QKeyEvent*>(event));
        if (event->type() != QEvent::Shortcut)
            return false;
        auto* action = qobject_cast<QAction*>(watched);
        if (!action || !ownedByWindow(action))
            return false;
        return !keyReachesAction(action);
    }

private:
    /// True (the override left unclaimed, so the shortcut runs) when the key belongs to one of
    /// this window's commands that a study window shares and that can run now.
    bool keepFromTextBox(QObject* watched, QKeyEvent* event) const
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() == m_window)
            return false;
        const QKeySequence keys(event->keyCombination());
        const QList<QAction*> shared = widget->window()->actions();
        const bool command = std::any_of(shared.cbegin(), shared.cend(), [&](const QAction* action) {
            return action->isEnabled() && action->shortcuts().contains(keys) && ownedByWindow(action) &&
                   keyReachesAction(action);
        });
        if (command)
            event->ignore();
        return command;
    }

    bool ownedByWindow(const QObject* object) const
    {
        for (const QObject* o = object; o; o = o->parent()) {
            if (o == m_window)
                return true;
            // A window of its own below the main window (the pair editor) keeps its own keys.
            if (o != object && o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow() &&
                !qobject_cast<const QMenu*>(o))
                return false;
        }
        return false;
    }

    QWidget* m_window;
};

/// Hides the study window that is up without the study cycle: nothing is recorded, no answer
/// window opens and no next pair is chosen (their hide handlers see no open deck).
void hideStudyWindowsQuietly()
{
    const bool open = DeckOpen;
    DeckOpen = false;
    if (FQuestion && FQuestion->isVisible())
        FQuestion->hide();
    if (FAnswer && FAnswer->isVisible())
        FAnswer->hide();
    DeckOpen = open;
}

} // namespace

void TFMain::showEditor()
{
    FEditor->show();
    FEditor->raise();
    FEditor->activateWindow();
}

int modeAfterBrowse(int stored)
{
    return (stored >= qaEqual && stored <= qaLeitner) || stored == qaFastTimed ? stored : qaEqual;
}

void TFMain::setupPairCommands()
{
    auto item = [this](QMenu* menu, QAction* before, const char* name, const QString& text, const QKeySequence& keys) {
        auto* action = new QAction(text, menu);
        action->setObjectName(QLatin1String(name));
        if (!keys.isEmpty())
            action->setShortcut(keys);
        menu->insertAction(before, action);
        return action;
    };
    // The pair commands open the editor; the clipboard commands follow them.
    EditFileInQM = item(Edit1, EditCopyQ, "EditFileInQM", QStringLiteral("&Open Current Q&&A File in Editor..."),
                        QKeySequence(Qt::CTRL | Qt::Key_E));
    EditCurrentPair = item(Edit1, EditCopyQ, "EditCurrentPair", QStringLiteral("&Edit Current Q&&A Pair..."),
                           QKeySequence(Qt::CTRL | Qt::Key_A));
    InsertNewPair = item(Edit1, EditCopyQ, "InsertNewPair", QStringLiteral("&Insert New Q&&A Pair..."),
                         QKeySequence(Qt::CTRL | Qt::Key_I));
    AddPairAtEnd = item(Edit1, EditCopyQ, "AddPairAtEnd", QStringLiteral("Add New Q&&A &Pair at End of Deck..."),
                        QKeySequence(Qt::CTRL | Qt::Key_L));
    CopyCurrentQAPair1 = item(Edit1, EditCopyQ, "CopyCurrentQAPair1", QStringLiteral("&Copy Current Q&&A Pair..."),
                              QKeySequence(Qt::CTRL | Qt::Key_D));
    DeleteCurrentPair =
        item(Edit1, EditCopyQ, "DeleteCurrentPair", QStringLiteral("&Delete Current Q&&A Pair"), QKeySequence());
    Edit1->insertSeparator(EditCopyQ)->setObjectName(QStringLiteral("N1"));

    GoToPair = item(Search1, SerOpenEditorSearch, "GoToPair", QStringLiteral("&GoTo Pair..."),
                    QKeySequence(Qt::CTRL | Qt::Key_G));
    SerFindPair = item(Search1, SerOpenEditorSearch, "SerFindPair", QStringLiteral("&Find Pair Containing..."),
                       QKeySequence(Qt::CTRL | Qt::Key_F));
    SerFindNextPair = item(Search1, SerOpenEditorSearch, "SerFindNextPair",
                           QStringLiteral("Find &Next Pair Containing..."), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    Search1->insertSeparator(SerOpenEditorSearch)->setObjectName(QStringLiteral("N2"));

    connect(EditFileInQM, &QAction::triggered, this, &TFMain::EditFileInQMClick);
    connect(EditCurrentPair, &QAction::triggered, this, &TFMain::EditCurrentPairClick);
    connect(InsertNewPair, &QAction::triggered, this, &TFMain::InsertNewPairClick);
    connect(AddPairAtEnd, &QAction::triggered, this, &TFMain::AddPairAtEndClick);
    connect(CopyCurrentQAPair1, &QAction::triggered, this, &TFMain::CopyCurrentQAPair1Click);
    connect(DeleteCurrentPair, &QAction::triggered, this, &TFMain::DeleteCurrentPairClick);
    for (QAction* go : {GoToPair, SerFindPair, SerFindNextPair})
        connect(go, &QAction::triggered, this, [this, go] { GoToPairClick(go); });

    // Items without a menu entry: only their keys, which follow the Edit menu's state. They are
    // the window's own actions (a hidden menu item would lose its key).
    auto hidden = [this](const char* name, const QString& text, const QKeySequence& keys, bool enabled) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        action->setEnabled(enabled);
        action->setProperty(KeyMenuProperty, QVariant::fromValue<QObject*>(Edit1));
        addAction(action);
        return action;
    };
    EditToggleBrowse = hidden("EditToggleBrowse", QStringLiteral("&Toggle Browse Mode"),
                              QKeySequence(Qt::CTRL | Qt::Key_B), true);
    ShowMyAnswer1 = hidden("ShowMyAnswer1", QStringLiteral("&Show My Answer"), QKeySequence(Qt::CTRL | Qt::Key_S), true);
    ClickHorCButton = hidden("ClickHorCButton", QStringLiteral("Click &Hint or Comment Button"),
                             QKeySequence(Qt::CTRL | Qt::Key_H), true);
    // The editor enables these three while it is shown.
    ENextPair = hidden("ENextPair", QStringLiteral("Move to Next Pair in Editor"), QKeySequence(Qt::CTRL | Qt::Key_N),
                       false);
    EPreviousPair = hidden("EPreviousPair", QStringLiteral("Move to Previous Pair in Editor"),
                           QKeySequence(Qt::CTRL | Qt::Key_P), false);
    MoveToMemo = hidden("MoveToMemo", QStringLiteral("&Move to Memo"), QKeySequence(Qt::CTRL | Qt::Key_M), false);
    ResetCurrentStats1 = hidden("ResetCurrentStats1", QStringLiteral("&Reset Current Stats... "),
                                QKeySequence(Qt::CTRL | Qt::Key_R), true);
    connect(EditToggleBrowse, &QAction::triggered, this, &TFMain::EditToggleBrowseClick);
    connect(ShowMyAnswer1, &QAction::triggered, this, &TFMain::ShowMyAnswer1Click);
    connect(ClickHorCButton, &QAction::triggered, this, &TFMain::ClickHorCButtonClick);
    connect(ENextPair, &QAction::triggered, this, &TFMain::ENextPairClick);
    connect(EPreviousPair, &QAction::triggered, this, &TFMain::EPreviousPairClick);
    connect(MoveToMemo, &QAction::triggered, this, &TFMain::MoveToMemoClick);
    connect(ResetCurrentStats1, &QAction::triggered, this, &TFMain::ResetCurrentStats1Click);

    // The glossary switch; the hidden Tutor menu's item of the same command keeps the same caption
    // (the editor reads it when it loads a pair).
    LrnShowGlossary->setText(GlossaryOnCaption);
    TutrShowGlossary = Tutor1->addAction(GlossaryOnCaption);
    TutrShowGlossary->setObjectName(QStringLiteral("TutrShowGlossary"));
    connect(LrnShowGlossary, &QAction::triggered, this, &TFMain::TutrShowGlossaryClick);

    qApp->installEventFilter(new MenuKeyGate(this));
}

void TFMain::ShareShortcutsWith(QWidget* window)
{
    if (!window || window == this)
        return;
    QList<QAction*> actions = this->actions();
    QList<QMenu*> menus;
    for (QAction* top : menuBar()->actions())
        if (top->menu())
            menus.append(top->menu());
    while (!menus.isEmpty()) {
        QMenu* menu = menus.takeFirst();
        for (QAction* action : menu->actions()) {
            actions.append(action);
            if (action->menu())
                menus.append(action->menu());
        }
    }
    // A window shortcut of an action works in every window the action is added to; the keys then
    // reach this window's commands from the question and answer windows, and never from the pair
    // editor, whose own buttons carry some of the same keys.
    for (QAction* action : std::as_const(actions)) {
        if (action->shortcuts().isEmpty() || action->shortcutContext() != Qt::WindowShortcut)
            continue;
        if (!action->associatedObjects().contains(window))
            window->addAction(action);
    }
}

void TFMain::InstallPairCommandHooks()
{
    StudyHooks.CopyCurrentPair = [this] { CopyCurrentQAPair1Click(); };
    StudyHooks.DeleteCurrentPair = [this] { DeleteCurrentPairClick(); };
    StudyHooks.InsertPair = [this] { InsertNewPairClick(); };
    StudyHooks.InsertPairAtEnd = [this] { AddPairAtEndClick(); };
    StudyHooks.ToggleBrowse = [this] { EditToggleBrowseClick(); };
    // Every pair the question window shows, by study, go to or browse, is named in the status line.
    StudyHooks.QuestionShown = [this] {
        if (DeckOpen)
            showPairStatus();
    };
}

// ---------------------------------------------------------------- the editor commands

bool TFMain::EditorPrologue()
{
    // The commands edit the open source deck; a compiled study file or a test has none here.
    if (!DeckOpen || FileKind != fkSource)
        return false;
    if (ReadOnlyDeck == 1) {
        kit::Dialogs::message(QStringLiteral("Write-Protected Disk Warning"),
                              DeckPath +
                                  QStringLiteral(" is located on a write-protected or read-only disk (perhaps a "
                                                 "CDROM).") +
                                  QStringLiteral(" It cannot be edited"),
                              kit::MsgIcon::Information, kit::MsgButtons::Ok, this);
        return false;
    }
    if (!FEditor)
        SetupEditor();
    SavedPairNo = CurrentPairNo;
    return true;
}

void TFMain::InsertNewPairClick()
{
    if (!EditorPrologue())
        return;
    const bool wasShowing = FEditor->isVisible();
    showEditor();
    // The pair just loaded has no edits; one the user is editing keeps them (the insert saves it).
    if (!wasShowing)
        PairEdited = false;
    FEditor->BBAddPair->click();
}

void TFMain::AddPairAtEndClick()
{
    if (!EditorPrologue())
        return;
    showEditor();
    FEditor->BBAddAtEnd->click();
}

void TFMain::CopyCurrentQAPair1Click()
{
    if (!EditorPrologue())
        return;
    AddingPair = false;
    showEditor();
    FEditor->BBCopyPairTo->click();
}

void TFMain::DeleteCurrentPairClick()
{
    if (!DeckOpen || FileKind != fkSource || EditorIsVisible())
        return;
    if (ReadOnlyDeck == 1) {
        EditorPrologue();  // the write-protected message
        return;
    }
    if (ConfirmDelete == 1) {
        StudyTimerGuard guard;
        if (kit::Dialogs::message(QStringLiteral("Warning"),
                                  QStringLiteral("Are you sure you want to delete the current pair?"),
                                  kit::MsgIcon::Warning, kit::MsgButtons::YesNo, this) != kit::MsgResult::Yes)
            return;
    }
    if (!EditorPrologue())
        return;
    const int pairNo = CurrentPairNo;
    const int pairsBefore = PairCount;
    // The pair that takes the deleted one's place; the one before it when the last one goes.
    SavedPairNo = CurrentPairNo >= PairCount ? CurrentPairNo - 1 : CurrentPairNo;
    StartFromBeginning = 1;
    FEditor->BBDeletePairClick();
    StartFromBeginning = 0;
    // A deck that could not be opened again has nothing to show (the step said why).
    if (!DeckOpen)
        return;
    hideStudyWindowsQuietly();
    // A refused delete (fewer than three pairs would remain) or a failed one keeps the pair.
    const bool deleted = PairCount == pairsBefore - 1;
    CurrentPairNo = deleted ? std::clamp(SavedPairNo, 1, std::max(1, PairCount)) : std::clamp(pairNo, 1, std::max(1, PairCount));
    SavedPairNo = CurrentPairNo;
    showQuestionWindow();
}

// ---------------------------------------------------------------- go to, find, browse

void TFMain::GoToPairClick(QObject* sender)
{
    if (!DeckOpen || FileKind == fkTest || !FQuestion)
        return;
    if (EditorIsVisible()) {
        // The editor moves between pairs itself (it saves the pair it shows first).
        FEditor->raise();
        FEditor->activateWindow();
        FEditor->EGoToPair->setFocus();
        return;
    }
    if (FAnswer && FAnswer->isVisible()) {
        if (FAnswer->DE && FAnswer->DE->isVisibleTo(FAnswer)) {
            // A standard pair the user has not graded yet: no grade is recorded for it.
            hideStudyWindowsQuietly();
            showQuestionWindow();
        } else {
            FAnswer->hide();  // records the grade and goes on to the next question
        }
        if (!DeckOpen)
            return;
    }
    const TFQuestion::TJumpKind kind = sender == SerFindPair       ? TFQuestion::TJumpKind::Find
                                       : sender == SerFindNextPair ? TFQuestion::TJumpKind::FindNext
                                                                   : TFQuestion::TJumpKind::GoTo;
    FQuestion->GoToPair1Click(kind);
}

void TFMain::EditToggleBrowseClick()
{
    if (!DeckOpen || FileKind == fkTest || PreviewFromEditor || EditorIsVisible() || PairCount < 1)
        return;
    if (QAMode == qaBrowse) {
        hideStudyWindowsQuietly();
        // The mode comes from the companion file: a mode that is no study mode is mode 1.
        QAMode = modeAfterBrowse(ModeBeforeBrowse);
        returnFromBrowse();
    } else {
        PairBeforeBrowse = CurrentPairNo;
        ModeBeforeBrowse = QAMode;
        QAMode = qaBrowse;
        CurrentPairNo = BrowsePairNo < 1 || BrowsePairNo > PairCount ? 1 : BrowsePairNo;
        hideStudyWindowsQuietly();
    }
    // Fast timed mode ticks ten times faster; the question window takes the interval when shown.
    if (FQuestion && FQuestion->Timer2)
        FQuestion->Timer2->setInterval(QuestionTimerInterval());
    // The selection may have closed the deck (a finished pass not run again).
    if (DeckOpen && CurrentPairNo >= 1)
        showQuestionWindow();
}

void TFMain::returnFromBrowse()
{
    BrowsePairNo = CurrentPairNo;
    // The pair comes from the companion file: a pair beyond the deck (pairs deleted meanwhile) is
    // its last one.
    CurrentPairNo = std::clamp(PairBeforeBrowse, 1, std::max(PairCount, 1));
    if (CurrentPairNo == 1)
        SelectNextPair();
    else
        BuildCandidateLists();
}

void TFMain::studyModeChanged(int fromMode)
{
    // Between the scored modes the windows stay (a graded answer stays up to be recorded); the
    // pair is shown again with the new mode's panel and counts.
    if (RunKindOf(fromMode) == RunKindOf(QAMode)) {
        if (QAMode >= qaEqual && QAMode <= qaLeitner)
            BuildCandidateLists();
        refreshStudyWindow(true);
        return;
    }
    // Another kind of run starts at once with its own windows and timers: an answer on the screen
    // is left ungraded, as the browse toggle leaves it.
    hideStudyWindowsQuietly();
    if (fromMode == qaBrowse)
        returnFromBrowse();
    else if (QAMode >= qaEqual && QAMode <= qaLeitner)
        SelectNextPair(); // a scored run starts with the pair its selection chooses
    if (FQuestion && FQuestion->Timer2)
        FQuestion->Timer2->setInterval(QuestionTimerInterval());
    // The selection may have closed the deck (a finished pass not run again).
    if (DeckOpen && CurrentPairNo >= 1 && FQuestion) {
        showQuestionWindow();
        FQuestion->raise();
        FQuestion->activateWindow();
    }
}

// ---------------------------------------------------------------- the hidden shortcut items

void TFMain::ShowMyAnswer1Click()
{
    if (FAnswer && FAnswer->isVisible() && FAnswer->SBShowMyAnswer->isEnabled())
        FAnswer->SBShowMyAnswer->click();
}

void TFMain::ClickHorCButtonClick()
{
    if (!DeckOpen)
        return;
    if (QuestionIsUp) {
        if (FQuestion && FQuestion->isVisible())
            FQuestion->SBHint->click();
    } else if (FAnswer && FAnswer->isVisible()) {
        FAnswer->SBComment->click();
    }
}

void TFMain::ENextPairClick()
{
    if (EditorIsVisible())
        FEditor->BBUp->click();
}

void TFMain::EPreviousPairClick()
{
    if (EditorIsVisible())
        FEditor->BBDown->click();
}

void TFMain::MoveToMemoClick()
{
    if (!EditorIsVisible())
        return;
    const int page = FEditor->Notebook->currentIndex();
    kit::RichEdit* memo = page == TFEditor::pgQuestion ? FEditor->QMemo
                          : page == TFEditor::pgAnswer ? FEditor->AMemo
                                                       : nullptr;
    if (!memo)
        return;
    FEditor->activateWindow();
    memo->setFocus(Qt::ShortcutFocusReason);
}

void TFMain::ResetCurrentStats1Click()
{
    if (FQuestion)
        FQuestion->ResetStatusBarStatistics1Click();
    if (FAnswer)
        FAnswer->ResetStatusBarStatistics1Click();
}

// ---------------------------------------------------------------- the Learner menu

void TFMain::TutrShowGlossaryClick()
{
    // The setting decides, and both captions follow it: a test archive may have switched the
    // buttons off behind the caption's back.
    ShowGlossary = ShowGlossary == 1 ? 0 : 1;
    const QString caption = ShowGlossary == 1 ? GlossaryOnCaption : GlossaryOffCaption;
    LrnShowGlossary->setText(caption);
    if (TutrShowGlossary)
        TutrShowGlossary->setText(caption);
}

} // namespace qm
