#include "kit/base/EndSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::kit {

namespace {

// [0] is written by the handler, [1] read in the event loop.
int socketPair[2] = {-1, -1};
volatile std::sig_atomic_t firstSignal = 0;

void onEndSignal(int number)
{
    const int savedErrno = errno;
    if (firstSignal == 0)
        firstSignal = number;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Non-blocking: with the pair full (a flood of signals) the byte is dropped, never waited for.
    [[maybe_unused]] const ssize_t written = ::write(socketPair[0], &byte, 1);
    errno = savedErrno;
}

bool setNonBlockingCloseOnExec(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

} // namespace

bool EndSignals::install()
{
    if (socketPair[0] < 0) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
            return false;
        if (!setNonBlockingCloseOnExec(fds[0]) || !setNonBlockingCloseOnExec(fds[1])) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        socketPair[0] = fds[0];
        socketPair[1] = fds[1];
    }
    struct sigaction action = {};
    action.sa_handler = &onEndSignal;
    sigemptyset(&action.sa_mask);
    // A write or read that the signal interrupts goes on by itself: a save never fails for it.
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int number : {SIGTERM, SIGHUP, SIGINT}) {
        // A signal ignored by whoever started the program stays ignored: nohup ignores SIGHUP so
        // that the program outlives its terminal, a shell ignores SIGINT for a job it runs in the
        // background.
        struct sigaction current = {};
        if (::sigaction(number, nullptr, &current) != 0) {
            ok = false;
            continue;
        }
        if (current.sa_handler == SIG_IGN && !(current.sa_flags & SA_SIGINFO))
            continue;
        ok = ::sigaction(number, &action, nullptr) == 0 && ok;
    }
    return ok;
}

int EndSignals::received()
{
    return firstSignal;
}

void EndSignals::forgetReceived()
{
    firstSignal = 0;
}

EndSignals::EndSignals(QObject* parent) : QObject(parent)
{
    if (socketPair[1] < 0)
        return;
    m_notifier = new QSocketNotifier(socketPair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readPending);
}

EndSignals::~EndSignals() = default;

void EndSignals::readPending()
{
    unsigned char bytes[64];
    int first = 0;
    for (;;) {
        const ssize_t got = ::read(socketPair[1], bytes, sizeof bytes);
        if (got <= 0)
            break;
        if (first == 0)
            first = bytes[0];
    }
    if (first == 0 || m_emitted)
        return;
    m_emitted = true;
    emit requested(first);
}

} // namespace qm::kit
