#pragma once

// The priority-list and range modes' one setting: how often a pair of the favoured group comes up.

#include "study/ModeDialog.h"

#include <QStringList>

class QVBoxLayout;

namespace qm {

class FrequencyDialog : public ModeDialog {
    Q_OBJECT
public:
    FrequencyDialog(const QString& caption, const QStringList& lines, const QString& validateCaller,
                    QWidget* parent = nullptr);

    QLineEdit* EditFrequency = nullptr;

protected:
    void FormShow() override;
    bool store() override;
    QVBoxLayout* m_extra = nullptr;

private:
    QString m_validateCaller;
};

class TFList : public FrequencyDialog {
    Q_OBJECT
public:
    explicit TFList(QWidget* parent = nullptr);
    void BBResetPriorityListClick();

    QPushButton* BBResetPriorityList = nullptr;
};

class TFRange : public FrequencyDialog {
    Q_OBJECT
public:
    explicit TFRange(QWidget* parent = nullptr);
};

} // namespace qm
