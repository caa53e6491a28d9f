#include "study/StudyTimerGuard.h"

#include "core/Globals.h"
#include "study/StudyHooks.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

namespace qm {

StudyTimerGuard::StudyTimerGuard()
    : m_pairNo(CurrentPairNo)
{
    for (QWidget* window : {static_cast<QWidget*>(FQuestion), static_cast<QWidget*>(FAnswer)}) {
        if (!window)
            continue;
        for (QTimer* timer : window->findChildren<QTimer*>()) {
            if (!timer->isActive())
                continue;
            timer->stop();
            m_stopped.append(timer);
        }
    }
}

StudyTimerGuard::~StudyTimerGuard()
{
    // Another pair (a jump, a closed deck): its showing started the timers it needs.
    if (CurrentPairNo != m_pairNo || !DeckOpen)
        return;
    for (const QPointer<QTimer>& timer : m_stopped) {
        if (!timer)
            continue;
        auto* window = qobject_cast<QWidget*>(timer->parent());
        if (window && !window->isVisible())
            continue;
        timer->start();
    }
}

void PlayCheerOrJeer(bool right)
{
    const auto& play = right ? StudyHooks.PlayCheer : StudyHooks.PlayJeer;
    if ((right ? EnableC : EnableJ) != 1 || !play)
        return;
    StudyTimerGuard guard;
    play();
}

} // namespace qm
