/*
 * Tests how one side of a pair is read from the deck table into the program's shared globals. Each
 * test fills cells of a three-row table with `setCell`, calls `ParsePairRecord` with a side letter
 * and pair number, and then checks globals such as `CurrentSide`, `SideHasNoText`, `BlankCount`
 * and `PicturePanelFree`. `init` resets program state and rebuilds the table before every test, so
 * no global carries over from the one before. Side-file lookup is checked both on its own and
 * between `BeginSideFileSnapshot` and `EndSideFileSnapshot`. `CopyRVData` is checked for mapping
 * text styles into the target document.
 */
#include "core/DeckTable.h"

#include "core/DeckDocument.h"
#include "core/Globals.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qm;

// `m_dir` belongs to the one fixture object, so side files made by one test stay for later ones;
// each such test uses its own pair number to keep them apart.
class TestDeckTable : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void textlessSides_data();
    void textlessSides();
    void blankCountDoesNotCarryOver();
    void pictureAndMedia_data();
    void pictureAndMedia();
    void compiledDeckRootsNames();
    void jpegSideFileTakesThePictureArea();
    void sideFileInAnotherCase();
    void sideFileLookupWhileLoading_data();
    void sideFileLookupWhileLoading();
    void answerCodeThatIsNotANumber();
    void pairZeroIsPairOne();
    void copyRVDataMapsStyles();

private:
    // Pairs are 1-based, so pair 1 is row 0, and only pairs 1 to 3 fit the table that `init`
    // builds. Any earlier content of the cell is replaced.
    void setCell(int pair, int column, const QString& text)
    {
        DeckTable->cell(pair - 1, column).content = kit::RichContent::fromPlainText(text);
    }
    QTemporaryDir m_dir;
};

void TestDeckTable::init()
{
    ResetProgramState();
    ClearDeckDocuments();
    // Side files are looked up beside this path, named by its upper-cased base, the side letter
    // and the pair: pair 2's answer JPEG is `DECKA2.JPG`.
    DeckPath = m_dir.filePath(QStringLiteral("deck.qzu"));
    RichTextSource = true;
    // The table is created before `CreateSideTable` is called.
    DeckTable = DeckDocument.appendTable(3, DeckColumnCount);
    CreateSideTable();
}

void TestDeckTable::cleanup()
{
    // `init` appends a fresh table each time, so the documents are cleared after each test as well
    // as before it.
    ClearDeckDocuments();
}

void TestDeckTable::textlessSides_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("choice1");
    QTest::addColumn<int>("expected");
    // Only when both the question and the choice are empty does the side count as having no text;
    // a choice alone is enough to count as text.
    QTest::newRow("nothing") << "" << "" << 1;
    QTest::newRow("choice only") << "" << "red" << 0;
    QTest::newRow("text") << "Why?" << "" << 0;
}

void TestDeckTable::textlessSides()
{
    QFETCH(QString, question);
    QFETCH(QString, choice1);
    QFETCH(int, expected);
    setCell(1, colQuestion, question);
    setCell(1, colChoice1, choice1);
    QVERIFY(ParsePairRecord(QStringLiteral("Q"), 1));
    QCOMPARE(SideHasNoText, expected);
    QCOMPARE(ChoiceCount, choice1.isEmpty() ? 0 : 1);
    QCOMPARE(CurrentSide.TextData->plainText(), question);
}

void TestDeckTable::blankCountDoesNotCarryOver()
{
    setCell(1, colFillIn1, QStringLiteral("a"));
    setCell(1, colFillIn3, QStringLiteral("c"));
    setCell(1, colAnswer, QStringLiteral("x"));
    QVERIFY(ParsePairRecord(QStringLiteral("A"), 1));
    // Fill-ins 1 and 3 are set and 2 is empty, yet the count is 3: it follows the highest filled
    // blank, not how many are filled.
    QCOMPARE(BlankCount, 3);
    QCOMPARE(CurrentSide.ChoiceData[2]->plainText(), QStringLiteral("c"));
    // Pair 2 has no cells set, so the count falls back to 0 and blank 3 is emptied rather than
    // kept from pair 1.
    QVERIFY(ParsePairRecord(QStringLiteral("A"), 2));
    QCOMPARE(BlankCount, 0);
    QCOMPARE(SideHasNoText, 1);
    QVERIFY(CurrentSide.ChoiceData[2]->isEmpty());
}

void TestDeckTable::pictureAndMedia_data()
{
    QTest::addColumn<int>("graphics");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("media");
    QTest::addColumn<int>("panelFree");
    // An mpeg file takes the picture panel, while an mp3 leaves it free.
    QTest::newRow("mpeg is a video") << 1 << "" << "clip.mpeg" << 0;
    QTest::newRow("mp3 is not") << 1 << "" << "song.mp3" << 1;
    QTest::newRow("picture") << 1 << "dog.bmp" << "" << 0;
    // With graphics off, the picture name is dropped and the panel stays free.
    QTest::newRow("graphics off") << 0 << "dog.bmp" << "" << 1;
}

void TestDeckTable::pictureAndMedia()
{
    QFETCH(int, graphics);
    QFETCH(QString, picture);
    QFETCH(QString, media);
    QFETCH(int, panelFree);
    EnableGraphics = graphics;
    setCell(1, colQPicture, picture);
    setCell(1, colQMedia, media);
    QVERIFY(ParsePairRecord(QStringLiteral("Q"), 1));
    QCOMPARE(PicturePanelFree, panelFree);
    QCOMPARE(CurrentSide.PictureFile, graphics ? picture : QString());
    // The media name is stored upper-cased.
    QCOMPARE(CurrentSide.MediaFile, media.toUpper());
}

void TestDeckTable::compiledDeckRootsNames()
{
    FileKind = fkStudy;
    // For a study file, only the picture's file name is kept and it is placed in the deck's
    // folder: `C:\pictures\cat.jpg` becomes `/work/TEMP/QM/X/cat.jpg`.
    DeckPath = QStringLiteral("/work/TEMP/QM/X/DECK.QZU");
    setCell(1, colAPicture, QStringLiteral("C:\\pictures\\cat.jpg"));
    QVERIFY(ParsePairRecord(QStringLiteral("Q"), 1));
    QVERIFY(ParsePairRecord(QStringLiteral("A"), 1));
    QCOMPARE(CurrentSide.PictureFile, QStringLiteral("/work/TEMP/QM/X/cat.jpg"));
}

void TestDeckTable::jpegSideFileTakesThePictureArea()
{
    QFile jpeg(m_dir.filePath(QStringLiteral("DECKA2.JPG")));
    QVERIFY(jpeg.open(QIODevice::WriteOnly));
    jpeg.close();
    // Answer 2 has its JPEG, so the panel is taken; question 2 has none, so the panel is free.
    QVERIFY(ParsePairRecord(QStringLiteral("A"), 2));
    QCOMPARE(PicturePanelFree, 0);
    QCOMPARE(CurrentSide.PictureFile, jpeg.fileName());
    QVERIFY(ParsePairRecord(QStringLiteral("Q"), 2));
    QCOMPARE(PicturePanelFree, 1);
}

void TestDeckTable::sideFileInAnotherCase()
{
    // A deck copied from Windows may carry its side files in lower case.
    QFile jpeg(m_dir.filePath(QStringLiteral("deckq3.jpg")));
    QVERIFY(jpeg.open(QIODevice::WriteOnly));
    jpeg.close();
    // Even without a snapshot, the lower-case `deckq3.jpg` is found for question 3.
    QVERIFY(ParsePairRecord(QStringLiteral("Q"), 3));
    QCOMPARE(PicturePanelFree, 0);
    QCOMPARE(CurrentSide.PictureFile, jpeg.fileName());
    BeginSideFileSnapshot(m_dir.path());
    QCOMPARE(FindSideFile(m_dir.filePath(QStringLiteral("DECKQ3.JPG"))), jpeg.fileName());
    // An asked name with no file of any case gives an empty string.
    QCOMPARE(FindSideFile(m_dir.filePath(QStringLiteral("DECKQ4.JPG"))), QString());
    EndSideFileSnapshot();
}

void TestDeckTable::sideFileLookupWhileLoading_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");

    // When both case twins exist, an exact spelling wins; a spelling that matches neither may
    // return either one.
    const QStringList twins{QStringLiteral("DECKQ1.RTF"), QStringLiteral("deckq1.rtf")};
    QTest::newRow("as spelled") << QStringList{QStringLiteral("DECKQ1.RTF")} << "DECKQ1.RTF" << "DECKQ1.RTF";
    QTest::newRow("other case") << QStringList{QStringLiteral("deckq1.rtf")} << "DECKQ1.RTF" << "deckq1.rtf";
    QTest::newRow("case twins, upper") << twins << "DECKQ1.RTF" << "DECKQ1.RTF";
    QTest::newRow("case twins, lower") << twins << "deckq1.rtf" << "deckq1.rtf";
    QTest::newRow("case twins, mixed") << twins << "DeckQ1.Rtf" << "either twin";
    QTest::newRow("kind present, pair absent") << QStringList{QStringLiteral("DECKQ1.RTF")} << "DECKQ2.RTF" << "";
    QTest::newRow("kind absent") << QStringList{QStringLiteral("DECKQ1.JPG")} << "DECKQ1.RTF" << "";
    QTest::newRow("no extension") << QStringList{QStringLiteral("DECKQ1")} << "DECKQ1" << "DECKQ1";
}

void TestDeckTable::sideFileLookupWhileLoading()
{
    QFETCH(QStringList, files);
    QFETCH(QString, asked);
    QFETCH(QString, found);
    // Each row gets its own folder, so files from `m_dir` cannot answer the lookup.
    QTemporaryDir folder;
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    BeginSideFileSnapshot(folder.path());
    const QString result = FindSideFile(folder.filePath(asked));
    EndSideFileSnapshot();
    // "either twin" is only a marker: the result just has to be one of the written files.
    if (found == QLatin1String("either twin"))
        QVERIFY2(files.contains(QFileInfo(result).fileName()), qPrintable(result));
    else
        QCOMPARE(result, found.isEmpty() ? QString() : folder.filePath(found));
}

void TestDeckTable::answerCodeThatIsNotANumber()
{
    setCell(1, colAnswerCode, QStringLiteral("3b"));
    QVERIFY(ParsePairRecord(QStringLiteral("A"), 1));
    // "3b" is not a number, so no code is kept, while a single letter is accepted and upper-cased.
    QCOMPARE(CurrentSide.AnswerCode, QString());
    setCell(1, colAnswerCode, QStringLiteral("a"));
    QVERIFY(ParsePairRecord(QStringLiteral("A"), 1));
    QCOMPARE(CurrentSide.AnswerCode, QStringLiteral("A"));
}

void TestDeckTable::pairZeroIsPairOne()
{
    setCell(1, colQuestion, QStringLiteral("first"));
    setCell(1, colQCategory, QStringLiteral("Cat"));
    // Pair 0 reads the same row as pair 1.
    QVERIFY(ParsePairRecord(QStringLiteral("Q"), 0));
    QCOMPARE(CurrentSide.TextData->plainText(), QStringLiteral("first"));
    QCOMPARE(CurrentSide.Category, QStringLiteral("Cat"));
}

void TestDeckTable::copyRVDataMapsStyles()
{
    kit::RichDocument source;
    kit::RichTextStyle bold;
    bold.bold = true;
    const int style = source.styles.textStyleIndex(bold);
    source.content.appendParagraph(QStringLiteral("bold text"), style);
    kit::RichContent& target = *AnswerWork.QuestionCopy;
    target = kit::RichContent::fromPlainText(QStringLiteral("before"));
    // The source is appended after the existing text on a new line, and its style index is
    // remapped into `WorkDocument`'s styles so that the bold survives.
    CopyRVData(source.content, source.styles, target, WorkDocument);
    QCOMPARE(target.plainText(), QStringLiteral("before\nbold text"));
    const int mapped = target.blocks.last().inlines.first().textStyle;
    QVERIFY(WorkDocument.styles.textStyles[mapped].bold);
}

QM_TEST_MAIN(TestDeckTable)
#include "tst_DeckTable.moc"
