#include "study/TFTimPromo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "study/StudyHooks.h"

namespace qm {

TFTimPromo::TFTimPromo(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FTimPromo"));
    setWindowTitle(QStringLiteral("Pair Promotion"));
    auto* layout = new QVBoxLayout(this);

    CongratLabel = new QLabel(this);
    CongratLabel->setObjectName(QStringLiteral("CongratLabel"));
    CongratLabel->setAlignment(Qt::AlignCenter);
    CongratLabel->setWordWrap(true);
    layout->addWidget(CongratLabel, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QHBoxLayout(Panel1);
    BBOk = new QPushButton(QStringLiteral("OK"), Panel1);
    BBOk->setObjectName(QStringLiteral("BBOk"));
    BBOk->setDefault(true);
    panelLayout->addStretch();
    panelLayout->addWidget(BBOk);
    panelLayout->addStretch();
    layout->addWidget(Panel1);
    connect(BBOk, &QPushButton::clicked, this, &TFTimPromo::BBOkClick);

    // Runs from creation, as the self-closing message counts its ticks from the show.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFTimPromo::Timer1Timer);
    Timer1->start();
}

void TFTimPromo::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFTimPromo::FormShow()
{
    setFont(StudyMainFont());
    m_ticks = 0;
    const bool timed = PromoMessage == pmTimed;
    Panel1->setVisible(!timed);
    setFixedHeight(timed ? 74 : 115);
}

void TFTimPromo::Timer1Timer()
{
    if (m_ticks == 2) {
        m_ticks = 0;
        if (PromoMessage == pmTimed)
            BBOkClick();
        return;
    }
    ++m_ticks;
}

void TFTimPromo::BBOkClick()
{
    done(QDialog::Accepted);
}

} // namespace qm
