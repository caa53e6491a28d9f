#include "kit/widgets/Help.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QWindow>
#include <memory>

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
    void helpFromAModalDialogOpensOnTopOfIt();
    void helpWindowComesBackOntoTheScreen();
    void topicsNamedInMessagesExist_data();
    void topicsNamedInMessagesExist();
    void everyTopicNamedInTheSourcesIsListed();
    void menuItemsNamedInMessagesExist_data();
    void menuItemsNamedInMessagesExist();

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
    // replace, other products, study more efficiently, the folder picker, the Leitner topic.
    for (int context : {0, 3, 6, 9, 10, 11, 16, 24, 29, 39, 40, 41, 42, 51, 66, 79, 1000})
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

// Help asked from a modal dialog is the dialog's own window while the dialog is up (a window of
// no owner would stay behind it, out of reach), and outlives it.
void TestHelp::helpFromAModalDialogOpensOnTopOfIt()
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(QStringLiteral("Options"));
    auto* button = new QPushButton(QStringLiteral("&Help"), dialog.get());
    dialog->setModal(true);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(QApplication::activeModalWidget(), dialog.get());

    QVERIFY(Help::show(9, button));
    QPointer<QTextBrowser> window = Help::window();
    QVERIFY(window);
    QVERIFY(window->isWindow());
    QVERIFY(window->isVisible());
    QCOMPARE(window->parentWidget(), dialog.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowHandle()->transientParent(), dialog->windowHandle());

    dialog->hide();
    QVERIFY(window);
    QVERIFY(window->parentWidget() == nullptr);
    QVERIFY(window->isVisible());
    dialog.reset();
    QVERIFY(window);
    QCOMPARE(window->source().toLocalFile(), Help::pagePath(9));
    window->hide();
}

// Wherever the help window was left (a window manager places it from the bottom of the window
// that asked), it shows whole on the screen, its size kept where the screen has room for it.
void TestHelp::helpWindowComesBackOntoTheScreen()
{
    QVERIFY(Help::show(0));
    QTextBrowser* window = Help::window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect room = window->screen()->availableGeometry();
    const QSize size = window->size();
    window->move(room.right() - size.width() / 3, room.bottom() - size.height() / 3);
    window->hide();
    QVERIFY(Help::show(10));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY2(room.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 off %5x%6")
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(room.width())
                            .arg(room.height())));
    QCOMPARE(window->size(), size.boundedTo(room.size()));
    window->hide();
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
    {"main/TFTips.cpp", "Check out the How to Make Study More Efficient item on the Help menu",
     "How to Make Study More Efficient"},
    {"editor/TFEditor_Table.cpp", "located in the Using Graphics topic", "Using Graphics"},
    {"editor/TFEditor_Table.cpp", "following the Help file's guidance on the use of graphics", "Using Graphics"},
    {"editor/TFEditor_TextTools.cpp", "See Help|How Do I Best Use Graphics In My Files",
     "How Do I Best Use Graphics In My Files"},
    {"main/options/TFOptionsDlg_Appearance.cpp", "read the Font Control section in the Help", "Font Control"},
    {"core/PlainSource.cpp", "Please see the on-line Help under \\\"Tags\\\"", "Tags"},
};

/// Items of the Help menu that a message sends the user to: the words, and the item's caption
/// without its "&".
struct NamedMenuItem {
    const char* source;
    const char* words;
    const char* caption;
};
const NamedMenuItem NamedMenuItems[] = {
    {"main/TFTips.cpp", "Help menu item Open Startup Tips Dialog", "Open Startup Tips Dialog..."},
    {"main/TFTips.cpp", "Help menu item Tutorial", "Tutorial"},
};

/// Texts that speak of help without sending the user to a topic: the Help button of the dialog
/// the message belongs to, the help in general.
const char* const NoTopicWords[] = {
    "Press Help for more information",
    "Press Help for more ",
    "Please read Help info before using for first time",
    "Help file before setting the two default fonts to be the same",
    "In the Help file, the tips and elsewhere, when referring to a program setting",
    "to help with my studies",
    "helps \\",
    "Quizmark Learner Help",
    "/Help Files",  // the folder the pages are installed in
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

// Every text of the program that speaks of help, whatever its wording, is in one of the lists
// above, so that the topic or menu item it names is checked: a string literal with a blank in it
// that holds the word "help" in any form.
void TestHelp::everyTopicNamedInTheSourcesIsListed()
{
    QStringList known;
    for (const NamedTopic& named : NamedTopics)
        known << QString::fromLatin1(named.words);
    for (const NamedMenuItem& named : NamedMenuItems)
        known << QString::fromLatin1(named.words);
    for (const char* words : NoTopicWords)
        known << QString::fromLatin1(words);
    const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\n]|\\\\.)*)\""));
    const QRegularExpression helpWord(QStringLiteral("\\b[Hh][Ee][Ll][Pp]"));
    const QRegularExpression sentence(QStringLiteral("\\S \\S")); // a text, not a caption or a name
    int scanned = 0;
    int mentions = 0;
    for (const QString& folder : {QStringLiteral("core"), QStringLiteral("editor"), QStringLiteral("kit"),
                                  QStringLiteral("main"), QStringLiteral("study")}) {
        QDirIterator files(QStringLiteral(QM_SOURCE_DIR "/") + folder, {QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            ++scanned;
            auto it = literal.globalMatch(readText(path));
            while (it.hasNext()) {
                const QString text = it.next().captured(1);
                if (!sentence.match(text).hasMatch() || !helpWord.match(text).hasMatch())
                    continue;
                ++mentions;
                bool listed = false;
                for (const QString& naming : known)
                    listed = listed || text.contains(naming) || naming.contains(text.trimmed());
                QVERIFY2(listed, qPrintable(path + QStringLiteral(" speaks of help in a text no list holds: ") + text));
            }
        }
    }
    QVERIFY(scanned > 100);
    QVERIFY(mentions >= 10);
}

void TestHelp::menuItemsNamedInMessagesExist_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("caption");
    for (const NamedMenuItem& named : NamedMenuItems)
        QTest::newRow(named.caption) << QString::fromLatin1(named.source) << QString::fromLatin1(named.words)
                                     << QString::fromLatin1(named.caption);
}

// A message that sends the user to an item of the Help menu names one the menu has.
void TestHelp::menuItemsNamedInMessagesExist()
{
    QFETCH(QString, source);
    QFETCH(QString, words);
    QFETCH(QString, caption);
    QVERIFY2(readText(QStringLiteral(QM_SOURCE_DIR "/") + source).contains(words), qPrintable(source));
    const QString menu = readText(QStringLiteral(QM_SOURCE_DIR "/main/TFMain_Menus.cpp"));
    QStringList captions;
    auto it = QRegularExpression(QStringLiteral("item\\(\"Help\\w+\", QStringLiteral\\(\"([^\"]+)\"")).globalMatch(menu);
    while (it.hasNext())
        captions << it.next().captured(1).remove(QLatin1Char('&'));
    QVERIFY2(captions.size() >= 8, qPrintable(captions.join(QLatin1Char('|'))));
    QVERIFY2(captions.contains(caption), qPrintable(caption + QStringLiteral(" is not in ") + captions.join(QLatin1Char('|'))));
}

QM_TEST_MAIN(TestHelp)
#include "tst_Help.moc"
