#include "kit/widgets/WindowPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qm::kit {

namespace {

// Puts a window's frame in place once the window manager has framed it. Before a window is
// mapped Qt cannot know its frame, and under a window manager the client area lands where the
// frame was meant to be; the first move or show with a known frame moves it by the frame.
class FramePlacer : public QObject {
public:
    explicit FramePlacer(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
    }
    static constexpr const char* Name = "qmFramePlacer";

    void place(const QPoint& target)
    {
        m_target = target;
        m_armed = true;
        m_window->move(target);
        settle();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && m_armed &&
            (event->type() == QEvent::Move || event->type() == QEvent::Show ||
             event->type() == QEvent::WindowActivate || event->type() == QEvent::Resize))
            settle();
        return QObject::eventFilter(watched, event);
    }

private:
    void settle()
    {
        if (!m_window->isVisible())
            return;
        const QRect frame = m_window->frameGeometry();
        if (frame == m_window->geometry())
            return;      // not framed yet (or never: no window manager, and the client is in place)
        m_armed = false; // once only: a later move is the user's
        if (frame.topLeft() != m_target)
            m_window->move(m_target);
    }

    QWidget* m_window;
    QPoint m_target;
    bool m_armed = false;
};

} // namespace

void MoveFrame(QWidget* window, const QPoint& topLeft)
{
    // Found by name: the placer is a plain QObject subclass, which findChild cannot tell apart.
    auto* placer = static_cast<FramePlacer*>(
        window->findChild<QObject*>(QLatin1String(FramePlacer::Name), Qt::FindDirectChildrenOnly));
    if (!placer)
        placer = new FramePlacer(window);
    placer->place(topLeft);
}

QPoint FramePosition(const QWidget* window)
{
    return window->frameGeometry().topLeft();
}

QPoint KeepFrameOnScreen(const QPoint& topLeft, const QSize& frameSize, const QRect& available)
{
    if (!available.isValid())
        return topLeft;
    const int right = std::max(available.left(), available.left() + available.width() - frameSize.width());
    const int bottom = std::max(available.top(), available.top() + available.height() - frameSize.height());
    return {std::clamp(topLeft.x(), available.left(), right), std::clamp(topLeft.y(), available.top(), bottom)};
}

void CentreFrame(QWidget* window)
{
    QSize size = window->frameGeometry().size();
    if (!window->isVisible()) {
        // The size it will show with: its own or its layout's, never below what the layout needs.
        size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
        size = size.expandedTo(window->minimumSizeHint());
    }
    const QRect available = AvailableArea(window);
    const QPoint topLeft = available.center() - QPoint(size.width() / 2, size.height() / 2);
    MoveFrame(window, KeepFrameOnScreen(topLeft, size, available));
}

QRect AvailableArea(const QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect AvailableAreaAt(const QPoint& place, const QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::screenAt(place))
        return screen->availableGeometry();
    return AvailableArea(window);
}

QPoint CentredFramePlace(const QSize& frameSize, const QRect& available)
{
    const QPoint centred(available.left() + (available.width() - frameSize.width()) / 2,
                         available.top() + (available.height() - frameSize.height()) / 2);
    return KeepFrameOnScreen(centred, frameSize, available);
}

QPoint PlaceClearOf(const QPoint& preferred, const QSize& frameSize, const QRect& avoid, const QRect& available)
{
    const QPoint kept = KeepFrameOnScreen(preferred, frameSize, available);
    const auto fits = [&](const QPoint& place) {
        const QRect frame(place, frameSize);
        return available.contains(frame) && !frame.intersects(avoid);
    };
    if (!avoid.isValid() || fits(kept))
        return kept;
    // Beside the window to avoid, on each of its four sides, as close to the wanted place as the
    // screen allows; the nearest of those that fit wins.
    constexpr int gap = 8;
    const QPoint sides[] = {
        {avoid.right() + 1 + gap, kept.y()},
        {avoid.left() - gap - frameSize.width(), kept.y()},
        {kept.x(), avoid.bottom() + 1 + gap},
        {kept.x(), avoid.top() - gap - frameSize.height()},
    };
    QPoint best = kept;
    int bestDistance = -1;
    for (const QPoint& side : sides) {
        // Slid along the side to stay on the screen, but never back over the window avoided.
        const QPoint place = KeepFrameOnScreen(side, frameSize, available);
        if (!fits(place))
            continue;
        const int distance = (place - kept).manhattanLength();
        if (bestDistance < 0 || distance < bestDistance) {
            best = place;
            bestDistance = distance;
        }
    }
    return best;
}

ApartPlaces PlaceApart(const QPoint& preferred, const QSize& frameSize, const QRect& front, const QRect& available)
{
    const QPoint window = PlaceClearOf(preferred, frameSize, front, available);
    if (!QRect(window, frameSize).intersects(front))
        return {window, front.topLeft()};
    const QRect placed(window, frameSize);
    const QPoint moved = PlaceClearOf(front.topLeft(), front.size(), placed, available);
    if (!QRect(moved, front.size()).intersects(placed))
        return {window, moved};
    return {window, std::nullopt};
}

void CentreOnScreen(QWidget* window)
{
    // Before the window manager has framed it the frame is the client area; the title bar and
    // borders then shift it by a few pixels at most.
    window->ensurePolished();
    if (window->layout() && !window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    MoveFrame(window, CentredFramePlace(window->frameGeometry().size(), AvailableArea(window)));
}

} // namespace qm::kit
