#include "kit/base/RtfTokenizer.h"

#include "kit/base/TextCodec.h"

namespace qm::kit {

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

RtfTokenizer::RtfTokenizer(const QByteArray& data) : m_data(data) {}

RtfToken RtfTokenizer::next()
{
    RtfToken token;
    const qsizetype size = m_data.size();
    const char* d = m_data.constData();
    while (m_pos < size) {
        const char c = d[m_pos];
        if (c == '{') {
            ++m_pos;
            token.type = RtfToken::Type::GroupStart;
            return token;
        }
        if (c == '}') {
            ++m_pos;
            token.type = RtfToken::Type::GroupEnd;
            return token;
        }
        if (c == '\\')
            return readControl();
        if (c == '\r' || c == '\n' || c == '\0') {
            ++m_pos;  // line ends are not text in RTF
            continue;
        }
        qsizetype end = m_pos;
        while (end < size && d[end] != '{' && d[end] != '}' && d[end] != '\\' && d[end] != '\r' && d[end] != '\n'
               && d[end] != '\0')
            ++end;
        token.type = RtfToken::Type::Text;
        token.text = m_data.mid(m_pos, end - m_pos);
        m_pos = end;
        return token;
    }
    return token;  // End
}

RtfToken RtfTokenizer::readControl()
{
    RtfToken token;
    const qsizetype size = m_data.size();
    const char* d = m_data.constData();
    ++m_pos;  // the backslash
    if (m_pos >= size) {
        token.type = RtfToken::Type::End;
        return token;
    }
    const char c = d[m_pos];
    if (!isLetter(c)) {
        ++m_pos;
        if (c == '\'') {
            const int high = m_pos < size ? hexDigitValue(d[m_pos]) : -1;
            const int low = m_pos + 1 < size ? hexDigitValue(d[m_pos + 1]) : -1;
            if (high < 0) {
                token.type = RtfToken::Type::Text;  // "\'" without digits stands for nothing
                return token;
            }
            if (low < 0) {
                ++m_pos;  // one digit only: take it as the whole value
                token.type = RtfToken::Type::HexByte;
                token.byte = static_cast<unsigned char>(high);
                return token;
            }
            m_pos += 2;
            token.type = RtfToken::Type::HexByte;
            token.byte = static_cast<unsigned char>(high * 16 + low);
            return token;
        }
        if (c == '\r' || c == '\n') {
            // A backslash before a line end is a paragraph mark.
            token.type = RtfToken::Type::ControlWord;
            token.word = QByteArrayLiteral("par");
            return token;
        }
        token.type = RtfToken::Type::ControlSymbol;
        token.symbol = c;
        return token;
    }
    const qsizetype start = m_pos;
    while (m_pos < size && isLetter(d[m_pos]))
        ++m_pos;
    // A runaway word is cut: no real control word is this long, and the rest is skipped with it.
    // A view into the data, which outlives every token: no allocation per control word.
    token.word = QByteArray::fromRawData(d + start, std::min<qsizetype>(m_pos - start, kMaxWordLength));
    token.type = RtfToken::Type::ControlWord;
    bool negative = false;
    if (m_pos < size && d[m_pos] == '-' && m_pos + 1 < size && isDigit(d[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < size && isDigit(d[m_pos])) {
        long long value = 0;
        while (m_pos < size && isDigit(d[m_pos])) {
            if (value <= kMaxParam)
                value = value * 10 + (d[m_pos] - '0');
            ++m_pos;
        }
        value = std::min<long long>(value, kMaxParam);
        token.hasParam = true;
        token.param = static_cast<int>(negative ? -value : value);
    }
    if (m_pos < size && d[m_pos] == ' ')
        ++m_pos;  // the delimiting space belongs to the control word
    if (token.word == "bin") {
        const qsizetype length = token.hasParam ? std::max(0, token.param) : 0;
        const qsizetype take = std::min(length, size - m_pos);
        token.type = RtfToken::Type::Binary;
        token.text = m_data.mid(m_pos, take);
        m_pos += take;
    }
    return token;
}

} // namespace qm::kit
