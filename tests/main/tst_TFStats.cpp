/*
 * Checks the file statistics dialog, and the counting routine behind it, against decks built
 * directly in the global pair arrays. Each test resets program state in init and sizes the arrays
 * with deckOf. It then fills per-pair flags, categories, history, Leitner boxes or answer counts.
 * Counting tests call CountFileStatistics and check the returned struct. Dialog tests show a
 * TFStats and check its labels, group boxes, title and placement. Any message box a click raises
 * is answered ahead of time through a DialogScript, and script.done is checked after the click.
 */
#include "core/DeckStore.h"
#include "core/FileStatistics.h"
#include "core/Globals.h"
#include "kit/base/DialogScript.h"
#include "kit/widgets/WindowPlace.h"
#include "main/TFStats.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace qm;
using qm::kit::DialogScript;
using qm::kit::MsgResult;

class TestTFStats : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { FreePairArrays(); }

    void flagCounts_data();
    void flagCounts();
    void categories();
    void historyAndSums();
    void leitnerLabels_data();
    void leitnerLabels();
    void clearButtons_data();
    void clearButtons();
    void compiledNameEndsInQzz();
    void opensCentredOverAMainWindowAtTheTopLeft();
    void deckInUserFilesShowsARecognisablePath();

private:
    void deckOf(int pairs);
};

// Resets global state and frees the arrays before each test, so one test's deck never carries into
// the next; cleanup frees them again afterwards.
void TestTFStats::init()
{
    ResetProgramState();
    FreePairArrays();
}

// Allocates the arrays and sets PairCount to match. Every test writes pairs at indexes 1 to pairs,
// so slot 0 is never a pair.
void TestTFStats::deckOf(int pairs)
{
    AllocatePairArrays(pairs);
    PairCount = pairs;
}

// Each row gives per-pair flag values and the expected priority and disabled counts. In "both
// counts twice" a single flag of 3 adds one to each count. In "above 5 is disabled" flags 6 and 7
// both count as disabled, but only one of them as priority, giving 1 and 2.
void TestTFStats::flagCounts_data()
{
    QTest::addColumn<QList<int>>("flags");
    QTest::addColumn<int>("priority");
    QTest::addColumn<int>("disabled");
    QTest::newRow("none") << QList<int>{0, 0, 0} << 0 << 0;
    QTest::newRow("priority") << QList<int>{1, 0, 1} << 2 << 0;
    QTest::newRow("disabled") << QList<int>{2, 0, 0} << 0 << 1;
    QTest::newRow("both counts twice") << QList<int>{3, 0, 0} << 1 << 1;
    QTest::newRow("4 and 5 are neither disabled") << QList<int>{4, 5, 0} << 1 << 0;
    QTest::newRow("above 5 is disabled") << QList<int>{6, 7, 0} << 1 << 2;
}

void TestTFStats::flagCounts()
{
    QFETCH(QList<int>, flags);
    QFETCH(int, priority);
    QFETCH(int, disabled);
    deckOf(static_cast<int>(flags.size()));
    // List entry n-1 goes into slot n because the pair arrays start at index 1.
    for (int n = 1; n <= flags.size(); ++n)
        PairFlags[static_cast<size_t>(n)] = flags[n - 1];
    const TFileStatistics stats = CountFileStatistics();
    QCOMPARE(stats.priority, priority);
    QCOMPARE(stats.disabled, disabled);
    QCOMPARE(stats.pairs, static_cast<int>(flags.size()));
}

void TestTFStats::categories()
{
    deckOf(5);
    QCOMPARE(CountFileStatistics().categories, 0);  // every slot "0"
    PairCategories[1] = QStringLiteral("Verbs");
    PairCategories[2] = QStringLiteral("Nouns");
    // The repeated "Verbs" in slot 3 must not add a category; slot 5 stays at its initial value
    // and adds none either.
    PairCategories[3] = QStringLiteral("Verbs");
    PairCategories[4] = QStringLiteral("verbs");  // case counts
    const TFileStatistics stats = CountFileStatistics();
    QCOMPARE(stats.categories, 3);
    // Names are kept in first-seen order from index 0, and the slot after the last name is left
    // empty.
    QCOMPARE(CategoryNames[0], QStringLiteral("Verbs"));
    QCOMPARE(CategoryNames[1], QStringLiteral("Nouns"));
    QCOMPARE(CategoryNames[2], QStringLiteral("verbs"));
    QVERIFY(CategoryNames[3].isEmpty());
}

void TestTFStats::historyAndSums()
{
    deckOf(4);
    // Statuses 0, 1, 2, 2 give one unlearned pair, one short-term pair and two long-term pairs.
    const int history[] = {0, 1, 2, 2};
    for (size_t n = 1; n <= 4; ++n) {
        PairHistoryStatus[n] = history[n - 1];
        PairCorrectToday[n] = 1;
        PairIncorrectToday[n] = 2;
        PairCorrectTotal[n] = 10;
        PairIncorrectTotal[n] = 20;
    }
    const TFileStatistics stats = CountFileStatistics();
    QCOMPARE(stats.unlearned, 1);
    QCOMPARE(stats.shortTerm, 1);
    QCOMPARE(stats.longTerm, 2);
    // Each sum runs over all four pairs: 4×1=4, 4×2=8, 4×10=40 and 4×20=80.
    QCOMPARE(stats.correctToday, 4);
    QCOMPARE(stats.incorrectToday, 8);
    QCOMPARE(stats.correctTotal, 40);
    QCOMPARE(stats.incorrectTotal, 80);
}

// Each row gives a box count and how many box labels must be visible; the two are equal in every
// row.
void TestTFStats::leitnerLabels_data()
{
    QTest::addColumn<int>("boxCount");
    QTest::addColumn<int>("visibleBoxes");
    QTest::newRow("three boxes") << 3 << 3;
    QTest::newRow("five boxes") << 5 << 5;
    QTest::newRow("nine boxes") << 9 << 9;
}

void TestTFStats::leitnerLabels()
{
    QFETCH(int, boxCount);
    QFETCH(int, visibleBoxes);
    deckOf(3);
    // One pair in box 1 and two in box 3 give the labels "Box 1 - 1" and "Box 3 - 2".
    PairLeitnerBox[1] = 1;
    PairLeitnerBox[2] = 3;
    PairLeitnerBox[3] = 3;
    QAMode = qaLeitner;
    LeitnerBoxCount = boxCount;
    TFStats stats;
    // The dialog is shown before FormShow because QWidget::isVisible is false for every child of a
    // hidden window, which would make the visibility checks meaningless.
    stats.show();
    stats.FormShow();
    QVERIFY(!stats.GroupBox2->isVisible());
    QVERIFY(stats.GroupBox4->isVisible());
    QCOMPARE(stats.LB[1]->text(), QStringLiteral("Box 1 - 1"));
    QCOMPARE(stats.LB[3]->text(), QStringLiteral("Box 3 - 2"));
    // LB is indexed 1 to 9; labels for boxes beyond LeitnerBoxCount must be hidden.
    for (int n = 1; n <= 9; ++n)
        QCOMPARE(stats.LB[static_cast<size_t>(n)]->isVisible(), n <= visibleBoxes);

    // Calling FormShow again after switching mode swaps which group box is visible, so the mode is
    // read anew on every FormShow.
    QAMode = qaEqual;
    stats.FormShow();
    QVERIFY(stats.GroupBox2->isVisible());
    QVERIFY(!stats.GroupBox4->isVisible());
}

// Each row pairs a clear button with the message box title the script waits for, answered once
// with yes and once with no.
void TestTFStats::clearButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("yes");
    QTest::newRow("today yes") << "BBClearToday" << "Reset Today's Statistics" << true;
    QTest::newRow("today no") << "BBClearToday" << "Reset Today's Statistics" << false;
    QTest::newRow("long term yes") << "BBClearLongTerm" << "Reset Long Term Statistics" << true;
    QTest::newRow("long term no") << "BBClearLongTerm" << "Reset Long Term Statistics" << false;
}

void TestTFStats::clearButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(bool, yes);
    // Two pairs with 3, 4, 5 and 6 make the labels read 6, 8, 10 and 12 until something is
    // cleared.
    deckOf(2);
    for (size_t n = 1; n <= 2; ++n) {
        PairCorrectToday[n] = 3;
        PairIncorrectToday[n] = 4;
        PairCorrectTotal[n] = 5;
        PairIncorrectTotal[n] = 6;
    }
    TFStats stats;
    stats.show();
    stats.FormShow();
    DialogScript script;
    // The answer is queued before the click because the click raises a modal question that the
    // script must answer.
    script.answer(caption, yes ? MsgResult::Yes : MsgResult::No);
    stats.findChild<QPushButton*>(button)->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(stats.isVisible());  // recounted in place, still open

    // Only the clicked button's pair of counters drops to 0, and only on yes; on no all four
    // labels keep the doubled sums.
    const bool today = button == QLatin1String("BBClearToday");
    const bool clearedToday = yes && today;
    const bool clearedLong = yes && !today;
    QCOMPARE(stats.LCorrectToday->text(), clearedToday ? QStringLiteral("0") : QStringLiteral("6"));
    QCOMPARE(stats.LIncorrectToday->text(), clearedToday ? QStringLiteral("0") : QStringLiteral("8"));
    QCOMPARE(stats.LCorrectSLC->text(), clearedLong ? QStringLiteral("0") : QStringLiteral("10"));
    QCOMPARE(stats.LIncorrectSLC->text(), clearedLong ? QStringLiteral("0") : QStringLiteral("12"));
    // Pair 2 is checked as a sample to show that clearing writes through to the arrays, not just
    // to the labels.
    QCOMPARE(PairCorrectToday[2], clearedToday ? 0 : 3);
    QCOMPARE(PairIncorrectTotal[2], clearedLong ? 0 : 6);
}

// A study-kind deck whose path ends in .qzs is shown under the same name with a .qzz extension.
void TestTFStats::compiledNameEndsInQzz()
{
    deckOf(1);
    FileKind = fkStudy;
    StatsDeckPath = QStringLiteral("/tmp/work/multiply.qzs");
    TFStats stats;
    stats.FormShow();
    QVERIFY2(stats.Panel2->text().endsWith(QStringLiteral("/multiply.qzz")), qPrintable(stats.Panel2->text()));
    QCOMPARE(stats.windowTitle(), QStringLiteral("File Statistics for:"));
    // With MultiUser set, FormShow rebuilds the title to include MultiUserID.
    MultiUser = 1;
    MultiUserID = QStringLiteral("AB12");
    stats.FormShow();
    QCOMPARE(stats.windowTitle(), QStringLiteral("File Statistics for Student ID AB12 for:"));
}

// The dialog is parented to a small window at the screen's top left, yet must still be centred in
// the available area. test::notCentred returns an empty string when it is centred.
void TestTFStats::opensCentredOverAMainWindowAtTheTopLeft()
{
    deckOf(2);
    StatsDeckPath = QStringLiteral("/tmp/decks/verbs.qzs");
    QWidget mainWindow;
    mainWindow.setGeometry(0, 0, 200, 100);
    mainWindow.show();
    TFStats stats(&mainWindow);
    DialogScript script;
    QRect shown;
    // The lambda runs while the dialog is open modally, so its frameGeometry is the real on-screen
    // placement; returning Accepted closes it.
    script.modal(QStringLiteral("File Statistics for:"), [&](QDialog* form) {
        shown = form->frameGeometry();
        return int(QDialog::Accepted);
    });
    stats.ShowModal();
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString wrong = test::notCentred(shown, kit::AvailableArea(&stats));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestTFStats::deckInUserFilesShowsARecognisablePath()
{
    deckOf(1);
    StatsDeckPath = QStringLiteral("/home/ann/Documents/My Quizmark Files/Biology Review.qzu");
    TFStats stats;
    // FormShow shortens a long path to "..." followed by the last folder and the file name,
    // keeping the file name's case.
    stats.FormShow();
    // As the disk spells it: "BIOLOGY REVIEW.QZU" would name another file.
    QCOMPARE(stats.Panel2->text(), QStringLiteral(".../My Quizmark Files/Biology Review.qzu"));
}

QM_TEST_MAIN(TestTFStats)
#include "tst_TFStats.moc"
