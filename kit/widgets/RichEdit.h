#pragma once

#include "kit/base/LayoutBudget.h"
#include "kit/base/RichDocument.h"

#include <QTextEdit>

namespace qm::kit {

/// The one rich editing box: a QTextEdit whose content comes from and goes back to our rich model
/// (RichContent with the style sheet it uses). Content put in from code does not count as an edit;
/// edited() fires only for changes the user (or an editing command) makes. With plainOnly set,
/// pasting and dropping insert the text alone, because a plain-text deck cannot keep formatting.
/// Otherwise what is pasted or dropped goes through our model on its way in, so the box shows only
/// what a save keeps; a picture alone (a screenshot) is inserted as a picture.
class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget* parent = nullptr);

    void setPlainOnly(bool plainOnly) { m_plainOnly = plainOnly; }
    bool plainOnly() const { return m_plainOnly; }

    /// Replaces the content by `content` in `styles` (not an edit): undo starts from it afresh.
    void setRich(const RichContent& content, const RichStyleSheet& styles);
    void setRichDocument(const RichDocument& document) { setRich(document.content, document.styles); }
    /// Empties the box (not an edit): undo starts from it afresh.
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

    /// Gets the box ready for typing in `style` (not an edit): with wholeText every character of
    /// the box takes the style and all of it is selected, so the first key typed replaces it; an
    /// empty box types in the style wherever the user clicks.
    void prepareTyping(const RichTextStyle& style, bool wholeText);

signals:
    /// The user changed the content.
    void edited();
    /// Something was pasted or dropped in: whether a picture went in, and whether the source
    /// offered plain text as well.
    void mimeInserted(bool picture, bool text);

public:
    /// The clipboard type holding a selection of ours in the native snippet format, pictures
    /// included (HTML names a picture by a resource of the box it came from).
    static QString nativeMimeType();
    /// The most characters a paste puts in: what a window lays out at once (LayoutBudget).
    static constexpr qsizetype MaxPastedCharacters = LayoutBudget::ShownUnits / LayoutBudget::CharUnits;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    /// Inserts content given in its own style sheet at the cursor, pictures included.
    void insertRich(const RichDocument& document);
    /// After a change made from code: the undo history stays empty when it was empty before.
    void forgetProgramStep(bool hadUserSteps);
    /// Inserts pasted text, cut at MaxPastedCharacters (and said so).
    void insertPastedText(const QString& text);

    bool m_plainOnly = false;
    int m_loading = 0;
};

} // namespace qm::kit
