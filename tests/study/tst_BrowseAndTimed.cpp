/*
 * Drives the question and answer windows of a fixed eight-pair cycle deck through browse mode,
 * fast timed mode and the Go To, Find and Find Next jumps, and checks the deck search functions
 * that those jumps share with the editor. Each test starts from init, which resets program state,
 * opens the deck in a fresh temporary folder and points the FQuestion and FAnswer globals at new
 * windows; cleanup puts every global, hook, seed and clock back. Tests set mode globals such as
 * QAMode before calling showPair. Dialogs are answered by kit::DialogScript scripts, which also
 * record the boxes that were shown.
 */
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckSearch.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "study/Selection.h"
#include "study/SelectionHooks.h"
#include "study/StudyHooks.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestMain.h"
#include "tests/fakes/FakeMediaBackend.h"
#include "tests/study/CycleDeck.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <memory>

using namespace qm;
using kit::MsgResult;

/// Browse mode, fast timed mode, and the jumps of the question window (Go To, Find, Find Next),
/// with the deck search they share with the editor.
class TestBrowseAndTimed : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void textMatching_data();
    void textMatching();
    void rangeSearch();
    void browseButtons_data();
    void browseButtons();
    void browsedChoicePairShowsItsChoices_data();
    void browsedChoicePairShowsItsChoices();
    void fastTimedSpeed_data();
    void fastTimedSpeed();
    void fastTimedIgnoresUseTimerAndStopsWhenTheDeckCloses();
    void fastTimedPauseAndReset();
    void goTo_data();
    void goTo();
    void find_data();
    void find();
    void findNextAfterCancelledFindDoesNothing();
    void returnInASecondBlankChecksTheAnswer();
    void pageKeysMoveTheFocusToTheText();
    void textCentredVertically_data();
    void textCentredVertically();

private:
    void showPair(int n);
    // Expected caption of a plain message box: the display name when one is set, else the
    // application name.
    QString plainCaption() const
    {
        return QApplication::applicationDisplayName().isEmpty() ? QApplication::applicationName()
                                                                : QApplication::applicationDisplayName();
    }

    // dir owns the deck's folder for one test; question and answer own the windows that the
    // FQuestion and FAnswer globals point at while it runs.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TFQuestion> question;
    std::unique_ptr<TFAnswer> answer;
};

void TestBrowseAndTimed::init()
{
    // Every test starts from program defaults, and the deck is opened in a new temporary folder,
    // so no test sees another's files or state.
    ResetProgramState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    test::openCycleDeck(*dir);
    // If opening the deck failed, stop here, before any window is made.
    if (QTest::currentTestFailed())
        return;
    question = std::make_unique<TFQuestion>();
    answer = std::make_unique<TFAnswer>();
    // The code under test reaches the windows through these globals, which point at the windows
    // this fixture owns.
    FQuestion = question.get();
    FAnswer = answer.get();
}

void TestBrowseAndTimed::cleanup()
{
    // The deck is marked closed before the windows are destroyed, and the globals are cleared
    // right after, so nothing is left pointing at a freed window.
    DeckOpen = false;
    question.reset();
    answer.reset();
    FQuestion = nullptr;
    FAnswer = nullptr;
    // Hooks, the random seed and the test clock that any test may have set are put back, so the
    // next test starts from defaults.
    test::FakeMediaBackend::uninstall();
    StudyHooks = {};
    SelectionHooks = {};
    SetFixedRandomSeedForTests(std::nullopt);
    kit::Clock::setForTests(QDateTime());
    FreePairData();
    ClearDeckDocuments();
    // The folder goes last, after the pair data and deck documents read from it are freed.
    dir.reset();
}

void TestBrowseAndTimed::showPair(int n)
{
    // CurrentPairNo is set before the window is shown, so showing it puts up pair n.
    CurrentPairNo = n;
    question->show();
    QVERIFY(question->isVisible());
}

// Each row gives the text, the search string, the two options and whether TextMatches should
// report a hit. Blanks, a full stop, parentheses, a colon and a hyphen all end a word. With Whole
// Words, a hit counts if any occurrence stands alone, as in "concat cat".
void TestBrowseAndTimed::textMatching_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<bool>("matches");
    QTest::newRow("case folded") << "The Cat"
                                 << "cat" << false << false << true;
    QTest::newRow("case kept") << "The Cat"
                               << "cat" << true << false << false;
    // Without Match Case, "Cat" is a hit for "cat", but the accented capital É is not folded onto
    // é.
    QTest::newRow("accented capital not folded")
        << QStringLiteral("\u00C9t\u00E9") << QStringLiteral("\u00E9t\u00E9") << false << false << false;
    QTest::newRow("whole word between blanks") << "a cat here"
                                               << "cat" << false << true << true;
    QTest::newRow("whole word before full stop") << "a cat."
                                                 << "cat" << false << true << true;
    QTest::newRow("whole word in parentheses") << "(cat)"
                                               << "cat" << false << true << true;
    QTest::newRow("before a colon") << "cat: x"
                                    << "cat" << false << true << true;
    QTest::newRow("a hyphen ends a word") << "cat-like"
                                          << "cat" << false << true << true;
    QTest::newRow("a later whole word") << "concat cat"
                                        << "cat" << false << true << true;
    QTest::newRow("only inside words") << "concat cats"
                                       << "cat" << false << true << false;
    // An empty search string never matches, whatever the options.
    QTest::newRow("empty find") << "anything"
                                << "" << false << false << false;
}

void TestBrowseAndTimed::textMatching()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(bool, matches);
    // The third option field stays false here; it is the one rangeSearch turns on to search
    // categories.
    QCOMPARE(TextMatches(text, find, TDeckSearchOptions{matchCase, wholeWords, false}), matches);
}

void TestBrowseAndTimed::rangeSearch()
{
    // The arguments are the string, the first and last pair number, a direction flag and the
    // options; 0 means no pair matched. In this deck "capital" is in pairs 1 and 5.
    const TDeckSearchOptions plain;
    // Forward from 1 finds pair 1 itself, so the start pair is part of the range.
    QCOMPARE(FindStringInRange(QStringLiteral("capital"), 1, 8, true, plain), 1);
    QCOMPARE(FindStringInRange(QStringLiteral("capital"), 2, 8, true, plain), 5);
    // With the flag false, the same range 1 to 8 yields 5, not 1: the results fit a scan that
    // starts from the high end.
    QCOMPARE(FindStringInRange(QStringLiteral("capital"), 1, 8, false, plain), 5);
    // From 6 forward only pairs 6 to 8 are searched, and none of them has the word.
    QCOMPARE(FindStringInRange(QStringLiteral("capital"), 6, 8, true, plain), 0);
    QCOMPARE(FindStringInRange(QStringLiteral("capital"), 5, 4, true, plain), 0); // empty range
    QCOMPARE(FindStringInRange(QStringLiteral("green"), 1, 99, true, plain), 2);  // a choice cell, range clipped
    // Categories only with the option.
    QCOMPARE(FindStringInRange(QStringLiteral("Geography"), 1, 8, true, plain), 0);
    QCOMPARE(FindStringInRange(QStringLiteral("Geography"), 1, 8, true, TDeckSearchOptions{false, false, true}), 1);
}

void TestBrowseAndTimed::browseButtons_data()
{
    // afterNext is where Next leaves each start pair: one pair on, except at the last pair, which
    // stays at 8.
    QTest::addColumn<int>("pair");
    QTest::addColumn<bool>("previousEnabled");
    QTest::addColumn<bool>("nextEnabled");
    QTest::addColumn<int>("afterNext");
    QTest::newRow("first") << 1 << false << true << 2;
    QTest::newRow("middle") << 4 << true << true << 5;
    QTest::newRow("last") << 8 << true << false << 8;
}

void TestBrowseAndTimed::browseButtons()
{
    QFETCH(int, pair);
    QFETCH(bool, previousEnabled);
    QFETCH(bool, nextEnabled);
    QFETCH(int, afterNext);
    QAMode = qaBrowse;
    showPair(pair);
    QVERIFY(question->BR->isVisible());
    QCOMPARE(question->BBPreviousQuestion->isEnabled(), previousEnabled);
    QCOMPARE(question->BBNextQuestion->isEnabled(), nextEnabled);
    // The handler is called directly because a mouse click on the disabled Next button at pair 8
    // would do nothing; this checks that the handler itself refuses to pass the last pair.
    question->BBNextQuestionClick(question->BBNextQuestion); // never wraps, even when clicked
    QCOMPARE(CurrentPairNo, afterNext);
    QVERIFY(question->isVisible());
    QVERIFY(!answer->isVisible());
    QTest::mouseClick(question->BBFirstQuestion, Qt::LeftButton);
    QCOMPARE(CurrentPairNo, 1);
    QTest::mouseClick(question->BBLastQuestion, Qt::LeftButton);
    QCOMPARE(CurrentPairNo, 8);
    QTest::mouseClick(question->BBPreviousQuestion, Qt::LeftButton);
    QCOMPARE(CurrentPairNo, 7);
    // In browse mode, Show Answer opens the answer window but records no score for pair 7.
    QTest::mouseClick(question->BBShowAnswer, Qt::LeftButton);
    QVERIFY(answer->isVisible());
    QCOMPARE(PairCorrectTotal[7] + PairIncorrectTotal[7], 0);
}

void TestBrowseAndTimed::browsedChoicePairShowsItsChoices_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("choices");
    QTest::addColumn<QString>("correct"); // "" in fast flash: it shows no answer
    // Pair 2 has red, green and blue, with 1 and 3 right, so the answer names both by number and
    // text.
    QTest::newRow("browse, two right choices") << int(qaBrowse) << 2 << QStringLiteral("1. red\n2. green\n3. blue")
                                               << QStringLiteral("Number 1\n\nred\n\n and Number 3\n\nblue");
    // Pair 7 has a single choice, so the answer names only Number 1.
    QTest::newRow("browse, one choice") << int(qaBrowse) << 7 << QStringLiteral("1. the only one")
                                        << QStringLiteral("Number 1\n\nthe only one");
    QTest::newRow("fast flash") << int(qaFastTimed) << 2 << QStringLiteral("1. red\n2. green\n3. blue") << QString();
}

// Browsing a multiple-choice pair shows its question with its choices, numbered in the deck's
// order whatever order a pair studied before was shuffled into, and Show Answer names the right
// choice by that number followed by its text.
void TestBrowseAndTimed::browsedChoicePairShowsItsChoices()
{
    QFETCH(int, mode);
    QFETCH(int, pair);
    QFETCH(QString, choices);
    QFETCH(QString, correct);
    QAMode = mode;
    // A shuffled order left by a question asked before.
    MCDisplaySlot = {0, 3, 1, 2, 4, 5, 6};
    MCChoiceOrder = {0, 2, 3, 1, 4, 5, 6};
    RealMCPair = false;
    showPair(pair);
    const QString shown = question->Memo1->toPlainText();
    QVERIFY2(shown.contains(choices), qPrintable(shown));
    QVERIFY(!question->MC->isVisible());
    // Fast flash has no Show Answer step, so its row stops after the question text.
    if (correct.isEmpty())
        return;
    QTest::mouseClick(question->BBShowAnswer, Qt::LeftButton);
    QVERIFY(answer->isVisible());
    const QString given = answer->Memo1->toPlainText();
    QVERIFY2(given.contains(QStringLiteral("The correct answer is:\n\n") + correct), qPrintable(given));
    // Showing the answer in these modes records nothing for the pair.
    QCOMPARE(PairCorrectTotal[pair] + PairIncorrectTotal[pair], 0);
}

void TestBrowseAndTimed::fastTimedSpeed_data()
{
    // The rows fit ticks = 210 − position. At position 10 a pair lasts 200 ticks of the 10 ms
    // timer, two seconds; at position 200 it lasts 10 ticks, a tenth of a second.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("ticks");
    QTest::newRow("slowest") << 10 << 200;
    QTest::newRow("start") << 100 << 110;
    QTest::newRow("fastest") << 200 << 10;
}

void TestBrowseAndTimed::fastTimedSpeed()
{
    QFETCH(int, position);
    QFETCH(int, ticks);
    QAMode = qaFastTimed;
    showPair(8);
    QVERIFY(question->TM->isVisible());
    QVERIFY(!question->Timer2->isActive()); // waits for Start
    QTest::mouseClick(question->BBStartTimed, Qt::LeftButton);
    QVERIFY(question->Timer2->isActive());
    QCOMPARE(question->Timer2->interval(), 10);
    question->TB1->setValue(position);
    // Calling the slot directly stands in for real ticks without waiting: ticks − 1 calls keep
    // pair 8 up, and the next call moves on.
    for (int t = 1; t < ticks; ++t)
        question->Timer2Timer();
    QCOMPARE(CurrentPairNo, 8);
    question->Timer2Timer();
    QCOMPARE(CurrentPairNo, 1); // after the last pair comes the first
    QVERIFY(question->isVisible());
    QVERIFY(!answer->isVisible());
    QVERIFY(question->Timer2->isActive());
}

void TestBrowseAndTimed::fastTimedIgnoresUseTimerAndStopsWhenTheDeckCloses()
{
    // UseTimer is set, yet the run still waits for Start: fast timed mode does not take it into
    // account.
    QAMode = qaFastTimed;
    UseTimer = 1;
    showPair(3);
    QVERIFY(!question->Timer2->isActive());
    QTest::mouseClick(question->BBStartTimed, Qt::LeftButton);
    question->TB1->setValue(200);
    // At position 200 a pair lasts 10 ticks, so ten calls move pair 3 on to pair 4.
    for (int t = 0; t < 10; ++t)
        question->Timer2Timer();
    QCOMPARE(CurrentPairNo, 4);
    QVERIFY(question->Timer2->isActive()); // the run goes on
    DeckOpen = false;                      // the deck closes: its windows hide
    // Hiding the window after the deck is closed must stop the run.
    question->hide();
    QVERIFY(!question->Timer2->isActive());
}

void TestBrowseAndTimed::fastTimedPauseAndReset()
{
    // Pause stops the timer. Reset, pressed after a restart, stops it too and goes back to pair 1.
    QAMode = qaFastTimed;
    showPair(5);
    QTest::mouseClick(question->BBStartTimed, Qt::LeftButton);
    QTest::mouseClick(question->BBPauseTimed, Qt::LeftButton);
    QVERIFY(!question->Timer2->isActive());
    QTest::mouseClick(question->BBStartTimed, Qt::LeftButton);
    QTest::mouseClick(question->BBResetTimed, Qt::LeftButton);
    QVERIFY(!question->Timer2->isActive());
    QCOMPARE(CurrentPairNo, 1);
    QVERIFY(question->isVisible());
}

// The deck has 8 pairs, so 0, 9 and -2 are out of range and get a box with the plain caption.
// Entries that are not numbers get an "Error" box. An empty entry, or the current pair 3, shows
// nothing and leaves the pair as it was.
void TestBrowseAndTimed::goTo_data()
{
    QTest::addColumn<bool>("browse");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");  // caption of the message shown; empty: none
    QTest::addColumn<int>("pairAfter");
    QTest::newRow("0") << false << "0" << plainCaption() << 3;
    QTest::newRow("N+1") << false << "9" << plainCaption() << 3;
    QTest::newRow("negative") << false << "-2" << plainCaption() << 3;
    QTest::newRow("letters") << false << "x" << "Error" << 3;
    QTest::newRow("letters in browse mode") << true << "x" << "Error" << 3;
    // A number followed by letters is rejected as a whole, not read as 6.
    QTest::newRow("digits and letters") << true << "6b" << "Error" << 3;
    QTest::newRow("nothing typed") << true << "" << "" << 3;
    QTest::newRow("same") << false << "3" << "" << 3;
    QTest::newRow("valid") << false << "6" << "" << 6;
    // Blanks around the number are accepted.
    QTest::newRow("valid in browse mode") << true << " 6 " << "" << 6;
}

void TestBrowseAndTimed::goTo()
{
    QFETCH(bool, browse);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, pairAfter);
    GoToMode = 1;
    Numerical = 1;
    if (browse)
        QAMode = qaBrowse;
    showPair(3);
    kit::DialogScript script;
    // The script types the row's entry into the prompt and, when the row expects one, acknowledges
    // a single message box by its caption.
    script.text(QStringLiteral("Enter number of Pair to go to"), typed);
    if (!message.isEmpty())
        script.answer(message);
    question->GoToPair1Click(TFQuestion::TJumpKind::GoTo);
    // done() fails, with why() giving the reason, when the boxes shown differ from the script.
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (message == QLatin1String("Error"))
        QCOMPARE(script.lastText(message), QStringLiteral("You must enter a valid Pair Number in the edit box"));
    QCOMPARE(CurrentPairNo, pairAfter);
    QVERIFY(question->isVisible());
    QVERIFY(!answer->isVisible()); // a jump opens no answer window and records nothing
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(PairCorrectTotal[n] + PairIncorrectTotal[n], 0);
    // A jump to 6 marks pairs 1 to 6 as asked and leaves 7 and 8 not asked.
    if (pairAfter == 6)
        for (int n = 1; n <= 8; ++n)
            QCOMPARE(PairPassState[n], n <= 6 ? int(psAsked) : int(psNotAsked));
}

// dialogs lists the boxes expected after the prompt, in order. continueAnswer answers "Continue
// Search?", and every other box gets Ok.
void TestBrowseAndTimed::find_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("dialogs"); // captions after the search prompt
    QTest::addColumn<int>("continueAnswer");
    QTest::addColumn<int>("pairAfter");
    // From pair 1, "capital" lands on 5 although pair 1 also holds it, so Find starts after the
    // current pair.
    QTest::newRow("ahead") << 1 << "capital" << QStringList{} << 0 << 5;
    // From 6 there is no hit ahead, so the user is asked whether to go on from the start; Yes
    // finds pair 1.
    QTest::newRow("wraps when asked") << 6 << "capital" << QStringList{QStringLiteral("Continue Search?")}
                                      << int(MsgResult::Yes) << 1;
    QTest::newRow("no wrap when declined")
        << 6 << "capital" << QStringList{QStringLiteral("Continue Search?")} << int(MsgResult::No) << 6;
    QTest::newRow("not found") << 2 << "zebra"
                               << QStringList{QStringLiteral("Continue Search?"), QStringLiteral("String Not Found")}
                               << int(MsgResult::Yes) << 2;
    // "green" is only in pair 2. Wrapping round finds just the current pair, which gets its own
    // message rather than "not found".
    QTest::newRow("only the current pair")
        << 2 << "green" << QStringList{QStringLiteral("Continue Search?"), QStringLiteral("Only In Current Pair")}
        << int(MsgResult::Yes) << 2;
}

void TestBrowseAndTimed::find()
{
    QFETCH(int, from);
    QFETCH(QString, search);
    QFETCH(QStringList, dialogs);
    QFETCH(int, continueAnswer);
    QFETCH(int, pairAfter);
    QAMode = qaBrowse;
    showPair(from);
    kit::DialogScript script;
    script.text(QStringLiteral("Enter the string to search for"), search);
    for (const QString& caption : dialogs)
        script.answer(caption,
                      caption == QLatin1String("Continue Search?") ? MsgResult(continueAnswer) : MsgResult::Ok);
    QTest::mouseClick(question->BBFindPair, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(CurrentPairNo, pairAfter);
    // The string is kept even when nothing was found, for Find Next to use.
    QCOMPARE(question->LastSearchString, search);
    if (dialogs.contains(QStringLiteral("String Not Found")))
        QCOMPARE(script.lastText(QStringLiteral("String Not Found")),
                 QStringLiteral("The search string \"") + search + QStringLiteral("\" was not found."));
    // Only the "ahead" row ends on 5. From there Find Next meets no later hit, asks to continue,
    // and wraps to pair 1.
    if (pairAfter == 5) {
        // Find Next goes on from the found pair.
        kit::DialogScript next;
        next.answer(QStringLiteral("Continue Search?"), MsgResult::Yes);
        QTest::mouseClick(question->BBFindNext, Qt::LeftButton);
        QVERIFY2(next.done(), qPrintable(next.why()));
        QCOMPARE(CurrentPairNo, 1);
    }
}

void TestBrowseAndTimed::findNextAfterCancelledFindDoesNothing()
{
    QAMode = qaBrowse;
    showPair(2);
    kit::DialogScript script;
    // std::nullopt cancels the prompt, so no search string is kept and Find Next has nothing to
    // look for; no box is scripted for it.
    script.text(QStringLiteral("Enter the string to search for"), std::nullopt);
    QTest::mouseClick(question->BBFindPair, Qt::LeftButton);
    QTest::mouseClick(question->BBFindNext, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(CurrentPairNo, 2);
}

void TestBrowseAndTimed::returnInASecondBlankChecksTheAnswer()
{
    // Pair 6 has two blanks, and "white" then "red" are its answers.
    showPair(6);
    QVERIFY(question->CO->isVisible());
    QTest::keyClicks(question->EFIM[1], QStringLiteral("white"));
    QTest::keyClicks(question->EFIM[2], QStringLiteral("red"));
    // Return in the second blank submits both blanks and hands over to the answer window.
    QTest::keyClick(question->EFIM[2], Qt::Key_Return);
    QVERIFY(!question->isVisible());
    QVERIFY(answer->isVisible());
    QVERIFY(AnswerCorrect);
}

void TestBrowseAndTimed::pageKeysMoveTheFocusToTheText()
{
    showPair(1);
    question->activateWindow();
    // PageDown while a button has focus moves focus to the question text instead of acting on the
    // button.
    question->BBDispAns->setFocus();
    QTest::keyClick(question->BBDispAns, Qt::Key_PageDown);
    QCOMPARE(question->focusWidget(), static_cast<QWidget*>(question->Memo1));
    QTest::mouseClick(question->BBDispAns, Qt::LeftButton);
    QVERIFY(answer->isVisible());
    answer->activateWindow();
    answer->BBCorrect->setFocus();
    // PageUp on the Correct button moves focus to the answer text; the answer window staying open
    // shows the button was not pressed.
    QTest::keyClick(answer->BBCorrect, Qt::Key_PageUp);
    QCOMPARE(answer->focusWidget(), static_cast<QWidget*>(answer->Memo1));
    QVERIFY(answer->isVisible()); // the key did not press the button
}

void TestBrowseAndTimed::textCentredVertically_data()
{
    QTest::addColumn<int>("centerV");
    QTest::newRow("off") << 0;
    QTest::newRow("on") << 1;
}

void TestBrowseAndTimed::textCentredVertically()
{
    QFETCH(int, centerV);
    CenterV = centerV;
    showPair(1);
    // The null entry stands for the answer view, which can only be reached once Show Answer has
    // been clicked.
    for (QTextBrowser* view : {question->Memo1, static_cast<QTextBrowser*>(nullptr)}) {
        if (!view) {
            QTest::mouseClick(question->BBDispAns, Qt::LeftButton);
            QVERIFY(answer->isVisible());
            view = answer->Memo1;
        }
        QTextDocument* doc = view->document();
        const qreal top = doc->rootFrame()->frameFormat().topMargin();
        if (centerV == 0) {
            // Off: the top margin is just the document margin.
            QCOMPARE(top, doc->documentMargin());
        } else {
            // The gap above the text is about the gap below it.
            const qreal below = view->viewport()->height() - doc->size().height();
            // On: with Qt's default document margin of 4, the top gap must exceed 16 and be within
            // 10 of the gap below.
            QVERIFY2(top > doc->documentMargin() * 4 && qAbs(top - below) <= 2 * doc->documentMargin() + 2,
                     qPrintable(QStringLiteral("%1 %2").arg(top).arg(below)));
        }
    }
}

QM_TEST_MAIN(TestBrowseAndTimed)
#include "tst_BrowseAndTimed.moc"
