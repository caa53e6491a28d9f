#pragma once

// The pair table's pages, laid out line by line. A QTextDocument table of thousands of rows spends
// most of its time laying out and drawing the table itself; here each paragraph of a cell is one
// QTextLayout, rows are stacked onto pages as the document layout stacks them (a line that does
// not fit goes on to the next page, the heading row starts every page), except that a row starts
// on a page only where all of its cells start (the document layout starts it where any one cell
// can, and a pair's answer then began a page before its number and question), and a page is
// painted as soon as no later row can reach it. Only the rows of the pages not yet painted are
// held.

#include "kit/base/RichDocument.h"
#include "main/print/PairTableLines.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QSizeF>
#include <deque>
#include <memory>
#include <vector>

class QPrinter;

namespace qm {

class PairTablePages {
public:
    /// Paints onto target the pages firstPage to lastPage (1-based, inclusive) of the table, laid
    /// out on target's printable page as kit::Printing::paginate lays a document out.
    /// largestNumber is the highest row number the table will show: the number column is as wide
    /// as the document layout makes it for that number.
    PairTablePages(QPrinter& target, int firstPage, int lastPage, int largestNumber);
    ~PairTablePages();
    PairTablePages(const PairTablePages&) = delete;
    PairTablePages& operator=(const PairTablePages&) = delete;

    /// What a worker needs to lay out rows as these pages do (PairTableLinePreparer), from the
    /// first part of the table.
    PairTableLineSpec lineSpec(const kit::RichDocument& firstPart);
    /// Lays out rows 1 and up of part, a table as BuildPairTable makes it (its row 0, the heading,
    /// is taken from the first part), and paints the pages no later row can reach. prepared, when
    /// given, holds the part's rows as a worker laid them out; what it leaves undone is laid out
    /// here. False when the printer failed.
    bool addPart(const kit::RichDocument& part, std::shared_ptr<PreparedPairTablePart> prepared = nullptr);
    /// Paints the pages still open (the table has no more rows). False when the printer failed.
    bool finish();
    /// Ends the job. False when no page was painted or the printer failed.
    bool end();

    /// Pages of the table laid out so far whose contents are final.
    int finishedPages() const { return m_nextPage; }
    /// True once the last page of the range is painted: no more rows are needed.
    bool rangeDone() const { return m_nextPage >= m_lastPage; }

private:
    struct Row;
    struct Geometry;

    void calibrate(const kit::RichDocument& part);
    void addParagraph(Row& row, int cell, const kit::RichBlock& block, const kit::RichStyleSheet& styles, bool first,
                      const PreparedPairTableParagraph* prepared);
    void addDocument(Row& row, int cell, const kit::RichContent& content, const kit::RichStyleSheet& styles);
    std::unique_ptr<Row> layOutRow(const kit::RichDocument& part, const kit::RichTable& table, int r,
                                   const std::shared_ptr<const PreparedPairTablePart>& prepared);
    void useFonts(PreparedPairTablePart& prepared);
    void addGlyphs(const PreparedPairTablePart& part, int line, const QPointF& at, const QPen& textPen);
    void drawWaitingGlyphs(const QPen& textPen);
    void place(Row& row, double top);
    bool paintPagesBefore(int page, bool tableEnds);
    bool paintPage(int page, bool tableEnds);

    QPrinter& m_target;
    QPainter m_painter;
    QSizeF m_page;  // the printable page in layout units
    int m_firstPage;
    int m_lastPage;
    int m_largestNumber;
    std::unique_ptr<Geometry> m_geometry;
    std::unique_ptr<Row> m_heading;
    std::deque<std::unique_ptr<Row>> m_rows;  // rows that reach a page not yet painted
    double m_nextTop = -1;  // where the next row's content would start
    int m_nextPage = 0;     // the first page (0-based) not yet painted or skipped
    int m_painted = 0;      // pages painted onto the target
    std::unique_ptr<PairTableStyles> m_styles;  // the current part's text styles
    std::vector<QRawFont> m_rawFonts;           // the fonts of the workers' glyphs, made here
    QHash<QByteArray, int> m_rawFontIndex;      // by the bytes the workers name them with
    // The worker glyphs of the page being painted that wait to be drawn, all in one font and colour.
    struct {
        int font = -1;
        QColor pen;
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions;  // on the page
        QGlyphRun run;                   // made once, for every draw
    } m_waiting;
};

} // namespace qm
