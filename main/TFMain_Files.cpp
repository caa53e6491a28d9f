/*
 * Wires the File and Learner menu commands that open decks, and installs the hooks through which
 * deck loading, the pair selection and the question and answer windows call back into the main
 * window. Every open command follows the same order: pick a file, close the open deck with
 * closeOpenDeck, then openDeckFile sets DeckPath and StartFromBeginning before InitQZSFile loads
 * it. A deck that is still open after the exit command stops the open. ReopenAfterOptions closes
 * the deck and loads the same file again, and m_reopenPairNo carries the current pair only for the
 * length of that load. The menu states that a selection disables are kept in m_menusBeforeDisable
 * until it restores them.
 */
#include "main/TFMain.h"
#include "main/TFZoomRTF.h"

#include "core/AppHooks.h"
#include "core/Globals.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "core/TOstring.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Paths.h"
#include "kit/widgets/Progress.h"
#include "main/FormSupport.h"
#include "main/MenuState.h"
#include "main/TFGetPass.h"
#include "study/SelectionHooks.h"
#include "study/StudyHooks.h"
#include "study/StudyTimerGuard.h"
#include "study/TFTestID.h"

#include <QAction>
#include <QPalette>
#include <QPointer>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace qm {

namespace {

// The filter lists every kind in both letter cases: decks copied from Windows often carry
// upper-case extensions, and the picker compares with regard to case here.
const QString OpenFilter =
    QStringLiteral("All Quizmark files (*.qzu *.qzs *.qzt *.qzz *.QZU *.QZS *.QZT *.QZZ);;"
                   "Rich Text Source files (*.qzu *.QZU);;Plain Text Source files (*.qzs *.QZS);;"
                   "Study files (*.qzz *.QZZ);;Test files (*.qzt *.QZT)");
// Only the two source kinds are offered, because the editor commands refuse any deck that is not a
// source file.
const QString SourceFilter = QStringLiteral("Source files (*.qzu *.qzs *.QZU *.QZS)");

} // namespace

void TFMain::setupDeckCommands()
{
    connect(FileOpen, &QAction::triggered, this, &TFMain::FileOpenClick);
    connect(FileOpenInEditor, &QAction::triggered, this, &TFMain::FileOpenInEditorClick);
    connect(FileExitQA, &QAction::triggered, this, &TFMain::FileExitQAClick);
    connect(ClearUsedFile, &QAction::triggered, this, &TFMain::ClearUsedFileClick);
    // The actions are indexed from 0, but UsedFile1Click takes the 1-based number it looks up in
    // UsedFiles, so each lambda captures its own n (the first action passes 1).
    for (int n = 1; n <= UsedFile.size(); ++n)
        connect(UsedFile[n - 1], &QAction::triggered, this, [this, n] { UsedFile1Click(n); });
    // All six demo items share one handler, which tells them apart by the action it is passed.
    for (QAction* demo : {DemoMultiplicationTable, DemoStateCapitals, DemoSpanishVocabulary, DemoStateTest,
                          DemoQuickTour, UnicodeDemo1})
        connect(demo, &QAction::triggered, this, [this, demo] { DemoQuickTourClick(demo); });

    connect(Options1, &QAction::triggered, this, &TFMain::Options1Click);

    // Each Learner item gets the object name of the member that holds it and its starting enabled
    // state.
    auto learner = [this](const char* name, const QString& text, bool enabled) {
        QAction* action = Learner1->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        return action;
    };
    // setupPairCommands later sets this item's caption and connects it, so this function must run
    // before that one.
    LrnShowGlossary = learner("LrnShowGlossary", QStringLiteral("Show &Glossary..."), false);
    LrnSpellCheckCurrentDeck =
        learner("LrnSpellCheckCurrentDeck", QStringLiteral("Spell C&heck Current File..."), false);
    LrnConfigureSpellChecker =
        learner("LrnConfigureSpellChecker", QStringLiteral("Con&figure Spell Checker... "), false);
    LrnDeleteCurrentSourceFile =
        learner("LrnDeleteCurrentSourceFile", QStringLiteral("&Delete Current Source File..."), false);
    LrnBackupCurrentSourceFile =
        learner("LrnBackupCurrentSourceFile", QStringLiteral("&Backup Current Source File..."), false);
    LrnDownloadDictionaries =
        learner("LrnDownloadDictionaries", QStringLiteral("Download &Additional Dictionaries..."), true);

    connect(FileNew, &QAction::triggered, this, [this] { FileNewClick(FileNew); });
    connect(FileSaveAs, &QAction::triggered, this, [this] { FileSaveAsClick(FileSaveAs); });
    connect(LrnBackupCurrentSourceFile, &QAction::triggered, this,
            [this] { TutrBackupCurrentFileClick(LrnBackupCurrentSourceFile); });
    connect(LrnDeleteCurrentSourceFile, &QAction::triggered, this,
            [this] { TutrDeleteCurrentFileClick(LrnDeleteCurrentSourceFile); });
}

void TFMain::InstallDeckHooks()
{
    AppHooks.askPassword = [](const QString& caption, const QString& label) {
        return TFGetPass::AskPassword(caption, label);
    };
    AppHooks.askStudentIdentity = [] { AskStudentIdentity(); };
    // The progress window is owned only by the step function returned to the caller. It lives
    // while any copy of that function exists and is destroyed with the last copy.
    AppHooks.startProgress = [this](const QString& caption, int maximum) -> AppHooksSet::ProgressStep {
        auto window = std::make_shared<kit::Progress>(caption, maximum, this);
        return [window](int step, const QString& label) { return window->update(step, label); };
    };
    // The returned token keeps a StudyTimerGuard alive and counts one wait in m_lockWaits until it
    // is released. With two overlapping tokens the count goes 1, 2, 1, 0. QPointer keeps a token
    // released after the main window is gone from touching it.
    AppHooks.holdStillWhileWaiting = [this]() -> std::shared_ptr<void> {
        struct Held {
            QPointer<TFMain> main;
            StudyTimerGuard timers;
            ~Held()
            {
                if (main)
                    --main->m_lockWaits;
            }
        };
        ++m_lockWaits;
        auto held = std::make_shared<Held>();
        held->main = this;
        return held;
    };
    // The selection enables and clicks the exit-deck command (a finished pass not run again).
    SelectionHooks.ExitDeckCommand = [this] {
        FileExitQA->setEnabled(true);
        ClickFileExitQA();
    };
    // Each top-level menu's state is recorded before it is disabled. RestoreMainMenus puts each
    // one back and empties the list, so a restore with nothing recorded changes nothing.
    SelectionHooks.DisableMainMenus = [this] {
        m_menusBeforeDisable.clear();
        for (QAction* action : menuBar()->actions()) {
            m_menusBeforeDisable.append({action, MenuItemEnabled(action)});
            SetMenuItemEnabled(action, false);
        }
    };
    SelectionHooks.RestoreMainMenus = [this] {
        for (const auto& [action, enabled] : std::as_const(m_menusBeforeDisable))
            SetMenuItemEnabled(action, enabled);
        m_menusBeforeDisable.clear();
    };
    SelectionHooks.EnableOptionsMenu = [this] { SetMenuItemEnabled(Options1, true); };
    // Options read from a deck colour the main window (a colour number as the deck file stores it:
    // red in the low byte, blue in the high one).
    AppHooks.applyMainWindowColour = [this] {
        // Worked example: c = 0x00FF8040 gives red 0x40 (64), green 0x80 (128) and blue 0xFF
        // (255).
        const int c = MWCurBkGndColor;
        QPalette palette = Panel1->palette();
        palette.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        Panel1->setPalette(palette);
    };
    // The question and answer windows enable the exit-deck command while they are up and take
    // this window's font, panel colour and right/wrong images.
    StudyHooks.SetExitDeckEnabled = [this](bool enabled) { FileExitQA->setEnabled(enabled); };
    StudyHooks.MainFont = [this] { return font(); };
    StudyHooks.ZoomSideFile = [](const QString& path) {
        if (FZoomRTF)
            FZoomRTF->ShowFile(path);
    };
    StudyHooks.PanelColor = [] { return MainPanelColor(); };
    // An index outside the image list gives an empty pixmap instead of failing.
    StudyHooks.AnswerImage = [this](int index) {
        return index >= 0 && index < ImageList1.size() ? ImageList1[index] : QPixmap();
    };
    // The commands the question and answer windows offer in their context menus: only those this
    // window has (the options dialog once it is built); the others stay disabled there.
    if (MenuItemBuilt(Options1))
        StudyHooks.Options = [this] { Options1Click(); };
    StudyHooks.EditCurrentPair = [this] { EditCurrentPairClick(); };
    StudyHooks.FileStatistics = [this] { FileStatisticsClick(); };
}

// With UseLastOpenDIR set to 1, the dialog starts in the folder of the most recent file,
// UsedFiles[1]. It falls back to MyFilesDir when that entry is empty or its folder no longer
// exists. Otherwise StartDIR is used when UseStartDIR is 1, and an empty folder in any other case.
QString TFMain::openDialogFolder() const
{
    if (UseLastOpenDIR == 1) {
        CountUsedFiles();
        const QString folder = QFileInfo(UsedFiles[1]).absolutePath();
        return !UsedFiles[1].isEmpty() && QFileInfo(folder).isDir() ? folder : MyFilesDir;
    }
    if (UseStartDIR == 1)
        return StartDIR;
    return QString();
}

// The exit command may leave the deck open, and the result reports that. Callers stop when it is
// false.
bool TFMain::closeOpenDeck()
{
    if (DeckOpen)
        ClickFileExitQA();
    return !DeckOpen;
}

void TFMain::openDeckFile(const QString& path)
{
    // StartFromBeginning must be set before InitQZSFile reads it.
    DeckPath = path;
    StartFromBeginning = 1;
    InitQZSFile();
}

void TFMain::FileOpenClick()
{
    const QString path =
        kit::Dialogs::openFileName(QStringLiteral("Open Quizmark File"), openDialogFolder(), OpenFilter, this);
    // The file is picked first: cancelling the dialog leaves the open deck untouched.
    if (path.isEmpty() || !closeOpenDeck())
        return;
    openDeckFile(path);
}

void TFMain::FileOpenInEditorClick()
{
    const QString path = kit::Dialogs::openFileName(QStringLiteral("Open Quizmark Source File in Editor"),
                                                    openDialogFolder(), SourceFilter, this);
    if (path.isEmpty() || !closeOpenDeck())
        return;
    // OpenedForEditing is set before the load so InitQZSFile sees it. The editor opens only if the
    // load left a deck open.
    OpenedForEditing = 1;
    openDeckFile(path);
    if (DeckOpen)
        EditFileInQMClick();
}

void TFMain::UsedFile1Click(int n)
{
    if (!closeOpenDeck())
        return;
    CountUsedFiles();
    // UsedFiles is indexed from 1, so only numbers from 1 up to UsedFileMax are looked up.
    if (n < 1 || n > UsedFileMax)
        return;
    const QString entry = UsedFiles[static_cast<size_t>(n)];
    if (entry.isEmpty())
        return;
    if (QFileInfo(entry).isFile()) {
        // The entry moves to the top once the deck has opened.
        openDeckFile(entry);
        return;
    }
    // The entry names a file that is gone: the user is told, and the entry is dropped from the
    // list and from the menu.
    TOstring text(256);
    text.AddText(entry);
    text.AddText(
        QStringLiteral(" no longer exists.  It was probably chosen from the \"Previous Files\" list but has "));
    text.AddText(QStringLiteral("been deleted since its entry onto the list"));
    kit::Dialogs::message(QStringLiteral("File Does Not Exist"), text.Text(), kit::MsgIcon::Error, kit::MsgButtons::Ok,
                          this);
    RemoveUsedFile(entry);
    UpdateUsedFileMenu();
}

void TFMain::ClearUsedFileClick()
{
    // Only an explicit Yes clears the list; No or closing the box keeps it.
    if (kit::Dialogs::message(
            QStringLiteral("Clear Previously Used Files List?"),
            QStringLiteral("Are you sure you wish to clear all the entries from the Previously Used Files list?"),
            kit::MsgIcon::Information, kit::MsgButtons::YesNo, this) != kit::MsgResult::Yes)
        return;
    ClearUsedFiles();
    UpdateUsedFileMenu();
}

void TFMain::DemoQuickTourClick(QAction* sender)
{
    if (!closeOpenDeck())
        return;
    QString file;
    if (sender == DemoMultiplicationTable)
        file = QStringLiteral("MULTIPLY.QZZ");
    else if (sender == DemoStateCapitals)
        file = QStringLiteral("CAPITALS.QZZ");
    else if (sender == DemoSpanishVocabulary)
        file = QStringLiteral("SPANISH.QZZ");
    else if (sender == DemoStateTest)
        file = QStringLiteral("CAPITALS.QZT");
    else if (sender == DemoQuickTour)
        file = QStringLiteral("QUICK TOUR.QZZ");
    else if (sender == UnicodeDemo1)
        file = QStringLiteral("UNICODE.QZZ");
    else
        return;
    if (sender == DemoQuickTour)
        kit::Dialogs::show(QStringLiteral("The opening screen of the Quick Tour plays a brief \"fanfare\" .wav audio "
                                          "file. Please adjust your computer's sound level so that no one is "
                                          "startled when this occurs"),
                           this);
    const QString path = kit::Paths::findExisting(SharedFilesDir + QStringLiteral("/EXAMPLES/") + file);
    // A missing example file ends the command without a message, with the previous deck already
    // closed.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    if (sender == DemoSpanishVocabulary)
        // The shipped example plays a recorded (WAV) arrangement, so the text does not say MIDI.
        kit::Dialogs::show(QStringLiteral("The opening screen of the Spanish Vocabulary example plays an "
                                          "arrangement of seventeenth century Spanish music. Please adjust your "
                                          "computer's sound level so that no one is startled when this occurs"),
                           this);
    openDeckFile(path);
}

void TFMain::Options1Click()
{
    // Any other result leaves the open deck as it is.
    if (RunOptionsDialog() == 3)
        ReopenAfterOptions();
}

void TFMain::ReopenAfterOptions()
{
    // The pair number is read before the close, because the reload needs it afterwards.
    const int pairNo = CurrentPairNo;
    // The file as it was opened: a compiled study file's unpacked copy is gone after the close.
    const QString path = m_openedPath.isEmpty() ? DeckPath : m_openedPath;
    ClickFileExitQA();
    // If the deck could not be closed, nothing is reopened.
    if (DeckOpen)
        return;
    DeckPath = path;
    // m_reopenPairNo is non-zero only during this load, so InitQZSFile can tell a reopen from a
    // normal open.
    m_reopenPairNo = pairNo;
    InitQZSFile();
    m_reopenPairNo = 0;
    // The pair is put back only when the reload succeeded.
    if (DeckOpen)
        CurrentPairNo = pairNo;
}

} // namespace qm
