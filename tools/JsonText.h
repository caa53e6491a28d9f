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
    const auto escape16 = [&out](char16_t u) {
        out += "\\u";
        out += hex[(u >> 12) & 0xF];
        out += hex[(u >> 8) & 0xF];
        out += hex[(u >> 4) & 0xF];
        out += hex[u & 0xF];
    };
    out += '"';
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i].unicode();
        if (u < 0x80) {
            switch (u) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\b': out += "\\b"; break;
            case u'\f': out += "\\f"; break;
            case u'\n': out += "\\n"; break;
            case u'\r': out += "\\r"; break;
            case u'\t': out += "\\t"; break;
            default:
                if (u < 0x20)
                    escape16(u);
                else
                    out += char(u);
            }
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            const char32_t c = QChar::surrogateToUcs4(u, s[i + 1].unicode());
            ++i;
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            escape16(u);
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    out += '"';
}

} // namespace qm::tools
