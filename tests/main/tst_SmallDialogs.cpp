/*
 * Tests the program's small dialogs: the product strings, the one-time warning slots kept as a
 * string of '1'/'0' flags, the password prompt, the About box and the dialogs' Alt keys. Before
 * each test, init resets the program's globals and makes a fresh warning dialog that becomes
 * FWarningDlg, and cleanup deletes it again. Tests that open a modal dialog first register each
 * one they expect on a DialogScript by its caption, with a callback that reads or sets the form's
 * widgets and returns its result code. Afterwards they check done(), printing why() when it fails.
 */
#include "core/Globals.h"
#include "core/WarningSlots.h"
#include "editor/TFGlossary.h"
#include "kit/base/DialogScript.h"
#include "main/ProductTexts.h"
#include "main/TFAbout.h"
#include "main/TFGetPass.h"
#include "main/TFWarningDlg.h"
#include "main/print/TFQMPrintCards.h"
#include "main/print/TFQMPrintTables.h"
#include "study/TFLeitner.h"
#include "tests/TestMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

using namespace qm;
using namespace qm::kit;

class TestSmallDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void productTexts();
    void warningSlots_data();
    void warningSlots();
    void warningDialogShowsCaptionAndText();
    void warningBoxIsClearedForTheNextUse();
    void presenterSurvivesASecondDialog();
    void reenableAll();
    void passwordOk();
    void passwordCancelLeavesItEmpty();
    void passwordIsClearedOnShow();
    void aboutBox();
    void aboutBoxTakesThePanelColourUnderASkin();
    void altKeysAreUniqueInADialog_data();
    void altKeysAreUniqueInADialog();
    void printDialogsHelpOnAltH_data();
    void printDialogsHelpOnAltH();

private:
    // Made by init and deleted by cleanup, so each test starts with an unticked warning box.
    TFWarningDlg* m_warning = nullptr;
};

void TestSmallDialogs::init()
{
    // Every test starts from the same globals, so flags or captions left by an earlier test cannot
    // leak into the next one.
    ResetProgramState();
    SetProductStrings();
    m_warning = new TFWarningDlg;
    // The warning slots are presented through FWarningDlg, and presenterSurvivesASecondDialog
    // checks that it still points here.
    FWarningDlg = m_warning;
}

void TestSmallDialogs::cleanup()
{
    // Only the test's own pointer is cleared here; the next init makes a new dialog and reassigns
    // FWarningDlg.
    delete m_warning;
    m_warning = nullptr;
}

void TestSmallDialogs::productTexts()
{
    // ProductTitleTM is ProductTitleVersion with " [tm]" inserted after the product name.
    QCOMPARE(ProductTitleVersion, QStringLiteral("Quizmark Learner v10.1"));
    QCOMPARE(ProductTitleTM, QStringLiteral("Quizmark Learner [tm] v10.1"));
    QVERIFY(!MakerNotice.isEmpty());
}

void TestSmallDialogs::warningSlots_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("after");

    // Slot n is the n-th character, counted from 1, and ticking the box sets it to '0'. For
    // example, slot 4 ticked turns "1111111111" into "1110111111", and slot 7 on "1010101010"
    // turns character 7 from '1' to '0'.
    QTest::newRow("shown, not ticked") << "1111111111" << 4 << false << true << "1111111111";
    QTest::newRow("ticked: only slot 4") << "1111111111" << 4 << true << true << "1110111111";
    QTest::newRow("ticked: only slot 1") << "1111111111" << 1 << true << true << "0111111111";
    QTest::newRow("ticked: only slot 7") << "1010101010" << 7 << true << true << "1010100010";
    QTest::newRow("slot set to 0 suppresses") << "1110111111" << 4 << false << false << "1110111111";
    // Slot 6 lies past the end of "111", so it has no '1', the dialog is not shown, and the string
    // keeps its three characters.
    QTest::newRow("short flags: no 1 there, skipped, not padded") << "111" << 6 << false << false << "111";
    QTest::newRow("short flags: slot inside shown") << "111" << 2 << true << true << "101";
}

void TestSmallDialogs::warningSlots()
{
    QFETCH(QString, flags);
    QFETCH(int, slot);
    QFETCH(bool, tick);
    QFETCH(bool, shown);
    QFETCH(QString, after);

    WarningDlgEnable = flags;
    DialogScript script;
    // A dialog step is registered only for rows where the dialog is expected to open.
    if (shown) {
        script.modal(WarningSlotCaption(slot), [tick](QDialog* form) {
            form->findChild<QCheckBox*>(QStringLiteral("CBDisable"))->setChecked(tick);
            return int(QDialog::Accepted);
        });
    }
    // The return value tells whether the dialog was shown, and it is checked against the row's
    // expectation.
    QCOMPARE(ShowWarningSlot(slot, QStringLiteral("Some information.")), shown);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(WarningDlgEnable, after);
}

void TestSmallDialogs::warningDialogShowsCaptionAndText()
{
    DialogScript script;
    QString caption, text, boxText;
    bool readOnly = false;
    script.modal(QStringLiteral("Generating Print Preview"), [&](QDialog* form) {
        caption = form->windowTitle();
        text = form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
        readOnly = form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->isReadOnly();
        boxText = form->findChild<QCheckBox*>(QStringLiteral("CBDisable"))->text();
        return int(QDialog::Accepted);
    });
    // The text contains "&&", but the memo below shows a single '&', so the memo receives the text
    // with mnemonic escapes undone.
    QVERIFY(ShowWarningSlot(wsPrintPreview, QStringLiteral("Building the preview of a Q&&A deck takes a while.")));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(caption, QStringLiteral("Generating Print Preview"));
    QCOMPARE(text, QStringLiteral("Building the preview of a Q&A deck takes a while."));
    // The caption that was shown is also kept in WarningDlgCaption.
    QCOMPARE(WarningDlgCaption, caption);
    QVERIFY(readOnly);
    QCOMPARE(boxText, QStringLiteral("Don't display this information again"));
}

void TestSmallDialogs::warningBoxIsClearedForTheNextUse()
{
    DialogScript script;
    bool boxWasClear = false;
    // The first dialog is ticked and the second only reads its box, which shows whether the tick
    // carried over from the first use.
    script.modal(WarningSlotCaption(wsGraphicsPaste), [](QDialog* form) {
        form->findChild<QCheckBox*>(QStringLiteral("CBDisable"))->setChecked(true);
        return int(QDialog::Accepted);
    });
    script.modal(WarningSlotCaption(wsAutoMultiChoice), [&](QDialog* form) {
        boxWasClear = !form->findChild<QCheckBox*>(QStringLiteral("CBDisable"))->isChecked();
        return int(QDialog::Accepted);
    });
    ShowWarningSlot(wsGraphicsPaste, QStringLiteral("a"));
    // Ticking the box sets WarningDlgDisable until the next dialog opens.
    QVERIFY(WarningDlgDisable);
    ShowWarningSlot(wsAutoMultiChoice, QStringLiteral("b"));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(boxWasClear);
    QVERIFY(!WarningDlgDisable);
    // Only the ticked first slot was cleared, so wsGraphicsPaste is the fifth character here.
    QCOMPARE(WarningDlgEnable, QStringLiteral("1111011111"));
}

void TestSmallDialogs::presenterSurvivesASecondDialog()
{
    // Making and deleting another dialog must leave FWarningDlg on the one made in init.
    delete new TFWarningDlg; // a second dialog, gone again: the start-up one presents the slots
    DialogScript script;
    script.modal(WarningSlotCaption(wsTableViewLoad), [](QDialog*) { return int(QDialog::Accepted); });
    QVERIFY(ShowWarningSlot(wsTableViewLoad, QStringLiteral("Loading the table takes a while.")));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(FWarningDlg, m_warning);
}

void TestSmallDialogs::reenableAll()
{
    // Even a flag string shorter than ten characters comes back as ten '1's.
    WarningDlgEnable = QStringLiteral("0100");
    ReenableAllWarningDialogs();
    QCOMPARE(WarningDlgEnable, QStringLiteral("1111111111"));
}

void TestSmallDialogs::passwordOk()
{
    DialogScript script;
    bool passwordMode = false;
    QString label;
    // The callback presses OK itself and returns form->result(), so the result code is the one the
    // button set on the form.
    script.modal(QStringLiteral("Open Study File"), [&](QDialog* form) {
        auto* edit = form->findChild<QLineEdit*>(QStringLiteral("Password"));
        passwordMode = edit->echoMode() == QLineEdit::Password;
        label = form->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        edit->setText(QStringLiteral("s3cret"));
        form->findChild<QPushButton*>(QStringLiteral("BBOK"))->click();
        return form->result();
    });
    const std::optional<QString> password =
        TFGetPass::AskPassword(QStringLiteral("Open Study File"), QStringLiteral("Password for CAPITALS.QZZ:"));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(passwordMode);
    QCOMPARE(label, QStringLiteral("Password for CAPITALS.QZZ:"));
    QCOMPARE(password.value_or(QString()), QStringLiteral("s3cret"));
    // The dialog layer never sees the password: only the caption and the form's class.
    for (const DialogRequest& request : script.seen()) {
        // Each request the script saw is checked, both its text and its initial value.
        QVERIFY(!request.text.contains(QStringLiteral("s3cret")));
        QVERIFY(!request.initial.contains(QStringLiteral("s3cret")));
    }
}

void TestSmallDialogs::passwordCancelLeavesItEmpty()
{
    DialogScript script;
    TFGetPass form;
    // A form shown directly with ShowModal has the caption "Password Dialog".
    script.modal(QStringLiteral("Password Dialog"), [](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("Password"))->setText(QStringLiteral("typed"));
        d->findChild<QPushButton*>(QStringLiteral("BBCancel"))->click();
        return d->result();
    });
    QCOMPARE(form.ShowModal(), int(QDialog::Rejected));
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Text was typed before Cancel, yet PasswordText stays empty, so only OK stores it.
    QVERIFY(form.PasswordText.isEmpty());

    script.modal(QStringLiteral("Open Test File"), [](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("Password"))->setText(QStringLiteral("typed"));
        d->findChild<QPushButton*>(QStringLiteral("BBCancel"))->click();
        return d->result();
    });
    // With AskPassword, a cancelled prompt gives no value at all rather than an empty string.
    QVERIFY(!TFGetPass::AskPassword(QStringLiteral("Open Test File"), QStringLiteral("Password:")).has_value());
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestSmallDialogs::passwordIsClearedOnShow()
{
    TFGetPass form;
    form.Password->setText(QStringLiteral("old"));
    form.PasswordText = QStringLiteral("old");
    // FormShow empties both the field and the stored text, so a reused form never shows the last
    // password.
    form.FormShow();
    QVERIFY(form.Password->text().isEmpty());
    QVERIFY(form.PasswordText.isEmpty());
}

void TestSmallDialogs::aboutBox()
{
    TFAbout about;
    DialogScript script;
    // The caption ends with a space, and the script matches that exact text.
    script.modal(QStringLiteral("About Quizmark Learner "), [](QDialog*) { return int(QDialog::Accepted); });
    QCOMPARE(about.ShowModal(), int(QDialog::Accepted));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(about.LProductTitle->text(), QStringLiteral("Quizmark Learner [tm] v10.10.04"));
    QCOMPARE(about.LMakerNotice->text(), MakerNotice);
    // The program's own icon beside the notice, not an empty picture.
    for (QLabel* image : {about.Image2, about.Image5}) {
        QVERIFY(!image->pixmap().isNull());
        // Both icons must have been loaded at 32×32 pixels.
        QCOMPARE(image->pixmap().size(), QSize(32, 32));
    }
}

// The About box's text takes the colour of the main window's toolbar panel, a skin's too, though
// the skin's style sheet paints every text box white.
void TestSmallDialogs::aboutBoxTakesThePanelColourUnderASkin()
{
    // This style sheet paints every QPlainTextEdit white. The scope guard restores the empty sheet
    // even when a check below fails and returns early.
    qApp->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: #FFFFFF; }"));
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    // A widget named TFMain with a child Panel1 whose Window colour is set; the test expects the
    // About memo to show this panel's colour instead of the sheet's white.
    QWidget main;
    main.setObjectName(QStringLiteral("TFMain"));
    auto* panel = new QWidget(&main);
    panel->setObjectName(QStringLiteral("Panel1"));
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(0x2F, 0x6D, 0xB5));
    panel->setPalette(palette);
    TFAbout about;
    QColor shown;
    DialogScript script;
    script.modal(QStringLiteral("About Quizmark Learner "), [&](QDialog* form) {
        // The form is shown so that grabbing the viewport paints it. The pixel is read 3 px in
        // from the bottom-right corner, away from any text.
        form->show();
        auto* memo = form->findChild<QPlainTextEdit*>(QStringLiteral("MemoAbout"));
        const QImage image = memo->viewport()->grab().toImage();
        shown = image.pixelColor(image.width() - 3, image.height() - 3);
        form->hide();
        return int(QDialog::Accepted);
    });
    QCOMPARE(about.ShowModal(), int(QDialog::Accepted));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(shown, QColor(0x2F, 0x6D, 0xB5));
}

void TestSmallDialogs::altKeysAreUniqueInADialog_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("print tables") << QStringLiteral("TFQMPrintTables");
    QTest::newRow("print cards") << QStringLiteral("TFQMPrintCards");
    QTest::newRow("Leitner") << QStringLiteral("TFLeitner");
    QTest::newRow("glossary") << QStringLiteral("TFGlossary");
}

// Within one window an Alt key reaches one control: with two, Alt+key only moves between them.
void TestSmallDialogs::altKeysAreUniqueInADialog()
{
    QFETCH(QString, name);
    std::unique_ptr<QDialog> dialog;
    if (name == QLatin1String("TFQMPrintTables"))
        dialog = std::make_unique<TFQMPrintTables>();
    else if (name == QLatin1String("TFQMPrintCards"))
        dialog = std::make_unique<TFQMPrintCards>();
    else if (name == QLatin1String("TFLeitner"))
        dialog = std::make_unique<TFLeitner>();
    else
        dialog = std::make_unique<TFGlossary>();
    QCOMPARE(dialog->objectName(), name);
    // Maps each lower-cased mnemonic letter to the texts of the controls that claim it.
    QMap<QChar, QStringList> owners;
    auto note = [&](const QString& text, const QString& who) {
        // Only the first real mnemonic of a text is noted, and a trailing '&' is ignored. For
        // example, "Save && &Print" skips the "&&" and notes 'p'.
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&'))
                continue;
            if (text[i + 1] != QLatin1Char('&')) {
                owners[text[i + 1].toLower()] << who;
                return;
            }
            ++i;  // "&&" is a plain ampersand
        }
    };
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Controls hidden within the dialog are skipped.
        if (!w->isVisibleTo(dialog.get()))
            continue;
        // Only buttons, labels with a buddy and checkable group boxes are counted, because those
        // are the controls an Alt key reaches.
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            note(button->text(), button->text());
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            note(label->text(), label->text());
        else if (auto* group = qobject_cast<QGroupBox*>(w); group && group->isCheckable())
            note(group->title(), group->title());
    }
    QStringList clashes;
    // A letter held by two or more controls is reported, for example "Alt+P: &Print, &Preview".
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        if (it.value().size() > 1)
            clashes << QStringLiteral("Alt+%1: %2").arg(it.key().toUpper(), it.value().join(QStringLiteral(", ")));
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
}

void TestSmallDialogs::printDialogsHelpOnAltH_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("print tables") << QStringLiteral("TFQMPrintTables");
    QTest::newRow("print cards") << QStringLiteral("TFQMPrintCards");
}

// Both print dialogs' Help buttons are help buttons alike: "&Help", reached with Alt+H.
void TestSmallDialogs::printDialogsHelpOnAltH()
{
    QFETCH(QString, name);
    std::unique_ptr<QDialog> dialog;
    if (name == QLatin1String("TFQMPrintTables"))
        dialog = std::make_unique<TFQMPrintTables>();
    else
        dialog = std::make_unique<TFQMPrintCards>();
    auto* help = dialog->findChild<QPushButton*>(QStringLiteral("BBHelp"));
    QVERIFY(help);
    QCOMPARE(help->text(), QStringLiteral("&Help"));
    dialog->show();
    // The dialog must be the active window before the key is sent, or the Alt+H shortcut would go
    // elsewhere.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QSignalSpy clicked(help, &QPushButton::clicked);
    QTest::keyClick(dialog.get(), Qt::Key_H, Qt::AltModifier);
    // Polls until the button has been clicked exactly once.
    QTRY_COMPARE(clicked.count(), 1);
    dialog->hide();
}

QM_TEST_MAIN(TestSmallDialogs)
#include "tst_SmallDialogs.moc"
