/*
 * Runs the study grading helpers against data tables through Qt Test. Each *_data slot adds named
 * rows. Its partner fetches them, turns compact text such as "1,3" or "231" into the arrays a
 * helper takes, and compares the helper's result with the expected column. The shuffle tests
 * install their own StudyDraws.Below generator and read the global MCChoiceOrder and MCDisplaySlot
 * arrays straight after each ShuffleChoiceOrder call, so init and cleanup empty StudyDraws around
 * every test.
 */
#include "core/Globals.h"
#include "study/AnswerPanels.h"
#include "study/Grading.h"
#include "tests/TestMain.h"

#include <QSet>
#include <random>

using namespace qm;

// Registers TAnswerPanel with the meta-type system so panels_data can use it as a column type for
// addColumn and QFETCH.
Q_DECLARE_METATYPE(TAnswerPanel)

class TestGrading : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choiceCodes_data();
    void choiceCodes();
    void choiceGrading_data();
    void choiceGrading();
    void fillIn_data();
    void fillIn();
    void shuffleIsAPermutation();
    void shuffleRedrawsTakenChoices();
    void everyOrderCanAppear();
    void panels_data();
    void panels();
    void reversal_data();
    void reversal();
    void percent_data();
    void percent();
    void blankLines();
};

void TestGrading::init()
{
    // ResetProgramState runs first and StudyDraws is emptied after it, so a draw hook left by an
    // earlier test cannot reach the next one.
    ResetProgramState();
    StudyDraws = {};
}

// Empties StudyDraws after each test as well, because the hooks in shuffleIsAPermutation and
// everyOrderCanAppear capture local variables by reference and would point at dead objects once
// the test returns.
void TestGrading::cleanup()
{
    StudyDraws = {};
}

namespace {
// The two qs overloads let sl take string literals and QString values in one call, as fillIn_data
// does with EmptyBlankMark; a literal is read as UTF-8.
QString qs(const char* s)
{
    return QString::fromUtf8(s);
}
QString qs(const QString& s)
{
    return s;
}
// Expands the argument pack through qs into one list, so sl("A", "B") gives a two-item
// QStringList.
template <typename... T> QStringList sl(const T&... s)
{
    return QStringList{qs(s)...};
}
// "1-3" style text: the listed display slots (1..6).
std::array<bool, 7> slotsOf(const QString& list)
{
    // Each listed number indexes the array directly, so "1,3" sets out[1] and out[3] and leaves
    // the rest false. An empty string sets nothing because SkipEmptyParts yields no parts.
    std::array<bool, 7> out{};
    for (const QString& s : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out[s.toInt()] = true;
    return out;
}
ChoiceSlotArray orderOf(const QString& digits)
{
    ChoiceSlotArray order{0, 1, 2, 3, 4, 5, 6};
    // Digit d goes to display slot d + 1 over the identity start. So "231" puts stored choice 2 in
    // slot 1, choice 3 in slot 2 and choice 1 in slot 3, while slots 4 to 6 and index 0 keep their
    // own number.
    for (int d = 0; d < digits.size(); ++d)
        order[d + 1] = digits[d].digitValue();
    return order;
}
} // namespace

// Each row lists the shown display slots, the chosen ones, the stored choice behind each display
// slot as digit text, and the code ChoiceAnswerCode must return. Choosing none gives N, and
// choosing every shown slot gives A, whether one or six slots are shown.
void TestGrading::choiceCodes_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("order"); // stored choice of display slots 1..
    QTest::addColumn<QString>("code");
    QTest::newRow("four shown, none chosen") << "1,2,3,4"
                                             << ""
                                             << "1234"
                                             << "N";
    QTest::newRow("four shown, all chosen") << "1,2,3,4"
                                            << "1,2,3,4"
                                            << "1234"
                                            << "A";
    QTest::newRow("stored 1 and 3") << "1,2,3,4"
                                    << "1,3"
                                    << "1234"
                                    << "50";
    QTest::newRow("stored 2, 3 and 5") << "1,2,3,4,5"
                                       << "2,3,5"
                                       << "12345"
                                       << "220";
    QTest::newRow("slot 6 alone") << "1,2,3,4,5,6"
                                  << "6"
                                  << "123456"
                                  << "6";
    QTest::newRow("six of six is A, not 630") << "1,2,3,4,5,6"
                                              << "1,2,3,4,5,6"
                                              << "123456"
                                              << "A";
    // Order 231 puts stored choices 3 and 1 behind display slots 2 and 3, so choosing those slots
    // must give the same code as choosing stored 1 and 3 unshuffled.
    QTest::newRow("shuffled: slots of stored 3 and 1") << "1,2,3"
                                                       << "2,3"
                                                       << "231"
                                                       << "50";
    // Order 312 puts stored choice 3 behind display slot 1; a lone choice gives its stored number,
    // as slot 6 alone gives 6.
    QTest::newRow("shuffled single slot gives stored number") << "1,2,3"
                                                              << "1"
                                                              << "312"
                                                              << "3";
    QTest::newRow("the only shown choice chosen is all of them") << "1"
                                                                 << "1"
                                                                 << "1"
                                                                 << "A";
}

void TestGrading::choiceCodes()
{
    QFETCH(QString, shown);
    QFETCH(QString, chosen);
    QFETCH(QString, order);
    QFETCH(QString, code);
    const ChoiceAnswer answer = ChoiceAnswerCode(slotsOf(shown), slotsOf(chosen), orderOf(order));
    QCOMPARE(answer.code, code);
    // The answer must also list exactly one slot per chosen entry, so an empty choice gives an
    // empty chosenSlots.
    QCOMPARE(answer.chosenSlots.size(), chosen.split(QLatin1Char(','), Qt::SkipEmptyParts).size());
}

// Rows give the stored code, the given code, the number of choices shown, and whether time ran out
// or the choice was automatic. They expect a match only for equal codes without a timeout. A also
// matches stored 1 when one choice is shown, and stored 30 when two are shown.
void TestGrading::choiceGrading_data()
{
    QTest::addColumn<QString>("deckCode");
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("choiceCount");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<bool>("autoChoice");
    QTest::addColumn<bool>("right");
    QTest::newRow("50 given 50") << "50"
                                 << "50" << 4 << false << false << true;
    QTest::newRow("50 given 70") << "50"
                                 << "70" << 4 << false << false << false;
    QTest::newRow("50 given 1") << "50"
                                << "1" << 4 << false << false << false;
    QTest::newRow("220 given 220") << "220"
                                   << "220" << 5 << false << false << true;
    QTest::newRow("A given A") << "A"
                               << "A" << 3 << false << false << true;
    QTest::newRow("A given N") << "A"
                               << "N" << 1 << false << false << false;
    QTest::newRow("N given N") << "N"
                               << "N" << 4 << false << false << true;
    QTest::newRow("N given 2") << "N"
                               << "2" << 4 << false << false << false;
    // A timeout makes the answer wrong even when the codes agree, and also when nothing was given.
    QTest::newRow("timed out, even when equal") << "50"
                                                << "50" << 4 << true << false << false;
    QTest::newRow("timed out, nothing given") << "A"
                                              << "" << 1 << true << false << false;
    QTest::newRow("single right choice of one") << "1"
                                                << "1" << 1 << false << false << true;
    QTest::newRow("one-choice question, all of it") << "1"
                                                    << "A" << 1 << false << false << true;
    QTest::newRow("every choice right, all chosen") << "30"
                                                    << "A" << 2 << false << false << true;
    // With autoChoice and no stored code, only 1 counts as right, and A only when a single choice
    // is shown. Without autoChoice, an empty stored code matches nothing.
    QTest::newRow("automatic choice 1") << ""
                                        << "1" << 4 << false << true << true;
    QTest::newRow("automatic choice 2") << ""
                                        << "2" << 4 << false << true << false;
    QTest::newRow("automatic, the only choice shown, all of it") << ""
                                                                 << "A" << 1 << false << true << true;
    QTest::newRow("automatic, all of several") << ""
                                               << "A" << 3 << false << true << false;
    QTest::newRow("standard pair, no code") << ""
                                            << "1" << 4 << false << false << false;
}

void TestGrading::choiceGrading()
{
    QFETCH(QString, deckCode);
    QFETCH(QString, given);
    QFETCH(int, choiceCount);
    QFETCH(bool, timedOut);
    QFETCH(bool, autoChoice);
    QFETCH(bool, right);
    QCOMPARE(GradeChoice(deckCode, given, choiceCount, timedOut, autoChoice), right);
}

// Text is compared as it stands: case counts only with checkCase, a trailing space is not trimmed,
// and an empty entry never matches. A single entry may match any accepted answer, so paris matches
// the second answer even with case checked.
void TestGrading::fillIn_data()
{
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<bool>("checkCase");
    QTest::addColumn<bool>("checkOrder");
    QTest::addColumn<bool>("right");
    const QStringList parisBoth = sl("Paris", "paris");
    QTest::newRow("Paris, case") << parisBoth << sl("Paris") << false << true << false << true;
    QTest::newRow("paris matches answer 2, case") << parisBoth << sl("paris") << false << true << false << true;
    QTest::newRow("PARIS, case") << parisBoth << sl("PARIS") << false << true << false << false;
    QTest::newRow("PARIS, no case") << parisBoth << sl("PARIS") << false << false << false << true;
    QTest::newRow("paris, only Paris, case") << sl("Paris") << sl("paris") << false << true << false << false;
    QTest::newRow("paris, only Paris, no case") << sl("Paris") << sl("paris") << false << false << false << true;
    QTest::newRow("no trimming") << sl("Paris") << sl("Paris ") << false << false << false << false;
    QTest::newRow("empty entry") << sl("Paris") << sl("") << false << false << false << false;
    // With multi set, each entry must match a different accepted answer, in the same position only
    // when checkOrder is set. EmptyBlankMark never matches, not even an accepted answer reading
    // blank with case ignored.
    const QStringList ab = sl("A", "B");
    QTest::newRow("A B in order, order checked") << ab << sl("A", "B") << true << true << true << true;
    QTest::newRow("B A, any order") << ab << sl("B", "A") << true << true << false << true;
    QTest::newRow("B A, order checked") << ab << sl("B", "A") << true << true << true << false;
    QTest::newRow("B B, each answer once") << ab << sl("B", "B") << true << true << false << false;
    QTest::newRow("empty blank") << ab << sl("A", EmptyBlankMark) << true << true << false << false;
    QTest::newRow("empty blank never equals")
        << sl("A", "blank") << sl("A", EmptyBlankMark) << true << false << false << false;
}

void TestGrading::fillIn()
{
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, given);
    QFETCH(bool, multi);
    QFETCH(bool, checkCase);
    QFETCH(bool, checkOrder);
    QFETCH(bool, right);
    // GradeFillIn takes fixed six-entry arrays, so a row may hold at most six entries. They fill
    // the front, the rest stay empty, and the accepted count passed alongside says how many
    // entries are real.
    std::array<QString, 6> a;
    std::array<QString, 6> g;
    for (int k = 0; k < accepted.size(); ++k)
        a[k] = accepted[k];
    for (int k = 0; k < given.size(); ++k)
        g[k] = given[k];
    QCOMPARE(GradeFillIn(a, g, multi, int(accepted.size()), checkCase, checkOrder), right);
}

void TestGrading::shuffleIsAPermutation()
{
    // The scripted draws come out as stored choices 3, 1, 2 and 4 in display slots 1 to 4, so here
    // each draw lands on the free choice one above it.
    QList<int> draws{2, 0, 1, 3};
    // The argument is ignored, and once the four draws are used up the hook returns 0, so any
    // further draw still gets a value.
    StudyDraws.Below = [&draws](int) { return draws.isEmpty() ? 0 : draws.takeFirst(); };
    ShuffleChoiceOrder(4);
    QCOMPARE(MCChoiceOrder[1], 3);
    QCOMPARE(MCChoiceOrder[2], 1);
    QCOMPARE(MCChoiceOrder[3], 2);
    QCOMPARE(MCChoiceOrder[4], 4);
    // MCDisplaySlot must invert MCChoiceOrder over all six slots, including slots 5 and 6 beyond
    // the shuffled count, which keep their own choice.
    for (int d = 1; d <= 6; ++d)
        QCOMPARE(MCDisplaySlot[MCChoiceOrder[d]], d);
    QCOMPARE(MCChoiceOrder[5], 5);
}

void TestGrading::shuffleRedrawsTakenChoices()
{
    // Draws that hit taken choices are drawn again; a generator stuck on one value still ends.
    StudyDraws.Below = [](int) { return 0; };
    ShuffleChoiceOrder(3);
    QSet<int> seen;
    for (int d = 1; d <= 3; ++d)
        seen.insert(MCChoiceOrder[d]);
    QCOMPARE(seen, (QSet<int>{1, 2, 3}));
    // The first draw of 0 takes the free choice 1, so only the later slots need redraws.
    QCOMPARE(MCChoiceOrder[1], 1);
}

void TestGrading::everyOrderCanAppear()
{
    // A fixed seed makes the 300 shuffles come out the same on every run.
    std::mt19937 generator(7);
    // generator() % n maps each raw value into 0..n-1, the range Below is asked for.
    StudyDraws.Below = [&generator](int n) { return int(generator() % unsigned(n)); };
    QSet<QString> orders;
    for (int i = 0; i < 300; ++i) {
        ShuffleChoiceOrder(3);
        orders.insert(QString::number(MCChoiceOrder[1]) + QString::number(MCChoiceOrder[2]) +
                      QString::number(MCChoiceOrder[3]));
        for (int d = 1; d <= 3; ++d)
            QCOMPARE(MCDisplaySlot[MCChoiceOrder[d]], d);
    }
    // All 3! = 6 orders of three choices must appear at least once among the 300 shuffles.
    QCOMPARE(orders.size(), 6);
}

void TestGrading::panels_data()
{
    // kind: S standard, M choices, F fill-in, C several blanks, F2 fill-in with two answers
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("options"); // m PseudoMC, f PseudoFIB, s FIBAsStandard, p preview
    QTest::addColumn<TAnswerPanel>("panel");
    // Mode numbers go straight into PanelInput.mode. The rows expect m and f to change the panel
    // only for a standard pair, and s to turn a fill-in into the panel of a plain standard row.
    // Modes 6 and 7 override the kind, and p gives the mode 6 choice row the panel of a plain
    // choice row.
    QTest::newRow("standard") << "S" << 1 << false << "" << TAnswerPanel::DE;
    QTest::newRow("choices") << "M" << 1 << false << "" << TAnswerPanel::MC;
    QTest::newRow("fill-in") << "F" << 1 << false << "" << TAnswerPanel::FI;
    QTest::newRow("several blanks") << "C" << 5 << false << "" << TAnswerPanel::CO;
    QTest::newRow("fill-in as standard") << "F" << 1 << false << "s" << TAnswerPanel::DE;
    QTest::newRow("standard, automatic choice") << "S" << 1 << false << "m" << TAnswerPanel::MC;
    QTest::newRow("standard reversed, automatic fill-in") << "S" << 1 << true << "f" << TAnswerPanel::FI;
    QTest::newRow("standard reversed") << "S" << 2 << true << "" << TAnswerPanel::DE;
    QTest::newRow("fill-in reversed, one answer") << "F" << 1 << true << "" << TAnswerPanel::FI;
    QTest::newRow("fill-in, automatic choice") << "F" << 1 << false << "m" << TAnswerPanel::FI;
    QTest::newRow("browse") << "M" << 6 << false << "" << TAnswerPanel::BR;
    QTest::newRow("fast timed") << "F" << 7 << false << "" << TAnswerPanel::TM;
    QTest::newRow("browse preview") << "M" << 6 << false << "p" << TAnswerPanel::MC;
}

void TestGrading::panels()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(bool, reversed);
    QFETCH(QString, options);
    QFETCH(TAnswerPanel, panel);
    PanelInput in;
    in.mode = mode;
    in.preview = options.contains(QLatin1Char('p'));
    // Every kind but M has an empty first choice. F, F2 and C count as fill-in, only C as several
    // blanks, and every kind but F2 has an empty second accepted answer.
    in.firstChoiceEmpty = kind != QLatin1String("M");
    in.reversed = reversed;
    in.pseudoMC = options.contains(QLatin1Char('m'));
    in.pseudoFIB = options.contains(QLatin1Char('f'));
    in.fibAsStandard = options.contains(QLatin1Char('s'));
    in.fillIn = kind.startsWith(QLatin1Char('F')) || kind == QLatin1String("C");
    in.multiFillIn = kind == QLatin1String("C");
    in.secondAcceptedEmpty = kind != QLatin1String("F2");
    QCOMPARE(ChooseAnswerPanel(in), panel);
}

void TestGrading::reversal_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("options"); // a AnsFirst, r RandAnsFirst, m PseudoMC, f PseudoFIB
    QTest::addColumn<double>("draw");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<bool>("pseudoFIB");
    // draw is the random number checked under RandAnsFirst: 0.49 must reverse and 0.5 must not,
    // while PseudoMC reverses even at 0.99. Choice pairs and two-answer fill-ins never reverse. A
    // reversed one-answer fill-in, or a reversed standard pair with PseudoFIB, is flagged
    // reversedPseudoFIB.
    QTest::newRow("standard, nothing asked reversed") << "S"
                                                      << "" << 0.1 << false << false;
    QTest::newRow("standard, AnsFirst") << "S"
                                        << "a" << 0.9 << true << false;
    QTest::newRow("standard, AnsFirst, PseudoFIB") << "S"
                                                   << "af" << 0.9 << true << true;
    QTest::newRow("standard, random low draw") << "S"
                                               << "r" << 0.49 << true << false;
    QTest::newRow("standard, random high draw") << "S"
                                                << "r" << 0.5 << false << false;
    QTest::newRow("standard, random with PseudoMC") << "S"
                                                    << "rm" << 0.99 << true << false;
    QTest::newRow("choices never reversed") << "M"
                                            << "a" << 0.1 << false << false;
    QTest::newRow("fill-in, one answer") << "F"
                                         << "a" << 0.1 << true << true;
    QTest::newRow("fill-in, two answers never") << "F2"
                                                << "a" << 0.1 << false << false;
}

void TestGrading::reversal()
{
    QFETCH(QString, kind);
    QFETCH(QString, options);
    QFETCH(double, draw);
    QFETCH(bool, reversed);
    QFETCH(bool, pseudoFIB);
    ReversalInput in;
    // The kind letters map as in panels, except that fillIn is true for F and F2 only.
    in.ansFirst = options.contains(QLatin1Char('a')) ? 1 : 0;
    in.randAnsFirst = options.contains(QLatin1Char('r')) ? 1 : 0;
    in.pseudoMC = options.contains(QLatin1Char('m'));
    in.pseudoFIB = options.contains(QLatin1Char('f'));
    in.draw = draw;
    in.firstChoiceEmpty = kind != QLatin1String("M");
    in.fillIn = kind.startsWith(QLatin1Char('F'));
    in.secondAcceptedEmpty = kind != QLatin1String("F2");
    const ReversalResult r = DecideReversal(in);
    QCOMPARE(r.reversed, reversed);
    QCOMPARE(r.reversedPseudoFIB, pseudoFIB);
}

void TestGrading::percent_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("incorrect");
    QTest::addColumn<QString>("text");
    // The rows expect correct / (correct + incorrect) as a whole percent followed by a space and
    // %, and empty text when nothing was counted. 7 of 8 is 87.5 and reads 88, and 1 of 8 is 12.5
    // and reads 12, so halves round to the even neighbour; 5 of 6 is 83.3 and reads 83.
    QTest::newRow("nothing counted") << 0 << 0 << "";
    QTest::newRow("7 of 8") << 7 << 1 << "88 %";
    QTest::newRow("1 of 8 rounds half to even") << 1 << 7 << "12 %";
    QTest::newRow("5 of 6") << 5 << 1 << "83 %";
    QTest::newRow("all wrong") << 0 << 3 << "0 %";
}

void TestGrading::percent()
{
    QFETCH(int, correct);
    QFETCH(int, incorrect);
    QFETCH(QString, text);
    QCOMPARE(PercentText(correct, incorrect), text);
}

void TestGrading::blankLines()
{
    // Lines are numbered from 1 and an empty entry is written as No Entry, so the numbering stays
    // aligned with the input.
    QCOMPARE(CollectFillInLines(sl("white", "", "red")), sl("1. white", "2. No Entry", "3. red"));
}

QM_TEST_MAIN(TestGrading)
#include "tst_Grading.moc"
