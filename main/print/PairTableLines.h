#pragma once

// The lines of a pair table's cells, laid out the same way in whichever thread lays them out, and
// handed between threads as plain data.
//
// Qt lays out text in any thread (each thread has its own font cache), but its font objects belong
// to the thread that used them: a QFont or QTextCharFormat shares a cached font engine that a use
// in another thread rewrites, and a QTextLayout draws with the engines (and FreeType faces) of the
// thread that laid it out. So a thread that lays out builds its own fonts and formats from the
// style sheet, and what it hands on holds no Qt font object: per line its box and its glyphs
// (indexes and positions), each piece with its colour and its font as bytes, from which the
// painting thread makes a QRawFont of its own (the worker checks that its glyphs come from the
// font those bytes make). What that cannot show exactly (a glyph from a fallback font, underlines,
// backgrounds, raised text, cells laid out as documents) is laid out again by the painting thread.

#include "kit/base/RichDocument.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QTextCharFormat>
#include <QTextLayout>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace qm {

/// The text styles of a style sheet as the formats and fonts a paragraph is laid out in; made in
/// the thread that lays out with them, and never used by another.
class PairTableStyles {
public:
    explicit PairTableStyles(const QFont& defaultFont) : m_defaultFont(defaultFont) {}
    void use(const kit::RichStyleSheet& styles);
    const QFont& defaultFont() const { return m_defaultFont; }
    /// s when it names a style, else style 0.
    int styleOf(int s) const { return s >= 0 && size_t(s) < m_formats.size() ? s : 0; }
    const QTextCharFormat& format(int s) const { return m_formats[size_t(s)]; }
    /// The style's font resolved against the default font: the font its text is laid out in.
    const QFont& font(int s) const { return m_fonts[size_t(s)]; }

private:
    QFont m_defaultFont;
    std::vector<QTextCharFormat> m_formats;
    std::vector<QFont> m_fonts;
};

/// How far a line moves the next one down, and how much of it must fit above a page's foot.
struct PairTableLineBox {
    double advance = 0;
    double breakHeight = 0;
};

/// One paragraph laid out in a column of the given width: lines at their indents, each at y 0.
struct PairTableParagraph {
    std::unique_ptr<QTextLayout> layout;
    std::vector<PairTableLineBox> lines;
    /// The style of all its text, when it is laid out in that style's font without formats; -1
    /// when it has formats (or no text).
    int onlyStyle = -1;
    /// Its text's colour when it has no formats; invalid: the painter's pen.
    QColor pen;
    /// The style of each format range of the layout, in order.
    std::vector<int> rangeStyles;
};

/// Lays out one paragraph of a cell as the document lays out a block: leading included, each line
/// as high as its rounded-up height, indents and direction from the paragraph style. first: the
/// cell's first paragraph (an empty one is as high as the default font).
PairTableParagraph LayOutPairTableParagraph(const kit::RichBlock& block, const kit::RichStyleSheet& styles,
                                            const PairTableStyles& textStyles, double width, bool first);

/// The paragraph style numbered n, style 0 for a number the sheet does not have (and the default
/// style for a sheet without any).
const kit::RichParaStyle& PairTableParaStyle(const kit::RichStyleSheet& styles, int n);

/// A cell the line layout does not cover (pictures, tables inside): it is laid out as a document.
bool PairTableCellNeedsDocument(const kit::RichContent& content);

/// A piece of a line in one font and one colour: count glyphs from first in the part's arrays.
struct PairTableGlyphs {
    int font = 0;    // index into the part's fonts
    QColor pen;      // invalid: the painter's pen
    int first = 0;
    int count = 0;
};

/// A line a worker laid out: its box, and its pieces up to pieceEnd in the part's pieces (from
/// where the line before ended), in the order the line draws them.
struct PreparedPairTableLine {
    PairTableLineBox box;
    int pieceEnd = 0;
};

/// A paragraph a worker laid out: lineCount lines from firstLine. Not done: the painting thread
/// lays it out itself.
struct PreparedPairTableParagraph {
    bool done = false;
    int firstLine = 0;
    int lineCount = 0;
};

/// The rows 1 and up of a part as a worker laid them out, all in a few arrays: freeing a part is
/// a few frees, whatever its rows hold.
struct PreparedPairTablePart {
    int columns = 0;
    /// Per row and column (row by row), one past the cell's last paragraph in paragraphs. A
    /// cell's paragraphs are its blocks in order (an empty cell is one empty paragraph); a cell
    /// with none is laid out by the painting thread.
    std::vector<int> cellEnds;
    std::vector<PreparedPairTableParagraph> paragraphs;
    std::vector<PreparedPairTableLine> lines;
    std::vector<PairTableGlyphs> pieces;
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;  // in each paragraph, as QTextLine::glyphRuns gives them
    /// The fonts the pieces name, each as QFont's stream form.
    std::vector<QByteArray> fonts;

    int rows() const { return columns > 0 ? int(cellEnds.size()) / columns : 0; }
    /// The paragraphs of row r (0 for the part's row 1) and column c, as [first, end).
    std::pair<int, int> cell(int r, int c) const
    {
        const size_t i = size_t(r) * size_t(columns) + size_t(c);
        return {i > 0 ? cellEnds[i - 1] : 0, cellEnds[i]};
    }
};

/// What a worker lays out with: the columns' text widths and the default font (stream form).
struct PairTableLineSpec {
    std::vector<double> widths;
    QByteArray defaultFont;
};

QByteArray PairTableFontBytes(const QFont& font);
QFont PairTableFontFromBytes(const QByteArray& bytes);

/// The worker's side: lays out the rows of parts into plain data, with fonts of its own thread.
/// Made, used and destroyed in one thread.
class PairTableLinePreparer {
public:
    explicit PairTableLinePreparer(const PairTableLineSpec& spec);
    ~PairTableLinePreparer();
    PairTableLinePreparer(const PairTableLinePreparer&) = delete;
    PairTableLinePreparer& operator=(const PairTableLinePreparer&) = delete;

    /// The rows 1 and up of part (a table as BuildPairTable makes it). Stops early, with the rows
    /// so far, once stop is set.
    PreparedPairTablePart prepare(const kit::RichDocument& part, const std::atomic<bool>& stop);

private:
    struct Fonts;
    PreparedPairTableParagraph prepareParagraph(const kit::RichBlock& block, const kit::RichStyleSheet& styles,
                                                double width, bool first, PreparedPairTablePart& out);
    bool addLine(const QTextLine& line, const PairTableParagraph& paragraph, PreparedPairTablePart& out);
    int fontId(int style, const QRawFont& used, PreparedPairTablePart& out);

    PairTableLineSpec m_spec;
    PairTableStyles m_styles;
    std::unique_ptr<Fonts> m_fonts;
};

} // namespace qm
