/*
 * Shows and stores the history mode's settings: three relative frequencies, three promotion
 * thresholds and the promo-message choice, all held in globals. FormShow copies the globals into
 * the widgets, and store reads them back. store parses every edit before it writes anything. It
 * keeps the seven earlier values so that the callback it hands to ValidateOrRestore can put them
 * back, and returns ValidateOrRestore's result. The reset button calls ResetToUnlearned directly.
 */
#include "study/TFHistory.h"

#include "core/Globals.h"
#include "core/PairLists.h"
#include "study/RadioGroup.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace qm {

namespace {
// The order sets the radio index kept in PromoMessage: Regular is 0, Timed is 1 and None is 2.
// TFLeitner builds its own group with the same three captions in the same order, so both dialogs
// read one index the same way.
QStringList promoItems()
{
    return {QStringLiteral("Regular"), QStringLiteral("Timed"), QStringLiteral("None")};
}
} // namespace

TFHistory::TFHistory(QWidget* parent) : ModeDialog(QStringLiteral("Options for Frequency Based on History Mode"), parent)
{
    setObjectName(QStringLiteral("TFHistory"));

    auto* frequencies = new QGroupBox(QStringLiteral("Relative Frequency of Each "), this);
    auto* form = new QFormLayout(frequencies);
    form->addRow(QStringLiteral("Unlearned pair"), EditUnFrequency = numberEdit(frequencies, "EditUnFrequency"));
    form->addRow(QStringLiteral("Short-term-learned pair"),
                 EditShortFrequency = numberEdit(frequencies, "EditShortFrequency"));
    form->addRow(QStringLiteral("Long-term-learned pair"),
                 EditLongFrequency = numberEdit(frequencies, "EditLongFrequency"));

    auto* thresholds = new QGroupBox(QStringLiteral("Learning Threshold Settings"), this);
    // Three rows of label, edit and trailing words. Rows two and three together form one sentence
    // about promoting a short-term-learned pair, so EditLongAnsThreshold and EditLongDayThreshold
    // are two conditions of the same promotion.
    auto* grid = new QGridLayout(thresholds);
    EditShortThreshold = numberEdit(thresholds, "EditShortThreshold");
    EditLongAnsThreshold = numberEdit(thresholds, "EditLongAnsThreshold");
    EditLongDayThreshold = numberEdit(thresholds, "EditLongDayThreshold");
    grid->addWidget(new QLabel(QStringLiteral("Promote an unlearned pair after"), thresholds), 0, 0);
    grid->addWidget(EditShortThreshold, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("correct answers"), thresholds), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Promote a short-term-learned pair after"), thresholds), 1, 0);
    grid->addWidget(EditLongAnsThreshold, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("more "), thresholds), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("   correct answers occuring on at least "), thresholds), 2, 0);
    grid->addWidget(EditLongDayThreshold, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("more different days "), thresholds), 2, 2);

    RGPromo = new RadioGroup(QStringLiteral("Promo Messages"), promoItems(), this);
    RGPromo->setObjectName(QStringLiteral("RGPromo"));
    BBResetToUnlearned = new QPushButton(QStringLiteral("Reset All Pairs in this File to &Unlearned"), this);
    BBResetToUnlearned->setObjectName(QStringLiteral("BBResetToUnlearned"));
    // Off, so that focusing this button does not make it the button that Return presses. Return
    // stays with the dialog's own buttons.
    BBResetToUnlearned->setAutoDefault(false);
    connect(BBResetToUnlearned, &QPushButton::clicked, this, &TFHistory::BBResetToUnlearnedClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frequencies);
    layout->addWidget(thresholds);
    layout->addWidget(RGPromo);
    layout->addWidget(BBResetToUnlearned);
    layout->addLayout(buttonRow());
}

void TFHistory::FormShow()
{
    EditUnFrequency->setText(QString::number(UnFrequency));
    EditShortFrequency->setText(QString::number(ShortFrequency));
    EditLongFrequency->setText(QString::number(LongFrequency));
    EditShortThreshold->setText(QString::number(ShortThreshold));
    EditLongAnsThreshold->setText(QString::number(LongAnsThreshold));
    EditLongDayThreshold->setText(QString::number(LongDayThreshold));
    // PromoMessage is used as an index into promoItems.
    RGPromo->setItemIndex(PromoMessage);
}

bool TFHistory::store()
{
    // Every field is read before anything is stored, so a bad one changes nothing.
    std::array<int, 6> values{};
    const std::array<QLineEdit*, 6> edits{EditUnFrequency,    EditShortFrequency,   EditLongFrequency,
                                          EditShortThreshold, EditLongAnsThreshold, EditLongDayThreshold};
    for (size_t i = 0; i < edits.size(); ++i)
        if (!readNumber(edits[i], values[i]))
            return false;
    // The first six targets are in the same order as edits, so values[i] lands on the global of
    // edit i. PromoMessage is seventh only so that its old value is saved with the rest.
    std::array<int*, 7> targets{&UnFrequency,      &ShortFrequency,   &LongFrequency, &ShortThreshold,
                                &LongAnsThreshold, &LongDayThreshold, &PromoMessage};
    std::array<int, 7> before{};
    for (size_t i = 0; i < targets.size(); ++i)
        before[i] = *targets[i];
    // Only the six parsed numbers are written here. PromoMessage is taken from the radio group
    // below, and it keeps its old value when no button is checked (itemIndex below 0).
    for (size_t i = 0; i < values.size(); ++i)
        *targets[i] = values[i];
    if (RGPromo->itemIndex() >= 0)
        PromoMessage = RGPromo->itemIndex();
    // The lambda holds copies of the pointers and of the saved numbers, so it still has them after
    // store returns. It writes all seven old values back, PromoMessage included. The empty string
    // is passed as is.
    return ValidateOrRestore(QString(), [targets, before] {
        for (size_t i = 0; i < targets.size(); ++i)
            *targets[i] = before[i];
    });
}

void TFHistory::BBResetToUnlearnedClick()
{
    // Unlike the Leitner dialog's reset, this one asks nothing before it runs.
    ResetToUnlearned();
}

} // namespace qm
