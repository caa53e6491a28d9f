#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

namespace qm {

/// Shows the answer the user gave ("Your Answer Was...").
/// Created hidden at start-up and kept for the whole run.
class TFActualAnswer : public QDialog {
    Q_OBJECT
public:
    explicit TFActualAnswer(QWidget* parent = nullptr);

    /// Fills the view from the given answer (AnswerWork.GivenAnswer[0]) in the shown side's colour.
    void FormShow();

    QTextBrowser* Memo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
};

/// The one instance, created by the entry routine.
inline TFActualAnswer* FActualAnswer = nullptr;

} // namespace qm
