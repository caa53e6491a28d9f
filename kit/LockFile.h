#pragma once

// A lock file that says one process is changing something (QLockFile beside it), with the rules
// sandboxes and crashes need. Its holder keeps a flock on it for as long as it lives, so a lock
// nobody holds is left over from a process that ended, whatever process number it names: in a
// PID namespace (Flatpak, bubblewrap, containers) every run has the same number, and a lock left
// by a crash would otherwise name a "running" process for ever. A lock of another computer
// sharing the folder is respected.

#include <QString>
#include <memory>

class QLockFile;

namespace qm::kit {

class LockFile {
public:
    explicit LockFile(const QString& path);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    enum class State {
        Taken,
        Held,   // another process holds it: why names it
        Failed, // it cannot be taken here: why says why
    };
    /// Takes the lock without waiting, after removing one left over: a lock nobody holds (an empty
    /// one only when it is older than a few seconds, since a lock's file is made before it is
    /// held), or, where the file system has no flock, one naming this process that it does not
    /// hold.
    State take(QString* why);
    void release();
    const QString& path() const { return m_path; }

    /// A lock file is never larger than this; anything larger is not one.
    static constexpr qint64 MaxBytes = 4096;
    /// An empty lock file younger than this may be one being made.
    static constexpr qint64 EmptyLockSeconds = 10;

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace qm::kit
