#include "kit/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace qm::kit {

namespace {

std::function<bool(const QString&)>& failSlot()
{
    static std::function<bool(const QString&)> slot;
    return slot;
}

/// The reason a write or commit failed. Qt says "Unknown error" when the failure came from the
/// system's write (a full disk, a file-size limit): errno still holds the real one then.
QString reasonFor(const QFileDevice& file, int savedErrno)
{
    const QString text = file.errorString();
    if (savedErrno != 0 && (text.isEmpty() || text == QLatin1String("Unknown error")))
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return text.isEmpty() ? QStringLiteral("Unknown error") : text;
}

} // namespace

/// A file system that cannot sync a folder has nothing more to give, so a failure here is not one
/// of the write.
void AtomicFile::syncFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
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

AtomicFile::Writer::Writer(const QString& path, FolderSync folderSync) : m_path(path), m_folderSync(folderSync) {}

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
    m_file = std::make_unique<QSaveFile>(m_path);
    // Writing in place when the rename is impossible would bring back the half-written file.
    m_file->setDirectWriteFallback(false);
    // Unbuffered: a failing write (full disk, file-size limit) is seen, with its errno, where it
    // happens rather than in a flush that no longer knows why.
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error, reasonFor(*m_file, errno));
    m_injectFailure = failSlot() && failSlot()(m_path);
    m_written = 0;
    return true;
}

bool AtomicFile::Writer::write(const char* data, qint64 size, QString* error)
{
    if (!m_file)
        return fail(error, QStringLiteral("The file is not open for writing."));
    if (m_injectFailure && m_written + size > 0) {
        // As a full disk would: part of the data lands, then the write fails.
        m_file->write(data, size / 2);
        return fail(error, QStringLiteral("No space left on device"));
    }
    errno = 0;
    if (m_file->write(data, size) != size)
        return fail(error, reasonFor(*m_file, errno));
    m_written += size;
    return true;
}

bool AtomicFile::Writer::commit(QString* error)
{
    if (!m_file)
        return fail(error, QStringLiteral("The file is not open for writing."));
    if (m_injectFailure)
        return fail(error, QStringLiteral("No space left on device"));
    errno = 0;
    const bool ok = m_file->commit();
    const int savedErrno = errno;
    if (!ok) {
        const QString reason = reasonFor(*m_file, savedErrno);
        m_file.reset();
        if (error)
            *error = reason;
        return false;
    }
    m_file.reset();
    if (m_folderSync == FolderSync::Now)
        syncFolder(m_path);
    return true;
}

void AtomicFile::Writer::cancel()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();  // QSaveFile removes its temporary file
    }
}

bool AtomicFile::write(const QString& path, const QByteArray& data, QString* error, FolderSync folderSync)
{
    Writer writer(path, folderSync);
    return writer.open(error) && writer.write(data.constData(), data.size(), error) && writer.commit(error);
}

bool AtomicFile::append(const QString& path, const QByteArray& data, QString* error)
{
    QByteArray content;
    QFile old(path);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly)) {
            if (error)
                *error = old.errorString();
            return false;
        }
        content = old.readAll();
        old.close();
    }
    content += data;
    return write(path, content, error);
}

} // namespace qm::kit
