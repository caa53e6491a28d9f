#pragma once

#include "core/PrintOptions.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qm {

class RadioGroup;

/// The table print dialog: style, range, font size, orientation and margin of the pair table.
/// OK and "&Preview" both end it accepted; PrintConfirmed says which (1: preview). Each run
/// writes only its own fields of PrintResult and keeps the card dialog's.
class TFQMPrintTables : public QDialog {
    Q_OBJECT
public:
    explicit TFQMPrintTables(QWidget* parent = nullptr);

    /// FormShow, the modal run through kit::Dialogs.
    int ShowModal();

    void FormShow();
    /// OK (preview false) and "&Preview" (preview true).
    void AnyOptionOKClick(bool preview);
    void BBCancelClick();
    void BBPrintSetupClick();

    RadioGroup* RGStyle = nullptr;
    RadioGroup* RGPrintRange = nullptr;
    RadioGroup* RGFontSize = nullptr;
    QLineEdit* EQPFont = nullptr;
    RadioGroup* RGOrient = nullptr;
    QSpinBox* SEBottomMargin = nullptr;
    QPushButton* BBOK = nullptr;
    QPushButton* BBPrintPreview = nullptr;
    QPushButton* BBCancel = nullptr;
    QPushButton* BBPrintSetup = nullptr;
    QPushButton* BBHelp = nullptr;

public slots:
    /// Cancel, Esc: no print and no preview.
    void reject() override;

private:
    TPrintOptions m_shown;  // the option string as the dialog was shown
};

} // namespace qm
