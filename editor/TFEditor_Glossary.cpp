// The pair editor's glossary rows: ten buttons per page that type their texts into the focused
// box, "Edit Buttons..." and the set selectors, which always show the same set.

#include "editor/TFEditor.h"

#include "core/Glossary.h"
#include "editor/EditorHooks.h"
#include "editor/EditorPages.h"
#include "editor/TFGlossary.h"
#include "editor/TFNGChar.h"
#include "study/GlossaryRow.h"

#include <QApplication>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

namespace qm {

namespace {

// Uses the main window's font when EditorHooks supplies a main window, otherwise the application
// font.
QFont editorMainFont()
{
    QWidget* main = EditorHooks.MainWindow ? EditorHooks.MainWindow() : nullptr;
    return main ? main->font() : QApplication::font();
}

} // namespace

void TFEditor::connectGlossary()
{
    // Both panels are wired alike; the question flag decides which glossary row a button types
    // from.
    for (EditorGlossaryPanel* panel : {QuestionPage->PGlossaryQ, AnswerPage->PGlossaryA}) {
        const bool question = panel == QuestionPage->PGlossaryQ;
        // Buttons are numbered from 1 to GlossaryButtonCount, so Buttons[0] gets no handler.
        for (int n = 1; n <= GlossaryButtonCount; ++n)
            connect(panel->Buttons[n], &QToolButton::clicked, this,
                    [this, question, n] { InsertGlossaryItem(question, n); });
        connect(panel->PageButton, &QToolButton::clicked, this, [this, panel] { SBPQClick(panel->PageButton); });
        connect(panel->SetNumber, &QSpinBox::valueChanged, this, [this, panel] { SEQChange(panel->SetNumber); });
    }
    // A page change brings the shown inserter back in front of the editor.
    connect(Notebook, &QStackedWidget::currentChanged, this, [] {
        if (FNGChar && FNGChar->isVisible()) {
            FNGChar->hide();
            FNGChar->show();
        }
    });
}

void TFEditor::SetupGlossaryButtons()
{
    const QFont mainFont = editorMainFont();
    CaptionGlossaryButtons(QuestionPage->PGlossaryQ->Buttons, GlossaryQ, true, mainFont);
    CaptionGlossaryButtons(AnswerPage->PGlossaryA->Buttons, GlossaryA, false, mainFont);
}

void TFEditor::InsertGlossaryItem(bool questionRow, int n)
{
    // Numbers outside 1..GlossaryButtonCount do nothing, so GlossaryQ and GlossaryA are read only
    // within that range.
    if (n < 1 || n > GlossaryButtonCount)
        return;
    TypeGlossaryText(questionRow ? GlossaryQ[n] : GlossaryA[n]);
}

void TFEditor::SBPQClick(QObject* sender)
{
    if (FNGChar && FNGChar->isVisible())
        FNGChar->hide();
    // Any sender other than the question panel's page button edits the answer glossary.
    const bool questions = sender == QuestionPage->PGlossaryQ->PageButton;
    // When EditGlossary returns false, the selectors and captions are left as they were.
    if (!EditGlossary(questions))
        return;
    for (QSpinBox* spin : {QuestionPage->PGlossaryQ->SetNumber, AnswerPage->PGlossaryA->SetNumber}) {
        // Blocked so that setting the value does not run SEQChange and load the set a second time.
        const QSignalBlocker block(spin);
        spin->setValue(UseGlossarySet);
    }
    SetupGlossaryButtons();
    PGlossaryQ->update();
    PGlossaryA->update();
}

void TFEditor::SEQChange(QObject* sender)
{
    QSpinBox* q = QuestionPage->PGlossaryQ->SetNumber;
    QSpinBox* a = AnswerPage->PGlossaryA->SetNumber;
    // Any sender other than the answer selector counts as the question one; for example, setting
    // the answer spin to 3 copies 3 into the question spin.
    QSpinBox* changed = sender == a ? a : q;
    QSpinBox* other = changed == q ? a : q;
    {
        // Blocking keeps the copied value from running SEQChange again for the other selector.
        const QSignalBlocker block(other);
        other->setValue(changed->value());
    }
    UseGlossarySet = changed->value();
    // The set is loaded before the captions are rebuilt, since SetupGlossaryButtons reads
    // GlossaryQ and GlossaryA.
    LoadGlossarySet(UseGlossarySet);
    SetupGlossaryButtons();
    PGlossaryQ->update();
    PGlossaryA->update();
}

} // namespace qm
