/*
 * Drives the study cycle through real TFQuestion and TFAnswer windows on the offscreen platform,
 * using a copy of the cycle.qzs fixture in a temporary folder. init points the environment and the
 * program's paths, day, clock and random seed at that folder and fixed values. It then opens the
 * deck through openDeck, installs the fake media backend, resets hooks and draws, creates both
 * windows and registers them in FQuestion and FAnswer. Each test sets the globals it needs and
 * calls showPair, which shows the question window for a pair; clicks or keys then hand over to the
 * answer window, which grades, records and shows the next pair. cleanup undoes all shared state in
 * a fixed order, so tests do not depend on one another.
 */
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Folders.h"
#include "kit/base/IniFile.h"
#include "kit/widgets/Skins.h"
#include "study/AnswerPanels.h"
#include "study/Grading.h"
#include "study/Selection.h"
#include "study/SelectionHooks.h"
#include "study/StudyHooks.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/fakes/FakeMediaBackend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <tuple>

using namespace qm;
using kit::MsgResult;

/// The study cycle on a deck with one pair of each kind, in real windows on the offscreen
/// platform: show, answer, grade, record, next pair.
class TestStudyWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void standardPairCycleIsRecordedAndSaved();
    void choicePair_data();
    void choicePair();
    void shuffledSlotsGiveStoredNumbers();
    void trueFalseAndYesNo_data();
    void trueFalseAndYesNo();
    void singleBlank_data();
    void singleBlank();
    void severalBlanks_data();
    void severalBlanks();
    void onlyShownChoiceChosenIsRight();
    void timedOutAnswerIsWrong();
    void tryAgainRecordsNothing();
    void questionsOnlyMovesOn();
    void reversal_data();
    void reversal();
    void unreadableQuestionIsReported();
    void unshowablePictureFormats_data();
    void unshowablePictureFormats();
    void pictureIsShown();
    void sideSoundPlays();
    void unplayableSoundIsReported_data();
    void unplayableSoundIsReported();
    void noSoundDeviceSaidOnce();
    void counters();
    void keepQuestionOpen();
    void automaticChoiceOfStandardPair();
    void reversedFillInShowsTheWord();
    void windowKeepsItsMinimumSize();
    void unreadableAnswerIsReported();
    void previewRecordsNothing();
    void noMediaPlayerUntilASoundPlays();
    void enterTakesTheDefaultButton_data();
    void enterTakesTheDefaultButton();
    void questionWindowLeavesTheMainWindowVisible();
    void commandsToComeStayDisabled();
    void nothingCutAtTheSmallestSize_data();
    void nothingCutAtTheSmallestSize();
    void glossaryRowWholeWithALargeFont_data();
    void glossaryRowWholeWithALargeFont();
    void panelTextReadableUnderEverySkin_data();
    void panelTextReadableUnderEverySkin();
    void answerBoxesTypeInTheDeckStyle_data();
    void answerBoxesTypeInTheDeckStyle();

private:
    bool openDeck();
    void showPair(int n);
    // Buttons are looked up by object name among all descendants, so these helpers depend on the
    // windows' object names rather than on their member fields.
    QPushButton* qButton(const char* name) { return question->findChild<QPushButton*>(QLatin1String(name)); }
    QPushButton* aButton(const char* name) { return answer->findChild<QPushButton*>(QLatin1String(name)); }
    // Both readers take plain text, so tests see only words and line breaks, never formatting.
    QString questionText() { return question->Memo1->toPlainText(); }
    QString answerText() { return answer->Memo1->toPlainText(); }

    // Owns the folder that holds the deck copy, its companion file and any media a test writes;
    // cleanup resets it last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TFQuestion> question;
    std::unique_ptr<TFAnswer> answer;
    // Path of the fixture copy inside dir, set in init and read by every openDeck call.
    QString deckPath;
};

// Sets the path globals the loader reads: the deck's folder with a trailing slash, and one
// companion path used for both settings and statistics. Returns false only when LoadQZSFile fails,
// and in that case leaves DeckOpen as it was.
bool TestStudyWindows::openDeck()
{
    DeckPath = deckPath;
    DeckDir = QFileInfo(deckPath).absolutePath() + QLatin1Char('/');
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(deckPath);
    StatsFilePath = DeckSettingsPath;
    // A companion without the NoPriority key gets fresh options written first; after the save in
    // standardPairCycleIsRecordedAndSaved the key is present, so the reopen keeps the recorded
    // grades.
    if (!kit::IniFile(DeckSettingsPath).hasKey(SettingsSection, QStringLiteral("NoPriority"))) {
        NewDeckSettings = true;
        WriteFileOptions(false);
    }
    // LoadStatus is reset before each load so a status left by an earlier load cannot carry over.
    LoadStatus = lsOK;
    if (!LoadQZSFile())
        return false;
    // DeckOpen is set only after a successful load; cleanup clears it before the windows go.
    DeckOpen = true;
    return true;
}

void TestStudyWindows::init()
{
    // Program globals are reset first so values set by an earlier test, such as CheckCase or
    // QOnly, cannot leak into this one.
    ResetProgramState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // HOME and the XDG variables point inside the temporary folder, so any path the program
    // derives from them lies in this test's folder and goes away with it.
    qputenv("HOME", dir->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (dir->path() + QStringLiteral("/data")).toUtf8());
    SharedFilesDir = dir->path() + QStringLiteral("/shared");
    // The day, the clock and the random seed are pinned so that day-dependent values and random
    // draws repeat from run to run.
    Today = 20240107;
    kit::Clock::setForTests(QDateTime(QDate(2024, 1, 7), QTime(12, 0)));
    SetFixedRandomSeedForTests(20240107u);
    deckPath = dir->filePath(QStringLiteral("cycle.qzs"));
    // Only the deck file is copied, so media named by the deck, such as CYCLEQ1.WAV, exist only
    // once a test writes them.
    QVERIFY(QFile::copy(QStringLiteral(QM_FIXTURES_DIR "/study/cycle.qzs"), deckPath));
    // The copy is made writable by its owner whatever permissions the fixture has, because one
    // test saves the deck back.
    QFile(deckPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(openDeck());
    // The fixture holds 8 pairs, numbered from 1; DeckTable rows count from 0, so cell(7, ...) is
    // pair 8 and cell(4, ...) is pair 5.
    QCOMPARE(PairCount, 8);
    QAMode = qaEqual;
    Numerical = 1;
    AutoPlayAudio = 1;
    // The fake backend is installed before any window exists, and FakeMediaBackend::made counts
    // the players built from then on.
    test::FakeMediaBackend::install();
    SelectionHooks = {};
    // The default exit hook only marks the deck closed; tests that need more replace it.
    SelectionHooks.ExitDeckCommand = [] { DeckOpen = false; };
    StudyHooks = {};
    // Draws: the answer side is never picked by chance, choices keep their order unless a test
    // says otherwise.
    StudyDraws = {};
    // For scale, the reversal rows show that under random reversal a draw of 0.2 reverses the
    // showing and 0.7 does not; 0.9 is above both.
    StudyDraws.Unit = [] { return 0.9; };
    question = std::make_unique<TFQuestion>();
    answer = std::make_unique<TFAnswer>();
    // The globals point at these windows so that code reaching the windows through FQuestion and
    // FAnswer reaches the ones the test drives.
    FQuestion = question.get();
    FAnswer = answer.get();
    // The first SelectNextPair runs with FirstPick set, and the flag is cleared afterwards, so any
    // pick the windows make later runs with it unset.
    FirstPick = true;
    SelectNextPair();
    FirstPick = false;
}

void TestStudyWindows::cleanup()
{
    DeckOpen = false; // closing the windows must not start another cycle
    // The windows are destroyed while the deck data is still loaded; pair data and documents are
    // freed after them, and the folder goes last, once nothing loaded from it remains.
    question.reset();
    answer.reset();
    FQuestion = nullptr;
    FAnswer = nullptr;
    test::FakeMediaBackend::uninstall();
    // Hooks are reset because several of them capture a test's locals by reference, such as
    // editorShown in previewRecordsNothing, and must not be called after that test ends.
    StudyDraws = {};
    StudyHooks = {};
    SelectionHooks = {};
    // The seed and the clock are unpinned so later test classes in the same process get ordinary
    // behaviour.
    SetFixedRandomSeedForTests(std::nullopt);
    kit::Clock::setForTests(QDateTime());
    FreePairData();
    ClearDeckDocuments();
    dir.reset();
}

void TestStudyWindows::showPair(int n)
{
    // The pair number is set before show because showing the question window is what loads and
    // displays that pair; tests read its text right afterwards.
    CurrentPairNo = n;
    question->show();
    QVERIFY(question->isVisible());
}

void TestStudyWindows::standardPairCycleIsRecordedAndSaved()
{
    // A do-nothing hook gives the windows' calls to SetExitDeckEnabled a target that has no
    // effect.
    StudyHooks.SetExitDeckEnabled = [](bool) {};
    showPair(1);
    QVERIFY(questionText().contains(QStringLiteral("capital of Italy")));
    QCOMPARE(question->windowTitle(), QStringLiteral("Question - Ask All Questions Equally Often Mode - cycle.qzs"));
    QCOMPARE(question->PCategory->text(), QStringLiteral("Geography"));
    QVERIFY(question->DE->isVisible());
    QVERIFY(!question->MC->isVisible());
    QVERIFY(QuestionIsUp);

    // Clicking BBDispAns hands over: the question window hides and the answer window shows pair
    // 1's answer.
    QTest::mouseClick(qButton("BBDispAns"), Qt::LeftButton);
    QVERIFY(!question->isVisible());
    QVERIFY(answer->isVisible());
    QVERIFY(answerText().contains(QStringLiteral("Rome")));
    QVERIFY(answer->DE->isVisible());
    QCOMPARE(answer->windowTitle(), QStringLiteral("Answer - Ask all Questions Equally Often Mode - cycle.qzs"));

    // Grading records the result for pair 1 and in the session counters, then shows the next pair;
    // 1 right out of 1 shown gives the "100 %" checked below.
    QTest::mouseClick(aButton("BBCorrect"), Qt::LeftButton);
    QVERIFY(!answer->isVisible());
    QCOMPARE(PairCorrectTotal[1], 1);
    QCOMPARE(PairIncorrectTotal[1], 0);
    QCOMPARE(StatusCorrect, 1);
    QVERIFY(question->isVisible());
    QVERIFY(CurrentPairNo != 1);
    QCOMPARE(question->PPercent->text(), QStringLiteral("100 %"));

    // The companion file keeps the grade: a fresh load reads it back.
    DeckOpen = false;
    // The deck is closed before saving, and the save writes the grades into the companion file
    // that openDeck reads again.
    QVERIFY(SaveQZSFile(false));
    // Pair data and documents are freed so that the reopen reads everything from disk, not from
    // memory.
    FreePairData();
    ClearDeckDocuments();
    QVERIFY(openDeck());
    QCOMPARE(PairCorrectTotal[1], 1);
    // Pair 2 still at 0 shows that only the graded pair changed on disk.
    QCOMPARE(PairCorrectTotal[2], 0);
}

void TestStudyWindows::choicePair_data()
{
    // chosen lists numbered choices clicked before BBMCAll submits; code is the given answer as
    // recorded, compared verbatim; only the row choosing 1 and 3 is right.
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("right");
    QTest::newRow("1 and 3") << QList<int>{1, 3} << "50" << true;
    QTest::newRow("2 alone") << QList<int>{2} << "2" << false;
    QTest::newRow("none") << QList<int>{} << "N" << false;
    QTest::newRow("all three") << QList<int>{1, 2, 3} << "A" << false;
    QTest::newRow("1 only") << QList<int>{1} << "1" << false;
}

void TestStudyWindows::choicePair()
{
    QFETCH(QList<int>, chosen);
    QFETCH(QString, code);
    QFETCH(bool, right);
    // Pair 2 has three choices: button 3 shows and button 4 stays hidden. BBMC counts from 1, as
    // the loop up to 6 in trueFalseAndYesNo also does.
    showPair(2);
    QVERIFY(question->MC->isVisible());
    QVERIFY(RealMCPair);
    QVERIFY(question->BBMC[3]->isVisible());
    QVERIFY(!question->BBMC[4]->isVisible());
    const QString text = questionText();
    QVERIFY2(text.contains(QStringLiteral("1. red")) && text.contains(QStringLiteral("2. green")) &&
                 text.contains(QStringLiteral("3. blue")),
             qPrintable(text));
    for (int d : chosen)
        QTest::mouseClick(question->BBMC[d], Qt::LeftButton);
    // BBMCAll submits the clicked choices; in true/false pairs the same button answers True or
    // Yes.
    QTest::mouseClick(qButton("BBMCAll"), Qt::LeftButton);
    QCOMPARE(AnswerWork.GivenAnswer[1]->plainText(), code);
    QVERIFY(answer->isVisible());
    QVERIFY(answer->MC->isVisible());
    QCOMPARE(AnswerCorrect, right);
    // The right mark (Image2) and the wrong mark (Image3) never show together.
    QCOMPARE(answer->Image2->isVisible(), right);
    QCOMPARE(answer->Image3->isVisible(), !right);
    QVERIFY2(answerText().contains(QStringLiteral("The correct answer is:")), qPrintable(answerText()));
    // The answer text always names the right choices 1 and 3 with their texts, whatever was
    // clicked, and never the wrong choice green.
    QVERIFY2(answerText().contains(QStringLiteral("Number 1\n\nred\n\n and Number 3\n\nblue")),
             qPrintable(answerText()));
    QVERIFY(!answerText().contains(QStringLiteral("green")));

    // BBNextQ is what records the result: totals go up on one side only and the pass state becomes
    // psRight or psMissed.
    QTest::mouseClick(aButton("BBNextQ"), Qt::LeftButton);
    QCOMPARE(PairCorrectTotal[2], right ? 1 : 0);
    QCOMPARE(PairIncorrectTotal[2], right ? 0 : 1);
    QCOMPARE(PairPassState[2], right ? int(psRight) : int(psMissed));
    QVERIFY(question->isVisible());
}

void TestStudyWindows::shuffledSlotsGiveStoredNumbers()
{
    // With RandomizeMC on, each display slot draws through StudyDraws.Below, which hands out the
    // listed draws in order and then 0.
    RandomizeMC = 1;
    QList<int> draws{2, 0, 1}; // display slots show stored choices 3, 1, 2
    StudyDraws.Below = [&draws](int) { return draws.isEmpty() ? 0 : draws.takeFirst(); };
    showPair(2);
    // The mapping works both ways: slot 1 shows stored choice 3, and stored choice 3 sits in slot
    // 1.
    QCOMPARE(MCChoiceOrder[1], 3);
    QCOMPARE(MCDisplaySlot[3], 1);
    const QString text = questionText();
    QVERIFY2(text.contains(QStringLiteral("1. blue")) && text.contains(QStringLiteral("2. red")), qPrintable(text));
    // Slots 1 and 2 hold the stored choices 3 and 1: the code counts stored numbers.
    QTest::mouseClick(question->BBMC[1], Qt::LeftButton);
    QTest::mouseClick(question->BBMC[2], Qt::LeftButton);
    QTest::mouseClick(qButton("BBMCAll"), Qt::LeftButton);
    QCOMPARE(AnswerWork.GivenAnswer[1]->plainText(), QStringLiteral("50"));
    QCOMPARE(AnswerWork.ChosenNumbers->plainText(), QStringLiteral("Number 3\n And Number 1"));
    QVERIFY(AnswerCorrect);
}

void TestStudyWindows::trueFalseAndYesNo_data()
{
    // Pairs 3 and 4 relabel BBMCAll and BBMCNone; in both pairs BBMCAll gives the right answer.
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("allCaption");
    QTest::addColumn<QString>("noneCaption");
    QTest::addColumn<QString>("readable");
    QTest::addColumn<bool>("right");
    QTest::newRow("true") << 3 << "BBMCAll"
                          << "&True"
                          << "&False"
                          << "True" << true;
    QTest::newRow("false") << 3 << "BBMCNone"
                           << "&True"
                           << "&False"
                           << "False" << false;
    QTest::newRow("yes") << 4 << "BBMCAll"
                         << "&Yes"
                         << "&No"
                         << "Yes" << true;
    QTest::newRow("no") << 4 << "BBMCNone"
                        << "&Yes"
                        << "&No"
                        << "No" << false;
}

void TestStudyWindows::trueFalseAndYesNo()
{
    QFETCH(int, pair);
    QFETCH(QString, button);
    QFETCH(QString, allCaption);
    QFETCH(QString, noneCaption);
    QFETCH(QString, readable);
    QFETCH(bool, right);
    showPair(pair);
    QCOMPARE(question->BBMCAll->text(), allCaption);
    QCOMPARE(question->BBMCNone->text(), noneCaption);
    // A true/false or yes/no pair shows none of the numbered choice buttons 1 to 6.
    for (int d = 1; d <= 6; ++d)
        QVERIFY(!question->BBMC[d]->isVisible());
    QTest::mouseClick(qButton(qPrintable(button)), Qt::LeftButton);
    // A true/false answer is recorded in GivenAnswer[0] as the caption without its '&'.
    QCOMPARE(AnswerWork.GivenAnswer[0]->plainText(), readable);
    QCOMPARE(AnswerCorrect, right);
    // The answer text ends with the right answer even when the user chose wrong: mid(1) drops the
    // mnemonic, so "&True" gives "True".
    QVERIFY(answerText().endsWith(allCaption.mid(1)));
}

void TestStudyWindows::singleBlank_data()
{
    // Pair 5 accepts "Paris" and a second answer "paris", so with case checking "paris" is right
    // while "PARIS" is right only without it; an empty entry is always wrong.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("checkCase");
    QTest::addColumn<bool>("right");
    QTest::newRow("Paris, case") << "Paris" << 1 << true;
    QTest::newRow("paris, case: answer 2") << "paris" << 1 << true;
    QTest::newRow("PARIS, case") << "PARIS" << 1 << false;
    QTest::newRow("PARIS, no case") << "PARIS" << 0 << true;
    QTest::newRow("empty") << "" << 0 << false;
}

void TestStudyWindows::singleBlank()
{
    QFETCH(QString, typed);
    QFETCH(int, checkCase);
    QFETCH(bool, right);
    CheckCase = checkCase;
    showPair(5);
    QVERIFY(question->FI->isVisible());
    // keyClicks types into the single blank, and BBCheckFI submits it.
    QTest::keyClicks(question->EBFillIn, typed);
    QTest::mouseClick(qButton("BBCheckFI"), Qt::LeftButton);
    // The typed text is recorded verbatim, including the empty string.
    QCOMPARE(AnswerWork.GivenAnswer[1]->plainText(), typed);
    QCOMPARE(AnswerCorrect, right);
    QVERIFY(answerText().contains(QStringLiteral("You could have answered with any of the following:")));
    QTest::mouseClick(aButton("BBNextQ"), Qt::LeftButton);
    QCOMPARE(PairCorrectTotal[5], right ? 1 : 0);
}

void TestStudyWindows::severalBlanks_data()
{
    // Pair 6 has two blanks whose answers are "white" then "red"; with CheckOrder 0 either order
    // is right, but the same word twice or an empty blank is not.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("checkOrder");
    QTest::addColumn<bool>("right");
    QTest::newRow("in order, order checked") << "white"
                                             << "red" << 1 << true;
    QTest::newRow("out of order, any order") << "red"
                                             << "white" << 0 << true;
    QTest::newRow("out of order, order checked") << "red"
                                                 << "white" << 1 << false;
    QTest::newRow("same answer twice") << "red"
                                       << "red" << 0 << false;
    QTest::newRow("an empty blank") << "white"
                                    << "" << 0 << false;
}

void TestStudyWindows::severalBlanks()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, checkOrder);
    QFETCH(bool, right);
    CheckOrder = checkOrder;
    showPair(6);
    // Only as many blanks as the pair has are shown: box 2 is visible, while box 3 and its label
    // are hidden.
    QVERIFY(question->CO->isVisible());
    QVERIFY(question->EFIM[2]->isVisible());
    QVERIFY(!question->EFIM[3]->isVisible());
    QVERIFY(!question->LFIM[3]->isVisible());
    QTest::keyClicks(question->findChild<QLineEdit*>(QStringLiteral("E1FIM")), first);
    QTest::keyClicks(question->findChild<QLineEdit*>(QStringLiteral("E2FIM")), second);
    QTest::mouseClick(qButton("BBCheckFIM"), Qt::LeftButton);
    // An empty blank is recorded as EmptyBlankMark, not as an empty string.
    QCOMPARE(AnswerWork.GivenAnswer[2]->plainText(), second.isEmpty() ? EmptyBlankMark : second);
    // GivenAnswer[7] joins the blanks with their numbers, and an empty one reads "No Entry".
    const QString joined = AnswerWork.GivenAnswer[7]->plainText();
    QVERIFY2(joined.contains(second.isEmpty() ? QStringLiteral("2. No Entry") : QStringLiteral("2. ") + second),
             qPrintable(joined));
    QCOMPARE(AnswerCorrect, right);
    QVERIFY(answerText().contains(QStringLiteral("You had to answer with all of the following:")));
}

void TestStudyWindows::onlyShownChoiceChosenIsRight()
{
    // Pair 7 shows a single choice button.
    showPair(7);
    QVERIFY(question->BBMC[1]->isVisible());
    QVERIFY(!question->BBMC[2]->isVisible());
    QTest::mouseClick(question->BBMC[1], Qt::LeftButton);
    QTest::mouseClick(qButton("BBMCAll"), Qt::LeftButton);
    // Every shown choice was chosen: "all of the above", which is the deck's one right choice.
    QCOMPARE(AnswerWork.GivenAnswer[1]->plainText(), QStringLiteral("A"));
    QCOMPARE(AnswerWork.ChosenNumbers->plainText(), QStringLiteral("All Of The Above"));
    QCOMPARE(AnswerWork.GivenAnswer[0]->plainText(), QStringLiteral("All Of The Above"));
    QVERIFY(AnswerCorrect);
}

void TestStudyWindows::timedOutAnswerIsWrong()
{
    // A two-second answer time with the countdown shown.
    UseTimer = 1;
    NumSeconds = 2;
    ShowCountdown = 1;
    showPair(2);
    QVERIFY(question->Timer2->isActive());
    QTest::mouseClick(question->BBMC[1], Qt::LeftButton);
    QTest::mouseClick(question->BBMC[3], Qt::LeftButton);
    // Timer2Timer is called directly, one tick per call, instead of waiting: from 2 the first tick
    // leaves 1, shown in the category panel with the window still up, and the second tick reaches
    // 0 and hands over.
    question->Timer2Timer();
    QCOMPARE(question->PCategory->text(), QStringLiteral("1"));
    QVERIFY(question->isVisible());
    question->Timer2Timer();
    QVERIFY(!question->isVisible());
    QVERIFY(answer->isVisible());
    // The answer is wrong although choices 1 and 3, the right set, were clicked: the timeout
    // decides.
    QCOMPARE(AnswerTimedOut, 1);
    QVERIFY(!AnswerCorrect);
    QVERIFY(answer->Image3->isVisible());
    QTest::mouseClick(aButton("BBNextQ"), Qt::LeftButton);
    QCOMPARE(PairIncorrectTotal[2], 1);
    QCOMPARE(AnswerTimedOut, 0); // cleared by the next showing
}

void TestStudyWindows::tryAgainRecordsNothing()
{
    showPair(1);
    QTest::mouseClick(qButton("BBDispAns"), Qt::LeftButton);
    // BBShowAgain goes back to the same pair's question without recording anything.
    QTest::mouseClick(aButton("BBShowAgain"), Qt::LeftButton);
    QVERIFY(question->isVisible());
    QCOMPARE(CurrentPairNo, 1);
    QCOMPARE(PairCorrectTotal[1] + PairIncorrectTotal[1], 0);
    QCOMPARE(StatusCorrect + StatusIncorrect, 0);
    QCOMPARE(TryAgain, 1); // the showing reads it; the next hand-over clears it
    QVERIFY(questionText().contains(QStringLiteral("capital of Italy")));
}

void TestStudyWindows::questionsOnlyMovesOn()
{
    // With QOnly on, answering moves straight to the next question: no answer window, nothing
    // recorded, and PQNumber shows the new pair's number.
    QOnly = 1;
    showPair(3);
    QTest::mouseClick(qButton("BBMCAll"), Qt::LeftButton);
    QVERIFY(!answer->isVisible());
    QVERIFY(question->isVisible());
    QVERIFY(CurrentPairNo != 3);
    QCOMPARE(question->PQNumber->text(), QString::number(CurrentPairNo));
    QCOMPARE(PairCorrectTotal[3] + PairIncorrectTotal[3], 0);
    QCOMPARE(StatusCorrect + StatusIncorrect, 0);
}

void TestStudyWindows::reversal_data()
{
    // AnsFirst reverses a standard pair outright; RandAnsFirst reverses it when the draw is low
    // (0.2 reverses, 0.7 does not); the choice pair and pair 5 with two answers are never
    // reversed, even with AnsFirst.
    QTest::addColumn<int>("pair");
    QTest::addColumn<int>("ansFirst");
    QTest::addColumn<int>("randAnsFirst");
    QTest::addColumn<double>("draw");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("standard, AnsFirst") << 1 << 1 << 0 << 0.9 << true << "Rome";
    QTest::newRow("standard, random low draw") << 1 << 0 << 1 << 0.2 << true << "Rome";
    QTest::newRow("standard, random high draw") << 1 << 0 << 1 << 0.7 << false << "capital of Italy";
    QTest::newRow("choices never") << 2 << 1 << 0 << 0.1 << false << "French flag";
    QTest::newRow("fill-in with two answers never") << 5 << 1 << 0 << 0.1 << false << "capital of France";
    QTest::newRow("fill-in with one answer") << 6 << 0 << 0 << 0.1 << false << "Polish flag";
}

void TestStudyWindows::reversal()
{
    QFETCH(int, pair);
    QFETCH(int, ansFirst);
    QFETCH(int, randAnsFirst);
    QFETCH(double, draw);
    QFETCH(bool, reversed);
    QFETCH(QString, shown);
    AnsFirst = ansFirst;
    RandAnsFirst = randAnsFirst;
    // Each row replaces the unit draw with its own value.
    StudyDraws.Unit = [draw] { return draw; };
    showPair(pair);
    QCOMPARE(ReversedShowing, reversed ? 1 : 0);
    QVERIFY2(questionText().contains(shown), qPrintable(questionText()));
    // ReversalDraw equals the row's draw in every row, including those where AnsFirst or the
    // pair's kind decided, so the draw is taken on each showing.
    QCOMPARE(ReversalDraw, draw);
}

void TestStudyWindows::unreadableQuestionIsReported()
{
    showPair(1);
    QVERIFY(questionText().contains(QStringLiteral("Italy")));
    DeckOpen = false; // leave without an answer window
    question->hide();
    // DeckOpen is restored before the next show, which the windows need in order to run a study
    // showing.
    DeckOpen = true;
    kit::DialogScript script;
    // The script expects a dialog titled "Question Syntax Error"; done() then confirms that it
    // came.
    script.answer(QStringLiteral("Question Syntax Error"));
    // Pair 99 lies beyond the 8 pairs of the deck.
    CurrentPairNo = 99;
    question->show();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(question->isVisible());
    QCOMPARE(questionText(), QString()); // never the pair before, passed off as this one
    QVERIFY(question->DE->isVisible());
    // On a question that failed to load, BBDispAns opens no answer window; a valid pair from 1 to
    // PairCount is shown instead, and no pair has a result.
    QTest::mouseClick(qButton("BBDispAns"), Qt::LeftButton);
    QVERIFY(!answer->isVisible());
    QVERIFY(question->isVisible());
    QVERIFY(CurrentPairNo >= 1 && CurrentPairNo <= PairCount);
    QCOMPARE(StatusCorrect + StatusIncorrect, 0);
    for (int n = 1; n <= PairCount; ++n)
        QCOMPARE(PairCorrectTotal[n] + PairIncorrectTotal[n], 0);
}

void TestStudyWindows::unshowablePictureFormats_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("SCM") << "chart.scm";
    QTest::newRow("CMS") << "chart.cms";
    QTest::newRow("WMF") << "chart.wmf";
}

void TestStudyWindows::unshowablePictureFormats()
{
    QFETCH(QString, file);
    const QString path = dir->filePath(file);
    // Writes a short file of bytes that no picture reader decodes, under the row's extension.
    test::writeFile(path, QByteArray("\x01\x02not a picture we can decode", 28));
    // Row 7 is pair 8, whose question picture now names this file.
    DeckTable->cell(7, colQPicture).content = kit::RichContent::fromPlainText(path);
    kit::DialogScript script;
    script.answer(QStringLiteral("Can't Open File"));
    showPair(8);
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The failed picture is hidden while the question text still shows.
    QVERIFY(!question->image->isVisible());
    QVERIFY(question->DE->isVisible());
    QVERIFY(questionText().contains(QStringLiteral("with a picture")));
}

void TestStudyWindows::pictureIsShown()
{
    // An 80 by 40 picture, twice as wide as it is high, filled with one colour.
    QImage picture(80, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = dir->filePath(QStringLiteral("map.png"));
    QVERIFY(picture.save(path));
    DeckTable->cell(7, colQPicture).content = kit::RichContent::fromPlainText(path);
    showPair(8);
    QVERIFY(question->ScrollBox1->isVisible());
    QVERIFY(question->ScrollBox2->isVisible());
    QVERIFY(question->image->isVisible());
    const QPixmap shown = question->image->pixmap();
    QVERIFY(!shown.isNull());
    // The picture fits the width of its label, and the centre pixel keeps the fill colour after
    // scaling.
    QVERIFY(shown.width() <= question->image->width());
    QVERIFY(qAbs(shown.width() - 2 * shown.height()) <= 2); // proportions kept
    QCOMPARE(shown.toImage().pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::darkGreen));
}

void TestStudyWindows::sideSoundPlays()
{
    // playsOn keeps the fake sound playing until told otherwise, so Stop stays meaningful.
    test::FakeMediaBackend::playsOn() = true;
    const QString wav = dir->filePath(QStringLiteral("CYCLEQ1.WAV"));
    // With AutoPlayAudio set in init, writing pair 1's question sound makes the showing open and
    // play it.
    test::writeFile(wav, test::soundBytes());
    showPair(1);
    QVERIFY2(test::FakeMediaBackend::log().contains(QStringLiteral("open ") + wav),
             qPrintable(test::FakeMediaBackend::log().join(QLatin1Char('|'))));
    QVERIFY(test::FakeMediaBackend::log().contains(QStringLiteral("play")));
    // While playing, Stop (index 1) is enabled and Play (index 0) is not.
    QVERIFY(question->MP1Buttons[1]->isEnabled());
    QVERIFY(!question->MP1Buttons[0]->isEnabled());
}

void TestStudyWindows::unplayableSoundIsReported_data()
{
    // answerSide chooses the media column of pair 1 that gets the file; the rows that click Play
    // have autoplay off.
    QTest::addColumn<bool>("answerSide");
    QTest::addColumn<int>("autoPlay");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("clickPlay"); // the user starts it (autoplay off)
    QTest::newRow("question, no decoder, autoplay") << false << 1 << "undecodable.mid" << false;
    QTest::newRow("question, no decoder, Play clicked") << false << 0 << "undecodable.aif" << true;
    QTest::newRow("question, does not open") << false << 1 << "broken.mid" << false;
    QTest::newRow("question video, no decoder") << false << 1 << "undecodable.mpg" << false;
    QTest::newRow("answer, no decoder, autoplay") << true << 1 << "undecodable.mid" << false;
    QTest::newRow("answer, no decoder, Play clicked") << true << 0 << "undecodable.aiff" << true;
    QTest::newRow("answer, does not open") << true << 1 << "broken.aif" << false;
}

// A sound the system has no decoder for opens, and fails only once it plays: the window says so
// once, and no button is left to stop a sound that does not play.
void TestStudyWindows::unplayableSoundIsReported()
{
    QFETCH(bool, answerSide);
    QFETCH(int, autoPlay);
    QFETCH(QString, file);
    QFETCH(bool, clickPlay);
    AutoPlayAudio = autoPlay;
    StudyHooks.SetExitDeckEnabled = [](bool) {};
    test::writeFile(dir->filePath(file), test::soundBytes());
    // Row 0 is pair 1.
    DeckTable->cell(0, answerSide ? colAMedia : colQMedia).content = kit::RichContent::fromPlainText(file);
    kit::DialogScript script;
    script.answer(QStringLiteral("Can't Open File"));
    showPair(1);
    if (answerSide)
        QTest::mouseClick(qButton("BBDispAns"), Qt::LeftButton);
    const std::array<QToolButton*, 3>& buttons = answerSide ? answer->MP2Buttons : question->MP1Buttons;
    if (clickPlay) {
        QVERIFY(buttons[0]->isEnabled());
        QTest::mouseClick(buttons[0], Qt::LeftButton);
    }
    // QTRY_VERIFY2 polls while events run, because the failure shows only once the sound plays.
    QTRY_VERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(QStringLiteral("Can't Open File")).contains(file));
    // Ten more rounds of events give a repeated report the chance to appear before done() is
    // checked again.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QVERIFY2(script.done(), qPrintable(script.why())); // told once
    // All three media buttons end disabled.
    for (QToolButton* b : buttons)
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
}

// Every pair's sound plays as its question shows: on a system without a sound device the window
// says why nothing is heard once, and after that only resets its buttons.
void TestStudyWindows::noSoundDeviceSaidOnce()
{
    AutoPlayAudio = 1;
    StudyHooks.SetExitDeckEnabled = [](bool) {};
    // The fake backend reports no sound device for every sound it opens.
    test::FakeMediaBackend::noSoundDevice() = true;
    // A watch interval of 0 lets the player's checks run on the next events; -1 is set back before
    // the final checks, so it is restored even when one of them fails.
    kit::MediaPlayer::setWatchIntervalForTests(0);
    // Pairs 1 and 2, rows 0 and 1, each get a sound of their own.
    for (int n : {1, 2}) {
        const QString file = QStringLiteral("short%1.wav").arg(n);
        test::writeFile(dir->filePath(file), test::soundBytes());
        DeckTable->cell(n - 1, colQMedia).content = kit::RichContent::fromPlainText(file);
    }
    kit::DialogScript script;
    script.answer(QStringLiteral("Can't Open File"));
    showPair(1);
    QTRY_VERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(QStringLiteral("Can't Open File")).contains(QStringLiteral("no sound device")));
    question->hide();
    showPair(2);
    // Twenty rounds of events give a second report the chance to appear.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    kit::MediaPlayer::setWatchIntervalForTests(-1);
    QVERIFY2(script.done(), qPrintable(script.why())); // not a second time
    // The second sound is still opened; only the report is left out.
    QVERIFY(test::FakeMediaBackend::log().contains(QStringLiteral("open ") + dir->filePath(QStringLiteral("short2.wav"))));
    for (QToolButton* b : question->MP1Buttons)
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
}

void TestStudyWindows::counters()
{
    // 7 right and 1 wrong: the total is 8, and 7 out of 8 is 87.5, which shows as "88 %".
    StatusCorrect = 7;
    StatusIncorrect = 1;
    QAMode = qaLeitner;
    showPair(1);
    QCOMPARE(question->PTotal->text(), QStringLiteral("8"));
    QCOMPARE(question->PPercent->text(), QStringLiteral("88 %"));
    QVERIFY(question->PLBox->isVisible());
    QCOMPARE(question->windowTitle(), QStringLiteral("Question - Leitner Box System Mode - cycle.qzs"));
}

void TestStudyWindows::keepQuestionOpen()
{
    // KeepQOpen leaves the question window up beside the answer window.
    KeepQOpen = 1;
    showPair(1);
    QTest::mouseClick(qButton("BBDispAns"), Qt::LeftButton);
    QVERIFY(question->isVisible()); // handed over, not hidden
    QVERIFY(answer->isVisible());
    // BBIncorrect records a wrong answer for pair 1, marks it missed and moves to another pair.
    QTest::mouseClick(aButton("BBIncorrect"), Qt::LeftButton);
    QCOMPARE(PairIncorrectTotal[1], 1);
    QCOMPARE(PairPassState[1], int(psMissed));
    QVERIFY(question->isVisible());
    QVERIFY(CurrentPairNo != 1);
    QCOMPARE(question->PQNumber->text(), QString::number(CurrentPairNo)); // shown afresh
}

void TestStudyWindows::automaticChoiceOfStandardPair()
{
    // Without a pool of other pairs the pair's own answer is its one choice.
    PseudoMCOn = true;
    // PseudoMCOn makes choices for a standard pair, and RealMCPair stays false for them.
    showPair(1);
    QVERIFY(question->MC->isVisible());
    QVERIFY(!RealMCPair);
    QVERIFY(question->BBMC[1]->isVisible());
    QVERIFY(!question->BBMC[2]->isVisible());
    QVERIFY2(questionText().contains(QStringLiteral("1. Rome")), qPrintable(questionText()));
    QTest::mouseClick(question->BBMC[1], Qt::LeftButton);
    QTest::mouseClick(qButton("BBMCAll"), Qt::LeftButton);
    QCOMPARE(AnswerWork.GivenAnswer[1]->plainText(), QStringLiteral("A"));  // every shown choice
    QVERIFY(AnswerCorrect);
    QVERIFY(answer->MC->isVisible());
}

void TestStudyWindows::reversedFillInShowsTheWord()
{
    // Pair 5 with one accepted answer, asked from its answer side: the answer's text, a blank
    // line and the word; the question's text is what must be typed.
    DeckTable->cell(4, colFillIn2).content.clear();
    // AnsFirst with only one accepted answer lets pair 5 be asked from its answer side.
    AnsFirst = 1;
    showPair(5);
    QCOMPARE(ReversedShowing, 1);
    QCOMPARE(ReversedPseudoFIB, 1);
    QVERIFY(question->FI->isVisible());
    // The question shows the answer's text, a blank line and the word: "Paris", "", "Paris".
    QCOMPARE(questionText(), QStringLiteral("Paris\n\nParis"));
    // The expected entry is the pair's question text, blank marker included.
    QTest::keyClicks(question->EBFillIn, QStringLiteral("The capital of France is ____"));
    QTest::mouseClick(qButton("BBCheckFI"), Qt::LeftButton);
    QVERIFY(AnswerCorrect);
}

void TestStudyWindows::windowKeepsItsMinimumSize()
{
    QLeft = 50000; // a place stored on a larger screen
    QTop = 40000;
    QWidth = 700;
    showPair(1);
    // The off-screen place is replaced by (30, 52), the place this setup expects, while the stored
    // width of 700 is kept.
    QCOMPARE(QLeft, 30);
    QCOMPARE(QTop, 52);
    QCOMPARE(question->frameGeometry().topLeft(), QPoint(30, 52));  // a place is the frame place
    QCOMPARE(question->width(), 700);
    // A resize below the minimum is held at MinWidth and MinHeight.
    question->resize(300, 200);
    QVERIFY(question->width() >= question->MinWidth);
    QVERIFY(question->height() >= question->MinHeight);
    // The hand-over writes the question window's size back to QWidth and QHeight.
    QTest::mouseClick(qButton("BBDispAns"), Qt::LeftButton);
    QCOMPARE(QWidth, question->width());
    QCOMPARE(QHeight, question->height());
}

void TestStudyWindows::unreadableAnswerIsReported()
{
    showPair(1);
    CurrentPairNo = 99; // the pair went away between question and answer
    kit::DialogScript script;
    script.answer(QStringLiteral("Answer Syntax Error"));
    QTest::mouseClick(qButton("BBDispAns"), Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(answer->isVisible());
    // An answer that failed to load is shown ungraded and empty, and BBTryAgain is disabled.
    QVERIFY(!answer->graded());
    QCOMPARE(answerText(), QString());
    QVERIFY(answer->MC->isVisible());
    QVERIFY(!answer->BBTryAgain->isEnabled());
    // BBNextQ records nothing for any pair and goes on to a valid pair.
    QTest::mouseClick(aButton("BBNextQ"), Qt::LeftButton);
    QCOMPARE(StatusCorrect + StatusIncorrect, 0);
    for (int n = 1; n <= PairCount; ++n)
        QCOMPARE(PairCorrectTotal[n] + PairIncorrectTotal[n], 0);
    QVERIFY(question->isVisible());
    QVERIFY(CurrentPairNo >= 1 && CurrentPairNo <= PairCount);
}

void TestStudyWindows::previewRecordsNothing()
{
    int editorShown = 0;
    StudyHooks.ShowEditor = [&editorShown] { ++editorShown; };
    // PreviewFromEditor changes the window title and makes the run a preview.
    PreviewFromEditor = true;
    showPair(2);
    QCOMPARE(question->windowTitle(), QStringLiteral("Question - Preview from Editor - cycle.qzs"));
    QTest::mouseClick(question->BBMC[1], Qt::LeftButton);
    QTest::mouseClick(question->BBMC[3], Qt::LeftButton);
    QTest::mouseClick(qButton("BBMCAll"), Qt::LeftButton);
    QVERIFY(AnswerCorrect);
    // After a right answer BBNextQ returns to the editor exactly once, clears the flag, hides the
    // question window and records nothing.
    QTest::mouseClick(aButton("BBNextQ"), Qt::LeftButton);
    QCOMPARE(editorShown, 1);
    QVERIFY(!PreviewFromEditor);
    QVERIFY(!question->isVisible());
    QCOMPARE(PairCorrectTotal[2], 0);
    QCOMPARE(StatusCorrect, 0);
}

void TestStudyWindows::noMediaPlayerUntilASoundPlays()
{
    showPair(1);
    QVERIFY(questionText().contains(QStringLiteral("capital of Italy")));
    // At the first showing the sound file does not exist, so no player is built; once it is
    // written, the next showing builds exactly one.
    QCOMPARE(test::FakeMediaBackend::made(), 0);
    test::writeFile(dir->filePath(QStringLiteral("CYCLEQ1.WAV")), test::soundBytes());
    question->hide();
    showPair(1);
    QCOMPARE(test::FakeMediaBackend::made(), 1);
}

void TestStudyWindows::enterTakesTheDefaultButton_data()
{
    // A self-graded pair gives the focus to BBDispAns; a fill-in pair gives it to its box, where
    // the word is typed first.
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("focused");
    QTest::newRow("self-graded pair") << 1 << QString() << QStringLiteral("BBDispAns");
    QTest::newRow("fill-in pair") << 5 << QStringLiteral("Paris") << QStringLiteral("EBFillIn");
}

// The whole cycle by keyboard, as the Tutorial teaches it: Enter takes the shown panel's default
// button in both windows, and the control that has the focus shows it.
void TestStudyWindows::enterTakesTheDefaultButton()
{
    QFETCH(int, pair);
    QFETCH(QString, typed);
    QFETCH(QString, focused);
    StudyHooks.SetExitDeckEnabled = [](bool) {};
    showPair(pair);
    // Focus goes only to an active window, so each check waits for the window to be activated.
    QVERIFY(QTest::qWaitForWindowActive(question.get()));
    // Object names are compared so that a missing focus widget shows as an empty name in the
    // failure.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focused);
    QVERIFY(question->testAttribute(Qt::WA_KeyboardFocusChange));  // the focus outline shows
    if (!typed.isEmpty())
        QTest::keyClicks(QApplication::focusWidget(), typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!question->isVisible());
    QVERIFY(answer->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(answer.get()));
    // The default button of the answer window depends on which panel it shows: BBCorrect when DE
    // is visible, otherwise BBNextQ.
    QPushButton* expected = answer->DE->isVisible() ? aButton("BBCorrect") : aButton("BBNextQ");
    QCOMPARE(QApplication::focusWidget(), expected);
    QVERIFY(expected->isDefault());
    QVERIFY(answer->testAttribute(Qt::WA_KeyboardFocusChange));
    // The keypad Enter acts like Return and grades the pair as right.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!answer->isVisible());
    QCOMPARE(PairCorrectTotal[pair], 1);
    QVERIFY(question->isVisible());
    QVERIFY(CurrentPairNo != pair);
    // Page Down takes the focus to the text, so that the keys scroll it.
    QVERIFY(QTest::qWaitForWindowActive(question.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(question->Memo1));
}

// The stored place of the question window (here its default) would cover the main window's menus
// and status line: the window goes below the main window's frame and gives up height to fit.
void TestStudyWindows::questionWindowLeavesTheMainWindowVisible()
{
    // A widget named TFMain at (10, 10), 600 by 125, is shown before the question window.
    QWidget main;
    main.setObjectName(QStringLiteral("TFMain"));
    main.setGeometry(10, 10, 600, 125);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    showPair(1);
    QVERIFY(!question->frameGeometry().intersects(main.frameGeometry()));
    // The question's frame starts on the first pixel row below the bottom of TFMain's frame, and
    // keeps its stored left edge.
    QCOMPARE(question->frameGeometry().top(), main.frameGeometry().bottom() + 1);
    QCOMPARE(question->frameGeometry().left(), QLeft);
    const QRect available = question->screen()->availableGeometry();
    // Either the window fits on the screen, or it has already given up height down to MinHeight.
    QVERIFY(question->frameGeometry().bottom() <= available.bottom() || question->height() == question->MinHeight);
    // The place kept is the frame's, and the window comes back there.
    QTest::mouseClick(qButton("BBDispAns"), Qt::LeftButton);
    QCOMPARE(QPoint(QLeft, QTop), question->frameGeometry().topLeft());
}

// Buttons whose commands this build does not have are disabled even where the show would enable
// them (a graded answer enables "My Answer"): never enabled and silent.
void TestStudyWindows::commandsToComeStayDisabled()
{
    StudyHooks.SetExitDeckEnabled = [](bool) {};
    showPair(5);
    // Each name listed here must exist and stay disabled.
    for (const char* name : {"SBToggleBrowse"}) {
        auto* w = question->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(w && !w->isEnabled(), name);
    }
    QTest::keyClicks(question->EBFillIn, QStringLiteral("Paris"));
    QTest::mouseClick(qButton("BBCheckFI"), Qt::LeftButton);
    QVERIFY(answer->isVisible());
    // A graded fill-in answer still enables BBNextQ, so only the listed commands stay off.
    QVERIFY(aButton("BBNextQ")->isEnabled());
}

void TestStudyWindows::nothingCutAtTheSmallestSize_data()
{
    // panel names the button panel the window shows for that pair and is checked by object name;
    // the glossary rows repeat for each skin.
    QTest::addColumn<bool>("answerWindow");
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("glossary");  // the glossary row beside the fill-in boxes
    QTest::addColumn<QString>("skin");
    const QString longName = QStringLiteral("Geography of the Southern European Capitals");
    const QString none = QStringLiteral("None");
    QTest::newRow("question") << false << 1 << "DE" << QStringLiteral("Geography") << false << none;
    QTest::newRow("question, long category") << false << 1 << "DE" << longName << false << none;
    QTest::newRow("question, choices") << false << 2 << "MC" << QStringLiteral("Geography") << false << none;
    QTest::newRow("question, fill-in") << false << 5 << "FI" << QStringLiteral("Geography") << false << none;
    QTest::newRow("question, blanks") << false << 6 << "CO" << QStringLiteral("Geography") << false << none;
    for (const QString& skin : {none, QStringLiteral("Blue Glow"), QStringLiteral("Meadow"), QStringLiteral("Slate")}) {
        QTest::addRow("question, fill-in, glossary, %s", qPrintable(skin))
            << false << 5 << "FI" << QStringLiteral("Geography") << true << skin;
        QTest::addRow("question, blanks, glossary, %s", qPrintable(skin))
            << false << 6 << "CO" << QStringLiteral("Geography") << true << skin;
    }
    QTest::newRow("answer") << true << 1 << "DE" << QStringLiteral("Geography") << false << none;
    QTest::newRow("answer, long category") << true << 1 << "DE" << longName << false << none;
    // Pair 2 is submitted by BBMCAll with no choice clicked, so the answer window shows a graded
    // answer.
    QTest::newRow("answer, graded") << true << 2 << "MC" << QStringLiteral("Geography") << false << none;
}

void TestStudyWindows::glossaryRowWholeWithALargeFont_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<int>("pair");
    // Three skins times the two fill-in pairs, 5 and 6.
    for (const char* skin : {"None", "Blue Glow", "Slate"}) {
        QTest::addRow("%s, fill-in", skin) << QString::fromLatin1(skin) << 5;
        QTest::addRow("%s, blanks", skin) << QString::fromLatin1(skin) << 6;
    }
}

// With a 14-point bold menu font the question window at its smallest still shows the glossary
// set's caption whole, inside the window.
void TestStudyWindows::glossaryRowWholeWithALargeFont()
{
    QFETCH(QString, skin);
    QFETCH(int, pair);
    // The scope guard restores the plain style when the test leaves, also after a failed check.
    kit::Skins::apply(kit::Folders::installedData(), skin);
    const auto plainStyle = qScopeGuard([] { kit::Skins::apply(QString(), kit::Skins::none()); });
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPointSize(14);
    big.setBold(true);
    // The main font hook returns the 14-point bold font, and the label must take that size.
    StudyHooks.MainFont = [big] { return big; };
    StudyHooks.SetExitDeckEnabled = [](bool) {};
    ShowGlossary = 1;
    // Sizes of 100 are pulled up to the window's minimum.
    QWidth = 100;
    QHeight = 100;
    showPair(pair);
    QVERIFY(question->isVisible());
    question->resize(question->MinWidth, question->MinHeight);
    // Pair 6 shows its caption in LGlossarySetC, and the single blank in LGlossarySet.
    auto* label = question->findChild<QLabel*>(pair == 6 ? QStringLiteral("LGlossarySetC") : QStringLiteral("LGlossarySet"));
    QVERIFY(label && label->isVisibleTo(question.get()));
    QCOMPARE(label->font().pointSize(), 14);
    // The text's pixel width must not exceed the label's width, so the caption is not cut.
    const int text = label->fontMetrics().horizontalAdvance(label->text());
    QVERIFY2(text <= label->width(), qPrintable(QStringLiteral("%1 pixels of text in %2").arg(text).arg(label->width())));
    // The label's rectangle in window coordinates must lie wholly inside the window.
    const QRect inWindow(label->mapTo(question.get(), QPoint(0, 0)), label->size());
    QVERIFY(question->rect().contains(inWindow));
}

void TestStudyWindows::panelTextReadableUnderEverySkin_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("answerWindow");
    QTest::addColumn<int>("colourCoding");
    QStringList skins{kit::Skins::none()};
    // Skin names come from the shipped files without the ".skn" ending: "name.skn" gives "name".
    for (const QString& file : QDir(QStringLiteral(QM_SOURCE_DIR "/data/Skins")).entryList({QStringLiteral("*.skn")}))
        skins << file.chopped(4);
    // No skin plus the files: more than three in all.
    QVERIFY(skins.size() > 3);
    for (const QString& skin : std::as_const(skins)) {
        for (int coding : {0, 1}) {
            QTest::addRow("%s, question, colour coding %d", qPrintable(skin), coding) << skin << false << coding;
            QTest::addRow("%s, answer, colour coding %d", qPrintable(skin), coding) << skin << true << coding;
        }
    }
}

// Every shipped skin: each panel of the status band that shows a text (category, pair number,
// counters) draws it with a contrast of at least 4.5:1 to the panel's colour, as drawn on screen.
void TestStudyWindows::panelTextReadableUnderEverySkin()
{
    QFETCH(QString, skin);
    QFETCH(bool, answerWindow);
    QFETCH(int, colourCoding);
    // Skins are applied from the source tree's data, and the check confirms that the skin took
    // effect.
    kit::Skins::apply(QStringLiteral(QM_SOURCE_DIR "/data"), skin);
    const auto plainStyle = qScopeGuard([] { kit::Skins::apply(QString(), kit::Skins::none()); });
    QCOMPARE(kit::Skins::current().name, skin);
    MainSkin = skin;
    // Panels get their colour from the current skin through this hook.
    StudyHooks.PanelColor = [] { return kit::Skins::current().panelColor; };
    StudyHooks.SetExitDeckEnabled = [](bool) {};
    AllowColorCoding = colourCoding;
    // Session counters are set so that the counter panels show text.
    StatusCorrect = 3;
    StatusIncorrect = 1;
    showPair(1);
    if (answerWindow)
        QTest::mouseClick(qButton("BBDispAns"), Qt::LeftButton);
    QWidget* window = answerWindow ? static_cast<QWidget*>(answer.get()) : static_cast<QWidget*>(question.get());
    QVERIFY(window->isVisible());
    // Relative luminance from 8-bit sRGB channels, linearised per channel and weighted.
    auto luminance = [](QRgb rgb) {
        auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(qRed(rgb) / 255.0) + 0.7152 * linear(qGreen(rgb) / 255.0) +
               0.0722 * linear(qBlue(rgb) / 255.0);
    };
    int checked = 0;
    for (QLabel* panel : window->findChild<QWidget*>(QStringLiteral("StatusPanel"))->findChildren<QLabel*>()) {
        if (!panel->isVisibleTo(window) || panel->text().isEmpty())
            continue;
        // contentsRect leaves out the frame, so only fill and text are measured.
        const QImage drawn = panel->grab(panel->contentsRect()).toImage(); // without the frame
        // The panel shows the colour it was given (a corner holds no text).
        QCOMPARE(QColor(drawn.pixel(1, 1)), panel->palette().color(QPalette::Window));
        // Contrast is (lighter + 0.05) / (darker + 0.05): black on white gives 1.05 / 0.05 = 21.
        const double background = luminance(drawn.pixel(1, 1));
        // The text's strongest pixel against the background (glyph stems are drawn in full colour).
        double best = 1.0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const double l = luminance(drawn.pixel(x, y));
                best = std::max(best, (std::max(l, background) + 0.05) / (std::min(l, background) + 0.05));
            }
        }
        QVERIFY2(best >= 4.5, qPrintable(panel->objectName() + QStringLiteral(" \"") + panel->text() +
                                         QStringLiteral("\" on ") + panel->palette().color(QPalette::Window).name() +
                                         QStringLiteral(": contrast ") + QString::number(best)));
        ++checked;
    }
    QVERIFY(checked >= 2); // at least the category and the pair number
}

// At the windows' smallest size every control of the status band and of the button panel has at
// least the room it asks for and lies inside its window; the media buttons show icons.
void TestStudyWindows::nothingCutAtTheSmallestSize()
{
    QFETCH(bool, answerWindow);
    QFETCH(int, pair);
    QFETCH(QString, panel);
    QFETCH(QString, category);
    QFETCH(bool, glossary);
    QFETCH(QString, skin);
    kit::Skins::apply(kit::Folders::installedData(), skin);
    const auto plainStyle = qScopeGuard([] { kit::Skins::apply(QString(), kit::Skins::none()); });
    QCOMPARE(kit::Skins::current().name, skin);
    ShowGlossary = glossary ? 1 : 0;
    StudyHooks.SetExitDeckEnabled = [](bool) {};
    QWidth = 100;  // pulled up to the smallest size
    QHeight = 100;
    AWidth = 100;
    AHeight = 100;
    showPair(pair);
    // The answer rows use pairs 1 and 2, which hand over with BBDispAns and BBMCAll.
    if (answerWindow)
        QTest::mouseClick(qButton(pair == 1 ? "BBDispAns" : "BBMCAll"), Qt::LeftButton);
    QWidget* window = answerWindow ? static_cast<QWidget*>(answer.get()) : static_cast<QWidget*>(question.get());
    QVERIFY(window->isVisible());
    // Both windows are sized to the question window's minimum.
    window->resize(question->MinWidth, question->MinHeight);
    auto* categoryPanel = window->findChild<QLabel*>(QStringLiteral("PCategory"));
    categoryPanel->setText(category);
    window->resize(question->MinWidth + 1, question->MinHeight);  // lays the band out again
    window->resize(question->MinWidth, question->MinHeight);
    QCOMPARE(window->width(), question->MinWidth);

    auto* band = window->findChild<QWidget*>(QStringLiteral("StatusPanel"));
    QList<QWidget*> checked;
    // The status band's direct children, together with every descendant of the button panel, are
    // checked.
    for (QWidget* w : band->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        checked << w;
    QWidget* buttons = window->findChild<QWidget*>(panel);
    QVERIFY(buttons->isVisible());
    for (QWidget* w : buttons->findChildren<QWidget*>())
        checked << w;
    for (QWidget* w : std::as_const(checked)) {
        // Hidden controls are skipped, since they take no room.
        if (!w->isVisibleTo(window))
            continue;
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        QVERIFY2(window->rect().contains(inWindow), qPrintable(w->objectName()));
        // Strips '&' mnemonics, measures the widest trimmed line and adds a margin: twice the
        // frame width for a QFrame (labels are QFrames), otherwise 6 pixels. A label with frame
        // width 1 needs its text width plus 2.
        auto textFits = [](const QWidget* widget, QString text) {
            int widest = 0;
            for (const QString& line : text.remove(QLatin1Char('&')).split(QLatin1Char('\n')))
                widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line.trimmed()));
            const int frame = qobject_cast<const QFrame*>(widget) ? 2 * qobject_cast<const QFrame*>(widget)->frameWidth() : 6;
            return widest + frame <= widget->width();
        };
        auto* label = qobject_cast<QLabel*>(w);
        auto* tool = qobject_cast<QToolButton*>(w);
        // The order of the checks matters: wrapped labels are checked by height for their width,
        // icon-only tool buttons by icon width before the general button text check, and anything
        // else by its minimum size hint.
        if (label && label->wordWrap())
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(w->objectName()));
        else if (label && !label->text().isEmpty())
            QVERIFY2(textFits(label, label->text()), qPrintable(w->objectName()));
        else if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            QVERIFY2(w->width() >= tool->iconSize().width(), qPrintable(w->objectName()));
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            QVERIFY2(textFits(button, button->text()), qPrintable(w->objectName()));
        else
            QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(w->objectName()));
    }
    // The text area starts below the status band, however many lines it took.
    QVERIFY(window->findChild<QWidget*>(QStringLiteral("ScrollBox2"))->y() >= band->geometry().bottom());
    // The question window's media buttons start with MP1, the answer window's with MP2.
    const char* prefix = answerWindow ? "MP2" : "MP1";
    for (const char* name : {"Play", "Stop", "Prev"}) {
        auto* b = window->findChild<QToolButton*>(QLatin1String(prefix) + QLatin1String(name));
        QVERIFY(b);
        QVERIFY2(!b->icon().isNull(), name);
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    // The caption reads "Current Glossary Set:" and does not wrap.
    if (glossary) {
        // The set's caption stays on one line, whole.
        auto* setLabel = buttons->findChild<QLabel*>(panel == QLatin1String("CO") ? QStringLiteral("LGlossarySetC")
                                                                                 : QStringLiteral("LGlossarySet"));
        QVERIFY(setLabel && setLabel->isVisibleTo(window));
        QCOMPARE(setLabel->text(), QStringLiteral("Current Glossary Set:"));
        QVERIFY(!setLabel->wordWrap());
    }
}

void TestStudyWindows::answerBoxesTypeInTheDeckStyle_data()
{
    QTest::addColumn<int>("pair");
    QTest::addColumn<bool>("reversed");
    // Normal rows type in style 2; the reversed row types in style 1.
    QTest::addColumn<int>("style");  // the deck's text style the boxes type in
    QTest::newRow("one blank") << 5 << false << 2;
    QTest::newRow("several blanks") << 6 << false << 2;
    QTest::newRow("one blank asked from the answer") << 5 << true << 1;
}

// An answer is typed in the deck's answer text style (font, size, colour), the text it is
// compared with, beside the question in the question style; a blank asked from the answer side
// is filled with question text.
void TestStudyWindows::answerBoxesTypeInTheDeckStyle()
{
    QFETCH(int, pair);
    QFETCH(bool, reversed);
    QFETCH(int, style);
    // Styles 1 and 2 are changed below, so at least three styles must exist.
    QVERIFY(DeckDocument.styles.textStyles.size() > 2);
    const QList<std::tuple<QString, double, bool, QColor>> looks{
        {QStringLiteral("DejaVu Sans Mono"), 15, true, QColor(0x20, 0x40, 0x90)},
        {QStringLiteral("DejaVu Serif"), 17, false, QColor(0x90, 0x20, 0x30)}};
    // looks[0] goes to style 1 and looks[1] to style 2, each with its own font, size, slant and
    // colour.
    for (int i = 1; i <= 2; ++i) {
        kit::RichTextStyle& s = DeckDocument.styles.textStyles[i];
        std::tie(s.fontFamily, s.pointSize, s.italic, s.color) = looks[i - 1];
    }
    if (reversed) {
        // Clearing pair 5's second accepted answer lets it be asked from the answer side, as in
        // reversedFillInShowsTheWord.
        DeckTable->cell(4, colFillIn2).content.clear();
        AnsFirst = 1;
    }
    showPair(pair);
    QCOMPARE(ReversedShowing, reversed ? 1 : 0);
    // Style 2 takes looks[1]: "DejaVu Serif", 17 points, not italic.
    const auto& [family, size, italic, colour] = looks[style - 1];
    QList<QLineEdit*> boxes{question->EBFillIn};
    // Pair 6 types into its two blank boxes instead of the single one.
    if (pair == 6)
        boxes = {question->EFIM[1], question->EFIM[2]};
    for (QLineEdit* box : boxes) {
        QVERIFY(box->isVisibleTo(question.get()));
        QCOMPARE(box->font().family(), family);
        QCOMPARE(box->font().pointSizeF(), size);
        QCOMPARE(box->font().italic(), italic);
        // The colour is checked by its "#rrggbb" name: QColor(0x20, 0x40, 0x90) gives "#204090".
        QVERIFY2(box->styleSheet().contains(QStringLiteral("color: ") + colour.name()), qPrintable(box->styleSheet()));
        // The box is tall enough for its font.
        QVERIFY(box->height() >= box->minimumSizeHint().height());
    }
}

QM_TEST_MAIN(TestStudyWindows)
#include "tst_StudyWindows.moc"
