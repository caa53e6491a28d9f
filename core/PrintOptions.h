#pragma once

// The print option string "PrintResult" that both print dialogs share (15 characters, kept per
// deck), and the state the print commands share with the preview window. One encoder reads and
// writes the string: each dialog decodes it, changes its own fields and encodes it again, so the
// other dialog's fields survive; a field that is not a number in its range takes its default.

#include <QString>
#include <optional>

namespace qm {

/// The string a dialog starts from when the kept one is not exactly 15 characters long.
inline const QString DefaultPrintResult = QStringLiteral("020100050000020");
constexpr int PrintResultLength = 15;

/// Print styles (character 1).
enum TPrintStyle : int {
    psTableQA = 0,
    psTableQ = 1,
    psTableA = 2,
    psCardsText = 3,
    psCardsPictures = 4,
};
/// Print ranges (character 2).
enum TPrintRange : int {
    prAll = 0,
    prCurrentRange = 1,
    prTestSheet = 2,
};

struct TPrintOptions {
    int style = psTableQA;        // 0..4
    int range = prTestSheet;      // 0..2
    int bothSides = 0;            // 0 one side, 1 both sides (cards)
    int sheetLayout = 1;          // 0 one card per page, 1 several per sheet of card stock
    int stock = 0;                // 0..5, the card stock list's index
    int tableMargin = 5;          // tenths of an inch, 0..15
    int offsetX = 0;              // hundredths of an inch, -49..49
    int offsetY = 0;
    int cardMargin = 2;           // hundredths of an inch, 0..50
    int outlines = 0;             // 1: card outlines are printed
    bool operator==(const TPrintOptions&) const = default;
};

/// Every field of text, each checked on its own; a text that is not 15 characters long gives the
/// defaults (the fields of DefaultPrintResult).
TPrintOptions DecodePrintResult(const QString& text);
/// The 15 characters; fields out of range are clamped first.
QString EncodePrintResult(const TPrintOptions& options);
/// A card offset as stored in two digits: 0..49 as is, a negative v as 50 - v (51..99).
QString EncodeCardOffset(int offset);

/// The point size every text of a printed table is forced to: QPTFontSize as the companion file
/// or the dialog gave it, or 12 when that is no size a font can have (1 to 400 points).
int ForcedPrintFontSize(int size);
constexpr int MaxPrintFontSize = 400;
/// The size typed into either print dialog's "All forced to" box: a whole number of points from 1
/// to MaxPrintFontSize, else nothing (the kept size stays).
std::optional<int> PrintFontSizeFromText(const QString& text);

/// The table margin in millimetres for the print margins: tenths of an inch x 127 / 50, rounded.
int TableMarginMm(int tenths);

// ---- the print state shared by the print commands and the preview window
/// The last print dialog was closed with "&Preview" (1), or with OK or Cancel (0).
inline int PrintConfirmed = 0;
/// The preview window's print button was used.
inline int PrintFromPreview = 0;
/// A built document is being shown or printed; closing the preview clears it.
inline int PreviewShowing = 0;

void ResetPrintState();

} // namespace qm
