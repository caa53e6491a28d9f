#pragma once

// A lock file that says one process is changing something (a small text file beside it). One
// rule decides when a lock found there is left over from a process that ended and may be taken
// over:
//
// - Where the file system keeps flock (local disks, USB sticks, NFS with its lock daemon): the
//   holder keeps a flock on its lock for as long as it lives, so a lock nobody holds is left over,
//   whatever process number or computer it names (in a PID namespace every run can have the same
//   number; a stick taken out of a laptop during an edit, or a folder received from someone,
//   brings a lock that no process anywhere holds). On a FUSE file system the flocks are this
//   computer's alone: there another computer's lock is treated as where flock fails.
// - Where it does not (NFS without its lock daemon, some FUSE file systems): a lock of this
//   computer (same host name and machine id) is left over only when its process is provably gone:
//   the computer started again since (another boot id), no process of that number, one whose
//   start time differs from the one the lock records, or one running another program than the
//   lock names. A lock naming this process's own number that this process does not hold, one made
//   in another PID namespace, and one of another computer (whose processes cannot be asked from
//   here) cannot be proved left over: the lock is refused with a message naming the file to
//   remove, and when.
// - An empty lock younger than EmptyLockSeconds is never touched, flock or not: it may be one
//   being made. Its age is looked at before anything else, and no flock is taken on it. One dated
//   in the future (a file server's clock, a zip that keeps dates) counts as old.
//
// A holder fills its lock and takes the flock on a file without a name (O_TMPFILE) and only then
// names it, so nobody sees it empty. Where the file system cannot (NFS, FUSE), it makes the lock
// with O_EXCL, takes the flock and only then writes its text, so a lock with text is always
// flocked where flock works. The text is Qt's (QLockFile) lines, which earlier
// releases read: process number, program, host name, machine id, boot id; then two of ours: the
// process's start time (field 22 of /proc/<pid>/stat) and its PID namespace.

#include <QString>
#include <functional>
#include <optional>

namespace qm::kit {

class LockFile {
public:
    explicit LockFile(const QString& path);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    enum class State {
        Taken,
        Held,     // another process holds it: why names it
        Unproven, // a lock that may be left over, but nothing here can prove it: why says which
                  // file to remove once no other copy runs
        Failed,   // it cannot be taken here: why says why
    };
    /// Takes the lock without waiting, after removing one left over (see the rule above).
    State take(QString* why);
    void release();
    const QString& path() const { return m_path; }

    /// A lock file is never larger than this; anything larger is not one.
    static constexpr qint64 MaxBytes = 4096;
    /// An empty lock file younger than this may be one being made.
    static constexpr qint64 EmptyLockSeconds = 10;

    /// A writer that finds the lock held by another process (a copy saving, which holds it for a
    /// moment) tries again WaitSteps times, a pause of WaitStepMs apart, before it gives up: about
    /// four seconds, more than any save of an ordinary deck takes.
    static constexpr int WaitSteps = 40;
    static constexpr int WaitStepMs = 100;
    /// One such pause. The window's own events run meanwhile (it paints, and a logout's signal is
    /// heard); the user's input waits until the write is done. Once the program is ending it only
    /// sleeps.
    static void pauseBeforeRetry();
    /// Tests: replaces the pause (an empty function: the real one). The test main installs one
    /// that returns at once, so that no test waits on the clock; a test may install one that
    /// releases the other process's lock after a few pauses.
    static void setPauseForTests(std::function<void()> pause);
    /// Tests: every flock this class takes, on its own lock or to look at another's, first asks
    /// the function, which returns the errno to fail with (0: the real flock is taken), as a file
    /// system without locks (ENOLCK) makes it. Pass an empty function to switch it off.
    static void setFlockForTests(std::function<int(const QString& path)> errorFor);
    /// Tests: as a file system that cannot make a file without a name (NFS, FUSE), where a lock
    /// is made empty under its name and filled after.
    static void setUnnamedFilesForTests(bool available);
    /// Tests: whether the folder's flocks reach this computer only (a FUSE file system), in
    /// place of asking the file system; nothing: ask it.
    static void setFlockOnlyHereForTests(std::optional<bool> onlyHere);

private:
    QString m_path;
    int m_fd = -1;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

} // namespace qm::kit
