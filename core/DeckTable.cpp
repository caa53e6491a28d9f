/*
 * Moves one side of a pair, question or answer, into the shared side state. CreateSideTable builds
 * a one-row table in WorkDocument, and pointAtSideTable hands its cells out as the content
 * pointers of CurrentSide and AnswerWork. ParsePairRecord resets the side state and sets the
 * picture-panel flag for show-for-all and JPEG side files. It then parses raw plain-text lines
 * during a plain load, or else copies the deck table row's cells into those work cells.
 * ClearDeckDocuments empties both documents and nulls every pointer into them, so CreateSideTable
 * must run again before cells are copied.
 */
#include "core/DeckTable.h"

#include "core/DeckDocument.h"
#include "core/Globals.h"
#include "core/PlainSource.h"
#include "core/QZSDataObj.h"

#include <QFileInfo>

namespace qm {

namespace {

QString cellPlain(int row, int column)
{
    return DeckTable->cell(row, column).content.plainText();
}

/// Replaces target (a SideTable cell) by a copy of a deck table cell, styles mapped.
void copyCell(kit::RichContent* target, int row, int column)
{
    if (!target)
        return;
    WorkDocument.copyInto(*target, DeckTable->cell(row, column).content, DeckDocument.styles);
}

void pointAtSideTable()
{
    if (!SideTable)
        return;
    // Fixed cell layout: 0 text, 1-3 notes, 4-9 choices, 10-15 answer work and 16-23 given
    // answers. SideTableCellCount has to reach index 23.
    auto cell = [](int i) { return &SideTable->cell(0, i).content; };
    CurrentSide.TextData = cell(0);
    for (int i = 0; i < 3; ++i)
        CurrentSide.NoteData[i] = cell(1 + i);
    for (int i = 0; i < 6; ++i)
        CurrentSide.ChoiceData[i] = cell(4 + i);
    AnswerWork.QuestionCopy = cell(10);
    AnswerWork.AnswerCopy = cell(11);
    AnswerWork.QuestionBody = cell(12);
    AnswerWork.CorrectAnswer = cell(13);
    AnswerWork.ChosenNumbers = cell(14);
    AnswerWork.ChosenTexts = cell(15);
    for (int i = 0; i < 8; ++i)
        AnswerWork.GivenAnswer[i] = cell(16 + i);
}

QString mediaName(const QString& name)
{
    return FileKind != fkSource ? RootedMediaName(name) : name;
}

void readTableSide(bool question, int n)
{
    const int row = n - 1;
    // The answer columns are the question columns shifted by colACategory.
    const int base = question ? 0 : colACategory;
    CurrentSide.Category = cellPlain(row, base + colQCategory).left(23);
    copyCell(CurrentSide.TextData, row, base + colQuestion);
    const bool textEmpty = DeckTable->cell(row, base + colQuestion).content.isEmpty();
    // A question with no text but a first choice still counts as having text.
    if (question)
        SideHasNoText = (textEmpty && DeckTable->cell(row, colChoice1).content.isEmpty()) ? 1 : 0;
    else
        SideHasNoText = textEmpty ? 1 : 0;

    const QString picture = cellPlain(row, base + colQPicture);
    if (EnableGraphics == 1 && !picture.isEmpty()) {
        PicturePanelFree = 0;
        // The flag value 0 marks the picture panel as taken. A video name below takes it too.
        CurrentSide.PictureFile = mediaName(picture).left(SourceFileNameLimit);
    }
    const QString media = cellPlain(row, base + colQMedia);
    if (EnableAudioVideo == 1 && !media.isEmpty()) {
        CurrentSide.MediaFile = mediaName(media.toUpper());
        if (IsVideoName(CurrentSide.MediaFile.toUpper()))
            PicturePanelFree = 0;
    }
    for (int i = 0; i < 3; ++i) {
        if (CurrentSide.NoteData[i])
            CurrentSide.NoteData[i]->clear();
        copyCell(CurrentSide.NoteData[i], row, base + colHint1 + i);
    }
    // highest is the last filled choice, not a count. With choices 1 and 4 filled, it is 4.
    int highest = 0;
    for (int k = 1; k <= 6; ++k) {
        if (CurrentSide.ChoiceData[k - 1])
            CurrentSide.ChoiceData[k - 1]->clear();
        copyCell(CurrentSide.ChoiceData[k - 1], row, base + colChoice1 + k - 1);
        if (!DeckTable->cell(row, base + colChoice1 + k - 1).content.isEmpty())
            highest = k;
    }
    if (question) {
        ChoiceCount = highest;
        const QString kind = cellPlain(row, colFillInKind);
        if (!kind.isEmpty()) {
            // An F marks fill-in, and FC marks multi fill-in. An empty cell leaves both flags as
            // step 3 reset them.
            PairIsFillIn = kind[0] == QLatin1Char('F');
            PairIsMultiFillIn = PairIsFillIn && kind.size() > 1 && kind[1] == QLatin1Char('C');
        }
    } else {
        BlankCount = highest;
        CurrentSide.AnswerCode = ReadAnswerCode(cellPlain(row, colAnswerCode));
    }
}

} // namespace


// TestAnswerTable is nulled because clearing WorkDocument removes whatever it pointed into.
void CreateSideTable()
{
    WorkDocument.clear();
    TestAnswerTable = nullptr;
    SideTable = WorkDocument.appendTable(1, SideTableCellCount);
    SideTable->bestWidth = 500;
    SideTable->borderWidth = 1;
    SideTable->cellBorderWidth = 1;
    pointAtSideTable();
}

// The source is first mapped into a scratch content with destDoc's styles. Its blocks are then
// appended, so dest keeps what it had.
void CopyRVData(const kit::RichContent& source, const kit::RichStyleSheet& sourceStyles, kit::RichContent& dest,
                kit::RichDocument& destDoc)
{
    kit::RichContent mapped;
    destDoc.copyInto(mapped, source, sourceStyles);
    dest.blocks.append(mapped.blocks);
}




bool ParsePairRecord(const QString& side, int pairNo)
{
    // The comparison ignores case, and any side other than Q is read as the answer.
    const bool question = side.compare(QStringLiteral("Q"), Qt::CaseInsensitive) == 0;
    const int n = pairNo < 1 ? 1 : pairNo;

    // 1. Clear the records.
    if (question)
        ParsedSide.Category.clear();
    ParsedSide.Text.clear();
    ParsedSide.PictureFile.clear();
    ParsedSide.MediaFile.clear();
    for (QString& s : ParsedSide.Notes)
        s.clear();
    for (QString& s : ParsedSide.Choices)
        s.clear();
    ParsedSide.AnswerCode.clear();
    SideHasNoText = 0;
    PicturePanelFree = 1;
    // The pointers are taken again so they follow the current SideTable.
    pointAtSideTable();
    CurrentSide.PictureFile.clear();
    CurrentSide.MediaFile.clear();
    CurrentSide.AnswerCode.clear();
    if (question)
        CurrentSide.Category.clear();

    // 2. Show-for-all pictures.
    if (question ? (ShowForAllQ == 1 && !AllQGraphic.isEmpty()) : (ShowForAllA == 1 && !AllAGraphic.isEmpty()))
        PicturePanelFree = 0;

    // 3. Counts of this side.
    if (question) {
        ChoiceCount = 0;
        PairIsFillIn = false;
        PairIsMultiFillIn = false;
    } else {
        BlankCount = 0;
    }

    // 4. JPEG side files (not while loading: they belong to showing a pair).
    if (!LoadingDeck) {
        QJPGFile = SideFilePath(DeckPath, QStringLiteral("Q"), n, QStringLiteral(".JPG"));
        AJPGFile = SideFilePath(DeckPath, QStringLiteral("A"), n, QStringLiteral(".JPG"));
        const QString jpg = FindSideFile(question ? QJPGFile : AJPGFile);
        if (!jpg.isEmpty()) {
            PicturePanelFree = 0;
            CurrentSide.PictureFile = FileKind != fkSource ? RootedMediaName(jpg) : jpg;
        }
    }

    // 5. A plain-text source being loaded: parse its raw lines.
    if (!RichTextSource && LoadingDeck) {
        QString questionLine, answerLine;
        if (PairTextStore)
            PairTextStore->GetPairText(n - 1, questionLine, answerLine);
        // Returns here without reading DeckTable. Pair n's lines are at index n-1.
        return ParsePlainSide(question, n, questionLine, answerLine, DeckSourceEscapes);
    }

    // 6. Read the table row.
    if (DeckTable && n - 1 < DeckTable->rows && DeckTable->columns >= DeckColumnCount)
        readTableSide(question, n);
    // A row past the table's end, or a table narrower than DeckColumnCount, leaves the side
    // cleared and still returns true.
    return true;
}

void ClearDeckDocuments()
{
    DeckDocument.clear();
    WorkDocument.clear();
    // These pointed into the cleared documents. CreateSideTable must run before the next copy.
    DeckTable = nullptr;
    SideTable = nullptr;
    TestAnswerTable = nullptr;
    CurrentSide = TPairSide{};
    AnswerWork = TAnswerWork{};
}

} // namespace qm
