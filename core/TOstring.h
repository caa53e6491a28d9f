#pragma once

#include <QString>

namespace qm {

/// A text builder whose capacity is fixed at creation: the program composes messages, fixed-width
/// records and command lines in it, and text beyond the capacity is cut without notice, so the
/// capacity is part of each caller's record layout.
class TOstring {
public:
    explicit TOstring(int capacity);

    void AddText(const QString& text);
    void AddString(const QString& text);
    void AddOstring(const TOstring& other);
    /// Value in decimal, right-aligned with blanks in width characters; a longer number whole.
    void AddInt(qint64 value, int width);
    void AddLong(qint64 value, int width) { AddInt(value, width); }
    /// Fixed-point with decimals decimals, right-aligned in width.
    void AddFloat(int width, int decimals, double value);
    void AddHexByte(int value);
    void AddHexWord(int value);
    void Clear() { m_text.clear(); }
    int Length() const { return static_cast<int>(m_text.size()); }
    void AddCRLF();
    const QString& Text() const { return m_text; }
    int Capacity() const { return m_capacity; }

private:
    void append(QStringView piece);
    QString m_text;
    int m_capacity;
};

} // namespace qm
