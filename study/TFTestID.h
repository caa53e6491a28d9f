#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qm {

/// "Please Enter Your Name And Student ID": who takes the test. The name and the ID go into the
/// result file; the ID also names it.
class TFTestID : public QDialog {
    Q_OBJECT

public:
    explicit TFTestID(QWidget* parent = nullptr);

    void FormShow();
    void BitBtn1Click();  // OK
    void BitBtn2Click();  // Help

    /// Why the typed identity is refused, or empty when it is accepted.
    static QString CheckIdentity(const QString& firstName, const QString& lastName, const QString& studentId);

    QLineEdit* EFirstName = nullptr;
    QLineEdit* ELastName = nullptr;
    QLineEdit* EStudentID = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

/// Shows the identity dialog modally; StudentName and StudentID are empty afterwards unless the
/// student gave a valid name and ID.
void AskStudentIdentity();

} // namespace qm
