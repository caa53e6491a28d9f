#pragma once

#include <QByteArray>

namespace qm::kit {

/// One lexical item of an RTF stream.
struct RtfToken {
    enum class Type { End, GroupStart, GroupEnd, ControlWord, ControlSymbol, Text, HexByte, Binary };
    Type type = Type::End;
    QByteArray word;        // ControlWord: the letters
    bool hasParam = false;  // ControlWord: a numeric parameter followed
    int param = 0;          // ControlWord: clamped to +-kMaxParam
    char symbol = 0;        // ControlSymbol: the character after the backslash
    QByteArray text;        // Text: bytes without CR/LF; Binary: the \binN data
    unsigned char byte = 0; // HexByte: the value of \'hh
};

/// Splits RTF bytes into tokens. Never reads past the end and never fails: damaged input (a
/// truncated \'h, a runaway control word, a \bin longer than the data) gives what is there.
class RtfTokenizer {
public:
    /// Parameters are clamped here so no later arithmetic on them can overflow.
    static constexpr int kMaxParam = 1'000'000'000;
    static constexpr int kMaxWordLength = 32;

    explicit RtfTokenizer(const QByteArray& data);
    RtfToken next();
    bool atEnd() const { return m_pos >= m_data.size(); }
    qsizetype position() const { return m_pos; }

private:
    RtfToken readControl();
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

} // namespace qm::kit
