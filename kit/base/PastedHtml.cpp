#include "kit/base/PastedHtml.h"

#include "kit/base/LayoutBudget.h"

#include <QList>
#include <algorithm>
#include <map>

namespace qm::kit {

namespace {

/// A tag's name and the attributes that shape a table, as Qt's reader takes them.
struct Tag {
    QString name;  // lower case; only the first few characters are kept (no name we look for is longer)
    bool close = false;
    bool selfClosed = false;
    qint64 colSpan = 1;
    qint64 rowSpan = 1;
};

bool isSpace(QChar c)
{
    return c.isSpace() && c != QChar::ParagraphSeparator;
}

/// No span is taken larger: a table of this many columns is far past every limit already.
constexpr qint64 SpanCap = 1'000'000;
constexpr qsizetype NameCap = 12;
constexpr qsizetype ValueCap = 24;

/// Goes over HTML the way Qt's reader tokenises it: "<" opens a tag (after spaces), "<!--" a
/// comment up to "-->", "<!" anything else up to ">", "&" an entity of at most nine characters;
/// names and values are words, quoted or not, with entities decoded. Calls text(QChar) for each
/// character of text and tag(const Tag&) for each tag; stops when either returns false.
class Tokenizer {
public:
    explicit Tokenizer(QStringView html)
        : m_text(html)
    {
    }

    template <typename OnText, typename OnTag> void run(OnText&& text, OnTag&& tag)
    {
        const qsizetype len = m_text.size();
        while (m_pos < len) {
            const QChar c = m_text[m_pos++];
            if (c == QLatin1Char('<')) {
                Tag t;
                if (readTag(t) && !tag(t))
                    return;
            } else if (c == QLatin1Char('&')) {
                if (!text(entity()))
                    return;
            } else if (!text(c)) {
                return;
            }
        }
    }

private:
    bool has(QChar c, qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() && m_text[m_pos + ahead] == c;
    }

    void eatSpace()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }

    /// The character an entity after "&" stands for; "&" itself when it is none.
    QChar entity()
    {
        const qsizetype start = m_pos;
        QString name;
        bool ended = false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c.isSpace() || m_pos - start > 9)
                break;
            if (c == QLatin1Char(';')) {
                ended = true;
                break;
            }
            name += c;
        }
        if (ended) {
            static const struct {
                const char* name;
                char16_t value;
            } named[] = {{"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", 0xA0}};
            for (const auto& known : named)
                if (name == QLatin1String(known.name))
                    return QChar(known.value);
            if (name.size() > 1 && name[0] == QLatin1Char('#')) {
                bool ok = false;
                const bool hex = name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X');
                const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
                if (ok)
                    return code <= 0xFFFF ? QChar(char16_t(code)) : QChar::ReplacementCharacter;
            }
            // Other named entities stand for no letter or digit: none can spell a tag we count.
            if (!name.isEmpty() && !name.startsWith(QLatin1Char('#')))
                return QChar::ReplacementCharacter;
        }
        m_pos = start;
        return QLatin1Char('&');
    }

    /// A word as Qt's reader takes it: quoted (double quotes decode entities, single quotes do
    /// not), or up to ">", "/>", "<", "=" or a space. Keeps its first cap characters.
    QString word(qsizetype cap)
    {
        QString out;
        auto keep = [&](QChar c) {
            if (out.size() < cap)
                out += c;
        };
        if (has(QLatin1Char('"'))) {
            ++m_pos;
            while (m_pos < m_text.size()) {
                const QChar c = m_text[m_pos++];
                if (c == QLatin1Char('"'))
                    break;
                keep(c == QLatin1Char('&') ? entity() : c);
            }
        } else if (has(QLatin1Char('\''))) {
            ++m_pos;
            while (m_pos < m_text.size()) {
                const QChar c = m_text[m_pos++];
                if (c == QLatin1Char('\''))
                    break;
                keep(c);
            }
        } else {
            while (m_pos < m_text.size()) {
                const QChar c = m_text[m_pos++];
                if (c == QLatin1Char('>') || (c == QLatin1Char('/') && has(QLatin1Char('>'))) ||
                    c == QLatin1Char('<') || c == QLatin1Char('=') || c.isSpace()) {
                    --m_pos;
                    break;
                }
                keep(c == QLatin1Char('&') ? entity() : c);
            }
        }
        return out;
    }

    /// A span as Qt takes it (a whole number, spaces around it allowed); 1 for anything else.
    static qint64 span(const QString& value)
    {
        bool ok = false;
        const qint64 n = value.trimmed().toLongLong(&ok);
        if (!ok) {
            // Longer than the characters kept: a number that large is at the cap.
            const QString digits = value.trimmed();
            if (value.size() >= ValueCap && !digits.isEmpty() &&
                std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); }))
                return SpanCap;
            return 1;
        }
        return std::clamp<qint64>(n, 1, SpanCap);
    }

    /// Reads a tag after "<"; false for a comment or declaration.
    bool readTag(Tag& tag)
    {
        eatSpace();
        if (has(QLatin1Char('!'))) {
            ++m_pos;
            // As Qt's reader has it: "<!-" and two more characters open a comment.
            if (has(QLatin1Char('-')) && m_pos + 2 < m_text.size()) {
                m_pos += 3;
                const qsizetype end = m_text.indexOf(QLatin1String("-->"), m_pos);
                m_pos = end >= 0 ? end + 3 : m_text.size();
            } else {
                while (m_pos < m_text.size() && m_text[m_pos++] != QLatin1Char('>')) {
                }
            }
            return false;
        }
        if (has(QLatin1Char('/'))) {
            ++m_pos;
            tag.close = true;
            tag.name = word(NameCap).toLower().trimmed();
            while (m_pos < m_text.size() && m_text[m_pos++] != QLatin1Char('>')) {
            }
            return true;
        }
        tag.name = word(NameCap).toLower();
        if (m_pos < m_text.size() && m_text[m_pos].isSpace()) {
            while (m_pos < m_text.size()) {
                eatSpace();
                if (has(QLatin1Char('>')) || has(QLatin1Char('/')))
                    break;
                const QString key = word(NameCap).toLower();
                if (key.isEmpty())
                    break;
                eatSpace();
                QString value = QStringLiteral("1");
                if (has(QLatin1Char('='))) {
                    ++m_pos;
                    eatSpace();
                    value = word(ValueCap);
                }
                if (key == QLatin1String("colspan"))
                    tag.colSpan = span(value);
                else if (key == QLatin1String("rowspan"))
                    tag.rowSpan = span(value);
            }
        }
        while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('>')) {
            if (m_text[m_pos] == QLatin1Char('/'))
                tag.selfClosed = true;
            ++m_pos;
        }
        ++m_pos;
        return true;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

bool isNamed(const QString& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == QLatin1String(n); });
}

/// Elements Qt gives no children.
bool isEmptyElement(const QString& name)
{
    return isNamed(name, {"br", "hr", "img", "meta"});
}

bool isCell(const QString& name)
{
    return isNamed(name, {"td", "th"});
}

bool isRowGroup(const QString& name)
{
    return isNamed(name, {"thead", "tbody", "tfoot"});
}

/// Tags that start a paragraph of their own.
bool isBlock(const QString& name)
{
    return isNamed(name, {"p", "div", "br", "li", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "pre", "ul",
                          "ol", "dl", "dt", "dd", "hr", "center", "address"});
}

/// A table being counted: its rows, its widest row, and the columns cells of rows above take
/// in the rows below, by the row where they end.
struct TableCount {
    qint64 rows = 0;
    qint64 widest = 0;
    qint64 rowColumns = 0;
    qint64 carried = 0;
    std::map<qint64, qint64> carriedUntil;

    void startRow()
    {
        endRow();
        ++rows;
        rowColumns = 0;
        while (!carriedUntil.empty() && carriedUntil.begin()->first <= rows) {
            carried -= carriedUntil.begin()->second;
            carriedUntil.erase(carriedUntil.begin());
        }
    }
    void endRow() { widest = std::max(widest, rowColumns + carried); }
    void addCell(qint64 colSpan, qint64 rowSpan)
    {
        if (rows == 0)
            startRow();
        rowColumns = std::min(rowColumns + colSpan, SpanCap * SpanCap);
        if (rowSpan > 1) {
            carried += colSpan;
            carriedUntil[rows + rowSpan] += colSpan;
        }
    }
    qint64 cells() const { return rows * std::max(widest, rowColumns + carried); }
};

/// The open elements, as Qt's reader nests them.
class Nesting {
public:
    explicit Nesting(PastedHtmlShape& shape)
        : m_shape(shape)
    {
    }

    /// False once past a limit.
    bool open(const Tag& tag)
    {
        const QString& name = tag.name;
        // Cells and rows outside a table (spreadsheets put them so) make one.
        if (isCell(name)) {
            if (!closeUpTo({"tr"}))
                push(QStringLiteral("table")), push(QStringLiteral("tr")), currentTable().startRow();
        } else if (name == QLatin1String("tr")) {
            // A row group is inside a table, or at the top with no table open at all.
            if (m_tables.isEmpty() || !closeUpTo({"table", "thead", "tbody", "tfoot"}))
                push(QStringLiteral("table"));
        } else if (isRowGroup(name)) {
            closeUpTo({"table"});
        } else if (!m_open.isEmpty() && m_open.last() == name && isNamed(name, {"p", "li"})) {
            pop();
        }
        if (isEmptyElement(name) || tag.selfClosed) {
            if (name == QLatin1String("tr") && !m_tables.isEmpty())
                currentTable().startRow();
            else if (isCell(name) && !m_tables.isEmpty())
                currentTable().addCell(tag.colSpan, tag.rowSpan);
            return within();
        }
        push(name);
        if (name == QLatin1String("tr"))
            currentTable().startRow();
        else if (isCell(name))
            currentTable().addCell(tag.colSpan, tag.rowSpan);
        return within();
    }

    void close(const QString& name)
    {
        const qsizetype at = m_open.lastIndexOf(name);
        if (at < 0)
            return;
        while (m_open.size() > at)
            pop();
    }

    /// Closes what is still open at the end.
    void finish()
    {
        while (!m_open.isEmpty())
            pop();
    }

    bool within() const
    {
        return m_shape.depth <= PastedHtml::MaxDepth && m_shape.tableDepth <= PastedHtml::MaxTableDepth &&
               m_shape.cells + openCells() <= m_cellLimit;
    }

private:
    TableCount& currentTable() { return m_tables.last(); }

    /// The cells of the tables still open.
    qint64 openCells() const
    {
        qint64 sum = 0;
        for (const TableCount& table : m_tables)
            sum = std::min(sum + table.cells(), m_cellLimit + 1);
        return sum;
    }

    void push(const QString& name)
    {
        m_open.append(name);
        m_shape.depth = std::max<int>(m_shape.depth, int(m_open.size()));
        if (name == QLatin1String("table")) {
            m_tables.append(TableCount{});
            m_shape.tableDepth = std::max<int>(m_shape.tableDepth, int(m_tables.size()));
        }
    }

    void pop()
    {
        if (m_open.takeLast() == QLatin1String("table")) {
            TableCount table = m_tables.takeLast();
            table.endRow();
            m_shape.cells = std::min(m_shape.cells + table.cells(), m_cellLimit + 1);
        }
    }

    /// Closes the elements inside the innermost one named; false (nothing closed) when none is open.
    bool closeUpTo(std::initializer_list<const char*> names)
    {
        for (qsizetype at = m_open.size() - 1; at >= 0; --at)
            if (isNamed(m_open[at], names)) {
                while (m_open.size() > at + 1)
                    pop();
                return true;
            }
        return false;
    }

    PastedHtmlShape& m_shape;
    QList<QString> m_open;
    QList<TableCount> m_tables;
    /// More cells than a window lays out at once: the count need go no further.
    const qint64 m_cellLimit = LayoutBudget::ShownUnits / LayoutBudget::CellUnits;
};

} // namespace

PastedHtmlShape PastedHtml::measure(QStringView html)
{
    PastedHtmlShape shape;
    Nesting nesting(shape);
    bool hidden = false;  // inside a style sheet, a script or a page's head: no text
    QString hiddenBy;
    bool space = true;
    Tokenizer(html).run(
        [&](QChar c) {
            if (hidden)
                return true;
            if (isSpace(c)) {
                if (!space)
                    ++shape.characters;
                space = true;
            } else {
                ++shape.characters;
                space = false;
            }
            return true;
        },
        [&](const Tag& tag) {
            if (tag.close) {
                if (hidden && tag.name == hiddenBy)
                    hidden = false;
                nesting.close(tag.name);
                return true;
            }
            if (!hidden && isNamed(tag.name, {"style", "script", "head", "title"}) && !tag.selfClosed) {
                hidden = true;
                hiddenBy = tag.name;
            }
            if (isBlock(tag.name))
                ++shape.paragraphs, space = true;
            if (isCell(tag.name))
                space = true;
            return nesting.open(tag);
        });
    nesting.finish();
    return shape;
}

bool PastedHtml::fitsAsRich(const PastedHtmlShape& shape, qsizetype htmlSize)
{
    if (htmlSize > MaxCharacters || shape.depth > MaxDepth || shape.tableDepth > MaxTableDepth)
        return false;
    // As LayoutBudget counts a document: every cell holds a paragraph of its own.
    const qint64 units = shape.cells * (LayoutBudget::CellUnits + LayoutBudget::ParagraphUnits) +
                         (shape.paragraphs + 1) * LayoutBudget::ParagraphUnits +
                         shape.characters * LayoutBudget::CharUnits;
    return units <= LayoutBudget::ShownUnits;
}

bool PastedHtml::fitsAsRich(QStringView html)
{
    if (html.size() > MaxCharacters)
        return false;
    return fitsAsRich(measure(html), html.size());
}

QString PastedHtml::text(QStringView html)
{
    QString out;
    out.reserve(std::min<qsizetype>(html.size(), 64 * 1024));
    bool hidden = false;
    QString hiddenBy;
    bool pendingSpace = false;
    bool rowStarted = false;  // a cell of the current row has been written
    int cellDepth = 0;
    auto lastIs = [&](std::initializer_list<char> chars) {
        return out.isEmpty() || std::any_of(chars.begin(), chars.end(), [&](char c) { return out.back() == QLatin1Char(c); });
    };
    auto breakLine = [&] {
        pendingSpace = false;
        if (!lastIs({'\n'}))
            out += QLatin1Char('\n');
        rowStarted = false;
    };
    Tokenizer(html).run(
        [&](QChar c) {
            if (hidden)
                return true;
            if (isSpace(c) || c == QChar::ParagraphSeparator || c == QChar::Nbsp) {
                pendingSpace = true;
                return true;
            }
            if (pendingSpace && !lastIs({'\n', '\t', ' '}))
                out += QLatin1Char(' ');
            pendingSpace = false;
            out += c;
            return true;
        },
        [&](const Tag& tag) {
            const QString& name = tag.name;
            if (tag.close) {
                if (hidden && name == hiddenBy)
                    hidden = false;
                if (isCell(name))
                    cellDepth = std::max(0, cellDepth - 1);
                else if (name == QLatin1String("table") || (cellDepth == 0 && isBlock(name)))
                    breakLine();
                return true;
            }
            if (hidden)
                return true;
            if (isNamed(name, {"style", "script", "head", "title"}) && !tag.selfClosed) {
                hidden = true;
                hiddenBy = name;
                return true;
            }
            if (name == QLatin1String("tr") || name == QLatin1String("table")) {
                breakLine();
            } else if (isCell(name)) {
                pendingSpace = false;
                if (rowStarted)
                    out += QLatin1Char('\t');
                else if (!lastIs({'\n'}))
                    out += QLatin1Char('\n');  // a row starts a line of its own
                rowStarted = true;
                if (!tag.selfClosed)
                    ++cellDepth;
            } else if (isBlock(name)) {
                if (cellDepth > 0)
                    pendingSpace = true;  // a cell's lines stay in its row
                else
                    breakLine();
            }
            return true;
        });
    while (!out.isEmpty() && (out.back() == QLatin1Char('\n') || out.back() == QLatin1Char(' ')))
        out.chop(1);
    while (!out.isEmpty() && out.front() == QLatin1Char('\n'))
        out.remove(0, 1);
    return out;
}

} // namespace qm::kit
