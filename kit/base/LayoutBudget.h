#pragma once

#include "kit/base/RichDocument.h"

#include <QSize>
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

    // What a page can hold. Qt lays out whatever sizes a file names, and a few kilobytes of them
    // (fonts of thousands of points, spacing of tens of thousands, pictures shown metres wide,
    // tables inside tables) hold the window for minutes. What a window shows is clamped to these;
    // what is stored keeps the file's values (RichDocument::toTextDocument carries them along).

    /// The largest font, paragraph spacing and indent shown, in points: the largest font word
    /// processors offer, taller than any page.
    static constexpr double MaxPoints = 1638;
    /// The longest side a picture is shown at, in pixels: a page's height at 160 dots an inch.
    static constexpr int MaxPictureSide = 2048;
    /// The deepest nesting of tables laid out as tables; tables inside those are shown as their
    /// cells' paragraphs. Each level takes some twice as long as the one above it
    /// (bench/bench_layout, one table of two cells a level: 8 deep 16 ms, 10 75 ms, 12 0.37 s,
    /// 16 8.9 s).
    static constexpr int MaxTableDepth = 8;
    /// The most text styles a window shows apart: each new format costs Qt's format collection
    /// more than the last (500 take 80 ms to insert, 5000 3.5 s). Styles past them are shown as
    /// an earlier one of the same weight, slant and lines.
    static constexpr int MaxFormats = 500;
    /// The most font families a window shows: each costs a font look-up at layout (1.3 ms
    /// measured); runs in others are shown in the first family.
    static constexpr int MaxFontFamilies = 100;
    /// The height a window lays out, in points, counted at this many a unit: sizes and spacing
    /// cost what they make a window lay out (Qt's layout counts lengths in 26.6 fixed point, and
    /// breaks past some 33 million pixels).
    static constexpr double PointsPerUnit = 4;

    /// The cost of laying content out; stops counting once past stopAbove (so that a hostile table
    /// of millions of cells costs a look at no more of them than it takes to know it is too much).
    /// With styles (the sheet content's style numbers refer to), the height its sizes, spacing
    /// and pictures make is counted too, as shown (clamped to what a page holds).
    static qint64 cost(const RichContent& content, qint64 stopAbove = ShownUnits,
                       const RichStyleSheet* styles = nullptr);
    /// Leaves content as it is when it costs at most budget units, and returns false. Otherwise cuts
    /// it to a beginning that costs at most that (whole paragraphs and rows where it can, else the
    /// text of one), adds a paragraph in text style noteStyle that says the rest is not shown, and
    /// returns true.
    static bool cut(RichContent& content, int noteStyle = 0, qint64 budget = ShownUnits,
                    const RichStyleSheet* styles = nullptr);
    /// The size a picture of this display size is shown at: scaled down, keeping its
    /// proportions, to MaxPictureSide; an empty size (the picture's own) stays empty.
    static QSize shownPictureSize(QSize display);
    /// The paragraph that cut() adds.
    static QString cutNote();
};

} // namespace qm::kit
