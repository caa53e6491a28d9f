#include "main/TFWarn2Min.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "main/FormSupport.h"

namespace qm {

TFWarn2Min::TFWarn2Min(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TFWarn2Min"));
    setWindowTitle(QStringLiteral("Two Minute Warning!"));
    setModal(false);

    Panel1 = new QLabel(QStringLiteral("Two Minutes Left !!!"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setMinimumSize(220, 60);
    Panel1->setStyleSheet(QStringLiteral("QLabel { background: red; color: white; font-weight: bold; }"));
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    connect(BitBtn1, &QPushButton::clicked, this, &TFWarn2Min::BitBtn1Click);
}

void TFWarn2Min::FormShow()
{
    setFont(MainWindowFont());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TFWarn2Min::BitBtn1Click()
{
    hide();
}

void TFWarn2Min::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

} // namespace qm
