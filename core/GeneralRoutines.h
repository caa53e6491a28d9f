#pragma once

// Small routines the whole program shares: dates and times, random numbers and pair
// identifiers, text trimming, folders, files and external programs.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qm {

// ---- the shuffled random generator

/// 197 uniform draws in [0, 1), index 1..197 (entry 0 unused).
inline std::array<double, 198> ShuffleTable{};
/// 1: the next ShuffledRandom call refills the table from a freshly seeded generator.
inline int ReseedRandom = 1;
/// The platform generator's state: seed = seed * 134775813 + 1 (mod 2^32), draw = seed / 2^32.
inline quint32 RandSeed = 0;

/// Seeds the platform generator from the clock (the monotonic high-resolution counter).
void RandomizeFromClock();
/// Tests: when set, RandomizeFromClock seeds with this value instead of the clock.
void SetFixedRandomSeedForTests(std::optional<quint32> seed);
/// One uniform draw in [0, 1) from the platform generator.
double PlatformRandom();
/// An integer 0..n-1 (0 when n is 0 or 1), drawn through the shuffle table.
int ShuffledRandom(int n, int reseed);

// ---- dates, times, text

/// date: an 8-character yyyymmdd text; the user's short-date order and separator.
QString FormatShortDate(const QString& date);
/// The same with an explicit order (0 m/d/y, 1 d/m/y, 2 y/m/d) and separator.
QString FormatShortDateAs(const QString& date, int order, const QString& separator);
/// The order (as above) and separator of a QLocale date format such as "dd.MM.yy"; "/" when the
/// format has no separator.
void ShortDateOrderOfFormat(const QString& format, int* order, QString* separator);
/// hh * 10000 + mm * 100 + ss of the current time (kit::Clock).
int TimeOfDayNumber();
/// yyyymmdd of today (kit::Clock).
int TodayNumber();
/// Appends value in decimal, padded on the left with blanks to width: QString::number and
/// rightJustified in one step, for texts composed once per pair of a deck.
void AppendNumber(QString& out, qint64 value, int width = 0);
/// count symbols: kind 1 digits, 2 letters, 3 digits and letters; kind 1 never starts with "0".
QString RandomString(int count, int kind);
/// RandomString(count, 1) read as a number, with the same draws; count 1 to 9.
int RandomNumber(int count);
QString TrimToWord(const QString& text);
QString RemoveAll(const QString& text, const QString& part);
QString ReplaceAll(const QString& text, const QString& part, const QString& replacement);
QString CopyLeft(const QString& text, int count);
/// Equal when only the case of the letters A to Z differs; every other character compares as it
/// is (category names are matched so).
bool SameTextAscii(const QString& a, const QString& b);
/// 1-based position of the last occurrence of part in text, 0 when none.
int LastPos(const QString& part, const QString& text);

// ---- files, folders, programs

/// Searches folder (depth first) for the newest file whose lower-case path contains name;
/// the result goes into NewestFileAge, which the caller empties first.
void FindNewestFile(const QString& folder, const QString& name);
/// Copies from (a file, or a pattern with * and ?) into the folder to; a name that exists gets
/// a new one ("Copy of ..."), never overwritten. Returns false when something could not be copied.
bool ShellCopyFiles(const QString& from, const QString& to);
/// Deletes the folder with everything below it; never follows symbolic links. Throws
/// std::runtime_error when something cannot be deleted (what was deleted stays deleted).
void DeleteFolderTree(const QString& folder);
/// Starts program with its arguments (never through a shell), keeps the windows painted while it
/// runs, and returns its exit code, or -1 when it cannot be started.
int RunAndWait(const QString& program, const QStringList& arguments);

// ---- printer metrics

inline int PrinterDpiX = 0, PrinterDpiY = 0, PrinterPageWidth = 0, PrinterPageHeight = 0, PrinterOffsetX = 0,
           PrinterOffsetY = 0;
inline double PageWidthInches = 0, PageHeightInches = 0, PageOffsetXInches = 0, PageOffsetYInches = 0;
/// Fills the printer metrics from the default printer's default settings (in qm_core_print).
void ReadPrinterMetrics();

} // namespace qm
