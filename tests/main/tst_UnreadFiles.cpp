#include "main/TFMain.h"

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/SubjectOutline.h"
#include "kit/base/DialogScript.h"
#include "kit/base/FileLimits.h"
#include "kit/base/Folders.h"
#include "kit/base/Paths.h"
#include "main/TFSubject.h"
#include "tests/OrdinaryUser.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/main/MainFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

bool isFifo(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

/// A file the program both reads and writes that is there and cannot be read (too large, a folder,
/// a pipe, no permission) holds the user's own values and progress: whatever the way through the
/// program, it is said once and never written over. With the real windows on real files.
class TestUnreadFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fileIsNeverWrittenOver_data();
    void fileIsNeverWrittenOver();

private:
    std::unique_ptr<test::MainFixture> m_fixture;
    QString m_dir;
    QString file(const QString& name) const { return m_dir + QLatin1Char('/') + name; }
};

void TestUnreadFiles::initTestCase()
{
    QCoreApplication::setApplicationName(ProductTitle);
}

void TestUnreadFiles::init()
{
    // The windows come in each case once the file it is about is planted: the start reads some.
    m_fixture = std::make_unique<test::MainFixture>(test::MainFixture::Start::WindowsLater);
    QVERIFY(m_fixture->isValid());
    m_dir = m_fixture->folder(QStringLiteral("decks"));
}

void TestUnreadFiles::cleanup()
{
    m_fixture.reset();
}

void TestUnreadFiles::fileIsNeverWrittenOver_data()
{
    QTest::addColumn<QString>("kind");    // settings, companion, companion while open, student file, outline
    QTest::addColumn<QString>("failure"); // large (sparse, past the read limit), folder, fifo, mode000
    QTest::addColumn<QStringList>("script"); // "Caption" answered Ok, "?Caption=text" (input)

    const QStringList failures{QStringLiteral("large"), QStringLiteral("folder"), QStringLiteral("fifo"),
                               QStringLiteral("mode000")};
    for (const QString& failure : failures) {
        const QByteArray f = failure.toLatin1();
        // Started and ended: the values stay the user's, told once at the start.
        QTest::addRow("settings, %s", f.constData()) << "settings" << failure << QStringList{SettingsNotReadCaption};
        // Refused at the open, and the deck stays closed.
        QTest::addRow("companion, %s", f.constData())
            << "companion" << failure << QStringList{QStringLiteral("Cannot Load File")};
        QTest::addRow("student file, %s", f.constData())
            << "student file" << failure
            << QStringList{QStringLiteral("?Student ID=AB12"), QStringLiteral("Cannot Load File")};
        // Unreadable by the time the deck is closed (another copy grew it, say): the close says
        // why it cannot save and what stays unsaved, and goes on (no typed edit is at stake), so
        // that a file nobody here can set right never keeps the program from ending.
        QTest::addRow("companion while open, %s", f.constData())
            << "companion while open" << failure
            << QStringList{QStringLiteral("Cannot Save File"), QStringLiteral("Q&A File Closed Without Saving")};
        QTest::addRow("subject outline, %s", f.constData())
            << "outline" << failure << QStringList{QStringLiteral("Cannot Read File")};
    }
}

void TestUnreadFiles::fileIsNeverWrittenOver()
{
    QFETCH(QString, kind);
    QFETCH(QString, failure);
    QFETCH(QStringList, script);
    if (failure == QLatin1String("mode000"))
        QM_RUN_ROW_AS_ORDINARY_USER();

    test::writeFile(file(QStringLiteral("Deck.qzs")),
                    "[Quizmark]\r\nQ1=q1\r\nA1=a1\r\nQ2=q2\r\nA2=a2\r\nQ3=q3\r\nA3=a3\r\n");
    QString target;
    QByteArray own;
    kit::FileLimit limit = kit::FileLimits::Settings;
    if (kind == QLatin1String("settings")) {
        target = kit::Folders::applicationData() + QStringLiteral("/QUIZMARK.INI");
        own = "[QUIZMARK]\r\nEnableStartupTips=0\r\nG1QString1=my own glossary text\r\nMainSkin=None\r\n";
    } else if (kind == QLatin1String("student file")) {
        target = file(QStringLiteral("DeckAB12.QZD"));
        own = "[QUIZMARK]\r\nLastDayUsed=20240101\r\nQ&A1=progress of mine\r\n";
    } else if (kind == QLatin1String("outline")) {
        QDir().mkpath(kit::Folders::userFiles());
        target = QString();  // known once the windows set the folders
        own = "Subjects Outline View\r\n\tMy course\r\n";
        limit = kit::FileLimits::SubjectOutline;
    } else {
        target = file(QStringLiteral("Deck.qzd"));
        own = "[QUIZMARK]\r\nNoPriority=0\r\nLastDayUsed=20240101\r\n";
    }
    auto plant = [&] {
        QFile::remove(target);
        if (failure == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(target));
        } else if (failure == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        } else {
            test::writeFile(target, own);
            if (failure == QLatin1String("large"))
                QVERIFY(QFile::resize(target, limit.bytes + 1));  // sparse: no disk, no time
            else
                QVERIFY(QFile::setPermissions(target, QFileDevice::Permissions()));
        }
    };

    kit::DialogScript dialogs;
    for (const QString& step : script) {
        if (step.startsWith(QLatin1Char('?')))
            dialogs.text(step.mid(1).section(QLatin1Char('='), 0, 0), step.section(QLatin1Char('='), 1));
        else
            dialogs.answer(step);
    }
    kit::FileStamp before;
    if (kind == QLatin1String("settings")) {
        plant();
        before = kit::Paths::stamp(target);
        m_fixture->windows = std::make_unique<test::StudyWindows>();
        ReportUnreadableSettings();  // as the start-up does, once the main window shows
        ReportUnreadableSettings();
        QVERIFY(m_fixture->windows->main->close());
    } else if (kind == QLatin1String("outline")) {
        m_fixture->windows = std::make_unique<test::StudyWindows>();
        target = SubjectOutlineFile();
        plant();
        before = kit::Paths::stamp(target);
        {
            TFSubject outline(m_fixture->windows->main.get());
            outline.FormShow();
            outline.FormCloseQuery();
        }
        QVERIFY(m_fixture->windows->main->close());
    } else {
        m_fixture->windows = std::make_unique<test::StudyWindows>();
        MultiUser = kind == QLatin1String("student file") ? 1 : 0;
        if (kind != QLatin1String("companion while open")) {
            plant();
            before = kit::Paths::stamp(target);
        }
        DeckPath = file(QStringLiteral("Deck.qzs"));
        StartFromBeginning = 1;
        m_fixture->windows->main->InitQZSFile();
        QCOMPARE(DeckOpen, kind == QLatin1String("companion while open"));
        if (DeckOpen) {
            plant();
            before = kit::Paths::stamp(target);
            m_fixture->windows->main->FileExitQA->trigger();
            QVERIFY(!DeckOpen);
        }
        if (!DeckOpen)
            QVERIFY(m_fixture->windows->main->close());
    }

    // Told once, and nothing else.
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    const QString caption = *std::find_if(script.cbegin(), script.cend(),
                                          [](const QString& step) { return !step.startsWith(QLatin1Char('?')); });
    const QString told = dialogs.lastText(caption);
    QVERIFY2(told.contains(target), qPrintable(told));
    // The file is as it was.
    QCOMPARE(kit::Paths::stamp(target), before);
    if (failure == QLatin1String("folder")) {
        QVERIFY(QFileInfo(target).isDir());
    } else if (failure == QLatin1String("fifo")) {
        QVERIFY(isFifo(target));
    } else {
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(test::readFile(target).startsWith(own));
    }
    // Once the file is set right, the deck closes as usual.
    if (DeckOpen) {
        QFile::remove(target);
        QDir().rmdir(target);
        m_fixture->windows->main->FileExitQA->trigger();
    }
}

QM_TEST_MAIN(TestUnreadFiles)
#include "tst_UnreadFiles.moc"
