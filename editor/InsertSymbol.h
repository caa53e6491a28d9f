#pragma once

#include <QDialog>

class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace qm {

class CharacterGrid;

/// "Insert Symbol": a character chosen from a font, either as a Unicode character (character set
/// 1) or as a byte of a single-byte Windows character set. "Insert" (Enter, or a double click on a
/// character) accepts; "Close" (Esc) rejects.
class TFInsertSymbol : public QDialog {
    Q_OBJECT
public:
    explicit TFInsertSymbol(QWidget* parent = nullptr);

    /// Preselects a character code in a font with a character set.
    void setChoice(int code, const QString& fontName, int charset);
    int charCode() const;
    QString fontName() const;
    int charset() const;

    QFontComboBox* CBFont = nullptr;
    QComboBox* CBCharset = nullptr;
    QSpinBox* SECode = nullptr;
    CharacterGrid* Grid = nullptr;
    QLabel* LPreview = nullptr;
    QPushButton* BBInsert = nullptr;
    QPushButton* BBClose = nullptr;

private:
    void refresh();
    bool m_updating = false;
    // The font asked for and the family the font list shows for it: where the two differ the
    // machine lacks the font, and the deck keeps the name it asked for.
    QString m_askedFont;
    QString m_shownFont;
};

/// The character code of a character set stands for: set 1 (the default set) takes the code as a
/// Unicode character; the symbol set (2) keeps the byte as it is, for the symbol font to draw; the
/// other sets map the byte through their code page. Empty: nothing to insert.
QString CharsetCharacter(int charset, int code);

/// Puts one symbol into a box at its caret: a rich box takes it in its current text style with
/// the chosen font (the style current before stays current afterwards); a plain box takes the
/// character alone. Nothing happens without a character or a box.
void InsertSymbolInto(QWidget* target, int code, const QString& fontName, int charset);

/// The insert-symbol command: shows the symbol dialog, starting at LastCharCode, LastFontName and
/// LastCharset (kept with the deck's options), inserts the chosen symbol into target and shows the
/// dialog again after every insert until the user closes it. Every choice is remembered in those
/// three options. target may be a rich box or a one-line box; it may go away meanwhile.
void runInsertSymbol(QWidget* window, QWidget* target);

} // namespace qm
