#include "kit/widgets/FontColorDialog.h"

#include "kit/base/Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

namespace qm::kit {

namespace {

/// The item data of the last entry, which opens the colour dialog instead of naming a colour.
const int OtherColorRole = Qt::UserRole + 1;
/// The item data of the first entry when the colour is none of the sixteen.
const int CustomColorRole = Qt::UserRole + 2;

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

const QList<QPair<QString, QColor>>& FontColorDialog::namedColors()
{
    static const QList<QPair<QString, QColor>> colors = {
        {QStringLiteral("Black"), QColor(0, 0, 0)},        {QStringLiteral("Maroon"), QColor(128, 0, 0)},
        {QStringLiteral("Green"), QColor(0, 128, 0)},      {QStringLiteral("Olive"), QColor(128, 128, 0)},
        {QStringLiteral("Navy"), QColor(0, 0, 128)},       {QStringLiteral("Purple"), QColor(128, 0, 128)},
        {QStringLiteral("Teal"), QColor(0, 128, 128)},     {QStringLiteral("Gray"), QColor(128, 128, 128)},
        {QStringLiteral("Silver"), QColor(192, 192, 192)}, {QStringLiteral("Red"), QColor(255, 0, 0)},
        {QStringLiteral("Lime"), QColor(0, 255, 0)},       {QStringLiteral("Yellow"), QColor(255, 255, 0)},
        {QStringLiteral("Blue"), QColor(0, 0, 255)},       {QStringLiteral("Fuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("Aqua"), QColor(0, 255, 255)},     {QStringLiteral("White"), QColor(255, 255, 255)},
    };
    return colors;
}

FontColorDialog::FontColorDialog(const QFont& font, const QColor& color, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FontColorDialog"));
    // Qt's font dialog as a part of this one: its choices without its own buttons. Its list holds
    // the machine's families only: given one the machine lacks (Arial, often), it would open on the
    // list's first family in a style and size of that family's own. It opens on the family that
    // stands in for the given one, in the given style and size.
    QFont listed(font);
    listed.setFamily(QFontInfo(font).family());
    FontChoice = new QFontDialog(listed, this);
    FontChoice->setObjectName(QStringLiteral("FontChoice"));
    FontChoice->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    FontChoice->setWindowFlags(Qt::Widget);

    ColorList = new QComboBox(this);
    ColorList->setObjectName(QStringLiteral("ColorList"));
    for (const auto& [name, value] : namedColors())
        ColorList->addItem(swatch(value), name, value);
    ColorList->addItem(QStringLiteral("Other..."));
    ColorList->setItemData(ColorList->count() - 1, true, OtherColorRole);
    auto* label = new QLabel(QStringLiteral("Colo&r:"), this);
    label->setBuddy(ColorList);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ColorList, &QComboBox::activated, this, &FontColorDialog::colorPicked);
    connect(FontChoice, &QFontDialog::currentFontChanged, this, &FontColorDialog::showSampleColor);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(label);
    colorRow->addWidget(ColorList);
    colorRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FontChoice, 1);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);

    setChosenColor(color.isValid() ? color : QColor(Qt::black));
    // The dialog lists only the families the machine has: a font it lacks shows as the one that
    // stands in for it. What the user leaves untouched must come back as it was given.
    m_given = font;
    m_shown = FontChoice->currentFont();
}

QFont FontColorDialog::chosenFont() const
{
    QFont chosen = FontChoice->currentFont();
    if (chosen.family() == m_shown.family()) {
        chosen.setFamily(m_given.family());
        if (chosen.weight() == m_shown.weight() && chosen.italic() == m_shown.italic()) {
            chosen.setWeight(m_given.weight());
            chosen.setItalic(m_given.italic());
        }
    }
    return chosen;
}

QColor FontColorDialog::chosenColor() const
{
    return m_color;
}

void FontColorDialog::setChosenColor(const QColor& color)
{
    m_color = color.toRgb();
    int index = -1;
    for (int i = 0; i < ColorList->count() && index < 0; ++i)
        if (!ColorList->itemData(i, OtherColorRole).toBool() && ColorList->itemData(i).value<QColor>() == m_color)
            index = i;
    if (index < 0) {
        // A colour of its own goes first, so the list keeps its sixteen in their order.
        if (!ColorList->itemData(0, CustomColorRole).toBool()) {
            ColorList->insertItem(0, QStringLiteral("Custom"));
            ColorList->setItemData(0, true, CustomColorRole);
        }
        ColorList->setItemIcon(0, swatch(m_color));
        ColorList->setItemData(0, m_color);
        index = 0;
    }
    ColorList->setCurrentIndex(index);
    showSampleColor();
}

void FontColorDialog::colorPicked(int index)
{
    if (!ColorList->itemData(index, OtherColorRole).toBool()) {
        m_color = ColorList->itemData(index).value<QColor>();
        showSampleColor();
        return;
    }
    const std::optional<QColor> other = Dialogs::color(QStringLiteral("Color"), m_color, this);
    // Cancel keeps the colour the list showed before.
    setChosenColor(other ? *other : m_color);
}

void FontColorDialog::showSampleColor()
{
    // The font dialog's sample line shows the text as it will look, colour included.
    for (QGroupBox* group : FontChoice->findChildren<QGroupBox*>()) {
        for (QLineEdit* sample : group->findChildren<QLineEdit*>()) {
            QPalette palette = sample->palette();
            palette.setColor(QPalette::Text, m_color);
            sample->setPalette(palette);
            // Under a skin the application's style sheet outweighs a palette; the sample's own
            // rule outweighs the skin's.
            sample->setStyleSheet(QStringLiteral("QLineEdit { color: %1; }").arg(m_color.name()));
        }
    }
}

} // namespace qm::kit
