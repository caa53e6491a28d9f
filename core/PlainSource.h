#pragma once

// The plain-text source format (.qzs): a "[Quizmark]" line, "IntroAudio=", then per pair a
// question line "Q<n>=" and an answer line "A<n>=", each a run of five-character tags with their
// values followed by the side's text.
//
// Escapes come in two versions. Version 1 is the classic one, kept so that every existing file
// reads exactly as it always did. It cannot store everything (an empty line, a line break before
// "^", a tag value ending in "%" before a text, a line break inside a choice), so files we write
// carry the header key "SourceEscapes=2" and use version 2, which reads back every text exactly:
//  - in texts and tag values "^", "<" and "%" are doubled and a line break is a single "^";
//  - a line break followed (after s blanks) by "^" or another line break is written with s + 1
//    blanks, and the reader drops one of them ("^ ^" is an empty line, as the classic writer had
//    it, but the classic reader kept the blank);
//  - the end of a tag value is the first "<" or "%" left over after pairing them from the left;
//  - a text that follows tags and begins with "%" or a blank gets one blank in front, which the
//    reader drops;
//  - a carriage return that is not part of a line end is a character of the text, written as it is;
//  - the answer code is read exactly as written (the classic reader drops its first two characters
//    when it has three or more), and one that names no choice is kept (after the message);
//  - an answer line carries "<NAM>" when the answer side's category differs from the question's.
// Other header keys of files we write: "DeckStamp" (which version of the deck the progress lines
// of the companion file belong to, see DeckFileStamp) and, for a Windows-1252 file whose bytes
// would read as UTF-8, "SourceEncoding=Windows-1252".

#include "core/PathLimits.h"
#include "kit/base/RichDocument.h"
#include "kit/base/TextCodec.h"

#include <QString>
#include <QStringList>

namespace qm {

inline constexpr int SourceLineLimit = 8400;   // characters of a line the reader keeps
inline constexpr int SourceValueLimit = 300;   // hints, comments, choices, accepted answers
inline constexpr int SourceTextLimit = 4095;   // a side's text
inline constexpr int SourceCategoryLimit = 21;
inline constexpr int SourceFileNameLimit = MaxPathChars;
inline const QString SourceEscapesKey = QStringLiteral("SourceEscapes");
/// Header key of a file written in Windows-1252 whose bytes would otherwise read as UTF-8.
inline const QString SourceEncodingKey = QStringLiteral("SourceEncoding");

/// Position (from 0) of the first unescaped c in text, or -1. Version 1 has the classic rule for
/// "%" after a doubled "%%"; version 2 pairs strictly from the left.
int FindTagEnd(const QString& text, QChar c, int escapes = 1);

/// One classic unescape pass over text for c ("^" with lineBreak): a run of k equal characters
/// becomes k / 2 of them (an odd "^" run is followed by CR LF). The text changes only when the
/// pass produced at least one character. Returns how many it produced.
int UnescapeSourceText(QChar c, bool lineBreak, QString& text);
/// The text of a side read back: the three classic passes, or the version-2 decoding.
QString UnescapeSideText(const QString& text, int escapes);
/// A tag value read back: "<<" and "%%" (and in version 2 the text escapes) undone.
QString UnescapeTagValue(const QString& value, int escapes);

/// The text escape of the writer. Version 2: line breaks in text are "\n" and every "\r" is a
/// character of the text; version 1: line breaks are CR LF.
QString EscapeSourceText(const QString& text, int escapes = 2);
/// Doubles every "<" and "%" (version 2: and escapes "^" and line breaks as in texts).
QString EscapeTagValue(const QString& value, int escapes = 2);

/// The first limit characters of text, one fewer where the limit would split a surrogate pair.
QString CutSourceText(const QString& text, qsizetype limit);

bool IsQuestionLine(QStringView line);
bool IsAnswerLine(QStringView line);

/// How much of a source file a load reads: the bytes before its question line maxPairs + 1 (all of
/// them when it has no more). questionLines gets the number of question lines up to there, plus
/// one when the file goes on (so a count above maxPairs says the file holds more).
qsizetype SourceBytesUpToPair(const QByteArray& bytes, int maxPairs, int* questionLines);
/// A source file's text, of its first used bytes (all when used is -1): UTF-8 or Windows-1252 as
/// every text file is told apart (from all of its bytes), except that a header declaring
/// "SourceEncoding=Windows-1252" is taken at its word.
kit::DecodedText DecodeSourceBytes(const QByteArray& bytes, qsizetype used = -1);
/// The bytes of a composed source text (header first) in encoding. A Windows-1252 text that the
/// code page cannot hold is written as UTF-8 rather than with "?"; a Windows-1252 text whose bytes
/// happen to be valid UTF-8 (a file read as Windows-1252 only because of a comment line the
/// writer drops) gets the header key, so the next load reads the same text.
QByteArray EncodeSourceText(const QString& text, kit::TextEncoding encoding);

/// Decoded source text split into lines (CR LF or LF), each cut to SourceLineLimit characters.
QStringList SplitSourceLines(const QString& text);

/// The lines of decoded source text one at a time, split and cut as SplitSourceLines does, as
/// views into the text: a load builds no list of lines (a line of two bytes would cost 50 as a
/// string of a list).
class SourceLineReader {
public:
    explicit SourceLineReader(QStringView text) : m_text(text) {}
    /// The next line into line; false at the end of the text.
    bool next(QStringView& line);

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

/// Parses one side of a pair from its raw lines into ParsedSide and the parser flags, showing the
/// syntax messages. answerLine is empty when the pair has no answer line.
bool ParsePlainSide(bool question, int pairNo, const QString& questionLine, const QString& answerLine,
                    int escapes);

/// The texts the pair editor puts into a new pair's question and answer boxes, and the header it
/// shows in the answer box of a choice or fill-in pair without an answer text.
extern const QString NewQuestionPlaceholder;
extern const QString NewAnswerPlaceholder;
QString AutomaticAnswerHeader();
/// Whether a side's text is only the editor's placeholder (or, for the answer, the automatic
/// header): such a side has no text of its own. Anything the user typed around or into the
/// placeholder is the user's text and counts.
bool IsPlaceholderText(const QString& text, bool question);

/// The two lines of pair n from its table row (no line ends).
QString ComposeQuestionLine(int pairNo, const kit::RichTable& table, int row);
QString ComposeAnswerLine(int pairNo, const kit::RichTable& table, int row);

/// The whole source file text (CR LF line ends) of a deck table. failedPair is set to the first
/// pair whose lines could not be read back whole (a line over SourceLineLimit, or a pair reaching
/// pairLimit), and then the result is empty.
QString ComposePlainSource(const kit::RichTable& table, int pairCount, const QString& introAudio, int pairLimit,
                           int* failedPair);
/// The composer keeps each row's lines for the next compose of the open deck (rows whose cells
/// are unchanged are not composed again); the deck's close lets them go.
void ForgetComposedRows();

/// The pairs among the table's first pairCount rows whose cells hold a picture inside their text
/// (in a table inside a cell too): the plain format keeps only the text of a cell, so a
/// conversion drops these pictures. The pair numbers, ascending.
QList<int> PairsWithPicturesInText(const kit::RichTable& table, int pairCount);

} // namespace qm
