/*
 * Reads and writes a deck's option values, which live in program globals, through one static table
 * of keys. Each row names an INI key, how its text maps onto a global, its value when the key is
 * missing, and optional hooks that run after reading or that supply the value to write.
 * ReadFileOptions first puts an options section into a deck file that has none. It then reads
 * every row in table order, derives the Leitner intervals and validates, and only after that
 * applies colours and fonts. WriteFileOptionsTo walks the same table the other way: program-wide
 * keys go to the settings file, and deck keys go into the deck's section ahead of the pair
 * progress block. Helpers convert font styles, category lists and Leitner intervals to and from
 * their stored text.
 */
#include "core/DeckOptions.h"

#include "core/DeckFiles.h"
#include "core/CompanionMerge.h"

#include "core/AppHooks.h"
#include "core/DeckStore.h"
#include "core/DeckWriteGate.h"
#include "core/GeneralRoutines.h"
#include "core/PairLists.h"
#include "core/PairStats.h"
#include "core/PathLimits.h"
#include "core/Settings.h"
#include "core/TOstring.h"
#include "kit/base/Dialogs.h"
#include "kit/base/IniFile.h"
#include "kit/base/Shell.h"
#include "kit/base/WaitCursor.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace qm {

using kit::WaitCursor;

namespace {

// ---------------------------------------------------------------- the key table

enum class Kind {
    Int,         // decimal in a field of `width`
    Text,        // as it is, at most maxChars read (0: no limit)
    Colour,      // decimal in a field of 10; converted only when the options are valid
    FontStyle,   // "[fsBold][fsItalic]..."; converted only when the options are valid
    FontName,    // "A" = missing; converted only when the options are valid
    Categories,  // IncludedCategories joined by ","
    LeitnerBox2, // LeitnerIntervals[2]
    // The two Setting kinds are stored in the program settings file, not in the deck, so isSetting
    // routes them away from the deck section on both read and write.
    SettingInt,  // program settings file, width 3
    SettingText, // program settings file
};

// Bits are OR'd into OptionKey::flags, and withFlags adds to any bits already set, so a row can
// combine NotRead with NotOnNewFile or with OneMeansEmpty.
enum Flags : unsigned {
    NoFlags = 0,
    NotRead = 1,        // written only
    // "1" is the usual missing text of paths and names, so this flag lets a missing key and a
    // stored "1" both end up as an empty value in memory.
    OneMeansEmpty = 2,  // a stored "1" reads as empty
    NotOnNewFile = 4,   // not written into a new student's file
};

// One row of the table; only the fields its kind uses are filled in. The chaining setters return
// the row itself, so a table line can add hooks, new-file text or flags to a row built by the
// helpers below.
struct OptionKey {
    const char* key;
    Kind kind;
    int width = 3;
    int* intVar = nullptr;
    QString* textVar = nullptr;
    int missing = 0;                     // Int, SettingInt
    const char* missingText = "";        // Text, Colour, FontStyle, FontName, SettingText
    const int* missingFrom = nullptr;    // Int: the missing value is this variable's
    int maxChars = 0;
    unsigned flags = NoFlags;
    const char* newFileText = nullptr;   // written instead when NewFile
    // Called right after this row's value is stored, whether or not the key was present, with the
    // whole file so it can consult legacy keys; it sees only rows above it in the table.
    void (*afterRead)(const kit::IniFile& ini) = nullptr;
    int (*valueToWrite)(bool newFile) = nullptr; // Int: the value written instead of *intVar

    OptionKey& after(void (*f)(const kit::IniFile&)) { afterRead = f; return *this; }
    OptionKey& writes(int (*f)(bool)) { valueToWrite = f; return *this; }
    OptionKey& onNewFile(const char* text) { newFileText = text; return *this; }
    OptionKey& withFlags(unsigned f) { flags |= f; return *this; }
    OptionKey& missingAs(const int* var) { missingFrom = var; return *this; }
};

constexpr int PathChars = MaxPathChars;

// The builders fill only the fields their kind reads; every other field keeps its default from
// OptionKey, for instance width 3 for Int unless given.
OptionKey Int(const char* key, int& var, int missing, int width = 3)
{
    OptionKey k{key, Kind::Int};
    k.intVar = &var;
    k.missing = missing;
    k.width = width;
    return k;
}

OptionKey Text(const char* key, QString& var, const char* missing, int maxChars = 0)
{
    OptionKey k{key, Kind::Text};
    k.textVar = &var;
    k.missingText = missing;
    k.maxChars = maxChars;
    return k;
}

OptionKey Colour(const char* key, int& var, const char* missing)
{
    OptionKey k{key, Kind::Colour};
    k.intVar = &var;
    k.width = 10;
    k.missingText = missing;
    return k;
}

// The missing text "1" contains none of the style names, so a missing style reads as 0 through
// FontStyleFromText.
OptionKey Style(const char* key, int& var)
{
    OptionKey k{key, Kind::FontStyle};
    k.intVar = &var;
    k.missingText = "1";
    return k;
}

// "A" is the missing marker that ApplyFontNameOption turns into that side's default font, size,
// style and colour.
OptionKey Font(const char* key, QString& var)
{
    OptionKey k{key, Kind::FontName};
    k.textVar = &var;
    k.missingText = "A";
    return k;
}

OptionKey SettingInt(const char* key, int& var, int missing, unsigned flags = NoFlags)
{
    OptionKey k{key, Kind::SettingInt};
    k.intVar = &var;
    k.missing = missing;
    k.flags = flags;
    return k;
}

// OneMeansEmpty is always added here; readKeys also clears an empty or "1" value for every
// SettingText row.
OptionKey SettingText(const char* key, QString& var, unsigned flags = NoFlags)
{
    OptionKey k{key, Kind::SettingText};
    k.textVar = &var;
    k.missingText = "1";
    k.flags = flags | OneMeansEmpty;
    return k;
}

// Bounds are inclusive: clampInt(12, 3, 9) gives 9, clampInt(-4, 0, 999) gives 0, and clampInt(5,
// 3, 9) gives 5.
int clampInt(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// ---- rules attached to single keys

void afterMode(const kit::IniFile& ini)
{
    // NoPriority is read before every row whose hook looks at QAMode. A missing key already reads
    // as qaEqual, so only a stored 0 falls back to the legacy switches, which are tried in the
    // order UseList, UseRange, UseHistory; a file with two of them on takes the first.
    if (QAMode == 0) {
        // Older files kept the mode in three switches.
        const QString& s = SettingsSection;
        if (ini.readInt(s, QStringLiteral("UseList"), 0) == 1)
            QAMode = qaPriorityList;
        else if (ini.readInt(s, QStringLiteral("UseRange"), 0) == 1)
            QAMode = qaRange;
        else if (ini.readInt(s, QStringLiteral("UseHistory"), 0) == 1)
            QAMode = qaHistory;
        else
            QAMode = qaEqual;
    } else if (QAMode < qaEqual || QAMode > qaFastTimed) {
        // No mode of the program: the selection would have nothing to go by.
        QAMode = qaEqual;
    }
}

// Hooked to PseudoFIB, the last of the three stored switches, so all three are read by the time it
// runs; without AutoPairTypesSwitch the On flags keep whatever they held.
void afterPseudoFIB(const kit::IniFile&)
{
    if (AutoPairTypesSwitch) {
        FIBAsStandardOn = FIBAsStandard != 0;
        PseudoMCOn = PseudoMC != 0;
        PseudoFIBOn = PseudoFIB != 0;
    }
}

// With resume off, both browse positions restart at pair 1, overriding what EnterBrowseQNumber and
// ExitBrowseQNumber read just above.
void afterResume(const kit::IniFile&)
{
    if (Resume == 0) {
        PairBeforeBrowse = 1;
        BrowsePairNo = 1;
    }
}

// Only the value in memory changes; what is written back comes from writeTwoKLimit.
void afterTwoKLimit(const kit::IniFile&)
{
    if (ReadOnlyDeck == 1)
        TwoKLimit = 0;
}

// A stored 0 takes the kind from the legacy UseEntireFile switch: 1 gives rkEntireFile, anything
// else gives rkPairRange.
void afterRangeKind(const kit::IniFile& ini)
{
    if (RangeKind == 0)
        RangeKind = ini.readInt(SettingsSection, QStringLiteral("UseEntireFile"), 0) == 1 ? rkEntireFile : rkPairRange;
}

void afterLeitnerBoxes(const kit::IniFile&)
{
    // A box is one digit of the progress line.
    LeitnerBoxCount = clampInt(LeitnerBoxCount, 3, 9);
}

void afterLeitnerRatio(const kit::IniFile&)
{
    // The range the Leitner dialog offers; outside it the intervals shrink to nothing or overflow.
    LeitnerRatio = clampInt(LeitnerRatio, 15, 25);
}

// Box 2 is the seed that ComputeLeitnerIntervals multiplies up to box 9; the cap keeps it within
// the three-digit width it is written with.
void afterLeitnerInterval(const kit::IniFile&)
{
    LeitnerIntervals[2] = clampInt(LeitnerIntervals[2], 0, 999);
}

// The file stores three generic rollover keys. This hook copies the first two into the pair of
// variables of the mode read earlier, which is the reverse of the mapping WriteFileOptionsTo
// applies before writing. In other modes the per-mode variables are left as they were.
void afterRollovers(const kit::IniFile&)
{
    if (QAMode == qaPriorityList) {
        PriorityRollover = UnlearnedRollover;
        OtherRollover = STLearnedRollover;
    } else if (QAMode == qaRange) {
        InRangeRollover = UnlearnedRollover;
        OutOfRangeRollover = STLearnedRollover;
    }
}

// Hooked to JRate, which comes after CRate in the table, so both rates have been read when it
// runs.
void afterRate(const kit::IniFile&)
{
    // A cheer every CRate-th right answer: 0 would divide by zero.
    if (CRate < 1)
        CRate = 1;
    if (JRate < 1)
        JRate = 1;
}

// The pass count is kept only while Resume is 1 or QuietReopen is set; otherwise 0 is written,
// whatever PassAskedCount holds.
int writePassTotal(bool)
{
    return (Resume == 1 || QuietReopen) ? PassAskedCount : 0;
}

// A new student's file always starts with 0; otherwise the current value, which afterTwoKLimit may
// have zeroed for a read-only deck, is written.
int writeTwoKLimit(bool newFile)
{
    return newFile ? 0 : TwoKLimit;
}

// Returns the available size of the primary screen. Without a GUI application or a screen it
// returns INT_MAX in both directions, so the std::min in the writers below leaves sizes unchanged.
QSize fullScreenClient()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = app->primaryScreen())
            return screen->availableGeometry().size();
    }
    return QSize(INT_MAX, INT_MAX);
}

// These change only the written value, never the variable: a negative left or top is stored as 0,
// and a width or height is capped by the available screen. For example, a QWidth of 2500 on a
// screen whose available width is 1920 is written as 1920.
int writeQLeft(bool) { return std::max(QLeft, 0); }
int writeQTop(bool) { return std::max(QTop, 0); }
int writeQWidth(bool) { return std::min(QWidth, fullScreenClient().width()); }
int writeQHeight(bool) { return std::min(QHeight, fullScreenClient().height()); }
int writeALeft(bool) { return std::max(ALeft, 0); }
int writeATop(bool) { return std::max(ATop, 0); }
int writeAWidth(bool) { return std::min(AWidth, fullScreenClient().width()); }
int writeAHeight(bool) { return std::min(AHeight, fullScreenClient().height()); }

// The table is built on the first call and never changed afterwards. Rows are read and written in
// this order, and the after-hooks rely on it, because a hook sees only the values of rows above
// its own. PendingFonts keeps pointers to rows, which stay valid because the vector is static and
// never resized.
const std::vector<OptionKey>& optionTable()
{
    static const std::vector<OptionKey> table = [] {
        std::vector<OptionKey> t;
        t.push_back(Int("Center", Center, 0));
        t.push_back(Int("CenterV", CenterV, 0));
        t.push_back(Int("DefaultBiDirQ", DefaultBiDirQ, 0));
        t.push_back(Int("DefaultBiDirA", DefaultBiDirA, 0));
        t.push_back(Int("CheckCase", CheckCase, 0));
        t.push_back(Int("CheckOrder", CheckOrder, 0));
        t.push_back(Int("QOnly", QOnly, 0));
        t.push_back(Int("NoScale", NoScale, 0));
        t.push_back(Int("ConfirmDelete", ConfirmDelete, 1));
        t.push_back(Int("ClearFIB", ClearFIB, 1));
        t.push_back(Int("RandomizeMC", RandomizeMC, 0));
        t.push_back(Int("ContinueOnCorrect", ContinueOnCorrect, 0));
        t.push_back(Int("SyncWin", SyncWin, 1));
        t.push_back(Int("KeepQOpen", KeepQOpen, 0));
        // The mode is stored under NoPriority; ReadFileOptions also uses this key to tell whether
        // a deck has options at all.
        t.push_back(Int("NoPriority", QAMode, qaEqual).after(afterMode));
        t.push_back(Int("PriorityFromBrowse", ModeBeforeBrowse, 1));
        t.push_back(Int("EnterBrowseQNumber", PairBeforeBrowse, 1));
        t.push_back(Int("ExitBrowseQNumber", BrowsePairNo, 1));
        t.push_back(Int("AnsFirst", AnsFirst, 0));
        t.push_back(Int("RandAnsFirst", RandAnsFirst, 0));
        t.push_back(Int("IncludeDisabled", IncludeDisabled, 0));
        t.push_back(Int("FIBAsStandard", FIBAsStandard, 0));
        t.push_back(Int("PseudoMC", PseudoMC, 0));
        t.push_back(Int("PseudoFIB", PseudoFIB, 0).after(afterPseudoFIB));
        t.push_back(SettingInt("MultiUser", MultiUser, 0, NotRead));
        t.push_back(SettingInt("StoreLocal", StoreLocal, 0, NotRead));
        t.push_back(Int("UseTimer", UseTimer, 0));
        t.push_back(Int("ShowCountdown", ShowCountdown, 1));
        t.push_back(Int("Resume", Resume, 0).after(afterResume));
        t.push_back(Int("IntermediatePassTotal", PassAskedCount, 0, 4).writes(writePassTotal));
        t.push_back(Int("NumSeconds", NumSeconds, 5));
        t.push_back(Int("OnePass", OnePass, 0));
        t.push_back(Int("TwoKLimit", TwoKLimit, 1).after(afterTwoKLimit).writes(writeTwoKLimit));
        t.push_back(Int("Numerical", Numerical, 1));
        t.push_back(Int("Reverse", Reverse, 0));
        t.push_back(Int("GoToMode", GoToMode, 0));
        // For a new student's file the onNewFile text is written verbatim instead of the current
        // value, so the range restarts at 1 to 3 and the frequencies at their defaults.
        t.push_back(Int("LowRange", LowRange, 1).onNewFile("1"));
        t.push_back(Int("HighRange", HighRange, 3).onNewFile("3"));
        t.push_back(Int("LowLeitner", LowLeitner, 1).onNewFile("1"));
        t.push_back(Int("HighLeitner", HighLeitner, 3).onNewFile("3"));
        t.push_back(Int("Frequency", Frequency, 50).onNewFile("50"));
        t.push_back(Int("UnFrequency", UnFrequency, 80).onNewFile("80"));
        t.push_back(Int("ShortFrequency", ShortFrequency, 10).onNewFile("10"));
        t.push_back(Int("LongFrequency", LongFrequency, 10).onNewFile("10"));
        t.push_back(Int("UseNamedRange", RangeKind, 0).after(afterRangeKind).onNewFile("3"));
        t.push_back(Text("RangeName", RangeName, "1", 20).onNewFile(""));
        // Write-only and left out of a new file: the deck never replaces the value in memory.
        t.push_back(Text("IntroAudio", IntroAudio, "", PathChars).withFlags(NotRead | NotOnNewFile));
        {
            // SelectedRangeString has no variable of its own. It stores IncludedCategories through
            // JoinIncludedCategories and SplitIncludedCategories, and a missing key reads as "1",
            // which splits to no categories.
            OptionKey k{"SelectedRangeString", Kind::Categories};
            k.missingText = "1";
            k.maxChars = 2200;
            t.push_back(k.onNewFile(""));
        }
        t.push_back(Int("PromoMessage", PromoMessage, pmRegular));
        t.push_back(Int("LeitnerBoxes", LeitnerBoxCount, 5).after(afterLeitnerBoxes));
        t.push_back(Int("LeitnerRatio", LeitnerRatio, 20).after(afterLeitnerRatio));
        {
            // Only box 2's interval is stored; boxes 3 to 9 are computed after all rows are read.
            OptionKey k{"LeitnerInterval", Kind::LeitnerBox2};
            k.missing = 3;
            t.push_back(k.after(afterLeitnerInterval));
        }
        t.push_back(Int("LeitnerAskBeforeDue", LeitnerAskBeforeDue, 0));
        t.push_back(Int("LeitnerPromoteBeforeDue", LeitnerPromoteBeforeDue, 0));
        t.push_back(Int("LeitnerAllowRetry", LeitnerAllowRetry, 0));
        t.push_back(Int("ShortThreshold", ShortThreshold, 2));
        t.push_back(Int("LongAnsThreshold", LongAnsThreshold, 2));
        t.push_back(Int("LongDayThreshold", LongDayThreshold, 2));
        t.push_back(Int("UnlearnedRollover", UnlearnedRollover, 0));
        t.push_back(Int("STLearnedRollover", STLearnedRollover, 0));
        t.push_back(Int("LTLearnedRollover", LTLearnedRollover, 0).after(afterRollovers));
        t.push_back(Int("QLeft", QLeft, 30, 4).writes(writeQLeft));
        t.push_back(Int("QTop", QTop, 52, 4).writes(writeQTop));
        t.push_back(Int("QWidth", QWidth, 610, 4).writes(writeQWidth));
        t.push_back(Int("QHeight", QHeight, 376, 4).writes(writeQHeight));
        t.push_back(Int("ALeft", ALeft, 30, 4).writes(writeALeft));
        t.push_back(Int("ATop", ATop, 52, 4).writes(writeATop));
        t.push_back(Int("AWidth", AWidth, 610, 4).writes(writeAWidth));
        t.push_back(Int("AHeight", AHeight, 376, 4).writes(writeAHeight));
        t.push_back(Text("PrintResult", PrintResult, "0201503000150000200", 17));
        t.push_back(Text("PrintTestResult", PrintTestResult, "00000110020"));
        t.push_back(Int("XScale", XScale, 100, 4));
        t.push_back(Int("YScale", YScale, 100, 4));
        t.push_back(Font("QFontName", QFontName));
        t.push_back(Int("QFontSize", QFontSize, 12, 4));
        // A missing key takes the value QFontSize got from its own row above, instead of 12; the
        // same holds for the next two rows and for APCFontSize with AFontSize.
        t.push_back(Int("QPTFontSize", QPTFontSize, 12, 4).missingAs(&QFontSize));
        t.push_back(Int("QPCFontSize", QPCFontSize, 12, 4).missingAs(&QFontSize));
        t.push_back(Int("QPTestFontSize", QPTestFontSize, 12, 4).missingAs(&QFontSize));
        t.push_back(Style("QFontStyle", QFontStyle));
        t.push_back(Colour("QFontColor", QFontColor, "1"));
        t.push_back(Font("AFontName", AFontName));
        t.push_back(Int("AFontSize", AFontSize, 12, 4));
        t.push_back(Int("OriginalFontSize", OriginalFontSize, 1, 4));
        t.push_back(Int("PrintOrient", PrintOrient, 0, 4));
        t.push_back(Int("AnswerFontForStrings", AnswerFontForStrings, sfAnswer, 4));
        t.push_back(Int("APCFontSize", APCFontSize, 12, 4).missingAs(&AFontSize));
        t.push_back(Style("AFontStyle", AFontStyle));
        t.push_back(Colour("AFontColor", AFontColor, "1"));
        t.push_back(Colour("MWCurBkGndColor", MWCurBkGndColor, "16777215"));
        t.push_back(Colour("QCurBkGndColor", QCurBkGndColor, "16777215"));
        t.push_back(Colour("ACurBkGndColor", ACurBkGndColor, "16777215"));
        t.push_back(Colour("IntCurBkGndColor", IntCurBkGndColor, "16777215"));
        // Like MultiUser, StoreLocal and AllowMulti, StartDIR is only written from this table,
        // never read by readKeys.
        t.push_back(SettingText("StartDIR", StartDIR, NotRead));
        t.push_back(SettingInt("UseLastOpenDIR", UseLastOpenDIR, 1));
        t.push_back(SettingInt("AllowColorCoding", AllowColorCoding, 0));
        t.push_back(SettingInt("UseStartDIR", UseStartDIR, 0));
        t.push_back(SettingText("TextEditor", TextEditor));
        t.push_back(SettingText("GraphicsEditor", GraphicsEditor));
        t.push_back(SettingInt("AllowMulti", AllowMulti, 0, NotRead));
        t.push_back(Text("GraphicsDIR", GraphicsDIR, "1", PathChars));
        t.push_back(Text("SoundDIR", SoundDIR, "1", PathChars));
        // Unlike GraphicsDIR and SoundDIR, a "1" read here becomes an empty folder name.
        t.push_back(Text("CJDIR", CJDIR, "1", PathChars).withFlags(OneMeansEmpty));
        t.push_back(Int("UseGraphicsDIR", UseGraphicsDIR, 0));
        t.push_back(Int("UseSoundDIR", UseSoundDIR, 0));
        t.push_back(Int("UseCJDIR", UseCJDIR, 0));
        t.push_back(Int("EnableHints", EnableHints, 1));
        t.push_back(Int("EnableComments", EnableComments, 1));
        t.push_back(Int("EnableTips", EnableTips, 1));
        t.push_back(Int("EnableGraphics", EnableGraphics, 1));
        t.push_back(Int("FlashCI", FlashCI, 1));
        t.push_back(Int("AutoPlayAudio", AutoPlayAudio, 1));
        t.push_back(Int("EnableAudioVideo", EnableAudioVideo, 1));
        t.push_back(Int("EnableRTFLinks", EnableRTFLinks, 1));
        t.push_back(Int("NoComment", NoComment, 0));
        t.push_back(Int("ShowForAllQ", ShowForAllQ, 0));
        t.push_back(Text("AllQGraphic", AllQGraphic, "1", PathChars).withFlags(OneMeansEmpty));
        t.push_back(Int("ShowForAllA", ShowForAllA, 0));
        t.push_back(Text("AllAGraphic", AllAGraphic, "1", PathChars).withFlags(OneMeansEmpty));
        t.push_back(Int("EnableC", EnableC, 0));
        t.push_back(Int("EnableJ", EnableJ, 0));
        t.push_back(Int("CRate", CRate, 1));
        t.push_back(Int("JRate", JRate, 1).after(afterRate));
        t.push_back(Int("AutoPilot", AutoPilot, 0));
        t.push_back(Int("AutoQTime", AutoQTime, 5));
        t.push_back(Int("AutoATime", AutoATime, 5));
        t.push_back(Int("LastCharCode", LastCharCode, 100));
        t.push_back(Text("LastFontName", LastFontName, "Arial", 100));
        t.push_back(Int("LastCharset", LastCharset, 1));
        return t;
    }();
    return table;
}

// Rows of these kinds are excluded from DeckOptionKeys and are written through WriteSettingString
// instead of into the deck section.
bool isSetting(const OptionKey& k)
{
    return k.kind == Kind::SettingInt || k.kind == Kind::SettingText;
}

// ---------------------------------------------------------------- conversions

double roundHalfEven(double value)
{
    // Exact halves go to the even neighbour: 4.5 gives 4, 5.5 gives 6, and 6.75 gives 7. Negative
    // values work the same way because floor rounds down: -2.5 has floor -3 and fraction 0.5,
    // fmod(-3, 2) is -1, so the result is -2.
    const double down = std::floor(value);
    const double fraction = value - down;
    if (fraction > 0.5)
        return down + 1;
    if (fraction < 0.5)
        return down;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1;
}

// ---------------------------------------------------------------- reading

/// Colours and font texts as read; they take effect only when the options are valid.
struct PendingFonts {
    // Each entry pairs a Colour, FontStyle or FontName row with its raw text, in table order.
    std::vector<std::pair<const OptionKey*, QString>> values;
};

QString limited(const QString& text, int maxChars)
{
    // A limit of 0 or less keeps the text whole.
    return maxChars > 0 ? text.left(maxChars) : text;
}

// Fills the globals from the options section row by row. NotRead rows are skipped entirely, hooks
// included. A missing Int key takes the row's default, or the current value of its missingFrom
// variable. Colour and font rows are only collected into pending, for ReadFileOptions to apply
// after validation.
void readKeys(const kit::IniFile& ini, PendingFonts& pending)
{
    const QString& section = SettingsSection;
    for (const OptionKey& k : optionTable()) {
        if (k.flags & NotRead)
            continue;
        const QString key = QString::fromLatin1(k.key);
        switch (k.kind) {
        case Kind::Int:
            *k.intVar = ini.readInt(section, key, k.missingFrom ? *k.missingFrom : k.missing);
            break;
        case Kind::LeitnerBox2:
            LeitnerIntervals[2] = ini.readInt(section, key, k.missing);
            break;
        case Kind::Text: {
            QString value = limited(ini.readString(section, key, QString::fromLatin1(k.missingText)), k.maxChars);
            if ((k.flags & OneMeansEmpty) && value == QLatin1String("1"))
                value.clear();
            *k.textVar = value;
            break;
        }
        case Kind::Colour:
        case Kind::FontStyle:
        case Kind::FontName:
            pending.values.emplace_back(&k, ini.readString(section, key, QString::fromLatin1(k.missingText)));
            break;
        case Kind::Categories: {
            IncludedCategories = SplitIncludedCategories(
                limited(ini.readString(section, key, QString::fromLatin1(k.missingText)), k.maxChars));
            break;
        }
        case Kind::SettingInt: {
            const int value = ReadSettingInt(key);
            *k.intVar = value == 30000 ? k.missing : value;
            break;
        }
        case Kind::SettingText: {
            QString value = ReadSettingString(key);
            if (value.isEmpty() || value == QLatin1String("1"))
                value.clear();
            *k.textVar = value;
            break;
        }
        }
        // The hook runs after the row's own value is stored, so it may correct it, for example
        // clamping LeitnerRatio.
        if (k.afterRead)
            k.afterRead(ini);
    }
}

// Applies the deferred colour, style and font-name texts in two passes over pending, which keeps
// the order described below.
void applyPendingFonts(const PendingFonts& pending)
{
    // Colours and styles first: the missing-font rule of a name then overrides them.
    for (const auto& [k, text] : pending.values) {
        if (k->kind == Kind::Colour)
            *k->intVar = kit::IniFile::parseInt(text);
        else if (k->kind == Kind::FontStyle)
            *k->intVar = FontStyleFromText(text);
    }
    for (const auto& [k, text] : pending.values) {
        if (k->kind != Kind::FontName)
            continue;
        // Only the QFontName row counts as the question side. A name of "A" also resets that
        // side's size, style and colour, which is why this pass runs after the first one.
        ApplyFontNameOption(k->textVar == &QFontName, text);
    }
}

// ---------------------------------------------------------------- validation helpers

void dataWarning(const QString& caption, const QString& text)
{
    kit::Dialogs::message(caption, text, kit::MsgIcon::Warning);
}

// whatWasInvalid ends mid-sentence and the fixed text continues it, giving "...has caused the Low
// Range and/or High Range values to be invalid.  These values have been reset to "1" and "3"
// respectively...".
QString rangeResetMessage(const QString& whatWasInvalid)
{
    TOstring msg(400);
    msg.AddText(QStringLiteral("A recent change made to this file has caused the ") + whatWasInvalid);
    msg.AddText(QStringLiteral("reset to \"1\" and \"3\" respectively to allow Quizmark to continue "));
    msg.AddText(QStringLiteral("without an error.  You may wish to change these settings to your "));
    msg.AddText(QStringLiteral("desired values consistent with the current file status."));
    return msg.Text();
}

bool folderExists(const QString& path)
{
    // An empty path counts as missing rather than naming the current directory.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Returns the full path of the first name, in list order, that QStandardPaths finds on the
// executable search path.
QString defaultTextEditor()
{
    // Plain text editors of the usual desktops; xdg-open as the last resort.
    for (const char* name : {"mousepad", "featherpad", "leafpad", "pluma", "xed", "gedit", "kate"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QStringLiteral("xdg-open");
}

} // namespace

// ---------------------------------------------------------------- public routines

void ApplyFontNameOption(bool question, const QString& name)
{
    // "A" is the missing marker. It sets that side's name to Arial for the question or Tahoma for
    // the answer, with size 12, style 0 and colour 0. Any other name is stored as given, without
    // checking that such a font exists.
    if (name == QLatin1String("A")) {
        (question ? QFontName : AFontName) = question ? QStringLiteral("Arial") : QStringLiteral("Tahoma");
        (question ? QFontSize : AFontSize) = 12;
        (question ? QFontStyle : AFontStyle) = 0;
        (question ? QFontColor : AFontColor) = 0;
    } else {
        (question ? QFontName : AFontName) = name;
    }
}

// Each style name is searched for anywhere in the text, so order and brackets do not matter:
// "[fsItalic][fsBold]" gives 3. The bits are 1 bold, 2 italic, 4 underline and 8 strike-out.
int FontStyleFromText(const QString& text)
{
    int style = 0;
    if (text.contains(QLatin1String("fsBold")))
        style |= 1;
    if (text.contains(QLatin1String("fsItalic")))
        style |= 2;
    if (text.contains(QLatin1String("fsUnderline")))
        style |= 4;
    if (text.contains(QLatin1String("fsStrikeOut")))
        style |= 8;
    return style;
}

// Inverse of FontStyleFromText, in a fixed order: 5 gives "[fsBold][fsUnderline]", 0 gives an
// empty string, and bits above 8 are ignored.
QString FontStyleText(int style)
{
    QString text;
    if (style & 1)
        text += QLatin1String("[fsBold]");
    if (style & 2)
        text += QLatin1String("[fsItalic]");
    if (style & 4)
        text += QLatin1String("[fsUnderline]");
    if (style & 8)
        text += QLatin1String("[fsStrikeOut]");
    return text;
}

// Box 2 seeds the chain. Each later box multiplies the previous unrounded product by ratio/10, and
// rounding happens only when a box is stored, so rounding errors do not build up. With box 2 at 3
// and ratio 15, the products 4.5, 6.75 and 10.125 give 4, 7 and 10. With ratio 20, boxes 3 to 9
// are 6, 12 and so on up to 384. Boxes 0 and 1 stay 0.
LeitnerIntervalArray ComputeLeitnerIntervals(int box2Interval, int ratio)
{
    LeitnerIntervalArray intervals{};
    intervals[2] = box2Interval;
    const double r = ratio / 10.0;
    double product = box2Interval;
    for (int box = 3; box <= 9; ++box) {
        product *= r;
        intervals[static_cast<size_t>(box)] = static_cast<int>(roundHalfEven(product));
    }
    return intervals;
}

// Names are joined plainly with commas unless a name contains a comma, the joined text has leading
// or trailing spaces, or it is exactly "1", which reads back as no categories. Otherwise the
// escaped form starts with a comma, ends every name with one, and puts a backslash before each
// comma or backslash inside a name. For example, {"a,b", "c"} gives ",a\,b,c," and {"1"} gives
// ",1,". An empty list gives an empty string.
QString JoinIncludedCategories(const QStringList& names)
{
    const QChar comma = QLatin1Char(',');
    const QChar backslash = QLatin1Char('\\');
    const QString plain = names.join(comma);
    const bool keepsPlain = std::none_of(names.begin(), names.end(),
                                         [comma](const QString& name) { return name.contains(comma); }) &&
                            plain == plain.trimmed() && plain != QLatin1String("1");
    if (keepsPlain)
        return plain;
    QString escaped = comma;
    for (const QString& name : names) {
        for (const QChar c : name) {
            if (c == comma || c == backslash)
                escaped += backslash;
            escaped += c;
        }
        escaped += comma;
    }
    return escaped;
}

// A leading comma marks the escaped form. Without it the value is split on commas and empty pieces
// are dropped, so "a,,b" gives {"a", "b"} and "" gives no names. In the escaped form a backslash
// takes the next character literally, a lone backslash at the very end is kept as is, and empty
// names are dropped as well.
QStringList SplitIncludedCategories(const QString& value)
{
    const QChar comma = QLatin1Char(',');
    QStringList names;
    if (value == QLatin1String("1"))
        return names;
    if (!value.startsWith(comma)) {
        for (const QString& piece : value.split(comma))
            if (!piece.isEmpty())
                names.append(piece);
        return names;
    }
    QString name;
    for (qsizetype i = 1; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            name += value[++i];
        } else if (c == comma) {
            if (!name.isEmpty())
                names.append(name);
            name.clear();
        } else {
            name += c;
        }
    }
    // The last name without its closing comma: a value cut short by the reader's limit, read as
    // the plain way reads it.
    if (!name.isEmpty())
        names.append(name);
    return names;
}

// Lists the keys stored in the deck file, in table order, including write-only rows; settings-file
// rows are left out.
QStringList DeckOptionKeys()
{
    QStringList keys;
    for (const OptionKey& k : optionTable()) {
        if (!isSetting(k))
            keys.append(QString::fromLatin1(k.key));
    }
    return keys;
}

void WriteFileOptionsTo(kit::IniFile& ini, bool NewFile)
{
    // The browse position is the pair browse mode is on; any other mode keeps the position that
    // leaving browse mode stored, so that browsing again starts where it stopped.
    if (QAMode == qaBrowse)
        BrowsePairNo = CurrentPairNo;
    // This is the reverse of afterRollovers: the per-mode rollovers go into the three stored keys,
    // and priority-list mode stores LTLearnedRollover as 0.
    if (QAMode == qaPriorityList) {
        UnlearnedRollover = PriorityRollover;
        STLearnedRollover = OtherRollover;
        LTLearnedRollover = 0;
    } else if (QAMode == qaRange) {
        UnlearnedRollover = InRangeRollover;
        STLearnedRollover = OutOfRangeRollover;
    }

    const QString& section = SettingsSection;
    if (!ini.hasSection(section)) {
        // The section line goes first, in front of any progress lines already there.
        ini.mutableLines().prepend(QLatin1Char('[') + section + QLatin1Char(']'));
    }
    QList<std::pair<QString, QString>> missingKeys; // key, value
    // A folder is written as long as the reader takes it (MaxPathChars); the categories keep
    // their own limit below.
    TOstring value(MaxPathChars + 1);
    // Kept alive for the whole loop, so every WriteSettingString call below falls inside one
    // batch.
    SettingsWriteBatch settingsBatch;
    for (const OptionKey& k : optionTable()) {
        // A new student's file skips NotOnNewFile rows. Rows with newFileText write that fixed
        // text instead of the value in memory, bypassing valueToWrite.
        if (NewFile && (k.flags & NotOnNewFile))
            continue;
        const QString key = QString::fromLatin1(k.key);
        value.Clear();
        if (NewFile && k.newFileText) {
            value.AddText(QString::fromLatin1(k.newFileText));
        } else {
            switch (k.kind) {
            case Kind::Int:
            case Kind::SettingInt:
            case Kind::Colour:
                // Colour rows are written as plain decimal numbers of width 10. When valueToWrite
                // is set, its result replaces the variable, for example QWidth clipped to the
                // screen.
                value.AddInt(k.valueToWrite ? k.valueToWrite(NewFile) : *k.intVar, k.width);
                break;
            case Kind::LeitnerBox2:
                value.AddInt(LeitnerIntervals[2], k.width);
                break;
            case Kind::Text:
            case Kind::FontName:
            case Kind::SettingText:
                value.AddString(*k.textVar);
                break;
            case Kind::FontStyle:
                value.AddText(FontStyleText(*k.intVar));
                break;
            case Kind::Categories:
                // The joined categories are cut to 2201 characters. If a cut falls inside the
                // escaped form, SplitIncludedCategories still keeps the last name, even though its
                // closing comma is missing.
                value.AddString(JoinIncludedCategories(IncludedCategories).left(2201));
                break;
            }
        }
        // Setting rows go to the program settings file. Deck rows already present in the section
        // are replaced in place, and the rest are collected so they can be inserted together after
        // the loop.
        if (isSetting(k)) {
            WriteSettingString(key, value.Text());
        } else if (ini.hasKey(section, key)) {
            ini.writeString(section, key, value.Text());
        } else {
            missingKeys.append({key, value.Text()});
        }
    }
    if (missingKeys.isEmpty())
        return;
    // New keys go in front of the progress block: the block is matched to the pairs by position
    // and must stay the last thing in the file.
    QStringList& lines = ini.mutableLines();
    int headerLine = -1;
    // The header is matched ignoring surrounding spaces and case, and the first match wins.
    for (int i = 0; i < lines.size() && headerLine < 0; ++i) {
        if (lines[i].trimmed().compare(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive) == 0)
            headerLine = i;
    }
    const int blockStart = FindPairStatsBlockStart(lines);
    // Keys go in before the block only when it starts after the header. Blank lines just above the
    // block are stepped back over, but never past the line after the header, so new keys follow
    // the section's last key and the gap before the block stays. For example, with the header at
    // 0, keys at 1 to 40, a blank line at 41 and the block at 42, insertion starts at 41.
    // Otherwise writeString places them.
    if (blockStart > headerLine) {
        int insertAt = blockStart;
        while (insertAt > headerLine + 1 && lines[insertAt - 1].trimmed().isEmpty())
            --insertAt;
        for (const auto& [key, text] : missingKeys)
            lines.insert(insertAt++, kit::IniFile::keyLine(key, text));
    } else {
        for (const auto& [key, text] : missingKeys)
            ini.writeString(section, key, text);
    }
}

// Loads the deck file, updates its options in memory and saves it; returns what save reports, with
// error filled in by it.
bool WriteFileOptions(bool NewFile, QString* error)
{
    kit::IniFile ini(DeckSettingsPath);
    WriteFileOptionsTo(ini, NewFile);
    return ini.save(error);
}

// The options are composed in memory only; saving the returned file is left to the caller.
kit::IniFile NewCompanionFile(bool NewFile)
{
    // Thousands of progress lines would be read and split only to be dropped.
    kit::IniFile ini = kit::IniFile::replacing(DeckSettingsPath);
    WriteFileOptionsTo(ini, NewFile);
    return ini;
}

bool ReadFileOptions(QString* error)
{
    kit::IniFile ini(DeckSettingsPath);
    return ReadFileOptions(ini, error);
}

bool ReadFileOptions(kit::IniFile& ini, QString* error)
{
    WaitCursor waitCursor;
    bool written = true;
    const QString noPriority = QStringLiteral("NoPriority");
    constexpr int NoOptions = 8;
    // NoPriority tells whether the deck has options: the sentinel 8 comes back when the key is
    // missing, and also when it stores 8.
    bool haveOptions = ini.readInt(SettingsSection, noPriority, NoOptions) != NoOptions;
    if (!haveOptions) {
        // A deck without options takes over the ones in memory: written, then read back once.
        if (FileKind != fkTest)
            QOnly = 0;
        // Composed in a copy: when the write fails, the file (and ini) still has no options and the
        // values in memory stay.
        kit::IniFile withOptions = ini;
        WriteFileOptionsTo(withOptions, false);
        QString why;
        // A read-only load or a companion shared by a twin is never saved here; the composed
        // options are taken in memory only, so they are still read below.
        if (DeckLoadReadOnly || CompanionSharedByTwin) {
            ini = std::move(withOptions);
        } else if (SaveWhileOpening(withOptions, ini.toBytes(), &why)) {
            ini = std::move(withOptions);
        } else {
            written = false;
            if (error)
                *error = why;
        }
        haveOptions = ini.readInt(SettingsSection, noPriority, NoOptions) != NoOptions;
        if (!haveOptions && written) {
            written = false;
            if (error)
                *error = QStringLiteral("The options written into %1 could not be read back").arg(DeckSettingsPath);
        }
    }

    PendingFonts pending;
    if (haveOptions)
        readKeys(ini, pending);
    // Boxes 3 to 9 are derived again from box 2 and the ratio even when nothing was read, so they
    // always follow those two values.
    LeitnerIntervals = ComputeLeitnerIntervals(LeitnerIntervals[2], LeitnerRatio);

    // ValidateFromFile makes ValidateOptions repair bad range and Leitner values with a message
    // instead of failing.
    ValidateCaller = ValidateFromFile;
    LoadStatus = ValidateOptions();
    // Colours and fonts take effect only on lsOK; otherwise the pending texts are dropped and the
    // colours and fonts in memory stay as they were.
    if (LoadStatus == lsOK) {
        applyPendingFonts(pending);
        // A pending NewDeckSettings flag is cleared instead of refreshing the deck's text styles;
        // with a rich-text source the styles are not refreshed either.
        if (NewDeckSettings)
            NewDeckSettings = false;
        else if (!RichTextSource)
            RefreshDeckTextStyles();
    }
    // The main window colour hook, when installed, runs whatever the load status.
    if (AppHooks.applyMainWindowColour)
        AppHooks.applyMainWindowColour();
    return written;
}

int ValidateOptions()
{
    // Starts at lsNoPairs for a deck without pairs and at 1 otherwise; fail shows its warning and
    // sets 0. Most checks are guarded by result == 1, so they stop at the first failure and the
    // user sees one error at a time.
    int result = PairCount == 0 ? lsNoPairs : 1;
    const QString dataError = QStringLiteral("Data Error");
    const QString optionsError = QStringLiteral("Options Data Error");
    auto fail = [&](const QString& caption, const QString& text) {
        dataWarning(caption, text);
        result = 0;
    };

    if (result == 1 && (NumSeconds < 1 || NumSeconds > 60))
        fail(dataError, QStringLiteral("Error in Display Answer After value - must be an integer between 1 and 60 - "
                                       "please re-enter"));
    if (result == 1 && (Frequency < 0 || Frequency > 100))
        fail(dataError, QStringLiteral("Error in Frequency value - must be an integer between 0 and 100 - please "
                                       "re-enter"));

    // From any caller but the file, range and Leitner errors fail, and each shows its own message
    // because these checks are not guarded by result. When reading a file, once an earlier check
    // has failed, or on a deck without pairs, the else branch repairs them to 1 and 3 instead.
    if (result == 1 && ValidateCaller != ValidateFromFile) {
        if (LowRange < 1)
            fail(dataError, QStringLiteral("Error in Low Range value - must be a positive integer - please re-enter"));
        if (HighRange <= LowRange)
            fail(dataError, QStringLiteral("Error in Range value(s) - Low Range must be less than High Range - please "
                                           "re-enter"));
        if (HighRange > PairCount)
            fail(dataError, QStringLiteral("Error in High Range value - High Range must be <= %1, the highest Q/A "
                                           "Pair number - please re-enter")
                                .arg(PairCount));
        if (LowLeitner < 1)
            fail(dataError, QStringLiteral("Error in Low Leitner Box value - must be a positive integer - please "
                                           "re-enter"));
        if (HighLeitner < LowLeitner)
            fail(dataError, QStringLiteral("Error in Leitner Box value(s) - Low Leitner Box must be less than or "
                                           "equal to High Leitner Box - please re-enter"));
        if (HighLeitner > LeitnerBoxCount)
            fail(dataError, QStringLiteral("Error in High Leitner Box value - this value must be <= %1, the number "
                                           "of the highest allowed Leitner Box - please re-enter")
                                .arg(LeitnerBoxCount));
    } else {
        // A deck without pairs is refused as such; a range over pairs that do not exist is not
        // worth a message of its own (nor a change that would be written back).
        // Nor is the range every new deck gets (1 to 3) on a deck of fewer pairs: repaired, it
        // would be the same range again, and the message would come at every open.
        const bool newDeckRange = LowRange == 1 && HighRange == 3 && PairCount < 3;
        if (result != lsNoPairs && !newDeckRange &&
            (LowRange < 1 || HighRange <= LowRange || HighRange > PairCount)) {
            dataWarning(QStringLiteral("Low/High Range Settings Changed"),
                        rangeResetMessage(QStringLiteral("Low Range and/or High Range values to be invalid.  These "
                                                         "values have been ")));
            LowRange = 1;
            HighRange = 3;
        }
        // Leitner bounds are repaired even on a deck without pairs: for example, HighLeitner 7
        // with LeitnerBoxCount 5 becomes 1 to 3.
        if (LowLeitner < 1 || HighLeitner < LowLeitner || HighLeitner > LeitnerBoxCount) {
            dataWarning(QStringLiteral("Low/High Leitner Box Range Settings Changed"),
                        rangeResetMessage(QStringLiteral("Low Leitner Box and/or High Leitner Box values to be "
                                                         "invalid.  These values have been ")));
            LowLeitner = 1;
            HighLeitner = 3;
        }
    }

    // PairFlags is indexed from 1, so its size must exceed PairCount to hold the flag of pair
    // PairCount. A flag of 1 or less counts as enabled. When no pair is enabled, every question is
    // re-enabled, and the result is not changed.
    if (result == 1 && static_cast<int>(PairFlags.size()) > PairCount) {
        bool anyEnabled = false;
        for (int n = 1; n <= PairCount && !anyEnabled; ++n)
            anyEnabled = PairFlags[static_cast<size_t>(n)] <= 1;
        if (!anyEnabled) {
            kit::Dialogs::message(QStringLiteral("No Enabled Questions"),
                                  QStringLiteral("There are now no enabled Questions - all Questions will be "
                                                 "re-enabled"),
                                  kit::MsgIcon::Warning);
            ReenableQuestions();
        }
    }

    // Each entry holds a reference to its global, so the checks read the current values.
    struct Bounded {
        const int& value;
        int low, high;
        const char* text;
    };
    const Bounded bounded[] = {
        {UnFrequency, 0, 100, "Unlearned Frequency value must be an integer between 0 and 100 - please re-enter"},
        {ShortFrequency, 0, 100, "Short Term Frequency value must be an integer between 0 and 100 - please re-enter"},
        {LongFrequency, 0, 100, "Long Term Frequency value must be an integer between 0 and 100 - please re-enter"},
    };
    for (const Bounded& b : bounded) {
        if (result == 1 && (b.value < b.low || b.value > b.high))
            fail(dataError, QString::fromLatin1(b.text));
    }
    // The three frequencies must sum to 100, as the defaults 80 + 10 + 10 do; Frequency, checked
    // earlier, is separate from them.
    if (result == 1 && UnFrequency + ShortFrequency + LongFrequency != 100)
        fail(dataError, QStringLiteral("Frequency values must add up to 100 - please re-enter"));
    const Bounded thresholds[] = {
        {ShortThreshold, 1, 9,
         "Unlearned to Short Term Promotion value must be an integer between 1 and 9 - please re-enter"},
        {LongAnsThreshold, 1, 9,
         "Short Term to Long Term Promotion value must be an integer between 1 and 9 - please re-enter"},
        {LongDayThreshold, 1, 9, "Number of Days Threshold value must be an integer between 1 and 9 - please re-enter"},
    };
    for (const Bounded& b : thresholds) {
        if (result == 1 && (b.value < b.low || b.value > b.high))
            fail(dataError, QString::fromLatin1(b.text));
    }

    if (result == 1) {
        // A missing start folder is repaired rather than failed, and the last open folder takes
        // its place. A missing media folder fails and stays switched on.
        if (UseStartDIR == 1 && !folderExists(StartDIR)) {
            dataWarning(optionsError, QStringLiteral("The directory specified for Source Files does not exist - the "
                                                     "last open .QZS directory will be used"));
            UseStartDIR = 0;
            UseLastOpenDIR = 1;
        }
        if (UseGraphicsDIR == 1 && !folderExists(GraphicsDIR))
            fail(optionsError, QStringLiteral("The directory specified for Graphics Files does not exist"));
        if (UseSoundDIR == 1 && !folderExists(SoundDIR))
            fail(optionsError, QStringLiteral("The directory specified for Audio & Video Files does not exist"));
        if (UseCJDIR == 1 && !folderExists(CJDIR))
            fail(optionsError, QStringLiteral("The directory specified for Cheers & Jeers Files does not exist"));
    }

    if (result == 1 && (QAMode == qaHistory || QAMode == qaLeitner)) {
        if (QOnly == 1)
            fail(optionsError, QStringLiteral("Question Only cannot be used when in Frequency Based on History or "
                                              "Leitner Box modes."));
        if (AutoPilot == 1)
            fail(optionsError, QStringLiteral("The AutoPilot cannot be used when in Frequency Based on History or "
                                              "Leitner Box modes."));
    }
    return result;
}

bool EditStatisticsFile()
{
    // TextEditorOpen stops a second edit from starting while the first is still waiting on its OK.
    if (TextEditorOpen == 1) {
        kit::Dialogs::message(QStringLiteral("Already Open"),
                              QStringLiteral("The current .QZD file is already open in NotePad (or the specified "
                                             "text editor)"),
                              kit::MsgIcon::Warning);
        return false;
    }
    TextEditorOpen = 1;
    // The configured editor is used only if it names an existing file; otherwise the first desktop
    // editor found is used.
    const QString program =
        (!TextEditor.isEmpty() && QFileInfo(TextEditor).isFile()) ? TextEditor : defaultTextEditor();
    // The file is one argument of the editor, never part of a command line a shell would split.
    // Most editors (and xdg-open) hand the file to a running instance and return at once, so the
    // editor's end says nothing about the edit: the user says when the file is saved.
    const bool started = kit::Shell::startDetached(program, {DeckSettingsPath});
    if (started) {
        kit::Dialogs::message(QStringLiteral("Text Editor"),
                              DeckSettingsPath +
                                  QStringLiteral(" is open in the text editor.  Correct the indicated error, save "
                                                 "the file, and then click OK to read the settings again."),
                              kit::MsgIcon::Information);
    } else {
        kit::Dialogs::message(QStringLiteral("Text Editor"),
                              QStringLiteral("The text editor could not be started: ") + program,
                              kit::MsgIcon::Warning);
    }
    // The file is read again after the OK, whether or not the editor started, with
    // EditingStatsFile at 1 during the read. The result reports only whether the editor started,
    // not whether the read succeeded.
    EditingStatsFile = 1;
    ReadFileOptions();
    EditingStatsFile = 0;
    TextEditorOpen = 0;
    return started;
}

} // namespace qm
