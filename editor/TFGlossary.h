#pragma once

#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {

/// "Program or Edit Glossary Buttons": the ten texts of one side of a glossary set, the set the
/// buttons use and how their faces are labelled. Created hidden at start-up and kept for the run.
class TFGlossary : public QDialog {
    Q_OBJECT
public:
    explicit TFGlossary(QWidget* parent = nullptr);

    /// Loads the 20 texts of set into GlossaryQ/GlossaryA and shows the edited side's texts.
    void LoadNewGlossarySet(int set);
    /// Prepares the dialog for a showing: the set and caption radios from the variables, the boxes
    /// styled like the study window of the edited side.
    void FormShow();
    /// Any of the nine set radios.
    void RBUseGSet1Click(int set);
    void BBOKClick();
    /// Shows the character inserter beside the dialog; a character lands in the focused box.
    void BBCharMapClick();

    std::array<QLineEdit*, 11> EG{};           // EG1..EG10 at 1..10
    std::array<QRadioButton*, 10> RBUseGSet{}; // RBUseGSet1..RBUseGSet9 at 1..9
    QRadioButton* RBUseFirstCharacter = nullptr;
    QRadioButton* RBUseFirstTwoChars = nullptr;
    QRadioButton* RBUseNumbers = nullptr;
    QPushButton* BBOK = nullptr;
    QPushButton* BBCancel = nullptr;
    QPushButton* BBCharMap = nullptr;

protected:
    void done(int result) override;
};

/// The one instance, created by the entry routine.
inline TFGlossary* FGlossary = nullptr;

/// Edits the glossary texts of one side in the dialog (modal, through the dialog layer). True
/// after OK. After Cancel the texts the buttons type are those of UseGlossarySet again, so the
/// buttons, set selectors and captions all stay on one set.
bool EditGlossary(bool questions);

} // namespace qm
