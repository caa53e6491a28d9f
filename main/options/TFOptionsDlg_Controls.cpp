/*
 * Keeps the options dialog's controls consistent with one another. connectInterplay wires radio
 * buttons, check boxes and push buttons to handlers that enable, disable, check or clear nearby
 * controls, or that open the mode-specific and category dialogs. Most handlers are attached
 * through whenChecked, so they run only when their control turns on, including when code checks
 * it; unchecking runs nothing. Several handlers clear a sibling control, which emits an off toggle
 * that whenChecked ignores, so clearing never sets off a chain of handlers. Every control that
 * connectInterplay names must already exist when it runs.
 */
#include "main/options/TFOptionsDlg.h"

#include "core/Globals.h"
#include "core/PairLists.h"
#include "kit/base/Dialogs.h"
#include "study/FrequencyDialog.h"
#include "study/TFCatSel.h"
#include "study/TFHistory.h"
#include "study/TFLeitner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The handlers that keep related controls consistent; each runs on a click and when the show
// procedure sets its control.

namespace qm {

namespace {
// Connects to toggled rather than clicked so the handler also fires on a programmatic
// setChecked(true); toggles to false are dropped. The context object ends the connection when it
// is destroyed.
void whenChecked(QAbstractButton* button, QObject* context, std::function<void()> handler)
{
    QObject::connect(button, &QAbstractButton::toggled, context, [handler = std::move(handler)](bool on) {
        if (on)
            handler();
    });
}
} // namespace

void TFOptionsDlg::connectInterplay()
{
    whenChecked(RBNumerical, this, [this] { RBNumericalClick(); });
    whenChecked(RBRandomOrder, this, [this] { RBRandomOrderClick(); });
    whenChecked(RBNotNamed, this, [this] { RBNotNamedClick(); });
    whenChecked(RBUseEntireFile, this, [this] { RBUseEntireFileClick(); });
    whenChecked(RBUseLeitnerRange, this, [this] { RBUseLeitnerRangeClick(); });
    whenChecked(RBUseNamedRange, this, [this] { RBUseNamedRangeClick(); });
    connect(BBSelectRanges, &QPushButton::clicked, this, &TFOptionsDlg::BBSelectRangesClick);
    // The three modes without a frequency scheme share one handler and the four frequency-based
    // modes share another, so the settings buttons and timer row follow whichever mode turns on.
    for (QRadioButton* mode : {RBNoPriority, RBBrowseMode, RBTimedMode})
        whenChecked(mode, this, [this] { RBNoPriorityClick(); });
    for (QRadioButton* mode : {RBUseList, RBUseRange, RBUseHistory, RBUseLeitner})
        whenChecked(mode, this, [this] { RBUseListClick(); });
    connect(BBFrequency, &QPushButton::clicked, this, &TFOptionsDlg::BBFrequencyClick);
    connect(BBFrequencyPOS, &QPushButton::clicked, this, &TFOptionsDlg::BBFrequencyClick);
    // Connected straight to toggled, not through whenChecked, because the answer-order radios must
    // also be disabled again when the box is cleared.
    connect(CBAnsFirst, &QCheckBox::toggled, this, &TFOptionsDlg::CBAnsFirstClick);
    whenChecked(CBPseudoMC, this, [this] { CBPseudoMCClick(); });
    whenChecked(CBPseudoFIB, this, [this] { CBPseudoFIBClick(); });
    whenChecked(CBFIBAsStandard, this, [this] { CBFIBAsStandardClick(); });
    // Checking either of these two clears the other.
    whenChecked(CBSyncWin, this, [this] { CBSyncWinClick(CBSyncWin); });
    whenChecked(CBKeepQOpen, this, [this] { CBSyncWinClick(CBKeepQOpen); });
    connect(BBReEnableList, &QPushButton::clicked, this, &TFOptionsDlg::BBReEnableListClick);
}

void TFOptionsDlg::RBNumericalClick()
{
    RBForward->setEnabled(true);
    RBReverse->setEnabled(true);
}

// Direction applies only in numerical order; these two handlers change the enabled state only and
// leave the checked direction as it was.
void TFOptionsDlg::RBRandomOrderClick()
{
    RBForward->setEnabled(false);
    RBReverse->setEnabled(false);
}

// Turns off every range input; RBUseNamedRangeClick also lands here when a category range ends
// with no categories.
void TFOptionsDlg::RBUseEntireFileClick()
{
    BBSelectRanges->setEnabled(false);
    for (QLineEdit* edit : {EditLowRange, EditHighRange, EditLowLeitner, EditHighLeitner})
        edit->setEnabled(false);
}

void TFOptionsDlg::RBNotNamedClick()
{
    BBSelectRanges->setEnabled(false);
    EditLowRange->setEnabled(true);
    EditHighRange->setEnabled(true);
    EditLowLeitner->setEnabled(false);
    EditHighLeitner->setEnabled(false);
}

void TFOptionsDlg::RBUseLeitnerRangeClick()
{
    BBSelectRanges->setEnabled(false);
    EditLowRange->setEnabled(false);
    EditHighRange->setEnabled(false);
    EditLowLeitner->setEnabled(true);
    EditHighLeitner->setEnabled(true);
}

void TFOptionsDlg::RBUseNamedRangeClick()
{
    BBSelectRanges->setEnabled(true);
    for (QLineEdit* edit : {EditLowRange, EditHighRange, EditLowLeitner, EditHighLeitner})
        edit->setEnabled(false);
    // With categories already chosen, switching to this range keeps them without asking again.
    if (!IncludedCategories.isEmpty())
        return;
    // A category range with no category chosen: ask for them now, else study the whole file.
    BBSelectRangesClick();
    // Checking RBUseEntireFile runs RBUseEntireFileClick through whenChecked, which disables the
    // category button again.
    if (IncludedCategories.isEmpty())
        RBUseEntireFile->setChecked(true);
}

void TFOptionsDlg::BBSelectRangesClick()
{
    // Modal, so RBUseNamedRangeClick can test IncludedCategories as soon as this returns.
    TFCatSel dialog(this);
    dialog.ShowModal();
}

void TFOptionsDlg::setTimerControlsEnabled(bool enabled)
{
    // The timer check box, seconds edit, its label and the countdown box, which are always
    // switched together.
    for (QWidget* widget : std::initializer_list<QWidget*>{CheckBoxUseTimer, EditNumSeconds, Label1, CBShowCountdown})
        widget->setEnabled(enabled);
}

void TFOptionsDlg::RBNoPriorityClick()
{
    BBFrequency->setEnabled(false);
    BBFrequencyPOS->setEnabled(false);
    // Browse and fast timed modes are unscored: there is no answer timer in them.
    const bool unscored = RBBrowseMode->isChecked() || RBTimedMode->isChecked();
    // Cleared before disabling, so a timer checked earlier is not left on in a mode that cannot
    // use it.
    if (unscored)
        CheckBoxUseTimer->setChecked(false);
    setTimerControlsEnabled(!unscored);
}

void TFOptionsDlg::RBUseListClick()
{
    BBFrequency->setEnabled(true);
    BBFrequencyPOS->setEnabled(true);
    setTimerControlsEnabled(true);
}

void TFOptionsDlg::BBFrequencyClick()
{
    // By the mode chosen in the dialog, which need not be the one in effect yet.
    switch (ModeGroup->checkedId()) {
    case qaPriorityList: TFList(this).ShowModal(); break;
    case qaRange: TFRange(this).ShowModal(); break;
    case qaHistory: TFHistory(this).ShowModal(); break;
    case qaLeitner: {
        // The box count before the dialog. For example, 7 boxes before and 5 after: an edit
        // showing 6 becomes 5, one showing 3 stays, and text that is not a number is left alone.
        const int boxes = LeitnerBoxCount;
        TFLeitner(this).ShowModal();
        // Fewer boxes move the pairs of the boxes above into the new highest one at once, and the
        // stored range follows: the range shown here must follow too, or OK would refuse it.
        if (LeitnerBoxCount < boxes)
            for (QLineEdit* edit : {EditLowLeitner, EditHighLeitner}) {
                bool ok = false;
                const int box = edit->text().trimmed().toInt(&ok);
                if (ok && box > LeitnerBoxCount)
                    edit->setText(QString::number(LeitnerBoxCount));
            }
        break;
    }
    // Ids with no mode-specific dialog open nothing.
    default: break;
    }
}

void TFOptionsDlg::CBAnsFirstClick()
{
    // The enabled state follows the box both on and off; whichever radio is checked stays checked.
    RBAlways->setEnabled(CBAnsFirst->isChecked());
    RBAtRandom->setEnabled(CBAnsFirst->isChecked());
}

void TFOptionsDlg::CBPseudoMCClick()
{
    // Checking any of the three automatic or standard conversions clears the other two, so at most
    // one stays on; the clears emit toggled(false), which whenChecked ignores.
    CBPseudoFIB->setChecked(false);
    CBFIBAsStandard->setChecked(false);
}

void TFOptionsDlg::CBPseudoFIBClick()
{
    CBPseudoMC->setChecked(false);
    CBFIBAsStandard->setChecked(false);
}

void TFOptionsDlg::CBFIBAsStandardClick()
{
    CBPseudoMC->setChecked(false);
    CBPseudoFIB->setChecked(false);
}

void TFOptionsDlg::CBSyncWinClick(QCheckBox* sender)
{
    (sender == CBSyncWin ? CBKeepQOpen : CBSyncWin)->setChecked(false);
}

void TFOptionsDlg::BBReEnableListClick()
{
    ReenableQuestions();
}

} // namespace qm
