/*
 * Checks the options dialog TFOptionsDlg against the program's global option variables, and a few
 * helpers it uses (ApplyDefaultFont, ParseCustomColor, the Leitner and History settings dialogs).
 * In most cases a case sets globals, builds the dialog with callbacks from Counted so each request
 * to the main window is counted rather than carried out, loads the controls with FormShow, changes
 * controls, then presses OK or Cancel and compares globals and counters. Modal dialogs and message
 * boxes are played by DialogScript: each scripted step matches a window by its caption, and done()
 * fails the case when a step never came. init gives every case a fresh program state and a
 * ten-pair deck, and cleanup frees it. The last cases go through the main window's Options command
 * with real windows and a deck read from a written file.
 */
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Picture.h"
#include "kit/widgets/DialogsWidgets.h"
#include "kit/widgets/Help.h"
#include "kit/widgets/Skins.h"
#include "kit/base/Dialogs.h"
#include "main/TFMain.h"
#include "main/options/TFOptionsDlg.h"
#include "core/Settings.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestFiles.h"
#include "tests/fakes/FakeMediaBackend.h"
#include "study/FrequencyDialog.h"
#include "study/TFHistory.h"
#include "study/TFLeitner.h"
#include "study/RadioGroup.h"
#include "tests/TestMain.h"
#include "tests/main/MainFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qm;
using qm::kit::DialogScript;
using qm::kit::MsgResult;

namespace {

/// Counts every effect the dialog asks of the main window.
struct Counted {
    // Each counter goes up by one in a single callback from effects(); the refresh and timer
    // callbacks each split into two counters by their bool argument.
    int autoChoices = 0, cheers = 0, refreshRerun = 0, refreshShow = 0, timersStopped = 0, timersStarted = 0;
    int reformat = 0;
    // Builds a new set of callbacks that capture this, so this Counted must outlive every dialog
    // that gets them; the member m_counted outlives each case's dialogs.
    OptionsEffects effects()
    {
        OptionsEffects e;
        e.buildAutoMultipleChoice = [this] { ++autoChoices; };
        e.createCheersAndJeers = [this] { ++cheers; };
        // A rerun request counts in refreshRerun and a plain show in refreshShow; after a Cancel
        // the cases expect exactly one refreshShow and no refreshRerun.
        e.refreshStudyWindow = [this](bool rerun) { ++(rerun ? refreshRerun : refreshShow); };
        // true counts as a start and false as a stop, so a case can check that a stop was matched
        // by a start.
        e.studyTimers = [this](bool run) { ++(run ? timersStarted : timersStopped); };
        // Both arguments are ignored; only the number of reformat requests is checked, by the font
        // cases.
        e.reformatDeck = [this](int, const kit::RichTextStyle&) { ++reformat; };
        // A red pixmap 8 + index pixels wide, so the width shows which index the dialog asked for:
        // with ImageSet 5, Image1 comes out 18 wide (index 10); with ImageSet 0, Image1 is 8 and
        // Image2 is 9.
        e.answerImage = [](int index) {
            QPixmap pixmap(8 + index, 8);
            pixmap.fill(Qt::red);
            return pixmap;
        };
        return e;
    }
    // Adds five counters and leaves out both timer counters.
    int total() const { return autoChoices + cheers + refreshRerun + refreshShow + reformat; }
};

} // namespace

// QtTest runs each private slot as one case, in order; a slot named x_data supplies rows to x,
// which reads the row with QFETCH or QTEST.
class TestTFOptionsDlg : public QObject {
    Q_OBJECT
private slots:
    // Runs before every case.
    void init();
    // Runs after every case and frees the pair arrays that deckOf made, so the next init starts
    // with no arrays.
    void cleanup() { FreePairArrays(); }

    void roundTrip_data();
    void roundTrip();
    void changesAreStored_data();
    void changesAreStored();
    void refusedOkChangesNothing_data();
    void refusedOkChangesNothing();
    void cancelKeepsVariables();
    void largeFontStaysOnScreen();
    void escGoesThroughCancel();
    void raisingPairLimit_data();
    void raisingPairLimit();
    void browseRemembersModeOnce();
    void cheersCreatedOnceWhenTurnedOn_data();
    void cheersCreatedOnceWhenTurnedOn();
    void timerControlsFollowMode_data();
    void timerControlsFollowMode();
    void categoryRangeWithoutCategories();
    void questionFontSameAsAnswerWarns_data();
    void questionFontSameAsAnswerWarns();
    void derivedStylesFollowDefaultFont();
    void fontButtonsStoreTheChosenColour_data();
    void fontButtonsStoreTheChosenColour();
    void colourAndCustomColours();
    void parseCustomColor_data();
    void parseCustomColor();
    void colourDialogStartsAtTheCurrentColour_data();
    void colourDialogStartsAtTheCurrentColour();
    void imageSetChangesInPlace();
    void editorPickerAcceptsOnlyPrograms();
    void picturePickerKeepsLocalNamesBare();
    void skinList();
    void modeSettingsOpenTheCheckedModesDialog_data();
    void modeSettingsOpenTheCheckedModesDialog();
    void fewerLeitnerBoxesThenOk_data();
    void fewerLeitnerBoxesThenOk();
    void leitnerSettingsTitleAndHelp();
    void automaticFillInWinsOverMultipleChoice();
    void compiledStudyFileKeepsItsFolders();
    void folderPicker();
    void categoryRangeAsksForCategories_data();
    void categoryRangeAsksForCategories();
    void optionsCommandOfTheMainWindow();
    void menuFontAloneReachesOpenWindows();
    void helpButtonWorksBeforeTheHelpMenu();

private:
    // Gives the program a deck of the given number of pairs without reading a file.
    void deckOf(int pairs);
    /// Opens a deck of ten sums in the fixture's home, as the program does.
    static void openSums(qm::test::MainFixture& fixture);
    // Replaced with a new Counted in init, so every case counts from zero.
    Counted m_counted;
};

// The program state is reset before the arrays are freed and rebuilt, so the variables the deck
// sets (PairCount, categories) are the last ones written.
void TestTFOptionsDlg::init()
{
    ResetProgramState();
    FreePairArrays();
    deckOf(10);
    m_counted = Counted{};
}

// Pairs are numbered from 1, so the loop writes slots 1 to pairs and never slot 0; each pair gets
// the category "0", and roundTrip and the category cases overwrite single pairs with names.
void TestTFOptionsDlg::deckOf(int pairs)
{
    AllocatePairArrays(pairs);
    PairCount = pairs;
    for (int n = 1; n <= pairs; ++n)
        PairCategories[static_cast<size_t>(n)] = QStringLiteral("0");
}

// Writes and opens the deck through the main window's own start-up path, so DeckOpen and the
// deck's other globals are set the way a real start sets them.
void TestTFOptionsDlg::openSums(qm::test::MainFixture& fixture)
{
    const QString path = fixture.home.filePath(QStringLiteral("sums.qzs"));
    QByteArray deck;
    // Pair n asks "What is n plus n?" and answers 2n, so pair 3 reads Q3=What is 3 plus 3? and
    // A3=6, with CRLF line endings.
    for (int n = 1; n <= 10; ++n)
        deck += QStringLiteral("Q%1=What is %1 plus %1?\r\nA%1=%2\r\n").arg(n).arg(2 * n).toUtf8();
    qm::test::writeFile(path, deck);
    // InitQZSFile reads DeckPath and StartFromBeginning, so both have to be set before the call.
    DeckPath = path;
    StartFromBeginning = 1;
    fixture.windows->main->InitQZSFile();
    // A QVERIFY failure here returns only from this helper; the caller goes on and fails later on
    // the missing deck.
    QVERIFY(DeckOpen);
}

// One row for each mode with the entire file as the range, then one row each for the other range
// kinds and for reverse with numerical or random order.
void TestTFOptionsDlg::roundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("rangeKind");
    QTest::addColumn<int>("numerical");
    QTest::addColumn<int>("reverse");
    QTest::addColumn<int>("useTimer");
    // The timer is on only for modes before qaBrowse; browse and fast timed disable and clear the
    // timer box (see timerControlsFollowMode), so a 1 there would read back as 0 after OK.
    for (int mode = qaEqual; mode <= qaFastTimed; ++mode)
        QTest::addRow("mode %d", mode) << mode << int(rkEntireFile) << 1 << 0 << (mode < qaBrowse ? 1 : 0);
    QTest::newRow("pair range") << int(qaEqual) << int(rkPairRange) << 1 << 0 << 0;
    QTest::newRow("leitner boxes") << int(qaLeitner) << int(rkLeitnerBoxes) << 1 << 0 << 0;
    QTest::newRow("category") << int(qaRange) << int(rkCategory) << 1 << 0 << 0;
    QTest::newRow("reverse numerical") << int(qaEqual) << int(rkEntireFile) << 1 << 1 << 0;
    QTest::newRow("reverse random") << int(qaHistory) << int(rkEntireFile) << 0 << 1 << 0;
}

// Sets every option to a known value, opens the dialog, and presses OK without touching a control:
// OK has to accept (result 1), store back exactly what was loaded, and raise none of the Changed
// flags.
void TestTFOptionsDlg::roundTrip()
{
    QFETCH(int, mode);
    QFETCH(int, rangeKind);
    QFETCH(int, numerical);
    QFETCH(int, reverse);
    QFETCH(int, useTimer);
    // Two named categories at pairs 2 and 5, so CategoryNames is expected to list them in pair
    // order, Verbs then Nouns.
    PairCategories[2] = QStringLiteral("Verbs");
    PairCategories[5] = QStringLiteral("Nouns");
    IncludedCategories = {QStringLiteral("Verbs")};
    QAMode = mode;
    RangeKind = rangeKind;
    Numerical = numerical;
    Reverse = reverse;
    UseTimer = useTimer;
    LowRange = 2;
    HighRange = 7;
    HighLeitner = 3;
    AnsFirst = 1;
    EnableC = 1;
    CRate = 4;
    PseudoMCOn = true;
    StartDIR = QStringLiteral("/home/student/decks/");
    AllQGraphic = QStringLiteral("star.png");
    AutoQTime = 9;
    // The snapshot taken before the dialog exists; after OK the whole set is compared with it in
    // one go.
    const OptionValues before = OptionValues::fromVariables();
    const CustomColorArray colours = CustomColors;

    TFOptionsDlg dialog(m_counted.effects());
    // FormShow copies the globals into the controls; OK later copies the controls back into the
    // globals.
    dialog.FormShow();
    QVERIFY(dialog.AnyOptionOKClick());
    QCOMPARE(dialog.result(), 1);
    QVERIFY(OptionValues::fromVariables() == before);
    QCOMPARE(CustomColors, colours);
    QCOMPARE(ModeChanged, 0);
    QCOMPARE(RangeKindChanged, 0);
    QCOMPARE(RangeChangedToCategory, 0);
    QCOMPARE(DirectionChanged, 0);
    QCOMPARE(OrderChangedToNumerical, 0);
    QCOMPARE(OrderChangedToRandom, 0);
    QCOMPARE(m_counted.cheers, 0);  // already on
    // Even with nothing changed, OK is expected to ask once for the automatic multiple choice to
    // be rebuilt while PseudoMCOn is set.
    QCOMPARE(m_counted.autoChoices, 1);
    QCOMPARE(CategoryNames[0], QStringLiteral("Verbs"));
    QCOMPARE(CategoryNames[1], QStringLiteral("Nouns"));
}

// The row names an object in the dialog; with empty text the row checks that button, otherwise it
// types the text into that edit.
void TestTFOptionsDlg::changesAreStored_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");  // for an edit; empty: the radio or box is checked
    QTest::newRow("history mode") << "RBUseHistory" << "";
    QTest::newRow("leitner range") << "RBUseLeitnerRange" << "";
    QTest::newRow("random order") << "RBRandomOrder" << "";
    QTest::newRow("reverse") << "RBReverse" << "";
    QTest::newRow("one pass") << "RBOnePass" << "";
    QTest::newRow("seconds") << "EditNumSeconds" << "12";
    QTest::newRow("high range") << "EditHighRange" << "9";
    QTest::newRow("graphics folder") << "EditGraphicsDir" << "/srv/pictures";
}

// Makes one change, presses OK, and checks the variable it sets together with the Changed flag for
// that kind of change, where there is one.
void TestTFOptionsDlg::changesAreStored()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    // OnePass starts at 0, so checking RBOnePass is a real change and has to raise
    // SwitchedToOnePass.
    OnePass = 0;
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    // The object is found by name, so the names in the rows have to match the dialog's objectName
    // values.
    if (text.isEmpty())
        dialog.findChild<QAbstractButton*>(control)->setChecked(true);
    else
        dialog.findChild<QLineEdit*>(control)->setText(text);
    QVERIFY(dialog.AnyOptionOKClick());
    // The three edits have no Changed flag, so only the stored value is checked; the graphics
    // folder gets a trailing separator added, the same way SoundDIR does in folderPicker.
    if (control == QLatin1String("RBUseHistory")) {
        QCOMPARE(QAMode, int(qaHistory));
        QCOMPARE(ModeChanged, 1);
    } else if (control == QLatin1String("RBUseLeitnerRange")) {
        QCOMPARE(RangeKind, int(rkLeitnerBoxes));
        QCOMPARE(RangeKindChanged, 1);
    } else if (control == QLatin1String("RBRandomOrder")) {
        QCOMPARE(Numerical, 0);
        QCOMPARE(OrderChangedToRandom, 1);
    } else if (control == QLatin1String("RBReverse")) {
        QCOMPARE(Reverse, 1);
        QCOMPARE(DirectionChanged, 1);
    } else if (control == QLatin1String("RBOnePass")) {
        QCOMPARE(OnePass, 1);
        QCOMPARE(SwitchedToOnePass, 1);
    } else if (control == QLatin1String("EditNumSeconds")) {
        QCOMPARE(NumSeconds, 12);
    } else if (control == QLatin1String("EditHighRange")) {
        QCOMPARE(HighRange, 9);
    } else {
        QCOMPARE(GraphicsDIR, QStringLiteral("/srv/pictures/"));  // with its closing separator
    }
}

// caption is the title of the message box each bad value has to raise: text that is not a number,
// or empty text, is refused under the application title, and a number out of its range under "Data
// Error"; with init's ten-pair deck, 50 is past the last pair.
void TestTFOptionsDlg::refusedOkChangesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("seconds not a number") << "EditNumSeconds" << "abc" << kit::Dialogs::applicationTitle();
    QTest::newRow("cheer rate empty") << "EditCRate" << "" << kit::Dialogs::applicationTitle();
    QTest::newRow("seconds out of range") << "EditNumSeconds" << "99" << "Data Error";
    QTest::newRow("high range past the deck") << "EditHighRange" << "50" << "Data Error";
    QTest::newRow("low range above high") << "EditLowRange" << "8" << "Data Error";
}

// The whole run happens inside the dialog's own modal run: the lambda replaces exec, makes good
// changes next to one bad one, presses OK, and expects the dialog to stay open (result 0) before
// Cancel closes it.
void TestTFOptionsDlg::refusedOkChangesNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    // Shown with a deck open.
    DeckOpen = true;
    const OptionValues before = OptionValues::fromVariables();
    TFOptionsDlg dialog(m_counted.effects());
    DialogScript script;
    // Fires when a modal dialog with this title starts; the lambda's return value becomes the
    // result of ShowModal.
    script.modal(dialog.windowTitle(), [&](QDialog* form) {
        // Valid changes beside the bad one: none of them may be stored.
        dialog.RBUseLeitner->setChecked(true);
        dialog.CBEnableC->setChecked(true);
        dialog.CBCheckCase->setChecked(true);
        dialog.RBRandomOrder->setChecked(true);
        dialog.findChild<QLineEdit*>(field)->setText(text);
        dialog.OKBtn->click();
        const int refused = form->result();
        // Then Cancel closes: the options in effect are still valid.
        dialog.CancelBtn->click();
        // If OK closed the dialog, -1 goes back, and the comparison with 2 below fails.
        return refused == 0 ? form->result() : -1;
    });
    // The message box that refuses OK is answered by the script; done() fails the case if no box
    // with this caption came.
    script.answer(caption);
    // 2 is the result Cancel leaves, the same one cancelKeepsVariables reads.
    QCOMPARE(dialog.ShowModal(), 2);
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Each variable is still at its old value, including the mode, cheers, case and order changes
    // that were valid.
    QVERIFY(OptionValues::fromVariables() == before);
    QCOMPARE(ModeChanged, 0);
    QCOMPARE(OrderChangedToRandom, 0);
    QCOMPARE(m_counted.cheers, 0);
    QCOMPARE(m_counted.refreshRerun, 0);
    // Over the whole run the case expects one refresh without rerun, none with rerun, and the
    // study timers stopped once and started once.
    QCOMPARE(m_counted.refreshShow, 1);
    QCOMPARE(m_counted.timersStopped, 1);
    QCOMPARE(m_counted.timersStarted, 1);
}

// At a chosen font too large for the screen (the test screen is 800x600) the dialog stays on the
// screen with OK, Cancel and Help in view; each page keeps its own least size and scrolls, and
// every page's tab is in the bar.
void TestTFOptionsDlg::largeFontStaysOnScreen()
{
    // Shown with a deck open.
    DeckOpen = true;
    const QFont before = QApplication::font();
    QFont big = before;
    big.setPointSize(20);
    big.setBold(true);
    // Set on the application, so the dialog built next takes it.
    QApplication::setFont(big); // the font the windows take, with no main window here
    // Puts the old font back when the case ends, also when a QVERIFY returns early, so later cases
    // are not run at 20 points.
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    TFOptionsDlg dialog(m_counted.effects());
    QStringList faults;
    DialogScript script;
    // Collects faults in a list rather than failing at the first one, so one run reports every
    // control that is off the screen or squeezed.
    script.modal(dialog.windowTitle(), [&](QDialog* form) {
        form->show();
        // Lets layout and window placement settle before geometry is read.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        const QRect available = form->screen()->availableGeometry();
        // frameGeometry includes the window frame, so the title bar also has to be within the
        // screen's available area.
        if (!available.contains(form->frameGeometry()))
            faults << QStringLiteral("dialog off the screen");
        // Each button's rectangle is mapped into the form's coordinates, so a button is reported
        // when any part of it lies outside the form.
        for (QWidget* button : {static_cast<QWidget*>(dialog.OKBtn), static_cast<QWidget*>(dialog.CancelBtn),
                                static_cast<QWidget*>(dialog.HelpBtn)})
            if (!form->rect().contains(QRect(button->mapTo(form, QPoint()), button->size())))
                faults << button->objectName();
        QTabBar* tabs = dialog.TabbedNotebook1->tabBar();
        for (int i = 0; i < dialog.TabbedNotebook1->count(); ++i) {
            // A tab whose rectangle reaches outside the bar is reported by its tooltip.
            if (!tabs->rect().contains(tabs->tabRect(i)))
                faults << QStringLiteral("tab ") + tabs->tabToolTip(i);
            // Each page is made current and given events before measuring, so its own layout has
            // been done.
            dialog.TabbedNotebook1->setCurrentIndex(i);
            for (int k = 0; k < 5; ++k)
                QCoreApplication::processEvents();
            // Each page widget has to be a scroll area; a page that is not is reported and
            // skipped.
            auto* scroller = qobject_cast<QScrollArea*>(dialog.TabbedNotebook1->widget(i));
            if (!scroller) {
                faults << QStringLiteral("page %1 does not scroll").arg(i);
                continue;
            }
            // The inner widget is compared with its own least size: smaller in either direction
            // means the page was squeezed, not scrolled.
            const QSize least = scroller->widget()->minimumSizeHint();
            if (scroller->widget()->width() < least.width() || scroller->widget()->height() < least.height())
                faults << QStringLiteral("page %1 squeezed").arg(tabs->tabToolTip(i));
        }
        form->hide();
        // The Rejected result only ends the modal run; what the case checks is the faults list.
        return int(QDialog::Rejected);
    });
    dialog.ShowModal();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
}

// Three changes, then Cancel: result 2, every variable as before, one plain refresh, and no cheers
// created although the jeers box was checked.
void TestTFOptionsDlg::cancelKeepsVariables()
{
    DeckOpen = true;
    const OptionValues before = OptionValues::fromVariables();
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    dialog.RBTimedMode->setChecked(true);
    dialog.EditAutoQTime->setText(QStringLiteral("30"));
    dialog.CBEnableJ->setChecked(true);
    QVERIFY(dialog.CancelBtnClick());
    QCOMPARE(dialog.result(), 2);
    QVERIFY(OptionValues::fromVariables() == before);
    QCOMPARE(m_counted.refreshShow, 1);
    QCOMPARE(m_counted.refreshRerun, 0);
    QCOMPARE(m_counted.cheers, 0);
}

// The Escape key has to go the same way as the Cancel button: result 2, the dialog hidden, and
// OptionsPage holding the text for the page left showing, which this case never changes.
void TestTFOptionsDlg::escGoesThroughCancel()
{
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), 2);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(OptionsPage, QStringLiteral("&Q&&A Modes"));
}

// Yes makes OK end with result 3 and clears TwoKLimit; No ends with plain OK's result 1 and leaves
// TwoKLimit at 1; each answer then gets its own information text.
void TestTFOptionsDlg::raisingPairLimit_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("message");
    QTest::newRow("yes") << int(MsgResult::Yes) << 3 << 0
                         << "The Q or A character limit has been increased to 4095 characters per Q or A.  The "
                            "file will now be closed and reopened with this setting.";
    QTest::newRow("no") << int(MsgResult::No) << 1 << 1 << "The Pair character limit will remain at 2000 characters.";
}

// Two boxes in order: the Confirm question answered from the row, then an information box under
// the application title whose text is compared with the row's message.
void TestTFOptionsDlg::raisingPairLimit()
{
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(int, limit);
    QFETCH(QString, message);
    // Starts at the lower limit, so checking RBLargePairs is the change that asks the question.
    TwoKLimit = 1;
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    dialog.RBLargePairs->setChecked(true);
    DialogScript script;
    script.answer(QStringLiteral("Confirm"), MsgResult(answer));
    script.answer(kit::Dialogs::applicationTitle());
    QVERIFY(dialog.AnyOptionOKClick());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(kit::Dialogs::applicationTitle()), message);
    // Result 3 lets the caller tell a raised limit from a plain OK; optionsCommandOfTheMainWindow
    // shows the main window closing and reopening the deck after it.
    QCOMPARE(dialog.result(), result);
    QCOMPARE(TwoKLimit, limit);
}

// Switching to browse stores the mode and pair in use before it; a second OK while already
// browsing must not overwrite them with browse and the new pair.
void TestTFOptionsDlg::browseRemembersModeOnce()
{
    QAMode = qaHistory;
    CurrentPairNo = 4;
    {
        // The inner block destroys the first dialog before the second one is made.
        TFOptionsDlg dialog(m_counted.effects());
        dialog.FormShow();
        dialog.RBBrowseMode->setChecked(true);
        QVERIFY(dialog.AnyOptionOKClick());
    }
    QCOMPARE(QAMode, int(qaBrowse));
    QCOMPARE(ModeBeforeBrowse, int(qaHistory));
    QCOMPARE(PairBeforeBrowse, 4);
    QVERIFY(BrowseModeActive());
    // The pair moves to 8 before the second OK, so an overwrite would show as 8 in
    // PairBeforeBrowse.
    CurrentPairNo = 8;
    TFOptionsDlg again(m_counted.effects());
    again.FormShow();
    QVERIFY(again.AnyOptionOKClick());
    QCOMPARE(ModeBeforeBrowse, int(qaHistory));
    QCOMPARE(PairBeforeBrowse, 4);
}

// Cheers and jeers are created once when either box goes from off to on, even when both do; left
// on or turned off creates none.
void TestTFOptionsDlg::cheersCreatedOnceWhenTurnedOn_data()
{
    QTest::addColumn<int>("cheersBefore");
    QTest::addColumn<int>("jeersBefore");
    QTest::addColumn<bool>("cheersAfter");
    QTest::addColumn<bool>("jeersAfter");
    QTest::addColumn<int>("created");
    QTest::newRow("both turned on") << 0 << 0 << true << true << 1;
    QTest::newRow("cheers turned on") << 0 << 0 << true << false << 1;
    QTest::newRow("left on") << 1 << 1 << true << true << 0;
    QTest::newRow("turned off") << 1 << 0 << false << false << 0;
}

// Sets both globals, sets both boxes from the row, presses OK, and checks both the count of
// creations and the stored flags.
void TestTFOptionsDlg::cheersCreatedOnceWhenTurnedOn()
{
    QFETCH(int, cheersBefore);
    QFETCH(int, jeersBefore);
    QFETCH(bool, cheersAfter);
    QFETCH(bool, jeersAfter);
    QFETCH(int, created);
    EnableC = cheersBefore;
    EnableJ = jeersBefore;
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    dialog.CBEnableC->setChecked(cheersAfter);
    dialog.CBEnableJ->setChecked(jeersAfter);
    QVERIFY(dialog.AnyOptionOKClick());
    QCOMPARE(m_counted.cheers, created);
    QCOMPARE(EnableC, cheersAfter ? 1 : 0);
    QCOMPARE(EnableJ, jeersAfter ? 1 : 0);
}

// Equal, list and Leitner keep the timer controls enabled; browse and fast timed disable them.
// Only list and Leitner enable the two settings buttons.
void TestTFOptionsDlg::timerControlsFollowMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("settingsButton");
    QTest::newRow("equal") << int(qaEqual) << true << false;
    QTest::newRow("list") << int(qaPriorityList) << true << true;
    QTest::newRow("leitner") << int(qaLeitner) << true << true;
    QTest::newRow("browse") << int(qaBrowse) << false << false;
    QTest::newRow("fast timed") << int(qaFastTimed) << false << false;
}

// UseTimer starts at 1, so in the modes that disable the timer the box also comes up unchecked,
// and OK stores 0.
void TestTFOptionsDlg::timerControlsFollowMode()
{
    QFETCH(int, mode);
    QFETCH(bool, enabled);
    QFETCH(bool, settingsButton);
    QAMode = mode;
    UseTimer = 1;
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    QCOMPARE(dialog.CheckBoxUseTimer->isEnabled(), enabled);
    QCOMPARE(dialog.EditNumSeconds->isEnabled(), enabled);
    QCOMPARE(dialog.CBShowCountdown->isEnabled(), enabled);
    QCOMPARE(dialog.CheckBoxUseTimer->isChecked(), enabled);
    QCOMPARE(dialog.BBFrequency->isEnabled(), settingsButton);
    QCOMPARE(dialog.BBFrequencyPOS->isEnabled(), settingsButton);
    QVERIFY(dialog.AnyOptionOKClick());
    QCOMPARE(UseTimer, enabled ? 1 : 0);
}

// Asks for a category range although init gave every pair the category "0": the dialog falls back
// to the entire file, keeps the category radio and its button disabled, and OK stores
// rkEntireFile.
void TestTFOptionsDlg::categoryRangeWithoutCategories()
{
    RangeKind = rkCategory;
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    QVERIFY(dialog.RBUseEntireFile->isChecked());
    QVERIFY(!dialog.RBUseNamedRange->isEnabled());
    QVERIFY(!dialog.BBSelectRanges->isEnabled());
    QVERIFY(dialog.AnyOptionOKClick());
    QCOMPARE(RangeKind, int(rkEntireFile));
}

// question picks which default font is changed; the font chosen is always the other default's
// family, which raises the warning, and the answer to it decides whether the change is stored.
void TestTFOptionsDlg::questionFontSameAsAnswerWarns_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stored");
    QTest::newRow("question yes") << true << int(MsgResult::Yes) << true;
    QTest::newRow("question no") << true << int(MsgResult::No) << false;
    QTest::newRow("answer yes") << false << int(MsgResult::Yes) << true;
    QTest::newRow("answer no") << false << int(MsgResult::No) << false;
}

// Styles 1 and 2 are the question and answer defaults, at Arial and Tahoma 12 points over an
// 8-point style 0, so choosing Tahoma for the question (or Arial for the answer) matches the other
// default.
void TestTFOptionsDlg::questionFontSameAsAnswerWarns()
{
    QFETCH(bool, question);
    QFETCH(int, answer);
    QFETCH(bool, stored);
    kit::RichStyleSheet styles;
    kit::RichTextStyle base;
    base.pointSize = 8;
    kit::RichTextStyle q = base;
    q.fontFamily = QStringLiteral("Arial");
    q.pointSize = 12;
    kit::RichTextStyle a = q;
    a.fontFamily = QStringLiteral("Tahoma");
    styles.textStyles = {base, q, a};
    const kit::RichStyleSheet before = styles;
    const QString other = question ? QStringLiteral("Tahoma") : QStringLiteral("Arial");
    QFont chosen(other);
    chosen.setPointSize(14);

    TFOptionsDlg dialog(m_counted.effects(), &styles);
    dialog.FormShow();
    DialogScript script;
    // The font dialog, titled "Font", returns the chosen family at 14 points.
    script.font(QStringLiteral("Font"), chosen);
    script.answer(QStringLiteral("Default Font Settings Warning"), MsgResult(answer));
    (question ? dialog.BBQFont : dialog.BBAFont)->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(QStringLiteral("Default Font Settings Warning"))
                .startsWith(question ? QStringLiteral("We don't recommend setting the default Question font")
                                     : QStringLiteral("We don't recommend setting the default Answer font")));
    const int index = question ? 1 : 2;
    // A reference to the global, read after the click.
    const QString& name = question ? QFontName : AFontName;
    // After Yes, the style, the global name and size, and one reformat request all carry the new
    // font; after No, the sheet equals its copy and no reformat is asked for.
    if (stored) {
        QCOMPARE(styles.textStyles[index].fontFamily, other);
        QCOMPARE(styles.textStyles[index].pointSize, 14.0);
        QCOMPARE(name, other);
        QCOMPARE(question ? QFontSize : AFontSize, 14);
        QCOMPARE(m_counted.reformat, 1);
    } else {
        QVERIFY(styles == before);
        QCOMPARE(name, question ? QStringLiteral("Arial") : QStringLiteral("Tahoma"));
        QCOMPARE(m_counted.reformat, 0);
    }
}

// ApplyDefaultFont replaces style 1 and walks the other styles: a style of the old default's
// family takes the new family, takes the new size only when its size matched the old one, and
// takes the new bold/italic set and colour only when those matched; a style of another family is
// left alone.
void TestTFOptionsDlg::derivedStylesFollowDefaultFont()
{
    kit::RichStyleSheet styles;
    kit::RichTextStyle q;
    q.fontFamily = QStringLiteral("Arial");
    q.pointSize = 12;
    kit::RichTextStyle sameSize = q;  // takes everything
    kit::RichTextStyle bigger = q;    // keeps its size
    bigger.pointSize = 20;
    kit::RichTextStyle boldRed = q;   // keeps its style set and colour
    boldRed.bold = true;
    boldRed.color = Qt::red;
    kit::RichTextStyle other = q;     // another font: untouched
    other.fontFamily = QStringLiteral("Courier");
    // Slots 0 and 2 are empty styles, so only slots 3 to 6 are checked as derived styles.
    styles.textStyles = {kit::RichTextStyle{}, q, kit::RichTextStyle{}, sameSize, bigger, boldRed, other};
    kit::RichTextStyle chosen;
    chosen.fontFamily = QStringLiteral("Verdana");
    chosen.pointSize = 16;
    chosen.italic = true;
    chosen.color = Qt::blue;
    ApplyDefaultFont(styles, 1, chosen);
    QCOMPARE(styles.textStyles[1], chosen);
    QCOMPARE(styles.textStyles[3], chosen);
    // Style 4 had 20 points against the old 12, so it keeps 20 but takes Verdana and italic, since
    // its bold/italic set matched the old default.
    QCOMPARE(styles.textStyles[4].fontFamily, QStringLiteral("Verdana"));
    QCOMPARE(styles.textStyles[4].pointSize, 20.0);
    QVERIFY(styles.textStyles[4].italic);
    // Style 5 takes Verdana and 16 points because its size matched, but keeps bold without italic
    // and keeps red, because both differed from the old default.
    QCOMPARE(styles.textStyles[5].fontFamily, QStringLiteral("Verdana"));
    QCOMPARE(styles.textStyles[5].pointSize, 16.0);
    QVERIFY(styles.textStyles[5].bold);
    QVERIFY(!styles.textStyles[5].italic);
    QCOMPARE(styles.textStyles[5].color, QColor(Qt::red));
    QCOMPARE(styles.textStyles[6], other);
}

// One row for each default font button; the menus-and-dialogs font is style 0.
void TestTFOptionsDlg::fontButtonsStoreTheChosenColour_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("question") << QStringLiteral("BBQFont");
    QTest::newRow("answer") << QStringLiteral("BBAFont");
    QTest::newRow("menus and dialogs") << QStringLiteral("BBMDFont");
}

// The font dialog of each default font offers the text colour, starting at the colour in force;
// the colour chosen is stored with the font, and the styles derived from the old colour follow.
void TestTFOptionsDlg::fontButtonsStoreTheChosenColour()
{
    QFETCH(QString, button);
    const int index = button == QLatin1String("BBQFont") ? 1 : button == QLatin1String("BBAFont") ? 2 : 0;
    const QColor maroon(128, 0, 0);
    const QColor navy(0, 0, 128);
    kit::RichStyleSheet styles;
    kit::RichTextStyle menu;
    menu.fontFamily = QStringLiteral("Arial");
    menu.pointSize = 8;
    kit::RichTextStyle q = menu;
    q.pointSize = 12;
    q.color = maroon;
    kit::RichTextStyle a = q;
    a.fontFamily = QStringLiteral("Tahoma");
    // Starts as a copy of the default being changed (the answer style for BBAFont, otherwise the
    // question style), so it shares the old colour, and is made bold so it is not equal to the
    // default.
    kit::RichTextStyle derived = index == 2 ? a : q; // the old default's colour: follows
    derived.bold = true;
    kit::RichTextStyle green = derived; // a colour of its own: kept
    green.color = Qt::green;
    styles.textStyles = {menu, q, a, derived, green};
    // The colours are stored as numbers with red in the low byte, so 128 is (128, 0, 0), the same
    // maroon as the styles; WFontColor holds the same number as text.
    QFontColor = AFontColor = 128; // maroon, red in the low byte
    WFontColor = QStringLiteral("128");
    QFont mainFont;
    QColor mainColour;
    OptionsEffects effects = m_counted.effects();
    // Catches what the menu font button passes to the main window, for the index 0 row.
    effects.mainWindowFont = [&](const QFont& font, const QColor& colour) {
        mainFont = font;
        mainColour = colour;
    };
    QFont chosen(QStringLiteral("Verdana"));
    chosen.setPointSize(14);

    TFOptionsDlg dialog(effects, &styles);
    dialog.FormShow();
    DialogScript script;
    // The scripted font dialog returns Verdana at 14 points together with navy as the colour.
    script.font(QStringLiteral("Font"), chosen, navy);
    dialog.findChild<QPushButton*>(button)->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The first dialog the script saw has to start at the colour in force, which is maroon for all
    // three buttons.
    QCOMPARE(script.seen().first().initialColor, maroon);
    QCOMPARE(styles.textStyles[index].fontFamily, QStringLiteral("Verdana"));
    QCOMPARE(styles.textStyles[index].color, navy);
    // Navy (0, 0, 128) as a number with red in the low byte puts the blue byte third: 128 << 16.
    const int navyNumber = 128 << 16;
    // The menu font changes WFontColor and the main window's font and colour, and has no derived
    // styles, so style 3 is checked unchanged.
    if (index == 0) {
        QCOMPARE(WFontColor, QString::number(navyNumber));
        QCOMPARE(mainFont.family(), QStringLiteral("Verdana"));
        QCOMPARE(mainColour, navy);
        QCOMPARE(styles.textStyles[3], derived); // no derived styles for the menu font
        return;
    }
    // Only the number of the default that was changed becomes navy; the other default keeps 128.
    QCOMPARE(index == 1 ? QFontColor : AFontColor, navyNumber);
    QCOMPARE(index == 1 ? AFontColor : QFontColor, 128);
    // Style 3 shared the old colour and so follows the new font and colour; style 4 had its own
    // green and keeps it.
    QCOMPARE(styles.textStyles[3].color, navy);
    QCOMPARE(styles.textStyles[3].fontFamily, QStringLiteral("Verdana"));
    QCOMPARE(styles.textStyles[4].color, QColor(Qt::green));
    QCOMPARE(m_counted.reformat, 1);
}

// The question colour is chosen at once and shown through the callback; the answer colour dialog
// is cancelled; Cancel in the options dialog does not undo the colour that was chosen.
void TestTFOptionsDlg::colourAndCustomColours()
{
    // A damaged custom colour entry that the colour dialog has to get past.
    CustomColors[3] = QStringLiteral("nonsense");  // a damaged entry does not stop the dialog
    QColor shown;
    OptionsEffects effects = m_counted.effects();
    effects.questionColor = [&shown](const QColor& colour) { shown = colour; };
    TFOptionsDlg dialog(effects);
    dialog.FormShow();
    DialogScript script;
    // Two colour dialogs in order: the first returns black, the second is cancelled.
    script.color(QStringLiteral("Color"), QColor(Qt::black));
    script.color(QStringLiteral("Color"), std::nullopt);
    dialog.BBQColor->click();
    // Black is stored as the number 0.
    QCOMPARE(QCurBkGndColor, 0);
    QCOMPARE(shown, QColor(Qt::black));
    // After the dialog, entry 0 equals the default list's entry 0, and the damaged entry 3 has
    // been written back as "FFFFFF".
    QCOMPARE(CustomColors[0], DefaultCustomColors()[0]);
    QCOMPARE(CustomColors[3], QStringLiteral("FFFFFF"));
    dialog.BBAColor->click();  // cancelled: nothing changes
    // The cancelled answer colour dialog leaves ACurBkGndColor at the value the case expects it to
    // keep.
    QCOMPARE(ACurBkGndColor, 12632256);
    QVERIFY(dialog.CancelBtnClick());
    QCOMPARE(QCurBkGndColor, 0);  // acts at once, Cancel keeps it
    QVERIFY2(script.done(), qPrintable(script.why()));
}

// One row for each colour button, with its global looked up by the button's name in the case.
void TestTFOptionsDlg::colourDialogStartsAtTheCurrentColour_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("main window") << "BBMWColor";
    QTest::newRow("question") << "BBQColor";
    QTest::newRow("answer") << "BBAColor";
}

// Three clicks of the same button: the first colour dialog is cancelled, the second picks a
// colour, the third is cancelled again and has to start at the colour just picked.
void TestTFOptionsDlg::colourDialogStartsAtTheCurrentColour()
{
    QFETCH(QString, button);
    const QMap<QString, int*> variables{{QStringLiteral("BBMWColor"), &MWCurBkGndColor},
                                        {QStringLiteral("BBQColor"), &QCurBkGndColor},
                                        {QStringLiteral("BBAColor"), &ACurBkGndColor}};
    int& variable = *variables.value(button);
    // With red in the low byte, 0x40A0FF reads red FF, green A0, blue 40, so the first dialog has
    // to start at QColor(0xFF, 0xA0, 0x40).
    variable = 0x40A0FF; // stored blue, green, red: orange
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    DialogScript script;
    script.color(QStringLiteral("Color"), std::nullopt)
        .color(QStringLiteral("Color"), QColor(0x10, 0x20, 0x30))
        .color(QStringLiteral("Color"), std::nullopt);
    auto* pressed = dialog.findChild<QPushButton*>(button);
    QVERIFY(pressed);
    pressed->click(); // cancelled
    QCOMPARE(QColor(script.seen().last().initial), QColor(0xFF, 0xA0, 0x40));
    QCOMPARE(variable, 0x40A0FF);
    pressed->click(); // chosen
    // QColor(0x10, 0x20, 0x30) is stored with red in the low byte: 0x302010.
    QCOMPARE(variable, 0x302010);
    pressed->click(); // starts at the colour chosen
    QCOMPARE(QColor(script.seen().last().initial), QColor(0x10, 0x20, 0x30));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(dialog.CancelBtnClick());
}

// A custom colour is six hex digits in blue, green, red order, so "FF8000" is blue FF, green 80,
// red 00; upper and lower case are both read, and shorter text, empty text, non-hex digits or a
// sign give no colour.
void TestTFOptionsDlg::parseCustomColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("blue green red") << "FF8000" << true << QColor(0x00, 0x80, 0xFF);
    QTest::newRow("lower case") << "00ff00" << true << QColor(0, 0xFF, 0);
    QTest::newRow("short") << "FFF" << false << QColor();
    QTest::newRow("empty") << "" << false << QColor();
    QTest::newRow("not hex") << "GG0000" << false << QColor();
    QTest::newRow("sign") << "-00001" << false << QColor();
}

// The colour is compared only when parsing gave one.
void TestTFOptionsDlg::parseCustomColor()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QColor, colour);
    const auto parsed = ParseCustomColor(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, colour);
}

// With ImageSet at 5, Image1 asks for index 10 (width 18); the toggle switches to set 0, where
// Image1 and Image2 ask for indexes 0 and 1 (widths 8 and 9), and only the pictures are redrawn.
void TestTFOptionsDlg::imageSetChangesInPlace()
{
    ImageSet = 5;
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    QCOMPARE(dialog.Image1->pixmap().width(), 8 + 10);
    // Typed but not confirmed; it has to survive the toggle, so the toggle does not reload the
    // other controls from the globals.
    dialog.EditAutoQTime->setText(QStringLiteral("17"));  // an edit not yet confirmed stays
    dialog.BBToggleImageList->click();
    QCOMPARE(ImageSet, 0);
    QCOMPARE(dialog.Image1->pixmap().width(), 8);
    QCOMPARE(dialog.Image2->pixmap().width(), 9);
    QCOMPARE(dialog.EditAutoQTime->text(), QStringLiteral("17"));
}

// Two empty files in a temporary folder, of which only one is executable; picking the plain file
// raises a message under the application title and keeps the old editor, and picking the program
// replaces it.
void TestTFOptionsDlg::editorPickerAcceptsOnlyPrograms()
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("notes.txt"));
    const QString program = dir.filePath(QStringLiteral("editor"));
    for (const QString& path : {plain, program}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Only the owner's execute bit marks the program.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TextEditor = QStringLiteral("/usr/bin/old");
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    DialogScript script;
    script.text(QStringLiteral("Open"), plain);
    script.answer(kit::Dialogs::applicationTitle());
    script.text(QStringLiteral("Open"), program);
    dialog.BTextEditor->click();
    QCOMPARE(dialog.ETextEditor->text(), QStringLiteral("/usr/bin/old"));
    dialog.BTextEditor->click();
    QCOMPARE(dialog.ETextEditor->text(), program);
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The picker has to start in the folder of the editor already set, /usr/bin for /usr/bin/old.
    QCOMPARE(script.seen().first().initial, QStringLiteral("/usr/bin"));
}

// The files are never created; the scripted picker just returns the names. A picture inside
// DeckDir is stored by its bare name, one elsewhere by its full path, and a cancelled pick keeps
// the name already shown.
void TestTFOptionsDlg::picturePickerKeepsLocalNamesBare()
{
    QTemporaryDir deck;
    QTemporaryDir elsewhere;
    // DeckDir ends in a separator.
    DeckDir = deck.path() + QLatin1Char('/');
    const QString local = deck.filePath(QStringLiteral("star.png"));
    const QString far = elsewhere.filePath(QStringLiteral("moon.png"));
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    DialogScript script;
    script.text(QStringLiteral("Open"), local);
    script.text(QStringLiteral("Open"), far);
    script.text(QStringLiteral("Open"), std::nullopt);
    dialog.BAllQGraphic->click();
    dialog.BAllAGraphic->click();
    QCOMPARE(dialog.EAllQGraphic->text(), QStringLiteral("star.png"));
    QCOMPARE(dialog.EAllAGraphic->text(), far);
    dialog.BAllQGraphic->click();  // cancelled
    QCOMPARE(dialog.EAllQGraphic->text(), QStringLiteral("star.png"));
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Both pickers offer the kinds the study windows show, and only those: no Windows metafiles.
    for (const kit::DialogRequest& request : script.seen()) {
        QCOMPARE(request.text, kit::Picture::fileFilter(QStringLiteral("Image files")));
        QVERIFY(!request.text.contains(QStringLiteral("wmf"), Qt::CaseInsensitive));
    }
}

// The Skins folder under SharedFilesDir holds two .skn files and a text file; the list has to show
// "None" first, then the skin names without their extension in alphabetical order, and no text
// file.
void TestTFOptionsDlg::skinList()
{
    QTemporaryDir shared;
    SharedFilesDir = shared.path();
    QVERIFY(QDir(shared.path()).mkdir(QStringLiteral("Skins")));
    for (const char* name : {"Blue Glow.skn", "Autumn.skn", "readme.txt"}) {
        QFile file(QDir(shared.filePath(QStringLiteral("Skins"))).filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PanelColor=#102030\n");
    }
    MainSkin = QStringLiteral("Blue Glow");
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    QStringList items;
    for (int i = 0; i < dialog.CBSkins->count(); ++i)
        items << dialog.CBSkins->itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("None"), QStringLiteral("Autumn"), QStringLiteral("Blue Glow")}));
    // The entry selected at start is the one named by MainSkin.
    QCOMPARE(dialog.CBSkins->currentText(), QStringLiteral("Blue Glow"));
    // CBSkinsChange is called directly after the index changes; choosing "None" stores that name
    // in MainSkin.
    dialog.CBSkins->setCurrentIndex(0);
    dialog.CBSkinsChange();
    QCOMPARE(MainSkin, QStringLiteral("None"));
}

// caption is taken from a new instance of each mode's settings dialog, so the rows follow those
// dialogs' titles; browse has no settings dialog.
void TestTFOptionsDlg::modeSettingsOpenTheCheckedModesDialog_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("caption");  // empty: no dialog
    QTest::newRow("list") << "RBUseList" << TFList().windowTitle();
    QTest::newRow("range") << "RBUseRange" << TFRange().windowTitle();
    QTest::newRow("history") << "RBUseHistory" << TFHistory().windowTitle();
    QTest::newRow("leitner") << "RBUseLeitner" << TFLeitner().windowTitle();
    QTest::newRow("browse") << "RBBrowseMode" << QString();
}

// The button opens the settings dialog of the mode checked in the dialog, not of QAMode, which
// stays qaEqual; browse opens nothing, so the script sees no dialog.
void TestTFOptionsDlg::modeSettingsOpenTheCheckedModesDialog()
{
    QFETCH(QString, radio);
    QFETCH(QString, caption);
    QAMode = qaEqual;  // the mode in effect is not the one that counts
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    dialog.findChild<QRadioButton*>(radio)->setChecked(true);
    DialogScript script;
    if (!caption.isEmpty())
        script.modal(caption, [](QDialog*) { return int(QDialog::Rejected); });
    dialog.BBFrequencyClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.seen().size(), caption.isEmpty() ? 0 : 1);
}

// Lowering the box count cuts the box range down to the new highest box: 1-5 with 3 boxes becomes
// 1-3, 4-5 becomes 3-3, and 2-3 already fits 4 boxes; No to the question keeps 5 boxes and the old
// range.
void TestTFOptionsDlg::fewerLeitnerBoxesThenOk_data()
{
    QTest::addColumn<int>("lowBox");
    QTest::addColumn<int>("highBox");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("answer"); // to "Decrease Number of Leitner Boxes?"
    QTest::addColumn<int>("expectedLow");
    QTest::addColumn<int>("expectedHigh");
    QTest::addColumn<int>("expectedBoxes");
    QTest::newRow("5 boxes to 3, range 1-5") << 1 << 5 << 3 << int(MsgResult::Yes) << 1 << 3 << 3;
    QTest::newRow("5 boxes to 3, range 4-5") << 4 << 5 << 3 << int(MsgResult::Yes) << 3 << 3 << 3;
    QTest::newRow("5 boxes to 4, range 2-3 kept") << 2 << 3 << 4 << int(MsgResult::Yes) << 2 << 3 << 4;
    QTest::newRow("declined: nothing changes") << 1 << 5 << 3 << int(MsgResult::No) << 1 << 5 << 5;
}

// Options, Mode-specific Settings, fewer Leitner boxes, then OK in Options: the range the Options
// dialog shows follows the lowered highest box, so OK stores it and closes.
void TestTFOptionsDlg::fewerLeitnerBoxesThenOk()
{
    // The expected values are not fetched here; QTEST reads them from the row by column name.
    QFETCH(int, lowBox);
    QFETCH(int, highBox);
    QFETCH(int, boxes);
    QFETCH(int, answer);
    DeckOpen = true;
    QAMode = qaLeitner;
    RangeKind = rkLeitnerBoxes;
    LeitnerBoxCount = 5;
    LowLeitner = lowBox;
    HighLeitner = highBox;
    // Spreads the ten pairs over the five boxes: pair n goes into box (n - 1) % 5 + 1, so pair 7
    // is in box 2 and pair 10 in box 5.
    for (size_t n = 1; n <= 10; ++n)
        PairLeitnerBox[n] = static_cast<int>((n - 1) % 5) + 1;
    TFOptionsDlg dialog(m_counted.effects());
    DialogScript script;
    int okResult = -1;
    // Inside the options dialog's modal run: open the Leitner settings, then press OK; if OK
    // refused to close, Cancel ends the run so the case can report okResult instead of hanging.
    script.modal(dialog.windowTitle(), [&](QDialog* form) {
        dialog.BBFrequency->click();
        dialog.OKBtn->click();
        okResult = form->result();
        if (okResult != QDialog::Accepted)
            dialog.CancelBtn->click();
        return form->result();
    });
    // The Leitner dialog sets its SELeitner spin box to the row's box count and confirms.
    script.modal(TFLeitner().windowTitle(), [boxes](QDialog* form) {
        form->findChild<QSpinBox*>(QStringLiteral("SELeitner"))->setValue(boxes);
        form->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return form->result();
    });
    // Lowering the count asks this question, answered from the row.
    script.answer(QStringLiteral("Decrease Number of Leitner Boxes?"), MsgResult(answer));
    dialog.ShowModal();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(okResult, int(QDialog::Accepted));
    QTEST(LeitnerBoxCount, "expectedBoxes");
    QTEST(LowLeitner, "expectedLow");
    QTEST(HighLeitner, "expectedHigh");
    // Whatever the answer, no pair is left in a box above the box count.
    for (size_t n = 1; n <= 10; ++n)
        QVERIFY(PairLeitnerBox[n] <= LeitnerBoxCount);
}

// The Leitner settings dialog is wide enough for its whole caption in a title bar, and its Help
// opens the Leitner topic.
void TestTFOptionsDlg::leitnerSettingsTitleAndHelp()
{
    // The Leitner dialog has to be at least as wide as its caption in the title bar, even with a
    // small font of its own, both as shown and as its least width.
    TFLeitner leitner;
    // The dialog in a small font of its own, where its controls take less room than the title; the
    // title bar draws the caption in the desktop's font.
    QFont small = QApplication::font();
    small.setPointSizeF(5);
    leitner.setFont(small);
    leitner.show();
    const int title = kit::TitleBarWidth(leitner.windowTitle());
    QVERIFY2(leitner.width() >= title, qPrintable(QStringLiteral("%1 < %2").arg(leitner.width()).arg(title)));
    // Nor can the user or the window manager make it narrower.
    QVERIFY2(leitner.minimumWidth() >= title,
             qPrintable(QStringLiteral("%1 < %2").arg(leitner.minimumWidth()).arg(title)));
    // Help maps each dialog's help context to a page: the Leitner dialog to its own page, the
    // History dialog to the options page.
    QCOMPARE(kit::Help::pageFor(leitner.helpContext()), QStringLiteral("leitner.html"));
    TFHistory history;
    QCOMPARE(kit::Help::pageFor(history.helpContext()), QStringLiteral("options.html"));
}

// With automatic fill-in on, the multiple choice box is disabled, and OK stores only fill-in: both
// other flags are cleared and no multiple choice is built (roundTrip asks for one build with
// PseudoMCOn alone).
void TestTFOptionsDlg::automaticFillInWinsOverMultipleChoice()
{
    PseudoMCOn = true;
    PseudoFIBOn = true;
    FIBAsStandardOn = true;
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    QVERIFY(!dialog.CBPseudoMC->isEnabled());
    QVERIFY(dialog.AnyOptionOKClick());
    QVERIFY(PseudoFIBOn);
    QVERIFY(!PseudoMCOn);
    QVERIFY(!FIBAsStandardOn);
    QCOMPARE(m_counted.autoChoices, 0);
}

// A compiled study file (FileKind fkStudy) keeps the deck, graphics and sound folder settings
// disabled; the cheers and jeers folder controls stay enabled.
void TestTFOptionsDlg::compiledStudyFileKeepsItsFolders()
{
    FileKind = fkStudy;
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    QVERIFY(!dialog.RBUseStartDIR->isEnabled());
    QVERIFY(!dialog.RBUseGraphicsDIR->isEnabled());
    QVERIFY(!dialog.EditSoundDir->isEnabled());
    QVERIFY(dialog.RBUseCJDIR->isEnabled());
    QVERIFY(dialog.EditCJDir->isEnabled());
}

// The first folder dialog has to start in SharedFilesDir; it returns the temporary folder for
// sounds, and the second, for cheers and jeers, is cancelled and leaves its edit empty.
void TestTFOptionsDlg::folderPicker()
{
    QTemporaryDir sounds;
    SharedFilesDir = QStringLiteral("/srv/shared");
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    DialogScript script;
    script.text(QStringLiteral("Browse for Folder"), sounds.path());
    script.text(QStringLiteral("Browse for Folder"), std::nullopt);
    dialog.BAVDir->click();
    dialog.BCJDir->click();
    QCOMPARE(script.seen().first().initial, QStringLiteral("/srv/shared"));
    QCOMPARE(dialog.EditSoundDir->text(), sounds.path());
    QCOMPARE(dialog.EditCJDir->text(), QString());
    // The chosen sound folder is used only after its radio is checked; OK then stores it with a
    // trailing separator.
    dialog.RBUseSoundDIR->setChecked(true);
    QVERIFY(dialog.AnyOptionOKClick());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(UseSoundDIR, 1);
    QCOMPARE(SoundDIR, sounds.path() + QLatin1Char('/'));
}

void TestTFOptionsDlg::categoryRangeAsksForCategories_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("one chosen") << true;
    QTest::newRow("none chosen") << false;
}

// Checking the category range opens the category choice at once; an accepted choice keeps the
// range and enables its button, a rejected one falls back to the entire file with the button
// disabled.
void TestTFOptionsDlg::categoryRangeAsksForCategories()
{
    QFETCH(bool, chosen);
    // Pair 3 gets a named category, which enables the category radio.
    PairCategories[3] = QStringLiteral("Rivers");
    TFOptionsDlg dialog(m_counted.effects());
    dialog.FormShow();
    DialogScript script;
    // Plays the category dialog: with a choice, the lambda writes IncludedCategories itself, as
    // the dialog would, and accepts.
    script.modal(QStringLiteral("Select Categories for Inclusion"), [chosen](QDialog*) {
        if (chosen)
            IncludedCategories = {QStringLiteral("Rivers")};
        return chosen ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    dialog.RBUseNamedRange->setChecked(true);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(dialog.RBUseNamedRange->isChecked(), chosen);
    QCOMPARE(dialog.RBUseEntireFile->isChecked(), !chosen);
    QCOMPARE(dialog.BBSelectRanges->isEnabled(), chosen);
    QVERIFY(dialog.AnyOptionOKClick());
    QCOMPARE(RangeKind, chosen ? int(rkCategory) : int(rkEntireFile));
    QCOMPARE(RangeChangedToCategory, chosen ? 1 : 0);
}

// Raising the pair limit through the main window's Options command: the main window closes the
// deck, which writes the options into the deck's settings file, then opens it again at the same
// pair.
void TestTFOptionsDlg::optionsCommandOfTheMainWindow()
{
    QTemporaryDir home;
    // A private home and no start-up tips.
    qm::test::usePrivateHome(home.path());
    qm::test::switchOffStartupTips();
    FreePairArrays();
    ResetProgramState();
    ResetSettingsCache();
    // The windows and globals are made in the same order as StudyWindows makes them.
    auto main = std::make_unique<TFMain>(QStringList{QStringLiteral("quizmark-learner")});
    FMain = main.get();
    auto question = std::make_unique<TFQuestion>();
    FQuestion = question.get();
    auto answer = std::make_unique<TFAnswer>();
    FAnswer = answer.get();
    qm::test::FakeMediaBackend::install();
    const QString path = home.path() + QStringLiteral("/notes.qzs");
    // A three-pair deck with CRLF endings, the same layout as openSums writes.
    qm::test::writeFile(path, "Q1=What is one plus one?\r\nA1=2\r\nQ2=What is two plus two?\r\nA2=4\r\n"
                              "Q3=What is three plus three?\r\nA3=6\r\n");
    DeckPath = path;
    StartFromBeginning = 1;
    main->InitQZSFile();
    QVERIFY(DeckOpen);
    TwoKLimit = 1;
    CurrentPairNo = 2;
    // The settings file's path is taken while the deck is open, before the close and reopen.
    const QString companion = DeckSettingsPath;

    {
        DialogScript script;
        // The Options dialog: history mode and large pairs checked, then OK; the Confirm question
        // is answered Yes and the information box that follows is accepted.
        script.modal(QStringLiteral("Quizmark Options"), [](QDialog* form) {
            auto* dialog = static_cast<TFOptionsDlg*>(form);
            dialog->RBUseHistory->setChecked(true);
            dialog->RBLargePairs->setChecked(true);
            dialog->OKBtn->click();
            return form->result();
        });
        script.answer(QStringLiteral("Confirm"), MsgResult::Yes);
        script.answer(kit::Dialogs::applicationTitle());
        main->Options1->trigger();
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    // The raised limit closed the deck, which wrote the options, and opened it again at the pair.
    QVERIFY(DeckOpen);
    QCOMPARE(CurrentPairNo, 2);
    QCOMPARE(QAMode, int(qaHistory));
    QCOMPARE(TwoKLimit, 0);
    const QByteArray written = qm::test::readFile(companion);
    // The written settings file has to hold the stored values in its own layout, two spaces after
    // the equals sign and a CRLF ending.
    QVERIFY(written.contains("NoPriority=  4\r\n"));
    QVERIFY(written.contains("TwoKLimit=  0\r\n"));

    // Teardown in the same order as StudyWindows: the globals are cleared before their windows are
    // destroyed, and FMain before the main window.
    FQuestion = nullptr;
    FAnswer = nullptr;
    question.reset();
    answer.reset();
    FMain = nullptr;
    main.reset();
    ResetSettingsCache();
    qm::test::FakeMediaBackend::uninstall();
}

// A new menu and dialog font with the colour left as it was reaches the windows already open
// under the skin in force: the main window, its menu bar and menus, and the question window.
void TestTFOptionsDlg::menuFontAloneReachesOpenWindows()
{
    // The fixture gives a private home, a fresh state and the three windows, all undone when the
    // case ends.
    qm::test::MainFixture fixture;
    QVERIFY(fixture.isValid());
    FreePairArrays();
    qm::test::FakeMediaBackend::install();
    // Runs on any exit, also when a QVERIFY returns early: removes the fake media backend and sets
    // the skin back to none for later cases.
    auto undo = qScopeGuard([] {
        qm::test::FakeMediaBackend::uninstall();
        kit::Skins::apply(SharedFilesDir, kit::Skins::none());
    });
    TFMain* main = fixture.windows->main.get();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // The check only means something under a skin, since the font has to reach windows styled by
    // it.
    QVERIFY2(kit::Skins::current().name != kit::Skins::none(), "the test needs a skin in force");
    openSums(fixture);
    FQuestion->show();
    QVERIFY(QTest::qWaitForWindowExposed(FQuestion));
    // The first menu of the bar, polished so it already has the font the skin gives it before the
    // change.
    QMenu* menu = main->menuBar()->findChildren<QMenu*>().value(0);
    QVERIFY(menu);
    menu->ensurePolished();
    QPushButton* questionButton = FQuestion->findChildren<QPushButton*>().value(0);
    QVERIFY(questionButton);
    const int before = main->menuBar()->font().pointSize();
    // Always a size different from the menu bar's current one: 17, or 19 when it is already 17.
    const int chosenSize = before == 17 ? 19 : 17;
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(chosenSize);
    {
        DialogScript script;
        // Inside the Options dialog: the menus-and-dialogs font button and then OK, with the
        // colour dialog part left as it was.
        script.modal(QStringLiteral("Quizmark Options"), [](QDialog* form) {
            auto* dialog = static_cast<TFOptionsDlg*>(form);
            dialog->BBMDFont->click();
            dialog->OKBtn->click();
            return form->result();
        });
        script.font(QStringLiteral("Font"), chosen);
        main->Options1->trigger();
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    // Lets font change events reach the open windows before they are read.
    QCoreApplication::processEvents();
    const QList<std::pair<const char*, QWidget*>> widgets = {{"main window", main},
                                                             {"menu bar", main->menuBar()},
                                                             {"menu", menu},
                                                             {"question window", FQuestion},
                                                             {"question window's button", questionButton}};
    // Each widget is polished again before reading, so a font set by the skin's style is in place;
    // the message names the widget and the size it has.
    for (const auto& [name, widget] : widgets) {
        widget->ensurePolished();
        QVERIFY2(widget->font().pointSize() == chosenSize,
                 qPrintable(QStringLiteral("%1 at %2 points").arg(QLatin1String(name)).arg(widget->font().pointSize())));
        QCOMPARE(widget->font().family(), chosen.family());
    }
}

// The Options dialog's Help button finds its page in a run where the Help menu was never used,
// and the page opens on top of the dialog, which is modal.
void TestTFOptionsDlg::helpButtonWorksBeforeTheHelpMenu()
{
    kit::Help::setFolder(QString());
    // The fixture comes after the Help folder call, so that call is in force for the whole case.
    qm::test::MainFixture fixture;
    QVERIFY(fixture.isValid());
    FreePairArrays();
    TFMain* main = fixture.windows->main.get();
    openSums(fixture);
    bool shown = false;
    QString owner;
    QString page;
    DialogScript script;
    // As exec would: shown and modal, so the Help window has to open on top of a modal dialog.
    script.modal(QStringLiteral("Quizmark Options"), [&](QDialog* form) {
        // As exec() would have it: shown and modal.
        form->setModal(true);
        form->show();
        form->findChild<QPushButton*>(QStringLiteral("HelpBtn"))->click();
        // The Help window is read only if one exists; otherwise shown stays false and the case
        // fails on it.
        if (QTextBrowser* help = kit::Help::window()) {
            shown = help->isVisible();
            // The Help window's parent has to be the Options dialog, found by its title.
            owner = help->parentWidget() ? help->parentWidget()->windowTitle() : QString();
            page = help->source().fileName();
            // The Help window is hidden again, so it does not stay open into later cases.
            help->hide();
        }
        form->hide();
        return int(QDialog::Rejected);
    });
    main->Options1->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(shown);
    QCOMPARE(page, QStringLiteral("options.html"));
    QCOMPARE(owner, QStringLiteral("Quizmark Options"));
}

QM_TEST_MAIN(TestTFOptionsDlg)
#include "tst_TFOptionsDlg.moc"
