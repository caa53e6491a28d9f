/*
 * Checks how test answers are graded and stored, using a six-pair deck that has two
 * multiple-choice pairs, a true/false pair, a yes/no pair, a fill-in with two accepted spellings
 * and a two-blank fill-in. Each test writes the deck into a fresh temporary folder and loads it as
 * a source. It then switches the deck to a test and builds the answer records, one per pair
 * number. The cases put entries into AnswerWork.GivenAnswer, set CurrentPairNo and the CheckCase
 * and CheckOrder globals, and call CheckTestAnswer or TakeTestAnswer. They then read the mark and
 * stored texts in TestAnswers[pair]. FillInAnswerRight is also checked on its own with plain
 * lists.
 */
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/TestAnswers.h"
#include "kit/base/DialogScript.h"
#include "study/TestGrading.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

using namespace qm;
using namespace Qt::StringLiterals;
using kit::RichContent;

namespace {

// One pair of each kind a test asks.
const QByteArray kTest = "[Quizmark]\r\nIntroAudio=\r\n"
                         "Q1=<MC1>one<MC2>two<MC3>three<MC4>four<MC5>five%Pick the odd ones below four\r\n"
                         "A1=<FIB>50%\r\n"
                         "Q2=<MC1>one<MC2>two<MC3>three<MC4>four<MC5>five%Pick five\r\n"
                         "A2=<FIB>5%\r\n"
                         "Q3=<MC1>TrueFalse Pair%The sun is cold.\r\n"
                         "A3=<FIB>N%False\r\n"
                         "Q4=<MC1>YesNo Pair%Is ice cold?\r\n"
                         "A4=<FIB>A%Yes\r\n"
                         "Q5=<FIB>%The capital of France is ____\r\n"
                         "A5=<MC1>Paris<MC2>paris%Paris\r\n"
                         "Q6=<FCO>%The flag has ____ and ____\r\n"
                         "A6=<MC1>red<MC2>blue%\r\n";

} // namespace

class TestTestGrading : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void grading_data();
    void grading();
    void answeringTwiceKeepsOneCorrectAnswer();
    void takenAnswerIsStoredInDisplayForm_data();
    void takenAnswerIsStoredInDisplayForm();
    void fillInRules_data();
    void fillInRules();

private:
    void give(const QStringList& entries);
    // Holds the deck, settings and stats files; resetting it in cleanup deletes the folder and
    // everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTestGrading::init()
{
    ResetProgramState();
    // A new temporary folder for every test keeps each run's deck and stats files apart.
    m_dir = std::make_unique<QTemporaryDir>();
    DeckPath = m_dir->filePath(QStringLiteral("QUIZ.QZS"));
    test::writeFile(DeckPath, kTest);
    // Loaded as a source (an archive would be unpacked first), then taken as the test it becomes.
    FileKind = fkSource;
    DeckSettingsPath = m_dir->filePath(QStringLiteral("QUIZ.QZD"));
    // Stats and deck settings share one path inside the temporary folder, so nothing is written
    // outside it.
    StatsFilePath = DeckSettingsPath;
    LoadStatus = lsOK;
    QVERIFY(LoadQZSFile());
    // kTest has six Q/A pairs. The answer table gets one row more than the pair count and 9
    // columns, and CreateTestAnswers then builds the records that the tests index by pair number 1
    // to 6.
    QCOMPARE(PairCount, 6);
    FileKind = fkTest;
    TestAnswerTable = WorkDocument.appendTable(PairCount + 1, 9);
    CreateTestAnswers();
}

void TestTestGrading::cleanup()
{
    // Pair data is freed before the temporary folder and its files are removed.
    FreePairData();
    m_dir.reset();
}

void TestTestGrading::give(const QStringList& entries)
{
    // Fills given answers 1 to 6 from the list. QStringList::value returns an empty string past
    // the end of the list, so a one-entry list leaves entries 2 to 6 empty.
    for (size_t k = 1; k <= 6; ++k)
        *AnswerWork.GivenAnswer[k] = RichContent::fromPlainText(entries.value(static_cast<qsizetype>(k) - 1));
}

void TestTestGrading::grading_data()
{
    // Columns: the pair graded, the CheckCase and CheckOrder settings, the entries typed, the
    // expected mark, and the plain text of the correct answer recorded with it.
    QTest::addColumn<int>("pair");
    QTest::addColumn<int>("checkCase");
    QTest::addColumn<int>("checkOrder");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("correct");
    // This is the correct-answer text recorded for pair 1, whose code the row names call choices 1
    // and 3. Pair 2's code is choice 5 alone, so the entry 50 is wrong there.
    const QString fifty = QStringLiteral("Number 1\n\none\n\n and Number 3\n\nthree\n\n");
    QTest::newRow("choices 1 and 3, code 50") << 1 << 0 << 0 << QStringList{u"50"_s} << int(tmRight) << fifty;
    QTest::newRow("choice 5 alone, code 50") << 1 << 0 << 0 << QStringList{u"5"_s} << int(tmWrong) << fifty;
    QTest::newRow("choices 1 and 3, code 5") << 2 << 0 << 0 << QStringList{u"50"_s} << int(tmWrong)
                                             << QStringLiteral("Number 5\n\nfive");
    QTest::newRow("true, code N") << 3 << 0 << 0 << QStringList{u"A"_s} << int(tmWrong) << QStringLiteral("False");
    QTest::newRow("false, code N") << 3 << 0 << 0 << QStringList{u"N"_s} << int(tmRight) << QStringLiteral("False");
    // Codes are matched with their case even when CheckCase is 0, so "n" does not match the code
    // N.
    QTest::newRow("lower-case code is not the code") << 3 << 0 << 0 << QStringList{u"n"_s} << int(tmWrong)
                                                     << QStringLiteral("False");
    QTest::newRow("yes, code A") << 4 << 0 << 0 << QStringList{u"A"_s} << int(tmRight) << QStringLiteral("Yes");
    // With CheckCase 1, fill-in matching keeps case, so PARIS matches neither Paris nor paris;
    // with CheckCase 0 it is right.
    QTest::newRow("PARIS, CheckCase 1") << 5 << 1 << 0 << QStringList{u"PARIS"_s} << int(tmWrong)
                                        << QStringLiteral("Paris OR paris");
    QTest::newRow("PARIS, CheckCase 0") << 5 << 0 << 0 << QStringList{u"PARIS"_s} << int(tmRight)
                                        << QStringLiteral("Paris OR paris");
    QTest::newRow("paris, CheckCase 1") << 5 << 1 << 0 << QStringList{u"paris"_s} << int(tmRight)
                                        << QStringLiteral("Paris OR paris");
    // An empty entry is wrong even with case checks off.
    QTest::newRow("empty entry") << 5 << 0 << 0 << QStringList{u""_s} << int(tmWrong) << QStringLiteral("Paris OR paris");
    const QString redBlue = QStringLiteral("1. red 2. blue");
    // Pair 6 has two blanks accepting red and blue. With CheckOrder 0 any order passes, but giving
    // the same answer twice does not.
    QTest::newRow("blue red, CheckOrder 0") << 6 << 0 << 0 << QStringList{u"blue"_s, u"red"_s} << int(tmRight) << redBlue;
    QTest::newRow("red red, CheckOrder 0") << 6 << 0 << 0 << QStringList{u"red"_s, u"red"_s} << int(tmWrong) << redBlue;
    QTest::newRow("blue red, CheckOrder 1") << 6 << 0 << 1 << QStringList{u"blue"_s, u"red"_s} << int(tmWrong) << redBlue;
    QTest::newRow("red blue, CheckOrder 1") << 6 << 0 << 1 << QStringList{u"red"_s, u"blue"_s} << int(tmRight) << redBlue;
    // With CheckOrder 1 the entries must come in the accepted order, while their case still
    // follows CheckCase 0.
    QTest::newRow("RED Blue, CheckCase 0") << 6 << 0 << 1 << QStringList{u"RED"_s, u"Blue"_s} << int(tmRight) << redBlue;
    // An entry of BlAnK counts as a blank left empty, so the second blank is unfilled and the pair
    // is wrong.
    QTest::newRow("empty second blank") << 6 << 0 << 0 << QStringList{u"red"_s, u"BlAnK"_s} << int(tmWrong) << redBlue;
}

void TestTestGrading::grading()
{
    QFETCH(int, pair);
    QFETCH(int, checkCase);
    QFETCH(int, checkOrder);
    QFETCH(QStringList, given);
    QFETCH(int, mark);
    QFETCH(QString, correct);
    CheckCase = checkCase;
    CheckOrder = checkOrder;
    CurrentPairNo = pair;
    give(given);
    // The script has nothing scripted, so done() also confirms that grading showed no dialog.
    kit::DialogScript script;
    CheckTestAnswer();
    QVERIFY2(script.done(), qPrintable(script.why()));
    const TTestAnswerRec& rec = TestAnswers[static_cast<size_t>(pair)];
    QCOMPARE(rec.Mark, mark);
    QCOMPARE(rec.CorrectAnswerData->plainText(), correct);
    // The record keeps its own copy: the next pair's parse must not change it.
    ParsePairRecord(QStringLiteral("Q"), pair == 1 ? 2 : 1);
    ParsePairRecord(QStringLiteral("A"), pair == 1 ? 2 : 1);
    QCOMPARE(rec.CorrectAnswerData->plainText(), correct);
}

void TestTestGrading::answeringTwiceKeepsOneCorrectAnswer()
{
    // Grading the same pair twice replaces the mark, from wrong to right here, but must not add a
    // second copy of the correct-answer text.
    CurrentPairNo = 1;
    give({QStringLiteral("5")});
    CheckTestAnswer();
    QCOMPARE(TestAnswers[1].Mark, int(tmWrong));
    const QString once = TestAnswers[1].CorrectAnswerData->plainText();
    give({QStringLiteral("50")});
    CheckTestAnswer();
    QCOMPARE(TestAnswers[1].Mark, int(tmRight));
    QCOMPARE(TestAnswers[1].CorrectAnswerData->plainText(), once);
}

void TestTestGrading::takenAnswerIsStoredInDisplayForm_data()
{
    // Columns: the pair, the entries, the expected text of GivenAnswerData, the expected entry of
    // each blank, and the mark.
    QTest::addColumn<int>("pair");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("blanks");
    QTest::addColumn<int>("mark");
    QTest::newRow("choices") << 1 << QStringList{u"50"_s} << "Number 1\n And Number 3" << QStringList{} << int(tmRight);
    QTest::newRow("false") << 3 << QStringList{u"N"_s} << "False" << QStringList{} << int(tmRight);
    QTest::newRow("yes") << 4 << QStringList{u"A"_s} << "Yes" << QStringList{} << int(tmRight);
    QTest::newRow("fill-in") << 5 << QStringList{u"PARIS"_s} << "PARIS" << QStringList{} << int(tmRight);
    // The entries are blue and BlAnK: the stored text comes from GivenAnswer[7], and blank 2 is
    // stored empty, replacing the earlier "red".
    QTest::newRow("blanks") << 6 << QStringList{u"blue"_s, u"BlAnK"_s} << "1. blue\n2. No Entry"
                            << QStringList{u"blue"_s, u""_s} << int(tmWrong);
}

void TestTestGrading::takenAnswerIsStoredInDisplayForm()
{
    QFETCH(int, pair);
    QFETCH(QStringList, given);
    QFETCH(QString, stored);
    QFETCH(QStringList, blanks);
    QFETCH(int, mark);
    CurrentPairNo = pair;
    // An earlier answer with both blanks filled.
    *TestAnswers[size_t(pair)].BlankData[2] = RichContent::fromPlainText(QStringLiteral("red"));
    give(given);
    *AnswerWork.ChosenNumbers = RichContent::fromPlainText(QStringLiteral("Number 1\n And Number 3"));
    *AnswerWork.GivenAnswer[7] = RichContent::fromPlainText(QStringLiteral("1. blue\n2. No Entry"));
    // The rows expect a stored form for each kind: the ChosenNumbers text for multiple choice, the
    // word for a true/false or yes/no code (N gives False, A gives Yes), the typed entry for a
    // fill-in, and GivenAnswer[7] for blanks.
    TakeTestAnswer();
    const TTestAnswerRec& rec = TestAnswers[size_t(pair)];
    QCOMPARE(rec.GivenAnswerData->plainText(), stored);
    QCOMPARE(rec.Mark, mark);
    for (int k = 0; k < blanks.size(); ++k)
        QCOMPARE(rec.BlankData[size_t(k + 1)]->plainText(), blanks[k]);
}

void TestTestGrading::fillInRules_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<int>("checkOrder");
    QTest::addColumn<bool>("right");
    const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
    // Each entry must match a different accepted answer. Reusing one or leaving a blank out fails,
    // and an empty accepted list fails any entry.
    QTest::newRow("any order") << QStringList{u"c"_s, u"a"_s, u"b"_s} << abc << 0 << true;
    QTest::newRow("an answer used twice") << QStringList{u"a"_s, u"a"_s, u"b"_s} << abc << 0 << false;
    QTest::newRow("one blank missing") << QStringList{u"a"_s, u"b"_s} << abc << 0 << false;
    QTest::newRow("in order") << QStringList{u"a"_s, u"b"_s, u"c"_s} << abc << 1 << true;
    QTest::newRow("no accepted answer") << QStringList{u"a"_s} << QStringList{} << 0 << false;
    QTest::newRow("BlAnK never matches") << QStringList{u"BlAnK"_s} << QStringList{u"x"_s} << 0 << false;
}

void TestTestGrading::fillInRules()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, accepted);
    QFETCH(int, checkOrder);
    QFETCH(bool, right);
    // The third and fourth arguments are true and 0 in every row; only the entries, the accepted
    // answers and the order flag vary.
    QCOMPARE(FillInAnswerRight(entries, accepted, true, 0, checkOrder), right);
}

QM_TEST_MAIN(TestTestGrading)
#include "tst_TestGrading.moc"
