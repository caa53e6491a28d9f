#pragma once

// Renaming or copying a file that may come from someone else: never over an existing name, never
// through a symbolic link.

#include <QString>
#include <functional>

namespace qm::kit {

/// Gives the regular file from the name to, never replacing anything: it fails when to exists (a
/// symbolic link, even a dangling one, counts) and when from is not a regular file (a symbolic
/// link is not followed, and not renamed). error says why; every failure is reported.
///
/// One rename that the kernel refuses in the same step when to exists. File systems without it
/// (NFS, FUSE) get a second name, refused as well when one exists, and the first name removed.
/// Where there are no second names either (some FUSE file systems) nothing refuses an existing
/// name in the same step: the name is looked at, then the file renamed (rename(2) replaces a name
/// and never follows a link, so only a file another program puts there in the moment between
/// could be replaced). None of the ways copies: the file stands whole under its old name or its
/// new one (under both for a moment while it has two), never half-written under to.
bool RenameNoReplace(const QString& from, const QString& to, QString* error = nullptr);

/// Copies the regular file from to a name nothing holds yet: the source is opened without following
/// a link, the copy is written to a marked temporary file beside to as AtomicFile writes (made
/// exclusively, never through a link, synced before it counts) and then given the name to as
/// RenameNoReplace gives it. A failed copy removes its temporary file; one cut short by a kill
/// leaves it to AtomicFile::removeLeftovers. Nothing half-written ever stands under to.
bool CopyToNewFile(const QString& from, const QString& to, QString* error = nullptr);

/// The steps of the two functions above at which tests make the file system fail, or stop.
enum class RenameStep {
    NoReplaceRename, ///< the rename that refuses an existing target
    Link,            ///< the second name
    UnlinkSource,    ///< the first name removed once the second stands
    PlainRename,     ///< the rename after a look, where neither of the above is to be had
    CopyPiece,       ///< each piece of a copy, before it is written
};

/// Tests: called before each step; a non-zero errno makes that step fail with it, as the file
/// system would: EINVAL at NoReplaceRename is one without that rename (NFS), EPERM at Link one
/// without second names. A test that ends the process in the call sees what a kill there leaves.
/// Pass an empty function to switch it off.
void SetRenameStepsForTests(std::function<int(RenameStep step)> errorAt);

} // namespace qm::kit
