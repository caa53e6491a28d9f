#pragma once

// "File Statistics for:" — the progress counts of the loaded deck, with the two clear buttons.

#include <QDialog>

#include <array>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace qm {

class TFStats : public QDialog {
    Q_OBJECT
public:
    explicit TFStats(QWidget* parent = nullptr);

    /// Statistics of a deck that is not open (loaded only to be counted): nothing of it is saved,
    /// so the clear buttons are not offered.
    void SetReadOnlyView(bool readOnly) { m_readOnlyView = readOnly; }
    bool ReadOnlyView() const { return m_readOnlyView; }

    void FormShow();
    void BBClearTodayClick();
    void BBClearLongTermClick();
    void BBCloseClick();
    void FormClose();
    int ShowModal();

    QLabel* Panel2 = nullptr;
    QLabel* LMaxNumber = nullptr;
    QLabel* LCategories = nullptr;
    QLabel* LDisabled = nullptr;
    QLabel* LPriority = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* LUnlearned = nullptr;
    QLabel* LShort = nullptr;
    QLabel* LLong = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    std::array<QLabel*, 10> LB{};  // LB1..LB9 in entries 1..9
    QLabel* LCorrectToday = nullptr;
    QLabel* LIncorrectToday = nullptr;
    QLabel* LCorrectSLC = nullptr;
    QLabel* LIncorrectSLC = nullptr;
    QPushButton* BBClearToday = nullptr;
    QPushButton* BBClearLongTerm = nullptr;
    QPushButton* BBAdvanced = nullptr;
    QPushButton* BBClose = nullptr;

private:
    bool m_readOnlyView = false;
};

/// The one instance, created by the entry routine.
inline TFStats* FStats = nullptr;

} // namespace qm
