/*
 * Keeps each pair's learning progress. Stamps are date and time integers in yyyymmdd and hhmmss
 * form; DayNumberOf turns a date into a day count so differences come out in days. The Leitner due
 * tests compare a pair's last stamp with the interval of its box, and ReadLeitnerDueCount applies
 * the same rule to the records of a saved file. PromotePair and DemotePair act on CurrentPairNo
 * according to QAMode, update the global per-pair counters and stamps, move pairs between history
 * categories or Leitner boxes, and show messages unless PromoMessage is pmNone.
 */
#include "study/Progress.h"

#include <QDate>
#include <QLabel>

#include "core/DeckStore.h"
#include "core/GeneralRoutines.h"
#include "kit/base/Dialogs.h"
#include "kit/base/IniFile.h"
#include "study/TFTimPromo.h"

#include <cmath>
#include <memory>

namespace qm {

namespace {

// The caps stop counters at 2 and 4 digits.
constexpr int CorrectTodayCap = 99;
constexpr int CorrectTotalCap = 9999;
// The incorrect counts for today and in total share the 99 cap.
constexpr int IncorrectCap = 99;
// One digit in the progress record.
constexpr int LearnedDaysCap = 9;

bool validPair(int n)
{
    // The pair must lie within PairCount and within the arrays.
    return n >= 1 && n <= PairCount && static_cast<size_t>(n) < PairLastDate.size();
}

void stampPair(int n)
{
    // Both the date and the time are stamped, because the due tests also compare the time of day.
    PairLastDate[n] = Today;
    PairLastTime[n] = TimeOfDayNumber();
}

void promotionMessage(const QString& text)
{
    // With pmNone the message is skipped, but the change it reports still happens.
    if (PromoMessage != pmNone)
        ShowPromotionMessage(text);
}

} // namespace

// Integer arithmetic because the selection asks this for every pair of a deck at every pick.
qint64 DayNumberOf(int yyyymmdd)
{
    const int y = yyyymmdd / 10000;
    const int m = (yyyymmdd / 100) % 100;
    const int d = yyyymmdd % 100;
    // A year below 1, a month outside 1..12, day 0 or a day past the month's length gives -1; day
    // 29 of month 2 passes only in a leap year.
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return -1;
    static constexpr int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > monthDays[m - 1] + ((m == 2 && leap) ? 1 : 0))
        return -1;
    // Days from civil (proleptic Gregorian).
    const int yy = m <= 2 ? y - 1 : y;
    const qint64 era = yy / 400;
    const qint64 yoe = yy - era * 400;
    const qint64 mp = (m + 9) % 12;
    const qint64 doy = (153 * mp + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

namespace {

// A damaged first stamp: far enough back to make any box due.
constexpr int LongAgoDays = 99999;

bool digitsOnly(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- stamps and due tests

int DaysBetweenStamps(int d1, int d2, int t1, int t2)
{
    // A second stamp earlier than the first gives -1.
    if (d2 < d1 || (d2 == d1 && t1 > t2))
        return -1;
    const qint64 day1 = DayNumberOf(d1);
    const qint64 day2 = DayNumberOf(d2);
    if (day2 < 0)
        return -1;
    // An unreadable first date counts as long ago, so the pair is due.
    if (day1 < 0)
        return LongAgoDays;
    qint64 days = day2 - day1;
    // hhmmss compared as h, m, s: the same order as the integers.
    if (t2 < t1)
        --days;
    return static_cast<int>(days);
}

int LeitnerIntervalOfBox(int box, const LeitnerIntervalArray& intervals)
{
    // Boxes 2..9 use their interval; box 1 and any value out of range use 0, so they are due
    // whenever the stamps are in order.
    if (box >= 2 && box <= 9)
        return intervals[static_cast<size_t>(box)];
    return 0;
}

bool IsLeitnerDue(int n)
{
    return IsLeitnerDueAt(n, Today, TimeOfDayNumber());
}

bool IsLeitnerDueAt(int n, int today, int timeOfDay)
{
    if (!validPair(n))
        return false;
    const int interval = LeitnerIntervalOfBox(PairLeitnerBox[n], LeitnerIntervals);
    // -1 from stamps in the wrong order is never >= an interval, so such a pair is not due.
    return DaysBetweenStamps(PairLastDate[n], today, PairLastTime[n], timeOfDay) >= interval;
}

QString LeitnerDueDate(const QString& record, const LeitnerIntervalArray& intervals)
{
    // The record layout read here: date at 0..7, box digit at 10, flags digit at 21, and time at
    // 22..27, so 28 characters at least.
    if (record.size() < 28)
        return {};
    int box = record.at(10).digitValue();
    // A box that is not a digit, or is 0, counts as box 1 with no interval.
    if (box <= 0)
        box = 1;
    const int interval = box == 1 ? 0 : LeitnerIntervalOfBox(box, intervals);
    const QString dateText = record.left(8);
    if (!digitsOnly(dateText))
        return {};
    const QDate lastDate = QDate::fromString(dateText, QStringLiteral("yyyyMMdd"));
    bool ok = false;
    const int lastTime = record.mid(22, 6).trimmed().toInt(&ok);
    if (!lastDate.isValid() || !ok)
        return {};
    // When the stored time is earlier than the current time of day, the pair is due interval days
    // later; otherwise it is due one day more, as DaysBetweenStamps counts.
    const QDate due = lastDate.addDays(lastTime < TimeOfDayNumber() ? interval : interval + 1);
    QString text = due.toString(QStringLiteral("yyyyMMdd"));
    // Any space left in the 8-character date text becomes '0'.
    for (int i = 0; i < 8 && i < text.size(); ++i)
        if (text[i] == QLatin1Char(' '))
            text[i] = QLatin1Char('0');
    return text;
}

bool ReadLeitnerDueCount(const QString& path, QString& reviewDate)
{
    kit::IniFile file;
    if (!file.load(path)) {
        LeitnerDueCountText = QStringLiteral("N/A");
        reviewDate = QStringLiteral("N/A");
        return false;
    }
    // When the file lacks them, LeitnerRatio defaults to 20 and LeitnerInterval to 3.
    const int ratio = file.readInt(SettingsSection, QStringLiteral("LeitnerRatio"), 20);
    const int interval = file.readInt(SettingsSection, QStringLiteral("LeitnerInterval"), 3);
    const LeitnerIntervalArray intervals = ComputeLeitnerIntervals(interval, ratio);

    const QStringList& lines = file.lines();
    const QString marker = QStringLiteral("Q&A");
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(marker)) {
            first = i;
            break;
        }
    }
    // Progress kept in a per-student file: nothing to count here.
    if (first < 0 || !lines[first].startsWith(marker)) {
        LeitnerDueCountText = QStringLiteral("N/A");
        reviewDate = QStringLiteral("Multi-User: N/A");
        return true;
    }

    int count = 0;
    bool firstRecord = true;
    // The earliest due date is kept as text; the 8-digit strings compare the same way as the
    // dates. This start value stays when no counted record has a due date.
    reviewDate = QStringLiteral("20500101");
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString record = line.mid(eq + 1);
        if (record.size() < 28)
            continue;
        const int flags = record.at(21).digitValue();
        // Only flag digits 0, 1, 4 and 5 are counted; a non-digit gives -1 and is skipped.
        const bool counted = (flags >= 0 && flags < 2) || flags == 4 || flags == 5;
        if (!counted) {
            firstRecord = false;
            continue;
        }
        const QString due = LeitnerDueDate(record, intervals);
        if (due.isEmpty())
            continue;
        // A record due on or before Today is counted.
        if (Today >= due.toInt())
            ++count;
        if (firstRecord || due < reviewDate)
            reviewDate = due;
        firstRecord = false;
    }
    LeitnerDueCountText = QString::number(count);
    return true;
}

// ---------------------------------------------------------------- promotion and demotion

void ShowPromotionMessage(const QString& text)
{
    // The shared FTimPromo window is used when it exists; otherwise a temporary one is made and
    // destroyed after it closes.
    std::unique_ptr<TFTimPromo> own;
    TFTimPromo* form = FTimPromo;
    if (!form) {
        own = std::make_unique<TFTimPromo>();
        form = own.get();
    }
    form->CongratLabel->setText(text);
    kit::Dialogs::execModal(form);
}

void PromotePair()
{
    // The tests rely on the order of the modes: those up to qaRange only stamp, qaHistory has its
    // own path, and the rest up to qaLeitner use boxes.
    if (QAMode < qaEqual || QAMode > qaLeitner)
        return;
    const int n = CurrentPairNo;
    if (!validPair(n))
        return;
    ++StatusCorrect;
    if (PairCorrectToday[n] < CorrectTodayCap)
        ++PairCorrectToday[n];
    if (PairCorrectTotal[n] < CorrectTotalCap)
        ++PairCorrectTotal[n];

    if (QAMode <= qaRange) {
        stampPair(n);
        return;
    }

    if (QAMode == qaHistory) {
        // Reaching ShortThreshold right answers today moves an unlearned pair to short term, and
        // NoPromotionSwitch blocks only the status change.
        if (PairCorrectToday[n] >= ShortThreshold && PairHistoryStatus[n] == hsUnlearned) {
            stampPair(n);
            if (!NoPromotionSwitch) {
                PairHistoryStatus[n] = hsShortTerm;
                PairPassState[n] = psNotAsked; // may come again in this pass, in its new group
                promotionMessage(QStringLiteral(
                    "Congratulations!! This Question has been promoted to the Short Term Learned category"));
            }
        }
        // One day counted per calendar day, on the answer that reaches the day's threshold.
        if (PairCorrectToday[n] == LongAnsThreshold && PairHistoryStatus[n] == hsShortTerm && PairLastDate[n] < Today) {
            if (!NoPromotionSwitch && PairLearnedDays[n] < LearnedDaysCap)
                ++PairLearnedDays[n];
            stampPair(n);
        }
        // Long term needs LongDayThreshold learned days, each added on a different calendar day.
        if (PairLearnedDays[n] >= LongDayThreshold && PairHistoryStatus[n] == hsShortTerm && !NoPromotionSwitch) {
            PairHistoryStatus[n] = hsLongTerm;
            PairPassState[n] = psNotAsked;
            promotionMessage(
                QStringLiteral("Congratulations!! This Question has been promoted to the Long Term Learned category"));
        }
        return;
    }

    // Leitner boxes: a right answer before the due date moves nothing unless allowed.
    if (IsLeitnerDue(n) || LeitnerPromoteBeforeDue == 1) {
        // A box below 1 is treated as box 1 first, so it moves to box 2.
        if (PairLeitnerBox[n] < 1)
            PairLeitnerBox[n] = 1;
        // At the top box the pair stays, but it is still stamped, which restarts its interval.
        if (PairLeitnerBox[n] < LeitnerBoxCount) {
            ++PairLeitnerBox[n];
            promotionMessage(QStringLiteral("Congratulations!! This Question has been promoted to Box # ") +
                             QString::number(PairLeitnerBox[n]));
        } else {
            promotionMessage(QStringLiteral("Congratulations!! This Question will remain in the highest Box - Box # ") +
                             QString::number(PairLeitnerBox[n]));
        }
        stampPair(n);
    }
}

void DemotePair()
{
    if (QAMode < qaEqual || QAMode > qaLeitner)
        return;
    const int n = CurrentPairNo;
    if (!validPair(n))
        return;
    // Unlike promotion, every mode stamps here.
    ++StatusIncorrect;
    if (PairIncorrectToday[n] < IncorrectCap)
        ++PairIncorrectToday[n];
    if (PairIncorrectTotal[n] < IncorrectCap)
        ++PairIncorrectTotal[n];
    stampPair(n);

    if (QAMode == qaHistory) {
        // In history mode any wrong answer resets today's right count and the learned days to
        // zero; the message appears only when the pair had left unlearned.
        if (PairHistoryStatus[n] != hsUnlearned)
            promotionMessage(QStringLiteral("Sorry - this Question will be demoted back to Unlearned status"));
        PairCorrectToday[n] = 0;
        PairLearnedDays[n] = 0;
        PairHistoryStatus[n] = hsUnlearned;
        return;
    }

    // Only boxes 2 and up move back to box 1; with LeitnerAllowRetry 1, answering No keeps the
    // box, though the stamp already restarted its interval.
    if (QAMode == qaLeitner && PairLeitnerBox[n] >= 2) {
        if (LeitnerAllowRetry == 1) {
            const kit::MsgResult answer = kit::Dialogs::message(
                QStringLiteral("Move Pair Back to Box #1?"),
                QStringLiteral("This Pair has been incorrectly answered and should be moved back to Box #1. Click the "
                               "'Yes' button to do this or the 'No' button if you wish to override"),
                kit::MsgIcon::Question, kit::MsgButtons::YesNo);
            if (answer == kit::MsgResult::Yes) {
                PairLeitnerBox[n] = 1;
                promotionMessage(QStringLiteral("This Question has been demoted back to Box 1"));
            }
        } else {
            PairLeitnerBox[n] = 1;
            promotionMessage(QStringLiteral("Sorry - this Question will be demoted back to Box 1"));
        }
    }
}

} // namespace qm
