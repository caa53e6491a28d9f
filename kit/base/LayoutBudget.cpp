#include "kit/base/LayoutBudget.h"

#include <algorithm>
#include <cmath>

namespace qm::kit {

namespace {

struct Costing {
    qint64 units = 0;
    qint64 stopAbove;
    const RichStyleSheet* styles = nullptr;
    /// What a piece costs over its own units where it stands: Qt lays a table inside a table
    /// out again for each pass over the one around it, some twice as long at each level
    /// (bench/bench_layout).
    qint64 factor = 1;
    int depth = 0;  // tables around what is counted
    bool over() const { return units > stopAbove; }
};

// The width a narrow window's text column has, in points, and the share of a font's size a
// character takes across and a line takes down: what turns sizes into the height laid out.
constexpr double ColumnPoints = 200;
constexpr double CharWidthShare = 0.5;
constexpr double LineHeightShare = 1.2;
constexpr double PointsPerPixel = 0.75;

double shownPoints(double points)
{
    return std::isfinite(points) ? std::clamp(points, 0.0, LayoutBudget::MaxPoints) : 0.0;
}

double fontPoints(const RichInline& item, const RichStyleSheet* styles)
{
    if (!styles || item.textStyle < 0 || item.textStyle >= styles->textStyles.size())
        return 10;
    return std::max(1.0, shownPoints(styles->textStyles[item.textStyle].pointSize));
}

/// The height, in points, an item takes in a narrow column: its area over the column's width.
double itemHeight(const RichInline& item, const RichStyleSheet* styles)
{
    if (item.kind == RichInline::Kind::Picture) {
        if (!item.picture)
            return 0;
        const QSize shown = LayoutBudget::shownPictureSize(item.picture->displaySize);
        const double width = shown.width() * PointsPerPixel;
        const double height = shown.height() * PointsPerPixel;
        return height * std::max(1.0, width / ColumnPoints);
    }
    const double points = fontPoints(item, styles);
    const double characters = item.kind == RichInline::Kind::Text ? double(item.text.size()) : 1.0;
    return characters * points * CharWidthShare * points * LineHeightShare / ColumnPoints;
}

/// What a paragraph's sizes cost beyond its pieces: the height they make a window lay out.
qint64 sizeUnits(const RichBlock& block, const RichStyleSheet* styles, qsizetype items)
{
    if (!styles)
        return 0;
    double height = 0;
    if (block.paraStyle >= 0 && block.paraStyle < styles->paraStyles.size()) {
        const RichParaStyle& para = styles->paraStyles[block.paraStyle];
        height += shownPoints(para.spaceBefore) + shownPoints(para.spaceAfter);
    }
    double tallest = 10;
    for (qsizetype i = 0; i < items; ++i) {
        const RichInline& item = block.inlines[i];
        height += itemHeight(item, styles);
        if (item.kind != RichInline::Kind::Picture)
            tallest = std::max(tallest, fontPoints(item, styles));
    }
    height += tallest * LineHeightShare;
    return qint64(height / LayoutBudget::PointsPerUnit);
}

qint64 itemUnits(const RichInline& item)
{
    if (item.kind == RichInline::Kind::Text)
        return item.text.size() * LayoutBudget::CharUnits;
    if (item.kind == RichInline::Kind::Picture)
        return LayoutBudget::PictureUnits;
    return LayoutBudget::CharUnits;
}

void addParagraph(const RichBlock& block, Costing& costing)
{
    qint64 units = LayoutBudget::ParagraphUnits;
    for (const RichInline& item : block.inlines)
        units += itemUnits(item);
    units += sizeUnits(block, costing.styles, block.inlines.size());
    costing.units += units * costing.factor;
}

void addContent(const RichContent& content, Costing& costing);

void addRow(const RichTable& table, int row, Costing& costing)
{
    const qint64 factor = costing.factor;
    // Past the deepest nesting laid out as tables, cells are shown as paragraphs.
    if (costing.depth > 0 && costing.depth < LayoutBudget::MaxTableDepth)
        costing.factor *= 2;
    ++costing.depth;
    for (int c = 0; c < table.columns && !costing.over(); ++c) {
        costing.units += LayoutBudget::CellUnits * costing.factor;
        addContent(table.cell(row, c).content, costing);
    }
    --costing.depth;
    costing.factor = factor;
}

void addContent(const RichContent& content, Costing& costing)
{
    for (const RichBlock& block : content.blocks) {
        if (costing.over())
            return;
        if (block.kind == RichBlock::Kind::Paragraph) {
            addParagraph(block, costing);
        } else if (block.table) {
            for (int r = 0; r < block.table->rows && !costing.over(); ++r)
                addRow(*block.table, r, costing);
        }
    }
}

qint64 costOf(const RichContent& content, qint64 stopAbove, const RichStyleSheet* styles)
{
    Costing costing{0, stopAbove, styles};
    addContent(content, costing);
    return costing.units;
}

/// Cuts content to at most budget units without a note; what is left costs at most budget.
void cutTo(RichContent& content, qint64 budget, const RichStyleSheet* styles);

/// The rows of a table that fit in budget; rows merged down past the last kept row stop there.
/// A table whose first row alone is too costly keeps that row with its cells cut.
void cutTable(RichTable& table, qint64 budget, const RichStyleSheet* styles)
{
    Costing costing{0, budget, styles};
    int kept = 0;
    for (; kept < table.rows; ++kept) {
        addRow(table, kept, costing);
        if (costing.over())
            break;
    }
    if (kept == 0) {
        kept = 1;
        const int columns = std::max(1, table.columns);
        // Each cell gets an equal share of what is left once the cells themselves are paid for.
        const qint64 share = std::max<qint64>(0, budget / columns - LayoutBudget::CellUnits);
        for (int c = 0; c < table.columns; ++c)
            cutTo(table.cell(0, c).content, share, styles);
    }
    if (kept < table.rows)
        table.removeRows(kept, table.rows - kept);
    for (int r = 0; r < table.rows; ++r)
        for (int c = 0; c < table.columns; ++c) {
            const RichTableCell& cell = std::as_const(table).cell(r, c);
            if (cell.rowSpan > table.rows - r)
                table.cell(r, c).rowSpan = table.rows - r;
        }
}

void cutTo(RichContent& content, qint64 budget, const RichStyleSheet* styles)
{
    qint64 used = 0;
    for (qsizetype b = 0; b < content.blocks.size(); ++b) {
        RichBlock& block = content.blocks[b];
        const qint64 left = budget - used;
        Costing costing{0, left, styles};
        if (block.kind == RichBlock::Kind::Paragraph)
            addParagraph(block, costing);
        else if (block.table)
            for (int r = 0; r < block.table->rows && !costing.over(); ++r)
                addRow(*block.table, r, costing);
        if (!costing.over()) {
            used += costing.units;
            continue;
        }
        // This block passes what is left: keep what of it fits, drop the blocks after it.
        content.blocks.resize(b + 1);
        if (block.kind == RichBlock::Kind::Table) {
            if (left < LayoutBudget::CellUnits) {
                content.blocks.removeLast();
            } else {
                cutTable(*block.table, left, styles);
            }
            return;
        }
        qint64 room = left - LayoutBudget::ParagraphUnits - sizeUnits(block, styles, 0);
        qsizetype i = 0;
        for (; i < block.inlines.size() && room > 0; ++i) {
            RichInline& item = block.inlines[i];
            const double height = styles ? itemHeight(item, styles) : 0.0;
            const qint64 itemCost = itemUnits(item) + qint64(height / LayoutBudget::PointsPerUnit);
            if (itemCost <= room) {
                room -= itemCost;
                continue;
            }
            if (item.kind == RichInline::Kind::Text) {
                // What a character costs, its share of the height with it.
                const double perCharacter =
                    LayoutBudget::CharUnits +
                    (item.text.isEmpty() ? 0.0 : height / double(item.text.size()) / LayoutBudget::PointsPerUnit);
                qsizetype keep = qsizetype(double(room) / perCharacter);
                // Never between the halves of a surrogate pair.
                if (keep > 0 && keep < item.text.size() && item.text[keep - 1].isHighSurrogate())
                    --keep;
                item.text.truncate(keep);
                ++i;
            }
            break;
        }
        block.inlines.resize(i);
        if (block.inlines.isEmpty() || (block.inlines.size() == 1 && block.inlines[0].kind == RichInline::Kind::Text
                                        && block.inlines[0].text.isEmpty())) {
            if (room < 0 || block.inlines.isEmpty())
                content.blocks.removeLast();
        }
        return;
    }
}

} // namespace

qint64 LayoutBudget::cost(const RichContent& content, qint64 stopAbove, const RichStyleSheet* styles)
{
    return costOf(content, stopAbove, styles);
}

QSize LayoutBudget::shownPictureSize(QSize display)
{
    if (display.width() <= MaxPictureSide && display.height() <= MaxPictureSide)
        return display;
    return display.scaled(QSize(MaxPictureSide, MaxPictureSide), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QString LayoutBudget::cutNote()
{
    return QStringLiteral("[This document is too long to be shown whole here: only its beginning is shown.]");
}

bool LayoutBudget::cut(RichContent& content, int noteStyle, qint64 budget, const RichStyleSheet* styles)
{
    if (costOf(content, budget, styles) <= budget)
        return false;
    const QString note = cutNote();
    // The note's own height, in the style it is written in, is paid for too.
    RichBlock noteBlock;
    noteBlock.inlines.append(RichInline{RichInline::Kind::Text, note, noteStyle, {}, {}});
    Costing noteCost{0, budget, styles};
    addParagraph(noteBlock, noteCost);
    cutTo(content, std::max<qint64>(0, budget - noteCost.units), styles);
    content.appendParagraph(note, noteStyle);
    return true;
}

} // namespace qm::kit
