#include "main/TFMain.h"

#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/TFCopyPair.h"
#include "editor/TFEditor.h"
#include "kit/base/DialogScript.h"
#include "kit/widgets/RichEdit.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/main/MainFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace qm;

/// The main window's pair commands, hidden shortcut items, browse toggle and toolbar, with the
/// real study windows and pair editor behind them.
class TestPairCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readOnlyDeckOpensNoEditor_data();
    void readOnlyDeckOpensNoEditor();
    void onlyASourceDeckIsEdited();
    void deleteLandsOnThePairThatExists_data();
    void deleteLandsOnThePairThatExists();
    void browseToggleRoundTrip_data();
    void browseToggleRoundTrip();
    void leavingBrowseReadsStoredValuesSafely_data();
    void leavingBrowseReadsStoredValuesSafely();
    void keysWorkFromTheStudyWindows_data();
    void keysWorkFromTheStudyWindows();
    void keysOfADisabledMenuDoNothing();
    void editKeyWinsOverTheFillInBoxes_data();
    void editKeyWinsOverTheFillInBoxes();
    void editorKeepsItsOwnKeys();
    void goToFromTheAnswerRecordsNoUngradedPair();
    void findAndFindNextFromTheSearchMenu();
    void hintKeyGivesTheHint();
    void glossarySwitchTwiceReturnsItsCaption();
    void toolbarButtonsRunTheirCommands_data();
    void toolbarButtonsRunTheirCommands();
    void toolbarFollowsTheMenuState();

private:
    std::unique_ptr<test::MainFixture> m_fixture;

    /// A plain deck of pairs "qN"/"aN" in the private home.
    QString makeDeck(int pairs, const QString& name = QStringLiteral("deck.qzs"));
    void open(const QString& path);
    /// Moves the run to pair n through the main window's "&GoTo Pair...".
    void goTo(int n);
    QString currentQuestion() const;
    QAction* studyMenuItem(QWidget* window, const char* name) const;
};

void TestPairCommands::initTestCase()
{
    QCoreApplication::setApplicationName(ProductTitle);
}

void TestPairCommands::init()
{
    m_fixture = std::make_unique<test::MainFixture>();
    QVERIFY(m_fixture->isValid());
    WarningDlgEnable = QStringLiteral("1011111111");  // no plain-format warning in the editor
}

void TestPairCommands::cleanup()
{
    m_fixture.reset();
}

QString TestPairCommands::makeDeck(int pairs, const QString& name)
{
    const QString path = m_fixture->home.path() + QLatin1Char('/') + name;
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= pairs; ++n)
        source += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) +
                  "=a" + QByteArray::number(n) + "\r\n";
    test::writeFile(path, source);
    return path;
}

void TestPairCommands::open(const QString& path)
{
    DeckPath = path;
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();
    QVERIFY(DeckOpen);
    QVERIFY(m_fixture->windows->question->isVisible());
}

void TestPairCommands::goTo(int n)
{
    if (CurrentPairNo == n)
        return;
    kit::DialogScript script;
    script.text(QStringLiteral("Enter number of Pair to go to"), QString::number(n));
    m_fixture->windows->main->GoToPairClick(m_fixture->windows->main->GoToPair);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(CurrentPairNo, n);
    QCOMPARE(m_fixture->windows->main->statusBar()->currentMessage(), QStringLiteral("Pair %1 of %2").arg(n).arg(PairCount));
}

QString TestPairCommands::currentQuestion() const
{
    if (!DeckTable || CurrentPairNo < 1 || CurrentPairNo > DeckTable->rows)
        return QStringLiteral("<none>");
    return DeckTable->cell(CurrentPairNo - 1, colQuestion).content.plainText();
}

QAction* TestPairCommands::studyMenuItem(QWidget* window, const char* name) const
{
    auto* menu = window->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    return menu ? menu->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

void TestPairCommands::readOnlyDeckOpensNoEditor_data()
{
    QTest::addColumn<QString>("command");
    for (const char* command : {"EditCurrentPair", "InsertNewPair", "AddPairAtEnd", "CopyCurrentQAPair1",
                                "DeleteCurrentPair", "EditFileInQM", "SerOpenEditorSearch", "SBEditCurrentPair",
                                "SBInsertPair", "SBInsertAtEnd", "SBCopyCurrentPair", "DeleteCurrentPair1",
                                "InsertPair1"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

// A deck that cannot be written is studied normally; every command that would edit it says why
// and opens no editor, and the deck keeps its pairs.
void TestPairCommands::readOnlyDeckOpensNoEditor()
{
    QFETCH(QString, command);
    const QString path = makeDeck(10);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    {
        kit::DialogScript opening;
        opening.answer(QStringLiteral("Q&A Read-Only Warning"));
        open(path);
        QVERIFY2(opening.done(), qPrintable(opening.why()));
    }
    QCOMPARE(ReadOnlyDeck, 1);
    goTo(5);
    ConfirmDelete = 0;

    kit::DialogScript script;
    script.answer(QStringLiteral("Write-Protected Disk Warning"));
    if (auto* button = m_fixture->windows->main->findChild<QToolButton*>(command)) {
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (QAction* item = studyMenuItem(m_fixture->windows->question.get(), qPrintable(command))) {
        QVERIFY(item->isEnabled());
        item->trigger();
    } else {
        auto* action = m_fixture->windows->main->findChild<QAction*>(command);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        action->trigger();
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(QStringLiteral("Write-Protected Disk Warning")).startsWith(path));
    QVERIFY(!FEditor || !FEditor->isVisible());
    QCOMPARE(PairCount, 10);
    QCOMPARE(CurrentPairNo, 5);
    QVERIFY(m_fixture->windows->question->isVisible());
}

// A compiled study file is an unpacked copy and a test is being taken: the editor commands do
// nothing there, even when reached directly (a key, a hook), and say nothing.
void TestPairCommands::onlyASourceDeckIsEdited()
{
    for (int kind : {int(fkStudy), int(fkTest)}) {
        open(makeDeck(10));
        goTo(5);
        FileKind = kind;
        ConfirmDelete = 0;
        kit::DialogScript script;
        m_fixture->windows->main->EditCurrentPairClick();
        m_fixture->windows->main->InsertNewPairClick();
        m_fixture->windows->main->AddPairAtEndClick();
        m_fixture->windows->main->CopyCurrentQAPair1Click();
        m_fixture->windows->main->DeleteCurrentPairClick();
        m_fixture->windows->main->EditFileInQMClick();
        m_fixture->windows->main->SerOpenEditorSearchClick();
        QVERIFY2(script.done(), qPrintable(script.why()));
        QVERIFY(!FEditor || !FEditor->isVisible());
        QCOMPARE(PairCount, 10);
        QCOMPARE(CurrentPairNo, 5);
        FileKind = fkSource;
        m_fixture->windows->main->FileExitQA->trigger();
        QVERIFY(!DeckOpen);
    }
}

void TestPairCommands::deleteLandsOnThePairThatExists_data()
{
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("confirm");      // ConfirmDelete
    QTest::addColumn<int>("answer");       // to the question: 1 Yes, 0 No, -1 no question
    QTest::addColumn<QString>("from");     // "menu", "question", "answer"
    QTest::addColumn<int>("pairAfter");
    QTest::addColumn<QString>("questionAfter");
    QTest::addColumn<int>("countAfter");

    QTest::newRow("last of ten") << 10 << 10 << 0 << -1 << "menu" << 9 << "q9" << 9;
    QTest::newRow("fourth of ten") << 10 << 4 << 0 << -1 << "menu" << 4 << "q5" << 9;
    QTest::newRow("first of ten") << 10 << 1 << 0 << -1 << "menu" << 1 << "q2" << 9;
    QTest::newRow("asked, yes") << 10 << 4 << 1 << 1 << "menu" << 4 << "q5" << 9;
    QTest::newRow("asked, no") << 10 << 4 << 1 << 0 << "menu" << 4 << "q4" << 10;
    QTest::newRow("question window's menu") << 10 << 10 << 0 << -1 << "question" << 9 << "q9" << 9;
    QTest::newRow("answer window's menu") << 10 << 6 << 0 << -1 << "answer" << 6 << "q7" << 9;
    QTest::newRow("three pairs: refused") << 3 << 3 << 0 << -1 << "menu" << 3 << "q3" << 3;
}

// Deleting the current pair goes on at the pair that takes its place, or at the one before it
// when the last one went; the run shows it in the question window, and nothing else changes.
void TestPairCommands::deleteLandsOnThePairThatExists()
{
    QFETCH(int, pairs);
    QFETCH(int, start);
    QFETCH(int, confirm);
    QFETCH(int, answer);
    QFETCH(QString, from);
    QFETCH(int, pairAfter);
    QFETCH(QString, questionAfter);
    QFETCH(int, countAfter);

    open(makeDeck(pairs));
    goTo(start);
    ConfirmDelete = confirm;
    if (from == QLatin1String("answer")) {
        QTest::mouseClick(m_fixture->windows->question->findChild<QPushButton*>(QStringLiteral("BBDispAns")), Qt::LeftButton);
        QVERIFY(m_fixture->windows->answer->isVisible());
    }

    kit::DialogScript script;
    if (answer >= 0)
        script.answer(QStringLiteral("Warning"), answer == 1 ? kit::MsgResult::Yes : kit::MsgResult::No);
    if (pairs <= 3)
        script.answer(QStringLiteral("Warning"));  // fewer than three pairs would remain
    if (from == QLatin1String("menu")) {
        m_fixture->windows->main->DeleteCurrentPair->trigger();
    } else {
        QWidget* window = from == QLatin1String("question") ? static_cast<QWidget*>(m_fixture->windows->question.get())
                                                             : static_cast<QWidget*>(m_fixture->windows->answer.get());
        QAction* item = studyMenuItem(window, "DeleteCurrentPair1");
        QVERIFY(item && item->isEnabled());
        item->trigger();
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (pairs <= 3)
        QVERIFY(script.lastText(QStringLiteral("Warning")).contains(QStringLiteral("less than three pairs")));

    QVERIFY(DeckOpen);
    QCOMPARE(PairCount, countAfter);
    QCOMPARE(CurrentPairNo, pairAfter);
    QCOMPARE(currentQuestion(), questionAfter);
    QVERIFY(m_fixture->windows->question->isVisible());
    QVERIFY(!m_fixture->windows->answer->isVisible());
    QVERIFY(!FEditor || !FEditor->isVisible());
    // The deck file itself lost the pair.
    const QByteArray saved = test::readFile(DeckPath);
    const QByteArray line = QByteArray("=q") + QByteArray::number(start) + QByteArray("\r\n");
    QCOMPARE(saved.contains(line), countAfter == pairs);
}

void TestPairCommands::browseToggleRoundTrip_data()
{
    QTest::addColumn<int>("browsePosition");
    QTest::addColumn<int>("browsedPair");
    QTest::newRow("no browse position yet") << 0 << 1;
    QTest::newRow("position beyond the deck") << 25 << 1;
    QTest::newRow("position inside") << 7 << 7;
}

// Ctrl+B in the question window browses from the position browsed last (pair 1 when there is
// none); Ctrl+B again returns to the mode and pair of before.
void TestPairCommands::browseToggleRoundTrip()
{
    QFETCH(int, browsePosition);
    QFETCH(int, browsedPair);
    open(makeDeck(10));
    QCOMPARE(QAMode, int(qaEqual));
    goTo(4);
    BrowsePairNo = browsePosition;
    m_fixture->windows->question->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_fixture->windows->question.get()));

    QTest::keyClick(m_fixture->windows->question.get(), Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(QAMode, int(qaBrowse));
    QVERIFY(BrowseModeActive());
    QCOMPARE(CurrentPairNo, browsedPair);
    QCOMPARE(ModeBeforeBrowse, int(qaEqual));
    QCOMPARE(PairBeforeBrowse, 4);
    QVERIFY(m_fixture->windows->question->isVisible());
    QVERIFY(!m_fixture->windows->answer->isVisible());
    auto* next = m_fixture->windows->question->findChild<QPushButton*>(QStringLiteral("BBNextQuestion"));
    QVERIFY(next && next->isVisible());
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(CurrentPairNo, browsedPair + 1);
    QCOMPARE(m_fixture->windows->main->statusBar()->currentMessage(), QStringLiteral("Pair %1 of 10").arg(browsedPair + 1));

    // The question window's browse button does the same as the key.
    auto* toggle = m_fixture->windows->question->findChild<QToolButton*>(QStringLiteral("SBToggleBrowse"));
    QVERIFY(toggle && toggle->isEnabled() && toggle->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(QAMode, int(qaEqual));
    QVERIFY(!BrowseModeActive());
    QCOMPARE(CurrentPairNo, 4);
    QCOMPARE(BrowsePairNo, browsedPair + 1);
    QVERIFY(m_fixture->windows->question->isVisible());
    QVERIFY(!m_fixture->windows->answer->isVisible());
    QVERIFY(!next->isVisible());

    // And browsing again starts where it was left.
    m_fixture->windows->question->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_fixture->windows->question.get()));
    QTest::keyClick(m_fixture->windows->question.get(), Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(CurrentPairNo, browsedPair + 1);
}

void TestPairCommands::leavingBrowseReadsStoredValuesSafely_data()
{
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<int>("storedPair");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pair");
    QTest::newRow("study mode and pair") << 2 << 6 << 2 << 6;
    QTest::newRow("fast timed mode") << int(qaFastTimed) << 3 << int(qaFastTimed) << 3;
    QTest::newRow("browse as the mode before") << int(qaBrowse) << 6 << int(qaEqual) << 6;
    QTest::newRow("mode 0") << 0 << 6 << int(qaEqual) << 6;
    QTest::newRow("mode 9") << 9 << 6 << int(qaEqual) << 6;
    QTest::newRow("pair beyond the deck") << 3 << 40 << 3 << 10;
    QTest::newRow("pair below 1") << 2 << -5 << 2 << -1;  // pair 1: the selection chooses
}

// The mode and pair to return to come from the companion file: a mode that is no study mode
// reads as mode 1, and a pair beyond the deck is its last pair.
void TestPairCommands::leavingBrowseReadsStoredValuesSafely()
{
    QFETCH(int, storedMode);
    QFETCH(int, storedPair);
    QFETCH(int, mode);
    QFETCH(int, pair);
    open(makeDeck(10));
    m_fixture->windows->main->EditToggleBrowseClick();
    QCOMPARE(QAMode, int(qaBrowse));
    ModeBeforeBrowse = storedMode;
    PairBeforeBrowse = storedPair;

    m_fixture->windows->main->EditToggleBrowse->trigger();
    QCOMPARE(QAMode, mode);
    QCOMPARE(BrowseModeActive(), mode == qaFastTimed); // fast timed mode runs unscored too
    if (pair > 0)
        QCOMPARE(CurrentPairNo, pair);
    else
        QVERIFY(CurrentPairNo >= 1 && CurrentPairNo <= PairCount);
    QVERIFY(m_fixture->windows->question->isVisible());
    QCOMPARE(m_fixture->windows->question->Timer2->interval(), mode == qaFastTimed ? 10 : 1000);
}

void TestPairCommands::keysWorkFromTheStudyWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("item");
    const QList<QPair<const char*, QKeySequence>> keys = {
        {"EditToggleBrowse", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"ShowMyAnswer1", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"ClickHorCButton", QKeySequence(Qt::CTRL | Qt::Key_H)},
        {"ResetCurrentStats1", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"GoToPair", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"EditCurrentPair", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"CopyCurrentQAPair1", QKeySequence(Qt::CTRL | Qt::Key_D)},
    };
    for (const char* window : {"question", "answer"})
        for (const auto& [item, sequence] : keys)
            QTest::addRow("%s %s", window, item) << QString::fromLatin1(window) << sequence << QString::fromLatin1(item);
}

// The main window's keys run its commands while a study window is the active window, and they
// act on the run.
void TestPairCommands::keysWorkFromTheStudyWindows()
{
    QFETCH(QString, window);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, item);
    open(makeDeck(10));
    goTo(3);
    QWidget* active = m_fixture->windows->question.get();
    if (window == QLatin1String("answer")) {
        QTest::mouseClick(m_fixture->windows->question->findChild<QPushButton*>(QStringLiteral("BBDispAns")), Qt::LeftButton);
        QVERIFY(m_fixture->windows->answer->isVisible());
        active = m_fixture->windows->answer.get();
    }
    active->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(active));
    StatusCorrect = 3;
    StatusIncorrect = 1;

    auto* action = m_fixture->windows->main->findChild<QAction*>(item);
    QVERIFY(action);
    QCOMPARE(action->shortcut(), keys);
    QSignalSpy triggered(action, &QAction::triggered);
    kit::DialogScript script;
    if (item == QLatin1String("GoToPair"))
        script.text(QStringLiteral("Enter number of Pair to go to"), QStringLiteral("8"));
    if (item == QLatin1String("CopyCurrentQAPair1"))
        script.modal(QStringLiteral("Copy Current Pair To..."), [](QDialog*) { return int(QDialog::Rejected); });
    QTest::keySequence(active, keys);
    QCOMPARE(triggered.count(), 1);
    QVERIFY2(script.done(), qPrintable(script.why()));

    if (item == QLatin1String("EditToggleBrowse")) {
        QCOMPARE(QAMode, int(qaBrowse));
        QVERIFY(m_fixture->windows->question->isVisible());
    } else if (item == QLatin1String("ResetCurrentStats1")) {
        QCOMPARE(StatusCorrect + StatusIncorrect, 0);
        QVERIFY(m_fixture->windows->question->findChild<QLabel*>(QStringLiteral("PTotal"))->text().isEmpty());
        QVERIFY(m_fixture->windows->answer->findChild<QLabel*>(QStringLiteral("PTotal"))->text().isEmpty());
    } else if (item == QLatin1String("GoToPair")) {
        QCOMPARE(CurrentPairNo, 8);
        QVERIFY(m_fixture->windows->question->isVisible());
        QVERIFY(!m_fixture->windows->answer->isVisible());
    } else if (item == QLatin1String("EditCurrentPair") || item == QLatin1String("CopyCurrentQAPair1")) {
        QVERIFY(FEditor && FEditor->isVisible());
        QCOMPARE(CurrentPairNo, 3);
        QCOMPARE(SavedPairNo, 3);
        QCOMPARE(PairCount, 10);
    }
}

void TestPairCommands::editKeyWinsOverTheFillInBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("pair");
    QTest::addColumn<bool>("runs");
    QTest::newRow("one blank") << QStringLiteral("EBFillIn") << 1 << true;
    QTest::newRow("several blanks") << QStringLiteral("E1FIM") << 2 << true;
    QTest::newRow("several blanks, second box") << QStringLiteral("E2FIM") << 2 << true;
    // A command that cannot run leaves the key to the box: Ctrl+A selects its text.
    QTest::newRow("command disabled") << QStringLiteral("EBFillIn") << 1 << false;
}

// Ctrl+A edits the current pair from the question window also while a fill-in box has the focus,
// which would otherwise take the key as select-all.
void TestPairCommands::editKeyWinsOverTheFillInBoxes()
{
    QFETCH(QString, box);
    QFETCH(int, pair);
    QFETCH(bool, runs);
    const QString path = m_fixture->home.path() + QStringLiteral("/blanks.qzs");
    test::writeFile(path, "[Quizmark]\r\nIntroAudio=\r\nQ1=<FIB>%Paris is in ____\r\nA1=<MC1>France%France\r\n"
                          "Q2=<FCO>%____ and ____\r\nA2=<MC1>red<MC2>white%\r\nQ3=q3\r\nA3=a3\r\nQ4=q4\r\nA4=a4\r\n");
    open(path);
    goTo(pair);
    TFQuestion* question = m_fixture->windows->question.get();
    QVERIFY(question->isVisible());
    question->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(question));
    auto* edit = question->findChild<QLineEdit*>(box);
    QVERIFY(edit && edit->isVisible());
    edit->setText(QStringLiteral("abc"));
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    if (!runs)
        m_fixture->windows->main->EditCurrentPair->setEnabled(false);
    QSignalSpy triggered(m_fixture->windows->main->EditCurrentPair, &QAction::triggered);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(triggered.count(), runs ? 1 : 0);
    if (runs) {
        QVERIFY(FEditor && FEditor->isVisible());
        QCOMPARE(SavedPairNo, pair);
        QVERIFY(!edit->hasSelectedText());
    } else {
        QVERIFY(!FEditor || !FEditor->isVisible());
        QCOMPARE(edit->selectedText(), QStringLiteral("abc"));
    }
}

// Keys of a menu that cannot be opened do nothing: no deck (the Edit and Search menus are
// disabled), or the pair editor up (it disables the Search menu and the study keys).
void TestPairCommands::keysOfADisabledMenuDoNothing()
{
    m_fixture->windows->main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_fixture->windows->main.get()));
    QSignalSpy browse(m_fixture->windows->main->EditToggleBrowse, &QAction::triggered);
    QSignalSpy goTo(m_fixture->windows->main->GoToPair, &QAction::triggered);
    QTest::keyClick(m_fixture->windows->main.get(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(m_fixture->windows->main.get(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(browse.count(), 0);
    QCOMPARE(goTo.count(), 0);

    open(makeDeck(10));
    m_fixture->windows->main->EditCurrentPairClick();
    QVERIFY(FEditor->isVisible());
    m_fixture->windows->main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_fixture->windows->main.get()));
    QTest::keyClick(m_fixture->windows->main.get(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(m_fixture->windows->main.get(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(browse.count(), 0);
    QCOMPARE(goTo.count(), 0);
    QCOMPARE(QAMode, int(qaEqual));
    // The editor's keys of this window work while it is up.
    QSignalSpy next(m_fixture->windows->main->ENextPair, &QAction::triggered);
    QTest::keyClick(m_fixture->windows->main.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(next.count(), 1);
}

// In the pair editor its own buttons keep their keys (Ctrl+N, Ctrl+P): the main window's items
// of the same keys neither take them nor make them ambiguous; Ctrl+M goes to the text box.
void TestPairCommands::editorKeepsItsOwnKeys()
{
    open(makeDeck(10));
    m_fixture->windows->main->EditFileInQMClick();
    QVERIFY(FEditor->isVisible());
    QCOMPARE(CurrentPairNo, 1);
    FEditor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FEditor));
    // A button's key clicks it a moment later (Qt shows the press).
    QTest::keyClick(FEditor, Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(CurrentPairNo, 2);
    QTest::keyClick(FEditor, Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(CurrentPairNo, 3);
    QTest::keyClick(FEditor, Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE(CurrentPairNo, 2);
    FEditor->Notebook->setCurrentIndex(TFEditor::pgAnswer);
    // The offscreen platform keeps its focus window through the hide and show and so never tells
    // the widgets that the window is active again.
    QApplication::setActiveWindow(FEditor);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(FEditor));
    FEditor->EGoToPair->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(FEditor->EGoToPair));
    QTest::keyClick(FEditor, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(FEditor->AMemo));
}

// Go to from the answer window of a standard pair the user has not graded leaves its progress
// alone; the run goes on at the pair asked for.
void TestPairCommands::goToFromTheAnswerRecordsNoUngradedPair()
{
    open(makeDeck(10));
    goTo(3);
    QTest::mouseClick(m_fixture->windows->question->findChild<QPushButton*>(QStringLiteral("BBDispAns")), Qt::LeftButton);
    QVERIFY(m_fixture->windows->answer->isVisible());
    const int right = PairCorrectTotal[3];
    const int wrong = PairIncorrectTotal[3];
    kit::DialogScript script;
    script.text(QStringLiteral("Enter number of Pair to go to"), QStringLiteral("9"));
    m_fixture->windows->main->GoToPair->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(CurrentPairNo, 9);
    QCOMPARE(PairCorrectTotal[3], right);
    QCOMPARE(PairIncorrectTotal[3], wrong);
    QVERIFY(m_fixture->windows->question->isVisible());
    QVERIFY(!m_fixture->windows->answer->isVisible());
}

// "&Find Pair Containing..." asks for the text and jumps to the next pair holding it; "Find &Next
// Pair Containing..." searches again for the same text without asking.
void TestPairCommands::findAndFindNextFromTheSearchMenu()
{
    open(makeDeck(10));
    goTo(2);
    kit::DialogScript script;
    script.text(QStringLiteral("Enter the string to search for"), QStringLiteral("a9"));
    m_fixture->windows->main->SerFindPair->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(CurrentPairNo, 9);
    QCOMPARE(m_fixture->windows->question->LastSearchString, QStringLiteral("a9"));

    kit::DialogScript again;
    again.answer(QStringLiteral("Continue Search?"), kit::MsgResult::Yes);
    again.answer(QStringLiteral("Only In Current Pair"));
    m_fixture->windows->main->SerFindNextPair->trigger();
    QVERIFY2(again.done(), qPrintable(again.why()));
    QCOMPARE(CurrentPairNo, 9);
    QVERIFY(m_fixture->windows->question->isVisible());
}

// Ctrl+H in the question window gives the pair's hint, as its hint button does.
void TestPairCommands::hintKeyGivesTheHint()
{
    const QString path = m_fixture->home.path() + QStringLiteral("/hints.qzs");
    test::writeFile(path, "[Quizmark]\r\nIntroAudio=\r\nQ1=q1\r\nA1=a1\r\nQ2=<HC1>think of two%q2\r\nA2=a2\r\n"
                          "Q3=q3\r\nA3=a3\r\n");
    open(path);
    goTo(2);
    auto* hint = m_fixture->windows->question->findChild<QToolButton*>(QStringLiteral("SBHint"));
    QVERIFY(hint && hint->isEnabled());
    m_fixture->windows->question->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_fixture->windows->question.get()));
    kit::DialogScript script;
    script.modal(QStringLiteral("This is the last Hint"), [](QDialog*) { return int(QDialog::Accepted); });
    QTest::keyClick(m_fixture->windows->question.get(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestPairCommands::glossarySwitchTwiceReturnsItsCaption()
{
    open(makeDeck(5));
    QAction* item = m_fixture->windows->main->LrnShowGlossary;
    QVERIFY(item->isEnabled());
    // Its menu had no command to offer before the deck; now it opens.
    QVERIFY(m_fixture->windows->main->Learner1->menuAction()->isEnabled());
    const QString start = item->text();
    QCOMPARE(start, QStringLiteral("Hide &Glossary Buttons in Editor && F.I.B. Panel"));
    QCOMPARE(ShowGlossary, 1);
    item->trigger();
    QCOMPARE(item->text(), QStringLiteral("Show &Glossary Buttons in Editor && F.I.B. Panel"));
    QCOMPARE(ShowGlossary, 0);
    QCOMPARE(m_fixture->windows->main->TutrShowGlossary->text(), item->text());
    item->trigger();
    QCOMPARE(item->text(), start);
    QCOMPARE(ShowGlossary, 1);
    QCOMPARE(m_fixture->windows->main->TutrShowGlossary->text(), start);
}

void TestPairCommands::toolbarButtonsRunTheirCommands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");  // the dialog it opens, or empty
    QTest::addColumn<int>("pairAfter");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<bool>("editorShown");
    QTest::addColumn<bool>("deckOpenAfter");
    QTest::newRow("edit") << "SBEditCurrentPair" << QString() << 4 << 10 << true << true;
    // The new pair is shown, and counted once something is typed into it.
    QTest::newRow("insert") << "SBInsertPair" << QString() << 5 << 10 << true << true;
    QTest::newRow("insert at end") << "SBInsertAtEnd" << QString() << 11 << 10 << true << true;
    QTest::newRow("copy") << "SBCopyCurrentPair" << "Copy Current Pair To..." << 4 << 10 << true << true;
    QTest::newRow("open") << "SBFileOpen" << "Open Quizmark File" << 4 << 10 << false << true;
    QTest::newRow("save as") << "SBFileSave" << "Save Current File to New Source File" << 4 << 10 << false << true;
    QTest::newRow("new") << "SBFileNew" << "Create New Quizmark Source File" << 0 << 0 << false << false;
    QTest::newRow("subject outline") << "SBSubjectOutline" << "Subjects Outline View" << 4 << 10 << false << true;
    QTest::newRow("introduction") << "SBReplayIntro" << "Introduction for deck.qzs" << 4 << 10 << false << true;
}

// Each toolbar button runs its command: the pair buttons open the editor at the current pair and
// press its button; the file buttons click their menu items.
void TestPairCommands::toolbarButtonsRunTheirCommands()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(int, pairAfter);
    QFETCH(int, countAfter);
    QFETCH(bool, editorShown);
    QFETCH(bool, deckOpenAfter);
    const QString path = makeDeck(10);
    test::writeFile(m_fixture->home.path() + QStringLiteral("/deck.int"), "An introduction.\r\n");
    {
        kit::DialogScript opening;
        opening.modal(QStringLiteral("Introduction for deck.qzs"), [](QDialog*) { return int(QDialog::Accepted); });
        open(path);
    }
    goTo(4);
    auto* tool = m_fixture->windows->main->findChild<QToolButton*>(button);
    QVERIFY(tool);
    QVERIFY(tool->isEnabled());
    QVERIFY(!tool->icon().isNull());
    QVERIFY(!tool->toolTip().isEmpty());

    kit::DialogScript script;
    if (button == QLatin1String("SBSubjectOutline"))
        script.answer(QStringLiteral("deck.qzs"));  // the outline's first use looks for an old one
    if (button == QLatin1String("SBCopyCurrentPair") || button == QLatin1String("SBSubjectOutline") ||
        button == QLatin1String("SBReplayIntro"))
        script.modal(caption, [](QDialog*) { return int(QDialog::Rejected); });
    else if (!caption.isEmpty())
        script.text(caption, std::nullopt);
    QTest::mouseClick(tool, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(DeckOpen, deckOpenAfter);
    if (!deckOpenAfter)
        return;
    QCOMPARE(PairCount, countAfter);
    QCOMPARE(CurrentPairNo, pairAfter);
    QCOMPARE(FEditor && FEditor->isVisible(), editorShown);
    if (editorShown) {
        QCOMPARE(SavedPairNo, 4);
        QVERIFY(!m_fixture->windows->question->isVisible());
        // Closing the editor goes back to the pair the command started at.
        QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
        QCOMPARE(CurrentPairNo, 4);
    }
    QVERIFY(m_fixture->windows->question->isVisible());
}

// The toolbar follows the menus: nothing to edit before a deck, the pair buttons with a source
// deck, nothing while the editor is up, and back when it closes.
void TestPairCommands::toolbarFollowsTheMenuState()
{
    const QStringList always{QStringLiteral("SBFileNew"), QStringLiteral("SBFileOpen"),
                             QStringLiteral("SBSubjectOutline")};
    const QStringList deckButtons{QStringLiteral("SBFileSave"), QStringLiteral("SBEditCurrentPair"),
                                  QStringLiteral("SBInsertPair"), QStringLiteral("SBInsertAtEnd"),
                                  QStringLiteral("SBCopyCurrentPair")};
    auto enabled = [this](const QString& name) { return m_fixture->windows->main->findChild<QToolButton*>(name)->isEnabled(); };
    for (const QString& name : always)
        QVERIFY2(enabled(name), qPrintable(name));
    for (const QString& name : deckButtons + QStringList{QStringLiteral("SBReplayIntro")})
        QVERIFY2(!enabled(name), qPrintable(name));

    open(makeDeck(10));
    for (const QString& name : always + deckButtons)
        QVERIFY2(enabled(name), qPrintable(name));
    QVERIFY(!enabled(QStringLiteral("SBReplayIntro")));  // the deck has no introduction

    m_fixture->windows->main->EditCurrentPairClick();
    QVERIFY(FEditor->isVisible());
    for (const QString& name : always + deckButtons)
        QVERIFY2(!enabled(name), qPrintable(name));
    QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    for (const QString& name : always + deckButtons)
        QVERIFY2(enabled(name), qPrintable(name));

    m_fixture->windows->main->FileExitQA->trigger();
    QVERIFY(!DeckOpen);
    for (const QString& name : deckButtons)
        QVERIFY2(!enabled(name), qPrintable(name));
}

QM_TEST_MAIN(TestPairCommands)
#include "tst_PairCommands.moc"
