#include "kit/RenameNoReplace.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::kit {

bool RenameNoReplace(const QString& from, const QString& to, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat info {};
    if (::lstat(source.constData(), &info) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(info.st_mode))
        return fail(QStringLiteral("%1 is not a plain file").arg(from));
    // The kernel refuses when the target exists, in the same step as the rename: no file that
    // appears in between is replaced.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // A file system without that rename: a second name (refused when one exists; the source link
    // itself, never what a link points to), then the old name removed.
    if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), 0) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (::unlink(source.constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(target.constData());
        return fail(why);
    }
    return true;
}

} // namespace qm::kit
