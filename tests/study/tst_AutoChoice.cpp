/*
 * Tests automatic multiple choice: which deck pairs join the pool, how wrong choices are drawn or
 * taken in order, and how answer text is composed from choice codes. Each test writes a small deck
 * into a fresh temporary directory, loads it through the program's globals, builds the pool, and
 * asks one pair. It then draws choices and reads the choice slots back. init resets all program
 * state and fixes the random seed, and cleanup frees the pool and clears the seed, so tests share
 * nothing. The order used throughout is: load the deck, build the pool, ask the pair, then draw.
 */
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/WarningSlots.h"
#include "study/AnswerPanels.h"
#include "study/AutoChoice.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QTemporaryDir>
#include <memory>

using namespace qm;

/// Automatic multiple choice: the pool, the draw of wrong choices and the correct-answer text.
class TestAutoChoice : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void poolHoldsStandardPairsOnly();
    void draw_data();
    void draw();
    void drawEndsWhateverTheGenerator();
    void smallPoolTakesOtherSlotsInOrder();
    void smallPoolOffersNoTextTwice_data();
    void smallPoolOffersNoTextTwice();
    void reversalOffersQuestions();
    void composedText_data();
    void composedText();
    void deckPairTextUsesShownNumbersAndKeepsTheSide();
    void largeDeckNoticeIsShownOnce();

private:
    bool loadDeck(const QStringList& pairs);
    /// The question side of pair n parsed and its own texts in the work cells, as the question
    /// window leaves them before it asks for choices.
    void askPair(int n);
    QStringList choiceTexts(int count) const;

    // Recreated by init for every test; the old directory and its deck files go away when the
    // pointer is replaced or destroyed.
    std::unique_ptr<QTemporaryDir> dir;
};

// Each entry is "question|answer" and becomes numbered lines from 1, so "A?|one" as the first
// entry writes "Q1=A?" and "A1=one". The file and settings globals are pointed at the temporary
// directory before loading, and a failed load returns false so the test can fail at QVERIFY.
bool TestAutoChoice::loadDeck(const QStringList& pairs)
{
    QString text = QStringLiteral("[Quizmark]\r\n");
    for (int i = 0; i < pairs.size(); ++i) {
        const QStringList qa = pairs[i].split(QLatin1Char('|'));
        text += QStringLiteral("Q%1=%2\r\nA%1=%3\r\n").arg(i + 1).arg(qa[0], qa[1]);
    }
    const QString path = dir->filePath(QStringLiteral("pool.qzs"));
    test::writeFile(path, text.toUtf8());
    // The loader reads these globals rather than parameters, so they must all be set before
    // LoadQZSFile is called.
    DeckPath = path;
    DeckDir = dir->path() + QLatin1Char('/');
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(path);
    StatsFilePath = DeckSettingsPath;
    NewDeckSettings = true;
    WriteFileOptions(false);
    LoadStatus = lsOK;
    if (!LoadQZSFile())
        return false;
    DeckOpen = true;
    return true;
}

// Pair numbers start at 1 while table rows start at 0, hence n - 1. Slot 0 gets the pair's own
// answer, which the draw keeps as the correct choice.
void TestAutoChoice::askPair(int n)
{
    CurrentPairNo = n;
    QVERIFY(ParseShownSide(QStringLiteral("Q"), n));
    WorkDocument.copyInto(*AnswerWork.QuestionCopy, DeckTable->cell(n - 1, colQuestion).content, DeckDocument.styles);
    WorkDocument.copyInto(*AnswerWork.AnswerCopy, DeckTable->cell(n - 1, colAnswer).content, DeckDocument.styles);
    *CurrentSide.ChoiceData[0] = *AnswerWork.AnswerCopy;
}

// Reads the plain text of the first count choice slots in slot order, so slot 0 is the correct
// choice.
QStringList TestAutoChoice::choiceTexts(int count) const
{
    QStringList texts;
    for (int k = 0; k < count; ++k)
        texts << CurrentSide.ChoiceData[static_cast<size_t>(k)]->plainText();
    return texts;
}

// Resets every program global so no earlier test's deck or pool leaks in. The fixed seed makes
// each random draw repeatable.
void TestAutoChoice::init()
{
    ResetProgramState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    SharedFilesDir = dir->path() + QStringLiteral("/shared");
    SetFixedRandomSeedForTests(20240107u);
}

// Frees the pool and returns to unseeded random numbers, so the next test builds its own.
void TestAutoChoice::cleanup()
{
    FreeAutoMultipleChoice();
    SetFixedRandomSeedForTests(std::nullopt);
}

// Only the first and last pairs carry no MC or FIB codes, so the pool holds two entries. The pool
// is indexed from 1, so entry 1 is Rome and entry 2 is Madrid with its category name.
void TestAutoChoice::poolHoldsStandardPairsOnly()
{
    QVERIFY(loadDeck({QStringLiteral("<NAM>Cities%Capital of Italy?|Rome"),
                      QStringLiteral("<MC1>TrueFalse Pair%The sun is a star.|<FIB>A%True"),
                      QStringLiteral("<NAM>Flags<MC1>red<MC2>green%Colours?|<FIB>1%Red"),
                      QStringLiteral("<FIB>%The capital of France is ____|<MC1>Paris%Paris"),
                      QStringLiteral("<NAM>Cities%Capital of Spain?|Madrid")}));
    BuildAutoMultipleChoice();
    QCOMPARE(AutoMCPool.size(), 2);
    QCOMPARE(AutoMCPool.ACells[1].plainText(), QStringLiteral("Rome"));
    QCOMPARE(AutoMCPool.QCells[2].plainText(), QStringLiteral("Capital of Spain?"));
    QCOMPARE(AutoMCPool.Names[2], QStringLiteral("Cities"));
    // Rebuilt, not appended to.
    BuildAutoMultipleChoice();
    QCOMPARE(AutoMCPool.size(), 2);
}

// Each row gives a deck, the asked pair number, the expected number of filled slots including the
// correct one, and texts that must appear among them.
void TestAutoChoice::draw_data()
{
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("mustInclude");

    const QStringList mixed{
        QStringLiteral("<NAM>Fruit%Red fruit?|Apple"),
        QStringLiteral("<NAM>Fruit%Yellow fruit?|Banana"),
        QStringLiteral("<NAM>Fruit%Purple fruit?|Plum"),
        QStringLiteral("<NAM>Cars%German car?|Audi"),
        QStringLiteral("<NAM>Cars%Italian car?|Fiat"),
        QStringLiteral("<NAM>Cars%French car?|Renault"),
        QStringLiteral("Sky colour?|Blue"),
        QStringLiteral("Grass colour?|Green"),
    };
    // The two other fruits come first; the rest of the five from the whole pool.
    QTest::newRow("mixed categories") << mixed << 1 << 6
                                      << QStringList{QStringLiteral("Banana"), QStringLiteral("Plum")};
    // Pair 7 has no category, so all five wrong choices come from the whole pool.
    QTest::newRow("no category") << mixed << 7 << 6 << QStringList{};

    QStringList same;
    for (int i = 1; i <= 9; ++i)
        same << QStringLiteral("<NAM>Same%Question %1?|Identical").arg(i);
    // All nine answers are the same text, so no wrong choice can be found and only the correct one
    // is counted.
    QTest::newRow("identical answers") << same << 3 << 1 << QStringList{};

    QStringList solo = mixed;
    solo << QStringLiteral("<NAM>Solo%Lonely?|Alone");
    // Pair 9 is alone in its category, yet six choices are still filled from the rest of the pool.
    QTest::newRow("category of one") << solo << 9 << 6 << QStringList{};

    QStringList fewDistinct;
    for (int i = 1; i <= 8; ++i)
        fewDistinct << QStringLiteral("Q%1?|%2").arg(i).arg(i % 3);
    QTest::newRow("three distinct answers") << fewDistinct << 1 << 3 << QStringList{};
}

// Each wrong choice must be non-empty, differ from the correct text, appear once, and record its
// pool index (1 or more) in MCShuffleWork. Slots past the count must stay empty.
void TestAutoChoice::draw()
{
    QFETCH(QStringList, pairs);
    QFETCH(int, asked);
    QFETCH(int, count);
    QFETCH(QStringList, mustInclude);
    QVERIFY(loadDeck(pairs));
    BuildAutoMultipleChoice();
    askPair(asked);
    const QString own = AnswerWork.AnswerCopy->plainText();
    QCOMPARE(PickAutoChoices(), count);
    const QStringList texts = choiceTexts(count);
    QCOMPARE(texts.first(), own);
    for (int k = 1; k < count; ++k) {
        QVERIFY2(!texts[k].isEmpty(), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts[k] != own);
        QCOMPARE(texts.count(texts[k]), 1);
        QVERIFY(MCShuffleWork[static_cast<size_t>(k)] >= 1);
    }
    for (int k = count; k < 6; ++k)
        QVERIFY(CurrentSide.ChoiceData[static_cast<size_t>(k)]->isEmpty());
    for (const QString& text : mustInclude)
        QVERIFY2(texts.contains(text), qPrintable(texts.join(QLatin1Char('|'))));
    // The pool is untouched by what the question does with its choices.
    if (count > 1) {
        // Clearing a slot and finding its pool entry still filled shows the slot holds its own
        // copy, not the pool's cell.
        CurrentSide.ChoiceData[1]->clear();
        QVERIFY(!AutoMCPool.offered(MCShuffleWork[1]).isEmpty());
    }
}

void TestAutoChoice::drawEndsWhateverTheGenerator()
{
    // Every draw reseeds; with a fixed seed each draw gives the same number. The draw still ends
    // and still finds the five distinct answers.
    QStringList pairs;
    // Pairs 1 to 35 all answer "dup" and 36 to 40 have distinct answers, so asking pair 1 leaves
    // exactly five distinct wrong texts.
    for (int i = 1; i <= 40; ++i)
        pairs << QStringLiteral("Q%1?|%2").arg(i).arg(i <= 35 ? QStringLiteral("dup") : QString::number(i));
    QVERIFY(loadDeck(pairs));
    BuildAutoMultipleChoice();
    askPair(1);
    QCOMPARE(PickAutoChoices(), 6);
    QStringList texts = choiceTexts(6);
    texts.sort();
    QCOMPARE(texts, (QStringList{QStringLiteral("36"), QStringLiteral("37"), QStringLiteral("38"), QStringLiteral("39"),
                                 QStringLiteral("40"), QStringLiteral("dup")}));
}

// Answers are one, two, three, two. Asking pair 2 puts "two" first, then the other pool answers in
// pool order, with pair 4's second "two" skipped.
void TestAutoChoice::smallPoolTakesOtherSlotsInOrder()
{
    QVERIFY(loadDeck(
        {QStringLiteral("A?|one"), QStringLiteral("B?|two"), QStringLiteral("C?|three"), QStringLiteral("D?|two")}));
    BuildAutoMultipleChoice();
    askPair(2);
    // The pair's own answer text is left out wherever it stands; no empty choice is counted.
    QCOMPARE(AutoChoicesForQuestion(), 3);
    QCOMPARE(choiceTexts(3), (QStringList{QStringLiteral("two"), QStringLiteral("one"), QStringLiteral("three")}));
    QVERIFY(CurrentSide.ChoiceData[3]->isEmpty());
}

void TestAutoChoice::smallPoolOffersNoTextTwice_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QStringList>("choices");
    // With answers red, blue, blue, green, asking pair 1 yields red, blue, green because the
    // repeated blue is dropped. Asking pair 2 keeps its own blue first and drops pair 3's copy.
    const QStringList colours{QStringLiteral("red"), QStringLiteral("blue"), QStringLiteral("blue"),
                              QStringLiteral("green")};
    QTest::newRow("a wrong answer twice") << colours << 1
                                          << QStringList{QStringLiteral("red"), QStringLiteral("blue"),
                                                         QStringLiteral("green")};
    QTest::newRow("own answer twice as well") << colours << 2
                                              << QStringList{QStringLiteral("blue"), QStringLiteral("red"),
                                                             QStringLiteral("green")};
    // Answers a, b, b, c, c, a, asked at pair 6 ("a"), leave three distinct texts for six slots.
    QTest::newRow("six slots, three texts")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("c"), QStringLiteral("a")}
        << 6 << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("every answer the same") << QStringList{QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")} << 1
                                           << QStringList{QStringLiteral("x")};
}

void TestAutoChoice::smallPoolOffersNoTextTwice()
{
    QFETCH(QStringList, answers);
    QFETCH(int, asked);
    QFETCH(QStringList, choices);
    QStringList pairs;
    for (int i = 0; i < answers.size(); ++i)
        pairs << QStringLiteral("Q%1?|%2").arg(i + 1).arg(answers[i]);
    QVERIFY(loadDeck(pairs));
    BuildAutoMultipleChoice();
    askPair(asked);
    QCOMPARE(AutoChoicesForQuestion(), int(choices.size()));
    QCOMPARE(choiceTexts(int(choices.size())), choices);
    // Unused slots must be both empty and free of a pool index (0).
    for (int k = int(choices.size()); k < 6; ++k) {
        QVERIFY(CurrentSide.ChoiceData[static_cast<size_t>(k)]->isEmpty());
        QCOMPARE(MCShuffleWork[static_cast<size_t>(k)], 0);
    }
}

void TestAutoChoice::reversalOffersQuestions()
{
    QStringList pairs;
    for (int i = 1; i <= 8; ++i)
        pairs << QStringLiteral("Question %1|Answer %1").arg(i);
    QVERIFY(loadDeck(pairs));
    BuildAutoMultipleChoice();
    // With AnsFirst set, the question side is treated as what is answered, so the pool offers
    // questions as choices and slot 0 must hold the asked pair's question.
    AnsFirst = 1;
    askPair(4);
    *CurrentSide.ChoiceData[0] = *AnswerWork.QuestionCopy;
    QCOMPARE(PickAutoChoices(), 6);
    for (const QString& text : choiceTexts(6)) {
        QVERIFY(text.startsWith(QStringLiteral("Question ")));
        QVERIFY(text != QStringLiteral("Question 4") || text == choiceTexts(1).first());
    }
}

// Each row maps a choice code to the expected text over six cells red to pink. "50" yields choices
// 1 and 3, each followed by a blank line, while "620" lists choices 2 to 6 and ends without the
// trailing breaks. Codes the composer does not accept yield an empty text.
void TestAutoChoice::composedText_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << "1" << false << "Number 1\n\nred";
    QTest::newRow("50") << "50" << false << "Number 1\n\nred\n\n and Number 3\n\nblue\n\n";
    QTest::newRow("620 ends without breaks") << "620" << false
                                             << "Number 2\n\ngreen\n\n and Number 3\n\nblue\n\n and Number "
                                                "4\n\nblack\n\n and Number 5\n\nwhite\n\n and Number 6\n\npink";
    QTest::newRow("A") << "A" << false << "All Of The Above";
    QTest::newRow("N") << "N" << false << "None Of The Above";
    QTest::newRow("0") << "0" << false << "";
    QTest::newRow("7") << "7" << false << "";
    QTest::newRow("abc") << "abc" << false << "";
    QTest::newRow("640") << "640" << false << "";
    QTest::newRow("15") << "15" << false << "";
    // With an empty code and automatic set, the composer names choice 1 and uses the separate own
    // text, Rome, rather than cell 1.
    QTest::newRow("automatic") << "" << true << "Number 1\n\nRome";
}

void TestAutoChoice::composedText()
{
    QFETCH(QString, code);
    QFETCH(bool, automatic);
    QFETCH(QString, text);
    const QStringList names{QStringLiteral("red"),   QStringLiteral("green"), QStringLiteral("blue"),
                            QStringLiteral("black"), QStringLiteral("white"), QStringLiteral("pink")};
    std::array<kit::RichContent, 6> cells;
    std::array<const kit::RichContent*, 6> choices{};
    for (size_t k = 0; k < 6; ++k) {
        cells[k] = kit::RichContent::fromPlainText(names[static_cast<int>(k)]);
        choices[k] = &cells[k];
    }
    const kit::RichContent own = kit::RichContent::fromPlainText(QStringLiteral("Rome"));
    // Starts non-empty so that rows expecting "" show the destination is replaced, not appended
    // to.
    kit::RichContent dest = kit::RichContent::fromPlainText(QStringLiteral("left over"));
    ComposeChoiceAnswerText(dest, code, automatic, choices, &own, std::array<int, 7>{}, 0);
    QCOMPARE(dest.plainText(), text);
}

// Pair 2 has three stored choices and answer code 50, the same code that picks choices 1 and 3 in
// composedText.
void TestAutoChoice::deckPairTextUsesShownNumbersAndKeepsTheSide()
{
    QVERIFY(loadDeck({QStringLiteral("Capital of Italy?|Rome"),
                      QStringLiteral("<MC1>red<MC2>green<MC3>blue%Which colours?|<FIB>50%Red, white and blue."),
                      QStringLiteral("Capital of Spain?|Madrid"), QStringLiteral("Capital of Peru?|Lima")}));
    QVERIFY(ParseShownSide(QStringLiteral("Q"), 2));
    QVERIFY(ParseShownSide(QStringLiteral("A"), 2));
    ChoiceCount = 3;
    // Index is the stored choice number and the value is the number shown. With code 50, stored 1
    // (red) is reported as Number 2 and stored 3 (blue) as Number 1.
    MCDisplaySlot = {0, 2, 3, 1, 0, 0, 0}; // stored 1 shown as 2, stored 3 shown as 1
    const kit::RichContent* text = BuildChoiceAnswerText(2);
    QVERIFY(text);
    QCOMPARE(text->plainText(), QStringLiteral("Number 2\n\nred\n\n and Number 1\n\nblue\n\n"));
    // The caller finds the answer side and its counts as it left them.
    QCOMPARE(CurrentSide.TextData->plainText(), QStringLiteral("Red, white and blue."));
    QCOMPARE(CurrentSide.AnswerCode, QStringLiteral("50"));
    QCOMPARE(ChoiceCount, 3);

    // "All Of The Above" for a pair other than the shown one leaves that pair's side parsed.
    DeckTable->cell(1, colAnswerCode).content = kit::RichContent::fromPlainText(QStringLiteral("A"));
    QVERIFY(ParseShownSide(QStringLiteral("Q"), 2));
    QVERIFY(ParseShownSide(QStringLiteral("A"), 2));
    CurrentPairNo = 1;
    QCOMPARE(BuildChoiceAnswerText(2)->plainText(), QStringLiteral("All Of The Above"));
    QCOMPARE(CurrentSide.TextData->plainText(), QStringLiteral("Red, white and blue."));
}

// A deck of 201 standard pairs raises the notice here. The presenter stands in for the dialog,
// recording each caption and ticking its disable box, so a second build must not show it again.
void TestAutoChoice::largeDeckNoticeIsShownOnce()
{
    QStringList pairs;
    for (int i = 1; i <= 201; ++i)
        pairs << QStringLiteral("Q%1|A%1").arg(i);
    QVERIFY(loadDeck(pairs));
    QStringList shown;
    SetWarningPresenter([&shown] {
        shown << WarningDlgCaption;
        WarningDlgDisable = true; // "Don't display this information again"
    });
    BuildAutoMultipleChoice();
    BuildAutoMultipleChoice();
    // Clears the presenter so later tests do not call into this lambda.
    SetWarningPresenter({});
    QCOMPARE(shown, QStringList{QStringLiteral("Automatic Multiple Choice From Standard Pairs")});
    QCOMPARE(WarningDlgEnable, QStringLiteral("1111101111"));
    // The notice does not stop the build; every pair still enters the pool.
    QCOMPARE(AutoMCPool.size(), 201);
}

QM_TEST_MAIN(TestAutoChoice)
#include "tst_AutoChoice.moc"
