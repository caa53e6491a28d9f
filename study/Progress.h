#pragma once

// Learning progress of the pairs of the open deck: right and wrong counters, the last-asked
// stamp, the learned category of the history mode and the Leitner box with its due test.

#include "core/DeckOptions.h" // ComputeLeitnerIntervals, shared with the deck options
#include "core/Globals.h"

#include <QString>

namespace qm {

/// A right answer to CurrentPairNo (modes 1-5 only).
void PromotePair();
/// A wrong answer to CurrentPairNo (modes 1-5 only); the answer window has already marked it missed.
void DemotePair();
/// Shows the "Pair Promotion" window modally with text.
void ShowPromotionMessage(const QString& text);

/// Whole elapsed 24-hour periods from the stamp (d1, t1) to (d2, t2); dates yyyymmdd, times
/// hhmmss. -1 when the second stamp is earlier. A first date that is no calendar date counts as
/// long ago, so a damaged stamp makes the pair due instead of hiding it.
int DaysBetweenStamps(int d1, int d2, int t1, int t2);
/// Day count of a yyyymmdd date from a fixed origin; -1 when it is no calendar date.
qint64 DayNumberOf(int yyyymmdd);
/// Review interval in days of a Leitner box: 0 for box 1 and any value outside 2..9.
int LeitnerIntervalOfBox(int box, const LeitnerIntervalArray& intervals);
/// Whether pair n's Leitner box is due for review now (Today and the time of day).
bool IsLeitnerDue(int n);
/// The same for a given day (yyyymmdd) and time of day (hhmmss): the selection tests every pair
/// against one reading of the clock.
bool IsLeitnerDueAt(int n, int today, int timeOfDay);
/// Due date (yyyymmdd) of the progress record text (what follows "=" in a "Q&A" line); empty when
/// the record's date or time is not readable.
QString LeitnerDueDate(const QString& record, const LeitnerIntervalArray& intervals);
/// For the Subject Outline: reads the companion file at path once, sets LeitnerDueCountText to the
/// number of enabled pairs due today or earlier and reviewDate to the earliest due date. A file
/// without progress lines of its own gives "N/A" and "Multi-User: N/A". Returns false (with "N/A"
/// in both) when the file cannot be read. Damaged records are skipped.
bool ReadLeitnerDueCount(const QString& path, QString& reviewDate);

} // namespace qm
