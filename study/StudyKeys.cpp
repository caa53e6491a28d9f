/*
 * Moves the keyboard focus to a text view when Page Up or Page Down is pressed elsewhere in its
 * window, and keeps a text browser's content vertically centred. The page-key filter is one object
 * shared by the window and each child it already has when RoutePageKeysTo runs. The centring
 * helper recomputes the root frame's top margin whenever the viewport resizes or the document's
 * laid-out size changes.
 */
#include "study/StudyKeys.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QWidget>

#include "core/Globals.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

class PageKeyFilter : public QObject {
public:
    PageKeyFilter(QObject* parent, QWidget* textView)
        : QObject(parent)
        , m_view(textView)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Keys typed inside the view itself or its descendants pass through untouched, and so
            // does any key while the view is hidden.
            if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && m_view->isVisible() && watched != m_view &&
                !m_view->isAncestorOf(qobject_cast<QWidget*>(watched))) {
                m_view->setFocus(Qt::OtherFocusReason);
                // Returning true swallows this press, so it only moves the focus and does not
                // scroll.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_view;
};

} // namespace

void RoutePageKeysTo(QWidget* window, QWidget* textView)
{
    auto* filter = new PageKeyFilter(window, textView);
    window->installEventFilter(filter);
    // Only the children present now get the filter; widgets created later do not route their page
    // keys.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child != textView && !textView->isAncestorOf(child))
            child->installEventFilter(filter);
    }
}

namespace {

class VerticalCentre : public QObject {
public:
    explicit VerticalCentre(QTextBrowser* view)
        : QObject(view)
        , m_view(view)
    {
        view->viewport()->installEventFilter(this);
    }

    void apply()
    {
        // Setting the frame format relays the document out, which emits documentSizeChanged and
        // calls apply again; the flag stops that nested call.
        if (m_busy)
            return;
        m_busy = true;
        QTextDocument* doc = m_view->document();
        QTextFrame* root = doc->rootFrame();
        QTextFrameFormat format = root->frameFormat();
        const qreal margin = doc->documentMargin();
        const qreal current = format.topMargin();
        qreal wanted = margin;
        if (CenterV == 1) {
            // The document height includes the current top margin and a bottom margin of
            // documentMargin. With a height of 200, a current margin of 4, a margin of 4 and a
            // viewport of 400, the text is 192 and the wanted margin is 104.
            const qreal text = doc->size().height() - current - margin;
            wanted = std::max(margin, (m_view->viewport()->height() - text) / 2);
        }
        // Sub-pixel differences are ignored, so rounding cannot set the format again and start a
        // relayout cycle.
        if (std::abs(wanted - current) > 0.5) {
            format.setTopMargin(wanted);
            root->setFrameFormat(format);
        }
        m_busy = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QTextBrowser* m_view;
    bool m_busy = false;
};

} // namespace

void KeepCentredVertically(QTextBrowser* view)
{
    auto* centre = new VerticalCentre(view);
    // The layout is replaced with the document's content: follow the document's size changes.
    QObject::connect(view->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, centre,
                     [centre] { centre->apply(); });
}

} // namespace qm
