/*
 * Tests the Dialogs front end (messages, text input, file names, modal forms, font and colour) and
 * the FontColorDialog widget behind the font request. Most tests install a DialogScript, queue
 * answers keyed by caption, make the Dialogs calls, and then require done(), printing why() if it
 * fails. Two tests clear the handler with setHandler({}) to reach the presenter or unattended
 * mode. Those tests restore the saved handler and reset presenter and unattended mode afterwards,
 * because these are set through static calls and outlast the test. The font dialog tests build
 * FontColorDialog directly and drive its ColorList by emitting activated.
 */
#include "kit/base/DialogScript.h"
#include "kit/widgets/DialogsWidgets.h"
#include "kit/widgets/FontColorDialog.h"
#include "kit/widgets/WindowPlace.h"
#include "tests/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QMessageBox>

#include <memory>

using namespace qm::kit;

// QtTest runs each private slot as a test function. A slot ending in _data supplies rows for the
// slot of the same name, which then runs once per row.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void scriptedAnswersInOrder();
    void wrongCaptionIsReportedNotHung();
    void modalFormIsFilledWithoutEventLoop();
    void cancelledInputIsNullopt();
    void doubledAmpersandShownOnce_data();
    void doubledAmpersandShownOnce();
    void unansweredRequestsGoToThePresenter();
    void unattendedShowsNothing();
    void messageOpensWhereTheUserLooks_data();
    void messageOpensWhereTheUserLooks();
    void fontAndColorKeepsTheColourUnlessOneIsChosen();
    void fontDialogOffersTheColour_data();
    void fontDialogOffersTheColour();
    void fontDialogOtherColourAsksTheColourDialog();
    void fontDialogKeepsWhatIsNotTouched_data();
    void fontDialogKeepsWhatIsNotTouched();
    void fontDialogOpensOnTheGivenFont_data();
    void fontDialogOpensOnTheGivenFont();
    void fontDialogSampleShowsTheColourUnderASkin();
};

// Two queued answers are consumed in order, each matched by its caption. The test expects done()
// once both are used, and expects lastText to return the body of the message that had that
// caption.
void TestDialogs::scriptedAnswersInOrder()
{
    DialogScript script;
    script.answer(QStringLiteral("First"), MsgResult::Yes).answer(QStringLiteral("Second"), MsgResult::No);
    QCOMPARE(Dialogs::message(QStringLiteral("First"), QStringLiteral("a"), MsgIcon::Question, MsgButtons::YesNo),
             MsgResult::Yes);
    QCOMPARE(Dialogs::message(QStringLiteral("Second"), QStringLiteral("b"), MsgIcon::Question, MsgButtons::YesNo),
             MsgResult::No);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(QStringLiteral("Second")), QStringLiteral("b"));
}

// A message whose caption no queued answer expects must return Cancel rather than wait for input.
// The script stays unfinished, and why() must name both the unexpected "Surprise: text" (caption,
// colon, text) and the caption still awaited.
void TestDialogs::wrongCaptionIsReportedNotHung()
{
    DialogScript script;
    script.answer(QStringLiteral("Expected"), MsgResult::Yes);
    const MsgResult result =
        Dialogs::message(QStringLiteral("Surprise"), QStringLiteral("text"), MsgIcon::Warning, MsgButtons::YesNo);
    QCOMPARE(result, MsgResult::Cancel);
    QVERIFY(!script.done());
    QVERIFY(script.why().contains(QStringLiteral("Surprise: text")));
    QVERIFY(script.why().contains(QStringLiteral("Expected")));
}

void TestDialogs::modalFormIsFilledWithoutEventLoop()
{
    DialogScript script;
    QDialog form;
    form.setWindowTitle(QStringLiteral("Enter Password"));
    // execModal hands the form to this callback, matched by window title, instead of running a
    // dialog loop. The callback's return value becomes execModal's result, and the property it
    // sets proves it ran on this very form.
    script.modal(QStringLiteral("Enter Password"), [](QDialog* d) {
        d->setProperty("filled", true);
        return int(QDialog::Accepted);
    });
    QCOMPARE(Dialogs::execModal(&form), int(QDialog::Accepted));
    QVERIFY(form.property("filled").toBool());
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestDialogs::cancelledInputIsNullopt()
{
    DialogScript script;
    // Two answers share one caption: nullopt makes the first inputText return an empty optional,
    // as a cancelled input does, and the second call gets "AB12".
    script.text(QStringLiteral("Student ID"), std::nullopt).text(QStringLiteral("Student ID"), QStringLiteral("AB12"));
    QVERIFY(!Dialogs::inputText(QStringLiteral("Student ID"), QStringLiteral("ID?")).has_value());
    QCOMPARE(Dialogs::inputText(QStringLiteral("Student ID"), QStringLiteral("ID?")).value(), QStringLiteral("AB12"));
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestDialogs::unansweredRequestsGoToThePresenter()
{
    // With no handler, the presenter (the program's Qt dialogs) gets the whole request; with
    // neither, as in the command-line tools, nothing blocks: an OK box is OK, the rest cancelled.
    const Dialogs::Handler previous = Dialogs::setHandler({});
    QWidget owner;
    QList<DialogRequest> seen;
    // The presenter receives the whole request plus a dialog pointer. Its one answer supplies both
    // the message result and the typed text, and each request is recorded so its fields can be
    // checked after the handler is restored.
    Dialogs::setPresenter([&seen](const DialogRequest& request, QDialog*) {
        seen << request;
        DialogAnswer answer;
        answer.result = MsgResult::Yes;
        answer.text = QStringLiteral("typed");
        return answer;
    });
    const MsgResult result = Dialogs::message(QStringLiteral("Ask"), QStringLiteral("sure?"), MsgIcon::Question,
                                              MsgButtons::YesNo, &owner);
    const auto text = Dialogs::inputText(QStringLiteral("Password"), QStringLiteral("pw?"), QString(), true);
    // With the presenter cleared too, nothing is shown. A plain note must come back Ok, the Yes/No
    // question Cancel, and the file name empty.
    Dialogs::setPresenter({});
    const MsgResult ok = Dialogs::message(QStringLiteral("Note"), QStringLiteral("fyi"));
    const MsgResult cancelled =
        Dialogs::message(QStringLiteral("Ask"), QStringLiteral("sure?"), MsgIcon::Question, MsgButtons::YesNo);
    const QString file = Dialogs::openFileName(QStringLiteral("Open"), QString(), QString());
    // Restored before the comparisons, since a failing QCOMPARE returns early and would otherwise
    // leave the handler cleared for the tests that follow.
    Dialogs::setHandler(previous);

    QCOMPARE(result, MsgResult::Yes);
    QCOMPARE(text, std::optional<QString>(QStringLiteral("typed")));
    // Only the two calls made while the presenter was set reach it. The three made after it was
    // cleared must not add to seen.
    QCOMPARE(seen.size(), 2);
    // The owner passed to message travels in the request as parent, and the fourth inputText
    // argument reaches the request as password.
    QCOMPARE(seen[0].parent, &owner);
    QCOMPARE(seen[0].buttons, MsgButtons::YesNo);
    QVERIFY(seen[1].password);
    QCOMPARE(seen[1].kind, DialogRequest::Kind::InputText);
    QCOMPARE(ok, MsgResult::Ok);
    QCOMPARE(cancelled, MsgResult::Cancel);
    QVERIFY(file.isEmpty());
}

void TestDialogs::unattendedShowsNothing()
{
    // Told to end with nobody to answer: the program's own dialogs are never shown, not even a
    // form of ours; each request gets the answer that starts nothing.
    const Dialogs::Handler previous = Dialogs::setHandler({});
    int presented = 0;
    Dialogs::setPresenter([&presented](const DialogRequest&, QDialog*) {
        ++presented;
        DialogAnswer answer;
        answer.result = MsgResult::Yes;
        answer.text = QStringLiteral("typed");
        return answer;
    });
    // Unattended mode is checked against a presenter that would answer Yes: presented must stay 0,
    // so the mode has to win over the presenter.
    Dialogs::setUnattended(true);
    const MsgResult note = Dialogs::message(QStringLiteral("Note"), QStringLiteral("fyi"));
    const MsgResult asked = Dialogs::message(QStringLiteral("Ask"), QStringLiteral("save?"), MsgIcon::Warning,
                                             MsgButtons::YesNoCancel);
    const auto typed = Dialogs::inputText(QStringLiteral("Student ID"), QStringLiteral("ID?"));
    const QString file = Dialogs::saveFileName(QStringLiteral("Save"), QString(), QString());
    QDialog form;
    form.setWindowTitle(QStringLiteral("Form"));
    // Even a real QDialog is not shown: execModal must return Rejected and leave the form hidden.
    const int modal = Dialogs::execModal(&form);
    // Reset before any comparison, so a failure below cannot leave unattended mode or the
    // presenter set for later tests.
    Dialogs::setUnattended(false);
    Dialogs::setPresenter({});
    Dialogs::setHandler(previous);

    QCOMPARE(presented, 0);
    QCOMPARE(note, MsgResult::Ok);
    QCOMPARE(asked, MsgResult::Cancel);
    QVERIFY(!typed);
    QVERIFY(file.isEmpty());
    QCOMPARE(modal, int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
}

// Rows cover the three placements the test accepts: over a shown parent, over another active
// window, or centred in the available area when there is no parent or it is hidden.
void TestDialogs::messageOpensWhereTheUserLooks_data()
{
    QTest::addColumn<int>("parent");  // 0 none, 1 hidden, 2 shown, 3 hidden while another window is up
    QTest::newRow("no parent") << 0;
    QTest::newRow("parent hidden while a print runs") << 1;
    QTest::newRow("parent on the screen") << 2;
    QTest::newRow("parent hidden, another window up") << 3;
}

// A message opens over its parent; while the parent is hidden (a print hides the program's
// windows) it opens over the window that is up, or in the middle of the screen, never at the
// corner where the hidden window maps.
void TestDialogs::messageOpensWhereTheUserLooks()
{
    QFETCH(int, parent);
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<QWidget> other;
    // Rows 1 to 3 build the owner and wait until it is exposed, so it has a real position before
    // it is hidden or kept up.
    if (parent > 0) {
        owner = std::make_unique<QWidget>();
        owner->setGeometry(20, 40, 300, 200);
        // Up once, as the main window is before a print hides it.
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
        if (parent != 2)
            owner->hide();
    }
    // The other window is placed away from the owner, so the two centres differ and row 3 cannot
    // pass by landing over the hidden owner.
    if (parent == 3) {
        other = std::make_unique<QWidget>();
        other->setGeometry(380, 260, 360, 300);
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other.get()));
    }
    DialogRequest request;
    request.caption = QStringLiteral("Card Text Cut");
    request.text = QStringLiteral("The text of these pairs is too long for its card.");
    request.icon = MsgIcon::Warning;
    request.parent = owner.get();
    // MessageBoxFor builds the box from the request without running it, which lets the test show
    // it and read its placement.
    const std::unique_ptr<QMessageBox> box = MessageBoxFor(request);
    // Shown rather than run: no test waits on a modal loop.
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QPoint centre = box->frameGeometry().center();
    // From their geometries, the owner's centre is roughly (169,139) and the other window's
    // roughly (559,409), before frames are added. Rows 0 and 1 expect the centre of AvailableArea
    // for the box.
    const QPoint wanted = parent == 2   ? owner->frameGeometry().center()
                          : parent == 3 ? other->frameGeometry().center()
                                        : AvailableArea(box.get()).center();
    // A tolerance of 6 in Manhattan length absorbs rounding and frame differences. For example, a
    // centre 3 right and 2 down from wanted gives 5 and passes.
    QVERIFY2((centre - wanted).manhattanLength() <= 6,
             qPrintable(QStringLiteral("centre %1,%2 not %3,%4").arg(centre.x()).arg(centre.y()).arg(wanted.x()).arg(wanted.y())));
}

// A script that answers only the font keeps the colour the dialog opened with; the request tells
// the presenter which colour that is.
void TestDialogs::fontAndColorKeepsTheColourUnlessOneIsChosen()
{
    const QColor teal(0, 128, 128);
    DialogScript script;
    // Three answers for the caption "Font": a font alone, a font with red, and a cancel, taken by
    // the three calls in that order.
    script.font(QStringLiteral("Font"), QFont(QStringLiteral("Verdana")));
    script.font(QStringLiteral("Font"), QFont(QStringLiteral("Courier")), QColor(Qt::red));
    script.font(QStringLiteral("Font"), std::nullopt);
    // The first answer carries no colour, so the colour returned must be the teal passed in.
    const auto kept = Dialogs::fontAndColor(QStringLiteral("Font"), QFont(), teal);
    QVERIFY(kept);
    QCOMPARE(kept->font.family(), QStringLiteral("Verdana"));
    QCOMPARE(kept->color, teal);
    const auto red = Dialogs::fontAndColor(QStringLiteral("Font"), QFont(), teal);
    QVERIFY(red);
    QCOMPARE(red->color, QColor(Qt::red));
    // The nullopt answer makes fontAndColor return an empty optional.
    QVERIFY(!Dialogs::fontAndColor(QStringLiteral("Font"), QFont(), teal));
    QVERIFY2(script.done(), qPrintable(script.why()));
    // seen() keeps each request. The first must carry teal as initialColor and Kind::Font, which
    // is how a presenter learns the colour to open on.
    QCOMPARE(script.seen().first().initialColor, teal);
    QCOMPARE(script.seen().first().kind, DialogRequest::Kind::Font);
}

void TestDialogs::fontDialogOffersTheColour_data()
{
    // A colour that matches a list entry selects that entry by name. One that matches none selects
    // "Custom", which the test expects to add one entry.
    QTest::addColumn<QColor>("initial");
    QTest::addColumn<QString>("listed");
    QTest::newRow("named") << QColor(0, 0, 128) << QStringLiteral("Navy");
    QTest::newRow("black") << QColor(0, 0, 0) << QStringLiteral("Black");
    QTest::newRow("its own") << QColor(1, 2, 3) << QStringLiteral("Custom");
}

// The presenter's font dialog: the font choice with the colour list beside it, opened at the
// font's colour; a colour picked from the list is the colour returned, and the sample shows it.
void TestDialogs::fontDialogOffersTheColour()
{
    QFETCH(QColor, initial);
    QFETCH(QString, listed);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(13);
    FontColorDialog dialog(font, initial);
    QCOMPARE(dialog.ColorList->currentText(), listed);
    QCOMPARE(dialog.chosenColor(), initial);
    QCOMPARE(dialog.chosenFont().pointSize(), 13);
    // Seventeen entries for a listed colour. An unlisted colour adds "Custom", giving 18.
    QCOMPARE(dialog.ColorList->count(), 17 + (listed == QLatin1String("Custom") ? 1 : 0));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int red = dialog.ColorList->findText(QStringLiteral("Red"));
    QVERIFY(red >= 0);
    dialog.ColorList->setCurrentIndex(red);
    // setCurrentIndex does not emit activated, which QComboBox emits only for a user's choice, so
    // the test emits it to run the dialog's handling of a pick.
    emit dialog.ColorList->activated(red);
    QCOMPARE(dialog.chosenColor(), QColor(255, 0, 0));
    QLineEdit* sample = nullptr;
    // The sample is reached as the line edit inside a group box of FontChoice. Its Text palette
    // colour must follow the colour picked.
    for (QGroupBox* group : dialog.FontChoice->findChildren<QGroupBox*>())
        if (auto* edit = group->findChild<QLineEdit*>())
            sample = edit;
    QVERIFY(sample);
    QCOMPARE(sample->palette().color(QPalette::Text), QColor(255, 0, 0));
    dialog.hide();
}

void TestDialogs::fontDialogOtherColourAsksTheColourDialog()
{
    FontColorDialog dialog(QFont(), QColor(Qt::black));
    // Picking "Other..." sends a colour request through Dialogs, so the script answers it under
    // the caption "Color".
    const int other = dialog.ColorList->findText(QStringLiteral("Other..."));
    QVERIFY(other >= 0);
    DialogScript script;
    // The first answer is a colour not on the list; the second cancels.
    script.color(QStringLiteral("Color"), QColor(10, 20, 30)).color(QStringLiteral("Color"), std::nullopt);
    emit dialog.ColorList->activated(other);
    QCOMPARE(dialog.chosenColor(), QColor(10, 20, 30));
    // An unlisted colour makes "Custom" the current entry.
    QCOMPARE(dialog.ColorList->currentText(), QStringLiteral("Custom"));
    // Cancel keeps the colour chosen before.
    emit dialog.ColorList->activated(dialog.ColorList->findText(QStringLiteral("Other...")));
    QCOMPARE(dialog.chosenColor(), QColor(10, 20, 30));
    QCOMPARE(dialog.ColorList->currentText(), QStringLiteral("Custom"));
    // Black is listed, so the dialog opens with 17 entries. The Custom entry is added once on the
    // first pick and not again on the cancel, giving 18.
    QCOMPARE(dialog.ColorList->count(), 18);
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestDialogs::fontDialogKeepsWhatIsNotTouched_data()
{
    // Each row gives the font set up and the family chosenFont must report after a colour pick.
    // That is the given family when no family is picked, even one the machine lacks, and otherwise
    // the picked family.
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("picked"); // the family the user picks; empty: only a colour
    QTest::addColumn<QString>("returned");
    QTest::newRow("Arial, a colour only") << QStringLiteral("Arial") << false << QString() << QStringLiteral("Arial");
    QTest::newRow("a missing bold font, a colour only") << QStringLiteral("No Such Family Here") << true << QString()
                                                       << QStringLiteral("No Such Family Here");
    QTest::newRow("installed font, a colour only") << QStringLiteral("DejaVu Sans") << false << QString()
                                                   << QStringLiteral("DejaVu Sans");
    QTest::newRow("Arial, another family picked") << QStringLiteral("Arial") << false << QStringLiteral("DejaVu Serif")
                                                  << QStringLiteral("DejaVu Serif");
}

// A font the machine lacks shows in the dialog as the font standing in for it; choosing only a
// colour must give back the family (and style) it opened with, not the stand-in's name.
void TestDialogs::fontDialogKeepsWhatIsNotTouched()
{
    QFETCH(QString, given);
    QFETCH(bool, bold);
    QFETCH(QString, picked);
    QFETCH(QString, returned);
    // Size 10 and the bold flag are set so the test can check that a colour-only change keeps
    // them.
    QFont font(given);
    font.setPointSize(10);
    font.setBold(bold);
    FontColorDialog dialog(font, QColor(Qt::black));
    if (!picked.isEmpty())
        dialog.FontChoice->setCurrentFont(QFont(picked, 10));
    const int red = dialog.ColorList->findText(QStringLiteral("Red"));
    dialog.ColorList->setCurrentIndex(red);
    emit dialog.ColorList->activated(red);
    QCOMPARE(dialog.chosenFont().family(), returned);
    QCOMPARE(dialog.chosenFont().pointSize(), 10);
    // Bold is compared only in colour-only rows, since the picked font is built with QFont(picked,
    // 10) and carries no bold setting from the row.
    if (picked.isEmpty())
        QCOMPARE(dialog.chosenFont().bold(), bold);
    QCOMPARE(dialog.chosenColor(), QColor(Qt::red));
}

void TestDialogs::fontDialogOpensOnTheGivenFont_data()
{
    // The rows mix sizes, bold and italic over three families, one of them named so that no
    // machine has it.
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("Arial 8") << QStringLiteral("Arial") << 8 << false << false;
    QTest::newRow("Arial bold 16, a large menu font") << QStringLiteral("Arial") << 16 << true << false;
    QTest::newRow("installed, italic 12") << QStringLiteral("DejaVu Sans") << 12 << false << true;
    QTest::newRow("a family nobody has, bold 9") << QStringLiteral("No Such Family Here") << 9 << true << false;
}

// What the user sees first is the font in use (or the one standing in for it), never the first
// family of the list.
void TestDialogs::fontDialogOpensOnTheGivenFont()
{
    QFETCH(QString, given);
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFont font(given);
    font.setPointSize(size);
    font.setBold(bold);
    font.setItalic(italic);
    FontColorDialog dialog(font, QColor(Qt::black));
    // The family shown is compared with QFontInfo's family, the one the font actually resolves to
    // here, because a family the machine lacks cannot be shown under its own name. Size, bold and
    // italic must match exactly.
    const QFont shown = dialog.FontChoice->currentFont();
    QCOMPARE(shown.family(), QFontInfo(font).family());
    QCOMPARE(shown.pointSize(), size);
    QCOMPARE(shown.bold(), bold);
    QCOMPARE(shown.italic(), italic);
}

// Under a skin (an application style sheet with a text colour) the sample shows the chosen colour.
void TestDialogs::fontDialogSampleShowsTheColourUnderASkin()
{
    // A style sheet colour on every QWidget can override a palette set on the sample. The test
    // checks the chosen red still shows.
    qApp->setStyleSheet(QStringLiteral("QWidget { color: #10243E; }"));
    // The guard clears the style sheet however the test leaves, including a failed check that
    // returns early, so later tests are not styled.
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    FontColorDialog dialog(QFont(QStringLiteral("DejaVu Sans"), 12), QColor(Qt::black));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int red = dialog.ColorList->findText(QStringLiteral("Red"));
    dialog.ColorList->setCurrentIndex(red);
    emit dialog.ColorList->activated(red);
    QLineEdit* sample = nullptr;
    for (QGroupBox* group : dialog.FontChoice->findChildren<QGroupBox*>())
        if (auto* edit = group->findChild<QLineEdit*>())
            sample = edit;
    QVERIFY(sample);
    // ensurePolished applies the style sheet now, so the palette read next reflects it and not a
    // state from before polishing.
    sample->ensurePolished();
    QCOMPARE(sample->palette().color(QPalette::Text), QColor(255, 0, 0));
    dialog.hide();
}

QM_TEST_MAIN(TestDialogs)
#include "tst_Dialogs.moc"

void TestDialogs::doubledAmpersandShownOnce_data()
{
    // text is passed both to message and to inputText. shown is what the script must record: each
    // "&&" becomes "&", and a single "&" is kept.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("pair name") << QStringLiteral("Cannot load this file. Q&&A Pair 1 exceeds")
                               << QStringLiteral("Cannot load this file. Q&A Pair 1 exceeds");
    QTest::newRow("two in one text") << QStringLiteral("Save Results && Exit, Q&&A") << QStringLiteral("Save Results & Exit, Q&A");
    QTest::newRow("single ampersand kept") << QStringLiteral("Tom & Jerry") << QStringLiteral("Tom & Jerry");
    QTest::newRow("no ampersand") << QStringLiteral("plain") << QStringLiteral("plain");
}

void TestDialogs::doubledAmpersandShownOnce()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    DialogScript script;
    // The script is keyed by captions with one "&", while the calls pass "Q&&A ...". So the
    // captions, too, must be reduced before matching, or done() fails.
    script.answer(QStringLiteral("Q&A Check"), MsgResult::Ok).text(QStringLiteral("Q&A Input"), QStringLiteral("x"));
    Dialogs::message(QStringLiteral("Q&&A Check"), text, MsgIcon::Warning);
    QCOMPARE(Dialogs::inputText(QStringLiteral("Q&&A Input"), text).value_or(QString()), QStringLiteral("x"));
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Both requests are recorded in call order: index 0 is the message and index 1 the input.
    QCOMPARE(script.seen().size(), 2);
    QCOMPARE(script.seen()[0].text, shown);
    QCOMPARE(script.seen()[1].text, shown);
}
