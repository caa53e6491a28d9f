#pragma once

namespace qm {

/// The longest path the program keeps of a picture, a sound or a folder, wherever it is read
/// (deck, companion, settings): as long as the system takes one (PATH_MAX), so that a path the
/// options or the editor accepted and wrote is read back whole.
inline constexpr int MaxPathChars = 4096;

} // namespace qm
