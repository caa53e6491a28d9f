#pragma once

// Window places as the user sees them: the position of a top-level window is the position of
// its frame (title bar and border included), kept where the title bar can be reached.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace qm::kit {

/// Puts window's frame at topLeft, before or after it is shown. Under a window manager a plain
/// QWidget::move of a window not yet mapped places the client area there instead and the title
/// bar ends up above it (off the screen at the top).
void MoveFrame(QWidget* window, const QPoint& topLeft);

/// The frame's top-left of a shown window, the place MoveFrame takes back.
QPoint FramePosition(const QWidget* window);

/// Pulls a frame place of the given size into available: the title bar stays on the screen
/// and as much of the window as fits.
QPoint KeepFrameOnScreen(const QPoint& topLeft, const QSize& frameSize, const QRect& available);

/// Puts window's frame in the middle of the available area of its screen, before or after it is
/// shown (a window not yet shown is measured at the size it will show with).
void CentreFrame(QWidget* window);

/// The available area of the screen a window is on (the primary screen when it has none).
QRect AvailableArea(const QWidget* window);
/// The available area of the screen that holds place (a stored window place, which may lie on a
/// screen left of or above the primary one); that of window's screen when no screen holds it.
QRect AvailableAreaAt(const QPoint& place, const QWidget* window);

/// Where a frame of the given size stands centred in available (its title bar kept on the screen).
QPoint CentredFramePlace(const QSize& frameSize, const QRect& available);

/// Where a frame of the given size goes, as near preferred as it can, without covering avoid (a
/// window that stays in front, such as a tool window) and wholly inside available; preferred kept
/// on the screen when no such place exists.
QPoint PlaceClearOf(const QPoint& preferred, const QSize& frameSize, const QRect& avoid, const QRect& available);

/// Where a window about to open (frameSize, wanted at preferred) and a window that stays in front
/// (front, a tool window) go so that neither covers the other, both inside available: the new
/// window beside the front one where there is room, else the front one moved beside the new one.
/// front is empty when there is no room for both apart (the front one should step aside).
struct ApartPlaces {
    QPoint window;
    std::optional<QPoint> front;
};
ApartPlaces PlaceApart(const QPoint& preferred, const QSize& frameSize, const QRect& front, const QRect& available);

/// Centres window's frame on its screen, at its present size, before or after it is shown.
void CentreOnScreen(QWidget* window);

} // namespace qm::kit
