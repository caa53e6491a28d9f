// RichDocument <-> QTextDocument, for showing, editing and printing.
//
// A QTextDocument always has a block before and after every table, and a cell or an empty
// document always holds one block. The blocks we create only to satisfy that are marked as
// fillers and skipped on the way back while they stay empty, so content goes out and comes back
// unchanged. What QTextFormat has no property for (the hyperlink style flag, a cell's preferred
// width, the cell border width, a table block's paragraph style, an empty paragraph that holds an
// empty text item) travels in user properties.

#include "kit/base/Ending.h"
#include "kit/base/LayoutBudget.h"
#include "kit/base/Picture.h"
#include "kit/base/PictureClaim.h"
#include "kit/base/RichDocument.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace qm::kit {

QString TextWithinParagraph(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar::ParagraphSeparator)
            out += QChar(QChar::LineSeparator);
        else if (ch.unicode() == 0xFDD0 || ch.unicode() == 0xFDD1)
            out += QChar(QChar::ReplacementCharacter);
        else
            out += ch;
    }
    return out;
}

namespace {

enum Property {
    PropLinkStyle = QTextFormat::UserProperty + 0x5100,  // bool, on char formats
    PropFiller,                                           // bool, on block formats
    PropEmptyText,                                        // QTextFormat (char format), on block formats
    PropCellWidth,                                        // int, on table cell formats
    PropCellBorder,                                       // int, on table formats
    PropTableParaFormat,                                  // QTextFormat (block format), on table formats
    PropPictureFormat,                                    // QByteArray, on image formats
    PropPictureData,                                      // QByteArray (encoded), on image formats
    PropPictureOwnSize,                                   // bool: the width and height are the picture's own
    PropPictureUndrawnSize,                               // QSize: stored display size of a picture shown as a mark
    // What a window shows is clamped to what a page can hold (LayoutBudget); the stored value of
    // each clamped measure travels beside the shown one, and comes back while the shown one is
    // still the clamped value (an edit that sets another size wins).
    PropStoredPointSize,                                  // double, on char formats
    PropStoredFontFamily,                                 // QString, on char formats shown in another family
    PropShownFontFamily,                                  // QString: that other family
    PropStoredLeftIndent,                                 // double, on block formats
    PropStoredRightIndent,
    PropStoredFirstIndent,
    PropStoredSpaceBefore,
    PropStoredSpaceAfter,
    PropPictureStoredSize,                                // QSize: display size of a picture shown smaller
    PropStoredBorder,                                     // double, on table formats
    PropStoredPadding,
};

// A measure as shown: clamped to what a page holds.
double shownMeasure(double value, double lowest, double highest = LayoutBudget::MaxPoints)
{
    return std::isfinite(value) ? std::clamp(value, lowest, highest) : 0.0;
}

// Sets a measure as shown, keeping the stored value beside it when that differs.
void setShownMeasure(QTextFormat& f, int property, int stored, double value, double lowest,
                     double highest = LayoutBudget::MaxPoints)
{
    const double shown = shownMeasure(value, lowest, highest);
    f.setProperty(property, shown);
    if (!(shown == value))
        f.setProperty(stored, value);
}

// The stored value of a measure setShownMeasure set: the file's own while the shown value is
// still the clamped one, else the shown one (an edit changed it).
double storedMeasure(const QTextFormat& f, int stored, double shown, double lowest,
                     double highest = LayoutBudget::MaxPoints)
{
    if (!f.hasProperty(stored))
        return shown;
    const double value = f.doubleProperty(stored);
    return shownMeasure(value, lowest, highest) == shown ? value : shown;
}

const QString PictureScheme = QStringLiteral("qmrich");
// Why a picture of the content could not be drawn, kept on the document it was written into.
const char* const PictureProblemProperty = "qmPictureProblem";
// The side, in pixels, of the mark shown for a picture that cannot be drawn.
constexpr int UndrawnPictureSide = 32;

QTextCharFormat charFormat(const RichTextStyle& s)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{s.fontFamily});
    // A style is its family, size and style set, nothing else: a style name ("Bold", as a font
    // dialog names the face chosen) left to the view's own font would pick that face and turn
    // the deck's text bold whenever the menus' font was chosen bold.
    f.setFontStyleName(QString());
    setShownMeasure(f, QTextFormat::FontPointSize, PropStoredPointSize, s.pointSize, 1);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strikeOut);
    if (s.color.isValid())
        f.setForeground(s.color);
    if (s.background.isValid())
        f.setBackground(s.background);
    switch (s.vAlign) {
    case RichTextStyle::VAlign::Normal: break;
    case RichTextStyle::VAlign::Superscript: f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); break;
    case RichTextStyle::VAlign::Subscript: f.setVerticalAlignment(QTextCharFormat::AlignSubScript); break;
    }
    if (s.isLink)
        f.setProperty(PropLinkStyle, true);
    return f;
}

RichTextStyle textStyleOf(const QTextCharFormat& f, const QFont& defaultFont)
{
    RichTextStyle s;
    const QStringList families = f.fontFamilies().toStringList();
    if (f.hasProperty(PropStoredFontFamily) && !families.isEmpty() &&
        families.first() == f.stringProperty(PropShownFontFamily))
        s.fontFamily = f.stringProperty(PropStoredFontFamily);
    else if (!families.isEmpty() && !families.first().isEmpty())
        s.fontFamily = families.first();
    else if (!defaultFont.family().isEmpty())
        s.fontFamily = defaultFont.family();
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        s.pointSize = storedMeasure(f, PropStoredPointSize, f.fontPointSize(), 1);
    else if (defaultFont.pointSizeF() > 0)
        s.pointSize = defaultFont.pointSizeF();
    s.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold
                                                    : defaultFont.weight() >= QFont::DemiBold;
    s.italic = f.fontItalic();
    s.underline = f.fontUnderline();
    s.strikeOut = f.fontStrikeOut();
    const QBrush fg = f.foreground();
    s.color = fg.style() != Qt::NoBrush ? fg.color() : QColor(0, 0, 0);
    const QBrush bg = f.background();
    if (bg.style() != Qt::NoBrush)
        s.background = bg.color();
    switch (f.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript: s.vAlign = RichTextStyle::VAlign::Superscript; break;
    case QTextCharFormat::AlignSubScript: s.vAlign = RichTextStyle::VAlign::Subscript; break;
    default: break;
    }
    s.isLink = f.boolProperty(PropLinkStyle);
    return s;
}

QTextBlockFormat blockFormat(const RichParaStyle& s)
{
    QTextBlockFormat f;
    f.setAlignment(s.qtAlignment());
    constexpr double Max = LayoutBudget::MaxPoints;
    setShownMeasure(f, QTextFormat::BlockLeftMargin, PropStoredLeftIndent, s.leftIndent, -Max);
    setShownMeasure(f, QTextFormat::BlockRightMargin, PropStoredRightIndent, s.rightIndent, -Max);
    setShownMeasure(f, QTextFormat::TextIndent, PropStoredFirstIndent, s.firstIndent, -Max);
    // A hanging first line (a bullet or number, then a tab) has its text start at the paragraph's
    // indent, as word processors place it, not at the next default tab stop. Tab stops count from
    // the first line's start.
    if (f.textIndent() < 0)
        f.setTabPositions({QTextOption::Tab(-f.textIndent(), QTextOption::LeftTab)});
    setShownMeasure(f, QTextFormat::BlockTopMargin, PropStoredSpaceBefore, s.spaceBefore, -Max);
    setShownMeasure(f, QTextFormat::BlockBottomMargin, PropStoredSpaceAfter, s.spaceAfter, -Max);
    f.setLayoutDirection(s.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    return f;
}

RichParaStyle paraStyleOf(const QTextBlockFormat& f)
{
    RichParaStyle s;
    const Qt::Alignment h = f.alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignJustify)
        s.alignment = RichParaStyle::Align::Justify;
    else if (h & Qt::AlignHCenter)
        s.alignment = RichParaStyle::Align::Center;
    else if (h & Qt::AlignRight)
        s.alignment = RichParaStyle::Align::Right;
    s.leftIndent = storedMeasure(f, PropStoredLeftIndent, f.leftMargin(), -LayoutBudget::MaxPoints);
    s.rightIndent = storedMeasure(f, PropStoredRightIndent, f.rightMargin(), -LayoutBudget::MaxPoints);
    s.firstIndent = storedMeasure(f, PropStoredFirstIndent, f.textIndent(), -LayoutBudget::MaxPoints);
    s.spaceBefore = storedMeasure(f, PropStoredSpaceBefore, f.topMargin(), -LayoutBudget::MaxPoints);
    s.spaceAfter = storedMeasure(f, PropStoredSpaceAfter, f.bottomMargin(), -LayoutBudget::MaxPoints);
    s.rightToLeft = f.layoutDirection() == Qt::RightToLeft;
    return s;
}

// ---- model -> QTextDocument -------------------------------------------------------------------

class Writer {
public:
    Writer(const RichStyleSheet& styles, QTextDocument& doc, RichDocument::PictureDetail detail)
        : m_styles(styles), m_doc(doc), m_detail(detail)
    {
        m_charFormats.resize(styles.textStyles.size());
        m_blockFormats.resize(styles.paraStyles.size());
    }

    // Writes content at cursor, whose block is empty and not yet used (a new document or cell).
    void content(QTextCursor& cursor, const RichContent& content)
    {
        // Each level of tables inside tables doubles what laying the innermost out takes: past
        // the deepest a window lays out in time, a table's cells are shown as their paragraphs.
        const bool tooDeep = m_depth >= LayoutBudget::MaxTableDepth &&
                             std::any_of(content.blocks.cbegin(), content.blocks.cend(), [](const RichBlock& b) {
                                 return b.kind == RichBlock::Kind::Table;
                             });
        if (!tooDeep)
            return blocks(cursor, content);
        RichContent flat;
        flatten(content, flat.blocks);
        blocks(cursor, flat);
    }

private:
    static void flatten(const RichContent& content, QList<RichBlock>& out)
    {
        for (const RichBlock& block : content.blocks) {
            if (block.kind == RichBlock::Kind::Paragraph)
                out.append(block);
            else if (block.table)
                std::as_const(*block.table).forEachCell([&](const RichTableCell& cell) { flatten(cell.content, out); });
        }
    }

    void blocks(QTextCursor& cursor, const RichContent& content)
    {
        bool fresh = true;  // the cursor's block holds nothing of ours yet
        for (const RichBlock& block : content.blocks) {
            // A document of many thousand paragraphs takes seconds to build: when the program is
            // ending, what is built so far is all that is shown.
            if (++m_blocksWritten % 1024 == 0 && Ending::active())
                m_ending = true;
            if (m_ending)
                return;
            if (block.kind == RichBlock::Kind::Table) {
                if (!block.table)
                    continue;
                if (fresh)
                    markFiller(cursor);
                table(cursor, *block.table, block.paraStyle);
                fresh = true;
                continue;
            }
            QTextBlockFormat bf = blockFormatOf(block.paraStyle);
            const QTextCharFormat cf =
                block.inlines.isEmpty() ? QTextCharFormat() : charFormatOf(block.inlines[0].textStyle, QString());
            const bool emptyText = block.inlines.size() == 1 && block.inlines[0].kind == RichInline::Kind::Text &&
                                   block.inlines[0].text.isEmpty();
            if (emptyText)
                bf.setProperty(PropEmptyText, QTextFormat(cf));
            if (fresh) {
                // Not setBlockCharFormat: a fresh block's separator may be a cell's or a table's
                // marker, whose format is the cell format (spans, background).
                cursor.setBlockFormat(bf);
            } else {
                cursor.insertBlock(bf, cf);
            }
            fresh = false;
            for (const RichInline& item : block.inlines)
                inlineItem(cursor, item);
        }
        if (fresh)
            markFiller(cursor);
    }

    const RichStyleSheet& m_styles;
    QTextDocument& m_doc;
    QList<std::optional<QTextCharFormat>> m_charFormats;
    QList<std::optional<QTextBlockFormat>> m_blockFormats;
    qint64 m_blocksWritten = 0;
    int m_depth = 0;  // tables around what is being written
    int m_formatsMade = 0;
    QHash<int, QTextCharFormat> m_looks;  // the first format made of each look
    QSet<QString> m_families;             // the font families shown
    QString m_firstFamily;
    bool m_ending = false;  // stopped for the end: every cell and table left is skipped too
    RichDocument::PictureDetail m_detail;
    struct DecodedPicture {
        QString name;
        QSize own;  // invalid: not decoded
    };
    QHash<const RichPicture*, DecodedPicture> m_pictures;

    static void markFiller(QTextCursor& cursor)
    {
        QTextBlockFormat filler;
        filler.setProperty(PropFiller, true);
        cursor.setBlockFormat(filler);
    }

    QTextCharFormat charFormatOf(int style, const QString& link)
    {
        if (style < 0 || style >= m_charFormats.size())
            style = 0;
        std::optional<QTextCharFormat>& cached = m_charFormats[style];
        if (!cached)
            cached = shownFormat(m_styles.textStyles.isEmpty() ? RichTextStyle{} : m_styles.textStyles[style]);
        if (link.isEmpty())
            return *cached;
        QTextCharFormat f = *cached;
        f.setAnchor(true);
        f.setAnchorHref(link);
        return f;
    }

    // A style's format as a window shows it. Each new format costs Qt's format collection more
    // than the last, and each new font family a look-up at layout: past the most a window takes,
    // a style is shown as an earlier one of the same weight, slant and lines, and a family as the
    // first one shown (the stored family kept beside it).
    QTextCharFormat shownFormat(const RichTextStyle& style)
    {
        const int look = (style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (style.underline ? 4 : 0) |
                         (style.strikeOut ? 8 : 0) | (style.isLink ? 16 : 0) | (int(style.vAlign) << 5);
        if (m_formatsMade >= LayoutBudget::MaxFormats) {
            const auto same = m_looks.constFind(look);
            if (same != m_looks.constEnd())
                return *same;
        }
        QTextCharFormat f = charFormat(style);
        if (m_families.isEmpty())
            m_firstFamily = style.fontFamily;
        if (!m_families.contains(style.fontFamily)) {
            if (m_families.size() < LayoutBudget::MaxFontFamilies) {
                m_families.insert(style.fontFamily);
            } else {
                f.setFontFamilies(QStringList{m_firstFamily});
                f.setProperty(PropShownFontFamily, m_firstFamily);
                f.setProperty(PropStoredFontFamily, style.fontFamily);
            }
        }
        ++m_formatsMade;
        if (!m_looks.contains(look))
            m_looks.insert(look, f);
        return f;
    }

    QTextBlockFormat blockFormatOf(int style)
    {
        if (style < 0 || style >= m_blockFormats.size())
            style = 0;
        std::optional<QTextBlockFormat>& cached = m_blockFormats[style];
        if (!cached)
            cached = m_styles.paraStyles.isEmpty() ? blockFormat(RichParaStyle{})
                                                   : blockFormat(m_styles.paraStyles[style]);
        return *cached;
    }

    void inlineItem(QTextCursor& cursor, const RichInline& item)
    {
        const QTextCharFormat f = charFormatOf(item.textStyle, item.link);
        switch (item.kind) {
        case RichInline::Kind::Text:
            // insertText would start a new paragraph at "\n" or U+2029: inside a text item they are
            // line breaks.
            if (!item.text.isEmpty())
                cursor.insertText(TextWithinParagraph(item.text), f);
            break;
        case RichInline::Kind::LineBreak:
            cursor.insertText(QString(QChar::LineSeparator), f);
            break;
        case RichInline::Kind::Tab:
            cursor.insertText(QStringLiteral("\t"), f);
            break;
        case RichInline::Kind::Picture: {
            if (!item.picture)
                break;
            const RichPicture& picture = *item.picture;
            const DecodedPicture& decoded = decode(picture);
            QTextImageFormat img;
            img.merge(f);
            img.setName(decoded.name);
            img.setProperty(PropPictureFormat, picture.format);
            img.setProperty(PropPictureData, picture.data);
            if (!decoded.own.isValid()) {
                // Not drawable here (too large, damaged): Qt's mark for a missing picture, at a
                // small size rather than blown up to the size the picture would have had.
                img.setWidth(UndrawnPictureSide);
                img.setHeight(UndrawnPictureSide);
                img.setProperty(PropPictureUndrawnSize, picture.displaySize);  // kept through an edit
            } else if (!picture.displaySize.isEmpty()) {
                const QSize shown = LayoutBudget::shownPictureSize(picture.displaySize);
                img.setWidth(shown.width());
                img.setHeight(shown.height());
                if (shown != picture.displaySize)
                    img.setProperty(PropPictureStoredSize, picture.displaySize);
            } else if (decoded.own.isValid()) {
                const QSize shown = LayoutBudget::shownPictureSize(decoded.own);
                img.setWidth(shown.width());
                img.setHeight(shown.height());
                img.setProperty(PropPictureOwnSize, true);
            }
            cursor.insertImage(img);
            break;
        }
        }
    }

    const DecodedPicture& decode(const RichPicture& picture)
    {
        auto it = m_pictures.constFind(&picture);
        if (it != m_pictures.constEnd())
            return *it;
        // Unique across documents: a view may show several documents' pictures over time.
        static std::atomic<quint64> counter{0};
        DecodedPicture decoded;
        decoded.name = PictureScheme + QStringLiteral(":picture/") + QString::number(++counter);
        // Decoded here, once: handed its bytes, the document would decode the whole picture again
        // at every layout.
        QSize shown;
        if (m_detail == RichDocument::PictureDetail::Shown) {
            const qreal ratio = qGuiApp ? std::max<qreal>(1, qGuiApp->devicePixelRatio()) : 1;
            const QSize display = LayoutBudget::shownPictureSize(
                picture.displaySize.isEmpty() ? QSize(LayoutBudget::MaxPictureSide, LayoutBudget::MaxPictureSide)
                                              : picture.displaySize);
            shown = QSize(int(std::ceil(display.width() * ratio)), int(std::ceil(display.height() * ratio)));
        }
        QSize own;
        QString why;
        if (std::optional<QImage> image = Picture::decode(picture.data, shown, &why, &own)) {
            m_doc.addResource(QTextDocument::ImageResource, QUrl(decoded.name), *image);
            decoded.own = own;
        } else {
            // A reader that refused the picture for its size may not have said so: the header's
            // claim does.
            if (!why.contains(QLatin1String("too large")))
                why = PictureClaim::tooLarge(picture.data);
            if (!why.isEmpty() && m_doc.property(PictureProblemProperty).isNull())
                m_doc.setProperty(PictureProblemProperty, why);
        }
        return *m_pictures.insert(&picture, decoded);
    }

    void table(QTextCursor& cursor, const RichTable& t, int paraStyle)
    {
        if (t.rows <= 0 || t.columns <= 0)
            return;  // QTextTable cannot hold an empty table
        QTextTableFormat tf;
        // Borders and padding wider than a page hold Qt's table layout for minutes.
        setShownMeasure(tf, QTextFormat::FrameBorder, PropStoredBorder, t.borderWidth, 0, LayoutBudget::MaxPictureSide);
        setShownMeasure(tf, QTextFormat::TableCellPadding, PropStoredPadding, t.cellPadding, 0, LayoutBudget::MaxPictureSide);
        tf.setCellSpacing(0);
        tf.setBorderCollapse(true);
        tf.setProperty(PropCellBorder, t.cellBorderWidth);
        tf.setProperty(PropTableParaFormat, QTextFormat(blockFormatOf(paraStyle)));
        if (t.bestWidth > 0)
            tf.setWidth(QTextLength(QTextLength::FixedLength, t.bestWidth));
        QList<QTextLength> widths;
        for (int c = 0; c < t.columns; ++c) {
            QTextLength w(QTextLength::VariableLength, 0);
            for (int r = 0; r < t.rows; ++r) {
                const RichTableCell& cell = t.cell(r, c);
                if (cell.colSpan == 1 && cell.width > 0) {
                    w = QTextLength(QTextLength::FixedLength, cell.width);
                    break;
                }
            }
            widths.append(w);
        }
        tf.setColumnWidthConstraints(widths);

        QTextTable* table = cursor.insertTable(t.rows, t.columns, tf);

        // Merge first (merging moves content), skipping cells already covered by a span.
        QList<bool> covered(qsizetype(t.rows) * t.columns, false);
        for (int r = 0; r < t.rows; ++r) {
            for (int c = 0; c < t.columns; ++c) {
                if (covered[qsizetype(r) * t.columns + c])
                    continue;
                const RichTableCell& cell = t.cell(r, c);
                const int rs = std::clamp(cell.rowSpan, 1, t.rows - r);
                const int cs = std::clamp(cell.colSpan, 1, t.columns - c);
                bool free = true;
                for (int rr = r; rr < r + rs && free; ++rr)
                    for (int cc = c; cc < c + cs && free; ++cc)
                        free = (rr == r && cc == c) || !covered[qsizetype(rr) * t.columns + cc];
                if (!free || (rs == 1 && cs == 1))
                    continue;
                for (int rr = r; rr < r + rs; ++rr)
                    for (int cc = c; cc < c + cs; ++cc)
                        covered[qsizetype(rr) * t.columns + cc] = !(rr == r && cc == c);
                table->mergeCells(r, c, rs, cs);
            }
        }

        ++m_depth;
        for (int r = 0; r < t.rows; ++r) {
            for (int c = 0; c < t.columns; ++c) {
                if (covered[qsizetype(r) * t.columns + c])
                    continue;
                const RichTableCell& cell = t.cell(r, c);
                QTextTableCell qcell = table->cellAt(r, c);
                // Start from the cell's own format: it holds the spans set by mergeCells.
                QTextTableCellFormat cf = qcell.format().toTableCellFormat();
                switch (cell.vAlign) {
                case RichTableCell::VAlign::Top: cf.setVerticalAlignment(QTextCharFormat::AlignTop); break;
                case RichTableCell::VAlign::Center: cf.setVerticalAlignment(QTextCharFormat::AlignMiddle); break;
                case RichTableCell::VAlign::Bottom: cf.setVerticalAlignment(QTextCharFormat::AlignBottom); break;
                }
                if (cell.background.isValid())
                    cf.setBackground(cell.background);
                if (cell.width > 0)
                    cf.setProperty(PropCellWidth, cell.width);
                qcell.setFormat(cf);
                QTextCursor cellCursor = qcell.firstCursorPosition();
                content(cellCursor, cell.content);
            }
        }
        --m_depth;

        widenForWords(table, widths, covered, t.columns);
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
    }

    // A column's width comes from the file, measured in the fonts of the machine that wrote it; in
    // the fonts here a word may be wider (a stand-in font for Arial), and a fixed width would break
    // it in the middle. Such a column grows to its widest word or picture; its stored width stays.
    void widenForWords(QTextTable* table, QList<QTextLength> widths, const QList<bool>& covered, int columns)
    {
        QTextTableFormat tf = table->format();
        const qreal extra = 2 * (tf.cellPadding() + tf.border()) + 2;
        bool changed = false;
        for (int c = 0; c < columns; ++c) {
            if (widths[c].type() != QTextLength::FixedLength)
                continue;
            qreal widest = 0;
            for (int r = 0; r < table->rows(); ++r) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (covered[qsizetype(r) * columns + c] || cell.columnSpan() != 1)
                    continue;
                widest = std::max(widest, widestItem(cell));
            }
            if (widest + extra > widths[c].rawValue()) {
                widths[c] = QTextLength(QTextLength::FixedLength, std::ceil(widest + extra));
                changed = true;
            }
        }
        if (changed) {
            tf.setColumnWidthConstraints(widths);
            table->setFormat(tf);
        }
    }

    qreal widestItem(const QTextTableCell& cell) const
    {
        qreal widest = 0;
        for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
            const QTextBlock block = it.currentBlock();
            if (!block.isValid())
                continue; // a table inside the cell lays itself out
            for (QTextBlock::iterator f = block.begin(); !f.atEnd(); ++f) {
                const QTextFragment fragment = f.fragment();
                const QTextCharFormat format = fragment.charFormat();
                if (format.isImageFormat()) {
                    widest = std::max(widest, format.toImageFormat().width());
                    continue;
                }
                const QFontMetricsF metrics(format.font().resolve(m_doc.defaultFont()));
                const QStringList words =
                    fragment.text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                for (const QString& word : words)
                    widest = std::max(widest, metrics.horizontalAdvance(word));
            }
        }
        return widest;
    }
};

// ---- QTextDocument -> model -------------------------------------------------------------------

class Reader {
public:
    Reader(const QTextDocument& doc, RichStyleSheet& styles) : m_doc(doc), m_styles(styles) {}

    RichContent frame(QTextFrame::iterator it)
    {
        struct Child {
            QTextFrame* frame = nullptr;
            QTextBlock block;
        };
        QList<Child> children;
        for (; !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame())
                children.append(Child{child, QTextBlock()});
            else if (it.currentBlock().isValid())
                children.append(Child{nullptr, it.currentBlock()});
        }
        RichContent out;
        for (qsizetype i = 0; i < children.size(); ++i) {
            const Child& child = children[i];
            if (child.frame) {
                if (auto* t = qobject_cast<QTextTable*>(child.frame))
                    out.blocks.append(table(*t));
                else
                    out.blocks.append(frame(child.frame->begin()).blocks);  // a plain frame: its blocks
                continue;
            }
            const QTextBlockFormat bf = child.block.blockFormat();
            // A filler is skipped only where we put one: alone in its frame or beside a table. An
            // empty block the user made from one (Enter copies the format) stays a paragraph.
            if (child.block.length() <= 1 && bf.boolProperty(PropFiller)) {
                const bool alone = children.size() == 1;
                const bool besideTable = (i > 0 && children[i - 1].frame) ||
                                         (i + 1 < children.size() && children[i + 1].frame);
                if (alone || besideTable)
                    continue;
            }
            out.blocks.append(paragraph(child.block, bf));
        }
        return out;
    }

private:
    const QTextDocument& m_doc;
    RichStyleSheet& m_styles;
    QHash<int, int> m_charStyleByFormat;  // the document's format index -> our text style
    QHash<QString, std::shared_ptr<const RichPicture>> m_pictures;

    int textStyle(const QTextCharFormat& f)
    {
        return m_styles.textStyleIndex(textStyleOf(f, m_doc.defaultFont()));
    }

    int textStyleAt(int formatIndex, const QTextCharFormat& f)
    {
        auto it = m_charStyleByFormat.constFind(formatIndex);
        if (it != m_charStyleByFormat.constEnd())
            return *it;
        const int style = textStyle(f);
        m_charStyleByFormat.insert(formatIndex, style);
        return style;
    }

    static QString linkOf(const QTextCharFormat& f) { return f.isAnchor() ? f.anchorHref() : QString(); }

    RichBlock paragraph(const QTextBlock& block, const QTextBlockFormat& bf)
    {
        RichBlock out;
        out.paraStyle = m_styles.paraStyleIndex(paraStyleOf(bf));
        if (block.length() <= 1) {
            const QVariant emptyText = bf.property(PropEmptyText);
            if (emptyText.isValid()) {
                RichInline empty;
                empty.textStyle = textStyle(emptyText.value<QTextFormat>().toCharFormat());
                out.inlines.append(std::move(empty));
            }
            return out;
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat f = fragment.charFormat();
            const int style = textStyleAt(fragment.charFormatIndex(), f);
            const QString link = linkOf(f);
            const QString text = fragment.text();
            if (f.isImageFormat()) {
                const auto picture = pictureOf(f.toImageFormat());
                for (qsizetype i = 0; i < text.size(); ++i) {
                    RichInline item;
                    item.kind = RichInline::Kind::Picture;
                    item.textStyle = style;
                    item.link = link;
                    item.picture = picture;
                    out.inlines.append(std::move(item));
                }
                continue;
            }
            appendText(out.inlines, text, style, link);
        }
        return out;
    }

    // Splits text at tabs and line separators and merges it with a preceding run of the same
    // style and link, so the result is in normal form.
    static void appendText(QList<RichInline>& inlines, const QString& text, int style, const QString& link)
    {
        qsizetype start = 0;
        auto flushText = [&](qsizetype end) {
            if (end <= start)
                return;
            const QStringView run = QStringView(text).mid(start, end - start);
            if (!inlines.isEmpty()) {
                RichInline& last = inlines.last();
                if (last.kind == RichInline::Kind::Text && last.textStyle == style && last.link == link) {
                    last.text += run;
                    return;
                }
            }
            RichInline item;
            item.text = run.toString();
            item.textStyle = style;
            item.link = link;
            inlines.append(std::move(item));
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text.at(i);
            RichInline::Kind kind;
            if (ch == QLatin1Char('\t'))
                kind = RichInline::Kind::Tab;
            else if (ch == QChar::LineSeparator || ch == QLatin1Char('\n') || ch == QChar::ParagraphSeparator)
                kind = RichInline::Kind::LineBreak;
            else
                continue;
            flushText(i);
            RichInline item;
            item.kind = kind;
            item.textStyle = style;
            item.link = link;
            inlines.append(std::move(item));
            start = i + 1;
        }
        flushText(text.size());
    }

    std::shared_ptr<const RichPicture> pictureOf(const QTextImageFormat& f)
    {
        const QString name = f.name();
        std::shared_ptr<const RichPicture> shared;
        auto cached = m_pictures.constFind(name);
        if (cached != m_pictures.constEnd()) {
            shared = *cached;
        } else {
            auto pic = std::make_shared<RichPicture>();
            const QByteArray stored = RichDocument::pictureData(f);
            const QVariant resource =
                stored.isEmpty() ? m_doc.resource(QTextDocument::ImageResource, QUrl(name)) : QVariant();
            if (!stored.isEmpty()) {
                pic->data = stored;
                pic->format = f.property(PropPictureFormat).toByteArray();
                if (pic->format.isEmpty()) {
                    QBuffer buffer(&pic->data);
                    pic->format = QImageReader::imageFormat(&buffer);
                }
            } else if (resource.typeId() == QMetaType::QByteArray) {
                pic->data = resource.toByteArray();
                pic->format = f.property(PropPictureFormat).toByteArray();
                if (pic->format.isEmpty()) {
                    QBuffer buffer(&pic->data);
                    pic->format = QImageReader::imageFormat(&buffer);
                }
            } else {
                QImage image;
                if (resource.typeId() == QMetaType::QImage)
                    image = resource.value<QImage>();
                else if (resource.typeId() == QMetaType::QPixmap)
                    image = resource.value<QPixmap>().toImage();
                if (!image.isNull()) {
                    QBuffer buffer(&pic->data);
                    buffer.open(QIODevice::WriteOnly);
                    image.save(&buffer, "PNG");
                    pic->format = "png";
                }
            }
            shared = pic;
            m_pictures.insert(name, shared);
        }
        const QSize stored = f.property(PropPictureStoredSize).toSize();
        const QSize display = f.hasProperty(PropPictureUndrawnSize) ? f.property(PropPictureUndrawnSize).toSize()
            : stored.isValid() && LayoutBudget::shownPictureSize(stored) == QSize(qRound(f.width()), qRound(f.height()))
                ? stored
            : (f.hasProperty(QTextFormat::ImageWidth) && f.hasProperty(QTextFormat::ImageHeight) &&
                               !f.boolProperty(PropPictureOwnSize))
                                  ? QSize(qRound(f.width()), qRound(f.height()))
                                  : QSize();
        if (display == shared->displaySize)
            return shared;
        // The same picture shown at another size.
        auto sized = std::make_shared<RichPicture>(*shared);
        sized->displaySize = display;
        return sized;
    }

    RichBlock table(QTextTable& t)
    {
        const QTextTableFormat tf = t.format();
        RichBlock out;
        out.kind = RichBlock::Kind::Table;
        const QVariant para = tf.property(PropTableParaFormat);
        out.paraStyle = m_styles.paraStyleIndex(para.isValid() ? paraStyleOf(para.value<QTextFormat>().toBlockFormat())
                                                               : RichParaStyle{});
        auto table = std::make_shared<RichTable>(t.rows(), t.columns());
        table->borderWidth = qRound(storedMeasure(tf, PropStoredBorder, tf.border(), 0, LayoutBudget::MaxPictureSide));
        table->cellPadding =
            qRound(storedMeasure(tf, PropStoredPadding, tf.cellPadding(), 0, LayoutBudget::MaxPictureSide));
        table->cellBorderWidth = tf.hasProperty(PropCellBorder) ? tf.intProperty(PropCellBorder) : 1;
        table->bestWidth = tf.width().type() == QTextLength::FixedLength ? qRound(tf.width().rawValue()) : 0;
        for (int r = 0; r < table->rows; ++r) {
            for (int c = 0; c < table->columns; ++c) {
                const QTextTableCell qcell = t.cellAt(r, c);
                if (qcell.row() != r || qcell.column() != c)
                    continue;  // covered by a span
                RichTableCell& cell = table->cell(r, c);
                cell.rowSpan = qcell.rowSpan();
                cell.colSpan = qcell.columnSpan();
                const QTextTableCellFormat cf = qcell.format().toTableCellFormat();
                switch (cf.verticalAlignment()) {
                case QTextCharFormat::AlignMiddle: cell.vAlign = RichTableCell::VAlign::Center; break;
                case QTextCharFormat::AlignBottom: cell.vAlign = RichTableCell::VAlign::Bottom; break;
                default: break;
                }
                if (cf.background().style() != Qt::NoBrush)
                    cell.background = cf.background().color();
                if (cf.hasProperty(PropCellWidth))
                    cell.width = cf.intProperty(PropCellWidth);
                cell.content = frame(qcell.begin());
            }
        }
        out.table = std::move(table);
        return out;
    }
};

} // namespace

void RichDocument::toTextDocument(QTextDocument& target, PictureDetail detail) const
{
    contentToTextDocument(content, styles, target, detail);
}

QString RichDocument::pictureProblem(const QTextDocument& target)
{
    return target.property(PictureProblemProperty).toString();
}

QByteArray RichDocument::pictureData(const QTextCharFormat& imageFormat)
{
    return imageFormat.property(PropPictureData).toByteArray();
}

void RichDocument::contentToTextDocument(const RichContent& content, const RichStyleSheet& styles,
                                         QTextDocument& target, PictureDetail detail)
{
    target.clear();
    target.setProperty(PictureProblemProperty, QVariant());
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    Writer writer(styles, target, detail);
    writer.content(cursor, content);
    cursor.endEditBlock();
}

QTextCharFormat RichDocument::textStyleFormat(const RichTextStyle& style)
{
    return charFormat(style);
}

RichDocument RichDocument::fromTextDocument(const QTextDocument& source)
{
    RichDocument doc;
    Reader reader(source, doc.styles);
    doc.content = reader.frame(source.rootFrame()->begin());
    return doc;
}

} // namespace qm::kit
