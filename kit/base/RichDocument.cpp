/*
 * Holds rich text as a list of blocks: paragraphs of inline items, or tables whose cells hold
 * nested content. Styles are stored by index into a style sheet, and styles are looked up and
 * added in a way that never adds a duplicate. Tables are held through shared pointers that
 * RichContent's copy constructor and copy assignment replace with fresh copies, while paragraph
 * inline lists stay shared. StyleMapper copies content from one sheet into another and renumbers
 * its style indices on the way; deleteUnusedStyles() compacts a sheet and renumbers every block,
 * including blocks nested in table cells. The module also converts between content and plain text.
 */
#include "kit/base/RichDocument.h"

#include <QStringList>

namespace qm::kit {

// ---- style sheet ------------------------------------------------------------------------------

int RichStyleSheet::textStyleIndex(const RichTextStyle& style)
{
    // Works like interning: if an equal style already exists its index is returned, otherwise the
    // style is appended. For example, with the sheet [A, B], asking for B returns 1, while asking
    // for C appends it and returns 2.
    const qsizetype at = textStyles.indexOf(style);
    if (at >= 0)
        return int(at);
    textStyles.append(style);
    return int(textStyles.size() - 1);
}

int RichStyleSheet::paraStyleIndex(const RichParaStyle& style)
{
    const qsizetype at = paraStyles.indexOf(style);
    if (at >= 0)
        return int(at);
    paraStyles.append(style);
    return int(paraStyles.size() - 1);
}

// ---- items ------------------------------------------------------------------------------------

bool RichInline::operator==(const RichInline& other) const
{
    // Pictures count as equal when both pointers are the same (this includes both being null), or
    // when the pictures they point to compare equal.
    if (kind != other.kind || textStyle != other.textStyle || text != other.text || link != other.link)
        return false;
    if (picture == other.picture)
        return true;
    if (!picture || !other.picture)
        return false;
    return *picture == *other.picture;
}

// Tables are compared the same way as pictures: same pointer, or equal contents.
bool RichBlock::operator==(const RichBlock& other) const
{
    if (kind != other.kind || paraStyle != other.paraStyle || inlines != other.inlines)
        return false;
    if (table == other.table)
        return true;
    if (!table || !other.table)
        return false;
    return *table == *other.table;
}

// ---- content ----------------------------------------------------------------------------------

namespace {

// Gives every table block of the list a table of its own. Paragraph-only lists stay shared
// (copy on write): their items are values and pictures are immutable.
void deepenTables(QList<RichBlock>& blocks)
{
    // The first pass reads through std::as_const, so that a list with no tables is never detached
    // from the copy it shares.
    bool hasTable = false;
    for (const RichBlock& b : std::as_const(blocks)) {
        if (b.table) {
            hasTable = true;
            break;
        }
    }
    if (!hasTable)
        return;
    // The non-const loop detaches the list. Each table is then copied; RichTable's copy copies its
    // cells, and copying their content deepens any nested tables in turn.
    for (RichBlock& b : blocks) {
        if (b.table)
            b.table = std::make_shared<RichTable>(*b.table);
    }
}

void appendPlainText(const RichContent& content, QString& out);

// Rows are joined by "\n" and columns by "\t". A cell that holds several paragraphs adds its own
// "\n" characters as well.
void appendTablePlainText(const RichTable& table, QString& out)
{
    for (int r = 0; r < table.rows; ++r) {
        if (r > 0)
            out += QLatin1Char('\n');
        for (int c = 0; c < table.columns; ++c) {
            if (c > 0)
                out += QLatin1Char('\t');
            appendPlainText(table.cell(r, c).content, out);
        }
    }
}

void appendPlainText(const RichContent& content, QString& out)
{
    // Blocks are separated by "\n", and a table block with no table still gets its separator. For
    // example, paragraphs "a" and "b" give "a\nb". Pictures add nothing to the text.
    bool first = true;
    for (const RichBlock& block : content.blocks) {
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        if (block.kind == RichBlock::Kind::Table) {
            if (block.table)
                appendTablePlainText(*block.table, out);
            continue;
        }
        for (const RichInline& item : block.inlines) {
            switch (item.kind) {
            case RichInline::Kind::Text:
                out += item.text;
                break;
            case RichInline::Kind::LineBreak:
                out += QLatin1Char('\n');
                break;
            case RichInline::Kind::Tab:
                out += QLatin1Char('\t');
                break;
            case RichInline::Kind::Picture:
                break;
            }
        }
    }
}

// One line of text as inlines in normal form: tabs become Tab items, and line ends inside the
// line ("\n", U+2028, U+2029; a "\r" before "\n" is dropped) become LineBreak items.
void appendLineInlines(QList<RichInline>& inlines, QStringView line, int textStyle)
{
    // As a worked case, "a\tb" becomes Text "a", Tab, Text "b", and "x\r\ny" becomes Text "x",
    // LineBreak, Text "y".
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        QStringView chunk = line.mid(start, end - start);
        // A "\r" is dropped only when a "\n" follows it; any other "\r" stays in the text.
        if (chunk.endsWith(QLatin1Char('\r')) && end < line.size() && line[end] == QLatin1Char('\n'))
            chunk.chop(1);
        if (!chunk.isEmpty()) {
            RichInline text;
            text.text = chunk.toString();
            text.textStyle = textStyle;
            inlines.append(std::move(text));
        }
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        RichInline::Kind kind;
        if (ch == QLatin1Char('\t'))
            kind = RichInline::Kind::Tab;
        else if (ch == QLatin1Char('\n') || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
            kind = RichInline::Kind::LineBreak;
        else
            continue;
        flush(i);
        RichInline item;
        item.kind = kind;
        item.textStyle = textStyle;
        inlines.append(std::move(item));
        start = i + 1;
    }
    flush(line.size());
    // An empty line still gets one empty Text item, so the paragraph keeps its text style. The
    // check looks at the whole list, not only at what this call added.
    if (inlines.isEmpty()) {
        RichInline empty;
        empty.textStyle = textStyle;
        inlines.append(std::move(empty));
    }
}

} // namespace

// The list copy itself is shared, and deepening gives the copy its own tables, so editing a table
// in one copy leaves the other unchanged.
RichContent::RichContent(const RichContent& other) : blocks(other.blocks)
{
    deepenTables(blocks);
}

RichContent& RichContent::operator=(const RichContent& other)
{
    if (this != &other) {
        // The copy is deepened before it replaces the old blocks.
        QList<RichBlock> copy = other.blocks;
        deepenTables(copy);
        blocks = std::move(copy);
    }
    return *this;
}

// Content counts as empty when it has no blocks, or when it has a single paragraph holding only
// empty Text items (or no items at all). A table block never counts as empty, even when its cells
// are empty.
bool RichContent::isEmpty() const
{
    if (blocks.isEmpty())
        return true;
    if (blocks.size() > 1)
        return false;
    const RichBlock& block = blocks.first();
    if (block.kind != RichBlock::Kind::Paragraph)
        return false;
    for (const RichInline& item : block.inlines) {
        if (item.kind != RichInline::Kind::Text || !item.text.isEmpty())
            return false;
    }
    return true;
}

QString RichContent::plainText() const
{
    // Most cells of a deck are one run of text: its string is shared, not copied.
    if (blocks.size() == 1 && blocks.front().kind == RichBlock::Kind::Paragraph) {
        const QList<RichInline>& inlines = blocks.front().inlines;
        if (inlines.isEmpty())
            return QString();
        if (inlines.size() == 1 && inlines.front().kind == RichInline::Kind::Text)
            return inlines.front().text;
    }
    QString out;
    appendPlainText(*this, out);
    return out;
}

// For example, "a\r\nb" gives two paragraphs, and "a\n" gives "a" plus a paragraph holding one
// empty Text item. A U+2028 inside a line becomes a LineBreak, not a new block.
RichContent RichContent::fromPlainText(const QString& text, int textStyle, int paraStyle)
{
    RichContent content;
    if (text.isEmpty())
        return content;  // an empty cell holds no block at all
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        QStringView line = QStringView(text).mid(start, (nl < 0 ? text.size() : nl) - start);
        if (nl >= 0 && line.endsWith(QLatin1Char('\r')))
            line.chop(1);  // a CR LF line end; any other "\r" is a character of the text
        RichBlock block;
        block.paraStyle = paraStyle;
        appendLineInlines(block.inlines, line, textStyle);
        content.blocks.append(std::move(block));
        if (nl < 0)
            break;
        start = nl + 1;
    }
    return content;
}

void RichContent::appendParagraph(const QString& text, int textStyle, int paraStyle)
{
    // Unlike fromPlainText, the text is not split into blocks. Each "\n" becomes a LineBreak, and
    // "\r\n" becomes a single LineBreak.
    RichBlock block;
    block.paraStyle = paraStyle;
    appendLineInlines(block.inlines, text, textStyle);
    blocks.append(std::move(block));
}

// ---- tables -----------------------------------------------------------------------------------

RichTable::RichTable(int rowCount, int columnCount)
{
    // resize() turns negative counts into 0.
    resize(rowCount, columnCount);
}

// Copying m_rows copies every cell, including the cells of rows that were never written.
RichTable::RichTable(const RichTable& other)
    : rows(other.rows), columns(other.columns), bestWidth(other.bestWidth), borderWidth(other.borderWidth),
      cellBorderWidth(other.cellBorderWidth), cellPadding(other.cellPadding), m_rows(other.m_rows)
{
    // Copying each cell copies its content, and content copies its tables deeply.
}

RichTable& RichTable::operator=(const RichTable& other)
{
    if (this != &other) {
        // The table is deep-copied first and then moved into place.
        RichTable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

const RichTableCell& RichTable::defaultCell()
{
    static const RichTableCell cell;
    return cell;
}

void RichTable::resize(int rowCount, int columnCount)
{
    // All cells are discarded, and each row becomes an empty vector. For example, resize(2, -3)
    // gives 2 rows and 0 columns.
    rows = std::max(0, rowCount);
    columns = std::max(0, columnCount);
    m_rows.clear();
    m_rows.resize(size_t(rows));
}

void RichTable::setCells(int rowCount, int columnCount, QList<RichTableCell>&& rowMajor)
{
    resize(rowCount, columnCount);
    // Cells fill the table in row-major order, with index i going to (i / columns, i % columns).
    // With 3 columns, i = 4 goes to row 1, column 1. Cells past rows × columns are dropped, and
    // with 0 columns the count is 0, so no division happens.
    const qsizetype count = std::min(rowMajor.size(), qsizetype(rows) * columns);
    for (qsizetype i = 0; i < count; ++i)
        cell(int(i / columns), int(i % columns)) = std::move(rowMajor[i]);
    rowMajor.clear();
}

void RichTable::insertRows(int at, int count)
{
    if (count <= 0)
        return;
    // at is clamped into 0..rows, so an out-of-range position inserts at an end. The new rows are
    // empty vectors, and the number of columns does not change.
    at = std::clamp(at, 0, rows);
    m_rows.insert(m_rows.begin() + at, size_t(count), std::vector<RichTableCell>());
    rows += count;
}

void RichTable::removeRows(int at, int count)
{
    // An at outside the table is ignored, and count is trimmed to the rows that exist. For
    // example, with 5 rows, at 3 and count 10 remove 2 rows.
    if (at < 0 || at >= rows || count <= 0)
        return;
    count = std::min(count, rows - at);
    m_rows.erase(m_rows.begin() + at, m_rows.begin() + at + count);
    rows -= count;
}

bool RichTable::operator==(const RichTable& other) const
{
    if (rows != other.rows || columns != other.columns || bestWidth != other.bestWidth ||
        borderWidth != other.borderWidth || cellBorderWidth != other.cellBorderWidth ||
        cellPadding != other.cellPadding)
        return false;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!(cell(r, c) == other.cell(r, c)))
                return false;
    return true;
}

// ---- document ---------------------------------------------------------------------------------

void RichDocument::clear()
{
    content.clear();
    // The style sheet goes back to a default-constructed one, as well as the content being
    // cleared.
    styles = RichStyleSheet{};
}

RichTable* RichDocument::firstTable()
{
    // Only top-level blocks are searched; tables nested inside cells are not.
    for (RichBlock& block : content.blocks) {
        if (block.kind == RichBlock::Kind::Table && block.table)
            return block.table.get();
    }
    return nullptr;
}

const RichTable* RichDocument::firstTable() const
{
    for (const RichBlock& block : content.blocks) {
        if (block.kind == RichBlock::Kind::Table && block.table)
            return block.table.get();
    }
    return nullptr;
}

RichTable* RichDocument::appendTable(int rows, int columns)
{
    RichBlock block;
    block.kind = RichBlock::Kind::Table;
    block.table = std::make_shared<RichTable>(rows, columns);
    // The table belongs to the block's shared pointer, so the returned pointer stays valid only as
    // long as that block keeps it.
    RichTable* table = block.table.get();
    content.blocks.append(std::move(block));
    return table;
}

namespace {

// Maps style numbers of one style sheet into another, adding the styles the target lacks. Each
// source style is looked up once; an out-of-range number maps to style 0.
class StyleMapper {
public:
    StyleMapper(const RichStyleSheet& from, RichStyleSheet& to)
        : m_from(from), m_to(to), m_text(from.textStyles.size(), -1), m_para(from.paraStyles.size(), -1)
    {
    }

    // As a worked case, mapping from [X, Y] into [Y]: text(1) finds Y at 0 and caches it, then
    // text(0) appends X and returns 1.
    int text(int index)
    {
        if (index < 0 || index >= m_text.size())
            return 0;
        int& mapped = m_text[index];
        if (mapped < 0)
            mapped = m_to.textStyleIndex(m_from.textStyles[index]);
        return mapped;
    }

    int para(int index)
    {
        if (index < 0 || index >= m_para.size())
            return 0;
        int& mapped = m_para[index];
        if (mapped < 0)
            mapped = m_to.paraStyleIndex(m_from.paraStyles[index]);
        return mapped;
    }

    RichContent map(const RichContent& source)
    {
        RichContent out;
        out.blocks.reserve(source.blocks.size());
        for (const RichBlock& block : source.blocks) {
            RichBlock copy;
            copy.kind = block.kind;
            copy.paraStyle = para(block.paraStyle);
            if (block.kind == RichBlock::Kind::Table) {
                // A table block with no table is dropped from the copy entirely.
                if (!block.table)
                    continue;
                // The table is rebuilt cell by cell rather than copied, so that the style numbers
                // in every nested cell are mapped as well.
                auto table = std::make_shared<RichTable>();
                const RichTable& src = *block.table;
                table->resize(src.rows, src.columns);
                table->bestWidth = src.bestWidth;
                table->borderWidth = src.borderWidth;
                table->cellBorderWidth = src.cellBorderWidth;
                table->cellPadding = src.cellPadding;
                for (int r = 0; r < src.rows; ++r) {
                    for (int col = 0; col < src.columns; ++col) {
                        const RichTableCell& cell = src.cell(r, col);
                        if (cell == RichTableCell{})
                            continue;  // a row never written stays unmade in the copy too
                        RichTableCell& c = table->cell(r, col);
                        c.width = cell.width;
                        c.colSpan = cell.colSpan;
                        c.rowSpan = cell.rowSpan;
                        c.vAlign = cell.vAlign;
                        c.background = cell.background;
                        c.content = map(cell.content);
                    }
                }
                copy.table = std::move(table);
            } else {
                // Shared (copy on write) until a style number has to change.
                copy.inlines = block.inlines;
                bool same = true;
                for (const RichInline& item : block.inlines) {
                    // Calling text() here also adds any missing styles to the target. The scan
                    // stops at the first number that changes, and the second loop maps every item.
                    if (text(item.textStyle) != item.textStyle) {
                        same = false;
                        break;
                    }
                }
                if (!same) {
                    for (RichInline& item : copy.inlines)
                        item.textStyle = text(item.textStyle);
                }
            }
            out.blocks.append(std::move(copy));
        }
        return out;
    }

private:
    const RichStyleSheet& m_from;
    RichStyleSheet& m_to;
    QList<int> m_text;
    QList<int> m_para;
};

template <typename F> void forEachBlock(RichContent& content, F&& f)
{
    for (RichBlock& block : content.blocks) {
        // Each block is visited before the cells of its table, and nesting is followed to any
        // depth.
        f(block);
        if (block.kind == RichBlock::Kind::Table && block.table) {
            block.table->forEachCell([&](RichTableCell& cell) { forEachBlock(cell.content, f); });
        }
    }
}

} // namespace

void RichDocument::appendContent(const RichContent& source, const RichStyleSheet& from)
{
    // Copy the sheet first: `from` may be our own style sheet, which the mapping extends.
    const RichStyleSheet sourceStyles = from;
    // The mapper adds to this document's sheet only the styles that the source actually reaches.
    StyleMapper mapper(sourceStyles, styles);
    RichContent mapped = mapper.map(source);
    // The mapped blocks go after the existing ones.
    content.blocks.append(std::move(mapped.blocks));
}

void RichDocument::copyInto(RichContent& target, const RichContent& source, const RichStyleSheet& from)
{
    const RichStyleSheet sourceStyles = from;
    StyleMapper mapper(sourceStyles, styles);
    RichContent mapped = mapper.map(source);
    // The target's previous content is replaced completely, and its styles are added to this
    // document's sheet.
    target = std::move(mapped);
}

void RichDocument::deleteUnusedStyles()
{
    QList<bool> textUsed(styles.textStyles.size(), false);
    QList<bool> paraUsed(styles.paraStyles.size(), false);
    // Marks every style index that any block reaches, including blocks inside table cells. Indices
    // outside the sheet are ignored.
    forEachBlock(content, [&](RichBlock& block) {
        if (block.paraStyle >= 0 && block.paraStyle < paraUsed.size())
            paraUsed[block.paraStyle] = true;
        for (const RichInline& item : std::as_const(block.inlines)) {
            if (item.textStyle >= 0 && item.textStyle < textUsed.size())
                textUsed[item.textStyle] = true;
        }
    });
    // Style 0 is always kept, because out-of-range numbers fall back to it.
    if (!textUsed.isEmpty())
        textUsed[0] = true;
    if (!paraUsed.isEmpty())
        paraUsed[0] = true;

    auto renumber = [](const QList<bool>& used, auto& list) {
        // Kept styles close up in their order. For text styles [A, B, C] where only C is used, A
        // (style 0) and C are kept and the map is [0, 0, 1]. Unused entries map to 0, which
        // nothing reads.
        QList<int> map(used.size(), 0);
        std::remove_reference_t<decltype(list)> kept;
        for (qsizetype i = 0; i < used.size(); ++i) {
            if (used[i]) {
                map[i] = int(kept.size());
                kept.append(list[i]);
            }
        }
        list = std::move(kept);
        return map;
    };
    const QList<int> textMap = renumber(textUsed, styles.textStyles);
    const QList<int> paraMap = renumber(paraUsed, styles.paraStyles);
    // A sheet left empty gets a default style, so that style 0 exists.
    if (styles.textStyles.isEmpty())
        styles.textStyles.append(RichTextStyle{});
    if (styles.paraStyles.isEmpty())
        styles.paraStyles.append(RichParaStyle{});

    forEachBlock(content, [&](RichBlock& block) {
        // Any out-of-range number becomes 0.
        block.paraStyle = (block.paraStyle >= 0 && block.paraStyle < paraMap.size()) ? paraMap[block.paraStyle] : 0;
        // As in StyleMapper, the inline list is written only when a number changes, so lists that
        // are shared stay shared.
        bool needs = false;
        for (const RichInline& item : std::as_const(block.inlines)) {
            const int mapped =
                (item.textStyle >= 0 && item.textStyle < textMap.size()) ? textMap[item.textStyle] : 0;
            if (mapped != item.textStyle) {
                needs = true;
                break;
            }
        }
        if (!needs)
            return;
        for (RichInline& item : block.inlines)
            item.textStyle = (item.textStyle >= 0 && item.textStyle < textMap.size()) ? textMap[item.textStyle] : 0;
    });
}

QByteArray RichDocument::contentToNative(const RichContent& content, const RichStyleSheet& styles)
{
    // Only the styles the content uses travel with it.
    RichDocument snippet;
    // The snippet's sheet gets only the styles that the mapping reaches from the content.
    snippet.appendContent(content, styles);
    return snippet.toNative();
}

std::optional<RichDocument> RichDocument::contentFromNative(const QByteArray& bytes, QString* error)
{
    // The same as fromNative(); the result is a whole document together with its styles.
    return fromNative(bytes, error);
}

} // namespace qm::kit
