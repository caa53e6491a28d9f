#include "study/StudyKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace qm {

namespace {

class PageKeyFilter : public QObject {
public:
    PageKeyFilter(QObject* parent, QWidget* textView) : QObject(parent), m_view(textView) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && m_view->isVisible() && watched != m_view &&
                !m_view->isAncestorOf(qobject_cast<QWidget*>(watched))) {
                m_view->setFocus(Qt::OtherFocusReason);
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
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child != textView && !textView->isAncestorOf(child))
            child->installEventFilter(filter);
    }
}

} // namespace qm
