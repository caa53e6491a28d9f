/*
 * Turns print settings into flash-card geometry without touching a printer: a fixed table of card
 * stocks, the stock a print uses, the pair and side that land in each card of a pass, the card
 * rectangles of one sheet, a picture's drawn size and the number of sheets in a pass. AssignCards
 * produces card rows, and CardSheetCount splits those rows into sheets of stock.rows each.
 * LayoutCardSheet gives the rows x columns rectangles that each sheet's rows are painted into. All
 * lengths are card pixels at CardPixelsPerInch.
 */
#include "main/print/CardLayout.h"

#include <QtGlobal>
#include <algorithm>

namespace qm {

const QList<CardStock>& CardStocks()
{
    // A function-local static is built once, on the first call, and returned by reference, so
    // callers may keep the reference. The fields follow CardStock: text, rows, columns, left and
    // top margins in inches, landscape.
    static const QList<CardStock> stocks{
        {QStringLiteral("1 x 2 Card Stock - Avery 5389 or Equivalent"), 2, 1, 1.25, 1.5, false},
        {QStringLiteral("1 x 3 Card Stock - Avery 5388 or Equivalent"), 3, 1, 1.75, 1.0, false},
        {QStringLiteral("2 x 2 Card Stock - Avery 3263 or Equivalent"), 2, 2, 0.1, 0.1, true},
        {QStringLiteral("2 x 3 Card Stock - No Avery Equivalent"), 3, 2, 0.1, 0.1, true},
        {QStringLiteral("2 x 4 Card Stock - Avery 5385 or Equivalent"), 4, 2, 0.25, 1.167, false},
        {QStringLiteral("2 x 5 Card Stock - Avery 5372 or Equivalent"), 5, 2, 0.75, 0.5, false},
    };
    return stocks;
}

const CardStock& SingleCardStock()
{
    static const CardStock single{QStringLiteral("1 per page"), 1, 1, 0.1, 0.1, true};
    return single;
}

const CardStock& ChosenCardStock(bool severalPerSheet, int stockIndex)
{
    if (!severalPerSheet)
        return SingleCardStock();
    const QList<CardStock>& stocks = CardStocks();
    // An index outside the list, such as -1 or 6, takes stock 0 instead of reading past the list.
    return stocks[stockIndex >= 0 && stockIndex < stocks.size() ? stockIndex : 0];
}

QList<QList<CardSlot>> AssignCards(int pairCount, int columns, bool twoSided, int pass)
{
    QList<QList<CardSlot>> rows;
    const int n = std::max(pairCount, 0);
    // Only pass 2 of a two-sided print shows answers. One-sided rows set their own sides below and
    // ignore pass.
    const CardSide side = twoSided && pass == 2 ? CardSide::Answer : CardSide::Question;
    if (twoSided && columns >= 2) {
        // Two pairs to a row. Turning the sheet over swaps left and right, so the backs hold the
        // same pairs with the columns exchanged.
        for (int i = 0; 2 * i < n; ++i) {
            const CardSlot first{2 * i, side};
            // An odd count leaves the last row's second card empty, as a default CardSlot with
            // order -1. With 3 pairs, pass 1 gives [0Q, 1Q], [2Q, empty] and pass 2 gives [1A,
            // 0A], [empty, 2A].
            const CardSlot second = 2 * i + 1 < n ? CardSlot{2 * i + 1, side} : CardSlot{};
            rows.append(side == CardSide::Question ? QList<CardSlot>{first, second} : QList<CardSlot>{second, first});
        }
        return rows;
    }
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Two-sided on one column puts one card per row with its back straight behind it.
        // One-sided on two columns puts a pair's question and answer side by side. One-sided on
        // one column prints questions only.
        if (twoSided)
            rows.append({CardSlot{i, side}});
        else if (columns >= 2)
            rows.append({CardSlot{i, CardSide::Question}, CardSlot{i, CardSide::Answer}});
        else
            rows.append({CardSlot{i, CardSide::Question}});
    }
    return rows;
}

QRectF CardSheet::content(int row, int column) const
{
    // card() of a position outside the sheet gives an empty QRectF, which is shrunk the same way.
    return card(row, column).adjusted(padding, padding, -padding, -padding);
}

CardSheet LayoutCardSheet(const CardSheetInput& input)
{
    CardSheet sheet;
    const CardStock& stock = input.stock;
    sheet.landscape = stock.landscape;
    sheet.rows = std::max(stock.rows, 1);
    sheet.columns = std::max(stock.columns, 1);
    // An invalid size becomes QSizeF(), whose -1 lengths make room negative below, so the sheet is
    // refused.
    const QSizeF paper = input.pageInches.isValid() ? input.pageInches : QSizeF();
    // Landscape stock turns the page: 8.5 x 11 inches becomes 11 x 8.5.
    const QSizeF page = stock.landscape ? paper.transposed() : paper;
    sheet.page = page * CardPixelsPerInch;

    const double xOffset = std::clamp(input.xOffset, -49, 49) / 100.0;
    const double yOffset = std::clamp(input.yOffset, -49, 49) / 100.0;
    // Hundredths of an inch to card pixels: the default 2 gives 1.92.
    const double margin = std::clamp(input.cardMargin, 0, 50) * CardPixelsPerInch / 100.0;
    const double xScale = std::clamp(input.xScale, 50, 100) / 100.0;
    const double yScale = std::clamp(input.yScale, 50, 100) / 100.0;

    const double usableWidth = (page.width() - 2 * stock.leftInches) * CardPixelsPerInch;
    const double usableHeight = (page.height() - 2 * stock.topInches) * CardPixelsPerInch;
    // Example: 2 x 2 landscape stock on 8.5 x 11 paper has usable (11 - 0.2) * 96 = 1036.8 by (8.5
    // - 0.2) * 96 = 796.8, so each card is 518.4 x 398.4 at 100 percent.
    const double cardWidth = xScale * usableWidth / sheet.columns;
    const double cardHeight = yScale * usableHeight / sheet.rows;
    // The text and the picture of a card share its width.
    const double cellWidth = input.pictures ? cardWidth / 2 : cardWidth;
    const double room = std::min(cellWidth, cardHeight);
    // The negated test also refuses a NaN room.
    if (!(room - MinCardContent >= 0)) {
        sheet.error = QStringLiteral("The page is too small for this card stock. Choose a larger paper size "
                                     "with Setup, or another card stock.");
        return sheet;
    }
    // The padding is capped at half the spare room so MinCardContent still fits. In the example,
    // 1.92 stays because (398.4 - 24) / 2 is far larger.
    sheet.padding = std::min(margin, (room - MinCardContent) / 2);

    // An offset may move the cards up to the paper's edge, never past it.
    const double blockWidth = cardWidth * sheet.columns;
    const double blockHeight = cardHeight * sheet.rows;
    // The upper bound is the page less the whole block of cards. Example: offset 49 gives (0.1 +
    // 0.49) * 96 = 56.64, which is clamped to 1056 - 1036.8 = 19.2.
    const double x0 = std::clamp((stock.leftInches + xOffset) * CardPixelsPerInch, 0.0, sheet.page.width() - blockWidth);
    const double y0 = std::clamp((stock.topInches + yOffset) * CardPixelsPerInch, 0.0, sheet.page.height() - blockHeight);
    // Appended row by row, matching card()'s index row * columns + column.
    for (int r = 0; r < sheet.rows; ++r)
        for (int c = 0; c < sheet.columns; ++c)
            sheet.cards.append(QRectF(x0 + c * cardWidth, y0 + r * cardHeight, cardWidth, cardHeight));
    sheet.ok = true;
    return sheet;
}

std::optional<QSize> CardPictureSize(QSize picture, QSizeF cell, bool pictureOnly)
{
    const double w = picture.width(), h = picture.height();
    const double width = cell.width(), height = cell.height();
    if (w <= 0 || h <= 0 || !(width > 0) || !(height > 0))
        return std::nullopt;
    // Scaled to fill nine tenths of the cell in the direction that runs out first.
    double s;
    // Whichever ratio is larger limits the picture. A picture-only side spreads over twice the
    // cell width, so its width limit is 0.9 * 2 * width. Example: 400 x 200 into 100 x 80: 2.5 <
    // 4, so s = 0.225 and the result is 90 x 45.
    if (pictureOnly)
        s = h / height > w / (2 * width) ? 0.9 * height / h : 1.8 * width / w;
    else
        s = h / height > w / width ? 0.9 * height / h : 0.9 * width / w;
    // At least one pixel each way, so a very thin picture still gets a drawable size.
    return QSize(std::max(1, qRound(w * s)), std::max(1, qRound(h * s)));
}

int CardSheetCount(int rowCount, int stockRows)
{
    const int per = std::max(stockRows, 1);
    // Ceiling division: 5 rows on 2-row stock need 3 sheets, and no rows need none.
    return rowCount <= 0 ? 0 : (rowCount + per - 1) / per;
}

} // namespace qm
