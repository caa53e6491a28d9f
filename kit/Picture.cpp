/*
 * Turns picture bytes into a QImage. PCX is decoded by hand, and every other format goes through
 * Qt's readers, both held to the same pixel limit. read fetches the file and passes it to decode,
 * which sends bytes whose first byte marks PCX to decodePcx and the rest to QImageReader. The
 * other helpers build a file-dialog filter, size and centre a picture in an area, and write a JPEG
 * through AtomicFile.
 */
#include "kit/Picture.h"

#include "kit/AtomicFile.h"
#include "kit/Paths.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPoint>

namespace qm::kit {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Reads a little-endian 16-bit value: bytes 0x20, 0x01 give 288. Every header field read this way
// lies below byte 128, which decodePcx checks first.
quint16 le16(const QByteArray& b, int at)
{
    return static_cast<quint16>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Pictures larger than this are refused rather than allocated: a damaged header must not make us
// ask for gigabytes.
constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;

} // namespace

std::optional<QImage> Picture::decodePcx(const QByteArray& bytes, QString* error)
{
    // The header is 128 bytes long and its first byte must be 0x0A. decode routes bytes to this
    // decoder with the same test.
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
    // The bounds include both ends: xMin 0 and xMax 639 give a width of 640.
    const int width = xMax - xMin + 1;
    const int height = yMax - yMin + 1;
    if (static_cast<qint64>(width) * height > kMaxPixels) {
        setError(error, QStringLiteral("The PCX picture is too large."));
        return std::nullopt;
    }
    // Five layouts are accepted: 1 bit in 1 plane (black and white), 1 bit in 4 planes (16
    // colours), and 8 bits in 1 plane (palette), 3 planes (RGB) or 4 planes (RGBA).
    const bool known = (bitsPerPixel == 1 && (planes == 1 || planes == 4)) ||
                       (bitsPerPixel == 8 && (planes == 1 || planes == 3 || planes == 4));
    // Every line must hold all of its pixels: a width of 640 at 1 bit per pixel needs at least 80
    // bytes per line.
    if (!known || bytesPerLine * 8 < width * bitsPerPixel) {
        setError(error, QStringLiteral("This kind of PCX picture cannot be shown."));
        return std::nullopt;
    }

    // Unpack every scan line (all planes) into one buffer. Its size comes from the header's line
    // length, which nothing ties to the width: it is refused when larger than the largest picture
    // needs, or than the file's data can fill (a run of the encoding gives at most 63 bytes for 2).
    const qint64 lineBytes = static_cast<qint64>(bytesPerLine) * planes;
    // Example: 3 planes of 640 bytes per line give 1920 bytes per line, so 480 lines need 921,600
    // bytes.
    const qint64 rawBytes = lineBytes * height;
    const qint64 data = bytes.size() - 128;
    // The cap is 4 bytes per pixel at the pixel limit, which is 256 MiB.
    if (rawBytes > kMaxPixels * 4) {
        setError(error, QStringLiteral("The PCX picture is too large."));
        return std::nullopt;
    }
    // For run-encoded data, 10 data bytes can yield at most 10/2*63+63 = 378 bytes. Unencoded data
    // gives one byte per byte.
    if (rawBytes > (encoding == 1 ? data / 2 * 63 + 63 : data)) {
        setError(error, QStringLiteral("The PCX picture is damaged (its data ends too soon)."));
        return std::nullopt;
    }
    QByteArray raw(static_cast<qsizetype>(rawBytes), '\0');
    qsizetype in = 128;
    qsizetype out = 0;
    const qsizetype end = bytes.size();
    // A byte with its top two bits set starts a run: its low six bits are the count, and the next
    // byte is the value repeated. The loop stops once raw is full, so a trailing palette is never
    // read as pixels.
    while (out < raw.size() && in < end) {
        const auto b = static_cast<unsigned char>(bytes[in++]);
        if (encoding == 1 && (b & 0xC0) == 0xC0) {
            const int count = b & 0x3F;
            // A run marker in the last byte has no value to repeat; the loop stops, and the short
            // buffer is reported below.
            if (in >= end)
                break;
            const char value = bytes[in++];
            // A run that goes past the end of the buffer is cut off there.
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

    // ARGB32 keeps the fourth plane of 8-bit pictures as alpha.
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) {
        setError(error, QStringLiteral("there is not enough memory for this picture."));
        return std::nullopt;
    }
    const auto px = [&](int plane, int y, int byteIndex) {
        return static_cast<unsigned char>(raw[static_cast<qsizetype>(y * lineBytes + plane * bytesPerLine + byteIndex)]);
    };
    if (bitsPerPixel == 8 && planes == 1) {
        QList<QRgb> palette(256, qRgb(0, 0, 0));
        // The 256-colour palette is the last 768 bytes, marked by 0x0C just before them. Without
        // the marker, index i is shown as grey level i.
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
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, palette[px(0, y, x)]);
    } else if (bitsPerPixel == 8) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // With 3 planes every pixel is opaque.
                const int alpha = planes == 4 ? px(3, y, x) : 255;
                image.setPixel(x, y, qRgba(px(0, y, x), px(1, y, x), px(2, y, x), alpha));
            }
    } else if (planes == 1) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The highest bit is the leftmost pixel: x = 10 reads byte 1 with mask 0x20.
                const bool on = px(0, y, x / 8) & (0x80 >> (x % 8));
                image.setPixel(x, y, on ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            }
    } else {
        // The 16-colour palette is header bytes 16 to 63, which lie inside the 128 bytes checked
        // earlier.
        QRgb palette[16];
        for (int i = 0; i < 16; ++i)
            palette[i] = qRgb(static_cast<unsigned char>(bytes[16 + 3 * i]),
                              static_cast<unsigned char>(bytes[16 + 3 * i + 1]),
                              static_cast<unsigned char>(bytes[16 + 3 * i + 2]));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int index = 0;
                // Plane p supplies bit p of the palette index.
                for (int p = 0; p < 4; ++p)
                    if (px(p, y, x / 8) & (0x80 >> (x % 8)))
                        index |= 1 << p;
                image.setPixel(x, y, palette[index]);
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

// unreadable is true when the file cannot be read, or when decoding failed for size or memory. It
// is set by matching the words "too large" and "memory" in decode's messages, so rewording those
// messages changes this result.
std::optional<QImage> Picture::read(const QString& path, QString* error, bool* unreadable)
{
    const Paths::FileRead file = Paths::read(path, FileLimits::Picture);
    if (unreadable)
        *unreadable = !file;
    if (!file) {
        setError(error, QStringLiteral("The picture file %1 cannot be opened: %2").arg(path, file.reason));
        return std::nullopt;
    }
    QString why;
    std::optional<QImage> image = decode(file.bytes, &why);
    if (!image)
        setError(error, QStringLiteral("The picture file %1 cannot be shown: %2").arg(path, why));
    if (!image && unreadable)
        *unreadable = why.contains(QLatin1String("too large")) || why.contains(QLatin1String("memory"));
    return image;
}

// 64 Mi pixels at 4 bytes each is 256 MiB, so the limit given is 256.
void Picture::boundDecoders()
{
    // Qt's readers refuse a picture whose pixels would need more than this, whatever its header
    // claims; the limit is in megabytes and holds for every reader of the program.
    QImageReader::setAllocationLimit(static_cast<int>(kMaxPixels * 4 / (1024 * 1024)));
}

std::optional<QImage> Picture::decode(const QByteArray& bytes, QString* error)
{
    try {
        if (!bytes.isEmpty() && static_cast<unsigned char>(bytes[0]) == 0x0A && bytes.size() >= 128)
            return decodePcx(bytes, error);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // Setting the limit on each decode keeps it in force even when nothing set it earlier.
        boundDecoders();
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        // The header's size is checked first: a format whose pixels take one byte would otherwise
        // pass Qt's limit at four times the pixels shown.
        const auto tooLarge = [](QSize size) { return qint64(size.width()) * size.height() > kMaxPixels; };
        // reader.size() comes from the header, so a too-large picture is refused before any pixels
        // are allocated. The image size is checked again after reading, for formats whose header
        // gives no size.
        QImage image = tooLarge(reader.size()) ? QImage() : reader.read();
        if (tooLarge(reader.size()) || tooLarge(image.size())) {
            setError(error, QStringLiteral("the picture is too large (more than %1 million pixels).")
                                .arg(kMaxPixels / (1024 * 1024)));
            return std::nullopt;
        }
        if (image.isNull()) {
            setError(error, reader.errorString());
            return std::nullopt;
        }
        return image;
    } catch (const std::bad_alloc&) {
        setError(error, QStringLiteral("there is not enough memory for this picture."));
        return std::nullopt;
    }
}

// The picture is scaled up or down to fit: 800x600 in 400x400 gives 400x300, and 200x100 gives
// 400x200.
QSize Picture::displaySize(QSize image, QSize area, bool noScale)
{
    if (noScale || image.isEmpty() || area.isEmpty())
        return image;
    return image.scaled(area, Qt::KeepAspectRatio);
}

// 400x300 in 400x400 gives (0, 50). A size larger than the area gives negative offsets.
QPoint Picture::centredIn(QSize size, QSize area)
{
    return QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

// The JPEG is encoded in memory first, so a failed encode never touches the file. RGB32 drops
// alpha, which JPEG cannot hold, and quality is clamped to 0–100.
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
