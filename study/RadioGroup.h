#pragma once

// A titled group of radio buttons read and set by index, as the option dialogs use them.

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QRadioButton;

namespace qm {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* item(int index) const { return m_items.value(index); }

private:
    QButtonGroup* m_group = nullptr;
    QList<QRadioButton*> m_items;
};

} // namespace qm
