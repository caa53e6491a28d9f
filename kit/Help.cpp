#include "kit/Help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace qm::kit {

namespace {

struct HelpTopic {
    int context;
    const char* page;
};

// The program's help context numbers and the page that answers each.
constexpr HelpTopic Topics[] = {
    {0, "index.html"},              // contents: what the program is
    {3, "options-pair-order.html"}, // options: "P&air Order/Size" page
    {6, "tutorial.html"},           // HelpCtxTutorial: how to study
    {9, "options.html"},            // the options dialog
    {10, "editor.html"},            // the pair editor
    {11, "print-tables.html"},      // printing pair tables
    {16, "question-window.html"},   // the question window
    {24, "other-products.html"},    // HelpCtxOtherProducts
    {29, "options-colors.html"},    // options: "&Colors/Fonts" page
    {39, "options-view.html"},      // options: "&View" page
    {40, "study-modes.html"},       // options: "&Q&&A Modes" page
    {41, "options-folders.html"},   // options: "&Directories" page
    {51, "efficient-study.html"},   // "&Make Study More Efficient"
    {66, "find-replace.html"},      // the editor's find and replace
    {79, "print-cards.html"},       // printing flash cards
    {1000, "options-folders.html"}, // the folder picker of the options dialog
};

QString& folderSlot()
{
    static QString folder;
    return folder;
}

QTextBrowser*& windowSlot()
{
    static QTextBrowser* browser = nullptr;
    return browser;
}

} // namespace

void Help::setFolder(const QString& folder)
{
    folderSlot() = folder;
    if (QTextBrowser* browser = windowSlot())
        browser->setSearchPaths({folder});
}

QString Help::folder()
{
    return folderSlot();
}

QString Help::pageFor(int context)
{
    for (const HelpTopic& topic : Topics) {
        if (topic.context == context)
            return QString::fromLatin1(topic.page);
    }
    return QString();
}

QString Help::pagePath(int context)
{
    QString page = pageFor(context);
    if (page.isEmpty())
        page = pageFor(0);
    return QDir(folderSlot()).filePath(page);
}

QList<int> Help::contexts()
{
    QList<int> list;
    for (const HelpTopic& topic : Topics)
        list.append(topic.context);
    return list;
}

bool Help::show(int context)
{
    const QString path = pagePath(context);
    if (!QFileInfo::exists(path))
        return false;
    QTextBrowser*& browser = windowSlot();
    if (!browser) {
        browser = new QTextBrowser;
        browser->setObjectName(QStringLiteral("HelpWindow"));
        browser->setAttribute(Qt::WA_DeleteOnClose, false);
        browser->setOpenExternalLinks(true);
        browser->resize(640, 560);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            delete windowSlot();
            windowSlot() = nullptr;
        });
    }
    browser->setSearchPaths({folderSlot()});
    browser->setWindowTitle(QStringLiteral("Quizmark Learner Help"));
    browser->setSource(QUrl::fromLocalFile(path));
    browser->show();
    browser->raise();
    browser->activateWindow();
    return true;
}

QTextBrowser* Help::window()
{
    return windowSlot();
}

} // namespace qm::kit
