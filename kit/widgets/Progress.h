#pragma once

// The window of a long job that the user may stop: a line of text, a bar and Cancel. It is not a
// modal loop: the job calls update() between its steps, which shows the step and lets pending
// events run (the Cancel click among them), and the window goes when the object does.

#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace qm::kit {

class Progress {
public:
    /// One step as the window shows it.
    struct Step {
        QString caption;
        QString label;
        int value = 0;
        int maximum = 0;
    };
    /// Sees every step instead of the user (tests); returning false cancels as Cancel would.
    using Observer = std::function<bool(const Step&)>;

    /// A window for a job of maximum steps; it appears once the job has run for a moment, so a
    /// short job does not flash one.
    Progress(const QString& caption, int maximum, QWidget* parent = nullptr);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    /// Shows the step and lets pending events run. False once the user cancelled or the program
    /// is ending (kit::Ending): the job stops, and every later call is false too.
    bool update(int value, const QString& label);
    bool cancelled() const { return m_cancelled; }

    /// Installs an observer; returns the previous one. An empty observer gives the window back.
    static Observer setObserver(Observer observer);

private:
    QString m_caption;
    int m_maximum;
    bool m_cancelled = false;
    std::unique_ptr<QProgressDialog> m_window;
};

} // namespace qm::kit
