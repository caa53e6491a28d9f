/*
 * Checks the student identity dialog both through AskStudentIdentity and by showing it directly.
 * In each identity row, a DialogScript handles the modal dialog: it fills the three edits, clicks
 * the OK button and returns the dialog's result. A refused entry also shows a message, which the
 * script answers. Afterwards the global StudentName and StudentID must hold the accepted values,
 * or be empty when the entry was refused or the dialog cancelled. Earlier values are set before
 * each call, so a refusal is seen to clear them rather than leave them in place.
 */
#include "core/Globals.h"
#include "kit/base/DialogScript.h"
#include "kit/widgets/DialogsWidgets.h"
#include "study/TFTestID.h"
#include "tests/TestMain.h"

#include <QLineEdit>
#include <QPushButton>

using namespace qm;
using kit::DialogScript;

class TestTFTestID : public QObject {
    Q_OBJECT

private slots:
    // ResetProgramState runs before every test function, so the globals read and written by
    // AskStudentIdentity start from the same state each time.
    void init() { ResetProgramState(); }
    void identity_data();
    void identity();
    void cancelledDialogLeavesNoIdentity();
    void titleBarShowsTheWholeCaption();
};

void TestTFTestID::identity_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("accepted");
    // The rows cover one accepted entry and each refusal: a missing first or last name, an ID one
    // character shorter or longer than the eight of GMS11212, and IDs holding path characters.
    QTest::newRow("valid") << "George" << "Smith" << "GMS11212" << true;
    QTest::newRow("no first name") << "" << "Smith" << "GMS11212" << false;
    QTest::newRow("no last name") << "George" << "" << "GMS11212" << false;
    QTest::newRow("id too short") << "George" << "Smith" << "GMS1121" << false;
    QTest::newRow("id too long") << "George" << "Smith" << "GMS112120" << false;
    QTest::newRow("id with a slash") << "George" << "Smith" << "GMS/1212" << false;
    QTest::newRow("id with dots") << "George" << "Smith" << "../../ab" << false;
}

void TestTFTestID::identity()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, id);
    QFETCH(bool, accepted);
    DialogScript script;
    // The script handles the modal dialog with this caption: the lambda fills it, clicks BitBtn1
    // and hands back the dialog's own result.
    script.modal(QStringLiteral("Please Enter Your Name And Student ID"), [&](QDialog* d) {
        auto* dialog = static_cast<TFTestID*>(d);
        dialog->EFirstName->setText(first);
        dialog->ELastName->setText(last);
        dialog->EStudentID->setText(id);
        dialog->BitBtn1->click();
        return dialog->result();
    });
    // A refused OK keeps the dialog open with its message; then the student closes it.
    if (!accepted)
        script.answer(kit::Dialogs::applicationTitle());
    // An earlier student's values are set first, so the refused rows prove that AskStudentIdentity
    // empties them.
    StudentName = QStringLiteral("Earlier, Student");
    StudentID = QStringLiteral("EARLIER1");
    AskStudentIdentity();
    // The scripted dialogs must all have been met, with why() as the failure text.
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (accepted) {
        // An accepted entry is stored as last name, comma, first name: George and Smith give
        // "Smith, George".
        QCOMPARE(StudentName, last + QStringLiteral(", ") + first);
        QCOMPARE(StudentID, id);
    } else {
        QVERIFY(StudentName.isEmpty());
        QVERIFY(StudentID.isEmpty());
    }
}

void TestTFTestID::cancelledDialogLeavesNoIdentity()
{
    // A second test in the same run must not inherit the first student's identity.
    StudentName = QStringLiteral("Smith, George");
    StudentID = QStringLiteral("GMS11212");
    DialogScript script;
    // The handler returns 0 without touching the dialog, so the name and ID set just above must be
    // emptied.
    script.modal(QStringLiteral("Please Enter Your Name And Student ID"), [](QDialog*) { return 0; });
    AskStudentIdentity();
    QVERIFY(StudentName.isEmpty());
    QVERIFY(StudentID.isEmpty());
}

void TestTFTestID::titleBarShowsTheWholeCaption()
{
    TFTestID dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Please Enter Your Name And Student ID"));
    // TitleBarWidth gives the width the caption needs, so a dialog at least that wide shows the
    // whole title; on failure the message prints both widths.
    QVERIFY2(dialog.width() >= kit::TitleBarWidth(dialog.windowTitle()),
             qPrintable(QStringLiteral("%1 < %2").arg(dialog.width()).arg(kit::TitleBarWidth(dialog.windowTitle()))));
}

QM_TEST_MAIN(TestTFTestID)
#include "tst_TFTestID.moc"
