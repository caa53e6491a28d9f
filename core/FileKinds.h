#pragma once

// What kind of file a deck's file is, told by its name, and so the most it may hold: the limit
// its reader applies. Copies (Backup, Save As, pair moves) and unpacks of compiled archives take
// the same limits, so no file can reach a deck's set through them that the program would refuse
// to read there.

#include "kit/base/FileLimits.h"

#include <QString>

namespace qm {

/// The read limit of a deck's file by its extension: a plain or rich source (and their .~ZS
/// backups), an RTF side file or introduction, a picture, a companion or options file, and
/// anything else (sounds, films, what a hint names) as a sound or video.
kit::FileLimit FileLimitFor(const QString& fileName);

} // namespace qm
