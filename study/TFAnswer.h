#pragma once

#include <QImage>
#include <QWidget>
#include <array>

class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTextBrowser;
class QTimer;
class QToolButton;

namespace qm {

namespace kit {
class MediaPlayer;
class RichContent;
} // namespace kit

/// The answer window: shows the answer, grades it and moves on to the next pair.
/// Created hidden at start-up and kept for the whole run. Handlers are split by topic:
/// TFAnswer.cpp (the widgets and the grading buttons), TFAnswer_Show.cpp (showing and grading),
/// TFAnswer_Hide.cpp (recording and the next pair).
class TFAnswer : public QWidget {
    Q_OBJECT
public:
    explicit TFAnswer(QWidget* parent = nullptr);
    ~TFAnswer() override;

    void FormShow();
    void FormHide();
    void FormResize();
    void BBCorrectClick();
    void BBIncorrectClick();
    void BBTryAgainClick();
    void BBNextQClick();

    // ---- comments, timers, pair commands (TFAnswer_Extras.cpp)
    void SBCommentClick();
    /// A comment text: true when it is text to show (see OpenHintLink).
    bool OpenCommentLink(const QString& text);
    void Timer1Timer();
    void Timer2Timer();
    void StopAutoPilot();
    void PauseAutoPilot();
    void ResetStatusBarStatistics1Click();
    void BBAddToList1Click();
    void BBDisable1Click();
    void GoToPair1Click();
    void ShowMYAnswer1Click();
    /// A click on the player's button 0 (Play), 1 (Stop) or 2 (Prev): the buttons' states, then the
    /// player's action.
    void MP2Click(int button);
    /// false: the window refuses to close (a preview from the editor goes back through the editor).
    bool FormCloseQuery();
    /// Closes the player and the deck (the main window's exit-deck command).
    void FormClose();

    /// Whether the last showing could read and grade the pair (a pair whose answer side cannot
    /// be read is not recorded).
    bool graded() const { return m_graded; }
    /// Records the grade the window shows (a pair graded on showing) for the shown pair, once: the
    /// deck's close calls it before the deck stops taking grades, so that closing the deck or this
    /// window keeps what the student saw. Nothing for a pair waiting for the student's own grade.
    void RecordShownGrade();

    // status
    QFrame* StatusPanel = nullptr;
    QLabel* PCategory = nullptr;
    QLabel* PANumber = nullptr;
    QLabel* PLeft = nullptr;
    QLabel* PLBox = nullptr;
    QLabel* PTotal = nullptr;
    QLabel* PCorrect = nullptr;
    QLabel* PIncorrect = nullptr;
    QLabel* PPercent = nullptr;
    QToolButton* SBShowMyAnswer = nullptr;
    QToolButton* SBComment = nullptr;
    QWidget* MP2 = nullptr;
    std::array<QToolButton*, 3> MP2Buttons{};
    // text and picture
    QFrame* ScrollBox1 = nullptr;
    QFrame* ScrollBox2 = nullptr;
    QTextBrowser* Memo1 = nullptr;
    QLabel* image = nullptr;
    QTextBrowser* RTFEdit = nullptr;
    // button panels
    QFrame* DE = nullptr;
    QPushButton* BBCorrect = nullptr;
    QPushButton* BBIncorrect = nullptr;
    QPushButton* BBShowAgain = nullptr;
    QPushButton* BBAddToList1 = nullptr;
    QPushButton* BBDisable1 = nullptr;
    QToolButton* SBStop1 = nullptr;
    QToolButton* SBPause1 = nullptr;
    QFrame* MC = nullptr;
    QPushButton* BBNextQ = nullptr;
    QPushButton* BBTryAgain = nullptr;
    QWidget* ImageSlot = nullptr; // holds the two images below
    QLabel* Image2 = nullptr; // right
    QLabel* Image3 = nullptr; // wrong
    QPushButton* BBAddToList2 = nullptr;
    QPushButton* BBDisable2 = nullptr;
    QToolButton* SBStop4 = nullptr;
    QToolButton* SBPause4 = nullptr;
    QFrame* BR = nullptr;
    QPushButton* BBReturnToQuestion = nullptr;
    QTimer* Timer1 = nullptr; // autopilot and answer ticks
    QTimer* Timer2 = nullptr; // blinks the comment button
    QMenu* PopupMenu1 = nullptr; // text and picture areas
    QMenu* PopupMenu3 = nullptr; // status panel

    int AnswerTickCount = 0;
    kit::MediaPlayer* player() const { return m_player; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setupStatusPanel();
    void setupBoxes();
    void setupGradingPanel();
    void setupNextPanel();
    void setupBrowsePanel();
    void setupExtras();
    void giveComment(int c, bool last);

    // TFAnswer_Show.cpp
    void applyColoursAndCaptions();
    void placeWindow();
    void showPictureArea(const QString& sideLetter);
    void loadGradeImages();
    bool gradeChoice();
    bool gradeFillIn();
    void showGrade(bool right);
    void showStatus();
    void chooseButtonPanel();
    void startSound(const QString& sideLetter);
    void clearShownPair();
    void showOnly(QFrame* panel);

    /// Promotes or demotes the shown pair by AnswerCorrect and marks it answered in the pass.
    void recordGrade();

    kit::MediaPlayer* m_player = nullptr;
    bool m_graded = false;
    bool m_verdictShown = false;   // this showing graded the pair itself (right or wrong image)
    bool m_passReopened = false;   // the priority-list button put the pair back into the pass
    int m_recordedPair = 0;        // the pair whose shown grade a close recorded
    bool m_recordOnHide = true;
    int m_goToTarget = 0;
    bool m_resizing = false;
    QImage m_picture;
};

/// The one instance, created by the entry routine.
inline TFAnswer* FAnswer = nullptr;

} // namespace qm
