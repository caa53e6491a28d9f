#pragma once

// Ways for the study-file store to reach a window without including one: the application installs
// these when its windows exist; tests install their own.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

struct AppHooksSet {
    /// The archive password prompt: caption and label; nullopt when the user cancelled.
    std::function<std::optional<QString>(const QString& caption, const QString& label)> askPassword;
    /// The student identification dialog of a test: sets StudentID and StudentName (empty when cancelled).
    std::function<void()> askStudentIdentity;
    /// The main window takes MWCurBkGndColor as its colour (after the deck options were read).
    std::function<void()> applyMainWindowColour;
    /// A progress window with Cancel for a long job of maximum steps, shown once the job has run
    /// for a moment: returns the job's step function (step, label), false once the user cancelled
    /// or the program is ending. The window goes when the step function does. Unset: no window.
    using ProgressStep = std::function<bool(int step, const QString& label)>;
    std::function<ProgressStep(const QString& caption, int maximum)> startProgress;
    /// While a write waits for another copy's lock, events run (the window paints, a logout is
    /// heard): the app stops what could act on the deck meanwhile (study timers, a close) and
    /// returns what lets it go again once the wait is over. Unset: nothing is held.
    std::function<std::shared_ptr<void>()> holdStillWhileWaiting;
};

inline AppHooksSet AppHooks;

} // namespace qm
