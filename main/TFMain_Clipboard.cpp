/*
 * Puts the current pair's question, answer or both on the clipboard by composing them into a rich
 * document first, and pastes the clipboard's plain text into whichever editor box has focus.
 */
#include "main/TFMain.h"

#include "core/Globals.h"
#include "main/PairTexts.h"
#include "editor/TFEditor.h"
#include "kit/widgets/RichEdit.h"

#include <QClipboard>
#include <QApplication>
#include <QMimeData>

namespace qm {

namespace {

void copyComposed(kit::RichDocument& document, bool (*compose)(kit::RichDocument&, int))
{
    // A pair number below 1 (no pair current) composes pair 1; with no deck open or a failed
    // composition, the clipboard is left as it was.
    if (!DeckOpen || !compose(document, CurrentPairNo < 1 ? 1 : CurrentPairNo))
        return;
    QApplication::clipboard()->setMimeData(PairTextMimeData(document));
}

} // namespace

void TFMain::PasteSpecial1Click()
{
    if (!FEditor)
        return;
    QList<kit::RichEdit*> boxes{FEditor->QQDMemo, FEditor->AQDMemo, FEditor->QMemo, FEditor->AMemo};
    for (auto* box : FEditor->EFIB)
        boxes << box;
    for (auto* box : FEditor->EMC)
        boxes << box;
    for (auto* box : FEditor->EH)
        boxes << box;
    for (auto* box : FEditor->ECMT)
        boxes << box;
    // Only the first focused box is handled: a read-only box or a clipboard without text ends the
    // search with nothing inserted.
    for (kit::RichEdit* box : boxes) {
        if (!box || !box->hasFocus())
            continue;
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        if (!box->isReadOnly() && mime && mime->hasText())
            box->insertPlainText(mime->text());
        return;
    }
}

void TFMain::EditCopyQClick()
{
    copyComposed(RichViewEdit3, FormatQuestionText);
}

void TFMain::EditCopyAClick()
{
    copyComposed(RichViewEdit3, FormatAnswerText);
}

void TFMain::EditCopyBothClick()
{
    copyComposed(RichViewEdit3, FormatBothText);
}

} // namespace qm
