/*
 * Qt Test cases for how the learner program opens and closes decks: the naming and file-kind
 * rules, opens that must fail without touching the disk, where statistics go for read-only,
 * unwritable or multi-user decks, and the close path's save question, lock waits and clashes with
 * another running copy. init() gives each case a fresh temporary home and current folder and
 * builds the main, question and answer windows, published through the global pointers FMain,
 * FQuestion and FAnswer. Each case drives the program's own entry points (InitQZSFile, menu
 * actions, ClickFileExitQA, OpenCommandLineDecks) and then reads program globals and files on
 * disk. Dialogs are answered by a kit::DialogScript in the order they are registered; done() and
 * why() report what did not go as scripted. cleanup() undoes the test hooks and tears the windows
 * down before the temporary home is removed.
 */
#include "main/TFMain.h"
#include "tests/HostileZip.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include "core/AppHooks.h"
#include "core/CompiledArchive.h"
#include "core/DeckDiskStamp.h"
#include "core/DeckFiles.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/DeckWriteGate.h"
#include "core/PairEditJournal.h"
#include "core/Globals.h"
#include "core/PairEditJournal.h"
#include "core/PairStats.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "editor/TFEditor.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Clock.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Folders.h"
#include "kit/base/DialogScript.h"
#include "kit/base/IniFile.h"
#include "kit/base/LockFile.h"
#include "kit/base/Shell.h"
#include "kit/base/ZipArchive.h"
#include "main/DeckOpenRules.h"
#include "main/MenuState.h"
#include "main/ProgramMainBlock.h"
#include "main/QmApplication.h"
#include "main/TFGetPass.h"
#include "main/options/TFOptionsDlg.h"
#include "study/SelectionHooks.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "study/TFTestID.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QScopeGuard>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

using namespace qm;
using kit::MsgResult;

namespace {

// The default deck for deck(): three numbered pairs with CRLF line ends, so most cases expect
// "Pair N of 3" in the status bar and pair numbers 1 to 3.
const QByteArray ThreePairs = "Q1=What is one plus one?\r\nA1=2\r\nQ2=What is two plus two?\r\nA2=4\r\n"
                              "Q3=What is three plus three?\r\nA3=6\r\n";

// Gives a file's bytes, or the marker "<missing>" when the file cannot be opened. A test can then
// compare a file that must not exist with that literal. An unreadable file gives the same marker.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

// Parent folders are made first, so a path under the not-yet-existing decks folder can be written.
// A failing QVERIFY here returns only from this helper; the calling test goes on, with the failure
// recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Each private slot is a test function run by QTest in declaration order; a slot ending in _data
// feeds the rows of the slot of the same name.
class TestDeckOpenClose : public QObject {
    Q_OBJECT

private slots:
    // initTestCase runs once; init and cleanup wrap every test function and every data row.
    void initTestCase();
    void init();
    void cleanup();

    // Pure rules checked without opening any deck: companion naming, file kinds, student IDs and
    // per-student paths.
    void companionName_data();
    void companionName();
    void fileKinds_data();
    void fileKinds();
    void studentIDs_data();
    void studentIDs();
    void perStudentPaths();

    // Cases that open a deck through the program's own open path and check what it leaves on
    // screen and on disk.
    void missingFile();
    void wrongExtension();
    void deckWithoutOptionsGetsDefaults();
    void clearedStatisticsSurviveReopen();
    void pairStatusOutlivesMenusAndDialogs();
    void introductionShownWhenItsFileExists_data();
    void introductionShownWhenItsFileExists();
    void badOptionsOpenTheTextEditor_data();
    void badOptionsOpenTheTextEditor();
    void deckThatFailsLeavesNothing_data();
    void deckThatFailsLeavesNothing();
    void refusedFileLeavesFolderAsItWas_data();
    void refusedFileLeavesFolderAsItWas();
    void readOnlyFileKeepsStatsInQMStats();
    void unwritableFolderKeepsStatsInQMStats();
    void multiUser_data();
    void multiUser();
    void demoArchiveOpensAndClosesCleanly();
    void teachersPackedOptionsBecomeTheCompanion_data();
    void teachersPackedOptionsBecomeTheCompanion();
    void wrongArchivePasswordOpensNothing();
    void closeQuestion_data();
    void closeQuestion();
    void testDeckWritesNoProgress();
    void menusWorkAfterATest_data();
    void menusWorkAfterATest();
    void testTakesItsOwnToolbarColour();
    void identityDialogTakesTheMainFont();
    void failedCompanionWriteKeepsDeckOpen();
    void closeRefusedByALockNamesItAndCloses_data();
    void closeRefusedByALockNamesItAndCloses();
    void deckChangedByAnotherCopyClosesWithoutWriting_data();
    void deckChangedByAnotherCopyClosesWithoutWriting();
    void deckGoneAtClose_data();
    void deckGoneAtClose();
    void closeWaitsForALockHeldAMoment_data();
    void closeWaitsForALockHeldAMoment();
    void windowCloseDuringTheWaitComesAfterIt();
    void saveSaysNothingUnderTheLock();
    void progressMergesIntoAnotherCopysDeck_data();
    void progressMergesIntoAnotherCopysDeck();
    void deckAnotherCopyRemovedIsNotMadeAgain();
    void closeOfADeckAnotherCopyRemovedKeepsTheSession();
    void unreadableCompanionKeepsTheTextsAndCloses();
    void recentFileMenuOpensAndDropsMissing();
    void tutorialFromFileOpenKeepsProgress();
    void optionsReopenKeepsThePair();
    void selectionExitHookClosesTheDeck();
    void browseStartsAtSavedPosition_data();
    void browseStartsAtSavedPosition();
    void browsePositionSurvivesClose_data();
    void browsePositionSurvivesClose();
    void clearUsedFileListLeavesTheDeck();
    void closingTheWindowClosesTheDeck();
    void closeStopsEveryStudyTimer();
    void optionsOkKeepsTheAnswerTimerAsItWas_data();
    void optionsOkKeepsTheAnswerTimerAsItWas();
    void studyWindowMenusReachMainCommands();
    void quietReopenAsksAndShowsNothing();
    void commandLineArguments_data();
    void commandLineArguments();
    void commandLineOpensEachDeckInTurn();
    void commandLineNameNotUtf8IsSaidSo();
    void browserCacheName_data();
    void browserCacheName();
    void browserCacheCopyIsRenamedBeforeItOpens_data();
    void browserCacheCopyIsRenamedBeforeItOpens();

private:
    /// Opens the sample test as the student Ann Lee; seen gets the identity dialog as it is shown.
    void openSampleTest(const std::function<void(QDialog*)>& seen = {});
    // Returns a bool instead of checking inside, because a failed QVERIFY in a helper would not
    // stop the calling test; callers wrap the call in QVERIFY.
    bool showAnswerWithAutopilot(bool answerTimerOff);
    // Writes the bytes to <home>/decks/<name> and returns that path; a later call with the same
    // name overwrites the file.
    QString deck(const QString& name, const QByteArray& bytes = ThreePairs);

    // The case's temporary home and current folder; it is released last in cleanup() so no window
    // or file hook still points into it.
    std::unique_ptr<QTemporaryDir> m_home;
    // The three windows are owned here; program code reaches them through the globals FMain,
    // FQuestion and FAnswer, which init() points at these objects.
    std::unique_ptr<TFMain> m_main;
    std::unique_ptr<TFQuestion> m_question;
    std::unique_ptr<TFAnswer> m_answer;
    // The current folder before the suite started, restored in cleanup() before each temporary
    // home is removed.
    QString m_oldCurrent;
};

void TestDeckOpenClose::initTestCase()
{
    // Set once for the whole suite; deckWithoutOptionsGetsDefaults compares the display name
    // against this application name.
    QCoreApplication::setApplicationName(ProductTitle);
    m_oldCurrent = QDir::currentPath();
}

void TestDeckOpenClose::init()
{
    // A new temporary folder for every case, so files written by one case never meet the next.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    const QString home = m_home->path();
    // The private home is switched and startup tips turned off before any program state is reset
    // or any window is built, so all of them start from this case's folder.
    qm::test::usePrivateHome(home);
    qm::test::switchOffStartupTips();
    QDir::setCurrent(home);
    ResetProgramState();
    ResetSettingsCache();
    ResetTerminateRequest();
    // The pairs kept by an earlier case name a file in that case's home, which is gone.
    ForgetUnsavedPairs();
    // An argument list holding only a program name, so the main window gets no deck from its
    // command line.
    m_main = std::make_unique<TFMain>(QStringList{QStringLiteral("quizmark-learner")});
    FMain = m_main.get();
    m_question = std::make_unique<TFQuestion>();
    FQuestion = m_question.get();
    m_answer = std::make_unique<TFAnswer>();
    FAnswer = m_answer.get();
}

void TestDeckOpenClose::cleanup()
{
    // Test hooks that single cases install are reset here: a case that fails returns early and
    // would otherwise hand its injected failures, runners or pauses to the next case.
    SetDeckWritableForTests({});
    kit::AtomicFile::setFailureForTests({});
    kit::LockFile::setPauseForTests([] {});
    kit::Shell::setRunnerForTests({});
    // The global pointers are cleared before the objects they name are destroyed, and the study
    // windows go before the main window.
    FQuestion = nullptr;
    FAnswer = nullptr;
    m_question.reset();
    m_answer.reset();
    FMain = nullptr;
    m_main.reset();
    // The current folder is put back before m_home is released, so the temporary folder is not the
    // current folder when it is removed.
    QDir::setCurrent(m_oldCurrent);
    ResetSettingsCache();
    m_home.reset();
}

QString TestDeckOpenClose::deck(const QString& name, const QByteArray& bytes)
{
    // Example: name "notes.qzs" gives "<home>/decks/notes.qzs"; writeFile makes the decks folder
    // on the first call.
    const QString path = m_home->path() + QStringLiteral("/decks/") + name;
    writeFile(path, bytes);
    return path;
}

// ---------------------------------------------------------------- plain rules

void TestDeckOpenClose::companionName_data()
{
    // Each row gives a deck path and the companion path CompanionPathFor must return for it.
    QTest::addColumn<QString>("deckPath");
    QTest::addColumn<QString>("companion");
    // The last letter of the extension becomes D and the rest of the path is kept. The row pairs
    // below show that the D takes the case of the extension's middle letter.
    QTest::newRow("upper") << QStringLiteral("/d/notes.QZS") << QStringLiteral("/d/notes.QZD");
    QTest::newRow("lower") << QStringLiteral("/d/notes.qzs") << QStringLiteral("/d/notes.qzd");
    // Middle letter Z upper, so qZs gives qZD; in the next row the middle z is lower, so QzS gives
    // Qzd, whatever the case of the dropped letter.
    QTest::newRow("second letter lower") << QStringLiteral("/d/notes.qZs") << QStringLiteral("/d/notes.qZD");
    QTest::newRow("second letter upper") << QStringLiteral("/d/notes.QzS") << QStringLiteral("/d/notes.Qzd");
    // A study archive's companion follows the same rule: MULTIPLY.QZZ gives MULTIPLY.QZD.
    QTest::newRow("archive") << QStringLiteral("/d/MULTIPLY.QZZ") << QStringLiteral("/d/MULTIPLY.QZD");
}

void TestDeckOpenClose::companionName()
{
    QFETCH(QString, deckPath);
    QFETCH(QString, companion);
    QCOMPARE(CompanionPathFor(deckPath), companion);
}

void TestDeckOpenClose::fileKinds_data()
{
    // DeckFileKindFor maps an extension to fkSource, fkTest or fkStudy, ignoring letter case, and
    // gives -1 for anything else.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::newRow("qzs") << QStringLiteral("a/b.qzs") << int(fkSource);
    // .qzu is a source deck like .qzs.
    QTest::newRow("QZU") << QStringLiteral("a/b.QZU") << int(fkSource);
    QTest::newRow("qZt") << QStringLiteral("a/b.qZt") << int(fkTest);
    QTest::newRow("QZZ") << QStringLiteral("a/b.QZZ") << int(fkStudy);
    QTest::newRow("txt") << QStringLiteral("a/b.txt") << -1;
    // A file named qzs with no dot has no extension at all, so it is no deck.
    QTest::newRow("none") << QStringLiteral("a/qzs") << -1;
    // The companion's own extension is not a deck kind, so a companion file can never be opened as
    // a deck.
    QTest::newRow("qzd") << QStringLiteral("a/b.qzd") << -1;
}

void TestDeckOpenClose::fileKinds()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QCOMPARE(DeckFileKindFor(path), kind);
}

void TestDeckOpenClose::studentIDs_data()
{
    // CheckStudentID reports one of four results; the rows probe each of them.
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("check");
    // Empty text gets its own result, separate from a wrong length.
    QTest::newRow("empty") << QStringLiteral("") << int(StudentIDCheck::Empty);
    // Three and five characters are both refused, so only exactly four pass, as "AB12" does.
    QTest::newRow("three") << QStringLiteral("AB1") << int(StudentIDCheck::WrongLength);
    QTest::newRow("five") << QStringLiteral("AB123") << int(StudentIDCheck::WrongLength);
    QTest::newRow("letters and digits") << QStringLiteral("AB12") << int(StudentIDCheck::Ok);
    // Slash, dots and a blank are refused even at the right length of four.
    QTest::newRow("slash") << QStringLiteral("A/12") << int(StudentIDCheck::BadCharacters);
    QTest::newRow("dots") << QStringLiteral("A..1") << int(StudentIDCheck::BadCharacters);
    QTest::newRow("blank") << QStringLiteral("AB 1") << int(StudentIDCheck::BadCharacters);
    // A letter outside ASCII (É) is refused as a bad character, though the length is right.
    QTest::newRow("accented") << QStringLiteral("AB1\u00C9") << int(StudentIDCheck::BadCharacters);
}

void TestDeckOpenClose::studentIDs()
{
    QFETCH(QString, id);
    QFETCH(int, check);
    QCOMPARE(int(CheckStudentID(id)), check);
}

void TestDeckOpenClose::perStudentPaths()
{
    // The last argument is the shared folder; it is used only when the per-student file is not
    // beside the deck.
    const QString shared = QStringLiteral("/shared");
    // With 0 and false, the ID is added to the deck's base name beside the deck and the extension
    // is written as upper-case .QZD.
    QCOMPARE(PerStudentStatsPath(QStringLiteral("/d/notes.qzs"), QStringLiteral("/d/notes.qzd"), QStringLiteral("AB12"),
                                 0, false, shared),
             QStringLiteral("/d/notesAB12.QZD"));
    // A companion already placed in <shared>/QMStats keeps its own base name, including its
    // suffix, and gets the ID added after it.
    QCOMPARE(PerStudentStatsPath(QStringLiteral("/d/notes.qzs"), QStringLiteral("/shared/QMStats/notes-1234abcd.qzd"),
                                 QStringLiteral("AB12"), 0, true, shared),
             QStringLiteral("/shared/QMStats/notes-1234abcdAB12.QZD"));
    // With 1 and true, the file goes to <shared>/Data under the deck's base name plus the ID.
    QCOMPARE(PerStudentStatsPath(QStringLiteral("/d/notes.qzs"), QStringLiteral("/d/notes.qzd"), QStringLiteral("AB12"),
                                 1, true, shared),
             QStringLiteral("/shared/Data/notesAB12.QZD"));
}

// ---------------------------------------------------------------- open

void TestDeckOpenClose::missingFile()
{
    // Only the missing-file message is expected; any other dialog makes done() report a failure.
    kit::DialogScript script;
    script.answer(QStringLiteral("No Source File"));
    // DeckPath is the global the open reads; InitQZSFile opens whatever it names.
    DeckPath = m_home->path() + QStringLiteral("/decks/gone.qzs");
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The message starts with the full path the user asked for.
    QVERIFY(
        script.lastText(QStringLiteral("No Source File")).startsWith(DeckPath + QStringLiteral(" no longer exists")));
    QVERIFY(!DeckOpen);
    QVERIFY(!m_question->isVisible());
}

void TestDeckOpenClose::wrongExtension()
{
    // A deck whose extension is no deck kind; its content is the default three pairs.
    const QString path = deck(QStringLiteral("notes.txt"));
    kit::DialogScript script;
    script.answer(QStringLiteral("Q&A File Extension Error"));
    DeckPath = path;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!DeckOpen);
    // The refused open writes no companion beside the file.
    QCOMPARE(bytesOf(CompanionPathFor(path)), QByteArrayLiteral("<missing>"));
}

void TestDeckOpenClose::deckWithoutOptionsGetsDefaults()
{
    // No companion file exists before this open.
    const QString path = deck(QStringLiteral("notes.qzs"));
    kit::DialogScript script;
    DeckPath = path;
    // The same setting is made before InitQZSFile in nearly every case below that expects a fresh
    // start.
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(FileKind, int(fkSource));
    QCOMPARE(PairCount, 3);
    // The open itself wrote a companion file with the default options.
    const kit::IniFile companion(CompanionPathFor(path));
    // The default 8 is never returned when the key exists with another value, so this passes only
    // when the open wrote NoPriority with a value other than 8.
    QVERIFY(companion.readInt(SettingsSection, QStringLiteral("NoPriority"), 8) != 8);
    QVERIFY(m_question->isVisible());
    QVERIFY(CurrentPairNo >= 1 && CurrentPairNo <= 3);
    // The status bar shows the current pair's number out of the three pairs.
    QCOMPARE(m_main->statusBar()->currentMessage(), QStringLiteral("Pair %1 of 3").arg(CurrentPairNo));
    QVERIFY(m_main->FileExitQA->isEnabled());
    // While a deck is open the title is the deck's file name; after the close it is ProductTitle
    // again.
    QCOMPARE(kit::Dialogs::applicationTitle(), QStringLiteral("notes.qzs"));
    // Not Qt's display name: the platform would append it to every window title.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());

    // Closing through the menu action: no dialog is scripted, so an unchanged deck closes without
    // a question.
    m_main->FileExitQA->trigger();
    QVERIFY(!DeckOpen);
    QVERIFY(!m_question->isVisible());
    QVERIFY(!m_main->FileExitQA->isEnabled());
    QCOMPARE(kit::Dialogs::applicationTitle(), ProductTitle);
    // The close wrote one progress line per pair, which begin "Q&A1=", "Q&A2=" and so on.
    QVERIFY(bytesOf(CompanionPathFor(path)).contains("Q&A1="));
}

void TestDeckOpenClose::clearedStatisticsSurviveReopen()
{
    // The counter arrays are indexed by pair number starting at 1.
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    // Counters set by hand, as a study session would leave them, then saved by the close and read
    // back by the reopen.
    PairCorrectToday[1] = 4;
    PairIncorrectToday[2] = 2;
    PairCorrectTotal[1] = 7;
    m_main->FileExitQA->trigger();
    DeckPath = path;
    m_main->InitQZSFile();
    QCOMPARE(PairCorrectToday[1], 4);

    kit::DialogScript script;
    QString shownAfterClear;
    // The statistics dialog is scripted: its clear button is clicked inside, and the label read
    // right after shows the value on screen before the dialog closes.
    script.modal(QStringLiteral("File Statistics for:"), [&](QDialog* form) {
        form->findChild<QPushButton*>(QStringLiteral("BBClearToday"))->click();
        shownAfterClear = form->findChild<QLabel*>(QStringLiteral("LCorrectToday"))->text();
        return int(QDialog::Accepted);
    });
    // The confirmation that the clear asks for is raised while the statistics dialog is still
    // open; the script answers it Yes.
    script.answer(QStringLiteral("Reset Today's Statistics"), kit::MsgResult::Yes);
    m_main->FileStatistics->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(shownAfterClear, QStringLiteral("0"));

    m_main->FileExitQA->trigger();
    DeckPath = path;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    // After a further close and reopen, today's counters are zero on disk, while the total of 7
    // survives: clearing today leaves the totals alone.
    QCOMPARE(PairCorrectToday[1], 0);
    QCOMPARE(PairIncorrectToday[2], 0);
    QCOMPARE(PairCorrectTotal[1], 7);
    m_main->FileExitQA->trigger();
}

void TestDeckOpenClose::pairStatusOutlivesMenusAndDialogs()
{
    DeckPath = deck(QStringLiteral("notes.qzs"));
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    // The window is shown so its status bar takes messages as it does on screen.
    m_main->show();
    const QString shown = QStringLiteral("Pair %1 of 3").arg(CurrentPairNo);
    QCOMPARE(m_main->statusBar()->currentMessage(), shown);
    // The way to a dialog passes menus, whose items give the main window their (empty) status tip.
    QStatusTipEvent tip{QString()};
    // A QStatusTipEvent with empty text, as passing over a menu item sends; QMainWindow puts the
    // tip in its status bar, which clears the pair message until the program puts it back.
    QCoreApplication::sendEvent(m_main.get(), &tip);
    kit::DialogScript script;
    script.modal(QStringLiteral("File Statistics for:"), [](QDialog*) { return int(QDialog::Accepted); });
    m_main->FileStatistics->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // After the dialog the pair message is back.
    QCOMPARE(m_main->statusBar()->currentMessage(), shown);
    m_main->FileExitQA->trigger();
    // With no deck open the status bar is empty.
    QVERIFY(m_main->statusBar()->currentMessage().isEmpty());
}

void TestDeckOpenClose::introductionShownWhenItsFileExists_data()
{
    QTest::addColumn<QString>("introName");  // "" none
    QTest::newRow("none") << "";
    QTest::newRow("same case") << "lesson.int";
    // An upper-case introduction name beside a lower-case deck is still found, so the lookup
    // ignores letter case even on a case-sensitive file system.
    QTest::newRow("upper case beside a lower-case deck") << "LESSON.INT";
}

void TestDeckOpenClose::introductionShownWhenItsFileExists()
{
    QFETCH(QString, introName);
    // The introduction file has the deck's base name with .int and lives in the deck's folder.
    const QString path = deck(QStringLiteral("lesson.qzs"));
    // The introduction is written as RTF; the dialog's browser shows it as plain text.
    if (!introName.isEmpty())
        writeFile(QFileInfo(path).dir().filePath(introName), "{\\rtf1\\ansi Read me first.}");
    kit::DialogScript script;
    QString shown;
    // The introduction dialog is scripted only when its file exists; without it nothing is
    // scripted and shown stays empty.
    if (!introName.isEmpty())
        script.modal(QStringLiteral("Introduction for lesson.qzs"), [&](QDialog* form) {
            shown = form->findChild<QTextBrowser*>(QStringLiteral("RichView1"))->toPlainText();
            return int(QDialog::Accepted);
        });
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    // Only the RTF's text reaches the browser, without its control words.
    QCOMPARE(shown, introName.isEmpty() ? QString() : QStringLiteral("Read me first."));
    m_main->FileExitQA->trigger();
}

void TestDeckOpenClose::badOptionsOpenTheTextEditor_data()
{
    QTest::addColumn<QByteArray>("line");
    // Each row puts one out-of-range option into a companion that otherwise holds NoPriority 1.
    QTest::newRow("frequency 200") << QByteArray("Frequency=200");
    // The answer time below its range goes the same way as above it.
    QTest::newRow("seconds 0") << QByteArray("NumSeconds=  0");
    // The rows probe just past both ends of the answer time: 0 and -1 below, 61 above.
    QTest::newRow("seconds -1") << QByteArray("NumSeconds= -1");
    QTest::newRow("seconds 61") << QByteArray("NumSeconds= 61");
}

void TestDeckOpenClose::badOptionsOpenTheTextEditor()
{
    QFETCH(QByteArray, line);
    const QString path = deck(QStringLiteral("notes.qzs"));
    // The option lines keep the companion's own layout of a value after "=" padded with blanks.
    writeFile(CompanionPathFor(path), "[QUIZMARK]\r\nNoPriority=  1\r\n" + line + "\r\n");
    QList<kit::Shell::Request> runs;
    // The shell runner is replaced so no editor really starts; each request is recorded and
    // reported as run with result 0.
    kit::Shell::setRunnerForTests([&](const kit::Shell::Request& request) {
        runs.append(request);
        return 0;
    });
    // The expected order: the data error, the set-up error that offers the editor, the editor
    // notice the user closes when done, then the data error again when the still-bad file is read
    // once more.
    kit::DialogScript script;
    script.answer(QStringLiteral("Data Error"));
    script.answer(QStringLiteral("Q&A SetUp Data Error"));
    script.answer(QStringLiteral("Text Editor"));  // the user says the edit is done
    script.answer(QStringLiteral("Data Error")); // read again after that, still wrong
    DeckPath = path;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The deck stays closed after the second data error; no loop back to the editor follows.
    QVERIFY(!DeckOpen);
    // Exactly one editor start, detached, with the companion path as its only argument.
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].kind, kit::Shell::Request::Kind::StartDetached);
    QCOMPARE(runs[0].arguments, QStringList{CompanionPathFor(path)});
    QVERIFY(!m_question->isVisible());
    QVERIFY(!m_main->FileExitQA->isEnabled());
}

void TestDeckOpenClose::deckThatFailsLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("textPart");
    const QString noPairs = QStringLiteral("does not appear to contain any Pairs");
    // Each row is a deck content that cannot open, the caption of the message that says so, and a
    // part of that message's text.
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("Data Error") << noPairs;
    QTest::newRow("options only") << QByteArray("[Quizmark]\r\nIntroAudio=\r\n") << QStringLiteral("Data Error")
                                  << noPairs;
    QTest::newRow("text without pairs") << QByteArray("Just some notes\r\nabout nothing\r\n")
                                        << QStringLiteral("Data Error") << noPairs;
    // The explicit size 20 keeps the embedded zero bytes, which the plain const char* constructor
    // would cut off.
    QTest::newRow("binary junk") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\x01\x02", 20)
                                 << QStringLiteral("Data Error") << noPairs;
    // One question of 9000 characters; this refusal comes under ProductTitle and says the pair
    // exceeds the maximum.
    QTest::newRow("pair over the limit") << QByteArray("Q1=" + QByteArray(9000, 'x') + "\r\nA1=y\r\n")
                                         << ProductTitle << QStringLiteral("exceeds the maximum");
}

void TestDeckOpenClose::deckThatFailsLeavesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, caption);
    QFETCH(QString, textPart);
    // Every row uses the same file name, so only the content differs.
    const QString path = deck(QStringLiteral("empty.qzs"), bytes);
    kit::DialogScript script;
    // Only the reason the deck cannot be opened: no range repair for pairs that do not exist.
    // Once opened from the File menu's road, once from the command line.
    script.answer(caption).answer(caption);
    // The deck is opened twice, once from the File menu's path and once from the command line, and
    // each refusal is answered once.
    DeckPath = path;
    m_main->InitQZSFile();
    OpenCommandLineDecks({QStringLiteral("quizmark-learner"), path});
    QVERIFY2(script.done(), qPrintable(script.why()));
    // lastText gives the text of the latest message with that caption, here the one from the
    // command-line open.
    QVERIFY2(script.lastText(caption).contains(textPart), qPrintable(script.lastText(caption)));
    QVERIFY(!DeckOpen);
    QVERIFY(!m_question->isVisible());
    // Nothing is left behind: no companion file beside the deck, no entry in the recent files.
    QVERIFY(!QFileInfo::exists(CompanionPathFor(path)));
    // The deck is still the only file in its folder, so nothing was created beside it, hidden
    // companions included.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{QStringLiteral("empty.qzs")});
    CountUsedFiles();
    QVERIFY(std::find(UsedFiles.begin(), UsedFiles.end(), path) == UsedFiles.end());
    // The refused file itself is never rewritten.
    QCOMPARE(bytesOf(path), bytes);
}

namespace {

/// Every file of a folder with its bytes and modification time.
QMap<QString, QPair<QByteArray, QDateTime>> folderState(const QString& folder)
{
    // Keyed by file name; QMap keeps the names sorted, so two states compare key by key.
    QMap<QString, QPair<QByteArray, QDateTime>> state;
    // Hidden entries and folders are included, so a dot-file or a folder unpacked beside the deck
    // is caught as well.
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        state.insert(info.fileName(), {bytesOf(info.filePath()), info.lastModified()});
    // The modification time catches a file written back with the same bytes.
    return state;
}

/// An archive packed as the program packs one, members in the program's password.
QByteArray packed(const QList<QPair<QString, QByteArray>>& members)
{
    // The temporary folder is removed when this function returns; only the archive's bytes
    // survive.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("packed.zip"));
    // Members are added one at a time to the same archive path, each in DefaultArchivePassword().
    for (const auto& [name, data] : members)
        kit::ZipArchive::addOrReplace(path, name, data, DefaultArchivePassword());
    return bytesOf(path);
}

} // namespace

void TestDeckOpenClose::refusedFileLeavesFolderAsItWas_data()
{
    using test::CraftedMember;
    using test::craftZip;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("textPart");
    QTest::addColumn<QByteArray>("companion");

    // The deck text is 20 bytes: two lines of 8 characters, each with CRLF.
    const QByteArray deck = "Q1=What?\r\nA1=That.\r\n";
    const QByteArray junk = "this is a text file, not a deck or an archive\r\n";
    // A well-formed archive, cut short by rows further down.
    const QByteArray good = craftZip({{"NOTES.QZS", deck}});
    CraftedMember bomb{"NOTES.QZS", deck};
    // 16 << 30 is 17179869184 bytes claimed for a 20-byte member, the number the refusal has to
    // quote.
    bomb.claimedSize = qint64(16) << 30;
    CraftedMember a{"NOTES.QZS", deck};
    // Each claimed size fits in a qint64, but two of them, as members a and b claim, add up to
    // more than the largest qint64 of 0x7FFFFFFFFFFFFFFF.
    a.claimedSize = a.claimedCompressed = qint64(0x7000000000000000);
    CraftedMember b{"NOTESQ1.JPG", "jpeg"};
    b.claimedSize = b.claimedCompressed = qint64(0x7000000000000000);
    CraftedMember lying{"NOTES.QZS", deck};
    // Claims 10 bytes for the 20-byte deck text.
    lying.claimedSize = 10;
    const QString title = ProductTitle;
    const QString cannotLoad = QStringLiteral("Cannot Load File");
    // One row's data before it is added twice, without and with a companion file.
    struct Case {
        const char* row;
        QString name;
        QByteArray bytes;
        QString caption;
        QString textPart;
    };
    // Archive cases are refused under ProductTitle; the rich deck cases come under Cannot Load
    // File, also when the damaged rich deck is inside an archive.
    const QList<Case> cases = {
        {"not a zip archive", QStringLiteral("NOTES.QZZ"), junk, title, QStringLiteral("not a zip archive")},
        {"empty archive", QStringLiteral("NOTES.QZZ"), QByteArray(), title, QStringLiteral("not a zip archive")},
        {"archive cut short", QStringLiteral("NOTES.QZZ"), good.left(good.size() - 30), title,
         QStringLiteral("damaged or cut short")},
        {"zip bomb", QStringLiteral("NOTES.QZZ"), craftZip({bomb}), title, QStringLiteral("unpacks to 17179869184")},
        {"sizes overflow in sum", QStringLiteral("NOTES.QZZ"), craftZip({a, b}), title,
         QStringLiteral("more bytes than any disk holds")},
        {"member holds more than it claims", QStringLiteral("NOTES.QZZ"), craftZip({lying}), title,
         QStringLiteral("holds more than it claims")},
        {"member outside its folder", QStringLiteral("NOTES.QZZ"),
         craftZip({{"NOTES.QZS", deck}, {"../../NOTES.QZD", "[QUIZMARK]\r\n"}}), title,
         QStringLiteral("outside its folder")},
        {"no deck in the archive", QStringLiteral("NOTES.QZZ"), craftZip({{"OTHER.QZS", deck}}), title,
         QStringLiteral("holds no deck")},
        {"test archive cut short", QStringLiteral("NOTES.QZT"), good.left(good.size() - 30), title,
         QStringLiteral("damaged or cut short")},
        {"damaged rich deck", QStringLiteral("notes.qzu"), junk, cannotLoad, QStringLiteral("damaged")},
        {"archive of a damaged rich deck", QStringLiteral("NOTES.QZZ"),
         packed({{QStringLiteral("NOTES.QZU"), junk}, {QStringLiteral("NOTESQ1.RTF"), "{\\rtf1 hint}"}}), cannotLoad,
         QStringLiteral("damaged")},
        {"archive with options and a damaged rich deck", QStringLiteral("NOTES.QZZ"),
         packed({{QStringLiteral("NOTES.QZU"), junk},
                 {QStringLiteral("NOTES.QZG"), "[QUIZMARK]\r\nNoPriority=  0\r\nQFontSize=  20\r\n"}}),
         cannotLoad, QStringLiteral("damaged")},
    };
    // Without a companion file, and with one that has no options yet (an open writes them in).
    const QByteArray withoutOptions = "[QUIZMARK]\r\nQFontSize=  14\r\n1&A   3   1  20261201\r\n";
    // Each case becomes two rows: with no companion (a null QByteArray) and with a companion that
    // has no options yet.
    for (const Case& c : cases) {
        // addRow formats the row name, so the two rows of one case differ only by their suffix.
        QTest::addRow("%s", c.row) << c.name << c.bytes << c.caption << c.textPart << QByteArray();
        QTest::addRow("%s, companion without options", c.row)
            << c.name << c.bytes << c.caption << c.textPart << withoutOptions;
    }
}

void TestDeckOpenClose::refusedFileLeavesFolderAsItWas()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, caption);
    QFETCH(QString, textPart);
    QFETCH(QByteArray, companion);
    // The deck is written under the row's name, so archives and rich decks get their own
    // extension.
    const QString path = deck(name, bytes);
    // The null array means no companion; an empty but not null array would still write one.
    if (!companion.isNull()) {
        writeFile(CompanionPathFor(path), companion);
        // A fixed old time makes any rewrite visible, even one with the same bytes.
        test::setModificationTime(CompanionPathFor(path), QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    }
    const QString folder = QFileInfo(path).path();
    // Taken after the setup, so the comparison covers only what the open did.
    const auto before = folderState(folder);

    kit::DialogScript script;
    // Only the one refusal is answered; a second message fails the script.
    script.answer(caption);
    DeckPath = path;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY2(script.lastText(caption).contains(textPart), qPrintable(script.lastText(caption)));
    QVERIFY(!DeckOpen);
    QVERIFY(!m_question->isVisible());
    // The folder is as it was: no new companion file, an existing one not rewritten, nothing
    // unpacked beside the deck; nothing left in the work folder either.
    const auto after = folderState(folder);
    // Keys are compared first: once they match, after[...] below finds every name and inserts no
    // empty entry of its own.
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.begin(); it != before.end(); ++it) {
        // The key is the failure text, so a changed file is named.
        QVERIFY2(after[it.key()].first == it.value().first, qPrintable(it.key()));
        QCOMPARE(after[it.key()].second, it.value().second);
    }
    // No unpacking folder is in use, and the root where such folders are made is empty.
    QVERIFY(WorkFolder.isEmpty());
    QCOMPARE(QDir(WorkFolderRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    CountUsedFiles();
    // A refused file never joins the recent-file list.
    QVERIFY(std::find(UsedFiles.begin(), UsedFiles.end(), path) == UsedFiles.end());
}

void TestDeckOpenClose::readOnlyFileKeepsStatsInQMStats()
{
    const QString path = deck(QStringLiteral("notes.qzs"));
    // Only read permissions remain, so the deck cannot be written in its own folder.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QByteArray deckBytes = bytesOf(path);
    kit::DialogScript script;
    // The open warns that the deck is read-only and says where the statistics go.
    script.answer(QStringLiteral("Q&A Read-Only Warning"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(ReadOnlyDeck, 1);
    // A read-only deck keeps its statistics in the shared QMStats folder, not beside the deck.
    QVERIFY(DeckSettingsPath.startsWith(SharedFilesDir + QStringLiteral("/QMStats/")));
    // The warning names the folder the statistics really go to.
    QVERIFY(script.lastText(QStringLiteral("Q&A Read-Only Warning"))
                .contains(SharedFilesDir + QStringLiteral("/QMStats directory")));
    // Marks the deck changed so the close asks its save question, which is answered Yes below.
    DeckModified = true;
    kit::DialogScript closing;
    closing.answer(QStringLiteral("Warning"), MsgResult::Yes);
    m_main->ClickFileExitQA();
    QVERIFY2(closing.done(), qPrintable(closing.why()));
    QVERIFY(!DeckOpen);
    // Even with Yes the read-only deck keeps its bytes, and no companion appears beside it.
    QCOMPARE(bytesOf(path), deckBytes);
    QCOMPARE(bytesOf(CompanionPathFor(path)), QByteArrayLiteral("<missing>"));
    // The progress went to the QMStats file instead, with a line for pair 3 among them.
    QVERIFY(bytesOf(DeckSettingsPath).contains("Q&A3="));
}

void TestDeckOpenClose::unwritableFolderKeepsStatsInQMStats()
{
    const QString path = deck(QStringLiteral("notes.qzs"));
    // Every folder is reported unwritable, whatever path is asked about.
    SetDeckWritableForTests([](const QString&) { return false; });
    kit::DialogScript script;
    // A different warning from the read-only one: this one is about the disk or folder.
    script.answer(QStringLiteral("Q&A Write-Protected Disk Warning"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QVERIFY(DeckSettingsPath.startsWith(SharedFilesDir + QStringLiteral("/QMStats/")));
    const QString warning = script.lastText(QStringLiteral("Q&A Write-Protected Disk Warning"));
    // The warning ends by naming the QMStats folder under the shared folder.
    QVERIFY2(warning.endsWith(QStringLiteral(" will be stored in the ") + SharedFilesDir +
                              QStringLiteral("/QMStats directory")),
             qPrintable(warning));
    // The text names no platform.
    QVERIFY2(!warning.contains(QStringLiteral("Windows")), qPrintable(warning));
    // Nothing was written beside the deck, at the open or at the close.
    QCOMPARE(bytesOf(CompanionPathFor(path)), QByteArrayLiteral("<missing>"));
    m_main->ClickFileExitQA();
    QVERIFY(!DeckOpen);
    QCOMPARE(bytesOf(CompanionPathFor(path)), QByteArrayLiteral("<missing>"));
}

void TestDeckOpenClose::multiUser_data()
{
    // One typed ID per round, each followed by one answered message.
    QTest::addColumn<QStringList>("typed");   // "<cancel>" for Cancel
    QTest::addColumn<QStringList>("answers"); // captions answered, in order; "caption=No" answers No
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("statsName"); // file name of StatsFilePath when open

    // The ID is typed in lower case and stored in upper case, so "ab12" leads to notesAB12.QZD.
    QTest::newRow("valid new id") << QStringList{QStringLiteral("ab12")}
                                  << QStringList{QStringLiteral("New ID Entered")} << true
                                  << QStringLiteral("notesAB12.QZD");
    // A too-short ID brings the ID error and a new round.
    QTest::newRow("short then valid") << QStringList{QStringLiteral("ab1"), QStringLiteral("ab12")}
                                      << QStringList{QStringLiteral("Student ID Error"),
                                                     QStringLiteral("New ID Entered")}
                                      << true << QStringLiteral("notesAB12.QZD");
    QTest::newRow("bad characters then valid")
        << QStringList{QStringLiteral("a/.1"), QStringLiteral("ab12")}
        << QStringList{QStringLiteral("Student ID Error"), QStringLiteral("New ID Entered")} << true
        << QStringLiteral("notesAB12.QZD");
    // Refusing the new-ID confirmation asks for an ID again; the second one is used.
    QTest::newRow("new id refused, asked again")
        << QStringList{QStringLiteral("ab12"), QStringLiteral("cd34")}
        << QStringList{QStringLiteral("New ID Entered=No"), QStringLiteral("New ID Entered")} << true
        << QStringLiteral("notesCD34.QZD");
    // Cancelling the ID and answering Yes to going on without one opens the deck with its plain
    // companion notes.qzd.
    QTest::newRow("cancel then yes") << QStringList{QStringLiteral("<cancel>")}
                                     << QStringList{QStringLiteral("No ID Entered")} << true
                                     << QStringLiteral("notes.qzd");
    // Answering No after the cancel opens nothing, so there is no file name to check.
    QTest::newRow("cancel then no") << QStringList{QStringLiteral("<cancel>")}
                                    << QStringList{QStringLiteral("No ID Entered=No")} << false << QString();
}

void TestDeckOpenClose::multiUser()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, answers);
    QFETCH(bool, opens);
    QFETCH(QString, statsName);

    const QString path = deck(QStringLiteral("notes.qzs"));
    // Multi-user mode with the statistics not stored locally, set before the open reads them.
    MultiUser = 1;
    StoreLocal = 0;
    kit::DialogScript script;
    // Round i scripts the ID prompt and then the message that follows it; the scripted order is
    // the order the open must ask in.
    for (int i = 0; i < typed.size(); ++i) {
        // A nullopt text answers the prompt as cancelled.
        script.text(QStringLiteral("Student ID"),
                    typed[i] == QLatin1String("<cancel>") ? std::nullopt : std::optional<QString>(typed[i]));
        // "New ID Entered=No" splits into the caption and a marker; only the marker's presence
        // matters.
        const QStringList parts = answers[i].split(QLatin1Char('='));
        script.answer(parts[0], parts.size() > 1 ? MsgResult::No : MsgResult::Yes);
    }
    // The last student-ID round's answer opens or ends; earlier rounds ask again.
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(bool(DeckOpen), opens);
    // A deck that did not open has no statistics file to check.
    if (!opens)
        return;
    // StatsFilePath ends in the per-student name, or in the plain companion when no ID was given.
    QCOMPARE(QFileInfo(StatsFilePath).fileName(), statsName);
    QVERIFY(QFileInfo::exists(StatsFilePath));
    m_main->ClickFileExitQA();
    // The close writes the progress into that same per-student file.
    QVERIFY(bytesOf(StatsFilePath).contains("Q&A1="));
}

void TestDeckOpenClose::demoArchiveOpensAndClosesCleanly()
{
    // A source deck first: it enables the Learner menu's file items, which a study file must not keep.
    const QString path = deck(QStringLiteral("notes.qzs"));
    // Opened first so that the source-deck file items are enabled when the archive opens.
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    // MenuItemEnabled is the program's own record of the item's state, checked beside the
    // QAction's enabled flag below.
    QVERIFY(MenuItemEnabled(m_main->LrnDeleteCurrentSourceFile));

    kit::DialogScript script;
    // The sample study archive opens with no dialog at all; the script stays empty.
    m_main->DemoMultiplicationTable->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(FileKind, int(fkStudy));
    // A study archive is unpacked into a work folder while it is open.
    QVERIFY(!WorkFolder.isEmpty());
    QVERIFY(m_main->FileExitQA->isEnabled());
    // A study file cannot be saved under another name.
    QVERIFY(!m_main->FileSaveAs->isEnabled());
    // Each source-deck item is off both in the program's menu state and on the QAction itself.
    for (QAction* item :
         {m_main->LrnDeleteCurrentSourceFile, m_main->LrnBackupCurrentSourceFile, m_main->LrnSpellCheckCurrentDeck})
        QVERIFY2(!MenuItemEnabled(item) && !item->isEnabled(), qPrintable(item->objectName()));
    QVERIFY(m_question->isVisible());
    // The sample archive's path in the shared examples folder; its bytes are read while it is open
    // and compared after the close.
    const QString archive = SharedFilesDir + QStringLiteral("/EXAMPLES/MULTIPLY.QZZ");
    const QByteArray archiveBytes = bytesOf(archive);

    // Closed with no question, since nothing was edited.
    m_main->ClickFileExitQA();
    QVERIFY(!DeckOpen);
    QVERIFY(WorkFolder.isEmpty());
    // The close removes the work folder and its root as well.
    QVERIFY(!QFileInfo::exists(WorkFolderRoot()));
    // The archive is never rewritten by a close.
    QCOMPARE(bytesOf(archive), archiveBytes);
    // The progress goes to the companion beside the archive, named by the usual rule.
    QVERIFY(bytesOf(SharedFilesDir + QStringLiteral("/EXAMPLES/MULTIPLY.QZD")).contains("Q&A1="));
}

void TestDeckOpenClose::teachersPackedOptionsBecomeTheCompanion_data()
{
    QTest::addColumn<QByteArray>("companion");  // beside the archive before the open; null: none
    QTest::addColumn<int>("center");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("frequency");
    // Columns: the companion written before the open, then the Center, NumSeconds and Frequency
    // values expected on screen and on disk.
    QTest::newRow("first open") << QByteArray() << 1 << 17 << 33;
    // A companion holding a font size but no options takes the packed options just as if it were
    // missing.
    QTest::newRow("companion without options")
        << QByteArray("[QUIZMARK]\r\nQFontSize=  14\r\n") << 1 << 17 << 33;
    // The student's own file, once it has options, is theirs: the member is not used again.
    QTest::newRow("student's own options kept")
        << QByteArray("[QUIZMARK]\r\nNoPriority=  0\r\nCenter=  0\r\nNumSeconds=  9\r\nFrequency=  60\r\n") << 0 << 9
        << 60;
}

void TestDeckOpenClose::teachersPackedOptionsBecomeTheCompanion()
{
    // A compiled study archive carries the teacher's options: at the first open they become the
    // student's companion file, in memory, on screen and on disk.
    QFETCH(QByteArray, companion);
    QFETCH(int, center);
    QFETCH(int, seconds);
    QFETCH(int, frequency);
    // The packed options file sits next to the deck in the archive under the deck's base name with
    // .QZG.
    const QString archive = deck(QStringLiteral("TAUGHT.QZZ"),
                                 packed({{QStringLiteral("TAUGHT.QZS"), ThreePairs},
                                         {QStringLiteral("TAUGHT.QZG"), "[QUIZMARK]\r\nNoPriority=  0\r\nCenter=  1\r\n"
                                                                       "NumSeconds=  17\r\nFrequency=  33\r\n"}}));
    // By the naming rule TAUGHT.QZZ gives TAUGHT.QZD beside the archive.
    const QString companionPath = CompanionPathFor(archive);
    // A null row leaves no companion; the other rows write theirs before the open.
    if (!companion.isNull())
        writeFile(companionPath, companion);

    kit::DialogScript script;
    DeckPath = archive;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(FileKind, int(fkStudy));
    // The options in memory come from the packed file or from the student's own file, as the row
    // says.
    QCOMPARE(Center, center);
    QCOMPARE(NumSeconds, seconds);
    QCOMPARE(Frequency, frequency);
    QVERIFY(m_question->isVisible());
    // The centring shows in the question text: the first block's alignment carries AlignHCenter
    // only when Center is 1.
    const Qt::Alignment shown = m_question->Memo1->document()->begin().blockFormat().alignment();
    QCOMPARE(bool(shown & Qt::AlignHCenter), center == 1);

    // Reads the three options from disk, with -1 for a key that is missing.
    auto onDisk = [&] {
        const kit::IniFile file(companionPath);
        return QList<int>{file.readInt(SettingsSection, QStringLiteral("Center"), -1),
                          file.readInt(SettingsSection, QStringLiteral("NumSeconds"), -1),
                          file.readInt(SettingsSection, QStringLiteral("Frequency"), -1)};
    };
    const QList<int> expected{center, seconds, frequency};
    // Already written at the open, not only at the close.
    QCOMPARE(onDisk(), expected);
    m_main->ClickFileExitQA();
    QVERIFY(!DeckOpen);
    // The close leaves the three values as they were.
    QCOMPARE(onDisk(), expected);
}

void TestDeckOpenClose::wrongArchivePasswordOpensNothing()
{
    // The archive is made by hand here because it needs a password other than the program's.
    const QString archive = m_home->path() + QStringLiteral("/decks/LOCKED.QZZ");
    QDir().mkpath(QFileInfo(archive).path());
    // The setup is checked, so a failure to write the archive is not taken for a refusal by the
    // program.
    QCOMPARE(kit::ZipArchive::addOrReplace(archive, QStringLiteral("LOCKED.QZS"), ThreePairs,
                                           QStringLiteral("not the program's")),
             kit::ZipArchive::Result::Ok);
    kit::DialogScript script;
    // The password dialog gets a wrong password and its OK handler is run as a click would run it.
    script.modal(QStringLiteral("File Password"), [](QDialog* dialog) {
        auto* form = qobject_cast<TFGetPass*>(dialog);
        form->Password->setText(QStringLiteral("wrong"));
        form->BBOKClick();
        return int(QDialog::Accepted);
    });
    // After the wrong password the archive cannot be loaded, and that is the only other dialog.
    script.answer(QStringLiteral("Cannot Load File"));
    DeckPath = archive;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Nothing was unpacked and the work folder root is empty.
    QVERIFY(!DeckOpen);
    QVERIFY(WorkFolder.isEmpty());
    QVERIFY(QDir(WorkFolderRoot()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QVERIFY(!m_question->isVisible());
    // The archive is alone in its folder: no companion was made for a deck that never opened.
    QCOMPARE(QDir(QFileInfo(archive).path()).entryList(QDir::Files), QStringList{QStringLiteral("LOCKED.QZZ")});
}

// ---------------------------------------------------------------- close

void TestDeckOpenClose::closeQuestion_data()
{
    // The answer to the close's save question, kept as an int because it is a QTest column.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("writes");
    // Yes writes both the edited deck and the progress, then closes.
    QTest::newRow("yes saves") << int(MsgResult::Yes) << true << true;
    // No closes without writing the deck or the progress.
    QTest::newRow("no drops") << int(MsgResult::No) << true << false;
    // Cancel keeps the deck open and writes nothing.
    QTest::newRow("cancel keeps open") << int(MsgResult::Cancel) << false << false;
}

void TestDeckOpenClose::closeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, writes);

    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    // The path of the companion in use, taken while the deck is open.
    const QString companion = DeckSettingsPath;
    const QByteArray deckBefore = bytesOf(path);
    const QByteArray companionBefore = bytesOf(companion);
    // An edit and an answer since the open.
    DeckTable->cell(0, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("Edited?"), 1);
    // Row 0 of the table is pair 1, so the deck file then shows "Q1=Edited?"; the flag makes the
    // close ask its question.
    DeckModified = true;
    // A change to the progress as well, so the companion would differ after a write.
    PairCorrectTotal[1] = 7;

    kit::DialogScript script;
    // The answer comes from the row.
    script.answer(QStringLiteral("Warning"), MsgResult(answer));
    m_main->ClickFileExitQA();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // DeckOpen is false exactly when the row expects a close.
    QCOMPARE(!DeckOpen, closes);
    QCOMPARE(m_question->isVisible(), !closes);
    if (writes) {
        QVERIFY(bytesOf(path).contains("Q1=Edited?"));
        // Yes: the deck holds the edit and the companion changed.
        QVERIFY(bytesOf(companion) != companionBefore);
    } else {
        // No and Cancel: both files keep their bytes, the progress included.
        QCOMPARE(bytesOf(path), deckBefore);
        QCOMPARE(bytesOf(companion), companionBefore);
    }
    // After Cancel the edit is still marked unsaved and the deck can still be closed.
    if (!closes) {
        QVERIFY(DeckModified);
        QVERIFY(m_main->FileExitQA->isEnabled());
    }
}

void TestDeckOpenClose::testDeckWritesNoProgress()
{
    // The sample test's companion in the shared examples folder; its bytes before the test are
    // kept for comparison.
    const QString companion = SharedFilesDir + QStringLiteral("/EXAMPLES/CAPITALS.QZD");
    const QByteArray before = bytesOf(companion);
    kit::DialogScript script;
    // The sample test first shows its introductory comments, then asks who is taking it.
    script.answer(QStringLiteral("Introductory Comments"));
    // The identity form is filled in and its OK handler is run; the dialog's result is returned to
    // the script as the outcome.
    script.modal(QStringLiteral("Please Enter Your Name And Student ID"), [](QDialog* dialog) {
        auto* form = qobject_cast<TFTestID*>(dialog);
        form->EFirstName->setText(QStringLiteral("Ann"));
        form->ELastName->setText(QStringLiteral("Lee"));
        form->EStudentID->setText(QStringLiteral("ANL11212"));
        form->BitBtn1Click();
        return form->result();
    });
    // The sample test opens from the Demo menu.
    m_main->DemoStateTest->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(FileKind, int(fkTest));
    // The File menu is hidden while a test runs.
    QVERIFY(!m_main->File1->menuAction()->isVisible());
    // The test ends through its own window, which closes the deck the same way.
    m_main->FileExitQAClick();
    QVERIFY(!DeckOpen);
    // A test writes no progress into its companion.
    QCOMPARE(bytesOf(companion), before);
    // The File menu comes back when the test ends.
    QVERIFY(m_main->File1->menuAction()->isVisible());
}

void TestDeckOpenClose::openSampleTest(const std::function<void(QDialog*)>& seen)
{
    // The script lives in this function, so the reference to seen taken by the handler stays valid
    // while the dialog is shown.
    kit::DialogScript script;
    script.answer(QStringLiteral("Introductory Comments"));
    script.modal(QStringLiteral("Please Enter Your Name And Student ID"), [&seen](QDialog* dialog) {
        // The caller sees the dialog before any field is filled.
        if (seen)
            seen(dialog);
        auto* form = qobject_cast<TFTestID*>(dialog);
        form->EFirstName->setText(QStringLiteral("Ann"));
        form->ELastName->setText(QStringLiteral("Lee"));
        form->EStudentID->setText(QStringLiteral("ANL11212"));
        // Runs the form's OK handler, which sets the dialog's result returned below.
        form->BitBtn1Click();
        return form->result();
    });
    // Opened through the Demo menu action, as a user does.
    m_main->DemoStateTest->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(FileKind, int(fkTest));
}

void TestDeckOpenClose::menusWorkAfterATest_data()
{
    // The three endings: the question window's close box, the menu command, and the test's time
    // running out.
    QTest::addColumn<QString>("end");
    QTest::newRow("close box") << QStringLiteral("close box");
    QTest::newRow("save results command") << QStringLiteral("command");
    QTest::newRow("time expired") << QStringLiteral("time");
}

// Every way a test ends gives back a menu bar whose menus open, and the test's own command
// works while the test runs: hiding a menu for the test must not leave it disabled.
void TestDeckOpenClose::menusWorkAfterATest()
{
    QFETCH(QString, end);
    // Shown and exposed so the menu bar has a layout; the command row clicks at the action's place
    // on it.
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    openSampleTest();
    QVERIFY(m_question->isVisible());
    // The test's own command is visible and enabled while the test runs.
    QVERIFY(m_main->SaveTestExit1->isVisible());
    QVERIFY(m_main->SaveTestExit1->isEnabled());

    kit::DialogScript script;
    if (end == QLatin1String("close box")) {
        // Both user-driven endings ask the save question and then confirm the results were saved.
        script.answer(QStringLiteral("Warning"), MsgResult::Yes).answer(QStringLiteral("Test Results Saved"));
        m_question->close();
    } else if (end == QLatin1String("command")) {
        // Clicked on the menu bar as the student does.
        script.answer(QStringLiteral("Warning"), MsgResult::Yes).answer(QStringLiteral("Test Results Saved"));
        QMenuBar* bar = m_main->menuBar();
        // A real mouse click at the centre of the action's area on the menu bar.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m_main->SaveTestExit1).center());
    } else {
        // The expiry message comes under the application title, read while the test is open.
        script.answer(kit::Dialogs::applicationTitle());  // "Time has expired..."
        script.answer(QStringLiteral("Test Results Saved"));
        // The clock is moved a day forward and the timer's handler is run by hand, so the test's
        // time has run out.
        kit::Clock::setForTests(QDateTime::currentDateTime().addDays(1));
        m_main->Timer2Timer();
        // The clock is put back right away, so later steps and cases use real time.
        kit::Clock::setForTests({});
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!DeckOpen);
    QVERIFY(!m_question->isVisible());
    // The test's command is hidden again after the test.
    QVERIFY(!m_main->SaveTestExit1->isVisible());
    QVERIFY(m_main->Learner1->menuAction()->isVisible());
    // Each menu the test hid is visible and enabled again.
    for (QMenu* menu : {m_main->File1, m_main->Demo1, m_main->Help1}) {
        QVERIFY2(menu->menuAction()->isVisible(), qPrintable(menu->objectName()));
        QVERIFY2(menu->menuAction()->isEnabled(), qPrintable(menu->objectName()));
    }
    // File Open and the other demo are usable right away.
    QVERIFY(m_main->FileOpen->isEnabled());
    QVERIFY(m_main->DemoStateCapitals->isEnabled());

    // Opening and studying another deck works right away.
    const QString path = deck(QStringLiteral("after.qzs"));
    // The file dialog is answered with the path as if the user had typed it.
    kit::DialogScript open;
    open.text(QStringLiteral("Open Quizmark File"), path);
    m_main->FileOpen->trigger();
    QVERIFY2(open.done(), qPrintable(open.why()));
    QVERIFY(DeckOpen);
    // The deck opened is the source deck just written.
    QCOMPARE(FileKind, int(fkSource));
    // The Options menu is enabled for the deck as far as the menu state goes; its dialog is to come.
    QVERIFY(MenuItemEnabled(m_main->Options1));
}

// A test colours the toolbar with its own setting, not with the deck studied before it.
void TestDeckOpenClose::testTakesItsOwnToolbarColour()
{
    // The deck gets its own toolbar colour through its companion.
    const QString path = deck(QStringLiteral("red.qzs"));
    // The colour is stored as an integer: 255 becomes QColor(255, 0, 0), so red sits in the lowest
    // byte.
    writeFile(CompanionPathFor(path), "[QUIZMARK]\r\nNoPriority=  1\r\nMWCurBkGndColor=       255\r\n");
    DeckPath = path;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    // Reads the toolbar's window colour from its palette at the moment of the call.
    auto toolbar = [this] { return m_main->Panel1->palette().color(QPalette::Window); };
    QCOMPARE(toolbar(), QColor(255, 0, 0));
    m_main->FileExitQA->trigger();
    QVERIFY(!DeckOpen);
    // Closing the deck leaves the colour as it was; only the next open changes it.
    QCOMPARE(toolbar(), QColor(255, 0, 0));

    // The sample test's configuration names no colour: white, the default of a test.
    openSampleTest();
    // 16777215 is 0xFFFFFF, all three colour bytes full, which is white.
    QCOMPARE(MWCurBkGndColor, 16777215);
    QCOMPARE(toolbar(), QColor(Qt::white));
}

// The identity dialog is written in the main window's font, as the other small windows are.
void TestDeckOpenClose::identityDialogTakesTheMainFont()
{
    // A font chosen so that family, size and italic can all be checked.
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(15);
    chosen.setItalic(true);
    // Set on the main window only; the dialog must take it from there.
    m_main->setFont(chosen);
    QFont shown;
    // The dialog's font is taken before the form is filled and closed.
    openSampleTest([&shown](QDialog* dialog) { shown = dialog->font(); });
    QCOMPARE(shown.family(), chosen.family());
    QCOMPARE(shown.pointSize(), 15);
    QVERIFY(shown.italic());
}

void TestDeckOpenClose::failedCompanionWriteKeepsDeckOpen()
{
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    // The companion in use and both files' bytes before the failed close.
    const QString companion = DeckSettingsPath;
    const QByteArray before = bytesOf(companion);
    const QByteArray deckBefore = bytesOf(path);
    // An unsaved edit and a changed counter, so the close has both files to write.
    DeckModified = true;
    PairCorrectTotal[2] = 5;

    // Every atomic write now fails, whatever the path.
    kit::AtomicFile::setFailureForTests([](const QString&) { return true; });
    {
        // Scoped so this script is gone before the second one is made, and only one script exists
        // at a time.
        kit::DialogScript script;
        script.answer(QStringLiteral("Warning"), MsgResult::Yes);
        // The two failures are reported in this order: companion first, then the edited source
        // deck.
        script.answer(QStringLiteral("Cannot Save File")); // the companion file
        script.answer(QStringLiteral("Cannot Save File")); // the edited source
        // The close stops and says the deck was not closed.
        script.answer(QStringLiteral("Q&A File Not Closed"));
        m_main->ClickFileExitQA();
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    // The deck stays open and usable after the failed close.
    QVERIFY(DeckOpen);
    QVERIFY(m_question->isVisible());
    QVERIFY(m_main->FileExitQA->isEnabled());
    QCOMPARE(bytesOf(companion), before);
    QCOMPARE(bytesOf(path), deckBefore);
    // The counter in memory is kept for the next try.
    QCOMPARE(PairCorrectTotal[2], 5);

    // Once the disk takes the files again the same close saves everything.
    kit::AtomicFile::setFailureForTests({});
    kit::DialogScript script;
    script.answer(QStringLiteral("Warning"), MsgResult::Yes);
    m_main->ClickFileExitQA();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!DeckOpen);
    // The second close wrote the companion.
    QVERIFY(bytesOf(companion) != before);
}

void TestDeckOpenClose::closeRefusedByALockNamesItAndCloses_data()
{
    // Whether flock works in the deck's folder; the same hand-written lock file is met either way.
    QTest::addColumn<bool>("flockWorks");
    // A lock of another computer where the folder keeps no file locks (NFS without its lock
    // daemon): nothing proves it left over, and the user is told which file to remove.
    QTest::newRow("no file locks") << false;
    // Where flock works nobody holds it (a stick taken out of a laptop during an edit): taken over.
    QTest::newRow("file locks") << true;
}

void TestDeckOpenClose::closeRefusedByALockNamesItAndCloses()
{
    QFETCH(bool, flockWorks);
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    const QByteArray deckBefore = bytesOf(path);
    DeckModified = true;
    // The lock file's path for this deck.
    const QString lock = PairEditLockPath(path);
    // A lock file written by hand, with no process holding any lock on it.
    writeFile(lock, "4242\nquizmark-learner\nlaptop.example\n0123456789abcdef0123456789abcdef\nboot\n");
    // flock is replaced: either it succeeds or it fails with ENOLCK, the errno for no locks
    // available.
    kit::LockFile::setFlockForTests([flockWorks](const QString&) { return flockWorks ? 0 : ENOLCK; });
    // Both hooks are reset after the script below; cleanup() does not reset these two.
    kit::LockFile::setFlockOnlyHereForTests(false);
    {
        kit::DialogScript script;
        // The save question comes first because the deck is marked changed.
        script.answer(QStringLiteral("Warning"), MsgResult::Yes);
        // Without working file locks, the lock is reported, the retry question is answered No, and
        // the close goes on without saving.
        if (!flockWorks)
            script.answer(QStringLiteral("Deck Being Edited"))
                .answer(QStringLiteral("Try Saving Again?"), MsgResult::No)
                .answer(QStringLiteral("Q&A File Closed Without Saving"));
        // The close is the step that meets the lock.
        m_main->ClickFileExitQA();
        QVERIFY2(script.done(), qPrintable(script.why()));
        if (!flockWorks) {
            // Nothing written, the lock file named with how to remove it, and the deck still
            // closes: a lock nobody can prove left over never keeps the program from ending.
            QCOMPARE(bytesOf(path), deckBefore);
            // The message names the lock file in the platform's separators and says to remove it.
            const QString refused = script.lastText(QStringLiteral("Deck Being Edited"));
            QVERIFY2(refused.contains(QDir::toNativeSeparators(lock)) && refused.contains(QStringLiteral("remove")),
                     qPrintable(refused));
            // The closing message gives no advice about disk space.
            const QString closed = script.lastText(QStringLiteral("Q&A File Closed Without Saving"));
            QVERIFY2(!closed.contains(QStringLiteral("Make room")), qPrintable(closed));
        }
    }
    kit::LockFile::setFlockForTests({});
    kit::LockFile::setFlockOnlyHereForTests(std::nullopt);
    // Closed in both rows. Where flock works the lock was taken over and released, so its file is
    // gone; otherwise it is left in place.
    QVERIFY(!DeckOpen);
    // Taken over and released where flock proves nobody holds it; left for the user otherwise.
    QCOMPARE(QFileInfo::exists(lock), !flockWorks);
}

void TestDeckOpenClose::deckChangedByAnotherCopyClosesWithoutWriting_data()
{
    QTest::addColumn<QString>("other");  // what another copy did while this one had the deck open
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("refusal"); // the caption of the save's refusal
    // Each kind of interference runs with and without unsaved edits of this copy.
    for (const bool edited : {false, true}) {
        // Only the row name; the boolean goes in its own column.
        const char* what = edited ? "with unsaved edits" : "progress only";
        // Another copy holds the edit lock for good (or this one cannot tell whether it is left
        // over), and the user closes without saving.
        QTest::addRow("lock held, %s", what) << QStringLiteral("lock") << edited
                                             << QStringLiteral("Deck Being Edited");
        // Another copy was killed during an insert: its side files wait under temporary names.
        QTest::addRow("interrupted edit, %s", what) << QStringLiteral("journal") << edited
                                                    << QStringLiteral("Interrupted Edit Not Finished");
    }
}

void TestDeckOpenClose::deckChangedByAnotherCopyClosesWithoutWriting()
{
    // Another copy changed or holds the deck while this one had it open: this copy's close writes
    // neither the deck nor the progress over it, says so and what stays unsaved, keeps the texts
    // of the pairs edited in a file beside the settings, and closes (a save cannot succeed now).
    QFETCH(QString, other);
    QFETCH(bool, edited);
    QFETCH(QString, refusal);
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    const QString companion = DeckSettingsPath;
    QByteArray theirs = bytesOf(path);
    // This object stands for the other copy: its lock is taken in this process and held until the
    // test function returns.
    kit::LockFile lock(PairEditLockPath(path));
    // The lock row takes the lock; the journal row leaves a journal file where an interrupted edit
    // would leave it.
    if (other == QLatin1String("lock")) {
        QString why;
        QCOMPARE(lock.take(&why), kit::LockFile::State::Taken);
    } else {
        // Only the journal file's presence matters; its content is no real journal.
        QVERIFY(kit::AtomicFile::write(PairEditJournalPath(path), "interrupted"));
    }
    // Read after the interference, so any later write by this copy shows.
    const QByteArray companionBefore = bytesOf(companion);
    if (edited) {
        // Row 1 of the table is pair 2, noted as unsaved under its pair number 2.
        DeckTable->cell(1, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("my new question"));
        NoteUnsavedPair(2);
    }
    // Only an edit makes the close ask its save question.
    DeckModified = edited;
    // A progress change that must not be written over the other copy's deck.
    PairCorrectTotal[2] = 5;

    // A picture the user copied stays on the clipboard, whatever is refused.
    QImage picture(4, 4, QImage::Format_RGB32);
    // A picture on the clipboard, compared after the close.
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);

    kit::DialogScript script;
    // The save question is asked only when there are edits.
    if (edited)
        script.answer(QStringLiteral("Warning"), MsgResult::Yes);
    // The refusal's caption differs: the lock says the deck is being edited, the journal that an
    // interrupted edit is unfinished.
    script.answer(refusal);
    // Only a lock offers another try; it is declined.
    if (other == QLatin1String("lock"))
        script.answer(QStringLiteral("Try Saving Again?"), MsgResult::No);
    // The close then says what stays unsaved.
    script.answer(QStringLiteral("Q&A File Closed Without Saving"));
    m_main->ClickFileExitQA();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!DeckOpen);
    // The refusals leave the user's clipboard as it was.
    QCOMPARE(QGuiApplication::clipboard()->image(), picture);
    // Neither the deck nor its companion was written.
    QCOMPARE(bytesOf(path), theirs);
    QCOMPARE(bytesOf(companion), companionBefore);
    // Either wording of "nothing saved" is accepted.
    QVERIFY(script.lastText(refusal).contains(QStringLiteral("Nothing was saved")) ||
            script.lastText(refusal).contains(QStringLiteral("your change was not saved")));
    // What stays unsaved is said; never the advice for a full disk.
    const QString closed = script.lastText(QStringLiteral("Q&A File Closed Without Saving"));
    // The closing message says the progress changes stay unsaved, and gives no full-disk advice.
    QVERIFY2(closed.contains(QStringLiteral("Q&A status changes")), qPrintable(closed));
    QVERIFY(!closed.contains(QStringLiteral("Make room")));
    // The edited pair's texts outlive the program: in a file the message names.
    const QRegularExpression named(QStringLiteral("are in (.*\\.txt)\\)"));
    const QRegularExpressionMatch match = named.match(closed);
    // A file is named only when there were edits to keep.
    QCOMPARE(match.hasMatch(), edited);
    if (edited) {
        // The file holds the edited pair's text under its number, written as "Q2: ...".
        const QByteArray kept = bytesOf(match.captured(1));
        QVERIFY2(kept.contains("Q2: my new question"), kept.constData());
        // A pair that was not edited is not written there.
        QVERIFY(!kept.contains("Q1:"));  // only the pairs edited
        // The refusal names the same file.
        QVERIFY(script.lastText(refusal).contains(match.captured(1)));
    }
}

void TestDeckOpenClose::deckGoneAtClose_data()
{
    QTest::addColumn<int>("answer");
    // Yes keeps the deck open, No closes without saving.
    QTest::newRow("keep open") << int(MsgResult::Yes);
    QTest::newRow("close without saving") << int(MsgResult::No);
}

void TestDeckOpenClose::deckGoneAtClose()
{
    QFETCH(int, answer);
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    const QString companion = DeckSettingsPath;
    // The companion's bytes before the close; they must stay the same in both rows.
    const QByteArray before = bytesOf(companion);
    PairCorrectTotal[1] = 3;
    // The deck is moved away while it is open, as another program might.
    QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));

    kit::DialogScript script;
    // The missing deck is reported before anything is written.
    script.answer(QStringLiteral("Deck File Missing"), MsgResult(answer));
    m_main->ClickFileExitQA();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Neither answer writes the companion while the deck is gone.
    QCOMPARE(bytesOf(companion), before);
    QVERIFY(!QFileInfo::exists(path));
    // Yes keeps the deck open, and the unsaved counter is still there for a later close.
    if (MsgResult(answer) == MsgResult::Yes) {
        QVERIFY(DeckOpen);
        QCOMPARE(PairCorrectTotal[1], 3);
        // Put back, the deck closes and saves normally.
        QVERIFY(QFile::rename(path + QStringLiteral(".moved"), path));
        // Moved back, a normal close writes the progress.
        m_main->ClickFileExitQA();
        QVERIFY(!DeckOpen);
        QVERIFY(bytesOf(companion) != before);
    } else {
        QVERIFY(!DeckOpen);
    }
}

namespace {

/// The progress lines of a companion file, as on disk.
QStringList progressLines(const QString& path)
{
    // Progress lines only: options and section headers are skipped.
    QStringList lines;
    // Split on CRLF and then on LF, so either line end works; a line such as "Q&A2=..." is kept,
    // "[QUIZMARK]" is not.
    for (const QString& line : QString::fromUtf8(bytesOf(path)).split(QStringLiteral("\r\n")))
        for (const QString& part : line.split(QLatin1Char('\n')))
            if (part.startsWith(QStringLiteral("Q&A")) && part.contains(QLatin1Char('=')))
                lines.append(part);
    // In the file's own order, so index 1 is the second progress line.
    return lines;
}

} // namespace

void TestDeckOpenClose::closeWaitsForALockHeldAMoment_data()
{
    // Another copy holds the deck's lock while this one closes (its own save, its message box):
    // the pause after which it lets go (0: never), and the answer to the question that follows
    // when the wait was not long enough.
    QTest::addColumn<int>("releasedAt");
    // -1 means no question is expected, because the wait ends on its own.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    // Released at the third pause, inside the wait, so the save goes through with no dialog.
    QTest::newRow("released during the wait") << 3 << -1 << true;
    // Two pauses past the end of the wait, so the retry question comes; Yes starts a second wait,
    // during which the lock goes.
    QTest::newRow("held on: try again, then released") << kit::LockFile::WaitSteps + 2 << int(MsgResult::Yes) << true;
    // 0 never matches the pause count, so the lock is never released.
    QTest::newRow("held on: close without saving") << 0 << int(MsgResult::No) << false;
    // Cancel keeps the deck open with its progress unsaved.
    QTest::newRow("held on: keep the deck open") << 0 << int(MsgResult::Cancel) << false;
}

void TestDeckOpenClose::closeWaitsForALockHeldAMoment()
{
    QFETCH(int, releasedAt);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    const QString companion = DeckSettingsPath;
    const QByteArray before = bytesOf(companion);
    // Taken in this process for the other copy; released by the pause hook below, or at the end of
    // the function.
    kit::LockFile other(PairEditLockPath(path));
    QString why;
    QCOMPARE(other.take(&why), kit::LockFile::State::Taken);
    // Counts each pause the wait makes, so the test can check the wait used all of its steps.
    int pauses = 0;
    kit::LockFile::setPauseForTests([&] {
        // The release happens on the pause whose number is releasedAt; with 0 it never happens.
        if (++pauses == releasedAt)
            other.release();
    });
    // Nothing edited, so the close asks no save question, only what the lock brings.
    PairCorrectTotal[2] = 5;  // a session of study, nothing edited

    kit::DialogScript script;
    // The lock message and the retry question, only when the wait is not enough.
    if (answer >= 0)
        script.answer(QStringLiteral("Deck Being Edited")).answer(QStringLiteral("Try Saving Again?"), MsgResult(answer));
    // Declining the retry leads to the closed-without-saving message.
    if (MsgResult(answer) == MsgResult::No)
        script.answer(QStringLiteral("Q&A File Closed Without Saving"));
    // The close is what waits on the lock.
    m_main->ClickFileExitQA();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The gate waited its whole time before it gave up.
    QVERIFY2(pauses >= std::min(releasedAt > 0 ? releasedAt : kit::LockFile::WaitSteps, kit::LockFile::WaitSteps),
             qPrintable(QString::number(pauses)));
    // The deck is still open only after Cancel.
    QCOMPARE(DeckOpen, MsgResult(answer) == MsgResult::Cancel);
    if (saved) {
        // The second progress line is pair 2, which now holds the 5.
        QCOMPARE(ParsePairStatsLine(progressLines(companion).value(1)).correctTotal, 5);
    } else {
        // Without a save the companion is byte for byte as before.
        QCOMPARE(bytesOf(companion), before);
        if (DeckOpen)
            QCOMPARE(PairCorrectTotal[2], 5);  // nothing lost: the next close may save it
    }
}

// The wait for another copy's lock lets events run: a close of the main window arriving then (the
// window manager, another copy starting) would free the deck the waiting save is about to write.
// It is taken up once the save is over.
void TestDeckOpenClose::windowCloseDuringTheWaitComesAfterIt()
{
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    const QString companion = DeckSettingsPath;
    // This object stands for the other copy's lock on the deck.
    kit::LockFile other(PairEditLockPath(path));
    QString why;
    QCOMPARE(other.take(&why), kit::LockFile::State::Taken);
    int pauses = 0;
    // Starts true, so a close event that never arrives does not pass the check.
    bool closeTaken = true;
    bool openDuring = false;
    // The first pause sends a close event to the main window while the save waits.
    kit::LockFile::setPauseForTests([&] {
        if (++pauses == 1) {
            QCloseEvent close;
            // sendEvent delivers synchronously, so the event's result and the deck's state can be
            // read right after.
            QCoreApplication::sendEvent(m_main.get(), &close);
            closeTaken = close.isAccepted();
            openDuring = DeckOpen;
        }
        // The lock goes at the third pause, so the waiting save can then proceed.
        if (pauses == 3)
            other.release();
    });
    PairCorrectTotal[2] = 5;  // a session of study, nothing edited
    kit::DialogScript script;
    // A save in place, not a close, so the deck is expected to stay open afterwards.
    QVERIFY(m_main->SaveInPlace());
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The close arriving during the wait was not accepted, and the deck was still open at that
    // moment.
    QVERIFY(!closeTaken);
    QVERIFY(openDuring);
    QVERIFY(DeckOpen);
    QCOMPARE(ParsePairStatsLine(progressLines(companion).value(1)).correctTotal, 5);
}

void TestDeckOpenClose::saveSaysNothingUnderTheLock()
{
    // A message box the user leaves open must not hold the deck's lock: every other copy that
    // closes meanwhile would wait for it in vain.
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    DeckModified = true;
    // Every atomic write fails, so the close brings its failure messages.
    kit::AtomicFile::setFailureForTests([](const QString&) { return true; });
    QStringList heldDuring;
    kit::DialogScript script;
    // The same dialogs as a failed close: question, two failed saves, not closed.
    script.answer(QStringLiteral("Warning"), MsgResult::Yes)
        .answer(QStringLiteral("Cannot Save File"))
        .answer(QStringLiteral("Cannot Save File"))
        .answer(QStringLiteral("Q&A File Not Closed"));
    // setHandler gives back the handler it replaces; setting an empty one here takes out the
    // handler the script installed so it can be wrapped.
    const kit::Dialogs::Handler scripted = kit::Dialogs::setHandler({});
    // The wrapper runs at every dialog: it tries the deck's lock itself and records the caption
    // when the lock is held.
    kit::Dialogs::setHandler([&](const kit::DialogRequest& request, QDialog* form) {
        kit::LockFile probe(PairEditLockPath(path));
        QString why;
        // Taking the lock fails exactly when the program still holds it while showing the dialog.
        if (probe.take(&why) != kit::LockFile::State::Taken)
            heldDuring.append(request.caption);
        // The probe lets go before the dialog goes on, so it never blocks the program.
        probe.release();
        // Each dialog is then answered by the script as usual.
        return scripted(request, form);
    });
    m_main->ClickFileExitQA();
    // The script's handler is put back before the script's results are read.
    kit::Dialogs::setHandler(scripted);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY2(heldDuring.isEmpty(), qPrintable(heldDuring.join(QStringLiteral(", "))));
    // The failed writes leave the deck open.
    QVERIFY(DeckOpen);
}

void TestDeckOpenClose::progressMergesIntoAnotherCopysDeck_data()
{
    // What another copy did to the deck's text while this one studied it, and whether this copy
    // edited the text too.
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("edited");
    // The other copy changed one pair's text; the numbering stays the same.
    QTest::newRow("typo fixed, studied only") << QStringLiteral("typo") << false;
    // The other copy deleted pair 1 and added a pair at the end, so pairs 2 and 3 became 1 and 2.
    QTest::newRow("pair deleted and one added, studied only") << QStringLiteral("renumbered") << false;
    QTest::newRow("typo fixed, with edits of its own") << QStringLiteral("typo") << true;
    QTest::newRow("pair deleted and one added, with edits of its own") << QStringLiteral("renumbered") << true;
}

void TestDeckOpenClose::progressMergesIntoAnotherCopysDeck()
{
    QFETCH(QString, other);
    QFETCH(bool, edited);
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    const QString companion = DeckSettingsPath;
    // One progress line per pair, as written by the open.
    const QStringList loaded = progressLines(companion);
    QCOMPARE(loaded.size(), 3);
    // Each pair's stable id, kept to follow pairs across the other copy's renumbering.
    const int firstId = ParsePairStatsLine(loaded[0]).id;
    const int secondId = ParsePairStatsLine(loaded[1]).id;

    // The other copy's save: its deck, and its companion in its own numbering.
    QByteArray theirs;
    // The other copy's companion starts as this one's and is changed below only for the renumbered
    // case.
    QString theirCompanion = QString::fromUtf8(bytesOf(companion));
    QString theirNew;
    if (other == QLatin1String("typo")) {
        // Only pair 2's question changes, so the progress lines still match by number.
        theirs = QByteArray(ThreePairs).replace("What is two plus two?", "What is two and two?");
    } else {
        // The other copy's deck after its changes: the old pairs 2 and 3 as 1 and 2, and a new
        // third pair.
        theirs = "Q1=What is two plus two?\r\nA1=4\r\nQ2=What is three plus three?\r\nA2=6\r\nQ3=new\r\nA3=new\r\n";
        // Pair 1 deleted, the others moved up, a new pair at the end with a record of its own.
        const int savedId = PairID[1];
        // The slot of pair 1 is borrowed to build a line for the new pair, then restored.
        const int savedTotal = PairCorrectTotal[1];
        // An id of its own for the new pair, with a total of 9, so its record can be told apart.
        PairID[1] = 4242;
        PairCorrectTotal[1] = 9;
        // The formatted line is then relabelled Q&A3 by replacing everything before the "=".
        theirNew = PairStatsLine(1);
        theirNew.replace(0, theirNew.indexOf(QLatin1Char('=')), QStringLiteral("Q&A3"));
        // Restored, so this copy's own session is left as it was.
        PairID[1] = savedId;
        PairCorrectTotal[1] = savedTotal;
        // The old second and third lines, relabelled Q&A1 and Q&A2 as the other copy numbers them.
        QString second = loaded[1];
        second.replace(0, second.indexOf(QLatin1Char('=')), QStringLiteral("Q&A1"));
        QString third = loaded[2];
        third.replace(0, third.indexOf(QLatin1Char('=')), QStringLiteral("Q&A2"));
        // The three old lines are replaced as one block, which holds only if they stand together
        // with CRLF between them.
        theirCompanion.replace(loaded[0] + QStringLiteral("\r\n") + loaded[1] + QStringLiteral("\r\n") + loaded[2],
                               second + QStringLiteral("\r\n") + third + QStringLiteral("\r\n") + theirNew);
        // Checks that the replacement happened, so the case really tests the new numbering.
        QVERIFY(theirCompanion.contains(theirNew));
    }
    // Both files are written as the other copy's save would leave them.
    QVERIFY(kit::AtomicFile::write(path, theirs));
    QVERIFY(kit::AtomicFile::write(companion, theirCompanion.toUtf8()));

    // This copy's session: pairs 1 and 2 studied, perhaps pair 3's text edited.
    PairCorrectTotal[1] = 7;
    PairCorrectTotal[2] = 5;
    if (edited) {
        // Row 2 of the table is pair 3 of this copy.
        DeckTable->cell(2, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("my new question"));
        NoteUnsavedPair(3);
    }
    DeckModified = edited;

    kit::DialogScript script;
    // With edits, the save question comes, then the message that the deck was changed by another
    // copy.
    if (edited)
        script.answer(QStringLiteral("Warning"), MsgResult::Yes).answer(DeckChangedCaption);
    m_main->ClickFileExitQA();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!DeckOpen);
    // The other copy's deck stays as it wrote it.
    QCOMPARE(bytesOf(path), theirs);
    // The merged progress lines in the file's order.
    const QStringList merged = progressLines(companion);
    if (other == QLatin1String("typo")) {
        // Same numbering: this copy's totals 7 and 5 land on pairs 1 and 2.
        QCOMPARE(merged.size(), 3);
        QCOMPARE(ParsePairStatsLine(merged[0]).correctTotal, 7);
        QCOMPARE(ParsePairStatsLine(merged[1]).correctTotal, 5);
    } else {
        // In the other copy's numbering: the deleted pair keeps nothing, the added one its record.
        QCOMPARE(merged.size(), 3);
        // Renumbered: the first line is the old pair 2, found by its id, with this copy's total 5,
        // under the other copy's number 1.
        QCOMPARE(ParsePairStatsLine(merged[0]).id, secondId);
        QCOMPARE(ParsePairStatsLine(merged[0]).correctTotal, 5);
        QVERIFY(merged[0].startsWith(QStringLiteral("Q&A1=")));
        // The added pair's line is exactly as the other copy wrote it.
        QCOMPARE(merged[2], theirNew);
        // No line keeps the deleted pair's id, so its total of 7 is dropped.
        for (const QString& line : merged)
            QVERIFY(ParsePairStatsLine(line).id != firstId);
    }
    if (edited) {
        // Said: the edits were not saved (their texts are in a file), the progress was.
        const QString said = script.lastText(DeckChangedCaption);
        // The message says the edits were not saved and the progress was.
        QVERIFY2(said.contains(QStringLiteral("Your edits of its pairs were not saved")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("progress")) && said.contains(QStringLiteral("were saved")),
                 qPrintable(said));
        const QRegularExpressionMatch kept = QRegularExpression(QStringLiteral("written to (.*\\.txt)\\.")).match(said);
        QVERIFY2(kept.hasMatch(), qPrintable(said));
        QVERIFY(bytesOf(kept.captured(1)).contains("Q3: my new question"));
    }
}

void TestDeckOpenClose::deckAnotherCopyRemovedIsNotMadeAgain()
{
    // Another copy saved the deck as .qzu (the .qzs is gone; the companion is the .qzu's now).
    // This copy's save of its edited .qzs makes no twin beside it, stamps nothing of its own into
    // the companion, and its progress still goes to the pairs there.
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    const QString companion = DeckSettingsPath;
    // Both names give the same companion, notes.qzd, so the companion is now the converted deck's.
    const QString converted = m_home->path() + QStringLiteral("/decks/notes.qzu");
    // The other copy's conversion is played by renaming the deck.
    QVERIFY(QFile::rename(path, converted));
    const QByteArray theirDeck = bytesOf(converted);
    // The other copy's companion gets a stamp line at the top of its section, with a fixed value.
    QString theirCompanion = QString::fromUtf8(bytesOf(companion));
    theirCompanion.replace(QStringLiteral("[QUIZMARK]\r\n"),
                           QStringLiteral("[QUIZMARK]\r\n") + DeckStampKey + QStringLiteral("=0123456789abcdef\r\n"));
    // Checks that the stamp line went in, so the later check means something.
    QVERIFY(theirCompanion.contains(QStringLiteral("0123456789abcdef")));
    QVERIFY(kit::AtomicFile::write(companion, theirCompanion.toUtf8()));

    // An edit of pair 1 and a progress change, both unsaved.
    DeckTable->cell(0, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("my new question"));
    NoteUnsavedPair(1);
    DeckModified = true;
    PairCorrectTotal[2] = 5;
    kit::DialogScript script;
    script.answer(QStringLiteral("Deck File Missing"));
    // The save reports failure, with the missing-deck message.
    QVERIFY(!m_main->SaveInPlace());
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The old .qzs is not made again.
    QVERIFY(!QFileInfo::exists(path));
    // The converted deck keeps its bytes.
    QCOMPARE(bytesOf(converted), theirDeck);
    const QString after = QString::fromUtf8(bytesOf(companion));
    // The other copy's stamp is still in the companion: this copy wrote no stamp of its own.
    QVERIFY2(after.contains(DeckStampKey + QStringLiteral("=0123456789abcdef")), qPrintable(after));
    // The progress of pair 2 still reached the companion.
    QCOMPARE(ParsePairStatsLine(progressLines(companion).value(1)).correctTotal, 5);
    // The message says the deck is not made again and the edits were not saved.
    const QString said = script.lastText(QStringLiteral("Deck File Missing"));
    QVERIFY2(said.contains(QStringLiteral("not made again")) && said.contains(QStringLiteral("were not saved")),
             qPrintable(said));
}

void TestDeckOpenClose::closeOfADeckAnotherCopyRemovedKeepsTheSession()
{
    // Another copy converted the deck (its companion stays beside it). Closing this copy asks
    // nothing that could drop the session: the progress goes to the pairs in the companion, the
    // edited pair texts to their file, and no deck is made again.
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    const QString companion = DeckSettingsPath;
    // The converted deck beside the companion, which keeps its name by the naming rule.
    const QString converted = m_home->path() + QStringLiteral("/decks/notes.qzu");
    // Renamed while this copy has the deck open.
    QVERIFY(QFile::rename(path, converted));
    const QByteArray theirDeck = bytesOf(converted);
    DeckTable->cell(0, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("my new question"));
    NoteUnsavedPair(1);
    DeckModified = true;
    PairCorrectTotal[2] = 5;

    // Only the missing-deck message: no save question that could drop the session.
    kit::DialogScript script;
    script.answer(QStringLiteral("Deck File Missing"));
    // A close this time, not a save in place.
    m_main->ClickFileExitQA();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!DeckOpen);
    QVERIFY(!QFileInfo::exists(path));
    // Neither the old name nor the converted deck was written.
    QCOMPARE(bytesOf(converted), theirDeck);
    // The progress of pair 2 reached the companion.
    QCOMPARE(ParsePairStatsLine(progressLines(companion).value(1)).correctTotal, 5);
    const QString said = script.lastText(QStringLiteral("Deck File Missing"));
    QVERIFY2(said.contains(QStringLiteral("not made again")), qPrintable(said));
    // The file of kept texts is named from "Unsaved pairs of notes " to ".txt"; at must be past
    // the start of the text.
    const int at = said.indexOf(QStringLiteral("Unsaved pairs of notes "));
    QVERIFY2(at > 0, qPrintable(said));
    // The search for ".txt" starts at that name, so an earlier ".txt" is not found instead.
    const int end = said.indexOf(QStringLiteral(".txt"), at);
    QVERIFY2(end > at, qPrintable(said));
    // The name is taken with its 4-character ".txt" and looked up in the application data folder.
    const QString kept = QDir(kit::Folders::applicationData()).filePath(said.mid(at, end + 4 - at));
    QVERIFY2(QString::fromUtf8(bytesOf(kept)).contains(QStringLiteral("my new question")), qPrintable(kept));
}

void TestDeckOpenClose::unreadableCompanionKeepsTheTextsAndCloses()
{
    // The companion on disk is no companion file (something else wrote there): it is not written
    // over, the pair texts go to their file, and the deck closes; no advice about a full disk.
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    const QString companion = DeckSettingsPath;
    // The companion is replaced with text that is no companion file.
    QVERIFY(kit::AtomicFile::write(companion, "not a companion file\n"));
    // The deck's bytes before the close, to show it is not written either.
    const QByteArray deckBefore = bytesOf(path);
    DeckTable->cell(1, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("my new question"));
    NoteUnsavedPair(2);
    DeckModified = true;

    kit::DialogScript script;
    // The save question, one failed save for the companion, then the close without saving.
    script.answer(QStringLiteral("Warning"), MsgResult::Yes)
        .answer(QStringLiteral("Cannot Save File"))
        .answer(QStringLiteral("Q&A File Closed Without Saving"));
    m_main->ClickFileExitQA();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!DeckOpen);
    // The foreign file is left exactly as it was found.
    QCOMPARE(bytesOf(companion), QByteArray("not a companion file\n"));
    // The deck is not written either, though it was edited.
    QCOMPARE(bytesOf(path), deckBefore);
    const QString said = script.lastText(QStringLiteral("Cannot Save File"));
    // The message names the file that holds the edited texts.
    const QRegularExpressionMatch kept = QRegularExpression(QStringLiteral("written to (.*\\.txt)\\.")).match(said);
    QVERIFY2(kept.hasMatch(), qPrintable(said));
    QVERIFY(bytesOf(kept.captured(1)).contains("Q2: my new question"));
    // No full-disk advice, since no disk was full.
    QVERIFY(!script.lastText(QStringLiteral("Q&A File Closed Without Saving")).contains(QStringLiteral("Make room")));
}

void TestDeckOpenClose::recentFileMenuOpensAndDropsMissing()
{
    // Two decks, opened and closed in turn, so both join the recent-file list with the second one
    // first.
    const QString first = deck(QStringLiteral("first.qzs"));
    const QString second = deck(QStringLiteral("second.qzs"));
    // Each open and close puts its deck at the top of the list.
    for (const QString& path : {first, second}) {
        DeckPath = path;
        StartFromBeginning = 1;
        m_main->InitQZSFile();
        QVERIFY(DeckOpen);
        m_main->ClickFileExitQA();
    }
    // Menu actions count from 0, so UsedFile[1] is entry 2, which is the first deck.
    QVERIFY(m_main->UsedFile[1]->isVisible());
    // Opens the first deck again from the menu.
    m_main->UsedFile[1]->trigger(); // entry 2: the first deck
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, first);
    // Opening from the list sets the same start flag the cases set by hand.
    QCOMPARE(StartFromBeginning, 1);

    // Entry 2 is now the second deck; it disappears meanwhile.
    QVERIFY(QFile::remove(second));
    // The now-missing second deck, opened from its entry, gives only this message.
    kit::DialogScript script;
    script.answer(QStringLiteral("File Does Not Exist"));
    // Entry 2 is now the second deck, since the first deck moved to the top.
    m_main->UsedFile[1]->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The deck that was open is closed before the missing one is tried.
    QVERIFY(!DeckOpen); // the open deck was closed first
    // UsedFiles counts from 1: entry 1 is the first deck, and the missing one is dropped, leaving
    // entry 2 empty.
    CountUsedFiles();
    QCOMPARE(UsedFiles[1], first);
    QVERIFY(UsedFiles[2].isEmpty());
    // The menu item for entry 2 is hidden once the entry is gone.
    QVERIFY(!m_main->UsedFile[1]->isVisible());
}

void TestDeckOpenClose::tutorialFromFileOpenKeepsProgress()
{
    // The tutorial under the user's files folder; the check names its path on failure.
    const QString tutorial = MyFilesDir + QStringLiteral("/Tutorial/TUTORIAL.QZS");
    QVERIFY2(QFileInfo::exists(tutorial), qPrintable(tutorial));
    kit::DialogScript script;
    // Opened through the File Open dialog, answered with the tutorial's path.
    script.text(QStringLiteral("Open Quizmark File"), tutorial);
    m_main->FileOpen->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QVERIFY(m_question->isVisible());
    // The pair shown first, whichever it is.
    const int asked = CurrentPairNo;
    QVERIFY(asked >= 1);
    // A total for that pair, to find in the companion after the close.
    PairCorrectTotal[asked] = 4;
    m_main->ClickFileExitQA();
    QVERIFY(!DeckOpen);
    const QString companion = MyFilesDir + QStringLiteral("/Tutorial/TUTORIAL.QZD");
    // The companion is read as lines split on CRLF.
    const QStringList lines = QString::fromUtf8(bytesOf(companion)).split(QStringLiteral("\r\n"));
    // The progress line of the pair shown, for example "Q&A3=" when pair 3 came first.
    const QString prefix = QStringLiteral("Q&A%1=").arg(asked);
    const auto line =
        std::find_if(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.startsWith(prefix); });
    QVERIFY(line != lines.cend());
    // The total for the pair shown is 4 on disk.
    QCOMPARE(ParsePairStatsLine(*line).correctTotal, 4);
}

// Opens notes.qzs with the autopilot on (and the answer timer off when asked) and shows the first
// pair's answer. False when the deck did not open or the answer window did not show.
bool TestDeckOpenClose::showAnswerWithAutopilot(bool answerTimerOff)
{
    // The deck from ThreePairs, opened fresh.
    DeckPath = deck(QStringLiteral("notes.qzs"));
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    // Nothing else to do when the open failed; the caller's QVERIFY reports it.
    if (!DeckOpen)
        return false;
    // Both flags are set after the open, which read the companion's options.
    AutoPilot = 1;
    if (answerTimerOff)
        UseTimer = 0;
    // The question window is shown afresh after the flags change.
    m_question->hide();
    m_question->show();
    // The button that shows the answer, clicked as the user would.
    QTest::mouseClick(m_question->BBDispAns, Qt::LeftButton);
    // The answer window is visible once the click is handled.
    return m_answer->isVisible();
}

void TestDeckOpenClose::closeStopsEveryStudyTimer()
{
    // Autopilot without the answer timer: the answer's timer runs; a timer left running in the
    // hidden question window stops with the close too.
    QVERIFY(showAnswerWithAutopilot(true));
    // With the answer timer off, the autopilot's answer timer still runs.
    QVERIFY(m_answer->Timer1->isActive());
    // Started by hand, standing for a question timer left running in the hidden question window.
    m_question->Timer2->start();

    kit::DialogScript script;
    // Closing the answer window is the path that closes the deck here.
    m_answer->close(); // closing the answer window closes the deck

    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!DeckOpen);
    // Every timer that is a direct child of either window is stopped; a running one is named in
    // the failure text.
    for (QWidget* window : {static_cast<QWidget*>(m_question.get()), static_cast<QWidget*>(m_answer.get())})
        for (QTimer* timer : window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!timer->isActive(), qPrintable(window->objectName() + QLatin1Char('.') + timer->objectName()));

    // A deck stored in fast timed mode waits for its Start button.
    const QString timed = deck(QStringLiteral("timed.qzs"));
    // A companion with NoPriority 7 starts the deck in fast timed mode.
    writeFile(CompanionPathFor(timed), "[QUIZMARK]\r\nNoPriority=  7\r\n");
    DeckPath = timed;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    // The stored mode is taken at the open.
    QCOMPARE(QAMode, int(qaFastTimed));
    QVERIFY(m_question->isVisible());
    // The question's timer waits for the user's Start.
    QVERIFY(!m_question->Timer2->isActive());
}

void TestDeckOpenClose::optionsOkKeepsTheAnswerTimerAsItWas_data()
{
    // Whether the autopilot is paused before the options dialog.
    QTest::addColumn<bool>("paused");
    QTest::newRow("autopilot paused") << true;
    QTest::newRow("autopilot running") << false;
}

void TestDeckOpenClose::optionsOkKeepsTheAnswerTimerAsItWas()
{
    QFETCH(bool, paused);
    // The answer timer stays on, so the autopilot drives the answer window.
    QVERIFY(showAnswerWithAutopilot(false));
    QVERIFY(m_answer->Timer1->isActive());
    // A paused autopilot must stay paused after the dialog.
    if (paused)
        m_answer->PauseAutoPilot();
    // The pair shown, which the dialog must not change.
    const int pair = CurrentPairNo;

    kit::DialogScript script;
    bool stoppedWhileOpen = false;
    // The options dialog is answered by running its OK handler, which reports whether it accepted.
    script.modal(QStringLiteral("Quizmark Options"), [&](QDialog* form) {
        // Read while the dialog is open: the answer timer must be stopped then.
        stoppedWhileOpen = !m_answer->Timer1->isActive();
        auto* dialog = static_cast<TFOptionsDlg*>(form);
        return dialog->AnyOptionOKClick() ? dialog->result() : 2;
    });
    // Opens the options through the main window's handler.
    m_main->Options1Click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The timer was stopped while the dialog was open.
    QVERIFY(stoppedWhileOpen);
    QVERIFY(DeckOpen);
    QCOMPARE(CurrentPairNo, pair);
    QVERIFY(m_answer->isVisible());
    // Afterwards it runs again only if it was running before: a paused autopilot stays paused.
    QCOMPARE(m_answer->Timer1->isActive(), !paused);
}

void TestDeckOpenClose::optionsReopenKeepsThePair()
{
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    // The pair is set to one that differs from the current one: 2, or 3 when it was already 2.
    CurrentPairNo = CurrentPairNo == 2 ? 3 : 2;
    const int current = CurrentPairNo;
    // The options reopen closes and reopens the deck.
    m_main->ReopenAfterOptions();
    QVERIFY(DeckOpen);
    QCOMPARE(CurrentPairNo, current);
    // The status bar shows the kept pair.
    QCOMPARE(m_main->statusBar()->currentMessage(), QStringLiteral("Pair %1 of 3").arg(current));

    // A study file reopens from its archive, not from the unpacked copy the close removed.
    kit::DialogScript script;
    // The sample study archive, opened from the Demo menu.
    m_main->DemoMultiplicationTable->trigger();
    QVERIFY(DeckOpen);
    CurrentPairNo = 2;
    // A reopen of a study file goes back to its archive.
    m_main->ReopenAfterOptions();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(FileKind, int(fkStudy));
    // The pair is kept through the study file's reopen too.
    QCOMPARE(CurrentPairNo, 2);
}

void TestDeckOpenClose::selectionExitHookClosesTheDeck()
{
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    // The hook is set while a deck is open.
    QVERIFY(SelectionHooks.ExitDeckCommand);
    // The hook's close leaves no deck open.
    SelectionHooks.ExitDeckCommand();
    QVERIFY(!DeckOpen);

    // Disabling and restoring the main menus; with no deck open, the Edit menu stays disabled
    // after the restore.
    SelectionHooks.DisableMainMenus();
    QVERIFY(!m_main->File1->menuAction()->isEnabled());
    SelectionHooks.RestoreMainMenus();
    QVERIFY(m_main->File1->menuAction()->isEnabled());
    QVERIFY(!m_main->Edit1->menuAction()->isEnabled());
}

void TestDeckOpenClose::browseStartsAtSavedPosition_data()
{
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("modeAfter");
    // Columns: the saved browse position, the stored mode before browsing, the pair the open shows
    // first and the mode kept to return to.
    QTest::newRow("zero") << 0 << 1 << 1 << 1;
    QTest::newRow("inside") << 2 << 1 << 2 << 1;
    // Past the end of three pairs the browse starts at pair 1.
    QTest::newRow("past the end") << 99 << 1 << 1 << 1;
    // A damaged or hand-edited companion file
    QTest::newRow("negative pair") << -3 << 1 << 1 << 1;
    // Modes 5 and 7 are kept to return to.
    QTest::newRow("leitner kept") << 2 << 5 << 2 << 5;
    QTest::newRow("fast timed kept") << 2 << 7 << 2 << 7;
    // Browse itself, 6, cannot be the mode to return to; it becomes 1.
    QTest::newRow("browse as mode") << 2 << 6 << 2 << 1;
    // An unknown or negative mode also becomes 1.
    QTest::newRow("unknown mode") << 2 << 99 << 2 << 1;
    QTest::newRow("negative mode") << 2 << -4 << 2 << 1;
}

void TestDeckOpenClose::browseStartsAtSavedPosition()
{
    QFETCH(int, saved);
    QFETCH(int, storedMode);
    QFETCH(int, first);
    QFETCH(int, modeAfter);
    const QString path = deck(QStringLiteral("notes.qzs"));
    // NoPriority 6 opens in browse mode, with Resume on so the saved position is used.
    writeFile(CompanionPathFor(path),
              "[QUIZMARK]\r\nNoPriority=  6\r\nPriorityFromBrowse=  " + QByteArray::number(storedMode) +
                  "\r\nResume=  1\r\nExitBrowseQNumber=" + QByteArray::number(saved) + "\r\n");
    kit::DialogScript script;
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    // The deck opens browsing, at the pair the row expects.
    QCOMPARE(QAMode, int(qaBrowse));
    QCOMPARE(CurrentPairNo, first);
    // The mode browsing returns to.
    QCOMPARE(ModeBeforeBrowse, modeAfter);
}

void TestDeckOpenClose::browsePositionSurvivesClose_data()
{
    QTest::addColumn<int>("resume");
    QTest::addColumn<int>("browseTo");
    QTest::addColumn<int>("reopensAt");
    // Columns: the Resume setting, the pair browsed to before the close, and the pair the reopen
    // shows.
    QTest::newRow("resume, pair 4") << 1 << 4 << 4;
    // The last pair of six is kept too.
    QTest::newRow("resume, last pair") << 1 << 6 << 6;
    // Pair 1 is kept as the saved position.
    QTest::newRow("resume, first pair") << 1 << 1 << 1;
    // Without Resume a deck starts its browsing over.
    QTest::newRow("no resume") << 0 << 4 << 1;
}

void TestDeckOpenClose::browsePositionSurvivesClose()
{
    QFETCH(int, resume);
    QFETCH(int, browseTo);
    // Six pairs, "Q1=q1" and "A1=a1" up to "Q6=q6" and "A6=a6".
    QByteArray six;
    for (int n = 1; n <= 6; ++n)
        six += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) + "=a" +
               QByteArray::number(n) + "\r\n";
    const QString path = deck(QStringLiteral("browse.qzs"), six);
    // Browse mode with a saved position of pair 1.
    writeFile(CompanionPathFor(path), "[QUIZMARK]\r\nNoPriority=  6\r\nResume=  " + QByteArray::number(resume) +
                                          "\r\nExitBrowseQNumber=  1\r\n");
    kit::DialogScript script;
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    // The deck opens browsing at pair 1.
    QCOMPARE(QAMode, int(qaBrowse));
    QCOMPARE(CurrentPairNo, 1);
    // The question window shows the browsed pair.
    QVERIFY(FQuestion->isVisible());
    // As the user browses: the window's own Next button.
    while (CurrentPairNo < browseTo)
        QTest::mouseClick(FQuestion->BBNextQuestion, Qt::LeftButton);
    // Browsing reached the row's pair through the Next button.
    QCOMPARE(CurrentPairNo, browseTo);

    // The close stores where browsing stopped.
    m_main->FileExitQAClick();
    QVERIFY(!DeckOpen);
    // A stale pair number, so the reopen must set the pair itself.
    CurrentPairNo = 2; // whatever the program did in between
    DeckPath = path;
    StartFromBeginning = 1;
    // Reopened the same way as the first open.
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(QAMode, int(qaBrowse));
    // Compared against the row's reopensAt column, which is not fetched.
    QTEST(CurrentPairNo, "reopensAt");
    QVERIFY(FQuestion->isVisible());
}

void TestDeckOpenClose::clearUsedFileListLeavesTheDeck()
{
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    // The clear item shows only while the list has entries.
    QVERIFY(m_main->ClearUsedFile->isVisible());
    kit::DialogScript script;
    // The question before the clear is answered Yes.
    script.answer(QStringLiteral("Clear Previously Used Files List?"), MsgResult::Yes);
    m_main->ClearUsedFile->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    // The open deck stays open, and the list's items are hidden.
    QVERIFY(!m_main->ClearUsedFile->isVisible());
    QVERIFY(!m_main->UsedFile[0]->isVisible());
    // The program's settings file holds the cleared list.
    const kit::IniFile settings(ProgramSettingsPath);
    for (int n = 1; n <= UsedFileMax; ++n)
        QCOMPARE(settings.readString(SettingsSection, UsedFileKey(n), QStringLiteral("<none>")), QString());
}

void TestDeckOpenClose::closingTheWindowClosesTheDeck()
{
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    const QString companion = DeckSettingsPath;
    // An unsaved edit, so closing the window asks the save question.
    DeckModified = true;
    {
        // Cancel at the deck's question: the program keeps running with the deck open.
        kit::DialogScript script;
        // Cancel keeps the program running with the deck open.
        script.answer(QStringLiteral("Warning"), MsgResult::Cancel);
        // close() returns false when the window refuses to close.
        QVERIFY(!m_main->close());
        QVERIFY2(script.done(), qPrintable(script.why()));
        QVERIFY(DeckOpen);
    }
    // A total for pair 3, written by the close that follows.
    PairCorrectTotal[3] = 9;
    kit::DialogScript script;
    script.answer(QStringLiteral("Warning"), MsgResult::Yes);
    // With Yes the window closes and the deck closes with it.
    QVERIFY(m_main->close());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!DeckOpen);
    // The companion is read as lines split on CRLF.
    const QStringList lines = QString::fromUtf8(bytesOf(companion)).split(QStringLiteral("\r\n"));
    // The line of pair 3 holds the total of 9.
    const auto line = std::find_if(lines.cbegin(), lines.cend(),
                                   [](const QString& l) { return l.startsWith(QStringLiteral("Q&A3=")); });
    QVERIFY(line != lines.cend());
    QCOMPARE(ParsePairStatsLine(*line).correctTotal, 9);
}

// The question and answer windows' context menus run this window's options, statistics and pair
// commands, also after a deck close enabled the pair items again.
void TestDeckOpenClose::studyWindowMenusReachMainCommands()
{
    const QString path = deck(QStringLiteral("notes.qzs"));
    // Two rounds: the second one follows a close that enabled the pair items again.
    for (int round = 0; round < 2; ++round) {
        DeckPath = path;
        StartFromBeginning = 1;
        m_main->InitQZSFile();
        QVERIFY(DeckOpen);
        QVERIFY(m_question->isVisible());
        // Both study windows carry their own context actions.
        for (QWidget* window : {static_cast<QWidget*>(m_question.get()), static_cast<QWidget*>(m_answer.get())}) {
            // Looks up an action by its object name; a missing action gives null, which the check
            // below reports.
            auto action = [window](const char* name) { return window->findChild<QAction*>(QLatin1String(name)); };
            // Each command must exist and be enabled, and is named in the failure text.
            for (const char* name : {"EditCurrentPair1", "FileStatistics1", "RealOptions", "CopyCurrentPair1",
                                     "DeleteCurrentPair1", "InsertPair1", "InsertNewQAPairAtEndOfDeck1"})
                QVERIFY2(action(name) && action(name)->isEnabled(), name);
        }
        // The statistics dialog is answered by accepting it.
        kit::DialogScript script;
        script.modal(QStringLiteral("File Statistics for:"), [](QDialog*) { return int(QDialog::Accepted); });
        // Statistics reached through the question window's context action.
        m_question->findChild<QAction*>(QStringLiteral("FileStatistics1"))->trigger();
        QVERIFY2(script.done(), qPrintable(script.why()));
        // The question window stays after the dialog.
        QVERIFY(m_question->isVisible());
        m_main->FileExitQA->trigger();
        QVERIFY(!DeckOpen);
    }
    // A final open for the edit command.
    DeckPath = path;
    m_main->InitQZSFile();
    // The edit command from the question window opens the editor.
    m_question->findChild<QAction*>(QStringLiteral("EditCurrentPair1"))->trigger();
    QVERIFY(FEditor && FEditor->isVisible());
}

void TestDeckOpenClose::quietReopenAsksAndShowsNothing()
{
    const QString path = deck(QStringLiteral("notes.qzs"));
    DeckPath = path;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    m_question->hide();
    // The pair shown, restored by the quiet reopen.
    const int current = CurrentPairNo;
    // A status counter that must be kept through the reopen.
    StatusCorrect = 4;
    DeckModified = true;
    // Multi-user mode, which would otherwise ask for the student's ID on the reopen.
    MultiUser = 1;  // a quiet reopen keeps the student's file without asking again

    // No dialog is scripted, so any dialog at the close or the reopen fails the script.
    kit::DialogScript script;  // no dialog at all
    // The quiet flag covers both the close and the reopen and is cleared after them.
    QuietReopen = true;
    // The reopen starts from the saved pair, not the beginning.
    StartFromBeginning = 0;
    SavedPairNo = current;
    // The close writes without asking, though the deck is marked changed.
    m_main->ClickFileExitQA();
    QVERIFY(!DeckOpen);
    // The deck file is not emptied by the save.
    QVERIFY(bytesOf(path).size() > 0);
    m_main->InitQZSFile();
    QuietReopen = false;
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    // The status counter and the pair are as before the close.
    QCOMPARE(StatusCorrect, 4);
    QCOMPARE(CurrentPairNo, current);
    // The question window stays hidden, as it was.
    QVERIFY(!m_question->isVisible());
}


// ---------------------------------------------------------------- the command line

void TestDeckOpenClose::commandLineArguments_data()
{
    // Each row gives the command-line arguments and the decks CommandLineDeckArguments must take
    // from them.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("decks");
    // Upper-case switches such as /D and /P are skipped; the program name at index 0 is never a
    // deck.
    QTest::newRow("switches skipped") << QStringList{QStringLiteral("prog"), QStringLiteral("/D"), QStringLiteral("a.qzs"),
                                                     QStringLiteral("/P")}
                                      << QStringList{QStringLiteral("a.qzs")};
    // A lower-case /d is taken as a path.
    QTest::newRow("lower-case switch is a path") << QStringList{QStringLiteral("prog"), QStringLiteral("/d")}
                                                 << QStringList{QStringLiteral("/d")};
    // An empty argument is skipped.
    QTest::newRow("empty argument skipped") << QStringList{QStringLiteral("prog"), QString(), QStringLiteral("b.qzu")}
                                            << QStringList{QStringLiteral("b.qzu")};
    QStringList many{QStringLiteral("prog")};
    // Eleven decks after the program name, all of them returned.
    for (int i = 1; i <= 11; ++i)
        many << QStringLiteral("d%1.qzs").arg(i);
    QTest::newRow("more than nine still opened") << many << many.mid(1);
}

void TestDeckOpenClose::commandLineArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, decks);
    // The decks come out in command-line order.
    QCOMPARE(CommandLineDeckArguments(arguments), decks);
    // More than ten arguments: the program name and eleven decks.
    if (arguments.size() > 10) {
        // ParamArr[9] holds the ninth argument after the program name, here "d9.qzs".
        QCOMPARE(ParamArr[9], arguments[9]);  // arguments past the ninth are not kept
    }
}

void TestDeckOpenClose::commandLineOpensEachDeckInTurn()
{
    const QString first = deck(QStringLiteral("first.qzs"));
    const QString second = deck(QStringLiteral("second.qzs"));
    // A deck path that is never written.
    const QString missing = m_home->path() + QStringLiteral("/decks/missing.qzs");
    kit::DialogScript script;
    // Only the missing deck is reported; the two others open without a dialog.
    script.answer(QStringLiteral("No Source File"));
    // The switch is skipped; the decks open in turn, each closing the one before.
    OpenCommandLineDecks({QStringLiteral("prog"), QStringLiteral("/H"), first, missing, second});
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The first deck was opened and closed again: its progress is in its companion file.
    QVERIFY(bytesOf(CompanionPathFor(first)).contains("Q&A1="));
    // The last deck stays open and is flagged as opened from the command line.
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, second);
    QVERIFY(CommandLineDeck);
    // A missing deck never becomes a recent file.
    CountUsedFiles();
    // The recent list holds the second deck first, then the first; the missing deck is not on it.
    QCOMPARE(UsedFiles[1], second);
    QCOMPARE(UsedFiles[2], first);
    // The open deck is closed so the case ends with no deck open.
    m_main->ClickFileExitQA();
}

// A deck in a folder whose name is not UTF-8 reaches the program with U+FFFD for the stray byte:
// the user learns what is wrong with the name, not that a deck of the recent-files list is gone.
void TestDeckOpenClose::commandLineNameNotUtf8IsSaidSo()
{
    // A folder name with the byte 0xFF, which can never stand in UTF-8.
    const QByteArray folder = QFile::encodeName(m_home->path()) + "/bad\xffname";
    // Made through POSIX, since no QString names this folder.
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    // The deck's raw path inside that folder.
    const QByteArray raw = folder + "/DECK.QZS";
    // QTemporaryDir cannot name these to remove them.
    const auto removeRaw = qScopeGuard([&] {
        ::unlink(raw.constData());
        ::rmdir(folder.constData());
    });
    {
        // Opened through fopen on the raw bytes and handed to QFile, which closes it at the end of
        // the block.
        QFile f;
        // The raw path goes straight to fopen, so the stray byte reaches the file system as it is.
        QVERIFY(f.open(::fopen(raw.constData(), "wb"), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        f.write("[Quizmark]\r\nQ1=q\r\nA1=a\r\n");
    }
    // As the program is given it: QCoreApplication::arguments() decodes argv the same way.
    const QString argument = QFile::decodeName(raw);
    // Where the name round-trips, the deck would simply open and the case has nothing to check.
    if (QFile::encodeName(argument) == raw)
        QSKIP("this system's names round-trip: the deck simply opens");
    kit::DialogScript script;
    // The message about the name is the only dialog expected.
    script.answer(NameNotUtf8Caption);
    // The decoded name, as the program receives it.
    OpenCommandLineDecks({QStringLiteral("prog"), argument});
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString told = script.lastText(NameNotUtf8Caption);
    // The message begins with the name as the program got it.
    QVERIFY2(told.startsWith(argument + QStringLiteral(" cannot be opened: its name")), qPrintable(told));
    QVERIFY(!DeckOpen);
    CountUsedFiles();
    // Nothing joins the recent-file list.
    QCOMPARE(UsedFileCount, 0);
}

void TestDeckOpenClose::browserCacheName_data()
{
    // Each row gives a path and the name BrowserCacheName returns for it; empty when no renaming
    // applies.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // A browser cache folder; the file names below sit in it.
    const QString cache = QStringLiteral("/home/u/Temporary Internet Files/Content.IE5/");
    // "[1]" before the extension is removed: SPANISH[1].QZZ becomes SPANISH.QZZ.
    QTest::newRow("one digit") << cache + QStringLiteral("SPANISH[1].QZZ") << cache + QStringLiteral("SPANISH.QZZ");
    // Three characters are cut before the extension, so "[12]" loses "12]" and keeps the bracket.
    QTest::newRow("two digits lose three characters only") << cache + QStringLiteral("name[12].qzz") << cache + QStringLiteral("name[.qzz");
    // A folder named in lower case is accepted too.
    QTest::newRow("lower-case folder") << QStringLiteral("/tmp/internet/a[2].qzs") << QStringLiteral("/tmp/internet/a.qzs");
    // Outside such a folder nothing is renamed.
    QTest::newRow("not a cache folder") << QStringLiteral("/home/u/Downloads/a[1].qzz") << QString();
    QTest::newRow("no bracket") << cache + QStringLiteral("SPANISH.QZZ") << QString();
    // A bracket in a folder's name is not in the file name, so nothing is renamed.
    QTest::newRow("bracket in a folder only") << QStringLiteral("/tmp/Internet[1].x/deck.qzz") << QString();
    // "1].qzz" has no name left to cut from.
    QTest::newRow("too short to cut") << cache + QStringLiteral("1].qzz") << QString();
}

void TestDeckOpenClose::browserCacheName()
{
    QFETCH(QString, path);
    QTEST(BrowserCacheName(path), "name");
}

void TestDeckOpenClose::browserCacheCopyIsRenamedBeforeItOpens_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("copy");
    // "" nothing stands at the short name; "file" a deck of someone else; "link" a link to a file
    // that does not exist.
    QTest::addColumn<QString>("existing");  // what already stands at the short name: "", "file", "link"
    QTest::addColumn<bool>("copyIsLink");
    QTest::addColumn<QString>("opened");    // the file name the deck opens under; empty: not opened
    // The cache copy is renamed and opens as first.qzs.
    QTest::newRow("cache copy takes its name") << "Temporary Internet Files" << "first[1].qzs" << "" << false
                                               << "first.qzs";
    // Outside a cache folder the copy opens under its own name.
    QTest::newRow("outside a cache") << "Downloads" << "first[1].qzs" << "" << false << "first[1].qzs";
    // A taken short name is not replaced; the copy opens as it is.
    QTest::newRow("short name taken: opened as it is") << "Temporary Internet Files" << "first[1].qzs" << "file"
                                                       << false << "first[1].qzs";
    // A dangling link at the short name still counts as taken.
    QTest::newRow("short name a dangling link") << "Temporary Internet Files" << "first[1].qzs" << "link" << false
                                                << "first[1].qzs";
    // A copy that is itself a link is not renamed.
    QTest::newRow("the copy is a link") << "Temporary Internet Files" << "first[1].qzs" << "" << true
                                        << "first[1].qzs";
    // A study file whose short name is taken is not opened at all.
    QTest::newRow("study file whose name is taken") << "Temporary Internet Files" << "deck[1].qzz" << "file"
                                                    << false << "";
}

// A deck a browser saved as name[1].ext into its cache opens as name.ext, renamed in its folder;
// nothing that already has that name is replaced, and no link is followed or renamed.
void TestDeckOpenClose::browserCacheCopyIsRenamedBeforeItOpens()
{
    QFETCH(QString, folder);
    QFETCH(QString, copy);
    QFETCH(QString, existing);
    QFETCH(bool, copyIsLink);
    QFETCH(QString, opened);
    // The row's folder under the temporary home.
    const QString dir = m_home->path() + QLatin1Char('/') + folder + QLatin1Char('/');
    QVERIFY(QDir().mkpath(dir));
    const QString copyPath = dir + copy;
    // The short name the program would rename the copy to.
    const QString shortPath = BrowserCacheName(copyPath);
    // Someone else's deck, which must keep its bytes if it stands at the short name.
    const QByteArray other = "Q1=Someone else's deck?\r\nA1=Yes\r\n";
    // Either a link to a real deck or a real file holding three pairs.
    if (copyIsLink) {
        const QString real = deck(QStringLiteral("real.qzs"));
        // The copy is a symbolic link to a deck in the decks folder.
        QVERIFY(QFile::link(real, copyPath));
    } else {
        writeFile(copyPath, ThreePairs);
    }
    // Puts a file or a dangling link at the short name.
    if (existing == QLatin1String("file"))
        writeFile(shortPath, other);
    else if (existing == QLatin1String("link"))
        QVERIFY(QFile::link(dir + QStringLiteral("nowhere.qzs"), shortPath));
    kit::DialogScript script;
    // A row that opens nothing expects one message under the application title.
    if (opened.isEmpty())
        script.answer(kit::Dialogs::applicationTitle());
    // The copy is opened as from the command line.
    OpenCommandLineDecks({QStringLiteral("prog"), copyPath});
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (opened.isEmpty()) {
        // The message speaks of the renaming that could not be done.
        QVERIFY(script.lastText(kit::Dialogs::applicationTitle()).contains(QStringLiteral("renaming operation")));
        QVERIFY(!DeckOpen);
    } else {
        QVERIFY(DeckOpen);
        QCOMPARE(DeckPath, dir + opened);
    }
    // Only rows opened under first.qzs renamed the copy.
    const bool renamed = opened.endsWith(QStringLiteral("first.qzs"));
    // exists() follows links, so isSymLink() also counts a link at the copy's path; the copy is
    // gone only after a rename.
    QCOMPARE(QFileInfo(copyPath).isSymLink() || QFileInfo::exists(copyPath), !renamed);
    // Someone else's deck at the short name keeps its bytes.
    if (existing == QLatin1String("file"))
        QCOMPARE(bytesOf(shortPath), other);
    // The dangling link is still there and still dangling.
    if (existing == QLatin1String("link"))
        QVERIFY(QFileInfo(shortPath).isSymLink() && !QFileInfo::exists(shortPath));
    // A linked copy is still a link, not renamed or followed.
    if (copyIsLink)
        QVERIFY(QFileInfo(copyPath).isSymLink());
    // An open deck is closed so the case ends with nothing open.
    if (DeckOpen)
        m_main->ClickFileExitQA();
}

QM_TEST_MAIN(TestDeckOpenClose)
#include "tst_DeckOpenClose.moc"
