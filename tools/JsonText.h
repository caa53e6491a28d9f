#pragma once

// Writing JSON text straight into a byte buffer, for the dump tools: building a QJsonDocument per
// value costs more than the load being dumped. The output is what QJsonDocument's compact form
// gives for the same strings (tests compare the two), so scripts see no difference.

#include <QByteArray>
#include <QStringView>

namespace qm::tools {

/// Appends s as a JSON string: quotes, backslashes and control characters escaped, everything
/// else in UTF-8; a lone surrogate (not valid UTF-16) is written as its \u escape.
inline void appendJsonString(QByteArray& out, QStringView s)
{
    static constexpr char hex[] = "0123456789abcdef";
    // One resize to the worst case (six bytes a UTF-16 unit, for "\\uXXXX"), then plain pointer
    // writes: appending byte by byte costs more than the rest of the conversion.
    const qsizetype n = s.size();
    const qsizetype start = out.size();
    out.resize(start + n * 6 + 2);
    char* p = out.data() + start;
    const auto escape16 = [&p](char16_t u) {
        *p++ = '\\';
        *p++ = 'u';
        *p++ = hex[(u >> 12) & 0xF];
        *p++ = hex[(u >> 8) & 0xF];
        *p++ = hex[(u >> 4) & 0xF];
        *p++ = hex[u & 0xF];
    };
    const char16_t* in = s.utf16();
    *p++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                *p++ = char(u);
                continue;
            }
            *p++ = '\\';
            switch (u) {
            case u'"': *p++ = '"'; break;
            case u'\\': *p++ = '\\'; break;
            case u'\b': *p++ = 'b'; break;
            case u'\f': *p++ = 'f'; break;
            case u'\n': *p++ = 'n'; break;
            case u'\r': *p++ = 'r'; break;
            case u'\t': *p++ = 't'; break;
            default:
                --p;
                escape16(u);
            }
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t c = QChar::surrogateToUcs4(u, in[i + 1]);
            ++i;
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            escape16(u);
        } else {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        }
    }
    *p++ = '"';
    out.truncate(p - out.constData());
}

} // namespace qm::tools
