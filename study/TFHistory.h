#pragma once

// The history mode's settings: how often each learned category comes up, when a pair is promoted,
// and how promotions are announced.

#include "study/ModeDialog.h"

namespace qm {

class RadioGroup;

class TFHistory : public ModeDialog {
    Q_OBJECT
public:
    explicit TFHistory(QWidget* parent = nullptr);
    void BBResetToUnlearnedClick();

    QLineEdit* EditUnFrequency = nullptr;
    QLineEdit* EditShortFrequency = nullptr;
    QLineEdit* EditLongFrequency = nullptr;
    QLineEdit* EditShortThreshold = nullptr;
    QLineEdit* EditLongAnsThreshold = nullptr;
    QLineEdit* EditLongDayThreshold = nullptr;
    RadioGroup* RGPromo = nullptr;
    QPushButton* BBResetToUnlearned = nullptr;

protected:
    void FormShow() override;
    bool store() override;
};

} // namespace qm
