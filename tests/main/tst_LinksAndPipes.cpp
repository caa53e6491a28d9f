#include "main/TFMain.h"

#include "core/DeckDocument.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/TestAnswers.h"
#include "core/TestResults.h"
#include "editor/TFEditor.h"
#include "kit/base/DialogScript.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/main/MainFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>

using namespace qm;

namespace {

QByteArray plainDeck(int pairs)
{
    QByteArray source = "[Quizmark]\r\n";
    for (int n = 1; n <= pairs; ++n)
        source += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) + "=a" +
                  QByteArray::number(n) + "\r\n";
    return source;
}

bool isFifo(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

/// Files beside a deck may come from someone else. A symbolic link planted under a name the
/// program writes never carries a write to another place, and a pipe under a name the program
/// reads never holds it: each write and read of a deck's file set, with the real main window on
/// real files.
class TestLinksAndPipes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void plantedFile_data();
    void plantedFile();

private:
    std::unique_ptr<QTemporaryDir> m_outsideDir;
    std::unique_ptr<test::MainFixture> m_fixture;
    QString m_dir;
    QString file(const QString& name) const { return m_dir + QLatin1Char('/') + name; }
    void openDeck();
    bool writeResults(QString* error);
};

void TestLinksAndPipes::initTestCase()
{
    QCoreApplication::setApplicationName(ProductTitle);
}

void TestLinksAndPipes::init()
{
    m_fixture = std::make_unique<test::MainFixture>();
    m_outsideDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_fixture->isValid() && m_outsideDir->isValid());
    m_dir = m_fixture->folder(QStringLiteral("decks"));
}

void TestLinksAndPipes::cleanup()
{
    FreeTestAnswers();
    m_fixture.reset();
    m_outsideDir.reset();
}

void TestLinksAndPipes::openDeck()
{
    DeckPath = file(QStringLiteral("Deck.qzs"));
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();
}

bool TestLinksAndPipes::writeResults(QString* error)
{
    // A finished test of three questions whose companion file lies in the deck folder.
    PairCount = 3;
    ClearDeckDocuments();
    TestAnswerTable = WorkDocument.appendTable(PairCount + 1, 9);
    CreateTestAnswers();
    DeckSettingsPath = file(QStringLiteral("HISTORY.qzd"));
    StudentID = QStringLiteral("gms11212");
    StudentName = QStringLiteral("Smith, George");
    TestName = QStringLiteral("History Quiz");
    const bool written = WriteTestResultFile(error);
    FreeTestAnswers();
    ClearDeckDocuments();
    PairCount = 0;
    return written;
}

void TestLinksAndPipes::plantedFile_data()
{
    QTest::addColumn<QString>("operation");  // open, openStudent, close, backup, saveAs, result, settings
    QTest::addColumn<QString>("planted");    // the name in the deck folder that is not a regular file
    QTest::addColumn<QString>("plant");      // link (to a file outside), broken (a link to nothing), fifo
    QTest::addColumn<QStringList>("script"); // "Caption=Reply", "?Caption=text" (input), "#Caption" (form)
    QTest::addColumn<QString>("told");       // "Caption:text the message holds"; empty: nothing to tell
    QTest::addColumn<bool>("openAfter");

    const QString symlink = QStringLiteral(" is a symbolic link");
    const QString notRegular = QStringLiteral(" is not a regular file");
    // Every write of a deck's file set with a link planted at its target: refused, and said.
    // The companion and a student's file are written at every close: a link there is refused at
    // the open, where the user can still put the file itself in its place.
    QTest::newRow("companion at open") << "open" << "Deck.qzd" << "link"
                                       << QStringList{QStringLiteral("Cannot Load File=Ok")}
                                       << QString(QStringLiteral("Cannot Load File:") + symlink) << false;
    QTest::newRow("student file at open")
        << "openStudent" << "DeckAB12.QZD" << "link"
        << QStringList{QStringLiteral("?Student ID=AB12"), QStringLiteral("Cannot Load File=Ok")}
        << QString(QStringLiteral("Cannot Load File:") + symlink) << false;
    // Never written through; with no typed edit at stake the close goes on and says what stayed
    // unsaved (the session's progress), so that a planted link cannot keep the program from ending.
    QTest::newRow("companion written at close")
        << "close" << "Deck.qzd" << "link"
        << QStringList{QStringLiteral("Cannot Save File=Ok"), QStringLiteral("Q&A File Closed Without Saving=Ok")}
        << QString(QStringLiteral("Cannot Save File:") + symlink) << false;
    QTest::newRow("backup of the deck") << "backup" << "DECKBAK.QZS" << "link"
                                        << QStringList{QStringLiteral("Backup Failed=Ok")} << QString(QStringLiteral("Backup Failed:") + symlink)
                                        << true;
    QTest::newRow("backup of the deck, broken link")
        << "backup" << "DECKBAK.QZS" << "broken" << QStringList{QStringLiteral("Backup Failed=Ok")}
        << QString(QStringLiteral("Backup Failed:") + symlink) << true;
    QTest::newRow("backup of the companion") << "backup" << "DECKBAK.QZD" << "link"
                                             << QStringList{QStringLiteral("Backup Failed=Ok")}
                                             << QString(QStringLiteral("Backup Failed:") + symlink) << true;
    QTest::newRow("backup of the introduction")
        << "backup" << "DECKBAK.INT" << "link"
        << QStringList{QStringLiteral("Backup Failed=Ok"), QStringLiteral("#Introduction for Deck.qzs")}
        << QString(QStringLiteral("Backup Failed:") + symlink) << true;
    QTest::newRow("backup of a side file") << "backup" << "DECKBAKQ1.RTF" << "link"
                                           << QStringList{QStringLiteral("Backup Failed=Ok")}
                                           << QString(QStringLiteral("Backup Failed:") + symlink) << true;
    QTest::newRow("backup of a student file") << "backup" << "DECKBAKAB12.QZD" << "link"
                                              << QStringList{QStringLiteral("Backup Failed=Ok")}
                                              << QString(QStringLiteral("Backup Failed:") + symlink) << true;
    // A link is not copied as a source either: it may point at any file of the user's.
    QTest::newRow("backup of a side file that is a link") << "backup" << "DeckQ2.JPG" << "link"
                                                          << QStringList{QStringLiteral("Backup Failed=Ok")}
                                                          << QString(QStringLiteral("Backup Failed:") + symlink) << true;
    QTest::newRow("save as: the companion's copy") << "saveAs" << "Other.qzd" << "link"
                                                   << QStringList{QStringLiteral("Copy Multi-user .QZD Files?=No"), QStringLiteral("Save As Failed=Ok")}
                                                   << QString(QStringLiteral("Save As Failed:") + symlink) << true;
    QTest::newRow("save as: a side file's copy") << "saveAs" << "OtherQ1.RTF" << "link"
                                                 << QStringList{QStringLiteral("Copy Multi-user .QZD Files?=No"), QStringLiteral("Save As Failed=Ok")}
                                                 << QString(QStringLiteral("Save As Failed:") + symlink) << true;
    QTest::newRow("save as: a student file's copy")
        << "saveAs" << "OtherAB12.qzd" << "link"
        << QStringList{QStringLiteral("Copy Multi-user .QZD Files?=Yes"), QStringLiteral("Save As Failed=Ok")}
        << QString(QStringLiteral("Save As Failed:") + symlink) << true;
    QTest::newRow("result file") << "result" << "GMS11212.QZR" << "link" << QStringList{}
                                 << ":it is a symbolic link" << false;
    QTest::newRow("result file, broken link")
        << "result" << "GMS11212.QZR" << "broken" << QStringList{} << ":it is a symbolic link" << false;
    QTest::newRow("program settings file") << "settings" << "" << "link" << QStringList{} << "" << false;

    // Every read of a file beside a deck with a pipe there: refused at once, never waited on.
    QTest::newRow("companion read at open is a pipe")
        << "open" << "Deck.qzd" << "fifo" << QStringList{QStringLiteral("Cannot Load File=Ok")}
        << QString(QStringLiteral("Cannot Load File:") + notRegular) << false;
    QTest::newRow("student file read at open is a pipe")
        << "openStudent" << "DeckAB12.QZD" << "fifo"
        << QStringList{QStringLiteral("?Student ID=AB12"), QStringLiteral("Cannot Load File=Ok")}
        << QString(QStringLiteral("Cannot Load File:") + notRegular) << false;
    // A file the deck shows that is a pipe is said, and the deck goes on without it.
    QTest::newRow("introduction is a pipe") << "open" << "Deck.int" << "fifo"
                                            << QStringList{QStringLiteral("Cannot Show File=Ok")}
                                            << QString(QStringLiteral("Cannot Show File:") + notRegular) << true;
    QTest::newRow("side file shown with the question is a pipe")
        << "open" << "DeckQ1.RTF" << "fifo" << QStringList{QStringLiteral("Cannot Show File=Ok")}
        << QString(QStringLiteral("Cannot Show File:") + notRegular) << true;
    QTest::newRow("backup of a side file that is a pipe") << "backup" << "DeckQ1.RTF" << "fifo"
                                                          << QStringList{QStringLiteral("Backup Failed=Ok"), QStringLiteral("Cannot Show File=Ok")}
                                                          << QString(QStringLiteral("Backup Failed:") + notRegular) << true;
    QTest::newRow("save as of a side file that is a pipe") << "saveAs" << "DeckQ1.RTF" << "fifo"
                                                           << QStringList{QStringLiteral("Copy Multi-user .QZD Files?=No"), QStringLiteral("Save As Failed=Ok"), QStringLiteral("Cannot Show File=Ok")}
                                                           << QString(QStringLiteral("Save As Failed:") + notRegular) << true;
    QTest::newRow("result file is a pipe") << "result" << "GMS11212.QZR" << "fifo" << QStringList{}
                                           << ":it is not a regular file" << false;
    QTest::newRow("program settings file is a pipe") << "settings" << "" << "fifo" << QStringList{} << "" << false;
}

void TestLinksAndPipes::plantedFile()
{
    QFETCH(QString, operation);
    QFETCH(QString, planted);
    QFETCH(QString, plant);
    QFETCH(QStringList, script);
    QFETCH(QString, told);
    QFETCH(bool, openAfter);

    test::writeFile(file(QStringLiteral("Deck.qzs")), plainDeck(3));
    test::writeFile(file(QStringLiteral("DeckQ1.RTF")), "{\\rtf1 side}");
    test::writeFile(file(QStringLiteral("DeckAB12.QZD")), "[QUIZMARK]\r\n");
    const QString outside = m_outsideDir->filePath(QStringLiteral("autostart.desktop"));
    const QByteArray outsideBytes = "the user's own file\n";
    if (plant == QLatin1String("link"))
        test::writeFile(outside, outsideBytes);
    const QString target = operation == QLatin1String("settings") ? ProgramSettingsPath : file(planted);
    auto doPlant = [&] {
        QFile::remove(target);
        if (plant == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(outside, target));
    };

    kit::DialogScript dialogs;
    if (operation == QLatin1String("saveAs"))
        dialogs.text(QStringLiteral("Save Current File to New Source File"), file(QStringLiteral("Other.qzs")));
    for (const QString& step : script) {
        if (step.startsWith(QLatin1Char('?')))
            dialogs.text(step.mid(1).section(QLatin1Char('='), 0, 0), step.section(QLatin1Char('='), 1));
        else if (step.startsWith(QLatin1Char('#')))
            dialogs.modal(step.mid(1), [](QDialog*) { return 1; });
        else
            dialogs.answer(step.section(QLatin1Char('='), 0, 0),
                           step.section(QLatin1Char('='), 1) == QLatin1String("Yes")  ? kit::MsgResult::Yes
                           : step.section(QLatin1Char('='), 1) == QLatin1String("No") ? kit::MsgResult::No
                                                                                      : kit::MsgResult::Ok);
    }
    QString resultError;
    if (operation == QLatin1String("open") || operation == QLatin1String("openStudent")) {
        doPlant();
        MultiUser = operation == QLatin1String("openStudent") ? 1 : 0;
        openDeck();
    } else if (operation == QLatin1String("result")) {
        doPlant();
        QVERIFY(!writeResults(&resultError));
    } else if (operation == QLatin1String("settings")) {
        doPlant();
        ResetSettingsCache();
        int value = 7;
        WriteSettingInt(QStringLiteral("LastProbe"), value);
        QCOMPARE(ReadSettingInt(QStringLiteral("LastProbe")), 7);  // kept in memory
    } else {
        openDeck();
        QVERIFY(DeckOpen);
        if (planted == QLatin1String("DECKBAK.INT"))
            test::writeFile(file(QStringLiteral("Deck.int")), "{\\rtf1 introduction}");
        if (planted.startsWith(QLatin1String("DECKBAK")))  // the program's own backup set, as in a real attack
            test::writeFile(file(QStringLiteral("DECKBAK.QZBACKUP")), "Backup of Deck.qzs\r\n");
        doPlant();
        if (operation == QLatin1String("close")) {
            m_fixture->windows->main->FileExitQA->trigger();
        } else if (operation == QLatin1String("backup")) {
            m_fixture->windows->main->TutrBackupCurrentFileClick();
        } else {
            m_fixture->windows->main->FileSaveAsClick();
        }
    }

    // The command returned (a pipe did not hold it), said what it had to say and nothing else.
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    if (!told.isEmpty()) {
        const QString caption = told.section(QLatin1Char(':'), 0, 0);
        const QString text = caption.isEmpty() ? resultError : dialogs.lastText(caption);
        QVERIFY2(text.contains(told.section(QLatin1Char(':'), 1)), qPrintable(text));
    }
    if (operation != QLatin1String("result") && operation != QLatin1String("settings"))
        QCOMPARE(DeckOpen, openAfter);
    // Nothing outside was written or made, and the planted file is still what it was.
    if (plant == QLatin1String("fifo")) {
        QVERIFY(isFifo(target));
    } else {
        QCOMPARE(QFileInfo(target).symLinkTarget(), outside);
        if (plant == QLatin1String("link"))
            QCOMPARE(test::readFile(outside), outsideBytes);
        else
            QVERIFY(!QFileInfo::exists(outside));
    }
    QCOMPARE(QDir(m_outsideDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
             plant == QLatin1String("link") ? 1 : 0);
    // A side file that is a link is not copied into the backup either.
    if (planted == QLatin1String("DeckQ2.JPG"))
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("DECKBAKQ2.JPG"))));

    // The planted file goes, so that the deck closes as usual.
    QFile::remove(target);
    if (DeckOpen)
        m_fixture->windows->main->FileExitQA->trigger();
}

QM_TEST_MAIN(TestLinksAndPipes)
#include "tst_LinksAndPipes.moc"
