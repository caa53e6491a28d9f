#include "kit/base/RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace qm::kit {

namespace {

constexpr int kTwipsPerPixel = 15;       // 1440 twips per inch, 96 pixels per inch
constexpr int kAutoTableWidth = 9360;    // 6.5 inches: a page's text width, for automatic cells

int twips(double points)
{
    return qRound(points * 20);
}

QByteArray number(qint64 n)
{
    return QByteArray::number(n);
}

/// Text as RTF: the three special characters escaped, everything outside ASCII as \uN with "?"
/// for readers that do not know \u (the header says \uc1).
QByteArray escapeText(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == u'\n' || u == u'\r' || u == 0x2028) {
            out += "\\line ";
        } else if (u < 0x20) {
            continue;  // other control characters have no place in text
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            out += "\\u";
            out += number(u > 0x7FFF ? int(u) - 65536 : int(u));
            out += '?';
        }
    }
    return out;
}

/// Backslashes and quotes are escaped inside a quoted field argument.
QString fieldArgument(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    return out;
}

// What a reader makes an empty cell of: nothing, or one paragraph with no text.
bool isEmptyCell(const RichContent& content)
{
    if (content.blocks.isEmpty())
        return true;
    if (content.blocks.size() > 1 || content.blocks.first().kind != RichBlock::Kind::Paragraph)
        return false;
    const QList<RichInline>& inlines = content.blocks.first().inlines;
    return inlines.isEmpty() ||
           (inlines.size() == 1 && inlines.first().kind == RichInline::Kind::Text && inlines.first().text.isEmpty());
}

class Writer {
public:
    explicit Writer(const RichDocument& doc) : m_doc(doc) {}
    QByteArray run();

private:
    const RichTextStyle& textStyle(int index) const;
    const RichParaStyle& paraStyle(int index) const;
    int fontIndex(const QString& family);
    int colorIndex(const QColor& color);
    void collectColors(const RichContent& content);
    void writeContent(const RichContent& content);
    void writeParagraph(const RichBlock& block, bool inTable, const char* end);
    void writeInlines(const QList<RichInline>& inlines);
    void writeRun(const QList<RichInline>& inlines, qsizetype from, qsizetype to);
    void writePicture(const RichPicture& picture);
    QByteArray characterFormat(const RichTextStyle& style);
    void writeTable(const RichTable& table);
    void writeCellContent(const RichContent& content);

    const RichDocument& m_doc;
    QStringList m_fonts;
    QList<QColor> m_colors;  // colour table entries after the automatic one at index 0
    QByteArray m_out;
    // The paragraph mark of the empty cell written last, and where m_out ended after it: an empty
    // cell right after one of the same mark is written as "\\cell" alone.
    QByteArray m_emptyCellMark;
    qsizetype m_emptyCellEnd = -1;
};

const RichTextStyle& Writer::textStyle(int index) const
{
    const auto& styles = m_doc.styles.textStyles;
    static const RichTextStyle fallback;
    if (index >= 0 && index < styles.size())
        return styles[index];
    return styles.isEmpty() ? fallback : styles.first();
}

const RichParaStyle& Writer::paraStyle(int index) const
{
    const auto& styles = m_doc.styles.paraStyles;
    static const RichParaStyle fallback;
    if (index >= 0 && index < styles.size())
        return styles[index];
    return styles.isEmpty() ? fallback : styles.first();
}

int Writer::fontIndex(const QString& family)
{
    const qsizetype i = m_fonts.indexOf(family);
    if (i >= 0)
        return static_cast<int>(i);
    m_fonts.append(family);
    return static_cast<int>(m_fonts.size() - 1);
}

int Writer::colorIndex(const QColor& color)
{
    const QRgb rgb = color.rgb();
    for (qsizetype i = 0; i < m_colors.size(); ++i)
        if (m_colors[i].rgb() == rgb)
            return static_cast<int>(i + 1);
    m_colors.append(QColor(rgb));
    return static_cast<int>(m_colors.size());
}

void Writer::collectColors(const RichContent& content)
{
    for (const RichBlock& block : content.blocks) {
        if (block.kind != RichBlock::Kind::Table || !block.table)
            continue;
        std::as_const(*block.table).forEachCell([&](const RichTableCell& cell) {
            if (cell.background.isValid())
                colorIndex(cell.background);
            collectColors(cell.content);
        });
    }
}

QByteArray Writer::run()
{
    for (const RichTextStyle& style : m_doc.styles.textStyles) {
        fontIndex(style.fontFamily);
        if (style.color.isValid())
            colorIndex(style.color);
        if (style.background.isValid())
            colorIndex(style.background);
    }
    if (m_fonts.isEmpty())
        fontIndex(RichTextStyle{}.fontFamily);
    collectColors(m_doc.content);

    m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i)
        m_out += "{\\f" + number(i) + "\\fnil\\fcharset0 " + escapeText(m_fonts[i]) + ";}";
    m_out += "}\r\n{\\colortbl ;";
    for (const QColor& c : m_colors)
        m_out += "\\red" + number(c.red()) + "\\green" + number(c.green()) + "\\blue" + number(c.blue()) + ';';
    m_out += "}\r\n";
    writeContent(m_doc.content);
    m_out += "}\r\n";
    return m_out;
}

void Writer::writeContent(const RichContent& content)
{
    for (const RichBlock& block : content.blocks) {
        if (block.kind == RichBlock::Kind::Table) {
            if (block.table)
                writeTable(*block.table);
        } else {
            writeParagraph(block, false, "\\par");
        }
    }
}

void Writer::writeParagraph(const RichBlock& block, bool inTable, const char* end)
{
    const RichParaStyle& p = paraStyle(block.paraStyle);
    const qsizetype markStart = m_out.size();
    m_out += "\\pard\\plain";
    if (inTable)
        m_out += "\\intbl";
    switch (p.alignment) {
    case RichParaStyle::Align::Left:
        m_out += "\\ql";
        break;
    case RichParaStyle::Align::Center:
        m_out += "\\qc";
        break;
    case RichParaStyle::Align::Right:
        m_out += "\\qr";
        break;
    case RichParaStyle::Align::Justify:
        m_out += "\\qj";
        break;
    }
    if (p.leftIndent != 0)
        m_out += "\\li" + number(twips(p.leftIndent));
    if (p.rightIndent != 0)
        m_out += "\\ri" + number(twips(p.rightIndent));
    if (p.firstIndent != 0)
        m_out += "\\fi" + number(twips(p.firstIndent));
    if (p.spaceBefore != 0)
        m_out += "\\sb" + number(twips(p.spaceBefore));
    if (p.spaceAfter != 0)
        m_out += "\\sa" + number(twips(p.spaceAfter));
    m_out += p.rightToLeft ? "\\rtlpar" : "\\ltrpar";
    const bool empty = block.inlines.isEmpty()
        || (block.inlines.size() == 1 && block.inlines.first().kind == RichInline::Kind::Text
            && block.inlines.first().text.isEmpty() && block.inlines.first().link.isEmpty());
    if (empty && inTable && qstrcmp(end, "\\cell") == 0) {
        // Empty cells of one format in a row (a wide table's blank columns) share one mark: the
        // cells after the first end with "\\cell" alone, which keeps the paragraph as it was.
        m_out += characterFormat(textStyle(block.inlines.isEmpty() ? 0 : block.inlines.first().textStyle));
        const QByteArray mark = m_out.mid(markStart);
        if (m_emptyCellEnd == markStart && mark == m_emptyCellMark) {
            m_out.truncate(markStart);
            m_out += "\\cell";
        } else {
            m_out += " \\cell";
            m_emptyCellMark = mark;
        }
        m_emptyCellEnd = m_out.size();
        return;
    }
    if (empty) {
        // The format of an empty paragraph is that of its mark: no group around it.
        m_out += characterFormat(textStyle(block.inlines.isEmpty() ? 0 : block.inlines.first().textStyle));
        m_out += ' ';
    } else {
        m_out += ' ';
        writeInlines(block.inlines);
    }
    m_out += end;
    m_out += "\r\n";
}

void Writer::writeInlines(const QList<RichInline>& inlines)
{
    qsizetype i = 0;
    while (i < inlines.size()) {
        const QString& link = inlines[i].link;
        qsizetype j = i + 1;
        while (j < inlines.size() && inlines[j].link == link)
            ++j;
        if (!link.isEmpty()) {
            m_out += "{\\field{\\*\\fldinst{HYPERLINK \"" + escapeText(fieldArgument(link)) + "\"}}{\\fldrslt{";
            writeRun(inlines, i, j);
            m_out += "}}}";
        } else {
            writeRun(inlines, i, j);
        }
        i = j;
    }
}

void Writer::writeRun(const QList<RichInline>& inlines, qsizetype from, qsizetype to)
{
    qsizetype i = from;
    while (i < to) {
        if (inlines[i].kind == RichInline::Kind::Picture) {
            if (inlines[i].picture)
                writePicture(*inlines[i].picture);
            ++i;
            continue;
        }
        // One group per stretch of text, tabs and breaks in the same style.
        const int index = inlines[i].textStyle;
        m_out += '{' + characterFormat(textStyle(index)) + ' ';
        while (i < to && inlines[i].kind != RichInline::Kind::Picture && inlines[i].textStyle == index) {
            const RichInline& item = inlines[i];
            if (item.kind == RichInline::Kind::Text)
                m_out += escapeText(item.text);
            else if (item.kind == RichInline::Kind::Tab)
                m_out += "\\tab ";
            else if (item.kind == RichInline::Kind::LineBreak)
                m_out += "\\line ";
            ++i;
        }
        m_out += '}';
    }
}

QByteArray Writer::characterFormat(const RichTextStyle& s)
{
    QByteArray out = "\\f" + number(fontIndex(s.fontFamily)) + "\\fs" + number(qRound(s.pointSize * 2));
    if (s.bold)
        out += "\\b";
    if (s.italic)
        out += "\\i";
    if (s.underline)
        out += "\\ul";
    if (s.strikeOut)
        out += "\\strike";
    if (s.color.isValid())
        out += "\\cf" + number(colorIndex(s.color));
    if (s.background.isValid())
        out += "\\highlight" + number(colorIndex(s.background));
    if (s.vAlign == RichTextStyle::VAlign::Superscript)
        out += "\\super";
    else if (s.vAlign == RichTextStyle::VAlign::Subscript)
        out += "\\sub";
    return out;
}

void Writer::writePicture(const RichPicture& picture)
{
    QByteArray data = picture.data;
    QByteArray kind = picture.format.toLower() == "jpeg" || picture.format.toLower() == "jpg" ? "jpeg" : "png";
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    if (picture.format.toLower() != "png" && kind != "jpeg") {
        // Other formats become PNG: RTF readers know PNG and JPEG only.
        QImage image;
        if (!image.loadFromData(picture.data))
            return;
        size = image.size();
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "PNG");
        data = png;
        kind = "png";
    }
    m_out += "{\\pict\\" + kind + "blip";
    if (size.isValid())
        m_out += "\\picw" + number(size.width()) + "\\pich" + number(size.height());
    if (!picture.displaySize.isEmpty())
        m_out += "\\picwgoal" + number(qint64(picture.displaySize.width()) * kTwipsPerPixel) + "\\pichgoal"
            + number(qint64(picture.displaySize.height()) * kTwipsPerPixel);
    m_out += "\r\n";
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        m_out += hex.mid(i, 128);
        m_out += "\r\n";
    }
    m_out += '}';
}

void Writer::writeTable(const RichTable& table)
{
    const int rows = table.rows;
    const int columns = table.columns;
    if (rows <= 0 || columns <= 0)
        return;
    // Which cells a merged cell covers: written as \clmrg (from the left) and \clvmrg (from above).
    QList<char> coveredH(qsizetype(rows) * columns, 0);
    QList<char> coveredV(qsizetype(rows) * columns, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const RichTableCell& cell = table.cell(r, c);
            for (int i = 0; i < cell.rowSpan && r + i < rows; ++i)
                for (int j = 0; j < cell.colSpan && c + j < columns; ++j) {
                    if (i > 0)
                        coveredV[(r + i) * columns + c + j] = 1;
                    if (j > 0)
                        coveredH[(r + i) * columns + c + j] = 1;
                }
        }
    const int autoWidth =
        (table.bestWidth > 0 ? table.bestWidth * kTwipsPerPixel : kAutoTableWidth) / std::max(1, columns);
    // Every row gets the same cell boundaries (a column is as wide as its widest cell), so readers
    // see one grid; each cell's own preferred width goes in \clwWidth.
    QList<qint64> rights(columns, 0);
    qint64 right = 0;
    for (int c = 0; c < columns; ++c) {
        qint64 width = 0;
        for (int r = 0; r < rows; ++r)
            width = std::max<qint64>(width, qint64(std::max(0, table.cell(r, c).width)) * kTwipsPerPixel);
        right += width > 0 ? width : autoWidth;
        rights[c] = right;
    }
    // A row whose definition is that of the row before is written without one: a reader keeps
    // the last definition for the rows that follow, and a wide table would otherwise spend more on
    // its definitions than on its text.
    QByteArray previousDefinition;
    for (int r = 0; r < rows; ++r) {
        QByteArray definition = "\\trowd\\trgaph" + number(qint64(table.cellPadding) * kTwipsPerPixel) + "\\trleft0";
        if (table.borderWidth > 0) {
            const QByteArray w = "\\brdrs\\brdrw" + number(qint64(table.borderWidth) * kTwipsPerPixel);
            definition += "\\trbrdrt" + w + "\\trbrdrl" + w + "\\trbrdrb" + w + "\\trbrdrr" + w;
        }
        if (table.bestWidth > 0)
            definition += "\\trftsWidth3\\trwWidth" + number(qint64(table.bestWidth) * kTwipsPerPixel);
        definition += "\r\n";
        for (int c = 0; c < columns; ++c) {
            const RichTableCell& cell = table.cell(r, c);
            const qsizetype at = qsizetype(r) * columns + c;
            if (coveredV[at])
                definition += "\\clvmrg";
            else if (cell.rowSpan > 1)
                definition += "\\clvmgf";
            if (coveredH[at])
                definition += "\\clmrg";
            else if (cell.colSpan > 1)
                definition += "\\clmgf";
            if (cell.vAlign == RichTableCell::VAlign::Center)
                definition += "\\clvertalc";
            else if (cell.vAlign == RichTableCell::VAlign::Bottom)
                definition += "\\clvertalb";
            if (table.cellBorderWidth > 0) {
                const QByteArray w = "\\brdrs\\brdrw" + number(qint64(table.cellBorderWidth) * kTwipsPerPixel);
                definition += "\\clbrdrt" + w + "\\clbrdrl" + w + "\\clbrdrb" + w + "\\clbrdrr" + w;
            }
            if (cell.background.isValid())
                definition += "\\clcbpat" + number(colorIndex(cell.background));
            if (cell.width > 0)
                definition += "\\clftsWidth3\\clwWidth" + number(qint64(cell.width) * kTwipsPerPixel);
            else
                definition += "\\clftsWidth1";
            definition += "\\cellx" + number(rights[c]) + "\r\n";
        }
        if (r == 0 || definition != previousDefinition)
            m_out += definition;
        previousDefinition = std::move(definition);
        // Empty cells at a row's end are left to the definition: a reader pads a row out to the
        // cells it defines, with what the definition says of them, as it does for a file that
        // wrote them so, and counts them alike.
        int written = columns;
        while (written > 0 && isEmptyCell(table.cell(r, written - 1).content))
            --written;
        for (int c = 0; c < written; ++c)
            writeCellContent(table.cell(r, c).content);
        m_out += "\\row\r\n";
    }
}

void Writer::writeCellContent(const RichContent& content)
{
    // Nested tables are flattened: one paragraph per row, cells separated by tabs.
    QList<RichBlock> blocks;
    for (const RichBlock& block : content.blocks) {
        if (block.kind == RichBlock::Kind::Paragraph) {
            blocks.append(block);
            continue;
        }
        if (!block.table)
            continue;
        const RichTable& t = *block.table;
        for (int r = 0; r < t.rows; ++r) {
            RichBlock row;
            for (int c = 0; c < t.columns; ++c) {
                if (c > 0)
                    row.inlines.append(RichInline{RichInline::Kind::Tab, {}, 0, {}, {}});
                RichInline text;
                text.text = t.cell(r, c).content.plainText();
                row.inlines.append(text);
            }
            blocks.append(row);
        }
    }
    if (blocks.isEmpty()) {
        writeParagraph(RichBlock{}, true, "\\cell");
        return;
    }
    for (qsizetype i = 0; i < blocks.size(); ++i)
        writeParagraph(blocks[i], true, i + 1 == blocks.size() ? "\\cell" : "\\par");
}

} // namespace

QByteArray WriteRtf(const RichDocument& document)
{
    return Writer(document).run();
}

} // namespace qm::kit
