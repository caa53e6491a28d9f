#pragma once

#include <QDialog>

namespace qm {

/// The information dialog the user can switch off.
/// Created hidden at start-up and kept for the whole run.
class TFWarningDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFWarningDlg(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFWarningDlg* FWarningDlg = nullptr;

} // namespace qm
