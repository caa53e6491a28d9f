#pragma once

// Writing JSON text straight into a byte buffer, for the dump tools: building a QJsonDocument per
// value costs more than the load being dumped. The output is what QJsonDocument's compact form
// gives for the same strings (tests compare the two), so scripts see no difference.

#include <QByteArray>
#include <QStringView>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qm::tools {

/// The most bytes writeJsonString writes for a text of that many UTF-16 units: six a unit
/// ("\uXXXX") and the quotes.
constexpr qsizetype jsonStringRoom(qsizetype units)
{
    return units * 6 + 2;
}

/// Writes s as a JSON string at p and returns the end: quotes, backslashes and control characters
/// escaped, everything else in UTF-8; a lone surrogate (not valid UTF-16) is written as its \u
/// escape. p must have room for jsonStringRoom(s.size()) bytes.
inline char* writeJsonString(char* p, QStringView s)
{
    static constexpr char hex[] = "0123456789abcdef";
    const qsizetype n = s.size();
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
#ifdef __SSE2__
        // Most of a deck is plain ASCII: eight units at a time while none needs more than a byte.
        while (i + 8 <= n) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            // Signed compares: units from 0x8000 up count as below 0x20, so they stop the run too.
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi16(units, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(units, _mm_set1_epi16(0x7F))),
                _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('"')), _mm_cmpeq_epi16(units, _mm_set1_epi16('\\'))));
            if (_mm_movemask_epi8(special) != 0)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(units, units));
            p += 8;
            i += 8;
        }
        if (i == n)
            break;
#endif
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
    return p;
}

/// Appends s as writeJsonString writes it: one resize to the worst case, then plain pointer
/// writes, since appending byte by byte costs more than the rest of the conversion.
inline void appendJsonString(QByteArray& out, QStringView s)
{
    const qsizetype start = out.size();
    out.resize(start + jsonStringRoom(s.size()));
    out.truncate(writeJsonString(out.data() + start, s) - out.constData());
}

} // namespace qm::tools
