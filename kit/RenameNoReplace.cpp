/*
 * Moves a regular file to a new name without ever replacing an existing one, trying three ways in
 * turn. First an atomic rename that refuses an existing target, then a hard link followed by
 * removing the old name, and last CopyToNewFile followed by removing the source. Only errors
 * meaning the file system lacks a method move on to the next way; any other error is returned with
 * its system text.
 */
#include "kit/RenameNoReplace.h"

#include "kit/FileDescriptor.h"
#include "kit/FileEntry.h"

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

} // namespace

bool RenameNoReplace(const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat info {};
    // lstat does not follow links, so a symbolic link source is refused as not a plain file.
    if (::lstat(source.constData(), &info) != 0)
        return fail(error, SystemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        return fail(error, QStringLiteral("%1 is not a plain file").arg(from));
    // The kernel refuses when the target exists, in the same step as the rename: no file that
    // appears in between is replaced.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Any other error, such as EEXIST, is a real failure. Only these three mean the file system
    // lacks this kind of rename.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return fail(error, SystemErrorText(errno));
    // A file system without that rename: a second name (refused when one exists; the source link
    // itself, never what a link points to), then the old name removed.
    if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), 0) == 0) {
        // When the old name cannot be removed, the new link is removed, so the file keeps its
        // single old name.
        if (::unlink(source.constData()) != 0) {
            const QString why = SystemErrorText(errno);
            ::unlink(target.constData());
            return fail(error, why);
        }
        return true;
    }
    // These errors would stop a copy as well. Any other error, such as a file system without hard
    // links, falls through to copying.
    if (errno == EEXIST || errno == ENOENT || errno == EACCES || errno == EROFS)
        return fail(error, SystemErrorText(errno));
    if (!CopyToNewFile(from, to, error))
        return false;
    ::unlink(source.constData());
    return true;
}

bool CopyToNewFile(const QString& from, const QString& to, QString* error)
{
    // O_NONBLOCK keeps the open from waiting on a pipe, and fstat then refuses anything that is
    // not a regular file.
    FileDescriptor in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(error, in.get() < 0 ? SystemErrorText(errno) : QStringLiteral("%1 is not a plain file").arg(from));
    const QByteArray target = QFile::encodeName(to);
    // O_EXCL fails when any entry already holds the name, and O_NOFOLLOW keeps the create from
    // going through a link.
    FileDescriptor out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0)
        return fail(error, SystemErrorText(errno));
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        // write may take only part of the buffer, so the loop continues from where it stopped,
        // retrying when interrupted.
        for (ssize_t done = 0; done < got && ok;) {
            const ssize_t put = ::write(out.get(), buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            ok = put > 0;
            done += put > 0 ? put : 0;
        }
        if (!ok)
            break;
    }
    ok = ok && ::fsync(out.get()) == 0;
    // errno is saved before close, which can change it.
    const int savedErrno = errno;
    // A close that fails also fails the copy, and the partial target is then removed.
    ok = out.close() == 0 && ok;
    if (!ok) {
        ::unlink(target.constData());
        return fail(error, SystemErrorText(savedErrno));
    }
    return true;
}

} // namespace qm::kit
