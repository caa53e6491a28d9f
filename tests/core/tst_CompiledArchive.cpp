/*
 * Tests for opening compiled archives: study archives (.QZZ) and test archives (.QZT) are packed
 * into a per-test decks folder, and OpenCompiledQZSFile is driven through the globals DeckPath,
 * FileKind and StatsFilePath or DeckSettingsPath. On success the open unpacks into a work folder
 * under WorkFolderRoot and points DeckPath at the unpacked deck. Passwords, student identity and
 * progress reach the test through AppHooks, and messages through DialogScript. A DialogScript with
 * no answers fails the test if any message box appears. Every refusal is checked to leave the work
 * folder root empty.
 */
#include "core/AppHooks.h"
#include "core/CompiledArchive.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "kit/base/BackgroundRemover.h"
#include "kit/base/DialogScript.h"
#include "kit/base/ZipArchive.h"
#include "tests/HostileZip.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <zip.h>

using namespace qm;
using kit::DialogScript;
using kit::MsgResult;
using kit::ZipArchive;
using test::readFile;
using test::writeFile;

namespace {

// The smallest deck, one pair, used as the deck member of most archives; tests compare unpacked
// bytes against it to show the member came out unchanged.
const QByteArray kDeck = "[Quizmark]\r\nIntroAudio=\r\nQ1=What?\r\nA1=That.\r\n";

} // namespace

// Each slot starts from init's fresh temporary root and program state, so no archive, work folder
// or hook carries over from one slot to the next.
class TestCompiledArchive : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensWithTheProgramPassword();
    void promptedPassword_data();
    void promptedPassword();
    void richOnlyArchive();
    void optionsMemberOnlyWhenNoCompanion();
    void unsafeMemberRefused();
    void staleFileIsNotSuccess();
    void damagedArchive();
    void hostileArchives_data();
    void hostileArchives();
    void testArchiveIdentityAndResultChecks_data();
    void testArchiveIdentityAndResultChecks();
    void testMessageLineBreaks();
    void readTestConfigFixesStudyOptions();
    void studentIds_data();
    void studentIds();
    void unpackShowsProgressAndCancels_data();
    void unpackShowsProgressAndCancels();
    void removalLeftByAnEarlyEndGoesAtTheNextOpen();

private:
    // Adds each member in turn to the same file through ZipArchive::addOrReplace. The default is
    // the program's own password, with which the open needs no prompt; pass another to make it
    // ask.
    QString pack(const QString& name, const QList<QPair<QString, QByteArray>>& members,
                 const QString& password = DefaultArchivePassword());
    // Replaced in every init; cleanup resets it only after background removal has finished, since
    // removed folders sit under it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The decks folder, kept apart from the shared and app-data folders; archives, companion files
    // and earlier result files are written here.
    QString m_decks;
};

// Shared files, app data with the program settings file, and the decks folder all lie under the
// new temporary root. The settings cache is reset after ProgramSettingsPath changes, and AppHooks
// is emptied so no hook set by an earlier test answers a prompt.
void TestCompiledArchive::init()
{
    ResetProgramState();
    m_dir = std::make_unique<QTemporaryDir>();
    SharedFilesDir = m_dir->filePath(QStringLiteral("shared"));
    AppDataDir = m_dir->filePath(QStringLiteral("appdata"));
    QDir().mkpath(AppDataDir);
    ProgramSettingsPath = AppDataDir + QStringLiteral("/QUIZMARK.INI");
    ResetSettingsCache();
    m_decks = m_dir->filePath(QStringLiteral("decks"));
    QDir().mkpath(m_decks);
    AppHooks = AppHooksSet{};
}

// Order matters: the unpacked folder is removed first, then the wait lets BackgroundRemover finish
// with folders under m_dir, and only then is the temporary root deleted.
void TestCompiledArchive::cleanup()
{
    RemoveUnpackedArchive();
    kit::BackgroundRemover::waitUntilIdle();
    AppHooks = AppHooksSet{};
    m_dir.reset();
}

QString TestCompiledArchive::pack(const QString& name, const QList<QPair<QString, QByteArray>>& members,
                                  const QString& password)
{
    const QString path = m_decks + QLatin1Char('/') + name;
    for (const auto& [member, data] : members)
        ZipArchive::addOrReplace(path, member, data, password);
    return path;
}

// An archive sealed with the program's password opens with no prompt and no message: the empty
// script must be done.
void TestCompiledArchive::opensWithTheProgramPassword()
{
    DeckPath = pack(QStringLiteral("MULTIPLY.QZZ"), {{QStringLiteral("MULTIPLY.QZS"), kDeck},
                                                      {QStringLiteral("MULTIPLYQ1.JPG"), "jpeg"}});
    FileKind = fkStudy;
    StatsFilePath = m_decks + QStringLiteral("/MULTIPLY.qzd");
    DialogScript script;
    QVERIFY(OpenCompiledQZSFile());
    QVERIFY2(script.done(), qPrintable(script.why()));
    // After the open, DeckPath names the unpacked deck in the work folder, not the archive; the
    // picture member lies beside it.
    QCOMPARE(QFileInfo(DeckPath).fileName(), QStringLiteral("MULTIPLY.QZS"));
    QVERIFY(DeckPath.startsWith(WorkFolderRoot() + QLatin1Char('/')));
    QCOMPARE(readFile(DeckPath), kDeck);
    QCOMPARE(readFile(QFileInfo(DeckPath).absolutePath() + QStringLiteral("/MULTIPLYQ1.JPG")), QByteArray("jpeg"));
    QCOMPARE(UseGraphicsDIR, 0);
    const QString folder = WorkFolder;
    RemoveUnpackedArchive();
    QVERIFY(!QFileInfo::exists(folder));
}

// Three ways through the prompt: the right password opens silently, a wrong one fails with a
// message, and a cancel fails with none.
void TestCompiledArchive::promptedPassword_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("message");
    QTest::newRow("right password typed") << false << "teacher1" << true << false;
    QTest::newRow("wrong password typed") << false << "guess" << false << true;
    QTest::newRow("prompt cancelled") << true << "" << false << false;
}

void TestCompiledArchive::promptedPassword()
{
    QFETCH(bool, cancel);
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    QFETCH(bool, message);
    DeckPath = pack(QStringLiteral("SPANISH.QZZ"), {{QStringLiteral("SPANISH.QZS"), kDeck}}, QStringLiteral("teacher1"));
    // Kept because a successful open replaces DeckPath; the failure message quotes the archive's
    // path.
    const QString archive = DeckPath;
    FileKind = fkStudy;
    StatsFilePath = m_decks + QStringLiteral("/SPANISH.qzd");
    int asked = 0;
    // Only the exact caption and label get an answer; any other prompt returns nullopt like a
    // cancel, so even the right-password row fails if the prompt text changes.
    AppHooks.askPassword = [&](const QString& caption, const QString& label) -> std::optional<QString> {
        ++asked;
        if (caption != QLatin1String("File Password") ||
            label != QLatin1String("Please Enter the Password for this File"))
            return std::nullopt;
        if (cancel)
            return std::nullopt;
        return typed;
    };
    DialogScript script;
    if (message)
        script.answer(QStringLiteral("Cannot Load File"));
    QCOMPARE(OpenCompiledQZSFile(), opens);
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Exactly one prompt in every row: a wrong password is not asked for again.
    QCOMPARE(asked, 1);
    if (message)
        QCOMPARE(script.lastText(QStringLiteral("Cannot Load File")),
                 QStringLiteral("The file ") + archive + QStringLiteral(" cannot be loaded. The password entered is not correct."));
    if (!opens) {
        // Every way out leaves the work folder clean.
        QVERIFY(WorkFolder.isEmpty());
        QCOMPARE(QDir(WorkFolderRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
}

// An archive whose only deck member is .QZU opens, and DeckPath ends at that member.
void TestCompiledArchive::richOnlyArchive()
{
    DeckPath = pack(QStringLiteral("CAPITALS.QZZ"), {{QStringLiteral("CAPITALS.QZU"), "{}"}});
    FileKind = fkStudy;
    StatsFilePath = m_decks + QStringLiteral("/CAPITALS.qzd");
    DialogScript script;
    QVERIFY(OpenCompiledQZSFile());
    QVERIFY(DeckPath.endsWith(QStringLiteral("/CAPITALS.QZU")));
}

// A .QZG member becomes the companion file only when none exists, and is not left in the work
// folder after the open.
void TestCompiledArchive::optionsMemberOnlyWhenNoCompanion()
{
    DeckPath = pack(QStringLiteral("QUIZ.QZZ"),
                    {{QStringLiteral("QUIZ.QZS"), kDeck}, {QStringLiteral("QUIZ.QZG"), "[QUIZMARK]\r\nCenter=  1\r\n"}});
    const QString archive = DeckPath;
    FileKind = fkStudy;
    StatsFilePath = m_decks + QStringLiteral("/QUIZ.qzd");
    DialogScript script;
    QVERIFY(OpenCompiledQZSFile());
    QCOMPARE(readFile(StatsFilePath), QByteArray("[QUIZMARK]\r\nCenter=  1\r\n"));
    QVERIFY(!QFileInfo::exists(QFileInfo(DeckPath).absolutePath() + QStringLiteral("/QUIZ.QZG")));

    // Opened again: the student's own statistics stay.
    writeFile(StatsFilePath, "[QUIZMARK]\r\nmine\r\n");
    // Set back to the archive because the first open left it naming the unpacked deck.
    DeckPath = archive;
    QVERIFY(OpenCompiledQZSFile());
    QCOMPARE(readFile(StatsFilePath), QByteArray("[QUIZMARK]\r\nmine\r\n"));

    // Unless the companion file had no options.
    NewDeckSettings = true;
    DeckPath = archive;
    QVERIFY(OpenCompiledQZSFile());
    QCOMPARE(readFile(StatsFilePath), QByteArray("[QUIZMARK]\r\nCenter=  1\r\n"));
}

void TestCompiledArchive::unsafeMemberRefused()
{
    DeckPath = pack(QStringLiteral("EVIL.QZZ"), {{QStringLiteral("EVIL.QZS"), kDeck}});
    // A member that climbs out of the work folder, added the way a hostile tool would.
    {
        // The member is added through libzip directly, with no check on its name. The static
        // buffer outlives the block because zip_source_buffer does not copy and libzip reads the
        // data at zip_close; 5 is the length of "owned" without its terminator.
        zip_t* z = zip_open(QFile::encodeName(DeckPath).constData(), 0, nullptr);
        QVERIFY(z);
        static const char evil[] = "owned";
        zip_source_t* s = zip_source_buffer(z, evil, 5, 0);
        QVERIFY(zip_file_add(z, "../../escaped.txt", s, 0) >= 0);
        QCOMPARE(zip_close(z), 0);
    }
    FileKind = fkStudy;
    StatsFilePath = m_decks + QStringLiteral("/EVIL.qzd");
    DialogScript script;
    // The whole open is refused with one plain box; the checks show the member landed neither in
    // the shared folder nor in its TEMP folder, and nothing was unpacked.
    script.answer(kit::Dialogs::applicationTitle());  // the plain box has the application title
    QVERIFY(!OpenCompiledQZSFile());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.seen()[0].text.startsWith(QStringLiteral("An error occurred opening ")));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("shared/escaped.txt"))));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("shared/TEMP/escaped.txt"))));
    QCOMPARE(QDir(WorkFolderRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestCompiledArchive::staleFileIsNotSuccess()
{
    // A source of the same name left in the work folder by an earlier run must not count as unpacked.
    QDir().mkpath(WorkFolderRoot());
    // A deck of the same name is already in the work folder root. With the password prompt
    // cancelled, the open must still report failure rather than find that file.
    writeFile(WorkFolderRoot() + QStringLiteral("/OLD.QZS"), kDeck);
    DeckPath = pack(QStringLiteral("OLD.QZZ"), {{QStringLiteral("OLD.QZS"), kDeck}}, QStringLiteral("other"));
    FileKind = fkStudy;
    AppHooks.askPassword = [](const QString&, const QString&) -> std::optional<QString> { return std::nullopt; };
    DialogScript script;
    // The cancelled prompt shows no message, so the empty script is done.
    QVERIFY(!OpenCompiledQZSFile());
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestCompiledArchive::damagedArchive()
{
    DeckPath = m_decks + QStringLiteral("/BROKEN.QZZ");
    // A file that starts like a zip member but has no directory; the message's second paragraph
    // names that.
    writeFile(DeckPath, "PK\x03\x04 not really");
    FileKind = fkStudy;
    DialogScript script;
    script.answer(kit::Dialogs::applicationTitle());
    QVERIFY(!OpenCompiledQZSFile());
    QCOMPARE(script.seen().size(), 1);
    // After the first line, what is wrong with the file.
    QCOMPARE(script.seen()[0].text, QStringLiteral("An error occurred opening ") + DeckPath +
                                        QStringLiteral("\n\nThe file is damaged or cut short. The archive's directory "
                                                       "is missing."));
}

void TestCompiledArchive::hostileArchives_data()
{
    using test::CraftedMember;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    // writeSparseZip writes a large deck member as a file with holes, so the test needs no
    // gigabytes of real data.
    QTest::addColumn<quint32>("sparseDeck");  // not 0: instead of bytes, a deck member of this size in a hole

    QTest::newRow("junk") << QByteArray("this is a text file, not an archive\r\n")
                          << "The file is not a compiled study or test file: it is not a zip archive." << 0u;
    QTest::newRow("empty") << QByteArray() << "it is not a zip archive" << 0u;
    const QByteArray good = test::craftZip({{"MULTIPLY.QZS", kDeck}});
    QTest::newRow("cut short") << good.left(good.size() - 30) << "The file is damaged or cut short." << 0u;
    CraftedMember huge{"MULTIPLY.QZS", kDeck};
    // 16 << 30 = 17179869184, the exact count the expected message quotes.
    huge.claimedSize = qint64(16) << 30;
    QTest::newRow("claims 16 GiB") << test::craftZip({huge})
                                   << "The file is damaged or cut short. The member MULTIPLY.QZS unpacks to "
                                      "17179869184 bytes" << 0u;
    CraftedMember a{"MULTIPLY.QZS", kDeck};
    // Each member claims 0x7000000000000000 bytes; the two together pass the largest signed 64-bit
    // value, so the total must be checked for overflow before any disk comparison.
    a.claimedSize = a.claimedCompressed = qint64(0x7000000000000000);
    CraftedMember b{"MULTIPLYQ1.JPG", "jpeg"};
    b.claimedSize = b.claimedCompressed = qint64(0x7000000000000000);
    QTest::newRow("sizes overflow in sum") << test::craftZip({a, b})
                                           << "The file is damaged or cut short. Its members claim more bytes than "
                                              "any disk holds." << 0u;
    CraftedMember lying{"MULTIPLY.QZS", kDeck};
    // kDeck is 45 bytes but the header claims 10, so unpacking finds more data than declared.
    lying.claimedSize = 10;
    QTest::newRow("holds more than it claims") << test::craftZip({lying})
                                               << "The file is damaged or cut short. An archive member holds more "
                                                  "than it claims." << 0u;
    // The deck member is looked for by the archive's own name, MULTIPLY; a deck under any other
    // name counts as none.
    QTest::newRow("no deck in it") << test::craftZip({{"OTHER.QZS", kDeck}})
                                   << "The archive holds no deck: it has no member named MULTIPLY.QZS or MULTIPLY.QZU." << 0u;
    // Hours of small files to unpack, every one of them empty.
    QList<CraftedMember> many{{"MULTIPLY.QZS", kDeck}};
    // 40000 empty side files plus the deck make 40001 members, one more than the limit the message
    // names.
    for (int n = 1; n <= 40000; ++n)
        many.append(CraftedMember{"MULTIPLYQ" + QByteArray::number(n) + ".RTF", QByteArray()});
    QTest::newRow("more members than any deck has")
        << test::craftZip(many)
        << "The archive holds more than the program reads from a deck. It holds 40001 members, more than the 40000 "
           "any deck needs." << 0u;
    // Stored 1:1 (no zip bomb) and fits the disk: only the deck's own limit stops it.
    QTest::newRow("deck member of 3.5 GB")
        << QByteArray()
        << "The archive holds more than the program reads from a deck. The member MULTIPLY.QZS claims 3758096384 "
           "bytes: more than a deck may hold (128 MB)."
        << 3584u * 1024 * 1024;
    // 300 × 1024 × 1024 = 314572800 bytes, over the picture limit; the member is stored, not
    // compressed.
    QTest::newRow("picture member of 300 MB")
        << test::craftZip({{"MULTIPLY.QZS", kDeck}, {"MULTIPLYQ1.JPG", "jpeg", 300 * 1024 * 1024, 300 * 1024 * 1024}})
        << "The member MULTIPLYQ1.JPG claims 314572800 bytes: more than a picture may hold" << 0u;
}

// Every row fails with one message whose text is the archive path, a blank line, then the reason.
// DeckPath stays the archive, and the work folder root stays empty.
void TestCompiledArchive::hostileArchives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    QFETCH(quint32, sparseDeck);
    DeckPath = m_decks + QStringLiteral("/MULTIPLY.QZZ");
    if (sparseDeck)
        QVERIFY(test::writeSparseZip(DeckPath, "MULTIPLY.QZS", sparseDeck));
    else
        writeFile(DeckPath, bytes);
    const QString archive = DeckPath;
    FileKind = fkStudy;
    StatsFilePath = m_decks + QStringLiteral("/MULTIPLY.qzd");
    DialogScript script;
    script.answer(QGuiApplication::applicationDisplayName());
    QVERIFY(!OpenCompiledQZSFile());
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = script.seen()[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("An error occurred opening ") + archive + QStringLiteral("\n\n")),
             qPrintable(text));
    QVERIFY2(text.contains(says), qPrintable(text));
    QCOMPARE(DeckPath, archive);
    QCOMPARE(QDir(WorkFolderRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// HISTORY stands for a graded test and CAPITALS for a demo that may be repeated; resultExists
// plants an earlier result file in the decks folder before the open.
void TestCompiledArchive::testArchiveIdentityAndResultChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("resultExists");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("resultName");  // the earlier result file as found on disk; "" = ID in capitals
    QTest::newRow("fresh student") << "HISTORY" << "AB12" << false << true << "";
    QTest::newRow("second attempt refused") << "HISTORY" << "AB12" << true << false << "";
    QTest::newRow("demo test may be repeated") << "CAPITALS" << "AB12" << true << true << "";
    QTest::newRow("identity cancelled") << "HISTORY" << "" << false << false << "";
    QTest::newRow("id with a path in it") << "HISTORY" << "../x" << false << false << "";
    // The ID is compared without regard to case: a result file copied from elsewhere in lower case
    // still marks the test as taken.
    QTest::newRow("earlier result in lower case") << "HISTORY" << "ab12" << true << false << "ab12.qzr";
}

void TestCompiledArchive::testArchiveIdentityAndResultChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(bool, resultExists);
    QFETCH(bool, opens);
    QFETCH(QString, resultName);
    // Test Options set the test's name, time limit and one-pass flags; the QUIZMARK section sets
    // CheckCase.
    const QByteArray config = "[Test Options]\r\nTestName=History Quiz\r\nTimeLimitEnabled=1\r\nTimeLimit=20\r\n"
                              "OnePassTest=1\r\nOldStyleQZR=0\r\n[QUIZMARK]\r\nCheckCase=  1\r\n";
    DeckPath = pack(name + QStringLiteral(".QZT"),
                    {{name + QStringLiteral(".QZS"), kDeck}, {name + QStringLiteral(".CFG"), config}});
    FileKind = fkTest;
    DeckSettingsPath = m_decks + QLatin1Char('/') + name + QStringLiteral(".qzd");
    if (resultExists)
        writeFile(m_decks + QLatin1Char('/') + (resultName.isEmpty() ? id.toUpper() + QStringLiteral(".QZR") : resultName),
                  "old");
    // Sets StudentID and StudentName as the identity prompt does; an empty ID leaves both empty,
    // which the open treats as cancelled.
    AppHooks.askStudentIdentity = [&] {
        StudentID = id;
        StudentName = id.isEmpty() ? QString() : QStringLiteral("Doe, Jane");
    };
    DialogScript script;
    // Only a refused second attempt shows a box, titled with the application's name; a cancelled
    // identity and an ID with a path fail silently.
    if (resultExists && !opens)
        script.answer(kit::Dialogs::applicationTitle());
    QCOMPARE(OpenCompiledQZSFile(), opens);
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (opens) {
        QCOMPARE(TestName, QStringLiteral("History Quiz"));
        QCOMPARE(TimeLimitEnabled, 1);
        QCOMPARE(TimeLimit, 20);
        QCOMPARE(OnePassTest, 1);
        QCOMPARE(OldStyleQZR, 0);
        QCOMPARE(CheckCase, 1);
        // The configuration member is not left lying in the work folder.
        QVERIFY(!QFileInfo::exists(QFileInfo(DeckPath).absolutePath() + QLatin1Char('/') + name + QStringLiteral(".CFG")));
    } else {
        QVERIFY(WorkFolder.isEmpty());
    }
}

void TestCompiledArchive::testMessageLineBreaks()
{
    // In the message, ^ becomes a line break and #$%#$% becomes a literal ^, as the expected text
    // shows.
    const QByteArray config = "[Test Options]\r\nMessage=First line.^Second #$%#$% line.\r\n";
    DeckPath = pack(QStringLiteral("T.QZT"), {{QStringLiteral("T.QZS"), kDeck}, {QStringLiteral("T.CFG"), config}});
    FileKind = fkTest;
    DeckSettingsPath = m_decks + QStringLiteral("/T.qzd");
    AppHooks.askStudentIdentity = [] {
        StudentID = QStringLiteral("S1");
        StudentName = QStringLiteral("Roe, Ann");
    };
    DialogScript script;
    script.answer(QStringLiteral("Introductory Comments"));
    QVERIFY(OpenCompiledQZSFile());
    QCOMPARE(script.lastText(QStringLiteral("Introductory Comments")), QStringLiteral("First line.\nSecond ^ line."));
}

// Reading a test configuration forces the study options: mode back to equal, and resume, the C
// option and autopilot off. The range becomes "None" and QLeft 100, whatever they were before.
void TestCompiledArchive::readTestConfigFixesStudyOptions()
{
    QAMode = qaLeitner;
    Resume = 1;
    EnableC = 1;
    AutoPilot = 1;
    const QString config = m_decks + QStringLiteral("/x.cfg");
    writeFile(config, "[QUIZMARK]\r\nQFontName=Verdana\r\nQFontSize=  14\r\nQFontStyle=[fsBold][fsItalic]\r\n");
    ReadTestConfig(config);
    QCOMPARE(QAMode, int(qaEqual));
    QCOMPARE(Resume, 0);
    QCOMPARE(EnableC, 0);
    QCOMPARE(AutoPilot, 0);
    QCOMPARE(RangeName, QStringLiteral("None"));
    QCOMPARE(QLeft, 100);
    QCOMPARE(QFontName, QStringLiteral("Verdana"));
    QCOMPARE(QFontSize, 14);
    // The style [fsBold][fsItalic] gives 3. The answer font is not in the file and comes out
    // Tahoma 12.
    QCOMPARE(QFontStyle, 3);
    QCOMPARE(AFontName, QStringLiteral("Tahoma"));
    QCOMPARE(AFontSize, 12);
}

// Plain ASCII letters and digits pass; empty, a slash, dots, a space and an accented letter are
// refused.
void TestCompiledArchive::studentIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    QTest::newRow("letters and digits") << "Ab12" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("dots") << ".." << false;
    QTest::newRow("space") << "a b" << false;
    QTest::newRow("accented") << QStringLiteral("é1") << false;
}

void TestCompiledArchive::studentIds()
{
    QFETCH(QString, id);
    QFETCH(bool, valid);
    QCOMPARE(IsValidStudentID(id), valid);
}

void TestCompiledArchive::unpackShowsProgressAndCancels_data()
{
    QTest::addColumn<int>("cancelAfter");  // steps seen before Cancel; -1: never
    QTest::newRow("runs to its end") << -1;
    QTest::newRow("cancelled part way") << 3;
    QTest::newRow("cancelled at once") << 0;
}

void TestCompiledArchive::unpackShowsProgressAndCancels()
{
    QFETCH(int, cancelAfter);
    // Many small side files: the time goes into making files, and the window shows it.
    constexpr int sideFiles = 300;
    DeckPath = m_decks + QStringLiteral("/MANY.QZZ");
    {
        // Built with libzip directly so that each of the 301 members is encrypted with traditional
        // PKWARE under the program's password, as ZipArchive would seal it.
        zip_t* z = zip_open(QFile::encodeName(DeckPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        QVERIFY(z);
        // Holds each member's bytes until zip_close, since zip_source_buffer reads them only then.
        QList<QByteArray> held{kDeck};
        const auto add = [&](const QByteArray& name, const QByteArray& data) {
            zip_source_t* source = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
            const zip_int64_t index = zip_file_add(z, name.constData(), source, ZIP_FL_ENC_UTF_8);
            zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE,
                                    DefaultArchivePassword().toLatin1().constData());
        };
        add("MANY.QZS", held[0]);
        for (int i = 1; i <= sideFiles; ++i) {
            held.append("side " + QByteArray::number(i));
            add("MANYQ" + QByteArray::number(i) + ".RTF", held.back());
        }
        QCOMPARE(zip_close(z), 0);
    }
    const QString archive = DeckPath;
    FileKind = fkStudy;
    StatsFilePath = m_decks + QStringLiteral("/MANY.qzd");
    QStringList captions;
    QList<int> steps;
    QString label;
    AppHooks.startProgress = [&](const QString& caption, int maximum) -> AppHooksSet::ProgressStep {
        captions.append(caption);
        // Steps outside 0..maximum return false. Otherwise the answer is Cancel once more than
        // cancelAfter steps were seen: with 3, the fourth step cancels, so four are recorded; with
        // 0, the first.
        return [&, maximum](int step, const QString& shown) {
            if (step < 0 || step > maximum)
                return false;
            steps.append(step);
            label = shown;
            return cancelAfter < 0 || steps.size() <= cancelAfter;
        };
    };
    // The empty script shows that a Cancel the user chose brings no message.
    DialogScript script;  // a Cancel of the user's own says nothing
    const bool opened = OpenCompiledQZSFile();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(opened, cancelAfter < 0);
    QCOMPARE(captions, QStringList{QStringLiteral("Opening MANY.QZZ")});
    QCOMPARE(label, QStringLiteral("Unpacking MANY.QZZ"));
    // The steps never go back, and the bar's caption and label name the archive.
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));
    if (opened) {
        // Every member moves the bar on, and it ends full.
        QVERIFY2(steps.size() > sideFiles / 2, qPrintable(QString::number(steps.size())));
        // A finished unpack ends at 1000, the full bar, and the last side file is there with its
        // own bytes.
        QCOMPARE(steps.back(), 1000);
        QCOMPARE(readFile(QFileInfo(DeckPath).absolutePath() + QStringLiteral("/MANYQ300.RTF")),
                 QByteArray("side 300"));
    } else {
        QCOMPARE(steps.size(), cancelAfter + 1);
        QVERIFY(WorkFolder.isEmpty());
        QCOMPARE(QDir(WorkFolderRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // After a cancel, DeckPath is either cleared or back at the archive, never at a
        // half-unpacked deck.
        QCOMPARE(DeckPath.isEmpty() || DeckPath == archive, true);
    }
}

void TestCompiledArchive::removalLeftByAnEarlyEndGoesAtTheNextOpen()
{
    // What a run ended during its removal left aside (moved out of the work folder, not yet gone).
    const QString bin = SharedFilesDir + QStringLiteral("/TEMP/QMgone");
    QVERIFY(QDir().mkpath(bin + QStringLiteral("/a1b2c3d4/sub")));
    writeFile(bin + QStringLiteral("/a1b2c3d4/sub/LEFTQ1.RTF"), "left");
    writeFile(bin + QStringLiteral("/a1b2c3d4/LEFT.QZS"), kDeck);
    // A link among them goes as a link: what it names stays.
    const QString outside = m_dir->filePath(QStringLiteral("keep.txt"));
    writeFile(outside, "keep");
    // The link points outside the temporary root's bin; removal must delete the link itself and
    // leave keep.txt whole.
    QVERIFY(QFile::link(outside, bin + QStringLiteral("/a1b2c3d4/sub/link")));

    DeckPath = pack(QStringLiteral("MULTIPLY.QZZ"), {{QStringLiteral("MULTIPLY.QZS"), kDeck}});
    FileKind = fkStudy;
    StatsFilePath = m_decks + QStringLiteral("/MULTIPLY.qzd");
    DialogScript script;
    QVERIFY(OpenCompiledQZSFile());
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString unpacked = WorkFolder;
    // The unpacked folder leaves the work folder at once. Its deletion, and that of the older
    // leftovers in the bin, finish in the background, and the wait ends before the bin is checked.
    RemoveUnpackedArchive();
    // Gone from the work folder at once; removed aside.
    QVERIFY(!QFileInfo::exists(unpacked));
    QCOMPARE(QDir(WorkFolderRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    kit::BackgroundRemover::waitUntilIdle();
    QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList());
    QCOMPARE(readFile(outside), QByteArray("keep"));
}

QM_TEST_MAIN(TestCompiledArchive)
#include "tst_CompiledArchive.moc"
