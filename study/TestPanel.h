#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace qm {

/// The panel the question window shows in a test instead of its status panel: the question
/// number, the unanswered count, the stored answer, the countdown and the test's moves.
/// The question window connects the buttons to its handlers and calls ShowForCurrentQuestion
/// every time it shows a question.
class TestPanel : public QFrame {
    Q_OBJECT
public:
    explicit TestPanel(QWidget* parent = nullptr);

    /// Sets the panel for CurrentPairNo: one-pass warning and buttons, the countdown panel when
    /// timed, the number and colour, the stored answer, the unanswered count. Shows the
    /// all-answered message once per test.
    void ShowForCurrentQuestion(bool timed);
    /// The countdown text ("hh:mm:ss").
    void SetRemaining(const QString& text);

    static QColor UnansweredColour();
    static QColor AnsweredColour();
    /// The size the stored answer is shown at, whatever the sizes of the deck's text styles.
    static constexpr int StoredAnswerPointSize = 8;

    QLabel* PQTest = nullptr;
    QLabel* LMaxNum = nullptr;
    QLabel* PLeftTest = nullptr;
    QLabel* LStoredAnswer = nullptr;
    QTextEdit* MAnswer = nullptr;
    QTextEdit* MOnePassWarning = nullptr;
    QLabel* PTimer = nullptr;
    QLabel* LRemaining = nullptr;
    QPushButton* BBSkip = nullptr;
    QPushButton* BBNextUnanswered = nullptr;
    QPushButton* BBForward = nullptr;
    QPushButton* BBBack = nullptr;
    QToolButton* SBTestHint = nullptr;
};

} // namespace qm
