#include "kit/base/Picture.h"
#include "kit/base/PictureClaim.h"

#include "kit/base/AtomicFile.h"
#include "kit/base/Ending.h"
#include "kit/base/FileLimits.h"
#include "kit/base/Paths.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPoint>
#include <QScreen>
#include <atomic>
#include <cmath>

namespace qm::kit {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

quint16 le16(const QByteArray& b, int at)
{
    return static_cast<quint16>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Pictures larger than this are refused rather than allocated: a damaged header must not make us
// ask for gigabytes.
constexpr qint64 kMaxPixels = FileLimits::PicturePixels;

std::atomic<quint64> decodes{0};

qint64 area(QSize size)
{
    return qint64(std::max(0, size.width())) * std::max(0, size.height());
}

// The size a GIF's decoder makes its first frame at: Qt's reader reports the logical screen, but
// a frame that lies outside it (or a screen of no size) makes the decoder draw on a larger canvas.
// An invalid size when the data is no GIF or ends before the first frame.
QSize gifCanvas(const QByteArray& bytes)
{
    if (bytes.size() < 13 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
        return QSize();
    int width = le16(bytes, 6);
    int height = le16(bytes, 8);
    const auto flags = static_cast<unsigned char>(bytes[10]);
    qsizetype at = 13;
    if (flags & 0x80)
        at += 3 * (qsizetype(2) << (flags & 7));
    // Extensions before the first image: each a label and sub-blocks ending in an empty one.
    int steps = 0;
    while (at < bytes.size()) {
        if ((++steps & 0xFFF) == 0 && Ending::active())
            return QSize();
        const auto introducer = static_cast<unsigned char>(bytes[at]);
        if (introducer == 0x2C) {
            if (at + 9 >= bytes.size())
                return QSize();
            const int left = le16(bytes, int(at + 1)), top = le16(bytes, int(at + 3));
            const int w = le16(bytes, int(at + 5)), h = le16(bytes, int(at + 7));
            // The decoder takes a side of the screen that is 0 from the frame, each side on its
            // own: a screen 4000 wide and 0 high with a frame 5000 high is drawn 4000 x 5000.
            if (width <= 0)
                width = left + w;
            if (height <= 0)
                height = top + h;
            return QSize(std::max(width, left + w), std::max(height, top + h));
        }
        if (introducer != 0x21 || at + 2 >= bytes.size())
            return QSize();
        at += 2;
        while (at < bytes.size()) {
            const auto length = static_cast<unsigned char>(bytes[at]);
            at += 1 + length;
            if (length == 0)
                break;
        }
    }
    return QSize();
}

// What libjpeg holds for a progressive JPEG while it decodes, whatever size it is decoded at: the
// coefficients of the whole picture, 128 bytes for each 8 x 8 block of each component. 0 for a
// JPEG decoded line by line (baseline), or bytes that are not a JPEG.
qint64 progressiveJpegBytes(const QByteArray& bytes)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return 0;
    qsizetype i = 2;
    while (i + 4 <= bytes.size()) {
        if (at(i) != 0xFF) {
            ++i;
            continue;
        }
        const int marker = at(i + 1);
        if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += marker == 0xFF ? 1 : 2;
            continue;
        }
        const qsizetype length = (at(i + 2) << 8) | at(i + 3);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Progressive frames: SOF2, SOF6, SOF10, SOF14.
            if (marker != 0xC2 && marker != 0xC6 && marker != 0xCA && marker != 0xCE)
                return 0;
            if (i + 10 > bytes.size())
                return 0;
            const qint64 height = (at(i + 5) << 8) | at(i + 6);
            const qint64 width = (at(i + 7) << 8) | at(i + 8);
            const int components = at(i + 9);
            int maxH = 1;
            int maxV = 1;
            for (int c = 0; c < components && i + 12 + 3 * c < bytes.size(); ++c) {
                maxH = std::max(maxH, at(i + 11 + 3 * c) >> 4);
                maxV = std::max(maxV, at(i + 11 + 3 * c) & 15);
            }
            qint64 total = 0;
            for (int c = 0; c < components && i + 12 + 3 * c < bytes.size(); ++c) {
                const int h = std::max(1, at(i + 11 + 3 * c) >> 4);
                const int v = std::max(1, at(i + 11 + 3 * c) & 15);
                const qint64 blocksAcross = (width * h / maxH + 7) / 8;
                const qint64 blocksDown = (height * v / maxV + 7) / 8;
                total += blocksAcross * blocksDown * 128;
            }
            return total;
        }
        if (marker == 0xDA)
            return 0;  // scan data before any frame: not a picture Qt decodes
        i += 2 + length;
    }
    return 0;
}

// The size to decode a picture of `own` pixels at: scaled down (keeping its proportions) to fit
// `shown` when that is given, and to PicturePixels in all.
QSize decodeSize(QSize own, QSize shown)
{
    QSize size = own;
    if (!shown.isEmpty() && (size.width() > shown.width() || size.height() > shown.height()))
        size = size.scaled(shown, Qt::KeepAspectRatio);
    if (area(size) > FileLimits::PicturePixels) {
        const double f = std::sqrt(double(FileLimits::PicturePixels) / double(area(size)));
        size = QSize(int(size.width() * f), int(size.height() * f));
    }
    return size.expandedTo(QSize(1, 1));
}

} // namespace

std::optional<QImage> Picture::decodePcx(const QByteArray& bytes, QString* error)
{
    if (bytes.size() < 128 || static_cast<unsigned char>(bytes[0]) != 0x0A) {
        setError(error, QStringLiteral("This is not a PCX picture."));
        return std::nullopt;
    }
    const int encoding = static_cast<unsigned char>(bytes[2]);
    const int bitsPerPixel = static_cast<unsigned char>(bytes[3]);
    const int xMin = le16(bytes, 4), yMin = le16(bytes, 6), xMax = le16(bytes, 8), yMax = le16(bytes, 10);
    const int planes = static_cast<unsigned char>(bytes[65]);
    const int bytesPerLine = le16(bytes, 66);
    if (xMax < xMin || yMax < yMin) {
        setError(error, QStringLiteral("The PCX picture has no size."));
        return std::nullopt;
    }
    const int width = xMax - xMin + 1;
    const int height = yMax - yMin + 1;
    if (static_cast<qint64>(width) * height > kMaxPixels) {
        setError(error, QStringLiteral("The PCX picture is too large."));
        return std::nullopt;
    }
    const bool known = (bitsPerPixel == 1 && (planes == 1 || planes == 4)) ||
                       (bitsPerPixel == 8 && (planes == 1 || planes == 3 || planes == 4));
    if (!known || bytesPerLine * 8 < width * bitsPerPixel) {
        setError(error, QStringLiteral("This kind of PCX picture cannot be shown."));
        return std::nullopt;
    }

    // Unpack every scan line (all planes) into one buffer. Its size comes from the header's line
    // length, which nothing ties to the width: it is refused when larger than the largest picture
    // needs, or than the file's data can fill (a run of the encoding gives at most 63 bytes for 2).
    const qint64 lineBytes = static_cast<qint64>(bytesPerLine) * planes;
    const qint64 rawBytes = lineBytes * height;
    const qint64 data = bytes.size() - 128;
    if (rawBytes > kMaxPixels * 4) {
        setError(error, QStringLiteral("The PCX picture is too large."));
        return std::nullopt;
    }
    if (rawBytes > (encoding == 1 ? data / 2 * 63 + 63 : data)) {
        setError(error, QStringLiteral("The PCX picture is damaged (its data ends too soon)."));
        return std::nullopt;
    }
    QByteArray raw(static_cast<qsizetype>(rawBytes), '\0');
    qsizetype in = 128;
    qsizetype out = 0;
    const qsizetype end = bytes.size();
    while (out < raw.size() && in < end) {
        if ((in & 0xFFFF) == 0 && Ending::active()) {
            setError(error, QStringLiteral("the program is ending."));
            return std::nullopt;
        }
        const auto b = static_cast<unsigned char>(bytes[in++]);
        if (encoding == 1 && (b & 0xC0) == 0xC0) {
            const int count = b & 0x3F;
            if (in >= end)
                break;
            const char value = bytes[in++];
            for (int i = 0; i < count && out < raw.size(); ++i)
                raw[out++] = value;
        } else {
            raw[out++] = static_cast<char>(b);
        }
    }
    if (out < raw.size()) {
        setError(error, QStringLiteral("The PCX picture is damaged (its data ends too soon)."));
        return std::nullopt;
    }

    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) {
        setError(error, QStringLiteral("there is not enough memory for this picture."));
        return std::nullopt;
    }
    const auto px = [&](int plane, int y, int byteIndex) {
        return static_cast<unsigned char>(raw[static_cast<qsizetype>(y * lineBytes + plane * bytesPerLine + byteIndex)]);
    };
    QList<QRgb> palette(256, qRgb(0, 0, 0));
    if (bitsPerPixel == 8 && planes == 1) {
        if (bytes.size() >= 769 && static_cast<unsigned char>(bytes[bytes.size() - 769]) == 0x0C) {
            const qsizetype p = bytes.size() - 768;
            for (int i = 0; i < 256; ++i)
                palette[i] = qRgb(static_cast<unsigned char>(bytes[p + 3 * i]),
                                  static_cast<unsigned char>(bytes[p + 3 * i + 1]),
                                  static_cast<unsigned char>(bytes[p + 3 * i + 2]));
        } else {
            for (int i = 0; i < 256; ++i)
                palette[i] = qRgb(i, i, i);
        }
    } else if (bitsPerPixel == 1 && planes == 4) {
        for (int i = 0; i < 16; ++i)
            palette[i] = qRgb(static_cast<unsigned char>(bytes[16 + 3 * i]),
                              static_cast<unsigned char>(bytes[16 + 3 * i + 1]),
                              static_cast<unsigned char>(bytes[16 + 3 * i + 2]));
    }
    const QRgb* colours = palette.constData();
    for (int y = 0; y < height; ++y) {
        if ((y & 63) == 0 && Ending::active()) {
            setError(error, QStringLiteral("the program is ending."));
            return std::nullopt;
        }
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (bitsPerPixel == 8 && planes == 1) {
            for (int x = 0; x < width; ++x)
                line[x] = colours[px(0, y, x)];
        } else if (bitsPerPixel == 8) {
            for (int x = 0; x < width; ++x) {
                const int alpha = planes == 4 ? px(3, y, x) : 255;
                line[x] = qRgba(px(0, y, x), px(1, y, x), px(2, y, x), alpha);
            }
        } else if (planes == 1) {
            for (int x = 0; x < width; ++x)
                line[x] = (px(0, y, x / 8) & (0x80 >> (x % 8))) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        } else {
            for (int x = 0; x < width; ++x) {
                int index = 0;
                for (int p = 0; p < 4; ++p)
                    if (px(p, y, x / 8) & (0x80 >> (x % 8)))
                        index |= 1 << p;
                line[x] = colours[index];
            }
        }
    }
    return image;
}

QStringList Picture::shownExtensions()
{
    // What read() decodes: Qt's readers for these, our own for PCX.
    return {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("ico"), QStringLiteral("jpg"),
            QStringLiteral("jpeg"), QStringLiteral("pcx"), QStringLiteral("png")};
}

QString Picture::fileFilter(const QString& title)
{
    QStringList patterns;
    for (const QString& e : shownExtensions())
        patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
    return title + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::optional<QImage> Picture::read(const QString& path, QString* error, bool* unreadable, QSize shown)
{
    const Paths::FileRead file = Paths::read(path, FileLimits::Picture);
    if (unreadable)
        *unreadable = !file;
    if (!file) {
        setError(error, QStringLiteral("The picture file %1 cannot be opened: %2").arg(path, file.reason));
        return std::nullopt;
    }
    QString why;
    std::optional<QImage> image = decode(file.bytes, shown, &why);
    // A reader that refused the picture for its size may not have said so: the header's claim does.
    if (!image && !why.contains(QLatin1String("too large")))
        if (const QString claim = PictureClaim::tooLarge(file.bytes); !claim.isEmpty())
            why = claim;
    if (!image)
        setError(error, QStringLiteral("The picture file %1 cannot be shown: %2").arg(path, why));
    if (!image && unreadable)
        *unreadable = why.contains(QLatin1String("too large")) || why.contains(QLatin1String("memory"));
    return image;
}

void Picture::boundDecoders()
{
    // Qt's readers refuse a picture whose pixels would need more than this, whatever its header
    // claims; the limit is in megabytes and holds for every reader of the program. A JPEG decoded
    // scaled down may be made at up to twice the pixels it ends at (libjpeg scales by eighths).
    QImageReader::setAllocationLimit(static_cast<int>(FileLimits::PicturePixels * 2 * 4 / (1024 * 1024)));
}

quint64 Picture::decodeCount()
{
    return decodes.load();
}

std::optional<QImage> Picture::decode(const QByteArray& bytes, QString* error)
{
    return decode(bytes, QSize(), error);
}

std::optional<QImage> Picture::decode(const QByteArray& bytes, QSize shown, QString* error, QSize* own)
{
    ++decodes;
    const QString tooLargeText = QStringLiteral("the picture is too large (more than %1 million pixels).")
                                     .arg(FileLimits::PicturePixels / (1024 * 1024));
    try {
        if (!bytes.isEmpty() && static_cast<unsigned char>(bytes[0]) == 0x0A && bytes.size() >= 128) {
            std::optional<QImage> image = decodePcx(bytes, error);
            if (image && own)
                *own = image->size();
            if (image && decodeSize(image->size(), shown) != image->size())
                *image = image->scaled(decodeSize(image->size(), shown), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            return image;
        }
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        boundDecoders();
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        // The header's size is checked first: a format whose pixels take one byte would otherwise
        // pass Qt's limit at four times the pixels shown. A GIF's first frame may be drawn on a
        // canvas larger than its header says; a JPEG alone is decoded straight at a smaller size.
        const QSize header = reader.size();
        const bool jpeg = reader.format() == "jpeg";
        const QSize canvas = gifCanvas(bytes);
        if (area(header) > (jpeg ? FileLimits::JpegPixels : FileLimits::PicturePixels) ||
            area(canvas) > FileLimits::PicturePixels) {
            setError(error, tooLargeText);
            return std::nullopt;
        }
        // A progressive JPEG costs its whole picture's coefficients at any size it is shown at:
        // within the memory the program allows a file of its size.
        if (jpeg && progressiveJpegBytes(bytes) > 2 * qint64(bytes.size()) + FileLimits::ProgressiveJpegBytes) {
            setError(error, QStringLiteral("the picture is too large (a progressive JPEG of more than %1 million pixels).")
                                .arg(FileLimits::ProgressiveJpegBytes / 3 / (1000 * 1000)));
            return std::nullopt;
        }
        // Sizes before the turn a photo's orientation asks for, which the reader makes last.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize wanted = turned ? shown.transposed() : shown;
        bool scaled = false;
        if (header.isValid() && !header.isEmpty()) {
            const QSize size = decodeSize(header, wanted);
            scaled = size != header;
            if (scaled)
                reader.setScaledSize(size);
        }
        QImage image = reader.read();
        if (area(image.size()) > FileLimits::PicturePixels) {
            setError(error, tooLargeText);
            return std::nullopt;
        }
        if (image.isNull()) {
            setError(error, reader.errorString());
            return std::nullopt;
        }
        if (own)
            *own = scaled ? (turned ? header.transposed() : header) : image.size();
        // A reader that cannot decode scaled gives the whole picture: it is kept at the size asked.
        if (const QSize size = decodeSize(image.size(), shown); size != image.size())
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    } catch (const std::bad_alloc&) {
        setError(error, QStringLiteral("there is not enough memory for this picture."));
        return std::nullopt;
    }
}

QSize Picture::screenSize()
{
    QSize largest;
    if (qGuiApp)
        for (const QScreen* screen : QGuiApplication::screens())
            largest = largest.expandedTo(screen->size() * screen->devicePixelRatio());
    // No screen (a test, a print run): a large monitor's.
    return largest.isEmpty() ? QSize(3840, 2160) : largest;
}

QSize Picture::displaySize(QSize image, QSize area, bool noScale)
{
    if (noScale || image.isEmpty() || area.isEmpty())
        return image;
    return image.scaled(area, Qt::KeepAspectRatio);
}

QPoint Picture::centredIn(QSize size, QSize area)
{
    return QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

bool Picture::writeJpeg(const QImage& image, const QString& path, int quality, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(qBound(0, quality, 100));
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        setError(error, writer.errorString());
        return false;
    }
    return AtomicFile::write(path, bytes, error);
}

} // namespace qm::kit
