#pragma once

// Renaming or copying a file that may come from someone else: never over an existing name, never
// through a symbolic link.

#include <QString>

namespace qm::kit {

/// Gives the regular file from the name to, never replacing anything: it fails when to exists (a
/// symbolic link, even a dangling one, counts) and when from is not a regular file (a symbolic
/// link is not followed, and not renamed). One atomic rename where the file system has one that
/// refuses an existing target; else a second name and the first removed; where a file system
/// (FAT on a memory stick) has no second names either, an exclusive copy and the first removed.
/// error says why.
bool RenameNoReplace(const QString& from, const QString& to, QString* error = nullptr);

/// Copies the regular file from to a name nothing holds yet: the source is opened without following
/// a link, the copy is created exclusively (never through a link, never over a file) and synced
/// before it counts; a copy that fails half way is removed.
bool CopyToNewFile(const QString& from, const QString& to, QString* error = nullptr);

} // namespace qm::kit
