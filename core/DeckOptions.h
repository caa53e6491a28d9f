#pragma once

// The deck's study options: one global per key of the companion file (core/Globals.h), read when
// a deck is loaded, written when it is opened without options, saved or closed, and checked after
// every read and every options dialog. One table in DeckOptions.cpp lists every key in the order
// the file holds them, with its width, default and special rules; reading and writing both walk it.

#include "core/Globals.h"
#include "kit/base/IniFile.h"

#include <QString>
#include <QStringList>

namespace qm {

/// ValidateCaller when the options come from the companion file: ranges are repaired, not refused.
inline const QString ValidateFromFile = QStringLiteral("FromReadSetUp");

/// Reads every option of the companion file DeckSettingsPath into its variable and sets LoadStatus
/// from ValidateOptions. A file without options ("NoPriority" missing) first gets the values held
/// in memory written into it and is read once more; when that write fails the values in memory
/// are kept, and false is returned with the reason in error (LoadStatus is set all the same).
bool ReadFileOptions(QString* error = nullptr);
/// The same on the companion file already read by the caller (a load reads it once); the options
/// a file without them takes are written through ini.
bool ReadFileOptions(kit::IniFile& ini, QString* error = nullptr);

/// Writes every option into the companion file DeckSettingsPath (one atomic write of the whole
/// file; the progress block and other keys stay where they are) and the nine program settings
/// into the program settings file. NewFile: the file of a new student, whose range and frequency
/// keys get fixed values. Returns false with the reason when the companion file could not be written.
bool WriteFileOptions(bool NewFile, QString* error = nullptr);
/// The same into a file held in memory (the save composes the whole companion file and writes it
/// once). Keys already there are replaced in place; missing ones are inserted in table order in
/// front of the progress block, or at the end of the section. Writes the program settings too.
void WriteFileOptionsTo(kit::IniFile& ini, bool NewFile);

/// The companion file DeckSettingsPath as a save writes it, not yet on disk: emptied (its encoding
/// kept), with the section line and every option. The caller adds its own keys and the progress
/// block (ReplacePairStatsBlock) and writes it once with save().
kit::IniFile NewCompanionFile(bool NewFile);

/// 1 valid, 0 invalid, 3 the deck has no pairs; shows its messages itself. The caller puts its
/// name into ValidateCaller first (ValidateFromFile when reading the file).
int ValidateOptions();

/// Opens the companion file in the external text editor, waits for it and reads the options again.
/// Returns false when the editor was already open or could not be started.
bool EditStatisticsFile();

/// Review intervals in days: box 1 0, box 2 box2Interval, box k (3..9) box2Interval * (ratio/10)^(k-2)
/// as a running product of doubles, each rounded to the nearest integer, halves to even.
LeitnerIntervalArray ComputeLeitnerIntervals(int box2Interval, int ratio);

/// A font style text ("[fsBold][fsItalic]..."): bits 1 bold, 2 italic, 4 underline, 8 strike-out,
/// each set when its name occurs anywhere in the text.
int FontStyleFromText(const QString& text);
/// The question (or answer) font name option: "A" stands for a missing font and gives "Arial"
/// (or "Tahoma") at size 12, plain, black; any other name is taken as it is.
void ApplyFontNameOption(bool question, const QString& name);
/// The style bits as a style text, in the order bold, italic, underline, strike-out; empty for none.
QString FontStyleText(int style);

/// The categories of the "By Category" range as "SelectedRangeString" holds them: the names joined
/// by ",". A list that this plain join would not give back exactly (a name holding a comma, a blank
/// at either end of the value, which the ini reader trims, or the lone name "1", which means none)
/// is written as ",name,name," instead, a backslash in front of every backslash and comma inside a
/// name. No plain join of names without commas begins with ",", so every file written the plain
/// way reads as it always did (one that begins with "," and holds no backslash reads the same
/// either way).
QString JoinIncludedCategories(const QStringList& names);
/// The list back from the value; "1" (the missing-key default) gives none.
QStringList SplitIncludedCategories(const QString& value);

/// Every key in the order it is written (companion file keys only).
QStringList DeckOptionKeys();

} // namespace qm
