/*
 * Checks how the text of one deck pair is composed for the clipboard, through FormatQuestionText,
 * FormatAnswerText and FormatBothText. Before each test, init resets the program's globals.
 * makeDeck then fills the global deck table and side table, and the composers are called with a
 * 1-based pair number. Other tests cover what the composers must leave untouched in a question on
 * show, and what the Edit menu's copy actions put on the clipboard as text, HTML and RTF. They
 * also check how pictures travel in that HTML, and that Paste Special in the editor inserts plain
 * text only.
 */
#include "main/PairTexts.h"
#include "main/TFMain.h"

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/TFEditor.h"
#include "kit/widgets/RichEdit.h"
#include "kit/base/RtfReader.h"
#include "kit/base/RtfWriter.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qm;

namespace {

// The text FormatBothText puts between question and answer; every "both" expectation is built as
// question + Separator + answer.
const QString Separator = QStringLiteral("\n\n----------Question Above, Answer Below----------\n\n");

// A deck of one pair per entry; an entry lists "column:text" cells of the deck table.
void makeDeck(const QList<QStringList>& pairs)
{
    DeckDocument.clear();
    // One table row per pair, and DeckColumnCount columns in each row; cells an entry does not
    // name keep whatever appendTable gave them.
    DeckTable = DeckDocument.appendTable(static_cast<int>(pairs.size()), DeckColumnCount);
    for (int row = 0; row < pairs.size(); ++row) {
        for (const QString& cell : pairs[row]) {
            // Splits at the first colon, which is the one cells() inserted, so colons inside the
            // text stay in it: "3:Flag colours: ___" puts "Flag colours: ___" in column 3.
            const qsizetype colon = cell.indexOf(QLatin1Char(':'));
            DeckTable->cell(row, cell.left(colon).toInt()).content =
                kit::RichContent::fromPlainText(cell.mid(colon + 1));
        }
    }
    // Runs only after every cell is set, once the deck table is complete.
    CreateSideTable();
}

// Builds the "column:text" entries that makeDeck parses, from column constants and UTF-8 literals.
QStringList cells(std::initializer_list<std::pair<int, const char*>> list)
{
    QStringList out;
    for (const auto& [column, text] : list)
        out << QString::number(column) + QLatin1Char(':') + QString::fromUtf8(text);
    return out;
}

// Choice 3 is left empty, so the expected question lists 1, 2 and 4 with their stored numbers;
// answer code "2" yields "Number 2" and the text "green".
const QStringList MultipleChoice = cells({{colQuestion, "Pick a colour"},
                                          {colChoice1, "red"},
                                          {colChoice2, "green"},
                                          {colChoice4, "blue"},
                                          {colAnswer, "Green it is"},
                                          {colAnswerCode, "2"}});

} // namespace

/// The question, the answer and both sides of a pair composed for the clipboard.
class TestPairTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void composed_data();
    void composed();
    void pairOutsideTheDeckComposesNothing();
    void copyingKeepsTheShownQuestion();
    void editMenuCopiesTextHtmlAndRtf_data();
    void editMenuCopiesTextHtmlAndRtf();
    void htmlCarriesItsPictures_data();
    void htmlCarriesItsPictures();
    void pasteSpecialTakesPlainTextOnly_data();
    void pasteSpecialTakesPlainTextOnly();

private:
    // A home folder private to this test case, removed when the test object goes away.
    QTemporaryDir m_home;
};

void TestPairTexts::initTestCase()
{
    // Checked before use, since usePrivateHome would otherwise point the program at a folder that
    // does not exist.
    QVERIFY(m_home.isValid());
    test::usePrivateHome(m_home.path());
    test::switchOffStartupTips();
}

void TestPairTexts::init()
{
    // Runs before every test function and every data row, so deck globals and cached settings from
    // one row never reach the next.
    ResetProgramState();
    ResetSettingsCache();
}

void TestPairTexts::composed_data()
{
    QTest::addColumn<QStringList>("pair");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");

    QTest::newRow("standard") << cells({{colQuestion, "Capital of France?"}, {colAnswer, "Paris"}})
                              << QStringLiteral("Capital of France?") << QStringLiteral("Paris");
    QTest::newRow("multiple choice, choice 3 empty")
        << MultipleChoice << QStringLiteral("Pick a colour\n\n1. red\n2. green\n4. blue")
        << QStringLiteral("Green it is\n\nThe correct answer is:\n\nNumber 2\n\ngreen");
    // No answer text here: the expected answer starts straight at "The correct answer is:", lists
    // choices 1 and 3, and ends with a blank line.
    QTest::newRow("multiple choice, code 50")
        << cells({{colQuestion, "Warm colours?"},
                  {colChoice1, "red"},
                  {colChoice2, "blue"},
                  {colChoice3, "orange"},
                  {colAnswerCode, "50"}})
        << QStringLiteral("Warm colours?\n\n1. red\n2. blue\n3. orange")
        << QStringLiteral("The correct answer is:\n\nNumber 1\n\nred\n\n and Number 3\n\norange\n\n");
    // With ordinary choices, code "A" gives "All Of The Above"; the rows below show that the same
    // code means True or Yes when choice 1 holds a TrueFalse or YesNo marker.
    QTest::newRow("all of the above")
        << cells({{colQuestion, "Which?"}, {colChoice1, "one"}, {colChoice2, "two"}, {colAnswerCode, "A"}})
        << QStringLiteral("Which?\n\n1. one\n2. two") << QStringLiteral("The correct answer is:\n\nAll Of The Above");
    // A true/false pair's question stays bare: the marker in choice 1 is not listed as a choice.
    QTest::newRow("true/false, code A")
        << cells({{colQuestion, "The sky is blue."},
                  {colChoice1, "TrueFalse Pair"},
                  {colAnswer, "On a clear day"},
                  {colAnswerCode, "A"}})
        << QStringLiteral("The sky is blue.")
        << QStringLiteral("On a clear day\n\nThe correct answer is:\n\nTrue");
    QTest::newRow("true/false, code N")
        << cells({{colQuestion, "Fish fly."}, {colChoice1, "TrueFalse Pair"}, {colAnswerCode, "N"}})
        << QStringLiteral("Fish fly.") << QStringLiteral("The correct answer is:\n\nFalse");
    QTest::newRow("yes/no")
        << cells({{colQuestion, "Is it raining?"}, {colChoice1, "YesNo Pair"}, {colAnswer, "Look"}, {colAnswerCode, "A"}})
        << QStringLiteral("Is it raining?") << QStringLiteral("Look\n\nThe correct answer is:\n\nYes");
    // Fill-in kind "F" with no answer text: the answer begins directly with the accepted list.
    QTest::newRow("one blank, no answer text")
        << cells({{colQuestion, "The capital of France is ____."}, {colFillInKind, "F"}, {colFillIn1, "Paris"}})
        << QStringLiteral("The capital of France is ____.")
        << QStringLiteral("You could have answered with any of the following:\n\n1. Paris");
    // Fill-in 2 is empty, and the list keeps the stored numbers 1 and 3 rather than renumbering.
    QTest::newRow("one blank, several accepted")
        << cells({{colQuestion, "Say hello"}, {colFillInKind, "F"}, {colAnswer, "Greeting"},
                  {colFillIn1, "hello"}, {colFillIn3, "hi"}})
        << QStringLiteral("Say hello")
        << QStringLiteral("Greeting\n\nYou could have answered with any of the following:\n\n1. hello\n3. hi");
    // Kind "FC" turns "any of the following" into "all of the following".
    QTest::newRow("several blanks")
        << cells({{colQuestion, "Flag colours: ___, ___ and ___"},
                  {colFillInKind, "FC"},
                  {colAnswer, "The flag"},
                  {colFillIn1, "blue"},
                  {colFillIn2, "white"},
                  {colFillIn3, "red"}})
        << QStringLiteral("Flag colours: ___, ___ and ___")
        << QStringLiteral("The flag\n\nYou had to answer with all of the following:\n\n1. blue\n2. white\n3. red");
}

void TestPairTexts::composed()
{
    QFETCH(QStringList, pair);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    // The pair sits second, so that a composer reading the wrong row shows.
    makeDeck({cells({{colQuestion, "other"}, {colAnswer, "other answer"}}), pair});
    kit::RichDocument document;
    // Pair numbers count from 1, so 2 is the second row, the pair under test; the first row is the
    // decoy.
    QVERIFY(FormatQuestionText(document, 2));
    QCOMPARE(document.plainText(), question);
    QVERIFY(FormatAnswerText(document, 2));
    QCOMPARE(document.plainText(), answer);
    QVERIFY(FormatBothText(document, 2));
    const QString both = question + Separator + answer;
    QCOMPARE(document.plainText(), both);
    // What goes on the clipboard as RTF reads back to the same text.
    const std::optional<kit::RichDocument> back = kit::ReadRtf(kit::WriteRtf(document));
    QVERIFY(back);
    QCOMPARE(back->plainText(), both);
}

void TestPairTexts::pairOutsideTheDeckComposesNothing()
{
    makeDeck({cells({{colQuestion, "only"}})});
    kit::RichDocument document;
    // A stale paragraph shows that a failed compose empties the document rather than leaving old
    // content in it.
    document.content.appendParagraph(QStringLiteral("stale"));
    QVERIFY(!FormatBothText(document, 2));
    QVERIFY(document.isEmpty());
    // Pair 0 is out of range as well, since numbering starts at 1.
    QVERIFY(!FormatQuestionText(document, 0));
}

// While a multiple-choice question is up with its choices shuffled, copying its texts leaves
// the shown choices, the work cells and the parser's flags as they were, and numbers the choices
// as stored in both question and answer.
void TestPairTexts::copyingKeepsTheShownQuestion()
{
    makeDeck({cells({{colQuestion, "Fill ___"}, {colFillInKind, "FC"}, {colFillIn1, "x"}}), MultipleChoice});
    // Sets pair 2 up as the question on show, which fills the side table, counts and flags
    // snapshotted below.
    QVERIFY(ParsePairRecord(QStringLiteral("Q"), 2));
    // Display order is shuffled, so any composer that numbers by shown slot would write "3. green"
    // instead of "2. green".
    MCDisplaySlot = ChoiceSlotArray{0, 3, 1, 2, 4, 5, 6};
    const ChoiceSlotArray shown = MCDisplaySlot;
    const kit::RichTable side = *SideTable;
    const int choiceCount = ChoiceCount, blankCount = BlankCount, noText = SideHasNoText;
    const bool fillIn = PairIsFillIn, multi = PairIsMultiFillIn;
    kit::RichDocument document;
    QVERIFY(FormatBothText(document, 2));
    QVERIFY(document.plainText().contains(QStringLiteral("2. green")));
    QVERIFY(document.plainText().endsWith(QStringLiteral("Number 2\n\ngreen")));
    // Composing pair 1, a multi-blank fill-in, must not disturb the parser state of the
    // multiple-choice pair on show either.
    QVERIFY(FormatAnswerText(document, 1));
    QVERIFY(*SideTable == side);
    QCOMPARE(ChoiceCount, choiceCount);
    QCOMPARE(BlankCount, blankCount);
    QCOMPARE(SideHasNoText, noText);
    QCOMPARE(PairIsFillIn, fillIn);
    QCOMPARE(PairIsMultiFillIn, multi);
    QVERIFY(MCDisplaySlot == shown);
}

void TestPairTexts::editMenuCopiesTextHtmlAndRtf_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    const QString question = QStringLiteral("Pick a colour\n\n1. red\n2. green\n4. blue");
    const QString answer = QStringLiteral("Green it is\n\nThe correct answer is:\n\nNumber 2\n\ngreen");
    QTest::newRow("question") << QStringLiteral("EditCopyQ") << question;
    QTest::newRow("answer") << QStringLiteral("EditCopyA") << answer;
    QTest::newRow("both") << QStringLiteral("EditCopyBoth") << question + Separator + answer;
}

void TestPairTexts::editMenuCopiesTextHtmlAndRtf()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    // A main window is built for each row; object names from the data column find its copy
    // actions.
    TFMain main(QStringList{QStringLiteral("quizmark-learner")});
    makeDeck({cells({{colQuestion, "first"}}), MultipleChoice});
    // The open-deck state, file kind, path and current pair are set by hand so that InitMenus
    // enables the Edit menu's copy items.
    DeckOpen = true;
    FileKind = fkSource;
    DeckPath = m_home.filePath(QStringLiteral("colours.qzs"));
    CurrentPairNo = 2;
    main.InitMenus();
    QVERIFY(main.Edit1->menuAction()->isEnabled());
    QGuiApplication::clipboard()->clear();
    auto* action = main.findChild<QAction*>(item);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(mime->text(), text);
    QVERIFY(mime->hasHtml());
    QVERIFY(mime->html().contains(QStringLiteral("green")));
    // RTF goes under the "text/rtf" MIME type and must read back to the same plain text as
    // mime->text().
    const std::optional<kit::RichDocument> rtf = kit::ReadRtf(mime->data(QStringLiteral("text/rtf")));
    QVERIFY(rtf);
    QCOMPARE(rtf->plainText(), text);
    // Set back so that this row's open-deck flag does not outlive it.
    DeckOpen = false;
}

void TestPairTexts::htmlCarriesItsPictures_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("inTable");
    QTest::addColumn<QString>("uriType");
    QTest::newRow("png in a paragraph") << QByteArray("PNG") << false << QStringLiteral("image/png");
    QTest::newRow("jpeg kept as jpeg") << QByteArray("JPEG") << false << QStringLiteral("image/jpeg");
    QTest::newRow("bmp goes in as png") << QByteArray("BMP") << false << QStringLiteral("image/png");
    QTest::newRow("png in a table cell") << QByteArray("PNG") << true << QStringLiteral("image/png");
}

void TestPairTexts::htmlCarriesItsPictures()
{
    QFETCH(QByteArray, format);
    QFETCH(bool, inTable);
    QFETCH(QString, uriType);
    // An odd size, compared after decoding, shows that the embedded picture is the real image and
    // not a placeholder.
    QImage image(23, 17, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, format.constData()));
    auto picture = std::make_shared<kit::RichPicture>();
    picture->data = bytes;
    // The picture's format is stored in lower case, while QImage::save was given it in upper case.
    picture->format = format.toLower();
    kit::RichInline item;
    item.kind = kit::RichInline::Kind::Picture;
    item.picture = picture;

    kit::RichDocument document;
    kit::RichContent* target = &document.content;
    if (inTable)
        target = &document.appendTable(1, 1)->cell(0, 0).content;
    target->appendParagraph(QStringLiteral("The planet: "));
    target->blocks.last().inlines.append(item);
    std::unique_ptr<QMimeData> mime(PairTextMimeData(document));
    const QString html = mime->html();
    // No internal "qmrich:" picture references may be left in the HTML; on failure, the first 2000
    // characters are printed.
    QVERIFY2(!html.contains(QStringLiteral("qmrich:")), qPrintable(html.left(2000)));
    // Captures the data URI's MIME type and base64 payload; the data rows expect JPEG kept as JPEG
    // and BMP turned into PNG.
    const QRegularExpression source(QStringLiteral("src=\"data:([^;]+);base64,([^\"]+)\""));
    const QRegularExpressionMatch match = source.match(html);
    QVERIFY2(match.hasMatch(), qPrintable(html.left(2000)));
    QCOMPARE(match.captured(1), uriType);
    const QImage embedded = QImage::fromData(QByteArray::fromBase64(match.captured(2).toLatin1()));
    QCOMPARE(embedded.size(), image.size());
}

void TestPairTexts::pasteSpecialTakesPlainTextOnly_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rich text goes in plain") << false << false << QStringLiteral("keep <b>bold</b>");
    QTest::newRow("an image inserts nothing") << true << false << QString();
    QTest::newRow("a read-only box takes nothing") << false << true << QString();
}

void TestPairTexts::pasteSpecialTakesPlainTextOnly()
{
    QFETCH(bool, image);
    QFETCH(bool, readOnly);
    QFETCH(QString, expected);
    TFMain main(QStringList{QStringLiteral("quizmark-learner")});
    // Without the editor the key does nothing and says nothing.
    main.PasteSpecial1Click();
    makeDeck({cells({{colQuestion, "first"}})});
    main.show();
    main.SetupEditor();
    QVERIFY(FEditor);
    FEditor->show();
    QVERIFY(QTest::qWaitForWindowActive(FEditor));
    // While the editor is up the copy commands, which read the stored deck, are off.
    Q_EMIT main.Edit1->aboutToShow();
    QVERIFY(!main.EditCopyQ->isEnabled());
    QVERIFY(!main.EditCopyBoth->isEnabled());
    kit::RichEdit* box = FEditor->QMemo;
    box->clear();
    box->setReadOnly(readOnly);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // QClipboard::setMimeData takes ownership, so the object is not deleted here.
    auto* mime = new QMimeData;
    if (image)
        mime->setImageData(QImage(4, 4, QImage::Format_RGB32));
    else {
        mime->setHtml(QStringLiteral("<p>keep <b>bold</b></p>"));
        mime->setText(QStringLiteral("keep <b>bold</b>"));
    }
    QGuiApplication::clipboard()->setMimeData(mime);
    // The key works in the editor's own window.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(box->toPlainText(), expected);
    // Inserted as plain text: one format throughout, no bold.
    QVERIFY(!box->toHtml().contains(QStringLiteral("font-weight:700")));
    FEditor->hide();
    // With the editor hidden again, the copy commands come back on.
    Q_EMIT main.Edit1->aboutToShow();
    QVERIFY(main.EditCopyA->isEnabled());
}

QM_TEST_MAIN(TestPairTexts)
#include "tst_PairTexts.moc"
