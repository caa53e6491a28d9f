#include "main/print/PairTableWorkers.h"

#include <algorithm>

namespace qm {

PairTableWorkers::PairTableWorkers(const PairTableLineSpec& spec, int threads)
{
    try {
        for (int i = 0; i < threads; ++i) {
            // A QThread rather than a bare thread: Qt's per-thread font cache starts timers,
            // which need the event dispatcher a QThread has.
            std::unique_ptr<QThread> thread(QThread::create([this, spec] { run(spec); }));
            thread->setObjectName(QStringLiteral("PairTableLines"));  // the system's name for it
            m_threads.push_back(std::move(thread));
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                ++m_running;
            }
            m_threads.back()->start();
        }
    } catch (...) {
        stopAll();
        throw;
    }
}

PairTableWorkers::~PairTableWorkers()
{
    stopAll();
}

void PairTableWorkers::stopAll()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (const std::unique_ptr<QThread>& thread : m_threads)
        thread->wait();
    // Every worker let go of the lock last: taking it once more orders all they did before the
    // object goes, for tools that cannot see inside QThread::wait too.
    const std::lock_guard<std::mutex> lock(m_mutex);
}

int PairTableWorkers::suitableThreads()
{
    return std::clamp(QThread::idealThreadCount() - 1, 0, 2);
}

void PairTableWorkers::submit(std::shared_ptr<const kit::RichDocument> part)
{
    if (m_threads.empty())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto job = std::make_shared<Job>();
        job->part = std::move(part);
        m_jobs.push_back(std::move(job));
    }
    m_work.notify_one();
}

std::unique_ptr<PreparedPairTablePart> PairTableWorkers::take()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_jobs.empty())
        return nullptr;
    const std::shared_ptr<Job> job = m_jobs.front();
    m_ready.wait(lock, [&] { return job->done || m_running == 0; });
    m_jobs.pop_front();
    return std::move(job->result);
}

void PairTableWorkers::run(const PairTableLineSpec& spec)
{
    try {
        // Fonts and formats of this thread only, made here and destroyed here.
        PairTableLinePreparer preparer(spec);
        for (;;) {
            std::shared_ptr<Job> job;
            std::shared_ptr<const kit::RichDocument> part;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                const auto waiting = [this] {
                    return std::find_if(m_jobs.begin(), m_jobs.end(), [](const auto& j) { return !j->started; });
                };
                m_work.wait(lock, [&] { return m_stop || waiting() != m_jobs.end(); });
                if (m_stop)
                    break;
                job = *waiting();
                job->started = true;
                part = std::move(job->part);
            }
            std::unique_ptr<PreparedPairTablePart> result;
            try {
                result = std::make_unique<PreparedPairTablePart>(preparer.prepare(*part, m_stop));
            } catch (...) {
                result.reset();  // the main thread lays the part out itself
            }
            // The main thread holds the part too: it is let go there, with the rows painted.
            part.reset();
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                job->result = std::move(result);
                job->done = true;
            }
            m_ready.notify_all();
        }
    } catch (...) {
        // Out of memory for this thread's fonts: the other workers, or the main thread, go on.
    }
    // The last this thread does with the object, under the lock (see stopAll).
    const std::lock_guard<std::mutex> lock(m_mutex);
    --m_running;
    m_ready.notify_all();
}

} // namespace qm
