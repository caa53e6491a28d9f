#pragma once

// A wait (a sound played to its end, a program run) or a modal prompt runs a local event loop, in
// which the study windows' timers would still fire: an autopilot tick could hide a window, record
// a grade or stop a sound while the user reads a hint. The guard stops the question and answer
// windows' timers for its lifetime and afterwards restarts only those that were running, and only
// when the same pair is still shown. A timer that was stopped (a paused autopilot) stays stopped,
// even when something inside the guard showed the pair again and so started it.

#include <QList>
#include <QPointer>
#include <QTimer>

namespace qm {

class StudyTimerGuard {
public:
    StudyTimerGuard();
    ~StudyTimerGuard();
    StudyTimerGuard(const StudyTimerGuard&) = delete;
    StudyTimerGuard& operator=(const StudyTimerGuard&) = delete;

private:
    struct Held {
        QPointer<QTimer> timer;
        bool wasRunning = false;
    };
    QList<Held> m_held;
    int m_pairNo = 0;
};

/// Stops every timer of the question and answer windows: a closed deck ends every study run, and
/// a timer left running would act on the next deck.
void StopStudyTimers();

/// The cheer (right) or the jeer (wrong) when they are on, played with the study timers stopped.
void PlayCheerOrJeer(bool right);

} // namespace qm
