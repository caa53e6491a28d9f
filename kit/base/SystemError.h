#pragma once

// The system's words for a failed call, for the messages of the kit's file layers.

#include <QString>

namespace qm::kit {

/// The system's text for an errno value the caller saved right after the failed call (0 gives
/// "Unknown error").
QString SystemErrorText(int savedErrno);

} // namespace qm::kit
