#pragma once

#include "core/DeckDocument.h"
#include "kit/base/RichDocument.h"

#include <QCoreApplication>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QSize>
#include <QStringList>

class QAction;
class QMenu;
class QTimer;
class QToolButton;

namespace qm {

/// The main window: a small toolbar window with the main menu. Its creation prepares the folders,
/// the command-line switches and the program settings that the rest of the program takes for
/// granted; its close writes the window, font, colour and dialog settings back and closes the deck.
/// Handlers are split by topic: TFMain.cpp (creation, settings), TFMain_Window.cpp (show, resize,
/// close, exceptions), TFMain_Menus.cpp (menu state, recent files, Help menu), TFMain_Deck.cpp
/// (opening and closing the deck), TFMain_Files.cpp (the open commands, the hooks the store and
/// the selection call), TFMain_Cheers.cpp (cheers and jeers), TFMain_Pending.cpp (steps owned by
/// other parts of the program).
class TFMain : public QMainWindow {
    Q_OBJECT
public:
    /// Runs FormCreate. arguments: the program path and the command-line arguments.
    explicit TFMain(const QStringList& arguments = QCoreApplication::arguments(), QWidget* parent = nullptr);
    ~TFMain() override;

    // ---- creation and settings (TFMain.cpp)
    void FormCreate();
    void ReadIni();
    void AppReadInfo();

    // ---- window events (TFMain_Window.cpp)
    void FormShow();
    void FormResize();
    /// Widens the window (within its largest width) to show every menu of its menu bar.
    void FitMenuBar();
    /// false: the window refuses to close.
    bool FormCloseQuery();
    /// false: the close action became "none" (the deck stayed open) and the program keeps running.
    bool FormClose();
    /// The close when the program is told to end (a logout, a signal) and nobody may answer: the
    /// pair shown in the editor goes into the deck as the editor's close puts it, then the close
    /// runs without its questions, saving the deck's edits, a test's results, the progress, the
    /// options and the settings. False when something could not be saved.
    bool EndUnattended();
    /// A checkpoint of the session (a session manager's request to save): what a close saves is
    /// written, asking nothing and closing nothing. The pair shown in the editor goes into the deck
    /// as the editor's Save puts it there, the deck's edits, its options and progress, and the
    /// settings are written; the deck, the editor and the study windows stay as they are. Nothing
    /// of a deck that is loading or of a test. False when something could not be saved.
    bool SaveInPlace();
    void FileExitClick();
    void OnRestore();
    /// Shows the message of an exception that reached the event loop; the program goes on.
    void AppException(const QString& message);

    /// The size rule of the main window: width 400..700, height at most 125, below 60 becomes 90.
    static QSize ClampMainSize(const QSize& size);

    // ---- menus (TFMain_Menus.cpp)
    void SetProductStrings();
    void UpdateUsedFileMenu();
    /// After a deck has loaded: sets IntroFile and the menus, toolbar and study-window pair
    /// commands for FileKind.
    void InitMenus();
    /// The one handler of the Help menu's items; sender is the item clicked.
    void HelpContentsClick(QAction* sender);
    void FileTellAFriendClick();
    void FileStatisticsClick();
    /// The Edit menu's clipboard commands: the current pair's question, answer or both, as plain
    /// text, HTML and RTF (TFMain_Clipboard.cpp).
    void EditCopyQClick();
    void EditCopyAClick();
    void EditCopyBothClick();
    /// Ctrl+Alt+V: the clipboard's text, without its formatting, into the pair editor's box that
    /// has the focus; nothing (and no message) otherwise.
    void PasteSpecial1Click();
    /// "S&ubject Outline...": the outline window, modal (TFMain_Subject.cpp).
    void FileSubjectOutlineClick();

    // ---- deck open and close (TFMain_Deck.cpp)
    /// Opens the deck named in DeckPath; success is visible as DeckOpen.
    void InitQZSFile();
    /// Starts the study run of the just-opened deck: chooses the first pair and shows the question.
    void RunQZSFile();
    /// A structural edit changed the open deck's rows: what the run derived from them at the open
    /// (the browse mode's lists, the automatic multiple-choice pool) is made again.
    void DeckRowsChanged();
    /// The run's lists of what is left to ask in this pass, made again from the pairs as they are
    /// now (after an edit added, removed or changed pairs): the count shown is true, and the pair
    /// just asked stays asked.
    void RenewRunLists();
    /// Closes the open deck ("Exit This &Q&&A File"); the deck stays open when the user cancels,
    /// when its file has gone and the user keeps it, and when its files could not be written.
    void FileExitQAClick();
    /// Clicks FileExitQA: closes the deck only while that command is enabled.
    void ClickFileExitQA();
    /// The unsaved-edits question: 1 save, 2 close without saving, 3 cancel.
    int CheckForSaveEdits();
    /// Shows the deck's introduction when its file exists.
    void ShowIntro();

    // ---- open commands (TFMain_Files.cpp)
    void FileOpenClick();
    void FileOpenInEditorClick();
    /// Recent-file item n (1..9).
    void UsedFile1Click(int n);
    void ClearUsedFileClick();
    /// One handler for every demo item; sender is the item clicked.
    void DemoQuickTourClick(QAction* sender);
    void Options1Click();
    /// After the options dialog raised the pair character limit: closes the deck and opens it
    /// again at the pair that was current, which the run then shows and grades.
    void ReopenAfterOptions();
    /// Installs the hooks through which the store and the selection reach this window.
    void InstallDeckHooks();

    // ---- steps other parts of the program fill in (TFMain_Pending.cpp)
    /// Shows the start-up tips modally; false when they were cancelled.
    bool ShowStartupTips();
    /// The options dialog, modal; its result (3: the pair character limit was raised).
    int RunOptionsDialog();
    /// The introduction window for IntroFile.
    void ShowIntroWindow();
    /// The automatic multiple-choice pool of the open deck.
    void BuildAutoMultipleChoice();
    // ---- the pair editor (TFMain_Editor.cpp)
    /// Creates the pair editor on first use.
    void SetupEditor();
    /// Installs the hooks through which the editor reaches this window.
    void InstallEditorHooks();
    /// Opens the pair editor at pair 1 ("&Open Current Q&&A File in Editor...").
    void EditFileInQMClick();
    /// Opens the pair editor on the current pair ("&Edit Current Q&&A Pair...").
    void EditCurrentPairClick();
    /// Opens the pair editor at pair 1 with its find window ("&Open to Editor Find/Replace...").
    void SerOpenEditorSearchClick();
    /// Whether the pair editor is visible (its unsaved edits are saved from there).
    bool EditorIsVisible();
    /// On restore from the task bar: brings the pair editor back when it was showing, without
    /// reloading its pair; false when it was not showing.
    bool RestoreEditor();

    // ---- pair commands, hidden shortcut items, browse toggle (TFMain_PairCommands.cpp)
    /// "&Insert New Q&&A Pair...": the editor with a new pair after the current one.
    void InsertNewPairClick();
    /// "Add New Q&&A &Pair at End of Deck...": the editor with a new pair at the end.
    void AddPairAtEndClick();
    /// "&Copy Current Q&&A Pair...": the editor's copy-pair dialog for the current pair.
    void CopyCurrentQAPair1Click();
    /// "&Delete Current Q&&A Pair": deletes the current pair and goes on at the pair that takes
    /// its place (the one before it when it was the last).
    void DeleteCurrentPairClick();
    /// "&GoTo Pair...", "&Find Pair Containing...", "Find &Next Pair Containing..." (by sender).
    void GoToPairClick(QObject* sender);
    /// Ctrl+B: into browse mode at the pair browsed last, or back to the mode and pair before.
    void EditToggleBrowseClick();
    void ShowMyAnswer1Click();
    void ClickHorCButtonClick();
    void ENextPairClick();
    void EPreviousPairClick();
    void MoveToMemoClick();
    void ResetCurrentStats1Click();
    /// The glossary switch of the Learner menu: its caption says what the next click does.
    void TutrShowGlossaryClick();
    /// The main window's menu shortcuts also work while window (a study window) is active.
    void ShareShortcutsWith(QWidget* window);
    /// Installs the hooks through which the study windows' context menus run the pair commands.
    void InstallPairCommandHooks();

    // ---- the toolbar (TFMain_Toolbar.cpp)
    void SBFileOpenClick();
    void SBFileNewClick();
    void SBFileSaveClick();
    /// Shows the deck's introduction again, then the study window that was up.
    void SBReplayIntroClick();

    // ---- saving from the pair editor (TFMain_SaveAs.cpp)
    /// The format question before a plain-text deck is saved: 1 keep the plain format, 2 save as
    /// rich text, 3 cancel.
    int CheckSaveAsQZS();
    /// The open deck's file became DeckPath (saved in the other format): title and recent files.
    void DeckFileRenamed();
    /// "&New...": creates a three-pair deck in either format and opens it in the pair editor.
    void FileNewClick(QObject* sender = nullptr);
    /// "Save &As...": the open source deck under another name or in the other format.
    void FileSaveAsClick(QObject* sender = nullptr);
    /// "&Backup Current Source File...": the deck's file set copied to its "BAK" set.
    void TutrBackupCurrentFileClick(QObject* sender = nullptr);
    /// "&Delete Current Source File...": the deck's file set and the backup the program made.
    void TutrDeleteCurrentFileClick(QObject* sender = nullptr);

    // ---- spelling (TFMain_Spell.cpp)
    /// "Spell C&heck Current File...": every pair of the deck through the pair editor's checks,
    /// in one check sequence, until the user cancels.
    void TutrSpellCheckCurrentDeckClick();
    /// "Con&figure Spell Checker... ": the spell checker's configuration dialog.
    void TutrConfigureSpellCheckerClick();
    /// "Download &Additional Dictionaries...": a web page listing Hunspell dictionaries.
    void TutrDownloadDictionariesClick();

    // ---- cheers and jeers (TFMain_Cheers.cpp)
    /// The cheers-and-jeers lists of the deck, made anew.
    void CreateCheersAndJeers();
    void FreeCheersAndJeers();
    /// The answer window's cheer and jeer hooks: they play on its player.
    void InstallCheersHooks();

    // ---- a running test (TFMain_Test.cpp)
    /// The test countdown, once a second while a timed test runs.
    void Timer2Timer();
    /// "Save Results && E&xit Test": ends the test through the question window's close.
    void SaveTestExit1Click();
    /// Lets a test reach the countdown (study/TestTaking.h TestHooks).
    static void InstallTestHooks();

    // ---- printing (TFMain_Print.cpp)
    /// "Print &Tables...": the print dialog, then the pair table printed or previewed, until the
    /// user prints or cancels.
    void PrintTablesClick();
    /// "&Printer Setup...": the printer and page-setup dialogs on the program's printer.
    void PrinterSetup1Click();
    /// The suppressible warning before a preview is built.
    void PrintPreviewWarning();
    /// "Print &Cards...": the card dialog, then flash cards on one or both sides printed or
    /// previewed, until the user prints or cancels (TFMain_PrintCards.cpp).
    void PrintCardsClick();

    // ---- components other windows use
    QWidget* Panel1 = nullptr;
    kit::RichStyleSheet RVStyleQ;
    // The deck and work documents are the store's own (core/DeckDocument.h), so that loading and
    // saving work without this window and everything that shows the deck sees the same document.
    kit::RichDocument& RichViewEdit1 = DeckDocument;  // the deck document
    kit::RichDocument& RichViewEdit2 = WorkDocument;  // work tables
    kit::RichDocument RichViewEdit3;  // a composed pair
    kit::RichDocument RichViewEdit4;  // print and result document
    QTimer* Timer2 = nullptr;         // the test countdown, disabled until a timed test runs
    QList<QPixmap> ImageList1;        // right/wrong answer images, two per image set
    QString HelpFile;                 // the application's help file

    // menus (designer names)
    QMenu* File1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* EditCopyQ = nullptr;
    QAction* EditCopyA = nullptr;
    QAction* EditCopyBoth = nullptr;
    QAction* PasteSpecial1 = nullptr;
    QMenu* Search1 = nullptr;
    QAction* SerOpenEditorSearch = nullptr;
    QAction* Options1 = nullptr;  // "&Options" on the menu bar itself: opens the dialog
    QMenu* Learner1 = nullptr;
    QMenu* Tutor1 = nullptr;
    QMenu* Demo1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* FileNew = nullptr;
    QAction* FileOpen = nullptr;
    QAction* FileOpenInEditor = nullptr;
    QAction* FileSaveAs = nullptr;
    QAction* FileStatistics = nullptr;
    QAction* FileSubjectOutline = nullptr;
    QAction* PrinterSetup1 = nullptr;
    QAction* PrintTables = nullptr;
    QAction* PrintCards = nullptr;
    QAction* FileExitQA = nullptr;
    QAction* FileExit = nullptr;
    QAction* FileTellAFriend = nullptr;
    QAction* N20 = nullptr;
    QAction* ClearUsedFile = nullptr;
    QAction* N21 = nullptr;
    QList<QAction*> UsedFile;  // UsedFile1..UsedFile9 at 0..8
    QAction* DemoMultiplicationTable = nullptr;
    QAction* DemoStateCapitals = nullptr;
    QAction* DemoSpanishVocabulary = nullptr;
    QAction* DemoStateTest = nullptr;
    QAction* DemoQuickTour = nullptr;
    QAction* UnicodeDemo1 = nullptr;
    QAction* LrnShowGlossary = nullptr;
    QAction* LrnSpellCheckCurrentDeck = nullptr;
    QAction* LrnConfigureSpellChecker = nullptr;
    QAction* LrnDeleteCurrentSourceFile = nullptr;
    QAction* LrnBackupCurrentSourceFile = nullptr;
    QAction* LrnDownloadDictionaries = nullptr;
    QAction* HelpContents = nullptr;
    QAction* HelpTutorial = nullptr;
    QAction* HelpImproveEffectiveness = nullptr;
    QAction* HelpOtherProducts = nullptr;
    QAction* HelpOpenStartupTips = nullptr;
    QAction* HelpReenableWarnings = nullptr;
    QAction* HelpVisitWebSite = nullptr;
    QAction* HelpTechSupport = nullptr;
    QAction* HelpCheckVersion = nullptr;
    QAction* HelpUpdateEmail = nullptr;
    QAction* HelpDownloadStudyDecks = nullptr;
    QAction* HelpDownloadAdditionalSkins = nullptr;
    QAction* HelpAbout = nullptr;
    QAction* SaveTestExit1 = nullptr;  // on the menu bar, shown only during a test
    QAction* EditFileInQM = nullptr;
    QAction* EditCurrentPair = nullptr;
    QAction* InsertNewPair = nullptr;
    QAction* AddPairAtEnd = nullptr;
    QAction* CopyCurrentQAPair1 = nullptr;
    QAction* DeleteCurrentPair = nullptr;
    QAction* GoToPair = nullptr;
    QAction* SerFindPair = nullptr;
    QAction* SerFindNextPair = nullptr;
    // Hidden items: no menu entry, only their keys.
    QAction* EditToggleBrowse = nullptr;
    QAction* ShowMyAnswer1 = nullptr;
    QAction* ClickHorCButton = nullptr;
    QAction* ENextPair = nullptr;
    QAction* EPreviousPair = nullptr;
    QAction* MoveToMemo = nullptr;
    QAction* ResetCurrentStats1 = nullptr;
    QAction* TutrShowGlossary = nullptr;  // the hidden Tutor menu's glossary item, kept in step

    // toolbar buttons on Panel1
    QToolButton* SBFileNew = nullptr;
    QToolButton* SBFileOpen = nullptr;
    QToolButton* SBFileSave = nullptr;
    QToolButton* SBSubjectOutline = nullptr;
    QToolButton* SBEditCurrentPair = nullptr;
    QToolButton* SBInsertPair = nullptr;
    QToolButton* SBInsertAtEnd = nullptr;
    QToolButton* SBCopyCurrentPair = nullptr;
    QToolButton* SBReplayIntro = nullptr;

signals:
    /// The main window closed for good: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupMenus();
    void setupHelpMenu();
    void setupDeckCommands();
    void setupSpellCommands();
    void setupPairCommands();
    void setupToolbar();
    // Deck open and close steps (TFMain_Deck.cpp).
    bool askStudentID(bool& accepted);
    bool moveStatsForReadOnly();
    int closeChoice();
    bool saveOnClose();
    /// Says what a close that could not save leaves unsaved, after keeping the unsaved pair texts.
    void sayClosedUnsaved();
    /// The main window's bounds, font, colours and the other program settings a close writes.
    void writeWindowSettings();
    void resetAfterClose();
    void showQuestionWindow();
    void showPairStatus();
    /// Browse mode: the candidate lists of the mode browsing left, as a study run in it has them.
    void buildBrowseLists();
    /// Browse mode has just been left for QAMode: the run goes back to the pair of before browsing
    /// and the position browsed last is kept for the next time.
    void returnFromBrowse();
    /// The options dialog changed the mode from fromMode to QAMode while a deck is open.
    void studyModeChanged(int fromMode);
    /// Shows the study window that is up again: its show procedure runs again (rerun) or it is
    /// only brought back to the front.
    void refreshStudyWindow(bool rerun);
    QString openDialogFolder() const;
    bool closeOpenDeck();
    /// What every editor command does first: refuses a read-only deck, creates the editor,
    /// remembers the pair to come back to. False when the command must stop.
    bool EditorPrologue();
    /// The editor shown, in front and active.
    void showEditor();
    void openDeckFile(const QString& path);

    /// The deck file as the open command named it (an archive's own path, not its unpacked copy).
    QString m_openedPath;
    /// "Pair N of M" while a deck is open: a menu item's status tip replaces the bar's message and
    /// clears it when the pointer leaves, so the line is shown again then (see event()).
    QString m_pairStatus;
    /// EndUnattended is running: the close saves without asking.
    bool m_unattended = false;
    /// A pair the next run starts at (the options reopen); 0 for none.
    int m_reopenPairNo = 0;
    /// The menus' enabled states while the selection has them disabled.
    QList<QPair<QAction*, bool>> m_menusBeforeDisable;
    /// Writes of this copy waiting for another copy's lock: a close asked for meanwhile (the window
    /// manager, another starting copy) is taken up once they are over.
    int m_lockWaits = 0;
    void setupPanel();
    void setupImages();
    void setupStyles();

    QStringList m_arguments;
    bool m_clamping = false;
};

/// The one main window, created first by the entry routine.
inline TFMain* FMain = nullptr;

/// The main window's caption.
QString MainCaption();

/// A study mode to go back to after browsing: the five study modes and fast timed mode; anything
/// else (browse itself, a damaged companion file) is mode 1.
int modeAfterBrowse(int stored);

} // namespace qm
