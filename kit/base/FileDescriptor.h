#pragma once

#include <unistd.h>

namespace qm::kit {

/// An open file descriptor closed when it goes out of scope, for the reads and writes that must
/// not follow a link or wait on a pipe and so go below QFile (open with O_NOFOLLOW, O_NONBLOCK).
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    /// Hands the descriptor over to the caller, who closes it.
    int take()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    /// Closes now, for a caller that must see whether the close failed (the last write's error).
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

} // namespace qm::kit
