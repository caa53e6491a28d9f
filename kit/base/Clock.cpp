/*
 * Holds one static fixed time; now() returns it while valid, else the real current local time.
 */
#include "kit/base/Clock.h"

namespace qm::kit {

namespace {
QDateTime& fixedSlot()
{
    static QDateTime fixed;
    return fixed;
}
} // namespace

QDateTime Clock::now()
{
    return fixedSlot().isValid() ? fixedSlot() : QDateTime::currentDateTime();
}

void Clock::setForTests(const QDateTime& fixed)
{
    fixedSlot() = fixed;
}

void Clock::advanceForTests(qint64 msecs)
{
    // An unset time stays unset, so advancing never replaces the real clock.
    if (fixedSlot().isValid())
        fixedSlot() = fixedSlot().addMSecs(msecs);
}

} // namespace qm::kit
