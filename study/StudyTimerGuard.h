#pragma once

// A wait (a sound played to its end, a program run) or a modal prompt runs a local event loop, in
// which the study windows' timers would still fire: an autopilot tick could hide a window, record
// a grade or stop a sound while the user reads a hint. The guard stops the question and answer
// windows' timers for its lifetime and afterwards restarts only those that were running, and only
// when the same pair is still shown.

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
    QList<QPointer<QTimer>> m_stopped;
    int m_pairNo = 0;
};

/// The cheer (right) or the jeer (wrong) when they are on, played with the study timers stopped.
void PlayCheerOrJeer(bool right);

} // namespace qm
