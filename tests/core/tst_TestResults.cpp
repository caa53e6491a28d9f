/*
 * Checks how a finished test's answers become a result archive: the plain member's bytes and
 * encoding, the rich member's table, and where the archive is placed. It also covers writes that
 * fail, that meet a foreign or oversized file, or that were killed partway. init sets the
 * program's globals to one fixed student with three question pairs, a fixed clock and a fresh
 * temporary folder. cleanup undoes the hooks and frees the answers, so every slot starts from the
 * same state. setAnswer fills one pair before a build or write reads it through the globals.
 */
#include "core/CompiledArchive.h"
#include "core/DeckDocument.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/TestAnswers.h"
#include "core/TestResults.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Clock.h"
#include "kit/base/TextCodec.h"
#include "kit/base/ZipArchive.h"
#include "tests/HostileZip.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace qm;
using kit::RichContent;
using kit::ZipArchive;

class TestTestResults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void plainMemberBytes();
    void headerFieldsStayOnTheirLines();
    void plainMemberEncoding_data();
    void plainMemberEncoding();
    void longQuestionLosesItsLastPartialWord_data();
    void longQuestionLosesItsLastPartialWord();
    void resultPathRules_data();
    void resultPathRules();
    void secondRunReplacesTheMember();
    void relativeResultFolderIsNotUsed();
    void otherFileUnderTheResultNameIsLeftAlone_data();
    void otherFileUnderTheResultNameIsLeftAlone();
    void richMemberWithDirection_data();
    void richMemberWithDirection();
    void failedWriteKeepsEarlierArchive();
    void hostileEarlierArchiveRefusedUnread();
    void readableByInfoZip();
    void killedResultWriteIsFoundAtTheNextOpen_data();
    void killedResultWriteIsFoundAtTheNextOpen();
    void scratchOfAKilledRunGoes();

private:
    void setAnswer(int n, const QString& question, const QString& given, const QString& correct, int mark);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTestResults::init()
{
    // The globals are shared by every slot, so they are reset before each one.
    ResetProgramState();
    m_dir = std::make_unique<QTemporaryDir>();
    AppDataDir = m_dir->filePath(QStringLiteral("app"));
    QDir().mkpath(AppDataDir);
    ProgramSettingsPath = AppDataDir + QStringLiteral("/QUIZMARK.INI");
    // The settings cache is dropped so that values read in an earlier slot are not reused with the
    // new settings path.
    ResetSettingsCache();
    // A fixed clock makes the date written into a result the same on every run.
    kit::Clock::setForTests(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
    PairCount = 3;
    ClearDeckDocuments();
    // The answer table is made first, with PairCount + 1 rows, and CreateTestAnswers then builds
    // the records that setAnswer fills.
    TestAnswerTable = WorkDocument.appendTable(PairCount + 1, 9);
    CreateTestAnswers();
    DeckSettingsPath = m_dir->filePath(QStringLiteral("HISTORY.qzd"));
    // The result file is named after this ID in upper case, GMS11212.QZR, in every test below.
    StudentID = QStringLiteral("gms11212");
    StudentName = QStringLiteral("Smith, George");
    TestName = QStringLiteral("History Quiz");
    QFontName = QStringLiteral("Arial");
    AFontName = QStringLiteral("Tahoma");
}

void TestTestResults::cleanup()
{
    // The clock and the write-failure hook belong to the whole process; clearing them here stops a
    // slot that ended early from affecting the next.
    kit::Clock::setForTests(QDateTime());
    kit::AtomicFile::setFailureForTests({});
    FreeTestAnswers();
    ClearDeckDocuments();
    m_dir.reset();
}

void TestTestResults::setAnswer(int n, const QString& question, const QString& given, const QString& correct,
                                int mark)
{
    // The record's contents are replaced through its pointers, so CreateTestAnswers must already
    // have run. Pair n is written as the Rn line of the plain member.
    TTestAnswerRec& rec = TestAnswers[static_cast<size_t>(n)];
    *rec.QuestionData = RichContent::fromPlainText(question);
    *rec.GivenAnswerData = RichContent::fromPlainText(given);
    *rec.CorrectAnswerData = RichContent::fromPlainText(correct);
    rec.Mark = mark;
}

void TestTestResults::plainMemberBytes()
{
    // The line break inside the question becomes a blank in the member.
    setAnswer(1, QStringLiteral("Who crossed\nthe Alps?"), QStringLiteral("Hannibal"), QStringLiteral("Hannibal"),
              tmRight);
    setAnswer(2, QStringLiteral("When?"), QStringLiteral("1066"), QStringLiteral("218 BC"), tmWrong);
    const QString date = QLocale::system().toString(QDate(2026, 12, 12), QLocale::ShortFormat);
    // The member has a [Fonts] and a [TestInfo] section, each line ended by CR LF. Each pair then
    // gets an R line with the mark digit and the question, and a line joining the given and
    // correct answers with =%=%. Right is 1, wrong is 0, and the untouched third pair is 2. The
    // date follows the system locale's short format.
    const QByteArray expected = "[Fonts]\r\nQFontName=Arial\r\nAFontName=Tahoma\r\n[TestInfo]\r\n"
                                "StudentName=Smith, George\r\nTestName=History Quiz\r\nTestDate=" +
                                date.toLatin1() +
                                "\r\n"
                                "R1=1Who crossed the Alps?\r\nHannibal=%=%Hannibal\r\n"
                                "R2=0When?\r\n1066=%=%218 BC\r\n"
                                // Never reached: the question says so rather than being blank.
                                "R3=2Either this question was never viewed or it had no textual content.\r\n=%=%\r\n";
    QCOMPARE(BuildPlainTestResult(), expected);
}

void TestTestResults::headerFieldsStayOnTheirLines()
{
    // A test's settings can hold line breaks in its name; the member keeps one line a field.
    TestName = QStringLiteral("Quiz\r\nR1=1Planted\rx\ny");
    QFontName = QStringLiteral("Arial\n[Planted]");
    const QString text = kit::fromWindows1252(BuildPlainTestResult());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Seven header lines, two lines per pair and the empty piece after the last CR LF make 7 + 6 +
    // 1 = 14 with three pairs, so no planted break made an extra line.
    QCOMPARE(lines.size(), 7 + 2 * PairCount + 1);
    QCOMPARE(lines[1], QStringLiteral("QFontName=Arial [Planted]"));
    // CR LF, a lone CR and a lone LF each turn into a single blank.
    QCOMPARE(lines[5], QStringLiteral("TestName=Quiz R1=1Planted x y"));
    // With no doubled CR and equal counts of CR and LF, every break left is a real CR LF pair.
    QVERIFY(!text.contains(QLatin1Char('\r') + QString(QLatin1Char('\r'))));
    QCOMPARE(text.count(QLatin1Char('\n')), text.count(QLatin1Char('\r')));
}

// The member stays in Windows-1252 while every character has a byte there, the euro sign, the dash
// and the curly quotes included. Any character without one, in the name or in an answer, makes the
// whole member UTF-8.
void TestTestResults::plainMemberEncoding_data()
{
    QTest::addColumn<QString>("student");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("Western text stays in the Windows code page")
        << QStringLiteral("Müller, José") << QStringLiteral("café 5€ – “ok”") << false;
    QTest::newRow("Cyrillic name") << QStringLiteral("Иванов, Пётр") << QStringLiteral("Paris") << true;
    QTest::newRow("Greek answer") << QStringLiteral("Smith, Ann") << QStringLiteral("αβγ") << true;
    QTest::newRow("CJK answer beside Western text")
        << QStringLiteral("Müller, José") << QStringLiteral("東京 €") << true;
}

void TestTestResults::plainMemberEncoding()
{
    QFETCH(QString, student);
    QFETCH(QString, answer);
    QFETCH(bool, utf8);
    StudentName = student;
    setAnswer(1, QStringLiteral("Capital of France"), answer, answer, tmRight);
    const QByteArray bytes = BuildPlainTestResult();
    const QByteArray bom("\xEF\xBB\xBF");
    // A UTF-8 member begins with a byte-order mark, and the Windows-1252 form has none.
    QCOMPARE(bytes.startsWith(bom), utf8);
    const QString text = utf8 ? QString::fromUtf8(bytes.mid(3)) : kit::fromWindows1252(bytes);
    // The texts used hold no '?', so finding one would mean a character was replaced for want of a
    // byte.
    QVERIFY(!text.contains(QLatin1Char('?')));
    QVERIFY(text.contains(QStringLiteral("StudentName=") + student + QStringLiteral("\r\n")));
    QVERIFY(text.contains(answer + QStringLiteral("=%=%") + answer + QStringLiteral("\r\n")));
    if (!utf8)
        QCOMPARE(bytes, kit::toWindows1252(text));  // one byte per character, nothing widened
}

void TestTestResults::longQuestionLosesItsLastPartialWord_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("cut");
    QTest::newRow("289 characters kept") << 289 << false;
    QTest::newRow("300 characters cut") << 300 << true;
}

void TestTestResults::longQuestionLosesItsLastPartialWord()
{
    QFETCH(int, length);
    QFETCH(bool, cut);
    QString question;
    // The question is built from repeated "word " and ends in "end", so it has exactly the given
    // length and its last word reaches the end.
    while (question.size() < length)
        question += QStringLiteral("word ");
    question = question.left(length - 3) + QStringLiteral("end");
    setAnswer(1, question, QString(), QString(), tmUnanswered);
    const QString plain = QString::fromLatin1(BuildPlainTestResult());
    // Piece 7 is the R1 line, coming after the seven header lines.
    const QString line = plain.split(QStringLiteral("\r\n"))[7];
    // A cut question loses "end" but keeps the blank before it, so the cut stops at a word
    // boundary and falls somewhere between 289 and 300 characters.
    QCOMPARE(line.endsWith(QStringLiteral("end")), !cut);
    if (cut)
        QVERIFY(line.endsWith(QLatin1Char(' ')));
}

void TestTestResults::resultPathRules_data()
{
    QTest::addColumn<QString>("resultDirectory");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("expectedFolder");
    // An empty ResultDirectory, or one that does not exist, sends the archive to the temporary
    // folder where the deck settings file lies. An existing folder is used as given.
    QTest::newRow("no result folder") << "" << false << "";
    QTest::newRow("result folder that exists") << "results" << true << "results";
    QTest::newRow("result folder missing") << "gone" << false << "";
}

void TestTestResults::resultPathRules()
{
    QFETCH(QString, resultDirectory);
    QFETCH(bool, exists);
    QFETCH(QString, expectedFolder);
    if (!resultDirectory.isEmpty())
        ResultDirectory = m_dir->filePath(resultDirectory);
    if (exists)
        QDir().mkpath(ResultDirectory);
    const QString folder = expectedFolder.isEmpty() ? m_dir->path() : m_dir->filePath(expectedFolder);
    // The file name is the student ID in upper case followed by .QZR.
    QCOMPARE(TestResultPath(), folder + QStringLiteral("/GMS11212.QZR"));
}

void TestTestResults::secondRunReplacesTheMember()
{
    setAnswer(1, QStringLiteral("Q"), QStringLiteral("first"), QStringLiteral("A"), tmWrong);
    // With OldStyleQZR set, the plain member RESULT.QZR is written, and a second write replaces it
    // instead of adding another copy.
    OldStyleQZR = 1;
    QString error;
    QVERIFY2(WriteTestResultFile(&error), qPrintable(error));
    QVERIFY(TestResultsWritten);
    setAnswer(1, QStringLiteral("Q"), QStringLiteral("second"), QStringLiteral("A"), tmWrong);
    QVERIFY2(WriteTestResultFile(&error), qPrintable(error));
    // Clearing the flag adds the rich member beside the plain one.
    OldStyleQZR = 0;
    QVERIFY2(WriteTestResultFile(&error), qPrintable(error));
    const auto members = ZipArchive::list(TestResultPath());
    QVERIFY(members.has_value());
    QCOMPARE(members->size(), 2);  // the plain member once, replaced, and the rich member beside it
    QByteArray data;
    QCOMPARE(ZipArchive::read(TestResultPath(), QStringLiteral("RESULT.QZR"), CurrentArchivePassword(), &data),
             ZipArchive::Result::Ok);
    QVERIFY(data.contains("second=%=%A"));
    QVERIFY(!data.contains("first"));
    // Neither a stray .zip nor a second .QZR is left beside the result file.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.QZR"), QStringLiteral("*.zip")}),
             QStringList{QStringLiteral("GMS11212.QZR")});
}

void TestTestResults::relativeResultFolderIsNotUsed()
{
    // A relative name would mean whatever folder the program was started in.
    const QString cwd = QDir::currentPath();
    QDir().mkpath(m_dir->filePath(QStringLiteral("elsewhere/results")));
    // The working directory changes only around the path lookup and is put back before the check,
    // so a failing check does not leave it changed.
    QDir::setCurrent(m_dir->filePath(QStringLiteral("elsewhere")));
    ResultDirectory = QStringLiteral("results");
    const QString path = TestResultPath();
    QDir::setCurrent(cwd);
    // Even though elsewhere/results exists relative to the working folder, the fallback folder is
    // used.
    QCOMPARE(path, m_dir->filePath(QStringLiteral("GMS11212.QZR")));
}

void TestTestResults::otherFileUnderTheResultNameIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a file of the user's") << "text";
    QTest::newRow("an archive with other members") << "zip";
}

void TestTestResults::otherFileUnderTheResultNameIsLeftAlone()
{
    QFETCH(QString, kind);
    const QString path = TestResultPath();
    // The file under the result name is either plain text or a zip archive whose only member is
    // NOTES.TXT.
    if (kind == QLatin1String("text")) {
        test::writeFile(path, "the user's notes");
    } else {
        QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("NOTES.TXT"), "notes", QString()),
                 ZipArchive::Result::Ok);
    }
    const QByteArray before = test::readFile(path);
    setAnswer(1, QStringLiteral("Q"), QStringLiteral("given"), QStringLiteral("A"), tmWrong);
    QString error;
    // The write refuses and names the file in its error. TestResultsWritten stays false and the
    // bytes on disk are unchanged.
    QVERIFY(!WriteTestResultFile(&error));
    QVERIFY2(error.contains(QStringLiteral("is not a test-result file")) && error.contains(path), qPrintable(error));
    QVERIFY(!TestResultsWritten);
    QCOMPARE(test::readFile(path), before);
}

void TestTestResults::richMemberWithDirection_data()
{
    // The code in the header row's fourth cell is 2 for right-to-left questions plus 1 for
    // right-to-left answers, giving 0 to 3.
    QTest::addColumn<int>("biDirQ");
    QTest::addColumn<int>("biDirA");
    QTest::addColumn<QString>("code");
    QTest::newRow("both left to right") << 0 << 0 << "0";
    QTest::newRow("answers right to left") << 0 << 1 << "1";
    QTest::newRow("questions right to left") << 1 << 0 << "2";
    QTest::newRow("both right to left") << 1 << 1 << "3";
}

void TestTestResults::richMemberWithDirection()
{
    QFETCH(int, biDirQ);
    QFETCH(int, biDirA);
    QFETCH(QString, code);
    DefaultBiDirQ = biDirQ;
    DefaultBiDirA = biDirA;
    setAnswer(2, QStringLiteral("שאלה"), QStringLiteral("תשובה"), QStringLiteral("נכון"), tmRight);
    const auto doc = kit::RichDocument::fromNative(BuildRichTestResult());
    QVERIFY(doc.has_value());
    const kit::RichTable* table = doc->firstTable();
    QVERIFY(table);
    QCOMPARE(table->rows, 4);
    QCOMPARE(table->columns, 4);
    QCOMPARE(table->cell(0, 0).content.plainText(), QStringLiteral("Smith, George"));
    QCOMPARE(table->cell(0, 3).content.plainText(), code);
    QCOMPARE(table->cell(2, 0).content.plainText(), QStringLiteral("1"));
    QCOMPARE(table->cell(3, 0).content.plainText(), QStringLiteral("2"));
    QCOMPARE(table->cell(2, 1).content.plainText(), QStringLiteral("שאלה"));
    // Reads the right-to-left flag of the paragraph style used by the first block of a cell in row
    // 2.
    auto rtl = [&](int column) {
        const kit::RichContent& c = table->cell(2, column).content;
        return doc->styles.paraStyles[c.blocks.first().paraStyle].rightToLeft;
    };
    // The question column follows DefaultBiDirQ, while both answer columns follow DefaultBiDirA.
    QCOMPARE(rtl(1), biDirQ == 1);
    QCOMPARE(rtl(2), biDirA == 1);
    QCOMPARE(rtl(3), biDirA == 1);
}

void TestTestResults::failedWriteKeepsEarlierArchive()
{
    setAnswer(1, QStringLiteral("Q"), QStringLiteral("kept"), QStringLiteral("A"), tmRight);
    QString error;
    QVERIFY(WriteTestResultFile(&error));
    const QByteArray before = test::readFile(TestResultPath());
    setAnswer(1, QStringLiteral("Q"), QStringLiteral("lost?"), QStringLiteral("A"), tmRight);
    // The flag is cleared by hand so that the check after the failed write shows this write did
    // not set it.
    TestResultsWritten = false;
    // Only paths ending in .QZR fail, so the final archive fails while any other file written on
    // the way does not.
    kit::AtomicFile::setFailureForTests([](const QString& path) { return path.endsWith(QLatin1String(".QZR")); });
    QVERIFY(!WriteTestResultFile(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!TestResultsWritten);
    QCOMPARE(test::readFile(TestResultPath()), before);
    // The answers are still there, and another folder works.
    kit::AtomicFile::setFailureForTests({});
    const QString other = m_dir->filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(other);
    // The optional second argument names another folder for the same answers.
    QVERIFY(WriteTestResultFile(&error, other));
    QVERIFY(QFileInfo::exists(other + QStringLiteral("/GMS11212.QZR")));
}

void TestTestResults::hostileEarlierArchiveRefusedUnread()
{
    // A few kilobytes on disk whose one member claims 3.5 GB of data: read whole it would exhaust
    // memory (a QByteArray stops at 2 GB) long before its checksum fails.
    const QString path = TestResultPath();
    // 3584 times 1024 times 1024 bytes is the 3.5 GB the member claims.
    QVERIFY(test::writeSparseZip(path, "RESULT.QZR", 3584u * 1024 * 1024));
    const qint64 sizeBefore = QFileInfo(path).size();
    setAnswer(1, QStringLiteral("Q"), QStringLiteral("given"), QStringLiteral("A"), tmRight);
    QString error;
    QVERIFY(!WriteTestResultFile(&error));
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("too large")), qPrintable(error));
    QVERIFY(!TestResultsWritten);
    // An unchanged size shows the refused archive was not rewritten.
    QCOMPARE(QFileInfo(path).size(), sizeBefore);
    // The answers are still there for a folder the student chooses.
    const QString other = m_dir->filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(other);
    QVERIFY2(WriteTestResultFile(&error, other), qPrintable(error));
    QVERIFY(TestResultsWritten);
    QByteArray member;
    QCOMPARE(ZipArchive::read(other + QStringLiteral("/GMS11212.QZR"), QStringLiteral("RESULT.QZR"),
                              CurrentArchivePassword(), &member),
             ZipArchive::Result::Ok);
    QVERIFY(member.contains("given=%=%A"));
}

void TestTestResults::readableByInfoZip()
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        QSKIP("Info-ZIP unzip not installed");
    setAnswer(1, QStringLiteral("Capital of France?"), QStringLiteral("Paris"), QStringLiteral("Paris"), tmRight);
    QVERIFY(WriteTestResultFile());
    QProcess p;
    // -P gives the archive password and -p prints the member to standard output, so its text can
    // be checked from what unzip prints.
    p.start(unzip, {QStringLiteral("-P"), CurrentArchivePassword(), QStringLiteral("-p"), TestResultPath(),
                    QStringLiteral("RESULT.QZR")});
    // A twenty-second limit makes a hung unzip fail the test instead of stalling it.
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().contains("R1=1Capital of France?\r\nParis=%=%Paris\r\n"));
}

void TestTestResults::killedResultWriteIsFoundAtTheNextOpen_data()
{
    // "whole" leaves the full archive as the leftover and "half" only its first half. "earlier"
    // puts a file under the result name first, and "live" holds an exclusive lock on the leftover
    // as a running write would.
    QTest::addColumn<QString>("stop");      // how far the killed write had come
    QTest::addColumn<bool>("earlier");      // a result file of that ID is there already
    QTest::addColumn<bool>("live");         // the write is still running in another copy
    QTest::addColumn<QString>("kept");      // the name the answers are under afterwards ("" none)
    QTest::newRow("whole, not yet renamed") << "whole" << false << false << "GMS11212.QZR";
    QTest::newRow("whole, an earlier result there") << "whole" << true << false << "GMS11212-RECOVERED.QZR";
    QTest::newRow("cut short while written") << "half" << false << false << "";
    QTest::newRow("still being written by another copy") << "whole" << false << true << "GMS11212.QZR.qmtmp-k1ll3d";
}

// A student's result write killed before its rename: the next open of the test finds the answers
// under a name the teacher looks for, or removes what holds no answers; a write still running is
// left to finish.
void TestTestResults::killedResultWriteIsFoundAtTheNextOpen()
{
    QFETCH(QString, stop);
    QFETCH(bool, earlier);
    QFETCH(bool, live);
    QFETCH(QString, kept);
    setAnswer(1, QStringLiteral("Q"), QStringLiteral("the student's answer"), QStringLiteral("A"), tmRight);
    QString error;
    // A real archive is written and then moved aside as the leftover, so the leftover holds the
    // bytes of a finished write.
    QVERIFY2(WriteTestResultFile(&error), qPrintable(error));
    // The bytes the write's temporary file held when it was killed.
    QByteArray bytes = test::readFile(TestResultPath());
    QVERIFY(QFile::remove(TestResultPath()));
    if (stop == QLatin1String("half"))
        bytes.truncate(bytes.size() / 2);
    // A leftover is named after the result file, followed by .qmtmp- and a suffix.
    const QString temporary = m_dir->filePath(QStringLiteral("GMS11212.QZR.qmtmp-k1ll3d"));
    test::writeFile(temporary, bytes);
    if (earlier)
        test::writeFile(TestResultPath(), "an earlier result");
    int held = -1;
    if (live) {
        // The descriptor holds an exclusive non-blocking flock while recovery runs, which marks
        // the write as still under way; it is closed only afterwards.
        held = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    }
    // Someone else's files by similar names stay as they are.
    test::writeFile(m_dir->filePath(QStringLiteral("NOTES.TXT.qmtmp-abc123")), "not a result");
    test::writeFile(m_dir->filePath(QStringLiteral("GMS11212.QZR.qmtmp-k1ll3d.bak")), "not ours");

    // With no earlier result, a whole leftover takes the result name; with one, it goes to
    // -RECOVERED.QZR and the earlier file stays. A half archive is removed, and a locked leftover
    // is left alone.
    RecoverTestResultLeftovers(m_dir->path());
    if (held >= 0)
        ::close(held);

    QStringList expected{QStringLiteral("GMS11212.QZR.qmtmp-k1ll3d.bak"), QStringLiteral("NOTES.TXT.qmtmp-abc123")};
    if (!kept.isEmpty())
        expected << kept;
    if (earlier)
        expected << QStringLiteral("GMS11212.QZR");
    expected.sort();
    QStringList names = QDir(m_dir->path()).entryList(QDir::Files);
    names.sort();
    // Comparing whole folder listings shows nothing else was made or removed, the two look-alike
    // files included.
    QCOMPARE(names, expected);
    if (earlier)
        QCOMPARE(test::readFile(TestResultPath()), QByteArray("an earlier result"));
    if (!kept.isEmpty()) {
        const QString path = m_dir->filePath(kept);
        // The kept file matches the leftover byte for byte and opens with the archive password to
        // show the student's answer.
        QCOMPARE(test::readFile(path), bytes);
        QByteArray data;
        QCOMPARE(ZipArchive::read(path, QStringLiteral("RESULT.QZR"), CurrentArchivePassword(), &data),
                 ZipArchive::Result::Ok);
        QVERIFY(data.contains("the student's answer"));
    }
}

// The private folder a result write builds its archive in carries the process number: a later
// run removes the folders of runs that were killed, and no other.
void TestTestResults::scratchOfAKilledRunGoes()
{
    // TMPDIR points the scratch folders into the test's own folder; the old value is put back at
    // the end.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const QString temp = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    qputenv("TMPDIR", QFile::encodeName(temp));
    // No process has a number this high: the run that made the first folder is gone.
    const QString killed = temp + QStringLiteral("/quizmark-result-999999999-a1b2c3");
    const QString running = temp + QStringLiteral("/quizmark-result-") +
                            QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-d4e5f6");
    // Process 1 exists on a running Unix system, so its folder belongs to a live run and must
    // stay.
    const QString pidOne = temp + QStringLiteral("/quizmark-result-1-g7h8i9");
    // The same numbers under another prefix do not make a scratch folder of this program.
    const QString other = temp + QStringLiteral("/someone-else-999999999-a1b2c3");
    for (const QString& folder : {killed, running, pidOne, other}) {
        QVERIFY(QDir().mkpath(folder));
        test::writeFile(folder + QStringLiteral("/result.zip"), "half a result");
    }
    // A link by such a name to a folder of the user's is never followed.
    const QString mine = m_dir->filePath(QStringLiteral("mine"));
    QVERIFY(QDir().mkpath(mine));
    test::writeFile(mine + QStringLiteral("/result.zip"), "the user's");
    QVERIFY(QFile::link(mine, temp + QStringLiteral("/quizmark-result-999999998-linked")));

    // Only the killed run's folder is counted and removed; the link is neither followed nor
    // counted.
    QCOMPARE(RemoveResultScratchLeftovers(), 1);
    QVERIFY(!QFileInfo::exists(killed));
    for (const QString& folder : {running, pidOne, other})
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/result.zip")));
    QCOMPARE(test::readFile(mine + QStringLiteral("/result.zip")), QByteArray("the user's"));

    // A result write of this run leaves no folder of its own behind.
    setAnswer(1, QStringLiteral("Q"), QStringLiteral("answer"), QStringLiteral("A"), tmRight);
    QString error;
    QVERIFY2(WriteTestResultFile(&error), qPrintable(error));
    QStringList left = QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    left.sort();
    // The four entries are the three kept folders and the link, so the write left nothing new in
    // the scratch area.
    QCOMPARE(left.size(), 4);
    qputenv("TMPDIR", savedTemp);
    // qgetenv gives an empty value when the variable is unset, so an empty saved value is restored
    // by unsetting TMPDIR.
    if (savedTemp.isEmpty())
        qunsetenv("TMPDIR");
}

QM_TEST_MAIN(TestTestResults)
#include "tst_TestResults.moc"
