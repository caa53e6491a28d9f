/*
 * Finds files whose stored path was written on Windows or with different letter case, and reads a
 * file only when it is a regular file. findExisting walks a path one name at a time: it keeps each
 * name that exists as written and otherwise looks through the folder for a name that differs only
 * in case. openRegular checks the entry's type before opening it, opens it without blocking,
 * checks again on the open descriptor, and then gives that descriptor to the QFile. readRegular
 * builds on openRegular and reads the whole content.
 */
#include "kit/Paths.h"

#include "kit/FileEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::kit {

namespace {

// lstat does not follow links, so a dangling symbolic link still counts as an existing entry.
bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

/// The entry of folder whose name equals name without regard to case; empty when none.
QString matchInFolder(const QString& folder, const QString& name)
{
    // An empty folder means the walk of a relative path has just begun, so the current folder is
    // listed.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Hidden and system entries are listed too, so dot files and broken links can match. Sorting
    // by name makes the first match in name order the one returned.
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
    // When the path exists as written, no folder is listed.
    if (entryExists(path))
        return path;

    // split drops empty parts, so the leading "/" of an absolute path is put back by hand, and
    // "a//b" is walked as "a/b".
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString built = absolute ? QStringLiteral("/") : QString();
    // This never doubles the slash after the root "/", and it adds none to an empty start: "/"
    // with "home" gives "/home", and "" with "deck" gives "deck".
    auto join = [](const QString& folder, const QString& name) -> QString {
        if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
            return folder + name;
        return folder + QLatin1Char('/') + name;
    };
    for (const QString& part : parts) {
        const QString joined = join(built, part);
        // "." and ".." are kept as written because the listing leaves them out. Example: for
        // "/home/u/Decks/french.QM" on disk as "decks/French.qm", "home" and "u" exist, "Decks"
        // matches "decks", and "french.QM" matches "French.qm".
        if (part == QLatin1String(".") || part == QLatin1String("..") || entryExists(joined)) {
            built = joined;
            continue;
        }
        const QString match = matchInFolder(built, part);
        // A name with no match in its folder ends the search.
        if (match.isEmpty())
            return QString();
        built = join(built, match);
    }
    return built;
}

// With no slash, slash is -1, so the whole path is upper-cased: "a/b.txt" gives "a/B.TXT", and
// "b.txt" gives "B.TXT".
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
    // On Linux a name may really hold "\", so a path that exists as written is kept.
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
    // Seconds and nanoseconds are joined into one count, so two saves within the same second still
    // give different stamps.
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

bool Paths::openRegular(QFile& file, const QString& path, QString* error, bool* missing, Links links)
{
    // A failure that passes no gone value leaves missing false, so missing is true only for
    // ENOENT.
    auto refuse = [&](const QString& reason, bool gone = false) {
        if (error)
            *error = reason;
        if (missing)
            *missing = gone;
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at before it is opened: opening some devices already does something.
    if ((links == Links::Follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return refuse(path + QStringLiteral(": ") + SystemErrorText(errno), errno == ENOENT);
    // This is reached only with NoLinks, because with Follow stat has already followed the link.
    if (S_ISLNK(st.st_mode))
        return refuse(path + QStringLiteral(" is a symbolic link"));
    if (!S_ISREG(st.st_mode))
        return refuse(path + QStringLiteral(" is not a regular file (it is a pipe, a device or a folder)"));
    // Without waiting even when the name was changed into a pipe after the look above.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                                                (links == Links::NoLinks ? O_NOFOLLOW : 0));
    // With NoLinks, O_NOFOLLOW makes the open fail when the name was changed into a link after the
    // check.
    if (fd < 0)
        return refuse(path + QStringLiteral(": ") + SystemErrorText(errno), errno == ENOENT);
    // fstat looks at the object actually opened, which closes the gap between the first check and
    // the open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(path + QStringLiteral(" is not a regular file (it is a pipe, a device or a folder)"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // AutoCloseHandle gives the descriptor to file, which closes it from then on. Only a failed
    // open leaves the descriptor for the code to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(path + QStringLiteral(": ") + file.errorString());
    }
    if (missing)
        *missing = false;
    return true;
}

std::optional<QByteArray> Paths::readRegular(const QString& path, QString* error, bool* missing, Links links)
{
    QFile file;
    if (!openRegular(file, path, error, missing, links))
        return std::nullopt;
    // readAll returns whatever it got even when reading fails, so the error is checked afterwards.
    // On this path missing stays false, as openRegular left it.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    return bytes;
}

} // namespace qm::kit
