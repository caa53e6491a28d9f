/*
 * Drives the pair editor against a ten-pair fixture deck that holds pairs of each kind. It checks
 * that SavePair writes back exactly what a pair loaded and how ticks turn into an answer code. It
 * also covers the size, pair-number and category limits that are refused with a dialog, kind
 * switching, undo after a load, placeholder detection and the window's layout. init copies the
 * fixture into a fresh temporary directory, opens it with openDeck and creates the editor that
 * FEditor points at. showPair hides and shows the editor to load a pair. rowOf and cellText read
 * DeckTable, whose rows count from 0 while pair numbers count from 1.
 */
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/PlainSource.h"
#include "core/RecentFiles.h"
#include "core/Globals.h"
#include "core/WarningSlots.h"
#include "editor/EditorHooks.h"
#include "editor/PairTableModel.h"
#include "editor/PairTableView.h"
#include "editor/TFEditor.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "kit/base/IniFile.h"
#include "kit/widgets/RichEdit.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest/qtestspontaneevent.h>
#include <memory>

using namespace qm;
using kit::MsgResult;

namespace {

using Row = std::array<kit::RichContent, DeckColumnCount>;

// Copies every column of a pair into an array, so the whole row before and after a save can be
// compared with ==. Pair 1 is table row 0.
Row rowOf(int pairNo)
{
    Row row;
    for (int c = 0; c < DeckColumnCount; ++c)
        row[c] = DeckTable->cell(pairNo - 1, c).content;
    return row;
}

// Returns the plain text of one cell. pairNo counts from 1, so pair 8 reads row 7.
QString cellText(int pairNo, int column)
{
    return DeckTable->cell(pairNo - 1, column).content.plainText();
}

/// Which radios and right-choice boxes are ticked, as "All", "None", "Correct:1,3" or "".
QString tickState(TFEditor* e)
{
    if (e->RBAll->isChecked())
        return QStringLiteral("All");
    if (e->RBNone->isChecked())
        return QStringLiteral("None");
    // With RBCorrect unticked and neither All nor None ticked, the result is "", as for an answer
    // code the editor cannot show. With RBCorrect ticked and no box ticked, it is "Correct:".
    if (!e->RBCorrect->isChecked())
        return QString();
    QStringList ticked;
    // The six right-choice boxes are numbered from 1 in the result: boxes 0 and 2 ticked give
    // "Correct:1,3".
    for (int k = 0; k < 6; ++k)
        if (e->CBMC[k]->isChecked())
            ticked << QString::number(k + 1);
    return QStringLiteral("Correct:") + ticked.join(QLatin1Char(','));
}

} // namespace

/// The pair editor on a deck with one pair of each kind, offscreen: loading a pair into the boxes
/// and writing it back into the deck table.
class TestTFEditor : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unchangedPairSavesEqualCells_data();
    void unchangedPairSavesEqualCells();
    void answerCodeTicks_data();
    void answerCodeTicks();
    void ticksGiveAnswerCode_data();
    void ticksGiveAnswerCode();
    void sideLengthLimit_data();
    void sideLengthLimit();
    void plainFormatLimits_data();
    void plainFormatLimits();
    void pairNumberLimit();
    void categoryList();
    void categoryLimit();
    void longCategorySurvivesAnEdit_data();
    void longCategorySurvivesAnEdit();
    void categoryTypingStopsAtTwenty_data();
    void categoryTypingStopsAtTwenty();
    void restoringDoesNotReload();
    void halfLoadedEditorIsNeverSaved();
    void quickDeckBoxesFollowTheQuestion();
    void newPairTakesKindAndCategory();
    void standardPairClearsChoiceCells();
    void kindSwitchShowsThatKindsLabels_data();
    void kindSwitchShowsThatKindsLabels();
    void plainFormatWarningOncePerRun();
    void paragraphsChangeDirection();
    void minimumSizeShowsEveryPageTab();
    void pagesScrollInsteadOfClipping();
    void titleShowsThePathAsOnDisk_data();
    void titleShowsThePathAsOnDisk();
    void quickDeckBoxNamesItsPage();
    void undoStartsAtTheLoadedText_data();
    void undoStartsAtTheLoadedText();
    void placeholderIsKnownWhateverTheBlanks_data();
    void placeholderIsKnownWhateverTheBlanks();

private:
    bool openDeck();
    void showPair(int n);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TFEditor> editor;
    QString deckPath;
};

bool TestTFEditor::openDeck()
{
    // Sets the deck globals the loader reads, then loads the deck copy at deckPath.
    DeckPath = deckPath;
    DeckDir = QFileInfo(deckPath).absolutePath() + QLatin1Char('/');
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(deckPath);
    StatsFilePath = DeckSettingsPath;
    // Deck options are written only when the companion file lacks the NoPriority key, so reopening
    // a deck after a save keeps the options it already has.
    if (!kit::IniFile(DeckSettingsPath).hasKey(SettingsSection, QStringLiteral("NoPriority"))) {
        NewDeckSettings = true;
        WriteFileOptions(false);
    }
    LoadStatus = lsOK;
    // A failed load returns false and leaves DeckOpen as it was.
    if (!LoadQZSFile())
        return false;
    DeckOpen = true;
    return true;
}

void TestTFEditor::showPair(int n)
{
    // AddingPair is cleared so the show loads an existing pair rather than starting a new one.
    CurrentPairNo = n;
    AddingPair = false;
    // The editor loads CurrentPairNo when it is shown, so it is hidden first to make the show load
    // again. PairLoading must be false once the show returns.
    editor->hide();
    editor->show();
    QVERIFY(!editor->PairLoading);
}

void TestTFEditor::init()
{
    ResetProgramState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    test::usePrivateHome(dir->path());
    SharedFilesDir = dir->path() + QStringLiteral("/shared");
    // Today and the clock are fixed, so the date a save stores is known;
    // newPairTakesKindAndCategory checks it.
    Today = 20240107;
    kit::Clock::setForTests(QDateTime(QDate(2024, 1, 7), QTime(12, 0)));
    deckPath = dir->filePath(QStringLiteral("kinds.qzs"));
    QVERIFY(QFile::copy(QStringLiteral(QM_FIXTURES_DIR "/editor/kinds.qzs"), deckPath));
    QFile(deckPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(openDeck());
    // Every test below relies on the fixture's ten pairs.
    QCOMPARE(PairCount, 10);
    EditorHooks = {};
    // The plain-format warning is off, so showing a pair opens no dialog;
    // plainFormatWarningOncePerRun turns it back on.
    PlainFormatWarningDue = false;
    editor = std::make_unique<TFEditor>();
    FEditor = editor.get();
}

void TestTFEditor::cleanup()
{
    // DeckOpen and FEditor are cleared around destroying the editor, and the hooks are emptied, so
    // nothing carries into the next test.
    DeckOpen = false;
    editor.reset();
    FEditor = nullptr;
    EditorHooks = {};
}

void TestTFEditor::unchangedPairSavesEqualCells_data()
{
    // Each row names the fixture pair to load. Rich rows first restyle that pair the way a
    // rich-text deck stores it.
    QTest::addColumn<int>("pair");
    QTest::addColumn<bool>("rich");
    QTest::newRow("standard with hint, comment, category") << 1 << false;
    QTest::newRow("multiple choice 50") << 2 << false;
    QTest::newRow("true/false") << 3 << false;
    QTest::newRow("yes/no") << 4 << false;
    QTest::newRow("one blank") << 5 << false;
    QTest::newRow("several blanks") << 6 << false;
    QTest::newRow("pictures and media") << 7 << false;
    QTest::newRow("six choices, code 6") << 8 << false;
    QTest::newRow("JPG side file keeps stored picture name") << 9 << false;
    QTest::newRow("choice pair, automatic answer header") << 10 << false;
    QTest::newRow("styles in a rich-text deck") << 1 << true;
    QTest::newRow("styled choices in a rich-text deck") << 2 << true;
}

void TestTFEditor::unchangedPairSavesEqualCells()
{
    QFETCH(int, pair);
    QFETCH(bool, rich);
    // A small file named KINDSA9.JPG is written next to the deck before the pair loads.
    test::writeFile(dir->filePath(QStringLiteral("KINDSA9.JPG")), QByteArray("\xFF\xD8\xFF\xD9"));
    if (rich) {
        // RichTextSource makes the deck a rich-text one, so the styled cells below are loaded and
        // saved with their styles.
        RichTextSource = true;
        // Bold, italic and a centred paragraph in the question; a coloured choice.
        kit::RichTextStyle bold = DeckDocument.styles.textStyles[1];
        bold.bold = true;
        kit::RichTextStyle italic = DeckDocument.styles.textStyles[1];
        italic.italic = true;
        italic.color = QColor(200, 0, 0);
        kit::RichParaStyle centred;
        centred.alignment = kit::RichParaStyle::Align::Center;
        const int b = DeckDocument.styles.textStyleIndex(bold);
        const int i = DeckDocument.styles.textStyleIndex(italic);
        const int c = DeckDocument.styles.paraStyleIndex(centred);
        kit::RichContent question;
        question.appendParagraph(QStringLiteral("A bold "), b, c);
        // A second run in the same paragraph uses the italic red style, so one paragraph holds two
        // styles.
        question.blocks.last().inlines.append(
            kit::RichInline{kit::RichInline::Kind::Text, QStringLiteral("question"), i, QString(), nullptr});
        // A second paragraph uses text style 1 and paragraph style 0.
        question.appendParagraph(QStringLiteral("second line"), 1, 0);
        DeckTable->cell(pair - 1, colQuestion).content = question;
        // For the choice pair, the second choice cell is coloured too.
        if (pair == 2)
            DeckTable->cell(pair - 1, colChoice1 + 1).content =
                kit::RichContent::fromPlainText(QStringLiteral("green"), i);
    }
    const Row before = rowOf(pair);
    // The edit date is read before the save, so the test can show that an unchanged save leaves it
    // alone.
    const int editDate = PairEditDate[static_cast<size_t>(pair)];
    // DeckModified is cleared so that only the save under test can set it.
    DeckModified = false;
    showPair(pair);
    QVERIFY(editor->SavePair(0));
    const Row after = rowOf(pair);
    // Cells are compared column by column so that a failure names the column and both texts.
    for (int c = 0; c < DeckColumnCount; ++c)
        QVERIFY2(after[c] == before[c], qPrintable(QStringLiteral("column %1: \"%2\" became \"%3\"")
                                                       .arg(c)
                                                       .arg(before[c].plainText(), after[c].plainText())));
    // Saved as it was stored: nothing of the deck changed, and the deck is not written for it.
    QVERIFY(!DeckModified);
    QCOMPARE(PairEditDate[static_cast<size_t>(pair)], editDate);
}

void TestTFEditor::answerCodeTicks_data()
{
    // "7" names no box of the six, so RBCorrect is ticked with nothing under it. "x1" and "1z" are
    // not codes, so no radio is ticked at all.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("ticks");
    QTest::newRow("50: choices 1 and 3") << "50"
                                         << "Correct:1,3";
    QTest::newRow("6: choice 6") << "6"
                                 << "Correct:6";
    QTest::newRow("A: all") << "A"
                            << "All";
    QTest::newRow("N: none") << "N"
                             << "None";
    QTest::newRow("7: no box") << "7"
                               << "Correct:";
    QTest::newRow("x1: no code") << "x1"
                                 << "";
    QTest::newRow("1z: no code") << "1z"
                                 << "";
}

void TestTFEditor::answerCodeTicks()
{
    QFETCH(QString, code);
    QFETCH(QString, ticks);
    // Pair 8, the six-choice pair, is table row 7; its code cell is replaced before the pair is
    // shown.
    DeckTable->cell(7, colAnswerCode).content = kit::RichContent::fromPlainText(code);
    showPair(8);
    QVERIFY(editor->RBMultipleChoice->isChecked());
    QCOMPARE(tickState(editor.get()), ticks);
    // The load ran to its end: the answer text is there and the pair is unedited.
    QCOMPARE(editor->AMemo->plainTextCRLF(), QStringLiteral("f"));
    QVERIFY(!PairEdited);
    // A code the editor cannot show is kept as it is.
    QVERIFY(editor->SavePair(0));
    // Only a code the editor cannot show is checked for being written back unchanged.
    if (ticks.isEmpty())
        QCOMPARE(cellText(8, colAnswerCode), code);
}

void TestTFEditor::ticksGiveAnswerCode_data()
{
    // filled is how many choice boxes keep their text; boxes past it are cleared. Ticks on every
    // filled box give "A", and no ticks give "N". In the last row boxes 3 to 6 are cleared, so the
    // tick on box 5 counts for nothing and only choice 1 is left, giving code "1".
    QTest::addColumn<int>("filled");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("code");
    QTest::newRow("one of one ticked") << 1 << QList<int>{1} << "A";
    QTest::newRow("1 and 3 of 3") << 3 << QList<int>{1, 3} << "50";
    QTest::newRow("none ticked") << 3 << QList<int>{} << "N";
    QTest::newRow("2 of 3") << 3 << QList<int>{2} << "2";
    QTest::newRow("all three") << 3 << QList<int>{1, 2, 3} << "A";
    QTest::newRow("2, 4, 6 of 6") << 6 << QList<int>{2, 4, 6} << "420";
    QTest::newRow("ticked empty choice counts nothing") << 2 << QList<int>{1, 5} << "1";
}

void TestTFEditor::ticksGiveAnswerCode()
{
    QFETCH(int, filled);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, code);
    showPair(8);
    for (int k = 0; k < 6; ++k) {
        if (k >= filled)
            editor->EMC[k]->clear();
        editor->CBMC[k]->setChecked(ticked.contains(k + 1));
    }
    // RBCorrect is set last, after the ticks, and these edits must mark the pair as edited.
    editor->RBCorrect->setChecked(true);
    QVERIFY(PairEdited);
    QVERIFY(editor->SavePair(0));
    QCOMPARE(cellText(8, colAnswerCode), code);
}

void TestTFEditor::sideLengthLimit_data()
{
    // length is the side's whole size. 4095 characters are accepted, and 4096 are refused with a
    // dialog of the named title.
    QTest::addColumn<bool>("question");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("question 4095") << true << 4095 << QString();
    QTest::newRow("question 4096") << true << 4096 << "Question Section Too Large";
    QTest::newRow("answer 4095") << false << 4095 << QString();
    QTest::newRow("answer 4096") << false << 4096 << "Answer Section Too Large";
}

void TestTFEditor::sideLengthLimit()
{
    QFETCH(bool, question);
    QFETCH(int, length);
    QFETCH(QString, refusal);
    RichTextSource = true; // the plain format's own limits are tested below
    showPair(1);
    const Row before = rowOf(1);
    // Pair 1: category "Geography" (9) and a hint or comment; the rest fills the question or answer box.
    if (question) {
        // The question side counts the 9 characters of "Geography" plus the text in EH[0]; the
        // answer side counts the text in ECMT[0]. The question or answer box gets whatever is
        // left, for example 4095 − 9 − size of EH[0].
        const int rest = length - 9 - editor->EH[0]->plainTextCRLF().size();
        editor->QMemo->setPlainText(QString(rest, QLatin1Char('q')));
    } else {
        const int rest = length - editor->ECMT[0]->plainTextCRLF().size();
        editor->AMemo->setPlainText(QString(rest, QLatin1Char('a')));
    }
    kit::DialogScript script;
    // A refusal dialog is expected, and answered, only for the rows that name one. script.done
    // reports whether every expected dialog came.
    if (!refusal.isEmpty())
        script.answer(refusal);
    QCOMPARE(editor->SavePair(0), refusal.isEmpty());
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (refusal.isEmpty()) {
        // The stored cell holds only the box's text. The expected sizes hold when EH[0] has 19
        // characters and ECMT[0] has 16, for example 4095 − 9 − 19 = 4067.
        QCOMPARE(cellText(1, question ? colQuestion : colAnswer).size(), question ? length - 9 - 19 : length - 16);
    } else {
        // The message gives the total padded to a fixed width.
        QVERIFY(script.lastText(refusal).contains(QStringLiteral("contains a total of   4096 characters")));
        // A refused save leaves the pair's row as it was.
        QVERIFY(rowOf(1) == before);
    }
}

void TestTFEditor::plainFormatLimits_data()
{
    // In the plain format a hint of 300 is accepted and 301 refused, while a rich deck takes 301.
    // With TwoKLimit set, a 1500-character question is accepted and a 2200 one refused; without
    // it, a 4000 one is accepted.
    QTest::addColumn<bool>("rich");
    QTest::addColumn<int>("twoK");
    QTest::addColumn<int>("hintLength");
    QTest::addColumn<int>("questionLength");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("plain: hint of 300") << false << 0 << 300 << 10 << QString();
    QTest::newRow("plain: hint of 301") << false << 0 << 301 << 10 << "Entry Too Large for a .qzs File";
    QTest::newRow("rich: hint of 301") << true << 0 << 301 << 10 << QString();
    QTest::newRow("plain 2000 limit: pair of 1500") << false << 1 << 20 << 1500 << QString();
    QTest::newRow("plain 2000 limit: pair of 2200") << false << 1 << 20 << 2200 << "Pair Too Large for a .qzs File";
    QTest::newRow("plain: pair of 4000") << false << 0 << 20 << 4000 << QString();
}

void TestTFEditor::plainFormatLimits()
{
    QFETCH(bool, rich);
    QFETCH(int, twoK);
    QFETCH(int, hintLength);
    QFETCH(int, questionLength);
    QFETCH(QString, refusal);
    RichTextSource = rich;
    TwoKLimit = twoK;
    showPair(1);
    const Row before = rowOf(1);
    editor->EH[0]->setPlainText(QString(hintLength, QLatin1Char('h')));
    editor->QMemo->setPlainText(QString(questionLength, QLatin1Char('q')));
    kit::DialogScript script;
    if (!refusal.isEmpty())
        script.answer(refusal);
    QCOMPARE(editor->SavePair(0), refusal.isEmpty());
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (!refusal.isEmpty()) {
        QVERIFY(rowOf(1) == before);
        return;
    }
    // What was accepted reads back whole from the plain-text file.
    if (!rich) {
        // The deck is saved to file, freed and reopened, so the sizes are read from the plain-text
        // file itself.
        QVERIFY(SaveQZSFile(false));
        FreePairData();
        QVERIFY(openDeck());
        QCOMPARE(cellText(1, colHint1).size(), hintLength);
        QCOMPARE(cellText(1, colQuestion).size(), questionLength);
    }
}

void TestTFEditor::pairNumberLimit()
{
    showPair(1);
    // The pair number is raised past the limit after the load, so only the save sees it. The save
    // is refused with the File Size Limit dialog, and no pair is added.
    CurrentPairNo = 5001;
    kit::DialogScript script;
    script.answer(QStringLiteral("File Size Limit"));
    QVERIFY(!editor->SavePair(0));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PairCount, 10);
}

void TestTFEditor::categoryList()
{
    // Spanish, SPANISH, spanish: one entry, the first form met; the pairs take that form.
    PairCategories[1] = QStringLiteral("Spanish");
    PairCategories[2] = QStringLiteral("SPANISH");
    PairCategories[3] = QStringLiteral("spanish");
    PairCategories[4] = QStringLiteral("Verbs");
    // Makes the next show rebuild the category list from the pairs.
    RebuildCategoryList = true;
    showPair(1);
    QCOMPARE(CategoryNameCount, 2); // Spanish, Verbs
    QCOMPARE(editor->ECategory->count(), 2);
    QCOMPARE(PairCategories[1], QStringLiteral("Spanish"));
    QCOMPARE(PairCategories[2], QStringLiteral("Spanish"));
    QCOMPARE(PairCategories[3], QStringLiteral("Spanish"));

    // A category equal but for letter case: the box shows the listed form, the row keeps the typed one.
    editor->ECategory->setEditText(QStringLiteral("VERBS"));
    QVERIFY(editor->SavePair(0));
    QCOMPARE(editor->ECategory->currentText(), QStringLiteral("Verbs"));
    QCOMPARE(cellText(1, colQCategory), QStringLiteral("VERBS"));
    QCOMPARE(cellText(1, colACategory), QStringLiteral("VERBS"));
}

void TestTFEditor::categoryLimit()
{
    // 120 distinct categories: the list holds 100, no pair loses its own.
    for (int p = 1; p <= 10; ++p)
        PairCategories[static_cast<size_t>(p)] = QStringLiteral("Cat%1").arg(p + 110);
    // Pairs 1 to 10 now hold Cat111 to Cat120, so pair 5 holds Cat115. The pair arrays are grown
    // before PairCount is raised, so indexes up to 130 exist.
    GrowPairArrays(130);
    PairCount = 130;
    // Pairs 11 to 130 take Cat1 to Cat120, giving 120 distinct names. Each of pairs 1 to 10 shares
    // its name with a later pair.
    for (int p = 11; p <= 130; ++p)
        PairCategories[static_cast<size_t>(p)] = QStringLiteral("Cat%1").arg(p - 10);
    RebuildCategoryList = true;
    showPair(1);
    // PairCount goes back to ten once the list is built, so the saves below work on the fixture's
    // pairs.
    PairCount = 10;
    QCOMPARE(CategoryNameCount, 100);
    QCOMPARE(editor->ECategory->count(), 100);

    // A new 101st category is refused and the row stays; one the deck already uses is accepted.
    const Row before = rowOf(1);
    // A name no pair holds would be the 101st category, so the save refuses it and the row stays
    // as it was.
    editor->ECategory->setEditText(QStringLiteral("Brand new"));
    kit::DialogScript script;
    script.answer(QStringLiteral("Category Limit"));
    QVERIFY(!editor->SavePair(0));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(QStringLiteral("Category Limit"))
                .contains(QStringLiteral("limit of 100 Categories.Please use one")));
    QVERIFY(rowOf(1) == before);
    // Letter case is ignored when the name is matched against the deck's names, and the row keeps
    // the typed form.
    editor->ECategory->setEditText(QStringLiteral("cat115")); // pair 5's, past the listed 100
    QVERIFY(editor->SavePair(0));
    QCOMPARE(cellText(1, colQCategory), QStringLiteral("cat115"));
}

void TestTFEditor::longCategorySurvivesAnEdit_data()
{
    // The names are 20, 21 and 25 characters long.
    QTest::addColumn<QString>("category");
    QTest::newRow("twenty characters") << QStringLiteral("Irregular verbs, one");
    QTest::newRow("twenty-one") << QStringLiteral("Irregular verbs, one!");
    QTest::newRow("twenty-five") << QStringLiteral("Irregular verbs, part two");
}

void TestTFEditor::longCategorySurvivesAnEdit()
{
    QFETCH(QString, category);
    // As a rich-text deck written elsewhere holds it: its cells keep a category of any length.
    for (int column : {colQCategory, colACategory})
        DeckTable->cell(0, column).content = kit::RichContent::fromPlainText(category);
    RebuildCategoryList = true;
    showPair(1);
    QCOMPARE(editor->ECategory->currentText(), category);

    // An edit to another box marks the pair as edited, so the save writes the whole row, category
    // included.
    editor->QMemo->setPlainText(QStringLiteral("What is the capital of Spain?"));
    QVERIFY(PairEdited);
    QVERIFY(editor->SavePair(0));
    QCOMPARE(cellText(1, colQCategory), category);
    QCOMPARE(cellText(1, colACategory), category);

    // Picked from the list for another pair, the name is not cut either.
    showPair(5);
    // The long name is in the list rebuilt for pair 5, and it is picked from there.
    const int entry = editor->ECategory->findText(category);
    QVERIFY(entry >= 0);
    editor->ECategory->setCurrentIndex(entry);
    QCOMPARE(editor->ECategory->currentText(), category);
    QVERIFY(editor->SavePair(0));
    QCOMPARE(cellText(5, colQCategory), category);
}

void TestTFEditor::categoryTypingStopsAtTwenty_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("typed");  // "\b" is Backspace
    QTest::addColumn<QString>("shown");
    // Typing stops at 20 characters, or at the loaded length when a loaded name is longer. In the
    // correction row, 3 Backspaces take the 25-character name to 22, "TWO" fills it back to 25,
    // and "!" is dropped. In the last row, 11 Backspaces leave 14 characters and "II!" fits.
    QTest::newRow("typed into an empty box") << QString() << QStringLiteral("Irregular verbs, part two")
                                             << QStringLiteral("Irregular verbs, par");
    QTest::newRow("added to a short name") << QStringLiteral("Geography") << QStringLiteral(" of southern Europe")
                                           << QStringLiteral("Geography of souther");
    QTest::newRow("added to a long loaded name") << QStringLiteral("Irregular verbs, part two")
                                                 << QStringLiteral(" and three")
                                                 << QStringLiteral("Irregular verbs, part two");
    QTest::newRow("a long loaded name corrected") << QStringLiteral("Irregular verbs, part two")
                                                  << QStringLiteral("\b\b\bTWO!")
                                                  << QStringLiteral("Irregular verbs, part TWO");
    QTest::newRow("a long loaded name shortened") << QStringLiteral("Irregular verbs, part two")
                                                  << QStringLiteral("\b\b\b\b\b\b\b\b\b\b\bII!")
                                                  << QStringLiteral("Irregular verbII!");
}

void TestTFEditor::categoryTypingStopsAtTwenty()
{
    QFETCH(QString, loaded);
    QFETCH(QString, typed);
    showPair(1);
    {
        // The loaded name is set with the box's signals blocked, so it arrives as a pair's value
        // rather than as typing.
        const QSignalBlocker block(editor->ECategory);
        editor->ECategory->setEditText(loaded);
    }
    QLineEdit* box = editor->ECategory->lineEdit();
    box->setFocus();
    // Typing starts at the end of the name.
    box->end(false);
    const QStringList parts = typed.split(QStringLiteral("\\b"));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, parts[i]);
    }
    // QTEST compares against the row's "shown" column.
    QTEST(editor->ECategory->currentText(), "shown");
}

void TestTFEditor::restoringDoesNotReload()
{
    showPair(1);
    editor->QMemo->setPlainText(QStringLiteral("An unsaved edit"));
    QVERIFY(PairEdited);
    // The window system shows a restored window again: no reload.
    QShowEvent restored;
    QSpontaneKeyEvent::setSpontaneous(&restored);
    // (sendEvent would clear the spontaneous flag: deliver it as the window system does.)
    static_cast<QObject*>(editor.get())->event(&restored);
    // The unsaved edit is still in the box and the pair is still marked as edited, so the save
    // writes it.
    QCOMPARE(editor->QMemo->plainTextCRLF(), QStringLiteral("An unsaved edit"));
    QVERIFY(PairEdited);
    QVERIFY(editor->SavePair(0));
    QCOMPARE(cellText(1, colQuestion), QStringLiteral("An unsaved edit"));
}

void TestTFEditor::halfLoadedEditorIsNeverSaved()
{
    showPair(2);
    const Row before = rowOf(2);
    // With PairLoading true the save refuses, and the row stays as it was.
    editor->PairLoading = true;
    QVERIFY(!editor->SavePair(0));
    QVERIFY(rowOf(2) == before);
    editor->PairLoading = false;
}

void TestTFEditor::quickDeckBoxesFollowTheQuestion()
{
    showPair(1);
    // The QuickDeck boxes mirror the question and answer boxes in both directions. Keys typed into
    // QMemo appear in QQDMemo, and text set in AQDMemo appears in AMemo.
    QCOMPARE(editor->QQDMemo->plainTextCRLF(), editor->QMemo->plainTextCRLF());
    editor->QMemo->setFocus();
    QTest::keyClicks(editor->QMemo, QStringLiteral("xy"));
    QVERIFY(editor->QQDMemo->plainTextCRLF().contains(QStringLiteral("xy")));
    editor->AQDMemo->setPlainText(QStringLiteral("Typed on the QuickDeck page"));
    QCOMPARE(editor->AMemo->plainTextCRLF(), QStringLiteral("Typed on the QuickDeck page"));
}

void TestTFEditor::newPairTakesKindAndCategory()
{
    showPair(2);
    editor->ECategory->setEditText(QStringLiteral("Verbs"));
    editor->hide(); // leaving a pair stores its kind for the next new pair
    QCOMPARE(NewPairType, int(ptMultipleChoice));
    // The next new pair is set to true/false, so the new pair must open as that kind and not as
    // the kind just stored.
    NewPairType = ptTrueFalse;
    AddingPair = true;
    // Pair 11, one past the ten, is the pair being added.
    CurrentPairNo = 11;
    editor->show();
    QVERIFY(editor->RBTrueFalse->isChecked());
    // A new true/false pair starts with RBAll ticked and captioned True.
    QVERIFY(editor->RBAll->isChecked());
    QCOMPARE(editor->RBAll->text(), QStringLiteral("True"));
    QCOMPARE(editor->QMemo->plainTextCRLF(), NewQuestionPlaceholder);
    QVERIFY(!editor->BBUp->isEnabled());
    QVERIFY(editor->windowTitle().startsWith(QStringLiteral("Quizmark Q&A Editor - Adding Pair 11 To ")));
    editor->QMemo->setPlainText(QStringLiteral("Water boils at 100 degrees."));
    QVERIFY(editor->SavePair(0));
    QCOMPARE(PairCount, 11);
    // The category typed on pair 2 carries over to the new pair. The kind is stored as the
    // TrueFalse Pair marker in choice 1, with code A.
    QCOMPARE(cellText(11, colQCategory), QStringLiteral("Verbs"));
    QCOMPARE(cellText(11, colChoice1), QStringLiteral("TrueFalse Pair"));
    QCOMPARE(cellText(11, colAnswerCode), QStringLiteral("A"));
    QCOMPARE(cellText(11, colAnswer), QString()); // the placeholder is not the user's
    // The save stamps the new pair with the Today value set in init.
    QCOMPARE(PairLastDate[11], 20240107);
}

void TestTFEditor::standardPairClearsChoiceCells()
{
    showPair(2);
    // Switching to standard disables the choice boxes and unticks RBCorrect. The save then empties
    // all six choice cells, the answer code and the fill-in kind.
    editor->RBStandard->setChecked(true);
    QVERIFY(!editor->EMC[0]->isEnabled());
    QVERIFY(!editor->RBCorrect->isChecked());
    QVERIFY(editor->SavePair(0));
    for (int c = colChoice1; c <= colChoice6; ++c)
        QVERIFY(DeckTable->cell(1, c).content.isEmpty());
    QCOMPARE(cellText(2, colAnswerCode), QString());
    QCOMPARE(cellText(2, colFillInKind), QString());
    // It reloads as a standard pair.
    showPair(2);
    QVERIFY(editor->RBStandard->isChecked());
}

void TestTFEditor::kindSwitchShowsThatKindsLabels_data()
{
    // Fixture pairs: 1 standard, 2 multiple choice (choice 1 "red"), 3 true/false, 4 yes/no,
    // 5 one blank, 6 several blanks.
    QTest::addColumn<int>("pair");
    QTest::addColumn<int>("kind");        // the kind chosen by the user (TPairType)
    QTest::addColumn<QString>("all");     // RBAll's caption
    QTest::addColumn<QString>("none");    // RBNone's caption
    QTest::addColumn<bool>("answerRow");  // the "Correct Answer:" row is enabled
    QTest::addColumn<QString>("choice1"); // what EMC1 shows
    QTest::addColumn<QString>("kindText");
    const QString all = QStringLiteral("A&ll the Above");
    const QString none = QStringLiteral("N&one of the Above");
    // A multiple-choice pair's radios name what they mean for its choices.
    const QString mcAll = QStringLiteral("All The Above");
    const QString mcNone = QStringLiteral("None Of Above");
    QTest::newRow("yes/no as loaded") << 4 << int(ptYesNo) << "Yes"
                                      << "No" << true << ""
                                      << "Type of Question: Yes/No";
    QTest::newRow("true/false as loaded") << 3 << int(ptTrueFalse) << "True"
                                          << "False" << true << ""
                                          << "Type of Question: True/False";
    QTest::newRow("yes/no to standard") << 4 << int(ptStandard) << all << none << false << ""
                                        << "Type of Question: Standard";
    QTest::newRow("yes/no to multiple choice") << 4 << int(ptMultipleChoice) << mcAll << mcNone << true << ""
                                               << "Type of Question: Multiple Choice";
    QTest::newRow("yes/no to true/false") << 4 << int(ptTrueFalse) << "True"
                                          << "False" << true << ""
                                          << "Type of Question: True/False";
    QTest::newRow("true/false to fill-in") << 3 << int(ptFillIn) << all << none << false << ""
                                           << "Type of Question: Fill-in-the-Blank";
    QTest::newRow("true/false to several blanks") << 3 << int(ptMultiFillIn) << all << none << false << ""
                                                  << "Type of Question: Fill-in-the-Blank, Multiple Fill-in Mode";
    QTest::newRow("true/false to yes/no") << 3 << int(ptYesNo) << "Yes"
                                          << "No" << true << ""
                                          << "Type of Question: Yes/No";
    QTest::newRow("multiple choice as loaded") << 2 << int(ptMultipleChoice) << mcAll << mcNone << true << "red"
                                               << "Type of Question: Multiple Choice";
    QTest::newRow("multiple choice to yes/no") << 2 << int(ptYesNo) << "Yes"
                                               << "No" << true << "red"
                                               << "Type of Question: Yes/No";
    QTest::newRow("standard to multiple choice") << 1 << int(ptMultipleChoice) << mcAll << mcNone << true << ""
                                                 << "Type of Question: Multiple Choice";
    QTest::newRow("standard to true/false") << 1 << int(ptTrueFalse) << "True"
                                            << "False" << true << ""
                                            << "Type of Question: True/False";
    QTest::newRow("one blank to several") << 5 << int(ptMultiFillIn) << all << none << false << ""
                                          << "Type of Question: Fill-in-the-Blank, Multiple Fill-in Mode";
    QTest::newRow("several blanks to one") << 6 << int(ptFillIn) << all << none << false << ""
                                           << "Type of Question: Fill-in-the-Blank";
    QTest::newRow("several blanks to multiple choice") << 6 << int(ptMultipleChoice) << mcAll << mcNone << true << ""
                                                       << "Type of Question: Multiple Choice";
}

void TestTFEditor::kindSwitchShowsThatKindsLabels()
{
    QFETCH(int, pair);
    QFETCH(int, kind);
    showPair(pair);
    // As the user does it: a click on the kind, and the multiple fill-in box on the answer page.
    QRadioButton* radio = kind == ptStandard         ? editor->RBStandard
                          : kind == ptMultipleChoice ? editor->RBMultipleChoice
                          : kind == ptTrueFalse      ? editor->RBTrueFalse
                          : kind == ptYesNo          ? editor->RBYesNo
                                                     : editor->RBFillIn;
    radio->click();
    // A click toggles the box, so it is clicked only when its state differs from what the kind
    // needs: ticked for several blanks, unticked for one.
    if ((kind == ptFillIn || kind == ptMultiFillIn) && editor->CBConjugate->isChecked() != (kind == ptMultiFillIn))
        editor->CBConjugate->click();
    QCOMPARE(editor->shownPairType(), kind);
    QTEST(editor->RBAll->text(), "all");
    QTEST(editor->RBNone->text(), "none");
    QTEST(editor->Label26->isEnabled(), "answerRow");
    QTEST(editor->RBAll->isEnabled(), "answerRow");
    // The kind marker of a true/false or yes/no pair is never shown as a choice.
    QTEST(editor->EMC[0]->plainTextCRLF(), "choice1");
    // The other choice boxes stay empty, except for pair 2, whose own choices remain.
    for (int k = 1; k < 6; ++k)
        QVERIFY(editor->EMC[k]->plainTextCRLF().isEmpty() || pair == 2);
    // The kind is shown on the pages where the pair is typed without the kind radios.
    QTEST(editor->LPairKindA->text(), "kindText");
    QTEST(editor->LPairKindQD->text(), "kindText");

    // Saved and loaded again, the pair shows the same labels.
    if (kind == ptMultipleChoice && editor->EMC[0]->plainTextCRLF().isEmpty())
        editor->EMC[0]->setPlainText(QStringLiteral("one"));
    kit::DialogScript script;
    // Fill-in kinds get an accepted answer when they have none, as multiple choice got a choice
    // above, so the save has content of that kind to write.
    if (kind == ptFillIn || kind == ptMultiFillIn) {
        if (editor->EFIB[0]->plainTextCRLF().isEmpty())
            editor->EFIB[0]->setPlainText(QStringLiteral("word"));
    }
    QVERIFY(editor->SavePair(0));
    QVERIFY2(script.done(), qPrintable(script.why()));
    // True/false and yes/no are stored as a marker text in choice cell 1. Standard and fill-in
    // kinds leave that cell empty.
    if (kind == ptTrueFalse || kind == ptYesNo)
        QCOMPARE(cellText(pair, colChoice1),
                 kind == ptYesNo ? QStringLiteral("YesNo Pair") : QStringLiteral("TrueFalse Pair"));
    else if (kind != ptMultipleChoice)
        QVERIFY(cellText(pair, colChoice1).isEmpty());
    // When the pair is loaded again, the kind and its labels must come back from the saved cells.
    showPair(pair);
    QCOMPARE(editor->shownPairType(), kind);
    QTEST(editor->RBAll->text(), "all");
    QTEST(editor->RBNone->text(), "none");
    QTEST(editor->LPairKindQD->text(), "kindText");
}

void TestTFEditor::plainFormatWarningOncePerRun()
{
    int shown = 0;
    // The presenter counts each warning shown and ticks its don't-show-again box, so the second
    // pair load must show none.
    SetWarningPresenter([&shown] {
        ++shown;
        QCOMPARE(WarningDlgCaption, QStringLiteral("Editing .QZS Files"));
        WarningDlgDisable = true; // "Don't display this information again"
    });
    PlainFormatWarningDue = true;
    showPair(1);
    showPair(2);
    // The presenter captures a local counter by reference, so it is removed before this test
    // returns.
    SetWarningPresenter({});
    QCOMPARE(shown, 1);
    QCOMPARE(WarningDlgEnable, QStringLiteral("1011111111"));
    QVERIFY(!PlainFormatWarningDue);
}

void TestTFEditor::paragraphsChangeDirection()
{
    kit::RichDocument doc;
    kit::RichParaStyle centred;
    centred.alignment = kit::RichParaStyle::Align::Center;
    const int c = doc.styles.paraStyleIndex(centred);
    // Paragraph 1 uses style 0, and paragraphs 2 and 3 use the centred style c.
    doc.content.appendParagraph(QStringLiteral("one"), 0, 0);
    doc.content.appendParagraph(QStringLiteral("two"), 0, c);
    doc.content.appendParagraph(QStringLiteral("three"), 0, c);
    TFEditor::ChangeParasBiDi(doc, true);
    // Right-to-left adds one right-to-left copy of each paragraph style in use. Styles 0 and c
    // gain one copy each, making 4, and paragraphs 2 and 3 share a copy that keeps the centring.
    QCOMPARE(doc.styles.paraStyles.size(), 4);
    for (const kit::RichBlock& block : doc.content.blocks)
        QVERIFY(doc.styles.paraStyles[block.paraStyle].rightToLeft);
    QCOMPARE(doc.styles.paraStyles[doc.content.blocks[2].paraStyle].alignment, kit::RichParaStyle::Align::Center);
    // Back again: the existing left-to-right styles are found, none added.
    TFEditor::ChangeParasBiDi(doc, false);
    // Going back to left-to-right finds the original styles again: paragraph 1 returns to 0 and
    // paragraph 2 to c, and no style is added.
    QCOMPARE(doc.styles.paraStyles.size(), 4);
    QCOMPARE(doc.content.blocks[0].paraStyle, 0);
    QCOMPARE(doc.content.blocks[1].paraStyle, c);
    kit::RichDocument empty;
    // With no paragraphs, nothing changes and no style is added.
    TFEditor::ChangeParasBiDi(empty, true);
    QCOMPARE(empty.styles.paraStyles.size(), 1);
}

void TestTFEditor::minimumSizeShowsEveryPageTab()
{
    // Shrunk as far as it goes, the window still shows every page's tab whole: a tab bar with
    // scroll arrows hides pages the user must reach, and the window's minimum makes room for
    // the whole bar (as far as the screen allows; past it the captions are shortened).
    showPair(1);
    // Asked for a size below its minimum, the window grows back to the minimum; QTRY waits for the
    // resize to arrive.
    editor->resize(100, 100);
    QTRY_VERIFY(editor->width() >= editor->minimumWidth());
    QTabBar* tabs = editor->findChild<QTabBar*>(QStringLiteral("TabSet"));
    QVERIFY(tabs);
    QVERIFY(tabs->count() >= 6);
    // The tab bar must not fall back on scroll arrows.
    QVERIFY(!tabs->usesScrollButtons());
    // room is the screen's usable width minus the width that the window frame adds.
    const int room = editor->screen()->availableSize().width() - (editor->frameGeometry().width() - editor->width());
    // The minimum width is the larger of 669 and the layout's own minimum, cut down to room.
    QCOMPARE(editor->minimumWidth(), std::min(std::max(669, editor->layout()->minimumSize().width()), room));
    // Each tab is checked to lie whole within the bar only when the screen did not cap the width.
    if (editor->minimumWidth() < room)
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY2(tabs->rect().contains(tabs->tabRect(i)), qPrintable(tabs->tabText(i)));
}

void TestTFEditor::pagesScrollInsteadOfClipping()
{
    // At the window's least size on a screen too small for a page (a large chosen font; the test
    // screen is 800 pixels wide) the page keeps its own least width and scrolls sideways: no
    // control is squeezed out of sight.
    showPair(1);
    editor->resize(100, 100);
    QTRY_VERIFY(editor->width() >= editor->minimumWidth());
    // Each of these pages sits in a QScrollArea. Its inner widget keeps at least the width of its
    // minimum size hint, and the horizontal scroll bar shows exactly when that widget is wider
    // than the viewport.
    for (int page : {int(TFEditor::pgQuestion), int(TFEditor::pgAnswer), int(TFEditor::pgFiles)}) {
        editor->Notebook->setCurrentIndex(page);
        auto* scroller = qobject_cast<QScrollArea*>(editor->Notebook->currentWidget());
        QVERIFY(scroller);
        // Events are processed so the page's layout settles after the switch.
        QCoreApplication::processEvents();
        QWidget* shown = scroller->widget();
        QVERIFY2(shown->width() >= shown->minimumSizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(shown->objectName()).arg(shown->width()).arg(
                     shown->minimumSizeHint().width())));
        QCOMPARE(scroller->horizontalScrollBar()->isVisible(), shown->width() > scroller->viewport()->width());
    }
}

void TestTFEditor::titleShowsThePathAsOnDisk_data()
{
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<QString>("named");  // how the deck was named when it was opened
    QTest::newRow("lower case") << QStringLiteral("kinds.qzs") << QStringLiteral("kinds.qzs");
    QTest::newRow("mixed case") << QStringLiteral("Verb Kinds.qzs") << QStringLiteral("Verb Kinds.qzs");
    // In the last row the deck was opened as LOWER.QZS while the disk holds Lower.qzs.
    QTest::newRow("named in other case") << QStringLiteral("Lower.qzs") << QStringLiteral("LOWER.QZS");
}

// File names have case here: the title names the deck's file as the disk spells it, never in
// capitals (which would be another file's name).
void TestTFEditor::titleShowsThePathAsOnDisk()
{
    QFETCH(QString, onDisk);
    QFETCH(QString, named);
    const QString path = dir->filePath(onDisk);
    // The first row's file is the deck copy itself; the other names get a copy of it.
    if (!QFileInfo::exists(path))
        QVERIFY(QFile::copy(deckPath, path));
    // DeckPath is set to the name the deck was opened by, which may differ from the disk's
    // spelling in letter case.
    DeckPath = dir->filePath(named);
    showPair(3);
    // The title must show ShortenFilePath of the file as spelled on disk, and must end with that
    // spelling.
    QCOMPARE(editor->windowTitle(),
             QStringLiteral("Quizmark Q&A Editor - Editing Pair 3 Of 10 In ") + ShortenFilePath(path));
    QVERIFY(editor->windowTitle().endsWith(QLatin1Char('/') + onDisk));
}

// The check box that opens the editor on the QuickDeck page calls the page by its tab's name.
void TestTFEditor::quickDeckBoxNamesItsPage()
{
    QTabBar* tabs = editor->findChild<QTabBar*>(QStringLiteral("TabSet"));
    QVERIFY(tabs);
    // Tab 5's caption, without its & mnemonic marker, is the name the check box must use.
    QCOMPARE(tabs->tabText(5).remove(QLatin1Char('&')), QStringLiteral("QuickDeck"));
    QCOMPARE(editor->CBOpenToRavevAdid->text(), QStringLiteral("Open To QuickDeck"));
}

void TestTFEditor::undoStartsAtTheLoadedText_data()
{
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("fromTableView"); // the pair is chosen by a click on its Table View row
    QTest::newRow("question") << 1 << "QMemo" << int(colQuestion) << false;
    QTest::newRow("answer") << 1 << "AMemo" << int(colAnswer) << false;
    QTest::newRow("choice") << 2 << "EMC2" << int(colChoice1 + 1) << false;
    QTest::newRow("accepted fill-in answer") << 5 << "EFIB1" << int(colFillIn1) << false;
    QTest::newRow("hint") << 1 << "EH1" << int(colHint1) << false;
    QTest::newRow("comment") << 1 << "ECMT1" << int(colComment1) << false;
    QTest::newRow("QuickDeck question") << 1 << "QQDMemo" << int(colQuestion) << false;
    QTest::newRow("QuickDeck answer") << 1 << "AQDMemo" << int(colAnswer) << false;
    QTest::newRow("question of a pair clicked in Table View") << 6 << "QMemo" << int(colQuestion) << true;
    QTest::newRow("choice of a pair clicked in Table View") << 8 << "EMC6" << int(colChoice1 + 5) << true;
}

// Undo and redo right after a load find no step to take: the box keeps the text it loaded, and
// the save writes the pair back as it was.
void TestTFEditor::undoStartsAtTheLoadedText()
{
    QFETCH(int, pair);
    QFETCH(QString, box);
    QFETCH(int, column);
    QFETCH(bool, fromTableView);
    const QString stored = cellText(pair, column);
    // Each row needs a cell with text, so the test can see that undo and redo keep it.
    QVERIFY(!stored.isEmpty());
    // Another pair first: the boxes have been loaded more than once.
    showPair(pair == 1 ? 2 : 1);
    if (fromTableView) {
        // From the Table View page, the pair is picked by a click on its question cell. showPair
        // on the view first brings the row into sight.
        editor->TabSetClick(TFEditor::pgTableView);
        PairTableView* view = editor->RichViewEdit1;
        QVERIFY(view->isVisible());
        view->showPair(pair);
        const QRect cell = view->visualRect(view->model()->index(pair - 1, ptcQuestion));
        // The click goes to the centre of the cell, which must lie inside the viewport.
        QVERIFY(view->viewport()->rect().contains(cell.center()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(CurrentPairNo, pair);
        // Keys typed on the Table View itself reach no box of the pair.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!PairEdited);
    } else {
        showPair(pair);
    }
    auto* target = editor->findChild<kit::RichEdit*>(box);
    QVERIFY(target);
    // The page that holds the box follows from its name. QD boxes are on QuickDeck, EH and ECMT on
    // the hints page, AMemo and EFIB on the answer page, and the rest on the question page.
    const int page = box.contains(QLatin1String("QD"))                                       ? TFEditor::pgQuickDeck
                     : box.startsWith(QLatin1String("EH")) || box.startsWith(QLatin1String("ECMT")) ? TFEditor::pgHints
                     : box == QLatin1String("AMemo") || box.startsWith(QLatin1String("EFIB"))  ? TFEditor::pgAnswer
                                                                                                : TFEditor::pgQuestion;
    editor->TabSetClick(page);
    QVERIFY(target->isVisible());
    const QString loaded = target->plainTextCRLF();
    QCOMPARE(loaded, stored);
    // A click near the top left corner focuses the box before the keys are sent.
    QTest::mouseClick(target->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(target->plainTextCRLF(), loaded);
    QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(target->plainTextCRLF(), loaded);
    // Loading left no undo step, so the save writes back the stored text unchanged.
    QVERIFY(!target->document()->isUndoAvailable());
    QVERIFY(!PairEdited);
    QVERIFY(editor->SavePair(0));
    QCOMPARE(cellText(pair, column), stored);
    // What the user types is still undone, back to the loaded text and no further.
    target->moveCursor(QTextCursor::End);
    QTest::keyClicks(target, QStringLiteral(" more"));
    QCOMPARE(target->plainTextCRLF(), loaded + QStringLiteral(" more"));
    // Eight undos are more than the typing needs, yet undo still stops at the loaded text.
    for (int k = 0; k < 8; ++k)
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(target->plainTextCRLF(), loaded);
}

void TestTFEditor::placeholderIsKnownWhateverTheBlanks_data()
{
    QTest::addColumn<bool>("question");     // the question box, else the answer box
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("placeholder");  // this box's placeholder
    QTest::addColumn<bool>("anyPlaceholder"); // one of the editor's placeholders (spell check, find)
    // Blanks or a newline after a placeholder, or a blank before it, still make it the box's own
    // placeholder. The automatic answer header in the answer box counts too. Words typed after a
    // placeholder make it neither. The answer placeholder in the question box is not that box's
    // own, yet it is still one of the editor's.
    QTest::newRow("question placeholder") << true << NewQuestionPlaceholder << true << true;
    QTest::newRow("question placeholder and a blank")
        << true << NewQuestionPlaceholder + QLatin1Char(' ') << true << true;
    QTest::newRow("question placeholder and an empty line")
        << true << NewQuestionPlaceholder + QLatin1Char('\n') << true << true;
    QTest::newRow("answer placeholder after a blank")
        << false << QLatin1Char(' ') + NewAnswerPlaceholder << true << true;
    QTest::newRow("automatic answer header") << false << AutomaticAnswerHeader() << true << true;
    QTest::newRow("typed after the placeholder")
        << true << NewQuestionPlaceholder + QStringLiteral(" and Mars?") << false << false;
    QTest::newRow("answer placeholder in the question box") << true << NewAnswerPlaceholder << false << true;
}

// Every check for the editor's placeholders is the one the save makes: a placeholder that the
// save leaves out is selected for typing over on its page, and skipped by spell check and find.
void TestTFEditor::placeholderIsKnownWhateverTheBlanks()
{
    QFETCH(bool, question);
    QFETCH(QString, text);
    QFETCH(bool, placeholder);
    QFETCH(bool, anyPlaceholder);
    showPair(1);
    kit::RichEdit* box = question ? editor->QMemo : editor->AMemo;
    box->setPlainText(text);
    QTextCursor cursor = box->textCursor();
    // The caret starts at the beginning with no selection, so any selection after the page change
    // comes from the editor.
    cursor.movePosition(QTextCursor::Start);
    box->setTextCursor(cursor);
    // NotebookPageChanged is called directly, as when the box's page is reached. It selects the
    // text when it is the box's own placeholder.
    editor->NotebookPageChanged(question ? TFEditor::pgQuestion : TFEditor::pgAnswer);
    QCOMPARE(box->textCursor().hasSelection(), placeholder);
    // The selection, IsPlaceholderText and IsEditorPlaceholder must all agree with the row, with
    // the blanks included.
    QCOMPARE(IsPlaceholderText(box->plainTextCRLF(), question), placeholder);
    QCOMPARE(IsEditorPlaceholder(box->plainTextCRLF()), anyPlaceholder);
}

QM_TEST_MAIN(TestTFEditor)
#include "tst_TFEditor.moc"
