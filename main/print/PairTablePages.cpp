#include "main/print/PairTablePages.h"

#include "kit/print/Printing.h"
#include "main/print/CardPrinting.h"
#include "main/print/PrintTables.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QLineF>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// One line of a cell as the page sees it: a line of a paragraph, or a slice of a cell that is
// laid out as a small document (pictures, tables inside the cell).
struct Strip {
    double gapBefore = 0;    // paragraph spacing above it; a line moved to the next page drops it
    double advance = 0;      // how far it moves the next line down
    double breakHeight = 0;  // what must fit above the page's bottom
    const QTextLayout* layout = nullptr;
    int line = 0;
    QColor pen;  // a layout without formats: its text's colour; invalid: the painter's pen
    const PreparedPairTablePart* prepared = nullptr;  // a line a worker laid out: line is its index
    QTextDocument* document = nullptr;
    double documentTop = 0;  // where the slice starts in document
    double width = 0;
};

} // namespace

struct PairTablePages::Row {
    struct Cell {
        std::vector<Strip> strips;
        std::vector<std::pair<int, double>> placed;  // page and the y on it, one per strip
    };
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<std::unique_ptr<QTextDocument>> documents;
    std::shared_ptr<const PreparedPairTablePart> prepared;  // what the workers' lines are in
    std::vector<Cell> cells;
    int startPage = 0;
    int endPage = 0;
    double bottom = 0;  // where its content ends on endPage
    // Not all of its cells could begin on the page where it would have started, and it went
    // whole to the next: the row above then reaches down to that page's foot.
    bool dropped = false;
};

struct PairTablePages::Geometry {
    std::vector<double> x;      // each column's content left
    std::vector<double> width;  // and width
    double top = 0;             // the heading's content top on every page
    double rowsTop = 0;         // the content top of the first row on a page, below the heading
    double rowGap = 0;          // from one row's content bottom to the next row's content top
    QFont defaultFont;          // what an empty first paragraph of a cell is measured in
};

namespace {

double pageOfY(double y, double pageHeight)
{
    return std::floor(y / pageHeight);
}

} // namespace

PairTablePages::PairTablePages(QPrinter& target, int firstPage, int lastPage, int largestNumber)
    : m_target(target), m_firstPage(std::max(1, firstPage)), m_lastPage(lastPage), m_largestNumber(largestNumber)
{
}

PairTablePages::~PairTablePages() = default;

// The columns and the spacing come from the document layout itself, from a table of the heading
// and one row of the widest number: the printed table keeps the look of the document table.
void PairTablePages::calibrate(const kit::RichDocument& part)
{
    const kit::RichTable* table = part.firstTable();
    kit::RichDocument probe;
    probe.styles = part.styles;
    kit::RichTable* t = probe.appendTable(3, table->columns);
    t->borderWidth = table->borderWidth;
    t->cellBorderWidth = table->cellBorderWidth;
    t->bestWidth = table->bestWidth;
    for (int c = 0; c < table->columns; ++c)
        t->cell(0, c).content = table->cell(0, c).content;
    t->cell(1, 0).content = kit::RichContent::fromPlainText(QString::number(m_largestNumber));
    // Row 2 stays empty: its blocks have no indents, so they show each column's whole width.
    QTextDocument document;
    PairTableTextDocument(probe, document);
    kit::Printing::paginate(document, m_target);
    // The document layout counts in 64ths of a pixel: so do its pages.
    m_page = QSizeF(document.pageSize().width(), std::round(document.pageSize().height() * 64) / 64);

    QTextTable* laidOut = nullptr;
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if ((laidOut = qobject_cast<QTextTable*>(frame)))
            break;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    auto g = std::make_unique<Geometry>();
    g->defaultFont = document.defaultFont();
    double headingBottom = 0;
    for (int c = 0; c < laidOut->columns(); ++c) {
        const QTextBlock empty = laidOut->cellAt(2, c).firstCursorPosition().block();
        const QRectF rect = layout->blockBoundingRect(empty);
        g->x.push_back(rect.left());
        g->width.push_back(empty.layout()->lineCount() > 0 ? empty.layout()->lineAt(0).width() : rect.width());
        const QTextTableCell heading = laidOut->cellAt(0, c);
        g->top = layout->blockBoundingRect(heading.firstCursorPosition().block()).top();
        headingBottom = std::max(headingBottom,
                                 layout->blockBoundingRect(heading.lastCursorPosition().block()).bottom());
    }
    g->rowsTop = layout->blockBoundingRect(laidOut->cellAt(1, 0).firstCursorPosition().block()).top();
    g->rowGap = g->rowsTop - headingBottom;
    m_geometry = std::move(g);
    m_nextTop = m_geometry->rowsTop;
}

// One paragraph: as a worker laid it out (prepared, a paragraph of row.prepared), or laid out
// here.
void PairTablePages::addParagraph(Row& row, int cell, const kit::RichBlock& block, const kit::RichStyleSheet& styles,
                                  bool first, const PreparedPairTableParagraph* prepared)
{
    Row::Cell& target = row.cells[size_t(cell)];
    if (prepared && prepared->done) {
        for (int i = prepared->firstLine; i < prepared->firstLine + prepared->lineCount; ++i) {
            Strip strip;
            strip.advance = row.prepared->lines[size_t(i)].box.advance;
            strip.breakHeight = row.prepared->lines[size_t(i)].box.breakHeight;
            strip.prepared = row.prepared.get();
            strip.line = i;
            target.strips.push_back(strip);
        }
        return;
    }
    PairTableParagraph paragraph =
        LayOutPairTableParagraph(block, styles, *m_styles, m_geometry->width[size_t(cell)], first);
    for (size_t i = 0; i < paragraph.lines.size(); ++i) {
        Strip strip;
        strip.advance = paragraph.lines[i].advance;
        strip.breakHeight = paragraph.lines[i].breakHeight;
        strip.layout = paragraph.layout.get();
        strip.line = int(i);
        strip.pen = paragraph.pen;
        target.strips.push_back(strip);
    }
    row.layouts.push_back(std::move(paragraph.layout));
}

// A cell with pictures or tables: a document of the column's width, cut into its lines (a table
// inside is one piece) so that it can go on over a page break as the other cells do.
void PairTablePages::addDocument(Row& row, int cell, const kit::RichContent& content,
                                 const kit::RichStyleSheet& styles)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(m_geometry->defaultFont);
    // Printed: its pictures decoded at their own size, then kept at no more than the printed
    // size at PrintedPictureDpi: a photo at the printer's own resolution made a table of eleven
    // pages a file of about 100 MB.
    kit::RichDocument::contentToTextDocument(content, styles, *document, kit::RichDocument::PictureDetail::Full);
    if (m_page.width() > 0)
        LimitPrintedPictures(*document, m_target.width() / m_page.width(), m_target.logicalDpiX());
    document->setDocumentMargin(0);
    const double width = m_geometry->width[size_t(cell)];
    document->setTextWidth(width);
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    std::vector<double> tops;
    for (QTextFrame::iterator it = document->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            // A table's top border is drawn across its top edge: it goes with the table.
            tops.push_back(layout->frameBoundingRect(frame).top() - frame->frameFormat().border());
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const double top = layout->blockBoundingRect(block).top();
        const QTextLayout* lines = block.layout();
        if (!lines || lines->lineCount() == 0)
            tops.push_back(top);
        else
            for (int i = 0; i < lines->lineCount(); ++i)
                tops.push_back(top + lines->lineAt(i).y());
    }
    const double end = layout->documentSize().height();
    tops.push_back(end);
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    Row::Cell& target = row.cells[size_t(cell)];
    for (size_t i = 0; i + 1 < tops.size(); ++i) {
        Strip strip;
        strip.advance = tops[i + 1] - tops[i];
        strip.breakHeight = strip.advance;
        strip.document = document.get();
        strip.documentTop = tops[i];
        strip.width = width;
        target.strips.push_back(strip);
    }
    row.documents.push_back(std::move(document));
}

std::unique_ptr<PairTablePages::Row> PairTablePages::layOutRow(
    const kit::RichDocument& part, const kit::RichTable& table, int r,
    const std::shared_ptr<const PreparedPairTablePart>& prepared)
{
    auto row = std::make_unique<Row>();
    row->cells.resize(size_t(table.columns));
    // The worker's rows are the part's rows 1 and up.
    const bool fromWorker = prepared && r >= 1 && r <= prepared->rows() && prepared->columns == table.columns;
    if (fromWorker)
        row->prepared = prepared;
    for (int c = 0; c < table.columns; ++c) {
        const kit::RichContent& content = table.cell(r, c).content;
        if (PairTableCellNeedsDocument(content)) {
            addDocument(*row, c, content, part.styles);
            continue;
        }
        // The worker's paragraphs of this cell, one per block (an empty cell has one).
        const auto [begin, end] = fromWorker ? prepared->cell(r - 1, c) : std::pair<int, int>(0, 0);
        const bool whole = end - begin == std::max<qsizetype>(1, content.blocks.size());
        const auto preparedAt = [&, begin = begin](qsizetype i) {
            return whole ? &prepared->paragraphs[size_t(begin + i)] : nullptr;
        };
        // A cell with nothing in it still holds one empty line.
        if (content.blocks.isEmpty()) {
            addParagraph(*row, c, kit::RichBlock{}, part.styles, true, preparedAt(0));
            continue;
        }
        bool first = true;
        const kit::RichBlock* previous = nullptr;
        for (qsizetype b = 0; b < content.blocks.size(); ++b) {
            const kit::RichBlock& block = content.blocks[b];
            const size_t before = row->cells[size_t(c)].strips.size();
            addParagraph(*row, c, block, part.styles, first, preparedAt(b));
            if (previous && before < row->cells[size_t(c)].strips.size()) {
                // Space between paragraphs: the larger of the one above's space after and this
                // one's space before.
                row->cells[size_t(c)].strips[before].gapBefore =
                    std::max(PairTableParaStyle(part.styles, block.paraStyle).spaceBefore,
                             PairTableParaStyle(part.styles, previous->paraStyle).spaceAfter);
            }
            previous = &block;
            first = false;
        }
    }
    return row;
}

// Stacks a row onto the pages from top (its content top, in table coordinates): a line that would
// pass the page's bottom goes to the next page below the heading. A row starts on a page only
// where every one of its cells can start there, so that a pair's number, question and answer
// begin side by side; one whose first line does not fit starts the next page (a row longer than
// a page then goes on over the page break). A line taller than a page's room starts a page and
// is cut at its foot.
void PairTablePages::place(Row& row, double top)
{
    const Geometry& g = *m_geometry;
    const double pageHeight = m_page.height();
    const double bottomMargin = g.top;  // the content stays as far from the page's bottom as from its top
    // A row that would start below the table's foot on a page, or above the heading of the next,
    // starts below that heading.
    double page = pageOfY(top, pageHeight);
    if (top - PairTablePadding > (page + 1) * pageHeight - (g.top - PairTablePadding))
        ++page;
    if (top < page * pageHeight + g.rowsTop)
        top = page * pageHeight + g.rowsTop;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool anyMoved = false;
        double bottom = top;
        int endPage = int(pageOfY(top, pageHeight));
        for (Row::Cell& cell : row.cells) {
            cell.placed.clear();
            double y = top;
            double p = pageOfY(top, pageHeight);
            for (size_t i = 0; i < cell.strips.size(); ++i) {
                const Strip& strip = cell.strips[i];
                if (i > 0)
                    y += strip.gapBefore;
                // A line already at the top of a page stays there even when it does not fit: no
                // page has more room.
                if (y + strip.breakHeight > (p + 1) * pageHeight - bottomMargin && y > p * pageHeight + g.rowsTop) {
                    ++p;
                    y = p * pageHeight + g.rowsTop;
                    anyMoved = anyMoved || i == 0;
                }
                cell.placed.emplace_back(int(p), y - p * pageHeight);
                y += strip.advance;
                endPage = std::max(endPage, int(p));
            }
            bottom = std::max(bottom, y);
        }
        // A cell's first line went on to the next page: the whole row starts there. (A row at a
        // page's top moves no first line, so this happens once at most.)
        if (anyMoved && attempt == 0) {
            top = (pageOfY(top, pageHeight) + 1) * pageHeight + g.rowsTop;
            row.dropped = true;
            continue;
        }
        row.startPage = int(pageOfY(top, pageHeight));
        row.endPage = std::max(endPage, int(pageOfY(bottom, pageHeight)));
        row.bottom = bottom - row.endPage * pageHeight;
        m_nextTop = bottom + g.rowGap;
        return;
    }
}

PairTableLineSpec PairTablePages::lineSpec(const kit::RichDocument& firstPart)
{
    if (!m_geometry && firstPart.firstTable())
        calibrate(firstPart);
    PairTableLineSpec spec;
    if (m_geometry) {
        spec.widths = m_geometry->width;
        spec.defaultFont = PairTableFontBytes(m_geometry->defaultFont);
    }
    return spec;
}

// The fonts the worker named by their bytes become fonts of this thread, each made once.
void PairTablePages::useFonts(PreparedPairTablePart& prepared)
{
    std::vector<int> index;
    for (const QByteArray& bytes : prepared.fonts) {
        auto it = m_rawFontIndex.find(bytes);
        if (it == m_rawFontIndex.end()) {
            it = m_rawFontIndex.insert(bytes, int(m_rawFonts.size()));
            m_rawFonts.push_back(QRawFont::fromFont(PairTableFontFromBytes(bytes)));
        }
        index.push_back(*it);
    }
    bool allMade = true;
    for (PairTableGlyphs& piece : prepared.pieces) {
        piece.font = size_t(piece.font) < index.size() ? index[size_t(piece.font)] : -1;
        allMade = allMade && piece.font >= 0 && m_rawFonts[size_t(piece.font)].isValid();
    }
    prepared.fonts.clear();
    // A font this thread cannot make (never seen): the whole part is laid out here after all.
    if (!allMade)
        for (PreparedPairTableParagraph& paragraph : prepared.paragraphs)
            paragraph.done = false;
}

bool PairTablePages::addPart(const kit::RichDocument& part, std::shared_ptr<PreparedPairTablePart> prepared)
{
    const kit::RichTable* table = part.firstTable();
    if (!table || table->rows < 1)
        return true;
    if (!m_geometry)
        calibrate(part);
    if (!m_styles)
        m_styles = std::make_unique<PairTableStyles>(m_geometry->defaultFont);
    m_styles->use(part.styles);
    if (prepared)
        useFonts(*prepared);
    if (!m_heading) {
        m_heading = layOutRow(part, *table, 0, nullptr);
        for (Row::Cell& cell : m_heading->cells) {
            double y = m_geometry->top;
            for (const Strip& strip : cell.strips) {
                cell.placed.emplace_back(0, y);
                y += strip.advance;
            }
        }
    }
    for (int r = 1; r < table->rows && !rangeDone(); ++r) {
        std::unique_ptr<Row> row = layOutRow(part, *table, r, prepared);
        place(*row, m_nextTop);
        const int endPage = row->endPage;
        m_rows.push_back(std::move(row));
        if (!paintPagesBefore(endPage, false))
            return false;
    }
    return true;
}

bool PairTablePages::finish()
{
    if (m_rows.empty())
        return true;
    return paintPagesBefore(m_rows.back()->endPage + 1, true);
}

bool PairTablePages::end()
{
    return m_painted > 0 && m_painter.isActive() && m_painter.end();
}

// Paints (or passes over, outside the range) every page before page; the rows that end before
// it are let go.
bool PairTablePages::paintPagesBefore(int page, bool tableEnds)
{
    for (; m_nextPage < page && !rangeDone(); ++m_nextPage) {
        if (m_nextPage + 1 < m_firstPage)
            continue;
        if (!paintPage(m_nextPage, tableEnds))
            return false;
    }
    while (!m_rows.empty() && m_rows.front()->endPage < m_nextPage)
        m_rows.pop_front();
    return true;
}

// A worker's line placed at `at`: its pieces join the glyphs waiting to be drawn, which are drawn
// first when the font or the colour changes. Qt's PDF writer puts every piece of text it is given
// into a text object of its own, with the graphics state around it: a page of worker lines in one
// font and colour becomes one text object, with every glyph where the line put it.
void PairTablePages::addGlyphs(const PreparedPairTablePart& part, int line, const QPointF& at, const QPen& textPen)
{
    const int begin = line > 0 ? part.lines[size_t(line - 1)].pieceEnd : 0;
    for (int i = begin; i < part.lines[size_t(line)].pieceEnd; ++i) {
        const PairTableGlyphs& piece = part.pieces[size_t(i)];
        if (piece.font != m_waiting.font || piece.pen != m_waiting.pen)
            drawWaitingGlyphs(textPen);
        m_waiting.font = piece.font;
        m_waiting.pen = piece.pen;
        const auto glyphs = part.glyphs.begin() + piece.first;
        m_waiting.glyphs.insert(m_waiting.glyphs.end(), glyphs, glyphs + piece.count);
        // The sum QPainter::drawGlyphRun(at, run) makes of each position.
        for (int k = piece.first; k < piece.first + piece.count; ++k)
            m_waiting.positions.push_back(at + part.positions[size_t(k)]);
    }
}

// Draws the waiting glyphs as QTextLine::draw draws a piece: in its colour's hairline pen (the
// painter's own when it has none), the painter's pen again afterwards.
void PairTablePages::drawWaitingGlyphs(const QPen& textPen)
{
    if (m_waiting.glyphs.empty())
        return;
    m_painter.setPen(m_waiting.pen.isValid() ? QPen(QBrush(m_waiting.pen), 0) : textPen);
    m_waiting.run.setRawFont(m_rawFonts[size_t(m_waiting.font)]);
    m_waiting.run.setRawData(m_waiting.glyphs.data(), m_waiting.positions.data(), int(m_waiting.glyphs.size()));
    m_painter.drawGlyphRun(QPointF(0, 0), m_waiting.run);
    m_painter.setPen(textPen);
    m_waiting.glyphs.clear();
    m_waiting.positions.clear();
}

bool PairTablePages::paintPage(int page, bool tableEnds)
{
    if (!m_painter.isActive()) {
        if (!m_painter.begin(&m_target))
            return false;
        // The layout's units to the printer's.
        m_painter.scale(m_target.width() / m_page.width(), m_target.height() / m_page.height());
    } else if (!m_target.newPage()) {
        return false;
    }
    ++m_painted;
    const Geometry& g = *m_geometry;
    constexpr double border = PairTableBorder;
    constexpr double padding = PairTablePadding;
    const size_t columns = g.x.size();
    // Border lines are centred on these.
    const double left = g.x[0] - padding - border;
    const double right = g.x[columns - 1] + g.width[columns - 1] + padding;
    const double top = g.top - padding - border;
    const bool lastPage = tableEnds && !m_rows.empty() && m_rows.back()->endPage == page;
    // Where the table stops on this page: below its last row, at the page's foot when a row goes
    // on over the page's end or the row after the last one was moved whole to the next page, and
    // else where the last row ends (without a line below it).
    double bottom = m_page.height() - (g.top - padding);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = *m_rows[i];
        if (row.endPage != page)
            continue;
        const Row* next = i + 1 < m_rows.size() ? m_rows[i + 1].get() : nullptr;
        if (next ? next->startPage > page && !next->dropped : lastPage)
            bottom = row.bottom + padding;
    }

    m_painter.fillRect(QRectF(left, top, right - left, bottom - top), Qt::white);

    // Black text on white paper, whatever the desktop's colours. The pen is the one a black text
    // format sets for each piece of text it draws (a hairline of its brush): setting it again then
    // changes nothing, and the PDF file does not repeat the stroke state before every piece.
    const QPen textPen(QBrush(Qt::black), 0);
    m_painter.setPen(textPen);
    const auto drawRow = [&](const Row& row, int onPage) {
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const Row::Cell& cell = row.cells[c];
            for (size_t i = 0; i < cell.strips.size(); ++i) {
                if (cell.placed[i].first != onPage)
                    continue;
                const Strip& strip = cell.strips[i];
                const QPointF at(g.x[c], cell.placed[i].second);
                if (strip.prepared) {
                    addGlyphs(*strip.prepared, strip.line, at, textPen);
                    continue;
                }
                drawWaitingGlyphs(textPen);
                if (strip.layout) {
                    if (strip.pen.isValid()) {
                        m_painter.setPen(QPen(QBrush(strip.pen), 0));
                        strip.layout->lineAt(strip.line).draw(&m_painter, at);
                        m_painter.setPen(textPen);
                    } else {
                        strip.layout->lineAt(strip.line).draw(&m_painter, at);
                    }
                    continue;
                }
                m_painter.save();
                m_painter.translate(at.x(), at.y() - strip.documentTop);
                const QRectF slice(0, strip.documentTop, strip.width, strip.advance);
                m_painter.setClipRect(slice, Qt::IntersectClip);
                QAbstractTextDocumentLayout::PaintContext context;
                // Only what lies in the slice, not a neighbour that merely touches it: what is
                // drawn outside the clip is still in the file.
                context.clip = slice.adjusted(0, 1, 0, -1);
                context.palette.setColor(QPalette::Text, Qt::black);
                strip.document->documentLayout()->draw(&m_painter, context);
                m_painter.restore();
            }
        }
    };
    drawRow(*m_heading, 0);
    for (const auto& row : m_rows)
        if (row->startPage <= page && row->endPage >= page)
            drawRow(*row, page);
    drawWaitingGlyphs(textPen);

    // Collapsed borders one layout pixel wide: round the heading, between the rows that meet on
    // this page, and below the table's last row. Drawn as lines of that width, not as filled
    // strips: where a page is shown smaller than its layout (the preview) a strip thinner than a
    // screen pixel falls between the pixels and is lost, while a line keeps at least one pixel.
    // The square caps reach half the width past each end, so the lines meet at the corners.
    std::vector<QLineF> lines;
    const auto horizontal = [&](double y) { lines.emplace_back(left, y, right, y); };
    horizontal(top);
    horizontal(g.rowsTop - padding - border);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = *m_rows[i];
        if (row.endPage != page)
            continue;
        const bool last = i + 1 == m_rows.size();
        if ((last && lastPage) || (!last && m_rows[i + 1]->startPage == page))
            horizontal(row.bottom + padding);
    }
    for (size_t c = 0; c < columns; ++c)
        lines.emplace_back(g.x[c] - padding - border, top, g.x[c] - padding - border, bottom);
    lines.emplace_back(right, top, right, bottom);
    m_painter.setPen(QPen(QBrush(Qt::black), border, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    m_painter.drawLines(lines.data(), int(lines.size()));
    m_painter.setPen(textPen);
    return true;
}

} // namespace qm
