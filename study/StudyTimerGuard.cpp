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

/// The study window a timer belongs to (a player or a view inside it counts as the window's).
QWidget* windowOf(const QTimer* timer)
{
    for (QObject* owner = timer->parent(); owner; owner = owner->parent())
        if (owner == FQuestion || owner == FAnswer)
            return static_cast<QWidget*>(owner);
    return nullptr;
}

/// The pause of the study run while the pair editor is up.
std::unique_ptr<StudyTimerGuard>& heldPause()
{
    static std::unique_ptr<StudyTimerGuard> pause;
    return pause;
}

} // namespace

StudyTimerGuard::StudyTimerGuard()
    : StudyTimerGuard(CurrentPairNo)
{
}

StudyTimerGuard::Settings StudyTimerGuard::current()
{
    return {QAMode, AutoPilot, UseTimer};
}

StudyTimerGuard::StudyTimerGuard(int pairNo)
    : m_pairNo(pairNo)
    , m_settings(current())
{
    for (QTimer* timer : studyTimers()) {
        const QWidget* window = windowOf(timer);
        m_held.append({timer, timer->isActive(), window && window->isVisible()});
        timer->stop();
    }
}

StudyTimerGuard::~StudyTimerGuard()
{
    // Another pair (a jump, a closed deck) or other timer settings: the showing started the
    // timers they need.
    if (CurrentPairNo != m_pairNo || !(current() == m_settings) || !DeckOpen)
        return;
    for (const Held& held : std::as_const(m_held)) {
        if (!held.timer || !held.windowWasVisible)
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
    // A pause ends restoring nothing: what stops here stays stopped.
    if (heldPause()) {
        heldPause()->dismiss();
        heldPause().reset();
    }
    for (QTimer* timer : studyTimers())
        if (ownStudyTimer(timer))
            timer->stop();
}

void PauseStudyTimers(int resumePairNo)
{
    if (!heldPause())
        heldPause() = std::make_unique<StudyTimerGuard>(resumePairNo);
}

void ResumeStudyTimers()
{
    heldPause().reset();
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
