#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Shell.h"
#include "study/PairCommands.h"
#include "study/Selection.h"
#include "study/SelectionHooks.h"
#include "study/StudyHooks.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestMain.h"
#include "tests/fakes/FakeMediaBackend.h"
#include "tests/study/CycleDeck.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace qm;
using kit::MsgResult;

/// The answer window's own commands: comments, the timers, the priority list, disabling and Go To.
class TestAnswerCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commentClicks_data();
    void commentClicks();
    void commentWebLinkInLowerCase();
    void priorityListToggles();
    void disableLastEnabledPairIsRefused_data();
    void disableLastEnabledPairIsRefused();
    void disableAndReenable();
    void goTo_data();
    void goTo();
    void goToPromptStopsTheTimers();
    void goToInUnscoredModes_data();
    void goToInUnscoredModes();
    void gradeImages_data();
    void gradeImages();
    void passStateAfterJump_data();
    void passStateAfterJump();
    void autopilotHidesAfterItsTime();
    void continueOnCorrect();
    void resetStatusBar();

private:
    /// Shows pair n and answers it: pair 2 right (choices 1 and 3), pair 1 by the answer button.
    void answerPair(int n);
    QPushButton* aButton(const char* name) { return answer->findChild<QPushButton*>(QLatin1String(name)); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TFQuestion> question;
    std::unique_ptr<TFAnswer> answer;
    QStringList opened;
};

void TestAnswerCommands::init()
{
    ResetProgramState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    test::openCycleDeck(*dir);
    if (QTest::currentTestFailed())
        return;
    StudyDraws = {};
    StudyDraws.Unit = [] { return 0.9; };
    opened.clear();
    kit::Shell::setRunnerForTests([this](const kit::Shell::Request& request) {
        opened << request.program;
        return 0;
    });
    question = std::make_unique<TFQuestion>();
    answer = std::make_unique<TFAnswer>();
    FQuestion = question.get();
    FAnswer = answer.get();
}

void TestAnswerCommands::cleanup()
{
    DeckOpen = false;
    question.reset();
    answer.reset();
    FQuestion = nullptr;
    FAnswer = nullptr;
    kit::Shell::setRunnerForTests({});
    test::FakeMediaBackend::uninstall();
    StudyDraws = {};
    StudyHooks = {};
    SelectionHooks = {};
    SetFixedRandomSeedForTests(std::nullopt);
    kit::Clock::setForTests(QDateTime());
    FreePairData();
    ClearDeckDocuments();
    dir.reset();
}

void TestAnswerCommands::answerPair(int n)
{
    CurrentPairNo = n;
    question->show();
    if (n == 2) {
        QTest::mouseClick(question->BBMC[1], Qt::LeftButton);
        QTest::mouseClick(question->BBMC[3], Qt::LeftButton);
        QTest::mouseClick(question->BBMCAll, Qt::LeftButton);
    } else {
        QTest::mouseClick(question->BBDispAns, Qt::LeftButton);
    }
    QVERIFY(answer->isVisible());
}

void TestAnswerCommands::commentClicks_data()
{
    QTest::addColumn<QStringList>("comments");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("shown");
    const QString more = QStringLiteral("There Are More Comments");
    const QString last = QStringLiteral("This Is The Last Comment");
    QTest::newRow("{1}") << QStringList{QStringLiteral("c1")} << QStringList{last, last, last}
                         << QStringList{QStringLiteral("c1"), QStringLiteral("c1"), QStringLiteral("c1")};
    QTest::newRow("{1,3}") << QStringList{QStringLiteral("c1"), QString(), QStringLiteral("c3")}
                           << QStringList{last, last} << QStringList{QStringLiteral("c1"), QStringLiteral("c1")};
    QTest::newRow("{1,2,3}") << QStringList{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")}
                             << QStringList{more, more, last, more}
                             << QStringList{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"),
                                            QStringLiteral("c1")};
}

void TestAnswerCommands::commentClicks()
{
    QFETCH(QStringList, comments);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, shown);
    for (int c = 0; c < 3; ++c)
        DeckTable->cell(0, colComment1 + c).content =
            kit::RichContent::fromPlainText(c < comments.size() ? comments[c] : QString());
    answerPair(1);
    QVERIFY(answer->SBComment->isEnabled());
    QVERIFY(answer->Timer2->isActive());
    QStringList texts;
    kit::DialogScript script;
    for (const QString& caption : captions)
        script.modal(caption, [&texts](QDialog* viewer) {
            texts << viewer->findChild<QTextBrowser*>(QStringLiteral("Memo1"))->toPlainText();
            return int(QDialog::Accepted);
        });
    for (int i = 0; i < captions.size(); ++i) {
        // A blink tick before every click: each click lands in another phase of the blink, and
        // every one is taken.
        if (answer->Timer2->isActive())
            answer->Timer2Timer();
        QVERIFY(answer->SBComment->isEnabled());
        QTest::mouseClick(answer->SBComment, Qt::LeftButton);
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(texts, shown);
    QVERIFY(!answer->Timer2->isActive()); // the last comment stops the blink
    QVERIFY(answer->SBComment->isEnabled());
}

void TestAnswerCommands::commentWebLinkInLowerCase()
{
    DeckTable->cell(0, colComment1).content = kit::RichContent::fromPlainText(QStringLiteral("http://example.org/a"));
    DeckTable->cell(0, colComment2).content = kit::RichContent::fromPlainText(QStringLiteral("second"));
    answerPair(1);
    kit::DialogScript script;
    script.answer(QStringLiteral("There are more comments"));
    QTest::mouseClick(answer->SBComment, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(opened, QStringList{QStringLiteral("http://example.org/a")});
}

void TestAnswerCommands::priorityListToggles()
{
    AllowColorCoding = 1;
    answerPair(1);
    PairPassState[1] = psAsked;
    QTest::mouseClick(aButton("BBAddToList1"), Qt::LeftButton);
    QCOMPARE(PairFlags[1], int(pfPriority));
    QCOMPARE(PairPassState[1], int(psNotAsked));
    QCOMPARE(answer->BBAddToList1->text(), QStringLiteral("&Remove Pair from Priority List"));
    QCOMPARE(answer->BBAddToList2->text(), QStringLiteral("&Remove Pair from Priority List"));
    QTest::mouseClick(aButton("BBAddToList1"), Qt::LeftButton);
    QCOMPARE(PairFlags[1], 0);
    QCOMPARE(answer->BBAddToList2->text(), QStringLiteral("&Add Pair to Priority List"));

    TextEditorOpen = 1;
    kit::DialogScript script;
    script.answer(QStringLiteral("Editor Open"));
    QTest::mouseClick(aButton("BBAddToList1"), Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PairFlags[1], 0);
}

void TestAnswerCommands::disableLastEnabledPairIsRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("flags"); // pairs 1..8
    QTest::newRow("every other pair disabled") << int(qaEqual) << QList<int>{0, 2, 2, 2, 2, 2, 2, 2};
    QTest::newRow("only pair on the list") << int(qaPriorityList) << QList<int>{1, 0, 0, 0, 0, 2, 2, 3};
    QTest::newRow("only pair off the list") << int(qaPriorityList) << QList<int>{0, 1, 1, 3, 1, 1, 1, 1};
}

void TestAnswerCommands::disableLastEnabledPairIsRefused()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, flags);
    answerPair(1);
    QAMode = mode;
    for (int n = 1; n <= 8; ++n)
        PairFlags[n] = flags[n - 1];
    QVERIFY(!PairCanBeDisabled(1));
    kit::DialogScript script;
    script.answer(QStringLiteral("Priority List"));
    QTest::mouseClick(aButton("BBDisable1"), Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(PairFlags[n], flags[n - 1]);
    QCOMPARE(answer->BBDisable1->text(), QStringLiteral("&Disable this Pair"));
}

void TestAnswerCommands::disableAndReenable()
{
    NumSeconds = 0; // an unrelated option problem does not block the command
    answerPair(1);
    PairFlags[3] = pfDisabled;
    QTest::mouseClick(aButton("BBDisable1"), Qt::LeftButton);
    QCOMPARE(PairFlags[1], int(pfDisabled));
    QCOMPARE(PairFlags[3], int(pfDisabled)); // never re-enabled as a side effect
    QCOMPARE(answer->BBDisable2->text(), QStringLiteral("Re-&enable this Pair"));
    QTest::mouseClick(aButton("BBDisable1"), Qt::LeftButton);
    QCOMPARE(PairFlags[1], 0);
    QCOMPARE(answer->BBDisable1->text(), QStringLiteral("&Disable this Pair"));
}

void TestAnswerCommands::goTo_data()
{
    QTest::addColumn<int>("shownPair");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("rangeMessage");
    QTest::addColumn<int>("pairAfter");
    QTest::addColumn<int>("wrongOnShown"); // grade recorded for the shown pair
    QTest::newRow("0") << 2 << "0" << true << 2 << 0;
    QTest::newRow("N+1") << 2 << "9" << true << 2 << 0;
    QTest::newRow("x") << 2 << "x" << false << 2 << 0;
    QTest::newRow("nothing typed") << 2 << "" << false << 2 << 0;
    QTest::newRow("same") << 2 << "2" << false << 2 << 0;
    QTest::newRow("valid, graded pair") << 2 << "6" << false << 6 << 0;
    QTest::newRow("valid, standard pair not graded") << 1 << "6" << false << 6 << 0;
}

void TestAnswerCommands::goTo()
{
    QFETCH(int, shownPair);
    QFETCH(QString, typed);
    QFETCH(bool, rangeMessage);
    QFETCH(int, pairAfter);
    QFETCH(int, wrongOnShown);
    answerPair(shownPair);
    const QString plainCaption = QApplication::applicationDisplayName().isEmpty()
                                     ? QApplication::applicationName()
                                     : QApplication::applicationDisplayName();
    kit::DialogScript script;
    script.text(QStringLiteral("Pair Number"), typed);
    if (rangeMessage)
        script.answer(plainCaption);
    // Letters are not a pair number: the user is told so, and nothing else happens.
    const bool letters = !typed.trimmed().isEmpty() && !typed.trimmed().front().isDigit();
    if (letters)
        script.answer(QStringLiteral("Error"));
    answer->GoToPair1Click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (rangeMessage)
        QCOMPARE(script.lastText(plainCaption), QStringLiteral("Please enter a number between 1 and 8"));
    QCOMPARE(CurrentPairNo, pairAfter);
    const bool jumped = pairAfter != shownPair;
    QCOMPARE(answer->isVisible(), !jumped);
    QCOMPARE(question->isVisible(), jumped);
    // The graded pair that was shown keeps its grade; an ungraded standard pair and the target get none.
    QCOMPARE(PairCorrectTotal[shownPair], jumped && shownPair == 2 ? 1 : 0);
    QCOMPARE(PairIncorrectTotal[shownPair], wrongOnShown);
    if (jumped)
        QCOMPARE(PairCorrectTotal[pairAfter] + PairIncorrectTotal[pairAfter], 0);
    QCOMPARE(GoToPairPending, 0);
}

void TestAnswerCommands::goToPromptStopsTheTimers()
{
    answerPair(2);
    QVERIFY(answer->Timer1->isActive());
    bool tickingDuringPrompt = true;
    auto previous = kit::Dialogs::setHandler([&](const kit::DialogRequest& request, QDialog*) {
        tickingDuringPrompt = answer->Timer1->isActive() || answer->Timer2->isActive();
        kit::DialogAnswer a;
        if (request.caption == QLatin1String("Pair Number"))
            a.text = QStringLiteral("2"); // the same pair: nothing happens
        return a;
    });
    answer->GoToPair1Click();
    kit::Dialogs::setHandler(previous);
    QVERIFY(!tickingDuringPrompt);
    QVERIFY(answer->Timer1->isActive()); // running again for the same pair
}

void TestAnswerCommands::goToInUnscoredModes_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("pairAfter");
    QTest::newRow("jump") << 6 << 6;
    QTest::newRow("to the last pair") << 8 << 8;
    QTest::newRow("out of range") << 9 << 2;
}

void TestAnswerCommands::goToInUnscoredModes()
{
    QFETCH(int, target);
    QFETCH(int, pairAfter);
    QAMode = qaBrowse;
    CurrentPairNo = 2;
    question->show();
    QTest::mouseClick(question->BBShowAnswer, Qt::LeftButton);
    QVERIFY(answer->isVisible());
    kit::DialogScript script;
    script.text(QStringLiteral("Pair Number"), QString::number(target));
    const QString plainCaption = QApplication::applicationDisplayName().isEmpty()
                                     ? QApplication::applicationName()
                                     : QApplication::applicationDisplayName();
    if (pairAfter != target)
        script.answer(plainCaption);
    answer->GoToPair1Click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(CurrentPairNo, pairAfter);
    QCOMPARE(question->isVisible(), pairAfter == target);
    QCOMPARE(GoToPairPending, 0);
    if (pairAfter == target)
        QCOMPARE(question->BBNextQuestion->isEnabled(), target < PairCount);

    // Back in a study mode, the next graded answer goes on to the pair the selection picks, not
    // to the earlier jump's target.
    DeckOpen = false; // leave browse mode without its own way on
    question->hide();
    answer->hide();
    DeckOpen = true;
    QAMode = qaEqual;
    Numerical = 1;
    answerPair(2);
    QTest::mouseClick(answer->BBNextQ, Qt::LeftButton);
    QCOMPARE(PairCorrectTotal[2], 1);
    QVERIFY(CurrentPairNo != target);
    QVERIFY(question->isVisible());
}

void TestAnswerCommands::gradeImages_data()
{
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("given"); // choice numbers, "T"/"F", or the typed blanks split by '|'
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("smallest");
    for (const bool smallest : {false, true}) {
        const QString size = smallest ? QStringLiteral(", smallest size") : QStringLiteral(", default size");
        auto row = [&](const QString& name, int pair, const QString& given, bool right) {
            QTest::newRow(qPrintable(name + size)) << pair << given << right << smallest;
        };
        row(QStringLiteral("multiple choice right"), 2, QStringLiteral("13"), true);
        row(QStringLiteral("multiple choice wrong"), 2, QStringLiteral("2"), false);
        row(QStringLiteral("true/false right"), 3, QStringLiteral("T"), true);
        row(QStringLiteral("true/false wrong"), 3, QStringLiteral("F"), false);
        row(QStringLiteral("yes/no right"), 4, QStringLiteral("T"), true);
        row(QStringLiteral("yes/no wrong"), 4, QStringLiteral("F"), false);
        row(QStringLiteral("fill-in right"), 5, QStringLiteral("Paris"), true);
        row(QStringLiteral("fill-in wrong"), 5, QStringLiteral("Rome"), false);
        row(QStringLiteral("fill-in empty"), 5, QString(), false);
        row(QStringLiteral("multiple fill-in right"), 6, QStringLiteral("white|red"), true);
        row(QStringLiteral("multiple fill-in wrong"), 6, QStringLiteral("red|blue"), false);
        row(QStringLiteral("multiple fill-in empty"), 6, QStringLiteral("|"), false);
    }
}

void TestAnswerCommands::gradeImages()
{
    QFETCH(int, pair);
    QFETCH(QString, given);
    QFETCH(bool, right);
    QFETCH(bool, smallest);
    QPixmap mark(32, 32);
    mark.fill(Qt::darkGreen);
    StudyHooks.AnswerImage = [mark](int) { return mark; };
    // Where the windows were left last: the smallest size, or the first start's.
    if (smallest)
        QWidth = QHeight = AWidth = AHeight = 100;
    FlashCI = 1;
    CurrentPairNo = pair;
    question->show();
    if (pair == 2) {
        for (const QChar c : given)
            QTest::mouseClick(question->BBMC[c.digitValue()], Qt::LeftButton);
        QTest::mouseClick(question->BBMCAll, Qt::LeftButton);
    } else if (pair <= 4) {
        QTest::mouseClick(given == QLatin1String("T") ? question->BBMCAll : question->BBMCNone, Qt::LeftButton);
    } else if (pair == 5) {
        question->EBFillIn->setText(given);
        QTest::mouseClick(question->BBCheckFI, Qt::LeftButton);
    } else {
        const QStringList blanks = given.split(QLatin1Char('|'));
        for (int k = 0; k < blanks.size(); ++k)
            question->EFIM[static_cast<size_t>(k + 1)]->setText(blanks[k]);
        QTest::mouseClick(question->BBCheckFIM, Qt::LeftButton);
    }
    QVERIFY(answer->isVisible());
    QCOMPARE(AnswerCorrect, right);
    if (smallest)
        QCOMPARE(answer->size(), answer->minimumSize());
    QVERIFY(answer->width() >= 610 && answer->height() >= 376);
    QLabel* shown = right ? answer->Image2 : answer->Image3;
    QLabel* other = right ? answer->Image3 : answer->Image2;
    QVERIFY(!other->isVisible());
    const QPushButton* next = answer->BBNextQ;
    const QRect nextPlace(next->mapTo(answer.get(), QPoint(0, 0)), next->size());
    // Shown with the answer, then on and off with the flashing; the buttons never move.
    for (int tick = -1; tick < 4; ++tick) {
        if (tick >= 0)
            answer->Timer1Timer();
        QCOMPARE(shown->isVisible(), tick < 0 || tick % 2 == 1);
        QVERIFY(!other->isVisible());
        QCOMPARE(QRect(next->mapTo(answer.get(), QPoint(0, 0)), next->size()), nextPlace);
    }
    QVERIFY(shown->pixmap().cacheKey() == mark.cacheKey() || shown->pixmap().toImage() == mark.toImage());
    // Whole inside the window, beside the buttons, never cut.
    const QRect place(shown->mapTo(answer.get(), QPoint(0, 0)), shown->size());
    QVERIFY2(answer->rect().contains(place), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                            .arg(place.x()).arg(place.y())
                                                            .arg(place.width()).arg(place.height())));
    QVERIFY(place.width() >= 32 && place.height() >= 32);
    QVERIFY(answer->MC->geometry().contains(answer->ImageSlot->geometry().translated(answer->MC->pos())));
    QVERIFY(!place.intersects(nextPlace));
}

void TestAnswerCommands::passStateAfterJump_data()
{
    QTest::addColumn<int>("goToMode");
    QTest::addColumn<int>("reverse");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("states"); // pairs 1..8, starting from "00000000"
    QTest::newRow("forward, up") << 1 << 0 << 3 << 6 << "11111100";
    QTest::newRow("forward, down") << 1 << 0 << 6 << 3 << "00000000";
    QTest::newRow("reverse, up") << 1 << 1 << 3 << 6 << "00000000";
    QTest::newRow("reverse, down") << 1 << 1 << 6 << 3 << "00111100";
    QTest::newRow("GoToMode 0") << 0 << 0 << 3 << 6 << "00000000";
}

void TestAnswerCommands::passStateAfterJump()
{
    QFETCH(int, goToMode);
    QFETCH(int, reverse);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, states);
    GoToMode = goToMode;
    Reverse = reverse;
    Numerical = 1;
    for (int n = 1; n <= 8; ++n)
        PairPassState[n] = psNotAsked;
    if (states == QLatin1String("00000000") && goToMode == 1) {
        // Undoing: the pairs passed over are "asked" beforehand.
        for (int n = 1; n <= 8; ++n)
            PairPassState[n] = psAsked;
        AdjustPassForJump(from, to);
        const int low = reverse ? from : to + 1, high = reverse ? to - 1 : from;
        for (int n = 1; n <= 8; ++n)
            QCOMPARE(PairPassState[n], (n >= low && n <= high) ? int(psNotAsked) : int(psAsked));
        return;
    }
    AdjustPassForJump(from, to);
    QString got;
    for (int n = 1; n <= 8; ++n)
        got += QString::number(PairPassState[n]);
    QCOMPARE(got, states);
}

void TestAnswerCommands::autopilotHidesAfterItsTime()
{
    AutoPilot = 1;
    AutoATime = 5;
    answerPair(1);
    for (int tick = 1; tick <= 5; ++tick) {
        answer->Timer1Timer();
        QVERIFY2(answer->isVisible(), qPrintable(QString::number(tick)));
    }
    answer->Timer1Timer();
    QVERIFY(!answer->isVisible());
    QCOMPARE(PairCorrectTotal[1] + PairIncorrectTotal[1], 0); // autopilot records nothing
}

void TestAnswerCommands::continueOnCorrect()
{
    ContinueOnCorrect = 1;
    answerPair(2);
    QVERIFY(AnswerCorrect);
    answer->Timer1Timer();
    QVERIFY(!answer->isVisible());
    QCOMPARE(PairCorrectTotal[2], 1);

    // A wrong answer waits for the user, the wrong image flashing.
    CurrentPairNo = 2;
    question->show();
    QTest::mouseClick(question->BBMC[2], Qt::LeftButton);
    QTest::mouseClick(question->BBMCAll, Qt::LeftButton);
    QVERIFY(!AnswerCorrect);
    for (int tick = 0; tick < 4; ++tick) {
        answer->Timer1Timer();
        QVERIFY(answer->isVisible());
        QCOMPARE(answer->Image3->isVisible(), tick % 2 == 1);
    }
}

void TestAnswerCommands::resetStatusBar()
{
    StatusCorrect = 3;
    StatusIncorrect = 1;
    answerPair(1);
    answer->ResetStatusBarStatistics1Click();
    QCOMPARE(StatusCorrect + StatusIncorrect, 0);
    QCOMPARE(answer->PTotal->text(), QString());
    QCOMPARE(answer->PPercent->text(), QString());
}

QM_TEST_MAIN(TestAnswerCommands)
#include "tst_AnswerCommands.moc"
