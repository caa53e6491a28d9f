/*
 * Answers what stands at a path using lstat, so a link is reported as itself and not followed;
 * RemovePlainFile removes only what that check calls Plain.
 */
#include "kit/base/FileEntry.h"

#include "kit/base/SystemError.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::kit {

EntryKind EntryAt(const QString& path, qint64* size, QString* error)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        const int saved = errno;
        // A missing entry, or a path part that is not a folder, is Absent and sets no error.
        if (saved == ENOENT || saved == ENOTDIR)
            return EntryKind::Absent;
        if (error)
            *error = SystemErrorText(saved);
        return EntryKind::Unknown;
    }
    // Written whenever lstat succeeds, whatever the kind.
    if (size)
        *size = qint64(st.st_size);
    if (S_ISREG(st.st_mode))
        return EntryKind::Plain;
    if (S_ISLNK(st.st_mode))
        return EntryKind::Link;
    return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Special;
}

QString EntryKindText(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Link:
        return QStringLiteral("a symbolic link");
    case EntryKind::Folder:
        return QStringLiteral("a folder");
    case EntryKind::Special:
        return QStringLiteral("a FIFO, device or socket");
    default:
        return QString();
    }
}

bool RemovePlainFile(const QString& path)
{
    // Every other kind, Absent and Unknown included, returns false without unlinking.
    return EntryAt(path) == EntryKind::Plain && ::unlink(QFile::encodeName(path).constData()) == 0;
}

} // namespace qm::kit
