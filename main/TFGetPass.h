#pragma once

// The archive password prompt. The caller sets the caption and Label1, shows it
// with ShowModal and reads PasswordText whatever the result. The password is never logged: the
// dialog layer sees only the caption and the class name.

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class TFGetPass : public QDialog {
    Q_OBJECT
public:
    explicit TFGetPass(QWidget* parent = nullptr);

    void FormShow();
    void BBOKClick();
    /// FormShow, then the modal run through kit::Dialogs::execModal.
    int ShowModal();

    /// Creates the prompt, shows it with caption and label, releases it: the typed password after
    /// OK, nullopt after Cancel (the shape of AppHooks.askPassword, core/AppHooks.h).
    static std::optional<QString> AskPassword(const QString& caption, const QString& label);

    QString PasswordText;
    QLabel* Label1 = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* BBOK = nullptr;
    QPushButton* BBCancel = nullptr;
};

} // namespace qm
