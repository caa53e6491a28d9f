#include "study/StudyTimerGuard.h"

#include "core/Globals.h"
#include "study/StudyHooks.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

namespace qm {

namespace {

QList<QTimer*> studyTimers()
{
    QList<QTimer*> timers;
    for (QWidget* window : {static_cast<QWidget*>(FQuestion), static_cast<QWidget*>(FAnswer)})
        if (window)
            timers += window->findChildren<QTimer*>();
    return timers;
}

/// The windows' own timers (not those of a player or a view inside them).
bool ownStudyTimer(const QTimer* timer)
{
    const QObject* owner = timer->parent();
    return owner && (owner == FQuestion || owner == FAnswer);
}

} // namespace

StudyTimerGuard::StudyTimerGuard()
    : m_pairNo(CurrentPairNo)
{
    for (QTimer* timer : studyTimers()) {
        m_held.append({timer, timer->isActive()});
        timer->stop();
    }
}

StudyTimerGuard::~StudyTimerGuard()
{
    // Another pair (a jump, a closed deck): its showing started the timers it needs.
    if (CurrentPairNo != m_pairNo || !DeckOpen)
        return;
    for (const Held& held : std::as_const(m_held)) {
        if (!held.timer)
            continue;
        auto* window = qobject_cast<QWidget*>(held.timer->parent());
        if (!held.wasRunning) {
            if (ownStudyTimer(held.timer))
                held.timer->stop();
        } else if (!window || window->isVisible())
            held.timer->start();
    }
}

void StopStudyTimers()
{
    for (QTimer* timer : studyTimers())
        if (ownStudyTimer(timer))
            timer->stop();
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
