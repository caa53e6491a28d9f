/*
 * Checks the study progress rules against a test clock: day counts between stamps, Leitner
 * intervals and due checks, promotion and demotion of a pair under each quiz mode, due counts read
 * from deck files, and the promotion message window. Every test starts from three pairs last
 * stamped 20240106 11:11:11 in box 1, with Today and the clock at 20240107 12:00:00, and works on
 * pair 1. Dialogs raised inside the routines are answered by a kit::DialogScript set up before the
 * call, whose done check then proves each scripted dialog came.
 */
#include "core/DeckStore.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "study/Progress.h"
#include "study/StudyHooks.h"
#include "study/TFTimPromo.h"
#include "tests/TestMain.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace qm;
using kit::MsgResult;

class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void daysBetweenStamps_data();
    void daysBetweenStamps();
    void leitnerDue_data();
    void leitnerDue();
    void intervals_data();
    void intervals();
    void promoteDemote_data();
    void promoteDemote();
    void countersStopAtTheirCaps();
    void historyOverThreeDays();
    void leitnerDueDate();
    void dueCount_data();
    void dueCount();
    void dueCountOfUnreadableFile();
    void timedPromotionClosesItself();
    void promotionWindowHoldsItsText_data();
    void promotionWindowHoldsItsText();
    void regularPromotionWaitsForOk();
    void promotionMessageTakesTheMainFont();
};

namespace {
// Splits the yyyymmdd and hhmmss integers by division and remainder, so 20240107 and 120000 give
// year 2024, month 1, day 7 at 12:00:00. Today gets the date number and the test clock the full
// moment, so code reading either sees the same time.
void setNow(int yyyymmdd, int hhmmss)
{
    Today = yyyymmdd;
    kit::Clock::setForTests(QDateTime(QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100),
                                      QTime(hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100)));
}
} // namespace

void TestProgress::init()
{
    ResetProgramState();
    // PairCount is set before the arrays are allocated; pair 1 is current and the tests set and
    // read index 1 only.
    PairCount = 3;
    AllocatePairArrays(3);
    setNow(20240107, 120000);
    CurrentPairNo = 1;
    // Each pair is stamped one day before the clock, so a stamp check can tell an untouched pair
    // (11:11:11) from one stamped now (12:00:00).
    for (int i = 1; i <= 3; ++i) {
        PairLastDate[i] = 20240106;
        PairLastTime[i] = 111111;
        PairLeitnerBox[i] = 1;
    }
}

void TestProgress::cleanup()
{
    // Empties StudyHooks so a MainFont lambda from a font test does not carry into the next test,
    // and hands the clock a null QDateTime.
    StudyHooks = StudyHooksSet{};
    kit::Clock::setForTests(QDateTime());
}

void TestProgress::daysBetweenStamps_data()
{
    QTest::addColumn<int>("d1");
    QTest::addColumn<int>("d2");
    QTest::addColumn<int>("t1");
    QTest::addColumn<int>("t2");
    QTest::addColumn<int>("days");
    // Rows expect whole days between two date-and-time stamps, rounded down: 23:59:59 to the next
    // midnight is 0, one second short of 24 hours is 0, and a second stamp one second before the
    // first is already -1. Gregorian leap rules apply, so 2000 has a 29 February and 1900 does
    // not. A first date that is not a real date, month 13 here, yields 99999.
    QTest::newRow("same minute") << 20240101 << 20240101 << 100000 << 100059 << 0;
    QTest::newRow("second stamp earlier in the day") << 20240101 << 20240101 << 100001 << 100000 << -1;
    QTest::newRow("second date earlier") << 20240102 << 20240101 << 0 << 235959 << -1;
    QTest::newRow("across midnight, under a day") << 20240101 << 20240102 << 235959 << 0 << 0;
    QTest::newRow("exactly one day") << 20240101 << 20240102 << 100000 << 100000 << 1;
    QTest::newRow("one second short of a day") << 20240101 << 20240102 << 100000 << 95959 << 0;
    QTest::newRow("month end") << 20240131 << 20240201 << 0 << 0 << 1;
    QTest::newRow("year end") << 20231231 << 20240101 << 120000 << 120000 << 1;
    QTest::newRow("leap February") << 20240228 << 20240301 << 0 << 0 << 2;
    QTest::newRow("plain February") << 20230228 << 20230301 << 0 << 0 << 1;
    QTest::newRow("1900 is no leap year") << 19000228 << 19000301 << 0 << 0 << 1;
    QTest::newRow("2000 is a leap year") << 20000228 << 20000301 << 0 << 0 << 2;
    QTest::newRow("across a leap year") << 20240101 << 20250101 << 0 << 0 << 366;
    QTest::newRow("damaged first date counts as long ago") << 20241301 << 20250101 << 0 << 0 << 99999;
}

void TestProgress::daysBetweenStamps()
{
    QFETCH(int, d1);
    QFETCH(int, d2);
    QFETCH(int, t1);
    QFETCH(int, t2);
    QFETCH(int, days);
    QCOMPARE(DaysBetweenStamps(d1, d2, t1, t2), days);
}

void TestProgress::leitnerDue_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("lastDate");
    QTest::addColumn<int>("lastTime");
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("now");
    QTest::addColumn<bool>("due");
    // The rows fit the intervals of intervals_data. Box 3 waits six days to the same time of day,
    // so a stamp of 20240101 10:00:00 is due from 20240107 10:00:00 and 09:59 is early. Box 2
    // waits three days, so 20240227 08:00:00 crosses the leap day to 20240301 08:00:00, and one
    // second before that it is not due.
    QTest::newRow("box 3 one minute early") << 3 << 20240101 << 100000 << 20240107 << 95900 << false;
    QTest::newRow("box 3 one minute late") << 3 << 20240101 << 100000 << 20240107 << 100100 << true;
    QTest::newRow("box 1 always due") << 1 << 20240107 << 120000 << 20240107 << 120000 << true;
    QTest::newRow("box 1 stamp in the future") << 1 << 20240108 << 0 << 20240107 << 120000 << false;
    QTest::newRow("box 2 three days over a month end") << 2 << 20240130 << 80000 << 20240202 << 80000 << true;
    QTest::newRow("box 2 over a leap day, not yet") << 2 << 20240227 << 80000 << 20240301 << 75959 << false;
    // Box 9's 384 days are met exactly, since 20230101 to 20240120 is 365 + 19 days. Boxes 1 and 0
    // are due at once unless the stamp lies in the future.
    QTest::newRow("box 9 over a year") << 9 << 20230101 << 0 << 20240120 << 0 << true;
    QTest::newRow("box 0 reads as no interval") << 0 << 20240107 << 0 << 20240107 << 0 << true;
}

void TestProgress::leitnerDue()
{
    QFETCH(int, box);
    QFETCH(int, lastDate);
    QFETCH(int, lastTime);
    QFETCH(int, today);
    QFETCH(int, now);
    QFETCH(bool, due);
    PairLeitnerBox[1] = box;
    PairLastDate[1] = lastDate;
    PairLastTime[1] = lastTime;
    // setNow moves Today and the clock together after pair 1's stamps are set.
    setNow(today, now);
    QCOMPARE(IsLeitnerDue(1), due);
}

void TestProgress::intervals_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QList<int>>("boxes");
    // Box 2 takes the base interval, and each later box the exact value interval * (ratio / 10) to
    // the power box - 2, rounded half to even. Ratio 20 doubles 3 up to 384. Ratio 15 gives box 3
    // the value 4.5, read as 4, and box 4 the value 6.75, read as 7, so rounding never compounds.
    QTest::newRow("defaults") << 3 << 20 << QList<int>{3, 6, 12, 24, 48, 96, 192, 384};
    QTest::newRow("halves to even") << 3 << 15 << QList<int>{3, 4, 7, 10, 15, 23, 34, 51};
}

void TestProgress::intervals()
{
    QFETCH(int, interval);
    QFETCH(int, ratio);
    QFETCH(QList<int>, boxes);
    const LeitnerIntervalArray result = ComputeLeitnerIntervals(interval, ratio);
    // Only boxes 2 to 9 are compared, with boxes[box - 2] pairing box 2 with the first listed
    // value.
    for (int box = 2; box <= 9; ++box)
        QCOMPARE(result[size_t(box)], boxes[box - 2]);
}

void TestProgress::promoteDemote_data()
{
    // The rows drive PromotePair or DemotePair for pair 1. An empty message means no message
    // dialog is scripted, and an empty retry answer means the retry question is not scripted.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("correctToday");
    QTest::addColumn<int>("learnedDays");
    QTest::addColumn<int>("lastDate");
    QTest::addColumn<int>("box");
    QTest::addColumn<bool>("noPromotion");
    QTest::addColumn<int>("promoteBeforeDue");
    QTest::addColumn<int>("allowRetry");
    QTest::addColumn<int>("promoMessage");
    QTest::addColumn<QString>("retryAnswer"); // "", "Yes", "No"
    QTest::addColumn<int>("expStatus");
    QTest::addColumn<int>("expBox");
    QTest::addColumn<int>("expCorrectToday");
    QTest::addColumn<int>("expLearnedDays");
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<QString>("message");

    const QString shortMsg =
        QStringLiteral("Congratulations!! This Question has been promoted to the Short Term Learned category");
    const QString longMsg =
        QStringLiteral("Congratulations!! This Question has been promoted to the Long Term Learned category");
    const QString none;
    // mode right status ct days last box /H beforeDue retry promo answer -> status box ct days stamped message
    QTest::newRow("mode 1 right stamps") << 1 << true << 0 << 0 << 0 << 20240106 << 1 << false << 0 << 0 << 0 << none
                                         << 0 << 1 << 1 << 0 << true << none;
    QTest::newRow("mode 3 wrong stamps") << 3 << false << 1 << 2 << 1 << 20240106 << 4 << false << 0 << 0 << 0 << none
                                         << 1 << 4 << 2 << 1 << true << none;
    // In the history rows (mode 4), a first right answer today only raises the count. The second
    // reaches status 1 with the short-term text, unless /H keeps the status or promoMessage 2
    // leaves the text unshown.
    QTest::newRow("history below the short threshold") << 4 << true << 0 << 0 << 0 << 20240106 << 1 << false << 0 << 0
                                                       << 0 << none << 0 << 1 << 1 << 0 << false << none;
    QTest::newRow("history reaches short term") << 4 << true << 0 << 1 << 0 << 20240106 << 1 << false << 0 << 0 << 0
                                                << none << 1 << 1 << 2 << 0 << true << shortMsg;
    QTest::newRow("history /H keeps the category")
        << 4 << true << 0 << 1 << 0 << 20240106 << 1 << true << 0 << 0 << 0 << none << 0 << 1 << 2 << 0 << true << none;
    // A status 1 pair answered right on a new day counts a learned day; with one learned day
    // already, this moves it to status 2 with the long-term text.
    QTest::newRow("history counts a day") << 4 << true << 1 << 1 << 0 << 20240106 << 1 << false << 0 << 0 << 0 << none
                                          << 1 << 1 << 2 << 1 << true << none;
    QTest::newRow("history second day makes long term") << 4 << true << 1 << 1 << 1 << 20240106 << 1 << false << 0 << 0
                                                        << 0 << none << 2 << 1 << 2 << 2 << true << longMsg;
    // A last date equal to Today means the day was counted already, so there is no learned day and
    // no new stamp. /H stops the day count but still stamps.
    QTest::newRow("history same day counts once") << 4 << true << 1 << 1 << 0 << 20240107 << 1 << false << 0 << 0 << 0
                                                  << none << 1 << 1 << 2 << 0 << false << none;
    QTest::newRow("history /H counts no day but stamps")
        << 4 << true << 1 << 1 << 0 << 20240106 << 1 << true << 0 << 0 << 0 << none << 1 << 1 << 2 << 0 << true << none;
    QTest::newRow("history no message setting") << 4 << true << 0 << 1 << 0 << 20240106 << 1 << false << 0 << 0 << 2
                                                << none << 1 << 1 << 2 << 0 << true << none;
    // A wrong answer zeroes the status, today's correct count and the learned days. The demotion
    // text shows only when the pair had a learned status.
    QTest::newRow("history wrong demotes")
        << 4 << false << 2 << 3 << 2 << 20240106 << 1 << false << 0 << 0 << 0 << none << 0 << 1 << 0 << 0 << true
        << QStringLiteral("Sorry - this Question will be demoted back to Unlearned status");
    QTest::newRow("history wrong while unlearned") << 4 << false << 0 << 1 << 0 << 20240106 << 1 << false << 0 << 0 << 0
                                                   << none << 0 << 1 << 0 << 0 << true << none;
    // In the Leitner rows (mode 5), box 2 last asked six days ago is past its three days and moves
    // up to box 3. Box 5 stays put as the highest box, with its own text.
    QTest::newRow("leitner due promotes")
        << 5 << true << 0 << 0 << 0 << 20240101 << 2 << false << 0 << 0 << 0 << none << 0 << 3 << 1 << 0 << true
        << QStringLiteral("Congratulations!! This Question has been promoted to Box # 3");
    QTest::newRow("leitner top box stays")
        << 5 << true << 0 << 0 << 0 << 20230101 << 5 << false << 0 << 0 << 0 << none << 0 << 5 << 1 << 0 << true
        << QStringLiteral("Congratulations!! This Question will remain in the highest Box - Box # 5");
    // Box 3 last asked yesterday is not due, so nothing moves and nothing is stamped, unless
    // promoteBeforeDue is 1, which moves it to box 4.
    QTest::newRow("leitner before due moves nothing") << 5 << true << 0 << 0 << 0 << 20240106 << 3 << false << 0 << 0
                                                      << 0 << none << 0 << 3 << 1 << 0 << false << none;
    QTest::newRow("leitner before due promotes when allowed")
        << 5 << true << 0 << 0 << 0 << 20240106 << 3 << false << 1 << 0 << 0 << none << 0 << 4 << 1 << 0 << true
        << QStringLiteral("Congratulations!! This Question has been promoted to Box # 4");
    // A wrong answer sends the pair to box 1. With retry allowed, the retry question comes first:
    // Yes demotes with its own text, while No keeps box 4 with no text, though the pair is still
    // stamped. In box 1 nothing is asked.
    QTest::newRow("leitner wrong back to box 1")
        << 5 << false << 0 << 0 << 0 << 20240106 << 4 << false << 0 << 0 << 0 << none << 0 << 1 << 0 << 0 << true
        << QStringLiteral("Sorry - this Question will be demoted back to Box 1");
    QTest::newRow("leitner retry Yes") << 5 << false << 0 << 0 << 0 << 20240106 << 4 << false << 0 << 1 << 0
                                       << QStringLiteral("Yes") << 0 << 1 << 0 << 0 << true
                                       << QStringLiteral("This Question has been demoted back to Box 1");
    QTest::newRow("leitner retry No") << 5 << false << 0 << 0 << 0 << 20240106 << 4 << false << 0 << 1 << 0
                                      << QStringLiteral("No") << 0 << 4 << 0 << 0 << true << none;
    QTest::newRow("leitner wrong in box 1 asks nothing") << 5 << false << 0 << 0 << 0 << 20240106 << 1 << false << 0
                                                         << 1 << 0 << none << 0 << 1 << 0 << 0 << true << none;
    // Modes 6 and 7 leave every field as it was and stamp nothing, whether the answer was right or
    // wrong.
    QTest::newRow("browse mode does nothing") << 6 << true << 0 << 1 << 0 << 20240106 << 1 << false << 0 << 0 << 0
                                              << none << 0 << 1 << 1 << 0 << false << none;
    QTest::newRow("fast timed mode does nothing") << 7 << false << 1 << 1 << 0 << 20240106 << 3 << false << 0 << 0 << 0
                                                  << none << 1 << 3 << 1 << 0 << false << none;
}

void TestProgress::promoteDemote()
{
    QFETCH(int, mode);
    QFETCH(bool, right);
    QFETCH(int, status);
    QFETCH(int, correctToday);
    QFETCH(int, learnedDays);
    QFETCH(int, lastDate);
    QFETCH(int, box);
    QFETCH(bool, noPromotion);
    QFETCH(int, promoteBeforeDue);
    QFETCH(int, allowRetry);
    QFETCH(int, promoMessage);
    QFETCH(QString, retryAnswer);

    QAMode = mode;
    PairHistoryStatus[1] = status;
    PairCorrectToday[1] = correctToday;
    PairLearnedDays[1] = learnedDays;
    PairLastDate[1] = lastDate;
    PairLeitnerBox[1] = box;
    PairPassState[1] = right ? psRight : psMissed;
    NoPromotionSwitch = noPromotion;
    LeitnerPromoteBeforeDue = promoteBeforeDue;
    LeitnerAllowRetry = allowRetry;
    PromoMessage = promoMessage;

    QString shown;
    kit::DialogScript script;
    if (!retryAnswer.isEmpty())
        script.answer(QStringLiteral("Move Pair Back to Box #1?"),
                      retryAnswer == QLatin1String("Yes") ? MsgResult::Yes : MsgResult::No);
    QFETCH(QString, message);
    if (!message.isEmpty()) {
        // The message dialog is accepted after its CongratLabel text is read into shown, which
        // stays empty for rows that expect no message.
        script.modal(QStringLiteral("Pair Promotion"), [&shown](QDialog* form) {
            shown = form->findChild<QLabel*>(QStringLiteral("CongratLabel"))->text();
            return int(QDialog::Accepted);
        });
    }

    if (right)
        PromotePair();
    else
        DemotePair();

    // done fails when a scripted dialog never opened, and why supplies the reason for the failure
    // text.
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(shown, message);
    QTEST(PairHistoryStatus[1], "expStatus");
    QTEST(PairLeitnerBox[1], "expBox");
    QTEST(PairCorrectToday[1], "expCorrectToday");
    QTEST(PairLearnedDays[1], "expLearnedDays");
    QFETCH(bool, stamped);
    // Stamped means both fields now hold the clock's 20240107 12:00:00; init left 20240106
    // 11:11:11, so an untouched pair fails this check.
    QCOMPARE(PairLastDate[1] == 20240107 && PairLastTime[1] == 120000, stamped);
    // A promotion into a new history group opens the pair again for this pass.
    if (mode == 4 && right && PairHistoryStatus[1] != status)
        QCOMPARE(PairPassState[1], int(psNotAsked));
}

void TestProgress::countersStopAtTheirCaps()
{
    // The counters start at their caps (99 today, 9999 correct total, 99 incorrect total) and must
    // not pass them after one right and one wrong answer. StatusCorrect and StatusIncorrect still
    // count each call once.
    QAMode = qaEqual;
    PairCorrectToday[1] = 99;
    PairCorrectTotal[1] = 9999;
    PairIncorrectToday[1] = 99;
    PairIncorrectTotal[1] = 99;
    PromotePair();
    DemotePair();
    QCOMPARE(PairCorrectToday[1], 99);
    QCOMPARE(PairCorrectTotal[1], 9999);
    QCOMPARE(PairIncorrectToday[1], 99);
    QCOMPARE(PairIncorrectTotal[1], 99);
    QCOMPARE(StatusCorrect, 1);
    QCOMPARE(StatusIncorrect, 1);
}

void TestProgress::historyOverThreeDays()
{
    QAMode = qaHistory;
    PromoMessage = pmNone;
    // Day one: two right answers reach short term.
    setNow(20240101, 90000);
    PromotePair();
    PromotePair();
    QCOMPARE(PairHistoryStatus[1], int(hsShortTerm));
    // The daily counters are cleared when the deck is opened on a later day.
    setNow(20240102, 90000);
    PairCorrectToday[1] = 0;
    // Day two: three right answers add only one learned day, because a day counts once.
    PromotePair();
    PromotePair();
    PromotePair();
    QCOMPARE(PairLearnedDays[1], 1);
    setNow(20240103, 90000);
    PairCorrectToday[1] = 0;
    // Day three: one right answer leaves the pair in short term; the second adds the second
    // learned day and moves it to long term.
    PromotePair();
    QCOMPARE(PairHistoryStatus[1], int(hsShortTerm));
    PromotePair();
    QCOMPARE(PairLearnedDays[1], 2);
    QCOMPARE(PairHistoryStatus[1], int(hsLongTerm));
}

void TestProgress::leitnerDueDate()
{
    const LeitnerIntervalArray intervals = ComputeLeitnerIntervals(3, 20);
    setNow(20240107, 120000);
    // box 3 (6 days), last asked before the current time of day: due on the sixth day.
    const QString early = QStringLiteral("20240101 03   0 0 0000100000202401011200001234567800000000");
    QCOMPARE(LeitnerDueDate(early, intervals), QStringLiteral("20240107"));
    const QString late = QStringLiteral("20240101 03   0 0 0000130000202401011200001234567800000000");
    // The two records differ in one field only, and the later one is due a day later, on 20240108.
    QCOMPARE(LeitnerDueDate(late, intervals), QStringLiteral("20240108"));
    // Over a leap day and a year end.
    QCOMPARE(LeitnerDueDate(QStringLiteral("20240227 02   0 0 0000100000202401011200001234567800000000"), intervals),
             QStringLiteral("20240301"));
    // Box 2's three days take 20231230 across the year end to 20240102, just as 20240227 reached
    // 20240301 across the leap day.
    QCOMPARE(LeitnerDueDate(QStringLiteral("20231230 02   0 0 0000100000202401011200001234567800000000"), intervals),
             QStringLiteral("20240102"));
    // A date containing letters, or a record cut short after its date, gives an empty due date.
    QVERIFY(LeitnerDueDate(QStringLiteral("2024XX01 02   0 0 0000100000202401011200001234567800000000"), intervals)
                .isEmpty());
    QVERIFY(LeitnerDueDate(QStringLiteral("20240101"), intervals).isEmpty());
}

void TestProgress::dueCount_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("reviewDate");
    // Each row names a deck file in the fixtures' leitner folder, with the due count text and
    // review date that reading it must leave. A deck whose progress is kept elsewhere reads N/A
    // and Multi-User: N/A.
    QTest::newRow("mixed boxes, a disabled and a damaged record")
        << QStringLiteral("due.qzd") << QStringLiteral("3") << QStringLiteral("20231225");
    QTest::newRow("every record disabled")
        << QStringLiteral("disabled.qzd") << QStringLiteral("0") << QStringLiteral("20500101");
    QTest::newRow("progress kept elsewhere")
        << QStringLiteral("multiuser.qzd") << QStringLiteral("N/A") << QStringLiteral("Multi-User: N/A");
    QTest::newRow("ratio 1.5 rounds the third box to 4 days")
        << QStringLiteral("ratio15.qzd") << QStringLiteral("1") << QStringLiteral("20240105");
}

void TestProgress::dueCount()
{
    QFETCH(QString, file);
    setNow(20240107, 120000);
    QString reviewDate;
    // The count comes back through the global LeitnerDueCountText and the date through the out
    // parameter. setNow runs first so the count is taken against the set clock.
    QVERIFY(ReadLeitnerDueCount(QStringLiteral(QM_FIXTURES_DIR "/leitner/") + file, reviewDate));
    QTEST(LeitnerDueCountText, "count");
    QTEST(reviewDate, "reviewDate");
}

void TestProgress::dueCountOfUnreadableFile()
{
    // reviewDate starts as x so the test proves that a failed read overwrites it with N/A, as it
    // does the count text.
    QString reviewDate = QStringLiteral("x");
    QVERIFY(!ReadLeitnerDueCount(QStringLiteral(QM_FIXTURES_DIR "/leitner/missing.qzd"), reviewDate));
    QCOMPARE(LeitnerDueCountText, QStringLiteral("N/A"));
    QCOMPARE(reviewDate, QStringLiteral("N/A"));
}

void TestProgress::timedPromotionClosesItself()
{
    // Timed form: Panel1 is hidden and the form is 74 high. Each hand call to Timer1Timer is one
    // tick, and only the third accepts the dialog, leaving the tick count at 0.
    PromoMessage = pmTimed;
    TFTimPromo form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Pair Promotion"));
    QSignalSpy finished(&form, &QDialog::finished);
    form.FormShow();
    QVERIFY(form.Panel1->isHidden());
    QCOMPARE(form.height(), 74);
    form.Timer1Timer();
    form.Timer1Timer();
    QCOMPARE(finished.count(), 0);
    form.Timer1Timer(); // the third second
    QCOMPARE(finished.count(), 1);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.ticks(), 0);
}

void TestProgress::regularPromotionWaitsForOk()
{
    // Regular form: the panel with OK shows and the form is 115 high. Seven ticks close nothing,
    // and only the OK click finishes the dialog as accepted.
    PromoMessage = pmRegular;
    TFTimPromo form;
    QSignalSpy finished(&form, &QDialog::finished);
    form.FormShow();
    QVERIFY(!form.Panel1->isHidden());
    QCOMPARE(form.height(), 115);
    for (int i = 0; i < 7; ++i)
        form.Timer1Timer();
    QCOMPARE(finished.count(), 0);
    form.BBOk->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

// The message is written in the main window's font, as the study windows are.
void TestProgress::promotionMessageTakesTheMainFont()
{
    QFont mainFont(QStringLiteral("DejaVu Serif"));
    mainFont.setPointSize(17);
    mainFont.setBold(true);
    StudyHooks.MainFont = [mainFont] { return mainFont; };
    PromoMessage = pmRegular;
    QFont shown;
    QString text;
    kit::DialogScript script;
    script.modal(QStringLiteral("Pair Promotion"), [&](QDialog* form) {
        form->show(); // the font is taken as the window shows
        shown = form->font();
        text = form->findChild<QLabel*>(QStringLiteral("CongratLabel"))->text();
        form->hide();
        return int(QDialog::Accepted);
    });
    // The scripted handler runs during this call, so text and shown are filled when it returns.
    ShowPromotionMessage(QStringLiteral("Promoted!"));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(text, QStringLiteral("Promoted!"));
    QCOMPARE(shown.family(), mainFont.family());
    QCOMPARE(shown.pointSize(), 17);
    QVERIFY(shown.bold());
}

void TestProgress::promotionWindowHoldsItsText_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("kind");
    // addRow formats the row name printf-style, giving six rows: 8, 16 and 24 points for each
    // message kind.
    for (const int size : {8, 16, 24}) {
        QTest::addRow("%d points, regular", size) << size << int(pmRegular);
        QTest::addRow("%d points, timed", size) << size << int(pmTimed);
    }
}

// However large the menu font, the promotion window shows its whole text, the box number too,
// and is never smaller than its usual 238 x 74 (timed) or 115 (with OK).
void TestProgress::promotionWindowHoldsItsText()
{
    QFETCH(int, pointSize);
    QFETCH(int, kind);
    QFont mainFont(QStringLiteral("DejaVu Serif"));
    mainFont.setPointSize(pointSize);
    mainFont.setBold(true);
    StudyHooks.MainFont = [mainFont] { return mainFont; };
    PromoMessage = kind;
    bool checked = false;
    kit::DialogScript script;
    script.modal(QStringLiteral("Pair Promotion"), [&](QDialog* form) {
        form->show();
        auto* label = form->findChild<QLabel*>(QStringLiteral("CongratLabel"));
        QFontInfo shown(label->font());
        // QFontInfo reports the font actually resolved, so the label must end up at the requested
        // size.
        checked = shown.pointSize() == pointSize;
        const QRect inside = form->rect();
        checked = checked && form->width() >= TFTimPromo::MinimumWidth && form->height() >= (kind == pmTimed ? 74 : 115);
        // heightForWidth at the label's width is the height its wrapped text needs. That height
        // must fit in the label, and the label must fit within the form.
        checked = checked && inside.contains(label->geometry()) && label->heightForWidth(label->width()) <= label->height();
        if (kind != pmTimed) {
            auto* ok = form->findChild<QPushButton*>(QStringLiteral("BBOk"));
            // mapTo turns the button's origin into form coordinates, since the button may sit
            // inside a panel, so it can be compared with the form rect and the label geometry.
            const QRect button(ok->mapTo(form, QPoint(0, 0)), ok->size());
            checked = checked && inside.contains(button) && !button.intersects(label->geometry());
        }
        // The sizes are logged only on failure, to show which measure did not fit.
        if (!checked)
            qWarning() << form->size() << label->geometry() << label->heightForWidth(label->width());
        form->hide();
        return int(QDialog::Accepted);
    });
    // The message carries a box number, which must stay visible with the rest of the text.
    ShowPromotionMessage(QStringLiteral("Congratulations!! This Question has been promoted to Box # 5"));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(checked);
}

QM_TEST_MAIN(TestProgress)
#include "tst_Progress.moc"
