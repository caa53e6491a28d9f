/*
 * Shows a dialog of progress counts for the deck whose globals are loaded, with buttons that clear
 * today's or the long-term counts. The constructor builds every label once. FormShow fills the
 * labels from CountFileStatistics and chooses which status group to show. ShowModal runs FormShow,
 * the modal loop and then FormClose, in that order. Each clear asks first, clears, and calls
 * FormShow again so the same open dialog shows the new counts. The read-only flag is set before
 * ShowModal; it hides the clear buttons, makes their handlers return at once, and leaves focus
 * where it was on close.
 */
#include "main/TFStats.h"

#include "core/FileStatistics.h"
#include "core/Globals.h"
#include "core/RecentFiles.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/WindowPlace.h"
#include "main/FormSupport.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Makes a right-aligned count label that starts at "0". Its least width is that of seven zeros, so
// counts up to seven digits fit without the form widening as the numbers change.
QLabel* number(QWidget* parent, const char* name)
{
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    return label;
}

// The button is not auto-default, so Enter goes to the button set as default (Close here) rather
// than to the focused one.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

// True only when the user picks Yes; any other result counts as no.
bool askSure(const QString& caption, const QString& text, QWidget* parent)
{
    return kit::Dialogs::message(caption, text, kit::MsgIcon::Question, kit::MsgButtons::YesNo, parent) ==
           kit::MsgResult::Yes;
}

} // namespace

TFStats::TFStats(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFStats"));
    setWindowTitle(QStringLiteral("File Statistics for:"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setMargin(4);

    auto* deck = new QGroupBox(QStringLiteral("Deck Information"), this);
    auto* deckForm = new QFormLayout(deck);
    deckForm->addRow(QStringLiteral("Number of Pairs"), LMaxNumber = number(deck, "LMaxNumber"));
    deckForm->addRow(QStringLiteral("Number of Categories"), LCategories = number(deck, "LCategories"));
    deckForm->addRow(QStringLiteral("Number of Disabled Pairs"), LDisabled = number(deck, "LDisabled"));
    deckForm->addRow(QStringLiteral("Number of Priority Pairs"), LPriority = number(deck, "LPriority"));

    GroupBox2 = new QGroupBox(QStringLiteral("History Mode Status"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* history = new QFormLayout(GroupBox2);
    history->addRow(QStringLiteral("Unlearned"), LUnlearned = number(GroupBox2, "LUnlearned"));
    history->addRow(QStringLiteral("Short Term Learned"), LShort = number(GroupBox2, "LShort"));
    history->addRow(QStringLiteral("Long Term Learned"), LLong = number(GroupBox2, "LLong"));

    // The Leitner group takes the history group's place in the Leitner mode.
    GroupBox4 = new QGroupBox(QStringLiteral("Leitner Box Status"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto* boxes = new QGridLayout(GroupBox4);
    // Labels go in entries 1..9 of LB, and entry 0 stays null. The grid fills column by column,
    // three rows each: box 1 is at row 0, column 0; box 3 at row 2, column 0; box 4 at row 0,
    // column 1; box 9 at row 2, column 2.
    for (int n = 1; n <= 9; ++n) {
        auto* label = new QLabel(GroupBox4);
        label->setObjectName(QStringLiteral("LB%1").arg(n));
        LB[static_cast<size_t>(n)] = label;
        boxes->addWidget(label, (n - 1) % 3, (n - 1) / 3);
    }

    auto* overTime = new QGroupBox(QStringLiteral("Correct/Incorrect Over Time"), this);
    auto* timeForm = new QFormLayout(overTime);
    timeForm->addRow(QStringLiteral("Correct Today"), LCorrectToday = number(overTime, "LCorrectToday"));
    timeForm->addRow(QStringLiteral("Incorrect Today"), LIncorrectToday = number(overTime, "LIncorrectToday"));
    timeForm->addRow(QStringLiteral("Correct Since Last Cleared"), LCorrectSLC = number(overTime, "LCorrectSLC"));
    timeForm->addRow(QStringLiteral("Incorrect Since Last Cleared"),
                     LIncorrectSLC = number(overTime, "LIncorrectSLC"));

    BBClearToday = button(this, "BBClearToday", QStringLiteral("Clear &Today"), QStringLiteral("Clear Today's Statistics"));
    BBClearLongTerm = button(this, "BBClearLongTerm", QStringLiteral("Clear &Long Term"),
                             QStringLiteral("Clear Long Term Statistics"));
    // FormShow hides this button on every showing.
    BBAdvanced = button(this, "BBAdvanced", QStringLiteral("&Advanced..."), QString());
    BBClose = button(this, "BBClose", QStringLiteral(" &Close"), QStringLiteral("Exit this dialog"));
    // Close is the one default button, so Enter closes the dialog.
    BBClose->setDefault(true);
    connect(BBClearToday, &QPushButton::clicked, this, &TFStats::BBClearTodayClick);
    connect(BBClearLongTerm, &QPushButton::clicked, this, &TFStats::BBClearLongTermClick);
    connect(BBClose, &QPushButton::clicked, this, &TFStats::BBCloseClick);

    auto* grid = new QGridLayout;
    grid->addWidget(deck, 0, 0);
    grid->addWidget(GroupBox2, 0, 1);
    // Both status groups share cell (0, 1). FormShow makes only one of them visible, so they never
    // overlap on screen.
    grid->addWidget(GroupBox4, 0, 1);
    grid->addWidget(overTime, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BBClearToday);
    buttons->addWidget(BBClearLongTerm);
    buttons->addWidget(BBAdvanced);
    buttons->addStretch(1);
    buttons->addWidget(BBClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel2);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TFStats::FormShow()
{
    // Re-applied on every showing, so a change to the main window's font reaches this dialog too.
    setFont(MainWindowFont());
    BBAdvanced->hide();
    BBClearToday->setVisible(!m_readOnlyView);
    BBClearLongTerm->setVisible(!m_readOnlyView);
    // With MultiUser equal to 1 the title names the student, e.g. ID 42 gives "File Statistics for
    // Student ID 42 for:".
    setWindowTitle(MultiUser == 1
                       ? QStringLiteral("File Statistics for Student ID ") + MultiUserID + QStringLiteral(" for:")
                       : QStringLiteral("File Statistics for:"));
    // A compiled study file is studied from the source unpacked out of it; name the archive.
    Panel2->setText(ShownDeckName(ShortenFilePath(StatsDeckPath), FileKind == fkStudy ? fkStudy : fkSource));

    // Counted afresh on each call, which is what lets a clear show its effect at once.
    const TFileStatistics stats = CountFileStatistics();
    LMaxNumber->setNum(stats.pairs);
    LCategories->setNum(stats.categories);
    LUnlearned->setNum(stats.unlearned);
    LShort->setNum(stats.shortTerm);
    LLong->setNum(stats.longTerm);
    LDisabled->setNum(stats.disabled);
    LPriority->setNum(stats.priority);
    LCorrectToday->setNum(stats.correctToday);
    LIncorrectToday->setNum(stats.incorrectToday);
    LCorrectSLC->setNum(stats.correctTotal);
    LIncorrectSLC->setNum(stats.incorrectTotal);

    // In the Leitner mode the box labels are filled and the Leitner group replaces the history
    // group. Otherwise the box labels keep whatever text they had, unseen.
    const bool leitner = QAMode == qaLeitner;
    if (leitner) {
        for (int n = 1; n <= 9; ++n) {
            QLabel* label = LB[static_cast<size_t>(n)];
            label->setText(QStringLiteral("Box %1 - %2").arg(n).arg(stats.leitnerBoxes[static_cast<size_t>(n)]));
            // Boxes 1 to 3 always show. Box n above 3 shows only when LeitnerBoxCount is at least
            // n, e.g. a count of 5 shows boxes 1 to 5 and hides 6 to 9.
            label->setVisible(n <= 3 || LeitnerBoxCount >= n);
        }
    }
    GroupBox2->setVisible(!leitner);
    GroupBox4->setVisible(leitner);
}

// Hiding a modal dialog would end its exec(), so a clear recounts in place.
void TFStats::BBClearTodayClick()
{
    // Guards the handler as well as the hidden button, so a call made without a click still clears
    // nothing in a read-only view.
    if (m_readOnlyView)
        return;
    if (!askSure(QStringLiteral("Reset Today's Statistics"),
                 QStringLiteral("This will reset today's Statistics - are you sure?"), this))
        return;
    ClearTodayStatistics();
    FormShow();
}

void TFStats::BBClearLongTermClick()
{
    if (m_readOnlyView)
        return;
    if (!askSure(QStringLiteral("Reset Long Term Statistics"),
                 QStringLiteral("This will reset the long term Statistics - are you sure?"), this))
        return;
    ClearLongTermStatistics();
    FormShow();
}

void TFStats::BBCloseClick()
{
    // Drops the most recent application override cursor; accept() then ends the modal loop with
    // Accepted.
    QApplication::restoreOverrideCursor();
    accept();
}

void TFStats::FormClose()
{
    // Opened from the Subject Outline: no deck is open and the outline stays in front.
    if (m_readOnlyView)
        return;
    // Chooses the question window when QuestionIsUp, else the answer window. It is brought forward
    // only if it exists and is visible, so focus returns to the study session behind this dialog.
    QWidget* study = QuestionIsUp ? static_cast<QWidget*>(FQuestion) : static_cast<QWidget*>(FAnswer);
    if (study && study->isVisible()) {
        study->raise();
        study->activateWindow();
    }
}

// Fills the counts before the dialog is centred and shown. FormClose runs after the loop however
// it ended, and exec's result is returned.
int TFStats::ShowModal()
{
    FormShow();
    kit::CentreOnScreen(this);
    const int result = kit::Dialogs::execModal(this);
    FormClose();
    return result;
}

} // namespace qm
