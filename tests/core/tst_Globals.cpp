/*
 * Tests that ResetProgramState brings the globals back to their built-in values and that pair
 * arrays get eleven more slots than asked for.
 */
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "tests/TestMain.h"

using namespace qm;

class TestGlobals : public QObject {
    Q_OBJECT

private slots:
    void resetRestoresBuiltInValues();
    void pairArraysHaveCapacityPlusEleven();
};

// Changes globals of several kinds first, pair arrays included, so the reset must also release the
// arrays.
void TestGlobals::resetRestoresBuiltInValues()
{
    QAMode = qaLeitner;
    PairCount = 17;
    MainSkin = QStringLiteral("None");
    LeitnerIntervals[3] = 99;
    ParamArr[2] = QStringLiteral("deck.qzs");
    CustomColors[2] = QStringLiteral("000000");
    AllocatePairArrays(5);
    ResetProgramState();
    QCOMPARE(QAMode, int(qaEqual));
    QCOMPARE(PairCount, 0);
    QCOMPARE(MainSkin, QStringLiteral("Blue Glow"));
    QCOMPARE(LeitnerIntervals[3], 6);
    QVERIFY(ParamArr[2].isEmpty());
    QCOMPARE(CustomColors[2], QStringLiteral("D8FEFC"));
    QCOMPARE(PairCapacity, 0);
    QVERIFY(PairLastDate.empty());
    QCOMPARE(SettingsSection, QStringLiteral("QUIZMARK"));
}

// Asking for 0 still gives 11 slots and 5000 gives 5011; category entries start as 0 and stats
// lines as Z.
void TestGlobals::pairArraysHaveCapacityPlusEleven()
{
    AllocatePairArrays(0);
    QCOMPARE(PairCapacity, 11);
    QCOMPARE(PairFlags.size(), size_t(11));
    AllocatePairArrays(5000);
    QCOMPARE(PairLeitnerBox.size(), size_t(5011));
    QCOMPARE(PairCategories[5000], QStringLiteral("0"));
    QCOMPARE(PairStatsLines[0], QStringLiteral("Z"));
    FreePairArrays();
}

QM_TEST_MAIN(TestGlobals)
#include "tst_Globals.moc"
