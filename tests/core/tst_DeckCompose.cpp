/*
 * Checks the plain-source composer by building a six-row deck table that holds every kind of pair,
 * composing it, changing it in one of twelve ways and composing again. The second compose must
 * equal one made after ForgetComposedRows drops the rows kept between composes. Other tests pass
 * an intro sound name that contains line breaks to ComposePlainSource and check that it cannot add
 * pair lines. They also check that ComposeQuestionLine and ComposeAnswerLine write a side holding
 * only the editor's placeholder as empty. cleanup calls ForgetComposedRows after every test row,
 * so rows kept by one test never reach the next.
 */
#include "core/PlainSource.h"

#include "core/DeckTable.h"
#include "tests/TestMain.h"

#include <memory>

using namespace qm;

namespace {

// Replaces the whole content of one cell, so any earlier blocks, runs or nested tables in that
// cell are gone.
void setText(kit::RichTable& table, int row, int column, const QString& text)
{
    table.cell(row, column).content = kit::RichContent::fromPlainText(text, 1);
}

/// Six pairs of every shape the writer knows: categories, choices, hints, fill-ins, media, a
/// two-line question, an empty pair, and a cell holding a table.
std::unique_ptr<kit::RichTable> makeTable()
{
    // Rows 0 to 4 get question and answer texts numbered from 1, so row 1 reads "question 2"; row
    // 5 gets nothing and stays an empty pair.
    auto table = std::make_unique<kit::RichTable>(6, DeckColumnCount);
    for (int r = 0; r < 5; ++r) {
        setText(*table, r, colQuestion, QStringLiteral("question %1").arg(r + 1));
        setText(*table, r, colAnswer, QStringLiteral("answer %1").arg(r + 1));
    }
    setText(*table, 0, colQCategory, QStringLiteral("Cat"));
    setText(*table, 0, colACategory, QStringLiteral("Cat"));
    // Choice 2 stays empty, so the composed line still writes an empty MC2 tag between the two
    // filled ones, as the check after the first compose expects.
    setText(*table, 1, colChoice1, QStringLiteral("one"));
    setText(*table, 1, colChoice3, QStringLiteral("three"));
    setText(*table, 1, colAnswerCode, QStringLiteral("1"));
    // The hint holds "%" and "<", which also act as markup in a composed line ("%" ends the tags,
    // "<" opens one).
    setText(*table, 2, colHint2, QStringLiteral("a hint with % and <"));
    setText(*table, 2, colFillInKind, QStringLiteral("FIB"));
    setText(*table, 2, colFillIn1, QStringLiteral("blank"));
    // Row 3 gets a line break inside its question and a media file name, so one row covers both
    // cases.
    setText(*table, 3, colQuestion, QStringLiteral("two\nlines"));
    setText(*table, 3, colQMedia, QStringLiteral("sound.wav"));
    // Row 4 keeps a table in its comment; row 5 stays empty.
    kit::RichBlock nested;
    // The nested table is appended as an extra block to the comment cell rather than replacing its
    // content, so changing its inner cell later alters only that block.
    nested.kind = kit::RichBlock::Kind::Table;
    nested.table = std::make_shared<kit::RichTable>(1, 2);
    nested.table->cell(0, 0).content = kit::RichContent::fromPlainText(QStringLiteral("left"));
    nested.table->cell(0, 1).content = kit::RichContent::fromPlainText(QStringLiteral("right"));
    table->cell(4, colComment1).content.blocks.append(nested);
    return table;
}

// failed starts at -1, so a call that never sets it is reported as a failure too. The text is
// returned only when failed is 0; otherwise a message naming the pair comes back, and a QCOMPARE
// failure shows which pair could not be written. Every row of the table is composed, with
// "intro.wav" and a limit of 8200.
QString compose(const kit::RichTable& table)
{
    int failed = -1;
    const QString text = ComposePlainSource(table, table.rows, QStringLiteral("intro.wav"), 8200, &failed);
    return failed == 0 ? text : QStringLiteral("failed at pair %1").arg(failed);
}

// Swaps every cell of the two rows whole, content included, so both rows keep all their columns.
void swapRows(kit::RichTable& table, int a, int b)
{
    for (int c = 0; c < table.columns; ++c)
        std::swap(table.cell(a, c), table.cell(b, c));
}

} // namespace

class TestDeckCompose : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void composeAfterAChangeIsAFreshCompose_data();
    void composeAfterAChangeIsAFreshCompose();
    void introSoundNameStaysOnItsLine_data();
    void introSoundNameStaysOnItsLine();
    void onlyAPlaceholderIsNoText_data();
    void onlyAPlaceholderIsNoText();
};

// Runs after each data row, so lines kept by one row's composes never feed the next row's first
// compose.
void TestDeckCompose::cleanup()
{
    ForgetComposedRows();
}

// Each row's name is also its value, and the test matches that string to pick the change to make.
void TestDeckCompose::composeAfterAChangeIsAFreshCompose_data()
{
    QTest::addColumn<QString>("change");
    for (const char* change : {"nothing", "text replaced", "run edited in place", "cell cleared", "choice added",
                               "rows swapped", "row inserted", "first row removed", "row copied",
                               "nested table edited", "last row moved to the front", "same text, new content"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestDeckCompose::composeAfterAChangeIsAFreshCompose()
{
    // A compose keeps each row's lines for the next one; whatever happened to the table since,
    // the next compose must write what a compose without kept lines writes.
    QFETCH(QString, change);
    // Row 1 (pair 2) is the multiple-choice row: "one", an empty choice 2, "three", then "%" and
    // the question text.
    auto table = makeTable();
    const QString first = compose(*table);
    QVERIFY(first.contains(QStringLiteral("Q2=<MC1>one<MC2><MC3>three%question 2")));

    if (change == QLatin1String("text replaced")) {
        setText(*table, 2, colQuestion, QStringLiteral("replaced"));
    } else if (change == QLatin1String("run edited in place")) {
        // Changes the text of the first run in place, so the cell's content is edited rather than
        // replaced; the kept lines must still not be reused.
        table->cell(1, colAnswer).content.blocks[0].inlines[0].text = QStringLiteral("edited in place");
    } else if (change == QLatin1String("cell cleared")) {
        table->cell(0, colQCategory).content.clear();
    } else if (change == QLatin1String("choice added")) {
        setText(*table, 1, colChoice2, QStringLiteral("two"));
    } else if (change == QLatin1String("rows swapped")) {
        swapRows(*table, 1, 2);
    } else if (change == QLatin1String("row inserted")) {
        // Inserts a blank row at index 2, shifting the old rows 2 to 5 down by one, which adds a
        // pair.
        table->insertRows(2, 1);
    } else if (change == QLatin1String("first row removed")) {
        table->removeRows(0, 1);
    } else if (change == QLatin1String("row copied")) {
        // After the insertion the old row 2 sits at index 3, so its content is copied into the new
        // row 0 and the deck holds that pair twice.
        table->insertRows(0, 1);
        for (int c = 0; c < table->columns; ++c)
            table->cell(0, c).content = table->cell(3, c).content;
    } else if (change == QLatin1String("nested table edited")) {
        table->cell(4, colComment1).content.blocks[0].table->cell(0, 1).content =
            kit::RichContent::fromPlainText(QStringLiteral("changed"));
    } else if (change == QLatin1String("last row moved to the front")) {
        // Swapping from the end backwards carries the last row to index 0 and moves every other
        // row down by one.
        for (int r = table->rows - 1; r > 0; --r)
            swapRows(*table, r, r - 1);
    } else if (change == QLatin1String("same text, new content")) {
        // Sets the same text again as new content, so the composed output stays equal to the first
        // compose; this is why the final inequality check skips this case.
        setText(*table, 3, colQuestion, QStringLiteral("two\nlines"));
    }
    // kept is composed while the lines from the first compose are still held; fresh is composed
    // after they are dropped, and the two must match.
    const QString kept = compose(*table);
    ForgetComposedRows();
    const QString fresh = compose(*table);
    QCOMPARE(kept, fresh);
    // Every other change alters the written text, so a kept compose that matched fresh but still
    // equalled first would mean the change was lost.
    if (change != QLatin1String("nothing") && change != QLatin1String("same text, new content"))
        QVERIFY(kept != first);
}

QM_TEST_MAIN(TestDeckCompose)
void TestDeckCompose::introSoundNameStaysOnItsLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain name") << QStringLiteral("intro one.wav") << QStringLiteral("intro one.wav");
    // A name broken by CR LF or a lone LF is written as an empty value rather than being cut at
    // the break, so no part of what follows can appear.
    QTest::newRow("line breaks planting a pair") << QStringLiteral("a.wav\r\nQ1=planted\r\nA1=x") << QString();
    QTest::newRow("a lone LF") << QStringLiteral("a.wav\nQ9=x") << QString();
    QTest::newRow("a lone CR, read as part of the line")
        << QStringLiteral("a.wav\r1>x") << QStringLiteral("a.wav\r1>x");
}

// The intro sound's name is read from the companion file: a Save As to the plain format must not
// let it add lines of its own to the deck.
void TestDeckCompose::introSoundNameStaysOnItsLine()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    kit::RichTable table(1, DeckColumnCount);
    setText(table, 0, colQuestion, QStringLiteral("q"));
    setText(table, 0, colAnswer, QStringLiteral("a"));
    int failed = -1;
    const QString text = ComposePlainSource(table, 1, name, 8200, &failed);
    QCOMPARE(failed, 0);
    // QStringList::value returns an empty string past the end, so an output with too few lines
    // fails the comparisons instead of indexing out of range.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(1), QStringLiteral("IntroAudio=") + written);
    QCOMPARE(lines.value(3), QStringLiteral("Q1=q"));
    // filter matches "Q1=" anywhere in a line, so any second pair 1, planted or not, makes the
    // count 2.
    QCOMPARE(lines.filter(QStringLiteral("Q1=")).size(), 1);
    QVERIFY(!text.contains(QStringLiteral("planted")));
    QVERIFY(!text.contains(QStringLiteral("Q9=")));
}

void TestDeckCompose::onlyAPlaceholderIsNoText_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("questionLine");
    QTest::addColumn<QString>("answerLine");
    const QString q = NewQuestionPlaceholder;
    const QString a = NewAnswerPlaceholder;
    QTest::newRow("the placeholders alone") << q << a << "Q1=" << "A1=";
    // Blanks around the placeholders, and a trailing line break after the answer placeholder,
    // still leave a side that counts as empty.
    QTest::newRow("the placeholders between blanks") << QStringLiteral("  ") + q + QStringLiteral(" ")
                                                     << a + QStringLiteral("\n") << "Q1=" << "A1=";
    // The automatic-answer header alone counts as an empty answer, while the question "q" is
    // written as typed.
    QTest::newRow("the automatic-answer header alone") << QStringLiteral("q") << AutomaticAnswerHeader() << "Q1=q"
                                                       << "A1=";
    // A click into the box ends the placeholder's selection, and the typing goes after it.
    QTest::newRow("typed after the placeholders")
        << q + QStringLiteral("What is the largest moon of Saturn?") << a + QStringLiteral("Titan")
        << QStringLiteral("Q1=") + q + QStringLiteral("What is the largest moon of Saturn?")
        << QStringLiteral("A1=") + a + QStringLiteral("Titan");
    // A placeholder quoted inside other text, or an answer that mentions the kinds of pairs, is
    // user text and is written unchanged.
    QTest::newRow("a text quoting the placeholder")
        << QStringLiteral("Which box says \"") + q + QStringLiteral("\"?")
        << QStringLiteral("For fill-in-the-blank, multiple choice pairs, see page 2")
        << QStringLiteral("Q1=Which box says \"") + q + QStringLiteral("\"?")
        << QStringLiteral("A1=For fill-in-the-blank, multiple choice pairs, see page 2");
}

// Only a side that is nothing but the editor's placeholder is empty: whatever the user typed with it
// is the user's text and is written.
void TestDeckCompose::onlyAPlaceholderIsNoText()
{
    QFETCH(QString, question);
    QFETCH(QString, answer);
    kit::RichTable table(1, DeckColumnCount);
    setText(table, 0, colQuestion, question);
    setText(table, 0, colAnswer, answer);
    // Pair number 1 is composed from row 0; QTEST compares each result with the named column of
    // the current data row.
    QTEST(ComposeQuestionLine(1, table, 0), "questionLine");
    QTEST(ComposeAnswerLine(1, table, 0), "answerLine");
}

#include "tst_DeckCompose.moc"
