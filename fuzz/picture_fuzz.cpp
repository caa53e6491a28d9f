// libFuzzer target for pictures: any file named as a pair's picture must give an image within the
// size the program shows, or a reason, never a crash, a hang or an allocation the header alone
// asked for. The bytes go through a file, as a deck's picture does, so the bounded read is part
// of every run; the content decides the decoder (our PCX decoder, or Qt's readers).

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "kit/base/FileLimits.h"
#include "kit/base/Picture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt's JPEG, GIF and ICO readers are plug-ins, loaded by a GUI application.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DECKQ1.PCX"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString error;
    const std::optional<QImage> image = qm::kit::Picture::read(path, &error);
    if (!image) {
        if (error.isEmpty() || !error.contains(path))
            std::abort(); // a refusal names the file and says why
        return 0;
    }
    if (image->isNull() || qint64(image->width()) * image->height() > qm::kit::FileLimits::PicturePixels)
        std::abort();
    // What the study windows do with it next.
    const QSize shown = qm::kit::Picture::displaySize(image->size(), QSize(640, 480), false);
    if (shown.width() > 640 || shown.height() > 480)
        std::abort();
    // What a document showing it does: decoded at the size shown, never larger.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QImage> small = qm::kit::Picture::decode(bytes, QSize(64, 48));
    if (small && (small->isNull() || small->width() > 64 || small->height() > 48))
        std::abort();
    return 0;
}
