#pragma once

// The pieces the glossary rows of the pair editor and of the question window share: ten buttons
// that never take the keyboard focus, a set selector changed only by its arrows, the captions, and
// typing a text into the box that has the focus.

#include "core/Globals.h"

#include <QSpinBox>
#include <array>

class QBoxLayout;
class QToolButton;

namespace qm {

/// The glossary set selector: 1..9, changed by its arrows (and the arrow keys) only.
class GlossarySetSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit GlossarySetSpinBox(QWidget* parent = nullptr);
    /// Wide enough that its number box is never narrower than a line box needs in its font.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
};

using GlossaryButtonArray = std::array<QToolButton*, 11>; // buttons 1..10, entry 0 unused

/// Buttons "G1".."G10" named prefix + n + suffix (SBG1Q, SBG1AC, ...), added to layout in order.
GlossaryButtonArray MakeGlossaryButtons(QWidget* parent, QBoxLayout* layout, const QString& suffix);

/// The font a glossary row takes for captions made of the texts' first characters: the side's
/// font name and style at the button's size.
QFont GlossaryRowFont(bool question, const QFont& base);
/// Captions from texts (UseFirstCharacter 1 or 2: first characters in the side's font; otherwise
/// "1".."10" in mainFont).
void CaptionGlossaryButtons(const GlossaryButtonArray& buttons, const GlossaryTextArray& texts, bool questionFont,
                            const QFont& mainFont);

/// Types a glossary text into the focused box: through the clipboard and Ctrl+V, so the box's own
/// paste rules apply (a plain-text deck's box takes the text alone). An empty text does nothing.
void TypeGlossaryText(const QString& text);

} // namespace qm
