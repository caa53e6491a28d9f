#pragma once

#include <QObject>

class QAction;
class QToolButton;

namespace qm {

namespace kit {
class RichFormatActions;
}

class TFEditor;

/// The pair editor's text tools around its boxes: routes the boxes' entry, exit, double-click and
/// paste to the editor's handlers, and builds the formatting toolbar (ToolBar1) and context menu
/// of rich-text decks. Created with the editor and owned by it.
class EditorTextTools : public QObject {
    Q_OBJECT
public:
    explicit EditorTextTools(TFEditor* editor);

    kit::RichFormatActions* formatActions() const { return m_actions; }
    /// The insert-symbol button of the toolbar (the character inserter's command).
    QToolButton* insertSymbolButton() const { return m_insertSymbol; }
    /// Each load: the formatting commands only for a rich-text deck.
    void setRichDeck(bool rich);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();

    TFEditor* m_editor;
    kit::RichFormatActions* m_actions;
    QToolButton* m_insertSymbol = nullptr;
    QAction* m_insertSymbolAction = nullptr;
};

} // namespace qm
