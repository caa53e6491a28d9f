/*
 * Runs the built qmpack tool against files written into a temporary folder, once for each row of
 * packs_data. packs_data pairs each file set and command line with the exit code and the text
 * expected on stderr. packs writes every listed file, picking its content by name, and runs the
 * tool with that folder as both working directory and home. It then checks the exit code, the
 * stderr text, whether the archive exists, and that no companion file appeared.
 */
#include "tests/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

/// The teacher's packing tool: an archive the program could not open as a deck or a test is
/// refused with its reason, and a test's pairs that no test can mark are named.
class TestQmpack : public QObject {
    Q_OBJECT

private slots:
    void packs_data();
    void packs();
};

namespace {

// Pair 1 multiple choice, 2 fill-in, 3 and 5 standard (self-graded), 4 true/false.
const QByteArray kDeck = "[Quizmark]\r\n"
                         "Q1=<MC1>Dover<MC2>Montgomery%What is the capital of Alabama?\r\n"
                         "A1=<FIB>2%Montgomery\r\n"
                         "Q2=<FIB>%The capital of Arizona is ______.\r\n"
                         "A2=<MC1>Phoenix%Phoenix\r\n"
                         "Q3=Explain why Washington is not a state.\r\n"
                         "A3=It is a federal district.\r\n"
                         "Q4=<MC1>TrueFalse Pair%Sacramento is the capital of California.\r\n"
                         "A4=<FIB>A%True\r\n"
                         "Q5=Name three rivers of Texas.\r\n"
                         "A5=Red, Brazos, Colorado\r\n";
// Splits on single spaces, so "QUIZ.QZZ QUIZ.QZS" gives two arguments; a doubled space would give
// an empty one.
QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

// Pair 1 shows a picture named with a folder, pair 2 plays a sound, pair 3 shows the same picture.
const QByteArray kMediaDeck = "[Quizmark]\r\n"
                              "Q1=<BMP>C:\\maps\\MAP.JPG%Which state is this?\r\nA1=Texas\r\n"
                              "Q2=<WAV>BELL.WAV%What rings?\r\nA2=A bell\r\n"
                              "Q3=<BMP>map.jpg%And this one, again?\r\nA3=Texas\r\n";

// Only the settings file's name decides whether a test packs, so any content with the section
// heading serves.
const QByteArray kConfig = "[Test Options]\r\nTestName=Capitals\r\n";

} // namespace

void TestQmpack::packs_data()
{
    QTest::addColumn<QStringList>("files");  // written into the folder: the deck and the settings
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");  // in what the tool writes to stderr; empty: nothing

    // Every row using this set writes all four files, so a refusal comes from the names passed,
    // never from a file that is absent on disk.
    const QStringList both{QStringLiteral("SPACE.QZS"), QStringLiteral("SPACE.CFG"), QStringLiteral("QUIZ.QZS"),
                           QStringLiteral("QUIZ.CFG")};
    // In kDeck, pairs 3 and 5 have neither an answer code nor an accepted answer, which gives the
    // count of 2.
    QTest::newRow("test named after its deck")
        << both << words("QUIZ.QZT QUIZ.QZS QUIZ.CFG") << 0
        << QStringLiteral("2 pair(s) a test cannot mark (standard pairs");
    // SPACE.QZS does not match QUIZ.QZT's stem, and the name check runs before the settings check.
    QTest::newRow("test whose names do not match")
        << both << words("QUIZ.QZT SPACE.QZS SPACE.CFG") << 1
        << QStringLiteral("must be named QUIZ.QZS or QUIZ.QZU");
    QTest::newRow("test without its settings") << both << words("QUIZ.QZT QUIZ.QZS") << 1
                                               << QStringLiteral("needs its settings file QUIZ.CFG");
    QTest::newRow("test with another deck's settings")
        << both << words("QUIZ.QZT QUIZ.QZS SPACE.CFG") << 1
        << QStringLiteral("needs its settings file QUIZ.CFG");
    // A study archive needs no settings file. The empty text also proves kDeck names no pictures
    // or sounds.
    QTest::newRow("study file named after its deck")
        << both << words("QUIZ.QZZ QUIZ.QZS") << 0 << QString();
    QTest::newRow("study file whose names do not match")
        << both << words("QUIZ.QZZ SPACE.QZS") << 1 << QStringLiteral("must be named QUIZ.QZS");
    const QStringList media{QStringLiteral("ATLAS.QZS"), QStringLiteral("MAP.JPG"), QStringLiteral("BELL.WAV")};
    // Pair 3's map.jpg matches MAP.JPG without regard to case once the folder is dropped, so only
    // two files are listed, each with the first pair naming it. The exit code stays 0 because this
    // is only a warning.
    QTest::newRow("study file without the files its pairs name")
        << media << words("ATLAS.QZZ ATLAS.QZS") << 0
        << QStringLiteral("2 picture or sound file(s) its pairs name are not packed: MAP.JPG (pair 1), BELL.WAV "
                          "(pair 2). A student gets \"Missing Graphics File\"");
    // Packing BELL.WAV drops it from the list and the count to 1.
    QTest::newRow("study file without one of them")
        << media << words("ATLAS.QZZ ATLAS.QZS BELL.WAV") << 0
        << QStringLiteral("1 picture or sound file(s) its pairs name are not packed: MAP.JPG (pair 1).");
    QTest::newRow("study file with the files its pairs name")
        << media << words("ATLAS.QZZ ATLAS.QZS MAP.JPG BELL.WAV") << 0 << QString();
    // The suffix is checked before anything else, so the deck's name never matters here.
    QTest::newRow("archive of no known kind") << both << words("QUIZ.ZIP QUIZ.QZS") << 1
                                              << QStringLiteral("must end in .QZZ");
}

void TestQmpack::packs()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QTemporaryDir dir;
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // ATLAS.QZS must be tested before the general .QZS case, or it would get kDeck.
        if (name.endsWith(QLatin1String(".CFG")))
            file.write(kConfig);
        else if (name == QLatin1String("ATLAS.QZS"))
            file.write(kMediaDeck);
        else if (name.endsWith(QLatin1String(".QZS")))
            file.write(kDeck);
        else
            file.write("side file");
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool's home and XDG folders point inside the temporary folder, so any settings it writes
    // never reach the user's own.
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(QM_BINARY_DIR "/tools/qmpack"), arguments);
    // A tool that hangs fails the row after 60 seconds instead of blocking the run.
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // On failure the tool's stderr is shown as the message.
    QVERIFY2(process.exitCode() == exitCode, qPrintable(err));
    if (said.isEmpty())
        QVERIFY2(err.isEmpty(), qPrintable(err));
    else
        QVERIFY2(err.contains(said), qPrintable(err));
    // arguments[0] is the archive. It must exist after a success and be absent after any refusal.
    QCOMPARE(QFileInfo::exists(dir.filePath(arguments[0])), exitCode == 0);
    // Nothing is written beside the teacher's deck while it is checked.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("QUIZ.QZD"))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("SPACE.QZD"))));
}

QM_TEST_MAIN(TestQmpack)
#include "tst_qmpack.moc"
