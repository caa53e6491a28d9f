#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace qm {

/// "Pair Promotion": the message shown when a pair changes its learned category or Leitner box.
/// With the timed promotion message it has no OK panel and closes itself after about three seconds.
class TFTimPromo : public QDialog {
    Q_OBJECT

public:
    explicit TFTimPromo(QWidget* parent = nullptr);

    void FormShow();
    void Timer1Timer();
    void BBOkClick();

    int ticks() const { return m_ticks; }
    /// The window's width at the least; it grows with the font.
    static constexpr int MinimumWidth = 238;

    QLabel* CongratLabel = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* BBOk = nullptr;
    QTimer* Timer1 = nullptr;

    /// Escape presses OK: the button is the cancel button too.
    void reject() override { BBOkClick(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_ticks = 0;
};

/// The instance the app creates at start-up; ShowPromotionMessage makes its own when it is null.
inline TFTimPromo* FTimPromo = nullptr;

} // namespace qm
