/*
 * Computes the time left in a timed test from TestStartTime plus TimeLimit minutes, formats it as
 * hh:mm:ss, and on each tick decides whether the two-minute warning should appear or go and
 * whether the time is up. TestCountdownTick reads and clears the shared TestClockReset flag, so it
 * asks for the warning at most once until that flag is set again.
 */
#include "main/TestCountdown.h"

#include "core/Globals.h"

namespace qm {

namespace {
qint64 msecsLeft(const QDateTime& now)
{
    // TimeLimit is widened to 64 bits before the multiplication by 60; a negative result means the
    // end has passed.
    return now.msecsTo(TestStartTime.addSecs(static_cast<qint64>(TimeLimit) * 60));
}
} // namespace

QString TestTimeRemaining(const QDateTime& now)
{
    const qint64 msecs = msecsLeft(now);
    if (msecs <= 0)
        return QString();
    // Whole seconds as the clock shows them: 00:00:00.4 left is not yet over, but reads 00:00:00.
    const qint64 seconds = msecs / 1000;
    // Hours are not wrapped at 24. For example, 3725400 ms gives 3725 s, which reads 01:02:05.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TestCountdownStep TestCountdownTick(const QDateTime& now)
{
    TestCountdownStep step;
    const qint64 msecs = msecsLeft(now);
    if (msecs <= 0) {
        step.expired = true;
        return step;
    }
    const qint64 seconds = msecs / 1000;
    step.remaining = TestTimeRemaining(now);
    // At 106 to 120 seconds left, only the warning is asked for. If the first tick with the flag
    // set is already at 105 or less, the same step both shows and hides it.
    if (TestClockReset && seconds <= 120) {
        TestClockReset = false;
        step.showWarning = true;
    }
    if (seconds <= 105)
        step.hideWarning = true;
    return step;
}

} // namespace qm
