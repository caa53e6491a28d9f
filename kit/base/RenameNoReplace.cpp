#include "kit/base/RenameNoReplace.h"

#include "kit/base/AtomicFile.h"
#include "kit/base/FileDescriptor.h"
#include "kit/base/SystemError.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::kit {

namespace {

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

std::function<int(RenameStep)>& stepSlot()
{
    static std::function<int(RenameStep)> slot;
    return slot;
}

/// The errno a test makes step fail with, else 0.
int injected(RenameStep step)
{
    return stepSlot() ? stepSlot()(step) : 0;
}

/// Runs a system call (0 on success, else -1 with errno) unless a test makes step fail.
template <typename Call> bool run(RenameStep step, Call call)
{
    if (const int error = injected(step)) {
        errno = error;
        return false;
    }
    return call() == 0;
}

} // namespace

void SetRenameStepsForTests(std::function<int(RenameStep)> errorAt)
{
    stepSlot() = std::move(errorAt);
}

bool RenameNoReplace(const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat info {};
    if (::lstat(source.constData(), &info) != 0)
        return fail(error, SystemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        return fail(error, QStringLiteral("%1 is not a plain file").arg(from));
    // The kernel refuses when the target exists, in the same step as the rename: no file that
    // appears in between is replaced.
    if (run(RenameStep::NoReplaceRename,
            [&] { return ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE); }))
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return fail(error, SystemErrorText(errno));
    // A file system without that rename (NFS, FUSE): a second name, refused as well when one exists
    // (the source link itself, never what a link points to), then the first one removed.
    if (run(RenameStep::Link,
            [&] { return ::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), 0); })) {
        if (run(RenameStep::UnlinkSource, [&] { return ::unlink(source.constData()); }))
            return true;
        // The file goes back to its first name alone, so that the caller finds it where it was.
        const QString why = SystemErrorText(errno);
        if (::unlink(target.constData()) != 0)
            return fail(error, why + QStringLiteral("; %1 stays a second name of %2").arg(to, from));
        return fail(error, why);
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return fail(error, SystemErrorText(errno));
    // No second names either (some FUSE file systems). A rename on the same file system is still
    // one step that leaves the file whole under one name or the other, which no copy would be.
    struct stat there {};
    if (::lstat(target.constData(), &there) == 0)
        return fail(error, SystemErrorText(EEXIST));
    if (errno != ENOENT)
        return fail(error, SystemErrorText(errno));
    if (!run(RenameStep::PlainRename, [&] { return ::rename(source.constData(), target.constData()); }))
        return fail(error, SystemErrorText(errno));
    return true;
}

bool CopyToNewFile(const QString& from, const QString& to, QString* error)
{
    FileDescriptor in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(error, in.get() < 0 ? SystemErrorText(errno) : QStringLiteral("%1 is not a plain file").arg(from));
    // The caller syncs the folder when its own steps are done, as a structural edit does once.
    AtomicFile::Writer out(to, AtomicFile::FolderSync::Later, AtomicFile::Replace::No);
    if (!out.open(error))
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(error, SystemErrorText(errno));
        if (got == 0)
            break;
        if (const int stepError = injected(RenameStep::CopyPiece))
            return fail(error, SystemErrorText(stepError));
        if (!out.write(buffer, got, error))
            return false;
    }
    return out.commit(error);
}

} // namespace qm::kit
