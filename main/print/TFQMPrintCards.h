#pragma once

// The card printing dialog: style, range, sides, card stock, offsets, scaling, alignment, outlines
// and font size. It shows the deck's print options and writes them back on OK or "&Preview";
// Cancel leaves them as they were and always closes.

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qm {

class RadioGroup;

class TFQMPrintCards : public QDialog {
    Q_OBJECT
public:
    /// How the dialog was left.
    enum class Choice { Cancelled, Print, Preview };

    explicit TFQMPrintCards(QWidget* parent = nullptr);

    void FormShow();
    void AnyOptionOKClick(bool preview);
    void BBCancelClick();
    void BBPrintSetupClick();
    void RBSingleClick();
    /// FormShow, then the modal run through kit::Dialogs::execModal.
    int ShowModal();

    Choice choice() const { return m_choice; }

    /// Run by "S&etup" (the printer setup) and by "&Preview" before the dialog closes (the preview
    /// warning); the print command installs them.
    std::function<void()> OnPrinterSetup;
    std::function<void()> OnPreviewWarning;

    RadioGroup* RGStyle = nullptr;
    RadioGroup* RGPrintRange = nullptr;
    RadioGroup* RGCardOptions = nullptr;
    QRadioButton* RBFullSheet = nullptr;
    QRadioButton* RBSingle = nullptr;
    QComboBox* CBSize = nullptr;
    QSpinBox* SEXOffset = nullptr;
    QSpinBox* SEYOffset = nullptr;
    QSpinBox* SECardMargin = nullptr;
    QSpinBox* SEXScale = nullptr;
    QSpinBox* SEYScale = nullptr;
    QCheckBox* CBCenterH = nullptr;
    QCheckBox* CBCenterV = nullptr;
    QCheckBox* CBCutLines = nullptr;
    RadioGroup* RGFontSize = nullptr;
    QLineEdit* EQPFont = nullptr;
    QPushButton* BBOK = nullptr;
    QPushButton* BBPrintPreview = nullptr;
    QPushButton* BBCancel = nullptr;
    QPushButton* BBPrintSetup = nullptr;
    QPushButton* BBHelp = nullptr;

private:
    QWidget* setupMaterial();
    QWidget* setupAdjustments();
    QString m_remembered;
    Choice m_choice = Choice::Cancelled;
};

} // namespace qm
