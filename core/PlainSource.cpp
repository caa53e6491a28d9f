/*
 * Converts between a deck's plain source text and the text a pair's sides hold, under two escape
 * schemes: the classic rules when escapes is below 2, and version 2 (decodeV2/encodeV2) from 2 on.
 * At the byte level, SourceBytesUpToPair finds where a given question line starts, and
 * DecodeSourceBytes decodes only that prefix while choosing the encoding from the whole file.
 * EncodeSourceText turns text back into bytes. SplitSourceLines and SourceLineReader cut the text
 * into lines. ParsePlainSide reads one side of a pair into the shared ParsedSide record and the
 * pair globals, using FindTagEnd, UnescapeTagValue and UnescapeSideText. The answer side reads
 * ChoiceCount and PairIsFillIn, which the question side's tags set.
 */
#include "core/PlainSource.h"

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/TOstring.h"
#include "kit/base/Dialogs.h"

#include <QFileInfo>

#include <cstring>

namespace qm {

namespace {

// The three escape characters. Doubled, each stands for itself. A single caret is a line break in
// side text, a single "<" opens a tag, and a single "%" ends a tag's value.
const QChar kCaret = QLatin1Char('^');
const QChar kLess = QLatin1Char('<');
const QChar kPercent = QLatin1Char('%');
const QChar kBlank = QLatin1Char(' ');
const QChar kNewLine = QLatin1Char('\n');
// Decoded line breaks always come out as CRLF, even though version 2 encoding takes "\n" as its
// break.
const QString kCrLf = QStringLiteral("\r\n");

// The length of the run of text[at]'s character starting at at, which must be a valid index: in
// "^^^x", runLength at 0 is 3.
qsizetype runLength(const QString& text, qsizetype at)
{
    const QChar c = text[at];
    qsizetype end = at;
    while (end < text.size() && text[end] == c)
        ++end;
    return end - at;
}


/// Version 2 decoding of a text or tag value (see the header).
QString decodeV2(const QString& text)
{
    // Most texts hold no escape at all: hand them back shared, without a copy.
    bool plain = true;
    // A scan for any escape character decides whether a copy is needed at all.
    for (const QChar c : text) {
        if (c == kCaret || c == kLess || c == kPercent) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == kCaret || c == kLess || c == kPercent) {
            // Runs are taken whole, so a run's parity decides between literal characters and a
            // marker.
            const qsizetype k = runLength(text, i);
            i += k;
            if (c == kLess) {
                // A lone "<" never comes from our writer; keep it rather than lose it.
                out.append(QString(k / 2 + k % 2, kLess));
            } else if (c == kPercent) {
                // An odd "%" is dropped: "%%%" decodes to "%".
                out.append(QString(k / 2, kPercent));
            } else {
                // A caret run gives k/2 literal carets, and an odd run adds a line break after
                // them: "^^^" gives "^" and then CRLF.
                out.append(QString(k / 2, kCaret));
                if (k % 2) {
                    out.append(kCrLf);
                    // The encoder writes one extra blank after a break when a caret or another
                    // break follows. It is taken off here, but only when blanks are followed by a
                    // caret; otherwise the blanks are copied as text.
                    qsizetype blanks = 0;
                    while (i + blanks < n && text[i + blanks] == kBlank)
                        ++blanks;
                    if (blanks > 0 && i + blanks < n && text[i + blanks] == kCaret) {
                        out.append(QString(blanks - 1, kBlank));
                        i += blanks;
                    }
                }
            }
        } else {
            // The run up to the next escape character, copied at once.
            qsizetype end = i + 1;
            // Everything up to the next escape character is appended as one view instead of
            // character by character.
            while (end < n && text[end] != kCaret && text[end] != kLess && text[end] != kPercent)
                ++end;
            out.append(QStringView(text).mid(i, end - i));
            i = end;
        }
    }
    return out;
}

/// Version 2 encoding of a text or tag value. Line breaks are "\n" (as a cell's plain text has
/// them); a "\r" is a character of the text and is written as it is, so that a carriage return
/// read from a file inside a line comes back as that character, not as a line break.
QString encodeV2(const QString& text)
{
    QString out;
    // Room for some doubling without reallocating.
    out.reserve(text.size() + text.size() / 8 + 4);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        // Each escape character in the text is written doubled.
        if (c == kCaret || c == kLess || c == kPercent) {
            out.append(c);
            out.append(c);
            ++i;
        } else if (c == kNewLine) {
            ++i;
            out.append(kCaret);
            qsizetype blanks = 0;
            while (i + blanks < n && text[i + blanks] == kBlank)
                ++blanks;
            // The extra blank keeps the break's caret apart from what follows. "a\n^b" encodes to
            // "a^ ^^b". Without the blank it would be "a^^^b", and a run of three would decode as
            // a literal caret followed by a break, reversing their order.
            const bool caretFollows = i + blanks < n && (text[i + blanks] == kCaret || text[i + blanks] == kNewLine);
            out.append(QString(caretFollows ? blanks + 1 : blanks, kBlank));
            i += blanks;
        } else {
            out.append(c);
            ++i;
        }
    }
    return out;
}

void showParseError(const QString& caption, const QString& text)
{
    // Shows text as an error message under caption.
    kit::Dialogs::message(caption, text, kit::MsgIcon::Error);
}

/// n, or n + 1 where the first n characters of text would end in half of a surrogate pair: what
/// is cut off by length is cut off whole, so no lone half (which cannot be written back) is left.
qsizetype wholeChars(const QString& text, qsizetype n)
{
    // With n 5, where characters 4 and 5 (indexes 4 and 5) form a surrogate pair, this gives 6.
    if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate() && text[n].isLowSurrogate())
        return n + 1;
    return n;
}

/// Length of the answer line's prefix. The classic reader takes "A" + n + "=" by length, so a
/// line carrying another number lost characters of its value or kept part of its prefix; a line
/// whose own "A<digits>=" prefix differs in length is read after its own "=".
qsizetype answerPrefixLength(const QString& line, int pairNo)
{
    // The expected prefix length: for pair 12, "A12=" is 4 characters (2 plus 2 digits).
    const qsizetype byNumber = 2 + QString::number(pairNo).size();
    if (line.size() >= byNumber && line[byNumber - 1] == QLatin1Char('='))
        return byNumber;
    // A line with a different number is read after its own "=": "A7=xyz" for pair 12 gives 3.
    qsizetype i = 1;
    while (i < line.size() && line[i].isDigit())
        ++i;
    if (i > 1 && i < line.size() && line[i] == QLatin1Char('='))
        return i + 1;
    // With no "=" after the digits, the prefix is cut by the expected length, widened if a
    // surrogate pair would be split.
    return wholeChars(line, byNumber);
}

} // namespace

// Returns the index of the first c that is not half of a doubled pair, or -1 when there is none.
// In "a<<b<c", the "<<" at 1 is skipped and 4 is returned.
int FindTagEnd(const QString& text, QChar c, int escapes)
{
    const qsizetype n = text.size();
    qsizetype from = 0;
    while (true) {
        const qsizetype p = text.indexOf(c, from);
        if (p < 0)
            return -1;
        // A c as the last character cannot be doubled, so it ends the tag.
        if (p == n - 1)
            return static_cast<int>(p);
        if (text[p + 1] != c)
            return static_cast<int>(p);
        // An escaped pair at p, p + 1.
        const qsizetype q = p + 2;
        // Under the classic rules, in a run of five "%" the terminator is the third one, with an
        // escaped "%" on each side of it. In a run of three or four, it is the first one.
        if (escapes < 2 && c == kPercent && q < n && text[q] == kPercent) {
            if (q + 2 < n && text[q + 1] == kPercent && text[q + 2] == kPercent)
                return static_cast<int>(q);
            return static_cast<int>(p);
        }
        // A doubled pair is skipped and the search resumes after it.
        from = q;
    }
}

// Collapses each run of c to half its length and, when lineBreak is set, turns an odd run into a
// trailing CRLF. Returns how many characters were produced. text is replaced only when that count
// is above 0. So a text whose only c is lone keeps it, while a lone c next to a doubled one is
// dropped.
int UnescapeSourceText(QChar c, bool lineBreak, QString& text)
{
    // Most texts hold no escape character at all: then nothing is copied.
    qsizetype i = text.indexOf(c);
    if (i < 0)
        return 0;
    QString out;
    out.reserve(text.size() + 8);
    int produced = 0;
    const qsizetype n = text.size();
    qsizetype copied = 0;
    while (i >= 0) {
        // The stretch between the last run and this one is copied unchanged.
        out.append(QStringView(text).mid(copied, i - copied));
        const qsizetype k = runLength(text, i);
        i += k;
        out.append(QString(k / 2, c));
        produced += static_cast<int>(k / 2);
        if (lineBreak && k % 2) {
            out.append(kCrLf);
            ++produced;
        }
        copied = i;
        // At the end of the text there is nothing left to search.
        i = i < n ? text.indexOf(c, i) : -1;
    }
    out.append(QStringView(text).mid(copied));
    if (produced > 0)
        text = out;
    return produced;
}

QString UnescapeSideText(const QString& text, int escapes)
{
    // Version 2 decodes in one pass. The classic rules use three passes, each on the output of the
    // one before. Only the caret pass turns odd runs into line breaks.
    if (escapes >= 2)
        return decodeV2(text);
    QString out = text;  // shared: each pass copies only when it finds its character
    UnescapeSourceText(kCaret, true, out);
    UnescapeSourceText(kLess, false, out);
    UnescapeSourceText(kPercent, false, out);
    return out;
}

// Under the classic rules a tag value collapses doubled "<" and "%" and leaves carets as they are:
// "<<<" reads as "<<".
QString UnescapeTagValue(const QString& value, int escapes)
{
    if (escapes >= 2)
        return decodeV2(value);
    qsizetype i = 0;
    const qsizetype n = value.size();
    // Values with neither character are returned without a copy.
    while (i < n && value[i] != kLess && value[i] != kPercent)
        ++i;
    if (i == n)
        return value;
    QString out;
    out.reserve(n);
    out.append(QStringView(value).left(i));
    for (; i < n; ++i) {
        out.append(value[i]);
        if ((value[i] == kLess || value[i] == kPercent) && i + 1 < n && value[i + 1] == value[i])
            ++i;
    }
    return out;
}

// Under the classic rules the three characters are doubled and each CRLF becomes a caret. A lone
// "\n" or "\r" stays in the text as it is.
QString EscapeSourceText(const QString& text, int escapes)
{
    if (escapes >= 2)
        return encodeV2(text);
    QString out = text;
    out.replace(QStringLiteral("^"), QStringLiteral("^^"));
    out.replace(QStringLiteral("<"), QStringLiteral("<<"));
    out.replace(QStringLiteral("%"), QStringLiteral("%%"));
    QString result;
    result.reserve(out.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == QLatin1Char('\r') && i + 1 < out.size() && out[i + 1] == QLatin1Char('\n')) {
            result.append(kCaret);
            ++i;
            // A blank goes between two breaks, so "\r\n\r\n" becomes "^ ^" and not "^^", which
            // would read back as a literal caret.
            if (i + 1 < out.size() && out[i + 1] == QLatin1Char('\r'))
                result.append(kBlank);
        } else {
            result.append(out[i]);
        }
    }
    // The escaped line is cut to SourceLineLimit characters.
    return result.left(SourceLineLimit);
}

QString EscapeTagValue(const QString& value, int escapes)
{
    if (escapes >= 2)
        return encodeV2(value);
    // Carets are not doubled in classic tag values, matching UnescapeTagValue, which leaves them
    // alone.
    QString out = value;
    out.replace(QStringLiteral("<"), QStringLiteral("<<"));
    out.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return out;
}

QString CutSourceText(const QString& text, qsizetype limit)
{
    // With limit 5 and a surrogate pair at indexes 4 and 5, only 4 characters are kept.
    if (text.size() <= limit)
        return text;
    // Never half of a surrogate pair: a lone half is no character and cannot be written back.
    if (limit > 0 && text[limit - 1].isHighSurrogate() && text[limit].isLowSurrogate())
        --limit;
    return text.left(limit);
}

bool IsQuestionLine(QStringView line)
{
    // "Q" or "q" followed by a digit from 1 to 9: "Q0=" and a bare "Q" are not question lines. The
    // byte scans below use the same rule.
    return line.size() >= 2 && (line[0] == QLatin1Char('Q') || line[0] == QLatin1Char('q')) &&
           line[1] >= QLatin1Char('1') && line[1] <= QLatin1Char('9');
}

bool IsAnswerLine(QStringView line)
{
    return line.size() >= 2 && (line[0] == QLatin1Char('A') || line[0] == QLatin1Char('a')) &&
           line[1] >= QLatin1Char('1') && line[1] <= QLatin1Char('9');
}

namespace {

// Compared without regard to case.
const QByteArray kWindows1252Name = QByteArrayLiteral("Windows-1252");

/// Whether the header (the lines before the first question line) holds "SourceEncoding=Windows-1252".
bool declaresWindows1252(const QByteArray& bytes)
{
    // The key's case is ignored as well.
    const QByteArray key = SourceEncodingKey.toLatin1().toLower();
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Each line is trimmed, so leading blanks and a trailing "\r" do not hide a key or a
        // question line.
        const QByteArray line = bytes.mid(start, end - start).trimmed();
        start = end + 1;
        // The header ends at the first question line; keys after it are not read.
        if (line.size() >= 2 && (line[0] == 'Q' || line[0] == 'q') && line[1] >= '1' && line[1] <= '9')
            return false;
        const qsizetype eq = line.indexOf('=');
        // The first line with this key decides, whatever its value.
        if (eq > 0 && line.left(eq).trimmed().toLower() == key)
            return line.mid(eq + 1).trimmed().compare(kWindows1252Name, Qt::CaseInsensitive) == 0;
    }
    return false;
}

} // namespace

// Returns the byte offset where question line maxPairs + 1 begins, with *questionLines set to
// maxPairs + 1. With maxPairs 2, the start of the third question line is returned and the count is
// 3. If there is no such line, the size is returned with the number of question lines found; a
// negative maxPairs never matches.
qsizetype SourceBytesUpToPair(const QByteArray& bytes, int maxPairs, int* questionLines)
{
    int count = 0;
    const char* const data = bytes.constData();
    const qsizetype n = bytes.size();
    // A UTF-8 byte order mark is skipped so that a question on the first line is still seen at a
    // line start.
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < n) {
        // Only at a line start, without trimming: unlike declaresWindows1252, an indented "Q1" is
        // not counted here.
        if (n - start >= 2 && (data[start] == 'Q' || data[start] == 'q') && data[start + 1] >= '1' &&
            data[start + 1] <= '9') {
            if (count == maxPairs) {
                if (questionLines)
                    *questionLines = count + 1;
                return start;
            }
            ++count;
        }
        // The scan jumps from line start to line start.
        const char* nl = static_cast<const char*>(std::memchr(data + start, '\n', size_t(n - start)));
        if (!nl)
            break;
        start = nl - data + 1;
    }
    if (questionLines)
        *questionLines = count;
    return n;
}

kit::DecodedText DecodeSourceBytes(const QByteArray& bytes, qsizetype used)
{
    // A used count outside 0 to size means the whole file.
    if (used < 0 || used > bytes.size())
        used = bytes.size();
    // With a byte order mark, the text is UTF-8 from byte 3. A used count below 3 gives an empty
    // text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return kit::DecodedText{QString::fromUtf8(bytes.constData() + 3, qMax<qsizetype>(used - 3, 0)),
                                kit::TextEncoding::Utf8Bom};
    const QByteArrayView read(bytes.constData(), used);
    // The encoding is told from the whole file, as for every text file; only the part read is decoded.
    if (declaresWindows1252(bytes) || !kit::isValidUtf8(bytes))
        return kit::DecodedText{kit::fromWindows1252(read.toByteArray()), kit::TextEncoding::Windows1252};
    return kit::DecodedText{QString::fromUtf8(read), kit::TextEncoding::Utf8};
}

QByteArray EncodeSourceText(const QString& text, kit::TextEncoding encoding)
{
    // Only Windows-1252 needs checks; other encodings go straight to kit::encodeText.
    if (encoding != kit::TextEncoding::Windows1252)
        return kit::encodeText(text, encoding);
    QByteArray bytes = kit::toWindows1252(text);
    // Text with characters that Windows-1252 cannot hold is written as UTF-8, so that nothing is
    // lost.
    if (kit::fromWindows1252(bytes) != text)
        return kit::encodeText(text, kit::TextEncoding::Utf8);
    // The encoding key is added only when decoding the bytes would not give back the text and the
    // header does not already declare it.
    if (kit::decodeText(bytes).text != text && !declaresWindows1252(bytes)) {
        // The key goes after the header's first line ("[Quizmark]").
        const qsizetype firstEnd = bytes.indexOf('\n');
        const QByteArray line = SourceEncodingKey.toLatin1() + '=' + kWindows1252Name + "\r\n";
        // A file without any "\n" gets the key at its very start.
        bytes.insert(firstEnd < 0 ? 0 : firstEnd + 1, line);
    }
    return bytes;
}

// Splits on "\n" and drops one "\r" before it, cutting each line to SourceLineLimit.
// "a\r\n\r\nb\n" gives "a", "" and "b". A final newline adds no empty line, and an empty text
// gives an empty list.
QStringList SplitSourceLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = n;
        qsizetype lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == QLatin1Char('\r'))
            --lineEnd;
        lines.append(CutSourceText(text.mid(start, lineEnd - start), SourceLineLimit));
        start = end + 1;
    }
    return lines;
}

// The same rules as SplitSourceLines, but as views into m_text without copies. Returns false once
// the text is used up.
bool SourceLineReader::next(QStringView& line)
{
    const qsizetype n = m_text.size();
    if (m_at >= n)
        return false;
    qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_at);
    if (end < 0)
        end = n;
    qsizetype lineEnd = end;
    if (lineEnd > m_at && m_text[lineEnd - 1] == QLatin1Char('\r'))
        --lineEnd;
    qsizetype length = lineEnd - m_at;
    // CutSourceText's rule: never half of a surrogate pair.
    if (length > SourceLineLimit) {
        length = SourceLineLimit;
        if (m_text[m_at + length - 1].isHighSurrogate() && m_text[m_at + length].isLowSurrogate())
            --length;
    }
    line = m_text.mid(m_at, length);
    m_at = end + 1;
    return true;
}

// Reads one side of pair pairNo into ParsedSide: first the leading tags, then the text. It returns
// false on a malformed line or a tag error, after showing a message for tag errors. SideHasNoText
// and PicturePanelFree are only ever set here, never cleared.
bool ParsePlainSide(bool question, int pairNo, const QString& questionLine, const QString& answerLine,
                    int escapes)
{
    TPairSideText& parsed = ParsedSide;
    const QString sideWord = question ? QStringLiteral("Question ") : QStringLiteral("Answer ");
    QString side;
    if (question) {
        const qsizetype eq = questionLine.indexOf(QLatin1Char('='));
        // A question line without "=" keeps the whole line as its text and fails.
        if (eq < 0) {
            parsed.Text = CutSourceText(questionLine, SourceTextLimit);
            return false;
        }
        side = questionLine.mid(eq + 1);
    } else if (!answerLine.isEmpty()) {
        // An empty answer line leaves the side empty.
        side = answerLine.mid(answerPrefixLength(answerLine, pairNo));
    }

    bool ok = true;
    bool terminated = false;
    bool tookPicture = false;
    bool tookVideo = false;
    int noteCount = 0;
    int choiceCount = 0;
    // Tags are read only while the side starts with a single "<"; "<<" starts the text.
    while (ok && !side.isEmpty() && side[0] == kLess && !(side.size() > 1 && side[1] == kLess)) {
        // A tag is its first five characters, as in "<HI1>" or "<MC2>", taken whole when that
        // would split a surrogate pair.
        const qsizetype tagLength = wholeChars(side, 5);
        const QString tag = side.left(tagLength);
        side.remove(0, tagLength);
        // Only the second character picks the tag, in either case.
        const QChar selector = tag.size() > 1 ? tag[1].toUpper() : QChar();
        const int lessEnd = FindTagEnd(side, kLess, escapes);
        const int percentEnd = FindTagEnd(side, kPercent, escapes);
        QString value;
        // With no terminator, the rest of the side is the value and there is no text.
        if (lessEnd < 0 && percentEnd < 0) {
            value = side;
            side.clear();
            // On the question side, "no choice yet" means no first choice; on the answer side it
            // means the pair is not fill-in, a flag set by the question's F tag.
            const bool noChoiceYet = question ? parsed.Choices[0].isEmpty() : !PairIsFillIn;
            if (selector != QLatin1Char('F') && noChoiceYet && parsed.AnswerCode.isEmpty())
                SideHasNoText = 1;
        } else if (percentEnd >= 0 && (lessEnd < 0 || percentEnd < lessEnd)) {
            value = side.left(percentEnd);
            side.remove(0, percentEnd + 1);
            terminated = true;
        } else {
            value = side.left(lessEnd);
            side.remove(0, lessEnd);
        }
        value = UnescapeTagValue(value, escapes);

        switch (selector.unicode()) {
        case 'B':
            // Pictures are taken only with graphics enabled. Outside source files the name is
            // rooted through RootedMediaName.
            if (EnableGraphics == 1) {
                parsed.PictureFile =
                    CutSourceText(FileKind != fkSource ? RootedMediaName(value) : value, SourceFileNameLimit);
                PicturePanelFree = 0;
                tookPicture = true;
            }
            break;
        case 'F':
            // On the question side the F tag marks fill-in, and it marks multi fill-in when its
            // third character is "C".
            if (question) {
                PairIsFillIn = true;
                PairIsMultiFillIn = tag.size() > 2 && tag[2] == QLatin1Char('C');
            } else {
                QString code;
                bool isNumber = false;
                int number = 0;
                const QChar first = value.isEmpty() ? QChar() : value[0];
                // An answer code of "A" or "N" is kept as the single letter, whatever follows.
                if (first == QLatin1Char('A') || first == QLatin1Char('a')) {
                    code = QStringLiteral("A");
                } else if (first == QLatin1Char('N') || first == QLatin1Char('n')) {
                    code = QStringLiteral("N");
                } else if (first.isDigit()) {
                    // A code starting with a digit must be a whole number, blanks aside; otherwise
                    // it is left empty under the classic rules.
                    number = value.trimmed().toInt(&isNumber);
                    if (!isNumber) {
                        code.clear();  // a code that is not a number names no choice
                    } else if (number <= 6 && number > ChoiceCount) {
                        if (!JumpInProgress && !PseudoMCOn) {
                            TOstring msg(1000);
                            msg.AddString(QStringLiteral("The indicated Multiple Choice Answer Number for Answer"));
                            msg.AddInt(pairNo, 4);
                            msg.AddString(QStringLiteral(
                                " did not have a corresponding choice in the Question section. "));
                            showParseError(QStringLiteral("Invalid Multiple Choice Answer Number"), msg.Text());
                            // Our own files keep even such a code, as the table held it (a classic
                            // "MC2" reads as "2" whatever the choices), and read the tags after it:
                            // a save and a load change nothing.
                            if (escapes < 2)
                                ok = false;
                        }
                        // Version 2 files keep the code as written, even when it is out of range.
                        if (escapes >= 2)
                            parsed.AnswerCode = CutSourceText(value, SourceValueLimit);
                        break;
                    } else {
                        code = value;
                    }
                } else {
                    code = value;
                }
                // Our own files hold the code exactly as the table had it (the table's reading
                // rule gives it its meaning where it is used), so it must not lose two characters
                // on every load; only the classic format drops an "MC" in front of the number.
                if (escapes >= 2)
                    code = value;
                else if (!(isNumber && number > 6) && code.size() > 2)
                    code = code.mid(wholeChars(code, 2));
                // Under the classic rules, a code of more than two characters loses its first two
                // unless it is a number above 6: "MC2" becomes "2", and "123" is kept.
                parsed.AnswerCode = CutSourceText(code, SourceValueLimit);
            }
            break;
        case 'H':
            // A fourth note fails the side. ok stops the loop, and whatever is left of the side,
            // tags included, is read as text.
            if (++noteCount > 3) {
                TOstring msg(1000);
                msg.AddString(QStringLiteral("Quizmark has found more than three "));
                msg.AddString(question ? QStringLiteral("Hints in Question ") : QStringLiteral("Comments in Answer "));
                msg.AddInt(pairNo, 5);
                msg.AddString(QStringLiteral(".  Please limit the Hints or Comments to three "));
                showParseError(QStringLiteral("Too Many Hints or Comments"), msg.Text());
                ok = false;
            } else {
                parsed.Notes[noteCount - 1] = CutSourceText(value, SourceValueLimit);
            }
            break;
        case 'M':
            // The same for a seventh choice. The running count becomes ChoiceCount on the question
            // side and BlankCount on the answer side.
            if (++choiceCount > 6) {
                TOstring msg(1000);
                msg.AddString(QStringLiteral("Quizmark has found more than six "));
                msg.AddString(question ? QStringLiteral("Multiple Choice possibilities in Question ")
                                       : QStringLiteral("Fill-In-The-Blank Answers in Answer "));
                msg.AddInt(pairNo, 5);
                msg.AddString(QStringLiteral(".  Please limit the number of choices to six "));
                showParseError(QStringLiteral("Too Many Multiple Choice or Fill-In Answers"), msg.Text());
                ok = false;
            } else {
                parsed.Choices[choiceCount - 1] = CutSourceText(value, SourceValueLimit);
                (question ? ChoiceCount : BlankCount) = choiceCount;
            }
            break;
        case 'N':
            parsed.Category = CutSourceText(value, SourceCategoryLimit);
            break;
        case 'W':
            // Media are taken only with audio and video enabled, and only a video name takes the
            // picture panel.
            if (EnableAudioVideo == 1) {
                parsed.MediaFile =
                    CutSourceText(FileKind != fkSource ? RootedMediaName(value) : value, SourceFileNameLimit);
                if (IsVideoName(parsed.MediaFile.toUpper())) {
                    PicturePanelFree = 0;
                    tookVideo = true;
                }
            }
            break;
        // Any other selector is an unknown tag and fails the side.
        default: {
            TOstring msg(1000);
            msg.AddString(QStringLiteral("Quizmark has found an unreadable Tag in "));
            msg.AddString(sideWord);
            msg.AddInt(pairNo, 5);
            msg.AddString(QStringLiteral(
                ".  A Tag (used in old-style .qzs files) is any sequence of characters beginning with the character \"<\". "
                "this character has special meaning in Quizmark.  Questions or Answers should "
                "not contain a _SINGLE_ instance of this character in the text portion of the Q or A.  "
                "The Quizmark Editor handles this automatically.  If, however, you make edits to the "
                ".QZS file with NotePad or other ANSII editor, you must use TWO <'s for each one you "
                "wish to appear in the text.  Single instances of < are used to indicate paths "
                "(<BMP>, <WAV>), "
                "to indicate Hints or Comments (<HI1>..<HI3>), to indicate Multiple Choice "
                "Questions or Fill-In-The-Blank Answers (<MC1>..<MC6>), to indicate Question "
                "Named Range (NAM), or to show a "
                "Fill-In-The-Blank Question or Multiple Choice Answer <FIB>. "
                "Please see the on-line Help under \"Tags\" for an in-depth discussion of their use."));
            showParseError(QStringLiteral("Unidentified Tag Encountered"), msg.Text());
            ok = false;
            break;
        }
        }
    }

    // After the last tag, what remains is the side's text.
    QString text = UnescapeSideText(side, escapes);
    // In version 2 files, where a tag ended with "%", one leading blank of the text is dropped.
    if (escapes >= 2 && terminated && text.startsWith(kBlank))
        text.remove(0, 1);
    parsed.Text = CutSourceText(text, SourceTextLimit);

    // A side file is looked up only when the tags were read without error.
    if (ok) {
        bool hasRtf = false;
        // When no ".RTF" side files exist for the deck, the name is cleared and not built.
        if (SideFileKindAbsent(u".RTF")) {
            // A deck load in a folder without text side files: no name to build. The windows
            // that show a pair work its name out again.
            (question ? QRTFFile : ARTFFile).clear();
        } else {
            // The name built from the deck path, side letter and pair number is kept even when no
            // file is found.
            const QString rtf = SideFilePath(DeckPath, question ? QStringLiteral("Q") : QStringLiteral("A"), pairNo,
                                             QStringLiteral(".RTF"));
            const QString found = FindSideFile(rtf);
            (question ? QRTFFile : ARTFFile) = found.isEmpty() ? rtf : found;
            hasRtf = !found.isEmpty();
        }
        if (hasRtf) {
            PicturePanelFree = 0;
            // An RTF file counts as the side's only content when there are no choices, no text,
            // and on the answer side no answer code.
            const bool textless = question ? (choiceCount == 0 && parsed.Text.isEmpty())
                                           : (choiceCount == 0 && parsed.AnswerCode.isEmpty() && parsed.Text.isEmpty());
            if (textless)
                SideHasNoText = 1;
        }
        // An RTF file, a picture and a video all use the same panel, so more than one of them
        // fails the side.
        if (int(hasRtf) + int(tookPicture) + int(tookVideo) > 1) {
            TOstring msg(500);
            msg.AddString(QStringLiteral("Quizmark has found more than one file requiring the use of the right "
                                         "hand side graphics panel associated with "));
            msg.AddString(sideWord);
            msg.AddInt(pairNo, 5);
            msg.AddString(QStringLiteral(
                ".  These cannot be displayed simultaneously since they use the same \"screen\". "
                "Please modify the Question or Answer to contain only ONE Associated Graphic, Video or RTF File."));
            showParseError(QStringLiteral("Graphics Panel Conflict"), msg.Text());
            ok = false;
        }
    }
    return ok;
}

} // namespace qm
