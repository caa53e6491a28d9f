#include "kit/Help.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QDirIterator>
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
    void topicsNamedInMessagesExist_data();
    void topicsNamedInMessagesExist();
    void everyTopicNamedInTheSourcesIsListed();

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

namespace {

/// The help topics (or sections) that the program's messages and tips send the user to: the
/// source file and the words that name the topic there.
struct NamedTopic {
    const char* source;
    const char* words;
    const char* topic;
};
const NamedTopic NamedTopics[] = {
    {"main/TFMain_Deck.cpp", "See the Help Topic \\\"Creating and Editing Q&A Files\\\"",
     "Creating and Editing Q&A Files"},
    {"study/Selection.cpp", "See the Help File topic \\\"Leitner Box System\\\"", "Leitner Box System"},
    {"main/TFTips.cpp", "See the Subject Outline help topic", "Subject Outline"},
    {"main/TFTips.cpp", "See the help topic \\\"Tips On Composite File Creation\\\"", "Tips On Composite File Creation"},
    {"editor/TFEditor_Table.cpp", "located in the Using Graphics topic", "Using Graphics"},
    {"main/options/TFOptionsDlg_Appearance.cpp", "read the Font Control section in the Help", "Font Control"},
};

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

void TestHelp::topicsNamedInMessagesExist_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("topic");
    for (const NamedTopic& named : NamedTopics)
        QTest::newRow(named.topic) << QString::fromLatin1(named.source) << QString::fromLatin1(named.words)
                                   << QString::fromLatin1(named.topic);
}

// A message that sends the user to a help topic names one that the help has: a page with that title,
// or a section of a page with that heading, reachable from the contents.
void TestHelp::topicsNamedInMessagesExist()
{
    QFETCH(QString, source);
    QFETCH(QString, words);
    QFETCH(QString, topic);
    QVERIFY2(readText(QStringLiteral(QM_SOURCE_DIR "/") + source).contains(words), qPrintable(source));
    const QString escaped = topic.toHtmlEscaped();
    const QRegularExpression heading(QStringLiteral("<(title|h1|h2)>") + QRegularExpression::escape(escaped) +
                                     QStringLiteral("</\\1>"));
    QStringList found;
    for (const QString& page : QDir(m_folder).entryList({QStringLiteral("*.html")}, QDir::Files)) {
        if (heading.match(readText(QDir(m_folder).filePath(page))).hasMatch())
            found << page;
    }
    QVERIFY2(!found.isEmpty(), qPrintable(QStringLiteral("no help page has the topic ") + topic));
    // Reachable from the contents through the pages' links.
    const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)"));
    QStringList reached{QStringLiteral("index.html")};
    for (qsizetype i = 0; i < reached.size(); ++i) {
        auto it = href.globalMatch(readText(QDir(m_folder).filePath(reached.at(i))));
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            if (!reached.contains(target))
                reached << target;
        }
    }
    QVERIFY2(reached.contains(found.first()), qPrintable(found.first() + QStringLiteral(" is not reached from the contents")));
}

// Every topic a message of the program names is in the list above, so that it is checked.
void TestHelp::everyTopicNamedInTheSourcesIsListed()
{
    QStringList listed;
    for (const NamedTopic& named : NamedTopics)
        listed << QString::fromLatin1(named.topic);
    const QList<QRegularExpression> namings{
        QRegularExpression(QStringLiteral("[Tt]opic \\\\\\\"([^\"\\\\]+)\\\\\\\"")),
        QRegularExpression(QStringLiteral("the ((?:[A-Z][A-Za-z]+ )*[A-Z][A-Za-z]+) (?:help )?topic(?! \\\\\\\")")),
        QRegularExpression(QStringLiteral("the ((?:[A-Z][A-Za-z]+ )*[A-Z][A-Za-z]+) section in the Help"))};
    int scanned = 0;
    for (const QString& folder : {QStringLiteral("core"), QStringLiteral("editor"), QStringLiteral("kit"),
                                  QStringLiteral("main"), QStringLiteral("study")}) {
        QDirIterator files(QStringLiteral(QM_SOURCE_DIR "/") + folder, {QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString text = readText(path);
            ++scanned;
            for (const QRegularExpression& naming : namings) {
                auto it = naming.globalMatch(text);
                while (it.hasNext()) {
                    const QString topic = it.next().captured(1);
                    QVERIFY2(listed.contains(topic),
                             qPrintable(path + QStringLiteral(" names the help topic ") + topic));
                }
            }
        }
    }
    QVERIFY(scanned > 100);
}

QM_TEST_MAIN(TestHelp)
#include "tst_Help.moc"
