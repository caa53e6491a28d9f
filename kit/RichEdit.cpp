/*
 * A text editor widget that exchanges its content as RichDocument and emits edited() only for
 * changes the user makes. Every load from code holds a LoadGuard on m_loading, and the
 * contentsChanged handler stays quiet while the count is above zero. When m_plainOnly is set,
 * pastes take only plain text.
 */
#include "kit/RichEdit.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace qm::kit {

namespace {

/// Counts content put in from code as loading, so edited() stays quiet.
struct LoadGuard {
    // A counter rather than a flag, so nested loads stay quiet until the outermost guard ends.
    explicit LoadGuard(int& counter)
        : m_counter(counter)
    {
        ++m_counter;
    }
    ~LoadGuard() { --m_counter; }
    int& m_counter;
};

} // namespace

RichEdit::RichEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (m_loading == 0)
            emit edited();
    });
}

void RichEdit::setRich(const RichContent& content, const RichStyleSheet& styles)
{
    LoadGuard guard(m_loading);
    RichDocument::contentToTextDocument(content, styles, *document());
    // Loaded content counts as unmodified, so only later edits mark the document as changed.
    document()->setModified(false);
}

void RichEdit::clearRich()
{
    LoadGuard guard(m_loading);
    document()->clear();
    document()->setModified(false);
}

void RichEdit::appendRichParagraph(const QString& text, const RichTextStyle& style, const RichParaStyle& para)
{
    // The whole document goes through RichDocument and back, with the new paragraph's styles
    // looked up or added in its style sheet.
    RichDocument doc = richDocument();
    if (doc.content.isEmpty())
        doc.content.clear();
    const int textStyle = doc.styles.textStyleIndex(style);
    const int paraStyle = doc.styles.paraStyleIndex(para);
    doc.content.appendParagraph(text, textStyle, paraStyle);
    setRichDocument(doc);
}

void RichEdit::setParagraphDirection(Qt::LayoutDirection direction)
{
    LoadGuard guard(m_loading);
    QTextCursor cursor(document());
    // The edit block makes the direction change of all blocks a single undo step.
    cursor.beginEditBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextCursor at(block);
        QTextBlockFormat format = block.blockFormat();
        format.setLayoutDirection(direction);
        at.setBlockFormat(format);
    }
    cursor.endEditBlock();
    // The default text option gives the direction to blocks added later as well.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(direction);
    document()->setDefaultTextOption(option);
}

RichDocument RichEdit::richDocument() const
{
    return RichDocument::fromTextDocument(*document());
}

QString RichEdit::plainTextCRLF() const
{
    QString text = richDocument().plainText();
    // Example: "a\nb" becomes "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

bool RichEdit::isEmptyRich() const
{
    return richDocument().content.isEmpty();
}

bool RichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // In plain-only mode, any source that has text can be pasted, whatever else it holds.
    if (m_plainOnly)
        return source->hasText();
    return QTextEdit::canInsertFromMimeData(source);
}

void RichEdit::insertFromMimeData(const QMimeData* source)
{
    if (m_plainOnly) {
        // Only the source's plain text is inserted, so its formatting and any non-text data are
        // dropped.
        if (source->hasText())
            textCursor().insertText(source->text());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

} // namespace qm::kit
