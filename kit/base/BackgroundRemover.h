#pragma once

#include <QString>

namespace qm::kit {

/// Removes scratch folders (an unpacked archive of thousands of files) without making the user
/// wait: the folder is moved at once into a bin folder on the same disk, under a fresh name, and
/// a thread of its own removes it there. Removing tens of thousands of files takes seconds on a
/// busy disk, which a deck's close or a logout must not spend.
///
/// The thread never follows a link (a link is removed as a link) and ignores what another copy of
/// the program removed first. At the program's end it stops between two files; what it left stays
/// in the bin for the next sweep().
class BackgroundRemover {
public:
    /// Moves folder into bin (made when missing) and has it removed there. False when it could not
    /// be moved (no such folder, another disk): the caller removes it itself.
    static bool remove(const QString& folder, const QString& bin);
    /// Has whatever an earlier run left in bin removed, on the thread (the listing too). A bin
    /// that is a link or another user's folder is left alone; a folder in it that cannot be
    /// emptied (no right to, a path too long) is given up after its second reading.
    static void sweep(const QString& bin);
    /// Stops the thread between two files and waits for it. Later calls start it again.
    static void stop();
    /// Returns once every folder handed over so far is gone: for a tool that ends at once after
    /// its work, and for tests.
    static void waitUntilIdle();
};

} // namespace qm::kit
