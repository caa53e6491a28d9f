/*
 * Keeps a one-way ending flag tied to Dialogs' unattended mode; a caught end signal counts as
 * ending even before begin() runs.
 */
#include "kit/base/Ending.h"

#include "kit/base/Dialogs.h"
#include "kit/base/EndSignals.h"

#include <QCoreApplication>

namespace qm::kit {

namespace {
bool ending = false;
} // namespace

void Ending::begin()
{
    ending = true;
    Dialogs::setUnattended(true);
}

bool Ending::active()
{
    return ending || EndSignals::received() != 0;
}

void Ending::resetForTests()
{
    ending = false;
    Dialogs::setUnattended(false);
}

void Ending::letEventsRun(QEventLoop::ProcessEventsFlags flags)
{
    // Nothing runs without an application object either.
    if (active() || !QCoreApplication::instance())
        return;
    QCoreApplication::processEvents(flags);
}

} // namespace qm::kit
