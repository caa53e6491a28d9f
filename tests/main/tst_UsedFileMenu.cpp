#include "core/Globals.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "main/UsedFileMenu.h"
#include "tests/TestMain.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

using namespace qm;

// The recent-file part of the File menu over a temporary program settings file.
class TestUsedFileMenu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void emptyListHidesEverything();
    void entriesShowShortenedAndGapsAreSkipped();
    void itemsAreCreatedOnce();

private:
    QAction* item(QMenu& menu, const QString& name) const { return menu.findChild<QAction*>(name); }
    QTemporaryDir m_home;
};

void TestUsedFileMenu::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
}

void TestUsedFileMenu::init()
{
    ResetProgramState();
    AppDataDir = m_home.filePath(QStringLiteral("appdata"));
    QVERIFY(ForceFolder(AppDataDir).isEmpty());
    ProgramSettingsPath = AppDataDir + QStringLiteral("/QUIZMARK.INI");
    QFile::remove(ProgramSettingsPath);
    ResetSettingsCache();
}

void TestUsedFileMenu::emptyListHidesEverything()
{
    QMenu menu;
    menu.addAction(QStringLiteral("E&xit"));
    UpdateUsedFileMenu(&menu);
    for (const char* name : {"N20", "ClearUsedFile", "N21"})
        QVERIFY2(!item(menu, QLatin1String(name))->isVisible(), name);
    for (int n = 1; n <= 9; ++n)
        QVERIFY(!item(menu, QStringLiteral("UsedFile%1").arg(n))->isVisible());
}

void TestUsedFileMenu::entriesShowShortenedAndGapsAreSkipped()
{
    WriteSettingString(QStringLiteral("UsedFilePath1"), QStringLiteral("/a/b/c/d/e/deck.qzu"));
    WriteSettingString(QStringLiteral("UsedFilePath3"), QStringLiteral("/x/short.qzs"));
    QMenu menu;
    UpdateUsedFileMenu(&menu);
    QVERIFY(item(menu, QStringLiteral("UsedFile1"))->isVisible());
    QCOMPARE(item(menu, QStringLiteral("UsedFile1"))->text(), QStringLiteral("&1  /a/b/c/.../deck.qzu"));
    QVERIFY(!item(menu, QStringLiteral("UsedFile2"))->isVisible());
    QVERIFY(item(menu, QStringLiteral("UsedFile3"))->isVisible());
    QCOMPARE(item(menu, QStringLiteral("UsedFile3"))->text(), QStringLiteral("&3  /x/short.qzs"));
    QCOMPARE(item(menu, QStringLiteral("UsedFile3"))->data().toInt(), 3);
    for (const char* name : {"N20", "ClearUsedFile", "N21"})
        QVERIFY2(item(menu, QLatin1String(name))->isVisible(), name);

    ClearUsedFiles();
    UpdateUsedFileMenu(&menu);
    QVERIFY(!item(menu, QStringLiteral("UsedFile1"))->isVisible());
    QVERIFY(!item(menu, QStringLiteral("ClearUsedFile"))->isVisible());
}

void TestUsedFileMenu::itemsAreCreatedOnce()
{
    QMenu menu;
    QAction* clear = EnsureUsedFileItems(&menu);
    const int count = int(menu.actions().size());
    UpdateUsedFileMenu(&menu);
    QCOMPARE(EnsureUsedFileItems(&menu), clear);
    QCOMPARE(int(menu.actions().size()), count);
    QCOMPARE(count, 12);
}

QM_TEST_MAIN(TestUsedFileMenu)
#include "tst_UsedFileMenu.moc"
