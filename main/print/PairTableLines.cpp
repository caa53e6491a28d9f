#include "main/print/PairTableLines.h"

#include <QDataStream>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QRawFont>
#include <QStyle>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// A format whose look its font and one colour give whole: no background, no raised or lowered
// text.
bool isPlainFont(const QTextCharFormat& format)
{
    const QBrush foreground = format.foreground();
    return format.background().style() == Qt::NoBrush && format.verticalAlignment() == QTextCharFormat::AlignNormal &&
           (foreground.style() == Qt::NoBrush || foreground.style() == Qt::SolidPattern);
}

// The pen a format draws its text with: QTextLine::draw sets a hairline of the format's brush, or
// keeps the painter's pen when the format has none.
QColor penOf(const QTextCharFormat& format)
{
    const QBrush foreground = format.foreground();
    return foreground.style() == Qt::NoBrush ? QColor() : foreground.color();
}

} // namespace

const kit::RichParaStyle& PairTableParaStyle(const kit::RichStyleSheet& styles, int n)
{
    static const kit::RichParaStyle none;
    if (styles.paraStyles.isEmpty())
        return none;
    return styles.paraStyles[n >= 0 && n < styles.paraStyles.size() ? n : 0];
}

void PairTableStyles::use(const kit::RichStyleSheet& styles)
{
    m_formats.clear();
    m_fonts.clear();
    for (const kit::RichTextStyle& style : styles.textStyles) {
        m_formats.push_back(kit::RichDocument::textStyleFormat(style));
        m_fonts.push_back(m_formats.back().font().resolve(m_defaultFont));
    }
    if (m_formats.empty()) {
        m_formats.push_back(kit::RichDocument::textStyleFormat(kit::RichTextStyle{}));
        m_fonts.push_back(m_formats.back().font().resolve(m_defaultFont));
    }
}

PairTableParagraph LayOutPairTableParagraph(const kit::RichBlock& block, const kit::RichStyleSheet& styles,
                                            const PairTableStyles& textStyles, double width, bool first)
{
    PairTableParagraph out;
    QString text;
    QList<QTextLayout::FormatRange> ranges;
    int onlyStyle = -1;  // the style of every range while there is one
    for (const kit::RichInline& item : block.inlines) {
        const qsizetype start = text.size();
        switch (item.kind) {
        case kit::RichInline::Kind::Text: text += kit::TextWithinParagraph(item.text); break;
        case kit::RichInline::Kind::LineBreak: text += QChar(QChar::LineSeparator); break;
        case kit::RichInline::Kind::Tab: text += QLatin1Char('\t'); break;
        case kit::RichInline::Kind::Picture: break;  // such cells are laid out as documents
        }
        const qsizetype length = text.size() - start;
        if (length == 0)
            continue;
        const int style = textStyles.styleOf(item.textStyle);
        onlyStyle = ranges.isEmpty() || onlyStyle == style ? style : -2;
        if (!ranges.isEmpty() && ranges.last().start + ranges.last().length == start &&
            ranges.last().format == textStyles.format(style)) {
            ranges.last().length += int(length);
        } else {
            ranges.append(QTextLayout::FormatRange{int(start), int(length), textStyles.format(style)});
            out.rangeStyles.push_back(style);
        }
    }
    // An empty paragraph is as high as its block's font: the document's own for a cell's first
    // paragraph (its block keeps the cell's format), else the paragraph's style.
    QFont font = textStyles.defaultFont();
    if (text.isEmpty() && !first && !block.inlines.isEmpty())
        font = textStyles.font(textStyles.styleOf(block.inlines[0].textStyle));
    // A paragraph in one style is laid out in that style's font alone, without formats: the same
    // lines and glyphs (the format's font is resolved against the same default font), but Qt then
    // looks up no format for each piece it lays out and draws. Its colour is the painter's pen.
    if (onlyStyle >= 0 && isPlainFont(textStyles.format(onlyStyle))) {
        font = textStyles.font(onlyStyle);
        out.onlyStyle = onlyStyle;
        out.pen = penOf(textStyles.format(onlyStyle));
        ranges.clear();
        out.rangeStyles.clear();
    }
    out.layout = std::make_unique<QTextLayout>(text, font);
    QTextLayout& layout = *out.layout;
    layout.setCacheEnabled(true);
    if (!ranges.isEmpty())
        layout.setFormats(ranges);

    const kit::RichParaStyle& para = PairTableParaStyle(styles, block.paraStyle);
    const Qt::LayoutDirection direction = para.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    option.setAlignment(QStyle::visualAlignment(direction, para.qtAlignment()));
    if (para.firstIndent < 0)
        option.setTabs({QTextOption::Tab(-para.firstIndent, QTextOption::LeftTab)});
    layout.setTextOption(option);

    layout.beginLayout();
    bool firstLine = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        double left = para.leftIndent;
        double right = width - para.rightIndent;
        if (firstLine) {
            if (direction == Qt::LeftToRight)
                left += para.firstIndent;
            else
                right -= para.firstIndent;
        }
        line.setLineWidth(right - left);
        line.setPosition(QPointF(left, 0));
        out.lines.push_back({std::ceil(line.ascent() + line.descent() + line.leading()), line.height()});
        firstLine = false;
    }
    layout.endLayout();
    // The paragraph ends below its last line's whole height (leading that rounds the advance
    // down does not let the next paragraph overlap it).
    if (!out.lines.empty())
        out.lines.back().advance = std::max(out.lines.back().advance, out.lines.back().breakHeight);
    return out;
}

bool PairTableCellNeedsDocument(const kit::RichContent& content)
{
    for (const kit::RichBlock& block : content.blocks) {
        if (block.kind == kit::RichBlock::Kind::Table)
            return true;
        for (const kit::RichInline& item : block.inlines)
            if (item.kind == kit::RichInline::Kind::Picture)
                return true;
    }
    return false;
}

QByteArray PairTableFontBytes(const QFont& font)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << font;
    return bytes;
}

QFont PairTableFontFromBytes(const QByteArray& bytes)
{
    QFont font;
    QDataStream stream(bytes);
    stream >> font;
    return font;
}

// Per text style of the current part, the font it names in the part (-1: none yet); and the
// fonts this thread made from bytes, to see that a piece's glyphs come from the font the painting
// thread will make from the same bytes.
struct PairTableLinePreparer::Fonts {
    std::vector<int> ofStyle;
    QHash<QByteArray, QRawFont> made;
};

PairTableLinePreparer::PairTableLinePreparer(const PairTableLineSpec& spec)
    : m_spec(spec), m_styles(PairTableFontFromBytes(spec.defaultFont)), m_fonts(std::make_unique<Fonts>())
{
}

PairTableLinePreparer::~PairTableLinePreparer() = default;

PreparedPairTablePart PairTableLinePreparer::prepare(const kit::RichDocument& part, const std::atomic<bool>& stop)
{
    PreparedPairTablePart out;
    const kit::RichTable* table = part.firstTable();
    if (!table)
        return out;
    m_styles.use(part.styles);
    m_fonts->ofStyle.assign(size_t(std::max<qsizetype>(1, part.styles.textStyles.size())), -1);
    out.columns = int(std::min(size_t(table->columns), m_spec.widths.size()));
    for (int r = 1; r < table->rows && !stop.load(std::memory_order_relaxed); ++r) {
        for (int c = 0; c < out.columns; ++c) {
            const kit::RichContent& content = table->cell(r, c).content;
            const double width = m_spec.widths[size_t(c)];
            if (PairTableCellNeedsDocument(content)) {
                // none
            } else if (content.blocks.isEmpty()) {
                out.paragraphs.push_back(prepareParagraph(kit::RichBlock{}, part.styles, width, true, out));
            } else {
                bool first = true;
                for (const kit::RichBlock& block : content.blocks) {
                    out.paragraphs.push_back(prepareParagraph(block, part.styles, width, first, out));
                    first = false;
                }
            }
            out.cellEnds.push_back(int(out.paragraphs.size()));
        }
    }
    return out;
}

PreparedPairTableParagraph PairTableLinePreparer::prepareParagraph(const kit::RichBlock& block,
                                                                   const kit::RichStyleSheet& styles, double width,
                                                                   bool first, PreparedPairTablePart& out)
{
    PreparedPairTableParagraph prepared;
    const PairTableParagraph paragraph = LayOutPairTableParagraph(block, styles, m_styles, width, first);
    for (const int style : paragraph.rangeStyles)
        if (!isPlainFont(m_styles.format(style)))
            return prepared;
    const size_t lines = out.lines.size();
    const size_t pieces = out.pieces.size();
    const size_t glyphs = out.glyphs.size();
    for (size_t i = 0; i < paragraph.lines.size(); ++i) {
        if (!addLine(paragraph.layout->lineAt(int(i)), paragraph, out)) {
            // Left to the painting thread: what this paragraph added goes.
            out.lines.resize(lines);
            out.pieces.resize(pieces);
            out.glyphs.resize(glyphs);
            out.positions.resize(glyphs);
            return prepared;
        }
        out.lines.back().box = paragraph.lines[i];
    }
    prepared.done = true;
    prepared.firstLine = int(lines);
    prepared.lineCount = int(paragraph.lines.size());
    return prepared;
}

// The line's glyphs as the line draws them: piece by piece, in the font of each piece's style.
bool PairTableLinePreparer::addLine(const QTextLine& line, const PairTableParagraph& paragraph,
                                    PreparedPairTablePart& out)
{
    const size_t lineStart = out.pieces.size();
    const auto add = [&](const QList<QGlyphRun>& runs, int style, const QColor& pen) {
        for (const QGlyphRun& run : runs) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            if (glyphs.isEmpty())
                continue;
            // Underlines and strike-outs are drawn from the line's own measures, and a piece in
            // another font than its style's (a fallback for a missing character) has no bytes
            // the painting thread can make the same font from.
            const int font = style < 0 || run.overline() || run.underline() || run.strikeOut() ||
                                     positions.size() != glyphs.size()
                                 ? -1
                                 : fontId(style, run.rawFont(), out);
            if (font < 0)
                return false;
            out.pieces.push_back({font, pen, int(out.glyphs.size()), int(glyphs.size())});
            out.glyphs.insert(out.glyphs.end(), glyphs.begin(), glyphs.end());
            out.positions.insert(out.positions.end(), positions.begin(), positions.end());
        }
        return true;
    };
    const QList<QTextLayout::FormatRange> ranges = paragraph.layout->formats();
    if (ranges.isEmpty()) {
        if (!add(line.glyphRuns(), paragraph.onlyStyle, paragraph.pen))
            return false;
    } else {
        const int lineEnd = line.textStart() + line.textLength();
        for (qsizetype k = 0; k < ranges.size(); ++k) {
            const QTextLayout::FormatRange& range = ranges[k];
            if (range.start >= lineEnd || range.start + range.length <= line.textStart())
                continue;
            const int from = std::max(range.start, line.textStart());
            const int to = std::min(range.start + range.length, lineEnd);
            if (!add(line.glyphRuns(from, to - from), paragraph.rangeStyles[size_t(k)], penOf(range.format)))
                return false;
        }
        // QTextLine::draw draws a line's pieces from left to right.
        const auto leftOf = [&out](const PairTableGlyphs& piece) {
            const auto begin = out.positions.begin() + piece.first;
            return std::min_element(begin, begin + piece.count, [](const QPointF& a, const QPointF& b) {
                       return a.x() < b.x();
                   })->x();
        };
        std::stable_sort(out.pieces.begin() + qsizetype(lineStart), out.pieces.end(),
                         [&leftOf](const PairTableGlyphs& a, const PairTableGlyphs& b) {
                             return leftOf(a) < leftOf(b);
                         });
    }
    out.lines.push_back({{}, int(out.pieces.size())});
    return true;
}

int PairTableLinePreparer::fontId(int style, const QRawFont& used, PreparedPairTablePart& out)
{
    if (size_t(style) >= m_fonts->ofStyle.size())
        return -1;
    int& id = m_fonts->ofStyle[size_t(style)];
    if (id < 0) {
        const QByteArray bytes = PairTableFontBytes(m_styles.font(style));
        auto it = m_fonts->made.find(bytes);
        if (it == m_fonts->made.end())
            it = m_fonts->made.insert(bytes, QRawFont::fromFont(PairTableFontFromBytes(bytes)));
        const auto known = std::find(out.fonts.begin(), out.fonts.end(), bytes);
        id = int(known - out.fonts.begin());
        if (known == out.fonts.end())
            out.fonts.push_back(bytes);
    }
    const QByteArray& bytes = out.fonts[size_t(id)];
    return m_fonts->made.value(bytes) == used ? id : -1;
}

} // namespace qm
