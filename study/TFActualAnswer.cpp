/*
 * Builds the "Your Answer Was..." dialog: a read-only rich-text view above a centred OK button
 * that accepts the dialog. FormShow is meant to run before each showing: it applies the main
 * window's font where that hook is set, colours the view for the side being shown and refills it
 * from the first given answer.
 */
#include "study/TFActualAnswer.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/DeckTable.h"
#include "core/Globals.h"
#include "study/StudyHooks.h"
#include "study/StudyView.h"

namespace qm {

TFActualAnswer::TFActualAnswer(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFActualAnswer"));
    setWindowTitle(QStringLiteral("Your Answer Was..."));
    resize(420, 300);
    auto* layout = new QVBoxLayout(this);
    Memo1 = new QTextBrowser(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Links in the answer text are not followed, so a click never replaces the shown answer.
    Memo1->setOpenLinks(false);
    layout->addWidget(Memo1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
}

void TFActualAnswer::FormShow()
{
    if (StudyHooks.MainFont)
        setFont(StudyHooks.MainFont());
    // The question side's background is used while ReversedShowing is set, the answer side's
    // otherwise.
    SetViewBackground(Memo1, ReversedShowing ? QCurBkGndColor : ACurBkGndColor);
    // Cleared first, so that with no given answer the view shows nothing rather than the previous
    // answer.
    Memo1->clear();
    if (AnswerWork.GivenAnswer[0])
        ShowRichContent(Memo1, *AnswerWork.GivenAnswer[0], false);
}

} // namespace qm
