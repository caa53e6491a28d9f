#pragma once

// One tick of a timed test's countdown (the main window's Timer2, once a second).

#include <QDateTime>
#include <QString>

namespace qm {

struct TestCountdownStep {
    QString remaining;         // "hh:mm:ss" while time is left
    bool showWarning = false;  // show the two-minute warning (once per test)
    bool hideWarning = false;  // hide it again
    bool expired = false;      // the time is up: stop the timer and end the test
};

/// The step for the moment now, from TestStartTime and TimeLimit (minutes). Clears
/// TestClockReset when it asks for the warning, so the warning comes once.
TestCountdownStep TestCountdownTick(const QDateTime& now);
/// "hh:mm:ss" left at the moment now, empty when the time is up; changes nothing.
QString TestTimeRemaining(const QDateTime& now);

inline const QString TimeExpiredText =
    QStringLiteral("Time has expired.  Your answers will now be saved and the test closed");

} // namespace qm
