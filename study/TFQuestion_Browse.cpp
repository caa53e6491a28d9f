// TFQuestion: browse mode, fast timed mode, Go To Pair and Find, the popup menus.

#include "study/TFQuestion.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTextBrowser>
#include <QTimer>

#include "core/DeckSearch.h"
#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "kit/base/WaitCursor.h"
#include "study/PairCommands.h"
#include "study/StudyHooks.h"
#include "study/StudyKeys.h"
#include "study/StudyTimerGuard.h"
#include "study/StudyView.h"
#include "study/TFAnswer.h"

#include <array>

namespace qm {

using kit::WaitCursor;

namespace {

} // namespace

void TFQuestion::setupBrowse()
{
    BBFirstQuestion = NewStudyButton(BR, "BBFirstQuestion", QStringLiteral("Fi&rst Question"));
    BBLastQuestion = NewStudyButton(BR, "BBLastQuestion", QStringLiteral("&Last Question"));
    BBGoToPair = NewStudyButton(BR, "BBGoToPair", QStringLiteral("&Go to Pair..."));
    BBShowAnswer = NewStudyButton(BR, "BBShowAnswer", QStringLiteral("&Show Answer"));
    BBFindPair->setText(QStringLiteral("&Find..."));
    BBFindNext->setText(QStringLiteral("F&ind Next..."));
    // Eight buttons do not fit one row at the window's minimum width: the steps above, the
    // jumps below.
    delete BR->layout();
    // The old layout has to be deleted first: a widget holds only one layout, and a second one
    // constructed on BR would not be installed.
    auto* grid = new QGridLayout(BR);
    grid->setContentsMargins(2, 2, 2, 2);
    const std::array<QPushButton*, 8> order{BBFirstQuestion, BBPreviousQuestion, BBNextQuestion, BBLastQuestion,
                                            BBFindPair,      BBFindNext,         BBGoToPair,     BBShowAnswer};
    // Button i goes to row i / 4 and column i % 4, so the four steps fill row 0 and the four jumps
    // row 1; for example i = 5 (BBFindNext) lands in row 1, column 1.
    for (int i = 0; i < 8; ++i)
        grid->addWidget(order[static_cast<size_t>(i)], i / 4, i % 4);
    // All eight buttons, the ones created above included, share one click slot, which tells them
    // apart by the captured button pointer.
    for (QPushButton* b : {BBFirstQuestion, BBPreviousQuestion, BBNextQuestion, BBLastQuestion, BBFindPair, BBFindNext,
                           BBGoToPair, BBShowAnswer})
        connect(b, &QPushButton::clicked, this, [this, b] { BBNextQuestionClick(b); });

    // The cast gives null when TM's layout is not a horizontal box, and then the insertions below
    // are skipped.
    auto* timed = qobject_cast<QHBoxLayout*>(TM->layout());
    BBPauseTimed = NewStudyButton(TM, "BBPauseTimed", QStringLiteral("&Pause"));
    BBResetTimed = NewStudyButton(TM, "BBResetTimed", QStringLiteral("&Reset"));
    BBStartTimed->setToolTip(QStringLiteral("Start the Fast Flash mode"));
    BBPauseTimed->setToolTip(QStringLiteral("Pause the sequence of questions"));
    BBResetTimed->setToolTip(QStringLiteral("Restart the sequence from the beginning"));
    TB1->setToolTip(QStringLiteral("Adjust the speed "));
    TB1->setTickInterval(10);
    TB1->setTickPosition(QSlider::TicksBelow);
    if (timed) {
        // Pause, Reset and the Slow label follow the band's first item in that order, and the Fast
        // label is added last.
        timed->insertWidget(1, BBPauseTimed);
        timed->insertWidget(2, BBResetTimed);
        timed->insertWidget(3, new QLabel(QStringLiteral("Slow"), TM));
        timed->addWidget(new QLabel(QStringLiteral("Fast"), TM));
    }
    // Pause and Reset share BBStartTimedClick with the Start button, which tells the three apart
    // by the sender it is given.
    connect(BBPauseTimed, &QPushButton::clicked, this, [this] { BBStartTimedClick(BBPauseTimed); });
    connect(BBResetTimed, &QPushButton::clicked, this, [this] { BBStartTimedClick(BBResetTimed); });

    // The main window's commands, through its hooks; one the program does not have yet stays
    // disabled.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    OfferMainCommand(AddMenuItem(PopupMenu1, "RealOptions", QStringLiteral("&Options")), &StudyHooksSet::Options);
    PopupMenu1->addSeparator();
    // The pair commands' go-to item runs the same GoToPair1Click as the Go to Pair button.
    AddPairCommandItems(PopupMenu1, [this] { GoToPair1Click(TJumpKind::GoTo); });
    ShowMenuOnRightClick(PopupMenu1, {Memo1, image, RTFEdit, ScrollBox1, ScrollBox2});
    // The status band's menu clears the counters through ResetStatusBarStatistics1Click.
    PopupMenu3 = AddStatusBandMenu(this, StatusPanel, [this] { ResetStatusBarStatistics1Click(); });
}

void TFQuestion::setupKeys()
{
    // Return in any blank checks the answer, as it does in the one-blank box.
    for (int k = 1; k <= 6; ++k)
        connect(EFIM[static_cast<size_t>(k)], &QLineEdit::returnPressed, this, &TFQuestion::BBCheckFIMClick);
    RoutePageKeysTo(this, Memo1);
    KeepCentredVertically(Memo1);
}

void TFQuestion::BBStartTimedClick(QPushButton* sender)
{
    // Pause only stops Timer2, leaving CurrentPairNo and QuestionTicks as they are, so Start
    // carries on from the same pair.
    if (sender == BBPauseTimed) {
        Timer2->stop();
        return;
    }
    if (sender == BBResetTimed) {
        Timer2->stop();
        hide();
        // Reset leaves the timer stopped and sets pair 1 while the window is hidden, so the show
        // that follows displays pair 1; Start must be pressed again.
        CurrentPairNo = 1;
        if (DeckOpen)
            show();
        return;
    }
    // Timer2Timer moves on when QuestionTicks reaches 210 minus the slider's value; at 10 ms a
    // tick, a slider value of 110 gives 100 ticks, about one second per pair.
    Timer2->setInterval(10);
    Timer2->start();
}

void TFQuestion::UpdateBrowseButtons()
{
    // The end test comes first: with one pair, or none, Next is disabled and Previous enabled.
    if (CurrentPairNo >= PairCount) {
        BBNextQuestion->setEnabled(false);
        BBPreviousQuestion->setEnabled(true);
    } else if (CurrentPairNo <= 1) {
        BBNextQuestion->setEnabled(true);
        BBPreviousQuestion->setEnabled(false);
    } else {
        BBNextQuestion->setEnabled(true);
        BBPreviousQuestion->setEnabled(true);
    }
}

void TFQuestion::BBNextQuestionClick(QPushButton* sender)
{
    // Outside browse mode every browse button acts as Display the Answer.
    if (QAMode != qaBrowse) {
        BBDispAnsClick();
        return;
    }
    if (sender == BBShowAnswer) {
        hide();
        if (FAnswer)
            FAnswer->show();
        return;
    }
    // The jumps do their own hide and show in GoToPair1Click, so only the button states are
    // refreshed here.
    if (sender == BBFindPair || sender == BBFindNext || sender == BBGoToPair) {
        GoToPair1Click(sender == BBFindPair   ? TJumpKind::Find
                       : sender == BBFindNext ? TJumpKind::FindNext
                                              : TJumpKind::GoTo);
        UpdateBrowseButtons();
        return;
    }
    hide();
    // Next on the last pair and Previous on the first leave the number as it is, and the same pair
    // is shown again.
    if (sender == BBNextQuestion && CurrentPairNo < PairCount)
        ++CurrentPairNo;
    else if (sender == BBPreviousQuestion && CurrentPairNo > 1)
        --CurrentPairNo;
    else if (sender == BBFirstQuestion)
        CurrentPairNo = 1;
    else if (sender == BBLastQuestion)
        CurrentPairNo = PairCount;
    UpdateBrowseButtons();
    if (DeckOpen)
        show();
}

void TFQuestion::GoToPair1Click(TJumpKind kind)
{
    // The pair shown on entry; target starts equal to it, so any path that leaves it unchanged
    // ends without a jump.
    const int o = CurrentPairNo;
    int target = o;
    StudyTimerGuard guard;
    if (kind == TJumpKind::Find) {
        // A cancelled dialog stores an empty string, which the check below turns into an early
        // return; Find Next reuses whatever string is stored.
        LastSearchString = kit::Dialogs::inputText(QStringLiteral("Enter the string to search for"),
                                                   QStringLiteral("Search String"), QString(), false, this)
                               .value_or(QString());
    }
    if (kind != TJumpKind::GoTo) {
        const QString find = LastSearchString;
        if (find.isEmpty())
            return;
        const TDeckSearchOptions options = DeckSearchOptionsFromSettings();
        int found = 0;
        {
            WaitCursor cursor;
            // The first pass searches from the pair after the current one to the end: with o = 5
            // and 20 pairs, pairs 6 to 20.
            found = FindStringInRange(find, o + 1, PairCount, true, options);
        }
        if (found == 0) {
            const kit::MsgResult more = kit::Dialogs::message(
                QStringLiteral("Continue Search?"),
                QStringLiteral("The search string \"") + find +
                    QStringLiteral("\" was not found searching to the end of the file.  Do you want to search the "
                                   "remainder of the file?"),
                kit::MsgIcon::Information, kit::MsgButtons::YesNo, this);
            if (more != kit::MsgResult::Yes)
                return;
            {
                WaitCursor cursor;
                // The wrapped pass covers 1 to o, the current pair included, so a match found only
                // there comes back as o.
                found = FindStringInRange(find, 1, o, true, options);
            }
            if (found == 0) {
                // Quoted, as the editor's find quotes it: blanks at the text's ends show.
                kit::Dialogs::message(QStringLiteral("String Not Found"),
                                      QStringLiteral("The search string \"") + find +
                                          QStringLiteral("\" was not found."),
                                      kit::MsgIcon::Information, kit::MsgButtons::Ok, this);
                return;
            }
        }
        // Only the wrapped pass can return o, since the first pass starts at o + 1.
        if (found == o) {
            kit::Dialogs::message(QStringLiteral("Only In Current Pair"),
                                  QStringLiteral("The search string ") + find +
                                      QStringLiteral(" was only found in the current Pair."),
                                  kit::MsgIcon::Information, kit::MsgButtons::Ok, this);
            return;
        }
        target = found;
    } else {
        const std::optional<QString> text = kit::Dialogs::inputText(
            QStringLiteral("Enter number of Pair to go to"), QStringLiteral("Pair Number"), QString(), false, this);
        if (!text)
            return;
        // OutOfRange falls through with the target the parse wrote, and the range check below
        // reports it.
        switch (ParseGoToTarget(*text, o, PairCount, &target)) {
        case TGoToResult::Ignore:
            return;
        case TGoToResult::NotANumber:
            // Letters are not silently dropped: the user is told, as the editor tells him.
            ShowInvalidPairNumber(this);
            return;
        case TGoToResult::OutOfRange:  // told below
        case TGoToResult::Jump:
            break;
        }
    }
    // Choosing the pair already shown does nothing and shows no message.
    if (target == o)
        return;
    if (target < 1 || target > PairCount) {
        kit::Dialogs::show(QStringLiteral("Please enter a number between 1 and ") + QString::number(PairCount), this);
        return;
    }
    CurrentPairNo = target;
    // JumpInProgress is true only while the window hides, so code run by that hide can tell a jump
    // from other hides.
    JumpInProgress = true;
    hide();
    JumpInProgress = false;
    if (DeckOpen)
        show();
    // The pass is adjusted with both the old and the new pair numbers after the new pair is shown.
    AdjustPassForJump(o, target);
}

void TFQuestion::ResetStatusBarStatistics1Click()
{
    StatusCorrect = 0;
    StatusIncorrect = 0;
    // The counters are zeroed and the four panels emptied together, so they show nothing until the
    // next count.
    for (QLabel* l : {PTotal, PCorrect, PIncorrect, PPercent})
        l->clear();
}

} // namespace qm
