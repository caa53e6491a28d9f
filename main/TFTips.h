#pragma once

// "Tip of the Day": one of eighteen fixed tips, stepping on from one showing to the next.

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qm {

/// The tip texts, 1-based; empty for a number outside 1..TipCount.
constexpr int TipCount = 18;
QString TipText(int number);
/// The tip after (direction 1) or before (direction 0) the last one shown. Any stored number that
/// is out of range steps to the first tip forward or the last tip backward.
int StepTip(int lastTip, int direction);

class TFTips : public QDialog {
    Q_OBJECT
public:
    explicit TFTips(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void ShowTip(int direction);
    void CBEnableStartupTipsClick();
    void BBNextQuestionClick();
    void BBPrevQuestionClick();
    void BitBtn4Click();
    int ShowModal();

    int TipDirection = 1;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image2 = nullptr;
    QFrame* Panel3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* CBEnableStartupTips = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BBNextQuestion = nullptr;
    QPushButton* BBPrevQuestion = nullptr;
    QPushButton* BitBtn4 = nullptr;
};

} // namespace qm
