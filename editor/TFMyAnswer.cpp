/*
 * Builds a read-only rich-text viewer with one OK button, and shows a given document in it modally
 * under a caller's caption; the result of the modal run is returned to the caller.
 */
#include "editor/TFMyAnswer.h"

#include "kit/base/Dialogs.h"
#include "kit/widgets/RichEdit.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

TFMyAnswer::TFMyAnswer(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFMyAnswer"));
    resize(480, 320);
    auto* layout = new QVBoxLayout(this);
    Memo1 = new kit::RichEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    BBOK = buttons->button(QDialogButtonBox::Ok);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBOK->setDefault(true);
    // OK ends the modal run with QDialog::Accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

int TFMyAnswer::ShowDocument(const QString& caption, const kit::RichDocument& document)
{
    setWindowTitle(caption);
    Memo1->setRichDocument(document);
    // The keyboard starts on OK rather than in the read-only text.
    BBOK->setFocus();
    return kit::Dialogs::execModal(this);
}

} // namespace qm
