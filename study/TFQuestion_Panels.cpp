// TFQuestion: the answer panel for the pair's kind and the mode, and the order of the choices.

#include "study/TFQuestion.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "study/AnswerPanels.h"
#include "study/AutoChoice.h"
#include "study/StudyHooks.h"
#include "study/StudyView.h"

namespace qm {

// Maps a shown slot (1 to 6) through MCChoiceOrder to a stored choice number and returns that
// choice, or nullptr when the slot or its order entry is outside 1 to 6. For example, with
// MCChoiceOrder[2] equal to 5, slot 2 shows ChoiceData[4].
const kit::RichContent* TFQuestion::GetRandomizedMC(int slot) const
{
    if (slot < 1 || slot > 6)
        return nullptr;
    const int k = MCChoiceOrder[slot];
    if (k < 1 || k > 6)
        return nullptr;
    return CurrentSide.ChoiceData[k - 1];
}

// Passing a frame outside these six hides all of them.
void TFQuestion::showOnly(QFrame* panel)
{
    for (QFrame* p : {DE, MC, FI, CO, BR, TM})
        p->setVisible(p == panel);
}

// Packs the mode and the pair's flags into a PanelInput and lets ChooseAnswerPanel pick the panel.
// It relies on ReversedShowing and m_secondAcceptedEmpty being set already, which FormShow does
// through decideSide before calling this.
void TFQuestion::setupAnswerPanel()
{
    const QString firstChoice = CurrentSide.ChoiceData[0] ? CurrentSide.ChoiceData[0]->plainText() : QString();
    PanelInput in;
    in.mode = QAMode;
    in.preview = PreviewFromEditor;
    in.firstChoiceEmpty = firstChoice.isEmpty();
    in.reversed = ReversedShowing;
    in.pseudoMC = PseudoMCOn;
    in.pseudoFIB = PseudoFIBOn;
    in.fibAsStandard = FIBAsStandardOn;
    in.fillIn = PairIsFillIn;
    in.multiFillIn = PairIsMultiFillIn;
    in.secondAcceptedEmpty = m_secondAcceptedEmpty;
    m_panel = ChooseAnswerPanel(in);
    switch (m_panel) {
    case TAnswerPanel::TM:
        showOnly(TM);
        SBToggleBrowse->hide();
        BBFindPair->show();
        BBFindNext->show();
        // The timed panel has no number buttons, so a real multiple choice pair only gets its
        // choices listed in the text.
        showChoicesWithoutPanel(firstChoice);
        return;
    case TAnswerPanel::BR:
        showOnly(BR);
        SBToggleBrowse->show();
        // Pairs are numbered 1 to PairCount. On pair 1 of 10, Previous is disabled and Next is
        // enabled.
        BBNextQuestion->setEnabled(CurrentPairNo < PairCount);
        BBPreviousQuestion->setEnabled(CurrentPairNo > 1);
        showChoicesWithoutPanel(firstChoice);
        return;
    default:
        break;
    }
    // An editor preview cannot switch into browsing.
    SBToggleBrowse->setVisible(!PreviewFromEditor);
    RealMCPair = false;
    if (m_panel == TAnswerPanel::MC) {
        // A real multiple choice pair has its own first choice and is asked from the question
        // side. Any other pair on this panel is an automatic multiple choice and always gets the
        // numbered layout.
        RealMCPair = !firstChoice.isEmpty() && !ReversedShowing;
        showOnly(MC);
        showChoicePanel(RealMCPair ? ChoiceKindOf(firstChoice) : TChoiceKind::Multiple);
    } else if (m_panel == TAnswerPanel::FI || m_panel == TAnswerPanel::CO) {
        showFillInPanel();
    } else {
        showOnly(DE);
    }
}

// True/false and yes/no reuse BBMCAll and BBMCNone as the two answers and hide the number buttons.
// Every other kind shows numbered buttons, with BBMCAll checking or entering the answer and
// BBMCNone enabling the buttons again.
void TFQuestion::showChoicePanel(TChoiceKind kind)
{
    if (kind == TChoiceKind::TrueFalse || kind == TChoiceKind::YesNo) {
        const bool trueFalse = kind == TChoiceKind::TrueFalse;
        Label2->clear();
        Label9->clear();
        Label3->setText(trueFalse ? QStringLiteral("The above statement is:") : QStringLiteral("The answer to"));
        Label8->setText(trueFalse ? QString() : QStringLiteral("the above question is:"));
        for (int d = 1; d <= 6; ++d)
            BBMC[d]->hide();
        BBMCAll->setText(trueFalse ? QStringLiteral("&True") : QStringLiteral("&Yes"));
        BBMCNone->setText(trueFalse ? QStringLiteral("&False") : QStringLiteral("&No"));
        return;
    }
    const bool test = FileKind == fkTest;
    Label2->setText(QStringLiteral("FIRST click on ALL buttons that match"));
    Label3->setText(QStringLiteral("the number of a correct answer"));
    Label8->setText(QStringLiteral("(NONE may be correct). THEN click"));
    Label9->setText(test ? QStringLiteral("Enter My Answer") : QStringLiteral("Check My Answer"));
    BBMCAll->setText(test ? QStringLiteral("&Enter My Answer") : QStringLiteral("&Check My Answer"));
    BBMCNone->setText(QStringLiteral("&Reenable Buttons"));
    for (int d = 1; d <= 6; ++d)
        BBMC[d]->setEnabled(true);

    // On a try-again of a real pair, the earlier order is kept, so the numbers match what was
    // shown before. An automatic multiple choice picks new choices on every showing. While a jump
    // is in progress, the stored order is used.
    if (!TryAgain || PseudoMCOn) {
        if ((RandomizeMC != 0 || (PseudoMCOn && !RealMCPair)) && !JumpInProgress) {
            // Choices are picked before ordering, so the order covers the new ChoiceCount.
            if (PseudoMCOn && !RealMCPair)
                PickAutomaticChoices();
            ShuffleChoiceOrder(ChoiceCount);
        } else {
            if (PseudoMCOn && !RealMCPair)
                PickAutomaticChoices();
            SetIdentityChoiceOrder();
        }
    }
    appendChoiceLines(true);
    // Hides the buttons above ChoiceCount but always keeps button 1. For ChoiceCount 3, buttons 6,
    // 5 and 4 are hidden.
    for (int d = 6; d > std::max(ChoiceCount, 1); --d)
        BBMC[d]->hide();
}

// Appends the numbered choice lines to the side's own text in place. The choices follow the shown
// order, with at most six.
void TFQuestion::appendChoiceLines(bool buttons)
{
    if (!CurrentSide.TextData)
        return;
    kit::RichContent& text = *CurrentSide.TextData;
    if (!text.isEmpty()) {
        // The copy is taken before the line break and the choices are added, so QuestionBody holds
        // the bare question.
        if (AnswerWork.QuestionBody)
            *AnswerWork.QuestionBody = text;
        AppendLineBreak(text);
    }
    const int style = StringStyle(AnswerFontForStrings);
    for (int d = 1; d <= ChoiceCount && d <= 6; ++d) {
        if (buttons)
            BBMC[d]->show();
        text.blocks.append(kit::RichBlock{});
        AppendText(text, QString::number(d) + QStringLiteral(". "), style);
        // A missing choice leaves just its number on the line.
        if (const kit::RichContent* choice = GetRandomizedMC(d))
            AppendContent(text, *choice, true);
    }
}

void TFQuestion::showChoicesWithoutPanel(const QString& firstChoice)
{
    RealMCPair = !firstChoice.isEmpty() && !ReversedShowing;
    // Only a real pair of the Multiple kind gets its choices listed, in stored order and without
    // buttons.
    if (!RealMCPair || ChoiceKindOf(firstChoice) != TChoiceKind::Multiple)
        return;
    SetIdentityChoiceOrder();
    appendChoiceLines(false);
}

void TFQuestion::PickAutomaticChoices()
{
    // Automatic multiple choice: choice 1 is the pair's own answer (its question when asked from
    // the answer side); the other choices come from the pool of automatic multiple choice, which
    // is built when the deck run starts. Without a pool the pair shows its one choice.
    if (!CurrentSide.ChoiceData[0])
        return;
    const kit::RichContent* own = (AnsFirst || RandAnsFirst) ? AnswerWork.QuestionCopy : AnswerWork.AnswerCopy;
    *CurrentSide.ChoiceData[0] = own ? *own : kit::RichContent();
    // Choices 2 to 6 are emptied, so the previous pair's choices cannot show when the pool
    // supplies fewer.
    for (int k = 1; k < 6; ++k) {
        if (CurrentSide.ChoiceData[k])
            CurrentSide.ChoiceData[k]->clear();
    }
    ChoiceCount = AutoChoicesForQuestion();
}

void TFQuestion::showFillInPanel()
{
    const bool test = FileKind == fkTest;
    const QString check = test ? QStringLiteral("&Enter My Answer") : QStringLiteral("&Check My Answer");
    if (m_panel == TAnswerPanel::CO) {
        showOnly(CO);
        showGlossaryRow();
        BBCheckFIM->setText(check);
        // The blanks are counted on the answer side.
        ParseShownSide(QStringLiteral("A"), CurrentPairNo);
        // Keeps between one and six boxes. For example, a BlankCount of 0 still shows box 1, and a
        // BlankCount of 9 shows six boxes.
        const int b = std::clamp(BlankCount, 1, 6);
        for (int k = 2; k <= 6; ++k) {
            EFIM[k]->setVisible(k <= b);
            LFIM[k]->setVisible(k <= b);
        }
        EFIM[1]->show();
        LFIM[1]->show();
        FocusStudyControl(EFIM[1]);
        // Parsing the answer side replaced CurrentSide, so the side actually asked is parsed again
        // before its text is shown.
        ParseShownSide(ReversedShowing ? QStringLiteral("A") : QStringLiteral("Q"), CurrentPairNo);
        return;
    }
    showOnly(FI);
    showGlossaryRow();
    BBCheckFI->setText(check);
    FocusStudyControl(EBFillIn);
}

} // namespace qm
