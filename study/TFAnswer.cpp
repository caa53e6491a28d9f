/*
 * Builds the answer window's widgets and wires its grading and navigation buttons. The
 * constructor's order matters: the player exists before the status strip's media buttons, the
 * buttons exist before FollowStudyMedia watches them, and the timers exist before setupExtras
 * connects them. Three button panels start hidden: DE for grading, MC for moving on and BR for
 * returning to the question. The button handlers only set shared flags such as AnswerCorrect or
 * TryAgain and hide the window; hideEvent then runs FormHide, which is where the rest of the work
 * is done.
 */
#include "study/TFAnswer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include "core/Globals.h"
#include "kit/widgets/FlowRow.h"
#include "kit/media/MediaPlayer.h"
#include "study/StudyHooks.h"
#include "study/StudyTimerGuard.h"
#include "study/StudyView.h"

namespace qm {

namespace {

QFrame* panel(QWidget* parent, const char* name)
{
    // The panels are hidden from the start, so none of them shows until one is chosen for a pair.
    auto* frame = Named(new QFrame(parent), name);
    // At least this high; FormResize makes it higher when its buttons take a second line.
    frame->setMinimumHeight(70);
    frame->hide();
    return frame;
}

} // namespace

TFAnswer::TFAnswer(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TFAnswer"));
    setWindowTitle(QStringLiteral("Answer"));
    resize(611, 677);
    m_player = new kit::MediaPlayer(this);
    setupStatusPanel();
    setupBoxes();
    setupGradingPanel();
    setupNextPanel();
    setupBrowsePanel();
    // MP2Buttons is filled by setupStatusPanel just above; called any earlier, this would receive
    // null buttons.
    FollowStudyMedia(m_player, MP2Buttons);
    // Only created here; their intervals and connections are set in setupExtras, which therefore
    // has to run after these lines.
    Timer1 = Named(new QTimer(this), "Timer1");
    Timer2 = Named(new QTimer(this), "Timer2");
    setupExtras();
}

TFAnswer::~TFAnswer()
{
    // The global pointer is cleared only when it points at this window, so code that reads FAnswer
    // after destruction finds null instead of a freed window.
    if (FAnswer == this)
        FAnswer = nullptr;
}

void TFAnswer::setupStatusPanel()
{
    StatusPanel = Named(new QFrame(this), "StatusPanel");
    // A row that goes on in a second line in a narrow window (StatusBandHeight).
    auto* row = new kit::FlowRow(StatusPanel);
    row->setContentsMargins(2, 2, 2, 2);
    PCategory = NewStatusLabel(StatusPanel, "PCategory");
    PCategory->setMinimumWidth(140);
    PCategory->setWordWrap(true);  // a long category takes two lines, never cut
    PANumber = NewStatusLabel(StatusPanel, "PANumber");
    PLeft = NewStatusLabel(StatusPanel, "PLeft");
    PLBox = NewStatusLabel(StatusPanel, "PLBox");
    PTotal = NewStatusLabel(StatusPanel, "PTotal");
    PCorrect = NewStatusLabel(StatusPanel, "PCorrect");
    PIncorrect = NewStatusLabel(StatusPanel, "PIncorrect");
    PPercent = NewStatusLabel(StatusPanel, "PPercent");
    // "Your Answer Was..." and the comments belong to the answer window's comment features.
    SBShowMyAnswer = Named(new QToolButton(StatusPanel), "SBShowMyAnswer");
    SBShowMyAnswer->setText(QStringLiteral("My Answer"));
    SBComment = Named(new QToolButton(StatusPanel), "SBComment");
    SBComment->setText(QStringLiteral("Comment"));
    // The strip passes the clicked button's index (0 Play, 1 Stop, 2 Prev) to MP2Click and fills
    // MP2Buttons with its three buttons.
    MP2 = NewMediaStrip(StatusPanel, "MP2", MP2Buttons, [this](int button) { MP2Click(button); });
    // Only PCategory gets stretch 1, so it takes all the spare width; every other panel keeps its
    // natural size.
    for (QWidget* w : {static_cast<QWidget*>(PCategory), static_cast<QWidget*>(PANumber), static_cast<QWidget*>(PLeft),
                       static_cast<QWidget*>(PLBox), static_cast<QWidget*>(PTotal), static_cast<QWidget*>(PCorrect),
                       static_cast<QWidget*>(PIncorrect), static_cast<QWidget*>(PPercent),
                       static_cast<QWidget*>(SBShowMyAnswer), static_cast<QWidget*>(SBComment), MP2})
        row->addWidget(w, w == PCategory ? 1 : 0);
}

void TFAnswer::setupBoxes()
{
    ScrollBox2 = Named(new QFrame(this), "ScrollBox2");
    ScrollBox2->setFrameShape(QFrame::StyledPanel);
    Memo1 = Named(new QTextBrowser(ScrollBox2), "Memo1");
    // With link opening off, a click on a link only emits anchorClicked, which setupExtras
    // connects; the browser never navigates away from the answer.
    Memo1->setOpenLinks(false);
    ScrollBox1 = Named(new QFrame(this), "ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::StyledPanel);
    image = Named(new QLabel(ScrollBox1), "image");
    image->setAlignment(Qt::AlignCenter);
    // The picture label and the side-file view share ScrollBox1, and both start hidden.
    image->hide();
    RTFEdit = Named(new QTextBrowser(ScrollBox1), "RTFEdit");
    RTFEdit->setOpenLinks(false);
    RTFEdit->hide();
}

void TFAnswer::setupGradingPanel()
{
    DE = panel(this, "DE");
    // Two lines in the panel's height where a narrow window has no room for one.
    auto* row = new kit::FlowRow(DE);
    row->setContentsMargins(6, 4, 6, 4);
    BBCorrect = NewStudyButton(DE, "BBCorrect", QStringLiteral("&Correct"));
    BBIncorrect = NewStudyButton(DE, "BBIncorrect", QStringLiteral("&Incorrect"));
    BBShowAgain = NewStudyButton(DE, "BBShowAgain", QStringLiteral("&Try Question Again"));
    // The priority-list and disable buttons and the autopilot's stop and pause buttons belong to
    // the answer window's other commands; they are captioned here.
    BBAddToList1 = NewStudyButton(DE, "BBAddToList1", QStringLiteral("&Add Pair to Priority List"));
    BBDisable1 = NewStudyButton(DE, "BBDisable1", QStringLiteral("&Disable this Pair"));
    SBStop1 = Named(new QToolButton(DE), "SBStop1");
    SBPause1 = Named(new QToolButton(DE), "SBPause1");
    for (QWidget* w :
         {static_cast<QWidget*>(BBCorrect), static_cast<QWidget*>(BBIncorrect), static_cast<QWidget*>(BBShowAgain),
          static_cast<QWidget*>(BBAddToList1), static_cast<QWidget*>(BBDisable1), static_cast<QWidget*>(SBStop1),
          static_cast<QWidget*>(SBPause1)})
        row->addWidget(w);
    // As the default button, Correct is what Enter clicks through ClickDefaultButton, unless
    // another push button has the focus.
    BBCorrect->setDefault(true);
    connect(BBCorrect, &QPushButton::clicked, this, &TFAnswer::BBCorrectClick);
    connect(BBIncorrect, &QPushButton::clicked, this, &TFAnswer::BBIncorrectClick);
    // Both "Try Question Again" buttons, BBShowAgain here and BBTryAgain in MC, run the same
    // handler.
    connect(BBShowAgain, &QPushButton::clicked, this, &TFAnswer::BBTryAgainClick);
}

void TFAnswer::setupNextPanel()
{
    MC = panel(this, "MC");
    auto* row = new kit::FlowRow(MC);
    row->setContentsMargins(6, 4, 6, 4);
    // The right and wrong images share one place of their own, kept while they flash or are
    // hidden: the buttons beside them never move and never push them onto a line of their own.
    ImageSlot = Named(new QWidget(MC), "ImageSlot");
    Image2 = Named(new QLabel(ImageSlot), "Image2");
    Image3 = Named(new QLabel(ImageSlot), "Image3");
    for (QLabel* mark : {Image2, Image3}) {
        mark->setAlignment(Qt::AlignCenter);
        mark->hide();
    }
    BBNextQ = NewStudyButton(MC, "BBNextQ", QStringLiteral("Show &Next Question"));
    BBTryAgain = NewStudyButton(MC, "BBTryAgain", QStringLiteral("&Try Question Again"));
    BBAddToList2 = NewStudyButton(MC, "BBAddToList2", QStringLiteral("&Add Pair to Priority List"));
    BBDisable2 = NewStudyButton(MC, "BBDisable2", QStringLiteral("&Disable this Pair"));
    SBStop4 = Named(new QToolButton(MC), "SBStop4");
    SBPause4 = Named(new QToolButton(MC), "SBPause4");
    for (QWidget* w :
         {ImageSlot, static_cast<QWidget*>(BBNextQ),
          static_cast<QWidget*>(BBTryAgain), static_cast<QWidget*>(BBAddToList2), static_cast<QWidget*>(BBDisable2),
          static_cast<QWidget*>(SBStop4), static_cast<QWidget*>(SBPause4)})
        row->addWidget(w);
    // On the MC panel, Enter moves on to the next question.
    BBNextQ->setDefault(true);
    connect(BBNextQ, &QPushButton::clicked, this, &TFAnswer::BBNextQClick);
    connect(BBTryAgain, &QPushButton::clicked, this, &TFAnswer::BBTryAgainClick);
}

void TFAnswer::setupBrowsePanel()
{
    BR = panel(this, "BR");
    auto* row = new QHBoxLayout(BR);
    BBReturnToQuestion = NewStudyButton(BR, "BBReturnToQuestion", QStringLiteral("&Return to Question"));
    BBReturnToQuestion->setDefault(true);
    row->addWidget(BBReturnToQuestion);
    // Return to Question reuses BBNextQClick, which only hides the window; FormHide decides what
    // follows.
    connect(BBReturnToQuestion, &QPushButton::clicked, this, &TFAnswer::BBNextQClick);
}

void TFAnswer::BBCorrectClick()
{
    // The grade has to be set before hide(), because hide() sends the hide event at once and
    // FormHide reads AnswerCorrect during that call.
    AnswerCorrect = true;
    PlayCheerOrJeer(true);
    hide();
}

void TFAnswer::BBIncorrectClick()
{
    AnswerCorrect = false;
    PlayCheerOrJeer(false);
    hide();
}

void TFAnswer::BBTryAgainClick()
{
    // Set before hide() for the same reason: FormHide runs inside hide() and reads TryAgain there.
    TryAgain = 1;
    hide();
}

void TFAnswer::BBNextQClick()
{
    hide();
}

void TFAnswer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show and hide events come from the window system, for example on minimise and
    // restore; without this check every restore would run the showing again and every minimise
    // would run FormHide.
    if (!event->spontaneous())
        FormShow();
}

void TFAnswer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TFAnswer::keyPressEvent(QKeyEvent* event)
{
    // Enter or Return clicks the focused or default button; any other key, or an Enter that no
    // button takes, goes to the base handler.
    if (ClickDefaultButton(this, event->key()))
        return;
    QWidget::keyPressEvent(event);
}

void TFAnswer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Runs after the base handler, so FormResize lays out the panels for the new size.
    FormResize();
}

} // namespace qm
