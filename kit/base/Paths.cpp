#include "kit/base/Paths.h"

#include "kit/base/Ending.h"
#include "kit/base/FileDescriptor.h"
#include "kit/base/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace qm::kit {

namespace {

bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

/// The entry of folder whose name equals name without regard to case; empty when none.
QString matchInFolder(const QString& folder, const QString& name)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

} // namespace

QString Paths::findExisting(const QString& path)
{
    if (path.isEmpty())
        return QString();
    if (entryExists(path))
        return path;

    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString built = absolute ? QStringLiteral("/") : QString();
    auto join = [](const QString& folder, const QString& name) -> QString {
        if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
            return folder + name;
        return folder + QLatin1Char('/') + name;
    };
    for (const QString& part : parts) {
        const QString joined = join(built, part);
        if (part == QLatin1String(".") || part == QLatin1String("..") || entryExists(joined)) {
            built = joined;
            continue;
        }
        const QString match = matchInFolder(built, part);
        if (match.isEmpty())
            return QString();
        built = join(built, match);
    }
    return built;
}

Paths::FolderIndex::FolderIndex(const QString& folder) : m_folder(folder)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    m_names.reserve(entries.size());
    m_byFolded.reserve(entries.size());
    for (const QString& entry : entries) {
        m_names.insert(entry);
    }
    // The first entry in name order wins, as in matchInFolder.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        m_byFolded.insert(it->toCaseFolded(), *it);
}

QString Paths::FolderIndex::find(const QString& name) const
{
    if (m_names.contains(name))
        return name;
    return m_byFolded.value(name.toCaseFolded());
}

QString Paths::FolderIndex::path(const QString& name) const
{
    const QString found = find(name);
    if (found.isEmpty())
        return found;
    return (m_folder.isEmpty() || m_folder.endsWith(QLatin1Char('/')) ? m_folder : m_folder + QLatin1Char('/')) +
           found;
}

QString Paths::upperFileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + path.mid(slash + 1).toUpper();
}

QString Paths::fromWindows(const QString& path)
{
    QString out = path;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

QString Paths::toNative(const QString& path)
{
    if (!path.contains(QLatin1Char('\\')) || entryExists(path))
        return path;
    return fromWindows(path);
}

FileStamp Paths::stamp(const QString& path)
{
    FileStamp result;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return result;
    result.exists = true;
    result.size = st.st_size;
    result.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    result.inode = st.st_ino;
    return result;
}

bool Paths::isSymLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool Paths::isRegularFile(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

using ReadStatus = Paths::ReadStatus;
using FileRead = Paths::FileRead;

FileRead refusal(const QString& path, ReadStatus status, const QString& reason)
{
    FileRead result;
    result.status = status;
    result.reason = reason;
    result.error = path + QStringLiteral(": ") + reason;
    return result;
}

/// errno as the system words it. The caller passes the number it saved at once: building the
/// message allocates, and an allocation may change errno.
FileRead systemRefusal(const QString& path, int code)
{
    FileRead result;
    result.status = code == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    result.reason = SystemErrorText(code);
    result.error = path + QStringLiteral(": ") + result.reason;
    return result;
}

const QString NotRegularReason =
    QStringLiteral("it is not a regular file (it is a pipe, a device, a folder or a file of the system)");
const QString LinkReason = QStringLiteral("it is a symbolic link");

/// Whether fd is a file of the kernel's own (/proc, /sys): such a file claims no size and may never
/// end (/proc/self/pagemap), so it is no file anyone made and is refused as such.
bool isSystemFile(int fd)
{
    constexpr decltype(statfs::f_type) ProcMagic = 0x9fa0;
    constexpr decltype(statfs::f_type) SysfsMagic = 0x62656572;
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && (fs.f_type == ProcMagic || fs.f_type == SysfsMagic);
}

/// Opens path for reading under openRegular's rules: looked at before it is opened (opening some
/// devices already does something), opened without waiting (the name may have become a pipe since)
/// and checked again once open, to be the very file looked at.
FileRead openChecked(const QString& path, Paths::Links links, int* fd)
{
    *fd = -1;
    const QByteArray name = QFile::encodeName(path);
    const bool follow = links == Paths::Links::Follow;
    struct stat before {};
    if ((follow ? ::stat(name.constData(), &before) : ::lstat(name.constData(), &before)) != 0)
        return systemRefusal(path, errno);
    if (S_ISLNK(before.st_mode))
        return refusal(path, ReadStatus::Link, LinkReason);
    if (!S_ISREG(before.st_mode))
        return refusal(path, ReadStatus::NotRegular, NotRegularReason);
    const int opened =
        ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
    if (opened < 0) {
        const int code = errno;
        if (code == ELOOP)
            return refusal(path, ReadStatus::Link, LinkReason);
        return systemRefusal(path, code);
    }
    struct stat st {};
    if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != before.st_ino || st.st_dev != before.st_dev ||
        isSystemFile(opened)) {
        ::close(opened);
        return refusal(path, ReadStatus::NotRegular, NotRegularReason);
    }
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    *fd = opened;
    FileRead result;
    result.status = ReadStatus::Read;
    return result;
}

// Reads run on the main thread alone; see Paths::StopAtTheEnd.
int stopAtTheEnd = 0;

std::function<void()>& beforeEachRead()
{
    static std::function<void()> hook;
    return hook;
}

/// The files that are there and that a read refused, by their absolute paths.
struct UnreadFiles {
    QMutex mutex;
    QSet<QString> paths;
};

UnreadFiles& unreadFiles()
{
    static UnreadFiles files;
    return files;
}

QString unreadKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

/// Keeps the record of unread files in step with a read of path that ended in status.
void noteReadStatus(const QString& path, ReadStatus status)
{
    if (status == ReadStatus::Read || status == ReadStatus::Missing)
        Paths::noteReadAgain(path);
    else
        Paths::noteCouldNotRead(path);
}

QString tooLargeReason(FileLimit limit)
{
    return QStringLiteral("it is too large to read: it holds more than %1 MB, more than %2 can")
        .arg(limit.bytes / FileLimits::MiB)
        .arg(QLatin1String(limit.kind));
}

} // namespace

void Paths::noteCouldNotRead(const QString& path)
{
    UnreadFiles& files = unreadFiles();
    const QString key = unreadKey(path);
    const QMutexLocker lock(&files.mutex);
    files.paths.insert(key);
}

void Paths::noteReadAgain(const QString& path)
{
    UnreadFiles& files = unreadFiles();
    const QMutexLocker lock(&files.mutex);
    // Most reads succeed and nothing is recorded: the path is made absolute only when it may be.
    if (!files.paths.isEmpty())
        files.paths.remove(unreadKey(path));
}

bool Paths::couldNotRead(const QString& path)
{
    UnreadFiles& files = unreadFiles();
    const QMutexLocker lock(&files.mutex);
    return !files.paths.isEmpty() && files.paths.contains(unreadKey(path));
}

void Paths::forgetUnreadFilesForTests()
{
    UnreadFiles& files = unreadFiles();
    const QMutexLocker lock(&files.mutex);
    files.paths.clear();
}

bool Paths::openRegular(QFile& file, const QString& path, QString* error, bool* missing, Links links)
{
    int fd = -1;
    FileRead opened = openChecked(path, links, &fd);
    if (fd < 0)
        noteReadStatus(path, opened.status);
    if (missing)
        *missing = opened.status == ReadStatus::Missing;
    if (fd >= 0) {
        file.setFileName(path);
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return true;
        ::close(fd);
        opened = systemRefusal(path, EIO);
    }
    if (error)
        *error = opened.error;
    return false;
}

Paths::FileRead Paths::read(const QString& path, FileLimit limit, Links links)
{
    bool stopped = false;
    FileRead result = readWhole(path, limit, links, &stopped);
    // A read the end of the program stopped says nothing of the file: it is not recorded as one
    // that could not be read, which would keep it from being written.
    if (!stopped)
        noteReadStatus(path, result.status);
    return result;
}

Paths::FileRead Paths::readWhole(const QString& path, FileLimit limit, Links links, bool* stopped)
{
    // A deck, a document or a picture may take seconds to come off a slow disk: while a load asks
    // for it, it is read in chunks and a logout stops it between them. The small kinds (settings,
    // companions) are always read whole, since the save at the end of the program reads them too.
    const bool hearsTheEnd = stopAtTheEnd > 0 && limit.bytes > FileLimits::Settings.bytes;
    constexpr qint64 Chunk = 4 * FileLimits::MiB;
    int raw = -1;
    FileRead result = openChecked(path, links, &raw);
    if (raw < 0)
        return result;
    const FileDescriptor fd(raw);
    struct stat st {};
    // A size on disk over the limit is refused before anything is read; one under it is only a
    // first guess for the buffer (a file may grow while it is read, or never end).
    if (::fstat(fd.get(), &st) != 0 || qint64(st.st_size) > limit.bytes)
        return refusal(path, ReadStatus::TooLarge, tooLargeReason(limit));
    try {
        QByteArray data;
        data.resize(qsizetype(std::min<qint64>(qint64(st.st_size), limit.bytes)) + 1);
        qint64 used = 0;
        for (;;) {
            if (used == data.size()) {
                if (used > limit.bytes)
                    return refusal(path, ReadStatus::TooLarge, tooLargeReason(limit));
                data.resize(qsizetype(std::min<qint64>(limit.bytes + 1, used * 2 + 65536)));
            }
            if (hearsTheEnd && Ending::active()) {
                *stopped = true;
                return refusal(path, ReadStatus::Failed, QStringLiteral("the program is ending"));
            }
            if (beforeEachRead())
                beforeEachRead()();
            const qint64 room = data.size() - used;
            const ssize_t got = ::read(fd.get(), data.data() + used, size_t(hearsTheEnd ? std::min(room, Chunk) : room));
            if (got < 0) {
                const int code = errno;
                if (code == EINTR)
                    continue;
                return systemRefusal(path, code);
            }
            if (got == 0)
                break;
            used += got;
        }
        if (used > limit.bytes)
            return refusal(path, ReadStatus::TooLarge, tooLargeReason(limit));
        data.truncate(qsizetype(used));
        result.bytes = std::move(data);
    } catch (const std::bad_alloc&) {
        return refusal(path, ReadStatus::Failed, QStringLiteral("there is not enough memory to read it"));
    }
    return result;
}

Paths::StopAtTheEnd::StopAtTheEnd()
{
    ++stopAtTheEnd;
}

Paths::StopAtTheEnd::~StopAtTheEnd()
{
    --stopAtTheEnd;
}

void Paths::setBeforeEachReadForTests(std::function<void()> hook)
{
    beforeEachRead() = std::move(hook);
}

std::optional<QByteArray> Paths::readRegular(const QString& path, FileLimit limit, QString* error, bool* missing,
                                             Links links)
{
    FileRead result = read(path, limit, links);
    if (missing)
        *missing = result.status == ReadStatus::Missing;
    if (!result) {
        if (error)
            *error = result.error;
        return std::nullopt;
    }
    return std::move(result.bytes);
}

} // namespace qm::kit
