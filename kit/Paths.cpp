#include "kit/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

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

} // namespace qm::kit
