#pragma once

// The Leitner mode's settings: the number of boxes, the review interval of each box, and what the
// student may do before a pair is due.

#include "study/ModeDialog.h"

#include <array>

class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace qm {

class RadioGroup;

class TFLeitner : public ModeDialog {
    Q_OBJECT
public:
    explicit TFLeitner(QWidget* parent = nullptr);

    void TB1Change();
    void SELeitnerChange();
    void OKBtnClick();
    void BBResetToUnlearnedClick();

    QSpinBox* SELeitner = nullptr;
    QSpinBox* SE2 = nullptr;
    QSlider* TB1 = nullptr;
    std::array<QLineEdit*, 10> SE{};  // SE3..SE9 in entries 3..9
    std::array<QLabel*, 10> LSE{};    // their "Box n" labels, in the same entries
    QCheckBox* CBAllowRetry = nullptr;
    QCheckBox* CBAskBeforeDue = nullptr;
    QCheckBox* CBPromoteBeforeDue = nullptr;
    RadioGroup* RGPromo = nullptr;
    QPushButton* BBResetToUnlearned = nullptr;

protected:
    void FormShow() override;
    bool store() override;
};

/// Every pair in a box above boxCount goes into box boxCount.
void LowerLeitnerBoxes(int boxCount);

} // namespace qm
