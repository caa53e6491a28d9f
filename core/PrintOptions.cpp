/*
 * Reads and writes the 15-character print option string at fixed positions, and holds small
 * helpers for print font sizes and margins. Decoding starts from the struct's defaults and
 * replaces a field only when its characters are all digits within that field's range, so one bad
 * field leaves the others intact. Encoding clamps each field and writes it at the same position
 * and width the decoder reads.
 */
#include "core/PrintOptions.h"

#include <QtGlobal>

namespace qm {

namespace {

// The number in text[at .. at+width) when every character is a digit, else -1.
int digitsAt(const QString& text, int at, int width)
{
    int value = 0;
    // Callers must keep at + width within text; DecodePrintResult does this by checking the length
    // first.
    for (int i = at; i < at + width; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

int field(const QString& text, int at, int width, int low, int high, int fallback)
{
    const int v = digitsAt(text, at, width);
    return v >= low && v <= high ? v : fallback;
}

int offsetField(const QString& text, int at)
{
    const int v = digitsAt(text, at, 2);
    if (v >= 0 && v <= 49)
        return v;
    // Values 51..99 stand for negative offsets: "53" gives 50 - 53 = -3. A value of 50 or a
    // non-digit gives 0.
    if (v >= 51 && v <= 99)
        return 50 - v;
    return 0;
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

TPrintOptions DecodePrintResult(const QString& text)
{
    TPrintOptions o;
    // A string of the wrong length returns every default without looking at any field.
    if (text.size() != PrintResultLength)
        return o;
    o.style = field(text, 0, 1, 0, 4, o.style);
    o.range = field(text, 1, 1, 0, 2, o.range);
    o.bothSides = field(text, 2, 1, 0, 1, o.bothSides);
    o.sheetLayout = field(text, 3, 1, 0, 1, o.sheetLayout);
    o.stock = field(text, 4, 2, 0, 5, o.stock);
    o.tableMargin = field(text, 6, 2, 0, 15, o.tableMargin);
    o.offsetX = offsetField(text, 8);
    o.offsetY = offsetField(text, 10);
    o.cardMargin = field(text, 12, 2, 0, 50, o.cardMargin);
    o.outlines = field(text, 14, 1, 0, 1, o.outlines);
    return o;
}

QString EncodeCardOffset(int offset)
{
    const int v = qBound(-49, offset, 49);
    // This is the inverse of offsetField: -3 becomes 50 - (-3) = 53, and 0..49 are written as they
    // are.
    return twoDigits(v >= 0 ? v : 50 - v);
}

QString EncodePrintResult(const TPrintOptions& o)
{
    QString s;
    s.reserve(PrintResultLength);
    s += QString::number(qBound(0, o.style, 4));
    s += QString::number(qBound(0, o.range, 2));
    s += QString::number(qBound(0, o.bothSides, 1));
    s += QString::number(qBound(0, o.sheetLayout, 1));
    s += twoDigits(qBound(0, o.stock, 5));
    s += twoDigits(qBound(0, o.tableMargin, 15));
    s += EncodeCardOffset(o.offsetX);
    s += EncodeCardOffset(o.offsetY);
    s += twoDigits(qBound(0, o.cardMargin, 50));
    s += QString::number(qBound(0, o.outlines, 1));
    return s;
}

int ForcedPrintFontSize(int size)
{
    return size >= 1 && size <= MaxPrintFontSize ? size : 12;
}

std::optional<int> PrintFontSizeFromText(const QString& text)
{
    bool number = false;
    const int size = text.trimmed().toInt(&number);
    if (!number || size < 1 || size > MaxPrintFontSize)
        return std::nullopt;
    return size;
}

int TableMarginMm(int tenths)
{
    // There are 127/50 mm in a tenth of an inch, so 5 tenths gives 635 / 50 = 12.7, which rounds
    // to 13.
    return qRound(qBound(0, tenths, 15) * 127 / 50.0);
}

void ResetPrintState()
{
    PrintConfirmed = 0;
    PrintFromPreview = 0;
    PreviewShowing = 0;
}

} // namespace qm
