#pragma once

#include "kit/RichDocument.h"

#include <QTextEdit>

namespace qm::kit {

/// The one rich editing box: a QTextEdit whose content comes from and goes back to our rich model
/// (RichContent with the style sheet it uses). Content put in from code does not count as an edit;
/// edited() fires only for changes the user (or an editing command) makes. With plainOnly set,
/// pasting and dropping insert the text alone, because a plain-text deck cannot keep formatting.
class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget* parent = nullptr);

    void setPlainOnly(bool plainOnly) { m_plainOnly = plainOnly; }
    bool plainOnly() const { return m_plainOnly; }

    /// Replaces the content by `content` in `styles` (not an edit).
    void setRich(const RichContent& content, const RichStyleSheet& styles);
    void setRichDocument(const RichDocument& document) { setRich(document.content, document.styles); }
    /// Empties the box (not an edit).
    void clearRich();
    /// Appends one paragraph of text (not an edit); an empty box takes it as its first paragraph.
    void appendRichParagraph(const QString& text, const RichTextStyle& style, const RichParaStyle& para = {});
    /// Makes every paragraph read right-to-left or left-to-right (not an edit).
    void setParagraphDirection(Qt::LayoutDirection direction);

    /// The content with a style sheet of its own (styles numbered in order of first use).
    RichDocument richDocument() const;
    /// The box's text, paragraphs joined by CR LF: what limits count and placeholders compare with.
    QString plainTextCRLF() const;
    /// No item, or one empty paragraph.
    bool isEmptyRich() const;

signals:
    /// The user changed the content.
    void edited();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_plainOnly = false;
    int m_loading = 0;
};

} // namespace qm::kit
