/*
 * Asks a test taker for a first name, a last name and an eight-character student ID. OK runs
 * CheckIdentity and either shows its refusal or stores the identity in the globals StudentName (as
 * "Last, First") and StudentID. FormShow empties the boxes and those globals, so each showing
 * starts with no identity. AskStudentIdentity runs the dialog modally and clears both globals
 * unless it ends accepted.
 */
#include "study/TFTestID.h"

#include "core/CompiledArchive.h"
#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/DialogsWidgets.h"
#include "study/StudyHooks.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Given when either name is empty or the ID is not exactly eight characters long.
const QString kEnterBoth = QStringLiteral(
    "Please enter both your first and last name AND an eight-character Student ID. Press Help for more "
    "information.");
// The ID names the result file, so it may not hold anything a file name could trip over.
const QString kLettersAndDigits =
    QStringLiteral("The Student ID may contain only letters and digits. Press Help for more information.");

} // namespace

// OK is the default button, so pressing Enter in any box runs the check.
TFTestID::TFTestID(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFTestID"));
    setWindowTitle(QStringLiteral("Please Enter Your Name And Student ID"));
    EFirstName = new QLineEdit(this);
    EFirstName->setObjectName(QStringLiteral("EFirstName"));
    ELastName = new QLineEdit(this);
    ELastName->setObjectName(QStringLiteral("ELastName"));
    EStudentID = new QLineEdit(this);
    EStudentID->setObjectName(QStringLiteral("EStudentID"));
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Help"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("First Name"), EFirstName);
    form->addRow(QStringLiteral("Last Name"), ELastName);
    form->addRow(QStringLiteral("Student ID"), EStudentID);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Wide enough that the title bar shows the whole caption: the boxes alone would not make it so.
    setMinimumWidth(kit::TitleBarWidth(windowTitle()));

    connect(BitBtn1, &QPushButton::clicked, this, &TFTestID::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFTestID::BitBtn2Click);
}

// Every showing clears the boxes and the stored identity.
void TFTestID::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFTestID::FormShow()
{
    setFont(StudyMainFont());
    EFirstName->clear();
    ELastName->clear();
    EStudentID->clear();
    StudentName.clear();
    StudentID.clear();
}

// Returns the refusal text, or an empty string when the entry is accepted. Length is checked
// before characters, so the seven-character "GMS1121" gets kEnterBoth. IsValidStudentID decides
// which characters are allowed.
QString TFTestID::CheckIdentity(const QString& firstName, const QString& lastName, const QString& studentId)
{
    if (firstName.isEmpty() || lastName.isEmpty() || studentId.size() != 8)
        return kEnterBoth;
    if (!IsValidStudentID(studentId))
        return kLettersAndDigits;
    return QString();
}

void TFTestID::BitBtn1Click()
{
    const QString refusal = CheckIdentity(EFirstName->text(), ELastName->text(), EStudentID->text());
    // On a refusal, the dialog stays open with the user's entries kept.
    if (!refusal.isEmpty()) {
        kit::Dialogs::show(refusal, this);
        return;
    }
    // The last name comes first, so "George" and "Smith" are stored as "Smith, George".
    StudentName = ELastName->text() + QStringLiteral(", ") + EFirstName->text();
    StudentID = EStudentID->text();
    accept();
}

// Only shows the help text; nothing is stored.
void TFTestID::BitBtn2Click()
{
    kit::Dialogs::show(QStringLiteral(
                           "Enter your first name in the top box, your last name in the second box and your "
                           "eight-character Student ID in the bottom box. This ID is usually your three initials "
                           "followed by a single number followed by the four-digit current date. For example, "
                           "George M. Smith taking the test on December 12th would enter GMS11212 as his Student ID "
                           "for this test. Ask your teacher for further information if you're not sure."),
                       this);
}

// Leaves its result in the StudentName and StudentID globals rather than returning it.
void AskStudentIdentity()
{
    TFTestID dialog;
    // The boxes start empty and a dialog closed without a valid OK leaves no identity.
    dialog.FormShow();
    // Any ending other than an accepted OK leaves both globals empty for the caller.
    if (kit::Dialogs::execModal(&dialog) != QDialog::Accepted) {
        StudentName.clear();
        StudentID.clear();
    }
}

} // namespace qm
