#include "kit/base/BackgroundRemover.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qm::kit {

namespace {

/// Removes the tree at root, deepest first, by paths (bounded by PATH_MAX as the unpack that made
/// them was). Entries are told apart by the directory's own type field, so that no file is looked
/// at before it goes; a link is unlinked, never followed. Stops, leaving the rest, when stopping
/// is set. Errors are ignored: another copy of the program may be removing the same bin.
void removeTree(const std::string& root, const std::atomic<bool>& stopping)
{
    struct Pending {
        std::string path;
        bool readBefore = false;
    };
    std::vector<Pending> pending{{root}};
    while (!pending.empty() && !stopping.load()) {
        // A folder is read at most twice: once to find its sub-folders, once after them. What is
        // still in it then could not be removed (a sub-folder we have no right to empty, a path
        // too long to open): it is given up, not read again for ever.
        const std::string folder = pending.back().path;
        const bool secondReading = pending.back().readBefore;
        pending.back().readBefore = true;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // A link or a file where a folder was: it goes as it is; gone already: nothing to do.
            ::unlink(folder.c_str());
            pending.pop_back();
            continue;
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            pending.pop_back();
            continue;
        }
        bool hasFolders = false;
        while (!stopping.load()) {
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (!entry)
                break;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            }
            if (type == DT_DIR) {
                if (!secondReading) {
                    pending.push_back({folder + '/' + name});
                    hasFolders = true;
                }
            } else {
                ::unlinkat(::dirfd(dir), name, 0);
            }
        }
        ::closedir(dir);
        // A folder with sub-folders is read once more after them, then goes (or is given up).
        if (!hasFolders) {
            ::rmdir(folder.c_str());
            pending.pop_back();
        }
    }
}

/// Removes what is in bin, the program's own bin: a bin that is a link, or a folder of another
/// user's, is left alone, so a sweep never reaches beyond it.
void sweepBin(const std::string& bin, const std::atomic<bool>& stopping)
{
    const int fd = ::open(bin.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
            names.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        if (stopping.load())
            return;
        removeTree(bin + '/' + name, stopping);
    }
}

struct Job {
    std::string path;
    bool sweep = false;
};

class Worker {
public:
    ~Worker() { stop(); }

    void add(std::string path, bool sweep = false)
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(path), sweep});
        if (!m_thread.joinable()) {
            m_stopping = false;
            m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_all();
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_thread.joinable())
                return;
            m_stopping = true;
            m_wake.notify_all();
        }
        m_thread.join();
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_thread = std::thread();
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping.load() || !m_queue.empty(); });
            if (m_stopping.load())
                break;
            const Job job = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            lock.unlock();
            if (job.sweep)
                sweepBin(job.path, m_stopping);
            else
                removeTree(job.path, m_stopping);
            lock.lock();
            m_busy = false;
            if (m_queue.empty())
                m_idle.notify_all();
        }
        m_busy = false;
        m_idle.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    std::atomic<bool> m_stopping{false};
    bool m_busy = false;
    std::thread m_thread;
};

Worker& worker()
{
    // Destroyed at the program's end: the thread stops between two files and is joined there.
    static Worker instance;
    return instance;
}

} // namespace

bool BackgroundRemover::remove(const QString& folder, const QString& bin)
{
    if (folder.isEmpty() || bin.isEmpty() || !QDir().mkpath(bin))
        return false;
    // The moved name is short, so that the deepest path the unpack made still fits in the bin.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString target = bin + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128).left(8);
        const QByteArray from = QFile::encodeName(folder);
        const QByteArray to = QFile::encodeName(target);
        // renameat2 with RENAME_NOREPLACE is not everywhere; a folder is never renamed over a
        // non-empty one, and an empty one of the same name would be a stray of our own.
        if (::rename(from.constData(), to.constData()) == 0) {
            worker().add(to.toStdString());
            return true;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            return false;
    }
    return false;
}

void BackgroundRemover::sweep(const QString& bin)
{
    // Even listing a bin of thousands of entries is left to the thread: a start-up or an open
    // does not wait for it.
    if (!bin.isEmpty())
        worker().add(QFile::encodeName(bin).toStdString(), true);
}

void BackgroundRemover::stop()
{
    worker().stop();
}

void BackgroundRemover::waitUntilIdle()
{
    worker().waitUntilIdle();
}

} // namespace qm::kit
