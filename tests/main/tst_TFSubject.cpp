/*
 * Drives the subject outline dialog against a real main window, question window and answer window.
 * Each test gets a fresh temporary home, so the outline file, settings and decks belong to that
 * test alone. deck writes deck files under the home's decks folder and writeOutline writes the
 * outline text. Tests then call FormShow, select nodes with node and click buttons or menu
 * actions. Message boxes and nested dialogs are answered in advance through a DialogScript keyed
 * by window title. Tests check what FormCloseQuery saves, in tab-indented CRLF lines, and use
 * filesBelow snapshots to prove a command wrote nothing.
 */
#include "main/TFSubject.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include "core/DeckFiles.h"
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/SubjectOutline.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Dialogs.h"
#include "main/MenuState.h"
#include "main/ProgramMainBlock.h"
#include "main/QmApplication.h"
#include "main/TFMain.h"
#include "main/TFStats.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace qm;
using kit::MsgResult;

namespace {

// The default deck body: three Qn=/An= pairs with CRLF line ends. deleteRules compares against it
// to show a deck file survived.
const QByteArray ThreePairs = "Q1=What is one plus one?\r\nA1=2\r\nQ2=What is two plus two?\r\nA2=4\r\n"
                              "Q3=What is three plus three?\r\nA3=6\r\n";

// Walks every item in pre-order and returns the first whose NodePath or displayed text equals the
// argument. A deck can be found by its path even when its text has dates appended, and a subject
// by its name. Returns nullptr when nothing matches, which tests use to show a node was pruned or
// deleted.
QTreeWidgetItem* node(TFSubject& outline, const QString& pathOrName)
{
    for (QTreeWidgetItemIterator it(outline.TreeView1); *it; ++it)
        if (TFSubject::NodePath(*it) == pathOrName || (*it)->text(0) == pathOrName)
            return *it;
    return nullptr;
}

/// Every file below folder with its bytes: what a command that must write nothing may not change.
QMap<QString, QByteArray> filesBelow(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included and subfolders searched, so comparing two snapshots catches
    // changed bytes as well as files added or removed anywhere below.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, test::readFile(path));
    }
    return files;
}

} // namespace

// The Subject Outline window over a real main window, offscreen, with a private home.
class TestTFSubject : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileMenuShowsTheOutline();
    void firstUseAsksOnceThenReadsTheFile();
    void showPrunesDecoratesAndSavesPathsOnly();
    void decksOfEveryExtensionCaseGetTheirDates_data();
    void decksOfEveryExtensionCaseGetTheirDates();
    void longPathsShowTheDeckName();
    void farAwayWindowComesBack();
    void buttonsWholeAtALargeFont();
    void openSelectedOpensAndCloses();
    void cancelledCloseKeepsTheDeckOpen_data();
    void cancelledCloseKeepsTheDeckOpen();
    void statisticsOfADeckNotOpenWriteNothing_data();
    void statisticsOfADeckNotOpenWriteNothing();
    void statisticsOfAStudyArchiveWriteNothing();
    void statisticsRefuseTestFiles();
    void editOnlySourceFiles();
    void addSubjectRefusesEmptyAndPathNames();
    void addExistingFileKeepsThePathAsChosen();
    void deleteRules();
    void missingDeckIsOfferedForRemoval_data();
    void missingDeckIsOfferedForRemoval();
    void popupMenusFitTheNode();
    void renameTheRootRenamesTheWindow();
    void createNewAddsTheDeckNewMade();

private:
    QString deck(const QString& relative, const QByteArray& bytes = ThreePairs);
    void writeOutline(const QString& text);
    void openDeck(const QString& path);

    // The temporary folder serving as home. It is reset last in cleanup, after the settings cache,
    // so nothing still points into it when it is deleted.
    std::unique_ptr<QTemporaryDir> m_home;
    // These three windows own the objects behind the globals FMain, FQuestion and FAnswer, which
    // init points at them.
    std::unique_ptr<TFMain> m_main;
    std::unique_ptr<TFQuestion> m_question;
    std::unique_ptr<TFAnswer> m_answer;
    // Working directory at the start of the test, restored in cleanup so a change made during a
    // test doesn't carry into the next.
    QString m_oldCurrent;
};

void TestTFSubject::init()
{
    m_oldCurrent = QDir::currentPath();
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // The private home is set before program state and the settings cache are reset, so paths such
    // as MyFilesDir and every setting come from it.
    test::usePrivateHome(m_home->path());
    test::switchOffStartupTips();
    ResetProgramState();
    ResetSettingsCache();
    ResetTerminateRequest();
    m_main = std::make_unique<TFMain>(QStringList{QStringLiteral("quizmark-learner")});
    FMain = m_main.get();
    m_question = std::make_unique<TFQuestion>();
    FQuestion = m_question.get();
    m_answer = std::make_unique<TFAnswer>();
    FAnswer = m_answer.get();
    // MyFilesDir must be derived by now; it is created because the first-use notice names it as
    // the folder searched.
    QVERIFY(!MyFilesDir.isEmpty());
    QDir().mkpath(MyFilesDir);
}

void TestTFSubject::cleanup()
{
    // Each global is cleared before the object it points to is destroyed, and the main window goes
    // after the question and answer windows.
    FQuestion = nullptr;
    FAnswer = nullptr;
    m_question.reset();
    m_answer.reset();
    FMain = nullptr;
    m_main.reset();
    QDir::setCurrent(m_oldCurrent);
    ResetSettingsCache();
    m_home.reset();
}

// Writes bytes to home/decks/relative, creating any folders in between, and returns the full path
// the outline must list.
QString TestTFSubject::deck(const QString& relative, const QByteArray& bytes)
{
    const QString path = m_home->path() + QStringLiteral("/decks/") + relative;
    QDir().mkpath(QFileInfo(path).path());
    test::writeFile(path, bytes);
    return path;
}

// Writing the outline file first means FormShow reads it and skips the first-use notice.
void TestTFSubject::writeOutline(const QString& text)
{
    test::writeFile(SubjectOutlineFile(), text.toUtf8());
}

// Opens a deck the way the main window does from DeckPath. A failed QVERIFY here returns only from
// this helper.
void TestTFSubject::openDeck(const QString& path)
{
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
}

// ---------------------------------------------------------------- showing and saving

void TestTFSubject::fileMenuShowsTheOutline()
{
    // The window title is the root's name, which is how the script catches the modal dialog the
    // menu action opens.
    writeOutline(QStringLiteral("My Decks\r\n\tMaths\r\n"));
    kit::DialogScript script;
    QStringList shown;
    script.modal(QStringLiteral("My Decks"), [&](QDialog* form) {
        auto* outline = qobject_cast<TFSubject*>(form);
        for (QTreeWidgetItemIterator it(outline->TreeView1); *it; ++it)
            shown << (*it)->text(0);
        return int(QDialog::Accepted);
    });
    QVERIFY(m_main->FileSubjectOutline->isEnabled());
    // The action runs the dialog modally; the lambda collects every node's text and accepts.
    m_main->FileSubjectOutline->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(shown, (QStringList{QStringLiteral("My Decks"), QStringLiteral("Maths")}));
}

void TestTFSubject::firstUseAsksOnceThenReadsTheFile()
{
    // No outline file exists yet, so the first FormShow raises one notice under the application
    // title, and the script answers it.
    QVERIFY(!QFileInfo::exists(SubjectOutlineFile()));
    {
        kit::DialogScript script;
        script.answer(kit::Dialogs::applicationTitle());
        TFSubject outline(m_main.get());
        outline.FormShow();
        QVERIFY2(script.done(), qPrintable(script.why()));
        const QString notice = script.lastText(kit::Dialogs::applicationTitle());
        QVERIFY(notice.startsWith(QStringLiteral("The first time")));
        // It names the folder really searched, not a Windows one.
        QVERIFY2(notice.contains(QStringLiteral(" looks in the ") + MyFilesDir +
                                 QStringLiteral(" folder and the folders below it")),
                 qPrintable(notice));
        QVERIFY2(!notice.contains(QStringLiteral("C:\\")), qPrintable(notice));
        QCOMPARE(outline.TreeView1->topLevelItemCount(), 1);
        QCOMPARE(outline.windowTitle(), QStringLiteral("Subjects Outline View"));
        // Closing saves a fresh outline holding only the root line.
        outline.FormCloseQuery();
    }
    QCOMPARE(test::readFile(SubjectOutlineFile()), QByteArray("Subjects Outline View\r\n"));
    // This script has nothing queued, so the second window reads the saved file without any
    // notice.
    kit::DialogScript script;
    TFSubject again(m_main.get());
    again.FormShow();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(again.windowTitle(), QStringLiteral("Subjects Outline View"));
}

void TestTFSubject::showPrunesDecoratesAndSavesPathsOnly()
{
    // A folder with " - " and an upper-case extension, plus a deck whose companion file holds
    // LastDayUsed and NoPriority; that companion is what adds dates to its node.
    const QString dashed = deck(QStringLiteral("Decks - 2024/Verbs.QZS"));
    const QString leitner = deck(QStringLiteral("Leitner/words.qzs"));
    test::writeFile(CompanionPathFor(leitner), "[QUIZMARK]\r\nLastDayUsed=20240115\r\nNoPriority=  5\r\n");
    // Never written, so the outline lists a deck that doesn't exist.
    const QString gone = m_home->path() + QStringLiteral("/decks/gone.qzs");
    // The outline also has a child under the missing deck, a subject and deck indented with spaces
    // rather than tabs, and a backslash path.
    writeOutline(QStringLiteral("Subjects Outline View\r\n\tLanguages\r\n\t\t") + dashed + QStringLiteral("\r\n\t\t") +
                 gone + QStringLiteral("\r\n\t\t\tBelow a gone deck\r\n Maths\r\n  ") + leitner +
                 QStringLiteral("\r\n\tC:\\Windows\\old.qzs\r\n"));
    kit::DialogScript script;
    TFSubject outline(m_main.get());
    outline.FormShow();
    QVERIFY2(script.done(), qPrintable(script.why()));

    // The missing deck is pruned along with its child, and so is the backslash path.
    QVERIFY(!node(outline, gone));
    QVERIFY(!node(outline, QStringLiteral("Below a gone deck")));
    QVERIFY(!node(outline, QStringLiteral("C:\\Windows\\old.qzs")));
    QTreeWidgetItem* dashedNode = node(outline, dashed);
    QVERIFY(dashedNode);
    QCOMPARE(dashedNode->text(0), dashed);  // no companion file: no date
    QTreeWidgetItem* leitnerNode = node(outline, leitner);
    QVERIFY(leitnerNode);
    const QString shown = leitnerNode->text(0);
    QVERIFY2(shown.startsWith(leitner + QStringLiteral(" - ")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral(" Review Date: ")) && shown.endsWith(QLatin1Char(')')), qPrintable(shown));
    QVERIFY(outline.TreeView1->isExpanded(outline.TreeView1->model()->index(0, 0)));

    outline.TreeView1->setCurrentItem(dashedNode);
    // SelectedFile returns the current node's deck path.
    QCOMPARE(outline.SelectedFile(), dashed);

    outline.FormCloseQuery();
    // The saved text drops the pruned nodes, rewrites space indentation as tabs and stores the
    // dated deck as its bare path.
    QCOMPARE(QString::fromUtf8(test::readFile(SubjectOutlineFile())),
             QStringLiteral("Subjects Outline View\r\n\tLanguages\r\n\t\t") + dashed +
                 QStringLiteral("\r\n\tMaths\r\n\t\t") + leitner + QStringLiteral("\r\n"));
}

// Every mix of extension case must be recognised as a deck and find its companion file.
void TestTFSubject::decksOfEveryExtensionCaseGetTheirDates_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("lower-case rich source") << QStringLiteral("planets.qzu");
    QTest::newRow("upper-case rich source, as shipped") << QStringLiteral("PLANETS.QZU");
    QTest::newRow("upper-case plain source") << QStringLiteral("VERBS.QZS");
    QTest::newRow("mixed-case plain source") << QStringLiteral("Verbs.Qzs");
}

void TestTFSubject::decksOfEveryExtensionCaseGetTheirDates()
{
    QFETCH(QString, name);
    const QString path = deck(name);
    // The companion file is named as the deck is: PLANETS.QZD beside PLANETS.QZU.
    test::writeFile(CompanionPathFor(path), "[QUIZMARK]\r\nLastDayUsed=20240115\r\nNoPriority=  5\r\n");
    writeOutline(QStringLiteral("Root\r\n\tAstronomy\r\n\t\t") + path + QStringLiteral("\r\n"));
    kit::DialogScript script;
    TFSubject outline(m_main.get());
    outline.FormShow();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QTreeWidgetItem* item = node(outline, path);
    QVERIFY(item);
    const QString shown = item->text(0);
    QVERIFY2(shown.startsWith(path + QStringLiteral(" - ")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral(" Review Date: ")), qPrintable(shown));
}

void TestTFSubject::longPathsShowTheDeckName()
{
    // A deck deep below the home folder: the outline's default width cannot hold its whole path, and
    // what is left out is the outer folders, never the deck's name and dates at the end.
    const QString path = deck(QStringLiteral("Documents/My Quizmark Files/Science/Astronomy/Solar System/PLANETS.QZU"));
    test::writeFile(CompanionPathFor(path), "[QUIZMARK]\r\nLastDayUsed=20240115\r\n");
    writeOutline(QStringLiteral("Root\r\n\tAstronomy\r\n\t\t") + path + QStringLiteral("\r\n"));
    kit::DialogScript script;
    TFSubject outline(m_main.get());
    outline.FormShow();
    // The window is shown and waited for so that item rectangles and the viewport reflect a real
    // layout.
    outline.show();
    QVERIFY(QTest::qWaitForWindowExposed(&outline));
    QTreeWidgetItem* item = node(outline, path);
    QVERIFY(item);
    const QRect row = outline.TreeView1->visualItemRect(item);
    const QRect viewport = outline.TreeView1->viewport()->rect();
    // The row ends inside the view: nothing to scroll to.
    QVERIFY2(row.right() <= viewport.right(),
             qPrintable(QStringLiteral("%1 > %2").arg(row.right()).arg(viewport.right())));
    // Left elision drops the front of the text, so the deck's name and dates stay visible.
    QCOMPARE(outline.TreeView1->textElideMode(), Qt::ElideLeft);
    // The whole path is a hover away.
    QCOMPARE(item->toolTip(0), item->text(0));
    outline.FormCloseQuery();
}

// The window takes the main window's font: at a large one its buttons still show their captions
// whole, the window growing for them.
void TestTFSubject::buttonsWholeAtALargeFont()
{
    QFont big = m_main->font();
    big.setPointSize(16);
    big.setBold(true);
    m_main->setFont(big);
    writeOutline(QStringLiteral("Root\r\n"));
    kit::DialogScript script;
    TFSubject outline(m_main.get());
    outline.FormShow();
    outline.show();
    QVERIFY(QTest::qWaitForWindowExposed(&outline));
    // Each button must carry the 16-point font and be at least as wide as its minimum size hint,
    // so its caption is not clipped.
    for (QPushButton* button : outline.findChildren<QPushButton*>()) {
        QCOMPARE(button->font().pointSize(), 16);
        QVERIFY2(button->width() >= button->minimumSizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 < %3")
                                .arg(button->text())
                                .arg(button->width())
                                .arg(button->minimumSizeHint().width())));
    }
    outline.FormCloseQuery();
}

void TestTFSubject::farAwayWindowComesBack()
{
    // A stored left edge far off screen: FormShow must bring the window back to x 10.
    int left = 5000;
    WriteSettingInt(QStringLiteral("SubjectLeft"), left);
    writeOutline(QStringLiteral("Root\r\n"));
    kit::DialogScript script;
    TFSubject outline(m_main.get());
    outline.FormShow();
    QCOMPARE(outline.pos().x(), 10);
    // A missing width key gets the default 453 written back.
    QCOMPARE(ReadSettingInt(QStringLiteral("SubjectWidth")), 453);  // a missing key is written back
    QVERIFY(outline.width() >= 452 && outline.height() >= 316);
    // Unchecking expand-all before closing must save 0, together with the corrected left edge.
    outline.CBExpandAll->setChecked(false);
    outline.FormCloseQuery();
    QCOMPARE(ReadSettingInt(QStringLiteral("ExpandAll")), 0);
    QCOMPARE(ReadSettingInt(QStringLiteral("SubjectLeft")), 10);
}

// ---------------------------------------------------------------- opening and closing

void TestTFSubject::openSelectedOpensAndCloses()
{
    // Opening the selected deck loads it in the main window, accepts the outline and saves the
    // outline containing the path.
    const QString path = deck(QStringLiteral("Decks - 2024/Verbs.qzs"));
    writeOutline(QStringLiteral("Root\r\n\tLanguages\r\n\t\t") + path + QStringLiteral("\r\n"));
    kit::DialogScript script;
    TFSubject outline(m_main.get());
    outline.FormShow();
    outline.TreeView1->setCurrentItem(node(outline, path));
    outline.BBOpenSelected->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, path);
    QCOMPARE(outline.result(), int(QDialog::Accepted));
    QVERIFY(test::readFile(SubjectOutlineFile()).contains(path.toUtf8()));
    // Closes the deck again through the main window's exit command.
    m_main->FileExitQAClick();
}

// Each of these commands must first close the deck that is already open.
void TestTFSubject::cancelledCloseKeepsTheDeckOpen_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("open") << QStringLiteral("BBOpenSelected");
    QTest::newRow("edit") << QStringLiteral("BBOpenInEditor");
    QTest::newRow("statistics") << QStringLiteral("BBSelectedStats");
}

void TestTFSubject::cancelledCloseKeepsTheDeckOpen()
{
    QFETCH(QString, command);
    // An open deck with unsaved changes: the "Warning" question is answered Cancel, which must
    // abandon the command.
    const QString open = deck(QStringLiteral("open.qzs"));
    const QString other = deck(QStringLiteral("other.qzs"), "Q1=x\r\nA1=y\r\n");
    writeOutline(QStringLiteral("Root\r\n\tSubject\r\n\t\t") + other + QStringLiteral("\r\n"));
    openDeck(open);
    DeckModified = true;
    PairCorrectTotal[2] = 9;
    const QByteArray outlineBefore = test::readFile(SubjectOutlineFile());

    kit::DialogScript script;
    script.answer(QStringLiteral("Warning"), MsgResult::Cancel);
    TFSubject outline(m_main.get());
    outline.FormShow();
    outline.TreeView1->setCurrentItem(node(outline, other));
    outline.findChild<QPushButton*>(command)->click();
    QVERIFY2(script.done(), qPrintable(script.why()));

    // After the cancel the open deck is untouched: same path, three pairs, the edited total of 9,
    // still modified, and the question window still up.
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, open);
    QCOMPARE(PairCount, 3);
    QCOMPARE(PairCorrectTotal[2], 9);
    QVERIFY(DeckModified);
    QVERIFY(m_question->isVisible());
    // The outline stays up: nothing closed it, so it saved nothing yet.
    QCOMPARE(test::readFile(SubjectOutlineFile()), outlineBefore);
    // A result of 0 means the outline was neither accepted nor rejected.
    QCOMPARE(outline.result(), 0);
}

void TestTFSubject::statisticsOfADeckNotOpenWriteNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("companion");
    QTest::addColumn<int>("today");
    // Rows cover a deck with no companion file, one whose companion holds only LastDayUsed, and an
    // upper-case deck name.
    QTest::newRow("no companion file") << QStringLiteral("fresh.qzs") << QByteArray() << 0;
    QTest::newRow("companion without options or progress")
        << QStringLiteral("keys.qzs") << QByteArray("[QUIZMARK]\r\nLastDayUsed=20200101\r\n") << 0;
    QTest::newRow("upper-case deck") << QStringLiteral("LOUD.QZS") << QByteArray() << 0;
}

void TestTFSubject::statisticsOfADeckNotOpenWriteNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, companion);
    const QString path = deck(name);
    if (!companion.isEmpty())
        test::writeFile(CompanionPathFor(path), companion);
    writeOutline(QStringLiteral("Root\r\n\tSubject\r\n\t\t") + path + QStringLiteral("\r\n"));
    const QString folder = QFileInfo(path).absolutePath();
    // A snapshot of the deck's folder before the statistics are shown; it must match the snapshot
    // taken afterwards.
    const auto before = filesBelow(folder);

    kit::DialogScript script;
    QString pairs;
    bool clearOffered = true;
    // The statistics dialog is caught by its title. isVisibleTo checks the clear buttons against
    // the dialog itself, whether or not the dialog is on screen.
    script.modal(QStringLiteral("File Statistics for:"), [&](QDialog* form) {
        auto* stats = qobject_cast<TFStats*>(form);
        pairs = stats->LMaxNumber->text();
        clearOffered = stats->BBClearToday->isVisibleTo(stats) || stats->BBClearLongTerm->isVisibleTo(stats);
        stats->BBClearTodayClick();  // not offered, and does nothing if reached
        return int(QDialog::Accepted);
    });
    TFSubject outline(m_main.get());
    outline.FormShow();
    outline.TreeView1->setCurrentItem(node(outline, path));
    QVERIFY(outline.TreeView1->currentItem());
    outline.BBSelectedStats->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Three pairs come from ThreePairs, counted without opening the deck.
    QCOMPARE(pairs, QStringLiteral("3"));
    QVERIFY(!clearOffered);
    QVERIFY(!DeckOpen);
    QCOMPARE(filesBelow(folder), before);
    QCOMPARE(outline.result(), 0);  // the statistics leave the outline open
}

void TestTFSubject::statisticsOfAStudyArchiveWriteNothing()
{
    // A study archive copied away from its companion file: counted with the archive's own options.
    const QString path = m_home->path() + QStringLiteral("/decks/MULTIPLY.QZZ");
    QDir().mkpath(QFileInfo(path).path());
    // Copies the example archive from SharedFilesDir without its companion file.
    QVERIFY(QFile::copy(SharedFilesDir + QStringLiteral("/EXAMPLES/MULTIPLY.QZZ"), path));
    writeOutline(QStringLiteral("Root\r\n\tSubject\r\n\t\t") + path + QStringLiteral("\r\n"));
    const QString folder = QFileInfo(path).absolutePath();
    const auto before = filesBelow(folder);

    kit::DialogScript script;
    int pairs = 0;
    QString shownName;
    script.modal(QStringLiteral("File Statistics for:"), [&](QDialog* form) {
        auto* stats = qobject_cast<TFStats*>(form);
        pairs = stats->LMaxNumber->text().toInt();
        shownName = stats->Panel2->text();
        return int(QDialog::Accepted);
    });
    TFSubject outline(m_main.get());
    outline.FormShow();
    outline.TreeView1->setCurrentItem(node(outline, path));
    outline.BBSelectedStats->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(pairs > 0);
    // The shown name keeps the archive's upper-case extension.
    QVERIFY2(shownName.endsWith(QStringLiteral(".QZZ")), qPrintable(shownName));
    QVERIFY(!DeckOpen);
    QCOMPARE(filesBelow(folder), before);
    // No work folder is left set after counting an archive.
    QVERIFY(WorkFolder.isEmpty());
}

void TestTFSubject::statisticsRefuseTestFiles()
{
    // A test file, with bytes that are not an archive, listed in the outline.
    const QString path = deck(QStringLiteral("exam.qzt"), "not an archive");
    writeOutline(QStringLiteral("Root\r\n\tSubject\r\n\t\t") + path + QStringLiteral("\r\n"));
    const auto before = filesBelow(QFileInfo(path).absolutePath());
    kit::DialogScript script;
    script.answer(kit::Dialogs::applicationTitle());
    TFSubject outline(m_main.get());
    outline.FormShow();
    outline.TreeView1->setCurrentItem(node(outline, path));
    // The popup-menu command is called directly; it must refuse with a notice containing "not for"
    // and change nothing on disk.
    outline.Statistics1Click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(kit::Dialogs::applicationTitle()).contains(QStringLiteral("not for")));
    QCOMPARE(filesBelow(QFileInfo(path).absolutePath()), before);
}

void TestTFSubject::editOnlySourceFiles()
{
    const QString study = deck(QStringLiteral("study.qzz"), "x");
    writeOutline(QStringLiteral("Root\r\n\tSubject\r\n\t\t") + study + QStringLiteral("\r\n"));
    kit::DialogScript script;
    // Two notices are queued: one for the study archive and one for a subject node, which is not a
    // file.
    script.answer(kit::Dialogs::applicationTitle());
    script.answer(kit::Dialogs::applicationTitle());
    TFSubject outline(m_main.get());
    outline.FormShow();
    outline.TreeView1->setCurrentItem(node(outline, study));
    outline.BBOpenInEditor->click();
    outline.TreeView1->setCurrentItem(node(outline, QStringLiteral("Subject")));
    outline.BBOpenInEditor->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // seen lists the requests in the order they arrived, so index 0 is the archive refusal and
    // index 1 is the subject refusal.
    const QList<kit::DialogRequest>& seen = script.seen();
    QVERIFY(seen.value(0).text.startsWith(QStringLiteral("Only source files")));
    QVERIFY(seen.value(1).text.startsWith(QStringLiteral("Please click on the file")));
    QVERIFY(!DeckOpen);
}

// ---------------------------------------------------------------- editing the outline

void TestTFSubject::addSubjectRefusesEmptyAndPathNames()
{
    writeOutline(QStringLiteral("Root\r\n"));
    kit::DialogScript script;
    // In the name dialog an empty name is refused, then a name that reads as a path is refused,
    // then a name containing " - " is accepted. The two notices queued below answer the two
    // refusals.
    script.modal(QStringLiteral("Name for Current Subject"), [&](QDialog* form) {
        auto* dialog = qobject_cast<TFSubjectName*>(form);
        dialog->BBOKClick();  // empty: refused, stays
        dialog->ESubjectName->setText(QStringLiteral("/home/notes"));
        dialog->BBOKClick();  // reads as a deck path: refused
        dialog->ESubjectName->setText(QStringLiteral("Chemistry - Year 2"));
        dialog->BBOKClick();
        return dialog->result();
    });
    script.answer(kit::Dialogs::applicationTitle());
    script.answer(kit::Dialogs::applicationTitle());
    TFSubject outline(m_main.get());
    outline.FormShow();
    outline.TreeView1->setCurrentItem(outline.Root);
    outline.BBAddSubject->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.seen().value(1).text.startsWith(QStringLiteral("Please enter at least a one-letter name")));
    QTreeWidgetItem* added = node(outline, QStringLiteral("Chemistry - Year 2"));
    QVERIFY(added);
    // The new subject goes under Root because Root was the current node.
    QCOMPARE(added->parent(), outline.Root);
    outline.FormCloseQuery();
    QCOMPARE(test::readFile(SubjectOutlineFile()), QByteArray("Root\r\n\tChemistry - Year 2\r\n"));
}

void TestTFSubject::addExistingFileKeepsThePathAsChosen()
{
    // A path with an upper-case folder and extension, given to the "Add Study File" chooser
    // through script.text.
    const QString chosen = deck(QStringLiteral("Upper Case/DECK.QZS"));
    writeOutline(QStringLiteral("Root\r\n\tLanguages\r\n"));
    kit::DialogScript script;
    script.text(QStringLiteral("Add Study File"), chosen);
    TFSubject outline(m_main.get());
    outline.FormShow();
    outline.TreeView1->setCurrentItem(node(outline, QStringLiteral("Languages")));
    outline.BBAddExistingFile->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QTreeWidgetItem* added = node(outline, chosen);
    QVERIFY(added);
    QCOMPARE(TFSubject::NodePath(added), chosen);
    QCOMPARE(OutlineNodeImage(chosen), 1);
    outline.FormCloseQuery();
    // The deck sits under a subject, so it is saved two tabs deep.
    QVERIFY(test::readFile(SubjectOutlineFile()).contains((QStringLiteral("\t\t") + chosen + QStringLiteral("\r\n")).toUtf8()));
}

void TestTFSubject::deleteRules()
{
    const QString path = deck(QStringLiteral("kept.qzs"));
    // Root holds a subject with a child, an empty subject and a deck.
    writeOutline(QStringLiteral("Root\r\n\tFull\r\n\t\tInner\r\n\tLone\r\n\t") + path + QStringLiteral("\r\n"));
    kit::DialogScript script;
    // Answers queued in order: the root refusal, then No and Yes to the two delete questions for
    // "Full".
    script.answer(kit::Dialogs::applicationTitle());
    script.answer(QStringLiteral("Delete All Items in this Subject?"), MsgResult::No);
    script.answer(QStringLiteral("Delete All Items in this Subject?"), MsgResult::Yes);
    TFSubject outline(m_main.get());
    outline.FormShow();
    outline.TreeView1->setCurrentItem(outline.Root);
    outline.BBDelete->click();
    outline.TreeView1->setCurrentItem(node(outline, QStringLiteral("Full")));
    outline.BBDelete->click();
    // Answering No keeps "Full" and its child; the next click answers Yes and removes both.
    QVERIFY(node(outline, QStringLiteral("Inner")));
    outline.BBDelete->click();
    // The empty subject and the deck node are deleted with no question queued for them.
    outline.TreeView1->setCurrentItem(node(outline, QStringLiteral("Lone")));
    outline.BBDelete->click();
    outline.TreeView1->setCurrentItem(node(outline, path));
    outline.BBDelete->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.seen().value(0).text, QStringLiteral("Cannot delete Root"));
    QCOMPARE(outline.TreeView1->topLevelItemCount(), 1);
    QCOMPARE(outline.Root->childCount(), 0);
    // Deleting the deck node leaves the deck file itself intact.
    QCOMPARE(test::readFile(path), ThreePairs);  // the deck file itself stays
}

// Yes and No after open, and Yes after statistics, to the removal question.
void TestTFSubject::missingDeckIsOfferedForRemoval_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("command");
    QTest::newRow("open, yes") << int(MsgResult::Yes) << QStringLiteral("BBOpenSelected");
    QTest::newRow("open, no") << int(MsgResult::No) << QStringLiteral("BBOpenSelected");
    QTest::newRow("statistics, yes") << int(MsgResult::Yes) << QStringLiteral("BBSelectedStats");
}

void TestTFSubject::missingDeckIsOfferedForRemoval()
{
    QFETCH(int, answer);
    QFETCH(QString, command);
    const QString path = deck(QStringLiteral("soon gone.qzs"));
    writeOutline(QStringLiteral("Root\r\n\tSubject\r\n\t\t") + path + QStringLiteral("\r\n"));
    kit::DialogScript script;
    script.answer(QStringLiteral("Remove Missing File?"), MsgResult(answer));
    TFSubject outline(m_main.get());
    outline.FormShow();
    // The file is removed after FormShow, so the node is still listed when the command runs.
    QVERIFY(QFile::remove(path));  // deleted while the outline is up
    outline.TreeView1->setCurrentItem(node(outline, path));
    outline.findChild<QPushButton*>(command)->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(QStringLiteral("Remove Missing File?")),
             QStringLiteral("The file ") + path +
                 QStringLiteral(" no longer exists. Do you want to delete it from this Outline?"));
    // The node is gone exactly when the answer was Yes; the deck is not opened either way.
    QCOMPARE(node(outline, path) == nullptr, answer == int(MsgResult::Yes));
    QVERIFY(!DeckOpen);
}

void TestTFSubject::popupMenusFitTheNode()
{
    // A test file and a plain source deck under one subject, to compare their popup menus.
    const QString exam = deck(QStringLiteral("exam.qzt"), "x");
    const QString notes = deck(QStringLiteral("notes.qzs"));
    writeOutline(QStringLiteral("Root\r\n\tSubject\r\n\t\t") + exam + QStringLiteral("\r\n\t\t") + notes +
                 QStringLiteral("\r\n"));
    kit::DialogScript script;
    TFSubject outline(m_main.get());
    // Sized and shown so visualItemRect gives real positions for the simulated clicks.
    outline.resize(600, 400);
    outline.show();
    outline.FormShow();
    // A right click through TreeView1MouseDown must first make the item under the point current.
    auto rightClick = [&](const QString& name) {
        QTreeWidgetItem* item = node(outline, name);
        outline.TreeView1->scrollToItem(item);
        outline.TreeView1MouseDown(Qt::RightButton, outline.TreeView1->visualItemRect(item).center());
        QCOMPARE(outline.TreeView1->currentItem(), item);
    };
    // The test file's menu has statistics disabled, the source deck's has it enabled, and a
    // subject node gets the second menu with rename enabled.
    rightClick(exam);
    QVERIFY(outline.PopupMenu1->isVisible());
    QVERIFY(!outline.Statistics1->isEnabled());
    outline.PopupMenu1->hide();
    rightClick(notes);
    QVERIFY(outline.PopupMenu1->isVisible());
    QVERIFY(outline.Statistics1->isEnabled());
    outline.PopupMenu1->hide();
    rightClick(QStringLiteral("Subject"));
    QVERIFY(outline.PopupMenu2->isVisible());
    QVERIFY(outline.RenameSubject1->isEnabled());
    outline.PopupMenu2->hide();
    // A click below every node leaves none selected.
    QTest::mouseClick(outline.TreeView1->viewport(), Qt::LeftButton, {},
                      QPoint(5, outline.TreeView1->viewport()->height() - 3));
    QVERIFY(!outline.TreeView1->currentItem());
    QVERIFY2(script.done(), qPrintable(script.why()));
    outline.FormCloseQuery();
    outline.hide();
}

void TestTFSubject::renameTheRootRenamesTheWindow()
{
    writeOutline(QStringLiteral("Root\r\n\tSubject\r\n"));
    kit::DialogScript script;
    QString offered;
    // The rename dialog is offered the current name "Root" and replaces it with "My Decks".
    script.modal(QStringLiteral("Name for Current Subject"), [&](QDialog* form) {
        auto* dialog = qobject_cast<TFSubjectName*>(form);
        offered = dialog->ESubjectName->text();
        dialog->ESubjectName->setText(QStringLiteral("My Decks"));
        dialog->BBOKClick();
        return dialog->result();
    });
    script.answer(kit::Dialogs::applicationTitle());
    TFSubject outline(m_main.get());
    outline.FormShow();
    outline.TreeView1->setCurrentItem(outline.Root);
    outline.RenameSubject1->trigger();
    QCOMPARE(offered, QStringLiteral("Root"));
    // The window title follows the root's name.
    QCOMPARE(outline.windowTitle(), QStringLiteral("My Decks"));
    outline.BBDelete->click();  // still the root under its new name
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(kit::Dialogs::applicationTitle()), QStringLiteral("Cannot delete My Decks"));
    outline.FormCloseQuery();
    // The saved outline starts with the new root name.
    QCOMPARE(test::readFile(SubjectOutlineFile()), QByteArray("My Decks\r\n\tSubject\r\n"));
}

void TestTFSubject::createNewAddsTheDeckNewMade()
{
    // The new file is named through the new-file dialog, which script.text answers with the path.
    writeOutline(QStringLiteral("Root\r\n\tSubject\r\n"));
    // A folder with " - " and capitals: the path must come back exactly as New made it.
    const QString folder = m_home->path() + QStringLiteral("/My Decks - Spanish");
    QVERIFY(QDir().mkpath(folder));
    const QString created = folder + QStringLiteral("/Verbs Two.qzu");
    WarningDlgEnable = QStringLiteral("0011111111");  // the .qzs reminder off: no question
    kit::DialogScript script;
    script.text(QStringLiteral("Create New Quizmark Source File"), created);
    TFSubject outline(m_main.get());
    outline.FormShow();
    QVERIFY(outline.BBCreateNewFile->isEnabled());
    outline.TreeView1->setCurrentItem(node(outline, QStringLiteral("Subject")));
    outline.BBCreateNewFileClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The new deck is opened in the main window, and its exact path is added to the outline file.
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, created);
    QVERIFY(test::readFile(SubjectOutlineFile()).contains(created.toUtf8()));
}

QM_TEST_MAIN(TestTFSubject)
#include "tst_TFSubject.moc"
