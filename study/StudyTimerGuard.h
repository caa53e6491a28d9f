#pragma once

// A wait (a sound played to its end, a program run) or a modal prompt runs a local event loop, in
// which the study windows' timers would still fire: an autopilot tick could hide a window, record
// a grade or stop a sound while the user reads a hint. The guard stops the question and answer
// windows' timers for its lifetime and afterwards restarts only those that were running, and only
// when the same pair is still shown with the same timer settings (mode, autopilot, answer
// countdown). A timer that was stopped (a paused autopilot) stays stopped, even when something
// inside the guard showed the pair again and so started it. A window that was hidden when the
// guard began keeps what its next showing starts, and so does every window once the settings
// changed (the options dialog switched the autopilot on).

#include <QList>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace qm {

class StudyTimerGuard {
public:
    StudyTimerGuard();
    /// A guard whose end restarts the timers only when the run is back at pairNo.
    explicit StudyTimerGuard(int pairNo);
    ~StudyTimerGuard();
    StudyTimerGuard(const StudyTimerGuard&) = delete;
    StudyTimerGuard& operator=(const StudyTimerGuard&) = delete;

    /// Its end restarts and stops nothing: the run it guarded has ended (the deck closed).
    void dismiss() { m_held.clear(); }

private:
    struct Held {
        QPointer<QTimer> timer;
        bool wasRunning = false;
        bool windowWasVisible = false;
    };
    QList<Held> m_held;
    int m_pairNo = 0;
    /// The settings that decide which timers a showing starts.
    struct Settings {
        int mode = 0, autoPilot = 0, useTimer = 0;
        bool operator==(const Settings&) const = default;
    };
    static Settings current();
    Settings m_settings;
};

/// The study run steps aside for longer than one handler (the pair editor is up): every study
/// timer stops now, and ResumeStudyTimers restarts them as a guard's end does, when the run has
/// come back to resumePairNo. Pausing again while paused changes nothing; a closed deck
/// (StopStudyTimers) ends the pause with nothing restarted.
void PauseStudyTimers(int resumePairNo);
void ResumeStudyTimers();

/// Stops every timer of the question and answer windows: a closed deck ends every study run, and
/// a timer left running would act on the next deck. A pause of the run ends with it.
void StopStudyTimers();

/// The cheer (right) or the jeer (wrong) when they are on, played with the study timers stopped.
void PlayCheerOrJeer(bool right);

} // namespace qm
