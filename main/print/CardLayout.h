#pragma once

// Flash-card layout as plain arithmetic: the card stocks, where each card sits on a sheet, which
// pair side goes on which card in each pass, and how large a card's picture is drawn. Nothing here
// touches a printer or the deck, so the layout is tested on its own.
//
// Lengths are in card pixels, 96 to the inch: card content is laid out at that fixed resolution
// and the painter scales it to the printer's.

#include <QList>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <optional>

namespace qm {

inline constexpr double CardPixelsPerInch = 96.0;

/// A kind of pre-cut card stock: rows are cards down the sheet, columns cards across. The margins
/// are the same on the opposite edges of the sheet.
struct CardStock {
    QString text;
    int rows = 1;
    int columns = 1;
    double leftInches = 0.1;
    double topInches = 0.1;
    bool landscape = true;
};

inline constexpr int CardStockCount = 6;

/// The stocks of the card dialog's list, by index 0 to CardStockCount - 1.
const QList<CardStock>& CardStocks();
/// One card per page.
const CardStock& SingleCardStock();
/// The stock a print uses: one card per page, or the listed stock (an index outside the list
/// takes the first one).
const CardStock& ChosenCardStock(bool severalPerSheet, int stockIndex);

enum class CardSide { Question, Answer };

/// One card of a pass: the position of its pair in the print order (0-based), or -1 for a card
/// left empty, and the side printed on it.
struct CardSlot {
    int order = -1;
    CardSide side = CardSide::Question;
    bool isEmpty() const { return order < 0; }
    bool operator==(const CardSlot&) const = default;
};

/// The cards of one pass, row by row, each row `columns` wide (columns is 1 or 2).
/// Two-sided: pass 1 prints questions, pass 2 the answers; on two-column stock two pairs share a
/// row and the backs swap columns, so that each answer lands behind its question once the sheet is
/// turned over. One-sided: the question on the left card and, on two-column stock, its answer on
/// the right; single-column stock holds questions only.
QList<QList<CardSlot>> AssignCards(int pairCount, int columns, bool twoSided, int pass);

/// The settings that place the cards on a sheet.
struct CardSheetInput {
    QSizeF pageInches;        // the paper as the printer reports it, portrait
    CardStock stock;
    int xOffset = 0;          // hundredths of an inch
    int yOffset = 0;
    int cardMargin = 2;       // hundredths of an inch inside each card
    int xScale = 100;         // percent
    int yScale = 100;
    bool pictures = false;    // each card splits into a text half and a picture half
};

/// Where the cards of one sheet go, in card pixels on the page as printed (turned for landscape
/// stock).
struct CardSheet {
    bool ok = false;
    QString error;            // why the sheet was refused, when not ok
    QSizeF page;              // the oriented page
    bool landscape = false;
    int rows = 0;
    int columns = 0;
    double padding = 0;       // space kept free inside each card
    QList<QRectF> cards;      // rows x columns outer card rectangles, row by row

    QRectF card(int row, int column) const { return cards.value(row * columns + column); }
    /// The card less its padding: where its content is drawn.
    QRectF content(int row, int column) const;
};

/// The smallest content a card may keep, in card pixels; a smaller card is refused.
inline constexpr double MinCardContent = 24.0;

/// Lays out one sheet. The offsets, margin and scales are brought into their ranges (offsets -49 to
/// 49, margin 0 to 50, scales 50 to 100 percent); the offset moves the cards only as far as the
/// page's edge; a padding that would leave no room is reduced. A page that leaves a card less than
/// MinCardContent either way is refused with a message.
CardSheet LayoutCardSheet(const CardSheetInput& input);

/// The size a picture of `picture` pixels is drawn at on a card whose picture cell is `cell` (card
/// pixels). A picture-only side spreads over the whole card, twice the cell's width. Nothing for a
/// picture or cell without area.
std::optional<QSize> CardPictureSize(QSize picture, QSizeF cell, bool pictureOnly);

/// The number of sheets a pass of `rowCount` card rows fills on stock of `stockRows` rows.
int CardSheetCount(int rowCount, int stockRows);

} // namespace qm
