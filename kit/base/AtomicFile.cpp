#include "kit/base/AtomicFile.h"

#include "kit/base/Clock.h"
#include "kit/base/SystemError.h"
#include "kit/base/FileEntry.h"
#include "kit/base/Paths.h"
#include "kit/base/RenameNoReplace.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::kit {

namespace {

std::function<bool(const QString&)>& failSlot()
{
    static std::function<bool(const QString&)> slot;
    return slot;
}

std::function<int(const QString&)>& lockFailSlot()
{
    static std::function<int(const QString&)> slot;
    return slot;
}

/// Takes the lock of the temporary file path open at fd without waiting: 0, or why not (errno).
int lockTemporary(int fd, const QString& path)
{
    if (lockFailSlot())
        if (const int injected = lockFailSlot()(path))
            return injected;
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

/// Why path may not be replaced, or an empty string when it may: it is missing or a regular file.
/// mode receives the permissions of the file there, whatever they are (the new file keeps them;
/// 0000 too), and stays empty when there is none.
QString refusedTarget(const QString& path, std::optional<mode_t>* mode = nullptr)
{
    struct stat st {};
    if (::lstat(encoded(path).constData(), &st) != 0)
        return errno == ENOENT ? QString() : SystemErrorText(errno);
    if (S_ISLNK(st.st_mode))
        return path + QStringLiteral(" is a symbolic link");
    if (!S_ISREG(st.st_mode))
        return path + QStringLiteral(" is not a regular file");
    // What would be written was built without the file's contents: the user's values in it
    // would be lost.
    if (Paths::couldNotRead(path))
        return path + QStringLiteral(" could not be read, so it is not written over");
    if (mode)
        *mode = st.st_mode & 07777;
    return QString();
}

constexpr int SuffixLength = 6;

bool isSuffixChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

QString randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < SuffixLength; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return suffix;
}

/// The start of a temporary name for path: its own name, or, where the marker and the suffix
/// would take the whole over the longest name a folder holds, AtomicFile::temporaryStem of it.
QString temporaryBeside(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + AtomicFile::temporaryStem(path.mid(slash + 1));
}

/// Whether the temporary file path, open at fd with the status st, was left by a write cut short
/// rather than being written now by another copy of the program.
bool isLeft(int fd, const struct stat& st, const QString& path)
{
    // The writer holds the lock until its rename: a file that is locked belongs to a write that is
    // still running, and one that is not was left.
    const int lockError = lockTemporary(fd, path);
    if (lockError == 0 || lockError == EWOULDBLOCK)
        return lockError == 0;
    // The file system keeps no locks, so the writer holds none either: only the file's age tells.
    // A time ahead of ours (a file server's clock running fast) counts as young.
    return st.st_mtime < Clock::now().toSecsSinceEpoch() - AtomicFile::LeftoverAgeWithoutLocks;
}

} // namespace

/// A file system that cannot sync a folder has nothing more to give, so a failure here is not one
/// of the write.
void AtomicFile::syncFolder(const QString& path)
{
    const QByteArray folder = encoded(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void AtomicFile::setFailureForTests(std::function<bool(const QString&)> failWhen)
{
    failSlot() = std::move(failWhen);
}

void AtomicFile::setLockFailureForTests(std::function<int(const QString&)> lockError)
{
    lockFailSlot() = std::move(lockError);
}

QString AtomicFile::temporaryStem(const QString& targetName)
{
    const qsizetype room = NAME_MAX - TemporaryMarker.size() - SuffixLength;
    if (QFile::encodeName(targetName).size() <= room)
        return targetName;
    // Cut on a character boundary, then "~" and a hash of the whole name, as the program cuts its
    // other long names: two long names that begin alike keep apart, and the clean-up of leftovers
    // finds the temporary file of a name it knows.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(targetName.toUtf8(), QCryptographicHash::Sha256).toHex().left(CutHashLength));
    QString cut = targetName;
    while (!cut.isEmpty() && QFile::encodeName(cut).size() > room - 1 - CutHashLength) {
        cut.chop(1);
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
    }
    return cut + QLatin1Char('~') + hash;
}

QString AtomicFile::temporaryTarget(QStringView fileName)
{
    const qsizetype at = fileName.size() - SuffixLength - TemporaryMarker.size();
    if (at <= 0 || fileName.mid(at, TemporaryMarker.size()) != TemporaryMarker)
        return QString();
    for (const QChar c : fileName.mid(at + TemporaryMarker.size()))
        if (!isSuffixChar(c))
            return QString();
    return fileName.left(at).toString();
}

int AtomicFile::removeLeftovers(const QString& folder, const std::function<bool(const QString&)>& owned)
{
    return removeLeftovers(folder, owned, {});
}

int AtomicFile::removeLeftovers(const QString& folder, const std::function<bool(const QString&)>& owned,
                                const std::function<QString(const QString&, const QString&)>& keep)
{
    DIR* dir = ::opendir(encoded(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!dir)
        return 0;
    const QByteArray marker = TemporaryMarker.toUtf8();
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // Most folders hold none: the marker is looked for in the raw name before anything is decoded.
        if (!std::strstr(entry->d_name, marker.constData()))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        const QString target = temporaryTarget(name);
        if (target.isEmpty() || !owned(target))
            continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st {};
        const QString path = (folder.isEmpty() ? QStringLiteral(".") : folder) + QLatin1Char('/') + name;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && isLeft(fd, st, path)) {
            const QString kept = keep ? keep(path, target) : QString();
            if (!kept.isEmpty()) {
                // Only a plain name in this folder: the new name never leads anywhere else.
                if (!kept.contains(QLatin1Char('/')) && kept != QLatin1String(".") && kept != QLatin1String("..") &&
                    RenameNoReplace(path, QFileInfo(path).absolutePath() + QLatin1Char('/') + kept))
                    ++removed;
            } else if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) {
                ++removed;
            }
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

bool AtomicFile::rename(const QString& from, const QString& to, QString* error)
{
    const QString refused = refusedTarget(to);
    if (!refused.isEmpty()) {
        if (error)
            *error = refused;
        return false;
    }
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0) {
        if (error)
            *error = SystemErrorText(errno);
        return false;
    }
    return true;
}

AtomicFile::Writer::Writer(const QString& path, FolderSync folderSync, Replace replace)
    : m_path(path)
    , m_folderSync(folderSync)
    , m_replace(replace)
{
}

AtomicFile::Writer::~Writer()
{
    cancel();
}

bool AtomicFile::Writer::fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    cancel();
    return false;
}

bool AtomicFile::Writer::open(QString* error)
{
    cancel();
    std::optional<mode_t> mode;
    const QString refused = refusedTarget(m_path, &mode);
    if (!refused.isEmpty())
        return fail(error, refused);
    if (mode && m_replace == Replace::No)
        return fail(error, SystemErrorText(EEXIST));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temporary = temporaryBeside(m_path) + TemporaryMarker.toString() + randomSuffix();
        // A new file gets the usual permissions less the umask; a file that replaces another gets
        // the old one's below.
        const int fd = ::open(encoded(temporary).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(error, SystemErrorText(errno));
        }
        // Locked before anything is written. A lock held elsewhere can only be a clean-up of
        // leftovers that took it first to remove the name: the name is given up (removed here,
        // should the clean-up not have come to it yet) for another.
        // Any other failure is a file system that keeps no locks (NFS without its lock daemon):
        // the file was made exclusively and is ours alone, so the write goes on without the lock,
        // and a clean-up there leaves a file as young as this one alone.
        if (lockTemporary(fd, temporary) == EWOULDBLOCK) {
            ::unlink(encoded(temporary).constData());
            ::close(fd);
            continue;
        }
        // A clean-up that took the lock between the open and ours has removed the name already.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        if (mode)
            ::fchmod(fd, *mode);
        m_fd = fd;
        m_temporary = temporary;
        m_injectFailure = failSlot() && failSlot()(m_path);
        m_written = 0;
        return true;
    }
    return fail(error, QStringLiteral("No temporary file could be made beside ") + m_path);
}

bool AtomicFile::Writer::write(const char* data, qint64 size, QString* error)
{
    if (m_fd < 0)
        return fail(error, QStringLiteral("The file is not open for writing."));
    if (m_injectFailure && m_written + size > 0) {
        // As a full disk would: part of the data lands, then the write fails.
        [[maybe_unused]] const ssize_t part = ::write(m_fd, data, static_cast<size_t>(size / 2));
        return fail(error, QStringLiteral("No space left on device"));
    }
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            // A full disk or a file-size limit: errno holds the real reason.
            return fail(error, SystemErrorText(n < 0 ? errno : ENOSPC));
        done += n;
    }
    m_written += size;
    return true;
}

bool AtomicFile::Writer::commit(QString* error)
{
    if (m_fd < 0)
        return fail(error, QStringLiteral("The file is not open for writing."));
    if (m_injectFailure)
        return fail(error, QStringLiteral("No space left on device"));
    if (::fsync(m_fd) != 0)
        return fail(error, SystemErrorText(errno));
    if (m_replace == Replace::No) {
        QString why;
        if (!RenameNoReplace(m_temporary, m_path, &why))
            return fail(error, why);
    } else {
        // A link put in the target's place while the file was written is refused as at the open.
        const QString refused = refusedTarget(m_path);
        if (!refused.isEmpty())
            return fail(error, refused);
        // rename(2) replaces the name itself: a link that appears at the last moment is replaced,
        // never followed. The lock is held until the new file has its name.
        if (::rename(encoded(m_temporary).constData(), encoded(m_path).constData()) != 0)
            return fail(error, SystemErrorText(errno));
    }
    ::close(m_fd);
    m_fd = -1;
    m_temporary.clear();
    if (m_folderSync == FolderSync::Now)
        syncFolder(m_path);
    return true;
}

void AtomicFile::Writer::cancel()
{
    if (m_fd >= 0) {
        ::unlink(encoded(m_temporary).constData());
        ::close(m_fd);
        m_fd = -1;
    }
    m_temporary.clear();
}

bool AtomicFile::write(const QString& path, const QByteArray& data, QString* error, FolderSync folderSync)
{
    Writer writer(path, folderSync);
    return writer.open(error) && writer.write(data.constData(), data.size(), error) && writer.commit(error);
}

bool AtomicFile::write(const QString& path, const QByteArray& data, FileLimit limit, QString* error,
                       FolderSync folderSync)
{
    if (data.size() > limit.bytes) {
        if (error)
            *error = path + QStringLiteral(" is not written: it would hold more than %1 MB, more than %2 can, and "
                                           "could not be read again")
                                .arg(limit.bytes / FileLimits::MiB)
                                .arg(QLatin1String(limit.kind));
        return false;
    }
    return write(path, data, error, folderSync);
}

} // namespace qm::kit
