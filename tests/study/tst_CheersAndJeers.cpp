/*
 * Tests the cheers-and-jeers object. It finds sound files for right and wrong answers by a name
 * prefix, picks among them without repeats until every file has played, and plays one only every
 * so many answers. The first half calls CreateCheersAndJeers, PlayCheer, PlayJeer and
 * FreeCheersAndJeers directly against a fake media backend, reading its log to see what played.
 * The second half goes through the main, question and answer windows, where opening a deck and the
 * answer buttons drive the same object. cleanup frees the object before the player it plays
 * through.
 */
#include "study/CandJObj.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/fakes/FakeMediaBackend.h"

#include "core/DeckFiles.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Dialogs.h"
#include "kit/base/IniFile.h"
#include "kit/media/MediaPlayer.h"
#include "main/TFMain.h"
#include "study/StudyHooks.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace qm;
using Kind = TCandJObj::Kind;
using qm::test::FakeMediaBackend;

namespace {

// Exact texts of the two messages shown when a kind has no usable file; the tests expect the cheer
// message first.
const QString Cheer1 = QStringLiteral("This file does not have at least one Cheer available.  The Enable Cheers option "
                                      "will be deselected.");
const QString Jeer1 = QStringLiteral("This file does not have at least one Jeer available.  The Enable Jeers option "
                                     "will be deselected.");

// The plain message box's caption: the application title (the main window sets it).
QString caption()
{
    // The tests that expect the no-files messages answer those boxes by this caption.
    return kit::Dialogs::applicationTitle();
}

/// The files the fake player opened and played to the end, in order.
QStringList played()
{
    // A file counts only when its "open " entry is followed at once by "play", so a file that
    // opened but never started is left out; mid(5) drops the five characters of "open ". For
    // example, the log {open a.wav, play, open b.wav} gives {a.wav}.
    QStringList files;
    const QStringList& log = FakeMediaBackend::log();
    for (int i = 0; i + 1 < log.size(); ++i) {
        if (log[i].startsWith(QLatin1String("open ")) && log[i + 1] == QLatin1String("play"))
            files << log[i].mid(5);
    }
    return files;
}

} // namespace

class TestCheersAndJeers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void threeFilesPlayOnceEachPerCycle();
    void sixtyFilesGiveFifty();
    void listing_data();
    void listing();
    void folder_data();
    void folder();
    void noFilesAnywhere_data();
    void noFilesAnywhere();
    void counterStart_data();
    void counterStart();
    void counting_data();
    void counting();
    void loweredRateStillCheers();
    void nothingWithoutCheersOrPlayer();
    void brokenFileIsPassedOverSilently_data();
    void brokenFileIsPassedOverSilently();
    void createReplacesThePrevious();

    void answerWindowPlaysCheersAndJeers();
    void shippedCheersServeADeckWithoutItsOwn();
    void deckOpenMakesCheersOnce();
    void deckWithoutCheersKeepsThemOff();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    void makeFiles(const QString& folder, const QStringList& names);
    void openMainWindow();

    std::unique_ptr<QTemporaryDir> m_dir;
    // m_player has the test object as parent but is deleted in cleanup, before the fake backend is
    // uninstalled. The window pointers are filled only by openMainWindow.
    kit::MediaPlayer* m_player = nullptr;
    std::unique_ptr<TFMain> m_main;
    std::unique_ptr<TFQuestion> m_question;
    std::unique_ptr<TFAnswer> m_answer;
};

void TestCheersAndJeers::init()
{
    ResetProgramState();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // DeckPath lies in deck, which makes that the deck's own cheers folder; mine/Cheers, under
    // MyFilesDir, is the fallback and starts empty.
    QDir().mkpath(path(QStringLiteral("deck")));
    QDir().mkpath(path(QStringLiteral("mine/Cheers")));
    DeckPath = path(QStringLiteral("deck/lesson.qzs"));
    MyFilesDir = path(QStringLiteral("mine"));
    // A fixed seed makes the picks and the drawn counter starts repeat from run to run.
    SetFixedRandomSeedForTests(20261212u);
    // The fake backend is installed before the player is made, and its log records what the player
    // opens and plays.
    FakeMediaBackend::install();
    m_player = new kit::MediaPlayer(this);
}

void TestCheersAndJeers::cleanup()
{
    // The globals are cleared before the windows they point at are destroyed.
    FQuestion = nullptr;
    FAnswer = nullptr;
    m_question.reset();
    m_answer.reset();
    FMain = nullptr;
    m_main.reset();
    // The object is freed while its player still exists, and the player goes before the fake
    // backend is uninstalled.
    FreeCheersAndJeers();
    delete m_player;
    m_player = nullptr;
    FakeMediaBackend::uninstall();
    SetFixedRandomSeedForTests(std::nullopt);
    ResetSettingsCache();
    m_dir.reset();
}

void TestCheersAndJeers::makeFiles(const QString& folder, const QStringList& names)
{
    // Every file gets the same sound bytes; only the names tell cheers from jeers.
    QDir().mkpath(path(folder));
    for (const QString& name : names)
        qm::test::writeFile(path(folder + QLatin1Char('/') + name), qm::test::soundBytes());
}

// ---------------------------------------------------------------- the object

void TestCheersAndJeers::threeFilesPlayOnceEachPerCycle()
{
    // Three cheers and one jeer lie in the deck folder, and CRate 1 makes every call play.
    makeFiles(QStringLiteral("deck"), {QStringLiteral("CJC1.wav"), QStringLiteral("CJC2.wav"),
                                       QStringLiteral("CJC3.wav"), QStringLiteral("CJJ1.wav")});
    EnableC = 1;
    EnableJ = 1;
    CRate = 1;
    CreateCheersAndJeers();
    QCOMPARE(CheersAndJeers->CheerFiles.size(), 3);
    QCOMPARE(CheersAndJeers->CheersLeft, 3);

    for (int cycle = 0; cycle < 3; ++cycle) {
        FakeMediaBackend::log().clear();
        for (int i = 0; i < 3; ++i)
            PlayCheer(m_player);
        const QStringList files = played();
        QCOMPARE(files.size(), 3);
        // The three plays of a cycle are three different files.
        QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), 3);
        for (const QString& file : files)
            QVERIFY2(CheersAndJeers->CheerFiles.contains(file), qPrintable(file));
        // The last pick of a cycle starts the next one with every file available again.
        QCOMPARE(CheersAndJeers->CheersLeft, 3);
        QVERIFY(std::none_of(CheersAndJeers->FileUsed.begin(), CheersAndJeers->FileUsed.begin() + 3,
                             [](bool used) { return used; }));
    }
    // A fourth cheer is one of the three again.
    FakeMediaBackend::log().clear();
    PlayCheer(m_player);
    QCOMPARE(played().size(), 1);
    QVERIFY(CheersAndJeers->CheerFiles.contains(played().first()));
    // The fourth pick starts a new cycle, so one of the three files is now used and two are left.
    QCOMPARE(CheersAndJeers->CheersLeft, 2);
    QCOMPARE(EnableC, 1);
}

void TestCheersAndJeers::sixtyFilesGiveFifty()
{
    QStringList names;
    // Names are padded to two digits, CJJ00 to CJJ59; for example, i = 7 gives CJJ07.mp3.
    for (int i = 0; i < 60; ++i)
        names << QStringLiteral("CJJ%1.mp3").arg(i, 2, 10, QLatin1Char('0'));
    names << QStringLiteral("CJC.wav");
    makeFiles(QStringLiteral("deck"), names);
    EnableJ = 1;
    JRate = 1;
    CreateCheersAndJeers();
    // The sixty jeers are cut down to MaxFiles when listed.
    QCOMPARE(CheersAndJeers->JeerFiles.size(), TCandJObj::MaxFiles);
    QCOMPARE(CheersAndJeers->JeersLeft, TCandJObj::MaxFiles);

    for (int i = 0; i < TCandJObj::MaxFiles; ++i)
        PlayJeer(m_player);
    const QStringList files = played();
    QCOMPARE(files.size(), TCandJObj::MaxFiles);
    // Playing MaxFiles jeers plays each listed file exactly once.
    QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), TCandJObj::MaxFiles);
    // The jeers never touch the cheers' half of the flags.
    QCOMPARE(CheersAndJeers->CheersLeft, 1);
}

void TestCheersAndJeers::listing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");  // "file", "dir" or "fifo"
    QTest::addColumn<bool>("listed");
    QTest::newRow("sound") << "CJC01.wav" << "file" << true;
    QTest::newRow("video") << "CJC02.mpg" << "file" << true;
    QTest::newRow("other case") << "cjc03.WAV" << "file" << true;
    QTest::newRow("mixed case prefix") << "CjC04.Mp3" << "file" << true;
    QTest::newRow("folder") << "CJCdir" << "dir" << false;
    QTest::newRow("folder with a sound name") << "CJCdir.wav" << "dir" << false;
    QTest::newRow("text file") << "CJC.txt" << "file" << false;
    QTest::newRow("no extension") << "CJCnoise" << "file" << false;
    QTest::newRow("picture") << "CJC05.png" << "file" << false;
    QTest::newRow("prefix elsewhere in the name") << "xCJC06.wav" << "file" << false;
    QTest::newRow("jeer is not a cheer") << "CJJ07.wav" << "file" << false;
    QTest::newRow("named pipe") << "CJC08.wav" << "fifo" << false;
}

void TestCheersAndJeers::listing()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, listed);
    const QString folder = path(QStringLiteral("list"));
    QDir().mkpath(folder);
    const QString full = folder + QLatin1Char('/') + name;
    // A folder or a named pipe is made under a sound-like name, to check that only regular files
    // are listed.
    if (kind == QLatin1String("dir"))
        QVERIFY(QDir().mkpath(full));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(full).constData(), 0600), 0);
    else
        qm::test::writeFile(full, qm::test::soundBytes());

    // The rows assert a CJC prefix at the very start of the name in any case, and a wav, mpg or
    // mp3 extension in any case. Folders, pipes and jeer files are not listed.
    const QStringList files = TCandJObj::ListFiles(folder, Kind::Cheer);
    // A listed file comes back as its absolute path.
    QCOMPARE(files, listed ? QStringList{QFileInfo(full).absoluteFilePath()} : QStringList{});
}

// mine/Cheers gets one file of each kind in every row, as the fallback. The deck folder wins only
// when it holds a playable file of each kind. A chosen folder that lacks one kind falls back to
// mine/Cheers, not to a deck folder that has both.
void TestCheersAndJeers::folder_data()
{
    QTest::addColumn<QStringList>("deckFiles");
    QTest::addColumn<QStringList>("chosenFiles");
    QTest::addColumn<bool>("useCJDIR");
    QTest::addColumn<QString>("expected");  // relative to the temporary folder
    const QStringList both{QStringLiteral("CJC1.wav"), QStringLiteral("CJJ1.wav")};
    QTest::newRow("deck folder with both kinds") << both << QStringList{} << false << "deck";
    QTest::newRow("deck folder with cheers only") << QStringList{QStringLiteral("CJC1.wav")} << QStringList{} << false
                                                  << "mine/Cheers";
    QTest::newRow("deck folder with jeers only") << QStringList{QStringLiteral("CJJ1.wav")} << QStringList{} << false
                                                 << "mine/Cheers";
    // CJC.txt is not playable, so this deck folder has no cheer.
    QTest::newRow("only files that cannot play") << QStringList{QStringLiteral("CJC.txt"), QStringLiteral("CJJ1.wav")}
                                                 << QStringList{} << false << "mine/Cheers";
    QTest::newRow("chosen folder") << both << both << true << "chosen";
    QTest::newRow("chosen folder without jeers") << both << QStringList{QStringLiteral("CJC1.wav")} << true
                                                 << "mine/Cheers";
}

void TestCheersAndJeers::folder()
{
    QFETCH(QStringList, deckFiles);
    QFETCH(QStringList, chosenFiles);
    QFETCH(bool, useCJDIR);
    QFETCH(QString, expected);
    makeFiles(QStringLiteral("deck"), deckFiles);
    makeFiles(QStringLiteral("chosen"), chosenFiles);
    makeFiles(QStringLiteral("mine/Cheers"), {QStringLiteral("CJC9.wav"), QStringLiteral("CJJ9.wav")});
    UseCJDIR = useCJDIR ? 1 : 0;
    // CJDIR is given with a trailing slash.
    CJDIR = path(QStringLiteral("chosen")) + QLatin1Char('/');
    QCOMPARE(QDir(TCandJObj::CheersFolder()).absolutePath(), QDir(path(expected)).absolutePath());

    EnableC = 1;
    EnableJ = 1;
    // Both kinds come from the folder that CheersFolder reports, one file each.
    CreateCheersAndJeers();
    QCOMPARE(CheersAndJeers->CheerFiles.size(), 1);
    QCOMPARE(CheersAndJeers->JeerFiles.size(), 1);
    QCOMPARE(QFileInfo(CheersAndJeers->CheerFiles.first()).absolutePath(), QDir(path(expected)).absolutePath());
    QCOMPARE(QFileInfo(CheersAndJeers->JeerFiles.first()).absolutePath(), QDir(path(expected)).absolutePath());
}

void TestCheersAndJeers::noFilesAnywhere_data()
{
    QTest::addColumn<int>("enableC");
    QTest::addColumn<int>("enableJ");
    QTest::newRow("both on") << 1 << 1;
    // The messages come whichever kind was asked for.
    QTest::newRow("jeers only") << 0 << 1;
}

void TestCheersAndJeers::noFilesAnywhere()
{
    QFETCH(int, enableC);
    QFETCH(int, enableJ);
    // Neither a text file nor a folder with the cheer prefix counts, and init left mine/Cheers
    // empty.
    makeFiles(QStringLiteral("deck"), {QStringLiteral("CJC.txt")});
    QDir().mkpath(path(QStringLiteral("deck/CJCdir")));
    EnableC = enableC;
    EnableJ = enableJ;
    {
        kit::DialogScript script;
        // Two boxes are scripted, each answered by the plain caption.
        script.answer(caption()).answer(caption());
        CreateCheersAndJeers();
        QVERIFY2(script.done(), qPrintable(script.why()));
        QCOMPARE(script.seen().size(), 2);
        QCOMPARE(script.seen()[0].text, Cheer1);
        QCOMPARE(script.seen()[1].text, Jeer1);
    }
    QCOMPARE(EnableC, 0);
    QCOMPARE(EnableJ, 0);
    QVERIFY(CheersAndJeers->CheerFiles.isEmpty());
    QVERIFY(CheersAndJeers->JeerFiles.isEmpty());
    // Nothing to play, and nothing breaks when asked anyway.
    PlayCheer(m_player);
    PlayJeer(m_player);
    QVERIFY(played().isEmpty());
}

void TestCheersAndJeers::counterStart_data()
{
    // The rows fit a start drawn from 1 to rate − 1 when the rate is above 1, and fixed at 1
    // otherwise. Rate 3 starts at 1 or 2, and rate 10 anywhere from 1 to 9.
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("rate 1") << 1 << 1 << 1;
    QTest::newRow("rate 3") << 3 << 1 << 2;
    QTest::newRow("rate 10") << 10 << 1 << 9;
    QTest::newRow("rate 0 reads as 1") << 0 << 1 << 1;
    QTest::newRow("negative rate reads as 1") << -7 << 1 << 1;
}

void TestCheersAndJeers::counterStart()
{
    QFETCH(int, rate);
    QFETCH(int, low);
    QFETCH(int, high);
    // mine/Cheers gets one file of each kind, so the object has files for both.
    makeFiles(QStringLiteral("mine/Cheers"), {QStringLiteral("CJC1.wav"), QStringLiteral("CJJ1.wav")});
    CRate = rate;
    JRate = rate;
    QSet<int> cheerStarts;
    // Forty seeds, spread out by multiplying by 7919, give forty fresh objects and forty draws.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        SetFixedRandomSeedForTests(seed * 7919u);
        CreateCheersAndJeers();
        QVERIFY(CheersAndJeers->CheerCounter >= low && CheersAndJeers->CheerCounter <= high);
        QVERIFY(CheersAndJeers->JeerCounter >= low && CheersAndJeers->JeerCounter <= high);
        cheerStarts.insert(CheersAndJeers->CheerCounter);
    }
    // The start is drawn, not fixed: over forty draws both ends of a short range come up.
    QVERIFY(cheerStarts.contains(low));
    QVERIFY(cheerStarts.contains(high));
}

void TestCheersAndJeers::counting_data()
{
    QTest::addColumn<bool>("cheer");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("pattern");  // one letter per answer: x plays, . counts
    // The rows fit this rule: an answer plays when the counter has reached the rate and resets it
    // to 1; otherwise it adds one. From 2 at rate 3, the first answer counts to 3 and the second
    // plays, giving ".x". From 7 at rate 2, the first answer already plays.
    QTest::newRow("every right answer") << true << 1 << 1 << "xxxx";
    QTest::newRow("every third from 1") << true << 3 << 1 << "..x..x..x";
    QTest::newRow("every third from 2") << true << 3 << 2 << ".x..x..x";
    QTest::newRow("rate lowered below the count") << true << 2 << 7 << "x.x.x";
    QTest::newRow("rate 0 reads as 1") << true << 0 << 1 << "xxx";
    QTest::newRow("every second wrong answer") << false << 2 << 1 << ".x.x.x";
    QTest::newRow("jeer rate lowered below the count") << false << 3 << 40 << "x..x";
    QTest::newRow("negative jeer rate reads as 1") << false << -2 << 5 << "xxx";
}

void TestCheersAndJeers::counting()
{
    QFETCH(bool, cheer);
    QFETCH(int, rate);
    QFETCH(int, start);
    QFETCH(QString, pattern);
    makeFiles(QStringLiteral("mine/Cheers"), {QStringLiteral("CJC1.wav"), QStringLiteral("CJJ1.wav")});
    CreateCheersAndJeers();
    (cheer ? CRate : JRate) = rate;
    (cheer ? CheersAndJeers->CheerCounter : CheersAndJeers->JeerCounter) = start;
    QString seen;
    for (int i = 0; i < pattern.size(); ++i) {
        FakeMediaBackend::log().clear();
        if (cheer)
            PlayCheer(m_player);
        else
            PlayJeer(m_player);
        seen += played().isEmpty() ? QLatin1Char('.') : QLatin1Char('x');
    }
    QCOMPARE(seen, pattern);
}

void TestCheersAndJeers::loweredRateStillCheers()
{
    makeFiles(QStringLiteral("deck"), {QStringLiteral("CJC1.wav"), QStringLiteral("CJJ1.wav")});
    EnableC = 1;
    CRate = 6;
    CreateCheersAndJeers();
    // Answer right until the count is high, then lower the rate below it as the options may.
    while (CheersAndJeers->CheerCounter < 5) {
        PlayCheer(m_player);
        // The log is never cleared in this test, so played() gives running totals, and it stays
        // empty until the rate is lowered. If the drawn start is already 5, the loop does not run.
        QVERIFY(played().isEmpty());
    }
    CRate = 2;
    PlayCheer(m_player);
    // A counter above the new rate plays at once and goes back to 1.
    QCOMPARE(played().size(), 1);
    QCOMPARE(CheersAndJeers->CheerCounter, 1);
    PlayCheer(m_player);
    PlayCheer(m_player);
    // Of the next two answers, one counts and one plays, bringing the total to 2.
    QCOMPARE(played().size(), 2);
}

void TestCheersAndJeers::nothingWithoutCheersOrPlayer()
{
    makeFiles(QStringLiteral("deck"), {QStringLiteral("CJC1.wav"), QStringLiteral("CJJ1.wav")});
    EnableC = 1;
    EnableJ = 1;
    // No object has been made yet, so both calls play nothing even though both options are on.
    QVERIFY(!CheersAndJeers);
    PlayCheer(m_player);
    PlayJeer(m_player);
    QVERIFY(FakeMediaBackend::log().isEmpty());
    FreeCheersAndJeers();  // nothing to free: nothing happens

    CreateCheersAndJeers();
    const int counter = CheersAndJeers->CheerCounter;
    // A null player neither plays nor moves the counter.
    PlayCheer(nullptr);
    QVERIFY(FakeMediaBackend::log().isEmpty());
    QCOMPARE(CheersAndJeers->CheerCounter, counter);
}

void TestCheersAndJeers::brokenFileIsPassedOverSilently_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("plays"); // play() calls: a file that opens is started
    QTest::newRow("does not open") << "CJCbroken.wav" << 0;
    // Both rows open the file on each of the two cheers; only the file that opens is started.
    QTest::newRow("no decoder: fails once it plays") << "CJCundecodable.mid" << 2;
}

// A reward is not worth interrupting the study: the failure ends the wait, and nothing is said,
// not even later from the event loop.
void TestCheersAndJeers::brokenFileIsPassedOverSilently()
{
    QFETCH(QString, file);
    QFETCH(int, plays);
    makeFiles(QStringLiteral("deck"), {file, QStringLiteral("CJJ1.wav")});
    EnableC = 1;
    CRate = 1;
    CreateCheersAndJeers();
    // The script has no entries: any message box would make done() fail.
    kit::DialogScript script;  // no message at all
    // The answer window's player tells the window of a file that does not play; not of a cheer.
    QStringList reported;
    connect(m_player, &kit::MediaPlayer::failed, this, [&reported](const QString& name) { reported << name; });
    PlayCheer(m_player);
    PlayCheer(m_player);
    // Pending events are run so that a failure queued on the event loop would arrive before the
    // checks.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(reported, QStringList());
    // Each of the two cheers opens the single cheer file again. With rate 1 the counter stays at
    // 1, and the one-file cycle leaves one file available.
    QCOMPARE(FakeMediaBackend::log().count(QStringLiteral("open ") + CheersAndJeers->CheerFiles.first()), 2);
    QCOMPARE(FakeMediaBackend::log().count(QStringLiteral("play")), plays);
    QCOMPARE(CheersAndJeers->CheerCounter, 1);
    QCOMPARE(CheersAndJeers->CheersLeft, 1);
}

void TestCheersAndJeers::createReplacesThePrevious()
{
    makeFiles(QStringLiteral("deck"), {QStringLiteral("CJC1.wav"), QStringLiteral("CJJ1.wav")});
    CreateCheersAndJeers();
    CheersAndJeers->CheerCounter = 99;
    // A second cheer file is added after the first object was made.
    makeFiles(QStringLiteral("deck"), {QStringLiteral("CJC2.wav")});
    CreateCheersAndJeers();
    QCOMPARE(CheersAndJeers->CheerFiles.size(), 2);
    // The new object lists both files and draws its counter again, replacing the 99.
    QCOMPARE(CheersAndJeers->CheerCounter, 1);
    FreeCheersAndJeers();
    QVERIFY(!CheersAndJeers);
}

// ---------------------------------------------------------------- in the program

void TestCheersAndJeers::openMainWindow()
{
    // The program gets a private home folder, with startup tips off, before the main window is
    // built. State and settings are reset once that home is in place.
    const QString home = path(QStringLiteral("home"));
    QDir().mkpath(home);
    qm::test::usePrivateHome(home);
    qm::test::switchOffStartupTips();
    ResetProgramState();
    ResetSettingsCache();
    m_main = std::make_unique<TFMain>(QStringList{QStringLiteral("quizmark-learner")});
    // The main, question and answer windows are reached through these globals while the test runs.
    FMain = m_main.get();
    m_question = std::make_unique<TFQuestion>();
    FQuestion = m_question.get();
    m_answer = std::make_unique<TFAnswer>();
    FAnswer = m_answer.get();
}

void TestCheersAndJeers::answerWindowPlaysCheersAndJeers()
{
    openMainWindow();
    makeFiles(QStringLiteral("deck"), {QStringLiteral("CJC1.wav"), QStringLiteral("CJJ1.wav")});
    DeckPath = path(QStringLiteral("deck/lesson.qzs"));
    EnableC = 1;
    EnableJ = 1;
    CRate = 1;
    JRate = 1;
    // The main window installs the hooks through which the answer window's buttons reach the
    // cheers.
    QVERIFY(StudyHooks.PlayCheer && StudyHooks.PlayJeer);
    m_main->CreateCheersAndJeers();
    QVERIFY(CheersAndJeers);

    FakeMediaBackend::log().clear();
    m_answer->BBCorrect->click();
    QCOMPARE(played(), QStringList{path(QStringLiteral("deck/CJC1.wav"))});
    // The cheer plays on the answer window's own player.
    QCOMPARE(m_answer->player()->fileName(), path(QStringLiteral("deck/CJC1.wav")));
    FakeMediaBackend::log().clear();
    m_answer->BBIncorrect->click();
    QCOMPARE(played(), QStringList{path(QStringLiteral("deck/CJJ1.wav"))});

    // A kind switched off is neither played nor counted.
    EnableC = 0;
    const int counter = CheersAndJeers->CheerCounter;
    FakeMediaBackend::log().clear();
    m_answer->BBCorrect->click();
    QVERIFY(played().isEmpty());
    QCOMPARE(CheersAndJeers->CheerCounter, counter);

    m_main->FreeCheersAndJeers();
    QVERIFY(!CheersAndJeers);
    EnableC = 1;
    m_answer->BBCorrect->click();  // no cheers object: silence
    QVERIFY(played().isEmpty());
}

void TestCheersAndJeers::shippedCheersServeADeckWithoutItsOwn()
{
    openMainWindow();  // a first start: the shipped cheers are copied to the user's files
    const QString cheers = MyFilesDir + QStringLiteral("/Cheers");
    // The copied folder holds files of both kinds.
    QVERIFY2(!TCandJObj::ListFiles(cheers, Kind::Cheer).isEmpty(), qPrintable(cheers));
    QVERIFY(!TCandJObj::ListFiles(cheers, Kind::Jeer).isEmpty());
    makeFiles(QStringLiteral("deck"), {QStringLiteral("CJC1.wav")});  // no jeers of its own
    DeckPath = path(QStringLiteral("deck/lesson.qzs"));
    EnableC = 1;
    EnableJ = 1;
    kit::DialogScript script;  // no message: both kinds are found
    m_main->CreateCheersAndJeers();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(EnableC, 1);
    QCOMPARE(EnableJ, 1);
    // With no jeer in the deck folder, both kinds come from the user's Cheers folder. Each file
    // holds WAV data, which starts with "RIFF".
    for (const QString& file : CheersAndJeers->CheerFiles + CheersAndJeers->JeerFiles) {
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(cheers).absoluteFilePath());
        QVERIFY2(qm::test::readFile(file).startsWith("RIFF"), qPrintable(file));
    }
}

void TestCheersAndJeers::deckOpenMakesCheersOnce()
{
    openMainWindow();
    const QString deck = path(QStringLiteral("deck/lesson.qzs"));
    qm::test::writeFile(deck, "Q1=One?\r\nA1=1\r\nQ2=Two?\r\nA2=2\r\nQ3=Three?\r\nA3=3\r\n");
    makeFiles(QStringLiteral("deck"), {QStringLiteral("CJC1.wav"), QStringLiteral("CJJ1.wav")});
    // One script with no entries covers both openings, so no message box may appear.
    kit::DialogScript script;
    // A first opening with the built-in options (cheers off) makes nothing.
    DeckPath = deck;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY(DeckOpen);
    QVERIFY(!CheersAndJeers);
    m_main->FileExitQA->trigger();
    QVERIFY(!DeckOpen);
    {
        // The options are written to the deck's companion file between the openings, so the second
        // opening reads cheers on at rate 4.
        kit::IniFile companion(CompanionPathFor(deck));
        companion.writeInt(SettingsSection, QStringLiteral("EnableC"), 1);
        companion.writeInt(SettingsSection, QStringLiteral("CRate"), 4);
        QVERIFY(companion.save());
    }

    DeckPath = deck;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(EnableC, 1);
    QVERIFY(CheersAndJeers);
    QCOMPARE(CheersAndJeers->CheerFiles, QStringList{path(QStringLiteral("deck/CJC1.wav"))});
    // Rate 4 gives a start from 1 to 3, as in counterStart.
    QVERIFY(CheersAndJeers->CheerCounter >= 1 && CheersAndJeers->CheerCounter <= 3);

    // Closing the program frees them.
    m_main->close();
    QVERIFY(!CheersAndJeers);
}

void TestCheersAndJeers::deckWithoutCheersKeepsThemOff()
{
    openMainWindow();
    // With the user's Cheers folder gone and no files beside the deck, there is nowhere to find
    // either kind.
    QVERIFY(QDir(MyFilesDir + QStringLiteral("/Cheers")).removeRecursively());
    const QString deck = path(QStringLiteral("deck/lesson.qzs"));
    qm::test::writeFile(deck, "Q1=One?\r\nA1=1\r\nQ2=Two?\r\nA2=2\r\nQ3=Three?\r\nA3=3\r\n");
    DeckPath = deck;
    StartFromBeginning = 1;
    m_main->InitQZSFile();
    m_main->FileExitQA->trigger();
    QVERIFY(!DeckOpen);
    {
        kit::IniFile companion(CompanionPathFor(deck));
        companion.writeInt(SettingsSection, QStringLiteral("EnableC"), 1);
        companion.writeInt(SettingsSection, QStringLiteral("EnableJ"), 1);
        QVERIFY(companion.save());
    }

    {
        kit::DialogScript script;
        script.answer(caption()).answer(caption());
        DeckPath = deck;
        StartFromBeginning = 1;
        m_main->InitQZSFile();
        QVERIFY2(script.done(), qPrintable(script.why()));
        QCOMPARE(script.seen()[0].text, Cheer1);
        QCOMPARE(script.seen()[1].text, Jeer1);
    }
    QVERIFY(DeckOpen);
    QCOMPARE(EnableC, 0);
    QCOMPARE(EnableJ, 0);
    // The deck's options keep them off: the next opening asks nothing.
    m_main->FileExitQA->trigger();
    QVERIFY(!DeckOpen);
    // The companion file was written back on closing. The default 9 tells a missing key from a
    // stored 0.
    const kit::IniFile companion(CompanionPathFor(deck));
    QCOMPARE(companion.readInt(SettingsSection, QStringLiteral("EnableC"), 9), 0);
    QCOMPARE(companion.readInt(SettingsSection, QStringLiteral("EnableJ"), 9), 0);
}

QM_TEST_MAIN(TestCheersAndJeers)
#include "tst_CheersAndJeers.moc"
