/*
 * Builds text in a QString capped at a capacity clamped to 0..65535. Every Add method formats its
 * value and passes it through append, which drops whatever exceeds the remaining room, so a
 * right-justified number or a CR LF can be cut partway.
 */
#include "core/TOstring.h"

namespace qm {

TOstring::TOstring(int capacity)
    : m_capacity(capacity < 0 ? 0 : (capacity > 65535 ? 65535 : capacity))
{
    m_text.reserve(m_capacity);
}

void TOstring::append(QStringView piece)
{
    const qsizetype room = m_capacity - m_text.size();
    // A full builder drops the whole piece; with 3 characters of room, "12345" adds "123".
    if (room <= 0)
        return;
    m_text.append(piece.left(room));
}

void TOstring::AddText(const QString& text)
{
    append(text);
}

void TOstring::AddString(const QString& text)
{
    append(QStringView(text).left(32000));
}

void TOstring::AddOstring(const TOstring& other)
{
    append(other.Text());
}

void TOstring::AddInt(qint64 value, int width)
{
    append(QString::number(value).rightJustified(width, QLatin1Char(' ')));
}

void TOstring::AddFloat(int width, int decimals, double value)
{
    append(QString::number(value, 'f', decimals).rightJustified(width, QLatin1Char(' ')));
}

void TOstring::AddHexByte(int value)
{
    // Only the low byte counts: 300 is 0x12C and is written as "2C".
    append(QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
}

void TOstring::AddHexWord(int value)
{
    append(QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper());
}

void TOstring::AddCRLF()
{
    append(u"\r\n");
}

} // namespace qm
