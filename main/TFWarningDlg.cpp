#include "main/TFWarningDlg.h"

#include "core/Globals.h"
#include "core/WarningSlots.h"
#include "kit/base/Dialogs.h"
#include "main/FormSupport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {
// The dialog that presents ShowWarningSlot now: destroying an older one must not unhook it.
TFWarningDlg* g_presenter = nullptr;
} // namespace

TFWarningDlg::TFWarningDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFWarningDlg"));
    setWindowTitle(QStringLiteral("Warning Dialog"));
    resize(460, 260);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    CBDisable = new QCheckBox(QStringLiteral("Don't display this information again"), this);
    CBDisable->setObjectName(QStringLiteral("CBDisable"));

    BBOK = new QPushButton(QStringLiteral("OK"), this);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBOK->setDefault(true);
    connect(BBOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CBDisable);
    bottom->addStretch();
    bottom->addWidget(BBOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(bottom);

    g_presenter = this;
    SetWarningPresenter([this] { ShowModal(); });
}

TFWarningDlg::~TFWarningDlg()
{
    if (FWarningDlg == this)
        FWarningDlg = nullptr;
    if (g_presenter == this) {
        // Hand the slots back to the start-up instance when another one was shown in between.
        g_presenter = FWarningDlg;
        if (TFWarningDlg* next = g_presenter)
            SetWarningPresenter([next] { next->ShowModal(); });
        else
            SetWarningPresenter({});
    }
}

void TFWarningDlg::FormShow()
{
    setFont(MainWindowFont());
    // A message text like any other: a caption's doubled ampersand is one here.
    setWindowTitle(kit::Dialogs::shownText(WarningDlgCaption));
    Memo1->setPlainText(kit::Dialogs::shownText(WarningDlgText));
}

void TFWarningDlg::FormClose()
{
    WarningDlgDisable = CBDisable->isChecked();
    // Step 4 of the protocol: the box starts clear at the next use.
    CBDisable->setChecked(false);
}

int TFWarningDlg::ShowModal()
{
    FormShow();
    const int result = kit::Dialogs::execModal(this);
    FormClose();
    return result;
}

} // namespace qm
