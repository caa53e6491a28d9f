/*
 * Starts the main window against a private home folder and checks what its start and close read,
 * write, clamp and refuse. init makes a fresh temporary home, points the program at it, turns
 * startup tips off, makes it the current folder and resets program, settings and termination
 * state. cleanup restores the old current folder before the home is deleted. Most tests shape the
 * settings file with writeSettings, build a TFMain from an argument list, then inspect globals
 * such as MainLeft or MainSkin and the file read back through settingsLines or IniFile. Message
 * boxes and the tip dialog are answered by a DialogScript queued before the window is built.
 */
#include "main/TFMain.h"

#include "core/CompiledArchive.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include "core/Globals.h"
#include "core/Settings.h"
#include "kit/base/BackgroundRemover.h"
#include "kit/base/Clock.h"
#include "kit/base/Folders.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Folders.h"
#include "kit/base/IniFile.h"
#include "kit/widgets/Skins.h"
#include "main/QmApplication.h"
#include "study/TFQuestion.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>

using namespace qm;

class TestTFMain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startWritesEveryDefaultKey();
    void startKeepsStoredValues();
    void startRemovesWhatAnEndLeftAside();
    void closeWritesWindowSettingsWithWidths();
    void clampRule_data();
    void clampRule();
    void storedHeightIsClamped_data();
    void storedHeightIsClamped();
    void offScreenPositionOpensAt10();
    void heightDoesNotGrowFromRunToRun();
    void closeRefusedWhileLoading();
    void closeDuringTestEndsTheTestInstead();
    void switches_data();
    void switches();
    void notWritableAppDataEndsWithoutSettings();
    void tipsCancelledAtStartEndsWithoutSettings();
    void noskinsFileGivesNoneWithoutWriting();
    void refusedSkinIsSaidOnce();
    void firstStartCopiesTutorialAndCheers();
    void exceptionIsShownAndProgramGoesOn();

private:
    QString settingsPath() const;
    QStringList settingsLines() const;
    void writeSettings(const QByteArray& bytes);

    // Fresh for each test, and the current folder while the test runs.
    std::unique_ptr<QTemporaryDir> m_home;
    // Current folder when the run began, restored by cleanup.
    QString m_oldCurrent;
};

void TestTFMain::initTestCase()
{
    // Application name set once, before any TFMain is built.
    QCoreApplication::setApplicationName(ProductTitle);
    m_oldCurrent = QDir::currentPath();
}

void TestTFMain::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    const QString home = m_home->path();
    qm::test::usePrivateHome(home);
    qm::test::switchOffStartupTips();
    // The current folder becomes the home, so a marker file such as noskins.txt placed there is
    // seen at start.
    QDir::setCurrent(home);
    ResetProgramState();
    ResetSettingsCache();
    ResetTerminateRequest();
}

void TestTFMain::cleanup()
{
    QDir::setCurrent(m_oldCurrent);
    ResetSettingsCache();
    ResetTerminateRequest();
    m_home.reset();
}

QString TestTFMain::settingsPath() const
{
    // Fixed location of the settings file under the temporary home; tests needing a first start
    // remove it.
    return m_home->path() + QStringLiteral("/.config/Northgrove Software/QMLEARNER_100/QUIZMARK.INI");
}

QStringList TestTFMain::settingsLines() const
{
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Split on CR LF, the line end the file is written with; a missing file gives an empty list,
    // which no expected line matches.
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
}

void TestTFMain::writeSettings(const QByteArray& bytes)
{
    // Parent folders are created in case they do not exist yet.
    QDir().mkpath(QFileInfo(settingsPath()).path());
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The tip dialog stays off unless the given bytes set the key themselves.
    if (!bytes.contains("EnableStartupTips"))
        file.write("EnableStartupTips=0\r\n");
}

void TestTFMain::startWritesEveryDefaultKey()
{
    // Removal must succeed, so init has already left a settings file to delete; without it the
    // start is a first start and shows the first tip.
    QVERIFY(QFile::remove(settingsPath()));  // a first start, which shows the first tip
    kit::DialogScript script;
    // The tip dialog is accepted so construction can finish.
    script.modal(QStringLiteral("Tip of the Day"), [](QDialog*) { return int(QDialog::Accepted); });
    TFMain window({QStringLiteral("quizmark-learner")});
    QVERIFY2(script.done(), qPrintable(script.why()));
    // A first start leaves LastStartupTip at 1.
    QCOMPARE(LastStartupTip, 1);
    QCOMPARE(ProgramSettingsPath, settingsPath());
    QCOMPARE(window.windowTitle(), QStringLiteral("Quizmark Learner v10.1"));
    QVERIFY(!TerminateRequested());

    // Every default key, in the order written; the archive password comes from
    // DefaultArchivePassword rather than a literal.
    const QStringList expected = {
        QStringLiteral("WarningDlgEnable=1111111111"), QStringLiteral("MainLeft=10"), QStringLiteral("MainTop=10"),
        QStringLiteral("MainWidth=600"), QStringLiteral("MainHeight=90"), QStringLiteral("MainSkin=Blue Glow"),
        QStringLiteral("AllowColorCoding=1"), QStringLiteral("StartDIR="), QStringLiteral("UseLastOpenDIR=1"),
        QStringLiteral("AllowMulti=0"), QStringLiteral("IAmFirst=1"), QStringLiteral("UseStartDIR=0"),
        QStringLiteral("AutoResetPage=0"), QStringLiteral("OpenToRavevAdid=1"), QStringLiteral("UpdateGrid=0"),
        QStringLiteral("OneLineTable=1"), QStringLiteral("FindUp=0"), QStringLiteral("IncludeRTF=0"),
        QStringLiteral("IncludeCategories=0"), QStringLiteral("WholeWords=0"), QStringLiteral("MatchCase=0"),
        QStringLiteral("MultiUser=0"), QStringLiteral("StoreLocal=0"),
        QStringLiteral("ArchivePassword=") + DefaultArchivePassword()};
    QStringList lines = settingsLines();
    // Blank lines, including the one after the final CR LF, are dropped before comparing.
    lines.removeAll(QString());
    // The section header is compared without regard to case.
    QCOMPARE(lines.value(0).toUpper(), QStringLiteral("[QUIZMARK]"));
    QCOMPARE(lines.mid(1), expected);

    // The rest of the window as the other windows expect it.
    QCOMPARE(window.ImageList1.size(), 10);
    QCOMPARE(window.Timer2->interval(), 1000);
    QVERIFY(!window.Timer2->isActive());
    QCOMPARE(window.RichViewEdit1.styles.textStyles.size(), 3);
    QCOMPARE(window.RichViewEdit4.styles.textStyles[2].fontFamily, QStringLiteral("Tahoma"));
    for (const char* name : {"FileNew", "FileOpen", "FileOpenInEditor", "FileSaveAs", "FileStatistics",
                             "FileSubjectOutline", "PrinterSetup1", "PrintTables", "PrintCards", "FileExitQA",
                             "FileExit", "FileTellAFriend", "ClearUsedFile", "UsedFile9", "DemoQuickTour"})
        QVERIFY2(window.findChild<QAction*>(QLatin1String(name)), name);
    QVERIFY(!window.FileSaveAs->isEnabled());
    QVERIFY(!window.FileExitQA->isEnabled());
    QVERIFY(!window.Tutor1->menuAction()->isVisible());
    // Today holds the clock's date as a yyyyMMdd integer.
    QCOMPARE(Today, kit::Clock::today().toString(QStringLiteral("yyyyMMdd")).toInt());
}

void TestTFMain::startKeepsStoredValues()
{
    // MainLeft is padded with spaces and must still read as 44.
    writeSettings("[QUIZMARK]\r\nMainLeft=  44\r\nMainSkin=Slate\r\nColorC=808022\r\nColorD=123456\r\n"
                  "WFontStyle=[fsItalic][fsBold]\r\nWFontName=Verdana\r\nWFontSize=11\r\nMultiUser=0\r\n"
                  "StoreLocal=1\r\nEnableStartupTips=0\r\n");
    TFMain window({QStringLiteral("quizmark-learner")});
    QCOMPARE(MainLeft, 44);
    // Tooltips wait a second and a half, under the skin's style sheet too.
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1500);
    QCOMPARE(MainSkin, QStringLiteral("Slate"));  // shipped, so its file exists
    // The stored ColorC value does not survive: slot 2 must hold D8FEFC, while ColorD's 123456 is
    // kept.
    QCOMPARE(CustomColors[2], QStringLiteral("D8FEFC"));
    QCOMPARE(CustomColors[3], QStringLiteral("123456"));
    // The two style flags in WFontStyle must combine to 3.
    QCOMPARE(WFontStyle, 3);
    QCOMPARE(WFontName, QStringLiteral("Verdana"));
    QCOMPARE(WFontSize, 11);
    // StoreLocal=1 is read back as 0 when MultiUser is 0.
    QCOMPARE(StoreLocal, 0);
    QCOMPARE(EnableStartupTips, 0);
    const kit::IniFile ini(settingsPath());
    // The start may leave the key out or write 0, but must not turn tips back on.
    QVERIFY(!ini.hasKey(QStringLiteral("QUIZMARK"), QStringLiteral("EnableStartupTips")) ||
            ini.readInt(QStringLiteral("QUIZMARK"), QStringLiteral("EnableStartupTips"), 9) == 0);
    QVERIFY(!ini.hasKey(QStringLiteral("QUIZMARK"), QStringLiteral("WFontColor")));  // not written back
}

// A logout while a large archive was being removed left thousands of its files aside: the next
// start removes them, not the next archive opened (which may be never).
void TestTFMain::startRemovesWhatAnEndLeftAside()
{
    const QString bin = kit::Folders::sharedFiles() + QStringLiteral("/TEMP/QMgone");
    // Thirty files spread over four subfolders (i % 4), each with some content.
    for (int i = 0; i < 30; ++i) {
        const QString path = bin + QStringLiteral("/a1b2c3d4/sub%1/Q%2.RTF").arg(i % 4).arg(i);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left");
    }
    TFMain window({QStringLiteral("quizmark-learner")});
    // The start must use the same shared folder the files were put in.
    QCOMPARE(SharedFilesDir + QStringLiteral("/TEMP/QMgone"), bin);
    // Removal runs in the background, so the test waits for it before listing the folder.
    kit::BackgroundRemover::waitUntilIdle();
    QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), QStringList());
}

void TestTFMain::closeWritesWindowSettingsWithWidths()
{
    // A first start again, so every default is written and the tip is shown.
    QVERIFY(QFile::remove(settingsPath()));
    kit::DialogScript script;
    script.modal(QStringLiteral("Tip of the Day"), [](QDialog*) { return int(QDialog::Accepted); });
    TFMain window({QStringLiteral("quizmark-learner")});
    QSignalSpy closed(&window, &TFMain::closed);
    window.show();
    // A negative x places the window partly left of the origin.
    window.move(-30, 20);
    window.resize(500, 100);
    // QTRY_COMPARE gives the window system time to apply the move and resize.
    QTRY_COMPARE(window.pos(), QPoint(-30, 20));
    QTRY_COMPARE(window.size(), QSize(500, 100));
    // A colour changed in memory must be written at close.
    CustomColors[0] = QStringLiteral("ABCDEF");
    QVERIFY(window.close());
    QCOMPARE(closed.count(), 1);

    const QStringList lines = settingsLines();
    // Numbers are written right-aligned to fixed widths: EnableStartupTips in three characters ("
    // 1"), WFontSize in four ("   8"), WFontColor in ten; window places, sizes and colours are
    // written without padding.
    for (const QString& line :
         {QStringLiteral("MainLeft=-30"), QStringLiteral("MainTop=20"),
          QStringLiteral("MainHeight=103"),  // Blue Glow adds its 3 pixels
          QStringLiteral("MainWidth=500"), QStringLiteral("EnableStartupTips=  1"),
          QStringLiteral("LastStartupTip=  1"), QStringLiteral("ImageSet=  0"), QStringLiteral("WFontSize=   8"),
          QStringLiteral("WFontName=Arial"), QStringLiteral("MainSkin=Blue Glow"), QStringLiteral("WFontStyle="),
          QStringLiteral("WFontColor=         1"), QStringLiteral("ColorA=ABCDEF"), QStringLiteral("ColorK=808022"),
          QStringLiteral("WarningDlgEnable=1111111111")})
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in: ") + lines.join(u'|')));
    // A screen left of the primary one has negative places: the sign is kept, or the window would
    // reopen mirrored onto another screen.
    QCOMPARE(MainLeft, -30);
}

void TestTFMain::clampRule_data()
{
    QTest::addColumn<QSize>("given");
    QTest::addColumn<QSize>("clamped");
    // Width is held between 400 and 700 and height at most 125: 800 by 300 becomes 700 by 125.
    QTest::newRow("too big") << QSize(800, 300) << QSize(700, 125);
    // Heights under 60 become 90, not 60: 300 by 40 becomes 400 by 90.
    QTest::newRow("too small") << QSize(300, 40) << QSize(400, 90);
    QTest::newRow("height 59 becomes 90") << QSize(500, 59) << QSize(500, 90);
    // 60 is the lowest height kept as given.
    QTest::newRow("height 60 stays") << QSize(500, 60) << QSize(500, 60);
    QTest::newRow("limits") << QSize(700, 125) << QSize(700, 125);
    QTest::newRow("width 400") << QSize(400, 100) << QSize(400, 100);
}

void TestTFMain::clampRule()
{
    QFETCH(QSize, given);
    QFETCH(QSize, clamped);
    QCOMPARE(TFMain::ClampMainSize(given), clamped);
}

void TestTFMain::storedHeightIsClamped_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QSize>("size");
    // Stored sizes go through the same clamp: height 300 drops to 125, width 900 to 700, and
    // height 40 jumps to 90.
    QTest::newRow("height 300") << QByteArray("[QUIZMARK]\r\nMainHeight=300\r\nMainWidth=650\r\n") << QSize(650, 125);
    QTest::newRow("height 40") << QByteArray("[QUIZMARK]\r\nMainHeight=40\r\nMainWidth=900\r\n") << QSize(700, 90);
}

void TestTFMain::storedHeightIsClamped()
{
    QFETCH(QByteArray, settings);
    QFETCH(QSize, size);
    writeSettings(settings);
    TFMain window({QStringLiteral("quizmark-learner")});
    window.show();
    QTRY_COMPARE(window.size(), size);
    // A resize by the user is clamped the same way.
    window.resize(1000, 20);
    QTRY_COMPARE(window.size(), QSize(700, 90));
}

void TestTFMain::offScreenPositionOpensAt10()
{
    // A place far outside any screen; both the globals and the window fall back to 10, 10.
    writeSettings("[QUIZMARK]\r\nMainLeft=5000\r\nMainTop=4000\r\n");
    TFMain window({QStringLiteral("quizmark-learner")});
    window.show();
    QCOMPARE(MainLeft, 10);
    QCOMPARE(MainTop, 10);
    QTRY_COMPARE(window.pos(), QPoint(10, 10));
}

void TestTFMain::heightDoesNotGrowFromRunToRun()
{
    // Blue Glow stores 3 pixels more than the window's height; the next start takes them off.
    int firstHeight = 0;
    for (int run = 0; run < 3; ++run) {
        TFMain window({QStringLiteral("quizmark-learner")});
        window.show();
        // The first run's height is the reference every later run must match.
        if (run == 0)
            firstHeight = window.height();
        QTRY_COMPARE(window.height(), firstHeight);
        QVERIFY(window.close());
        // Each close stores three pixels more than shown; the expected value is the same every
        // run, so the extra is never added twice.
        QCOMPARE(kit::IniFile(settingsPath()).readInt(QStringLiteral("QUIZMARK"), QStringLiteral("MainHeight"), 0),
                 firstHeight + 3);
        // Cache cleared so the next run reads the file just written.
        ResetSettingsCache();
    }
}

void TestTFMain::closeRefusedWhileLoading()
{
    TFMain window({QStringLiteral("quizmark-learner")});
    QSignalSpy closed(&window, &TFMain::closed);
    window.show();
    // A deck load in progress: close must be refused and no closed signal sent.
    LoadingDeck = true;
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(closed.count(), 0);
    // A refused close writes no exit settings, so WFontName, written only at close, is absent.
    QVERIFY(!settingsLines().join(u'|').contains(QStringLiteral("WFontName")));  // nothing written at exit
    LoadingDeck = false;
    // Once loading ends, the same close goes through and the signal fires once.
    QVERIFY(window.close());
    QCOMPARE(closed.count(), 1);
}

void TestTFMain::closeDuringTestEndsTheTestInstead()
{
    TFMain window({QStringLiteral("quizmark-learner")});
    TFQuestion question;
    // The question window is reached through the FQuestion global, which is cleared at the end
    // before the local is destroyed.
    FQuestion = &question;
    QSignalSpy closed(&window, &TFMain::closed);
    window.show();
    question.show();
    // An open test deck with a student ID, the state in which closing ends the test instead.
    DeckOpen = true;
    FileKind = fkTest;
    StudentID = QStringLiteral("AB12");
    kit::DialogScript script;
    script.answer(QStringLiteral("Warning"), kit::MsgResult::Yes);  // "Are you sure you're done with the test?"
    script.answer(QStringLiteral("Test Results Saved"));
    // close returns false: the main window stays and no closed signal is sent.
    QVERIFY(!window.close());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!question.isVisible());  // closing the question window ends the test
    QVERIFY(window.isVisible());
    QCOMPARE(closed.count(), 0);
    FQuestion = nullptr;
    DeckOpen = false;
}

void TestTFMain::switches_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("noPromotion");
    QTest::addColumn<bool>("noRetry");
    QTest::addColumn<bool>("autoPairTypes");
    QTest::addColumn<bool>("s");
    // Switches start with a slash and match in either case; the booleans follow the column order:
    // debug, noPromotion, noRetry, autoPairTypes, s.
    QTest::newRow("none") << QStringList{} << false << false << false << false << false;
    QTest::newRow("/d") << QStringList{QStringLiteral("/d")} << true << false << false << false << false;
    QTest::newRow("/D") << QStringList{QStringLiteral("/D")} << true << false << false << false << false;
    // A deck name among the switches does not disturb them.
    QTest::newRow("mixed case, deck") << QStringList{QStringLiteral("/h"), QStringLiteral("/N"), QStringLiteral("deck.qzs"),
                                                     QStringLiteral("/p"), QStringLiteral("/S")}
                                      << false << true << true << true << true;
    // A longer switch such as /DH and a letter without a slash set nothing.
    QTest::newRow("not a switch") << QStringList{QStringLiteral("/DH"), QStringLiteral("D")} << false << false << false
                                  << false << false;
}

void TestTFMain::switches()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, debug);
    QFETCH(bool, noPromotion);
    QFETCH(bool, noRetry);
    QFETCH(bool, autoPairTypes);
    QFETCH(bool, s);
    kit::DialogScript script;
    // The debug switch shows a message at the end of construction, which must be answered.
    if (debug)
        script.answer(ProductTitle);
    TFMain window(QStringList{QStringLiteral("/usr/bin/quizmark-learner")} + arguments);
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (debug)
        QCOMPARE(script.lastText(ProductTitle), QStringLiteral("End Of TFMain.FormCreate"));
    QCOMPARE(DebugSwitch, debug);
    QCOMPARE(NoPromotionSwitch, noPromotion);
    QCOMPARE(NoRetrySwitch, noRetry);
    QCOMPARE(AutoPairTypesSwitch, autoPairTypes);
    QCOMPARE(SSwitch, s);
    // ParamArr keeps the program path at 0 and each argument, in order, after it.
    QCOMPARE(ParamArr[0], QStringLiteral("/usr/bin/quizmark-learner"));
    for (int i = 0; i < arguments.size(); ++i)
        QCOMPARE(ParamArr[static_cast<size_t>(i + 1)], arguments[i]);
}

void TestTFMain::notWritableAppDataEndsWithoutSettings()
{
    // A plain file where the settings folder's parent should be: nothing can be created below it
    // (permissions alone would not stop a test run as root).
    QVERIFY(QDir(m_home->path() + QStringLiteral("/.config/Northgrove Software")).removeRecursively());
    QDir().mkpath(m_home->path() + QStringLiteral("/.config"));
    // A plain file in place of the folder.
    QFile blocker(m_home->path() + QStringLiteral("/.config/Northgrove Software"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    kit::DialogScript script;
    script.answer(ProductTitle);
    TFMain window({QStringLiteral("quizmark-learner")});
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The message names AppDataDir.
    QCOMPARE(script.lastText(ProductTitle),
             QStringLiteral("The program cannot write to Quizmark's application data directory ") + AppDataDir +
                 QStringLiteral(". Because of this malfunction the program cannot proceed."));
    // The start asks to end, and no settings path is set or read.
    QVERIFY(TerminateRequested());
    QVERIFY(ProgramSettingsPath.isEmpty());
    QCOMPARE(MainLeft, 10);  // nothing was read either
    QVERIFY(!QFileInfo::exists(settingsPath()));

    // Shut-down without the event loop writes nothing anywhere.
    const QStringList before = QDir(m_home->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    window.show();
    window.hide();
    // The home listing must be unchanged after show and hide.
    QCOMPARE(QDir(m_home->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestTFMain::tipsCancelledAtStartEndsWithoutSettings()
{
    // Tips on, with tip 4 the last shown.
    writeSettings("[QUIZMARK]\r\nEnableStartupTips=1\r\nLastStartupTip=4\r\n");
    kit::DialogScript script;
    script.modal(QStringLiteral("Tip of the Day"), [](QDialog* form) {
        // BitBtn4 cancels the tip dialog, and the dialog's result is passed back as the modal's
        // result.
        form->findChild<QPushButton*>(QStringLiteral("BitBtn4"))->click();
        return form->result();
    });
    {
        TFMain window({QStringLiteral("quizmark-learner")});
        QVERIFY2(script.done(), qPrintable(script.why()));
        QVERIFY(TerminateRequested());
        window.show();
        window.hide();
    }
    // Missing defaults were written at the start, but nothing of this run's exit: the tip stays.
    const kit::IniFile ini(settingsPath());
    // LastStartupTip is still 4 and tips are still on: the exit of a run that asked to end wrote
    // nothing.
    QCOMPARE(ini.readString(QStringLiteral("QUIZMARK"), QStringLiteral("LastStartupTip")), QStringLiteral("4"));
    QCOMPARE(ini.readString(QStringLiteral("QUIZMARK"), QStringLiteral("EnableStartupTips")), QStringLiteral("1"));
}

void TestTFMain::noskinsFileGivesNoneWithoutWriting()
{
    // An empty noskins.txt in the current folder, which is the home, switches skins off.
    QFile marker(m_home->filePath(QStringLiteral("noskins.txt")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    writeSettings("[QUIZMARK]\r\n");
    TFMain window({QStringLiteral("quizmark-learner")});
    QCOMPARE(MainSkin, QStringLiteral("None"));
    // None is used without being stored.
    QVERIFY(!kit::IniFile(settingsPath()).hasKey(QStringLiteral("QUIZMARK"), QStringLiteral("MainSkin")));
    window.show();
    // No skin means no application style sheet.
    QVERIFY(qApp->styleSheet().isEmpty());
}

void TestTFMain::refusedSkinIsSaidOnce()
{
    // A skin whose picture Qt would decode at a cost out of all proportion is not used, and the
    // user is told so once, not left with the plain style unexplained.
    writeSettings("[QUIZMARK]\r\nMainSkin=Huge\r\nEnableStartupTips=0\r\n");
    TFMain* made = nullptr;
    {
        kit::DialogScript script;
        script.answer(QStringLiteral("Skin Not Used"));
        // The skin's files go into the shared folder the start fills, before the window shows.
        QImage picture(4096, 4096, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        const QString skins = kit::Folders::sharedFiles() + QStringLiteral("/Skins");
        QVERIFY(QDir().mkpath(skins));
        QVERIFY(picture.save(skins + QStringLiteral("/huge.png"), "PNG"));
        QFile skin(skins + QStringLiteral("/Huge.skn"));
        QVERIFY(skin.open(QIODevice::WriteOnly));
        skin.write("PanelColor=#204060\nQPushButton { border-image: url(huge.png) 4 4 4 4; }\n");
        skin.close();
        // Built inside the script's block, so FormShow's message is answered and checked there,
        // then kept alive past the block by the unique_ptr below.
        made = new TFMain({QStringLiteral("quizmark-learner")});
        made->FormShow();
        QVERIFY2(script.done(), qPrintable(script.why()));
        const QString said = script.lastText(QStringLiteral("Skin Not Used"));
        QVERIFY2(said.contains(QLatin1String("\"Huge\"")) && said.contains(QLatin1String("pixels")), qPrintable(said));
    }
    std::unique_ptr<TFMain> window(made);
    // The setting keeps the name Huge while the skin actually applied is none.
    QCOMPARE(MainSkin, QStringLiteral("Huge"));
    QCOMPARE(kit::Skins::current().name, kit::Skins::none());
    // Shown again (the tips, the options dialog), the same skin is not told about twice.
    kit::DialogScript quiet;
    window->FormShow();
    QVERIFY2(quiet.done(), qPrintable(quiet.why()));
}

void TestTFMain::firstStartCopiesTutorialAndCheers()
{
    {
        TFMain window({QStringLiteral("quizmark-learner")});
        window.show();
        QCOMPARE(kit::Skins::current().name, QStringLiteral("Blue Glow"));
    }
    QVERIFY(QFileInfo(MyFilesDir).isDir());
    QVERIFY(QFileInfo::exists(MyFilesDir + QStringLiteral("/Tutorial/TUTORIAL.QZS")));
    QVERIFY(QFileInfo(MyFilesDir + QStringLiteral("/Cheers")).isDir());
    QVERIFY(QFileInfo::exists(SharedFilesDir + QStringLiteral("/Skins/Blue Glow.skn")));
    // Skin reset to None so its style sheet does not carry into later tests.
    kit::Skins::apply(SharedFilesDir, QStringLiteral("None"));
}

void TestTFMain::exceptionIsShownAndProgramGoesOn()
{
    TFMain window({QStringLiteral("quizmark-learner")});
    kit::DialogScript script;
    script.answer(ProductTitle);
    // handleException shows the text unchanged under ProductTitle and returns, with the window
    // still alive.
    QmApplication::handleException(QStringLiteral("Cannot delete the work folder"));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(ProductTitle), QStringLiteral("Cannot delete the work folder"));
}

QM_TEST_MAIN(TestTFMain)
#include "tst_TFMain.moc"
