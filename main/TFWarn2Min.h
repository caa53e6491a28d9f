#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace qm {

/// The warning shown two minutes before a timed test ends. Not modal: the test goes on while it
/// shows, and the countdown hides it again.
/// Created hidden at start-up and kept for the whole run.
class TFWarn2Min : public QDialog {
    Q_OBJECT
public:
    explicit TFWarn2Min(QWidget* parent = nullptr);

    void FormShow();
    /// OK: hides the window.
    void BitBtn1Click();

    QLabel* Panel1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

/// The one instance, created by the entry routine.
inline TFWarn2Min* FWarn2Min = nullptr;

} // namespace qm
