/*
 * Builds a titled column of radio buttons, one per item, and reads or sets the checked one by its
 * position in the list.
 */
#include "study/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent) : QGroupBox(title, parent)
{
    m_group = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // The id is the item's index, so checkedId gives the index back, or -1 while no button is
        // checked.
        m_group->addButton(button, i);
        m_items.append(button);
        layout->addWidget(button);
    }
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index outside the list gets a null button from item, so the call changes nothing.
    if (QRadioButton* button = item(index))
        button->setChecked(true);
}

} // namespace qm
