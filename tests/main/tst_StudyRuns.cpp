#include "main/TFMain.h"

#include "core/DeckStore.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/PairStats.h"
#include "core/Settings.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/main/StudyWindows.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

using namespace qm;
using kit::DialogScript;
using kit::MsgResult;

namespace {

/// A deck of standard pairs "What is n?" / "n"; the pairs listed in choicePairs are multiple-choice
/// pairs whose right answer is choice 2 of three.
QByteArray deckBytes(int pairs, const QList<int>& choicePairs = {})
{
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= pairs; ++n) {
        const QByteArray number = QByteArray::number(n);
        if (choicePairs.contains(n))
            source += "Q" + number + "=<MC1>one<MC2>two<MC3>three%Which is " + number + "?\r\nA" + number +
                      "=<FIB>2%two\r\n";
        else
            source += "Q" + number + "=What is " + number + "?\r\nA" + number + "=" + number + "\r\n";
    }
    return source;
}

/// A progress line as the program writes it: last asked at date 10:00:00, in box, no answers.
QByteArray statsLine(int pair, int date, int box)
{
    const QString line = QStringLiteral("Q&A%1=%2 0%3   0 0 0000100000%4100000%5       0")
                             .arg(pair)
                             .arg(date, 8)
                             .arg(box)
                             .arg(date, 8)
                             .arg(10000000 + pair, 8);
    return line.toLatin1();
}

/// The saved progress record of a pair, from the companion file.
PairStatsFields savedRecord(const QString& companion, int pair)
{
    QFile file(companion);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = "Q&A" + QByteArray::number(pair) + "=";
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return ParsePairStatsLine(QString::fromLatin1(line.trimmed()));
    return {};
}

QStringList steps(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* s : list)
        out << QString::fromLatin1(s);
    return out;
}

QString summaryOf(const QString& text)
{
    const qsizetype end = text.indexOf(QLatin1String("That completes"));
    return end < 0 ? text : text.left(end);
}

} // namespace

/// Study runs through the real main, question and answer windows: the pairs asked in answer to
/// sequences of answers, the pass summary, what a close saves and what a reopened deck asks.
class TestStudyRuns : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void answerSequences_data();
    void answerSequences();
    void resumedPassAsksTheUnansweredPair_data();
    void resumedPassAsksTheUnansweredPair();
    void shownGradeIsRecordedAtClose_data();
    void shownGradeIsRecordedAtClose();
    void shownGradeCountsOnceWhenTheCloseFails();

private:
    QString makeDeck(const QString& name, const QByteArray& bytes);
    void open(const QString& path);
    /// One step as a student takes it; a step ending the pass answers its "Continuation".
    void step(const QString& what);
    void closeDeck();

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<test::StudyWindows> m_windows;
    QString m_oldCurrent;
    QString m_summary; // the last pass summary shown
    quint32 m_steps = 0;
};

void TestStudyRuns::initTestCase()
{
    QCoreApplication::setApplicationName(ProductTitle);
    m_oldCurrent = QDir::currentPath();
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    test::usePrivateHome(m_home->path());
    test::switchOffStartupTips();
}

void TestStudyRuns::cleanupTestCase()
{
    QDir::setCurrent(m_oldCurrent);
    m_home.reset();
}

void TestStudyRuns::init()
{
    QDir home(m_home->path());
    for (const QString& name : home.entryList({QStringLiteral("deck.*"), QStringLiteral("DECK.*")}, QDir::Files))
        QVERIFY(home.remove(name));
    QDir::setCurrent(m_home->path());
    ResetProgramState();
    ResetSettingsCache();
    kit::Clock::setForTests(QDateTime(QDate(2024, 1, 7), QTime(12, 0)));
    Today = 20240107;
    SetFixedRandomSeedForTests(20240107u);
    m_windows = std::make_unique<test::StudyWindows>();
    m_summary.clear();
    m_steps = 0;
}

void TestStudyRuns::cleanup()
{
    m_windows.reset();
    ResetSettingsCache();
    SetFixedRandomSeedForTests(std::nullopt);
    kit::Clock::setForTests(QDateTime());
}

QString TestStudyRuns::makeDeck(const QString& name, const QByteArray& bytes)
{
    const QString path = m_home->path() + QLatin1Char('/') + name;
    test::writeFile(path, bytes);
    return path;
}

void TestStudyRuns::open(const QString& path)
{
    DeckPath = path;
    StartFromBeginning = 1;
    m_windows->main->InitQZSFile();
    QVERIFY(DeckOpen);
    QVERIFY(m_windows->question->isVisible());
}

// "R" / "W": show the answer and grade it right or wrong; "L": the priority-list button at the
// answer, then right; "G<n>": at the answer, go to pair n without grading; "C<k>": choose choice k
// of a multiple-choice pair.
void TestStudyRuns::step(const QString& what)
{
    TFQuestion* question = m_windows->question.get();
    TFAnswer* answer = m_windows->answer.get();
    // Every selection seeds its generator from the clock: each step its own fixed seed, so that the
    // rolls differ from step to step and a run is still repeatable.
    SetFixedRandomSeedForTests(++m_steps * 2654435761u);
    DialogScript script;
    if (OnePass == 1)
        script.answer(QStringLiteral("Continuation"), MsgResult::Yes)
            .answer(QStringLiteral("Only Include Missed Pairs?"), MsgResult::No);
    if (what.startsWith(QLatin1Char('C'))) {
        question->BBMC[what.mid(1).toInt()]->click();
        question->BBMCAll->click();
        QVERIFY(answer->isVisible());
        answer->BBNextQ->click();
    } else {
        QTest::mouseClick(question->BBDispAns, Qt::LeftButton);
        QVERIFY2(answer->isVisible(), "the answer window shows the answer to grade");
        if (what.startsWith(QLatin1Char('G'))) {
            DialogScript jump;
            jump.text(QStringLiteral("Pair Number"), what.mid(1));
            answer->GoToPair1Click();
            QVERIFY2(jump.done(), qPrintable(jump.why()));
        } else {
            if (what == QLatin1String("L"))
                answer->BBAddToList1->click();
            (what == QLatin1String("W") ? answer->BBIncorrect : answer->BBCorrect)->click();
        }
    }
    QVERIFY(!answer->isVisible());
    // The Continuation is there for a one-pass run that ends here only.
    const QList<kit::DialogRequest> seen = script.seen();
    for (const kit::DialogRequest& request : seen)
        if (request.caption == QLatin1String("Continuation"))
            m_summary = summaryOf(request.text);
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.why()));
}

void TestStudyRuns::closeDeck()
{
    m_windows->main->FileExitQAClick();
    QVERIFY(!DeckOpen);
}

void TestStudyRuns::answerSequences_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("onePass");
    QTest::addColumn<int>("highRange"); // 0: the entire file
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("expectedPairs"); // the pair shown before each step, then the next
    QTest::addColumn<QString>("expectedSummary");  // empty: no pass ended

    QTest::newRow("equal, continuous: priority button at pair 3, then right")
        << int(qaEqual) << 0 << 0 << steps({"R", "R", "L", "R", "R"}) << QList<int>{1, 2, 3, 4, 3, 5}
        << QString();
    QTest::newRow("equal, one pass: priority button at the last pair, then right")
        << int(qaEqual) << 1 << 3 << steps({"R", "W", "L", "R"}) << QList<int>{1, 2, 3, 1, 2}
        << QStringLiteral("You Got 1 Question correct and 1 incorrect on that pass. ");
    QTest::newRow("equal, one pass, range 1-3: go to pair 3 without grading pair 1")
        << int(qaEqual) << 1 << 3 << steps({"G3", "R", "W"}) << QList<int>{1, 3, 2, 1}
        << QStringLiteral("You Got 1 Question correct and 1 incorrect on that pass. ");
    QTest::newRow("equal, one pass, range 1-3: all right")
        << int(qaEqual) << 1 << 3 << steps({"R", "R", "R"}) << QList<int>{1, 2, 3, 1}
        << QStringLiteral("You Got 3 Questions correct and none incorrect on that pass. ");
    // History, range 1-5 at 80/10/10, thresholds 2/2/2: the promotions put pairs back into the
    // pass and reopen groups of one; no pair comes twice in a row.
    QTest::newRow("history, numerical, range 1-5, right answers")
        << int(qaHistory) << 0 << 5 << QStringList(16, QStringLiteral("R")) << QList<int>{} << QString();
    QTest::newRow("history, numerical, range 1-5, a miss among right answers")
        << int(qaHistory) << 0 << 5
        << steps({"R", "R", "R", "W", "R", "R", "R", "W", "R", "R", "R", "R", "W", "R", "R", "R", "R", "R"})
        << QList<int>{} << QString();
}

void TestStudyRuns::answerSequences()
{
    QFETCH(int, mode);
    QFETCH(int, onePass);
    QFETCH(int, highRange);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, expectedPairs);
    QFETCH(QString, expectedSummary);
    const QString path = makeDeck(QStringLiteral("deck.qzs"), deckBytes(10));
    QByteArray options = "[QUIZMARK]\r\nNoPriority=" + QByteArray::number(mode) +
                         "\r\nOnePass=" + QByteArray::number(onePass) +
                         "\r\nNumerical=1\r\nPromoMessage=2\r\nUnFrequency=80\r\nShortFrequency=10\r\n"
                         "LongFrequency=10\r\nShortThreshold=2\r\nLongAnsThreshold=2\r\nLongDayThreshold=2\r\n";
    if (highRange > 0)
        options += "UseNamedRange=2\r\nLowRange=1\r\nHighRange=" + QByteArray::number(highRange) + "\r\n";
    else
        options += "UseNamedRange=3\r\n";
    test::writeFile(m_home->path() + QStringLiteral("/deck.qzd"), options);
    open(path);
    QCOMPARE(QAMode, mode);
    QList<int> shown{CurrentPairNo};
    for (const QString& s : steps) {
        step(s);
        if (QTest::currentTestFailed())
            return;
        shown << CurrentPairNo;
    }
    if (!expectedPairs.isEmpty())
        QCOMPARE(shown, expectedPairs);
    for (int i = 1; i < shown.size(); ++i)
        QVERIFY2(shown[i] != shown[i - 1], qPrintable(QStringLiteral("pair %1 twice in a row at step %2 of %3")
                                                          .arg(shown[i])
                                                          .arg(i)
                                                          .arg(QString::number(shown.size()))));
    for (int p : shown)
        QVERIFY(highRange == 0 || p <= highRange);
    QCOMPARE(m_summary, expectedSummary);
    closeDeck();
}

void TestStudyRuns::resumedPassAsksTheUnansweredPair_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("before");     // answered before the close
    QTest::addColumn<QStringList>("after");      // answered after the reopen
    QTest::addColumn<QList<int>>("afterPairs");  // the pairs asked after the reopen
    QTest::addColumn<QString>("expectedSummary");

    QTest::newRow("equal, one pass") << int(qaEqual) << steps({"R", "W", "R", "W"})
                                     << steps({"W", "R", "R", "W", "R", "R"})
                                     << QList<int>{5, 6, 7, 8, 9, 10}
                                     << QStringLiteral("You Got 6 Questions correct and 4 incorrect on that pass. ");
    QTest::newRow("equal, one pass, all right after the reopen")
        << int(qaEqual) << steps({"R", "W", "R", "W"}) << QStringList(6, QStringLiteral("R"))
        << QList<int>{5, 6, 7, 8, 9, 10} << QStringLiteral("You Got 8 Questions correct and 2 incorrect on that pass. ");
    QTest::newRow("Leitner") << int(qaLeitner) << steps({"R", "W", "R", "W"}) << steps({"R", "R"})
                             << QList<int>{5, 6} << QString();
}

// Closed while pair 5 is shown unanswered, reopened with Resume: pair 5 comes first, and the
// summary counts the answers given.
void TestStudyRuns::resumedPassAsksTheUnansweredPair()
{
    QFETCH(int, mode);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QList<int>, afterPairs);
    QFETCH(QString, expectedSummary);
    const QString path = makeDeck(QStringLiteral("deck.qzs"), deckBytes(10));
    const QString companion = m_home->path() + QStringLiteral("/deck.qzd");
    test::writeFile(companion, "[QUIZMARK]\r\nNoPriority=" + QByteArray::number(mode) +
                                   "\r\nOnePass=1\r\nNumerical=1\r\nResume=1\r\nPromoMessage=2\r\nUseNamedRange=3\r\n");
    open(path);
    QCOMPARE(CurrentPairNo, 1);
    for (const QString& s : before) {
        step(s);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(CurrentPairNo, 5);
    closeDeck();
    QCOMPARE(savedRecord(companion, 5).flags, 0); // not answered: not asked in the pass
    QCOMPARE(savedRecord(companion, 4).flags, 4);

    // A new program start would clear the day; the clock moves on a minute.
    kit::Clock::setForTests(QDateTime(QDate(2024, 1, 7), QTime(12, 1)));
    open(path);
    QList<int> asked{CurrentPairNo};
    for (const QString& s : after) {
        step(s);
        if (QTest::currentTestFailed())
            return;
        asked << CurrentPairNo;
    }
    asked.removeLast(); // the pair after the last answer
    QCOMPARE(asked, afterPairs);
    QCOMPARE(m_summary, expectedSummary);
    closeDeck();
    const PairStatsFields p5 = savedRecord(companion, 5);
    QCOMPARE(p5.correctTotal + p5.incorrectTotal, 1);
}

void TestStudyRuns::shownGradeIsRecordedAtClose_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("closeAnswerWindow");
    QTest::addColumn<int>("expectedBox");
    QTest::addColumn<int>("expectedRight");
    QTest::addColumn<int>("expectedWrong");
    QTest::addColumn<int>("expectedDate");
    QTest::newRow("right choice, main window closed") << "C2" << false << 2 << 1 << 0 << 20240107;
    QTest::newRow("right choice, answer window closed") << "C2" << true << 2 << 1 << 0 << 20240107;
    QTest::newRow("wrong choice, main window closed") << "C3" << false << 1 << 0 << 1 << 20240107;
    QTest::newRow("wrong choice, answer window closed") << "C1" << true << 1 << 0 << 1 << 20240107;
    QTest::newRow("standard pair not graded yet") << "S" << false << 1 << 0 << 0 << 20240101;
}

// Leitner, a due pair in box 1 answered and closed at its answer: the grade the window showed is
// saved; a pair waiting for the student's own grade records nothing.
void TestStudyRuns::shownGradeIsRecordedAtClose()
{
    QFETCH(QString, choice);
    QFETCH(bool, closeAnswerWindow);
    const bool standard = choice == QLatin1String("S");
    const QString path = makeDeck(QStringLiteral("deck.qzs"), deckBytes(3, standard ? QList<int>{} : QList<int>{1}));
    const QString companion = m_home->path() + QStringLiteral("/deck.qzd");
    QByteArray bytes = "[QUIZMARK]\r\nNoPriority=5\r\nNumerical=1\r\nPromoMessage=2\r\nUseNamedRange=3\r\n";
    bytes += statsLine(1, 20240101, 1) + "\r\n" + statsLine(2, 20240105, 1) + "\r\n" + statsLine(3, 20240106, 1) +
             "\r\n";
    test::writeFile(companion, bytes);
    open(path);
    QCOMPARE(CurrentPairNo, 1); // asked longest ago
    TFAnswer* answer = m_windows->answer.get();
    if (standard) {
        QTest::mouseClick(m_windows->question->BBDispAns, Qt::LeftButton);
    } else {
        m_windows->question->BBMC[choice.mid(1).toInt()]->click();
        m_windows->question->BBMCAll->click();
    }
    QVERIFY(answer->isVisible());
    if (closeAnswerWindow)
        answer->close();
    else
        m_windows->main->FileExitQAClick();
    QVERIFY(!DeckOpen);
    const PairStatsFields p1 = savedRecord(companion, 1);
    QTEST(p1.leitnerBox, "expectedBox");
    QTEST(p1.correctTotal, "expectedRight");
    QTEST(p1.incorrectTotal, "expectedWrong");
    QTEST(p1.lastDate, "expectedDate");
}

// A close whose save fails keeps the deck open with the answer shown again: the grade recorded by
// that close is not recorded a second time when the student moves on.
void TestStudyRuns::shownGradeCountsOnceWhenTheCloseFails()
{
    const QString path = makeDeck(QStringLiteral("deck.qzs"), deckBytes(3, {1}));
    const QString companion = m_home->path() + QStringLiteral("/deck.qzd");
    QByteArray bytes = "[QUIZMARK]\r\nNoPriority=5\r\nNumerical=1\r\nPromoMessage=2\r\nUseNamedRange=3\r\n";
    bytes += statsLine(1, 20240101, 1) + "\r\n" + statsLine(2, 20240105, 1) + "\r\n" + statsLine(3, 20240106, 1) +
             "\r\n";
    test::writeFile(companion, bytes);
    open(path);
    QCOMPARE(CurrentPairNo, 1);
    m_windows->question->BBMC[2]->click();
    m_windows->question->BBMCAll->click();
    TFAnswer* answer = m_windows->answer.get();
    QVERIFY(answer->isVisible());
    // The disk takes no file: the save fails and the deck stays open.
    kit::AtomicFile::setFailureForTests([](const QString&) { return true; });
    {
        DialogScript script;
        script.answer(QStringLiteral("Cannot Save File")).answer(QStringLiteral("Q&A File Not Closed"));
        m_windows->main->FileExitQAClick();
        kit::AtomicFile::setFailureForTests({});
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    QVERIFY(DeckOpen);
    QCOMPARE(PairCorrectTotal[1], 1);
    QCOMPARE(PairLeitnerBox[1], 2);
    QVERIFY(answer->isVisible());
    answer->BBNextQ->click();
    QCOMPARE(PairCorrectTotal[1], 1);
    QCOMPARE(PairLeitnerBox[1], 2);
    QVERIFY(CurrentPairNo != 1);
    closeDeck();
    QCOMPARE(savedRecord(companion, 1).correctTotal, 1);
    QCOMPARE(savedRecord(companion, 1).leitnerBox, 2);
}

QM_TEST_MAIN(TestStudyRuns)
#include "tst_StudyRuns.moc"
