/*
 * Runs the qmdump tool as a child process and checks its exit code, standard output and error
 * text. The inputs are a fixture deck, damaged and hostile decks, companion files that are pipes
 * or links, and journals beside the deck. The tests also check that the work folder is left empty,
 * and that the tool's JSON string writer matches Qt's compact output. run gives each child a
 * private home and XDG folders inside a temporary folder, so everything the tool writes lands
 * there and the tests can inspect it.
 */
#include "tests/HostileZip.h"
#include "tests/TestMain.h"
#include "tools/JsonText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

class TestQmdump : public QObject {
    Q_OBJECT

private slots:
    void dumpsTheFixtureDeck();
    void damagedDeckFails();
    void hostileDeckFailsWithReason_data();
    void hostileDeckFailsWithReason();
    void companionNotARegularFileFailsAtOnce_data();
    void companionNotARegularFileFailsAtOnce();
    void hostileJournalIsRefused_data();
    void hostileJournalIsRefused();
    void workFolderEmptyAfterExit_data();
    void workFolderEmptyAfterExit();
    void stringsAreWrittenAsQtWritesThem_data();
    void stringsAreWrittenAsQtWritesThem();

private:
    // The defaults of -1 and CrashExit remain when the child does not finish in time, so a hang
    // fails the checks on exit code and status.
    struct Run {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        QProcess::ExitStatus status = QProcess::CrashExit;
    };
    // home supplies the HOME and XDG folders; deck is passed as the only argument.
    static Run run(const QTemporaryDir& home, const QString& deck);
};

TestQmdump::Run TestQmdump::run(const QTemporaryDir& home, const QString& deck)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QM_BINARY_DIR "/tools/qmdump"), {deck});
    Run result;
    // On a timeout the defaults are returned, and destroying the QProcess kills the child.
    if (!process.waitForFinished(60000))
        return result;
    result.exitCode = process.exitCode();
    result.status = process.exitStatus();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void TestQmdump::dumpsTheFixtureDeck()
{
    QTemporaryDir home;
    // The companion file is copied as well, so the dump uses the fixture's options.
    for (const char* name : {"small.qzs", "small.qzd"}) {
        QVERIFY(QFile::copy(QStringLiteral(QM_FIXTURES_DIR "/store/") + QLatin1String(name),
                            home.filePath(QLatin1String(name))));
    }
    const Run result = run(home, home.filePath(QStringLiteral("small.qzs")));
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QFile expected(QStringLiteral(QM_FIXTURES_DIR "/store/small.json"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    // Output must match the stored JSON byte for byte.
    QCOMPARE(result.out, expected.readAll());
}

void TestQmdump::damagedDeckFails()
{
    QTemporaryDir home;
    QFile deck(home.filePath(QStringLiteral("broken.qzu")));
    QVERIFY(deck.open(QIODevice::WriteOnly));
    deck.write("not a deck");
    deck.close();
    const Run result = run(home, deck.fileName());
    // Failure is exit code 1 with nothing on standard output.
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.err.contains("Cannot Load File"), result.err.constData());
}

void TestQmdump::hostileDeckFailsWithReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    qm::test::CraftedMember huge{"HUGE.QZS", "[Quizmark]\r\nQ1=a\r\nA1=b\r\n"};
    // 16 shifted left by 30 is 17179869184 bytes, which is 16 GiB, claimed for a member that is
    // only a few bytes long.
    huge.claimedSize = qint64(16) << 30;
    QTest::newRow("archive claiming 16 GiB") << "HUGE.QZZ" << qm::test::craftZip({huge});
    // The table header claims 1000000 rows of 28 columns.
    QTest::newRow("table claiming a million rows")
        << "claim.qzu"
        << QByteArray("{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"t\":{\"r\":1000000,\"c\":28}}]}");
}

void TestQmdump::hostileDeckFailsWithReason()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir home;
    QFile deck(home.filePath(name));
    QVERIFY(deck.open(QIODevice::WriteOnly));
    deck.write(bytes);
    deck.close();
    const Run result = run(home, deck.fileName());
    // NormalExit shows that the tool rejected the input itself instead of crashing.
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.err.contains("damaged"), result.err.constData());
}

void TestQmdump::companionNotARegularFileFailsAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("pipe") << "fifo" << QByteArray("is not a regular file");
    QTest::newRow("link to a file outside") << "link" << QByteArray("is a symbolic link");
}

void TestQmdump::companionNotARegularFileFailsAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, reason);
    QTemporaryDir home;
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("notes.txt"));
    QVERIFY(QFile::copy(QStringLiteral(QM_FIXTURES_DIR "/store/small.qzs"), home.filePath(QStringLiteral("small.qzs"))));
    const QString companion = home.filePath(QStringLiteral("small.qzd"));
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading blocks until something writes to it, so a tool that read it
        // would hang until run's timeout.
        QCOMPARE(::mkfifo(QFile::encodeName(companion).constData(), 0600), 0);
    } else {
        QFile notes(target);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("the user's notes\n");
        notes.close();
        // QFile::link makes the companion a symbolic link to the file in the other folder.
        QVERIFY(QFile::link(target, companion));
    }
    // A pipe nobody writes into held the dump for ever; a link carried the options outside.
    const Run result = run(home, home.filePath(QStringLiteral("small.qzs")));
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.err.contains(reason), result.err.constData());
    // The linked file must still hold its text, and the link must still point at it.
    if (kind == QLatin1String("link")) {
        QFile notes(target);
        QVERIFY(notes.open(QIODevice::ReadOnly));
        QCOMPARE(notes.readAll(), QByteArray("the user's notes\n"));
        QCOMPARE(QFileInfo(companion).symLinkTarget(), target);
    }
}

void TestQmdump::hostileJournalIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    QTest::newRow("a link to /dev/zero") << QStringLiteral("zero");
    QTest::newRow("progress to a file outside") << QStringLiteral("outside");
}

void TestQmdump::hostileJournalIsRefused()
{
    // The note of an interrupted edit beside the deck is read as the program reads it: never
    // waited on, never followed, and never a path to write.
    QFETCH(QString, kind);
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("decks")));
    for (const char* name : {"small.qzs", "small.qzd"})
        QVERIFY(QFile::copy(QStringLiteral(QM_FIXTURES_DIR "/store/") + QLatin1String(name),
                            home.filePath(QStringLiteral("decks/") + QLatin1String(name))));
    const QString outside = home.filePath(QStringLiteral("outside.txt"));
    QFile outsideFile(outside);
    QVERIFY(outsideFile.open(QIODevice::WriteOnly));
    outsideFile.write("the user's file");
    outsideFile.close();
    const QString journal = home.filePath(QStringLiteral("decks/small.qzs.journal"));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), journal));
    } else {
        QFile note(journal);
        QVERIFY(note.open(QIODevice::WriteOnly));
        // The progress line carries the outside file's path, base64 encoded, followed by encoded
        // data.
        note.write("QuizmarkPairEdit 2\ndeck 1 0000000000000000\nold 1 0000000000000001\nprogress " +
                   outside.toUtf8().toBase64() + ' ' + QByteArray("planted").toBase64() + "\nend\n");
    }
    const Run result = run(home, home.filePath(QStringLiteral("decks/small.qzs")));
    QCOMPARE(result.status, QProcess::NormalExit);
    // The deck still dumps with exit code 0; the unreadable journal is reported only on standard
    // error.
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QVERIFY2(result.err.contains("Interrupted Edit Not Finished"), result.err.constData());
    QVERIFY(outsideFile.open(QIODevice::ReadOnly));
    QCOMPARE(outsideFile.readAll(), QByteArray("the user's file"));
    // The journal must be left in place; isSymLink comes first because exists follows the link.
    QVERIFY(QFileInfo(journal).isSymLink() || QFileInfo::exists(journal));
}

void TestQmdump::workFolderEmptyAfterExit_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("exitCode");
    QFile demo(QStringLiteral(QM_BINARY_DIR "/generated-data/EXAMPLES/MULTIPLY.QZZ"));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    // A real demo archive that is expected to dump.
    QTest::newRow("archive dumped") << "MULTIPLY.QZZ" << demo.readAll() << 0;
    qm::test::CraftedMember lying{"LYING.QZS", "[Quizmark]\r\nQ1=a\r\nA1=b\r\n"};
    // The member claims 5 bytes, fewer than its real content.
    lying.claimedSize = 5;
    QTest::newRow("archive refused") << "LYING.QZZ" << qm::test::craftZip({lying}) << 1;
    // Unpacked, then refused by the load: its members were already in the work folder.
    QTest::newRow("archive of a damaged rich deck")
        << "BROKEN.QZZ" << qm::test::craftZip({{"BROKEN.QZU", "not a deck"}, {"BROKENQ1.RTF", "{\\rtf1 x}"}}) << 1;
}

void TestQmdump::workFolderEmptyAfterExit()
{
    QFETCH(QString, archive);
    QFETCH(QByteArray, bytes);
    QFETCH(int, exitCode);
    QTemporaryDir home;
    const QString decks = home.filePath(QStringLiteral("decks"));
    QVERIFY(QDir().mkpath(decks));
    QFile deck(decks + QLatin1Char('/') + archive);
    QVERIFY(deck.open(QIODevice::WriteOnly));
    deck.write(bytes);
    deck.close();
    const Run result = run(home, deck.fileName());
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == exitCode, result.err.constData());
    // The tool's work folder under the XDG data home set in run.
    const QString work = home.filePath(QStringLiteral("data/Quizmark/Shared Quizmark Files/TEMP/QM"));
    // Searches recursively, hidden entries included; any entry fails the test and names the first
    // one found.
    QDirIterator left(work, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
    // A refused archive gets no companion file either; a dumped one gets its options written.
    const QString companion = deck.fileName().chopped(1) + QLatin1Char('D');
    QCOMPARE(QFileInfo::exists(companion), exitCode == 0);
}

void TestQmdump::stringsAreWrittenAsQtWritesThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain") << QStringLiteral("What is the capital of Italy?");
    QTest::newRow("quotes and backslashes") << QStringLiteral("say \"C:\\DECKS\\\" now");
    QTest::newRow("named escapes") << QStringLiteral("a\bb\fc\nd\re\tf");
    // Control characters, including NUL and DEL, which have no short escape.
    QTest::newRow("other controls") << QString(QChar(1)) + QChar(0x1F) + QChar(0) + QStringLiteral("x") + QChar(0x7F);
    QTest::newRow("two-byte") << QStringLiteral("caf\u00e9 \u00fcber \u0416");
    QTest::newRow("three-byte") << QStringLiteral("\u4f60\u597d \u20ac \uffff");
    QTest::newRow("surrogate pair") << QString::fromUtf16(u"smile \U0001F600 end");
    // Lone surrogates must come out exactly as QJsonDocument writes them, whatever form that
    // takes.
    QTest::newRow("lone high surrogate") << QString::fromUtf16(u"a\xD800" u"b");
    QTest::newRow("lone low surrogate") << QString::fromUtf16(u"a\xDC00");
    // Long texts go eight units at a time: what stops a run must be seen wherever it stands.
    QTest::newRow("long plain") << QStringLiteral("Question 4711: alpha bravo charlie delta echo?");
    // Each character goes at 0, 7, 8, 15, 16 and 20 of a 21-character text: the start and end of
    // the first two eight-unit blocks and the last unit of the short tail.
    for (const QChar stop : {QChar(u'"'), QChar(u'\\'), QChar(u'\n'), QChar(0x7F), QChar(0x80), QChar(0x7FF),
                             QChar(0x800), QChar(0x8000), QChar(0xFFFF)})
        for (const int at : {0, 7, 8, 15, 16, 20}) {
            QString text = QStringLiteral("abcdefghijklmnopqrstu");
            text[at] = stop;
            // Rows are named like "U+0022 at 7".
            QTest::addRow("U+%04X at %d", stop.unicode(), at) << text;
        }
}

void TestQmdump::stringsAreWrittenAsQtWritesThem()
{
    QFETCH(QString, text);
    // The brackets make the result comparable with a compact one-element JSON array.
    QByteArray ours = "[";
    qm::tools::appendJsonString(ours, text);
    ours += ']';
    QCOMPARE(ours, QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
}

QM_TEST_MAIN(TestQmdump)
#include "tst_qmdump.moc"
