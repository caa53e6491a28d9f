#include "main/TFMain.h"

#include "core/Globals.h"
#include "main/PairTexts.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qm {

namespace {

void copyComposed(kit::RichDocument& document, bool (*compose)(kit::RichDocument&, int))
{
    if (!DeckOpen || !compose(document, CurrentPairNo < 1 ? 1 : CurrentPairNo))
        return;
    QGuiApplication::clipboard()->setMimeData(PairTextMimeData(document));
}

} // namespace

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
