#pragma once

// Our rich-text model: a style sheet of numbered text and paragraph styles, and content made of
// blocks (paragraphs of inline items, or tables whose cells hold content of their own). Cells
// share the style sheet of the document that holds them, so a cell costs memory in proportion to
// what it holds; a QTextDocument is built only when content is shown, edited or printed.
//
// Memory per table cell (64-bit): a RichTableCell is about 56 bytes in its row's cell array; a row
// no cell of which was ever written has no array at all (24 bytes for the row). An empty cell of a
// written row allocates nothing more (its content is an empty QList). A cell holding one short run
// of text adds one block array (~16 + 48 bytes), one inline array (~16 + 80 bytes) and the text
// (~16 + 2 bytes a character): about 230 bytes plus two bytes a character in all.
//
// Normal form: a Text inline never holds '\t', '\n', U+2028 or U+2029 (those are Tab and LineBreak
// items or paragraph ends), adjacent Text inlines differ in style or link, and a paragraph holds an
// empty Text inline only as its single item. fromPlainText, appendParagraph and fromTextDocument
// give content in normal form, and toTextDocument/fromTextDocument keep such content unchanged.
//
// The native format is described in kit/base/RichNative.md.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QTextCharFormat;
class QTextDocument;
class QTextCursor;

namespace qm::kit {

/// A numbered character style.
struct RichTextStyle {
    enum class VAlign { Normal, Superscript, Subscript };
    QString fontFamily = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = QColor(0, 0, 0);
    QColor background;            // invalid: none
    VAlign vAlign = VAlign::Normal;
    bool isLink = false;          // the hyperlink style of the document
    bool operator==(const RichTextStyle&) const = default;
};

/// A numbered paragraph style. Measures are in points.
struct RichParaStyle {
    enum class Align { Left, Center, Right, Justify };
    Align alignment = Align::Left;
    double leftIndent = 0;
    double rightIndent = 0;
    double firstIndent = 0;
    double spaceBefore = 0;
    double spaceAfter = 0;
    bool rightToLeft = false;
    bool operator==(const RichParaStyle&) const = default;
    /// The alignment as Qt's text layout takes it (logical: left is the reading start's side
    /// only after QStyle::visualAlignment).
    Qt::Alignment qtAlignment() const
    {
        switch (alignment) {
        case Align::Center: return Qt::AlignHCenter;
        case Align::Right: return Qt::AlignRight;
        case Align::Justify: return Qt::AlignJustify;
        case Align::Left: break;
        }
        return Qt::AlignLeft;
    }
};

/// A text item's characters as they stand inside one paragraph of a QTextDocument or QTextLayout:
/// line ends ("\r\n", "\n", "\r", U+2029) become line separators, and QTextDocument's own frame
/// markers (U+FDD0, U+FDD1) become U+FFFD.
QString TextWithinParagraph(const QString& text);

struct RichStyleSheet {
    QList<RichTextStyle> textStyles{RichTextStyle{}};  // style 0 always exists
    QList<RichParaStyle> paraStyles{RichParaStyle{}};  // style 0 always exists
    /// Index of an equal style, added when there is none.
    int textStyleIndex(const RichTextStyle& style);
    int paraStyleIndex(const RichParaStyle& style);
    bool operator==(const RichStyleSheet&) const = default;
};

/// A picture held in the document: the encoded bytes (PNG or JPEG) and the size it is shown at.
struct RichPicture {
    QByteArray data;
    QByteArray format;  // "png", "jpeg"
    QSize displaySize;  // pixels; empty: the picture's own size
    bool operator==(const RichPicture&) const = default;
};

/// One item inside a paragraph.
struct RichInline {
    enum class Kind { Text, LineBreak, Tab, Picture };
    Kind kind = Kind::Text;
    QString text;        // Kind::Text
    int textStyle = 0;   // index into the style sheet's text styles
    QString link;        // hyperlink target; empty: none
    std::shared_ptr<const RichPicture> picture;  // Kind::Picture (shared: pictures are immutable)
    bool operator==(const RichInline& other) const;
};

struct RichTable;

/// A paragraph, or a table.
struct RichBlock {
    enum class Kind { Paragraph, Table };
    Kind kind = Kind::Paragraph;
    int paraStyle = 0;
    QList<RichInline> inlines;         // Kind::Paragraph
    std::shared_ptr<RichTable> table;  // Kind::Table (owned; copied deeply by RichContent copies)
    bool operator==(const RichBlock& other) const;
};

/// Content without a style sheet: what a table cell or a whole document holds.
class RichContent {
public:
    RichContent() = default;
    RichContent(const RichContent& other);
    RichContent& operator=(const RichContent& other);
    RichContent(RichContent&&) noexcept = default;
    RichContent& operator=(RichContent&&) noexcept = default;
    bool operator==(const RichContent& other) const { return blocks == other.blocks; }

    QList<RichBlock> blocks;

    /// No item, or one paragraph holding nothing but empty text.
    bool isEmpty() const;
    void clear() { blocks.clear(); }
    /// Text of every paragraph, paragraphs joined by "\n", line breaks as "\n", tabs as "\t";
    /// tables give their cells' text, cells joined by "\t", rows by "\n".
    QString plainText() const;
    /// One paragraph per "\n"-separated line ("\r\n" too; any other "\r" stays a character), in
    /// the given styles, tabs as Tab items; "" gives no block at all (an empty cell).
    static RichContent fromPlainText(const QString& text, int textStyle = 0, int paraStyle = 0);
    /// Appends a paragraph of text in one style; tabs become Tab items, line ends inside the text
    /// become LineBreak items.
    void appendParagraph(const QString& text, int textStyle = 0, int paraStyle = 0);
};

struct RichTableCell {
    RichContent content;
    int width = 0;       // preferred width in pixels; 0: automatic
    int colSpan = 1;     // >1: merged with the cells to its right
    int rowSpan = 1;     // >1: merged with the cells below
    enum class VAlign { Top, Center, Bottom };
    VAlign vAlign = VAlign::Top;
    QColor background;
    bool operator==(const RichTableCell&) const = default;
};

/// A table is a list of rows; a row's cells are made the first time one of them is reached for
/// writing, so a large table that is being filled costs nothing for its empty rows, and inserting
/// or removing rows moves row handles, never cells. A cell's address stays the same while its
/// row exists, whatever rows are inserted or removed around it.
struct RichTable {
    RichTable() = default;
    RichTable(int rowCount, int columnCount);
    /// Copies are deep: the cells (and tables inside them) are never shared between two tables.
    RichTable(const RichTable& other);
    RichTable& operator=(const RichTable& other);
    RichTable(RichTable&&) noexcept = default;
    RichTable& operator=(RichTable&&) noexcept = default;
    /// The shape, to read: change it only through resize, insertRows and removeRows.
    int rows = 0;
    int columns = 0;
    int bestWidth = 0;
    int borderWidth = 1;
    int cellBorderWidth = 1;
    int cellPadding = 2;

    /// The cell for writing: its row's cells are made now when no cell of the row was written.
    RichTableCell& cell(int row, int column)
    {
        std::vector<RichTableCell>& cells = m_rows[size_t(row)];
        if (cells.empty()) [[unlikely]]
            cells.resize(size_t(columns));
        return cells[size_t(column)];
    }
    /// The cell for reading; a row never written reads as default cells.
    const RichTableCell& cell(int row, int column) const
    {
        const std::vector<RichTableCell>& cells = m_rows[size_t(row)];
        return cells.empty() ? defaultCell() : cells[size_t(column)];
    }
    /// Every cell empty, in the new shape.
    void resize(int rowCount, int columnCount);
    /// The cells in row-major order (rows * columns of them, or fewer: the rest stay default).
    void setCells(int rowCount, int columnCount, QList<RichTableCell>&& rowMajor);
    /// Empty rows before row `at` (clamped to 0..rows); spans of other rows are not adjusted.
    void insertRows(int at, int count);
    /// Removes up to `count` rows from row `at`; an `at` outside the table removes nothing.
    void removeRows(int at, int count);
    /// Calls f(cell) for every cell, row by row; the non-const form makes every row's cells.
    template <typename F> void forEachCell(F&& f)
    {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                f(cell(r, c));
    }
    template <typename F> void forEachCell(F&& f) const
    {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                f(cell(r, c));
    }
    bool operator==(const RichTable& other) const;

private:
    static const RichTableCell& defaultCell();
    // One entry per row; an empty vector is a row no cell of which was written yet.
    std::vector<std::vector<RichTableCell>> m_rows;
};

/// A whole document: a style sheet and its content.
class RichDocument {
public:
    RichStyleSheet styles;
    RichContent content;

    bool isEmpty() const { return content.isEmpty(); }
    void clear();  // content and styles back to style 0 only
    QString plainText() const { return content.plainText(); }

    /// The first table block of the document, or nullptr.
    RichTable* firstTable();
    const RichTable* firstTable() const;
    /// Appends an empty table of rows x columns and returns it.
    RichTable* appendTable(int rows, int columns);

    /// Appends content that uses the style sheet `from`, mapping its styles into this document's
    /// style sheet (adding the ones it lacks). CopyRVData is built on this.
    void appendContent(const RichContent& source, const RichStyleSheet& from);
    /// Replaces target (a cell of this document, or any content using this style sheet) by a copy
    /// of source whose styles are mapped from `from`.
    void copyInto(RichContent& target, const RichContent& source, const RichStyleSheet& from);
    /// Drops text and paragraph styles nothing refers to, renumbering the rest.
    void deleteUnusedStyles();

    /// Deepest nesting of tables inside tables that fromNative accepts; deeper input is refused.
    static constexpr int MaxTableDepth = 64;

    /// Native format: versioned UTF-8 JSON holding the whole document. Never throws: empty when
    /// there was no memory for it. cost, when given, gets what its styles, paragraphs, items and
    /// cells cost (ContentLimits::deckCost), which the reader charges against what a file of its
    /// size may spend (ContentLimits::deckBudget).
    QByteArray toNative(qint64* cost = nullptr) const;
    /// nullopt (and a reason naming the byte offset in error) when the bytes are not a whole,
    /// sound document of ours: bad JSON, another format tag, a newer version, a style number that
    /// is negative or past the style sheet, a table whose cells do not fill rows x columns or whose
    /// spans pass its edge, tables nested deeper than MaxTableDepth. Unknown members are skipped.
    /// Linear in the input; stack use is bounded whatever the input.
    static std::optional<RichDocument> fromNative(const QByteArray& bytes, QString* error = nullptr);
    /// Content of one cell or snippet with the styles it uses, the "memory stream" format.
    static QByteArray contentToNative(const RichContent& content, const RichStyleSheet& styles);
    static std::optional<RichDocument> contentFromNative(const QByteArray& bytes, QString* error = nullptr);

    /// For showing, editing and printing. Styles become char and block formats, links anchors,
    /// pictures image resources of the target (named uniquely) at their display size, tables
    /// QTextTables with spans, widths, cell alignment and background. fromTextDocument builds its
    /// style sheet from the formats it meets, numbered in order of first use (equal formats share a
    /// style), so fromTextDocument(toTextDocument(d)) equals d for content in normal form whose
    /// styles are so numbered (any document after RichDocument().appendContent(d.content, d.styles)).
    ///
    /// Each picture is decoded here, once, into an image resource, and its size is in its image
    /// format, so that laying the document out never decodes: with Shown at most at the size it is
    /// shown at (its display size, in device pixels), with Full at its own size (printing, zoom);
    /// never past FileLimits::PicturePixels. The encoded bytes travel in the image format, and are
    /// what fromTextDocument gives back. A picture that cannot be decoded gets no resource (Qt
    /// shows its sign for a missing picture).
    enum class PictureDetail { Shown, Full };
    void toTextDocument(QTextDocument& target, PictureDetail detail = PictureDetail::Shown) const;
    static RichDocument fromTextDocument(const QTextDocument& source);
    /// Content with these styles into a QTextDocument (a cell shown on its own).
    static void contentToTextDocument(const RichContent& content, const RichStyleSheet& styles,
                                      QTextDocument& target, PictureDetail detail = PictureDetail::Shown);
    /// Why a picture that the last toTextDocument or contentToTextDocument into target met could
    /// not be drawn because it is too large (the first such reason, as a sentence's end: "the
    /// picture is too large ..."); empty when every picture was drawn. Such a picture is shown as
    /// a small mark.
    static QString pictureProblem(const QTextDocument& target);
    /// The encoded bytes, as stored, of the picture an image format made by toTextDocument names;
    /// empty for an image put in the document otherwise.
    static QByteArray pictureData(const QTextCharFormat& imageFormat);
    /// The character format runs of this style get in a QTextDocument (so editing commands can
    /// give text a style of the sheet exactly as a load would).
    static QTextCharFormat textStyleFormat(const RichTextStyle& style);
};

} // namespace qm::kit

// Items and blocks hold nothing that points into themselves: a list of them grows by reallocating
// in place, never holding the old array and a new one twice its size at once (a paragraph of a
// million items would otherwise peak at three times what it holds).
Q_DECLARE_TYPEINFO(qm::kit::RichInline, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(qm::kit::RichBlock, Q_RELOCATABLE_TYPE);
