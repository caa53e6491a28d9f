#include "main/TFMain.h"

#include "core/DeckDiskStamp.h"
#include "core/DeckFiles.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "editor/TFCopyPair.h"
#include "editor/TFEditor.h"
#include "editor/TFFind.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/DialogScript.h"
#include "kit/widgets/RichEdit.h"
#include "study/AutoChoice.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/main/MainFixture.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <memory>

using namespace qm;

namespace {

/// One pair of each kind: 1 standard, 2 multiple choice, 3 true/false, 4 yes/no, 5 one blank,
/// 6 several blanks.
const QByteArray KindPairs = "Q1=q1\r\nA1=a1\r\n"
                             "Q2=<MC1>red<MC2>green%q2\r\nA2=<FIB>1%a2\r\n"
                             "Q3=<MC1>TrueFalse Pair%q3\r\nA3=<FIB>A%True\r\n"
                             "Q4=<MC1>YesNo Pair%q4\r\nA4=<FIB>N%No\r\n"
                             "Q5=<FIB>%q5 ____\r\nA5=<MC1>Paris%Paris\r\n"
                             "Q6=<FCO>%q6 ____ and ____\r\nA6=<MC1>white<MC2>red%\r\n";

QString questions()
{
    QStringList texts;
    for (int r = 0; r < DeckTable->rows; ++r)
        texts.append(DeckTable->cell(r, colQuestion).content.plainText());
    return texts.join(QLatin1Char(','));
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

/// What a window manager does with a window that is hidden and shown again: the keyboard goes to
/// another window of the program at once, and comes back to the shown window only a few keys
/// later (the keys typed meanwhile go to the other window).
class WindowManagerFocus : public QObject {
public:
    WindowManagerFocus(QWidget* watched, QWidget* other)
        : m_watched(watched), m_other(other)
    {
        watched->installEventFilter(this);
    }
    int hides = 0;
    /// Keys still to go to another window before the shown window has the keyboard again.
    int keysElsewhere = 0;

    /// Types keys one by one, each to the window that has the keyboard when it comes, as the user
    /// types without waiting: characters, "\t" for Tab, "^L" for Ctrl+L.
    void type(const QString& keys)
    {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QWidget* target = keysElsewhere > 0 ? m_other.data() : QApplication::focusWidget();
            if (!target)
                target = QApplication::activeWindow();
            if (keysElsewhere > 0 && --keysElsewhere == 0)
                QApplication::setActiveWindow(m_watched);
            if (!target)
                continue;
            if (keys.at(i) == QLatin1Char('^') && i + 1 < keys.size())
                QTest::keyClick(target, keys.at(++i).toLower().toLatin1(), Qt::ControlModifier);
            else if (keys.at(i) == QLatin1Char('\t'))
                QTest::keyClick(target, Qt::Key_Tab);
            else
                QTest::keyClick(target, keys.at(i).toLatin1());
        }
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == m_watched && event->type() == QEvent::Hide && !event->spontaneous()) {
            ++hides;
            keysElsewhere = 5;
            QApplication::setActiveWindow(m_other);
        }
        return false;
    }

private:
    QPointer<QWidget> m_watched;
    QPointer<QWidget> m_other;
};

/// The pair editor with the real main window behind it: its structural edits save the deck and
/// leave it open, and the main window renews what its run derived from the rows.
class TestEditorWithMain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void moveThroughTheQuietReopen();
    void refusedPairCommandLeavesNoUnsavedEdits_data();
    void refusedPairCommandLeavesNoUnsavedEdits();
    void savedAsRichTextThenClosed();
    void previewShowsThePairInTheQuestionWindow();
    void previewEndsBackInTheEditor();
    void searchMenuOpensTheFindWindow();
    void closingGoesBackToTheRun_data();
    void closingGoesBackToTheRun();
    void editsRenewTheRunsPoolWithoutItsNotice();
    void previewEndsBackInTheEditorWhateverTheOptions_data();
    void previewEndsBackInTheEditorWhateverTheOptions();
    void pairAddedAtEndShowsItsKind_data();
    void pairAddedAtEndShowsItsKind();
    void runAfterEditsKeepsItsPass_data();
    void runAfterEditsKeepsItsPass();
    void pairsTypedInTurnKeepEveryKey_data();
    void pairsTypedInTurnKeepEveryKey();
    void untouchedNewPairIsNotAdded_data();
    void untouchedNewPairIsNotAdded();
    void pictureForTheNewPairGivesItItsRowFirst_data();
    void pictureForTheNewPairGivesItItsRowFirst();
    void insertedPairIsWrittenWithItsText();
    void inheritedKindWithoutEntriesIsStandard_data();
    void inheritedKindWithoutEntriesIsStandard();
    void typingIntoThePlaceholderReplacesIt();
    void pairsLookedAtLeaveTheDeckUnwritten_data();
    void pairsLookedAtLeaveTheDeckUnwritten();

private:
    std::unique_ptr<test::MainFixture> m_fixture;
    QString m_deck;
    /// Opens decks/spanish.qzs (5 pairs, a picture for pair 2) in the editor at pair 1.
    void openInEditor();
    /// Opens the same deck and edits the study run's pair `pair` (the question window's Ctrl+A).
    void editRunPair(int pair, const QByteArray& pairs = {});
    /// Writes the deck with these pair lines (the five pairs above when empty) and opens it.
    void openDeck(const QByteArray& pairs = {});
};

void TestEditorWithMain::initTestCase()
{
    QCoreApplication::setApplicationName(ProductTitle);
}

void TestEditorWithMain::init()
{
    m_fixture = std::make_unique<test::MainFixture>();
    QVERIFY(m_fixture->isValid());
}

void TestEditorWithMain::cleanup()
{
    kit::AtomicFile::setFailureForTests({});
    m_fixture.reset();
}

void TestEditorWithMain::openInEditor()
{
    openDeck();
    m_fixture->windows->main->EditFileInQMClick();
    QVERIFY(FEditor && FEditor->isVisible());
    QCOMPARE(CurrentPairNo, 1);
}

void TestEditorWithMain::editRunPair(int pair, const QByteArray& pairs)
{
    openDeck(pairs);
    CurrentPairNo = pair;
    FQuestion->show();
    QVERIFY(FQuestion->isVisible());
    m_fixture->windows->main->EditCurrentPairClick();
    QVERIFY(FEditor && FEditor->isVisible());
    QVERIFY(!FQuestion->isVisible());
    QCOMPARE(CurrentPairNo, pair);
    QCOMPARE(SavedPairNo, pair);
}

void TestEditorWithMain::openDeck(const QByteArray& pairs)
{
    QDir().mkpath(m_fixture->home.path() + QStringLiteral("/decks"));
    m_deck = m_fixture->home.path() + QStringLiteral("/decks/spanish.qzs");
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n" + pairs;
    for (int n = 1; pairs.isEmpty() && n <= 5; ++n)
        source += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) +
                  "=a" + QByteArray::number(n) + "\r\n";
    test::writeFile(m_deck, source);
    test::writeFile(m_fixture->home.path() + QStringLiteral("/decks/SPANISHQ2.JPG"), "q2");
    WarningDlgEnable = QStringLiteral("1011111111");  // no plain-format warning
    DeckPath = m_deck;
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();
    QVERIFY(DeckOpen);
}

void TestEditorWithMain::moveThroughTheQuietReopen()
{
    openInEditor();
    kit::DialogScript script;
    FEditor->EGoToPair->setText(QStringLiteral("2"));
    QTest::mouseClick(FEditor->BBGoToPair, Qt::LeftButton);
    QCOMPARE(CurrentPairNo, 2);
    const int id = PairID[2];
    script.modal(QStringLiteral("Move Current Pair To..."), [](QDialog* form) {
        auto* dialog = static_cast<TFCopyPair*>(form);
        dialog->Edit1->setText(QStringLiteral("5"));
        dialog->BCopyToDeckLocationClick();
        return dialog->result();
    });
    QTest::mouseClick(FEditor->BBMovePairTo, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(questions(), QStringLiteral("q1,q3,q4,q5,q2"));
    QCOMPARE(PairCount, 5);
    QCOMPARE(PairID[5], id);
    QCOMPARE(readBytes(m_fixture->home.path() + QStringLiteral("/decks/SPANISHQ5.JPG")), QByteArray("q2"));
    QVERIFY(!QFile::exists(m_fixture->home.path() + QStringLiteral("/decks/SPANISHQ2.JPG")));
    QCOMPARE(CurrentPairNo, 2);
    QVERIFY(FEditor->isVisible());
    QCOMPARE(FEditor->QMemo->plainTextCRLF(), QStringLiteral("q3"));
    // The quiet reopens showed no study window; closing the editor goes back to the run.
    QVERIFY(!FQuestion->isVisible());
    QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    QVERIFY(!FEditor->isVisible());
    QVERIFY(FQuestion->isVisible());
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestEditorWithMain::refusedPairCommandLeavesNoUnsavedEdits_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<QString>("refusal");
    const QString limit = QStringLiteral("File Size Limit");
    QTest::newRow("add at end, full deck") << QStringLiteral("AddPairAtEnd") << 5000 << limit;
    QTest::newRow("insert, full deck") << QStringLiteral("InsertNewPair") << 5000 << limit;
    QTest::newRow("delete, three pairs") << QStringLiteral("DeleteCurrentPair") << 3 << QStringLiteral("Warning");
}

// A pair command the deck refuses changes nothing, so leaving the deck asks nothing about edits:
// a "No" to that question would throw away the session's progress with edits that never were.
void TestEditorWithMain::refusedPairCommandLeavesNoUnsavedEdits()
{
    QFETCH(QString, command);
    QFETCH(int, pairs);
    QFETCH(QString, refusal);
    QByteArray lines;
    for (int n = 1; n <= pairs; ++n)
        lines += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) + "=a" +
                 QByteArray::number(n) + "\r\n";
    openDeck(lines);
    QCOMPARE(PairCount, pairs);
    const QByteArray before = readBytes(m_deck);
    kit::DialogScript script;
    if (command == QLatin1String("DeleteCurrentPair"))
        script.answer(QStringLiteral("Warning"), kit::MsgResult::Yes); // are you sure?
    script.answer(refusal);
    m_fixture->windows->main->findChild<QAction*>(command)->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PairCount, pairs);
    QVERIFY(!DeckModified);
    if (FEditor && FEditor->isVisible())
        QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    m_fixture->windows->main->FileExitQA->trigger();
    QVERIFY2(script.done(), qPrintable(script.why())); // no question about unsaved edits
    QVERIFY(!DeckOpen);
    QCOMPARE(readBytes(m_deck), before);
}

void TestEditorWithMain::savedAsRichTextThenClosed()
{
    openInEditor();
    kit::DialogScript script;
    FEditor->QMemo->setPlainText(QStringLiteral("uno"));
    script.answer(QStringLiteral("Warning"), kit::MsgResult::No);  // the format question: rich text
    QTest::mouseClick(FEditor->BBSave, Qt::LeftButton);
    const QString rich = m_fixture->home.path() + QStringLiteral("/decks/spanish.qzu");
    QCOMPARE(DeckPath, rich);
    QVERIFY(QFile::exists(rich));
    QVERIFY(!QFile::exists(m_deck));
    QCOMPARE(UsedFiles[1], rich);
    QVERIFY(FEditor->isVisible());
    QCOMPARE(FEditor->QMemo->plainTextCRLF(), QStringLiteral("uno"));

    // The close finds the deck under its new name: no question about a missing file.
    QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    m_fixture->windows->main->FileExitQAClick();
    QVERIFY(!DeckOpen);
    QVERIFY2(script.done(), qPrintable(script.why()));
    DeckPath = rich;
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();
    QVERIFY(DeckOpen);
    QCOMPARE(DeckTable->cell(0, colQuestion).content.plainText(), QStringLiteral("uno"));
}

void TestEditorWithMain::searchMenuOpensTheFindWindow()
{
    openInEditor();
    FEditor->hide();
    CurrentPairNo = 3;
    TFFind find;
    FFind = &find;
    QVERIFY(m_fixture->windows->main->Search1->menuAction()->isEnabled());
    m_fixture->windows->main->SerOpenEditorSearch->trigger();
    QVERIFY(FEditor->isVisible());
    QCOMPARE(CurrentPairNo, 1);
    QVERIFY(find.isVisible());
    QVERIFY(!find.BBFindNext->isEnabled());
    find.EFind->setText(QStringLiteral("a4"));
    QTest::mouseClick(find.BBFind, Qt::LeftButton);
    QCOMPARE(CurrentPairNo, 4);
    QCOMPARE(FEditor->AMemo->textCursor().selectedText(), QStringLiteral("a4"));
    // Closing the editor hides the find window with it.
    QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    QVERIFY(!find.isVisible());
    FFind = nullptr;
}

void TestEditorWithMain::previewShowsThePairInTheQuestionWindow()
{
    openInEditor();
    kit::DialogScript script;
    FEditor->EGoToPair->setText(QStringLiteral("3"));
    QTest::mouseClick(FEditor->BBGoToPair, Qt::LeftButton);
    FEditor->QMemo->setPlainText(QStringLiteral("tres"));
    QTest::mouseClick(FEditor->BBRunPair, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!FEditor->isVisible());
    QVERIFY(FQuestion->isVisible());
    QVERIFY(PreviewFromEditor);
    QVERIFY(DeckOpen);
    QCOMPARE(CurrentPairNo, 3);
    // The edit reached the table before the preview.
    QCOMPARE(DeckTable->cell(2, colQuestion).content.plainText(), QStringLiteral("tres"));
}

void TestEditorWithMain::previewEndsBackInTheEditor()
{
    editRunPair(2);
    kit::DialogScript script;
    FEditor->EGoToPair->setText(QStringLiteral("3"));
    QTest::mouseClick(FEditor->BBGoToPair, Qt::LeftButton);
    QTest::mouseClick(FEditor->BBRunPair, Qt::LeftButton);
    QVERIFY(FQuestion->isVisible());
    // As a new user goes through it: show the answer, then grade it.
    QTest::mouseClick(FQuestion->BBDispAns, Qt::LeftButton);
    QVERIFY(FAnswer->isVisible());
    QTest::mouseClick(FAnswer->BBCorrect, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!FAnswer->isVisible());
    QVERIFY(!FQuestion->isVisible());
    QVERIFY(!PreviewFromEditor);
    QVERIFY(FEditor->isVisible());
    QCOMPARE(CurrentPairNo, 3);
    QCOMPARE(FEditor->QMemo->plainTextCRLF(), QStringLiteral("q3"));
    // Closing the editor still goes back to the pair the run was on.
    QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    QVERIFY(FQuestion->isVisible());
    QCOMPARE(CurrentPairNo, 2);
}

void TestEditorWithMain::previewEndsBackInTheEditorWhateverTheOptions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("questionsOnly"); // deck option QOnly
    QTest::addColumn<int>("keepOpen");      // deck option KeepQOpen
    QTest::addColumn<int>("pair");          // of KindPairs
    QTest::addColumn<bool>("closeBox");     // the question window's close box (Alt+F4) ends the preview
    QTest::newRow("standard") << int(qaEqual) << 0 << 0 << 1 << false;
    QTest::newRow("questions only, standard") << int(qaEqual) << 1 << 0 << 1 << false;
    QTest::newRow("questions only, multiple choice") << int(qaEqual) << 1 << 0 << 2 << false;
    QTest::newRow("questions only, true/false") << int(qaEqual) << 1 << 0 << 3 << false;
    QTest::newRow("questions only, one blank") << int(qaEqual) << 1 << 0 << 5 << false;
    QTest::newRow("questions only, several blanks") << int(qaEqual) << 1 << 0 << 6 << false;
    QTest::newRow("question kept open, standard") << int(qaEqual) << 0 << 1 << 1 << false;
    QTest::newRow("question kept open, yes/no") << int(qaEqual) << 0 << 1 << 4 << false;
    QTest::newRow("questions only, kept open") << int(qaEqual) << 1 << 1 << 1 << false;
    QTest::newRow("browse mode") << int(qaBrowse) << 0 << 0 << 1 << false;
    QTest::newRow("browse mode, kept open") << int(qaBrowse) << 0 << 1 << 1 << false;
    QTest::newRow("browse mode, questions only, multiple choice") << int(qaBrowse) << 1 << 0 << 2 << false;
    QTest::newRow("fast timed mode") << int(qaFastTimed) << 0 << 0 << 1 << false;
    QTest::newRow("close box") << int(qaEqual) << 0 << 0 << 1 << true;
    QTest::newRow("close box, questions only") << int(qaEqual) << 1 << 0 << 1 << true;
    QTest::newRow("close box, kept open") << int(qaEqual) << 0 << 1 << 1 << true;
    QTest::newRow("close box, browse mode") << int(qaBrowse) << 0 << 0 << 1 << true;
}

void TestEditorWithMain::previewEndsBackInTheEditorWhateverTheOptions()
{
    QFETCH(int, mode);
    QFETCH(int, pair);
    QFETCH(bool, closeBox);
    QFETCH(int, questionsOnly);
    QFETCH(int, keepOpen);
    QDir().mkpath(m_fixture->home.path() + QStringLiteral("/decks"));
    test::writeFile(CompanionPathFor(m_fixture->home.path() + QStringLiteral("/decks/spanish.qzs")),
                    "[QUIZMARK]\r\nQOnly=  " + QByteArray::number(questionsOnly) + "\r\nKeepQOpen=  " +
                        QByteArray::number(keepOpen) + "\r\nNoPriority=  " + QByteArray::number(mode) + "\r\n");
    kit::DialogScript script;
    editRunPair(6, KindPairs);
    QCOMPARE(QOnly, questionsOnly);
    QCOMPARE(KeepQOpen, keepOpen);
    const bool browsing = BrowseModeActive();
    QCOMPARE(browsing, mode >= qaBrowse);
    FEditor->EGoToPair->setText(QString::number(pair));
    QTest::mouseClick(FEditor->BBGoToPair, Qt::LeftButton);
    QTest::mouseClick(FEditor->BBRunPair, Qt::LeftButton);
    QVERIFY(FQuestion->isVisible());
    QVERIFY(FQuestion->windowTitle().startsWith(QStringLiteral("Question - Preview from Editor - ")));
    QCOMPARE(CurrentPairNo, pair);

    if (closeBox) {
        FQuestion->close();
    } else {
        // As a new user answers the pair shown.
        switch (pair) {
        case 1:
            QTest::mouseClick(FQuestion->BBDispAns, Qt::LeftButton);
            break;
        case 5:
            FQuestion->EBFillIn->setText(QStringLiteral("Paris"));
            QTest::mouseClick(FQuestion->BBCheckFI, Qt::LeftButton);
            break;
        case 6:
            FQuestion->EFIM[1]->setText(QStringLiteral("white"));
            QTest::mouseClick(FQuestion->BBCheckFIM, Qt::LeftButton);
            break;
        default: // the choice pairs: "&Check My Answer", "&True" or "&Yes"
            QTest::mouseClick(FQuestion->BBMCAll, Qt::LeftButton);
            break;
        }
        // The answer of the same pair, and nothing else on the screen.
        QCOMPARE(CurrentPairNo, pair);
        QVERIFY(!FQuestion->isVisible());
        QVERIFY(FAnswer->isVisible());
        QVERIFY(FAnswer->windowTitle().startsWith(QStringLiteral("Answer - Preview from Editor - ")));
        QPushButton* done = FAnswer->BBCorrect->isVisible() ? FAnswer->BBCorrect : FAnswer->BBNextQ;
        QVERIFY(done->isVisible());
        QTest::mouseClick(done, Qt::LeftButton);
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QVERIFY(!FAnswer->isVisible());
    QVERIFY(!FQuestion->isVisible());
    QVERIFY(!PreviewFromEditor);
    QVERIFY(FEditor->isVisible());
    QCOMPARE(CurrentPairNo, pair);
    QCOMPARE(FEditor->QMemo->plainTextCRLF().left(2), QStringLiteral("q") + QString::number(pair));
    // A preview records nothing and leaves the run's mode as it was.
    QCOMPARE(PairCorrectTotal[static_cast<size_t>(pair)] + PairIncorrectTotal[static_cast<size_t>(pair)], 0);
    QCOMPARE(QAMode, mode);
    QCOMPARE(BrowseModeActive(), browsing);
    // Closing the editor goes back to the pair the run was on.
    QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    QVERIFY(FQuestion->isVisible());
    QCOMPARE(CurrentPairNo, 6);
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestEditorWithMain::pairAddedAtEndShowsItsKind_data()
{
    QTest::addColumn<int>("pair"); // of KindPairs, the pair shown when Add at End is clicked
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<QString>("choice1");    // the new pair's first choice cell once saved
    QTest::addColumn<QString>("answerCode"); // and its answer code
    QTest::addColumn<QString>("warning");    // the save's message for a kind left without its entries
    QTest::newRow("after standard") << 1 << int(ptStandard) << "Type of Question: Standard"
                                    << ""
                                    << ""
                                    << "";
    // The QuickDeck page has no boxes for choices or blanks: a pair begun there after such a pair
    // is a standard one.
    QTest::newRow("after multiple choice") << 2 << int(ptStandard) << "Type of Question: Standard"
                                           << ""
                                           << ""
                                           << "";
    QTest::newRow("after true/false") << 3 << int(ptTrueFalse) << "Type of Question: True/False"
                                      << "TrueFalse Pair"
                                      << "A"
                                      << "";
    QTest::newRow("after yes/no") << 4 << int(ptYesNo) << "Type of Question: Yes/No"
                                  << "YesNo Pair"
                                  << "A"
                                  << "";
    QTest::newRow("after one blank") << 5 << int(ptStandard) << "Type of Question: Standard"
                                     << ""
                                     << ""
                                     << "";
    QTest::newRow("after several blanks") << 6 << int(ptStandard) << "Type of Question: Standard"
                                          << ""
                                          << ""
                                          << "";
}

void TestEditorWithMain::pairAddedAtEndShowsItsKind()
{
    QFETCH(int, pair);
    QFETCH(int, kind);
    QFETCH(QString, warning);
    openDeck(KindPairs);
    m_fixture->windows->main->EditFileInQMClick();
    QVERIFY(FEditor && FEditor->isVisible());
    kit::DialogScript script;
    FEditor->EGoToPair->setText(QString::number(pair));
    QTest::mouseClick(FEditor->BBGoToPair, Qt::LeftButton);
    QCOMPARE(CurrentPairNo, pair);
    // The user types on the QuickDeck page.
    FEditor->Notebook->setCurrentIndex(TFEditor::pgQuickDeck);
    QTest::mouseClick(FEditor->BBAddAtEnd, Qt::LeftButton);
    QCOMPARE(CurrentPairNo, 7);
    QVERIFY(AddingPair);
    QCOMPARE(FEditor->Notebook->currentIndex(), int(TFEditor::pgQuickDeck));
    // The new pair takes the kind of the pair left, and says so where the user types it.
    QCOMPARE(FEditor->shownPairType(), kind);
    QVERIFY(FEditor->LPairKindQD->isVisible());
    QTEST(FEditor->LPairKindQD->text(), "kindText");
    QTEST(FEditor->LPairKindA->text(), "kindText");
    for (int k = 0; k < 6; ++k) {
        QVERIFY(FEditor->EMC[k]->plainTextCRLF().isEmpty());
        QVERIFY(FEditor->EFIB[k]->plainTextCRLF().isEmpty());
    }
    QCOMPARE(FEditor->RBAll->isChecked(), kind == ptTrueFalse || kind == ptYesNo);

    // Typing replaces each box's placeholder, as entering the box selects it.
    FEditor->QQDMemo->selectAll();
    QTest::keyClicks(FEditor->QQDMemo, QStringLiteral("new question"));
    FEditor->AQDMemo->selectAll();
    QTest::keyClicks(FEditor->AQDMemo, QStringLiteral("new answer"));
    if (!warning.isEmpty())
        script.answer(warning);
    QVERIFY(FEditor->SavePair(0));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PairCount, 7);
    QCOMPARE(DeckTable->cell(6, colQuestion).content.plainText(), QStringLiteral("new question"));
    QCOMPARE(DeckTable->cell(6, colAnswer).content.plainText(), QStringLiteral("new answer"));
    QTEST(DeckTable->cell(6, colChoice1).content.plainText(), "choice1");
    QTEST(DeckTable->cell(6, colAnswerCode).content.plainText(), "answerCode");
}

void TestEditorWithMain::closingGoesBackToTheRun_data()
{
    QTest::addColumn<bool>("byWindow");  // the title bar's close box (Alt+F4) instead of Close
    QTest::addColumn<int>("runPair");
    QTest::addColumn<bool>("deleteShown");
    QTest::addColumn<int>("pairAfter");
    QTest::newRow("Close button") << false << 3 << false << 3;
    QTest::newRow("close box") << true << 3 << false << 3;
    QTest::newRow("Close button after deleting the last pair") << false << 5 << true << 4;
    QTest::newRow("close box after deleting the last pair") << true << 5 << true << 4;
    QTest::newRow("close box after deleting a pair before the end") << true << 2 << true << 2;
}

void TestEditorWithMain::closingGoesBackToTheRun()
{
    QFETCH(bool, byWindow);
    QFETCH(int, runPair);
    QFETCH(bool, deleteShown);
    editRunPair(runPair);
    kit::DialogScript script;
    if (deleteShown) {
        script.answer(QStringLiteral("Warning"), kit::MsgResult::Yes);
        QTest::mouseClick(FEditor->BBDeletePair, Qt::LeftButton);
        QCOMPARE(PairCount, 4);
        QVERIFY(FEditor->isVisible());
    }
    FEditor->QMemo->setFocus();
    FEditor->QMemo->selectAll();
    QTest::keyClicks(FEditor->QMemo, QStringLiteral("edited"));
    QVERIFY(PairEdited);
    const int edited = CurrentPairNo;
    if (byWindow)
        QVERIFY(FEditor->close());
    else
        QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    // No "Question Syntax Error" for a pair that is gone: the script would name it.
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!FEditor->isVisible());
    QCOMPARE(DeckTable->cell(edited - 1, colQuestion).content.plainText(), QStringLiteral("edited"));
    QVERIFY(DeckModified);
    QVERIFY(FQuestion->isVisible());
    QTEST(CurrentPairNo, "pairAfter");
    QVERIFY(m_fixture->windows->main->File1->menuAction()->isEnabled());

    // The edit is what the editor shows when it is opened again on that pair.
    CurrentPairNo = edited;
    m_fixture->windows->main->EditCurrentPairClick();
    QCOMPARE(FEditor->QMemo->plainTextCRLF(), QStringLiteral("edited"));
}

void TestEditorWithMain::editsRenewTheRunsPoolWithoutItsNotice()
{
    // Automatic multiple choice draws wrong answers from a pool of the standard pairs, made when
    // the deck opens; an insert or delete in the editor renews it (the deck is not opened again),
    // and without the notice the open gives for a large deck.
    openDeck();
    PseudoMCOn = true;
    m_fixture->windows->main->BuildAutoMultipleChoice();
    QCOMPARE(AutoMCPool.size(), 5);
    m_fixture->windows->main->EditFileInQMClick();
    QVERIFY(FEditor && FEditor->isVisible());
    kit::DialogScript script;
    QTest::mouseClick(FEditor->BBAddPair, Qt::LeftButton);
    QVERIFY(DeckOpen);
    QVERIFY(FEditor->isVisible());
    // The new pair is inserted once it is saved with something in it.
    QCOMPARE(PairCount, 5);
    FEditor->QMemo->setPlainText(QStringLiteral("new"));
    ConfirmDelete = 0;
    FEditor->EGoToPair->setText(QStringLiteral("4"));
    QTest::mouseClick(FEditor->BBGoToPair, Qt::LeftButton);
    QCOMPARE(PairCount, 6);
    QCOMPARE(AutoMCPool.size(), 6);
    QCOMPARE(AutoMCPool.ACells[2].plainText(), QString());  // the new pair, after pair 1
    QTest::mouseClick(FEditor->BBDeletePair, Qt::LeftButton);
    QCOMPARE(PairCount, 5);
    QCOMPARE(AutoMCPool.size(), 5);
    QCOMPARE(AutoMCPool.ACells[4].plainText(), QStringLiteral("a4"));
    QVERIFY(FEditor->isVisible());
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestEditorWithMain::runAfterEditsKeepsItsPass_data()
{
    // A six-pair deck studied in "Ask All Equally": pair 1 is asked, five are left. The run's
    // "left" count after the editor, and after the next pair is chosen.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("pairs");     // after the edit
    QTest::addColumn<int>("leftAfter"); // shown when the run resumes: every pair not yet asked
    QTest::newRow("pair added at the end, saved") << "add at end" << 7 << 6;
    QTest::newRow("pair inserted after the run's pair") << "insert" << 7 << 6;
    QTest::newRow("a later pair deleted") << "delete 4" << 5 << 4;
    QTest::newRow("the run's pair edited") << "edit" << 6 << 5;
}

// Edits change what is left to ask in the pass: the count the run shows is true after each, and
// the pair just asked is not asked again at once.
void TestEditorWithMain::runAfterEditsKeepsItsPass()
{
    QFETCH(QString, edit);
    QFETCH(int, pairs);
    QFETCH(int, leftAfter);
    QByteArray six;
    for (int n = 1; n <= 6; ++n)
        six += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) + "=a" +
               QByteArray::number(n) + "\r\n";
    openDeck(six);
    QCOMPARE(QAMode, int(qaEqual));
    QVERIFY(FQuestion->isVisible());
    QCOMPARE(CurrentPairNo, 1);
    QCOMPARE(FQuestion->PLeft->text(), QStringLiteral("5"));

    kit::DialogScript script;
    ConfirmDelete = 0;
    auto typePair = [] {
        FEditor->QMemo->setFocus();
        FEditor->QMemo->selectAll();
        QTest::keyClicks(FEditor->QMemo, QStringLiteral("new question"));
        FEditor->AMemo->setFocus();
        FEditor->AMemo->selectAll();
        QTest::keyClicks(FEditor->AMemo, QStringLiteral("new answer"));
    };
    if (edit == QLatin1String("add at end")) {
        m_fixture->windows->main->AddPairAtEndClick();
        QVERIFY(FEditor && FEditor->isVisible());
        typePair();
        script.answer(QStringLiteral("Warning"), kit::MsgResult::Yes);  // kept as plain text
        QTest::mouseClick(FEditor->BBSave, Qt::LeftButton);
    } else {
        m_fixture->windows->main->EditCurrentPairClick();
        QVERIFY(FEditor && FEditor->isVisible());
        if (edit == QLatin1String("insert")) {
            QTest::mouseClick(FEditor->BBAddPair, Qt::LeftButton);
            typePair();
        } else if (edit == QLatin1String("delete 4")) {
            FEditor->EGoToPair->setText(QStringLiteral("4"));
            QTest::mouseClick(FEditor->BBGoToPair, Qt::LeftButton);
            QTest::mouseClick(FEditor->BBDeletePair, Qt::LeftButton);
        } else {
            typePair();
        }
    }
    QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    QVERIFY(!FEditor->isVisible());
    QCOMPARE(PairCount, pairs);
    QVERIFY(FQuestion->isVisible());
    QCOMPARE(CurrentPairNo, 1);
    QCOMPARE(FQuestion->PLeft->text(), QString::number(leftAfter));

    // Display, Correct: another pair, one fewer left.
    QTest::mouseClick(FQuestion->BBDispAns, Qt::LeftButton);
    QVERIFY(FAnswer->isVisible());
    QTest::mouseClick(FAnswer->BBCorrect, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(FQuestion->isVisible());
    QVERIFY2(CurrentPairNo != 1, "the pair just asked was asked again");
    QCOMPARE(FQuestion->PLeft->text(), QString::number(leftAfter - 1));
}


void TestEditorWithMain::pairsTypedInTurnKeepEveryKey_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("QuickDeck page") << int(TFEditor::pgQuickDeck);
    QTest::newRow("question page, Tab to the next box") << int(TFEditor::pgQuestion);
}

// The user types pair after pair without waiting for the editor: Ctrl+L, the question, Tab, the
// answer, Ctrl+L, the next question. Every key reaches the box it was typed for, in order, and the
// pairs are what was typed, though the pair the editor started on is a multiple-choice one.
void TestEditorWithMain::pairsTypedInTurnKeepEveryKey()
{
    QFETCH(int, page);
    OpenToRavevAdid = 0;  // the editor opens on the page the test shows
    openDeck(KindPairs);
    m_fixture->windows->main->EditFileInQMClick();
    QVERIFY(FEditor && FEditor->isVisible());
    kit::DialogScript script;  // no dialog may come up
    FEditor->EGoToPair->setText(QStringLiteral("2"));
    QTest::mouseClick(FEditor->BBGoToPair, Qt::LeftButton);
    QVERIFY(FEditor->RBMultipleChoice->isChecked());
    FEditor->Notebook->setCurrentIndex(page);
    FEditor->activateWindow();
    QTRY_VERIFY(FEditor->isActiveWindow());
    (page == TFEditor::pgQuickDeck ? FEditor->QQDMemo : FEditor->QMemo)->setFocus();
    WindowManagerFocus windowManager(FEditor, m_fixture->windows->main.get());

    const bool quickDeck = page == TFEditor::pgQuickDeck;
    // On the question page the answer is typed on its own page, after the choices were left empty.
    windowManager.type(QStringLiteral("^LWhat is the largest moon of Saturn?"));
    QCOMPARE(FEditor->QMemo->plainTextCRLF(), QStringLiteral("What is the largest moon of Saturn?"));
    if (quickDeck) {
        windowManager.type(QStringLiteral("\tTitan"));
    } else {
        FEditor->Notebook->setCurrentIndex(TFEditor::pgAnswer);
        FEditor->AMemo->setFocus();
        windowManager.type(QStringLiteral("Titan"));
    }
    QCOMPARE(FEditor->AMemo->plainTextCRLF(), QStringLiteral("Titan"));
    if (!quickDeck)
        FEditor->Notebook->setCurrentIndex(TFEditor::pgQuestion);
    windowManager.type(QStringLiteral("^LHow far is a light-year?"));
    QCOMPARE(CurrentPairNo, 8);
    QCOMPARE(FEditor->QMemo->plainTextCRLF(), QStringLiteral("How far is a light-year?"));
    QCOMPARE(windowManager.hides, 0);
    QVERIFY2(script.done(), qPrintable(script.why()));

    QCOMPARE(DeckTable->cell(6, colQuestion).content.plainText(), QStringLiteral("What is the largest moon of Saturn?"));
    QCOMPARE(DeckTable->cell(6, colAnswer).content.plainText(), QStringLiteral("Titan"));
    // Typed as a question and an answer: a standard pair, with no made-up choice.
    QCOMPARE(DeckTable->cell(6, colChoice1).content.plainText(), QString());
    QCOMPARE(DeckTable->cell(6, colAnswerCode).content.plainText(), QString());
    QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    script.answer(QStringLiteral("Warning"), kit::MsgResult::Yes);  // save the edits
    m_fixture->windows->main->FileExitQAClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QByteArray deck = readBytes(m_deck);
    QVERIFY(deck.contains("Q7=What is the largest moon of Saturn?\r\nA7=Titan\r\n"));
    QVERIFY(deck.contains("Q8=How far is a light-year?\r\nA8=\r\n"));
}

void TestEditorWithMain::untouchedNewPairIsNotAdded_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("leave");  // how the new pair is left
    QTest::addColumn<int>("pairAfter");  // the pair the editor shows afterwards (0: closed)
    QTest::addColumn<bool>("otherCopy"); // another copy wrote the deck meanwhile: this copy's writes are refused
    QTest::addColumn<bool>("insert");    // Insert after pair 2 instead of Add at End
    for (int page : {int(TFEditor::pgQuestion), int(TFEditor::pgQuickDeck), int(TFEditor::pgFiles)}) {
        const QByteArray name = page == TFEditor::pgQuestion    ? "question page, "
                                : page == TFEditor::pgQuickDeck ? "QuickDeck page, "
                                                                : "files page, ";
        QTest::newRow(QByteArray(name + "Close").constData()) << page << "close" << 0 << false << false;
        QTest::newRow(QByteArray(name + "previous pair").constData()) << page << "previous" << 6 << false << false;
        QTest::newRow(QByteArray(name + "go to pair 3").constData()) << page << "goto" << 3 << false << false;
        QTest::newRow(QByteArray(name + "Save").constData()) << page << "save" << 6 << false << false;
    }
    QTest::newRow("Close, deck changed by another copy") << int(TFEditor::pgQuestion) << "close" << 0 << true << false;
    QTest::newRow("previous pair, deck changed by another copy")
        << int(TFEditor::pgQuestion) << "previous" << 6 << true << false;
    QTest::newRow("Delete, deck changed by another copy") << int(TFEditor::pgQuestion) << "delete" << 6 << true << false;
    QTest::newRow("Save, deck changed by another copy") << int(TFEditor::pgQuestion) << "save" << 6 << true << false;
    QTest::newRow("Insert, Close") << int(TFEditor::pgQuestion) << "close" << 0 << false << true;
    QTest::newRow("Insert, previous pair") << int(TFEditor::pgQuestion) << "previous" << 2 << false << true;
    QTest::newRow("Insert, next pair") << int(TFEditor::pgQuickDeck) << "next" << 3 << false << true;
    QTest::newRow("Insert, previous pair, deck changed by another copy")
        << int(TFEditor::pgQuestion) << "previous" << 2 << true << true;
    QTest::newRow("Insert, Delete, deck changed by another copy")
        << int(TFEditor::pgQuestion) << "delete" << 3 << true << true;
    QTest::newRow("Insert, then Add at End") << int(TFEditor::pgQuestion) << "end" << 6 << false << true;
}

// Add at End (or Insert) on a multiple-choice pair, then nothing typed: the deck keeps its six
// pairs, no "Dummy Answer" warning comes, and study never asks an empty pair. Nothing is written
// for the new pair, so a copy whose later writes are refused leaves no empty pair behind either.
void TestEditorWithMain::untouchedNewPairIsNotAdded()
{
    QFETCH(int, page);
    QFETCH(QString, leave);
    QFETCH(bool, otherCopy);
    QFETCH(bool, insert);
    OpenToRavevAdid = 0;  // the editor opens on the page the test shows
    openDeck(KindPairs);
    m_fixture->windows->main->EditFileInQMClick();
    QVERIFY(FEditor && FEditor->isVisible());
    FEditor->EGoToPair->setText(QStringLiteral("2"));
    QTest::mouseClick(FEditor->BBGoToPair, Qt::LeftButton);
    FEditor->Notebook->setCurrentIndex(page);
    kit::DialogScript script;
    const QByteArray before = readBytes(m_deck);
    QTest::mouseClick(insert ? FEditor->BBAddPair : FEditor->BBAddAtEnd, Qt::LeftButton);
    const int added = insert ? 3 : 7;
    QCOMPARE(CurrentPairNo, added);
    QCOMPARE(PairCount, 6);
    QVERIFY(AddingPair);
    QVERIFY(FEditor->windowTitle().contains(QStringLiteral("Adding Pair ") + QString::number(added)));
    QCOMPARE(readBytes(m_deck), before);
    // Another copy opened the deck now and saved a change of its own: no text of this copy may be
    // written over it.
    QByteArray theirs = before;
    if (otherCopy) {
        theirs.replace("Q1=q1\r\n", "Q1=q1 theirs\r\n");
        QVERIFY(kit::AtomicFile::write(m_deck, theirs));
    }
    if (leave == QLatin1String("close")) {
        QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    } else if (leave == QLatin1String("previous")) {
        QTest::mouseClick(FEditor->BBDown, Qt::LeftButton);
    } else if (leave == QLatin1String("next")) {
        QTest::mouseClick(FEditor->BBUp, Qt::LeftButton);
    } else if (leave == QLatin1String("end")) {
        // Left for a new pair at the end, which is left in turn.
        QTest::mouseClick(FEditor->BBAddAtEnd, Qt::LeftButton);
        QCOMPARE(CurrentPairNo, 7);
        QVERIFY(AddingPair);
        QTest::mouseClick(FEditor->BBDown, Qt::LeftButton);
        QCOMPARE(CurrentPairNo, 6);
    } else if (leave == QLatin1String("goto")) {
        FEditor->EGoToPair->setText(QStringLiteral("3"));
        QTest::mouseClick(FEditor->BBGoToPair, Qt::LeftButton);
    } else if (leave == QLatin1String("delete")) {
        script.answer(QStringLiteral("Warning"), kit::MsgResult::Yes);
        QTest::mouseClick(FEditor->BBDeletePair, Qt::LeftButton);
    } else {
        // Nothing of this copy's text is to be written: its progress merges into the other copy's
        // deck without a word.
        QTest::mouseClick(FEditor->BBSave, Qt::LeftButton);
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PairCount, 6);
    QCOMPARE(DeckTable->rows, 6);
    QFETCH(int, pairAfter);
    QCOMPARE(FEditor->isVisible(), pairAfter != 0);
    if (pairAfter != 0) {
        QCOMPARE(CurrentPairNo, pairAfter);
        QVERIFY(!AddingPair);
        QCOMPARE(FEditor->QMemo->plainTextCRLF(), DeckTable->cell(pairAfter - 1, colQuestion).content.plainText());
        QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Nothing was changed: the close has no pair to save. Its progress merges, pair by pair, into
    // the other copy's deck, and a copy that lost nothing is told nothing.
    m_fixture->windows->main->FileExitQAClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QByteArray after = readBytes(m_deck);
    QVERIFY(!after.contains("Q7="));
    QVERIFY(after.contains("Q6=<FCO>%q6 ____ and ____\r\n"));
    // The pairs as they were (the other copy's included): only the deck's version stamp line may
    // differ.
    QCOMPARE(after.mid(after.indexOf("Q1=")), theirs.mid(theirs.indexOf("Q1=")));
}

void TestEditorWithMain::pictureForTheNewPairGivesItItsRowFirst_data()
{
    QTest::addColumn<bool>("insert");  // Insert after pair 1, else Add at End
    QTest::newRow("at the end") << false;
    QTest::newRow("inserted after pair 1") << true;
}

// A picture pasted for a new pair is a file under the pair's number: the pair gets its row in the
// deck on disk first (the pairs after it renumbered with their files), so that no other copy can
// give that number to a pair of its own, and the pair is something of the user's from then on.
void TestEditorWithMain::pictureForTheNewPairGivesItItsRowFirst()
{
    QFETCH(bool, insert);
    OpenToRavevAdid = 0;
    openDeck(KindPairs);
    m_fixture->windows->main->EditFileInQMClick();
    QVERIFY(FEditor && FEditor->isVisible());
    kit::DialogScript script;
    QTest::mouseClick(insert ? FEditor->BBAddPair : FEditor->BBAddAtEnd, Qt::LeftButton);
    const int added = insert ? 2 : 7;
    QCOMPARE(CurrentPairNo, added);
    QCOMPARE(PairCount, 6);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QGuiApplication::clipboard()->setImage(picture);
    auto* paste = FEditor->findChild<QPushButton*>(QStringLiteral("BQPasteGraphic"));
    QVERIFY(paste);
    FEditor->BQPasteGraphicClick(paste);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PairCount, 7);
    QCOMPARE(CurrentPairNo, added);
    QVERIFY(readBytes(m_deck).contains("Q7="));
    const QString folder = QFileInfo(m_deck).absolutePath();
    const QString pasted = folder + QStringLiteral("/SPANISHQ") + QString::number(added) + QStringLiteral(".JPG");
    QVERIFY(readBytes(pasted).startsWith("\xFF\xD8"));
    if (insert)  // pair 2's own picture went with it to number 3
        QCOMPARE(readBytes(folder + QStringLiteral("/SPANISHQ3.JPG")), QByteArray("q2"));
    // Left without typing, it stays: its picture is the user's.
    QTest::mouseClick(FEditor->BBDown, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PairCount, 7);
    QCOMPARE(CurrentPairNo, added - 1);
}

// A pair inserted before the last one and typed into is written with its texts in one step,
// the pairs after it renumbered with their files: the deck on disk never holds it empty.
void TestEditorWithMain::insertedPairIsWrittenWithItsText()
{
    OpenToRavevAdid = 0;
    openDeck();
    m_fixture->windows->main->EditFileInQMClick();
    QVERIFY(FEditor && FEditor->isVisible());
    kit::DialogScript script;
    QTest::mouseClick(FEditor->BBAddPair, Qt::LeftButton);  // after pair 1
    QCOMPARE(CurrentPairNo, 2);
    QCOMPARE(PairCount, 5);
    const QByteArray before = readBytes(m_deck);
    FEditor->QMemo->setFocus();
    FEditor->QMemo->selectAll();
    QTest::keyClicks(FEditor->QMemo, QStringLiteral("inserted question"));
    QCOMPARE(readBytes(m_deck), before);
    QTest::mouseClick(FEditor->BBDown, Qt::LeftButton);  // previous: the pair is saved
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PairCount, 6);
    QCOMPARE(CurrentPairNo, 1);
    const QByteArray after = readBytes(m_deck);
    QVERIFY2(after.contains("Q2=inserted question\r\n"), after.constData());
    QVERIFY(after.contains("Q3=q2\r\n"));
    // Pair 2's picture moved with its pair.
    const QString folder = QFileInfo(m_deck).absolutePath();
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/SPANISHQ3.JPG")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/SPANISHQ2.JPG")));
}

void TestEditorWithMain::inheritedKindWithoutEntriesIsStandard_data()
{
    QTest::addColumn<int>("pairLeft");     // of KindPairs
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("choiceTyped"); // a choice (or an accepted answer) typed for the new pair
    QTest::addColumn<bool>("kindTicked");  // the kind's radio clicked for the new pair
    QTest::addColumn<int>("shownKind");    // the kind the new pair shows
    QTest::addColumn<QString>("choice1");  // what the save wrote
    QTest::addColumn<QString>("fillIn1");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("warning");
    const int q = TFEditor::pgQuestion;
    const int qd = TFEditor::pgQuickDeck;
    QTest::newRow("after multiple choice, choices typed") << 2 << q << true << false << int(ptMultipleChoice)
                                                          << "choice" << "" << "N" << "";
    QTest::newRow("after multiple choice, no choice") << 2 << q << false << false << int(ptMultipleChoice) << ""
                                                      << "" << "" << "";
    QTest::newRow("multiple choice ticked, no choice")
        << 2 << q << false << true << int(ptMultipleChoice) << "Dummy Answer" << "" << "N" << "Multiple Choice Error";
    QTest::newRow("after one blank, answers typed") << 5 << q << true << false << int(ptFillIn) << "" << "choice"
                                                    << "" << "";
    QTest::newRow("after one blank, no answer") << 5 << q << false << false << int(ptFillIn) << "" << "" << ""
                                                << "";
    QTest::newRow("after true/false") << 3 << q << false << false << int(ptTrueFalse) << "TrueFalse Pair" << ""
                                      << "A" << "";
    QTest::newRow("QuickDeck after multiple choice") << 2 << qd << false << false << int(ptStandard) << "" << ""
                                                     << "" << "";
    QTest::newRow("QuickDeck after several blanks") << 6 << qd << false << false << int(ptStandard) << "" << ""
                                                    << "" << "";
    QTest::newRow("QuickDeck after yes/no") << 4 << qd << false << false << int(ptYesNo) << "YesNo Pair" << ""
                                            << "A" << "";
}

// A new pair takes the kind of the pair left; a choice or fill-in kind it only took over and never
// got choices or blanks for is a standard pair when saved, with no "Dummy Answer" made up for it.
void TestEditorWithMain::inheritedKindWithoutEntriesIsStandard()
{
    QFETCH(int, pairLeft);
    QFETCH(int, page);
    QFETCH(bool, choiceTyped);
    QFETCH(bool, kindTicked);
    QFETCH(int, shownKind);
    QFETCH(QString, warning);
    OpenToRavevAdid = 0;  // the editor opens on the page the test shows
    openDeck(KindPairs);
    m_fixture->windows->main->EditFileInQMClick();
    QVERIFY(FEditor && FEditor->isVisible());
    FEditor->EGoToPair->setText(QString::number(pairLeft));
    QTest::mouseClick(FEditor->BBGoToPair, Qt::LeftButton);
    FEditor->Notebook->setCurrentIndex(page);
    QTest::mouseClick(FEditor->BBAddAtEnd, Qt::LeftButton);
    QCOMPARE(CurrentPairNo, 7);
    QCOMPARE(FEditor->shownPairType(), shownKind);
    if (kindTicked) {
        FEditor->RBStandard->click();
        QRadioButton* radio = shownKind == ptMultipleChoice ? FEditor->RBMultipleChoice : FEditor->RBFillIn;
        radio->click();
    }
    FEditor->QQDMemo->setPlainText(QStringLiteral("new question"));
    FEditor->AQDMemo->setPlainText(QStringLiteral("new answer"));
    if (choiceTyped)
        (shownKind == ptMultipleChoice ? FEditor->EMC[0] : FEditor->EFIB[0])->setPlainText(QStringLiteral("choice"));
    kit::DialogScript script;
    if (!warning.isEmpty())
        script.answer(warning);
    QTest::mouseClick(FEditor->BBDown, Qt::LeftButton);  // previous: the pair is saved
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PairCount, 7);
    QCOMPARE(DeckTable->cell(6, colQuestion).content.plainText(), QStringLiteral("new question"));
    QCOMPARE(DeckTable->cell(6, colAnswer).content.plainText(), QStringLiteral("new answer"));
    QTEST(DeckTable->cell(6, colChoice1).content.plainText(), "choice1");
    QTEST(DeckTable->cell(6, colFillIn1).content.plainText(), "fillIn1");
    QTEST(DeckTable->cell(6, colAnswerCode).content.plainText(), "code");
}

// A click into the question box ends the selection of its placeholder; what is typed then
// replaces the placeholder all the same, and is saved.
void TestEditorWithMain::typingIntoThePlaceholderReplacesIt()
{
    OpenToRavevAdid = 0;
    openInEditor();
    kit::DialogScript script;
    QTest::mouseClick(FEditor->BBAddAtEnd, Qt::LeftButton);
    QCOMPARE(FEditor->Notebook->currentIndex(), int(TFEditor::pgQuestion));
    QCOMPARE(FEditor->QMemo->plainTextCRLF(), NewQuestionPlaceholder);
    QTest::mouseClick(FEditor->QMemo->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTextCursor cursor = FEditor->QMemo->textCursor();
    cursor.movePosition(QTextCursor::End);
    FEditor->QMemo->setTextCursor(cursor);  // the caret after the placeholder, nothing selected
    QTest::keyClicks(FEditor->QMemo, QStringLiteral("What is a parsec?"));
    QCOMPARE(FEditor->QMemo->plainTextCRLF(), QStringLiteral("What is a parsec?"));
    QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    script.answer(QStringLiteral("Warning"), kit::MsgResult::Yes);  // save the edits
    m_fixture->windows->main->FileExitQAClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(readBytes(m_deck).contains("Q6=What is a parsec?\r\n"));
}

void TestEditorWithMain::pairsLookedAtLeaveTheDeckUnwritten_data()
{
    QTest::addColumn<bool>("rich");
    QTest::addColumn<QString>("touch");  // what the user does on each pair without changing it
    for (bool rich : {false, true}) {
        const QByteArray kind = rich ? "rich deck, " : "plain deck, ";
        QTest::newRow(QByteArray(kind + "pairs only looked at").constData()) << rich << "";
        QTest::newRow(QByteArray(kind + "a right choice ticked and unticked").constData()) << rich << "tick";
        QTest::newRow(QByteArray(kind + "a letter typed and taken back").constData()) << rich << "type";
    }
}

// Opening the editor and going through pairs without changing them leaves the deck file as it was:
// nothing is written at the close (on a large deck that write is what a logout waits for).
void TestEditorWithMain::pairsLookedAtLeaveTheDeckUnwritten()
{
    QFETCH(bool, rich);
    QFETCH(QString, touch);
    openDeck(KindPairs);
    kit::DialogScript script;
    if (rich) {
        // Made rich by the editor itself, with formatting the plain format does not have.
        m_fixture->windows->main->EditFileInQMClick();
        FEditor->QMemo->setHtml(QStringLiteral("<b>q1</b> <i>bold and italic</i>"));
        script.answer(QStringLiteral("Warning"), kit::MsgResult::No);  // save as rich text
        QTest::mouseClick(FEditor->BBSave, Qt::LeftButton);
        QVERIFY(DeckPath.endsWith(QStringLiteral(".qzu")));
        QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
        m_fixture->windows->main->FileExitQAClick();
        StartFromBeginning = 1;
        m_fixture->windows->main->InitQZSFile();
        QVERIFY(DeckOpen);
        // A cell as another program may write it: the answers of pairs 1 (standard) and 2
        // (multiple choice) in two runs of one style, which an editing box gives back as one
        // run. Only a box typed into may write its cell.
        for (int row : {0, 1}) {
            kit::RichContent split = DeckTable->cell(row, colAnswer).content;
            QCOMPARE(split.blocks.size(), 1);
            QCOMPARE(split.blocks[0].inlines.size(), 1);
            kit::RichInline second = split.blocks[0].inlines[0];
            const QString whole = second.text;
            QVERIFY(whole.size() >= 2);
            split.blocks[0].inlines[0].text = whole.left(1);
            second.text = whole.mid(1);
            split.blocks[0].inlines.append(second);
            DeckTable->cell(row, colAnswer).content = split;
        }
        DeckModified = true;
        script.answer(QStringLiteral("Warning"), kit::MsgResult::Yes);  // save the edits
        m_fixture->windows->main->FileExitQAClick();
        StartFromBeginning = 1;
        m_fixture->windows->main->InitQZSFile();
        QVERIFY(DeckOpen);
        QCOMPARE(DeckTable->cell(0, colAnswer).content.blocks[0].inlines.size(), 2);
        QCOMPARE(DeckTable->cell(1, colAnswer).content.blocks[0].inlines.size(), 2);
    }
    const QString path = DeckPath;
    const QByteArray before = readBytes(path);
    const QDateTime written = QFileInfo(path).lastModified();
    m_fixture->windows->main->EditFileInQMClick();
    QVERIFY(FEditor && FEditor->isVisible());
    for (int pair = 1; pair <= 3; ++pair) {
        QCOMPARE(CurrentPairNo, pair);
        if (touch == QLatin1String("tick") && FEditor->RBMultipleChoice->isChecked()) {
            FEditor->CBMC[0]->click();
            FEditor->CBMC[0]->click();
        } else if (touch == QLatin1String("type")) {
            FEditor->TabSetClick(TFEditor::pgQuestion);
            FEditor->QMemo->setFocus();
            QTextCursor cursor = FEditor->QMemo->textCursor();
            cursor.movePosition(QTextCursor::End);
            FEditor->QMemo->setTextCursor(cursor);
            QTest::keyClick(FEditor->QMemo, Qt::Key_X);
            QTest::keyClick(FEditor->QMemo, Qt::Key_Backspace);
        }
        QTest::mouseClick(FEditor->BBUp, Qt::LeftButton);
    }
    QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    QVERIFY(!DeckModified);
    m_fixture->windows->main->FileExitQAClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(readBytes(path), before);
    QCOMPARE(QFileInfo(path).lastModified(), written);
}

QM_TEST_MAIN(TestEditorWithMain)
#include "tst_EditorWithMain.moc"
