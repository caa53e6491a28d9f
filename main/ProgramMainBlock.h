#pragma once

#include "core/Globals.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qm {

/// What this process does after looking for a running copy.
enum class StartAction {
    Start,        // create the windows and run
    HandOver,     // the studying copy was asked to close; then start
    RaiseAndEnd,  // bring the running copy forward and end
};

/// The message the start-up decision showed.
enum class StartMessage {
    None,
    RunAnotherCopy,     // the Yes/No question "Run Another Copy Of Learner?"
    RunningCopyBusy,    // the plain message that the running copy cannot take a deck now
};

struct StartupInputs {
    bool copyFound = false;
    bool copyStudying = false;
    bool copyIdle = false;  // the running copy has no deck open and no dialog up
    int allowMulti = 0;
    QStringList arguments;  // the command-line arguments after the program path
    std::function<bool(const QString&)> fileExists;
    bool answerYes = false;  // the answer to "Run Another Copy Of Learner?", when it is asked
};

struct StartupDecision {
    StartAction action = StartAction::Start;
    StartMessage message = StartMessage::None;
    QString handOverArgument;  // the first argument naming an existing file (hand-over only)
    ParamArray params;         // the arguments examined for a hand-over, at their indexes 1..9
};

inline const QString RunAnotherCopyCaption = QStringLiteral("Run Another Copy Of Learner?");
inline const QString RunAnotherCopyText = QStringLiteral(
    "Quizmark Learner Is Already Running. Do You Wish To Start Another Copy Of The Program? IF YES, NEVER OPEN THE "
    "SAME STUDY DECK IN MORE THAN ONE COPY OF THE PROGRAM. IT COULD CAUSE LOSS OF DATA IN YOUR STUDY FILE.");
inline const QString RunningCopyBusyText = QStringLiteral(
    "Cannot switch to a new study deck while the running copy of Quizmark Learner is busy: its study deck is open "
    "outside the Question and Answer windows (in the editor, for example), or it is showing a dialog. Finish there "
    "first, then open the new study deck.");

/// Whether the start-up asks "Run Another Copy Of Learner?".
bool AsksToRunAnotherCopy(bool copyFound, int allowMulti);
/// The single-instance rules, without any window or file of their own.
StartupDecision DecideStartup(const StartupInputs& inputs);

/// A running copy's main window title begins with the product title (case ignored).
bool IsRunningCopyTitle(const QString& title);
/// A question or answer window title ("Question -", "Answer -", case ignored).
bool IsStudyWindowTitle(const QString& title);

/// The settings file as the entry routine sees it (the program settings file).
QString EntrySettingsPath();
/// Reads "AllowMulti" (missing: 0) and writes "IAmFirst" as 0 when a copy runs, else 1; a file that
/// cannot be written is left as it is.
int ReadAllowMultiAndMarkFirst(const QString& settingsPath, bool copyFound);

/// The deck arguments of a command line (program path first): every argument but the empty ones and
/// the exact switches "/D", "/S", "/H", "/N", "/P"; arguments 1..9 are also kept in ParamArr.
QStringList CommandLineDeckArguments(const QStringList& arguments);
/// The name a browser-cache copy of a deck takes before it opens ("...nternet.../name[1].qzz" gives
/// ".../name.qzz": the three characters ending at the last "]." of the file name go); empty for
/// any other path.
QString BrowserCacheName(const QString& path);
/// Opens each deck named on the command line in turn, once every start-up window exists; a deck
/// that the user keeps open at the close question stops the next one from opening. A browser-cache
/// copy is first given its own name (BrowserCacheName), unless a file of that name exists.
void OpenCommandLineDecks(const QStringList& arguments);
/// The caption of the message for a deck named on the command line whose name is not UTF-8.
inline const QString NameNotUtf8Caption = QStringLiteral("File Name Not Valid");
void OpenCommandLineDecks();

/// The program's entry routine: applies the single-instance rules, creates the start-up windows
/// in order and runs the event loop until the main window closes. Returns the exit code.
int ProgramMainBlock(int argc, char** argv);

} // namespace qm
