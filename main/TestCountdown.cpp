#include "main/TestCountdown.h"

#include "core/Globals.h"

namespace qm {

TestCountdownStep TestCountdownTick(const QDateTime& now)
{
    TestCountdownStep step;
    const QDateTime end = TestStartTime.addSecs(static_cast<qint64>(TimeLimit) * 60);
    const qint64 msecs = now.msecsTo(end);
    if (msecs <= 0) {
        step.expired = true;
        return step;
    }
    // Whole seconds as the clock shows them: 00:00:00.4 left is not yet over, but reads 00:00:00.
    const qint64 seconds = msecs / 1000;
    step.remaining = QStringLiteral("%1:%2:%3")
                         .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                         .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                         .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (TestClockReset && seconds <= 120) {
        TestClockReset = false;
        step.showWarning = true;
    }
    if (seconds <= 105)
        step.hideWarning = true;
    return step;
}

} // namespace qm
