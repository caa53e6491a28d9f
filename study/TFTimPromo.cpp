#include "study/TFTimPromo.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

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
    // 74 or 115 pixels high, 238 wide at the least; a larger font or a longer text makes the
    // window as large as the text needs (it wraps at the window's width), within the screen.
    const int partHeight = timed ? 74 : 115;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->invalidate();
    layout()->activate();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    // A line of about 30 average characters, as wide as the window is at the font it was made for.
    const int line = fontMetrics().averageCharWidth() * 30 + layout()->contentsMargins().left() +
                     layout()->contentsMargins().right();
    const int width = std::min(std::max({MinimumWidth, line, layout()->minimumSize().width()}), area.width());
    const int height = std::min(std::max(partHeight, layout()->totalHeightForWidth(width)), area.height());
    setMinimumSize(width, height);
    resize(width, height);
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
