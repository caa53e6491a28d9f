#pragma once

#include "kit/base/RichDocument.h"

#include <QString>
#include <QtGlobal>

namespace qm::kit {

/// What laying rich content out in a window costs, and how much of it a window takes at once.
///
/// Qt lays a view's whole document out on the main thread, and again at every change of width,
/// with nothing else running meanwhile: neither the window's own events nor a logout get through.
/// Its cost is nowhere near the file's bytes: a table cell, however empty, costs as much as some
/// hundreds of characters, and an RTF file of a few kilobytes can ask for a hundred thousand of
/// them. bench/bench_layout measures the cost of each piece in a text browser; the figures below
/// are in units of one character of plain paragraph text (0.3 microseconds measured), rounded up.
struct LayoutBudget {
    static constexpr qint64 CharUnits = 1;
    /// A paragraph's own cost besides its characters (its block, its layout and its line): 6 to 9
    /// microseconds measured.
    static constexpr qint64 ParagraphUnits = 60;
    /// A table cell's cost besides its content: empty cells are laid out, bordered and measured too.
    /// 90 to 185 microseconds measured, more a cell the more cells a table has.
    static constexpr qint64 CellUnits = 500;
    /// A picture (already decoded at the size it is shown at).
    static constexpr qint64 PictureUnits = 100;
    /// What a window lays out well within a second, with room for a slower machine and a second
    /// layout when the scroll bar appears: about 1 MB of plain text (0.3 s measured), or 2000 table
    /// cells.
    static constexpr qint64 ShownUnits = 1'000'000;

    /// The cost of laying content out; stops counting once past stopAbove (so that a hostile table
    /// of millions of cells costs a look at no more of them than it takes to know it is too much).
    static qint64 cost(const RichContent& content, qint64 stopAbove = ShownUnits);
    /// Leaves content as it is when it costs at most budget units, and returns false. Otherwise cuts
    /// it to a beginning that costs at most that (whole paragraphs and rows where it can, else the
    /// text of one), adds a paragraph in text style noteStyle that says the rest is not shown, and
    /// returns true.
    static bool cut(RichContent& content, int noteStyle = 0, qint64 budget = ShownUnits);
    /// The paragraph that cut() adds.
    static QString cutNote();
};

} // namespace qm::kit
