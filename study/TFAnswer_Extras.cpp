// TFAnswer: comments, the answer timers and autopilot, the priority list and disabling, Go To
// Pair, the status-bar reset and the popup menus.

#include "study/TFAnswer.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "kit/media/MediaPlayer.h"
#include "kit/base/Paths.h"
#include "study/AnswerPanels.h"
#include "study/HintLinks.h"
#include "study/PairCommands.h"
#include "study/SelectionHooks.h"
#include "study/StudyHooks.h"
#include "study/StudyKeys.h"
#include "study/StudyTimerGuard.h"
#include "study/StudyView.h"
#include "study/TFActualAnswer.h"
#include "study/TFZoom.h"

#include <memory>

namespace qm {

namespace {

// A note counts only when its plain text is not empty: a null pointer and a note with no text are
// both treated as absent.
bool notePresent(const kit::RichContent* note)
{
    return note && !note->plainText().isEmpty();
}

// While TextEditorOpen is non-zero, this tells the user and returns true; callers then return
// without changing anything.
bool editorOpenRefuses()
{
    if (TextEditorOpen == 0)
        return false;
    // The guard covers only the modal message, as it does around every dialog in this file.
    StudyTimerGuard guard;
    kit::Dialogs::message(QStringLiteral("Editor Open"),
                          QStringLiteral("Please close the text editor in order to continue"),
                          kit::MsgIcon::Information);
    return true;
}

} // namespace

void TFAnswer::setupExtras()
{
    // Both timers tick once a second. Timer1 counts AnswerTickCount against AutoATime: starting
    // from 0, an AutoATime of 5 hides the window at the sixth tick.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFAnswer::Timer1Timer);
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TFAnswer::Timer2Timer);
    connect(SBComment, &QToolButton::clicked, this, &TFAnswer::SBCommentClick);
    // Each pair of buttons on the DE and MC panels shares one handler, which keeps the captions of
    // both buttons in step.
    for (QPushButton* b : {BBAddToList1, BBAddToList2})
        connect(b, &QPushButton::clicked, this, &TFAnswer::BBAddToList1Click);
    for (QPushButton* b : {BBDisable1, BBDisable2})
        connect(b, &QPushButton::clicked, this, &TFAnswer::BBDisable1Click);
    for (QToolButton* b : {SBStop1, SBStop4}) {
        b->setText(QStringLiteral("Stop"));
        b->setToolTip(QStringLiteral("Exit Autopilot Mode"));
        connect(b, &QToolButton::clicked, this, &TFAnswer::StopAutoPilot);
    }
    for (QToolButton* b : {SBPause1, SBPause4}) {
        b->setText(QStringLiteral("Pause"));
        b->setToolTip(QStringLiteral("Pause Autopilot Mode"));
        connect(b, &QToolButton::clicked, this, &TFAnswer::PauseAutoPilot);
    }
    connect(SBShowMyAnswer, &QToolButton::clicked, this, &TFAnswer::ShowMYAnswer1Click);
    // Links in either view go to FollowRichTextLink and are never opened by the browser itself.
    for (QTextBrowser* view : {Memo1, RTFEdit}) {
        view->setOpenLinks(false);
        view->setOpenExternalLinks(false);
        connect(view, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { FollowRichTextLink(url.toString()); });
    }

    // A click on the picture zooms m_picture, the image the window keeps, rather than the label's
    // pixmap.
    OnClick(image, [this] { ZoomPicture(m_picture); });
    OnClick(RTFEdit->viewport(), [] {
        // The side file is looked up again at each click; nothing happens when no existing file is
        // found or the ZoomSideFile hook is empty.
        const QString path = kit::Paths::findExisting(ARTFFile);
        if (!path.isEmpty() && StudyHooks.ZoomSideFile)
            StudyHooks.ZoomSideFile(path);
    });

    // The main window's commands, through its hooks; one the program does not have yet stays
    // disabled.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    OfferMainCommand(AddMenuItem(PopupMenu1, "RealOptions", QStringLiteral("&Options")), &StudyHooksSet::Options);
    PopupMenu1->addSeparator();
    connect(AddMenuItem(PopupMenu1, "ShowMYAnswer1", QStringLiteral("&Show MY Answer...")), &QAction::triggered, this,
            &TFAnswer::ShowMYAnswer1Click);
    PopupMenu1->addSeparator();
    // The Go To Pair item of the shared pair commands runs this window's own GoToPair1Click.
    AddPairCommandItems(PopupMenu1, [this] { GoToPair1Click(); });
    ShowMenuOnRightClick(PopupMenu1, {Memo1, image, RTFEdit, ScrollBox1, ScrollBox2});
    PopupMenu3 = AddStatusBandMenu(this, StatusPanel, [this] { ResetStatusBarStatistics1Click(); });
    RoutePageKeysTo(this, Memo1);
    KeepCentredVertically(Memo1);
}

// ---------------------------------------------------------------- comments

bool TFAnswer::OpenCommentLink(const QString& text)
{
    return OpenHintLink(text, m_player);
}

void TFAnswer::giveComment(int c, bool last)
{
    // c counts from 1, so comment c is NoteData[c - 1]. A missing note returns before anything
    // else, which also leaves the blink running.
    const kit::RichContent* note = CurrentSide.NoteData[static_cast<size_t>(c - 1)];
    if (!note)
        return;
    // The last comment stops the blink and leaves the button enabled and unlit.
    if (last) {
        Timer2->stop();
        SBComment->setEnabled(true);
        SetBlinkLit(SBComment, false);
    }
    // When the text is one to show it opens in the note viewer; otherwise only a message says
    // whether more comments follow.
    if (OpenCommentLink(note->plainText())) {
        ShowNoteViewer(last ? QStringLiteral("This Is The Last Comment") : QStringLiteral("There Are More Comments"),
                       *note, this);
    } else {
        StudyTimerGuard guard;
        kit::Dialogs::message(last ? QStringLiteral("That was the last comment")
                                   : QStringLiteral("There are more comments"),
                              QString(), kit::MsgIcon::Information, kit::MsgButtons::Ok, this);
    }
}

void TFAnswer::SBCommentClick()
{
    // CommentClickCount selects the comment: 0 gives comment 1, 1 gives comment 2 and 2 gives
    // comment 3. The count moves on only when the next note has text; otherwise the current
    // comment is the last one and the count returns to 0. With notes 1 and 2 but no note 3: the
    // first click shows 1 with more to come, the second shows 2 as the last, and the third starts
    // again at 1.
    if (CommentClickCount == 0) {
        if (notePresent(CurrentSide.NoteData[1])) {
            CommentClickCount = 1;
            giveComment(1, false);
        } else {
            giveComment(1, true);
        }
    } else if (CommentClickCount == 1) {
        if (notePresent(CurrentSide.NoteData[2])) {
            CommentClickCount = 2;
            giveComment(2, false);
        } else {
            CommentClickCount = 0;
            giveComment(2, true);
        }
    } else {
        CommentClickCount = 0;
        giveComment(3, true);
    }
}

void TFAnswer::MP2Click(int button)
{
    RunMediaButton(m_player, MP2Buttons, button);
}

bool TFAnswer::FormCloseQuery()
{
    // While previewing from the editor, the window refuses to close.
    return !PreviewFromEditor;
}

void TFAnswer::FormClose()
{
    // The player is closed and its buttons disabled before the deck's exit command runs.
    m_player->close();
    for (QToolButton* b : MP2Buttons)
        b->setEnabled(false);
    // Closing the answer closes the deck; the deck's close records the grade shown here first.
    if (DeckOpen && SelectionHooks.ExitDeckCommand)
        SelectionHooks.ExitDeckCommand();
}

void TFAnswer::closeEvent(QCloseEvent* event)
{
    // A refused close is ignored; in a preview the window is hidden instead, which returns to the
    // editor.
    if (!FormCloseQuery()) {
        event->ignore();
        // A preview from the editor is not the deck's run: closing it goes back to the editor, as
        // hiding the answer does in a preview (nothing is recorded).
        if (PreviewFromEditor && isVisible())
            hide();
        return;
    }
    FormClose();
    // The user kept the deck at its unsaved-edits question: the window stays, since hiding it
    // would record the answer and move on to the next pair.
    if (DeckOpen) {
        // DeckOpen still set after FormClose means the exit was declined, so the close is ignored
        // and the window stays.
        event->ignore();
        return;
    }
    event->accept();
}

void TFAnswer::Timer2Timer()
{
    // The button blinks only while the first note has text, comments are enabled, and it is not
    // the case that the answer was right with NoComment at 1. In any other case a tick leaves the
    // lit state as it was.
    if (!notePresent(CurrentSide.NoteData[0]) || EnableComments == 0 || (AnswerCorrect && NoComment == 1))
        return;
    // The blink lights the button on and off; it stays enabled, so that no click is lost.
    SetBlinkLit(SBComment, !BlinkLit(SBComment));
}

// ---------------------------------------------------------------- answer timer and autopilot

void TFAnswer::Timer1Timer()
{
    const std::array<QToolButton*, 4> pilot{SBStop1, SBPause1, SBStop4, SBPause4};
    // Autopilot in the modes from qaEqual to qaRange: the Stop and Pause buttons show on even
    // counts and hide on odd ones, so they flash. The grade images stay hidden.
    if (AutoPilot == 1 && QAMode >= qaEqual && QAMode <= qaRange) {
        for (QToolButton* b : pilot)
            b->show();
        Image2->hide();
        Image3->hide();
        if (AnswerTickCount % 2 == 1) {
            for (QToolButton* b : pilot)
                b->hide();
        }
        // The count is incremented before the comparison, so the window hides once the count
        // passes AutoATime.
        if (++AnswerTickCount > AutoATime)
            hide();
        return;
    }
    // A wrong answer, or a right one with ContinueOnCorrect not 1, keeps the window up and flashes
    // the grade image. A right answer with ContinueOnCorrect at 1 hides the window at the first
    // tick.
    if (!AnswerCorrect || ContinueOnCorrect != 1) {
        for (QToolButton* b : pilot)
            b->hide();
        QLabel* shown = AnswerCorrect ? Image2 : Image3;
        // The image flashes only when this showing graded the pair and MC is visible. It shows on
        // odd counts and hides on even counts only when FlashCI is 1; with any other FlashCI
        // value, once shown it stays.
        if (m_graded && MC->isVisibleTo(this)) {
            if (AnswerTickCount % 2 == 1)
                shown->show();
            else if (FlashCI == 1)
                shown->hide();
        }
        ++AnswerTickCount;
        return;
    }
    hide();
}

void TFAnswer::StopAutoPilot()
{
    // Only the flag is cleared: Timer1 keeps running, and its next tick takes the non-autopilot
    // branch.
    AutoPilot = 0;
}

void TFAnswer::PauseAutoPilot()
{
    // Pause toggles Timer1: a second click resumes the ticks where they stopped.
    if (Timer1->isActive())
        Timer1->stop();
    else
        Timer1->start();
}

void TFAnswer::ResetStatusBarStatistics1Click()
{
    // The counts and the four counter panels are cleared together, so the counters stay empty
    // until the next counted answer.
    StatusCorrect = 0;
    StatusIncorrect = 0;
    for (QLabel* l : {PTotal, PCorrect, PIncorrect, PPercent})
        l->clear();
}

// ---------------------------------------------------------------- priority list and disable

void TFAnswer::BBAddToList1Click()
{
    if (editorOpenRefuses())
        return;
    // TogglePriority returns the new state. The caption then offers the opposite action, and
    // m_passReopened records that the pair was put back into the pass.
    const bool on = TogglePriority(CurrentPairNo);
    m_passReopened = true;
    const QString caption =
        on ? QStringLiteral("&Remove Pair from Priority List") : QStringLiteral("&Add Pair to Priority List");
    BBAddToList1->setText(caption);
    BBAddToList2->setText(caption);
    // With colour coding on, the pair number's panel turns green while the pair is on the list and
    // returns to the panel colour when it is taken off.
    if (AllowColorCoding == 1)
        SetPanelColour(PANumber, on ? ColorOfNumber(MoneyGreen) : StudyPanelColor());
}

void TFAnswer::BBDisable1Click()
{
    if (editorOpenRefuses())
        return;
    const int n = CurrentPairNo;
    // A pair number below 1 or past the end of PairFlags changes nothing.
    if (n < 1 || n >= static_cast<int>(PairFlags.size()))
        return;
    int& flags = PairFlags[static_cast<size_t>(n)];
    // Re-enabling needs no check and only updates the captions.
    if (flags & pfDisabled) {
        flags &= ~pfDisabled;
        BBDisable1->setText(QStringLiteral("&Disable this Pair"));
        BBDisable2->setText(QStringLiteral("&Disable this Pair"));
        return;
    }
    // Asked before anything changes: disabling the last selectable pair is refused, and no
    // other pair is touched.
    if (!PairCanBeDisabled(n)) {
        StudyTimerGuard guard;
        kit::Dialogs::message(QStringLiteral("Priority List"),
                              QStringLiteral("Cannot disable the only active question on/off the priority list or "
                                             "inside/outside the range"),
                              kit::MsgIcon::Information, kit::MsgButtons::Ok, this);
        return;
    }
    flags |= pfDisabled;
    BBDisable1->setText(QStringLiteral("Re-&enable this Pair"));
    BBDisable2->setText(QStringLiteral("Re-&enable this Pair"));
}

// ---------------------------------------------------------------- navigation

void TFAnswer::GoToPair1Click()
{
    std::optional<QString> text;
    {
        StudyTimerGuard guard;
        text =
            kit::Dialogs::inputText(QStringLiteral("Pair Number"),
                                    QStringLiteral("Enter the number of the pair to jump to"), QString(), false, this);
    }
    if (!text)
        return;
    int target = 0;
    // The parse gives one of four results: Ignore does nothing, NotANumber and OutOfRange tell the
    // user, and Jump fills target.
    switch (ParseGoToTarget(*text, CurrentPairNo, PairCount, &target)) {
    case TGoToResult::Ignore:
        return;
    case TGoToResult::NotANumber: {
        StudyTimerGuard guard;
        ShowInvalidPairNumber(this);
        return;
    }
    case TGoToResult::OutOfRange: {
        StudyTimerGuard guard;
        kit::Dialogs::show(QStringLiteral("Please enter a number between 1 and ") + QString::number(PairCount), this);
        return;
    }
    case TGoToResult::Jump:
        break;
    }
    const int old = CurrentPairNo;
    // A standard pair the user has not graded yet has no grade to record.
    m_recordOnHide = !DE->isVisibleTo(this);
    m_goToTarget = target;
    GoToPairPending = 1;
    // The target and the pending flag are set before hide(), since FormHide runs inside that call.
    // The pass is adjusted afterwards, using the pair number taken before the hide.
    hide();
    AdjustPassForJump(old, target);
}

void TFAnswer::ShowMYAnswer1Click()
{
    StudyTimerGuard guard;
    // When no global dialog exists, a temporary one owned here is created and deleted on return;
    // otherwise the global dialog is reused.
    std::unique_ptr<TFActualAnswer> own;
    TFActualAnswer* viewer = FActualAnswer;
    if (!viewer) {
        own = std::make_unique<TFActualAnswer>(this);
        viewer = own.get();
    }
    viewer->FormShow();
    kit::Dialogs::execModal(viewer);
}

} // namespace qm
