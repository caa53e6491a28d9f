#pragma once

// Windows whose chosen font makes them larger than the screen: their pages scroll instead of
// running off it, and the window stays on the screen, frame and all.

#include <QScrollArea>
#include <QSize>

#include <functional>

namespace qm::kit {

/// A page of a notebook (or of stacked pages) that scrolls only when the screen cannot hold it
/// whole: sideways, and downwards too where asked (a page of text boxes whose heights follow
/// their widths could lay itself out for ever with a vertical bar that comes and goes). Its least
/// size is the page's own while room() has it, so no control is clipped at the window's least
/// size; at a chosen font too large for the screen the page keeps its size and scrolls instead of
/// being squeezed. It takes no focus: a click on a button of the page that takes none leaves the
/// focus where it was, and Tab goes by.
class PageScroller : public QScrollArea {
public:
    PageScroller(QWidget* page, std::function<QSize()> room, QWidget* parent,
                 Qt::Orientations scrolls = Qt::Horizontal);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

private:
    std::function<QSize()> m_room;
};

/// The room a window has on its screen: the available area less the window's frame (known once
/// the window manager has framed it). Unbounded without a screen.
QSize WindowRoom(const QWidget* window);

/// The room a page inside window has: the window's room less what stands around the page (the
/// window's size less the page's). Unbounded until both have been laid out.
QSize PageRoom(const QWidget* window, const QWidget* pageArea);

/// Keeps a window no larger than its screen's room: when it is shown, framed or resized larger,
/// its layout is measured again (its pages against that room), it is made smaller and its frame
/// is put back on the screen. For dialogs whose pages sit in PageScrollers.
void KeepOnScreen(QWidget* window);

} // namespace qm::kit
