/*
 * Lets dialogs larger than their screen fit on it. PageScroller wraps a page in a frameless scroll
 * area whose least size is the page's own, capped by a room callback such as PageRoom. WindowRoom
 * and PageRoom work out that room from the screen's available size, less the window frame and
 * whatever surrounds the page. KeepOnScreen attaches a ScreenKeeper that, on show, move or resize,
 * lays the window out again so its pages re-measure, then shrinks it and puts its frame back on
 * the screen.
 */
#include "kit/widgets/ScreenFit.h"

#include "kit/widgets/WindowPlace.h"

#include <QEvent>
#include <QLayout>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qm::kit {

PageScroller::PageScroller(QWidget* page, std::function<QSize()> room, QWidget* parent, Qt::Orientations scrolls)
    : QScrollArea(parent)
    , m_room(std::move(room))
{
    setObjectName(page->objectName() + QStringLiteral("Scroller"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    if (!(scrolls & Qt::Horizontal))
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!(scrolls & Qt::Vertical))
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(page);
    // Painted as before: the page over the window, not a scroll area's background of its own.
    page->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

QSize PageScroller::minimumSizeHint() const
{
    const QSize page = widget()->minimumSizeHint().expandedTo(widget()->minimumSize());
    // The cap: a page needing 900×600 with room 800×700 gets 800×600, and the missing width
    // scrolls.
    return page.boundedTo(m_room());
}

QSize PageScroller::sizeHint() const
{
    return widget()->sizeHint();
}

QSize WindowRoom(const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The frame is frameGeometry's size less the window's: available 1920×1040 with a frame adding
    // 2×30 leaves 1918×1010.
    return screen->availableSize() - (window->frameGeometry().size() - window->size());
}

QSize PageRoom(const QWidget* window, const QWidget* pageArea)
{
    // No cap before the window is shown and the page laid out, since the sizes subtracted are not
    // real yet.
    if (!window->isVisible() || pageArea->size().isEmpty() || !window->screen())
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Room never drops below 100×100.
    return (WindowRoom(window) - (window->size() - pageArea->size())).expandedTo(QSize(100, 100));
}

namespace {

class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && !m_fitting &&
            (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize))
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        const QSize room = WindowRoom(m_window);
        // A hidden window, or one already within its room, is left as it is.
        if (!m_window->isVisible() || (m_window->width() <= room.width() && m_window->height() <= room.height()))
            return;
        // Set while fitting, so the resize and move events caused here do not run fit again.
        const QScopedValueRollback<bool> fitting(m_fitting, true);
        // The pages measure their room against the screen now that the window is laid out on it.
        if (QLayout* layout = m_window->layout()) {
            layout->invalidate();
            layout->activate();
        }
        // The least size is lowered to the room first, since the window could not be resized below
        // it.
        m_window->setMinimumSize(m_window->minimumSize().boundedTo(room));
        m_window->resize(std::min(m_window->width(), room.width()), std::min(m_window->height(), room.height()));
        MoveFrame(m_window, KeepFrameOnScreen(FramePosition(m_window), m_window->frameGeometry().size(),
                                              AvailableArea(m_window)));
    }

    QWidget* m_window;
    bool m_fitting = false;
};

} // namespace

void KeepOnScreen(QWidget* window)
{
    new ScreenKeeper(window);
}

} // namespace qm::kit
