#pragma once

// The pages of the pair editor, one widget class each. A page builds its own controls and layout;
// TFEditor reaches the controls through the pointers below (and tests through their object names).

#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace qm {

class PairTableView;

namespace kit {
class RichEdit;
}

/// The captions of the "Correct Answer:" radios RBAll and RBNone for a pair kind (a TPairType):
/// a true/false or yes/no pair's two answers, else the choices' "all" and "none" (greyed on the
/// kinds without that row). The one place of these texts.
struct AnswerRadioCaptions {
    QString all;
    QString none;
};
AnswerRadioCaptions AnswerRadioCaptionsFor(int pairType);

/// A glossary panel: ten buttons that type their texts, "Edit Buttons..." and the set selector.
class EditorGlossaryPanel : public QWidget {
    Q_OBJECT
public:
    EditorGlossaryPanel(const QString& name, const QString& setName, const QString& pageButtonName,
                        QWidget* parent = nullptr);
    std::array<QToolButton*, 11> Buttons{}; // SBG1Q..SBG10Q (or ..A) at 1..10
    QSpinBox* SetNumber = nullptr;          // SEQ / SEA
    QToolButton* PageButton = nullptr;      // SBPQ / SBPA "Edit Buttons..."
};

/// "&Question Text": the question, the choices with their right-choice ticks, the pair kind.
class EditorQuestionPage : public QWidget {
    Q_OBJECT
public:
    explicit EditorQuestionPage(QWidget* parent = nullptr);
    QGroupBox* GBQuestion = nullptr;
    kit::RichEdit* QMemo = nullptr;
    QGroupBox* GBMultipleChoice = nullptr;
    std::array<kit::RichEdit*, 6> EMC{};
    std::array<QCheckBox*, 6> CBMC{};
    QLabel* Label26 = nullptr;
    QRadioButton* RBAll = nullptr;
    QRadioButton* RBNone = nullptr;
    QRadioButton* RBCorrect = nullptr;
    QGroupBox* GBType = nullptr;
    QRadioButton* RBStandard = nullptr;
    QRadioButton* RBMultipleChoice = nullptr;
    QRadioButton* RBFillIn = nullptr;
    QRadioButton* RBTrueFalse = nullptr;
    QRadioButton* RBYesNo = nullptr;
    EditorGlossaryPanel* PGlossaryQ = nullptr;
};

/// "&Answer Text": the answer and the accepted fill-in answers, and the pair's kind (chosen on the
/// question page) so that the answer is typed knowing it.
class EditorAnswerPage : public QWidget {
    Q_OBJECT
public:
    explicit EditorAnswerPage(QWidget* parent = nullptr);
    QGroupBox* GBAnswer = nullptr;
    kit::RichEdit* AMemo = nullptr;
    QGroupBox* GBFillIn = nullptr;
    std::array<QLabel*, 6> LabelFIB{}; // Label10..Label15
    std::array<kit::RichEdit*, 6> EFIB{};
    QCheckBox* CBConjugate = nullptr;
    QLabel* LPairKind = nullptr; // LPairKindA
    EditorGlossaryPanel* PGlossaryA = nullptr;
};

/// The picture and media controls of one side on "Associated &Files".
struct EditorSideFiles {
    QLineEdit* AVI = nullptr;     // EQAVI / EAAVI
    QPushButton* BAVI = nullptr;  // "Browse"
    QPushButton* BPAVI = nullptr; // "Play"
    QLineEdit* BMP = nullptr;     // EQBMP / EABMP
    QPushButton* BBMP = nullptr;  // "Browse"
    QPushButton* BPBMP = nullptr; // "Display"
    QPushButton* BPasteGraphic = nullptr;
    QPushButton* BDeletePasted = nullptr;
    QPushButton* BRecAudio = nullptr; // hidden for good
};

/// "Associated &Files": picture and media file names of both sides.
class EditorFilesPage : public QWidget {
    Q_OBJECT
public:
    explicit EditorFilesPage(QWidget* parent = nullptr);
    EditorSideFiles Q;
    EditorSideFiles A;
};

/// "Hints/&Comments".
class EditorHintsPage : public QWidget {
    Q_OBJECT
public:
    explicit EditorHintsPage(QWidget* parent = nullptr);
    std::array<kit::RichEdit*, 3> EH{};
    std::array<kit::RichEdit*, 3> ECMT{};
    std::array<QPushButton*, 3> BBrowseH{}; // "Browse" beside EH1..EH3
    std::array<QPushButton*, 3> BPlayH{};   // "Play" beside EH1..EH3
    std::array<QPushButton*, 3> BBrowseC{}; // "Browse" beside ECMT1..ECMT3
    std::array<QPushButton*, 3> BPlayC{};   // "Play" beside ECMT1..ECMT3
};

/// "Ta&ble View": the whole deck as a table.
class EditorTablePage : public QWidget {
    Q_OBJECT
public:
    explicit EditorTablePage(QWidget* parent = nullptr);
    PairTableView* RichViewEdit1 = nullptr;
    QSpinBox* SETableFont = nullptr;
    QCheckBox* CBOneLineTable = nullptr;
    QCheckBox* CBUpdateGrid = nullptr;   // hidden
    QPushButton* BBUpdateGrid = nullptr; // hidden
};

/// "Q&uickDeck": question and answer side by side with the question page's boxes, kept in step,
/// and the kind the pair typed there takes.
class EditorQuickDeckPage : public QWidget {
    Q_OBJECT
public:
    explicit EditorQuickDeckPage(QWidget* parent = nullptr);
    QGroupBox* GBQDQuestion = nullptr;
    kit::RichEdit* QQDMemo = nullptr;
    QGroupBox* GBQDAnswer = nullptr;
    kit::RichEdit* AQDMemo = nullptr;
    QLabel* LPairKind = nullptr; // LPairKindQD
};

} // namespace qm
