#pragma once

// The copy/move target dialog of the pair editor: "Next Position in Deck", a numbered "Deck
// Location" or "End of the Deck". Created for each use, so it always starts without a target;
// closing it by any other way (Cancel, the title bar, Esc) leaves CopyTarget 0.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qm {

class TFCopyPair : public QDialog {
    Q_OBJECT
public:
    /// Modal results of the three buttons that close the dialog.
    enum Result { mrCancel = 2, mrYes = 6, mrNo = 7 };

    /// pairCount: the deck's pairs (the locations 1..pairCount + 1 are accepted).
    explicit TFCopyPair(int pairCount, QWidget* parent = nullptr);

    void FormShow();
    void Edit1Change();
    void BCopyToDeckLocationClick();
    /// The three buttons with a modal result: no location.
    void BCopyToNextPositionClick(int modalResult);
    /// FormShow, then the modal run through kit::Dialogs::execModal.
    int ShowModal();

    /// The location accepted with "Deck Location"; 0 otherwise.
    int CopyTarget = 0;

    QPushButton* BCopyToNextPosition = nullptr;
    QPushButton* BCopyToDeckLocation = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BCopyToEnd = nullptr;
    QPushButton* Button3 = nullptr;

private:
    int m_pairCount = 0;
};

} // namespace qm
