#pragma once

// Threads that lay out the rows of a pair table's parts while the main thread paints the pages of
// the parts before them. A part goes to them composed (the composing reads the program's state,
// so it stays on the main thread) and comes back as plain data (PairTableLines.h); the parts are
// handed back in the order they came. The threads are joined when the object is destroyed: none
// outlives the print, whether it ends, is cancelled or fails.

#include "main/print/PairTableLines.h"

#include <QThread>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace qm {

class PairTableWorkers {
public:
    /// threads workers that lay out as spec says; with none, take() always gives nothing.
    PairTableWorkers(const PairTableLineSpec& spec, int threads);
    /// Stops the workers (a part being laid out is left at its current row) and waits for them.
    ~PairTableWorkers();
    PairTableWorkers(const PairTableWorkers&) = delete;
    PairTableWorkers& operator=(const PairTableWorkers&) = delete;

    /// How many workers a print uses on this machine: the main thread paints meanwhile, and two
    /// keep ahead of it.
    static int suitableThreads();

    int threads() const { return int(m_threads.size()); }
    /// Queues a part for the workers (nothing without workers). The part must not change until
    /// it is taken back.
    void submit(std::shared_ptr<const kit::RichDocument> part);
    /// The oldest part queued and not yet taken, laid out: waits for it. Nothing without workers
    /// or when they could not lay it out; the caller then lays the part out itself.
    std::unique_ptr<PreparedPairTablePart> take();

private:
    struct Job {
        std::shared_ptr<const kit::RichDocument> part;
        std::unique_ptr<PreparedPairTablePart> result;
        bool started = false;
        bool done = false;
    };
    void run(const PairTableLineSpec& spec);
    void stopAll();

    std::mutex m_mutex;
    std::condition_variable m_work;   // a job was queued, or the workers must stop
    std::condition_variable m_ready;  // a job is done, or a worker ended
    std::deque<std::shared_ptr<Job>> m_jobs;  // in the order queued, until taken
    std::atomic<bool> m_stop{false};
    int m_running = 0;                // workers still taking jobs
    std::vector<std::unique_ptr<QThread>> m_threads;
};

} // namespace qm
