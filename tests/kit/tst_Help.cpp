#include "kit/Help.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>

using namespace qm::kit;

// The help router over the pages the program installs (data/Help Files).
class TestHelp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyContextHasAnExistingPage_data();
    void everyContextHasAnExistingPage();
    void unknownContextShowsContents();
    void linksBetweenPagesResolve();
    void showOpensThePageInTheHelpWindow();
    void missingFolderShowsNothing();

private:
    QString m_folder;
};

void TestHelp::initTestCase()
{
    m_folder = QStringLiteral(QM_SOURCE_DIR) + QStringLiteral("/data/Help Files");
    QVERIFY(QFileInfo(m_folder).isDir());
    Help::setFolder(m_folder);
}

void TestHelp::everyContextHasAnExistingPage_data()
{
    QTest::addColumn<int>("context");
    // Contents, tutorial, options and its pages, editor, printing, question window, find and
    // replace, other products, study more efficiently, the folder picker.
    for (int context : {0, 3, 6, 9, 10, 11, 16, 24, 29, 39, 40, 41, 51, 66, 79, 1000})
        QTest::addRow("context %d", context) << context;
}

void TestHelp::everyContextHasAnExistingPage()
{
    QFETCH(int, context);
    QVERIFY(Help::contexts().contains(context));
    const QString page = Help::pageFor(context);
    QVERIFY(!page.isEmpty());
    QVERIFY2(QFileInfo(Help::pagePath(context)).isFile(), qPrintable(Help::pagePath(context)));
    QFile file(Help::pagePath(context));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QVERIFY(html.contains(QStringLiteral("<h1>")));
}

void TestHelp::unknownContextShowsContents()
{
    QVERIFY(Help::pageFor(12345).isEmpty());
    QCOMPARE(Help::pagePath(12345), Help::pagePath(0));
}

void TestHelp::linksBetweenPagesResolve()
{
    const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)"));
    const QStringList pages = QDir(m_folder).entryList({QStringLiteral("*.html")}, QDir::Files);
    QVERIFY(pages.size() >= 10);
    for (const QString& page : pages) {
        QFile file(QDir(m_folder).filePath(page));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        auto it = href.globalMatch(html);
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            QVERIFY2(QFileInfo::exists(QDir(m_folder).filePath(target)), qPrintable(page + QStringLiteral(" -> ") + target));
        }
    }
}

void TestHelp::showOpensThePageInTheHelpWindow()
{
    QVERIFY(Help::show(79));
    QTextBrowser* window = Help::window();
    QVERIFY(window);
    QCOMPARE(window->source().toLocalFile(), Help::pagePath(79));
    QVERIFY(window->toPlainText().contains(QStringLiteral("Printing flash cards")));
    QVERIFY(Help::showContents());
    QCOMPARE(Help::window(), window); // one window, reused
    QCOMPARE(window->source().toLocalFile(), Help::pagePath(0));
}

void TestHelp::missingFolderShowsNothing()
{
    Help::setFolder(QStringLiteral("/nonexistent/Help Files"));
    QVERIFY(!Help::show(6));
    Help::setFolder(m_folder);
}

QM_TEST_MAIN(TestHelp)
#include "tst_Help.moc"
