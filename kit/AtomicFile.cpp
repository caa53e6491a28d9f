#include "kit/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace qm::kit {

namespace {

std::function<bool(const QString&)>& failSlot()
{
    static std::function<bool(const QString&)> slot;
    return slot;
}

/// The rename is an entry of the folder: until the folder is on disk, a power failure can bring
/// back the old file (or none) although the new one was written. A file system that cannot sync a
/// folder has nothing more to give, so a failure here is not one of the write.
void syncFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void AtomicFile::setFailureForTests(std::function<bool(const QString&)> failWhen)
{
    failSlot() = std::move(failWhen);
}

bool AtomicFile::write(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    // Writing in place when the rename is impossible would bring back the half-written file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const bool injectFailure = failSlot() && failSlot()(path);
    const QByteArray& payload = data;
    const qint64 toWrite = injectFailure ? payload.size() / 2 : payload.size();
    if (file.write(payload.constData(), toWrite) != toWrite || injectFailure) {
        if (error)
            *error = injectFailure ? QStringLiteral("No space left on device") : file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    syncFolder(path);
    return true;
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
