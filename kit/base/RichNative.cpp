// The native format of RichDocument: compact UTF-8 JSON, written and read by hand so that a deck
// table of 5000 rows x 28 cells is written in one pass and read in one linear pass with no
// intermediate tree. The layout is described in kit/base/RichNative.md.

#include "kit/base/RichDocument.h"
#include "kit/base/RichNativeError.h"

#include "kit/base/ContentLimits.h"
#include "kit/base/Ending.h"
#include "kit/base/TextCodec.h"

#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

namespace qm::kit {

namespace {

// toNative writes the tag and version as the first two members, and NativeReader::document demands
// them in that order. A failure before the tag matches is reported as Foreign, and a version above
// FormatVersion as Newer.
constexpr char FormatTag[] = "quizmark-rich";
constexpr int FormatVersion = 1;
// Unknown values are skipped with a bound of their own, so no input can exhaust the stack.
constexpr int MaxSkipDepth = 256;

// ---- writer -----------------------------------------------------------------------------------

/// A lone surrogate is no character and UTF-8 cannot hold it (it would be written as "?"): it is
/// written as the replacement character, which reads back as itself.
QString withoutLoneSurrogates(const QString& s)
{
    const qsizetype n = s.size();
    const QChar* d = s.constData();
    qsizetype i = 0;
    // The first loop only looks for a surrogate. When there is none, s is returned as it is, so
    // ordinary text costs no copy.
    for (; i < n; ++i) {
        if (d[i].isSurrogate())
            break;
    }
    if (i == n)
        return s;
    QString out = s;
    // From the first surrogate on, a high surrogate followed by a low one is a valid pair and both
    // halves are kept; the ++i steps over the low half. Any other surrogate becomes U+FFFD: a low
    // one alone, or a high one at the end or before a unit that is not a low half. Example: "a",
    // U+D800, "b" gives "a", U+FFFD, "b".
    for (; i < n; ++i) {
        if (out[i].isHighSurrogate() && i + 1 < n && out[i + 1].isLowSurrogate())
            ++i;
        else if (out[i].isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

// Appends the whole document to out in one pass. The three counters tally what is written in the
// units NativeReader charges: every block as a paragraph, every inline as an item, every cell as a
// cell. toNative turns them into the cost it reports.
class NativeWriter {
public:
    QByteArray out;
    // Paragraphs, items (and styles) and cells written, as the reader charges them against its budget.
    qint64 paragraphs = 0;
    qint64 items = 0;
    qint64 cells = 0;

    void raw(const char* s) { out.append(s); }
    void ch(char c) { out.append(c); }

    void string(const QString& s)
    {
        ch('"');
        // Lone surrogates are replaced first, so the UTF-8 written is always valid and the
        // reader's appendUtf8, which refuses bytes that are not UTF-8, reads every string this
        // writes.
        const QByteArray utf8 = withoutLoneSurrogates(s).toUtf8();
        const char* p = utf8.constData();
        const char* end = p + utf8.size();
        const char* run = p;
        for (; p < end; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            // Flushes the run before the special byte; the next run starts just after it.
            out.append(run, p - run);
            run = p + 1;
            switch (c) {
            case '"': raw("\\\""); break;
            case '\\': raw("\\\\"); break;
            case '\n': raw("\\n"); break;
            case '\r': raw("\\r"); break;
            case '\t': raw("\\t"); break;
            default: {
                static const char hex[] = "0123456789abcdef";
                char buf[7] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15], 0};
                raw(buf);
            }
            }
        }
        // The tail after the last escaped byte, or the whole text when nothing needed escaping.
        out.append(run, end - run);
        ch('"');
    }

    void latin1String(const QByteArray& s)
    {
        ch('"');
        out.append(s);  // callers pass only base64, colour names and format names
        ch('"');
    }

    void integer(qint64 v) { out.append(QByteArray::number(v)); }

    void number(double v)
    {
        char buf[32];
        // std::to_chars without a format gives the shortest text that reads back as the same
        // double, e.g. 10.5 as "10.5". Infinities and NaN are written as 0, since the reader's
        // number() refuses values that are not finite.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        if (ec != std::errc() || !std::isfinite(v)) {
            raw("0");
            return;
        }
        out.append(buf, end - buf);
    }

    // Members are written with a comma before every one but the first of an object.
    void key(bool& first, const char* name)
    {
        // The first flag belongs to the object being written: every member after the first gets a
        // leading comma, giving {"a":1,"b":2}.
        if (!first)
            ch(',');
        first = false;
        ch('"');
        raw(name);
        raw("\":");
    }

    static QByteArray colorName(const QColor& c)
    {
        // Opaque colours become "#rrggbb" and others "#aarrggbb". These 7- and 9-character forms
        // are the only ones the reader's color() accepts.
        return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toLatin1();
    }

    void textStyle(const RichTextStyle& s)
    {
        // Only members that differ from a default RichTextStyle are written. The reader starts
        // each style from a default one, so a missing member reads back as its default, and a
        // default style is written as "{}". Flags appear only as 1, because false is their
        // default.
        static const RichTextStyle d;
        bool first = true;
        ch('{');
        if (s.fontFamily != d.fontFamily) {
            key(first, "f");
            string(s.fontFamily);
        }
        if (s.pointSize != d.pointSize) {
            key(first, "z");
            number(s.pointSize);
        }
        if (s.bold) {
            key(first, "b");
            raw("1");
        }
        if (s.italic) {
            key(first, "i");
            raw("1");
        }
        if (s.underline) {
            key(first, "u");
            raw("1");
        }
        if (s.strikeOut) {
            key(first, "k");
            raw("1");
        }
        if (s.color != d.color) {
            key(first, "c");
            // A colour that differs from the default black but is invalid is written as "", which
            // the reader's color() turns back into an invalid QColor.
            latin1String(s.color.isValid() ? colorName(s.color) : QByteArray());
        }
        if (s.background.isValid()) {
            key(first, "g");
            latin1String(colorName(s.background));
        }
        if (s.vAlign != d.vAlign) {
            key(first, "v");
            // Normal never reaches here, so 1 stands for superscript and 2 for subscript, the
            // values the reader's textStyle() maps back.
            integer(s.vAlign == RichTextStyle::VAlign::Superscript ? 1 : 2);
        }
        if (s.isLink) {
            key(first, "l");
            raw("1");
        }
        ch('}');
    }

    void paraStyle(const RichParaStyle& s)
    {
        static const RichParaStyle d;
        bool first = true;
        ch('{');
        if (s.alignment != d.alignment) {
            key(first, "a");
            // The alignment is written as its Align number, 0 to 3, the range the reader's
            // paraStyle() accepts and casts back.
            integer(int(s.alignment));
        }
        const std::pair<const char*, double> measures[] = {{"li", s.leftIndent},  {"ri", s.rightIndent},
                                                           {"fi", s.firstIndent}, {"sb", s.spaceBefore},
                                                           {"sa", s.spaceAfter}};
        // A measure of 0 equals the default and is left out; the reader then leaves the default 0
        // in place.
        for (const auto& [name, value] : measures) {
            if (value != 0) {
                key(first, name);
                number(value);
            }
        }
        if (s.rightToLeft) {
            key(first, "r");
            raw("1");
        }
        ch('}');
    }

    void inlineItem(const RichInline& item)
    {
        // Every other item is an object. Its "k" member names the kind for line breaks, tabs and
        // pictures, while text items carry no "k": the reader takes an item without one as text.
        if (item.kind == RichInline::Kind::Text && item.textStyle == 0 && item.link.isEmpty()) {
            string(item.text);  // the common case: plain text in style 0 is a bare string
            return;
        }
        bool first = true;
        ch('{');
        switch (item.kind) {
        case RichInline::Kind::Text:
            key(first, "t");
            string(item.text);
            break;
        case RichInline::Kind::LineBreak:
            key(first, "k");
            raw("\"br\"");
            break;
        case RichInline::Kind::Tab:
            key(first, "k");
            raw("\"tab\"");
            break;
        case RichInline::Kind::Picture:
            key(first, "k");
            raw("\"pic\"");
            // A picture item whose picture pointer is null is written with its kind alone and
            // reads back as an empty picture.
            if (item.picture) {
                const RichPicture& pic = *item.picture;
                if (!pic.format.isEmpty()) {
                    key(first, "f");
                    string(QString::fromLatin1(pic.format));
                }
                key(first, "d");
                // The encoded bytes travel as Base64. "f" is written only for a known format, and
                // "w" and "h" only for a non-empty display size, so an empty size reads back
                // empty.
                latin1String(pic.data.toBase64());
                if (!pic.displaySize.isEmpty()) {
                    key(first, "w");
                    integer(pic.displaySize.width());
                    key(first, "h");
                    integer(pic.displaySize.height());
                }
            }
            break;
        }
        // Style and link come after the kind's own members, for every kind of item.
        if (item.textStyle != 0) {
            key(first, "s");
            integer(item.textStyle);
        }
        if (!item.link.isEmpty()) {
            key(first, "l");
            string(item.link);
        }
        ch('}');
    }

    void table(const RichTable& t)
    {
        bool first = true;
        ch('{');
        // "r" and "c" come first and "x" is always written, even for a table with no cells. The
        // reader therefore never takes its path for a table that lists no cells when reading this
        // writer's output.
        key(first, "r");
        integer(t.rows);
        key(first, "c");
        integer(t.columns);
        if (t.bestWidth != 0) {
            key(first, "bw");
            integer(t.bestWidth);
        }
        if (t.borderWidth != 1) {
            key(first, "b");
            integer(t.borderWidth);
        }
        if (t.cellBorderWidth != 1) {
            key(first, "cb");
            integer(t.cellBorderWidth);
        }
        if (t.cellPadding != 2) {
            key(first, "p");
            integer(t.cellPadding);
        }
        key(first, "x");
        ch('[');
        bool firstCell = true;
        // The const forEachCell reads a row never written as default cells without making them.
        // Each such cell is written as "{}", three bytes with its comma, which is the least a cell
        // costs in the reader's count check.
        t.forEachCell([&](const RichTableCell& c) {
            if (!firstCell)
                ch(',');
            firstCell = false;
            ++cells;
            cell(c);
        });
        ch(']');
        ch('}');
    }

    void cell(const RichTableCell& c)
    {
        bool first = true;
        ch('{');
        // A cell without blocks writes no "c" member and reads back with empty content, as
        // fromPlainText("") makes it.
        if (!c.content.blocks.isEmpty()) {
            key(first, "c");
            content(c.content);
        }
        if (c.width != 0) {
            key(first, "w");
            integer(c.width);
        }
        if (c.colSpan != 1) {
            key(first, "cs");
            integer(c.colSpan);
        }
        if (c.rowSpan != 1) {
            key(first, "rs");
            integer(c.rowSpan);
        }
        if (c.vAlign != RichTableCell::VAlign::Top) {
            key(first, "v");
            integer(int(c.vAlign));
        }
        if (c.background.isValid()) {
            key(first, "g");
            latin1String(colorName(c.background));
        }
        ch('}');
    }

    void content(const RichContent& c)
    {
        ch('[');
        bool firstBlock = true;
        for (const RichBlock& block : c.blocks) {
            // A table block whose table pointer is null is left out entirely: it is neither
            // written nor counted.
            if (block.kind == RichBlock::Kind::Table && !block.table)
                continue;
            if (!firstBlock)
                ch(',');
            firstBlock = false;
            // Every written block, paragraph or table, counts as one paragraph. Items count only
            // paragraphs' inlines; a table adds its cells instead.
            ++paragraphs;
            bool first = true;
            ch('{');
            if (block.paraStyle != 0) {
                key(first, "s");
                integer(block.paraStyle);
            }
            if (block.kind == RichBlock::Kind::Table) {
                key(first, "t");
                table(*block.table);
            } else if (!block.inlines.isEmpty()) {
                key(first, "i");
                ch('[');
                for (qsizetype i = 0; i < block.inlines.size(); ++i) {
                    if (i > 0)
                        ch(',');
                    inlineItem(block.inlines[i]);
                }
                items += block.inlines.size();
                ch(']');
            }
            ch('}');
        }
        ch(']');
    }
};

// ---- reader -----------------------------------------------------------------------------------

class NativeReader {
public:
    // The budget depends only on the input's size, so a short input cannot make a large model.
    // Every style, paragraph, item and cell is charged against it as it is read, before it is
    // built.
    NativeReader(const QByteArray& bytes)
        : m_begin(bytes.constData()), m_p(m_begin), m_end(m_begin + bytes.size()),
          m_limits(ContentLimits::current()), m_budget(m_limits.deckBudget(bytes.size()))
    {
    }

    // Stays empty until the first failure, then holds failure.text(). failure keeps the kind,
    // offset and detail for ReadRichNative.
    QString error;
    RichNativeError failure;

    bool document(RichDocument& doc)
    {
        // The size is recorded before anything can fail, so every failure report carries the
        // input's length.
        failure.size = m_end - m_begin;
        ws();
        if (!expect('{'))
            return false;
        // "format" and "version" come first, so a newer or foreign file is refused before its
        // body is interpreted.
        QByteArrayView name;
        if (!keyName(name))
            return false;
        if (name != "format")
            return fail(QStringLiteral("not a rich document of this program (no format tag)"));
        QString tag;
        if (!string(tag))
            return false;
        if (tag != QLatin1String(FormatTag))
            return fail(QStringLiteral("not a rich document of this program (format \"%1\")").arg(tag.left(40)));
        // From here on a failure counts as damage to our own format, or a newer version, rather
        // than a foreign file.
        m_ours = true;
        if (!comma() || !keyName(name))
            return false;
        if (name != "version")
            return fail(QStringLiteral("the document has no version"));
        qint64 version = 0;
        // The version is read within 0..1000000, and a larger number fails as out of range. Within
        // it, 2 fails as Newer and 0 as unknown.
        if (!integer(version, 0, 1'000'000))
            return false;
        if (version > FormatVersion) {
            m_newer = true;
            return fail(QStringLiteral("the document was written by a newer version (format version %1)").arg(version));
        }
        if (version < 1)
            return fail(QStringLiteral("unknown format version %1").arg(version));

        bool sawText = false;
        bool sawPara = false;
        // After the version, each member needs a leading comma. A member that appears twice is
        // read again, its earlier value cleared, and unknown members are skipped.
        for (;;) {
            ws();
            if (peek() == '}') {
                ++m_p;
                break;
            }
            if (!comma() || !keyName(name))
                return false;
            if (name == "textStyles") {
                // The file's list replaces the default style 0, and each style is charged as one
                // item.
                doc.styles.textStyles.clear();
                if (!array([&] {
                        RichTextStyle s;
                        if (!chargeItem() || !textStyle(s))
                            return false;
                        doc.styles.textStyles.append(s);
                        return true;
                    }))
                    return false;
                sawText = true;
            } else if (name == "paraStyles") {
                doc.styles.paraStyles.clear();
                if (!array([&] {
                        RichParaStyle s;
                        if (!chargeItem() || !paraStyle(s))
                            return false;
                        doc.styles.paraStyles.append(s);
                        return true;
                    }))
                    return false;
                sawPara = true;
            } else if (name == "content") {
                doc.content.blocks.clear();
                if (!content(doc.content, 0))
                    return false;
            } else if (!skipValue(0)) {
                return false;
            }
        }
        ws();
        if (m_p != m_end)
            return fail(QStringLiteral("unexpected data after the document"));
        (void)sawText;
        (void)sawPara;
        // An empty style list in the file is given back style 0, which RichStyleSheet always
        // holds.
        if (doc.styles.textStyles.isEmpty())
            doc.styles.textStyles.append(RichTextStyle{});
        if (doc.styles.paraStyles.isEmpty())
            doc.styles.paraStyles.append(RichParaStyle{});
        // While reading, style numbers were checked only for sign, because the style lists may
        // follow the content. The largest text and paragraph numbers seen are checked here, with
        // their offsets. Example: an item with "s":3 in a document of 2 text styles fails at the
        // offset of that 3.
        if (m_maxText >= doc.styles.textStyles.size())
            return failAt(m_maxTextAt, QStringLiteral("text style %1 does not exist (the document has %2)")
                                           .arg(m_maxText)
                                           .arg(doc.styles.textStyles.size()));
        if (m_maxPara >= doc.styles.paraStyles.size())
            return failAt(m_maxParaAt, QStringLiteral("paragraph style %1 does not exist (the document has %2)")
                                           .arg(m_maxPara)
                                           .arg(doc.styles.paraStyles.size()));
        return true;
    }

private:
    const char* m_begin;
    const char* m_p;
    const char* m_end;
    // -1 while no style number has been seen, so content that uses no style passes the checks at
    // the end of document().
    qint64 m_maxText = -1;
    qint64 m_maxPara = -1;
    qsizetype m_maxTextAt = 0;
    qsizetype m_maxParaAt = 0;
    bool m_ours = false;   // the format tag was ours
    bool m_newer = false;  // a newer version wrote it
    bool m_cut = false;    // the bytes ended inside the document
    // What the paragraphs, items and cells made so far cost, and the most the document's size
    // allows: a block of a few bytes makes some 50 bytes of model, an item some 140.
    const ContentLimits m_limits;
    qint64 m_spent = 0;
    qint64 m_budget;
    bool m_tooMany = false;
    qint64 m_elements = 0;  // array elements read, for the look at the ending state
    bool m_ended = false;

    /// Charges count more pieces of one kind, at bytes each.
    bool piece(qint64 bytes, qint64 count = 1)
    {
        // The charge is bytes times count, so a table that lists none of its cells pays for all
        // rows x columns of them at once. Going over the budget sets m_tooMany, and failAt then
        // reports TooMany.
        m_spent += bytes * count;
        if (m_spent <= m_budget)
            return true;
        m_tooMany = true;
        return fail(QStringLiteral("it holds more than %1 MB worth of paragraphs, items and table cells, more than a "
                                   "document of %2 bytes can")
                        .arg(m_budget / 1'000'000)
                        .arg(m_end - m_begin));
    }
    bool chargeParagraph() { return piece(m_limits.deckParagraphBytes); }
    bool chargeItem() { return piece(m_limits.deckItemBytes); }
    bool chargeCells(qint64 count = 1) { return piece(m_limits.deckCellBytes, count); }

    char peek() const { return m_p < m_end ? *m_p : '\0'; }

    bool fail(const QString& why) { return failAt(m_p - m_begin, why); }

    bool failAt(qsizetype offset, const QString& why)
    {
        if (error.isEmpty()) {
            using Kind = RichNativeError::Kind;
            // The kind is chosen in priority order: a program that is ending, then the budget, a
            // foreign tag, a newer version, input cut short, and otherwise damage. Since m_ours is
            // false until the tag matches, every failure in the opening bytes is Foreign.
            failure.kind = m_ended     ? Kind::Ended
                           : m_tooMany ? Kind::TooMany
                           : !m_ours   ? Kind::Foreign
                           : m_newer   ? Kind::Newer
                           : m_cut     ? Kind::Truncated
                                       : Kind::Damaged;
            failure.offset = offset;
            failure.detail = why;
            // Only the first failure is recorded. Each caller returns false up the stack, and any
            // later failAt call finds error already set.
            error = failure.text();
        }
        return false;
    }

    /// The picture text in [from, to) is not Base64: the message names its first byte that cannot
    /// be Base64, or the picture's whole span when every byte could (padding in the wrong place).
    bool badPictureData(qsizetype from, qsizetype to)
    {
        static constexpr std::string_view Alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
        // The scan runs over the raw bytes between the quotes, the alphabet including '='. The
        // first byte outside it is named.
        for (qsizetype at = from; at < to; ++at) {
            if (Alphabet.find(m_begin[at]) == std::string_view::npos)
                return failAt(at, QStringLiteral("bad picture data"));
        }
        // Every byte could be Base64 but the decoder still refused them, as with misplaced
        // padding, so the whole span is named.
        return failAt(from, QStringLiteral("bad picture data in bytes %1 to %2").arg(from).arg(to - 1));
    }

    bool truncated()
    {
        // Sets m_cut, so the failure is Truncated unless a kind of higher priority applies.
        m_cut = true;
        return fail(QStringLiteral("the document ends too early"));
    }

    void ws()
    {
        // Only the four JSON whitespace characters are skipped.
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool expect(char c)
    {
        ws();
        // Running out of input is reported as a cut document, not as a wrong character.
        if (m_p >= m_end)
            return truncated();
        if (*m_p != c)
            return fail(QStringLiteral("bad JSON: expected '%1'").arg(QLatin1Char(c)));
        ++m_p;
        return true;
    }

    bool comma() { return expect(','); }

    // A member name and its colon. Our names are short ASCII.
    bool keyName(QByteArrayView& name)
    {
        ws();
        if (m_p >= m_end)
            return truncated();
        if (*m_p != '"')
            return fail(QStringLiteral("bad JSON: expected a member name"));
        const char* start = ++m_p;
        // Scans straight to the closing quote; a backslash sends the name down the escaped path.
        while (m_p < m_end && *m_p != '"' && *m_p != '\\')
            ++m_p;
        if (m_p >= m_end)
            return truncated();
        if (*m_p == '\\') {
            // An escaped name is none of ours: read it properly and hand on a name nothing matches.
            m_p = start - 1;
            QString s;
            if (!string(s))
                return false;
            // A one-byte name that no member of ours has, so the member is skipped, or refused
            // where the header demands a particular name.
            name = QByteArrayView("\\");
        } else {
            // A view into the input: member names cost no allocation.
            name = QByteArrayView(start, m_p - start);
            ++m_p;
        }
        // The colon may follow after whitespace.
        return expect(':');
    }

    // Calls item() for each element of an array.
    template <typename F> bool array(F&& item)
    {
        if (!expect('['))
            return false;
        ws();
        // An empty array returns without calling item at all.
        if (peek() == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            // Every long run of the document is an array: the program may be told to end meanwhile.
            if (++m_elements % 4096 == 0 && Ending::active()) {
                m_ended = true;
                return fail(QStringLiteral("the program is ending"));
            }
            if (!item())
                return false;
            ws();
            if (m_p >= m_end)
                return truncated();
            if (*m_p == ']') {
                ++m_p;
                return true;
            }
            if (*m_p != ',')
                return fail(QStringLiteral("bad JSON: expected ',' or ']'"));
            ++m_p;
        }
    }

    // Calls member(name) for each member of an object; member reads the value.
    template <typename F> bool object(F&& member)
    {
        if (!expect('{'))
            return false;
        ws();
        if (peek() == '}') {
            ++m_p;
            return true;
        }
        QByteArrayView name;
        for (;;) {
            // member must consume the value; after it returns, only ',' or '}' may follow.
            if (!keyName(name))
                return false;
            if (!member(name))
                return false;
            ws();
            if (m_p >= m_end)
                return truncated();
            if (*m_p == '}') {
                ++m_p;
                return true;
            }
            if (*m_p != ',')
                return fail(QStringLiteral("bad JSON: expected ',' or '}'"));
            ++m_p;
        }
    }

    bool hex4(char16_t& unit)
    {
        // Fewer than four bytes left means the escape was cut short. Any 16-bit value is taken
        // here; string() deals with surrogates.
        if (m_end - m_p < 4)
            return truncated();
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexDigitValue(m_p[i]);
            if (h < 0)
                return fail(QStringLiteral("bad JSON: bad \\u escape"));
            v = v * 16 + h;
        }
        m_p += 4;
        unit = char16_t(v);
        return true;
    }

    // A run of the string's bytes as text. Every character is kept as it is, a byte-order mark
    // included (QString::fromUtf8 would drop one at the start of each run); bytes that are not
    // UTF-8 are damage, never a replacement character.
    bool appendUtf8(QString& s, const char* run, qsizetype size)
    {
        if (size == 0)
            return true;
        // Pure ASCII is appended as Latin-1, which gives the same characters without running a
        // decoder.
        bool ascii = true;
        for (qsizetype i = 0; i < size; ++i) {
            if (static_cast<unsigned char>(run[i]) >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii) {
            s += QLatin1StringView(run, size);
            return true;
        }
        // Stateless decodes each run on its own, and ConvertInitialBom keeps a leading U+FEFF as a
        // character. Any byte sequence that is not UTF-8 makes hasError true, and the failure
        // names the run's first byte.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString text = decoder.decode(QByteArrayView(run, size));
        if (decoder.hasError())
            return failAt(run - m_begin, QStringLiteral("the text holds bytes that are not UTF-8"));
        s += text;
        return true;
    }

    bool string(QString& s)
    {
        ws();
        if (m_p >= m_end)
            return truncated();
        if (*m_p != '"')
            return fail(QStringLiteral("bad JSON: expected a string"));
        // m_p now stands just past the opening quote.
        const char* start = ++m_p;
        while (m_p < m_end && *m_p != '"' && *m_p != '\\')
            ++m_p;
        if (m_p >= m_end)
            return truncated();
        // s is cleared only after the opening quote is found, so on a failure before that s keeps
        // what it held.
        s.clear();
        if (*m_p == '"') {  // the common case: nothing escaped
            if (!appendUtf8(s, start, m_p - start))
                return false;
            ++m_p;
            return true;
        }
        // Slow path: build the text run by run.
        if (!appendUtf8(s, start, m_p - start))
            return false;
        for (;;) {
            // Each turn appends one unescaped run, then handles the one escape that ends it, or
            // returns at the closing quote.
            const char* run = m_p;
            while (m_p < m_end && *m_p != '"' && *m_p != '\\')
                ++m_p;
            if (m_p >= m_end)
                return truncated();
            if (!appendUtf8(s, run, m_p - run))
                return false;
            if (*m_p == '"') {
                ++m_p;
                return true;
            }
            ++m_p;  // backslash
            if (m_p >= m_end)
                return truncated();
            const char e = *m_p++;
            switch (e) {
            case '"': s += QLatin1Char('"'); break;
            case '\\': s += QLatin1Char('\\'); break;
            case '/': s += QLatin1Char('/'); break;
            case 'b': s += QLatin1Char('\b'); break;
            case 'f': s += QLatin1Char('\f'); break;
            case 'n': s += QLatin1Char('\n'); break;
            case 'r': s += QLatin1Char('\r'); break;
            case 't': s += QLatin1Char('\t'); break;
            case 'u': {
                // at points to the backslash, so a surrogate failure names the escape's first
                // byte.
                const char* at = m_p - 2;
                char16_t unit = 0;
                if (!hex4(unit))
                    return false;
                // A surrogate stands only as the first half of a pair followed by its second
                // half; alone it is no character, and writing it back would make it "?".
                if (QChar::isLowSurrogate(unit))
                    return failAt(at - m_begin, QStringLiteral("bad JSON: lone surrogate in a \\u escape"));
                if (QChar::isHighSurrogate(unit)) {
                    char16_t low = 0;
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return failAt(at - m_begin, QStringLiteral("bad JSON: lone surrogate in a \\u escape"));
                    m_p += 2;
                    if (!hex4(low))
                        return false;
                    if (!QChar::isLowSurrogate(low))
                        return failAt(at - m_begin, QStringLiteral("bad JSON: lone surrogate in a \\u escape"));
                    s += QChar(unit);
                    s += QChar(low);
                } else {
                    s += QChar(unit);
                }
                break;
            }
            default:
                return fail(QStringLiteral("bad JSON: unknown escape"));
            }
        }
    }

    bool integer(qint64& value, qint64 lo, qint64 hi)
    {
        ws();
        const char* start = m_p;
        // ws() has already run. std::from_chars takes an optional '-' and digits, but no '+', and
        // fails with result_out_of_range past qint64.
        auto [end, ec] = std::from_chars(m_p, m_end, value);
        if (ec == std::errc::result_out_of_range)
            return fail(QStringLiteral("number out of range"));
        if (ec != std::errc() || end == start)
            return m_p >= m_end ? truncated() : fail(QStringLiteral("bad JSON: expected a whole number"));
        m_p = end;
        // "1.5" or "1e3" reads as 1 and then fails here, so a fraction where a whole number
        // belongs is refused rather than cut off.
        if (m_p < m_end && (*m_p == '.' || *m_p == 'e' || *m_p == 'E'))
            return fail(QStringLiteral("expected a whole number"));
        if (value < lo || value > hi)
            return failAt(start - m_begin, QStringLiteral("number %1 out of range %2..%3").arg(value).arg(lo).arg(hi));
        return true;
    }

    bool intField(int& field, qint64 lo, qint64 hi)
    {
        qint64 v = 0;
        if (!integer(v, lo, hi))
            return false;
        // Every range passed to intField lies within int, so the narrowing keeps the value.
        field = int(v);
        return true;
    }

    bool flag(bool& field)
    {
        qint64 v = 0;
        // A flag is exactly 0 or 1; the writer only ever writes 1.
        if (!integer(v, 0, 1))
            return false;
        field = v != 0;
        return true;
    }

    bool number(double& value)
    {
        ws();
        const char* start = m_p;
        // std::from_chars for double also reads exponents, "inf" and "nan". The finite check
        // refuses the last two, and the bound keeps measures within ±1000000 points. Example: 2e6
        // fails. m_p has not moved yet, so the failure names the number's first byte.
        auto [end, ec] = std::from_chars(m_p, m_end, value);
        if (ec != std::errc() || end == start)
            return m_p >= m_end ? truncated() : fail(QStringLiteral("bad JSON: expected a number"));
        if (!std::isfinite(value) || value < -1e6 || value > 1e6)
            return fail(QStringLiteral("measure out of range"));
        m_p = end;
        return true;
    }

    bool color(QColor& c)
    {
        QString name;
        if (!string(name))
            return false;
        // "" is how the writer marks an invalid colour.
        if (name.isEmpty()) {
            c = QColor();
            return true;
        }
        // Only the forms the writer uses: "#rrggbb" and "#aarrggbb" (the 12- and 16-bit forms Qt
        // also reads would not come back as they were).
        c = QColor::fromString(name);
        // A name such as "red" is valid for QColor::fromString but fails the '#' test. At most 20
        // characters of the name go into the message.
        if (!c.isValid() || !name.startsWith(QLatin1Char('#')) || (name.size() != 7 && name.size() != 9))
            return fail(QStringLiteral("bad colour \"%1\"").arg(name.left(20)));
        return true;
    }

    bool skipValue(int depth)
    {
        // depth counts nesting within one skipped value. Style, item, table and cell members start
        // it at 1, so a skip adds at most MaxSkipDepth levels on top of the table nesting,
        // whatever the table depth.
        if (depth > MaxSkipDepth)
            return fail(QStringLiteral("unknown data nested too deeply"));
        ws();
        if (m_p >= m_end)
            return truncated();
        switch (*m_p) {
        case '{':
            // The names of a skipped object's members are read but ignored.
            return object([&](QByteArrayView) { return skipValue(depth + 1); });
        case '[':
            return array([&] { return skipValue(depth + 1); });
        case '"': {
            QString s;
            return string(s);
        }
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default: {
            double d;
            const char* start = m_p;
            auto [end, ec] = std::from_chars(m_p, m_end, d);
            // result_out_of_range is let through, so a number such as 1e999 in an unknown member
            // is skipped rather than refused. A byte that starts no JSON value fails.
            if (end == start || (ec != std::errc() && ec != std::errc::result_out_of_range))
                return fail(QStringLiteral("bad JSON: unexpected character"));
            m_p = end;
            return true;
        }
        }
    }

    bool literal(const char* word)
    {
        const qsizetype n = qsizetype(std::strlen(word));
        // Too few bytes for the word means the input was cut; wrong bytes are damage.
        if (m_end - m_p < n)
            return truncated();
        if (std::memcmp(m_p, word, n) != 0)
            return fail(QStringLiteral("bad JSON: unexpected character"));
        m_p += n;
        return true;
    }

    bool textStyle(RichTextStyle& s)
    {
        // Members may come in any order, a repeated one overwrites the earlier value, and unknown
        // ones are skipped.
        return object([&](QByteArrayView k) {
            if (k == "f")
                return string(s.fontFamily);
            if (k == "z")
                return number(s.pointSize);
            if (k == "b")
                return flag(s.bold);
            if (k == "i")
                return flag(s.italic);
            if (k == "u")
                return flag(s.underline);
            if (k == "k")
                return flag(s.strikeOut);
            if (k == "c")
                return color(s.color);
            if (k == "g")
                return color(s.background);
            if (k == "v") {
                int v = 0;
                if (!intField(v, 0, 2))
                    return false;
                // 0 and any value not listed here map to Normal, within the 0..2 range just
                // checked.
                s.vAlign = v == 1 ? RichTextStyle::VAlign::Superscript
                                  : v == 2 ? RichTextStyle::VAlign::Subscript : RichTextStyle::VAlign::Normal;
                return true;
            }
            if (k == "l")
                return flag(s.isLink);
            return skipValue(1);
        });
    }

    bool paraStyle(RichParaStyle& s)
    {
        return object([&](QByteArrayView k) {
            if (k == "a") {
                int v = 0;
                if (!intField(v, 0, 3))
                    return false;
                // 0..3 map in Align's declaration order, Left, Center, Right, Justify, which the
                // writer also uses.
                s.alignment = RichParaStyle::Align(v);
                return true;
            }
            if (k == "li")
                return number(s.leftIndent);
            if (k == "ri")
                return number(s.rightIndent);
            if (k == "fi")
                return number(s.firstIndent);
            if (k == "sb")
                return number(s.spaceBefore);
            if (k == "sa")
                return number(s.spaceAfter);
            if (k == "r")
                return flag(s.rightToLeft);
            return skipValue(1);
        });
    }

    bool styleIndex(int& field, qint64& maxSeen, qsizetype& maxAt, const char* what)
    {
        ws();
        const qsizetype at = m_p - m_begin;
        qint64 v = 0;
        // The whole int range is accepted here so that a negative number gets its own message.
        // Numbers past the style sheet are refused at the end of document().
        if (!integer(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
            return false;
        if (v < 0)
            return failAt(at, QStringLiteral("negative %1 style number %2").arg(QLatin1String(what)).arg(v));
        // Only a strictly larger number moves the record, so the offset kept is that of the first
        // occurrence of the largest number.
        if (v > maxSeen) {
            maxSeen = v;
            maxAt = at;
        }
        field = int(v);
        return true;
    }

    bool inlineItem(RichInline& item)
    {
        ws();
        // A bare string becomes a text item in style 0 with no link, the defaults of RichInline.
        if (peek() == '"')
            return string(item.text);
        // Members may come in any order, so the kind, picture and size are gathered while reading
        // and applied only after the object closes.
        QByteArray kind;
        std::shared_ptr<RichPicture> pic;
        int w = -1;
        int h = -1;
        const qsizetype at = m_p - m_begin;
        const bool ok = object([&](QByteArrayView k) {
            if (k == "t")
                return string(item.text);
            if (k == "s")
                return styleIndex(item.textStyle, m_maxText, m_maxTextAt, "text");
            if (k == "l")
                return string(item.link);
            if (k == "k") {
                QString s;
                if (!string(s))
                    return false;
                kind = s.toLatin1();
                return true;
            }
            if (k == "f" || k == "d") {
                // The picture is made by whichever of "f" and "d" comes first. Items of other
                // kinds that carry these members drop it at the end.
                if (!pic)
                    pic = std::make_shared<RichPicture>();
                ws();
                // ws() has left m_p on the opening quote, so +1 is the first byte of the Base64
                // text.
                const qsizetype dataAt = m_p - m_begin + 1; // after the opening quote
                QString s;
                if (!string(s))
                    return false;
                if (k == "f") {
                    // A format is a short Latin-1 name ("png"); anything else could not be written back.
                    for (const QChar c : s) {
                        // A character above 0xFF would be lost by toLatin1, so it is refused.
                        if (c.unicode() > 0xFF)
                            return fail(QStringLiteral("bad picture format"));
                    }
                    pic->format = s.toLatin1();
                    return true;
                }
                // AbortOnBase64DecodingErrors fails on any byte that is not Base64, rather than
                // skipping it.
                auto decoded = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded)
                    return badPictureData(dataAt, m_p - m_begin - 1);
                pic->data = std::move(*decoded);
                return true;
            }
            if (k == "w")
                return intField(w, 0, 1'000'000);
            if (k == "h")
                return intField(h, 0, 1'000'000);
            return skipValue(1);
        });
        if (!ok)
            return false;
        // Only a text item has text (the writer writes none for the others).
        if (!kind.isEmpty() && kind != "text")
            item.text.clear();
        if (kind.isEmpty() || kind == "text") {
            item.kind = RichInline::Kind::Text;
        } else if (kind == "br") {
            item.kind = RichInline::Kind::LineBreak;
        } else if (kind == "tab") {
            item.kind = RichInline::Kind::Tab;
        } else if (kind == "pic") {
            item.kind = RichInline::Kind::Picture;
            // A picture item without "f" or "d" gets an empty picture, as the writer writes one
            // whose pointer is null. The size is kept only when both sides are positive: w 100
            // with h 0 leaves it empty.
            if (!pic)
                pic = std::make_shared<RichPicture>();
            // An empty size is the picture's own size, as the writer has it.
            if (w > 0 && h > 0)
                pic->displaySize = QSize(w, h);
            item.picture = std::move(pic);
        } else {
            // An unknown kind fails at the item's opening brace, naming at most 20 characters of
            // the kind.
            return failAt(at, QStringLiteral("unknown item kind \"%1\"").arg(QString::fromLatin1(kind.left(20))));
        }
        return true;
    }

    bool table(RichTable& t, int depth)
    {
        const qsizetype at = m_p - m_begin;
        // -1 until "x" is read: the table listed none of its cells.
        qsizetype cellsSeen = -1;
        int rows = 0;
        int columns = 0;
        QList<RichTableCell> cells;
        const bool ok = object([&](QByteArrayView k) {
            if (k == "r")
                return intField(rows, 0, 10'000'000);
            if (k == "c")
                return intField(columns, 0, 100'000);
            if (k == "bw")
                return intField(t.bestWidth, 0, 1'000'000);
            if (k == "b")
                return intField(t.borderWidth, 0, 1000);
            if (k == "cb")
                return intField(t.cellBorderWidth, 0, 1000);
            if (k == "p")
                return intField(t.cellPadding, 0, 1000);
            // "x" may come before "r" and "c". The reserve then uses whatever shape is known so
            // far, and the count is checked only after the object has closed.
            if (k == "x") {
                cells.clear();
                // Reserve from what the bytes can hold, never from a count the file claims.
                const qsizetype expected = qsizetype(rows) * columns;
                // Each listed cell takes at least two bytes, "{}", so the bytes left bound what
                // the list can hold. Example: 1000000 x 28 with 500 bytes left reserves 250 cells.
                cells.reserve(std::min<qsizetype>(expected, (m_end - m_p) / 2));
                if (!array([&] {
                        // Each cell is charged before it is read, so a list longer than the budget
                        // allows stops at the budget.
                        if (!chargeCells())
                            return false;
                        cells.emplace_back();
                        // The depth is passed on unchanged; cell() adds one for the content it
                        // holds.
                        return cell(cells.back(), depth);
                    }))
                    return false;
                cellsSeen = cells.size();
                return true;
            }
            return skipValue(1);
        });
        if (!ok)
            return false;
        // Example: 1000000 rows x 1 column in a 90-byte file claims 1000000 cells, above 90 / 3 =
        // 30, and fails.
        const qsizetype claimed = qsizetype(rows) * columns;
        // No cells listed means all empty, but only for as many cells as the file could have
        // listed (the writer spends at least three bytes a cell): rows and columns are claims, and
        // a few bytes claiming a million rows must not make a million rows of cells.
        if (cellsSeen < 0 && claimed > (m_end - m_begin) / 3)
            return failAt(at, QStringLiteral("a table of %1 x %2 lists none of its cells").arg(rows).arg(columns));
        // Unlisted empty cells cost as much to keep and to lay out as listed ones.
        if (cellsSeen < 0 && !chargeCells(claimed))
            return false;
        // A listed count must equal rows x columns exactly: a 2 x 3 table listing 5 cells fails.
        if (cellsSeen >= 0 && cells.size() != claimed)
            return failAt(at, QStringLiteral("a table of %1 x %2 holds %3 cells")
                                  .arg(rows)
                                  .arg(columns)
                                  .arg(cells.size()));
        // With no cells listed, the list is empty and every cell stays default.
        t.setCells(rows, columns, std::move(cells));
        // A span must end inside the table. Example: in 3 rows, a cell in row 2 with rowSpan 2
        // fails, since 2 > 3 - 2 = 1.
        for (int r = 0; r < t.rows; ++r) {
            for (int c = 0; c < t.columns; ++c) {
                const RichTableCell& cell = t.cell(r, c);
                if (cell.rowSpan > t.rows - r || cell.colSpan > t.columns - c)
                    return failAt(at, QStringLiteral("cell %1,%2 spans past the table's edge").arg(r).arg(c));
            }
        }
        return true;
    }

    bool cell(RichTableCell& c, int depth)
    {
        return object([&](QByteArrayView k) {
            // A cell's content sits one table deeper than the table holding the cell.
            if (k == "c")
                return content(c.content, depth + 1);
            if (k == "w")
                return intField(c.width, 0, 1'000'000);
            // Spans start at 1, so a cell always covers itself.
            if (k == "cs")
                return intField(c.colSpan, 1, 100'000);
            if (k == "rs")
                return intField(c.rowSpan, 1, 10'000'000);
            if (k == "v") {
                int v = 0;
                if (!intField(v, 0, 2))
                    return false;
                // 0..2 map to Top, Center and Bottom in declaration order, as the writer numbers
                // them.
                c.vAlign = RichTableCell::VAlign(v);
                return true;
            }
            if (k == "g")
                return color(c.background);
            return skipValue(1);
        });
    }

    bool block(RichBlock& b, int depth)
    {
        return object([&](QByteArrayView k) {
            if (k == "s")
                return styleIndex(b.paraStyle, m_maxPara, m_maxParaAt, "paragraph");
            if (k == "i")
                return array([&] {
                    if (!chargeItem())
                        return false;
                    b.inlines.emplace_back();
                    return inlineItem(b.inlines.back());
                });
            if (k == "t") {
                // "t" turns the block into a table; a repeated "t" replaces the earlier table.
                b.kind = RichBlock::Kind::Table;
                b.table = std::make_shared<RichTable>();
                return table(*b.table, depth);
            }
            return skipValue(1);
        });
    }

    // depth counts the tables around this content; the stack use per level is fixed.
    bool content(RichContent& c, int depth)
    {
        // Document content is depth 0 and the content of a top-level table's cell is depth 1, so
        // content inside 64 nested tables is still read.
        if (depth > RichDocument::MaxTableDepth)
            return fail(QStringLiteral("tables nested more than %1 deep").arg(RichDocument::MaxTableDepth));
        return array([&] {
            if (!chargeParagraph())
                return false;
            c.blocks.emplace_back();
            if (!block(c.blocks.back(), depth))
                return false;
            // A block that held both "i" and "t" keeps only its table.
            if (c.blocks.back().kind == RichBlock::Kind::Table)
                c.blocks.back().inlines.clear();
            return true;
        });
    }
};

} // namespace

QByteArray RichDocument::toNative(qint64* cost) const
{
    // Any allocation failure while writing gives an empty result rather than an exception.
    try {
        NativeWriter w;
        w.out.reserve(4096);
        // Format and version come first, the order NativeReader::document demands.
        w.raw("{\"format\":\"");
        w.raw(FormatTag);
        w.raw("\",\"version\":");
        w.integer(FormatVersion);
        w.raw(",\"textStyles\":[");
        for (qsizetype i = 0; i < styles.textStyles.size(); ++i) {
            if (i > 0)
                w.ch(',');
            w.textStyle(styles.textStyles[i]);
        }
        w.raw("],\"paraStyles\":[");
        for (qsizetype i = 0; i < styles.paraStyles.size(); ++i) {
            if (i > 0)
                w.ch(',');
            w.paraStyle(styles.paraStyles[i]);
        }
        w.raw("],\"content\":");
        w.content(content);
        w.ch('}');
        // Styles are counted with the items, as the reader charges each style as one item.
        if (cost)
            *cost = ContentLimits::current().deckCost(w.paragraphs, w.items + styles.textStyles.size() + styles.paraStyles.size(),
                                                      w.cells);
        return w.out;
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
}

QString RichNativeError::text() const
{
    // An error whose kind is None has no text.
    if (kind == Kind::None)
        return QString();
    // A negative offset, as the TooLarge failure below uses, gives the detail without a byte
    // position.
    return offset < 0 ? detail : detail + QStringLiteral(" (at byte %1)").arg(offset);
}

std::optional<RichDocument> ReadRichNative(const QByteArray& bytes, RichNativeError* error)
{
    try {
        RichDocument doc;
        NativeReader reader(bytes);
        // On failure the reader's record is copied out as it stands; on success error is reset to
        // a default RichNativeError.
        if (!reader.document(doc)) {
            if (error)
                *error = reader.failure;
            return std::nullopt;
        }
        if (error)
            *error = RichNativeError{};
        return doc;
    } catch (const std::bad_alloc&) {
        // An allocation failure anywhere in reading is reported as TooLarge, with offset -1 and
        // the input's size.
        if (error)
            *error = RichNativeError{RichNativeError::Kind::TooLarge, -1, bytes.size(),
                                     QStringLiteral("the document is too large to load")};
        return std::nullopt;
    }
}

std::optional<RichDocument> RichDocument::fromNative(const QByteArray& bytes, QString* error)
{
    // Keeps only the text of the reason; callers that need the kind use ReadRichNative.
    RichNativeError why;
    std::optional<RichDocument> doc = ReadRichNative(bytes, &why);
    if (error)
        *error = why.text();
    return doc;
}

} // namespace qm::kit
