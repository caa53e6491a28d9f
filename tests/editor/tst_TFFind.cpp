/*
 * Drives the pair editor's find and replace window against a five-pair test deck written to a
 * temporary directory. It checks the text matcher the window shares with the deck search, which
 * cells a search reads, and how Find, Find Next, Find in Next Pair and Replace walk the deck and
 * wrap at its ends. It also checks how the options persist. Each test calls openDeck, which writes
 * and loads the deck, creates both windows and sets the FEditor and FFind globals; init and
 * cleanup reset the program-wide state around it. Message boxes are answered by a
 * kit::DialogScript, and selectedBox reports which editor box holds the highlighted match.
 */
#include "editor/TFFind.h"

#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckSearch.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/EditorHooks.h"
#include "editor/TFEditor.h"
#include "kit/base/DialogScript.h"
#include "kit/base/EndSignals.h"
#include "kit/base/Ending.h"
#include "kit/widgets/RichEdit.h"
#include "kit/widgets/WindowPlace.h"
#include "tests/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <algorithm>
#include <csignal>
#include <memory>

using namespace qm;

namespace {

// Question and answer of each pair of the test deck.
const QList<QPair<QByteArray, QByteArray>> DeckPairs{
    {"q1 dog", "a1"}, {"a cat here", "a2"}, {"q3", "a3"}, {"concat cat", "cat-like"}, {"q5", "a5"}};

} // namespace

// Qt Test object: each private slot is a test, and each *_data slot supplies the rows its namesake
// runs once per row.
class TestTFFind : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void matcher_data();
    void matcher();
    void neverSearchedCells_data();
    void neverSearchedCells();
    void findAndFindNext_data();
    void findAndFindNext();
    void notFoundAfterTheWrapQuotesTheText_data();
    void notFoundAfterTheWrapQuotesTheText();
    void emptySearchIsRefused();
    void replaceChangesOnlyTheMatch_data();
    void replaceChangesOnlyTheMatch();
    void replaceInCategory();
    void programTextsAreNeverReplaced_data();
    void programTextsAreNeverReplaced();
    void windowKeepsOffTheMatch_data();
    void windowKeepsOffTheMatch();
    void optionsAreStored();
    void searchStopsWhenTheProgramEnds_data();
    void searchStopsWhenTheProgramEnds();
    void clickDuringAStepStartsNoSecondStep_data();
    void clickDuringAStepStartsNoSecondStep();
    void everyHighlightedMatchIsReplaced_data();
    void everyHighlightedMatchIsReplaced();
    void replaceRightAfterTheEditorsSave_data();
    void replaceRightAfterTheEditorsSave();
    void undoAfterAFindStepKeepsTheText_data();
    void undoAfterAFindStepKeepsTheText();

private:
    // Holds the deck, its companion settings file and the program settings file; init makes a new
    // one for every row.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Made by openDeck and published through the FEditor and FFind globals, so cleanup must clear
    // those globals once these are destroyed.
    std::unique_ptr<TFEditor> m_editor;
    std::unique_ptr<TFFind> m_find;
    void openDeck(int current);
    void setCell(int pair, int column, const QString& text);
    /// Runs "&Find" and then the clicks: 'n' Find Next, 'p' Find in Next Pair, 'r' Replace.
    void run(const QString& find, const QString& clicks);
    /// The box holding the selection and its selected text (empty when none).
    QString selectedBox(int* start = nullptr) const;
};

// Every row starts from fresh program state, with the settings file and the shared-files directory
// pointed into a new temporary directory so no row reads options another row stored.
void TestTFFind::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ResetProgramState();
    FreePairData();
    ClearDeckDocuments();
    Today = 20261212;
    ProgramSettingsPath = m_dir->filePath(QStringLiteral("QUIZMARK.INI"));
    ResetSettingsCache();
    SharedFilesDir = m_dir->filePath(QStringLiteral("shared"));
    // Cleared to a default-constructed hook set before each row.
    EditorHooks = EditorHooksSet{};
    PlainFormatWarningDue = false;
}

// The find window is destroyed first, then the editor; each global is nulled right after its
// object goes so nothing is left pointing at a deleted window, and the deck data is freed for the
// next row.
void TestTFFind::cleanup()
{
    m_find.reset();
    FFind = nullptr;
    m_editor.reset();
    FEditor = nullptr;
    FreePairData();
    ClearDeckDocuments();
}

void TestTFFind::openDeck(int current)
{
    // Builds the deck source: a [Quizmark] header, then one Qn= and An= line for each entry of
    // DeckPairs, with CRLF endings; the fourth entry becomes "Q4=concat cat" and "A4=cat-like".
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    int n = 0;
    for (const auto& [q, a] : DeckPairs) {
        ++n;
        source += "Q" + QByteArray::number(n) + "=" + q + "\r\nA" + QByteArray::number(n) + "=" + a + "\r\n";
    }
    const QString path = m_dir->filePath(QStringLiteral("deck.qzs"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(source);
    }
    // Globals read by the option writer and the loader; NewDeckSettings is on only while the
    // companion options file is first written, then turned off.
    DeckPath = path;
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(path);
    StatsFilePath = DeckSettingsPath;
    NewDeckSettings = true;
    HighRange = 3;
    QVERIFY(WriteFileOptions(false));
    LoadStatus = lsOK;
    QVERIFY(LoadQZSFile());
    NewDeckSettings = false;
    DeckOpen = true;
    // The shown pair and the saved pair both start at current, and the windows are created only
    // once the deck is loaded.
    CurrentPairNo = current;
    SavedPairNo = current;
    m_editor = std::make_unique<TFEditor>();
    FEditor = m_editor.get();
    m_find = std::make_unique<TFFind>();
    FFind = m_find.get();
}

void TestTFFind::setCell(int pair, int column, const QString& text)
{
    // pair is 1-based like CurrentPairNo while DeckTable rows are 0-based, so pair 2 writes row 1;
    // the cell is overwritten directly, not through the editor.
    DeckTable->cell(pair - 1, column).content = kit::RichContent::fromPlainText(text);
}

void TestTFFind::run(const QString& find, const QString& clicks)
{
    // Opens the find window through the editor's Find button, showing the editor first when
    // needed, and checks that Find Next starts disabled, meaning no search is under way yet.
    if (!m_editor->isVisible())
        m_editor->show();
    QTest::mouseClick(m_editor->BBFind, Qt::LeftButton);
    QVERIFY(m_find->isVisible());
    QVERIFY(!m_find->BBFindNext->isEnabled());
    m_find->EFind->setText(find);
    QTest::mouseClick(m_find->BBFind, Qt::LeftButton);
    // Any click letter other than 'n' or 'p' presses Replace; a disabled button fails the check,
    // naming the button by its object name.
    for (const QChar c : clicks) {
        QPushButton* button = c == QLatin1Char('n')   ? m_find->BBFindNext
                              : c == QLatin1Char('p') ? m_find->BBNextPair
                                                      : m_find->BBReplace;
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

QString TestTFFind::selectedBox(int* start) const
{
    // Gathers every rich box of the editor: question, answer, and the EMC, EFIB, EH and ECMT
    // groups.
    QList<kit::RichEdit*> boxes{m_editor->QMemo, m_editor->AMemo};
    for (auto* b : m_editor->EMC)
        boxes << b;
    for (auto* b : m_editor->EFIB)
        boxes << b;
    for (auto* b : m_editor->EH)
        boxes << b;
    for (auto* b : m_editor->ECMT)
        boxes << b;
    QString found;
    // The result is "objectName:selectedText", for example "QMemo:cat"; a second selection
    // anywhere returns "two selections" at once, so callers can tell one highlight from a stray
    // extra one.
    for (kit::RichEdit* box : boxes) {
        const QTextCursor cursor = box->textCursor();
        if (!cursor.hasSelection())
            continue;
        if (!found.isEmpty())
            return QStringLiteral("two selections");
        found = box->objectName() + QLatin1Char(':') + cursor.selectedText();
        if (start)
            *start = cursor.selectionStart();
    }
    // The category combo's line edit is checked separately because it is a QLineEdit, not a
    // RichEdit.
    const QLineEdit* category = m_editor->ECategory->lineEdit();
    if (category->hasSelectedText()) {
        if (!found.isEmpty())
            return QStringLiteral("two selections");
        found = QStringLiteral("ECategory:") + category->selectedText();
        if (start)
            *start = category->selectionStart();
    }
    return found;
}

// ---------------------------------------------------------------- the matcher

void TestTFFind::matcher_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    // at is the character index FindInText returns, -1 when there is no match.
    QTest::addColumn<int>("at");
    QTest::newRow("in parentheses") << "(cat)"
                                    << "cat" << false << false << 1;
    QTest::newRow("in parentheses, whole") << "(cat)"
                                           << "cat" << false << true << 1;
    QTest::newRow("before a full stop, whole") << "cat."
                                               << "cat" << false << true << 0;
    // Without whole words the first hit in "concat cat" is inside "concat", at 3; with whole words
    // it is the separate "cat", at 7.
    QTest::newRow("inside a word") << "concat cat"
                                   << "cat" << false << false << 3;
    QTest::newRow("the later whole word") << "concat cat"
                                          << "cat" << false << true << 7;
    // The line break counts as a boundary and CRLF takes two characters, so the match starts at 3.
    QTest::newRow("opening a second paragraph") << "x\r\ncat"
                                                << "cat" << false << true << 3;
    QTest::newRow("before a hyphen") << "cat-like"
                                     << "cat" << false << true << 0;
    QTest::newRow("case folded") << "(CAT)"
                                 << "cat" << false << false << 1;
    // With case kept, "(CAT)" holds no "cat" at all.
    QTest::newRow("case kept") << "(CAT)"
                               << "cat" << true << false << -1;
    QTest::newRow("case kept, the matching one") << "CAT cat"
                                                 << "cat" << true << true << 4;
    QTest::newRow("only inside words") << "concat cats"
                                       << "cat" << false << true << -1;
    // Digits and accented letters join a word, so "cat9" and the accented word are skipped and the
    // whole word is found at 5.
    QTest::newRow("digits join words") << "cat9 cat"
                                       << "cat" << false << true << 5;
    QTest::newRow("accented letters join words") << QStringLiteral("cat\u00E9 cat") << "cat" << false << true << 5;
    // An empty search string matches nothing.
    QTest::newRow("empty find") << "cat"
                                << "" << false << false << -1;
}

void TestTFFind::matcher()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    // First checks the free function; the rest sends the same text through the find window's pair
    // search.
    const TDeckSearchOptions options{matchCase, wholeWords, false};
    QTEST(FindInText(text, find, options), "at");
    // The pair search uses the same matcher: a cell holding the text matches exactly when the
    // text does, and the window reports the same position.
    openDeck(1);
    // Pair 3 holds "q3" and "a3", so only the hint 2 cell can match.
    setCell(3, colHint2, text);
    // The window reads the MatchCase and WholeWords globals, not the options struct used above.
    MatchCase = matchCase ? 1 : 0;
    WholeWords = wholeWords ? 1 : 0;
    m_find->EFind->setText(find);
    QFETCH(int, at);
    // FindStringInRange(3, 3, true) searches only pair 3, forward, and returns the pair number of
    // a match or 0 for none; FindSubjectToConditions tests one text and leaves the position in
    // FindMatchPos, which must equal FindInText's, -1 included.
    QCOMPARE(m_find->FindStringInRange(3, 3, true), at >= 0 ? 3 : 0);
    QCOMPARE(m_find->FindSubjectToConditions(QString(), find, 3), at >= 0);
    QCOMPARE(m_find->FindMatchPos, at);
}

void TestTFFind::neverSearchedCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("withCategories");
    QTest::addColumn<int>("found");
    // found is the pair FindStringInRange(1, 5, true) returns, 0 for none: picture, media, fill-in
    // kind and answer code cells are never searched, categories only when IncludeCategories is on,
    // and comments in either case.
    QTest::newRow("question picture") << int(colQPicture) << true << 0;
    QTest::newRow("question media") << int(colQMedia) << true << 0;
    QTest::newRow("answer picture") << int(colAPicture) << true << 0;
    QTest::newRow("answer media") << int(colAMedia) << true << 0;
    QTest::newRow("fill-in kind") << int(colFillInKind) << true << 0;
    QTest::newRow("answer code") << int(colAnswerCode) << true << 0;
    QTest::newRow("question category, option off") << int(colQCategory) << false << 0;
    QTest::newRow("question category, option on") << int(colQCategory) << true << 2;
    QTest::newRow("answer category, option on") << int(colACategory) << true << 2;
    QTest::newRow("a comment") << int(colComment3) << false << 2;
}

void TestTFFind::neverSearchedCells()
{
    QFETCH(int, column);
    QFETCH(bool, withCategories);
    openDeck(1);
    // No other cell of the deck holds "zebra", so a hit can only be this cell of pair 2.
    setCell(2, column, QStringLiteral("zebra.wav"));
    IncludeCategories = withCategories ? 1 : 0;
    m_find->EFind->setText(QStringLiteral("zebra"));
    QTEST(m_find->FindStringInRange(1, 5, true), "found");
}

// ---------------------------------------------------------------- Find and Find Next

void TestTFFind::findAndFindNext_data()
{
    // start is the pair shown; pair, selection and selStart describe the match after the clicks;
    // continuing says whether Find Next and Replace stay enabled.
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("up"); // toward pair 1; down (the default) goes toward the end
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("wrapAnswers"); // Y or N for each "Continue Search?"
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<bool>("continuing");
    // "cat" occurs in pair 2's question at 2, in pair 4's question at 3 and 7, and in pair 4's
    // answer at 0; going down from pair 3, Find gives 4:3, 'n' gives 4:7, another 'n' the answer
    // at 0, and a third 'n' passes the end, asks, and on Yes wraps to pair 2.
    QTest::newRow("find includes the shown pair") << 4 << false << false << "" << "" << 4 << "QMemo:cat" << 3 << true;
    QTest::newRow("find goes down") << 3 << false << false << "" << "" << 4 << "QMemo:cat" << 3 << true;
    QTest::newRow("next in the same box") << 3 << false << false << "n" << "" << 4 << "QMemo:cat" << 7 << true;
    QTest::newRow("next box") << 3 << false << false << "nn" << "" << 4 << "AMemo:cat" << 0 << true;
    QTest::newRow("wraps to the start") << 3 << false << false << "nnn" << "Y" << 2 << "QMemo:cat" << 2 << true;
    // Refusing the wrap keeps pair 4 with nothing selected and disables Find Next and Replace.
    QTest::newRow("wrap refused") << 3 << false << false << "nnn" << "N" << 4 << "" << 0 << false;
    // 'p' leaves pair 4's remaining matches, reaches the end and, on Yes, wraps to pair 2.
    QTest::newRow("next pair skips the rest") << 3 << false << false << "p" << "Y" << 2 << "QMemo:cat" << 2 << true;
    QTest::newRow("whole words skip concat") << 3 << false << true << "" << "" << 4 << "QMemo:cat" << 7 << true;
    QTest::newRow("whole words, hyphen") << 3 << false << true << "n" << "" << 4 << "AMemo:cat" << 0 << true;
    // Pair 5 has no "cat", so a downward Find from it asks to wrap before finding anything.
    QTest::newRow("last pair asks at once") << 5 << false << false << "" << "Y" << 2 << "QMemo:cat" << 2 << true;
    QTest::newRow("find goes up") << 3 << true << false << "" << "" << 2 << "QMemo:cat" << 2 << true;
    QTest::newRow("up wraps to the end") << 3 << true << false << "n" << "Y" << 4 << "QMemo:cat" << 3 << true;
    QTest::newRow("up, first pair asks at once") << 1 << true << false << "" << "Y" << 4 << "QMemo:cat" << 3 << true;
    // Five Find Next clicks go 4:7, answer 0, wrap to 2:2, 4:3, 4:7; the second pass over pair 4
    // stops short of the deck's end, so only one wrap question comes.
    QTest::newRow("round the whole deck") << 3 << false << false << "nnnnn" << "Y" << 4 << "QMemo:cat" << 7 << true;
}

void TestTFFind::findAndFindNext()
{
    QFETCH(int, start);
    QFETCH(bool, up);
    QFETCH(bool, wholeWords);
    QFETCH(QString, clicks);
    QFETCH(QString, wrapAnswers);
    openDeck(start);
    WholeWords = wholeWords ? 1 : 0;
    FindUp = up ? 1 : 0;
    // Each Y or N becomes one scripted answer to a "Continue Search?" box, in that order.
    kit::DialogScript script;
    for (const QChar c : wrapAnswers)
        script.answer(QStringLiteral("Continue Search?"),
                      c == QLatin1Char('Y') ? kit::MsgResult::Yes : kit::MsgResult::No);
    run(QStringLiteral("cat"), clicks);
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The wrap prompt names the end of the file the search ran toward.
    if (!wrapAnswers.isEmpty())
        QVERIFY(script.lastText(QStringLiteral("Continue Search?"))
                    .contains(up ? QStringLiteral("searching to the beginning of the file")
                                 : QStringLiteral("searching to the end of the file")));
    // The radio buttons reflect the FindUp global set before the window opened.
    QCOMPARE(m_find->RBUp->isChecked(), up);
    QCOMPARE(m_find->RBDown->isChecked(), !up);
    QTEST(CurrentPairNo, "pair");
    QVERIFY(m_editor->isVisible());
    int selStart = -1;
    const QString selection = selectedBox(&selStart);
    QTEST(selection, "selection");
    if (!selection.isEmpty())
        QTEST(selStart, "selStart");
    QTEST(m_find->BBFindNext->isEnabled(), "continuing");
    QTEST(m_find->BBReplace->isEnabled(), "continuing");
    // Finding and selecting text does not mark the pair as edited.
    QVERIFY(!PairEdited);
}

void TestTFFind::notFoundAfterTheWrapQuotesTheText_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("find");
    // "zebra" is nowhere in the deck, so from pair 3 the search reaches an end, wraps on Yes and
    // ends in "String Not Found"; the trailing blank of "cat food " must show inside the quotes.
    QTest::newRow("down") << false << QStringLiteral("zebra");
    QTest::newRow("up") << true << QStringLiteral("zebra");
    QTest::newRow("down, blank at the end") << false << QStringLiteral("cat food ");
    QTest::newRow("up, blank at the end") << true << QStringLiteral("cat food ");
}

// Whichever way the search ran, the message quotes the text it looked for, so that blanks at its
// ends can be seen.
void TestTFFind::notFoundAfterTheWrapQuotesTheText()
{
    QFETCH(bool, up);
    QFETCH(QString, find);
    openDeck(3);
    FindUp = up ? 1 : 0;
    kit::DialogScript script;
    script.answer(QStringLiteral("Continue Search?"), kit::MsgResult::Yes);
    script.answer(QStringLiteral("String Not Found"));
    run(find, QString());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(QStringLiteral("String Not Found")),
             QStringLiteral("The search string \"") + find + QStringLiteral("\" was not found"));
    // Nothing was found, so the shown pair stays 3.
    QCOMPARE(CurrentPairNo, 3);
}

void TestTFFind::emptySearchIsRefused()
{
    openDeck(2);
    m_editor->show();
    // BBFindClick opens the find window with its search box empty; Find then only shows a
    // "Find/Replace" message and moves nothing.
    m_editor->BBFindClick();
    kit::DialogScript script;
    script.answer(QStringLiteral("Find/Replace"));
    QTest::mouseClick(m_find->BBFind, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(CurrentPairNo, 2);
    QVERIFY(!m_find->BBFindNext->isEnabled());
    QCOMPARE(selectedBox(), QString());
}

// ---------------------------------------------------------------- Replace

void TestTFFind::replaceChangesOnlyTheMatch_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("moveSelection");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("selStart");
    // From pair 3, Find selects "cat" at 3 in pair 4's "concat cat"; replacing with "dog" gives
    // "condog cat" and selects the next match, at 7.
    QTest::newRow("the highlighted word only") << "dog" << false << "condog cat"
                                               << "cat-like"
                                               << "QMemo:cat" << 7;
    // With "cats" the text becomes "concats cat" and the next match is at 8: the search resumes
    // after the inserted text, so the "cat" inside "cats" is not found again.
    QTest::newRow("a replacement holding the search text")
        << "cats" << false << "concats cat"
        << "cat-like"
        << "QMemo:cat" << 8;
    // When the user moved the selection off the match, the row expects the question unchanged and
    // the walk on at the match at 7.
    QTest::newRow("selection moved by the user") << "dog" << true << "concat cat"
                                                 << "cat-like"
                                                 << "QMemo:cat" << 7;
}

void TestTFFind::replaceChangesOnlyTheMatch()
{
    QFETCH(QString, replacement);
    QFETCH(bool, moveSelection);
    openDeck(3);
    kit::DialogScript script;
    run(QStringLiteral("cat"), QString());
    QCOMPARE(selectedBox(), QStringLiteral("QMemo:cat"));
    // Selects "con", characters 0 to 3, in place of the found match.
    if (moveSelection) {
        QTextCursor cursor = m_editor->QMemo->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        m_editor->QMemo->setTextCursor(cursor);
    }
    m_find->EReplace->setText(replacement);
    QTest::mouseClick(m_find->BBReplace, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(CurrentPairNo, 4);
    QTEST(m_editor->QMemo->toPlainText(), "question");
    QTEST(m_editor->AMemo->toPlainText(), "answer");
    int selStart = -1;
    QTEST(selectedBox(&selStart), "selection");
    QTEST(selStart, "selStart");
    // The replaced pair is saved before the search goes on.
    QTEST(DeckTable->cell(3, colQuestion).content.plainText(), "question");
}

void TestTFFind::replaceInCategory()
{
    openDeck(3);
    // Pair 4's question and answer hold no "dogs", so Find stops in the category box, "Cats and
    // dogs", at 9.
    setCell(4, colQCategory, QStringLiteral("Cats and dogs"));
    setCell(4, colACategory, QStringLiteral("Cats and dogs"));
    IncludeCategories = 1;
    kit::DialogScript script;
    // Answers in order: No to the Confirm an empty replacement raises, then No to going round.
    script.answer(QStringLiteral("Confirm"), kit::MsgResult::No)
        .answer(QStringLiteral("Continue Search?"), kit::MsgResult::No);
    run(QStringLiteral("dogs"), QString());
    int selStart = -1;
    QCOMPARE(selectedBox(&selStart), QStringLiteral("ECategory:dogs"));
    QCOMPARE(selStart, 9);
    // An empty replacement is a deletion: asked first.
    QTest::mouseClick(m_find->BBReplace, Qt::LeftButton);
    // The No to the deletion leaves the category as it was.
    QCOMPARE(m_editor->ECategory->currentText(), QStringLiteral("Cats and dogs"));
    m_find->EReplace->setText(QStringLiteral("mice"));
    QTest::mouseClick(m_find->BBReplace, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(m_editor->ECategory->currentText(), QStringLiteral("Cats and mice"));
    // Nothing follows the replaced match before the end, and refusing the wrap disables Replace.
    QVERIFY(!m_find->BBReplace->isEnabled());
    // Down, the direction shown when nothing else was chosen, went toward the end.
    QVERIFY(m_find->RBDown->isChecked());
    QVERIFY(script.lastText(QStringLiteral("Continue Search?")).contains(QStringLiteral("searching to the end of the file")));
}

void TestTFFind::programTextsAreNeverReplaced_data()
{
    // Cells of pair 2 as "column=text"; the word is found only where the user wrote it.
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("selection"); // what Find selects first
    QTest::addColumn<int>("changedColumn"); // the cell the replace changes
    QTest::addColumn<bool>("askedToWrap");  // nothing more in the deck after the replace
    // Each entry is "column=text"; the test takes the part before the first '=' as the column and
    // the rest as the text.
    const QString tf = QString::number(colChoice1) + QStringLiteral("=TrueFalse Pair");
    const QString code = QString::number(colAnswerCode) + QStringLiteral("=A");
    auto hint = [](const char* text) -> QString { return QString::number(colHint1) + QLatin1Char('=') + QLatin1String(text); };
    // In the first four rows, Find selects only hint 1 (EH1) and Replace changes only that column,
    // even where another cell set for pair 2 holds the word, such as "pair" in "TrueFalse Pair";
    // afterward nothing is left to find and the search asks to wrap.
    QTest::newRow("automatic answer header") << QStringList{tf, code, hint("the text")} << "text" << "EH1:text"
                                             << int(colHint1) << true;
    QTest::newRow("the kind marker") << QStringList{tf, code, hint("a pair")} << "pair" << "EH1:pair"
                                     << int(colHint1) << true;
    QTest::newRow("a dummy question")
        << QStringList{QString::number(colQuestion) + QStringLiteral("=Second dummy question"), hint("question")}
        << "question" << "EH1:question" << int(colHint1) << true;
    QTest::newRow("a fill-in pair's Dummy Answer and its header")
        << QStringList{QString::number(colFillInKind) + QStringLiteral("=FIB"),
                       QString::number(colFillIn1) + QStringLiteral("=Dummy Answer"), hint("answer")}
        << "answer" << "EH1:answer" << int(colHint1) << true;
    // In a standard pair the answer cell is searched: Find selects it first, Replace turns "some
    // text" into "some WORD", and the hint's "text" remains, so no wrap question comes.
    QTest::newRow("a standard pair's own answer is found")
        << QStringList{QString::number(colAnswer) + QStringLiteral("=some text"), hint("text")} << "text"
        << "AMemo:text" << int(colAnswer) << false;
}

void TestTFFind::programTextsAreNeverReplaced()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, find);
    QFETCH(int, changedColumn);
    QFETCH(bool, askedToWrap);
    openDeck(1);
    // Pair 2's answer, "a2", is cleared before the row's cells are written; the standard row then
    // writes its own answer.
    setCell(2, colAnswer, QString());
    QMap<int, QString> before;
    for (const QString& cell : cells) {
        const int column = cell.section(QLatin1Char('='), 0, 0).toInt();
        setCell(2, column, cell.section(QLatin1Char('='), 1));
    }
    // Snapshot of every cell of pair 2 (row 1), so the check after the replace can show that only
    // changedColumn changed.
    for (int column = 0; column < DeckColumnCount; ++column)
        before[column] = DeckTable->cell(1, column).content.plainText();
    kit::DialogScript script;
    if (askedToWrap)
        script.answer(QStringLiteral("Continue Search?"), kit::MsgResult::No);
    run(find, QString());
    QCOMPARE(CurrentPairNo, 2);
    QTEST(selectedBox(), "selection");
    m_find->EReplace->setText(QStringLiteral("WORD"));
    QTest::mouseClick(m_find->BBReplace, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    for (int column = 0; column < DeckColumnCount; ++column) {
        const QString text = DeckTable->cell(1, column).content.plainText();
        if (column == changedColumn)
            QCOMPARE(text, QString(before[column]).replace(find, QStringLiteral("WORD")));
        else
            QCOMPARE(text, before[column]);
    }
    // Nothing the program wrote is found in the deck either.
    if (askedToWrap) {
        // With hint 1 emptied, a search of all five pairs must find nothing, since the remaining
        // occurrences sit only in cells the search skips.
        setCell(2, colHint1, QString());
        m_find->EFind->setText(find);
        QCOMPARE(m_find->FindStringInRange(1, 5, true), 0);
    }
}

void TestTFFind::windowKeepsOffTheMatch_data()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("box");
    QTest::newRow("the question") << "" << "QMemo";
    QTest::newRow("the answer") << "nn" << "AMemo";
}

void TestTFFind::windowKeepsOffTheMatch()
{
    QFETCH(QString, clicks);
    QFETCH(QString, box);
    openDeck(3);
    m_editor->show();
    kit::DialogScript script;
    run(QStringLiteral("cat"), clicks);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(CurrentPairNo, 4);
    // Only the box's object name is compared, the part before ':'.
    QCOMPARE(selectedBox().section(QLatin1Char(':'), 0, 0), box);
    const auto* holder = m_editor->findChild<kit::RichEdit*>(box);
    QVERIFY(holder);
    // The box's local origin is mapped to screen coordinates so it can be compared with the find
    // window's frame; the frame must not overlap the box and must lie wholly inside the available
    // area.
    const QRect match(holder->mapToGlobal(QPoint(0, 0)), holder->size());
    const QRect window = m_find->frameGeometry();
    QVERIFY2(!window.intersects(match), qPrintable(QStringLiteral("find window %1,%2 %3x%4 over the box %5,%6 %7x%8")
                                                      .arg(window.x()).arg(window.y()).arg(window.width())
                                                      .arg(window.height()).arg(match.x()).arg(match.y())
                                                      .arg(match.width()).arg(match.height())));
    QVERIFY(kit::AvailableArea(m_find.get()).contains(window));
}

void TestTFFind::optionsAreStored()
{
    openDeck(1);
    m_find->show();
    // Each checkbox click writes both its global and the settings file at once, 1 meaning checked.
    QTest::mouseClick(m_find->CBWholeWord, Qt::LeftButton);
    QTest::mouseClick(m_find->CBMatchCase, Qt::LeftButton);
    QCOMPARE(WholeWords, 1);
    QCOMPARE(MatchCase, 1);
    QCOMPARE(ReadSettingInt(QStringLiteral("WholeWords")), 1);
    QCOMPARE(ReadSettingInt(QStringLiteral("MatchCase")), 1);
    QTest::mouseClick(m_find->CBWholeWord, Qt::LeftButton);
    QCOMPARE(ReadSettingInt(QStringLiteral("WholeWords")), 0);
    QVERIFY(!m_find->CBIncludeRTF->isEnabled());
    // The direction reaches the settings only when the window hides; showing it again reads
    // FindUp, so resetting the global to 0 brings back Down.
    m_find->RBUp->setChecked(true);
    m_find->hide();
    QCOMPARE(ReadSettingInt(QStringLiteral("FindUp")), 1);
    FindUp = 0;
    m_find->show();
    QVERIFY(m_find->RBDown->isChecked());
}

void TestTFFind::searchStopsWhenTheProgramEnds_data()
{
    QTest::addColumn<bool>("signalOnly"); // the end signal came, the event loop has not seen it yet
    QTest::addColumn<bool>("forward");
    QTest::newRow("ending, down") << false << true;
    QTest::newRow("end signal caught, down") << true << true;
    QTest::newRow("end signal caught, up") << true << false;
}

void TestTFFind::searchStopsWhenTheProgramEnds()
{
    // A search through a large deck lets no event run: it asks whether the program is ending and
    // stops, so that a logout does not wait for it.
    QFETCH(bool, signalOnly);
    QFETCH(bool, forward);
    openDeck(1);
    m_find->EFind->setText(QStringLiteral("cat"));
    // Before any end request the search works: forward from pair 1 it finds pair 2, backward it
    // finds pair 4.
    QCOMPARE(m_find->FindStringInRange(1, 5, forward), forward ? 2 : 4);
    QVERIFY(kit::EndSignals::install());
    // Either a real SIGTERM caught by the installed handler, with the event loop never run, or an
    // ending begun directly.
    if (signalOnly)
        QCOMPARE(std::raise(SIGTERM), 0);
    else
        kit::Ending::begin();
    const int found = m_find->FindStringInRange(1, 5, forward);
    // The ending state and the received signal are reset before the comparison, because a failing
    // QCOMPARE returns at once and would leave them set for later rows.
    kit::Ending::resetForTests();
    kit::EndSignals::forgetReceived();
    QCOMPARE(found, 0);
}

// ---------------------------------------------------------------- one step at a time

void TestTFFind::clickDuringAStepStartsNoSecondStep_data()
{
    // queued is posted as a queued click before clicked is pressed, so it runs inside clicked's
    // step only if that step processes events.
    QTest::addColumn<QChar>("queued");
    QTest::addColumn<QChar>("clicked");
    QTest::addColumn<bool>("wraps"); // the queued click, run after the step, goes past the last match
    // A click that the step's own event handling delivers: queued before the step starts, it
    // arrives while the step saves the edited pair and reloads it into the editor, as a button's
    // Alt shortcut does (its click comes from a timer, which the editor lets run while it hides).
    QTest::newRow("replace while finding next") << QChar(u'r') << QChar(u'n') << false;
    QTest::newRow("replace while replacing") << QChar(u'r') << QChar(u'r') << false;
    // Here the replace in pair 2 moves the walk on to pair 4, the queued 'p' skips pair 4's rest,
    // and reaching the end asks to wrap.
    QTest::newRow("next pair while replacing") << QChar(u'p') << QChar(u'r') << true;
}

void TestTFFind::clickDuringAStepStartsNoSecondStep()
{
    QFETCH(QChar, queued);
    QFETCH(QChar, clicked);
    QFETCH(bool, wraps);
    openDeck(1);
    kit::DialogScript script;
    if (wraps)
        script.answer(QStringLiteral("Continue Search?"), kit::MsgResult::Yes);
    run(QStringLiteral("cat"), QString());
    // From pair 1, Find stops at pair 2's "a cat here".
    QCOMPARE(CurrentPairNo, 2);
    QCOMPARE(selectedBox(), QStringLiteral("QMemo:cat"));
    m_find->EReplace->setText(QStringLiteral("dog"));
    // The pair is edited, so the step saves it and reloads the editor before it goes on.
    m_editor->IsDirtyClick(m_editor->QMemo);
    QVERIFY(PairEdited);
    auto button = [this](QChar c) {
        return c == QLatin1Char('n') ? m_find->BBFindNext : c == QLatin1Char('p') ? m_find->BBNextPair : m_find->BBReplace;
    };
    QMetaObject::invokeMethod(button(queued), "click", Qt::QueuedConnection);
    QTest::mouseClick(button(clicked), Qt::LeftButton);
    // The queued click, had it not run inside the step, runs now: either way it is over.
    QCoreApplication::processEvents();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The editor is up with its pages, the walk has a match selected, and each box holds the
    // text of the pair shown.
    QVERIFY(m_editor->isVisible());
    QVERIFY(m_editor->Notebook->isVisible());
    QVERIFY(m_editor->QMemo->isVisible());
    QVERIFY(EditorShowing);
    QVERIFY(!selectedBox().isEmpty());
    QVERIFY(!selectedBox().contains(QStringLiteral("two selections")));
    // The question box matches the stored question of the pair shown, so no reload left stale text
    // behind.
    QCOMPARE(m_editor->QMemo->toPlainText(),
             DeckTable->cell(CurrentPairNo - 1, colQuestion).content.plainText());
    // Whether the queued click ran inside the step or afterward, the walk ends on one of the two
    // pairs holding "cat".
    QVERIFY(CurrentPairNo == 2 || CurrentPairNo == 4);
}

void TestTFFind::everyHighlightedMatchIsReplaced_data()
{
    // early is how many Replace clicks are posted to run during each step.
    QTest::addColumn<int>("early"); // clicks delivered while the step of the click before runs
    // The focus moving inside the editor between two clicks (its window activated again after a
    // reload) takes the selection off the category's one-line box, as the window system does.
    QTest::addColumn<bool>("focusMoves");
    QTest::newRow("each click after the step before") << 0 << false;
    QTest::newRow("one click while each step runs") << 1 << false;
    QTest::newRow("three clicks while each step runs") << 3 << false;
    QTest::newRow("the category box loses its selection") << 0 << true;
    QTest::newRow("the category box loses its selection, quick clicks") << 1 << true;
}

// Replacing through the deck with the categories included: every match the walk highlights is
// replaced by the click that follows, however fast the clicks come, and the deck ends with none.
void TestTFFind::everyHighlightedMatchIsReplaced()
{
    QFETCH(int, early);
    QFETCH(bool, focusMoves);
    openDeck(1);
    const QString basins = QStringLiteral("river basins");
    // With case and whole words kept, the test counts seven matches: the category of pairs 1, 2, 4
    // and 5, once per pair, pair 2's question, the lowercase word in pair 4's answer ("River"
    // differs in case), and pair 5's hint 1.
    for (const int pair : {1, 2, 4, 5}) {
        setCell(pair, colQCategory, basins);
        setCell(pair, colACategory, basins);
    }
    setCell(2, colQuestion, QStringLiteral("the river Po"));
    setCell(4, colAnswer, QStringLiteral("a river, a River"));
    setCell(5, colHint1, QStringLiteral("river"));
    MatchCase = 1;
    WholeWords = 1;
    IncludeCategories = 1;
    kit::DialogScript script;
    script.answer(QStringLiteral("Continue Search?"), kit::MsgResult::No);
    run(QStringLiteral("river"), QString());
    m_find->EReplace->setText(QStringLiteral("stream"));
    // One click for each of the seven matches, no more: a click lost leaves a match behind.
    const int matches = 7;
    int clicks = 0;
    while (clicks < matches) {
        QVERIFY(m_find->BBReplace->isEnabled());
        if (focusMoves)
            m_editor->ECategory->lineEdit()->deselect();
        // Clicks that come while the step runs: the step lets events through as it saves and
        // reloads the editor, and these are delivered then.
        const int queued = std::min(early, matches - clicks - 1);
        for (int k = 0; k < queued; ++k)
            QMetaObject::invokeMethod(m_find->BBReplace, "click", Qt::QueuedConnection);
        QTest::mouseClick(m_find->BBReplace, Qt::LeftButton);
        clicks += 1 + queued;
        // Runs any posted click the step did not deliver, before the next round checks Replace.
        QCoreApplication::processEvents();
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    // After the seventh replace nothing is left, and the No to wrapping leaves Replace disabled.
    QVERIFY(!m_find->BBReplace->isEnabled());
    TDeckSearchOptions exact{true, true, false};
    // Every cell of every pair is checked with the exact options, so one missed match fails with
    // its pair, column and text.
    for (int pair = 1; pair <= PairCount; ++pair)
        for (int column = 0; column < DeckColumnCount; ++column) {
            const QString text = DeckTable->cell(pair - 1, column).content.plainText();
            QVERIFY2(FindInText(text, QStringLiteral("river"), exact) < 0,
                     qPrintable(QStringLiteral("pair %1 column %2: %3").arg(pair).arg(column).arg(text)));
        }
    // Both category cells change through the editor's one category box, while "River" in pair 4
    // stays because case is kept.
    QCOMPARE(DeckTable->cell(0, colQCategory).content.plainText(), QStringLiteral("stream basins"));
    QCOMPARE(DeckTable->cell(4, colACategory).content.plainText(), QStringLiteral("stream basins"));
    QCOMPARE(DeckTable->cell(3, colAnswer).content.plainText(), QStringLiteral("a stream, a River"));
}

void TestTFFind::replaceRightAfterTheEditorsSave_data()
{
    QTest::addColumn<QString>("clicks"); // after "&Find" from pair 3
    QTest::addColumn<bool>("autoResetPage");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("replaced");
    QTest::addColumn<bool>("last"); // no match after it: the search asks to go round
    // From pair 3, Find selects pair 4's question at 3, "nn" its answer at 0, "nnn" the category
    // "big cat" at 4; the category is the last match, so its replace asks to wrap.
    QTest::newRow("in the question") << "" << false << "QMemo:cat" << int(colQuestion) << "condog cat" << false;
    QTest::newRow("in the answer") << "nn" << false << "AMemo:cat" << int(colAnswer) << "dog-like" << false;
    QTest::newRow("in the answer, the load showing the question page")
        << "nn" << true << "AMemo:cat" << int(colAnswer) << "dog-like" << false;
    QTest::newRow("in the category") << "nnn" << false << "ECategory:cat" << int(colQCategory) << "big dog" << true;
}

// The editor's Save reloads the pair; the match the find window highlighted before it is still
// the one the next Replace replaces.
void TestTFFind::replaceRightAfterTheEditorsSave()
{
    QFETCH(QString, clicks);
    QFETCH(bool, autoResetPage);
    QFETCH(int, column);
    QFETCH(bool, last);
    openDeck(3);
    setCell(4, colQCategory, QStringLiteral("big cat"));
    setCell(4, colACategory, QStringLiteral("big cat"));
    IncludeCategories = 1;
    // With AutoResetPage on, the reload after Save shows the question page while the match is in
    // the answer.
    AutoResetPage = autoResetPage ? 1 : 0;
    kit::DialogScript script;
    if (last)
        script.answer(QStringLiteral("Continue Search?"), kit::MsgResult::No);
    run(QStringLiteral("cat"), clicks);
    QCOMPARE(CurrentPairNo, 4);
    QTEST(selectedBox(), "selection");
    // The Save reloads pair 4; the same match must be highlighted before and after it, and Replace
    // then acts on it.
    QTest::mouseClick(m_editor->BBSave, Qt::LeftButton);
    QCOMPARE(CurrentPairNo, 4);
    QTEST(selectedBox(), "selection");
    m_find->EReplace->setText(QStringLiteral("dog"));
    QTest::mouseClick(m_find->BBReplace, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QTEST(DeckTable->cell(3, column).content.plainText(), "replaced");
}

void TestTFFind::undoAfterAFindStepKeepsTheText_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("clicks"); // 'n' Find Next, 'r' Replace
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // From pair 1, Find loads pair 2's "a cat here"; from pair 3, "nn" ends in pair 4's answer
    // "cat-like", and 'r' replaces the first match and reloads "condog cat".
    QTest::newRow("find shows the pair") << 1 << "" << "QMemo" << int(colQuestion) << "a cat here";
    QTest::newRow("find next moves to the answer of the next pair")
        << 3 << "nn" << "AMemo" << int(colAnswer) << "cat-like";
    QTest::newRow("replace saves and reloads the pair") << 3 << "r" << "QMemo" << int(colQuestion) << "condog cat";
}

// A find step loads pairs into the boxes; undo right after it takes nothing of the loaded text
// away, and the next save writes the pair as it was shown.
void TestTFFind::undoAfterAFindStepKeepsTheText()
{
    QFETCH(int, start);
    QFETCH(QString, clicks);
    QFETCH(QString, box);
    QFETCH(int, column);
    QFETCH(QString, text);
    openDeck(start);
    // The replacement is set before the first Find, so an 'r' click replaces at once.
    m_find->EReplace->setText(QStringLiteral("dog"));
    kit::DialogScript script;
    run(QStringLiteral("cat"), clicks);
    QVERIFY2(script.done(), qPrintable(script.why()));
    auto* target = m_editor->findChild<kit::RichEdit*>(box);
    QVERIFY(target);
    QCOMPARE(target->toPlainText(), text);
    // Two undos and a redo must each leave the loaded text, so loading a pair is not an undoable
    // edit.
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(target->toPlainText(), text);
    QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(target->toPlainText(), text);
    // SavePair(0) then writes that text to the cell of the shown pair.
    QVERIFY(m_editor->SavePair(0));
    QCOMPARE(DeckTable->cell(CurrentPairNo - 1, column).content.plainText(), text);
}

QM_TEST_MAIN(TestTFFind)
#include "tst_TFFind.moc"
