/*
 * Times the first paint of chosen windows when QM_STARTUP_TRACE is set. The constructor reads the
 * variable once. watch registers a window as pending and installs this object as its event filter,
 * and eventFilter reports and drops each window on its first paint. In quit mode, the constructor
 * also replaces the dialog handler, and the application quits after the last pending window
 * paints.
 */
#include "main/StartupTrace.h"

#include "kit/base/Dialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace qm {

StartupTrace::StartupTrace()
{
    const QByteArray mode = qgetenv("QM_STARTUP_TRACE");
    m_enabled = !mode.isEmpty();
    m_quitWhenDone = mode == "quit";
    if (m_quitWhenDone) {
        // Nobody is there to click: every message goes to stderr and is answered as a reader
        // would (OK, or No to a question), so a warning does not hold the start up.
        kit::Dialogs::setHandler([](const kit::DialogRequest& request, QDialog*) {
            std::fprintf(stderr, "dialog: %s: %s\n", qPrintable(request.caption), qPrintable(request.text));
            kit::DialogAnswer answer;
            // A dialog whose buttons are exactly Ok gets Ok; any other set, a Yes/No question
            // included, gets No.
            answer.result = request.buttons == kit::MsgButtons::Ok ? kit::MsgResult::Ok : kit::MsgResult::No;
            return answer;
        });
    }
}

void StartupTrace::watch(QWidget* window, const QString& name)
{
    if (!m_enabled || !window)
        return;
    m_pending.push_back(Watched{window, name});
    window->installEventFilter(this);
}

bool StartupTrace::eventFilter(QObject* watched, QEvent* event)
{
    // Returns false on every path, so the filter only observes and the paint still happens.
    if (event->type() != QEvent::Paint)
        return false;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->window != watched)
            continue;
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        std::fprintf(stderr, "startup-trace %s %lld\n", qPrintable(it->name), static_cast<long long>(now.count()));
        std::fflush(stderr);
        // Each window is reported once: its filter is removed and its entry erased. The loop stops
        // at once because erase invalidates the iterator.
        watched->removeEventFilter(this);
        m_pending.erase(it);
        if (m_pending.empty() && m_quitWhenDone)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        break;
    }
    return false;
}

} // namespace qm
