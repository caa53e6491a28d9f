/*
 * Tests the study-mode option dialogs (Leitner boxes, history frequencies, range and list
 * frequency, category selection) against the program-wide globals they read and store. Each test
 * sets the globals, builds a dialog and queues DialogScript steps: a modal step that edits
 * controls while the dialog is shown, then answers to the message boxes that the edits raise, in
 * the order they appear. Results are checked both on the dialog's return value and on the globals
 * afterwards, so a rejected or cancelled dialog must leave them as they were. init and cleanup
 * give every test ten pairs in a fresh program state.
 */
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "kit/base/DialogScript.h"
#include "study/FrequencyDialog.h"
#include "study/RadioGroup.h"
#include "study/TFCatSel.h"
#include "study/TFHistory.h"
#include "study/TFLeitner.h"
#include "tests/TestMain.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

using namespace qm;
using qm::kit::DialogScript;
using qm::kit::MsgResult;

namespace {
// Scripts the dialog's showing: fill sets its controls, then OK is pressed. The dialog ends with
// Rejected when OK kept it open. Messages that OK raises are scripted after this step.
void okStep(DialogScript& script, QDialog& dialog, std::function<void()> fill)
{
    // The handler runs inside the dialog's modal loop, so fill sees the live controls; the two
    // button names cover dialogs whose OK button is named either way.
    script.modal(dialog.windowTitle(), [fill](QDialog* form) {
        fill();
        auto* ok = form->findChild<QPushButton*>(QStringLiteral("OKBtn"));
        (ok ? ok : form->findChild<QPushButton*>(QStringLiteral("BBOK")))->click();
        // Returning result() rather than Accepted lets a test see whether OK actually closed the
        // dialog: a validation failure leaves the result at Rejected.
        return form->result();
    });
}
} // namespace

class TestStudyModeDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { FreePairArrays(); }

    void leitnerReadOuts_data();
    void leitnerReadOuts();
    void leitnerBoxesShown_data();
    void leitnerBoxesShown();
    void leitnerFewerBoxesYes();
    void leitnerFewerBoxesNoChangesNothing();
    void leitnerResetToBoxOne();
    void historyStoresOnOk();
    void historyBadValue_data();
    void historyBadValue();
    void rangeFrequencyOutOfRange();
    void listFrequencyStored();
    void categoriesMany();
    void categoriesNoneNeedsOne();
    void categoriesMoveAndStoreSorted();
};

void TestStudyModeDialogs::init()
{
    // Each test starts from reset globals; the pair arrays are then filled for ten pairs, which
    // tests index from 1 to 10.
    ResetProgramState();
    AllocatePairArrays(10);
    PairCount = 10;
    LowRange = 1;
    HighRange = 10;
}

void TestStudyModeDialogs::leitnerReadOuts_data()
{
    QTest::addColumn<int>("box2");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QStringList>("readOuts");
    QTest::newRow("3, 2.0") << 3 << 20 << QStringLiteral("6 12 24 48 96 192 384").split(u' ');
    QTest::newRow("3, 1.5 halves to even") << 3 << 15 << QStringLiteral("4 7 10 15 23 34 51").split(u' ');
}

void TestStudyModeDialogs::leitnerReadOuts()
{
    QFETCH(int, box2);
    QFETCH(int, ratio);
    QFETCH(QStringList, readOuts);
    TFLeitner dialog;
    DialogScript script;
    const LeitnerIntervalArray before = LeitnerIntervals;
    QStringList shown;
    script.modal(dialog.windowTitle(), [&](QDialog*) {
        // Setting a different value first guarantees a change signal even when the wanted value is
        // already the control's value.
        dialog.SE2->setValue(box2 == 3 ? 4 : 3);  // a change either way runs the read-out
        dialog.SE2->setValue(box2);
        // TB1 holds the ratio in tenths, so 20 means 2.0 and 15 means 1.5.
        dialog.TB1->setValue(ratio == 20 ? 21 : 20);
        dialog.TB1->setValue(ratio);
        // Boxes 3 to 9 read out box 2's interval times the ratio raised to (box - 2), rounded only
        // at the end: with 3 and 1.5, box 3 is 4.5 and rounds to 4 (half to even), box 4 is 6.75
        // and rounds to 7.
        for (int box = 3; box <= 9; ++box)
            shown << dialog.SE[static_cast<size_t>(box)]->text();
        return int(QDialog::Rejected);  // Cancel
    });
    QCOMPARE(dialog.ShowModal(), int(QDialog::Rejected));
    QCOMPARE(shown, readOuts);
    // Cancel must leave the stored intervals untouched even though the read-outs changed.
    QCOMPARE(LeitnerIntervals, before);  // Cancel stored nothing
}

void TestStudyModeDialogs::leitnerBoxesShown_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("chosen");  // 0: the stored count stays
    QTest::newRow("3 boxes") << 3 << 0;
    QTest::newRow("5 boxes") << 5 << 0;
    QTest::newRow("9 boxes") << 9 << 0;
    QTest::newRow("9 lowered to 4 in the dialog") << 9 << 4;
    QTest::newRow("3 raised to 7 in the dialog") << 3 << 7;
}

// A box beyond the count shows neither its read-out nor its "Box n" label; box 3 always shows.
void TestStudyModeDialogs::leitnerBoxesShown()
{
    QFETCH(int, stored);
    QFETCH(int, chosen);
    LeitnerBoxCount = stored;
    // With no new count chosen in the dialog, the stored count decides which boxes are visible.
    const int count = chosen ? chosen : stored;
    TFLeitner dialog;
    DialogScript script;
    QStringList wrong;
    script.modal(dialog.windowTitle(), [&](QDialog*) {
        if (chosen)
            dialog.SELeitner->setValue(chosen);
        for (int box = 3; box <= 9; ++box) {
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("LSE%1").arg(box));
            const bool shown = box <= count;
            // A box is wrong if its label is missing or misnamed, or if the label or read-out
            // visibility disagrees with box <= count.
            if (!label || label->text() != QStringLiteral("Box %1").arg(box) || label->isHidden() == shown ||
                dialog.SE[static_cast<size_t>(box)]->isHidden() == shown)
                wrong << QString::number(box);
        }
        return int(QDialog::Rejected);
    });
    dialog.ShowModal();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("boxes shown wrongly: ") + wrong.join(u' ')));
}

void TestStudyModeDialogs::leitnerFewerBoxesYes()
{
    LeitnerBoxCount = 5;
    HighLeitner = 5;
    for (size_t n = 1; n <= 10; ++n)
        PairLeitnerBox[n] = static_cast<int>((n - 1) % 5) + 1;
    TFLeitner dialog;
    DialogScript script;
    okStep(script, dialog, [&] { dialog.SELeitner->setValue(3); });
    script.answer(QStringLiteral("Decrease Number of Leitner Boxes?"), MsgResult::Yes);
    QCOMPARE(dialog.ShowModal(), int(QDialog::Accepted));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(LeitnerBoxCount, 3);
    QCOMPARE(HighLeitner, 3);
    // Answering Yes moves every pair above the new top box down into it: pairs in boxes 4 and 5
    // end in box 3. Index 0 is unused.
    const std::vector<int> expected{0, 1, 2, 3, 3, 3, 1, 2, 3, 3, 3};
    for (size_t n = 1; n <= 10; ++n)
        QCOMPARE(PairLeitnerBox[n], expected[n]);
}

void TestStudyModeDialogs::leitnerFewerBoxesNoChangesNothing()
{
    LeitnerBoxCount = 5;
    HighLeitner = 5;
    LeitnerRatio = 20;
    PairLeitnerBox[1] = 5;
    TFLeitner dialog;
    DialogScript script;
    okStep(script, dialog, [&] {
        dialog.SELeitner->setValue(3);
        dialog.TB1->setValue(25);
        dialog.CBAllowRetry->setChecked(true);
    });
    // Answering No keeps the dialog open and puts the box count back to 5; none of the other edits
    // (ratio 25, retry) may be stored either.
    script.answer(QStringLiteral("Decrease Number of Leitner Boxes?"), MsgResult::No);
    const int result = dialog.ShowModal();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(result, int(QDialog::Rejected));  // still open
    QCOMPARE(dialog.SELeitner->value(), 5);
    QCOMPARE(LeitnerBoxCount, 5);
    QCOMPARE(HighLeitner, 5);
    QCOMPARE(LeitnerRatio, 20);
    QCOMPARE(LeitnerAllowRetry, 0);
    QCOMPARE(PairLeitnerBox[1], 5);
}

void TestStudyModeDialogs::leitnerResetToBoxOne()
{
    PairLeitnerBox[2] = 4;
    PairLeitnerBox[7] = 2;
    TFLeitner dialog;
    DialogScript script;
    script.answer(QStringLiteral("Demote All Pairs to Box 1?"), MsgResult::No);
    // The button works without showing the dialog; each click consumes the next queued answer, so
    // the No answer must come first.
    dialog.BBResetToUnlearned->click();
    QCOMPARE(PairLeitnerBox[2], 4);
    script.answer(QStringLiteral("Demote All Pairs to Box 1?"), MsgResult::Yes);
    dialog.BBResetToUnlearned->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    for (size_t n = 1; n <= 10; ++n)
        QCOMPARE(PairLeitnerBox[n], 1);
}

void TestStudyModeDialogs::historyStoresOnOk()
{
    TFHistory dialog;
    DialogScript script;
    okStep(script, dialog, [&] {
        // The three frequencies add up to 100, which the dialog requires before storing.
        dialog.EditUnFrequency->setText(QStringLiteral("60"));
        dialog.EditShortFrequency->setText(QStringLiteral("30"));
        dialog.EditLongFrequency->setText(QStringLiteral("10"));
        dialog.EditShortThreshold->setText(QStringLiteral("3"));
        dialog.EditLongAnsThreshold->setText(QStringLiteral("4"));
        dialog.EditLongDayThreshold->setText(QStringLiteral("5"));
        dialog.RGPromo->setItemIndex(2);
    });
    const int result = dialog.ShowModal();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(UnFrequency, 60);
    QCOMPARE(ShortFrequency, 30);
    QCOMPARE(LongFrequency, 10);
    QCOMPARE(ShortThreshold, 3);
    QCOMPARE(LongAnsThreshold, 4);
    QCOMPARE(LongDayThreshold, 5);
    QCOMPARE(PromoMessage, 2);
}

void TestStudyModeDialogs::historyBadValue_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");  // the message that keeps the dialog open
    // An empty field is not a number and is reported under the application's name, not under Data
    // Error.
    QTest::newRow("not a number") << "EditLongDayThreshold" << "" << QGuiApplication::applicationDisplayName();
    // 50 + 5 + 15 is 70, so the sum check fails.
    QTest::newRow("sum not 100") << "EditUnFrequency" << "50" << "Data Error";
    QTest::newRow("threshold 0") << "EditShortThreshold" << "0" << "Data Error";
}

void TestStudyModeDialogs::historyBadValue()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    TFHistory dialog;
    DialogScript script;
    script.modal(dialog.windowTitle(), [&](QDialog* form) {
        dialog.EditShortFrequency->setText(QStringLiteral("5"));  // a valid change beside the bad one
        dialog.EditLongFrequency->setText(QStringLiteral("15"));
        dialog.RGPromo->setItemIndex(1);
        form->findChild<QLineEdit*>(field)->setText(text);
        dialog.OKBtn->click();
        return form->result();
    });
    script.answer(caption);
    QCOMPARE(dialog.ShowModal(), int(QDialog::Rejected));
    QVERIFY2(script.done(), qPrintable(script.why()));
    // These are the values from the reset state: the valid edits beside the bad one are not stored
    // when OK is refused.
    QCOMPARE(UnFrequency, 80);
    QCOMPARE(ShortFrequency, 10);
    QCOMPARE(LongFrequency, 10);
    QCOMPARE(ShortThreshold, 2);
    QCOMPARE(LongDayThreshold, 2);
    QCOMPARE(PromoMessage, int(pmRegular));
}

void TestStudyModeDialogs::rangeFrequencyOutOfRange()
{
    TFRange dialog;
    DialogScript script;
    script.modal(dialog.windowTitle(), [&](QDialog* form) {
        dialog.EditFrequency->setText(QStringLiteral("150"));
        dialog.OKBtn->click();
        return form->result();
    });
    script.answer(QStringLiteral("Data Error"));
    QCOMPARE(dialog.ShowModal(), int(QDialog::Rejected));
    QVERIFY2(script.done(), qPrintable(script.why()));
    // 150 is refused and Frequency keeps its reset value of 50.
    QCOMPARE(Frequency, 50);
    // The range dialog records itself as the caller of the shared validation.
    QCOMPARE(ValidateCaller, QStringLiteral("Range"));
}

void TestStudyModeDialogs::listFrequencyStored()
{
    TFList dialog;
    DialogScript script;
    QString shown;
    okStep(script, dialog, [&] {
        // The edit is read inside the modal step to show the value the dialog was opened with.
        shown = dialog.EditFrequency->text();
        dialog.EditFrequency->setText(QStringLiteral("70"));
    });
    QCOMPARE(dialog.ShowModal(), int(QDialog::Accepted));
    QCOMPARE(shown, QStringLiteral("50"));
    QCOMPARE(Frequency, 70);
}

void TestStudyModeDialogs::categoriesMany()
{
    FreePairArrays();
    AllocatePairArrays(240);
    PairCount = 240;
    // Two pairs for each of 120 names; the three-digit zero padding makes the names sort in
    // numeric order.
    for (size_t n = 1; n <= 240; ++n)
        PairCategories[n] = QStringLiteral("Cat%1").arg((n - 1) % 120, 3, 10, QLatin1Char('0'));
    IncludedCategories = {QStringLiteral("Cat005"), QStringLiteral("Cat110")};
    TFCatSel dialog;
    DialogScript script;
    int included = -1;
    int excluded = -1;
    script.modal(dialog.windowTitle(), [&](QDialog*) {
        included = dialog.LBInclude->count();
        excluded = dialog.LBExclude->count();
        return int(QDialog::Rejected);
    });
    dialog.ShowModal();
    QCOMPARE(included, 2);
    // 120 distinct names minus the 2 included leaves 118 in the exclude list, with duplicates
    // counted once.
    QCOMPARE(excluded, 118);
    // Showing the dialog fills CategoryNames; with the names in sorted order, index 100 holds
    // Cat100.
    QCOMPARE(CategoryNames[100], QStringLiteral("Cat100"));
}

void TestStudyModeDialogs::categoriesNoneNeedsOne()
{
    IncludedCategories = {QStringLiteral("Old")};
    TFCatSel dialog;
    DialogScript script;
    int listed = -1;
    // No pair has a category after the reset, so both lists are empty and nothing can be included.
    okStep(script, dialog, [&] { listed = dialog.LBInclude->count() + dialog.LBExclude->count(); });
    script.answer(QGuiApplication::applicationDisplayName());
    QCOMPARE(dialog.ShowModal(), int(QDialog::Rejected));
    QCOMPARE(listed, 0);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(QGuiApplication::applicationDisplayName()),
             QStringLiteral("You must select at least one of the categories."));
    // The refused OK leaves the stored selection as it was, even though "Old" is no pair's
    // category.
    QCOMPARE(IncludedCategories, QStringList{QStringLiteral("Old")});
}

void TestStudyModeDialogs::categoriesMoveAndStoreSorted()
{
    PairCategories[1] = QStringLiteral("Verbs");
    PairCategories[2] = QStringLiteral("Adjectives");
    PairCategories[3] = QStringLiteral("Nouns");
    IncludedCategories = {QStringLiteral("Verbs")};
    TFCatSel dialog;
    DialogScript script;
    okStep(script, dialog, [&] {
        // Adjectives and Nouns start excluded; all of them are moved in, then Nouns is moved back
        // out.
        for (int row = 0; row < dialog.LBExclude->count(); ++row)
            dialog.LBExclude->item(row)->setSelected(true);
        dialog.BBIncludeCats->click();
        dialog.LBInclude->findItems(QStringLiteral("Nouns"), Qt::MatchExactly).first()->setSelected(true);
        dialog.BBExcludeCats->click();
    });
    QCOMPARE(dialog.ShowModal(), int(QDialog::Accepted));
    // The included names are stored in sorted order, not in the order they were moved.
    QCOMPARE(IncludedCategories, (QStringList{QStringLiteral("Adjectives"), QStringLiteral("Verbs")}));
}

QM_TEST_MAIN(TestStudyModeDialogs)
#include "tst_StudyModeDialogs.moc"
