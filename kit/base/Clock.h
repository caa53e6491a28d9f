#pragma once

#include <QDate>
#include <QDateTime>

namespace qm::kit {

/// The program's one source of the current time, so that tests can fix it.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    /// Tests: every later call returns this time (an invalid value goes back to the real clock).
    static void setForTests(const QDateTime& fixed);
    /// Tests: moves the fixed time on.
    static void advanceForTests(qint64 msecs);
};

} // namespace qm::kit
