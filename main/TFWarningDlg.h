#pragma once

// The suppressible information dialog: created once at start-up and reused. Its
// text comes from WarningDlgCaption/WarningDlgText; on close WarningDlgDisable takes the state of
// "Don't display this information again". Callers use ShowWarningSlot (core/WarningSlots.h).

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace qm {

class TFWarningDlg : public QDialog {
    Q_OBJECT
public:
    /// Installs itself as the presenter of ShowWarningSlot (the last one created wins) until destroyed.
    explicit TFWarningDlg(QWidget* parent = nullptr);
    ~TFWarningDlg() override;

    void FormShow();
    void FormClose();
    /// FormShow, the modal run through kit::Dialogs::execModal, FormClose.
    int ShowModal();

    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* CBDisable = nullptr;
    QPushButton* BBOK = nullptr;
};

/// The one instance, created by the entry routine and kept for the whole run.
inline TFWarningDlg* FWarningDlg = nullptr;

} // namespace qm
