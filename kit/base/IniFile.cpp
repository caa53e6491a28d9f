#include "kit/base/IniFile.h"

#include "kit/base/AtomicFile.h"
#include "kit/base/ContentLimits.h"
#include "kit/base/Paths.h"

#include <QFile>
#include <QStringDecoder>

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

/// Whether the character at i is half of a pair without its other half: no encoding holds one, and
/// it would be written as '?'.
bool isLoneSurrogate(const QString& value, qsizetype i)
{
    const QChar c = value[i];
    if (c.isHighSurrogate())
        return i + 1 >= value.size() || !value[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !value[i - 1].isHighSurrogate();
    return false;
}

bool hasLoneSurrogate(const QString& value)
{
    for (qsizetype i = 0; i < value.size(); ++i)
        if (value[i].isSurrogate() && isLoneSurrogate(value, i))
            return true;
    return false;
}

bool needsEscapedForm(const QString& value)
{
    return std::any_of(value.cbegin(), value.cend(), mustEscape) || hasLoneSurrogate(value) ||
           decodeEscaped(QStringView(value).trimmed());
}

QString escaped(const QString& value)
{
    static const char* const hex = "0123456789ABCDEF";
    QString out = EscapedOpen;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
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
        else if (mustEscape(c) || (c.isSurrogate() && isLoneSurrogate(value, i)))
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
        ini.refuseManyLines(*bytes);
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

bool IniFile::refuseManyLines(const QByteArray& bytes)
{
    // Counted in the bytes before a line is made (every encoding read here keeps '\n' one byte): a
    // line of two bytes costs some 50 as a string, and the most lines a settings file holds keep
    // its lines and their index in proportion to it.
    const qint64 maxLines = ContentLimits::current().settingsLines;
    if (bytes.count('\n') + (bytes.isEmpty() || bytes.endsWith('\n') ? 0 : 1) <= maxLines)
        return false;
    m_readError =
        m_path + QStringLiteral(": it holds more than %1 lines, more than a settings file can").arg(maxLines);
    // Refused as a file too large to read is: nothing of it is taken, and it is not written over.
    m_existed = false;
    Paths::noteCouldNotRead(m_path);
    return true;
}

bool IniFile::load(const QString& path)
{
    m_path = path;
    m_lines.clear();
    m_utf8Lines.clear();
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
    m_encoding = encodingOf(*bytes);
    if (refuseManyLines(*bytes))
        return false;
    if (m_encoding == TextEncoding::Windows1252) {
        splitMixedLines(*bytes);
        return true;
    }
    // UTF-8 (the file as a whole is, or it begins with the mark) is decoded a line at a time: the
    // file decoded whole beside its lines would cost twice its size in UTF-16 once more. '\n' is
    // never part of a longer character, so each line decodes as it would within the whole.
    const QByteArrayView text =
        QByteArrayView(*bytes).sliced(m_encoding == TextEncoding::Utf8Bom ? 3 : 0);
    m_trailingNewline = text.isEmpty() || text.endsWith('\n');
    // Counted before a line is made: a line of two bytes costs some 50 as a string, and the most
    // lines a settings file holds keep its lines and their index in proportion to it.
    m_lines.reserve(text.count('\n') + (m_trailingNewline ? 0 : 1));
    // A U+FEFF that begins a line past the file's own mark is text, as it is in the whole.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = n;
        qsizetype lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == '\r')
            --lineEnd;
        m_lines.append(decoder.decode(text.sliced(start, lineEnd - start)));
        start = end + 1;
    }
    return true;
}

void IniFile::splitMixedLines(const QByteArray& bytes)
{
    // A file that is not UTF-8 as a whole is read line by line: a file of UTF-8 text with one
    // stray byte (a value pasted from elsewhere) keeps its other lines as the UTF-8 they are, and a
    // Windows file that got a UTF-8 line keeps both kinds. A line read as UTF-8 with more than
    // ASCII in it is remembered, so that it is written back as UTF-8 again, byte for byte.
    m_trailingNewline = bytes.isEmpty() || bytes.endsWith('\n');
    // A U+FEFF that begins a line is text, as in a UTF-8 file (QString::fromUtf8 would drop it, and
    // a key written with it would no longer be found).
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = n;
        qsizetype lineEnd = end;
        if (lineEnd > start && bytes[lineEnd - 1] == '\r')
            --lineEnd;
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, lineEnd - start);
        if (isValidUtf8(line)) {
            QString text = decoder.decode(line);
            if (std::any_of(line.begin(), line.end(), [](char c) { return (c & 0x80) != 0; }))
                m_utf8Lines.insert(text);
            m_lines.append(std::move(text));
        } else {
            m_lines.append(fromWindows1252(line.toByteArray()));
        }
        start = end + 1;
    }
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
    if (m_encoding == TextEncoding::Windows1252)
        return mixedBytes();
    // Encoded a line at a time: the whole text made first would cost twice the file's size in
    // UTF-16 beside its lines and the bytes.
    QByteArray out = m_encoding == TextEncoding::Utf8Bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    qsizetype size = out.size();
    for (const QString& line : m_lines)
        size += line.size() + 2;
    out.reserve(size);
    for (const QString& line : m_lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

QByteArray IniFile::mixedBytes() const
{
    // Line by line, as such a file is read: a line read as UTF-8 goes back as UTF-8, one read in
    // Windows-1252 goes back in it, so every line not changed is written as the bytes it was. A
    // new or changed line is written in Windows-1252 while that holds its text and does not read
    // as UTF-8; else in UTF-8, which reads back as written. The file as a whole is never
    // re-encoded: UTF-8 lines of a file that is not UTF-8 as a whole would come back as two
    // Windows-1252 characters a byte.
    QByteArray out;
    qsizetype size = 0;
    for (const QString& line : m_lines)
        size += line.size() + 2;
    out.reserve(size);
    for (const QString& line : m_lines) {
        bool utf8 = m_utf8Lines.contains(line);
        if (!utf8 && fitsWindows1252(line)) {
            const QByteArray bytes = toWindows1252(line);
            const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
            if (ascii || !isValidUtf8(bytes)) {
                out += bytes;
                out += "\r\n";
                continue;
            }
            utf8 = true;
        }
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

bool IniFile::save(QString* error) const
{
    return saveAs(m_path, error);
}

bool IniFile::saveAs(const QString& path, QString* error) const
{
    return AtomicFile::write(path, toBytes(), FileLimits::Settings, error);
}

} // namespace qm::kit
