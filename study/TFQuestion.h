#pragma once

#include "study/AnswerPanels.h"

#include <QImage>
#include <QWidget>
#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QTextBrowser;
class QTimer;
class QToolButton;

namespace qm {

namespace kit {
class MediaPlayer;
}

/// The question window: shows the current pair's question and takes the answer, then hands over
/// to the answer window. Created hidden at start-up and kept for the whole run; every pair is
/// shown by hiding and showing it. Handlers are split by topic: TFQuestion.cpp (the widgets),
/// TFQuestion_Show.cpp (showing a pair, geometry, hand-over), TFQuestion_Panels.cpp (the answer
/// panels), TFQuestion_Answer.cpp (answer entry and the answer countdown).
class TFQuestion : public QWidget {
    Q_OBJECT
public:
    explicit TFQuestion(QWidget* parent = nullptr);
    ~TFQuestion() override;

    // ---- showing a pair (TFQuestion_Show.cpp)
    void FormShow();
    void FormResize();
    void FormHide();
    /// The hand-over of FormHide without hiding (KeepQOpen 1).
    void HideMinus();
    void ImageClick();
    /// A click on the player's button 0 (Play), 1 (Stop) or 2 (Prev): the buttons' states, then the
    /// player's action.
    void MP1Click(int button);

    // ---- answer panels (TFQuestion_Panels.cpp)
    /// The rich cell of the choice in display slot 1..6, or nullptr.
    const kit::RichContent* GetRandomizedMC(int slot) const;
    /// Which panel the last showing chose.
    TAnswerPanel shownPanel() const { return m_panel; }

    // ---- answer entry (TFQuestion_Answer.cpp)
    void BBMCClick(int slot);
    void BBMCAllClick();
    void BBMCNoneClick();
    void BBCheckFIClick();
    void BBCheckFIMClick();
    /// Joins the blanks' entries into GivenAnswer[7] and returns it.
    kit::RichContent* CollectFillInAnswers();
    void BBDispAnsClick();
    void Timer2Timer();

    // ---- hints and links (TFQuestion_Hints.cpp)
    void SBHintClick();
    /// The hint button's blink step.
    void Timer1Timer();

    // ---- browse, fast timed mode and jumps (TFQuestion_Browse.cpp)
    enum class TJumpKind { GoTo, Find, FindNext };
    /// Start, Pause or Reset of fast timed mode, by the button.
    void BBStartTimedClick(QPushButton* sender);
    /// The browse buttons, by the button (outside browse mode: show the answer).
    void BBNextQuestionClick(QPushButton* sender);
    void UpdateBrowseButtons();
    /// Go To Pair by number, Find, or Find Next.
    void GoToPair1Click(TJumpKind kind);
    void ResetStatusBarStatistics1Click();
    QString LastSearchString;

    // ---- test taking (TFQuestion_Test.cpp)
    void BBSkipClick();
    void BBNextUnansweredClick();
    void BBForwardClick();
    void BBBackClick();
    /// Grades the stored answer of CurrentPairNo (study/TestGrading.h).
    void CheckTestAnswer();
    /// false: the window refuses to close. In a test the close ends the test and writes its results.
    bool FormCloseQuery();
    /// Closes the player and the deck (the main window's exit-deck command).
    void FormClose();

    // status panel
    QFrame* StatusPanel = nullptr;
    QLabel* PCategory = nullptr;
    QLabel* PQNumber = nullptr;
    QLabel* PLeft = nullptr;
    QLabel* PLBox = nullptr;
    QToolButton* SBToggleBrowse = nullptr;
    QLabel* PTotal = nullptr;
    QLabel* PCorrect = nullptr;
    QLabel* PIncorrect = nullptr;
    QLabel* PPercent = nullptr;
    QToolButton* SBHint = nullptr;
    QWidget* MP1 = nullptr; // the player's buttons: "Play", "Stop", "Prev"
    std::array<QToolButton*, 3> MP1Buttons{};
    // test panel (laid out by test taking)
    QFrame* TestPanel = nullptr;
    QLabel* PLeftTest = nullptr;
    QLabel* PQTest = nullptr;
    QLabel* PTimer = nullptr;
    QToolButton* SBTestHint = nullptr;
    // text and picture
    QFrame* ScrollBox1 = nullptr;
    QFrame* ScrollBox2 = nullptr;
    QTextBrowser* Memo1 = nullptr;
    QLabel* image = nullptr;
    QTextBrowser* RTFEdit = nullptr;
    // answer panels
    QFrame* DE = nullptr;
    QPushButton* BBDispAns = nullptr;
    QFrame* MC = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    std::array<QPushButton*, 7> BBMC{}; // BBMC1..BBMC6 at 1..6
    QPushButton* BBMCAll = nullptr;
    QPushButton* BBMCNone = nullptr;
    QFrame* FI = nullptr;
    QLineEdit* EBFillIn = nullptr;
    QPushButton* BBCheckFI = nullptr;
    QFrame* PGlossaryA = nullptr;
    QFrame* CO = nullptr;
    std::array<QLineEdit*, 7> EFIM{}; // E1FIM..E6FIM at 1..6
    std::array<QLabel*, 7> LFIM{};    // LFIM1..LFIM6 at 1..6
    QPushButton* BBCheckFIM = nullptr;
    QFrame* PGlossaryC = nullptr;
    // glossary rows (TFQuestion_Glossary.cpp)
    std::array<QToolButton*, 11> SBGA{};  // SBG1A..SBG10A at 1..10
    std::array<QToolButton*, 11> SBGAC{}; // SBG1AC..SBG10AC at 1..10
    QSpinBox* SEA = nullptr;
    QSpinBox* SEAC = nullptr;
    QToolButton* SBNGChar = nullptr;
    QToolButton* SBNGCharC = nullptr;
    QLabel* LGlossarySet = nullptr;
    QLabel* LGlossarySetC = nullptr;
    QFrame* BR = nullptr;
    QPushButton* BBPreviousQuestion = nullptr;
    QPushButton* BBNextQuestion = nullptr;
    QPushButton* BBFindPair = nullptr;
    QPushButton* BBFindNext = nullptr;
    QPushButton* BBFirstQuestion = nullptr;
    QPushButton* BBLastQuestion = nullptr;
    QPushButton* BBGoToPair = nullptr;
    QPushButton* BBShowAnswer = nullptr;
    QFrame* TM = nullptr;
    QPushButton* BBStartTimed = nullptr;
    QSlider* TB1 = nullptr;
    QPushButton* BBPauseTimed = nullptr;
    QPushButton* BBResetTimed = nullptr;
    QMenu* PopupMenu1 = nullptr; // text and picture areas
    QMenu* PopupMenu3 = nullptr; // status panel
    // timers
    QTimer* Timer1 = nullptr; // blinks the hint button
    QTimer* Timer2 = nullptr; // autopilot, answer countdown and fast flash ticks

    kit::MediaPlayer* player() const { return m_player; }
    int MinWidth = 610;
    int MinHeight = 376;
    int HintsShown = 0;
    int QuestionTicks = 0;

    // ---- glossary rows of the fill-in panels (TFQuestion_Glossary.cpp)
    /// Captions and fonts of the row in use (PGlossaryC for several blanks, else PGlossaryA).
    void SetupFIBGlossaryButtons();
    /// Button n (1..10) of either row: the answer text n, the question text n when reversed.
    void SBG1AClick(int n);
    /// Either set selector.
    void SEAChange();
    /// SBNGChar and SBNGCharC: the insert-symbol command into the focused fill-in box.
    void SBNGCharInsertSymbol();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// A glossary row for a fill-in panel; suffix "A" or "AC".
    QFrame* setupGlossaryRow(QWidget* panel, const QString& name, const QString& suffix);
    /// Shows or hides the row of the shown fill-in panel by ShowGlossary (and sizes the panel).
    void showGlossaryRow();
    void setupStatusPanel();
    void setupTestPanel();
    void setupBoxes();
    void setupStandardPanel();
    void setupChoicePanel();
    void setupFillInPanel();
    void setupBlanksPanel();
    void setupBrowsePanel();
    void setupTimedPanel();
    QFrame* newAnswerPanel(const QString& name);

    // showing steps (TFQuestion_Show.cpp)
    void applyColours();
    void applyCaption();
    bool parseAskedSide();
    void decideSide();
    void showPictureArea();
    void showStatusPanels();
    void showText();
    /// The test panel and the stored answer for the question being shown (TFQuestion_Test.cpp).
    void showTestState();
    void letAnswerKeysAnswer();
    void startSound();
    void focusAnswerPanel();
    void clearShownPair();
    void handOver(bool fromHide);

    // answer panels (TFQuestion_Panels.cpp)
    void setupAnswerPanel();
    void showChoicePanel(TChoiceKind kind);
    /// The numbered choice lines under the question text, in the order set; with buttons, the
    /// number buttons of the shown choices too.
    void appendChoiceLines(bool buttons);
    /// Browse and fast flash answer nothing, but a multiple-choice question still shows its
    /// choices, in the deck's order, so that the answer's "Number n" names one of them.
    void showChoicesWithoutPanel(const QString& firstChoice);
    void showFillInPanel();
    void showOnly(QFrame* panel);
    void PickAutomaticChoices();

    // hints (TFQuestion_Hints.cpp)
    void setupHints();
    void setupBrowse();
    void setupKeys();
    void giveHint(int h, bool last);
    void stopHintBlink();

    // answer entry (TFQuestion_Answer.cpp)
    void finishQuestion();
    void showAgain();
    /// A preview from the editor: the window hides and the answer window shows the pair's answer,
    /// whose hiding goes back to the editor. False outside a preview.
    bool finishPreview();
    /// Ends a preview from the editor without its answer: the window steps aside and the editor
    /// shows its pair again.
    void leavePreview();

    kit::MediaPlayer* m_player = nullptr;
    TAnswerPanel m_panel = TAnswerPanel::DE;
    bool m_sideParsed = false;
    bool m_secondAcceptedEmpty = true;
    bool m_hasSideFile = false;
    bool m_resizing = false;
    QImage m_picture;
};

/// The one instance, created by the entry routine.
inline TFQuestion* FQuestion = nullptr;

} // namespace qm
