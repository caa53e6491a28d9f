#pragma once

// The deck table's columns and the pair records every window reads a pair through.
// ParsePairRecord copies one side of one pair out of the deck table (or, while a plain-text
// source loads, out of its raw lines) into CurrentSide / ParsedSide and sets the parser flags
// (SideHasNoText, PicturePanelFree, PairIsFillIn, PairIsMultiFillIn, ChoiceCount, BlankCount in
// core/Globals.h).

#include "kit/base/RichDocument.h"

#include <QString>
#include <array>

namespace qm {

// Columns of the deck table: 0-13 the question side, 14-27 the answer side.
enum TDeckColumn : int {
    colQCategory = 0,
    colQuestion = 1,
    colQPicture = 2,
    colQMedia = 3,
    colHint1 = 4,
    colHint2 = 5,
    colHint3 = 6,
    colChoice1 = 7,
    colChoice2 = 8,
    colChoice3 = 9,
    colChoice4 = 10,
    colChoice5 = 11,
    colChoice6 = 12,
    colFillInKind = 13,
    colACategory = 14,
    colAnswer = 15,
    colAPicture = 16,
    colAMedia = 17,
    colComment1 = 18,
    colComment2 = 19,
    colComment3 = 20,
    colFillIn1 = 21,
    colFillIn2 = 22,
    colFillIn3 = 23,
    colFillIn4 = 24,
    colFillIn5 = 25,
    colFillIn6 = 26,
    colAnswerCode = 27,
};
inline constexpr int DeckColumnCount = 28;
inline constexpr int SideTableCellCount = 24;

/// One side of one pair as plain text, filled while a plain-text source loads.
struct TPairSideText {
    QString Category;                 // at most 21 characters
    QString Text;                     // at most 4095 characters, line breaks as CR LF
    QString PictureFile;              // at most MaxPathChars
    QString MediaFile;                // at most MaxPathChars
    std::array<QString, 3> Notes;     // hints or comments, 300 characters each
    std::array<QString, 6> Choices;   // choices or accepted fill-in answers, 300 each
    QString AnswerCode;               // from the answer side's FIB tag
};

/// The side last parsed, as the windows use it. The rich fields point at SideTable cells.
struct TPairSide {
    QString Category;
    kit::RichContent* TextData = nullptr;
    QString PictureFile;
    QString MediaFile;
    std::array<kit::RichContent*, 3> NoteData{};
    std::array<kit::RichContent*, 6> ChoiceData{};
    QString AnswerCode;               // empty on the question side
};

/// Work cells (SideTable cells 10-23) where the study windows build and compare answers.
struct TAnswerWork {
    kit::RichContent* QuestionCopy = nullptr;    // 10
    kit::RichContent* AnswerCopy = nullptr;      // 11
    kit::RichContent* QuestionBody = nullptr;    // 12
    kit::RichContent* CorrectAnswer = nullptr;   // 13
    kit::RichContent* ChosenNumbers = nullptr;   // 14
    kit::RichContent* ChosenTexts = nullptr;     // 15
    std::array<kit::RichContent*, 8> GivenAnswer{};  // 16-23
};

inline TPairSideText ParsedSide;
inline TPairSide CurrentSide;
inline TAnswerWork AnswerWork;

/// Side is "Q" or "A"; pairNo 0 is taken as 1. Parse "Q" before "A" of the same pair: the answer
/// side's checks use ChoiceCount and PairIsFillIn. False only when a plain-text line fails to parse.
bool ParsePairRecord(const QString& side, int pairNo);

/// The answer code as read from colAnswerCode: "N"/"A" by the first letter, a number kept whole,
/// otherwise what follows the first two characters ("MC3" gives "3"). A text that begins with a
/// digit but is not a number reads as no code (an empty text).
QString ReadAnswerCode(const QString& cellText);

/// Creates an empty SideTable (1 x 24) in WorkDocument and points CurrentSide and AnswerWork at it.
void CreateSideTable();

/// Appends the whole rich content of source (styled by sourceStyles) to dest, a cell or the
/// content of destDoc, mapping the styles into destDoc's style sheet.
void CopyRVData(const kit::RichContent& source, const kit::RichStyleSheet& sourceStyles, kit::RichContent& dest,
                kit::RichDocument& destDoc);

/// The side file of pair n: the deck path without its extension, the file name upper-cased,
/// + side + n + ext (".RTF", ".JPG", ".WAV"). Only the file name changes case, never the folders.
QString SideFilePath(const QString& deckPath, const QString& side, int pairNo, const QString& ext);

/// Whether a side file exists. While a load runs, the names come from one listing of the deck's
/// folder (BeginSideFileSnapshot) instead of one probe per pair and side.
bool SideFileExists(const QString& path);
/// The side file as it exists: the path itself, else the same name in another case; empty when none.
QString FindSideFile(const QString& path);
void BeginSideFileSnapshot(const QString& folder);
void EndSideFileSnapshot();
/// True only while a load's listing is taken and it holds no file with this extension (any case),
/// so that no side file of that kind can be found: a load skips building the names to look for.
bool SideFileKindAbsent(QStringView extension);

/// A picture or media name of a compiled or test deck: its bare file name below the deck's folder.
QString RootedMediaName(const QString& name);

/// True when the upper-case media name names a video (it then takes the picture area).
bool IsVideoName(const QString& upperName);

} // namespace qm
