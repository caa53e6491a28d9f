#pragma once

#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/PlainSource.h"
#include "kit/base/RichDocument.h"
#include "kit/base/Speller.h"

#include <QSet>
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolBar;

namespace qm {

namespace kit {
class MediaPlayer;
class RichEdit;
} // namespace kit

class EditorAnswerPage;
class EditorTextTools;
class EditorFilesPage;
class EditorHintsPage;
class EditorQuestionPage;
class EditorQuickDeckPage;
class EditorTablePage;
class PairTableView;

/// The pair editor: edits the pairs of an open source deck one at a time. Created on first use and
/// kept, hidden between uses, for the whole run. Every real show loads one pair (or prepares a new
/// one); moving between pairs is a hide and a show. Handlers are split by topic: TFEditor.cpp (the
/// window, pages and small handlers), TFEditor_Load.cpp (the load), TFEditor_Save.cpp (writing a
/// pair into the deck table and the pair-kind controls), TFEditor_Navigate.cpp (moving between
/// pairs, closing, saving the deck, inserting, deleting, copying and moving pairs).
class TFEditor : public QWidget {
    Q_OBJECT
public:
    /// Pages of Notebook (and tabs of TabSet), in order.
    enum Page { pgQuestion = 0, pgAnswer = 1, pgFiles = 2, pgHints = 3, pgTableView = 4, pgQuickDeck = 5 };

    explicit TFEditor(QWidget* parent = nullptr);
    ~TFEditor() override;

    // ---- the window (TFEditor.cpp)
    void FormCreate();
    void FormDestroy();
    void FormResize();
    /// The page tabs' captions are shortened only when all of them would make the window wider
    /// than the screen.
    void FitTabsToScreen();
    void NotebookPageChanged(int index);
    void TabSetClick(int index);
    /// A box or an answer radio changed: the pair is edited; the question and answer boxes and
    /// their QuickDeck copies are kept in step.
    void IsDirtyClick(QObject* sender);
    /// Ctrl+A in a question or answer box selects all of it; true when the key was taken.
    bool QMemoKeyUp(QObject* sender, QKeyEvent* event);
    void CBAutoResetPageClick();
    void CBOpenToRavevAdidClick();
    /// The number of a paragraph style equal to style k with the given direction (added when none).
    static int GetParaNo(kit::RichStyleSheet& styles, int k, bool rightToLeft);
    /// Gives every paragraph of data the given direction.
    static void ChangeParasBiDi(kit::RichDocument& data, bool rightToLeft);

    // ---- Table View and QuickDeck pages (TFEditor_Table.cpp)
    /// Builds the Table View when the deck or a pair changed since the last build, then selects
    /// the current pair's row and scrolls it to the top.
    void BBUpdateGridClick();
    /// The mouse button was released on a row: that pair becomes the editor's pair; with Shift the
    /// page of the clicked column is shown.
    void RichViewEdit1RVMouseUp(Qt::KeyboardModifiers modifiers);
    void SETableFontChange();
    void CBOneLineTableClick();
    /// Tab (shift: Shift+Tab) leaves AQDMemo: to the question box, to the next pair, or to a new pair.
    void AQDMemoExit(bool shift);
    /// Shift+Tab leaves QQDMemo: to the previous pair's answer box (the first pair stays put).
    void QQDMemoExit(bool shift);
    /// A key in QQDMemo or AQDMemo; true when it was Tab navigation and has been handled.
    bool QuickDeckKeyPress(QObject* box, QKeyEvent* event);

    // ---- the load (TFEditor_Load.cpp)
    /// Loads pair CurrentPairNo, or prepares a new pair when AddingPair is set.
    void FormShow();
    /// Rebuilds CategoryNames from PairCategories (first form met wins) and ECategory's list.
    void RebuildCategories();

    // ---- the save (TFEditor_Save.cpp)
    /// 0 writes the shown pair into its row; 1 inserts an empty pair after CurrentPairNo; 2 deletes
    /// pair CurrentPairNo; 3 copies CopySourcePair to CopyTargetPair. The structural modes close and
    /// reopen the deck quietly. False when a limit refused the save (the row is then untouched).
    bool SavePair(int mode);
    void RBStandardClick();
    void RBMultipleChoiceClick();
    void RBFillInClick();
    /// Handler of RBTrueFalse and RBYesNo, told apart by the sender.
    void RBTrueFalseClick(QObject* sender);
    /// Handler of CBMC1..CBMC6.
    void CBMC1Click();
    void CBConjugateClick();
    /// The kind the pair-kind radios and CBConjugate give (a TPairType), -1 when no radio is ticked.
    int shownPairType() const;
    /// "Type of Question: " and the kind, as the answer and QuickDeck pages show it; empty when no
    /// kind is ticked.
    QString pairKindText() const;

    // ---- navigation, closing, deck save, structural edits (TFEditor_Navigate.cpp)
    void BBDownClick();
    void BBUpClick();
    void BBGoToPairClick();
    /// Key down in EGoToPair; true when the key was taken.
    bool EGoToPairKeyDown(QKeyEvent* event);
    void BBAddPairClick();
    void BBAddAtEndClick();
    void BBDeletePairClick();
    /// Handler of BBCopyPairTo and BBMovePairTo, told apart by the sender.
    void BBCopyPairToClick(QObject* sender);
    void BBSaveClick();
    void BBRunPairClick();
    void BBFindClick();
    void BBCloseClick();
    /// Writes the shown pair into the deck table when it has unsaved edits (mode 0); false when
    /// the save was refused (the editor keeps the pair as typed).
    bool SaveShownPair();
    /// SaveShownPair, after which the pair counts as saved, as after the Save button, but the
    /// editor stays on it as it is (a checkpoint of the session): a later close has nothing of it
    /// to ask about. False when the save was refused.
    bool CommitShownPair();
    void FormHide();
    /// Loads CurrentPairNo (or prepares the new pair) in place, the window staying on the screen.
    void reloadPair();
    /// The shown pair is a new one nobody has typed anything into (placeholders only, no choices,
    /// files or side files).
    bool newPairUntouched() const;
    /// No box of the shown pair holds anything but a placeholder, and no file is named.
    bool shownPairEmpty() const;
    /// Takes such a pair out of the deck again (a new pair not yet in the deck is only left);
    /// false when there was none or the step failed.
    bool dropUntouchedNewPair();
    /// The editor shows a new pair that is in no row yet: it becomes a pair of the deck when it
    /// is saved with something in it.
    bool newPairPending() const;
    /// Shows a new pair after the last one without writing anything; false (with the message)
    /// when the deck holds the most pairs it may.
    bool beginNewPairAtEnd();
    /// The same for a new pair that is to take number n (1 to PairCount + 1).
    bool beginNewPairAt(int n);
    /// Gives the pending new pair its row in the deck and on disk before a file of its own is
    /// written beside the deck (a pasted picture), so that the file never waits under a number
    /// another copy could give to a pair of its own. True when there is no pending pair.
    bool writePendingPair();
    /// The row routines behind the structural save modes (pair rows and their side files):
    /// an empty row after pair pairNo; removing pair pairNo; the copy of CopySourcePair at
    /// CopyTargetPair with the transfer side files. False when the step failed.
    bool PairRowsInsert(int pairNo);
    bool PairRowsDelete(int pairNo);
    bool PairRowsStoreCopy();

    // ---- attachments: the Associated Files and Hints/Comments pages (TFEditor_Attach.cpp)
    void BQAVIClick();
    void BAAVIClick();
    void BQBMPClick();
    void BABMPClick();
    void BQPAVIClick();
    void BAPAVIClick();
    void BQPBMPClick();
    void BAPBMPClick();
    /// Handler of BQPasteGraphic and BAPasteGraphic, told apart by the sender.
    void BQPasteGraphicClick(QObject* sender);
    /// Handler of BQDeletePasted and BADeletePasted, told apart by the sender.
    void BQDeletePastedClick(QObject* sender);
    /// Handler of BBrowseH1..BBrowseH3 and BBrowseC1..BBrowseC3.
    void BBrowseH1Click(QObject* sender);
    /// Handler of BPlayH1..BPlayH3 and BPlayC1..BPlayC3.
    void BPlayH1Click(QObject* sender);
    /// Stops and closes the editor's player (and its video window).
    void CloseEditorPlayer();
    /// The editor's own player, without controls of its own: a side's or a note's sound or video.
    kit::MediaPlayer* EDMP1 = nullptr;
    // ---- text tools around the boxes (TFEditor_TextTools.cpp)
    /// Entering QMemo, AMemo, QQDMemo or AQDMemo: a placeholder, a dummy pair's text or an empty
    /// box is selected whole in its side's default text style, so typing replaces it.
    void AQDMemoEnter(QObject* sender);
    /// A key that types, deletes or pastes in QMemo, AMemo, QQDMemo or AQDMemo while the box holds
    /// only its placeholder: the placeholder is selected whole first, so the key replaces it.
    void PlaceholderKey(QObject* sender, const QKeyEvent* event);
    /// Double click in one of those four boxes: the same selection, without the entry's extras.
    void QMemoRVDblClick(QObject* sender);
    /// Entering an empty choice, accepted fill-in or comment box: typing in the answer style.
    void EMC1Enter(QObject* sender);
    /// Entering an empty hint box: typing in the question style.
    void EH1Enter(QObject* sender);
    /// Leaving a box: its selection is removed.
    void QMemoExit(QObject* sender);
    /// After something was pasted into QMemo, AMemo, QQDMemo or AQDMemo: the warning on a picture
    /// pasted without text (the paste itself has gone ahead).
    void QMemoPaste(QObject* sender, bool picture, bool text);
    EditorTextTools* TextTools = nullptr;
    // ---- spelling (TFEditor_Spell.cpp)
    /// "Spell Check Pair": the three groups of boxes, in the order the page shown gives, in one
    /// check sequence; a check started on the question, answer or hints page asks before going on.
    void BBSpellPairClick();
    /// One group each: the question and its choices; the answer and its accepted fill-in answers;
    /// the hints and comments. Skipped while SpellFirstPage is clear; cleared on cancel.
    void SpellCheckQ();
    void SpellCheckA();
    void SpellCheckHC();
    /// Creates the spell checker over the shared files' dictionaries folder (with the editor).
    void SetupSpeller();
    std::unique_ptr<kit::Speller> Speller;
    // ---- glossary buttons (TFEditor_Glossary.cpp)
    /// Captions and fonts of both glossary rows.
    void SetupGlossaryButtons();
    /// A click of button n (1..10) of the question row or the answer row.
    void InsertGlossaryItem(bool questionRow, int n);
    /// "Edit Buttons..." of either page, told apart by the sender.
    void SBPQClick(QObject* sender);
    /// Either set selector, told apart by the sender: the other one follows.
    void SEQChange(QObject* sender);

    // ---- state of the window
    bool PlayerBusy = false;
    int CopyTarget = 0;
    bool IntroChanged = false;
    bool TableViewStale = false;
    bool LoadingPair = false;
    /// Set from a real show until the load has finished: a half-loaded pair is never saved.
    bool PairLoading = false;

    // ---- pages
    QStackedWidget* Notebook = nullptr;
    QTabBar* TabSet = nullptr;
    EditorQuestionPage* QuestionPage = nullptr;
    EditorAnswerPage* AnswerPage = nullptr;
    EditorFilesPage* FilesPage = nullptr;
    EditorHintsPage* HintsPage = nullptr;
    EditorTablePage* TablePage = nullptr;
    EditorQuickDeckPage* QuickDeckPage = nullptr;

    // ---- boxes of a pair (designer names; owned by the pages)
    kit::RichEdit* QMemo = nullptr;
    kit::RichEdit* AMemo = nullptr;
    kit::RichEdit* QQDMemo = nullptr;
    kit::RichEdit* AQDMemo = nullptr;
    std::array<kit::RichEdit*, 6> EMC{};   // EMC1..EMC6
    std::array<kit::RichEdit*, 6> EFIB{};  // EFIB1..EFIB6
    std::array<kit::RichEdit*, 3> EH{};    // EH1..EH3
    std::array<kit::RichEdit*, 3> ECMT{};  // ECMT1..ECMT3
    std::array<QCheckBox*, 6> CBMC{};      // CBMC1..CBMC6
    QRadioButton* RBAll = nullptr;
    QRadioButton* RBNone = nullptr;
    QRadioButton* RBCorrect = nullptr;
    QLabel* Label26 = nullptr;
    QRadioButton* RBStandard = nullptr;
    QRadioButton* RBMultipleChoice = nullptr;
    QRadioButton* RBFillIn = nullptr;
    QRadioButton* RBTrueFalse = nullptr;
    QRadioButton* RBYesNo = nullptr;
    QCheckBox* CBConjugate = nullptr;
    std::array<QLabel*, 6> LabelFIB{};  // Label10..Label15
    QLabel* LPairKindA = nullptr;       // the pair's kind on the answer page
    QLabel* LPairKindQD = nullptr;      // and on the QuickDeck page
    QLineEdit* EQAVI = nullptr;
    QLineEdit* EQBMP = nullptr;
    QLineEdit* EAAVI = nullptr;
    QLineEdit* EABMP = nullptr;
    QWidget* PGlossaryQ = nullptr;
    QWidget* PGlossaryA = nullptr;
    QGroupBox* GBMultipleChoice = nullptr;
    QGroupBox* GBFillIn = nullptr;
    QGroupBox* GBQDQuestion = nullptr;
    PairTableView* RichViewEdit1 = nullptr;
    QSpinBox* SETableFont = nullptr;
    QCheckBox* CBOneLineTable = nullptr;
    QCheckBox* CBUpdateGrid = nullptr;
    QPushButton* BBUpdateGrid = nullptr;

    // ---- the button panel on the right
    QWidget* TPanel1 = nullptr;
    QComboBox* ECategory = nullptr;
    QPushButton* BBSave = nullptr;
    QPushButton* BBDown = nullptr;
    QPushButton* BBUp = nullptr;
    QPushButton* BBGoToPair = nullptr;
    QLineEdit* EGoToPair = nullptr;
    QPushButton* BBClose = nullptr;
    QPushButton* BBAddPair = nullptr;
    QPushButton* BBAddAtEnd = nullptr;
    QPushButton* BBDeletePair = nullptr;
    QPushButton* BBCopyPairTo = nullptr;
    QPushButton* BBMovePairTo = nullptr;
    QPushButton* BBFind = nullptr;
    QPushButton* BBSpellPair = nullptr;
    QPushButton* BBRunPair = nullptr;
    QPushButton* BBHelp = nullptr;
    QCheckBox* CBAutoResetPage = nullptr;
    QCheckBox* CBOpenToRavevAdid = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QWidget* Panel10 = nullptr;

    /// Every rich box of a pair, for the settings they share (plain-only pasting, tips).
    QList<kit::RichEdit*> pairBoxes() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupPages();
    void setupPanel();
    void connectHandlers();
    void setupTableView();
    /// Next (+1) or previous (-1) pair, after saving the shown one.
    void stepToPair(int step);
    void connectGlossary();
    // Load steps (TFEditor_Load.cpp).
    void loadWindowGeometry();
    void setMainWindowForEditing(bool editing);
    void chooseStartPage();
    void prepareBoxes();
    /// Gives every empty pair box its side's paragraph direction (the deck's right-to-left options).
    void directEmptyBoxes();
    void fillNewPair();
    void fillExistingPair();
    void setPictureControls(bool question, const QString& rtfFile, const QString& jpgFile, const QString& pictureFile);
    void tickAnswerCode(const QString& code);
    void focusPlaceholder();
    // Save steps (TFEditor_Save.cpp).
    bool checkLimits();
    bool checkPlainFormat(const std::array<kit::RichContent, DeckColumnCount>& cells);
    bool saveCategory();
    void setKindControls(bool choices, bool allNone, bool correct, bool fillIns);
    /// The "Correct Answer:" captions of the shown kind, and the kind on the pages without the radios.
    void showPairKind();
    /// After a structural edit: the main window's share of bringing the open deck up to date.
    void deckRowsChanged();
    // Navigation steps (TFEditor_Navigate.cpp).
    void structuralStepFailed(bool wasAdding);
    // Attachment steps (TFEditor_Attach.cpp).
    enum class PictureState { File, Pasted, None };
    void setupAttachments();
    void browseSideFile(bool question, bool picture);
    void playSideMedia(bool question);
    void enablePlayButtons();
    void displaySidePicture(bool question);
    void setPictureState(bool question, PictureState state);
    /// The pasted-picture side file of a side of the shown pair (an existing one in another case
    /// when there is one).
    QString pastedPictureFile(bool question) const;
    /// Opens path in EDMP1 and starts it; false when it cannot be opened or played.
    bool playInEditor(const QString& path);
    QWidget* m_videoWindow = nullptr;

    /// The picture names as stored in the pair's row, kept while a side file hides them from the
    /// box, so that saving an unchanged pair writes them back unchanged.
    QString m_storedQPicture;
    QString m_storedAPicture;
    bool m_mirroring = false;
    /// The boxes typed into (or changed by a command) since the pair was loaded; the others keep
    /// their stored cells when the pair is saved.
    QSet<const QObject*> m_typedBoxes;
    /// The shown new pair has the choice or fill-in kind of the pair before it, not one the user
    /// ticked for it.
    bool m_kindInherited = false;
    /// The number a new pair shown before the last one takes once it is saved with something in
    /// it (0: none); until then the deck has no row for it.
    int m_pendingInsertAt = 0;
    /// A deck was loaded since the Table View was last built (kept while the editor is created).
    bool m_tableReloadPending = false;
};

/// The one editor, created on first use (TFMain.SetupEditor) and kept for the whole run.
inline TFEditor* FEditor = nullptr;

/// The page a spell check started on (a Page; the main window's deck check uses pgQuickDeck).
inline int SpellStartPage = 0;
/// While set, the spell check goes on to the next group of boxes.
inline bool SpellFirstPage = false;

/// Shown once per run for a plain-text deck.
inline bool PlainFormatWarningDue = true;
/// Set until the first load has finished: FormResize waits for it.
inline bool EditorLayoutLocked = true;

/// Placeholders and the automatic-answer header the editor shows in empty boxes are the deck
/// writer's (core/PlainSource.h): both must agree on what is not the user's text.
/// Whether a box's text (paragraphs joined by CR LF) is one of those: the editor's own, never
/// the user's.
bool IsEditorPlaceholder(const QString& text);

} // namespace qm
