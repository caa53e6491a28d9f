#include "main/TFMain.h"

#include "kit/base/Paths.h"
#include "main/TFIntro.h"

#include "core/DeckSetCopy.h"
#include "core/CompiledArchive.h"
#include "core/DeckDiskStamp.h"
#include "core/DeckWriteGate.h"
#include "core/DeckFileSet.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/MediaFiles.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "core/TOstring.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Dialogs.h"
#include "kit/base/IniFile.h"
#include "kit/base/Paths.h"
#include "kit/base/WaitCursor.h"
#include "main/DeckOpenRules.h"
#include "main/MenuState.h"
#include "main/TFIntro.h"
#include "study/AutoChoice.h"
#include "study/Selection.h"
#include "study/StudyTimerGuard.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "study/TestTaking.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QMenu>
#include <QTimer>
#include <algorithm>

namespace qm {

using kit::WaitCursor;

namespace {

/// A message composed in a builder of fixed capacity: text beyond it is cut.
QString composed(int capacity, std::initializer_list<QString> pieces)
{
    TOstring text(capacity);
    for (const QString& piece : pieces)
        text.AddText(piece);
    return text.Text();
}

void showWriteFailure(const QString& path, const QString& error)
{
    kit::Dialogs::message(QStringLiteral("Cannot Save File"),
                          QStringLiteral("The file ") + path + QStringLiteral(" could not be written (") + error +
                              QLatin1Char(')'),
                          kit::MsgIcon::Error);
}

/// Copies a file in one atomic write, replacing the target.
bool copyWhole(const QString& from, const QString& to, QString* error)
{
    // A link is never copied as a source: it could carry any file of the user's into the copy.
    const std::optional<QByteArray> bytes =
        kit::Paths::readRegular(from, kit::FileLimits::Settings, error, nullptr, kit::Paths::Links::NoLinks);
    return bytes && kit::AtomicFile::write(to, *bytes, error);
}

} // namespace

// ---------------------------------------------------------------- open

namespace {

/// After a failed open. A pair over the character limit may have had the user raise the deck's
/// limit in an existing companion file: that change is the user's and stays.
void leaveCompanionAsFound(const CompanionSnapshot& found)
{
    if (LoadStatus == lsInvalidEntries && found.existed())
        return;
    found.restore();
}

} // namespace

void TFMain::InitQZSFile()
{
    JumpInProgress = false;
    PreviewFromEditor = false;
    NewDeckSettings = false;
    TryAgain = 0;
    if (!QuietReopen) {
        StatusCorrect = 0;
        StatusIncorrect = 0;
    }

    StatsDeckPath = DeckPath;
    const qsizetype slash = DeckPath.lastIndexOf(QLatin1Char('/'));
    QString folder = slash < 0 ? QString() : DeckPath.left(slash + 1);
    DeckDir = folder;
    if (folder.isEmpty()) {
        // A bare name comes from the shared files folder.
        DeckPath = SharedFilesDir + QLatin1Char('/') + DeckPath;
        folder = SharedFilesDir + QLatin1Char('/');
    }

    // A copy or conversion cut short beside the deck is finished or removed before anything of
    // it is read; a finished conversion opens the deck in its new format.
    if (DeckPath.endsWith(QStringLiteral(".qzs"), Qt::CaseInsensitive) ||
        DeckPath.endsWith(QStringLiteral(".qzu"), Qt::CaseInsensitive))
        DeckPath = FinishUnfinishedCopies(DeckPath);

    if (!QFileInfo(DeckPath).isFile()) {
        kit::Dialogs::message(QStringLiteral("No Source File"),
                              composed(256, {DeckPath, QStringLiteral(" no longer exists.  It was probably"),
                                             QStringLiteral(" deleted since its entry onto the list")}),
                              kit::MsgIcon::Error);
        return;
    }

    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (!QDir::setCurrent(folder)) {
        AppException(QStringLiteral("The folder ") + folder + QStringLiteral(" cannot be opened."));
        return;
    }

    const int kind = DeckFileKindFor(DeckPath);
    if (kind < 0) {
        kit::Dialogs::message(
            QStringLiteral("Q&A File Extension Error"),
            composed(256, {DeckPath, QStringLiteral(" does not have a .QZS, .QZU, .QZT or .QZZ extension.  All Q&A "
                                                    "files must use one of these extensions")}),
            kit::MsgIcon::Error);
        return;
    }

    LoadStatus = lsOK;
    EditingStatsFile = 0;
    // A zero-frequency warning is given once per opened deck.
    ResetZeroFrequencyWarning();
    OrderChangedToNumerical = 0;
    OrderChangedToRandom = 0;
    SwitchedToOnePass = 0;
    DirectionChanged = 0;
    ModeChanged = 0;
    ReadOnlyDeck = 0;

    FileKind = kind;
    if (FileKind == fkTest)
        AllAnsweredShown = false;
    DeckSettingsPath = CompanionPathFor(DeckPath);
    TestStatsFileNew = FileKind == fkTest && !QFileInfo::exists(DeckSettingsPath);

    // The permission bits, not an access test: the attribute says read-only even to a user
    // (root) whom the system would let write.
    if (!(QFile::permissions(DeckPath) & QFileDevice::WriteOwner)) {
        kit::Dialogs::message(
            QStringLiteral("Q&A Read-Only Warning"),
            composed(400, {DeckPath, QStringLiteral(" is a read-only file.  The file will operate properly, but "),
                           QStringLiteral("the Option settings, file statistics, etc. will be stored in the "),
                           SharedFilesDir, QStringLiteral("/QMStats"), QStringLiteral(" directory")}),
            kit::MsgIcon::Information);
        ReadOnlyDeck = 1;
    }
    // A folder that cannot be written is found before the student ID is asked for, so that a new
    // student's statistics file is made where it can be written.
    if (ReadOnlyDeck == 0 && !IsDeckWritable(DeckPath)) {
        ReadOnlyDeck = 1;
        kit::Dialogs::message(
            QStringLiteral("Q&A Write-Protected Disk Warning"),
            composed(400, {DeckPath,
                           QStringLiteral(" Is located on a write-protected or read-only disk (perhaps a "
                                          "CDROM)."),
                           QStringLiteral(" The file will operate properly, but"),
                           QStringLiteral(" the option settings, file statistics, etc. will be stored in the "),
                           SharedFilesDir, QStringLiteral("/QMStats"), QStringLiteral(" directory")}),
            kit::MsgIcon::Information);
    }
    if (ReadOnlyDeck == 1 && !moveStatsForReadOnly())
        return;

    if (!QuietReopen) {
        if (MultiUser != 1) {
            StatsFilePath = DeckSettingsPath;
        } else {
            bool accepted = false;
            if (!askStudentID(accepted) || !accepted)
                return;
        }
    }

    // A deck that does not open leaves nothing behind: the companion file this open makes goes
    // again, one it rewrote is put back as it was, what an archive unpacked is removed, and the
    // deck joins the recent files only once it has opened.
    const QString openedPath = DeckPath;
    const CompanionSnapshot companionFound(DeckSettingsPath);

    {
        WaitCursor cursor;
        // The companion file is read once, for its options and for the load.
        if (!OpenDeckFiles([](const QString& path, const QString& error) { showWriteFailure(path, error); })) {
            FreePairData();
            ClearDeckDocuments();
            RemoveUnpackedArchive();
            leaveCompanionAsFound(companionFound);
            return;
        }
    }

    if (LoadStatus != lsOK) {
        if (LoadStatus == lsBadOptions) {
            kit::Dialogs::message(
                QStringLiteral("Q&A SetUp Data Error"),
                composed(450, {DeckPath,
                               QStringLiteral(" has invalid or corrupted entries in the data stored in its associated "
                                              ".QZD file."),
                               QStringLiteral("  This file cannot be used in its current state.  NotePad (or the "
                                              "specified text editor) will now be opened with "),
                               DeckSettingsPath,
                               QStringLiteral(" loaded to allow you to correct the indicated error.  After correcting "
                                              "the"),
                               QStringLiteral(" error, reopen the file to continue")}),
                kit::MsgIcon::Error);
            EditStatisticsFile();
        } else if (LoadStatus == lsNoPairs) {
            kit::Dialogs::message(
                QStringLiteral("Data Error"),
                composed(256, {DeckPath, QStringLiteral(" does not appear to contain any Pairs.  "),
                               QStringLiteral("Please check that the data format is correct.  "),
                               QStringLiteral("See the Help Topic \"Creating and Editing Q&A Files\" for additional "
                                              "information")}),
                kit::MsgIcon::Warning);
        }
        // No deck is open: what the load allocated and unpacked goes again.
        FreePairData();
        ClearDeckDocuments();
        RemoveUnpackedArchive();
        if (LoadStatus == lsNoPairs)
            leaveCompanionAsFound(companionFound);
        return;
    }

    // The quiet reopen of a structural edit reopens the deck that heads the list already: the
    // settings file is not rewritten for it.
    if (!QuietReopen || UsedFiles[1] != openedPath) {
        AddUsedFile(openedPath);
        UpdateUsedFileMenu();
    }

    InitMenus();
    ReseedRandom = 1;
    if (DeckPath.contains(QLatin1String("QMFOLIO DEMO"))) {
        PseudoFIBOn = false;
        PseudoMCOn = false;
    }
    ReseedRandom = 1;
    DeckOpen = true;
    m_openedPath =
        StatsDeckPath.contains(QLatin1Char('/')) ? StatsDeckPath : SharedFilesDir + QLatin1Char('/') + StatsDeckPath;

    if (!QuietReopen) {
        ShowIntro();
        if (EnableC == 1 || EnableJ == 1) {
            FreeCheersAndJeers();
            CreateCheersAndJeers();
        }
    }
    kit::Dialogs::setApplicationTitle(QFileInfo(DeckPath).fileName());
    RunQZSFile();
}

bool TFMain::moveStatsForReadOnly()
{
    // The companion file of a deck that cannot be written lives below QMStats, starting from a
    // copy of the deck's own when there is one.
    const QString folder = SharedFilesDir + QStringLiteral("/QMStats");
    if (!ForceFolder(folder).isEmpty()) {
        kit::Dialogs::show(QStringLiteral("The folder ") + folder + QStringLiteral(" cannot be created."), this);
        return false;
    }
    const QString moved = QMStatsPathFor(DeckPath, DeckSettingsPath);
    if (!QFileInfo::exists(moved) && QFileInfo::exists(DeckSettingsPath)) {
        QString error;
        if (!copyWhole(DeckSettingsPath, moved, &error))
            showWriteFailure(moved, error);
    }
    DeckSettingsPath = moved;
    return true;
}

bool TFMain::askStudentID(bool& accepted)
{
    accepted = false;
    for (;;) {
        const std::optional<QString> typed =
            kit::Dialogs::inputText(QStringLiteral("Student ID"),
                                    QStringLiteral("Please Enter Your 4-Character Student ID"), QString(), false, this);
        MultiUserID = typed.value_or(QString()).toUpper();
        switch (CheckStudentID(MultiUserID)) {
        case StudentIDCheck::Empty:
            if (kit::Dialogs::message(
                    QStringLiteral("No ID Entered"),
                    QStringLiteral("You have not entered a valid Student ID. If you wish to continue, your statistics "
                                   "will be saved in the regular .QZD file. Press \"Yes\" to continue, \"No\" to "
                                   "return to the Main menu"),
                    kit::MsgIcon::Information, kit::MsgButtons::YesNo, this) != kit::MsgResult::Yes)
                return false;
            StatsFilePath = DeckSettingsPath;
            accepted = true;
            return true;
        case StudentIDCheck::WrongLength:
            kit::Dialogs::message(QStringLiteral("Student ID Error"),
                                  QStringLiteral("Please enter a Student ID that is EXACTLY four characters long"),
                                  kit::MsgIcon::Warning, kit::MsgButtons::Ok, this);
            continue;
        case StudentIDCheck::BadCharacters:
            // The ID becomes part of a file name: a "/" or ".." must never reach the file system.
            kit::Dialogs::message(QStringLiteral("Student ID Error"),
                                  QStringLiteral("Please enter a Student ID made of the letters A to Z and the digits "
                                                 "0 to 9 only"),
                                  kit::MsgIcon::Warning, kit::MsgButtons::Ok, this);
            continue;
        case StudentIDCheck::Ok:
            break;
        }

        StatsFilePath =
            PerStudentStatsPath(DeckPath, DeckSettingsPath, MultiUserID, StoreLocal, ReadOnlyDeck == 1, SharedFilesDir);
        if (QFileInfo::exists(StatsFilePath)) {
            accepted = true;
            return true;
        }
        const kit::MsgResult answer = kit::Dialogs::message(
            QStringLiteral("New ID Entered"),
            composed(500, {QStringLiteral("No personalized statistics file exists associated with the study file "),
                           DeckPath, QStringLiteral(" for the Student ID "), MultiUserID,
                           QStringLiteral(". Click \"Yes\" if you wish to create a new personalized statistics file "
                                          "under this Student ID or \"No\" if you wish to reenter the Student ID")}),
            kit::MsgIcon::Information, kit::MsgButtons::YesNo, this);
        if (answer != kit::MsgResult::Yes)
            continue;
        QString error;
        if (!QFileInfo::exists(DeckSettingsPath) && !WriteFileOptions(true, &error)) {
            showWriteFailure(DeckSettingsPath, error);
            return false;
        }
        const QString folderError = ForceFolder(QFileInfo(StatsFilePath).absolutePath());
        if (!folderError.isEmpty() || !copyWhole(DeckSettingsPath, StatsFilePath, &error)) {
            showWriteFailure(StatsFilePath, folderError.isEmpty() ? error : QStringLiteral("no folder"));
            return false;
        }
        accepted = true;
        return true;
    }
}

// ---------------------------------------------------------------- run

void TFMain::RunQZSFile()
{
    {
        WaitCursor cursor;
        OnlyMissedPass = false;
        AnswerShownOnce = false;
        PassComplete = false;
        PreviewFromEditor = false;
        if (!QuietReopen)
            FirstPick = true;
        if (FileKind == fkTest)
            Resume = 0;

        const int reopenPair = m_reopenPairNo;
        m_reopenPairNo = 0;
        if (reopenPair >= 1 && reopenPair <= PairCount) {
            // Reopened from the options dialog: the run goes on at the pair that was current.
            CurrentPairNo = reopenPair;
        } else if (QAMode == qaBrowse) {
            buildBrowseLists();
            CurrentPairNo = (BrowsePairNo < 1 || BrowsePairNo > PairCount) ? 1 : BrowsePairNo;
        } else if (QAMode == qaFastTimed) {
            CurrentPairNo = 1;
        } else if (StartFromBeginning == 0 && SavedPairNo >= 1 && SavedPairNo <= PairCount) {
            CurrentPairNo = SavedPairNo;
        } else if (!QuietReopen) {
            // A saved position outside the deck (pairs deleted meanwhile) is chosen afresh.
            SelectNextPair();
        }

        FirstPick = false;
        if (PseudoMCOn)
            BuildAutoMultipleChoice();
    }
    // The selection may have closed the deck itself (a finished pass not run again).
    if (!QuietReopen && DeckOpen && CurrentPairNo != 0)
        showQuestionWindow();
}

void TFMain::buildBrowseLists()
{
    // The mode and position come from the companion file, which may be damaged or edited by
    // hand: they are read as the browse toggle reads them.
    ModeBeforeBrowse = modeAfterBrowse(ModeBeforeBrowse);
    QAMode = ModeBeforeBrowse;
    BuildCandidateLists();
    QAMode = qaBrowse;
}

void TFMain::DeckRowsChanged()
{
    // The edit brought the deck's own state up to date (it emptied the candidate lists, which
    // named pairs by their old numbers); the run's derived state follows: the lists are made again
    // from the pairs' pass states, which moved with their pairs. The pool is made again without
    // the notice the open gave: nothing new is told by the same deck.
    WaitCursor cursor;
    RenewRunLists();
    if (PseudoMCOn)
        RefillAutoMultipleChoice();
}

void TFMain::RenewRunLists()
{
    if (QAMode == qaBrowse)
        buildBrowseLists();
    else if (QAMode >= qaEqual && QAMode <= qaLeitner)
        BuildCandidateLists();
}

void TFMain::showPairStatus()
{
    m_pairStatus = QStringLiteral("Pair ") + QString::number(CurrentPairNo) + QStringLiteral(" of ") +
                   QString::number(PairCount);
    statusBar()->showMessage(m_pairStatus);
}

void TFMain::showQuestionWindow()
{
    showPairStatus();
    if (!FQuestion)
        return;
    QuestionIsUp = true;
    FQuestion->show();
}

void TFMain::ShowIntro()
{
    if (IntroFile.isEmpty())
        IntroFile = IntroFileFor(DeckPath);
    // Decks copied from Windows often carry LESSON.INT beside LESSON.QZS.
    const QString found = kit::Paths::findExisting(IntroFile);
    if (found.isEmpty())
        return;
    if (!QFileInfo(found).isFile()) {
        // A pipe, a device or a folder under the introduction's name: said, and never opened.
        ShowCannotShowFile(kit::Paths::read(found, kit::FileLimits::RtfDocument).error);
        return;
    }
    IntroFile = found;
    ShowIntroWindow();
}

void TFMain::ShowIntroWindow()
{
    TFIntro intro(this);
    intro.ShowModal();
}

// ---------------------------------------------------------------- close

void TFMain::ClickFileExitQA()
{
    if (FileExitQA->isEnabled())
        FileExitQAClick();
}

int TFMain::CheckForSaveEdits()
{
    // A compiled study file's DeckPath names its unpacked copy, which the load removed: the file
    // that must exist is the one the user opened.
    if (!QFileInfo::exists(m_openedPath.isEmpty() ? DeckPath : m_openedPath))
        return 2;
    const kit::MsgResult answer = kit::Dialogs::message(
        QStringLiteral("Warning"),
        QStringLiteral("Some unsaved edits have been made during this session. Click \"Yes\" to save the edits, "
                       "\"No\" to exit without saving the edits AND ANY Q&A STATUS CHANGES SINCE THE LAST FILE SAVE "
                       "OPERATION, or \"Cancel\" to return to the currently-open file"),
        kit::MsgIcon::Warning, kit::MsgButtons::YesNoCancel, this);
    if (answer == kit::MsgResult::Yes)
        return 1;
    if (answer == kit::MsgResult::No)
        return 2;
    return 3;
}

namespace {

/// The deck at path is gone and a deck of the same name in the other format stands beside it,
/// with their companion file: another copy converted it.
bool convertedElsewhere(const QString& path)
{
    const QFileInfo deck(path);
    const QFileInfo companion(DeckSettingsPath);
    if (DeckSettingsPath.isEmpty() || !companion.isFile() || companion.isSymLink())
        return false;
    const QString other = deck.suffix().compare(QLatin1String("qzs"), Qt::CaseInsensitive) == 0 ? QStringLiteral("qzu")
                                                                                              : QStringLiteral("qzs");
    const QStringList found = QDir(deck.absolutePath())
                                  .entryList({deck.completeBaseName() + QLatin1Char('.') + other}, QDir::Files);
    return !found.isEmpty();
}

} // namespace

int TFMain::closeChoice()
{
    // Told to end with nobody to ask: what is in memory is saved, also to a deck file that has
    // gone (its folder may still be there), since the program will not run on to ask later.
    if (m_unattended)
        return 1;
    // A deck whose file has gone (moved, its disk removed) has nowhere to save to: the user
    // decides, and nothing is dropped without asking.
    const QString deckFile = m_openedPath.isEmpty() ? DeckPath : m_openedPath;
    // Another copy saved it in the other format (the deck of the other extension stands beside
    // it, with the companion they share): putting a file back would not help. The save makes no
    // deck again but merges this session's progress into that companion and keeps the edited pair
    // texts in their file, saying so: nothing to ask, nothing dropped.
    if (FileKind == fkSource && !QFileInfo::exists(deckFile) && convertedElsewhere(deckFile))
        return 1;
    if (FileKind != fkTest && !QFileInfo::exists(deckFile)) {
        const kit::MsgResult answer = kit::Dialogs::message(
            QStringLiteral("Deck File Missing"),
            deckFile + QStringLiteral(" can no longer be found: it was moved, renamed or deleted, or its disk was "
                                      "removed.  Click \"Yes\" to keep the file open (put the file or its disk back, "
                                      "then close it again), or \"No\" to close it WITHOUT SAVING the edits, the "
                                      "option settings and the Q&A status changes of this session"),
            kit::MsgIcon::Warning, kit::MsgButtons::YesNo, this);
        return answer == kit::MsgResult::No ? 2 : 3;
    }
    if (!DeckModified || QuietReopen)
        return 1;
    const int choice = CheckForSaveEdits();
    return choice;
}

bool TFMain::saveOnClose()
{
    // The companion file is composed in memory (options, then progress) and written in one atomic
    // write: a failure leaves the old file whole and the deck open.
    kit::IniFile companion = NewCompanionFile(false);
    if (RichTextSource)
        RichViewEdit1.deleteUnusedStyles();
    if (QuietReopen && !DeckModified) {
        // The quiet close after a structural edit: the edit has just written these files, so
        // writing the same bytes again would only cost a write and a flush to disk.
        kit::IniFile copy = companion;
        DeckSaveBytes save;
        if (ComposeDeckSave(RichTextSource, copy, save) && !save.writeSource &&
            std::all_of(save.progressFiles.begin(), save.progressFiles.end(), [](const auto& file) {
                return kit::Paths::readRegular(file.first, kit::FileLimits::Settings) == file.second;
            }))
            return true;
    }
    return SaveQZSFile(RichTextSource, companion);
}

void TFMain::sayClosedUnsaved()
{
    QString text = QDir::toNativeSeparators(DeckPath) + QStringLiteral(" was closed without saving: ");
    if (DeckModified) {
        QString error;
        const QString kept = KeepUnsavedPairs(&error);
        text += kept.isEmpty()
                    ? QStringLiteral("the edits of this session")
                    : QStringLiteral("the edits of this session (the texts of the pairs you edited are in ") +
                          QDir::toNativeSeparators(kept) + QStringLiteral(")");
        text += QStringLiteral(", ");
    }
    text += QStringLiteral("the option settings and the Q&A status changes since the last save were not written.");
    kit::Dialogs::message(QStringLiteral("Q&A File Closed Without Saving"), text, kit::MsgIcon::Warning,
                          kit::MsgButtons::Ok, this);
}

void TFMain::FileExitQAClick()
{
    PreviousDeckPath = DeckPath;
    const int choice = closeChoice();
    if (choice == 3)
        return;
    // Every way of closing a test keeps the student's answers (the end-of-pass question closes
    // through here too): the results are written once, normally already by the question window.
    if (FileKind == fkTest && !SaveTestResults())
        return;

    // A grade the answer window shows is the student's: it is recorded while the deck still takes
    // grades, so that it is saved with the rest.
    if (FAnswer)
        FAnswer->RecordShownGrade();
    // (The pair editor's window closes here when it exists.)
    DeckOpen = false;
    const bool questionWasUp = FQuestion && FQuestion->isVisible();
    const bool answerWasUp = FAnswer && FAnswer->isVisible();
    if (FQuestion)
        FQuestion->hide();
    if (FAnswer)
        FAnswer->hide();
    // A window that was already hidden kept its timers (the question's autopilot runs on while
    // the answer shows): none may tick into the next deck.
    StopStudyTimers();

    // A deck another copy changed or removed since it was loaded is not written over: its
    // progress merges into the files on disk, and the edits this copy cannot save go to a file
    // (the save said so). One with an interrupted edit beside it cannot be saved now at all: the
    // close goes on, saying what stays unsaved, rather than keep the deck open for a save that
    // cannot succeed (the program could never end). A lock another copy still holds after the
    // save waited for it is the user's to decide: try again, close without saving, or keep it open.
    LastDeckWriteRefusal = DeckWriteRefusal::None;
    bool saved = FileKind == fkTest || choice != 1 || saveOnClose();
    for (bool triedAgain = false; !saved && (LastDeckWriteRefusal == DeckWriteRefusal::LockHeld ||
                                             LastDeckWriteRefusal == DeckWriteRefusal::LockUnproven);) {
        kit::MsgResult answer = kit::MsgResult::Yes;
        if (kit::Dialogs::unattended()) {
            // Nobody to ask (a logout): one more wait, then what cannot be saved is said and kept.
            if (triedAgain)
                break;
        } else {
            answer = kit::Dialogs::message(
                QStringLiteral("Try Saving Again?"),
                QDir::toNativeSeparators(DeckPath) +
                    QStringLiteral(" could not be saved: another copy of the program holds it (see the message "
                                   "before).  Click \"Yes\" to try again, \"No\" to close it WITHOUT SAVING the "
                                   "edits, the option settings and the Q&A status changes of this session, or "
                                   "\"Cancel\" to keep it open"),
                kit::MsgIcon::Warning, kit::MsgButtons::YesNoCancel, this);
        }
        if (answer == kit::MsgResult::No)
            break;
        if (answer != kit::MsgResult::Yes) {
            DeckOpen = true;
            if (questionWasUp)
                FQuestion->show();
            if (answerWasUp)
                FAnswer->show();
            return;
        }
        triedAgain = true;
        LastDeckWriteRefusal = DeckWriteRefusal::None;
        saved = saveOnClose();
    }
    const bool refusedForGood =
        !saved && (DeckChangedElsewhere || DeckWriteResult{LastDeckWriteRefusal, {}, {}}.refusedByAnotherCopy());
    if (!saved && !refusedForGood) {
        // The write failed and the user was told why; the deck stays open with nothing lost.
        DeckOpen = true;
        if (questionWasUp)
            FQuestion->show();
        if (answerWasUp)
            FAnswer->show();
        // A lock or another copy's change never comes here (the close goes on above): what is left
        // is a file that could not be written.
        kit::Dialogs::message(QStringLiteral("Q&A File Not Closed"),
                              QStringLiteral("The file stays open so that no edits or progress are lost.  Make room "
                                             "on the disk or make the folder writable, then close the file again"),
                              kit::MsgIcon::Warning, kit::MsgButtons::Ok, this);
        return;
    }
    // A save that merged the progress already said what it could not keep.
    if (refusedForGood && !LastSaveMergedProgress)
        sayClosedUnsaved();

    FreePairData();
    FreeAutoMultipleChoice();
    RemoveUnpackedArchive();
    kit::Dialogs::setApplicationTitle(ProductTitle);
    resetAfterClose();
    if (AllowMulti == 0) {
        try {
            DeleteFolderTree(WorkFolderRoot());
        } catch (const std::exception& error) {
            AppException(QString::fromLocal8Bit(error.what()));
        }
    }
    ClearDeckDocuments();
    for (kit::RichDocument* document : {&RichViewEdit1, &RichViewEdit2, &RichViewEdit3, &RichViewEdit4}) {
        document->clear();
        document->styles = RVStyleQ;
    }
    m_pairStatus.clear();
    statusBar()->clearMessage();
    m_openedPath.clear();
}

void TFMain::resetAfterClose()
{
    QList<QObject*> roots{this};
    if (FQuestion)
        roots.append(FQuestion);
    if (FAnswer)
        roots.append(FAnswer);
    MenuState state;
    auto show = [&](std::initializer_list<const char*> names) {
        for (const char* name : names)
            state.setVisible(QLatin1String(name), true);
    };
    auto enable = [&](std::initializer_list<const char*> names, bool enabled) {
        for (const char* name : names)
            state.setEnabled(QLatin1String(name), enabled);
    };
    state = ReadMenuState(roots);
    show({"File1", "Edit1", "Demo1", "Options1", "Help1", "Search1", "Learner1", "SBFileNew", "SBFileSave",
          "SBFileOpen", "SBSubjectOutline", "SBReplayIntro", "SBEditCurrentPair", "SBInsertPair", "SBInsertAtEnd",
          "SBCopyCurrentPair"});
    state.setVisible(QStringLiteral("SaveTestExit1"), false);
    enable({"EditCurrentPair1", "CopyCurrentPair1", "DeleteCurrentPair1", "InsertPair1", "InsertNewQAPairAtEndOfDeck1"},
           true);
    enable({"FileSaveAs", "FileStatistics", "FileExitQA", "PrintTables", "PrintCards", "Search1", "Edit1", "Options1",
            "SBFileSave", "SBEditCurrentPair", "SBInsertPair", "SBInsertAtEnd", "SBCopyCurrentPair", "SBReplayIntro"},
           false);
    ApplyMenuState(roots, state);
    Timer2->stop();
    for (QWidget* window : {static_cast<QWidget*>(FQuestion), static_cast<QWidget*>(FAnswer)})
        if (window)
            window->setContextMenuPolicy(Qt::DefaultContextMenu);
}

} // namespace qm
