/*
 * Turns a saved errno value into the system's message text, with a fallback for zero.
 */
#include "kit/base/SystemError.h"

#include <cstring>

namespace qm::kit {

QString SystemErrorText(int savedErrno)
{
    // strerror's text is in the locale's encoding, so it is decoded with fromLocal8Bit.
    return savedErrno != 0 ? QString::fromLocal8Bit(std::strerror(savedErrno)) : QStringLiteral("Unknown error");
}

} // namespace qm::kit
