/*
 * Tests the folder paths Folders reports. The per-user data and shared folders must follow
 * XDG_CONFIG_HOME and XDG_DATA_HOME without being created, and the installed data must resolve to
 * the source tree's data folder when run from a build. A test override must replace that path
 * until it is cleared with an empty string. initTestCase points HOME and both XDG variables at a
 * temporary folder before any test runs.
 */
#include "kit/base/Folders.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using qm::kit::Folders;

class TestFolders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void followsXdgVariables();
    void installedDataFromBuildTree();
    void installedDataOverride();
};

void TestFolders::followsXdgVariables()
{
    QTemporaryDir dir;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    // The variables are restored before any comparison, because a failing QCOMPARE returns early
    // and would leave them changed.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/cfg")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/dat")));
    const QString appData = Folders::applicationData();
    const QString shared = Folders::sharedFiles();
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_DATA_HOME", savedData);

    QCOMPARE(appData, dir.path() + QStringLiteral("/cfg/Northgrove Software/QMLEARNER_100"));
    QCOMPARE(shared, dir.path() + QStringLiteral("/dat/Quizmark/Shared Quizmark Files"));
    QVERIFY(!QFileInfo::exists(appData)); // not created here
    QVERIFY(!Folders::documents().isEmpty());
    QCOMPARE(Folders::userFiles(), Folders::documents() + QStringLiteral("/My Quizmark Files"));
}

void TestFolders::installedDataFromBuildTree()
{
    // The tests run from the build tree: the shipped files come from the source tree.
    const QString data = Folders::installedData();
    QCOMPARE(QDir::cleanPath(data), QDir::cleanPath(QStringLiteral(QM_SOURCE_DIR "/data")));
    // Each named folder must exist under the data folder, and its name is the failure message.
    for (const char* folder : {"Skins", "Tutorial", "Cheers", "EXAMPLES", "Help Files", "dictionaries"})
        QVERIFY2(QFileInfo(data + QLatin1Char('/') + QLatin1String(folder)).isDir(), folder);
}

void TestFolders::installedDataOverride()
{
    Folders::setInstalledDataForTests(QStringLiteral("/somewhere/else"));
    QCOMPARE(Folders::installedData(), QStringLiteral("/somewhere/else"));
    Folders::setInstalledDataForTests(QString());
    QVERIFY(Folders::installedData() != QStringLiteral("/somewhere/else"));
}

void TestFolders::initTestCase()
{
    // Nothing here may reach the real home folder.
    static QTemporaryDir home;
    // The folder is static, so it is not deleted when initTestCase returns and the variables keep
    // pointing at a live folder for the whole run.
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
}

QM_TEST_MAIN(TestFolders)
#include "tst_Folders.moc"
