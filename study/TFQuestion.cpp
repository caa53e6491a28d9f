/*
 * Builds the question window's widgets and routes its window events. The constructor creates the
 * media player and then each area in turn: the status strip, the test panel, the text and picture
 * boxes, and the six answer panels DE, MC, FI, CO, BR and TM. Each answer panel is a hidden
 * 70-pixel frame from newAnswerPanel. After that the constructor links the player to its buttons,
 * sets up both timers and runs the hint, browse and key setup steps. A non-spontaneous show runs
 * FormShow and then the QuestionShown hook, and a non-spontaneous hide runs FormHide. Return and
 * other keys first go to ClickDefaultButton.
 */
#include "study/TFQuestion.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "kit/widgets/FlowRow.h"
#include "kit/media/MediaPlayer.h"
#include "study/StudyHooks.h"
#include "study/StudyView.h"
#include "study/TestPanel.h"

namespace qm {

TFQuestion::TFQuestion(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TFQuestion"));
    setWindowTitle(QStringLiteral("Question"));
    resize(611, 677);
    // The bold 13-pixel Arial font is set on the window, so child widgets inherit it unless they
    // set a font of their own.
    QFont f = font();
    f.setFamily(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    // Created before setupStatusPanel, whose media strip calls MP1Click, which passes m_player on.
    m_player = new kit::MediaPlayer(this);
    m_player->setObjectName(QStringLiteral("MP1Player"));
    setupStatusPanel();
    setupTestPanel();
    setupBoxes();
    setupStandardPanel();
    setupChoicePanel();
    setupFillInPanel();
    setupBlanksPanel();
    setupBrowsePanel();
    setupTimedPanel();
    // Runs after setupStatusPanel has passed MP1Buttons to NewMediaStrip, so it sees the strip's
    // buttons.
    FollowStudyMedia(m_player, MP1Buttons);

    // Browse mode on and off is the main window's command (Ctrl+B there).
    SBToggleBrowse->setToolTip(QStringLiteral("Toggle between browser and normal mode"));
    // SBToggleBrowse only exists once setupStatusPanel has run, so the tooltip and the command
    // come after it.
    OfferMainCommand(SBToggleBrowse, &StudyHooksSet::ToggleBrowse);

    Timer1 = Named(new QTimer(this), "Timer1");
    Timer2 = Named(new QTimer(this), "Timer2");
    // The interval set here is replaced by setupTimedPanel's Start button, which sets 10 ms and
    // starts the timer.
    Timer2->setInterval(QuestionTimerInterval());
    connect(Timer2, &QTimer::timeout, this, &TFQuestion::Timer2Timer);
    // These three steps run last, after every widget and both timers exist.
    setupHints();
    setupBrowse();
    setupKeys();
}

TFQuestion::~TFQuestion()
{
    // Clears the global only when it points at this window, so FQuestion is never left pointing at
    // a deleted window.
    if (FQuestion == this)
        FQuestion = nullptr;
}

void TFQuestion::setupStatusPanel()
{
    StatusPanel = Named(new QFrame(this), "StatusPanel");
    // Hidden at start. Widgets are added to the row in the order of the list below.
    StatusPanel->hide();
    // A row that goes on in a second line in a narrow window (StatusBandHeight).
    auto* row = new kit::FlowRow(StatusPanel);
    row->setContentsMargins(2, 2, 2, 2);
    PCategory = NewStatusLabel(StatusPanel, "PCategory");
    PCategory->setMinimumWidth(140);
    PCategory->setWordWrap(true);  // a long category takes two lines, never cut
    PQNumber = NewStatusLabel(StatusPanel, "PQNumber");
    PLeft = NewStatusLabel(StatusPanel, "PLeft");
    PLBox = NewStatusLabel(StatusPanel, "PLBox");
    SBToggleBrowse = Named(new QToolButton(StatusPanel), "SBToggleBrowse");
    SBToggleBrowse->setText(QStringLiteral("B"));
    PTotal = NewStatusLabel(StatusPanel, "PTotal");
    PCorrect = NewStatusLabel(StatusPanel, "PCorrect");
    PIncorrect = NewStatusLabel(StatusPanel, "PIncorrect");
    PPercent = NewStatusLabel(StatusPanel, "PPercent");
    SBHint = Named(new QToolButton(StatusPanel), "SBHint");
    SBHint->setText(QStringLiteral("?"));
    MP1 = NewMediaStrip(StatusPanel, "MP1", MP1Buttons, [this](int button) { MP1Click(button); });
    for (QWidget* w :
         {static_cast<QWidget*>(PCategory), static_cast<QWidget*>(PQNumber), static_cast<QWidget*>(PLeft),
          static_cast<QWidget*>(PLBox), static_cast<QWidget*>(SBToggleBrowse), static_cast<QWidget*>(PTotal),
          static_cast<QWidget*>(PCorrect), static_cast<QWidget*>(PIncorrect), static_cast<QWidget*>(PPercent),
          static_cast<QWidget*>(SBHint), MP1})
        row->addWidget(w, w == PCategory ? 1 : 0);
}

void TFQuestion::MP1Click(int button)
{
    RunMediaButton(m_player, MP1Buttons, button);
}

void TFQuestion::setupTestPanel()
{
    // The test panel and its moves are test taking's (study/TestPanel.h, study/TestTaking.h).
    auto* panel = new qm::TestPanel(this);
    panel->hide();
    // The test panel's labels and hint button are copied into this window's members, so other code
    // reaches them through TFQuestion. Its four navigation buttons call this window's test
    // handlers.
    TestPanel = panel;
    PLeftTest = panel->PLeftTest;
    PQTest = panel->PQTest;
    PTimer = panel->PTimer;
    SBTestHint = panel->SBTestHint;
    connect(panel->BBSkip, &QPushButton::clicked, this, &TFQuestion::BBSkipClick);
    connect(panel->BBNextUnanswered, &QPushButton::clicked, this, &TFQuestion::BBNextUnansweredClick);
    connect(panel->BBForward, &QPushButton::clicked, this, &TFQuestion::BBForwardClick);
    connect(panel->BBBack, &QPushButton::clicked, this, &TFQuestion::BBBackClick);
}

void TFQuestion::setupBoxes()
{
    ScrollBox2 = Named(new QFrame(this), "ScrollBox2");
    ScrollBox2->setFrameShape(QFrame::StyledPanel);
    Memo1 = Named(new QTextBrowser(ScrollBox2), "Memo1");
    // With link following off, a clicked link does not change the browser's page. The browser
    // still emits anchorClicked. The same holds for RTFEdit.
    Memo1->setOpenLinks(false);
    ScrollBox1 = Named(new QFrame(this), "ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::StyledPanel);
    image = Named(new QLabel(ScrollBox1), "image");
    image->setAlignment(Qt::AlignCenter);
    // The image and RTFEdit share ScrollBox1 and both start hidden.
    image->hide();
    RTFEdit = Named(new QTextBrowser(ScrollBox1), "RTFEdit");
    RTFEdit->setOpenLinks(false);
    RTFEdit->hide();
}

QFrame* TFQuestion::newAnswerPanel(const QString& name)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    // Fixed at 70 pixels, so every answer panel takes the same height. The blanks panel's tight
    // spacing depends on this.
    panel->setFixedHeight(70);
    panel->hide();
    return panel;
}

void TFQuestion::setupStandardPanel()
{
    DE = newAnswerPanel(QStringLiteral("DE"));
    BBDispAns = NewStudyButton(DE, "BBDispAns", QStringLiteral("&Display the Answer"));
    BBDispAns->setDefault(true);
    auto* row = new QHBoxLayout(DE);
    row->addStretch();
    row->addWidget(BBDispAns);
    // The stretches on both sides centre the single button.
    row->addStretch();
    connect(BBDispAns, &QPushButton::clicked, this, &TFQuestion::BBDispAnsClick);
}

void TFQuestion::setupChoicePanel()
{
    MC = newAnswerPanel(QStringLiteral("MC"));
    auto* row = new QHBoxLayout(MC);
    row->setContentsMargins(6, 2, 6, 2);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(0);
    Label2 = Named(new QLabel(QStringLiteral("FIRST click on ALL buttons that match"), MC), "Label2");
    Label3 = Named(new QLabel(QStringLiteral("the number of a correct answer"), MC), "Label3");
    Label8 = Named(new QLabel(QStringLiteral("(NONE may be correct). THEN click"), MC), "Label8");
    Label9 = Named(new QLabel(QStringLiteral("Check My Answer"), MC), "Label9");
    for (QLabel* l : {Label2, Label3, Label8, Label9})
        labels->addWidget(l);
    row->addLayout(labels, 1);
    auto* numbers = new QGridLayout;
    for (int d = 1; d <= 6; ++d) {
        BBMC[d] = new QPushButton(QStringLiteral("&") + QString::number(d), MC);
        BBMC[d]->setObjectName(QStringLiteral("BBMC") + QString::number(d));
        // Auto-default is off, so a clicked number never becomes the default button. Check My
        // Answer stays the button Return presses.
        BBMC[d]->setAutoDefault(false);
        BBMC[d]->setFixedWidth(40);
        // Two rows of three: d 1–3 go in row 0 and d 4–6 in row 1. For example, d 5 lands at row
        // 1, column 1. Entry 0 of BBMC is unused.
        numbers->addWidget(BBMC[d], (d - 1) / 3, (d - 1) % 3);
        // The lambda captures d by value, so each button passes its own slot number 1..6 to
        // BBMCClick.
        connect(BBMC[d], &QPushButton::clicked, this, [this, d] { BBMCClick(d); });
    }
    row->addLayout(numbers);
    auto* actions = new QVBoxLayout;
    BBMCAll = NewStudyButton(MC, "BBMCAll", QStringLiteral("&Check My Answer"));
    BBMCAll->setDefault(true);
    BBMCNone = NewStudyButton(MC, "BBMCNone", QStringLiteral("&Reenable Buttons"));
    actions->addWidget(BBMCAll);
    actions->addWidget(BBMCNone);
    row->addLayout(actions);
    connect(BBMCAll, &QPushButton::clicked, this, &TFQuestion::BBMCAllClick);
    connect(BBMCNone, &QPushButton::clicked, this, &TFQuestion::BBMCNoneClick);
}

void TFQuestion::setupFillInPanel()
{
    FI = newAnswerPanel(QStringLiteral("FI"));
    auto* column = new QVBoxLayout(FI);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    row->addWidget(new QLabel(QStringLiteral("Enter your \nanswer here: "), FI));
    EBFillIn = Named(new QLineEdit(FI), "EBFillIn");
    row->addWidget(EBFillIn, 1);
    BBCheckFI = NewStudyButton(FI, "BBCheckFI", QStringLiteral("&Check My Answer"));
    BBCheckFI->setDefault(true);
    row->addWidget(BBCheckFI);
    // The fill-in panel's glossary row uses the suffix "A", while the blanks panel's row uses
    // "AC".
    PGlossaryA = setupGlossaryRow(FI, QStringLiteral("PGlossaryA"), QStringLiteral("A"));
    column->addWidget(PGlossaryA);
    // Return in the box reaches the window, which clicks the default button.
    connect(BBCheckFI, &QPushButton::clicked, this, &TFQuestion::BBCheckFIClick);
}

void TFQuestion::setupBlanksPanel()
{
    CO = newAnswerPanel(QStringLiteral("CO"));
    auto* column = new QVBoxLayout(CO);
    column->setContentsMargins(6, 2, 6, 2);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    auto* grid = new QGridLayout;
    // Three rows of boxes in a 70-pixel panel: no room for the default spacing.
    grid->setVerticalSpacing(1);
    for (int k = 1; k <= 6; ++k) {
        LFIM[k] = new QLabel(QString::number(k) + QLatin1Char('.'), CO);
        LFIM[k]->setObjectName(QStringLiteral("LFIM") + QString::number(k));
        EFIM[k] = new QLineEdit(CO);
        // The names run "E1FIM" to "E6FIM", with the number in the middle. The labels are named
        // "LFIM1" to "LFIM6".
        EFIM[k]->setObjectName(QStringLiteral("E") + QString::number(k) + QStringLiteral("FIM"));
        // Blanks 1–3 fill columns 0 and 1, and blanks 4–6 fill columns 2 and 3, each in row (k -
        // 1) % 3. For example, blank 5 puts its label at row 1, column 2 and its box at row 1,
        // column 3.
        const int column = k <= 3 ? 0 : 2;
        grid->addWidget(LFIM[k], (k - 1) % 3, column);
        grid->addWidget(EFIM[k], (k - 1) % 3, column + 1);
    }
    row->addLayout(grid, 1);
    BBCheckFIM = NewStudyButton(CO, "BBCheckFIM", QStringLiteral("&Check My Answer"));
    BBCheckFIM->setDefault(true);
    row->addWidget(BBCheckFIM);
    PGlossaryC = setupGlossaryRow(CO, QStringLiteral("PGlossaryC"), QStringLiteral("AC"));
    column->addWidget(PGlossaryC);
    connect(BBCheckFIM, &QPushButton::clicked, this, &TFQuestion::BBCheckFIMClick);
}

void TFQuestion::setupBrowsePanel()
{
    // The browse steps and the find buttons belong to browse mode; the buttons exist so that the
    // panel choice can show and enable them.
    BR = newAnswerPanel(QStringLiteral("BR"));
    auto* row = new QHBoxLayout(BR);
    BBPreviousQuestion = NewStudyButton(BR, "BBPreviousQuestion", QStringLiteral("&Previous Question"));
    BBNextQuestion = NewStudyButton(BR, "BBNextQuestion", QStringLiteral("&Next Question"));
    BBFindPair = NewStudyButton(BR, "BBFindPair", QStringLiteral("&Find"));
    BBFindNext = NewStudyButton(BR, "BBFindNext", QStringLiteral("Find N&ext"));
    for (QWidget* w : {BBPreviousQuestion, BBNextQuestion, BBFindPair, BBFindNext})
        row->addWidget(w);
    // Next Question is the default, so Return steps forward while the browse panel is shown.
    BBNextQuestion->setDefault(true);
}

void TFQuestion::setupTimedPanel()
{
    TM = newAnswerPanel(QStringLiteral("TM"));
    auto* row = new QHBoxLayout(TM);
    BBStartTimed = NewStudyButton(TM, "BBStartTimed", QStringLiteral("&Start"));
    TB1 = Named(new QSlider(Qt::Horizontal, TM), "TB1");
    // The slider runs from 10 to 200 and starts at 100.
    TB1->setRange(10, 200);
    TB1->setValue(100);
    row->addWidget(BBStartTimed);
    row->addWidget(TB1, 1);
    connect(BBStartTimed, &QPushButton::clicked, this, [this] {
        // Start changes Timer2's tick to 10 ms, replacing the interval set in the constructor, and
        // starts it. Timer2Timer then runs every 10 ms until something changes the interval or
        // stops the timer.
        Timer2->setInterval(10);
        Timer2->start();
    });
}

void TFQuestion::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window manager's restore is no new showing of a pair.
    if (event->spontaneous())
        return;
    FormShow();
    // The hook is optional: it is called only when it has been set, and always after FormShow has
    // shown the pair.
    if (StudyHooks.QuestionShown)
        StudyHooks.QuestionShown();
}

void TFQuestion::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Only a hide by the program hands over through FormHide. A hide from the window manager, such
    // as a minimise, does not.
    if (!event->spontaneous())
        FormHide();
}

void TFQuestion::keyPressEvent(QKeyEvent* event)
{
    // This is a plain QWidget window rather than a QDialog, so Qt gives it no default-button
    // handling. ClickDefaultButton does that job, and a key it handles goes no further.
    if (ClickDefaultButton(this, event->key()))
        return;
    QWidget::keyPressEvent(event);
}

void TFQuestion::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base handler runs first, so FormResize works with the window's new size.
    FormResize();
}

} // namespace qm
