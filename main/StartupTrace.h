#pragma once

// A developer's switch for timing the start: with QM_STARTUP_TRACE set in the environment, the
// first paint of each watched window is written to stderr as
//     startup-trace NAME MICROSECONDS
// (wall-clock microseconds since the epoch, so a script that notes the time it started the
// program reads how long after its start each window appeared). With QM_STARTUP_TRACE=quit the
// run is unattended: every message is written to stderr and answered OK (No to a question), and
// the program ends once every watched window has painted. Without the variable nothing changes.

#include <QObject>
#include <QString>
#include <vector>

class QWidget;

namespace qm {

class StartupTrace : public QObject {
public:
    /// Watches nothing unless the environment asks for it.
    StartupTrace();
    void watch(QWidget* window, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watched {
        QObject* window;
        QString name;
    };
    bool m_enabled = false;
    bool m_quitWhenDone = false;
    std::vector<Watched> m_pending;
};

} // namespace qm
