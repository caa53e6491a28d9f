/*
 * Tests the commands that change pair flags or reset progress, on a deck of four pairs built
 * straight into the pair arrays rather than loaded from a file. Every test resets program state
 * before and after, scripts the dialog the command should show, runs it, and then checks the
 * message and the arrays.
 */
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/PairLists.h"
#include "kit/base/DialogScript.h"
#include "tests/TestMain.h"

using namespace qm;
using kit::DialogScript;
using kit::MsgResult;

class TestPairLists : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reenableKeepsPriority();
    void clearPriorityKeepsDisabled();
    void resetToUnlearned_data();
    void resetToUnlearned();

private:
    /// Four pairs with the flags 0, 1, 2, 3.
    void openDeck();
    // The pair arrays are indexed from 1, so this reads pairs 1 to 4 in order.
    QList<int> flags() const { return {PairFlags[1], PairFlags[2], PairFlags[3], PairFlags[4]}; }
};

void TestPairLists::init()
{
    ResetProgramState();
}

void TestPairLists::cleanup()
{
    ResetProgramState();
}

void TestPairLists::openDeck()
{
    PairCount = 4;
    AllocatePairArrays(4);
    // Each pair gets its own flag value, so every flag bit combination from 0 to 3 appears once;
    // the history status comes out as 1, 2, 0, 1.
    for (int n = 1; n <= 4; ++n) {
        PairFlags[n] = n - 1;
        PairCorrectToday[n] = 3;
        PairLearnedDays[n] = 2;
        PairHistoryStatus[n] = n % 3;
        PairCorrectTotal[n] = 10;
    }
}

void TestPairLists::reenableKeepsPriority()
{
    openDeck();
    DialogScript script;
    script.answer(QStringLiteral("Priority List"));
    ReenableQuestions();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.seen().first().text, QStringLiteral("The disabled Questions have been re-enabled"));
    QCOMPARE(script.seen().first().icon, kit::MsgIcon::Information);
    // Flags {0,1,2,3} become {0,1,0,1}: the bit of value 2 is cleared and the bit of value 1 is
    // kept.
    QCOMPARE(flags(), (QList<int>{0, 1, 0, 1}));
    QVERIFY(PassComplete);
}

void TestPairLists::clearPriorityKeepsDisabled()
{
    openDeck();
    DialogScript script;
    script.answer(QStringLiteral("Priority List"));
    ClearPriorityList();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.seen().first().text, QStringLiteral("The Priority List has been cleared"));
    // Flags {0,1,2,3} become {0,0,2,2}: only the bit of value 1 is cleared.
    QCOMPARE(flags(), (QList<int>{0, 0, 2, 2}));
    QVERIFY(!PassComplete);
}

void TestPairLists::resetToUnlearned_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestPairLists::resetToUnlearned()
{
    QFETCH(bool, confirm);
    openDeck();
    DialogScript script;
    // The confirmation is answered Yes or No, depending on the data row.
    script.answer(QStringLiteral("Reset To Unlearned"), confirm ? MsgResult::Yes : MsgResult::No);
    ResetToUnlearned();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.seen().first().text,
             QStringLiteral("This will reset ALL Questions in this file to Unlearned status - are you sure?"));
    QCOMPARE(script.seen().first().buttons, kit::MsgButtons::YesNo);
    for (int n = 1; n <= 4; ++n) {
        // With No, each counter keeps the value openDeck gave it; for example, pair 3 keeps
        // history status 0.
        QCOMPARE(PairCorrectToday[n], confirm ? 0 : 3);
        QCOMPARE(PairLearnedDays[n], confirm ? 0 : 2);
        QCOMPARE(PairHistoryStatus[n], confirm ? 0 : n % 3);
        QCOMPARE(PairCorrectTotal[n], 10); // the totals are not part of the reset
    }
}

QM_TEST_MAIN(TestPairLists)
#include "tst_PairLists.moc"
