/*
 * Tests Shell, which opens URLs and files and runs programs, and its guard Ending. Most tests
 * install a runner with Shell::setRunnerForTests, which receives each Shell::Request in place of
 * the system and returns a code. Others run real programs under /bin. cleanup() runs after every
 * test function and removes the runner and the ended state, so neither leaks into the next test.
 * Ending::begin marks the program as ending, after which nothing is started.
 */
#include "kit/base/Ending.h"
#include "kit/base/Shell.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using qm::kit::Ending;
using qm::kit::Shell;

class TestShell : public QObject {
    Q_OBJECT

private slots:
    // Qt's test runner calls cleanup() after every test function, whether it passed or failed.
    void cleanup()
    {
        Shell::setRunnerForTests({});
        Ending::resetForTests();
    }
    void openableUrls_data();
    void openableUrls();
    void refusedUrlNeverReachesTheRunner();
    void runnerAnswersEveryKind();
    void openFileOnlyForAnExistingFile();
    void runAndWaitRealPrograms();
    void runAndWaitKeepsTimersRunning();
    void startDetachedRealProgram();
    void nothingStartsOnceTheProgramEnds_data();
    void nothingStartsOnceTheProgramEnds();
};

// Only http, https (in any case) and mailto are accepted. http needs a host. mailto needs
// something after the colon, though a query alone is enough.
void TestShell::openableUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("openable");
    QTest::newRow("http") << "http://www.example.com/page" << true;
    QTest::newRow("https") << "https://example.com" << true;
    QTest::newRow("HTTPS upper") << "HTTPS://example.com" << true;
    QTest::newRow("mailto") << "mailto:someone@example.com" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("plain path") << "/usr/bin/xterm" << false;
    QTest::newRow("ftp") << "ftp://example.com" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("http without host") << "http://" << false;
    QTest::newRow("empty mailto") << "mailto:" << false;
    QTest::newRow("mailto without recipient") << "mailto:?subject=Hello" << true;
}

void TestShell::openableUrls()
{
    QFETCH(QString, url);
    QFETCH(bool, openable);
    QCOMPARE(Shell::isOpenableUrl(url), openable);
}

// openUrl refuses such URLs before building a Request, so the runner is never called.
void TestShell::refusedUrlNeverReachesTheRunner()
{
    int calls = 0;
    Shell::setRunnerForTests([&calls](const Shell::Request&) {
        ++calls;
        return 0;
    });
    QVERIFY(!Shell::openUrl(QStringLiteral("file:///etc/passwd")));
    QVERIFY(!Shell::openUrl(QStringLiteral("/bin/sh")));
    QCOMPARE(calls, 0);
}

// The runner's return is the exit code for RunAndWait. For OpenUrl and StartDetached, 0 reports
// success and -1 failure, as the second runner below shows.
void TestShell::runnerAnswersEveryKind()
{
    QList<Shell::Request> seen;
    Shell::setRunnerForTests([&seen](const Shell::Request& request) {
        seen.append(request);
        return request.kind == Shell::Request::Kind::RunAndWait ? 7 : 0;
    });
    QVERIFY(Shell::openUrl(QStringLiteral("https://example.com/help")));
    QCOMPARE(Shell::runAndWait(QStringLiteral("/usr/bin/mousepad"), {QStringLiteral("/tmp/deck.qzd")}), 7);
    QVERIFY(Shell::startDetached(QStringLiteral("/usr/bin/gimp"), {QStringLiteral("a.jpg")}, QStringLiteral("/tmp")));
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].kind, Shell::Request::Kind::OpenUrl);
    // For OpenUrl the URL travels in the program field of the Request.
    QCOMPARE(seen[0].program, QStringLiteral("https://example.com/help"));
    QCOMPARE(seen[1].kind, Shell::Request::Kind::RunAndWait);
    QCOMPARE(seen[1].arguments, QStringList{QStringLiteral("/tmp/deck.qzd")});
    QCOMPARE(seen[2].kind, Shell::Request::Kind::StartDetached);
    QCOMPARE(seen[2].workingFolder, QStringLiteral("/tmp"));

    Shell::setRunnerForTests([](const Shell::Request&) { return -1; });
    QVERIFY(!Shell::openUrl(QStringLiteral("https://example.com")));
    QVERIFY(!Shell::startDetached(QStringLiteral("/usr/bin/gimp"), {}));
}

// openFile checks for an existing regular file before asking the runner. A missing path, a folder
// and an empty string all fail with no Request.
void TestShell::openFileOnlyForAnExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    QFile notes(dir.filePath(QStringLiteral("notes.pdf")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    QStringList seen;
    Shell::setRunnerForTests([&seen](const Shell::Request& request) {
        seen << QString::number(int(request.kind)) + QLatin1Char(' ') + request.program;
        return 0;
    });
    QVERIFY(!Shell::openFile(dir.filePath(QStringLiteral("gone.pdf"))));
    QVERIFY(!Shell::openFile(dir.filePath(QStringLiteral("folder"))));
    QVERIFY(!Shell::openFile(QString()));
    QVERIFY(seen.isEmpty());
    QVERIFY(Shell::openFile(dir.filePath(QStringLiteral("notes.pdf"))));
    QCOMPARE(seen, QStringList{QString::number(int(Shell::Request::Kind::OpenFile)) + QLatin1Char(' ') +
                               dir.filePath(QStringLiteral("notes.pdf"))});
}

// Real runs: the exit status passes through, and a program killed by a signal or one that cannot
// start gives -1.
void TestShell::runAndWaitRealPrograms()
{
    QCOMPARE(Shell::runAndWait(QStringLiteral("/bin/true"), {}), 0);
    QCOMPARE(Shell::runAndWait(QStringLiteral("/bin/false"), {}), 1);
    QCOMPARE(Shell::runAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}), 3);
    QCOMPARE(Shell::runAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}), -1);
    QCOMPARE(Shell::runAndWait(QStringLiteral("/no/such/program"), {}), -1);
}

void TestShell::runAndWaitKeepsTimersRunning()
{
    // The wait runs an event loop: a timer due at once fires while the program runs or as it ends.
    bool fired = false;
    // A zero-delay single shot is due at once, but fires only when an event loop runs.
    QTimer::singleShot(0, this, [&fired] { fired = true; });
    QCOMPARE(Shell::runAndWait(QStringLiteral("/bin/true"), {}), 0);
    QVERIFY(fired);
}

void TestShell::startDetachedRealProgram()
{
    // An empty program name fails, just like a missing one.
    QVERIFY(Shell::startDetached(QStringLiteral("/bin/true"), {}));
    QVERIFY(!Shell::startDetached(QStringLiteral("/no/such/program"), {}));
    QVERIFY(!Shell::startDetached(QString(), {}));
}

void TestShell::nothingStartsOnceTheProgramEnds_data()
{
    QTest::addColumn<bool>("runner"); // a test's runner, else the system
    QTest::newRow("runner") << true;
    QTest::newRow("system") << false;
}

void TestShell::nothingStartsOnceTheProgramEnds()
{
    // A logout or a signal: nobody is left to use what would start, and the close must not wait.
    QFETCH(bool, runner);
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    QFile notes(dir.filePath(QStringLiteral("notes.pdf")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    int calls = 0;
    if (runner)
        Shell::setRunnerForTests([&calls](const Shell::Request&) {
            ++calls;
            return 0;
        });
    // From here on, every start must be refused, through the runner and through the system alike.
    Ending::begin();
    // The shell gets the marker as $0 and would create it with touch. The file's absence
    // afterwards proves no process ran.
    const QStringList touch{QStringLiteral("-c"), QStringLiteral("touch \"$0\""), marker};
    QCOMPARE(Shell::runAndWait(QStringLiteral("/bin/sh"), touch), -1);
    QVERIFY(!Shell::startDetached(QStringLiteral("/bin/sh"), touch));
    if (runner) {
        // The desktop's opener is not tried for real here: it would open a browser.
        QVERIFY(!Shell::openUrl(QStringLiteral("https://example.com/help")));
        QVERIFY(!Shell::openFile(notes.fileName()));
    }
    // No Request reached the runner, not even for the refused calls.
    QCOMPARE(calls, 0);
    QVERIFY(!QFile::exists(marker));
}

QM_TEST_MAIN(TestShell)
#include "tst_Shell.moc"
