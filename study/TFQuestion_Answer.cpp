// TFQuestion: answer entry (choice buttons, true/false and yes/no, blanks, "Display the Answer"),
// the answer countdown, and finishing a question.

#include "study/TFQuestion.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "study/AnswerPanels.h"
#include "study/Grading.h"
#include "study/Selection.h"
#include "study/StudyHooks.h"
#include "study/StudyView.h"
#include "study/TFAnswer.h"
#include "study/TestTaking.h"

namespace qm {

namespace {

void clearGiven(int from, int to)
{
    for (int i = from; i <= to; ++i) {
        if (AnswerWork.GivenAnswer[i])
            AnswerWork.GivenAnswer[i]->clear();
    }
}

void setCell(kit::RichContent* cell, const QString& text, int style)
{
    if (cell)
        *cell = kit::RichContent::fromPlainText(text, style);
}

void newParagraph(kit::RichContent* cell, const QString& text, int style)
{
    if (!cell)
        return;
    cell->blocks.append(kit::RichBlock{});
    AppendText(*cell, text, style);
}

bool browsing()
{
    return QAMode == qaBrowse && !PreviewFromEditor;
}

/// Display Questions Only belongs to study runs: a preview from the editor shows its one pair with
/// its answer, and what the user gave, and goes back to the editor.
bool questionsOnly()
{
    return QOnly == 1 && !PreviewFromEditor;
}

} // namespace

void TFQuestion::BBMCClick(int slot)
{
    if (slot >= 1 && slot <= 6)
        BBMC[slot]->setEnabled(false);
}

void TFQuestion::BBMCAllClick()
{
    if (browsing()) {
        hide();
        show();
        return;
    }
    const QString caption = BBMCAll->text();
    if (caption == QLatin1String("&True") || caption == QLatin1String("&Yes")) {
        clearGiven(0, 6);
        const int style = StringStyle(AnswerFontForStrings);
        setCell(AnswerWork.GivenAnswer[1], QStringLiteral("A"), style);
        setCell(AnswerWork.GivenAnswer[0], caption.mid(1), style);
        finishQuestion();
        return;
    }
    clearGiven(0, 6);
    if (AnswerWork.ChosenTexts)
        AnswerWork.ChosenTexts->clear();
    if (AnswerWork.ChosenNumbers)
        AnswerWork.ChosenNumbers->clear();
    std::array<bool, 7> shown{};
    std::array<bool, 7> chosen{};
    for (int d = 1; d <= 6; ++d) {
        shown[d] = !BBMC[d]->isHidden();
        chosen[d] = !BBMC[d]->isEnabled();
    }
    const ChoiceAnswer answer = ChoiceAnswerCode(shown, chosen, MCChoiceOrder);
    const int style = StringStyle(AnswerFontForStrings);
    for (qsizetype i = 0; i < answer.chosenSlots.size(); ++i) {
        const QString lead = i == 0 ? QStringLiteral("Number ") : QStringLiteral(" And Number ");
        newParagraph(AnswerWork.ChosenNumbers, lead + QString::number(answer.stored[i]), style);
        newParagraph(AnswerWork.ChosenTexts, lead + QString::number(answer.chosenSlots[i]), style);
        if (AnswerWork.ChosenTexts) {
            AppendLineBreak(*AnswerWork.ChosenTexts);
            AppendLineBreak(*AnswerWork.ChosenTexts);
            if (const kit::RichContent* choice = CurrentSide.ChoiceData[answer.stored[i] - 1])
                AppendContent(*AnswerWork.ChosenTexts, *choice, true);
        }
    }
    if (answer.code == QLatin1String("N") || answer.code == QLatin1String("A")) {
        const QString all = answer.code == QLatin1String("N") ? QStringLiteral("None Of The Above")
                                                              : QStringLiteral("All Of The Above");
        setCell(AnswerWork.ChosenNumbers, all, style);
        setCell(AnswerWork.ChosenTexts, all, style);
    }
    setCell(AnswerWork.GivenAnswer[1], answer.code, style);
    if (!questionsOnly() && AnswerWork.GivenAnswer[0] && AnswerWork.ChosenTexts)
        *AnswerWork.GivenAnswer[0] = *AnswerWork.ChosenTexts;
    finishQuestion();
}

void TFQuestion::BBMCNoneClick()
{
    const QString caption = BBMCNone->text();
    if (caption == QLatin1String("&Reenable Buttons")) {
        clearGiven(1, 6);
        for (int d = 1; d <= 6; ++d)
            BBMC[d]->setEnabled(true);
        return;
    }
    clearGiven(0, 6);
    const int style = StringStyle(AnswerFontForStrings);
    setCell(AnswerWork.GivenAnswer[1], QStringLiteral("N"), style);
    setCell(AnswerWork.GivenAnswer[0], caption.mid(1), style);
    finishQuestion();
}

void TFQuestion::BBCheckFIClick()
{
    clearGiven(0, 6);
    const int style = StringStyle(sfAnswer);
    setCell(AnswerWork.GivenAnswer[1], EBFillIn->text(), style);
    setCell(AnswerWork.GivenAnswer[0], EBFillIn->text(), style);
    finishQuestion();
}

void TFQuestion::BBCheckFIMClick()
{
    clearGiven(1, 7);
    const int b = std::clamp(BlankCount, 1, 6);
    for (int k = 1; k <= b; ++k) {
        const QString text = EFIM[k]->text();
        if (!text.isEmpty())
            setCell(AnswerWork.GivenAnswer[k], text, StringStyle(sfAnswer));
        else
            setCell(AnswerWork.GivenAnswer[k], EmptyBlankMark, StringStyle(sfQuestion));
    }
    kit::RichContent* joined = CollectFillInAnswers();
    if (!questionsOnly() && AnswerWork.GivenAnswer[0] && joined)
        *AnswerWork.GivenAnswer[0] = *joined;
    finishQuestion();
}

kit::RichContent* TFQuestion::CollectFillInAnswers()
{
    kit::RichContent* cell = AnswerWork.GivenAnswer[7];
    if (!cell)
        return nullptr;
    cell->clear();
    QStringList entries;
    const int b = std::clamp(BlankCount, 1, 6);
    for (int k = 1; k <= b; ++k)
        entries.append(EFIM[k]->text());
    const QStringList lines = CollectFillInLines(entries);
    const int style = StringStyle(AnswerFontForStrings);
    for (const QString& line : lines)
        newParagraph(cell, line, style);
    return cell;
}

void TFQuestion::BBDispAnsClick()
{
    if (finishPreview())
        return;
    // A standard pair of a test is graded by nobody: it has no answer to store, and its record
    // stays unanswered. The test moves on as after an answer, so that the last question of a
    // one-pass test ends the test with its results written, rather than running into the end of
    // the pass, whose close writes nothing.
    if (FileKind == fkTest && QOnly == 1 && !BrowseModeActive()) {
        ApplyTestStep(TestAfterAnswer(), this);
        return;
    }
    if (KeepQOpen == 1)
        HideMinus();
    else
        hide();
    if (m_sideParsed && QOnly != 1 && QAMode >= qaEqual && QAMode <= qaLeitner)
        return;
    // Browse and fast timed mode choose no next pair: the pair is shown again.
    if (!BrowseModeActive())
        SelectNextPair();
    if (DeckOpen)
        showAgain();
}

void TFQuestion::finishQuestion()
{
    if (finishPreview())
        return;
    if (KeepQOpen == 1)
        HideMinus();
    else
        hide();
    if (browsing()) {
        showAgain();
        return;
    }
    if (QOnly != 1)
        return;
    if (FileKind == fkTest) {
        if (StudyHooks.CheckTestAnswer)
            StudyHooks.CheckTestAnswer();
        return;
    }
    SelectNextPair();
    if (DeckOpen)
        showAgain();
}

bool TFQuestion::finishPreview()
{
    if (!PreviewFromEditor)
        return false;
    hide();
    // A question that could not be read has no answer to show.
    if (PreviewFromEditor && !(FAnswer && FAnswer->isVisible()))
        leavePreview();
    return true;
}

void TFQuestion::leavePreview()
{
    // Hidden with the deck marked closed, the window hands nothing over to the answer window.
    const bool open = std::exchange(DeckOpen, false);
    hide();
    DeckOpen = open;
    PreviewFromEditor = false;
    if (StudyHooks.ShowEditor)
        StudyHooks.ShowEditor();
}

void TFQuestion::showAgain()
{
    // With KeepQOpen the window never went away: show it afresh.
    if (isVisible())
        FormShow();
    else
        show();
}

void TFQuestion::Timer2Timer()
{
    if (QAMode == qaFastTimed) {
        // Fast flash: the pace comes from the track bar. The next pair is shown in the window as
        // it stands (hand over, then show afresh, as with the question kept open): unmapping and
        // mapping the window at every step would take the focus from the main window, closing
        // its menus before the user can reach File or Options.
        if (++QuestionTicks >= 210 - TB1->value()) {
            HideMinus();
            CurrentPairNo = PairCount > 0 ? CurrentPairNo % PairCount + 1 : 1;
            if (DeckOpen && !isVisible()) {
                show();
            } else if (DeckOpen) {
                FormShow();
                if (StudyHooks.QuestionShown)
                    StudyHooks.QuestionShown();
            }
            QuestionTicks = 0;
        }
        return;
    }
    if (AutoPilot == 1 && QAMode >= qaEqual && QAMode <= qaRange) {
        // A question time below one second (a hand-edited file) is read as one.
        if (++QuestionTicks >= std::max(AutoQTime, 1))
            finishQuestion();
        return;
    }
    if (UseTimer == 1 && AutoPilot == 0 && QAMode >= qaEqual && QAMode <= qaLeitner) {
        ++QuestionTicks;
        if (ShowCountdown == 1) {
            PCategory->setText(QString::number(NumSeconds - QuestionTicks));
            if (AllowColorCoding == 1)
                SetPanelColour(PCategory, ColorOfNumber(ColorRed));
        }
        if (QuestionTicks == NumSeconds) {
            AnswerTimedOut = 1;
            Timer2->stop();
            clearGiven(0, 6);
            finishQuestion();
        }
        return;
    }
    // Nothing left to time (the autopilot was switched off while the timer ran): a timer kept
    // going would only wake the program every second.
    Timer2->stop();
}

} // namespace qm
