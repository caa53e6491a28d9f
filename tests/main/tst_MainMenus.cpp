/*
 * Qt Test cases that drive the real main window's menus inside a temporary HOME. `initTestCase`
 * points HOME and the XDG folders into that directory once. `init` then resets the global program
 * state and settings cache, swaps the Shell runner for a recorder, and builds a fresh `TFMain` for
 * every test function and data row; `cleanup` deletes that window. Commands that would launch a
 * browser or mail program only append to `m_opened`, so the tests can check what would have
 * opened. Modal dialogs are answered through `DialogScript`.
 */
#include "core/Globals.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Shell.h"
#include "kit/widgets/Skins.h"
#include "main/MenuState.h"
#include "main/TFMain.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace qm;
using namespace qm::kit;

// The menus of the real main window: the Help menu's items, the recent files and the state by
// file kind, in a private HOME.
class TestMainMenus : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs `initTestCase` once, then wraps every other slot (and every data row of it) in
    // `init` and `cleanup`; each `_data` slot feeds the slot of the same name without the suffix.
    void initTestCase();
    void init();
    void cleanup();
    void helpMenuItems();
    void aboutFromTheHelpMenu();
    void webSiteFromTheHelpMenu();
    void recentFilesInTheFileMenu();
    void testFileHidesTheMenus();
    void reenableWarnings();
    void demosMenuOpensWhateverFileIsOpen_data();
    void demosMenuOpensWhateverFileIsOpen();
    void enabledMenusOfferACommand_data();
    void enabledMenusOfferACommand();
    void usualShortcuts_data();
    void usualShortcuts();
    void optionsFromTheMenuBar_data();
    void optionsFromTheMenuBar();

private:
    // Holds the private HOME and the XDG config, data and runtime folders for the whole run; it is
    // removed when the test object is destroyed.
    QTemporaryDir m_home;
    // A new window per case, created in `init` and deleted in `cleanup`, so menu state never
    // carries from one case to the next.
    TFMain* m_main = nullptr;
    // Program arguments handed to the Shell runner, in call order; cleared at the start of each
    // case.
    QStringList m_opened;
};

void TestMainMenus::initTestCase()
{
    // If the temporary directory could not be made, the environment below would point at an
    // invalid path, so the run stops here.
    QVERIFY(m_home.isValid());
    // These variables are set before any `TFMain` is built, so everything the window reads or
    // writes under HOME and the XDG folders lands in the temporary directory.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_home.filePath(QStringLiteral("run")).toUtf8());
    qm::test::switchOffStartupTips();
}

void TestMainMenus::init()
{
    // Globals such as `FileKind`, `DeckPath` and `WarningDlgEnable` are set by several cases;
    // resetting them here keeps each case from seeing the previous one's values.
    ResetProgramState();
    ResetSettingsCache();
    // The recorder returns 0 for every request and stores only `request.program`, so one triggered
    // command that goes through Shell adds exactly one entry.
    Shell::setRunnerForTests([this](const Shell::Request& request) {
        m_opened << request.program;
        return 0;
    });
    m_opened.clear();
    // The argument list has only the program name, so the window starts with no deck open.
    m_main = new TFMain(QStringList{QStringLiteral("quizmark-learner")});
}

void TestMainMenus::cleanup()
{
    // The window is deleted before the runner is replaced, so anything it sends to Shell while
    // closing still reaches this case's recorder.
    delete m_main;
    m_main = nullptr;
    Shell::setRunnerForTests({});
}

void TestMainMenus::helpMenuItems()
{
    // Separators have no useful object name and are skipped, so the list below fixes only the
    // order of the real commands.
    QStringList names;
    for (QAction* action : m_main->Help1->actions())
        if (!action->isSeparator())
            names << action->objectName();
    QCOMPARE(names, QStringList({QStringLiteral("HelpContents"), QStringLiteral("HelpTutorial"),
                                 QStringLiteral("HelpImproveEffectiveness"), QStringLiteral("HelpOtherProducts"),
                                 QStringLiteral("HelpOpenStartupTips"), QStringLiteral("HelpReenableWarnings"),
                                 QStringLiteral("HelpVisitWebSite"), QStringLiteral("HelpTechSupport"),
                                 QStringLiteral("HelpCheckVersion"), QStringLiteral("HelpUpdateEmail"),
                                 QStringLiteral("HelpDownloadStudyDecks"),
                                 QStringLiteral("HelpDownloadAdditionalSkins"), QStringLiteral("HelpAbout")}));
    // The About dialog's title at 103 starts with this product name, followed by a trailing space.
    QCOMPARE(ProductTitleVersion, QStringLiteral("Quizmark Learner v10.1"));
}

void TestMainMenus::aboutFromTheHelpMenu()
{
    DialogScript script;
    // Accepting the dialog lets `trigger()` return; the check at 105 fails with the script's
    // explanation if no dialog with this title was handled.
    script.modal(QStringLiteral("About Quizmark Learner "), [](QDialog*) { return int(QDialog::Accepted); });
    m_main->HelpAbout->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestMainMenus::webSiteFromTheHelpMenu()
{
    // Both commands go through the recorder, so index 0 belongs to the web site and index 1 to
    // Tell a Friend; only the URL scheme is checked.
    m_main->HelpVisitWebSite->trigger();
    m_main->FileTellAFriend->trigger();
    QCOMPARE(m_opened.size(), 2);
    QVERIFY(m_opened.at(0).startsWith(QStringLiteral("https://")));
    QVERIFY(m_opened.at(1).startsWith(QStringLiteral("mailto:")));
}

void TestMainMenus::recentFilesInTheFileMenu()
{
    // With no recent files, the Clear item and `N20` stay hidden.
    m_main->UpdateUsedFileMenu();
    QVERIFY(!m_main->ClearUsedFile->isVisible());
    QVERIFY(!m_main->N20->isVisible());
    // Files are added oldest first; the menu lists the newest as `&1`, so `two.qzs` comes before
    // `one.qzu`.
    AddUsedFile(QStringLiteral("/decks/one.qzu"));
    AddUsedFile(QStringLiteral("/decks/Q&A/two.qzs"));
    m_main->UpdateUsedFileMenu();
    QVERIFY(m_main->ClearUsedFile->isVisible());
    QVERIFY(m_main->N20->isVisible());
    QVERIFY(m_main->N21->isVisible());
    // The "&" of a folder's name is shown as it is, not as an underlined letter.
    QCOMPARE(m_main->UsedFile.at(0)->text(), QStringLiteral("&1  /decks/Q&&A/two.qzs"));
    QCOMPARE(m_main->UsedFile.at(1)->text(), QStringLiteral("&2  /decks/one.qzu"));
    // Only two files are known, so the third slot is hidden.
    QVERIFY(!m_main->UsedFile.at(2)->isVisible());
}

void TestMainMenus::testFileHidesTheMenus()
{
    // A test file (`fkTest`) is the kind that hides the main menus; `InitMenus` reads `FileKind`
    // and `DeckPath` from these globals.
    FileKind = fkTest;
    DeckPath = m_home.filePath(QStringLiteral("CAPITALS.QZT"));
    m_main->InitMenus();
    // The intro path is the deck path with its extension replaced by `.int`: `CAPITALS.QZT`
    // becomes `CAPITALS.int`.
    QCOMPARE(IntroFile, m_home.filePath(QStringLiteral("CAPITALS.int")));
    QVERIFY(!m_main->File1->menuAction()->isVisible());
    QVERIFY(!m_main->Help1->menuAction()->isVisible());
    QVERIFY(!m_main->Demo1->menuAction()->isVisible());
    QVERIFY(!m_main->Edit1->menuAction()->isEnabled());
}

void TestMainMenus::reenableWarnings()
{
    // Ten flags, only the fourth set; after the command every flag reads 1.
    WarningDlgEnable = QStringLiteral("0001000000");
    m_main->HelpReenableWarnings->trigger();
    QCOMPARE(WarningDlgEnable, QStringLiteral("1111111111"));
}

void TestMainMenus::demosMenuOpensWhateverFileIsOpen_data()
{
    QTest::addColumn<bool>("examples");
    QTest::addColumn<int>("kind");
    // Two folder setups times two file kinds give four rows.
    for (const bool examples : {true, false}) {
        const char* files = examples ? "examples" : "no examples";
        QTest::addRow("%s, source deck", files) << examples << int(fkSource);
        QTest::addRow("%s, study file", files) << examples << int(fkStudy);
    }
}

// The Demos menu is as the window's design has it, before a deck and with a source deck or a study
// file open alike; only its items follow their example files.
void TestMainMenus::demosMenuOpensWhateverFileIsOpen()
{
    QFETCH(bool, examples);
    QFETCH(int, kind);
    // Each row gets its own folder name ("shared" or "empty"), because `m_home` is shared by every
    // case in the run.
    SharedFilesDir = m_home.filePath(examples ? QStringLiteral("shared") : QStringLiteral("empty"));
    // The `EXAMPLES` folder exists in both setups; only the file inside it differs. An empty file
    // is enough for the demo item to count it as present.
    QDir().mkpath(SharedFilesDir + QStringLiteral("/EXAMPLES"));
    if (examples)
        test::writeFile(SharedFilesDir + QStringLiteral("/EXAMPLES/MULTIPLY.QZZ"), "");
    MainSkin = kit::Skins::none();
    m_main->show();
    // Before any deck is open, the Multiplication Table item follows the example file, while Quick
    // Tour is disabled in both setups.
    QCOMPARE(m_main->DemoMultiplicationTable->isEnabled(), examples);
    QVERIFY(!m_main->DemoQuickTour->isEnabled());
    QVERIFY(m_main->Demo1->menuAction()->isEnabled());
    // `InitMenus` runs twice on the same window, so a second call must not change what the first
    // one left on the Demos menu.
    for (int round = 0; round < 2; ++round) {
        FileKind = kind;
        DeckPath = m_home.filePath(QStringLiteral("notes.qzs"));
        m_main->InitMenus();
        QVERIFY(m_main->Demo1->menuAction()->isEnabled());
        QCOMPARE(m_main->DemoMultiplicationTable->isEnabled(), examples);
    }
}

void TestMainMenus::enabledMenusOfferACommand_data()
{
    QTest::addColumn<int>("kind");
    // -1 means no deck at all: `InitMenus` is not called, and the window keeps the state it was
    // built with.
    QTest::newRow("no deck") << -1;
    QTest::newRow("source deck") << int(fkSource);
    QTest::newRow("study file") << int(fkStudy);
}

// An enabled menu always has a command to choose, whatever file kind opened.
void TestMainMenus::enabledMenusOfferACommand()
{
    QFETCH(int, kind);
    if (kind >= 0) {
        FileKind = kind;
        DeckPath = m_home.filePath(QStringLiteral("notes.qzs"));
        m_main->InitMenus();
    }
    // Every `QMenu` owned by the window is checked; a menu whose own action is disabled cannot be
    // opened and is skipped.
    for (QMenu* menu : m_main->findChildren<QMenu*>()) {
        if (!menu->menuAction()->isEnabled())
            continue;
        const QList<QAction*> items = menu->actions();
        // At least one item must be a real command that is both visible and enabled; the failure
        // message names the menu.
        QVERIFY2(std::any_of(items.begin(), items.end(),
                             [](const QAction* a) { return !a->isSeparator() && a->isVisible() && a->isEnabled(); }),
                 qPrintable(menu->objectName()));
    }
    // The Edit menu holds the clipboard commands, which need an open deck.
    QCOMPARE(m_main->Edit1->menuAction()->isEnabled(), kind >= 0);
    // The search menu opens the editor's find window, for a source deck only.
    QCOMPARE(m_main->Search1->menuAction()->isEnabled(), kind == fkSource);
    // `Options1` is a menu-bar action rather than a menu, so its own enabled state is checked.
    QCOMPARE(m_main->Options1->isEnabled(), kind >= 0);
    QVERIFY(m_main->FileOpenInEditor->isEnabled());
    QVERIFY(m_main->FileSubjectOutline->isEnabled());
    QCOMPARE(m_main->FileStatistics->isEnabled(), kind >= 0);
}

void TestMainMenus::usualShortcuts_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("open") << QStringLiteral("FileOpen") << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("exit") << QStringLiteral("FileExit") << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("help") << QStringLiteral("HelpContents") << QKeySequence(Qt::Key_F1);
}

void TestMainMenus::usualShortcuts()
{
    QFETCH(QString, item);
    QFETCH(QKeySequence, keys);
    // The window must be active before a key sequence can reach the window's shortcuts.
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    auto* action = m_main->findChild<QAction*>(item);
    QVERIFY(action);
    QCOMPARE(action->shortcut(), keys);
    // Pressed in the window, the key runs the command; no other command claims it.
    int claimed = 0;
    // Counts every action in the window that has this key among its shortcuts; two owners would
    // make the key ambiguous, and neither command would run.
    for (QAction* other : m_main->findChildren<QAction*>())
        claimed += other->shortcuts().contains(keys) ? 1 : 0;
    QCOMPARE(claimed, 1);
    QSignalSpy triggered(action, &QAction::triggered);
    DialogScript script;
    if (item == QLatin1String("FileOpen"))
        script.text(QStringLiteral("Open Quizmark File"), std::nullopt);
    if (item == QLatin1String("FileExit"))
        QObject::disconnect(action, &QAction::triggered, m_main, nullptr);  // keep the window for the test
    QTest::keySequence(m_main, keys);
    QCOMPARE(triggered.count(), 1);
    // For Help and Exit nothing was scripted, so this only fails if the script itself reports a
    // problem.
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestMainMenus::optionsFromTheMenuBar_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("one click on the menu bar") << false;
    QTest::newRow("Alt+O") << true;
}

// Options is a command of the menu bar itself, not a menu of one item: a single click, or Alt+O,
// opens the dialog, and no menu is left open behind it.
void TestMainMenus::optionsFromTheMenuBar()
{
    QFETCH(bool, byKey);
    // A source deck is opened first because Options is enabled only once a deck is open.
    FileKind = fkSource;
    DeckPath = m_home.filePath(QStringLiteral("notes.qzs"));
    m_main->InitMenus();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    // No submenu is attached and the action sits directly on the menu bar, so a click on it
    // triggers the command instead of opening a menu.
    QVERIFY(!m_main->Options1->menu());
    QVERIFY(m_main->menuBar()->actions().contains(m_main->Options1));
    int shown = 0;
    DialogScript script;
    // The handler counts each time the dialog appears and closes it with Rejected, so no options
    // change.
    script.modal(QStringLiteral("Quizmark Options"), [&shown](QDialog*) {
        ++shown;
        return int(QDialog::Rejected);
    });
    QMenuBar* bar = m_main->menuBar();
    if (byKey)
        QTest::keyClick(m_main, Qt::Key_O, Qt::AltModifier);
    else
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m_main->Options1).center());
    // The dialog opens from the event loop after the click or key, so the count is polled until it
    // reaches 1 or the wait times out.
    QTRY_COMPARE(shown, 1);
    QVERIFY2(script.done(), qPrintable(script.why()));
    // A menu popup still open at this point would mean the click or Alt+O opened a menu rather
    // than running the command.
    QVERIFY(!QApplication::activePopupWidget());
}

QM_TEST_MAIN(TestMainMenus)
#include "tst_MainMenus.moc"
