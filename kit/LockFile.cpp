#include "kit/LockFile.h"

#include "kit/FileDescriptor.h"
#include "kit/FileEntry.h"
#include "kit/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::kit {

namespace {

/// The locks this process holds (by path), so that a lock naming this process is known for its
/// own where the file system cannot say who holds it.
QSet<QString>& heldHere()
{
    static QSet<QString> held;
    return held;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

/// Removes the lock at path when it is left over (see LockFile::take).
void removeIfLeftOver(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    FileDescriptor fd(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return;
    QByteArray text(LockFile::MaxBytes + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        const ssize_t got = ::read(fd.get(), text.data() + used, size_t(text.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += got;
        if (used == text.size())
            return; // larger than any lock: not one to take over
    }
    text.truncate(used);
    // Qt's lock text: the process number, the program, the computer, one a line.
    const QList<QByteArray> lines = text.split('\n');
    const qint64 pid = lines.value(0).toLongLong();
    const QString host = QString::fromUtf8(lines.value(2));
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return; // another computer's: its process cannot be asked here

    const bool free = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    if (!free && errno == EWOULDBLOCK)
        return; // held
    bool leftOver = false;
    if (text.isEmpty())
        leftOver = QDateTime::currentSecsSinceEpoch() - qint64(opened.st_mtime) >= LockFile::EmptyLockSeconds;
    else
        leftOver = free || (pid == qint64(::getpid()) && !heldHere().contains(path));
    // Only the file that was judged: another copy may have replaced it meanwhile.
    struct stat now {};
    if (leftOver && ::lstat(native.constData(), &now) == 0 && now.st_ino == opened.st_ino &&
        now.st_dev == opened.st_dev)
        ::unlink(native.constData());
}

} // namespace

LockFile::LockFile(const QString& path)
    : m_path(path)
{
}

LockFile::~LockFile()
{
    release();
}

LockFile::State LockFile::take(QString* why)
{
    // The lock file is read to see who holds it: a link or a FIFO in its place would be followed
    // or waited on, so anything but a small plain file there is in the way.
    qint64 size = 0;
    QString error;
    const EntryKind entry = EntryAt(m_path, &size, &error);
    if (entry == EntryKind::Unknown) {
        *why = QStringLiteral("the lock ") + shown(m_path) + QStringLiteral(" could not be looked at (") + error +
               QLatin1Char(')');
        return State::Failed;
    }
    if (entry != EntryKind::Absent && entry != EntryKind::Plain) {
        *why = QStringLiteral("the lock ") + shown(m_path) + QStringLiteral(" is ") + EntryKindText(entry) +
               QStringLiteral(", not a lock file of the program");
        return State::Failed;
    }
    if (entry == EntryKind::Plain && size > MaxBytes) {
        *why = QStringLiteral("the lock ") + shown(m_path) +
               QStringLiteral(" is larger than any lock file of the program");
        return State::Failed;
    }
    if (entry == EntryKind::Plain)
        removeIfLeftOver(m_path);

    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a lock nobody holds is taken over, however old: an edit of thousands of pairs may take
    // long, and a second copy must never undo it while it runs.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        heldHere().insert(m_path);
        return State::Taken;
    }
    const QLockFile::LockError lockError = m_lock->error();
    const int savedErrno = errno;
    if (lockError == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        *why = m_lock->getLockInfo(&pid, &host, &application) ? QStringLiteral("process %1 of %2 on the computer %3")
                                                                    .arg(pid)
                                                                    .arg(QFileInfo(application).fileName(), host)
                                                              : QStringLiteral("another process");
    } else if (lockError == QLockFile::PermissionError) {
        *why = QStringLiteral("the lock ") + shown(m_path) +
               QStringLiteral(" could not be made: the folder cannot be written (it is read-only, or this user may "
                              "not write there)");
    } else {
        *why = QStringLiteral("the lock ") + shown(m_path) + QStringLiteral(" could not be made (") +
               SystemErrorText(savedErrno) + QLatin1Char(')');
    }
    m_lock.reset();
    return lockError == QLockFile::LockFailedError ? State::Held : State::Failed;
}

void LockFile::release()
{
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
        heldHere().remove(m_path);
    }
}

} // namespace qm::kit
