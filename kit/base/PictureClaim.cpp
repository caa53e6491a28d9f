/*
 * Reads the width and height that a BMP, PNG, JPEG or ICO/CUR header states, by walking the header
 * bytes with bounds checks and without decoding any pixels. size() tries each format by its
 * signature and returns the first valid claim, and tooLarge() compares that claim's area against
 * the limits in FileLimits. Every reader returns an invalid QSize when its header is unrecognised
 * or cut short, so a caller can tell "no claim" apart from a real size. Each side is capped at
 * 2^30, so width times height always fits in a qint64.
 */
#include "kit/base/PictureClaim.h"

#include "kit/base/FileLimits.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace qm::kit {

namespace {

// Written as offset <= size() - size so that offset + size can never overflow. For example, with
// 24 bytes has(b, 0, 24) is true and has(b, 1, 24) is false.
bool has(const QByteArray& bytes, qsizetype offset, qsizetype size)
{
    return offset >= 0 && size >= 0 && offset <= bytes.size() - size;
}

quint32 le32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 le16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 be32(const QByteArray& b, qsizetype at) { return qFromBigEndian<quint32>(b.constData() + at); }
quint16 be16(const QByteArray& b, qsizetype at) { return qFromBigEndian<quint16>(b.constData() + at); }

// A header may state up to 2^32 - 1 per side; capping at 2^30 keeps the value a valid int without
// changing any too-large verdict.
QSize clampedSize(qint64 width, qint64 height)
{
    // Kept within int: a claim of four billion pixels a side is as much too large as one of two.
    constexpr qint64 most = 1 << 30;
    return QSize(int(std::min(width, most)), int(std::min(height, most)));
}

qint64 area(QSize size)
{
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

/// A BITMAPINFOHEADER (or the older BITMAPCOREHEADER) at offset; an icon's holds twice its height.
QSize dibSize(const QByteArray& b, qsizetype at, bool icon)
{
    if (!has(b, at, 4))
        return {};
    const quint32 header = le32(b, at);
    // A 12-byte header is the core header, whose sides are unsigned 16-bit values.
    if (header == 12 && has(b, at, 12))
        return clampedSize(le16(b, at + 4), le16(b, at + 6) / (icon ? 2 : 1));
    if (header >= 16 && header <= 1024 && has(b, at, 12)) {
        // Here the sides are signed 32-bit values. Widening to qint64 before abs() stops the most
        // negative value from overflowing. A negative height (rows stored top-down) counts by its
        // magnitude, so -100 gives 100, and an icon's stored 64 gives 32.
        const qint64 width = std::abs(qint64(qint32(le32(b, at + 4))));
        const qint64 height = std::abs(qint64(qint32(le32(b, at + 8)))) / (icon ? 2 : 1);
        return clampedSize(width, height);
    }
    return {};
}

QSize pngSize(const QByteArray& b, qsizetype at)
{
    if (!has(b, at, 24) || b.mid(at, 8) != QByteArray("\x89PNG\r\n\x1A\n", 8) || b.mid(at + 12, 4) != "IHDR")
        return {};
    return clampedSize(be32(b, at + 16), be32(b, at + 20));
}

QSize iconSize(const QByteArray& b)
{
    // The icon directory starts with a reserved word of 0 and a type of 1 (icon) or 2 (cursor).
    // The loop stops at the first entry that is cut short.
    if (!has(b, 0, 6) || le16(b, 0) != 0 || (le16(b, 2) != 1 && le16(b, 2) != 2))
        return {};
    const int count = le16(b, 4);
    QSize largest;
    for (int i = 0; i < count && has(b, 6 + 16 * i, 16); ++i) {
        const qsizetype entry = 6 + 16 * i;
        const qsizetype offset = le32(b, entry + 12);
        QSize size = pngSize(b, offset);
        if (!size.isValid())
            size = dibSize(b, offset, true);
        // The entry's own one-byte sides are used only when its picture has no readable header. A
        // stored 0 there means 256.
        if (!size.isValid()) {
            const int width = static_cast<unsigned char>(b[entry]);
            const int height = static_cast<unsigned char>(b[entry + 1]);
            size = QSize(width ? width : 256, height ? height : 256);
        }
        // The entry with the largest area wins, since that is the picture a reader might try to
        // allocate.
        if (area(size) > area(largest))
            largest = size;
    }
    return largest;
}

QSize jpegSize(const QByteArray& b)
{
    if (!has(b, 0, 3) || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return {};
    // Segments are walked from just after the start-of-image marker; each segment with a length is
    // skipped by its two-byte length field.
    qsizetype i = 2;
    while (has(b, i, 4)) {
        if (static_cast<unsigned char>(b[i]) != 0xFF)
            return {};
        const unsigned char marker = static_cast<unsigned char>(b[i + 1]);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // Start-of-image, RST0–RST7 and TEM are standalone markers with no length field, so only
        // the two marker bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        // C0–CF are start-of-frame markers, except C4, C8 and CC, which are not frames. In a frame
        // header the height sits at +5 and the width at +7.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
            return has(b, i, 9) ? clampedSize(be16(b, i + 7), be16(b, i + 5)) : QSize();
        // Reaching the start of scan or the end of image before any frame means the file makes no
        // claim.
        if (marker == 0xDA || marker == 0xD9)
            return {};
        i += 2 + be16(b, i + 2);
    }
    return {};
}

} // namespace

QSize PictureClaim::size(const QByteArray& bytes)
{
    // The BMP file header is 14 bytes long, and the bitmap header follows it.
    if (bytes.startsWith("BM"))
        return dibSize(bytes, 14, false);
    if (QSize png = pngSize(bytes, 0); png.isValid())
        return png;
    if (QSize jpeg = jpegSize(bytes); jpeg.isValid())
        return jpeg;
    // Icons are tried last, because their only marks are the reserved word and the type word.
    return iconSize(bytes);
}

QString PictureClaim::tooLarge(const QByteArray& bytes)
{
    const bool jpeg = bytes.startsWith("\xFF\xD8");
    // A JPEG is held to its own pixel limit. The message always states PicturePixels, in units of
    // 2^20 pixels.
    if (area(size(bytes)) <= (jpeg ? FileLimits::JpegPixels : FileLimits::PicturePixels))
        return QString();
    return QStringLiteral("the picture is too large (more than %1 million pixels).")
        .arg(FileLimits::PicturePixels / (1024 * 1024));
}

} // namespace qm::kit
