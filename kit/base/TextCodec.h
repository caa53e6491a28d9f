#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qm::kit {

/// The two encodings our text files come in: decks and ini files copied from Windows are
/// Windows-1252; files written on Linux are UTF-8. A file is written back the way it was read.
enum class TextEncoding { Utf8, Utf8Bom, Windows1252 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

/// UTF-8 when the bytes are valid UTF-8 (or start with a BOM), else Windows-1252.
DecodedText decodeText(const QByteArray& bytes);
/// The encoding decodeText finds in bytes, without decoding them.
TextEncoding encodingOf(QByteArrayView bytes);
QByteArray encodeText(const QString& text, TextEncoding encoding);

QString fromWindows1252(const QByteArray& bytes);
/// Characters Windows-1252 cannot hold become '?'.
QByteArray toWindows1252(const QString& text);
/// True when every character has a Windows-1252 byte (nothing would become '?').
bool fitsWindows1252(const QString& text);
bool isValidUtf8(const QByteArray& bytes);
bool isValidUtf8(QByteArrayView bytes);
/// The value of a hexadecimal digit, or -1 for any other character.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace qm::kit
