/*
 * Reads and writes the card dialog's fields of a 15-character print option string. Each field is
 * taken by position, checked against its range and replaced by its own default when it fails, so
 * reading never fails and one bad field spoils no other. Writing rebuilds the whole string from
 * the options, copying only positions 7-8 from the remembered one. Offsets use a two-digit signed
 * form that EncodeCardOffset and DecodeCardOffset share.
 */
#include "main/CardPrintOptions.h"

#include "main/CardLayout.h"

#include <algorithm>

namespace qm {

namespace {

// The number in field, or -1 when it holds anything but digits.
int digits(const QString& field)
{
    if (field.isEmpty())
        return -1;
    // Only ASCII digits pass, so a sign or a space makes the field invalid rather than being read
    // by toInt.
    for (QChar c : field)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    return field.toInt();
}

int fieldIn(const QString& s, int position, int width, int low, int high, int fallback)
{
    // position is 1-based: fieldIn(s, 5, 2, ...) reads the characters at indexes 4 and 5.
    const int value = digits(s.mid(position - 1, width));
    return value >= low && value <= high ? value : fallback;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString CheckedPrintResult(const QString& printResult)
{
    return printResult.size() == DefaultPrintResult.size() ? printResult : DefaultPrintResult;
}

QString EncodeCardOffset(int offset)
{
    const int v = std::clamp(offset, -49, 49);
    // Example: -7 is stored as "57" and 12 as "12"; 60 is first clamped to 49 and stored as "49".
    return twoDigits(v < 0 ? 50 - v : v);
}

int DecodeCardOffset(const QString& field)
{
    const int value = digits(field);
    // 50 would stand for minus zero and is refused; 57 decodes to 50 - 57 = -7, and text that is
    // not digits gives -1 here and so 0.
    if (value < 0 || value > 99 || value == 50)
        return 0;
    return value < 50 ? value : 50 - value;
}

CardPrintOptions ReadCardOptions(const QString& printResult)
{
    const QString s = CheckedPrintResult(printResult);
    CardPrintOptions o;
    const int style = fieldIn(s, 1, 1, 0, 9, 3);
    // The style is stored as 3 or 4 (WriteCardOptions adds 3); only 4 reads as pictures, and any
    // other digit reads as text-only.
    o.style = style == 4 ? 1 : 0;
    o.range = fieldIn(s, 2, 1, 0, 2, 2);
    o.twoSided = s[2] == QLatin1Char('1');
    // Any character but '0' counts as several cards per sheet.
    o.severalPerSheet = s[3] != QLatin1Char('0');
    o.stock = fieldIn(s, 5, 2, 0, CardStockCount - 1, 0);
    o.xOffset = DecodeCardOffset(s.mid(8, 2));
    o.yOffset = DecodeCardOffset(s.mid(10, 2));
    o.cardMargin = fieldIn(s, 13, 2, 0, 50, 2);
    o.outlines = s[14] == QLatin1Char('1');
    return o;
}

QString WriteCardOptions(const QString& remembered, const CardPrintOptions& o)
{
    const QString s = CheckedPrintResult(remembered);
    return QString::number(std::clamp(o.style, 0, 1) + 3) + QString::number(std::clamp(o.range, 0, 2)) +
           (o.twoSided ? QLatin1Char('1') : QLatin1Char('0')) + (o.severalPerSheet ? QLatin1Char('1') : QLatin1Char('0')) +
           twoDigits(std::clamp(o.stock, 0, CardStockCount - 1)) + s.mid(6, 2) + EncodeCardOffset(o.xOffset) +
           EncodeCardOffset(o.yOffset) + twoDigits(std::clamp(o.cardMargin, 0, 50)) +
           (o.outlines ? QLatin1Char('1') : QLatin1Char('0'));
}

} // namespace qm
