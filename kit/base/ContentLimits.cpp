/*
 * Holds one default-made static ContentLimits; current() returns a reference to it, and
 * setForTests overwrites it in place.
 */
#include "kit/base/ContentLimits.h"

namespace qm::kit {

namespace {
ContentLimits& inForce()
{
    static ContentLimits limits;
    return limits;
}
} // namespace

const ContentLimits& ContentLimits::current()
{
    return inForce();
}

void ContentLimits::setForTests(const ContentLimits& limits)
{
    inForce() = limits;
}

} // namespace qm::kit
