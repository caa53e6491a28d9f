/*
 * Builds the glossary button row: a set selector, buttons G1 to Gn and their captions, and a way
 * to type a glossary text. The spin box's size hints grow until its read-only field fits the line
 * edit's own minimum width. Buttons live in an array indexed from 1, are captioned from the
 * glossary texts with the question or answer font, and never take focus. Their text reaches the
 * focused box by being placed on the clipboard and pasted with a Ctrl+V keystroke.
 */
#include "study/GlossaryRow.h"

#include "core/Glossary.h"
#include "kit/base/Ending.h"
#include "kit/widgets/Keys.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QToolButton>

namespace qm {

GlossarySetSpinBox::GlossarySetSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setRange(1, GlossarySetCount);
    // Read-only, so the set can only change through the arrows or the keyboard steps.
    lineEdit()->setReadOnly(true);
    setToolTip(QStringLiteral("Select glossary button set to use"));
}

QSize GlossarySetSpinBox::minimumSizeHint() const
{
    QSize size = QSpinBox::minimumSizeHint();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), size);
    const QRect field = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
    // The shortfall is the line edit's minimum width minus the width the style gives the edit
    // field; only a positive shortfall widens the hint.
    const int missing = lineEdit()->minimumSizeHint().width() - field.width();
    if (missing > 0)
        size.rwidth() += missing;
    return size;
}

QSize GlossarySetSpinBox::sizeHint() const
{
    // The preferred size is never smaller than the minimum.
    return QSpinBox::sizeHint().expandedTo(minimumSizeHint());
}

GlossaryButtonArray MakeGlossaryButtons(QWidget* parent, QBoxLayout* layout, const QString& suffix)
{
    // Index 0 stays null; buttons fill indices 1 to GlossaryButtonCount.
    GlossaryButtonArray buttons{};
    for (int n = 1; n <= GlossaryButtonCount; ++n) {
        auto* b = new QToolButton(parent);
        // The suffix keeps object names distinct when several rows are built.
        b->setObjectName(QStringLiteral("SBG") + QString::number(n) + suffix);
        b->setText(QStringLiteral("G") + QString::number(n));
        // The text goes into the box that has the focus: the button must not take it.
        b->setFocusPolicy(Qt::NoFocus);
        buttons[n] = b;
        layout->addWidget(b);
    }
    return buttons;
}

QFont GlossaryRowFont(bool question, const QFont& base)
{
    QFont f = base;
    f.setFamily(question ? QFontName : AFontName);
    // Style bits are 1 bold, 2 italic, 4 underline and 8 strike-out; for example, 5 gives bold
    // underlined text.
    const int bits = question ? QFontStyle : AFontStyle;
    f.setBold(bits & 1);
    f.setItalic(bits & 2);
    f.setUnderline(bits & 4);
    f.setStrikeOut(bits & 8);
    return f;
}

void CaptionGlossaryButtons(const GlossaryButtonArray& buttons, const GlossaryTextArray& texts, bool questionFont,
                            const QFont& mainFont)
{
    // Captions made of a text's first characters use the question or answer font so that they look
    // like that text; other captions use the main font.
    const bool letters = UseFirstCharacter == gcFirstCharacter || UseFirstCharacter == gcFirstTwoChars;
    for (int n = 1; n <= GlossaryButtonCount; ++n) {
        QToolButton* b = buttons[n];
        if (!b)
            continue;
        b->setFont(letters ? GlossaryRowFont(questionFont, mainFont) : mainFont);
        // A caption is plain text: an "&" in a glossary text is shown, not taken as a mnemonic.
        QString caption = GlossaryCaption(texts[n], n, UseFirstCharacter);
        caption.replace(QStringLiteral("&"), QStringLiteral("&&"));
        b->setText(caption);
        b->setToolTip(texts[n]);
    }
}

void TypeGlossaryText(const QString& text)
{
    // A button holds at most 300 characters of its text.
    const QString buffer = text.left(300);
    // An empty text leaves the clipboard untouched and sends no keys.
    if (buffer.isEmpty())
        return;
    kit::Ending::letEventsRun();
    // The clipboard's previous content is replaced by the text.
    QApplication::clipboard()->setText(buffer);
    SendKeys(QStringLiteral("^v"));
}

} // namespace qm
