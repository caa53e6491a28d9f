/*
 * Feeds the deck loader, the saver and the fuzz checks inputs no ordinary save would write: a deck
 * table claiming far more pairs than its bytes hold, a save under a tiny file-size limit, and
 * every kept fuzz input and seed archive. Decks open through openDeck, which sets the globals the
 * program sets before a load, and expected dialogs are answered by a DialogScript. init gives each
 * test a fresh temporary folder for the settings and shared files, and a fixed Today; cleanup
 * drops the deck data before the folder goes.
 */
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "fuzz/PasteChecks.h"
#include "fuzz/SettingsChecks.h"
#include "fuzz/StoreChecks.h"
#include "kit/base/DialogScript.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace qm;
using test::readFile;
using test::writeFile;

namespace {

// Treats path as a source deck whose companion file holds both its settings and its statistics.
// Fresh options are written first when the companion lacks the NoPriority key; LoadStatus starts
// at lsOK, so any other value afterwards comes from this load.
bool openDeck(const QString& path)
{
    DeckPath = path;
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(path);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = 0;
    if (!kit::IniFile(DeckSettingsPath).hasKey(SettingsSection, QStringLiteral("NoPriority"))) {
        NewDeckSettings = true;
        WriteFileOptions(false);
    }
    LoadStatus = lsOK;
    return LoadQZSFile();
}

} // namespace

/// Files from others: claims no file can back, limits of the system, and every input the fuzzers
/// kept, read the way the program reads them.
class TestHostileFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void richTableClaimIsDamaged();
    void saveUnderFileSizeLimitKeepsOldFiles();
    void fuzzCorpora_data();
    void fuzzCorpora();
    void archiveSeedsOpen_data();
    void archiveSeedsOpen();
    void resultSeedsTakeTheAnswers_data();
    void resultSeedsTakeTheAnswers();

private:
    // Recreated in every init, so each test writes into an empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

// Today is fixed so anything dated during a test reads the same on every run.
void TestHostileFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ResetProgramState();
    FreePairData();
    ClearDeckDocuments();
    Today = 20261212;
    ProgramSettingsPath = path(QStringLiteral("QUIZMARK.INI"));
    ResetSettingsCache();
    SharedFilesDir = path(QStringLiteral("shared"));
}

// Pair data and documents are freed before the folder they were read from is deleted.
void TestHostileFiles::cleanup()
{
    FreePairData();
    ClearDeckDocuments();
    m_dir.reset();
}

// Exactly one Cannot Load File dialog is expected; its text must call the file damaged and say no
// cells are listed, and no deck table may be left behind.
void TestHostileFiles::richTableClaimIsDamaged()
{
    // 77 bytes whose deck table claims a million pairs and lists no cell.
    const QString deck = path(QStringLiteral("claim.qzu"));
    const QByteArray bytes = "{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"t\":{\"r\":1000000,\"c\":28}}]}";
    // The size check keeps the point of the test: a tiny file making a huge claim.
    QCOMPARE(bytes.size(), 77);
    writeFile(deck, bytes);
    kit::DialogScript script;
    script.answer(QStringLiteral("Cannot Load File"));
    QVERIFY(!openDeck(deck));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(LoadStatus, int(lsDamaged));
    QVERIFY2(script.seen()[0].text.contains(QStringLiteral("damaged")), qPrintable(script.seen()[0].text));
    QVERIFY(script.seen()[0].text.contains(QStringLiteral("lists none of its cells")));
    QCOMPARE(DeckTable, nullptr);
}

void TestHostileFiles::saveUnderFileSizeLimitKeepsOldFiles()
{
    const QString deck = path(QStringLiteral("limit.qzs"));
    writeFile(deck, "[Quizmark]\r\nIntroAudio=\r\nQ1=one\r\nA1=un\r\nQ2=two\r\nA2=deux\r\nQ3=three\r\nA3=trois\r\n"
                    "Q4=four\r\nA4=quatre\r\n");
    QVERIFY(openDeck(deck));
    const QByteArray oldSource = readFile(deck);
    const QByteArray oldCompanion = readFile(CompanionPathFor(deck));
    // 400 characters in the first question make the new file larger than the 64-byte limit set
    // below.
    DeckTable->cell(0, colQuestion).content = kit::RichContent::fromPlainText(QString(400, QLatin1Char('n')));
    DeckModified = true;

    // As the program runs: the signal ignored, so that the write fails instead of the program.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the old limit and handler are put back right after the save
    // and before any check, so a failed check cannot leave them in force for later tests.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit lowered = old;
    lowered.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    kit::DialogScript script;
    // Two Cannot Save File dialogs are expected, and each must say the previous version was kept.
    script.answer(QStringLiteral("Cannot Save File")).answer(QStringLiteral("Cannot Save File"));
    const bool saved = SaveQZSFile(false);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!saved);
    QVERIFY2(script.done(), qPrintable(script.why()));
    for (const kit::DialogRequest& seen : script.seen()) {
        QVERIFY2(seen.text.contains(QStringLiteral("(File too large). The previous version of the file was kept.")),
                 qPrintable(seen.text));
    }
    // Both the source and its companion must be byte for byte as they were before the save.
    QCOMPARE(readFile(deck), oldSource);
    QCOMPARE(readFile(CompanionPathFor(deck)), oldCompanion);
}

// Each of the four corpus folders needs at least five files, so an emptied folder fails here
// instead of passing with no rows.
void TestHostileFiles::fuzzCorpora_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("file");
    for (const QString& target : {QStringLiteral("companion"), QStringLiteral("archive"), QStringLiteral("settings"),
                                  QStringLiteral("paste")}) {
        QDirIterator it(QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/") + target, QDir::Files);
        int count = 0;
        while (it.hasNext()) {
            const QString file = it.next();
            QTest::newRow(qPrintable(target + QLatin1Char('/') + QFileInfo(file).fileName())) << target << file;
            ++count;
        }
        QVERIFY2(count >= 5, qPrintable(target));
    }
}

void TestHostileFiles::fuzzCorpora()
{
    // Every input the fuzzers kept, and every seed, passes the fuzzers' own checks.
    QFETCH(QString, target);
    // The target picks the check; any target other than companion, settings or paste goes to the
    // archive check.
    QFETCH(QString, file);
    const QByteArray bytes = readFile(file);
    const QString folder = path(QStringLiteral("run"));
    QString problem;
    if (target == QLatin1String("companion"))
        problem = fuzz::checkCompanion(bytes, folder);
    else if (target == QLatin1String("settings"))
        problem = fuzz::checkSettingsInput(bytes, folder);
    else if (target == QLatin1String("paste"))
        problem = fuzz::checkPastedHtml(bytes, folder);
    else
        problem = fuzz::checkArchiveInput(bytes, folder, folder);
    // An empty string means the input passed; any other text names what went wrong.
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestHostileFiles::resultSeedsTakeTheAnswers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("added");
    QTest::newRow("plain member") << "result-plain-locked.qzr" << true;
    QTest::newRow("both members") << "result-both-stored-locked.qzr" << true;
    QTest::newRow("a member of another kind") << "result-other-member.qzr" << false;
    QTest::newRow("a study archive") << "multiply.qzz" << false;
}

// wasAdded starts at the opposite of the expected answer, so the comparison passes only if the
// check writes it.
void TestHostileFiles::resultSeedsTakeTheAnswers()
{
    // The seeds reach the adding of a member, so the fuzzer starts from there.
    QFETCH(QString, file);
    QFETCH(bool, added);
    bool wasAdded = !added;
    const QString problem = fuzz::checkResultArchive(
        readFile(QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/archive/") + file), path(QStringLiteral("run")), &wasAdded);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(wasAdded, added);
}

// Every stored or deflated, plain or locked seed is expected to open, while a member naming a
// parent or an absolute path, a cut-short file, and member sets that are too many or claim too
// much are not.
void TestHostileFiles::archiveSeedsOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("opens");
    QTest::newRow("study archive") << "multiply.qzz" << true;
    QTest::newRow("test archive") << "capitals.qzt" << true;
    QTest::newRow("study archive with options") << "small-with-options.qzz" << true;
    QTest::newRow("unencrypted zip with a folder") << "cycle-plain.zip" << true;
    QTest::newRow("cut short") << "small-cut-short.qzz" << false;
    for (const char* how : {"stored", "deflated"}) {
        for (const char* lock : {"plain", "locked"}) {
            const QString kind = QLatin1String(how) + QLatin1Char('-') + QLatin1String(lock);
            QTest::newRow(qPrintable(QStringLiteral("study archive, ") + kind))
                << QStringLiteral("study-%1.qzz").arg(kind) << true;
            QTest::newRow(qPrintable(QStringLiteral("test archive, ") + kind))
                << QStringLiteral("test-%1.qzt").arg(kind) << true;
        }
    }
    QTest::newRow("rich deck, encrypted") << "rich-deflated-locked.qzz" << true;
    QTest::newRow("options out of range") << "options-only-stored.qzz" << true;
    QTest::newRow("test settings out of range") << "test-config-odd-values.qzt" << true;
    QTest::newRow("a parent and an absolute name") << "names-parent-and-absolute.qzz" << false;
    QTest::newRow("folders, a backslash and a case twin") << "names-folders-and-case.qzz" << true;
    QTest::newRow("non-ASCII and long names") << "names-unicode-and-long.qzz" << true;
    QTest::newRow("a name twice") << "names-duplicate.qzz" << true;
    QTest::newRow("one member past the limit") << "many-just-past-the-limit.bin" << false;
    QTest::newRow("70,000 members (zip64)") << "many-70000-members.bin" << false;
    QTest::newRow("some members, unpacked") << "many-small-unpacked.bin" << true;
    QTest::newRow("side members claiming gigabytes") << "many-side-claims-gigabytes.bin" << false;
    QTest::newRow("side members claiming more than they hold") << "many-side-claims-within-limits.bin" << false;
}

void TestHostileFiles::archiveSeedsOpen()
{
    // The seeds reach every step of the open, so the fuzzer starts from the deep paths; a member
    // named outside the work folder refuses the whole archive.
    QFETCH(QString, file);
    // opened starts false, so a row expected to open passes only if the check reports it opened.
    QFETCH(bool, opens);
    bool opened = false;
    const QString problem =
        fuzz::checkArchiveInput(readFile(QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/archive/") + file),
                                path(QStringLiteral("run")), path(QStringLiteral("result")), &opened);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(opened, opens);
}

QM_TEST_MAIN(TestHostileFiles)
#include "tst_HostileFiles.moc"
