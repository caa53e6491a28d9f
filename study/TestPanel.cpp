/*
 * The test panel of the question window. The constructor builds the widgets and grid.
 * ShowForCurrentQuestion then rereads the globals CurrentPairNo, PairCount, OnePassTest and
 * AllowColorCoding and the answer records each time, so the panel keeps no test state of its own
 * beyond its widgets. It also sets the shared AllAnsweredShown flag. SetRemaining only sets the
 * countdown text; whether that text is visible is decided by ShowForCurrentQuestion.
 */
#include "study/TestPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include "core/DeckDocument.h"
#include "core/Globals.h"
#include "core/TestAnswers.h"
#include "kit/base/Dialogs.h"
#include "study/TestTaking.h"

namespace qm {

namespace {

// Sets the object name and returns the same widget, so creation and naming fit in one expression.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// An invalid colour turns filling off and restores the parent's window colour, so the panel needs
// a parent widget.
void setPanelColour(QLabel* panel, const QColor& colour)
{
    panel->setAutoFillBackground(colour.isValid());
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour.isValid() ? colour : panel->parentWidget()->palette().color(QPalette::Window));
    panel->setPalette(palette);
}

} // namespace

QColor TestPanel::UnansweredColour()
{
    return QColor(0xFF, 0x00, 0x00);
}

QColor TestPanel::AnsweredColour()
{
    return QColor(0xC0, 0xDC, 0xC0);  // money green
}

TestPanel::TestPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TestPanel"));
    PQTest = named(new QLabel(this), "PQTest");
    PQTest->setAlignment(Qt::AlignCenter);
    PQTest->setFrameShape(QFrame::Panel);
    PQTest->setMinimumWidth(40);
    LMaxNum = named(new QLabel(this), "LMaxNum");
    PLeftTest = named(new QLabel(this), "PLeftTest");
    PLeftTest->setFrameShape(QFrame::Panel);
    PLeftTest->setAlignment(Qt::AlignCenter);
    LStoredAnswer = named(new QLabel(QStringLiteral("Currently Stored Answer "), this), "LStoredAnswer");
    MAnswer = named(new QTextEdit(this), "MAnswer");
    MAnswer->setReadOnly(true);
    MAnswer->setMaximumHeight(60);
    MOnePassWarning = named(new QTextEdit(this), "MOnePassWarning");
    MOnePassWarning->setReadOnly(true);
    MOnePassWarning->setPlainText(QStringLiteral("!!WARNING!!\nThis test only allows ONE pass \nthrough the questions.  "));
    MOnePassWarning->setStyleSheet(QStringLiteral("QTextEdit { color: white; background: red; font-weight: bold; }"));
    MOnePassWarning->setMaximumHeight(60);
    PTimer = named(new QLabel(this), "PTimer");
    PTimer->setFrameShape(QFrame::Panel);
    PTimer->setAlignment(Qt::AlignCenter);
    LRemaining = named(new QLabel(QStringLiteral("Time Remaining"), this), "LRemaining");
    BBSkip = named(new QPushButton(QStringLiteral("&Skip"), this), "BBSkip");
    BBNextUnanswered = named(new QPushButton(QStringLiteral("&Next Unanswered  "), this), "BBNextUnanswered");
    BBForward = named(new QPushButton(QStringLiteral("&F"), this), "BBForward");
    BBBack = named(new QPushButton(QStringLiteral("&B"), this), "BBBack");
    SBTestHint = named(new QToolButton(this), "SBTestHint");
    SBTestHint->setText(QStringLiteral("?"));

    // Rows: 0 number and count left, 1–2 stored answer, 3 one-pass warning, 4 countdown, 5 moves,
    // 6 next unanswered.
    auto* layout = new QGridLayout(this);
    auto* number = new QHBoxLayout;
    number->addWidget(PQTest);
    number->addWidget(LMaxNum);
    number->addStretch();
    number->addWidget(new QLabel(QStringLiteral("Left:"), this));
    number->addWidget(PLeftTest);
    layout->addLayout(number, 0, 0, 1, 2);
    layout->addWidget(LStoredAnswer, 1, 0, 1, 2);
    layout->addWidget(MAnswer, 2, 0, 1, 2);
    layout->addWidget(MOnePassWarning, 3, 0, 1, 2);
    layout->addWidget(LRemaining, 4, 0);
    layout->addWidget(PTimer, 4, 1);
    auto* moves = new QHBoxLayout;
    moves->addWidget(BBBack);
    moves->addWidget(BBSkip);
    moves->addWidget(BBForward);
    moves->addWidget(SBTestHint);
    layout->addLayout(moves, 5, 0, 1, 2);
    layout->addWidget(BBNextUnanswered, 6, 0, 1, 2);
}

void TestPanel::ShowForCurrentQuestion(bool timed)
{
    // Only the value 1 means one pass. Such a test hides the stored answer and disables Back and
    // Forward, so no question can be revisited.
    const bool onePass = OnePassTest == 1;
    MOnePassWarning->setVisible(onePass);
    MAnswer->setVisible(!onePass);
    LStoredAnswer->setVisible(!onePass);
    BBBack->setEnabled(!onePass);
    BBForward->setEnabled(!onePass);

    PTimer->setVisible(timed);
    LRemaining->setVisible(timed);

    PQTest->setText(QString::number(CurrentPairNo));
    LMaxNum->setText(QStringLiteral("Of ") + QString::number(PairCount));

    // A missing record, for a number outside the table, is treated as unanswered.
    const TTestAnswerRec* rec = CurrentPairNo >= 1 && static_cast<size_t>(CurrentPairNo) < TestAnswers.size()
                                    ? &TestAnswers[static_cast<size_t>(CurrentPairNo)]
                                    : nullptr;
    const bool unanswered = !rec || rec->Mark == tmUnanswered;
    // Any value but 1 leaves the number panel uncoloured.
    if (AllowColorCoding == 1)
        setPanelColour(PQTest, unanswered ? UnansweredColour() : AnsweredColour());
    else
        setPanelColour(PQTest, QColor());
    // Cleared every time, so the previous question's answer never stays on show.
    MAnswer->clear();
    if (!unanswered && rec->GivenAnswerData) {
        QTextDocument* document = MAnswer->document();
        // Rendered with the working document's styles, the ones the stored runs refer to.
        kit::RichDocument::contentToTextDocument(*rec->GivenAnswerData, WorkDocument.styles, *document);
        // The deck's text styles at size 8: each run carries its style's own size, which a
        // document's default font cannot override, so the shown copy is resized run by run (the
        // stored answer keeps its sizes).
        QFont small = document->defaultFont();
        small.setPointSize(StoredAnswerPointSize);
        document->setDefaultFont(small);
        QTextCursor all(document);
        all.select(QTextCursor::Document);
        QTextCharFormat size;
        size.setFontPointSize(StoredAnswerPointSize);
        // Merging changes only the size, so bold, italic and colour survive.
        all.mergeCharFormat(size);
    }

    // Counted over questions 1..PairCount on every call, not tracked incrementally.
    const int left = UnansweredCount();
    PLeftTest->setText(QString::number(left));
    // Disabled when nothing is left or when the test allows one pass.
    BBNextUnanswered->setEnabled(left > 0 && !onePass);
    // The flag is never cleared here, so if a skip later brings the count back to zero, the
    // message stays silent.
    if (left == 0 && !AllAnsweredShown) {
        AllAnsweredShown = true;
        kit::Dialogs::show(AllAnsweredText);
    }
}

void TestPanel::SetRemaining(const QString& text)
{
    // Visibility is set by ShowForCurrentQuestion; in an untimed test the text is set but stays
    // hidden.
    PTimer->setText(text);
}

} // namespace qm
