/*
 * Checks the menu state layer on its own: `DesignMenuState` gives the state the window is designed
 * with, and `InitMenuState` changes it for a file kind, an intro file and the autopilot setting.
 * `find` looks an entry up by object name. `ReadMenuState` collects the state from widgets under a
 * list of root objects, and `ApplyMenuState` writes it back by the same names. `InitMenus` does
 * all of this from the globals, which the real window uses. The first cases work on state only;
 * the later ones build small hand-made windows to see the state reach real actions, tool buttons
 * and menus.
 */
#include "core/Globals.h"
#include "main/MenuState.h"
#include "tests/TestMain.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolButton>

using namespace qm;

// InitMenus as a table: file kind x item -> enabled, visible, starting from the
// window's design state.
class TestMenuState : public QObject {
    Q_OBJECT

private slots:
    // `initMenusSetsIntroFile` writes `DeckPath`, `FileKind` and `AutoPilot`, so every case starts
    // from reset globals.
    void init() { ResetProgramState(); }
    void table_data();
    void table();
    void unchangedItemsKeepAnEarlierState();
    void replayIntroButton_data();
    void replayIntroButton();
    void testDisablesPopupMenus();
    void appliedToWidgetsByObjectName();
    void initMenusSetsIntroFile();
    void hiddenItemsKeepTheirEnabledState();
};

namespace {
// Shorthand for the table: E/D mean enabled or disabled, S/H mean shown or hidden. E and S are
// both true, so a column's meaning comes from its position in `Row`.
const bool E = true, D = false, S = true, H = false;
}

void TestMenuState::table_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");

    // One item with its expected enabled and visible states for the source, study and test kinds,
    // in that order.
    struct Row {
        const char* item;
        bool sourceEnabled, sourceVisible, studyEnabled, studyVisible, testEnabled, testVisible;
    };
    // Test column: design state except where the table hides.
    const Row rows[] = {
        {"File1", E, S, E, S, E, H},
        {"FileSaveAs", E, S, D, S, D, S},
        {"SBFileSave", E, S, D, S, D, H},
        {"FileStatistics", E, S, E, S, D, S},
        {"PrintTables", E, S, E, S, D, S},
        {"PrintCards", E, S, E, S, D, S},
        {"FileExitQA", E, S, E, S, D, S},
        {"Options1", E, S, E, S, D, H},
        {"Edit1", E, S, E, S, D, H},
        {"EditFileInQM", E, S, D, S, E, S},
        {"EditCurrentPair", E, S, D, S, E, S},
        {"DeleteCurrentPair", E, S, D, S, E, S},
        {"InsertNewPair", E, S, D, S, E, S},
        {"AddPairAtEnd", E, S, D, S, E, S},
        {"CopyCurrentQAPair1", E, S, D, S, E, S},
        {"Search1", E, S, D, S, D, H},
        {"Learner1", E, S, E, S, E, H},
        {"LrnShowGlossary", E, S, D, S, D, S},
        {"LrnSpellCheckCurrentDeck", E, S, D, S, D, S},
        {"LrnConfigureSpellChecker", E, S, D, S, D, S},
        {"LrnDeleteCurrentSourceFile", E, S, D, S, D, S},
        {"LrnBackupCurrentSourceFile", E, S, D, S, D, S},
        {"SBFileOpen", E, S, E, S, E, H},
        {"SBFileNew", E, S, E, S, E, H},
        {"SBEditCurrentPair", E, S, D, S, D, H},
        {"SBInsertPair", E, S, D, S, D, H},
        {"SBInsertAtEnd", E, S, D, S, D, H},
        {"SBCopyCurrentPair", E, S, D, S, D, H},
        {"SBSubjectOutline", E, S, E, S, E, H},
        {"SBTextToSpeech", E, H, E, H, E, H},
        {"SBRgstr", E, H, E, H, E, H},
        {"Demo1", E, S, E, S, E, H},
        {"Help1", E, S, E, S, E, H},
        {"SaveTestExit1", E, H, E, H, E, S},
        {"EditCurrentPair1", E, S, D, S, E, S},
        {"CopyCurrentPair1", E, S, D, S, E, S},
        {"DeleteCurrentPair1", E, S, D, S, E, S},
        {"InsertPair1", E, S, D, S, E, S},
        {"InsertNewQAPairAtEndOfDeck1", E, S, D, S, E, S},
    };
    // Each item becomes three data rows named by kind and item, for example "study FileSaveAs";
    // the 39 items give 117 rows.
    for (const Row& row : rows) {
        const QString item = QLatin1String(row.item);
        QTest::addRow("source %s", row.item) << int(fkSource) << item << row.sourceEnabled << row.sourceVisible;
        QTest::addRow("study %s", row.item) << int(fkStudy) << item << row.studyEnabled << row.studyVisible;
        QTest::addRow("test %s", row.item) << int(fkTest) << item << row.testEnabled << row.testVisible;
    }
}

void TestMenuState::table()
{
    QFETCH(int, kind);
    QFETCH(QString, item);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);

    // Each row starts from a fresh design state with no intro file and the autopilot off, so it
    // checks one kind with nothing left over from another.
    MenuState state = DesignMenuState();
    InitMenuState(state, kind, false, 0);
    const MenuItemState* found = state.find(item);
    // A name missing from the state fails with that name instead of dereferencing a null pointer.
    QVERIFY2(found, qPrintable(item));
    QCOMPARE(found->enabled, enabled);
    QCOMPARE(found->visible, visible);
}

void TestMenuState::unchangedItemsKeepAnEarlierState()
{
    // A compiled study file after a source deck: Save As stays as the source left it (the close
    // of a deck resets it), the glossary and the spell-checker setup stay enabled, but the
    // items that act on the deck's own file are disabled: the compiled file is a work copy.
    MenuState state = DesignMenuState();
    // Both calls work on the same state, so anything the study kind does not set keeps the value
    // the source kind gave it.
    InitMenuState(state, fkSource, false, 0);
    InitMenuState(state, fkStudy, false, 0);
    QVERIFY(state.find(QStringLiteral("FileSaveAs"))->enabled);
    QVERIFY(state.find(QStringLiteral("LrnShowGlossary"))->enabled);
    QVERIFY(state.find(QStringLiteral("LrnConfigureSpellChecker"))->enabled);
    QVERIFY(!state.find(QStringLiteral("LrnSpellCheckCurrentDeck"))->enabled);
    QVERIFY(!state.find(QStringLiteral("LrnDeleteCurrentSourceFile"))->enabled);
    QVERIFY(!state.find(QStringLiteral("LrnBackupCurrentSourceFile"))->enabled);
    QVERIFY(!state.find(QStringLiteral("EditCurrentPair1"))->enabled);
}

void TestMenuState::replayIntroButton_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("introExists");
    QTest::addColumn<int>("autoPilot");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    // The replay button is hidden only for a test file. It is enabled when an intro exists, except
    // for a source deck with the autopilot on; a study file with the autopilot on stays enabled.
    QTest::newRow("source, intro") << int(fkSource) << true << 0 << true << true;
    QTest::newRow("source, intro, autopilot") << int(fkSource) << true << 1 << false << true;
    QTest::newRow("source, no intro") << int(fkSource) << false << 0 << false << true;
    QTest::newRow("study, intro, autopilot") << int(fkStudy) << true << 1 << true << true;
    QTest::newRow("study, no intro") << int(fkStudy) << false << 0 << false << true;
    QTest::newRow("test, intro") << int(fkTest) << true << 0 << false << false;
}

void TestMenuState::replayIntroButton()
{
    QFETCH(int, kind);
    QFETCH(bool, introExists);
    QFETCH(int, autoPilot);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    MenuState state = DesignMenuState();
    InitMenuState(state, kind, introExists, autoPilot);
    QCOMPARE(state.find(QStringLiteral("SBReplayIntro"))->enabled, enabled);
    QCOMPARE(state.find(QStringLiteral("SBReplayIntro"))->visible, visible);
}

void TestMenuState::testDisablesPopupMenus()
{
    // The popup-menu flag stays on for source decks and study files and is switched off for a test
    // file.
    for (int kind : {int(fkSource), int(fkStudy)}) {
        MenuState state = DesignMenuState();
        InitMenuState(state, kind, false, 0);
        QVERIFY(state.popupMenus);
    }
    MenuState state = DesignMenuState();
    InitMenuState(state, fkTest, false, 0);
    QVERIFY(!state.popupMenus);
}

void TestMenuState::appliedToWidgetsByObjectName()
{
    // A minimal window built by hand. Each object carries the name the state uses, and a menu and
    // its menu action share one name so both answer to the same entry.
    QMainWindow main;
    main.setObjectName(QStringLiteral("TFMain"));
    QMenu* file = main.menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    file->menuAction()->setObjectName(QStringLiteral("File1"));
    QAction* saveAs = file->addAction(QStringLiteral("Save &As..."));
    saveAs->setObjectName(QStringLiteral("FileSaveAs"));
    saveAs->setEnabled(false);
    auto* save = new QToolButton(&main);
    save->setObjectName(QStringLiteral("SBFileSave"));
    save->setEnabled(false);
    QMenu* edit = main.menuBar()->addMenu(QStringLiteral("&Edit "));
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->menuAction()->setEnabled(false);
    // This item is needed because an empty menu is kept disabled whatever the state says (see the
    // end of the last case).
    edit->addAction(QStringLiteral("Edit Current Pair..."));  // an enabled menu is never empty

    // Two separate top-level widgets each own an action with the same name; both must follow the
    // one entry.
    QWidget question;
    question.setObjectName(QStringLiteral("TFQuestion"));
    auto* copyPair = new QAction(QStringLiteral("Copy"), &question);
    copyPair->setObjectName(QStringLiteral("CopyCurrentPair1"));
    QWidget answer;
    answer.setObjectName(QStringLiteral("TFAnswer"));
    auto* copyPairA = new QAction(QStringLiteral("Copy"), &answer);
    copyPairA->setObjectName(QStringLiteral("CopyCurrentPair1"));

    const QList<QObject*> roots{&main, &question, &answer};
    // The state is read from the widgets as they stand, so Save As and Edit come in disabled even
    // though the design state would have them enabled.
    MenuState state = ReadMenuState(roots);
    QVERIFY(!state.find(QStringLiteral("FileSaveAs"))->enabled);
    QVERIFY(!state.find(QStringLiteral("Edit1"))->enabled);

    // The source kind enables Save As, the tool button and the Edit menu, and applying the state
    // writes that onto the widgets.
    InitMenuState(state, fkSource, false, 0);
    ApplyMenuState(roots, state);
    QVERIFY(saveAs->isEnabled());
    QVERIFY(save->isEnabled());
    QVERIFY(edit->menuAction()->isEnabled());

    // State is read again before each kind, so each step starts from the widgets as the previous
    // step left them.
    state = ReadMenuState(roots);
    InitMenuState(state, fkStudy, false, 0);
    ApplyMenuState(roots, state);
    QVERIFY(!copyPair->isEnabled());
    QVERIFY(!copyPairA->isEnabled());

    state = ReadMenuState(roots);
    InitMenuState(state, fkTest, false, 0);
    ApplyMenuState(roots, state);
    // The test kind hides the File menu and the save button, and both hides and disables Edit.
    QVERIFY(!file->menuAction()->isVisible());
    QVERIFY(save->isHidden());
    QVERIFY(!edit->menuAction()->isVisible());
    QVERIFY(!edit->menuAction()->isEnabled());
    // With the popup flag off, both study-window roots lose their context menus.
    QCOMPARE(question.contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(answer.contextMenuPolicy(), Qt::NoContextMenu);
}

void TestMenuState::initMenusSetsIntroFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An empty intro file next to the deck is enough; `InitMenus` takes its inputs from these
    // globals rather than from arguments.
    DeckPath = dir.filePath(QStringLiteral("Spanish.qzu"));
    QFile intro(dir.filePath(QStringLiteral("Spanish.int")));
    QVERIFY(intro.open(QIODevice::WriteOnly));
    intro.close();
    FileKind = fkSource;
    AutoPilot = 0;

    QMainWindow main;
    auto* replay = new QToolButton(&main);
    replay->setObjectName(QStringLiteral("SBReplayIntro"));
    replay->setEnabled(false);
    // The root list holds only the window, which contains the replay button.
    InitMenus({&main});
    QCOMPARE(IntroFile, dir.filePath(QStringLiteral("Spanish.int")));
    QVERIFY(replay->isEnabled());

    // The same source deck with the autopilot on disables replay, matching the "source, intro,
    // autopilot" row above.
    AutoPilot = 1;
    InitMenus({&main});
    QVERIFY(!replay->isEnabled());
}

// Qt reports a hidden action as disabled; reading the state of hidden items and showing them
// again must give them back their own state, not a disabled one.
void TestMenuState::hiddenItemsKeepTheirEnabledState()
{
    QMainWindow main;
    QMenu* demos = main.menuBar()->addMenu(QStringLiteral("&Demos"));
    demos->setObjectName(QStringLiteral("Demo1"));
    demos->menuAction()->setObjectName(QStringLiteral("Demo1"));
    demos->addAction(QStringLiteral("Quick Tour..."));
    QMenu* search = main.menuBar()->addMenu(QStringLiteral("&Search"));
    search->setObjectName(QStringLiteral("Search1"));
    search->menuAction()->setObjectName(QStringLiteral("Search1"));
    search->menuAction()->setEnabled(false);
    QAction* exitTest = main.menuBar()->addAction(QStringLiteral("Save Results && E&xit Test"));
    exitTest->setObjectName(QStringLiteral("SaveTestExit1"));
    // The exit-test action starts hidden but not disabled.
    exitTest->setVisible(false);
    const QList<QObject*> roots{&main};

    MenuState state = ReadMenuState(roots);
    // Its entry reads enabled even though the action is hidden, so reading the state does not turn
    // a hidden action into a disabled one.
    QVERIFY(state.find(QStringLiteral("SaveTestExit1"))->enabled);
    InitMenuState(state, fkTest, false, 0);
    ApplyMenuState(roots, state);
    QVERIFY(exitTest->isVisible());
    QVERIFY(exitTest->isEnabled());
    // The test kind shows the exit-test action with its own enabled state and hides the Demos
    // menu.
    QVERIFY(!demos->menuAction()->isVisible());

    state = ReadMenuState(roots);
    // Demos was hidden in the last step but is read back as enabled; Search keeps the disabled
    // state it was built with.
    QVERIFY(state.find(QStringLiteral("Demo1"))->enabled);
    QVERIFY(!state.find(QStringLiteral("Search1"))->enabled);
    state.setVisible(QStringLiteral("Demo1"), true);
    state.setVisible(QStringLiteral("Search1"), true);
    state.setVisible(QStringLiteral("SaveTestExit1"), false);
    // Showing both menus again gives Demos back its enabled state and leaves Search disabled.
    ApplyMenuState(roots, state);
    QVERIFY(demos->menuAction()->isEnabled());
    QVERIFY(!search->menuAction()->isEnabled());

    // An empty menu stays disabled whatever the state gives it; its state is kept for later.
    state.setEnabled(QStringLiteral("Search1"), true);
    // Search has no items yet, so it stays disabled even though its entry now says enabled.
    ApplyMenuState(roots, state);
    QVERIFY(!search->menuAction()->isEnabled());
    // The kept state reads enabled while the action itself stays disabled.
    QVERIFY(MenuItemEnabled(search->menuAction()));
    search->addAction(QStringLiteral("Find..."));
    // Once the menu has an item, applying the same state enables it.
    ApplyMenuState(roots, state);
    QVERIFY(search->menuAction()->isEnabled());
}

QM_TEST_MAIN(TestMenuState)
#include "tst_MenuState.moc"
