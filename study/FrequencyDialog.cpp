/*
 * A dialog with one percentage field that edits the global Frequency for the priority-list and
 * range modes. FormShow loads the current value into the field. store() reads the field, sets
 * Frequency and hands a restore step to ValidateOrRestore under the caller name given to the
 * constructor. TFList adds a button that clears the priority list, and TFRange checks under
 * "Range".
 */
#include "study/FrequencyDialog.h"

#include "core/Globals.h"
#include "core/PairLists.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

FrequencyDialog::FrequencyDialog(const QString& caption, const QStringList& lines, const QString& validateCaller,
                                 QWidget* parent)
    : ModeDialog(caption, parent), m_validateCaller(validateCaller)
{
    auto* group = new QGroupBox(QStringLiteral(" Relative Frequency "), this);
    auto* grid = new QGridLayout(group);
    auto* text = new QLabel(lines.join(u'\n'), group);
    EditFrequency = numberEdit(group, "EditFrequency");
    text->setBuddy(EditFrequency);
    // The label and the field each span two grid rows and sit side by side.
    grid->addWidget(text, 0, 0, 2, 1);
    grid->addWidget(EditFrequency, 0, 1, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral(" % "), group), 0, 2, 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    // m_extra sits between the group and the button row, so widgets added by subclasses appear
    // above the buttons.
    m_extra = new QVBoxLayout;
    layout->addLayout(m_extra);
    layout->addLayout(buttonRow());
}

void FrequencyDialog::FormShow()
{
    EditFrequency->setText(QString::number(Frequency));
}

bool FrequencyDialog::store()
{
    int value = 0;
    // A field that does not read as a number fails the store and leaves Frequency unchanged.
    if (!readNumber(EditFrequency, value))
        return false;
    const int before = Frequency;
    Frequency = value;
    // The new value is set first so that the check sees it. The lambda can put back the previous
    // value, and the result of ValidateOrRestore is the result of store.
    return ValidateOrRestore(m_validateCaller, [before] { Frequency = before; });
}

TFList::TFList(QWidget* parent)
    : FrequencyDialog(QStringLiteral("Options For Frequency Based On Priority List Mode"),
                      {QStringLiteral("Percentage chance that any "), QStringLiteral("given Priority Pair will be"),
                       QStringLiteral("selected, in comparison to any given"), QStringLiteral("non-Priority Pair")},
                      QString(), parent)
{
    setObjectName(QStringLiteral("TFList"));
    BBResetPriorityList = new QPushButton(QStringLiteral("Clear all Questions from &Priority List"), this);
    BBResetPriorityList->setObjectName(QStringLiteral("BBResetPriorityList"));
    // Without auto-default, pressing Enter in the dialog does not press this button and clear the
    // list.
    BBResetPriorityList->setAutoDefault(false);
    connect(BBResetPriorityList, &QPushButton::clicked, this, &TFList::BBResetPriorityListClick);
    m_extra->addWidget(BBResetPriorityList);
}

void TFList::BBResetPriorityListClick()
{
    ClearPriorityList();
}

TFRange::TFRange(QWidget* parent)
    : FrequencyDialog(QStringLiteral("Options for Frequency Based on Range Mode"),
                      {QStringLiteral("Percentage chance that any "), QStringLiteral("given in-range Pair will be"),
                       QStringLiteral("selected, in comparison to any given"), QStringLiteral("not-in-range Pair")},
                      QStringLiteral("Range"), parent)
{
    setObjectName(QStringLiteral("TFRange"));
}

} // namespace qm
