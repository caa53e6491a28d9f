#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace qm::kit {

/// The hourglass while a step works; restored however the step ends. Without a GUI application
/// (command-line tools, core tests) it does nothing.
class WaitCursor {
public:
    WaitCursor()
        : m_set(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_set)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_set;
};

} // namespace qm::kit
