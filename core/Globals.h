#pragma once

// The state that the program's windows share: plain variables, read and written on the main
// thread. Per-pair arrays and the work records of an open deck live in core/DeckStore.h.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>
#include <array>

namespace qm {

// ---------------------------------------------------------------- enumerations

enum TQAMode : int {
    qaEqual = 1,
    qaPriorityList = 2,
    qaRange = 3,
    qaHistory = 4,
    qaLeitner = 5,
    qaBrowse = 6,
    qaFastTimed = 7,
};

enum TFileKind : int {
    fkSource = 0,
    fkTest = 1,
    fkStudy = 2,
};

enum TLoadStatus : int {
    lsBadOptions = 0,
    lsOK = 1,
    lsQuiet = 2,
    lsNoPairs = 3,
    lsInvalidEntries = 4,
    lsDamaged = 5,
};

enum TRangeKind : int {
    rkCategory = 1,
    rkPairRange = 2,
    rkEntireFile = 3,
    rkLeitnerBoxes = 4,
};

enum TPromoMessage : int {
    pmRegular = 0,
    pmTimed = 1,
    pmNone = 2,
};

/// The kind the pair editor gives to the next new pair.
enum TPairType : int {
    ptStandard = 0,
    ptMultipleChoice = 1,
    ptFillIn = 2,
    ptTrueFalse = 3,
    ptYesNo = 4,
    ptMultiFillIn = 5,
};

enum TStringFont : int {
    sfMenu = 0,
    sfQuestion = 1,
    sfAnswer = 2,
};

inline const QString LineBreak = QStringLiteral("\r\n");
inline const QString ProductTitle = QStringLiteral("Quizmark Learner");
inline const QString ProductVersion = QStringLiteral("v10.1");

using ParamArray = std::array<QString, 10>;
using CategoryNameArray = std::array<QString, 101>;
using LeitnerIntervalArray = std::array<int, 10>; // days, boxes 2..9 (0 and 1 unused)
using CustomColorArray = std::array<QString, 16>; // "ColorA".."ColorP"
using ChoiceSlotArray = std::array<int, 7>;       // entries 1..6, entry 0 unused
inline constexpr int UsedFileMax = 9;             // entries of the recent-file list (not 10)
using UsedFileArray = std::array<QString, UsedFileMax + 1>; // entries 1..9, entry 0 unused
using GlossaryTextArray = std::array<QString, 11>;          // texts 1..10, entry 0 unused

LeitnerIntervalArray DefaultLeitnerIntervals();
CustomColorArray DefaultCustomColors();

// Every shared variable: type, name (as the rest of the program spells it) and built-in value.
// One list, so that ResetProgramState() cannot forget one. Option variables are named after their
// ini keys; where the name differs, the key is noted.
#define QM_PROGRAM_GLOBALS(X) \
    /* folders and paths */ \
    X(QString, AppDataDir, QString{}) \
    X(QString, MyFilesDir, QString{}) \
    X(QString, SharedFilesDir, QString{}) \
    X(QString, SettingsSection, QStringLiteral("QUIZMARK")) \
    X(QString, ProgramSettingsPath, QString{}) \
    X(QString, WindowsDir, QString{}) \
    X(QString, OptionsPage, QStringLiteral("Q&&A Modes")) \
    X(ParamArray, ParamArr, ParamArray{}) \
    X(QString, DeckPath, QString{}) \
    X(QString, DeckDir, QString{}) \
    X(QString, DeckSettingsPath, QString{}) \
    X(QString, StatsFilePath, QString{}) \
    X(QString, StatsDeckPath, QString{}) \
    X(QString, PreviousDeckPath, QString{}) \
    X(QString, IntroAudio, QString{}) \
    X(QString, IntroFile, QString{}) \
    X(QString, QRTFFile, QString{}) \
    X(QString, ARTFFile, QString{}) \
    X(QString, QJPGFile, QString{}) \
    X(QString, AJPGFile, QString{}) \
    X(QString, QWAVFile, QString{}) \
    X(QString, AWAVFile, QString{}) \
    X(QString, NewestFileAge, QString{}) \
    /* the open deck */ \
    X(int, FileKind, fkSource) \
    X(bool, RichTextSource, false) \
    X(int, PairCount, 0) \
    X(int, LoadStatus, lsOK) \
    X(bool, LoadingDeck, false) \
    X(bool, DeckOpen, false) \
    X(bool, DeckModified, false) \
    X(int, ReadOnlyDeck, 0) \
    X(bool, QuietReopen, false) \
    X(bool, CommandLineDeck, false) \
    X(int, StartFromBeginning, 0) \
    X(int, OpenedForEditing, 0) \
    X(bool, NewDeckSettings, false) \
    X(bool, TestStatsFileNew, false) \
    X(bool, TableViewReload, false) \
    X(bool, RebuildCategoryList, false) \
    X(int, EditingStatsFile, 0) \
    X(int, TextEditorOpen, 0) \
    X(QString, ValidateCaller, QString{}) \
    X(int, Today, 0) \
    X(int, LastDayUsed, 0) \
    X(QString, MultiUserID, QString{}) \
    X(CategoryNameArray, CategoryNames, CategoryNameArray{}) \
    /* parser flags, set by every ParsePairRecord */ \
    X(int, SideHasNoText, 0) \
    X(int, PicturePanelFree, 1) \
    X(bool, PairIsFillIn, false) \
    X(bool, PairIsMultiFillIn, false) \
    X(int, ChoiceCount, 0) \
    X(int, BlankCount, 0) \
    /* pair position */ \
    X(int, CurrentPairNo, 0) \
    X(int, PreviousPairNo, 0) \
    X(int, SavedPairNo, 0) \
    X(int, PairBeforeBrowse, 1) /* key "EnterBrowseQNumber" */ \
    X(int, BrowsePairNo, 1) /* key "ExitBrowseQNumber" */ \
    X(bool, JumpInProgress, false) \
    X(bool, PreviewFromEditor, false) /* the question window shows a pair for the editor */ \
    X(bool, AnswerShownOnce, false) \
    X(bool, QuestionIsUp, false) \
    X(int, TryAgain, 0) \
    X(int, StatusCorrect, 0) \
    X(int, StatusIncorrect, 0) \
    /* the study cycle: question and answer windows */ \
    X(int, AnswerTimedOut, 0) /* the answer countdown ran out before the user answered */ \
    X(int, ReversedShowing, 0) /* the shown pair is asked from its answer side */ \
    X(int, ReversedPseudoFIB, 0) /* ... and its own text is what must be typed */ \
    X(double, ReversalDraw, 0.0) /* the draw that decided the side; kept for a try-again */ \
    X(ChoiceSlotArray, MCChoiceOrder, ChoiceSlotArray{}) /* display slot to stored choice number */ \
    X(ChoiceSlotArray, MCDisplaySlot, ChoiceSlotArray{}) /* stored choice number to display slot */ \
    X(ChoiceSlotArray, MCShuffleWork, ChoiceSlotArray{}) \
    X(bool, RealMCPair, false) /* the shown pair has choices of its own */ \
    X(bool, AnswerCorrect, false) \
    X(int, GoToPairPending, 0) \
    X(int, CommentClickCount, 0) \
    /* next-pair selection */ \
    X(int, AllCandidateCount, 0) \
    X(int, PriorityCount, 0) \
    X(int, OtherCount, 0) \
    X(int, InRangeCount, 0) \
    X(int, OutOfRangeCount, 0) \
    X(int, UnlearnedCount, 0) \
    X(int, ShortTermCount, 0) \
    X(int, LongTermCount, 0) \
    X(double, FavouredPercent, 0.0) \
    X(double, UnlearnedPercent, 0.0) \
    X(double, ShortTermPercent, 0.0) \
    X(int, SelectionRoll, 0) \
    X(bool, OnlyMissedPass, false) \
    X(bool, PassComplete, false) \
    X(int, PriorityRollover, 0) \
    X(int, OtherRollover, 0) \
    X(int, InRangeRollover, 0) \
    X(int, OutOfRangeRollover, 0) \
    X(int, OrderChangedToNumerical, 0) \
    X(int, OrderChangedToRandom, 0) \
    X(int, SwitchedToOnePass, 0) \
    X(int, DirectionChanged, 0) \
    X(int, RangeKindChanged, 0) \
    X(int, RangeChangedToCategory, 0) \
    X(int, ModeChanged, 0) \
    X(bool, GroupReopened, false) \
    X(bool, SingleCandidateReopened, false) \
    X(bool, LastPairInRangeError, false) \
    X(int, LastPairInRangeStreak, 0) \
    X(int, RangeFirst, 0) \
    X(int, RangeLast, 0) \
    X(bool, FirstPick, false) \
    X(bool, ZeroFrequencyWarned, false) /* the zero-frequency warning was shown for the open deck */ \
    X(int, PassCarriedOver, 0) /* pairs that a missed-only pass starts with as already asked */ \
    X(QString, LeitnerDueCountText, QString{}) \
    /* tests */ \
    X(QString, TestName, QString{}) \
    X(QString, StudentID, QString{}) \
    X(QString, StudentName, QString{}) \
    X(QDateTime, TestStartTime, QDateTime{}) \
    X(bool, TestClockReset, false) \
    X(bool, AllAnsweredShown, false) \
    X(QString, ArchivePassword, QString{}) \
    X(bool, TryArchivePassword1, false) \
    X(bool, TryArchivePassword2, false) \
    X(bool, AskArchivePassword, false) \
    X(int, TimeLimitEnabled, 0) \
    X(int, TimeLimit, 1) /* minutes */ \
    X(int, OnePassTest, 0) \
    X(int, OldStyleQZR, 1) \
    X(QString, ResultDirectory, QString{}) \
    X(QString, ResultFilePath, QString{}) /* where the running test's results go */ \
    X(QString, WorkFolder, QString{}) /* the folder the open archive was unpacked into */ \
    X(int, ShowGlossary, 1) \
    X(int, UseFirstCharacter, 0) \
    X(int, UseGlossarySet, 1) \
    X(GlossaryTextArray, GlossaryQ, GlossaryTextArray{}) /* GlossaryQ1..GlossaryQ10 of the loaded set */ \
    X(GlossaryTextArray, GlossaryA, GlossaryTextArray{}) /* GlossaryA1..GlossaryA10 */ \
    X(int, GlossaryEditsQuestions, 1) /* the glossary dialog edits the question texts */ \
    X(int, GlossaryDialogSet, 1) /* the set shown in the glossary dialog */ \
    X(int, ShowAll256Chars, 0) /* the character inserter shows codes 0..255, else 128..255 */ \
    /* command line switches */ \
    X(bool, DebugSwitch, false) /* switch "/D" */ \
    X(bool, NoPromotionSwitch, false) /* switch "/H" */ \
    X(bool, NoRetrySwitch, false) /* switch "/N" */ \
    X(bool, AutoPairTypesSwitch, false) /* switch "/P" */ \
    X(bool, SSwitch, false) /* switch "/S" */ \
    /* per deck options (companion file) */ \
    /* One variable per key, named after it; the initial value is the built in one before any deck */ \
    /* was read (it differs from the missing key default for a few keys). */ \
    X(int, Center, 0) \
    X(int, CenterV, 0) \
    X(int, DefaultBiDirQ, 0) \
    X(int, DefaultBiDirA, 0) \
    X(int, CheckCase, 0) \
    X(int, CheckOrder, 0) \
    X(int, QOnly, 0) \
    X(int, NoScale, 0) \
    X(int, ConfirmDelete, 1) \
    X(int, ClearFIB, 1) \
    X(int, RandomizeMC, 0) \
    X(int, ContinueOnCorrect, 0) \
    X(int, SyncWin, 1) \
    X(int, KeepQOpen, 0) \
    X(int, QAMode, qaEqual) /* key "NoPriority" */ \
    X(int, ModeBeforeBrowse, 1) /* key "PriorityFromBrowse" */ \
    X(int, AnsFirst, 0) \
    X(int, RandAnsFirst, 0) \
    X(int, IncludeDisabled, 0) \
    X(int, FIBAsStandard, 0) \
    X(int, PseudoMC, 0) \
    X(int, PseudoFIB, 0) \
    X(bool, FIBAsStandardOn, false) \
    X(bool, PseudoMCOn, false) \
    X(bool, PseudoFIBOn, false) \
    X(int, UseTimer, 0) \
    X(int, ShowCountdown, 0) \
    X(int, Resume, 0) \
    X(int, PassAskedCount, 0) /* key "IntermediatePassTotal" */ \
    X(int, NumSeconds, 5) \
    X(int, OnePass, 0) \
    X(int, TwoKLimit, 0) \
    X(int, Numerical, 1) \
    X(int, Reverse, 0) \
    X(int, GoToMode, 0) \
    X(int, LowRange, 1) \
    X(int, HighRange, 3) \
    X(int, LowLeitner, 1) \
    X(int, HighLeitner, 1) \
    X(int, Frequency, 50) \
    X(int, UnFrequency, 80) \
    X(int, ShortFrequency, 10) \
    X(int, LongFrequency, 10) \
    X(int, RangeKind, rkEntireFile) /* key "UseNamedRange" */ \
    X(QString, RangeName, QStringLiteral("1")) \
    X(QStringList, IncludedCategories, QStringList{}) /* key "SelectedRangeString" */ \
    X(int, PromoMessage, pmRegular) \
    X(int, LeitnerBoxCount, 5) /* key "LeitnerBoxes" */ \
    X(int, LeitnerRatio, 20) \
    X(LeitnerIntervalArray, LeitnerIntervals, DefaultLeitnerIntervals()) \
    X(int, LeitnerAskBeforeDue, 0) \
    X(int, LeitnerPromoteBeforeDue, 0) \
    X(int, LeitnerAllowRetry, 0) \
    X(int, ShortThreshold, 2) \
    X(int, LongAnsThreshold, 2) \
    X(int, LongDayThreshold, 2) \
    X(int, UnlearnedRollover, 0) \
    X(int, STLearnedRollover, 0) \
    X(int, LTLearnedRollover, 0) \
    X(int, QLeft, 30) \
    X(int, QTop, 52) \
    X(int, QWidth, 610) \
    X(int, QHeight, 376) \
    X(int, ALeft, 30) \
    X(int, ATop, 52) \
    X(int, AWidth, 610) \
    X(int, AHeight, 376) \
    X(QString, PrintResult, QStringLiteral("0201503000150000200")) \
    X(QString, PrintTestResult, QStringLiteral("00000110020")) \
    X(int, XScale, 100) \
    X(int, YScale, 100) \
    X(QString, QFontName, QStringLiteral("Arial")) \
    X(int, QFontSize, 12) \
    X(int, QPTFontSize, 12) \
    X(int, QPCFontSize, 12) \
    X(int, QPTestFontSize, 12) \
    X(int, QFontStyle, 0) /* bits 1 bold, 2 italic, 4 underline, 8 strike-out */ \
    X(int, QFontColor, 0) \
    X(QString, AFontName, QStringLiteral("Tahoma")) \
    X(int, AFontSize, 12) \
    X(int, OriginalFontSize, 1) \
    X(int, PrintOrient, 0) \
    X(int, AnswerFontForStrings, sfAnswer) \
    X(int, APCFontSize, 12) \
    X(int, AFontStyle, 0) \
    X(int, AFontColor, 0) \
    X(int, MWCurBkGndColor, 8454143) \
    X(int, QCurBkGndColor, 12632256) \
    X(int, ACurBkGndColor, 12632256) \
    X(int, IntCurBkGndColor, 12632256) \
    X(QString, GraphicsDIR, QStringLiteral("1")) \
    X(QString, SoundDIR, QStringLiteral("1")) \
    X(QString, CJDIR, QString{}) \
    X(int, UseGraphicsDIR, 0) \
    X(int, UseSoundDIR, 0) \
    X(int, UseCJDIR, 0) \
    X(int, EnableHints, 1) \
    X(int, EnableComments, 1) \
    X(int, EnableTips, 1) \
    X(int, EnableGraphics, 1) \
    X(int, FlashCI, 1) \
    X(int, AutoPlayAudio, 1) \
    X(int, EnableAudioVideo, 1) \
    X(int, EnableRTFLinks, 1) \
    X(int, NoComment, 0) \
    X(int, ShowForAllQ, 0) \
    X(QString, AllQGraphic, QString{}) \
    X(int, ShowForAllA, 0) \
    X(QString, AllAGraphic, QString{}) \
    X(int, EnableC, 0) \
    X(int, EnableJ, 0) \
    X(int, CRate, 1) \
    X(int, JRate, 1) \
    X(int, AutoPilot, 0) \
    X(int, AutoQTime, 5) \
    X(int, AutoATime, 5) \
    X(int, LastCharCode, 0) \
    X(QString, LastFontName, QString{}) \
    X(int, LastCharset, 0) \
    /* product texts, set once at start-up */ \
    X(QString, ProductTitleVersion, QString{}) /* the main window's caption with the version */ \
    X(QString, ProductTitleTM, QString{}) /* the About box's title */ \
    X(QString, MakerNotice, QString{}) \
    /* suppressible information dialog: what the caller puts in, what the user ticked */ \
    X(QString, WarningDlgCaption, QString{}) \
    X(QString, WarningDlgText, QString{}) \
    X(bool, WarningDlgDisable, false) \
    /* recent-file list (keys "UsedFilePath1".."UsedFilePath9") */ \
    X(UsedFileArray, UsedFiles, UsedFileArray{}) \
    X(int, UsedFileCount, 0) \
    /* help contexts of the main window */ \
    X(int, HelpCtxTutorial, 6) \
    X(int, HelpCtxOtherProducts, 24) \
    /* help contexts of the main window */ \
    /* program settings (QUIZMARK.INI) */ \
    X(QString, WarningDlgEnable, QStringLiteral("1111111111")) \
    X(int, MainLeft, 10) \
    X(int, MainTop, 10) \
    X(int, MainWidth, 600) \
    X(int, MainHeight, 90) \
    X(QString, MainSkin, QStringLiteral("Blue Glow")) \
    X(int, AllowColorCoding, 1) \
    X(QString, StartDIR, QString{}) \
    X(int, UseLastOpenDIR, 1) \
    X(int, UseStartDIR, 0) \
    X(int, AllowMulti, 0) \
    X(int, IAmFirst, 1) \
    X(int, MultiUser, 0) \
    X(int, StoreLocal, 0) \
    X(QString, TextEditor, QString{}) \
    X(QString, GraphicsEditor, QString{}) \
    X(int, AutoResetPage, 0) \
    X(int, OpenToRavevAdid, 1) \
    X(int, UpdateGrid, 0) \
    X(int, OneLineTable, 1) \
    X(int, FindUp, 0) \
    X(int, IncludeRTF, 0) \
    X(int, IncludeCategories, 0) \
    X(int, WholeWords, 0) \
    X(int, MatchCase, 0) \
    X(int, EnableStartupTips, 1) \
    X(int, LastStartupTip, 0) \
    X(int, ImageSet, 0) \
    X(CustomColorArray, CustomColors, DefaultCustomColors()) \
    X(QString, WFontName, QStringLiteral("Arial")) \
    X(int, WFontSize, 8) \
    X(int, WFontStyle, 0) \
    X(QString, WFontColor, QStringLiteral("1")) \
    X(int, EditorLeft, 10) \
    X(int, EditorTop, 10) \
    X(int, EditorWidth, 669) \
    X(int, EditorHeight, 441) \
    X(int, EditorTableFontSize, 10) \
    X(int, FindLeft, 10) \
    X(int, FindTop, 10) \
    X(int, FindHeight, 0) \
    X(int, FindWidth, 0) \
    X(int, SubjectLeft, 10) \
    X(int, SubjectTop, 10) \
    X(int, SubjectWidth, 640) \
    X(int, SubjectHeight, 441) \
    X(int, ExpandAll, 1) \
    /* the pair editor */ \
    X(bool, AddingPair, false) /* the editor shows a new pair not yet saved from it */ \
    X(bool, PairEdited, false) /* the pair in the editor has unsaved changes */ \
    X(bool, EditorShowing, false) \
    X(int, EditorPairNo, 0) /* the pair the editor last wrote into the table; -1 after a structural edit */ \
    X(int, NewPairType, ptStandard) \
    X(bool, MovePair, false) \
    X(int, CopySourcePair, 0) \
    X(int, CopyTargetPair, 0) \
    X(int, CategoryNameCount, 0)

#define QM_DECLARE_GLOBAL(type, name, init) inline type name = init;
QM_PROGRAM_GLOBALS(QM_DECLARE_GLOBAL)
#undef QM_DECLARE_GLOBAL

/// Restores every variable above (and the deck store) to its built-in value. Tests call it.
void ResetProgramState();

// ---------------------------------------------------------------- state that follows from the mode

/// Browse and fast timed mode run unscored: no answer window, nothing recorded. Read from QAMode
/// each time rather than stored beside it, so that no way of changing the mode (a deck read in,
/// the options dialog, the browse toggle, a test's own settings) can leave it behind.
inline bool BrowseModeActive()
{
    return QAMode == qaBrowse || QAMode == qaFastTimed;
}

/// Milliseconds between the question window's timer ticks: fast timed mode paces its pairs in
/// hundredths of a second, every other use counts seconds.
inline int QuestionTimerInterval()
{
    return QAMode == qaFastTimed ? 10 : 1000;
}

/// The kind of run a mode gives: the scored modes 1 to 5 share their windows and timers, browse
/// and fast timed mode each have their own.
enum class TRunKind { Scored, Browse, FastTimed };

inline TRunKind RunKindOf(int mode)
{
    return mode == qaBrowse ? TRunKind::Browse : mode == qaFastTimed ? TRunKind::FastTimed : TRunKind::Scored;
}

} // namespace qm
