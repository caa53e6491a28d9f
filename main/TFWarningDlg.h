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
// The suppressible information dialog: created once at start-up and reused. Its
// text comes from WarningDlgCaption/WarningDlgText; on close WarningDlgDisable takes the state of
// "Don't display this information again". Callers use ShowWarningSlot (core/WarningSlots.h).


class QCheckBox;
class QPlainTextEdit;
class QPushButton;


    /// Installs itself as the presenter of ShowWarningSlot (the last one created wins) until destroyed.
    ~TFWarningDlg() override;

    void FormShow();
    void FormClose();
    /// FormShow, the modal run through kit::Dialogs::execModal, FormClose.
    int ShowModal();

    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* CBDisable = nullptr;
    QPushButton* BBOK = nullptr;

/// The one instance, created by the entry routine and kept for the whole run.
inline TFWarningDlg* FWarningDlg = nullptr;

} // namespace qm
