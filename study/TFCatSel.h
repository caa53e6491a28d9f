#pragma once

// Which categories the "By Category" range includes: two sorted lists and buttons between them.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace qm {

class TFCatSel : public QDialog {
    Q_OBJECT
public:
    explicit TFCatSel(QWidget* parent = nullptr);

    void FormShow();
    void BBExcludeCatsClick();
    void BBIncludeCatsClick();
    void BBOKClick();
    int ShowModal();

    QListWidget* LBInclude = nullptr;
    QListWidget* LBExclude = nullptr;
    QPushButton* BBExcludeCats = nullptr;
    QPushButton* BBIncludeCats = nullptr;
    QPushButton* BBOK = nullptr;
    QPushButton* BBCancel = nullptr;
};

} // namespace qm
