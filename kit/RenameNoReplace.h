#pragma once

// Renaming a file that may come from someone else: never over an existing name, never through a
// symbolic link.

#include <QString>

namespace qm::kit {

/// Gives the regular file from the name to, in one atomic step that never replaces anything: it
/// fails when to exists (a symbolic link, even a dangling one, counts) and when from is not a
/// regular file (a symbolic link is not followed, and not renamed). error says why.
bool RenameNoReplace(const QString& from, const QString& to, QString* error = nullptr);

} // namespace qm::kit
