#pragma once

// The card dialog's positions of the print option string kept for the deck: style, range, sides,
// layout, stock, offsets, card margin and outlines. Each field is read on its own; a field that is
// not a number in its range takes its default, so one damaged field loses nothing else.

#include <QString>

namespace qm {

/// The option string a dialog starts from when the stored one is not exactly 15 characters long.
inline const QString DefaultPrintResult = QStringLiteral("020100050000020");

struct CardPrintOptions {
    int style = 0;                // 0 text-only cards, 1 cards with pictures
    int range = 2;                // 0 all pairs, 1 the current range, 2 a single test sheet
    bool twoSided = false;
    bool severalPerSheet = true;  // false: one card per page
    int stock = 0;                // index into CardStocks()
    int xOffset = 0;              // hundredths of an inch, -49 to 49
    int yOffset = 0;
    int cardMargin = 2;           // hundredths of an inch, 0 to 50
    bool outlines = false;
    bool operator==(const CardPrintOptions&) const = default;
};

/// The string as a dialog takes it: unchanged when 15 characters long, else the default.
QString CheckedPrintResult(const QString& printResult);
CardPrintOptions ReadCardOptions(const QString& printResult);
/// `remembered` (checked as above) with the card positions rewritten from options; the table
/// dialog's margin (positions 7-8) is kept as it was.
QString WriteCardOptions(const QString& remembered, const CardPrintOptions& options);

/// An offset as stored: 0 to 49 as they are, a negative offset v as 50 - v.
QString EncodeCardOffset(int offset);
/// The stored offset back; 0 for text that is no offset.
int DecodeCardOffset(const QString& field);

} // namespace qm
