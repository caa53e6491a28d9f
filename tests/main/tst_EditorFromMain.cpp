/*
 * Drives the pair editor through the real main window, end to end. Each test gets a fresh fixture
 * with a temporary home, a fake media backend and study windows. copyDeck places the kinds.qzs
 * fixture deck in that home, and openInEditor opens it through the main window's File command,
 * with a DialogScript typing the path into the file dialog. The tests then type, step, save and
 * close, and check the shared globals (DeckOpen, DeckModified, PairEdited, CurrentPairNo,
 * DeckTable) and the bytes of the deck on disk.
 */
#include "main/TFMain.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/TFEditor.h"
#include "kit/base/DialogScript.h"
#include "kit/widgets/RichEdit.h"
#include "main/QmApplication.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/fakes/FakeMediaBackend.h"
#include "tests/main/MainFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

using namespace qm;
using kit::MsgResult;

/// The pair editor as a user reaches it: opened from the main window, a pair changed, the next
/// pair, the deck saved, the editor closed, and the edits found again after the deck reopens.
class TestEditorFromMain : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void editSaveCloseAndReopen();
    void closingTheProgramWithTheEditorUpAsks();
    void closingTheProgramKeepsTheEditorsPair_data();
    void closingTheProgramKeepsTheEditorsPair();
    void readOnlyDeckIsNotEdited();

private:
    QString copyDeck();
    void openInEditor(const QString& path);

    std::unique_ptr<test::MainFixture> m_fixture;
};

void TestEditorFromMain::init()
{
    // The windows are not made with the fixture; they are created at the end of init, after the
    // plain-format warning is cleared and the fake media backend is installed.
    m_fixture = std::make_unique<test::MainFixture>(test::MainFixture::Start::WindowsLater);
    QVERIFY(m_fixture->isValid());
    PlainFormatWarningDue = false;
    test::FakeMediaBackend::install();
    m_fixture->windows = std::make_unique<test::StudyWindows>();
}

void TestEditorFromMain::cleanup()
{
    DeckOpen = false;
    // The teardown runs in reverse of init: the windows (and the editor they own) go before the
    // backend is uninstalled and the fixture is destroyed.
    m_fixture->windows.reset();  // takes the editor with it
    test::FakeMediaBackend::uninstall();
    m_fixture.reset();
}

QString TestEditorFromMain::copyDeck()
{
    QDir().mkpath(m_fixture->home.path() + QStringLiteral("/decks"));
    const QString path = m_fixture->home.path() + QStringLiteral("/decks/kinds.qzs");
    // The deck is copied only when absent, so a second call in the same test returns the already
    // edited deck. The copy is then made readable and writable by its owner, so the editor's saves
    // to it can succeed.
    if (!QFile::exists(path)) {
        QFile::copy(QStringLiteral(QM_FIXTURES_DIR "/editor/kinds.qzs"), path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return path;
}

void TestEditorFromMain::openInEditor(const QString& path)
{
    kit::DialogScript script;
    script.text(QStringLiteral("Open Quizmark Source File in Editor"), path);
    m_fixture->windows->main->FileOpenInEditorClick();
    // done() is false if the scripted dialog never came, and why() then says what went wrong.
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QVERIFY(FEditor);
    // The editor's window may appear only after the event loop runs, so this polls instead of
    // checking once.
    QTRY_VERIFY(FEditor->isVisible());
}

void TestEditorFromMain::editSaveCloseAndReopen()
{
    const QString path = copyDeck();
    openInEditor(path);
    TFEditor* editor = FEditor;
    // The fixture deck holds 10 pairs, and the editor opens on pair 1.
    QVERIFY(editor->windowTitle().startsWith(QStringLiteral("Quizmark Q&A Editor - Editing Pair 1 Of 10 In ")));
    QVERIFY(!m_fixture->windows->question->isVisible());
    QVERIFY(!m_fixture->windows->main->File1->menuAction()->isEnabled()); // the main window's commands wait for the editor

    // Type a new question over pair 1's.
    editor->TabSetClick(TFEditor::pgQuestion);
    editor->QMemo->setFocus();
    editor->QMemo->selectAll();
    QTest::keyClicks(editor->QMemo, QStringLiteral("Which city was the capital of the Roman empire?"));
    // Typing marks the pair as edited; it does not put the text into DeckTable yet.
    QVERIFY(PairEdited);

    // Next pair: pair 1 goes into the deck table, pair 2 is shown.
    QTest::mouseClick(editor->BBUp, Qt::LeftButton);
    QTRY_VERIFY(editor->isVisible());
    QCOMPARE(CurrentPairNo, 2);
    QCOMPARE(DeckTable->cell(0, colQuestion).content.plainText(),
             QStringLiteral("Which city was the capital of the Roman empire?"));
    QVERIFY(editor->RBMultipleChoice->isChecked());

    // A new category for pair 2, then save the deck in its own format.
    editor->ECategory->setEditText(QStringLiteral("Colours"));
    {
        kit::DialogScript script;
        script.answer(QStringLiteral("Warning"), MsgResult::Yes); // keep the .qzs format
        QTest::mouseClick(editor->BBSave, Qt::LeftButton);
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    QTRY_VERIFY(editor->isVisible());
    // A save to disk clears DeckModified, and the file now holds the typed question.
    QVERIFY(!DeckModified);
    QVERIFY(test::readFile(path).contains("Which city was the capital of the Roman empire?"));

    // Close: back to studying, the main window's commands back.
    QTest::mouseClick(editor->BBClose, Qt::LeftButton);
    QVERIFY(!editor->isVisible());
    QVERIFY(m_fixture->windows->main->File1->menuAction()->isEnabled());
    QVERIFY(m_fixture->windows->question->isVisible());

    // Close the deck and open it again: the edits are there.
    m_fixture->windows->main->FileExitQA->trigger();
    QVERIFY(!DeckOpen);
    // A deck is reopened by setting DeckPath and StartFromBeginning before InitQZSFile.
    DeckPath = path;
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();
    QVERIFY(DeckOpen);
    QCOMPARE(PairCount, 10);
    QCOMPARE(DeckTable->cell(0, colQuestion).content.plainText(),
             QStringLiteral("Which city was the capital of the Roman empire?"));
    // Row 1 is pair 2, whose category was typed before the save.
    QCOMPARE(DeckTable->cell(1, colQCategory).content.plainText(), QStringLiteral("Colours"));
    QCOMPARE(DeckTable->cell(1, colAnswerCode).content.plainText(), QStringLiteral("50"));
}

void TestEditorFromMain::closingTheProgramWithTheEditorUpAsks()
{
    openInEditor(copyDeck());
    FEditor->QMemo->setPlainText(QStringLiteral("Changed"));
    // SavePair puts the memo into the table and sets DeckModified without writing the file.
    QVERIFY(FEditor->SavePair(0));
    QVERIFY(DeckModified);
    kit::DialogScript script;
    script.answer(QStringLiteral("Warning"), MsgResult::Yes); // go back and save from the editor
    // FormCloseQuery returns false when the program stays open: the Yes sends the user back to the
    // editor.
    QVERIFY(!m_fixture->windows->main->FormCloseQuery());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(QStringLiteral("Warning")).contains(QStringLiteral("Then close the Editor")));
    QVERIFY(FEditor->isVisible());
}

void TestEditorFromMain::closingTheProgramKeepsTheEditorsPair_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("dialogs");  // "caption=Yes|No|Ok", in order
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("inTable");  // while the program runs on
    QTest::addColumn<bool>("onDisk");
    const QString rome = QStringLiteral("Which city was the capital of the Roman empire?");
    // Each row lists the program's dialogs with their answers in order, whether the program
    // closes, and whether the typed text ends up in the table and in the file.
    QTest::newRow("back to the editor") << rome << QStringList{QStringLiteral("Warning=Yes")} << false << true
                                        << false;
    QTest::newRow("closed, the edits saved")
        << rome << QStringList{QStringLiteral("Warning=No"), QStringLiteral("Warning=Yes")} << true << false << true;
    QTest::newRow("closed, the edits dropped")
        << rome << QStringList{QStringLiteral("Warning=No"), QStringLiteral("Warning=No")} << true << false << false;
    QTest::newRow("the pair's save refused")
        << QString(4200, QLatin1Char('x')) << QStringList{QStringLiteral("Question Section Too Large=Ok")} << false
        << false << false;
}

void TestEditorFromMain::closingTheProgramKeepsTheEditorsPair()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, dialogs);
    const QString path = copyDeck();
    openInEditor(path);
    // Typed only: the pair has not gone into the deck, and the deck itself has no edits yet.
    FEditor->QMemo->setPlainText(typed);
    QVERIFY(PairEdited);
    QVERIFY(!DeckModified);
    kit::DialogScript script;
    for (const QString& step : std::as_const(dialogs)) {
        // For example "Warning=No" gives the caption "Warning" and the answer No; any answer other
        // than Yes or No is scripted as Ok.
        const QString answer = step.section(QLatin1Char('='), 1);
        script.answer(step.section(QLatin1Char('='), 0, 0),
                      answer == QLatin1String("Yes") ? MsgResult::Yes
                      : answer == QLatin1String("No") ? MsgResult::No
                                                       : MsgResult::Ok);
    }
    QFETCH(bool, closes);
    // close() returns whether the main window really closed.
    QCOMPARE(m_fixture->windows->main->close(), closes);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QTEST(test::readFile(path).contains(typed.toUtf8()), "onDisk");
    // The deck stays open exactly when the program did not close.
    QCOMPARE(DeckOpen, !closes);
    if (DeckOpen) {
        // Still running: the editor still shows the pair as typed.
        QTEST(DeckTable->cell(0, colQuestion).content.plainText() == typed, "inTable");
        QVERIFY(FEditor->isVisible());
        // Even when the typed text never reached the table, the editor still shows it.
        QCOMPARE(FEditor->QMemo->plainTextCRLF(), typed);
    }
}

void TestEditorFromMain::readOnlyDeckIsNotEdited()
{
    const QString path = copyDeck();
    {
        // An empty script here means opening the deck may bring up no dialog at all.
        kit::DialogScript script;
        DeckPath = path;
        StartFromBeginning = 1;
        m_fixture->windows->main->InitQZSFile();
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    QVERIFY(DeckOpen);
    // The deck is marked read-only only after it is open, so the editor command meets the
    // write-protect warning.
    ReadOnlyDeck = 1;
    kit::DialogScript script;
    script.answer(QStringLiteral("Write-Protected Disk Warning"));
    m_fixture->windows->main->EditFileInQMClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // FEditor may still be null here, because the refused command may never create the editor.
    QVERIFY(!FEditor || !FEditor->isVisible());
}

QM_TEST_MAIN(TestEditorFromMain)
#include "tst_EditorFromMain.moc"
