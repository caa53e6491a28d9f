#include "kit/base/TextCodec.h"

#include <QStringDecoder>

#include <cstring>

namespace qm::kit {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five bytes the code page leaves undefined (kept as C1).
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    return isValidUtf8(QByteArrayView(bytes));
}

bool isValidUtf8(QByteArrayView bytes)
{
    // Checked without decoding (a large file is told apart without a copy of it): the well-formed
    // sequences of UTF-8, no overlong forms, no surrogates, nothing above U+10FFFF.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        // Eight ASCII bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        if (p[1] < lo || p[1] > hi)
            return false;
        for (int k = 2; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
        }
        p += more + 1;
    }
    return true;
}

QString fromWindows1252(const QByteArray& bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            dst[i] = QChar(kHigh[b - 0x80]);
        else
            dst[i] = QChar(static_cast<char16_t>(b));
    }
    return out;
}

namespace {

/// The Windows-1252 byte for a UTF-16 unit, or -1 when the code page has none.
int windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    if (c < 0xA0)  // 0x80..0x9F: only the five undefined bytes stand for themselves
        return kHigh[c - 0x80] == 0 ? c : -1;
    for (int k = 0; k < 32; ++k) {
        if (kHigh[k] == c)
            return 0x80 + k;
    }
    return -1;
}

} // namespace

QByteArray toWindows1252(const QString& text)
{
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int byte = windows1252Byte(text[i].unicode());
        out[i] = byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

bool fitsWindows1252(const QString& text)
{
    for (const QChar c : text) {
        if (windows1252Byte(c.unicode()) < 0)
            return false;
    }
    return true;
}

DecodedText decodeText(const QByteArray& bytes)
{
    DecodedText result;
    result.encoding = encodingOf(bytes);
    switch (result.encoding) {
    case TextEncoding::Utf8Bom: {
        // Past the mark, a second U+FEFF is text (fromUtf8 would skip it as another mark).
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        result.text = decoder(QByteArrayView(bytes).sliced(3));
        break;
    }
    case TextEncoding::Utf8:
        result.text = QString::fromUtf8(bytes);
        break;
    case TextEncoding::Windows1252:
        result.text = fromWindows1252(bytes);
        break;
    }
    return result;
}

TextEncoding encodingOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::Utf8Bom;
    return isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

QByteArray encodeText(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Windows1252:
        return toWindows1252(text);
    case TextEncoding::Utf8:
        break;
    }
    return text.toUtf8();
}

} // namespace qm::kit
