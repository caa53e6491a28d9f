#include "kit/IniFile.h"

#include "kit/AtomicFile.h"
#include "kit/ContentLimits.h"
#include "kit/Paths.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace qm::kit {

namespace {

// The escaped form of a value: a backslash and a double quote, the escaped text, a double quote.
// A value of a settings file written by hand or by an earlier version practically never has that
// shape, and when it does it reads as before unless it stands for a value the writer escapes.
const QLatin1String EscapedOpen("\\\"");
constexpr QChar EscapedClose = QLatin1Char('"');

/// Characters that end a line in some reader, or that no text editor shows: C0 and C1 controls,
/// DEL, and the Unicode line and paragraph separators.
bool mustEscape(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

int hexDigit(QChar c)
{
    return c.unicode() < 0x80 ? hexDigitValue(char(c.unicode())) : -1;
}

bool needsEscapedForm(const QString& value);

/// The text a value in the escaped form stands for; nullopt when text is not in that form (a
/// missing quote, a stray backslash, a bad escape) or stands for a value the writer does not
/// escape. A value that is itself in the escaped form is checked the same way, one level down:
/// each level at least doubles the backslashes, so there are few levels.
std::optional<QString> decodeEscaped(QStringView text)
{
    if (text.size() < EscapedOpen.size() + 1 || !text.startsWith(EscapedOpen) || !text.endsWith(EscapedClose))
        return std::nullopt;
    const QStringView body = text.mid(EscapedOpen.size(), text.size() - EscapedOpen.size() - 1);
    QString out;
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        QChar c = body[i];
        if (c == QLatin1Char('\\')) {
            if (++i >= body.size())
                return std::nullopt;
            const QChar kind = body[i];
            int digits = 0;
            if (kind == QLatin1Char('n'))
                c = QLatin1Char('\n');
            else if (kind == QLatin1Char('r'))
                c = QLatin1Char('\r');
            else if (kind == QLatin1Char('t'))
                c = QLatin1Char('\t');
            else if (kind == QLatin1Char('\\'))
                c = kind;
            else if (kind == QLatin1Char('x'))
                digits = 2;
            else if (kind == QLatin1Char('u'))
                digits = 4;
            else
                return std::nullopt;
            if (digits > 0) {
                if (i + digits >= body.size())
                    return std::nullopt;
                char16_t code = 0;
                for (int d = 1; d <= digits; ++d) {
                    const int v = hexDigit(body[i + d]);
                    if (v < 0)
                        return std::nullopt;
                    code = char16_t(code * 16 + v);
                }
                i += digits;
                c = QChar(code);
            }
        }
        out += c;
    }
    if (!needsEscapedForm(out))
        return std::nullopt;
    return out;
}

bool needsEscapedForm(const QString& value)
{
    return std::any_of(value.cbegin(), value.cend(), mustEscape) || decodeEscaped(QStringView(value).trimmed());
}

QString escaped(const QString& value)
{
    static const char* const hex = "0123456789ABCDEF";
    QString out = EscapedOpen;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (mustEscape(c) && u <= 0xFF)
            out += QLatin1String("\\x") + QLatin1Char(hex[u >> 4]) + QLatin1Char(hex[u & 15]);
        else if (mustEscape(c))
            out += QLatin1String("\\u") + QLatin1Char(hex[u >> 12]) + QLatin1Char(hex[(u >> 8) & 15]) +
                   QLatin1Char(hex[(u >> 4) & 15]) + QLatin1Char(hex[u & 15]);
        else
            out += c;
    }
    out += EscapedClose;
    return out;
}

} // namespace

IniFile::IniFile(const QString& path)
{
    load(path);
}

IniFile IniFile::replacing(const QString& path)
{
    IniFile ini;
    ini.m_path = path;
    bool missing = false;
    if (const std::optional<QByteArray> bytes =
            Paths::readRegular(path, FileLimits::Settings, &ini.m_readError, &missing)) {
        ini.m_existed = true;
        ini.m_encoding = encodingOf(*bytes);
    } else if (missing) {
        ini.m_readError.clear();
    }
    return ini;
}

QString IniFile::fold(QStringView name)
{
    // Only A..Z fold: the original's ini names are ANSI and fold nothing else. Built in one
    // allocation: indexing a companion file folds thousands of key names.
    QString out(name.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (const QChar c : name)
        *to++ = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
    return out;
}

bool IniFile::load(const QString& path)
{
    m_path = path;
    m_lines.clear();
    m_existed = false;
    m_indexDirty = true;
    m_readError.clear();
    bool missing = false;
    const std::optional<QByteArray> bytes = Paths::readRegular(path, FileLimits::Settings, &m_readError, &missing);
    if (!bytes) {
        if (missing)
            m_readError.clear();
        return false;
    }
    m_existed = true;
    const DecodedText decoded = decodeText(*bytes);
    m_encoding = decoded.encoding;
    const QString& text = decoded.text;
    m_trailingNewline = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    // Counted before a line is made: a line of two bytes costs some 50 as a string, and the most
    // lines a settings file holds keep its lines and their index in proportion to it.
    const qint64 maxLines = ContentLimits::current().settingsLines;
    const qsizetype lineCount = text.count(QLatin1Char('\n')) + (m_trailingNewline ? 0 : 1);
    if (lineCount > maxLines) {
        m_readError = path + QStringLiteral(": it holds more than %1 lines, more than a settings file can")
                                 .arg(maxLines);
        // Refused as a file too large to read is: nothing of it is taken.
        m_existed = false;
        return false;
    }
    m_lines.reserve(lineCount);
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = n;
        qsizetype lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == QLatin1Char('\r'))
            --lineEnd;
        m_lines.append(text.mid(start, lineEnd - start));
        start = end + 1;
    }
    return true;
}

void IniFile::reindex() const
{
    m_index.clear();
    m_sectionOrder.clear();
    QString current = QStringLiteral("\x01none");
    SectionIndex* section = &m_index[current];
    m_sectionOrder.append(current);
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines[i];
        const QStringView trimmed = QStringView(line).trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            if (close > 0) {
                current = fold(trimmed.mid(1, close - 1).trimmed());
                if (!m_index.contains(current)) {
                    m_sectionOrder.append(current);
                    section = &m_index[current];
                    section->headerLine = i;
                    section->lastLine = i;
                    // Sized for the rest of the file at once: a companion file is one section of
                    // thousands of keys, and growing the table step by step rehashed them again
                    // and again.
                    section->keys.reserve(m_lines.size() - i);
                } else {
                    // A repeated section continues the first one for lookups, like the profile API.
                    section = &m_index[current];
                }
                continue;
            }
        }
        section->lastLine = i;
        if (trimmed.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The first of two equal keys wins.
        QString key = fold(QStringView(line).left(eq).trimmed());
        if (!section->keys.contains(key))
            section->keys.insert(std::move(key), i);
    }
    m_indexDirty = false;
}

void IniFile::noteLineInserted(int at, SectionIndex& owner, const QString& foldedKey) const
{
    // Shifting the line numbers behind the new line keeps the index valid: a companion file holds
    // thousands of progress lines, and indexing them again after every default option written at
    // the first open cost more than reading the deck.
    if (at < m_lines.size() - 1) {
        for (SectionIndex& section : m_index) {
            if (section.headerLine >= at)
                ++section.headerLine;
            if (section.lastLine >= at)
                ++section.lastLine;
            for (int& line : section.keys)
                if (line >= at)
                    ++line;
        }
    }
    owner.lastLine = std::max(owner.lastLine, at);
    if (!owner.keys.contains(foldedKey))
        owner.keys.insert(foldedKey, at);
}

const IniFile::SectionIndex* IniFile::findSection(const QString& section) const
{
    if (m_indexDirty)
        reindex();
    auto it = m_index.constFind(fold(section));
    if (it == m_index.constEnd() || it->headerLine < 0)
        return nullptr;
    return &*it;
}

int IniFile::findKeyLine(const QString& section, const QString& key) const
{
    const SectionIndex* index = findSection(section);
    if (!index)
        return -1;
    return index->keys.value(fold(key), -1);
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findKeyLine(section, key) >= 0;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int line = findKeyLine(section, key);
    if (line < 0)
        return defaultValue;
    const QString& text = m_lines[line];
    const QStringView value = QStringView(text).mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (value.startsWith(EscapedOpen))
        if (std::optional<QString> decoded = decodeEscaped(value))
            return *std::move(decoded);
    return value.toString();
}

QString IniFile::keyLine(const QString& key, const QString& value)
{
    return key + QLatin1Char('=') + (needsEscapedForm(value) ? escaped(value) : value);
}

QString IniFile::readsBackAs(const QString& value)
{
    return needsEscapedForm(value) ? value : value.trimmed();
}

int IniFile::parseInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > 0x7FFFFFFFLL)
            value = 0x7FFFFFFFLL;
        ++i;
    }
    return static_cast<int>(negative ? -value : value);
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    const int line = findKeyLine(section, key);
    if (line < 0)
        return defaultValue;
    return parseInt(readString(section, key));
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString newLine = keyLine(key, value);
    const int line = findKeyLine(section, key);
    if (line >= 0) {
        m_lines[line] = newLine;
        return;
    }
    const SectionIndex* index = findSection(section);
    if (!index) {
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(newLine);
        m_indexDirty = true;
        return;
    }
    const int insertAt = index->lastLine + 1;
    m_lines.insert(insertAt, newLine);
    const QStringView name = QStringView(key).trimmed();
    if (name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('[')) || name.contains(QLatin1Char('='))) {
        // Read back, such a line is a comment, a header or another key: the index is built anew.
        m_indexDirty = true;
        return;
    }
    // A key whose trimmed name differs from the one asked for is indexed by its trimmed name,
    // as reading the file again would.
    noteLineInserted(insertAt, const_cast<SectionIndex&>(*index), fold(name));
}

void IniFile::writeInt(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::removeKey(const QString& section, const QString& key)
{
    const int line = findKeyLine(section, key);
    if (line >= 0) {
        m_lines.removeAt(line);
        m_indexDirty = true;
    }
}

QStringList& IniFile::mutableLines()
{
    m_indexDirty = true;
    return m_lines;
}

void IniFile::appendLine(const QString& line)
{
    m_lines.append(line);
    m_indexDirty = true;
}

QByteArray IniFile::toBytes() const
{
    QString text;
    qsizetype size = 0;
    for (const QString& line : m_lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : m_lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    // A file read in Windows-1252 is written back in it while that keeps its text: a value holding
    // a character Windows-1252 lacks would be written as '?', and Windows-1252 bytes that happen to
    // form UTF-8 (once a value holding the file's only other bytes is rewritten) would be read as
    // UTF-8, as other text. Such a file is written in UTF-8, which reads back as written.
    if (m_encoding == TextEncoding::Windows1252 && fitsWindows1252(text)) {
        QByteArray bytes = encodeText(text, m_encoding);
        if (encodingOf(bytes) == TextEncoding::Windows1252)
            return bytes;
    }
    return encodeText(text, m_encoding == TextEncoding::Windows1252 ? TextEncoding::Utf8 : m_encoding);
}

bool IniFile::save(QString* error) const
{
    return saveAs(m_path, error);
}

bool IniFile::saveAs(const QString& path, QString* error) const
{
    return AtomicFile::write(path, toBytes(), error);
}

} // namespace qm::kit
