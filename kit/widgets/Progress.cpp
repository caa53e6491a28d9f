#include "kit/widgets/Progress.h"

#include "kit/base/Ending.h"
#include "kit/widgets/WindowPlace.h"

#include <QProgressDialog>

#include <algorithm>

namespace qm::kit {

namespace {
Progress::Observer g_observer;
// Long enough that a job of a page or two never shows the window.
constexpr int ShowAfterMs = 400;
} // namespace

Progress::Progress(const QString& caption, int maximum, QWidget* parent)
    : m_caption(caption)
    , m_maximum(std::max(maximum, 1))
{
    if (g_observer)
        return;
    m_window = std::make_unique<QProgressDialog>(parent);
    m_window->setObjectName(QStringLiteral("ProgressWindow"));
    m_window->setWindowTitle(caption);
    m_window->setRange(0, m_maximum);
    m_window->setMinimumDuration(ShowAfterMs);
    // Input goes to this window only while the job runs; the job's own loop lets events run.
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->setAutoClose(false);
    m_window->setAutoReset(false);
    m_window->setValue(0);
    // A dialog is centred over its parent when it shows; with no parent on the screen (a print
    // hides the program's windows while it runs) it would open at the screen's corner instead.
    if (!parent || !parent->isVisible())
        CentreFrame(m_window.get());
}

Progress::~Progress() = default;

bool Progress::update(int value, const QString& label)
{
    // A program that is ending stops its long jobs: nobody waits for them, and the window would
    // let events run that the close must not see. Asked before and after the step's events, as
    // the signal that ends the program may be among them.
    m_cancelled = m_cancelled || Ending::active();
    if (m_cancelled)
        return false;
    const int shown = std::clamp(value, 0, m_maximum);
    if (g_observer) {
        m_cancelled = !g_observer(Step{m_caption, label, shown, m_maximum}) || Ending::active();
        return !m_cancelled;
    }
    m_window->setLabelText(label);
    // A modal progress window lets pending events run in setValue; the rest are let run here.
    m_window->setValue(shown);
    Ending::letEventsRun();
    m_cancelled = m_window->wasCanceled() || Ending::active();
    return !m_cancelled;
}

Progress::Observer Progress::setObserver(Observer observer)
{
    Observer previous = std::move(g_observer);
    g_observer = std::move(observer);
    return previous;
}

} // namespace qm::kit
