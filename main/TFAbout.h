#pragma once

// The About box: created when needed, shown modally and released.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qm {

class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    /// A double-click on either side image (Image1, Image4): visit the maker's web site.
    void Image4DblClick();
    int ShowModal();

    QLabel* LProductTitle = nullptr;
    QLabel* LMakerNotice = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Image5 = nullptr;
    QPlainTextEdit* MemoAbout = nullptr;
    QPushButton* BBOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qm
