/*
 * Shows and stores the Leitner mode's settings, and moves pairs between boxes. The box 2 spin box
 * and the Hard–Easy slider both drive TB1Change, which fills the read-only intervals of boxes 3 to
 * 9 through ComputeLeitnerIntervals. The box-count spin box drives SELeitnerChange, which shows or
 * hides boxes 4 to 9. FormShow loads the stored intervals without recomputing them. store is run
 * by OKBtnClick: it parses everything, asks before a smaller box count, then writes the globals
 * and pulls pairs down with LowerLeitnerBoxes.
 */
#include "study/TFLeitner.h"

#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "study/RadioGroup.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qm {

namespace {

// The help topic "Leitner Box System".
constexpr int LeitnerHelpContext = 42;

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Calls step for pair numbers 1 through min(PairCount, PairLeitnerBox.size() - 1), so entry 0 is
// never visited and the index never passes the vector's end. For example, PairCount 50 with a
// vector of size 41 visits 1..40. A count of zero or less, or an empty vector, makes no call.
void forEachPair(const std::function<void(size_t)>& step)
{
    const int pairs = std::min(PairCount, static_cast<int>(PairLeitnerBox.size()) - 1);
    for (int n = 1; n <= pairs; ++n)
        step(static_cast<size_t>(n));
}

} // namespace

// For example, with boxCount 5 a pair in box 7 moves to box 5, while pairs in boxes 1 to 5 stay
// where they are.
void LowerLeitnerBoxes(int boxCount)
{
    forEachPair([boxCount](size_t n) {
        if (PairLeitnerBox[n] > boxCount)
            PairLeitnerBox[n] = boxCount;
    });
}

TFLeitner::TFLeitner(QWidget* parent) : ModeDialog(QStringLiteral("Options For Leitner Box System Mode"), parent)
{
    setObjectName(QStringLiteral("TFLeitner"));
    setHelpContext(LeitnerHelpContext);

    SELeitner = new QSpinBox(this);
    SELeitner->setObjectName(QStringLiteral("SELeitner"));
    // The range matches the read-outs: boxes 4 to 9 exist as widgets, and box 3 is always shown.
    SELeitner->setRange(3, 9);
    auto* count = new QFormLayout;
    count->addRow(QStringLiteral("Number of Boxes (3-9)"), SELeitner);

    auto* intervals = new QGroupBox(QStringLiteral(" Box Review Intervals (Days) "), this);
    auto* grid = new QGridLayout(intervals);
    SE2 = new QSpinBox(intervals);
    SE2->setObjectName(QStringLiteral("SE2"));
    SE2->setRange(1, 9);
    TB1 = new QSlider(Qt::Horizontal, intervals);
    TB1->setObjectName(QStringLiteral("TB1"));
    // The slider's position is passed unchanged to ComputeLeitnerIntervals as the ratio and stored
    // in LeitnerRatio.
    TB1->setRange(15, 25);
    TB1->setTickPosition(QSlider::TicksBelow);
    grid->addWidget(new QLabel(QStringLiteral("Box 2"), intervals), 0, 0);
    grid->addWidget(SE2, 1, 0);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("Hard"), intervals));
    ends->addWidget(TB1, 1);
    ends->addWidget(new QLabel(QStringLiteral("Easy"), intervals));
    // Box n sits in grid column n - 2: box 2 in column 0 and box 9 in column 7. The slider row
    // therefore spans all 8 columns.
    grid->addLayout(ends, 2, 0, 1, 8);
    for (int box = 3; box <= 9; ++box) {
        auto* readOut = new QLineEdit(intervals);
        readOut->setObjectName(QStringLiteral("SE%1").arg(box));
        // Read-only because TB1Change overwrites these values from SE2 and the slider. store still
        // parses them as numbers.
        readOut->setReadOnly(true);
        // Wide enough for five digits, plus 12 pixels for the frame and margins.
        readOut->setMaximumWidth(readOut->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
        SE[static_cast<size_t>(box)] = readOut;
        // The label goes and comes with its read-out: a box the deck does not use has neither.
        auto* label = new QLabel(QStringLiteral("Box %1").arg(box), intervals);
        label->setObjectName(QStringLiteral("LSE%1").arg(box));
        LSE[static_cast<size_t>(box)] = label;
        grid->addWidget(label, 0, box - 2);
        grid->addWidget(readOut, 1, box - 2);
    }

    CBAllowRetry = checkBox(this, "CBAllowRetry", QStringLiteral("Allow manual override of demotion  "));
    CBAskBeforeDue = checkBox(this, "CBAskBeforeDue", QStringLiteral("Allow pairs to be asked before due"));
    CBPromoteBeforeDue = checkBox(this, "CBPromoteBeforeDue", QStringLiteral("Allow pairs to be promoted before due"));
    RGPromo = new RadioGroup(QStringLiteral("Promo Messages"),
                             {QStringLiteral("Regular"), QStringLiteral("Timed"), QStringLiteral("None")}, this);
    RGPromo->setObjectName(QStringLiteral("RGPromo"));
    BBResetToUnlearned = new QPushButton(QStringLiteral("Reset all Questions in this File to &Box #1"), this);
    BBResetToUnlearned->setObjectName(QStringLiteral("BBResetToUnlearned"));
    BBResetToUnlearned->setAutoDefault(false);

    connect(TB1, &QSlider::valueChanged, this, &TFLeitner::TB1Change);
    // Both controls go to TB1Change, so a change to either one recomputes every interval from box
    // 3 up.
    connect(SE2, &QSpinBox::valueChanged, this, &TFLeitner::TB1Change);
    connect(SELeitner, &QSpinBox::valueChanged, this, &TFLeitner::SELeitnerChange);
    connect(BBResetToUnlearned, &QPushButton::clicked, this, &TFLeitner::BBResetToUnlearnedClick);

    auto* checks = new QVBoxLayout;
    checks->addWidget(CBAllowRetry);
    checks->addWidget(CBAskBeforeDue);
    checks->addWidget(CBPromoteBeforeDue);
    auto* lower = new QHBoxLayout;
    lower->addLayout(checks, 1);
    lower->addWidget(RGPromo);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(count);
    layout->addWidget(intervals);
    layout->addLayout(lower);
    layout->addWidget(BBResetToUnlearned);
    layout->addLayout(buttonRow());
}

void TFLeitner::FormShow()
{
    // The blockers stop setValue from running TB1Change, which would replace the stored
    // LeitnerIntervals in the read-outs with freshly computed ones. They end when FormShow
    // returns.
    const QSignalBlocker blockRatio(TB1);
    const QSignalBlocker blockBox2(SE2);
    SELeitner->setValue(LeitnerBoxCount);
    // SELeitner is not blocked, but setValue emits only when the value changes. The explicit call
    // syncs the visible boxes even when the count is the same as last time.
    SELeitnerChange();
    TB1->setValue(LeitnerRatio);
    SE2->setValue(LeitnerIntervals[2]);
    for (int box = 3; box <= 9; ++box)
        SE[static_cast<size_t>(box)]->setText(QString::number(LeitnerIntervals[static_cast<size_t>(box)]));
    CBAllowRetry->setChecked(LeitnerAllowRetry == 1);
    CBAskBeforeDue->setChecked(LeitnerAskBeforeDue == 1);
    CBPromoteBeforeDue->setChecked(LeitnerPromoteBeforeDue == 1);
    RGPromo->setItemIndex(PromoMessage);
}

void TFLeitner::SELeitnerChange()
{
    // Box 3 is left out because the count is never below 3. For example, a value of 5 shows boxes
    // 4 and 5 and hides boxes 6 to 9.
    for (int box = 4; box <= 9; ++box) {
        SE[static_cast<size_t>(box)]->setVisible(SELeitner->value() >= box);
        LSE[static_cast<size_t>(box)]->setVisible(SELeitner->value() >= box);
    }
}

void TFLeitner::TB1Change()
{
    // The array is indexed by box number, like SE, so entry n goes to box n's read-out.
    const LeitnerIntervalArray series = ComputeLeitnerIntervals(SE2->value(), TB1->value());
    for (int box = 3; box <= 9; ++box)
        SE[static_cast<size_t>(box)]->setText(QString::number(series[static_cast<size_t>(box)]));
}

void TFLeitner::OKBtnClick()
{
    // When store fails or the user declines, the dialog stays open with its entries unchanged.
    if (store())
        accept();
}

bool TFLeitner::store()
{
    // A copy, so a failed parse leaves LeitnerIntervals as it was. Every read-out from 3 to 9 is
    // parsed and stored, including those hidden by a small box count.
    LeitnerIntervalArray intervals = LeitnerIntervals;
    intervals[2] = SE2->value();
    for (int box = 3; box <= 9; ++box)
        if (!readNumber(SE[static_cast<size_t>(box)], intervals[static_cast<size_t>(box)]))
            return false;

    // Fewer boxes cannot be undone: ask before anything is stored, and a No stores nothing.
    const int boxes = SELeitner->value();
    if (boxes < LeitnerBoxCount) {
        const auto answer = kit::Dialogs::message(
            QStringLiteral("Decrease Number of Leitner Boxes?"),
            QStringLiteral("Reducing the number of boxes on a study file that has been used in Leitner Mode will have "
                           "the effect of placing all the pairs that WERE in boxes higher than the new highest box "
                           "into the new highest box. Once confirmed, this operation cannot be reversed. Click "
                           "\"Yes\" to continue, \"No\" to cancel."),
            kit::MsgIcon::Warning, kit::MsgButtons::YesNo, this);
        if (answer != kit::MsgResult::Yes) {
            // Puts the spin box back to the current count. This emits valueChanged, which shows
            // the boxes of the current count again.
            SELeitner->setValue(LeitnerBoxCount);
            return false;
        }
    }

    // The flags are stored as 1 or 0, and FormShow checks each box only when its flag equals 1.
    LeitnerAllowRetry = CBAllowRetry->isChecked() ? 1 : 0;
    LeitnerAskBeforeDue = CBAskBeforeDue->isChecked() ? 1 : 0;
    LeitnerPromoteBeforeDue = CBPromoteBeforeDue->isChecked() ? 1 : 0;
    if (RGPromo->itemIndex() >= 0)
        PromoMessage = RGPromo->itemIndex();
    LeitnerRatio = TB1->value();
    LeitnerIntervals = intervals;
    // The test uses LeitnerBoxCount before it is overwritten. HighLeitner is capped at the new
    // count, and every pair above the new highest box is moved into it.
    if (boxes < LeitnerBoxCount) {
        LeitnerBoxCount = boxes;
        HighLeitner = std::min(HighLeitner, boxes);
        LowerLeitnerBoxes(boxes);
    } else {
        LeitnerBoxCount = boxes;
    }
    return true;
}

void TFLeitner::BBResetToUnlearnedClick()
{
    const auto answer = kit::Dialogs::message(
        QStringLiteral("Demote All Pairs to Box 1?"),
        QStringLiteral("This will move all pairs back to the first Leitner box - basically starting the process over "
                       "again. Are you sure?"),
        kit::MsgIcon::Warning, kit::MsgButtons::YesNo, this);
    // Only a Yes answer resets anything. It puts every pair that forEachPair visits into box 1.
    if (answer == kit::MsgResult::Yes)
        forEachPair([](size_t n) { PairLeitnerBox[n] = 1; });
}

} // namespace qm
