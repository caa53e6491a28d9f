/*
 * Builds a masked password prompt with OK and Cancel; ShowModal clears it through FormShow and
 * runs it modally. Only OK copies the typed text into PasswordText, so after Cancel PasswordText
 * stays empty. AskPassword wraps one create, show and read cycle and returns the text only when
 * the dialog was accepted.
 */
#include "main/TFGetPass.h"

#include "kit/base/Dialogs.h"
#include "main/FormSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

TFGetPass::TFGetPass(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFGetPass"));
    setWindowTitle(QStringLiteral("Password Dialog"));

    Label1 = new QLabel(QStringLiteral("Enter Password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    // The buddy lets a mnemonic in Label1's text move focus to the field.
    Label1->setBuddy(Password);

    BBOK = new QPushButton(QStringLiteral("OK"), this);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBOK->setDefault(true);
    BBCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    connect(BBOK, &QPushButton::clicked, this, &TFGetPass::BBOKClick);
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBOK);
    buttons->addWidget(BBCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    layout->addLayout(buttons);
}

void TFGetPass::FormShow()
{
    setFont(MainWindowFont());
    // Both the field and PasswordText are cleared on each showing, so a reused dialog never shows
    // or returns the previous password.
    Password->clear();
    PasswordText.clear();
    Password->setFocus();
}

void TFGetPass::BBOKClick()
{
    // The text is copied before accept, so it is set by the time the modal run returns.
    PasswordText = Password->text();
    accept();
}

int TFGetPass::ShowModal()
{
    FormShow();
    return kit::Dialogs::execModal(this);
}

std::optional<QString> TFGetPass::AskPassword(const QString& caption, const QString& label)
{
    TFGetPass form;
    form.setWindowTitle(caption);
    form.Label1->setText(label);
    // Any ending other than OK (Cancel, Escape or closing the window) gives nullopt, even if text
    // was typed.
    if (form.ShowModal() != QDialog::Accepted)
        return std::nullopt;
    return form.PasswordText;
}

} // namespace qm
