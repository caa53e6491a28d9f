#pragma once

// The pair table as printed: one row per pair (its sequence number, its question and answer or
// one of the two), each side composed as the clipboard copy composes it, under a heading row
// that repeats at the top of every page.

#include "kit/RichDocument.h"

#include <QList>

class QTextDocument;

namespace qm {

/// Builds the table into out, whose style sheet starts as base: style 0 (psTableQA) three
/// columns, 1 (psTableQ) and 2 (psTableA) two. Right-to-left sides (DefaultBiDirQ,
/// DefaultBiDirA) get right-to-left paragraphs; with OriginalFontSize 1 every text style is
/// QPTFontSize points.
void BuildPairTable(kit::RichDocument& out, const QList<int>& pairs, int style, const kit::RichStyleSheet& base);

/// The paragraph style like n but with the given direction: an equal style of the sheet when
/// there is one, else a new one added to it.
int GetBiDiParaStyle(kit::RichStyleSheet& sheet, int n, bool rightToLeft);
/// Gives every paragraph of content (tables inside included) the given direction.
void ApplyBiDiToParas(kit::RichContent& content, kit::RichStyleSheet& sheet, bool rightToLeft);

/// The table as a printable document: full page width, the columns at 6/47/47 or 6/94 percent,
/// thin black borders on white, the heading row repeated on every page.
void PairTableTextDocument(const kit::RichDocument& table, QTextDocument& target);

} // namespace qm
