#include "kit/base/RtfReader.h"

#include "kit/base/ContentLimits.h"
#include "kit/base/Ending.h"
#include "kit/base/Paths.h"
#include "kit/base/TextCodec.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>

#include "kit/base/RtfCodePages.h"
#include "kit/base/RtfTokenizer.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

namespace qm::kit {

namespace {

// Deeper groups are read as if their braces were not there: real documents nest a few dozen
// levels, and an unbounded stack is what a hostile file would aim at.
constexpr int kMaxDepth = 256;
constexpr int kMaxUnicodeSkip = 16;
constexpr qsizetype kMaxPictureBytes = 64 * 1024 * 1024;
constexpr int kMaxPicturePixels = 20000;
constexpr int kMaxFieldInstruction = 4096;
constexpr int kMaxTableColumns = 64;
constexpr qsizetype kMaxTableCells = 100000;
constexpr qsizetype kMaxDocumentCells = 1000000;
constexpr int kMaxTwips = 31680 * 4;  // 88 inches: more than any page
constexpr int kTwipsPerPixel = 15;    // 1440 twips per inch, 96 pixels per inch

// Shape, ShapeName, ShapePicture: inside a drawing shape's instructions (\shpinst), whose text is
// not the document's; only the picture property ("pib") is read from it.
enum class Dest { Text, Skip, FontTable, ColorTable, FieldInstruction, Picture, Shape, ShapeName, ShapePicture };

struct CharFormat {
    int font = -1;        // -1: the document's default font
    int halfPoints = 24;  // RTF's default size is 12 points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool hidden = false;
    int foreground = -1;  // colour table index; -1: automatic
    int background = -1;
    RichTextStyle::VAlign vAlign = RichTextStyle::VAlign::Normal;
    bool operator==(const CharFormat&) const = default;
};

struct ParaFormat {
    RichParaStyle::Align alignment = RichParaStyle::Align::Left;
    int leftIndent = 0;  // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool rightToLeft = false;
    bool inTable = false;
};

struct GroupState {
    Dest dest = Dest::Text;
    CharFormat chr;
    ParaFormat para;
    int unicodeSkip = 1;
    int field = -1;         // index into the parser's fields
    QString link;           // target of the HYPERLINK field whose result this group is in
    bool starred = false;   // "\*" seen: an unknown destination word makes the group skipped
    bool firstWord = true;  // no control word yet in this group
    bool ownsPicture = false;
};

struct FontEntry {
    QString name;
    int charset = -1;
    bool nameDone = false;
};

struct CellDef {
    int right = 0;  // twips
    int widthType = 0;
    int width = 0;
    int background = -1;
    RichTableCell::VAlign vAlign = RichTableCell::VAlign::Top;
    bool mergeFirst = false;
    bool merged = false;
    bool vMergeFirst = false;
    bool vMerged = false;
};

struct TableRow {
    QList<RichContent> cells;
    QList<CellDef> defs;
};

struct PictureData {
    enum class Kind { None, Png, Jpeg, Other };
    Kind kind = Kind::None;
    QByteArray data;
    int pendingNibble = -1;
    bool tooBig = false;
    int picw = 0;
    int pich = 0;
    int goalw = 0;
    int goalh = 0;
    int scalex = 100;
    int scaley = 100;
};

/// The size a placeholder is shown at: the picture's own goal size when it has one.
QSize placeholderSize(const PictureData& pict)
{
    int w = 64;
    int h = 64;
    if (pict.goalw > 0 && pict.goalh > 0) {
        w = int(qint64(pict.goalw) * std::clamp(pict.scalex, 1, 10000) / 100 / kTwipsPerPixel);
        h = int(qint64(pict.goalh) * std::clamp(pict.scaley, 1, 10000) / 100 / kTwipsPerPixel);
    }
    return QSize(std::clamp(w, 16, 800), std::clamp(h, 16, 800));
}

/// A grey frame crossed from corner to corner, as PNG bytes: the mark of a picture we cannot draw.
QByteArray placeholderPicture(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    {
        QPainter painter(&image);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        const QRect frame(0, 0, size.width() - 1, size.height() - 1);
        painter.drawRect(frame);
        painter.drawLine(frame.topLeft(), frame.bottomRight());
        painter.drawLine(frame.bottomLeft(), frame.topRight());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

int clampTwips(int value)
{
    return std::clamp(value, -kMaxTwips, kMaxTwips);
}

QString styleKey(const RichTextStyle& s)
{
    return s.fontFamily + QChar(0x1f) + QString::number(s.pointSize) + QChar(0x1f)
        + QString::number(int(s.bold) | int(s.italic) << 1 | int(s.underline) << 2 | int(s.strikeOut) << 3
                          | int(s.isLink) << 4 | int(s.vAlign) << 5)
        + QChar(0x1f) + (s.color.isValid() ? QString::number(s.color.rgba()) : QStringLiteral("-")) + QChar(0x1f)
        + (s.background.isValid() ? QString::number(s.background.rgba()) : QStringLiteral("-"));
}

QString paraKey(const RichParaStyle& p)
{
    return QString::number(int(p.alignment)) + QChar(0x1f) + QString::number(p.leftIndent) + QChar(0x1f)
        + QString::number(p.rightIndent) + QChar(0x1f) + QString::number(p.firstIndent) + QChar(0x1f)
        + QString::number(p.spaceBefore) + QChar(0x1f) + QString::number(p.spaceAfter) + QChar(0x1f)
        + QString::number(int(p.rightToLeft));
}

/// The target of a HYPERLINK field instruction; empty for any other field.
QString hyperlinkTarget(const QString& instruction)
{
    const QString inst = instruction.trimmed();
    if (!inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QStringList args;
    const qsizetype n = inst.size();
    qsizetype i = 9;
    while (i < n) {
        while (i < n && inst[i].isSpace())
            ++i;
        if (i >= n)
            break;
        QString arg;
        if (inst[i] == u'"') {
            ++i;
            while (i < n && inst[i] != u'"') {
                if (inst[i] == u'\\' && i + 1 < n && (inst[i + 1] == u'\\' || inst[i + 1] == u'"'))
                    ++i;
                arg += inst[i];
                ++i;
            }
            ++i;  // closing quote
        } else {
            while (i < n && !inst[i].isSpace())
                arg += inst[i++];
        }
        args.append(arg);
    }
    QString target;
    QString anchor;
    for (int k = 0; k < args.size(); ++k) {
        const QString& a = args[k];
        if (a.size() == 2 && a[0] == u'\\') {
            const QChar sw = a[1].toLower();
            if (sw == u'l' && k + 1 < args.size())
                anchor = args[++k];
            else if ((sw == u'o' || sw == u't') && k + 1 < args.size())
                ++k;  // tooltip, target frame: not kept
            continue;
        }
        if (target.isEmpty())
            target = a;
    }
    if (!anchor.isEmpty())
        return target + u'#' + anchor;
    return target;
}

/// A word of a font table's entry that names no destination: the font's number, family, charset
/// and pitch.
bool isFontOwnWord(const QByteArray& w)
{
    if (w.isEmpty() || w.front() != 'f')
        return false;
    static constexpr std::string_view words[] = {"f",      "fbidi",  "fcharset", "fdecor", "fmodern", "fnil",
                                                 "fprq",   "froman", "fscript",  "fswiss", "ftech"};
    const std::string_view word(w.constData(), size_t(w.size()));
    for (const std::string_view known : words) {
        if (known == word)
            return true;
    }
    return false;
}

class RtfParser {
public:
    explicit RtfParser(const QByteArray& data)
        : m_tokens(data), m_bytes(data.size()), m_maxPieces(ContentLimits::current().documentPieces(data.size()))
    {
        m_styleIndex.insert(styleKey(m_doc.styles.textStyles.first()), 0);
        m_paraIndex.insert(paraKey(m_doc.styles.paraStyles.first()), 0);
    }

    RichDocument run();
    /// Why run() stopped before the end of the document; empty when it did not.
    const QString& stopped() const { return m_stopped; }

private:
    /// Counts one more paragraph, text item or table cell (a row is counted by its cells): a paragraph of a few bytes costs
    /// a thousand once laid out, and a document may make only so many for its size.
    void piece() { pieces(1); }
    void pieces(qint64 count)
    {
        if (count <= 0)
            return;
        m_pieces += count;
        if (m_pieces > m_maxPieces && m_stopped.isEmpty())
            m_stopped = QStringLiteral("it holds more than %1 paragraphs, text items and table cells, more than a "
                                       "document of %2 bytes can")
                            .arg(m_maxPieces)
                            .arg(m_bytes);
    }

    GroupState& state() { return m_stack.back(); }
    void controlWord(const RtfToken& token);
    void fontTableWord(const RtfToken& token);
    void controlSymbol(char symbol);
    void text(const QByteArray& bytes);
    void hexByte(unsigned char byte);
    void binary(const QByteArray& bytes);
    void groupStart();
    void groupEnd();

    void appendChar(QChar c) { appendString(QString(c)); }
    void appendString(const QString& s);
    void appendPlain(const QString& s);
    void appendSpecial(RichInline::Kind kind);
    int currentTextStyle();
    int paraStyleIndex(const ParaFormat& p);
    int codePage();
    void fontTableText(const QByteArray& bytes);
    void fontTableChar(QChar c) { fontTableString(QStringView(&c, 1)); }
    void fontTableString(QStringView s);
    void colorTableText(const QByteArray& bytes);
    void pictureHex(const QByteArray& bytes);
    void finishPicture();
    void startPicture(GroupState& s);

    void endParagraph();
    void endCell(bool withParagraph = true);
    void endRow(bool withParagraph);
    void closeTable();
    void alignRowsToGrid();
    void finishDocument();
    RichBlock takeParagraph();

    RtfTokenizer m_tokens;
    RichDocument m_doc;
    std::vector<GroupState> m_stack;
    int m_ignoredDepth = 0;
    int m_skipChars = 0;
    int m_documentCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    int m_fontTableCurrent = -1;
    // The entry of m_fontTableCurrent, kept so that a name's characters do not look it up each: only
    // a \f word inserts into m_fonts, and it sets this again.
    FontEntry* m_fontTableEntry = nullptr;
    QList<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
    struct Field {
        QString instruction;
        QString target;
        bool parsed = false;
    };
    QList<Field> m_fields;
    PictureData m_picture;
    QString m_shapePropertyName;       // the last \sn of a shape's instructions
    bool m_shapeHasPicture = false;    // the shape being read gave a picture: its result is a copy

    QHash<QString, int> m_styleIndex;
    QHash<QString, int> m_paraIndex;
    CharFormat m_cachedFormat;
    QString m_cachedLink;
    int m_cachedStyle = -1;

    QList<RichInline> m_paragraph;
    // Tables: the row being defined (\trowd ... \cellx), the cells read so far, the rows done.
    QList<CellDef> m_rowDefs;
    CellDef m_pendingCell;
    enum class BorderTarget { None, Table, Cell };
    BorderTarget m_borderTarget = BorderTarget::None;
    int m_tableBorder = 0;
    int m_cellBorder = 0;
    int m_cellPadding = -1;
    int m_tableWidth = 0;
    int m_tableWidthType = 0;
    RichContent m_cell;
    QList<RichContent> m_rowCells;
    QList<TableRow> m_rows;
    int m_tableColumns = 0;
    qsizetype m_cellsUsed = 0;
    qint64 m_cellsWritten = 0;  // cells the rows of the open table hold, already counted as pieces
    qint64 m_pieces = 0;
    qsizetype m_bytes;
    qint64 m_maxPieces;
    QString m_stopped;
};

RichDocument RtfParser::run()
{
    GroupState root;
    root.dest = Dest::Skip;  // nothing outside the document's group is text
    m_stack.push_back(root);
    bool started = false;
    for (qint64 tokens = 1;; ++tokens) {
        if (!m_stopped.isEmpty())
            return RichDocument();
        // A document of millions of tokens takes seconds: the program may be told to end meanwhile.
        if (tokens % 4096 == 0 && Ending::active()) {
            m_stopped = QStringLiteral("the program is ending");
            return RichDocument();
        }
        const RtfToken token = m_tokens.next();
        if (token.type == RtfToken::Type::End)
            break;
        if (token.type == RtfToken::Type::GroupStart) {
            m_skipChars = 0;
            groupStart();
            started = true;
            continue;
        }
        if (token.type == RtfToken::Type::GroupEnd) {
            m_skipChars = 0;
            groupEnd();
            if (started && m_stack.size() == 1)
                break;  // the document's own group is closed: what follows is not part of it
            continue;
        }
        if (m_skipChars > 0) {
            // The characters standing in for a \u character are not read, \'hh and control words
            // counting as one each.
            if (token.type == RtfToken::Type::Text) {
                const qsizetype skip = std::min<qsizetype>(m_skipChars, token.text.size());
                m_skipChars -= static_cast<int>(skip);
                if (skip < token.text.size())
                    text(token.text.mid(skip));
            } else {
                --m_skipChars;
            }
            continue;
        }
        switch (token.type) {
        case RtfToken::Type::ControlWord:
            controlWord(token);
            break;
        case RtfToken::Type::ControlSymbol:
            controlSymbol(token.symbol);
            break;
        case RtfToken::Type::Text:
            text(token.text);
            break;
        case RtfToken::Type::HexByte:
            hexByte(token.byte);
            break;
        case RtfToken::Type::Binary:
            binary(token.text);
            break;
        default:
            break;
        }
    }
    // Groups left open by a truncated file are closed here, so a picture being read is kept.
    m_ignoredDepth = 0;
    while (m_stack.size() > 1)
        groupEnd();
    return std::move(m_doc);
}

void RtfParser::groupStart()
{
    if (static_cast<int>(m_stack.size()) > kMaxDepth) {
        ++m_ignoredDepth;
        return;
    }
    GroupState next = state();
    if (m_stack.size() == 1)
        next.dest = Dest::Text;  // the document's own group
    next.starred = false;
    next.firstWord = true;
    next.ownsPicture = false;
    m_stack.push_back(std::move(next));
}

void RtfParser::groupEnd()
{
    if (m_ignoredDepth > 0) {
        --m_ignoredDepth;
        return;
    }
    if (m_stack.size() <= 1)
        return;  // an unbalanced closing brace
    const GroupState& closing = state();
    if (closing.ownsPicture)
        finishPicture();
    if (m_stack.size() == 2)
        finishDocument();  // the last paragraph takes the format in force at the document's end
    if (closing.dest == Dest::ColorTable && m_red >= 0) {
        m_colors.append(QColor(m_red, m_green < 0 ? 0 : m_green, m_blue < 0 ? 0 : m_blue));
        m_red = m_green = m_blue = -1;
    }
    m_stack.pop_back();
}

int RtfParser::codePage()
{
    int font = state().dest == Dest::FontTable ? m_fontTableCurrent : state().chr.font;
    if (font < 0)
        font = m_defaultFont;
    const auto it = m_fonts.constFind(font);
    if (it != m_fonts.constEnd() && it->charset >= 0)
        return rtfCharsetCodePage(it->charset, m_documentCodePage);
    return m_documentCodePage;
}

int RtfParser::currentTextStyle()
{
    const GroupState& s = state();
    if (m_cachedStyle >= 0 && s.chr == m_cachedFormat && s.link == m_cachedLink)
        return m_cachedStyle;
    RichTextStyle style;
    const int fontNumber = s.chr.font < 0 ? m_defaultFont : s.chr.font;
    auto font = m_fonts.constFind(fontNumber);
    if (font == m_fonts.constEnd())
        font = m_fonts.constFind(m_defaultFont);
    if (font != m_fonts.constEnd() && !font->name.trimmed().isEmpty())
        style.fontFamily = font->name.trimmed();
    style.pointSize = std::clamp(s.chr.halfPoints, 2, 3276) / 2.0;
    style.bold = s.chr.bold;
    style.italic = s.chr.italic;
    style.underline = s.chr.underline;
    style.strikeOut = s.chr.strikeOut;
    if (s.chr.foreground >= 0 && s.chr.foreground < m_colors.size() && m_colors[s.chr.foreground].isValid())
        style.color = m_colors[s.chr.foreground];
    if (s.chr.background >= 0 && s.chr.background < m_colors.size())
        style.background = m_colors[s.chr.background];
    style.vAlign = s.chr.vAlign;
    style.isLink = !s.link.isEmpty();
    const QString key = styleKey(style);
    auto it = m_styleIndex.constFind(key);
    int index;
    if (it != m_styleIndex.constEnd()) {
        index = *it;
    } else {
        index = static_cast<int>(m_doc.styles.textStyles.size());
        m_doc.styles.textStyles.append(style);
        m_styleIndex.insert(key, index);
    }
    m_cachedFormat = s.chr;
    m_cachedLink = s.link;
    m_cachedStyle = index;
    return index;
}

int RtfParser::paraStyleIndex(const ParaFormat& p)
{
    RichParaStyle style;
    style.alignment = p.alignment;
    style.leftIndent = p.leftIndent / 20.0;
    style.rightIndent = p.rightIndent / 20.0;
    style.firstIndent = p.firstIndent / 20.0;
    style.spaceBefore = std::max(0, p.spaceBefore) / 20.0;
    style.spaceAfter = std::max(0, p.spaceAfter) / 20.0;
    style.rightToLeft = p.rightToLeft;
    const QString key = paraKey(style);
    const auto it = m_paraIndex.constFind(key);
    if (it != m_paraIndex.constEnd())
        return *it;
    const int index = static_cast<int>(m_doc.styles.paraStyles.size());
    m_doc.styles.paraStyles.append(style);
    m_paraIndex.insert(key, index);
    return index;
}

void RtfParser::appendString(const QString& s)
{
    if (s.isEmpty() || state().chr.hidden)
        return;
    switch (state().dest) {
    case Dest::Text:
        break;
    case Dest::FontTable:
        fontTableString(s);
        return;
    case Dest::ShapeName:
        if (m_shapePropertyName.size() + s.size() <= 64)
            m_shapePropertyName += s;
        return;
    case Dest::FieldInstruction:
        if (state().field >= 0 && state().field < m_fields.size()
            && m_fields[state().field].instruction.size() + s.size() <= kMaxFieldInstruction) {
            m_fields[state().field].instruction += s;
            m_fields[state().field].parsed = false;
        }
        return;
    default:
        return;
    }
    // Tabs and line ends that arrive as characters (\u9, raw tab bytes) become items of their own,
    // and other control characters are dropped: text items hold printable text only.
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u >= 0x20 && u != 0x2028 && u != 0x2029)
            continue;
        appendPlain(s.mid(start, i - start));
        if (u == u'\t')
            appendSpecial(RichInline::Kind::Tab);
        else if (u == u'\n' || u == 0x2028 || u == 0x2029)
            appendSpecial(RichInline::Kind::LineBreak);
        start = i + 1;
    }
    appendPlain(start == 0 ? s : s.mid(start));
}

void RtfParser::appendPlain(const QString& s)
{
    if (s.isEmpty())
        return;
    const int style = currentTextStyle();
    const QString& link = state().link;
    if (!m_paragraph.isEmpty()) {
        RichInline& last = m_paragraph.last();
        if (last.kind == RichInline::Kind::Text && last.textStyle == style && last.link == link) {
            last.text += s;
            return;
        }
    }
    piece();
    RichInline item;
    item.kind = RichInline::Kind::Text;
    item.text = s;
    item.textStyle = style;
    item.link = link;
    m_paragraph.append(std::move(item));
}

void RtfParser::appendSpecial(RichInline::Kind kind)
{
    if (state().dest != Dest::Text || state().chr.hidden)
        return;
    piece();
    RichInline item;
    item.kind = kind;
    item.textStyle = currentTextStyle();
    item.link = state().link;
    m_paragraph.append(std::move(item));
}

void RtfParser::text(const QByteArray& bytes)
{
    switch (state().dest) {
    case Dest::Skip:
        return;
    case Dest::ColorTable:
        colorTableText(bytes);
        return;
    case Dest::Picture:
        pictureHex(bytes);
        return;
    default:
        break;
    }
    const int cp = codePage();
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (char c : bytes)
        *out++ = QChar(rtfCodePageChar(cp, static_cast<unsigned char>(c)));
    appendString(s);
}

void RtfParser::hexByte(unsigned char byte)
{
    const Dest dest = state().dest;
    if (dest == Dest::Skip || dest == Dest::ColorTable)
        return;
    if (dest == Dest::Picture) {
        // Hex escapes inside picture data are the bytes themselves.
        if (m_picture.data.size() < kMaxPictureBytes)
            m_picture.data.append(static_cast<char>(byte));
        return;
    }
    appendChar(QChar(rtfCodePageChar(codePage(), byte)));
}

void RtfParser::binary(const QByteArray& bytes)
{
    if (state().dest != Dest::Picture)
        return;
    if (m_picture.data.size() + bytes.size() > kMaxPictureBytes) {
        m_picture.tooBig = true;
        return;
    }
    m_picture.data.append(bytes);
}

void RtfParser::fontTableString(QStringView s)
{
    if (!m_fontTableEntry || s.isEmpty())
        return;
    FontEntry& font = *m_fontTableEntry;
    if (font.nameDone)
        return;
    m_cachedStyle = -1;  // a style made before this name was known is made again
    const qsizetype end = s.indexOf(u';');
    const QStringView name = end < 0 ? s : s.first(end);
    if (font.name.size() < 256)
        font.name += name.first(std::min<qsizetype>(name.size(), 256 - font.name.size()));
    if (end >= 0)
        font.nameDone = true;
}

void RtfParser::colorTableText(const QByteArray& bytes)
{
    m_cachedStyle = -1;
    for (char c : bytes) {
        if (c != ';')
            continue;
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.append(QColor());  // "auto": the text's own default colour
        else
            m_colors.append(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
        m_red = m_green = m_blue = -1;
    }
}

void RtfParser::pictureHex(const QByteArray& bytes)
{
    if (m_picture.tooBig)
        return;
    for (char c : bytes) {
        const int v = hexDigitValue(c);
        if (v < 0)
            continue;
        if (m_picture.pendingNibble < 0) {
            m_picture.pendingNibble = v;
            continue;
        }
        if (m_picture.data.size() >= kMaxPictureBytes) {
            m_picture.tooBig = true;
            return;
        }
        m_picture.data.append(static_cast<char>(m_picture.pendingNibble * 16 + v));
        m_picture.pendingNibble = -1;
    }
}

void RtfParser::finishPicture()
{
    PictureData pict = std::move(m_picture);
    m_picture = PictureData{};
    if (pict.tooBig || pict.data.isEmpty())
        return;
    QByteArray format;
    const bool drawable = (pict.kind == PictureData::Kind::Png && pict.data.startsWith("\x89PNG"))
        || (pict.kind == PictureData::Kind::Jpeg && pict.data.startsWith("\xFF\xD8"));
    if (drawable) {
        format = pict.kind == PictureData::Kind::Png ? "png" : "jpeg";
    } else if (pict.kind == PictureData::Kind::Other || pict.kind == PictureData::Kind::None) {
        // Metafiles and device-dependent bitmaps cannot be drawn here: a placeholder of the
        // picture's size shows that the document holds a picture at this place.
        pict.data = placeholderPicture(placeholderSize(pict));
        format = "png";
        pict.goalw = pict.goalh = 0;
        pict.scalex = pict.scaley = 100;
    } else {
        return;  // data that is not what it claims
    }
    auto picture = std::make_shared<RichPicture>();
    picture->data = std::move(pict.data);
    picture->format = format;
    const qint64 scalex = std::clamp(pict.scalex, 1, 10000);
    const qint64 scaley = std::clamp(pict.scaley, 1, 10000);
    qint64 w = 0;
    qint64 h = 0;
    if (pict.goalw > 0 && pict.goalh > 0) {
        w = qint64(pict.goalw) * scalex / 100 / kTwipsPerPixel;
        h = qint64(pict.goalh) * scaley / 100 / kTwipsPerPixel;
    } else if ((scalex != 100 || scaley != 100) && pict.picw > 0 && pict.pich > 0) {
        w = qint64(pict.picw) * scalex / 100;
        h = qint64(pict.pich) * scaley / 100;
    }
    if (w > 0 && h > 0)
        picture->displaySize = QSize(int(std::min<qint64>(w, kMaxPicturePixels)),
                                     int(std::min<qint64>(h, kMaxPicturePixels)));
    piece();
    RichInline item;
    item.kind = RichInline::Kind::Picture;
    item.picture = std::move(picture);
    item.link = state().link;
    m_paragraph.append(std::move(item));
}

void RtfParser::startPicture(GroupState& s)
{
    m_picture = PictureData{};
    s.dest = Dest::Picture;
    s.ownsPicture = true;
}

RichBlock RtfParser::takeParagraph()
{
    piece();
    RichBlock block;
    block.kind = RichBlock::Kind::Paragraph;
    block.paraStyle = paraStyleIndex(state().para);
    block.inlines = std::move(m_paragraph);
    m_paragraph = {};
    if (block.inlines.isEmpty()) {
        // An empty paragraph keeps the character format of its mark, as one empty text item.
        RichInline empty;
        empty.textStyle = currentTextStyle();
        block.inlines.append(std::move(empty));
    }
    return block;
}

void RtfParser::endParagraph()
{
    if (state().para.inTable) {
        m_cell.blocks.append(takeParagraph());
        return;
    }
    closeTable();
    m_doc.content.blocks.append(takeParagraph());
}

void RtfParser::endCell(bool withParagraph)
{
    piece();
    if (withParagraph)
        m_cell.blocks.append(takeParagraph());
    // A cell holding one empty paragraph is an empty cell.
    if (m_cell.blocks.size() == 1 && m_cell.blocks.first().inlines.size() == 1
        && m_cell.blocks.first().inlines.first().kind == RichInline::Kind::Text
        && m_cell.blocks.first().inlines.first().text.isEmpty())
        m_cell.blocks.clear();
    if (m_rowCells.size() < kMaxTableColumns)
        m_rowCells.append(std::move(m_cell));
    m_cell = RichContent{};
}

void RtfParser::endRow(bool withParagraph)
{
    // A row mark right after text that no \cell ended: that text is the row's last cell.
    if (withParagraph && !m_paragraph.isEmpty())
        endCell();
    else if (!m_cell.blocks.isEmpty())
        endCell(false);
    if (m_rowCells.isEmpty() && m_rowDefs.isEmpty())
        return;
    TableRow row;
    row.cells = std::move(m_rowCells);
    m_rowCells = {};
    row.defs = m_rowDefs;
    // Empty cells past the defined ones (LibreOffice ends a row holding a nested table with one)
    // are no part of the table.
    while (!row.defs.isEmpty() && row.cells.size() > row.defs.size() && row.cells.last().blocks.isEmpty())
        row.cells.removeLast();
    const int columns = static_cast<int>(std::min<qsizetype>(
        kMaxTableColumns, std::max(row.cells.size(), row.defs.size())));
    const int newColumns = std::max(m_tableColumns, columns);
    // A table whose padded grid would grow past the bound is split instead.
    if (!m_rows.isEmpty() && (m_rows.size() + 1) * qsizetype(newColumns) > kMaxTableCells)
        closeTable();
    const qsizetype grid = (m_rows.size() + 1) * qsizetype(std::max(m_tableColumns, columns));
    if (m_cellsUsed + grid > kMaxDocumentCells) {
        // Past the document's budget of cells (a few bytes of RTF can ask for many empty cells),
        // a row's text is kept as a paragraph, its cells separated by tabs.
        closeTable();
        RichBlock line;
        for (qsizetype c = 0; c < row.cells.size(); ++c) {
            if (c > 0) {
                RichInline tab;
                tab.kind = RichInline::Kind::Tab;
                line.inlines.append(tab);
            }
            for (const RichBlock& block : row.cells[c].blocks)
                line.inlines.append(block.inlines);
        }
        if (line.inlines.isEmpty())
            line.inlines.append(RichInline{});
        m_doc.content.blocks.append(std::move(line));
        return;
    }
    m_tableColumns = std::max(m_tableColumns, columns);
    m_cellsWritten += row.cells.size();
    m_rows.append(std::move(row));
}

void RtfParser::alignRowsToGrid()
{
    // Word and LibreOffice write a cell merged across columns as one wider cell, so the rows of a
    // table may have different cell boundaries. The table's columns are then all the boundaries
    // any row has, and a wide cell spans the columns it covers. Rows that do not describe every
    // cell with increasing boundaries keep one column per cell.
    QList<int> grid;
    bool same = true;
    for (const TableRow& row : std::as_const(m_rows)) {
        if (row.defs.isEmpty() || row.defs.size() < row.cells.size())
            return;
        int previous = std::numeric_limits<int>::min();
        for (const CellDef& def : row.defs) {
            if (def.right <= previous)
                return;
            previous = def.right;
            grid.append(def.right);
        }
        const QList<CellDef>& first = m_rows.first().defs;
        if (row.defs.size() != first.size())
            same = false;
        else
            for (qsizetype i = 0; i < first.size(); ++i)
                if (row.defs[i].right != first[i].right)
                    same = false;
    }
    if (same)
        return;
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    if (grid.size() > kMaxTableColumns || m_rows.size() * grid.size() > kMaxTableCells)
        return;
    for (TableRow& row : m_rows) {
        QList<RichContent> cells;
        QList<CellDef> defs;
        qsizetype column = 0;
        for (qsizetype i = 0; i < row.defs.size() && column < grid.size(); ++i) {
            const CellDef& def = row.defs[i];
            const qsizetype end = std::lower_bound(grid.begin(), grid.end(), def.right) - grid.begin();
            CellDef anchor = def;
            anchor.widthType = 0;  // widths come from the grid's columns
            anchor.right = grid[column];
            if (end > column)
                anchor.mergeFirst = true;
            defs.append(anchor);
            cells.append(i < row.cells.size() ? std::move(row.cells[i]) : RichContent{});
            for (qsizetype k = column + 1; k <= end; ++k) {
                CellDef covered;
                covered.right = grid[k];
                covered.merged = true;
                covered.vMerged = def.vMerged;
                covered.background = def.background;
                defs.append(covered);
                cells.append(RichContent{});
            }
            column = end + 1;
        }
        row.cells = std::move(cells);
        row.defs = std::move(defs);
    }
    m_tableColumns = static_cast<int>(grid.size());
}

void RtfParser::closeTable()
{
    if (!m_rowCells.isEmpty() || !m_cell.blocks.isEmpty())
        endRow(false);
    if (m_rows.isEmpty())
        return;
    alignRowsToGrid();
    auto table = std::make_shared<RichTable>();
    const int rows = static_cast<int>(m_rows.size());
    const int columns = std::max(1, m_tableColumns);
    table->resize(rows, columns);
    table->borderWidth = m_tableBorder;
    table->cellBorderWidth = m_cellBorder;
    table->cellPadding = m_cellPadding >= 0 ? m_cellPadding : 0;
    table->bestWidth = m_tableWidthType == 3 ? std::clamp(m_tableWidth / kTwipsPerPixel, 0, 10000) : 0;
    // How many rows below each cell continue its vertical merge, counted from the bottom up so
    // that any pattern of merge marks costs one pass.
    QList<int> mergedBelow(qsizetype(rows) * columns, 0);
    for (int r = rows - 2; r >= 0; --r)
        for (int c = 0; c < columns; ++c)
            if (c < m_rows[r + 1].defs.size() && m_rows[r + 1].defs[c].vMerged)
                mergedBelow[qsizetype(r) * columns + c] = 1 + mergedBelow[qsizetype(r + 1) * columns + c];
    for (int r = 0; r < rows; ++r) {
        TableRow& row = m_rows[r];
        int left = 0;
        for (int c = 0; c < columns; ++c) {
            RichTableCell& cell = table->cell(r, c);
            if (c < row.cells.size())
                cell.content = std::move(row.cells[c]);
            if (c >= row.defs.size())
                continue;
            const CellDef& def = row.defs[c];
            if (def.widthType == 1)
                cell.width = 0;
            else if (def.widthType == 3 && def.width > 0)
                cell.width = std::clamp(def.width / kTwipsPerPixel, 0, 10000);
            else
                cell.width = std::clamp((def.right - left) / kTwipsPerPixel, 0, 10000);
            left = def.right;
            cell.vAlign = def.vAlign;
            if (def.background >= 0 && def.background < m_colors.size())
                cell.background = m_colors[def.background];
            if (def.mergeFirst) {
                int span = 1;
                while (c + span < row.defs.size() && c + span < columns && row.defs[c + span].merged)
                    ++span;
                cell.colSpan = span;
            }
            if (def.vMergeFirst)
                cell.rowSpan = 1 + mergedBelow[qsizetype(r) * columns + c];
        }
    }
    // Cells that row definitions pad out cost as much to keep and to lay out as written empty
    // ones: a cell and the paragraph that ends it (about 850 bytes laid out, measured), so two.
    pieces(2 * (qint64(rows) * columns - m_cellsWritten));
    m_cellsWritten = 0;
    m_cellsUsed += qsizetype(rows) * columns;
    RichBlock block;
    block.kind = RichBlock::Kind::Table;
    block.table = std::move(table);
    m_doc.content.blocks.append(std::move(block));
    m_rows.clear();
    m_tableColumns = 0;
    m_tableBorder = 0;
    m_cellBorder = 0;
    m_cellPadding = -1;
    m_tableWidth = 0;
    m_tableWidthType = 0;
}

void RtfParser::finishDocument()
{
    if (!m_paragraph.isEmpty()) {
        if (state().para.inTable) {
            endCell();
            endRow(false);
        } else {
            closeTable();
            m_doc.content.blocks.append(takeParagraph());
        }
    }
    closeTable();
}

void RtfParser::controlSymbol(char symbol)
{
    GroupState& s = state();
    switch (symbol) {
    case '*':
        s.starred = true;
        return;
    case '\\':
    case '{':
    case '}':
        if (s.dest == Dest::Text || s.dest == Dest::FontTable || s.dest == Dest::FieldInstruction)
            appendChar(QChar::fromLatin1(symbol));
        return;
    case '~':
        appendChar(QChar(0x00A0));
        return;
    case '-':
        appendChar(QChar(0x00AD));
        return;
    case '_':
        appendChar(QChar(0x2011));
        return;
    case '\t':
        appendSpecial(RichInline::Kind::Tab);
        return;
    default:
        return;  // \| \: and the like: index and formula marks we do not keep
    }
}

void RtfParser::fontTableWord(const RtfToken& token)
{
    const QByteArray& w = token.word;
    const int p = token.param;
    if (w == "f" && token.hasParam) {
        m_fontTableCurrent = p;
        FontEntry& entry = m_fonts[p];  // the entry exists from here on
        m_fontTableEntry = p >= 0 ? &entry : nullptr;
    } else if (w == "fcharset" && token.hasParam && m_fontTableEntry) {
        m_cachedStyle = -1;
        m_fontTableEntry->charset = p;
    } else if (w == "u" && token.hasParam) {
        fontTableChar(QChar(static_cast<char16_t>(p < 0 ? p + 65536 : p)));
        m_skipChars = state().unicodeSkip;
    }
}

void RtfParser::controlWord(const RtfToken& token)
{
    GroupState& s = state();
    const QByteArray& w = token.word;
    const int p = token.param;
    const bool has = token.hasParam;
    const bool on = !has || p != 0;
    const bool first = s.firstWord;
    s.firstWord = false;

    // A font table may list a great many fonts, each a few words long: a font's own words (none of
    // them a destination) go straight to it rather than through every destination below.
    if (s.dest == Dest::FontTable && !(s.starred && first) && isFontOwnWord(w)) {
        fontTableWord(token);
        return;
    }

    // Destinations.
    if (w == "fonttbl") {
        s.dest = Dest::FontTable;
        return;
    }
    if (w == "colortbl") {
        s.dest = Dest::ColorTable;
        m_red = m_green = m_blue = -1;
        return;
    }
    if (w == "fldinst") {
        s.dest = s.dest == Dest::Skip ? Dest::Skip : Dest::FieldInstruction;
        return;
    }
    if (w == "fldrslt") {
        if (s.dest == Dest::FieldInstruction)
            s.dest = Dest::Text;
        if (s.field >= 0 && s.field < m_fields.size()) {
            Field& field = m_fields[s.field];
            if (!field.parsed) {
                field.target = hyperlinkTarget(field.instruction);
                field.parsed = true;
            }
            if (!field.target.isEmpty())
                s.link = field.target;
        }
        return;
    }
    if (w == "field") {
        m_fields.append(Field{});
        s.field = static_cast<int>(m_fields.size() - 1);
        return;
    }
    if (w == "pict") {
        if (s.dest == Dest::Text) {
            startPicture(s);
        } else if (s.dest == Dest::ShapePicture) {
            m_shapeHasPicture = true;
            startPicture(s);
        } else {
            s.dest = Dest::Skip;
        }
        return;
    }
    // Drawing shapes (floating pictures, and the pictures some writers insert): the picture is the
    // value of the shape's "pib" property; the shape's result group is a copy for older readers.
    if (w == "shp") {
        if (s.dest == Dest::Text)
            m_shapeHasPicture = false;
        return;
    }
    if (w == "shpinst") {
        // The shapes of a group (\shpgrp) sit inside the group's own instructions.
        s.dest = s.dest == Dest::Text || s.dest == Dest::Shape ? Dest::Shape : Dest::Skip;
        return;
    }
    if (w == "shprslt") {
        if (s.dest != Dest::Text || m_shapeHasPicture)
            s.dest = Dest::Skip;
        return;
    }
    if (s.dest == Dest::Shape || s.dest == Dest::ShapeName || s.dest == Dest::ShapePicture) {
        if (w == "sn") {
            s.dest = Dest::ShapeName;
            m_shapePropertyName.clear();
        } else if (w == "sv") {
            s.dest = m_shapePropertyName.trimmed() == QLatin1String("pib") ? Dest::ShapePicture : Dest::Shape;
        }
        return;  // everything else of a shape's instructions is not the document's
    }
    if (w == "shppict")
        return;  // the picture inside is the one to show
    // Destinations whose text is not the document's.
    static const QSet<QByteArray> skipped = {
        "nonshppict", "info", "stylesheet", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "annotation", "listtable", "listoverridetable", "revtbl",
        "rsidtbl", "filetbl", "pgdsctbl", "xe", "tc", "txe", "rxe", "template", "nonesttables", "object",
        "objdata", "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "generator",
        "userprops", "docvar", "atnid", "atnauthor", "private", "comment", "title", "author", "operator",
        "subject", "keywords"
    };
    if (skipped.contains(w)) {
        s.dest = Dest::Skip;
        return;
    }
    if (s.starred && first) {
        // An optional destination we do not know.
        s.dest = Dest::Skip;
        return;
    }
    if (s.dest == Dest::Skip)
        return;

    if (s.dest == Dest::FontTable) {
        fontTableWord(token);
        return;
    }
    if (s.dest == Dest::ColorTable) {
        if (w == "red")
            m_red = std::clamp(p, 0, 255);
        else if (w == "green")
            m_green = std::clamp(p, 0, 255);
        else if (w == "blue")
            m_blue = std::clamp(p, 0, 255);
        return;
    }
    if (s.dest == Dest::Picture) {
        if (w == "pngblip")
            m_picture.kind = PictureData::Kind::Png;
        else if (w == "jpegblip")
            m_picture.kind = PictureData::Kind::Jpeg;
        else if (w == "emfblip" || w == "wmetafile" || w == "dibitmap" || w == "wbitmap" || w == "macpict"
                 || w == "pmmetafile" || w == "wmetafile")
            m_picture.kind = PictureData::Kind::Other;
        else if (w == "picw")
            m_picture.picw = std::clamp(p, 0, 1'000'000);
        else if (w == "pich")
            m_picture.pich = std::clamp(p, 0, 1'000'000);
        else if (w == "picwgoal")
            m_picture.goalw = std::clamp(p, 0, 1'000'000);
        else if (w == "pichgoal")
            m_picture.goalh = std::clamp(p, 0, 1'000'000);
        else if (w == "picscalex")
            m_picture.scalex = std::clamp(p, 1, 10000);
        else if (w == "picscaley")
            m_picture.scaley = std::clamp(p, 1, 10000);
        return;
    }

    if (s.dest == Dest::FieldInstruction && w != "u" && w != "uc")
        return;  // breaks and formatting inside a field's instruction are not the document's

    // Unicode and the document header.
    if (w == "u") {
        if (has) {
            const int code = p < 0 ? p + 65536 : p;
            if (code >= 0 && code <= 0xFFFF)
                appendChar(QChar(static_cast<char16_t>(code)));
            m_skipChars = s.unicodeSkip;
        }
        return;
    }
    if (w == "uc") {
        s.unicodeSkip = std::clamp(p, 0, kMaxUnicodeSkip);
        return;
    }
    if (w == "ansicpg") {
        if (rtfCodePageSupported(p))
            m_documentCodePage = p;
        return;
    }
    if (w == "ansi") {
        m_documentCodePage = 1252;
        return;
    }
    if (w == "pc") {
        m_documentCodePage = 437;
        return;
    }
    if (w == "pca") {
        m_documentCodePage = 850;
        return;
    }
    if (w == "deff") {
        m_defaultFont = p;
        return;
    }

    // Breaks and special characters.
    if (w == "par" || w == "sect" || w == "page" || w == "column") {
        endParagraph();
        return;
    }
    if (w == "line") {
        appendSpecial(RichInline::Kind::LineBreak);
        return;
    }
    if (w == "tab") {
        appendSpecial(RichInline::Kind::Tab);
        return;
    }
    if (w == "cell") {
        endCell();
        return;
    }
    if (w == "row") {
        endRow(true);
        return;
    }
    if (w == "nestcell" || w == "nestrow") {
        // Nested tables are flattened: each inner cell becomes a paragraph of the outer cell.
        if (!m_paragraph.isEmpty())
            m_cell.blocks.append(takeParagraph());
        return;
    }
    static const QHash<QByteArray, char16_t> specials = {
        {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C},
        {"ltrmark", 0x200E}, {"rtlmark", 0x200F},
    };
    if (const auto it = specials.constFind(w); it != specials.constEnd()) {
        appendChar(QChar(*it));
        return;
    }

    // Character formatting.
    static const QSet<QByteArray> underlines = {"ul",   "uld",        "uldash", "uldashd",  "uldashdd", "uldb",
                                                "ulth", "ulw",        "ulwave", "ulhwave",  "ululdbwave", "ulthd",
                                                "ulthdash", "ulldash", "ulthldash", "ulthdashd", "ulthdashdd"};
    CharFormat& c = s.chr;
    if (w == "plain") {
        c = CharFormat{};
    } else if (w == "f") {
        c.font = has ? p : -1;
    } else if (w == "fs") {
        c.halfPoints = has ? std::clamp(p, 2, 3276) : 24;
    } else if (w == "b") {
        c.bold = on;
    } else if (w == "i") {
        c.italic = on;
    } else if (underlines.contains(w)) {
        c.underline = on;
    } else if (w == "ulnone") {
        c.underline = false;
    } else if (w == "strike" || w == "striked") {
        c.strikeOut = on;
    } else if (w == "v") {
        c.hidden = on;
    } else if (w == "cf") {
        c.foreground = has ? p : -1;
    } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
        c.background = has && p > 0 ? p : -1;
    } else if (w == "super") {
        c.vAlign = RichTextStyle::VAlign::Superscript;
    } else if (w == "sub") {
        c.vAlign = RichTextStyle::VAlign::Subscript;
    } else if (w == "nosupersub") {
        c.vAlign = RichTextStyle::VAlign::Normal;
    } else if (w == "up" || w == "dn") {
        // Raised or lowered by a number of half-points (6 when none is given); 0 ends it.
        const int amount = has ? p : 6;
        if (amount == 0)
            c.vAlign = RichTextStyle::VAlign::Normal;
        else
            c.vAlign = (w == "up") == (amount > 0) ? RichTextStyle::VAlign::Superscript
                                                   : RichTextStyle::VAlign::Subscript;
    }
    // Paragraph formatting.
    else if (w == "pard") {
        s.para = ParaFormat{};
    } else if (w == "ql") {
        s.para.alignment = RichParaStyle::Align::Left;
    } else if (w == "qc") {
        s.para.alignment = RichParaStyle::Align::Center;
    } else if (w == "qr") {
        s.para.alignment = RichParaStyle::Align::Right;
    } else if (w == "qj" || w == "qd") {
        s.para.alignment = RichParaStyle::Align::Justify;
    } else if (w == "li") {
        s.para.leftIndent = clampTwips(p);
    } else if (w == "ri") {
        s.para.rightIndent = clampTwips(p);
    } else if (w == "fi") {
        s.para.firstIndent = clampTwips(p);
    } else if (w == "sb") {
        s.para.spaceBefore = clampTwips(p);
    } else if (w == "sa") {
        s.para.spaceAfter = clampTwips(p);
    } else if (w == "rtlpar") {
        s.para.rightToLeft = true;
    } else if (w == "ltrpar") {
        s.para.rightToLeft = false;
    } else if (w == "intbl") {
        s.para.inTable = true;
    }
    // Table rows and cells.
    else if (w == "trowd") {
        m_rowDefs.clear();
        m_pendingCell = CellDef{};
        m_borderTarget = BorderTarget::None;
    } else if (w == "cellx") {
        if (m_rowDefs.size() < kMaxTableColumns) {
            m_pendingCell.right = clampTwips(p);
            m_rowDefs.append(m_pendingCell);
        }
        m_pendingCell = CellDef{};
        m_borderTarget = BorderTarget::None;
    } else if (w == "clcbpat") {
        m_pendingCell.background = p;
    } else if (w == "clvertalt") {
        m_pendingCell.vAlign = RichTableCell::VAlign::Top;
    } else if (w == "clvertalc") {
        m_pendingCell.vAlign = RichTableCell::VAlign::Center;
    } else if (w == "clvertalb") {
        m_pendingCell.vAlign = RichTableCell::VAlign::Bottom;
    } else if (w == "clmgf") {
        m_pendingCell.mergeFirst = true;
    } else if (w == "clmrg") {
        m_pendingCell.merged = true;
    } else if (w == "clvmgf") {
        m_pendingCell.vMergeFirst = true;
    } else if (w == "clvmrg") {
        m_pendingCell.vMerged = true;
    } else if (w == "clftsWidth") {
        m_pendingCell.widthType = p;
    } else if (w == "clwWidth") {
        m_pendingCell.width = clampTwips(p);
    } else if (w == "trftsWidth") {
        m_tableWidthType = p;
    } else if (w == "trwWidth") {
        m_tableWidth = clampTwips(p);
    } else if (w == "trgaph") {
        m_cellPadding = std::clamp(p / kTwipsPerPixel, 0, 100);
    } else if (w == "trbrdrt" || w == "trbrdrl" || w == "trbrdrb" || w == "trbrdrr") {
        m_borderTarget = BorderTarget::Table;
    } else if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") {
        m_borderTarget = BorderTarget::Cell;
    } else if (w == "brdrw" || w == "brdrs" || w == "brdrth" || w == "brdrdb" || w == "brdrsh"
               || w == "brdrdot" || w == "brdrdash" || w == "brdrnone") {
        int width = 1;
        if (w == "brdrw")
            width = std::clamp(p / kTwipsPerPixel, 1, 20);
        else if (w == "brdrnone")
            width = 0;
        if (m_borderTarget == BorderTarget::Table && (w == "brdrw" || m_tableBorder == 0 || width == 0))
            m_tableBorder = width;
        else if (m_borderTarget == BorderTarget::Cell && (w == "brdrw" || m_cellBorder == 0 || width == 0))
            m_cellBorder = width;
    }
}

} // namespace

bool LooksLikeRtf(const QByteArray& bytes)
{
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

std::optional<RichDocument> ReadRtf(const QByteArray& rtf, QString* error)
{
    if (rtf.isEmpty()) {
        if (error)
            *error = QStringLiteral("The RTF text is empty.");
        return std::nullopt;
    }
    if (!LooksLikeRtf(rtf)) {
        if (error)
            *error = QStringLiteral("This is not RTF: it does not begin with \"{\\rtf\".");
        return std::nullopt;
    }
    RtfParser parser(rtf);
    RichDocument doc = parser.run();
    if (!parser.stopped().isEmpty()) {
        if (error)
            *error = parser.stopped();
        return std::nullopt;
    }
    return doc;
}

namespace {

std::optional<RichDocument> readRtfBytes(const QString& path, const QByteArray& bytes, QString* error,
                                         bool* unreadable)
{
    QString reason;
    try {
        auto doc = ReadRtf(bytes, &reason);
        if (!doc && error)
            *error = QFileInfo(path).fileName() + QStringLiteral(": ") + reason;
        // A document refused for what it holds (more than its size allows, nesting too deep) is
        // one the program cannot show, as a file too large to read is: the user is told why.
        if (!doc && unreadable)
            *unreadable = LooksLikeRtf(bytes);
        return doc;
    } catch (const std::bad_alloc&) {
        if (error)
            *error = QStringLiteral("%1: there is not enough memory to show it.").arg(path);
        if (unreadable)
            *unreadable = true;
        return std::nullopt;
    }
}

/// The bytes of a document file, or nothing with the reason in error and unreadable set.
std::optional<QByteArray> readDocumentFile(const QString& path, QString* error, bool* unreadable)
{
    const Paths::StopAtTheEnd stop;
    Paths::FileRead file = Paths::read(path, FileLimits::RtfDocument);
    if (unreadable)
        *unreadable = !file;
    if (!file) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(path, file.reason);
        return std::nullopt;
    }
    return std::move(file.bytes);
}

} // namespace

std::optional<RichDocument> ReadRtfFile(const QString& path, QString* error, bool* unreadable)
{
    const std::optional<QByteArray> bytes = readDocumentFile(path, error, unreadable);
    return bytes ? readRtfBytes(path, *bytes, error, unreadable) : std::nullopt;
}

std::optional<RichDocument> ReadRtfOrTextFile(const QString& path, QString* error, bool* unreadable)
{
    const std::optional<QByteArray> bytes = readDocumentFile(path, error, unreadable);
    if (!bytes)
        return std::nullopt;
    const QByteArray& fileBytes = *bytes;
    if (LooksLikeRtf(fileBytes.left(4096)))
        return readRtfBytes(path, fileBytes, error, unreadable);
    try {
        // One paragraph a line, each of two pieces, within what a document of this size may make.
        const qint64 maxLines = ContentLimits::current().documentPieces(fileBytes.size()) / 2;
        if (fileBytes.count('\n') >= maxLines) {
            if (error)
                *error = QStringLiteral("%1: it holds more than %2 lines, more than a document of %3 bytes can")
                             .arg(QFileInfo(path).fileName())
                             .arg(maxLines)
                             .arg(fileBytes.size());
            if (unreadable)
                *unreadable = true;
            return std::nullopt;
        }
        RichDocument doc;
        doc.content = RichContent::fromPlainText(decodeText(fileBytes).text);
        return doc;
    } catch (const std::bad_alloc&) {
        if (error)
            *error = QStringLiteral("%1: there is not enough memory to show it.").arg(path);
        return std::nullopt;
    }
}

} // namespace qm::kit
