#pragma once

// The progress block of the companion file: one fixed-width line per pair,
//
//     "Q&A" + pair number + "=" + 58 characters
//
// holding the pair's counters, stamps, Leitner box, history status, flags and identifier (layout
// in PairStats.cpp). The block is matched to the pairs by position: it begins at the first line of
// the file whose second and third characters are "&A", and from there each pair takes the next
// line, whatever it holds. A line without "=" counts as a pair without a line.
//
// Saving the companion file is one atomic write of the whole file:
//
//     kit::IniFile ini = NewCompanionFile(false);   // section and every option (DeckOptions.h)
//     ini.writeString(SettingsSection, "LastDayUsed", ...);   // the saver's own keys
//     ReplacePairStatsBlock(ini);                   // the block, pair 1 first, at the end
//     if (!ini.save(&error)) ...                     // nothing on disk changed; tell the user

#include <QString>
#include <QStringList>

namespace qm::kit {
class IniFile;
}

namespace qm {

/// Characters after "=" in a progress line.
constexpr int PairStatsFieldChars = 58;
/// Capacity of the builder a line is composed in (the longest line fits with room to spare).
constexpr int PairStatsLineCapacity = 76;

/// The fourteen numbers of a progress line as stored (no read rules, pass state still encoded).
struct PairStatsFields {
    int lastDate = 0;
    int correctToday = 0;
    int leitnerBox = 0;
    int correctTotal = 0;
    int incorrectToday = 0;
    int incorrectTotal = 0;
    int learnedDays = 0;
    int historyStatus = 0;
    int flags = 0;
    int lastTime = 0;
    int editDate = 0;
    int editTime = 0;
    int id = 0;
    int spare = 0;
};

/// Reads the fields of a raw line: blanks read as zeros, the fields start after the first "=",
/// a field that does not lie wholly inside the line reads 0, and a field holding other characters
/// reads as its leading digits (0 without any).
PairStatsFields ParsePairStatsLine(const QString& line);

/// Puts a line's fields into pair i's arrays with the read rules (the day's counters cleared when
/// the day changed, box 1 at least, missing times and edit dates as now, the pass bits taken off
/// the history and the flags). The pair's identifier and pass state are the caller's.
void SetPairFromStatsFields(size_t i, const PairStatsFields& f, bool dayChanged, int timeNow);

/// The line of pair pairNo from the per-pair arrays, with the interrupted-pass encoding:
/// the history status + 4 when the pair was missed in this pass, the flags + 4 when it was asked.
QString PairStatsLine(int pairNo);

/// The part of a default line that every pair shares: today, the zero counters with box 1, the
/// time, today and the time again; blanks replaced by "0".
QString DefaultPairStatsTail(int today, int timeOfDay);
/// "Q&A" + pairNo + "=" + tail + the identifier in 8 + 0 in 8.
QString DefaultPairStatsLine(int pairNo, const QString& tail, int id);

/// Index of the first line whose second and third characters are "&A", or -1.
int FindPairStatsBlockStart(const QStringList& lines);
/// Puts each pair's raw line (at most 76 characters) into PairStatsLines slot n-1 from the lines
/// of a statistics file; pairs beyond the end of the file keep "Z". PairStatsLines must be allocated.
void FillPairStatsLines(const QStringList& fileLines);

/// The lines of every pair, pair 1 first.
QStringList BuildPairStatsBlock();
/// Removes the old block (every line from the block start on that has "&A" as its second and
/// third characters, or is neither a key nor a section line; keys after it stay) and appends the
/// new block at the end.
void ReplacePairStatsBlock(kit::IniFile& ini);
/// The same with the block already built (BuildPairStatsBlock).
void ReplacePairStatsBlock(kit::IniFile& ini, const QStringList& block);
/// Loads path, replaces its block and writes the file once. False with a reason when the write failed.
bool SavePairStatsBlock(const QString& path, QString* error = nullptr);

/// Fills the per-pair arrays and PairPassState from PairStatsLines (the loader has put each pair's
/// raw line there and allocated the arrays), applying the read rules: today's counters are zeroed
/// when the deck was last used before today, box 0 reads 1, a zero time, edit date or identifier
/// becomes the current time, today or a new identifier, and the pass state is restored only with
/// "Resume" 1 or a quiet reopen. Reads "Resume" from the companion file first. A pair without a
/// line, or every pair when the companion file had no options (NewDeckSettings), gets a default
/// line, written into the statistics file at its place in the block in one write.
/// Returns false with a reason when that write failed (the arrays are filled all the same).
bool LoadPairStatistics(QString* error = nullptr);
/// The same on files the caller has already read: stats is the statistics file (its default lines
/// are written through it), companion the companion file "Resume" is read from; both may be the
/// same object. A load reads each file once and hands it on.
bool LoadPairStatistics(kit::IniFile& stats, const kit::IniFile& companion, QString* error = nullptr);

} // namespace qm
