#include "editor/TFEditor.h"

#include "core/DeckDocument.h"
#include "core/Globals.h"
#include "core/WarningSlots.h"
#include "kit/widgets/RichEdit.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QTextCursor>

namespace qm {

namespace {

/// Text style k of the deck's style sheet: 1 the question's default, 2 the answer's.
kit::RichTextStyle deckTextStyle(int k)
{
    const QList<kit::RichTextStyle>& styles = DeckDocument.styles.textStyles;
    if (k >= 0 && k < styles.size())
        return styles[k];
    kit::RichTextStyle style;
    style.fontFamily = k == 2 ? QStringLiteral("Tahoma") : QStringLiteral("Arial");
    style.pointSize = 12;
    return style;
}

} // namespace

void TFEditor::QMemoRVDblClick(QObject* sender)
{
    auto* box = qobject_cast<kit::RichEdit*>(sender);
    if (!box)
        return;
    const bool question = box == QMemo || box == QQDMemo;
    const QString text = box->plainTextCRLF();
    // An empty box is one holding nothing at all: a box with only a picture has no text, but
    // selecting it whole would let the first key typed replace the picture.
    if (IsPlaceholderText(text, question) ||
        text.contains(question ? QStringLiteral("dummy question") : QStringLiteral("dummy answer")) ||
        box->isEmptyRich())
        box->prepareTyping(deckTextStyle(question ? 1 : 2), true);
}

void TFEditor::PlaceholderKey(QObject* sender, const QKeyEvent* event)
{
    auto* box = qobject_cast<kit::RichEdit*>(sender);
    if (box != QMemo && box != AMemo && box != QQDMemo && box != AQDMemo)
        return;
    const QString typed = event->text();
    const bool changesText = (!typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\r'))) ||
                             event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
                             event->matches(QKeySequence::Paste);
    if (!changesText)
        return;
    // A click into the box, or an arrow key, ends the placeholder's selection; what the user types
    // still replaces the whole placeholder instead of going into it.
    const bool question = box == QMemo || box == QQDMemo;
    if (IsPlaceholderText(box->plainTextCRLF(), question))
        box->prepareTyping(deckTextStyle(question ? 1 : 2), true);
}

void TFEditor::AQDMemoEnter(QObject* sender)
{
    QMemoRVDblClick(sender);
    if (sender == QQDMemo)
        CBAutoResetPage->setChecked(false);
}

void TFEditor::EMC1Enter(QObject* sender)
{
    auto* box = qobject_cast<kit::RichEdit*>(sender);
    // Already empty: emptying it again would also drop the paragraph direction the load gave it.
    if (!box || !box->isEmptyRich())
        return;
    box->prepareTyping(deckTextStyle(2), false);
}

void TFEditor::EH1Enter(QObject* sender)
{
    auto* box = qobject_cast<kit::RichEdit*>(sender);
    if (!box || !box->isEmptyRich())
        return;
    box->prepareTyping(deckTextStyle(1), false);
}

void TFEditor::QMemoExit(QObject* sender)
{
    auto* box = qobject_cast<kit::RichEdit*>(sender);
    if (!box)
        return;
    QTextCursor cursor = box->textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.clearSelection();
    box->setTextCursor(cursor);
    box->viewport()->update();
}

void TFEditor::QMemoPaste(QObject* sender, bool picture, bool text)
{
    if (sender != QMemo && sender != AMemo && sender != QQDMemo && sender != AQDMemo)
        return;
    if (!picture || text || !WarningSlotEnabled(wsGraphicsPaste))
        return;
    ShowWarningSlot(
        wsGraphicsPaste,
        QStringLiteral("Pasting graphics directly into Q's or A's is strongly discouraged unless you plan to only use "
                       "one or two in the entire study file. Files containing many pasted graphics become "
                       "increasingly slow to process - especially when editing. To remove the graphic that you have "
                       "just pasted, type Ctrl-z after closing this dialog.") +
            LineBreak + LineBreak +
            QStringLiteral("See Help|How Do I Best Use Graphics In My Files for detailed information on using ") +
            QStringLiteral("graphics in your study files."),
        QStringLiteral("Direct Graphics Pasting Into Q's and A's"));
}

} // namespace qm
