/*
 * Exercises the Print Cards command end to end on a seven-pair deck built in memory, with no
 * printer installed. Each test queues the dialogs it expects on a kit::DialogScript, triggers the
 * PrintCards action on a fresh TFMain, then checks the written PDF, the study state and the global
 * print flags. initTestCase runs once for the whole run. init rebuilds the program state, the
 * window and the deck before every test, and cleanup closes the deck and destroys the window so
 * nothing carries over. Any dialog the script did not queue makes script.done() fail, and
 * script.why() gives the reason.
 */
#include "main/TFMain.h"
#include "main/print/TFPrintPreview.h"
#include "main/print/TFQMPrintCards.h"

#include "core/DeckDocument.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/PrintOptions.h"
#include "core/RecentFiles.h"
#include "kit/base/DialogScript.h"
#include "kit/print/Printing.h"
#include "study/RadioGroup.h"
#include "core/Settings.h"
#include "tests/PdfTools.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QPrintPreviewWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qm;

namespace {

// Number of pairs in the test deck; the checks loop k from 1 to Pairs, so changing it changes what
// every test expects.
constexpr int Pairs = 7;

// Fills the global deck with pairs whose question is "Qn" and answer "An" for n = 1 to Pairs; row
// 0 holds Q1/A1, so a pair number is its row + 1. The per-pair arrays get Pairs + 1 entries so
// pair numbers 1 to Pairs index them directly, as PairPassState[4] does in
// currentRangeLeavesStudyStateAlone.
void makeDeck()
{
    // Clearing first lets init call this before every test without tables piling up in the
    // document.
    DeckDocument.clear();
    DeckTable = DeckDocument.appendTable(Pairs, DeckColumnCount);
    for (int row = 0; row < Pairs; ++row) {
        DeckTable->cell(row, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("Q%1").arg(row + 1));
        DeckTable->cell(row, colAnswer).content = kit::RichContent::fromPlainText(QStringLiteral("A%1").arg(row + 1));
    }
    CreateSideTable();
    PairCount = Pairs;
    PairFlags.assign(Pairs + 1, 0);
    PairPassState.assign(Pairs + 1, 0);
    PairCategories.assign(Pairs + 1, QString());
    PairLeitnerBox.assign(Pairs + 1, 0);
}

// Caption the card dialog must carry for a script step to match it; it depends on DeckPath, so it
// is only right once init has set the path.
QString dialogCaption()
{
    return QStringLiteral("Print Cards from File ") + ShortenFilePath(DeckPath);
}

// The card dialog answered with both sides on 2 x 5 stock, all pairs, OK or Preview.
std::function<int(QDialog*)> chooseCards(bool twoSided, int stock, bool preview, int range = prAll)
{
    // Captures the choices by value, so the handler outlives this call. A dialog that is not the
    // card form is rejected, which ends the command and leaves later script steps unmet.
    return [=](QDialog* dialog) {
        auto* form = qobject_cast<TFQMPrintCards*>(dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->RGPrintRange->setItemIndex(range);
        // Item 1 of the card options is two-sided, item 0 one side only.
        form->RGCardOptions->setItemIndex(twoSided ? 1 : 0);
        form->RBFullSheet->setChecked(true);
        form->CBSize->setCurrentIndex(stock);
        // With preview true the Preview path is taken instead of printing; result() then tells the
        // script how the dialog closed.
        form->AnyOptionOKClick(preview);
        return form->result();
    };
}

} // namespace

class tst_PrintCardsCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void twoSidedCardsToPdf();
    void previewThenPrintGivesBothPasses();
    void currentRangeLeavesStudyStateAlone();
    void emptyRangeGoesBackToTheDialog();
    void cancelEndsWithWindowsBack_data();
    void cancelEndsWithWindowsBack();
    void cutCardTextIsNamedOnce_data();
    void cutCardTextIsNamedOnce();

private:
    // Private home for the settings the program reads and writes during the run.
    QTemporaryDir m_home;
    // Holds DeckPath and the PDFs; it lives as long as the test object, so files from earlier
    // tests stay until the run ends, which is why cancelEndsWithWindowsBack compares against the
    // list it finds first.
    QTemporaryDir m_dir;
    std::unique_ptr<TFMain> m_main;
};

void tst_PrintCardsCommand::initTestCase()
{
    QVERIFY(m_home.isValid());
    test::usePrivateHome(m_home.path());
    test::switchOffStartupTips();
    // Once for the run: the preview window kept for the run holds on to the program's printer.
    kit::Printing::reset();
    // With no printers, every print in these tests ends at the "Print to PDF File" picker that
    // each script answers.
    kit::Printing::setNoPrintersForTests(true);
}

void tst_PrintCardsCommand::init()
{
    ResetProgramState();
    ResetSettingsCache();
    ResetPrintState();
    // A new main window per test, so menu state and visibility from an earlier test cannot carry
    // over.
    m_main = std::make_unique<TFMain>(QStringList{QStringLiteral("quizmark-learner")});
    makeDeck();
    DeckOpen = true;
    FileKind = fkSource;
    DeckPath = m_dir.filePath(QStringLiteral("cards.qzs"));
    // Menus are built after the deck is marked open, so the PrintCards action can be enabled,
    // which twoSidedCardsToPdf checks first.
    m_main->InitMenus();
    m_main->show();
}

void tst_PrintCardsCommand::cleanup()
{
    DeckOpen = false;
    m_main.reset();
}

void tst_PrintCardsCommand::twoSidedCardsToPdf()
{
    QVERIFY(m_main->PrintCards->isEnabled());
    const QString pdf = m_dir.filePath(QStringLiteral("both.pdf"));
    kit::DialogScript script;
    // Order of steps: the card dialog, the "Print Entire File" question answered with its default,
    // then the PDF picker given the file name.
    script.modal(dialogCaption(), chooseCards(true, 5, false))
        .answer(QStringLiteral("Print Entire File"))
        .text(QStringLiteral("Print to PDF File"), pdf);
    m_main->PrintCards->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // A PDF needs no second feed: each back follows its front.
    QCOMPARE(test::pdfPageCount(pdf), 2);
    const QString front = test::pdfText(pdf, 1, 1);
    const QString back = test::pdfText(pdf, 2, 2);
    for (int k = 1; k <= Pairs; ++k) {
        // The word boundaries keep a label from matching inside a longer one; each label must
        // appear exactly once, fronts on page 1 and backs on page 2.
        QCOMPARE(front.count(QRegularExpression(QStringLiteral("\\bQ%1\\b").arg(k))), 1);
        QCOMPARE(back.count(QRegularExpression(QStringLiteral("\\bA%1\\b").arg(k))), 1);
    }
    QVERIFY(m_main->isVisible());
    QVERIFY(!JumpInProgress);
    // Once the command returns, the confirmed, from-preview and showing flags together must be
    // zero.
    QCOMPARE(PrintConfirmed + PrintFromPreview + PreviewShowing, 0);
}

void tst_PrintCardsCommand::previewThenPrintGivesBothPasses()
{
    const QString pdf = m_dir.filePath(QStringLiteral("preview.pdf"));
    int previewPages = 0;
    bool mainHiddenDuringPreview = false;
    kit::DialogScript script;
    // Preview is chosen in the dialog, so the preview window opens after the question;
    // SpeedButton1Click prints from it, and the PDF picker follows.
    script.modal(dialogCaption(), chooseCards(true, 5, true))
        .answer(QStringLiteral("Print Entire File"))
        .modal(QStringLiteral("Print Preview"),
               [&](QDialog* dialog) {
                   auto* preview = qobject_cast<TFPrintPreview*>(dialog);
                   if (!preview)
                       return int(QDialog::Rejected);
                   previewPages = preview->pageCount();
                   // Read while the preview is up: the main window must be hidden then and shown
                   // again once the command ends.
                   mainHiddenDuringPreview = !m_main->isVisible();
                   preview->SpeedButton1Click();
                   return preview->result();
               })
        .text(QStringLiteral("Print to PDF File"), pdf);
    // Index 3 of WarningDlgEnable is the preview warning, as previewWarningCanBeSwitchedOff in
    // tst_PrintTables shows; '0' keeps that dialog out of the script.
    WarningDlgEnable[3] = QLatin1Char('0');
    m_main->PrintCards->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Seven pairs printed two-sided give one front page and one back page, both in the preview and
    // in the PDF.
    QCOMPARE(previewPages, 2);
    QVERIFY(mainHiddenDuringPreview);
    QCOMPARE(test::pdfPageCount(pdf), 2);
    const QString text = test::pdfText(pdf);
    for (int k = 1; k <= Pairs; ++k) {
        QVERIFY(text.contains(QStringLiteral("Q%1").arg(k)));
        QVERIFY(text.contains(QStringLiteral("A%1").arg(k)));
    }
    QVERIFY(m_main->isVisible());
    QVERIFY(!JumpInProgress);
}

// The current range is the pair range 3 to 5; printing it neither asks a pair nor changes the pass.
void tst_PrintCardsCommand::currentRangeLeavesStudyStateAlone()
{
    RangeKind = rkPairRange;
    LowRange = 3;
    HighRange = 5;
    CurrentPairNo = 4;
    // Nonzero pass states on pairs inside and outside the range, so any reset done by printing
    // would show in the comparison below.
    PairPassState[2] = 1;
    PairPassState[4] = 2;
    const auto passBefore = PairPassState;
    const QString pdf = m_dir.filePath(QStringLiteral("range.pdf"));
    kit::DialogScript script;
    // One side only on CBSize item 4; the script holds no question between the dialog and the
    // picker, so none may be asked for this range.
    script.modal(dialogCaption(), chooseCards(false, 4, false, prCurrentRange))
        .text(QStringLiteral("Print to PDF File"), pdf);
    m_main->PrintCards->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = test::pdfText(pdf);
    // The three pairs of the range, question and answer side by side.
    for (int k = 1; k <= Pairs; ++k) {
        const bool in = k >= 3 && k <= 5;
        QCOMPARE(text.contains(QRegularExpression(QStringLiteral("\\bQ%1\\b").arg(k))), in);
        QCOMPARE(text.contains(QRegularExpression(QStringLiteral("\\bA%1\\b").arg(k))), in);
    }
    QCOMPARE(CurrentPairNo, 4);
    QVERIFY(PairPassState == passBefore);
    QCOMPARE(RangeKind, int(rkPairRange));
}

// A range without pairs prints nothing and never loops: the user is told and gets the dialog back.
void tst_PrintCardsCommand::emptyRangeGoesBackToTheDialog()
{
    RangeKind = rkPairRange;
    // Pairs 9 to 12 do not exist in a seven-pair deck, so the range holds no pairs.
    LowRange = 9;
    HighRange = 12;
    kit::DialogScript script;
    // After the message box titled with the application name, the card dialog opens a second time;
    // the second step cancels it so the command ends.
    script.modal(dialogCaption(), chooseCards(false, 4, false, prCurrentRange))
        .answer(kit::Dialogs::applicationTitle())
        .modal(dialogCaption(), [](QDialog* dialog) {
            qobject_cast<TFQMPrintCards*>(dialog)->BBCancelClick();
            return dialog->result();
        });
    m_main->PrintCards->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(kit::Dialogs::applicationTitle()).contains(QStringLiteral("no pairs")));
    QVERIFY(m_main->isVisible());
    QVERIFY(!JumpInProgress);
}

void tst_PrintCardsCommand::cancelEndsWithWindowsBack_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("card dialog") << QStringLiteral("dialog");
    QTest::newRow("one side question") << QStringLiteral("one side");
    QTest::newRow("two pass question") << QStringLiteral("two pass");
    QTest::newRow("file picker") << QStringLiteral("picker");
    QTest::newRow("preview closed, then the dialog") << QStringLiteral("preview");
}

void tst_PrintCardsCommand::cancelEndsWithWindowsBack()
{
    QFETCH(QString, where);
    // A stored choice string that differs from the defaults; only the "dialog" row checks it is
    // untouched, since the other rows pass OK in the dialog and may store their choices.
    const QString before = QStringLiteral("311105075512020");
    PrintResult = before;
    const QStringList filesBefore = QDir(m_dir.path()).entryList({QStringLiteral("*.pdf")});
    kit::DialogScript script;
    if (where == QLatin1String("dialog")) {
        script.modal(dialogCaption(), [](QDialog* dialog) {
            qobject_cast<TFQMPrintCards*>(dialog)->BBCancelClick();
            return dialog->result();
        });
    } else if (where == QLatin1String("one side")) {
        // One-sided on the whole file brings up a "One Side Only?" question; Cancel on it must end
        // the command.
        script.modal(dialogCaption(), chooseCards(false, 0, false))
            .answer(QStringLiteral("One Side Only?"), kit::MsgResult::Cancel);
    } else if (where == QLatin1String("two pass")) {
        script.modal(dialogCaption(), chooseCards(true, 2, false))
            .answer(QStringLiteral("Print Entire File"), kit::MsgResult::Cancel);
    } else if (where == QLatin1String("picker")) {
        // The question is answered, then std::nullopt cancels the file picker instead of naming a
        // file.
        script.modal(dialogCaption(), chooseCards(true, 2, false))
            .answer(QStringLiteral("Print Entire File"))
            .text(QStringLiteral("Print to PDF File"), std::nullopt);
    } else {
        // Closing the preview leads back to the dialog, which shows the choices made.
        bool twoSidedShownAgain = false;
        WarningDlgEnable[3] = QLatin1Char('0');
        script.modal(dialogCaption(), chooseCards(true, 2, true))
            .answer(QStringLiteral("Print Entire File"))
            .modal(QStringLiteral("Print Preview"),
                   [](QDialog* preview) {
                       preview->reject();
                       return preview->result();
                   })
            .modal(dialogCaption(), [&](QDialog* dialog) {
                auto* form = qobject_cast<TFQMPrintCards*>(dialog);
                // The reopened dialog must still show two-sided and stock item 2, the choices made
                // before the preview.
                twoSidedShownAgain = form->RGCardOptions->itemIndex() == 1 && form->CBSize->currentIndex() == 2;
                form->BBCancelClick();
                return form->result();
            });
        m_main->PrintCards->trigger();
        QVERIFY2(script.done(), qPrintable(script.why()));
        QVERIFY(twoSidedShownAgain);
    }
    // The preview row has already triggered the command inside its own branch.
    if (where != QLatin1String("preview"))
        m_main->PrintCards->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(m_main->isVisible());
    QVERIFY(!JumpInProgress);
    QCOMPARE(PrintConfirmed + PrintFromPreview + PreviewShowing, 0);
    if (where == QLatin1String("dialog"))
        QCOMPARE(PrintResult, before);
    // No row may leave a new PDF in m_dir.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.pdf")}), filesBefore);
}

void tst_PrintCardsCommand::cutCardTextIsNamedOnce_data()
{
    QTest::addColumn<bool>("preview");
    QTest::newRow("printed") << false;
    QTest::newRow("previewed, then printed from the preview") << true;
}

// Text too long for its card even at half size is cut on the card; the pairs cut are named in one
// message before the job ends, however often the pages are painted.
void tst_PrintCardsCommand::cutCardTextIsNamedOnce()
{
    QFETCH(bool, preview);
    QString sentences;
    // Fifty-nine sentences, far more than one card holds, so those answers must be cut.
    for (int k = 1; k <= 59; ++k)
        sentences += QStringLiteral("Sentence %1 of the answer goes on for a while. ").arg(k);
    // Rows 2 and 5 are pairs 3 and 6, which is why the message must list ": 3, 6.".
    for (int row : {2, 5})
        DeckTable->cell(row, colAnswer).content = kit::RichContent::fromPlainText(sentences);
    const QString pdf = m_dir.filePath(QStringLiteral("cut.pdf"));
    WarningDlgEnable[3] = QLatin1Char('0');
    kit::DialogScript script;
    script.modal(dialogCaption(), chooseCards(false, 4, preview));
    if (preview) {
        // Said when the preview's pages are made; the print from the preview says it no more.
        script.answer(QStringLiteral("Card Text Cut"))
            .modal(QStringLiteral("Print Preview"),
                   [](QDialog* dialog) {
                       auto* form = qobject_cast<TFPrintPreview*>(dialog);
                       form->SpeedButton1Click();
                       return form->result();
                   })
            .text(QStringLiteral("Print to PDF File"), pdf);
    } else {
        // Printed directly, the picker comes first and the cut message follows once the pages are
        // painted.
        script.text(QStringLiteral("Print to PDF File"), pdf).answer(QStringLiteral("Card Text Cut"));
    }
    m_main->PrintCards->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY2(script.lastText(QStringLiteral("Card Text Cut")).contains(QStringLiteral(": 3, 6.")),
             qPrintable(script.lastText(QStringLiteral("Card Text Cut"))));
    const QString text = test::pdfText(pdf);
    // The start of a cut answer is kept on its card.
    QVERIFY(text.contains(QStringLiteral("Sentence 1 ")));
    // The other pairs print whole.
    for (int k = 1; k <= Pairs; ++k)
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\bQ%1\\b").arg(k))));
    // A4 is the answer of an uncut pair, which must print in full.
    QVERIFY(text.contains(QStringLiteral("A4")));
}

QM_TEST_MAIN(tst_PrintCardsCommand)
#include "tst_PrintCardsCommand.moc"
