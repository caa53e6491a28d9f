#include "kit/base/LayoutBudget.h"

#include <algorithm>

namespace qm::kit {

namespace {

struct Costing {
    qint64 units = 0;
    qint64 stopAbove;
    bool over() const { return units > stopAbove; }
};

void addParagraph(const RichBlock& block, Costing& costing)
{
    costing.units += LayoutBudget::ParagraphUnits;
    for (const RichInline& item : block.inlines) {
        if (item.kind == RichInline::Kind::Text)
            costing.units += item.text.size() * LayoutBudget::CharUnits;
        else if (item.kind == RichInline::Kind::Picture)
            costing.units += LayoutBudget::PictureUnits;
        else
            costing.units += LayoutBudget::CharUnits;
    }
}

void addContent(const RichContent& content, Costing& costing);

void addRow(const RichTable& table, int row, Costing& costing)
{
    for (int c = 0; c < table.columns && !costing.over(); ++c) {
        costing.units += LayoutBudget::CellUnits;
        addContent(table.cell(row, c).content, costing);
    }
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

qint64 costOf(const RichContent& content, qint64 stopAbove)
{
    Costing costing{0, stopAbove};
    addContent(content, costing);
    return costing.units;
}

/// Cuts content to at most budget units without a note; what is left costs at most budget.
void cutTo(RichContent& content, qint64 budget);

/// The rows of a table that fit in budget; rows merged down past the last kept row stop there.
/// A table whose first row alone is too costly keeps that row with its cells cut.
void cutTable(RichTable& table, qint64 budget)
{
    Costing costing{0, budget};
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
            cutTo(table.cell(0, c).content, share);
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

void cutTo(RichContent& content, qint64 budget)
{
    qint64 used = 0;
    for (qsizetype b = 0; b < content.blocks.size(); ++b) {
        RichBlock& block = content.blocks[b];
        const qint64 left = budget - used;
        Costing costing{0, left};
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
                cutTable(*block.table, left);
            }
            return;
        }
        qint64 room = left - LayoutBudget::ParagraphUnits;
        qsizetype i = 0;
        for (; i < block.inlines.size() && room > 0; ++i) {
            RichInline& item = block.inlines[i];
            const qint64 itemCost = item.kind == RichInline::Kind::Text ? item.text.size() * LayoutBudget::CharUnits
                : item.kind == RichInline::Kind::Picture                ? LayoutBudget::PictureUnits
                                                                        : LayoutBudget::CharUnits;
            if (itemCost <= room) {
                room -= itemCost;
                continue;
            }
            if (item.kind == RichInline::Kind::Text) {
                qsizetype keep = qsizetype(room / LayoutBudget::CharUnits);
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

qint64 LayoutBudget::cost(const RichContent& content, qint64 stopAbove)
{
    return costOf(content, stopAbove);
}

QString LayoutBudget::cutNote()
{
    return QStringLiteral("[This document is too long to be shown whole here: only its beginning is shown.]");
}

bool LayoutBudget::cut(RichContent& content, int noteStyle, qint64 budget)
{
    if (costOf(content, budget) <= budget)
        return false;
    const QString note = cutNote();
    cutTo(content, std::max<qint64>(0, budget - ParagraphUnits - note.size()));
    content.appendParagraph(note, noteStyle);
    return true;
}

} // namespace qm::kit
