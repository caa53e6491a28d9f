#include "kit/widgets/Help.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>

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
    {42, "leitner.html"},           // the Leitner mode's settings: the "Leitner Box System" topic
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

QPointer<QTextBrowser>& windowSlot()
{
    static QPointer<QTextBrowser> browser;
    return browser;
}

/// Gives the help window back to no owner when the dialog that owned it hides, so that it
/// outlives that dialog and stays open where it was.
class OwnerWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched == parent()) {
            if (QTextBrowser* browser = windowSlot(); browser && browser->parentWidget() == watched) {
                const bool shown = browser->isVisible();
                const QRect frame = browser->geometry();
                browser->setParent(nullptr, Qt::Window);
                browser->setGeometry(frame);
                if (shown)
                    browser->show();
            }
            deleteLater();
        }
        return false;
    }
};

/// The help window's owner for a request from asker: the modal window that asked, whose
/// modality would otherwise keep the help behind it and out of reach; none otherwise.
QWidget* ownerFor(QWidget* asker)
{
    QWidget* window = asker ? asker->window() : nullptr;
    if (!window || (!window->isModal() && window->windowModality() == Qt::NonModal &&
                    QApplication::activeModalWidget() != window))
        return nullptr;
    return window;
}

/// Puts the window, frame and all, inside the available area of the screen it is on (of
/// asker's screen when it is not on one), made smaller where the screen is smaller.
void keepOnScreen(QWidget* browser, QWidget* asker)
{
    QScreen* screen = QGuiApplication::screenAt(browser->frameGeometry().center());
    if (!screen && asker)
        screen = asker->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect frame = browser->frameGeometry();
    const QSize border = frame.size() - browser->size();
    QSize size = browser->size().boundedTo(room.size() - border);
    size = size.expandedTo(QSize(1, 1));
    const int width = size.width() + border.width();
    const int height = size.height() + border.height();
    int x = std::clamp(frame.x(), room.left(), std::max(room.left(), room.right() + 1 - width));
    int y = std::clamp(frame.y(), room.top(), std::max(room.top(), room.bottom() + 1 - height));
    if (size != browser->size())
        browser->resize(size);
    if (QPoint(x, y) != frame.topLeft())
        browser->move(x, y);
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

bool Help::show(int context, QWidget* asker)
{
    const QString path = pagePath(context);
    if (!QFileInfo::exists(path))
        return false;
    QPointer<QTextBrowser>& browser = windowSlot();
    const bool created = !browser;
    if (!browser) {
        browser = new QTextBrowser;
        browser->setObjectName(QStringLiteral("HelpWindow"));
        browser->setAttribute(Qt::WA_DeleteOnClose, false);
        browser->setOpenExternalLinks(true);
        browser->resize(640, 560);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete windowSlot().data(); });
    }
    QWidget* owner = ownerFor(asker);
    if (browser->parentWidget() != owner) {
        const QRect frame = browser->geometry();
        const bool wasShown = browser->isVisible();
        browser->setParent(owner, Qt::Window);
        if (!created && wasShown)
            browser->setGeometry(frame);
        if (owner)
            owner->installEventFilter(new OwnerWatch(owner));
    }
    if (created && asker) {
        // A new window opens over the window that asked.
        const QRect over = asker->window()->frameGeometry();
        browser->move(over.center() - QPoint(browser->width() / 2, browser->height() / 2));
    }
    browser->setSearchPaths({folderSlot()});
    browser->setWindowTitle(QStringLiteral("Quizmark Learner Help"));
    browser->setSource(QUrl::fromLocalFile(path));
    browser->show();
    keepOnScreen(browser, asker);
    browser->raise();
    browser->activateWindow();
    return true;
}

QTextBrowser* Help::window()
{
    return windowSlot();
}

} // namespace qm::kit
