#pragma once

// The pair table as printed: one row per pair (its sequence number, its question and answer or
// one of the two), each side composed as the clipboard copy composes it, under a heading row
// that repeats at the top of every page.

#include "kit/base/RichDocument.h"

#include <QList>
#include <QMarginsF>

class QPrinter;
class QTextDocument;
class QWidget;

namespace qm {

/// Builds the table into out, whose style sheet starts as base: style 0 (psTableQA) three
/// columns, 1 (psTableQ) and 2 (psTableA) two. Right-to-left sides (DefaultBiDirQ,
/// DefaultBiDirA) get right-to-left paragraphs; with OriginalFontSize 1 every text style is
/// QPTFontSize points. Rows are numbered from firstNumber (a part of a longer table goes on
/// with its numbers).
void BuildPairTable(kit::RichDocument& out, const QList<int>& pairs, int style, const kit::RichStyleSheet& base,
                    int firstNumber = 1);

/// The paragraph style like n but with the given direction: an equal style of the sheet when
/// there is one, else a new one added to it.
int GetBiDiParaStyle(kit::RichStyleSheet& sheet, int n, bool rightToLeft);
/// Gives every paragraph of content (tables inside included) the given direction.
void ApplyBiDiToParas(kit::RichContent& content, kit::RichStyleSheet& sheet, bool rightToLeft);

/// The printed table's borders and the room between a cell's border and its text, in layout
/// pixels.
constexpr double PairTableBorder = 1;
constexpr double PairTablePadding = 3;

/// The table as a printable document: full page width, the columns at 6/47/47 or 6/94 percent,
/// thin black borders on white, the heading row repeated on every page.
void PairTableTextDocument(const kit::RichDocument& table, QTextDocument& target);

/// A pair table print as the table dialog chose it.
struct PairTablePrint {
    QList<int> pairs;            // pair numbers in row order
    int style = 0;               // psTableQA, psTableQ or psTableA
    kit::RichStyleSheet base;    // the deck's question style sheet
    bool landscape = false;
    QMarginsF marginsMm;         // left and top from the dialog, right and bottom as kept
};

/// Sets target's page for the table (orientation and margins, never the whole sheet) and paints
/// the table onto it page by page: rows are composed a few pages at a time and laid out line by
/// line (PairTablePages; worker threads lay out the next parts meanwhile, PairTableWorkers), each
/// page painted once no later row can reach it, so the time grows with the rows and the memory
/// does not. Honours target's page range. A progress
/// window (kit::Progress) counts the pages; its Cancel ends the job as cancelled
/// (kit::Printing::cancelJob). False when the job was cancelled or the printer failed.
bool PaintPairTable(QPrinter& target, const PairTablePrint& print, QWidget* progressParent = nullptr);

} // namespace qm
