#include "kit/base/LockFile.h"

#include "kit/base/Ending.h"
#include "kit/base/FileDescriptor.h"
#include "kit/base/FileEntry.h"
#include "kit/base/SystemError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <optional>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace qm::kit {

namespace {

/// The locks this process holds (by path), so that a lock naming this process is known for its
/// own where the file system cannot say who holds it.
QSet<QString>& heldHere()
{
    static QSet<QString> held;
    return held;
}

std::function<int(const QString&)>& flockSlot()
{
    static std::function<int(const QString&)> slot;
    return slot;
}

/// Takes the flock of the lock path open at fd without waiting: 0, or why not (errno).
int tryFlock(int fd, const QString& path)
{
    if (flockSlot())
        if (const int injected = flockSlot()(path))
            return injected;
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

/// Reads a small file of /proc whole (they report a size of 0), at most limit bytes.
QByteArray readProcFile(const QByteArray& path, qsizetype limit = 4096)
{
    FileDescriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return {};
    QByteArray text(limit, Qt::Uninitialized);
    qsizetype used = 0;
    while (used < limit) {
        const ssize_t got = ::read(fd.get(), text.data() + used, size_t(limit - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += got;
    }
    text.truncate(used);
    return text;
}

/// The start time of process pid (field 22 of /proc/<pid>/stat, clock ticks after boot), or an
/// empty text when there is no such process here.
QByteArray processStartTime(qint64 pid)
{
    const QByteArray stat = readProcFile("/proc/" + QByteArray::number(pid) + "/stat");
    // The program's name (field 2) is in parentheses and may hold blanks and parentheses itself:
    // the fields are counted from after its last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // Field 3 is the first after the name.
    return fields.value(22 - 3);
}

/// This process's PID namespace ("pid:[4026531836]"), or an empty text where it cannot be read.
QByteArray pidNamespace()
{
    char target[256];
    const ssize_t length = ::readlink("/proc/self/ns/pid", target, sizeof target);
    return length > 0 && length < ssize_t(sizeof target) ? QByteArray(target, length) : QByteArray();
}

/// The text of a lock this process makes.
QByteArray lockText()
{
    const qint64 pid = ::getpid();
    // The program's file name, as Qt writes it: the previous release compares it with the name of
    // the process that has the number now.
    const QString program =
        QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : QString();
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n' + processStartTime(pid) + '\n' + pidNamespace() + '\n';
}

/// What a lock's text says.
struct LockInfo {
    qint64 pid = 0;
    bool pidRead = false;
    QString program;
    QString host;
    QByteArray machine;
    QByteArray boot;
    QByteArray started;
    QByteArray pidSpace;

    static LockInfo from(const QByteArray& text)
    {
        const QList<QByteArray> lines = text.split('\n');
        LockInfo info;
        info.pid = lines.value(0).trimmed().toLongLong(&info.pidRead);
        info.pidRead = info.pidRead && info.pid > 0;
        info.program = QString::fromUtf8(lines.value(1));
        info.host = QString::fromUtf8(lines.value(2));
        info.machine = lines.value(3).trimmed();
        info.boot = lines.value(4).trimmed();
        info.started = lines.value(5).trimmed();
        info.pidSpace = lines.value(6).trimmed();
        return info;
    }
    bool otherComputer() const
    {
        return (!host.isEmpty() && host != QSysInfo::machineHostName()) ||
               (!machine.isEmpty() && machine != QSysInfo::machineUniqueId());
    }
    QString holder() const
    {
        if (!pidRead)
            return QStringLiteral("another process");
        return QStringLiteral("process %1 of %2 on the computer %3")
            .arg(pid)
            .arg(QFileInfo(program).fileName(), host.isEmpty() ? QSysInfo::machineHostName() : host);
    }
};

enum class Verdict {
    None,     // nothing (usable) there: the lock may be made
    LeftOver, // removed
    Held,
    Unproven,
};

std::optional<bool>& flockOnlyHereSlot()
{
    static std::optional<bool> slot;
    return slot;
}

/// Whether the flocks of the file open at fd are kept by this computer alone: a FUSE file system
/// that leaves them to the kernel (sshfs, fusefat) takes them without asking any other computer.
bool flockOnlyHere(int fd)
{
    if (flockOnlyHereSlot())
        return *flockOnlyHereSlot();
    struct statfs fs {};
    constexpr decltype(fs.f_type) FuseMagic = 0x65735546;
    return ::fstatfs(fd, &fs) == 0 && fs.f_type == FuseMagic;
}

/// Why a lock that this process cannot prove left over stands in the way: the lock file, and when
/// to remove it.
QString unprovenText(const QString& path, const QString& because,
                     const QString& once = QStringLiteral("no other copy of the program runs on this computer"))
{
    return QStringLiteral("the lock ") + shown(path) + QStringLiteral(" ") + because +
           QStringLiteral(", and the folder keeps no file locks, so this copy cannot tell whether that process still "
                          "edits the deck.  Once ") +
           once + QStringLiteral(", remove ") + shown(path) + QStringLiteral(" and try again");
}

/// Whether an empty lock of this modification time may still be one being made. A date in the
/// future (a file server's clock, a folder unpacked from a zip that keeps dates) says nothing of
/// its age: it counts as old, or such a lock would stand for ever.
bool youngEmptyLock(const struct stat& file)
{
    const qint64 age = QDateTime::currentSecsSinceEpoch() - qint64(file.st_mtime);
    return age >= 0 && age < LockFile::EmptyLockSeconds;
}

/// The file name of the program that process pid runs, or an empty text where it cannot be read
/// (another user's process shows only its short name, which is compared as far as it goes).
QString runningProgram(qint64 pid, bool* shortName)
{
    *shortName = false;
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    char target[PATH_MAX];
    const QByteArray exe = proc + "/exe";
    const ssize_t length = ::readlink(exe.constData(), target, sizeof target);
    if (length > 0 && length < ssize_t(sizeof target)) {
        QString name = QFileInfo(QFile::decodeName(QByteArray(target, length))).fileName();
        // A program replaced on disk while it runs (an update) is still the same program.
        if (name.endsWith(QLatin1String(" (deleted)")))
            name.chop(10);
        return name;
    }
    // The kernel's short name: the first 15 bytes of the program's file name.
    const QByteArray comm = readProcFile(QByteArray(proc + "/comm"), 64).trimmed();
    *shortName = !comm.isEmpty();
    return QString::fromUtf8(comm);
}

/// Whether the live process pid provably runs another program than the one the lock names: its
/// number went to something else since.
bool runsAnotherProgram(qint64 pid, const QString& recorded)
{
    const QString lockProgram = QFileInfo(recorded.trimmed()).fileName();
    if (lockProgram.isEmpty())
        return false;
    bool shortName = false;
    const QString running = runningProgram(pid, &shortName);
    if (running.isEmpty())
        return false;
    if (!shortName)
        return running != lockProgram;
    return QString::fromUtf8(lockProgram.toUtf8().left(15)) != running;
}

/// Judges the lock at path by the rule in LockFile.h, removing it when it is left over.
Verdict judge(const QString& path, QString* why)
{
    const QByteArray native = QFile::encodeName(path);
    FileDescriptor fd(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return Verdict::None; // gone meanwhile; making the lock says what stands there
    // An empty lock may be one that is being made: its age comes before anything, and a young one
    // is not even flocked (its maker takes the flock right after making it, and would do without).
    if (opened.st_size == 0 && youngEmptyLock(opened)) {
        *why = QStringLiteral("another process");
        return Verdict::Held;
    }
    QByteArray text(LockFile::MaxBytes + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        const ssize_t got = ::read(fd.get(), text.data() + used, size_t(text.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += got;
        if (used == text.size()) {
            *why = QStringLiteral("the lock ") + shown(path) +
                   QStringLiteral(" is larger than any lock file of the program");
            return Verdict::Unproven;
        }
    }
    text.truncate(used);
    if (text.isEmpty() && youngEmptyLock(opened)) {
        *why = QStringLiteral("another process");
        return Verdict::Held; // filled in since the look above
    }

    const LockInfo info = LockInfo::from(text);
    *why = info.holder();

    const int flockError = tryFlock(fd.get(), path);
    bool leftOver = false;
    if (flockError == 0 && !text.isEmpty() && info.otherComputer() && flockOnlyHere(fd.get())) {
        // A FUSE file system (sshfs, say) keeps flocks in this computer's kernel only: that
        // nobody here holds it says nothing of the computer it names.
        *why = unprovenText(path, QStringLiteral("was made by %1").arg(info.holder()),
                            QStringLiteral("no copy of the program on %1 has the deck open")
                                .arg(info.host.isEmpty() ? QStringLiteral("that computer") : info.host))
                   .replace(QStringLiteral("the folder keeps no file locks"),
                            QStringLiteral("the folder's file locks reach no other computer"));
        return Verdict::Unproven;
    } else if (flockError == 0) {
        // Nobody holds it, whichever computer it names: a stick taken out of another computer in
        // the middle of an edit, or a folder received from someone, brings its lock along.
        leftOver = true;
    } else if (flockError == EWOULDBLOCK || flockError == EINTR) {
        return Verdict::Held;
    } else if (!text.isEmpty() && info.otherComputer()) {
        // Its process cannot be asked from here.
        *why = unprovenText(path, QStringLiteral("was made by %1").arg(info.holder()),
                            QStringLiteral("no copy of the program on %1 has the deck open")
                                .arg(info.host.isEmpty() ? QStringLiteral("that computer") : info.host));
        return Verdict::Unproven;
    } else if (text.isEmpty()) {
        // An old empty lock: its maker would have written its text long ago, had it lived.
        leftOver = true;
    } else if (!info.pidRead) {
        *why = unprovenText(path, QStringLiteral("names no process"));
        return Verdict::Unproven;
    } else if (info.pid == qint64(::getpid())) {
        if (heldHere().contains(path))
            return Verdict::Held;
        // Another copy in another PID namespace can have this number too.
        *why = unprovenText(path, QStringLiteral("names this copy's own process number (%1)").arg(info.pid));
        return Verdict::Unproven;
    } else if (!info.boot.isEmpty() && info.boot != QSysInfo::bootUniqueId()) {
        leftOver = true; // the computer started again since
    } else if (!info.pidSpace.isEmpty() && info.pidSpace != pidNamespace()) {
        // Its process number means another process here, or none.
        *why = unprovenText(path, QStringLiteral("was made by %1 in another process namespace (a container or "
                                                 "sandbox)")
                                      .arg(info.holder()));
        return Verdict::Unproven;
    } else {
        const QByteArray started = processStartTime(info.pid);
        const bool exists = !started.isEmpty() || ::kill(pid_t(info.pid), 0) == 0 || errno == EPERM;
        if (!exists)
            leftOver = true;
        else if (!info.started.isEmpty() && !started.isEmpty() && started != info.started)
            leftOver = true; // the number went to another process since
        else if (runsAnotherProgram(info.pid, info.program))
            leftOver = true; // the number went to another program since (the previous release's lock
                             // records no start time)
        else
            return Verdict::Held;
    }
    // Only the file that was judged: another copy may have replaced it meanwhile.
    struct stat now {};
    if (leftOver && ::lstat(native.constData(), &now) == 0 && now.st_ino == opened.st_ino &&
        now.st_dev == opened.st_dev)
        ::unlink(native.constData());
    return Verdict::LeftOver;
}

/// Removes the file at native only while it is the one given (dev, ino): another copy may have
/// put its own lock there meanwhile.
void unlinkIfSame(const QByteArray& native, const struct stat& mine)
{
    struct stat now {};
    if (::lstat(native.constData(), &now) == 0 && now.st_ino == mine.st_ino && now.st_dev == mine.st_dev)
        ::unlink(native.constData());
}

bool& unnamedFilesOffSlot()
{
    static bool off = false;
    return off;
}

QString cannotMake(const QString& path, int error)
{
    if (error == EACCES || error == EROFS || error == EPERM)
        return QStringLiteral("the lock ") + shown(path) +
               QStringLiteral(" could not be made: the folder cannot be written (it is read-only, or this user "
                              "may not write there)");
    return QStringLiteral("the lock ") + shown(path) + QStringLiteral(" could not be made (") +
           SystemErrorText(error) + QLatin1Char(')');
}

bool writeAll(int fd, const QByteArray& text, int* error)
{
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t put = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            *error = put < 0 ? errno : ENOSPC;
            return false;
        }
        written += put;
    }
    return true;
}

/// A lock just made: taken (fd open, with the flock where the file system keeps them), or why not.
struct Made {
    LockFile::State state = LockFile::State::Failed;
    int fd = -1;
    struct stat file {};
    bool unsupported = false; // the file system cannot make it this way
};

/// Makes the lock as a file without a name, filled and flocked, and only then names it, so that
/// no other process ever sees it empty: a copy killed while making it leaves nothing behind.
Made makeFilled(const QString& path, const QByteArray& native, const QByteArray& text, QString* why)
{
    Made made;
    if (unnamedFilesOffSlot()) {
        made.unsupported = true;
        return made;
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    FileDescriptor unnamed(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (unnamed.get() < 0) {
        // NFS and most FUSE file systems; a folder that cannot be written is said by the named
        // way, which meets it too.
        made.unsupported = true;
        return made;
    }
    // Nobody else can reach an unnamed file: the flock is taken, or the file system keeps none.
    tryFlock(unnamed.get(), path);
    int error = 0;
    if (!writeAll(unnamed.get(), text, &error) || ::fstat(unnamed.get(), &made.file) != 0) {
        *why = cannotMake(path, error ? error : errno);
        return made;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed.get());
    // linkat neither follows nor replaces what stands at the name.
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native.constData(), AT_SYMLINK_FOLLOW) != 0) {
        error = errno;
        if (error == EEXIST) {
            // Another copy made it in the moment since the look above.
            *why = QStringLiteral("another process");
            made.state = LockFile::State::Held;
        } else if (error == EACCES || error == EROFS || error == ENOSPC || error == EDQUOT) {
            *why = cannotMake(path, error);
        } else {
            made.unsupported = true; // no /proc here, or no links
        }
        return made;
    }
    made.state = LockFile::State::Taken;
    made.fd = unnamed.take();
    return made;
}

/// Makes the lock empty under its name (O_EXCL), takes the flock and only then writes the text:
/// a lock with text is held wherever flock works. Where it does not, the text alone says who
/// holds it. A copy that dies in between leaves an empty lock, which stands EmptyLockSeconds.
Made makeNamed(const QString& path, const QByteArray& native, const QByteArray& text, QString* why)
{
    Made made;
    FileDescriptor named(::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (named.get() < 0) {
        const int error = errno;
        if (error == EEXIST) {
            // Another copy made it in the moment since the look above.
            *why = QStringLiteral("another process");
            made.state = LockFile::State::Held;
        } else {
            *why = cannotMake(path, error);
        }
        return made;
    }
    if (::fstat(named.get(), &made.file) != 0) {
        *why = cannotMake(path, errno);
        ::unlink(native.constData()); // just made with O_EXCL: nobody else's yet
        return made;
    }
    const int flockError = tryFlock(named.get(), path);
    if (flockError == EWOULDBLOCK) {
        // Someone else's flock on a file just made (a copy judging it): it is theirs to judge.
        unlinkIfSame(native, made.file);
        *why = QStringLiteral("another process");
        made.state = LockFile::State::Held;
        return made;
    }
    int error = 0;
    if (!writeAll(named.get(), text, &error)) {
        // A full disk: an empty or cut lock would stand in the way, so it goes.
        unlinkIfSame(native, made.file);
        *why = cannotMake(path, error);
        return made;
    }
    made.state = LockFile::State::Taken;
    made.fd = named.take();
    return made;
}

} // namespace

void LockFile::setFlockOnlyHereForTests(std::optional<bool> onlyHere)
{
    flockOnlyHereSlot() = onlyHere;
}

void LockFile::setUnnamedFilesForTests(bool available)
{
    unnamedFilesOffSlot() = !available;
}

namespace {

std::function<void()>& pauseOverride()
{
    static std::function<void()> pause;
    return pause;
}

} // namespace

void LockFile::pauseBeforeRetry()
{
    if (pauseOverride()) {
        pauseOverride()();
        return;
    }
    QDeadlineTimer step(WaitStepMs);
    while (!step.hasExpired()) {
        Ending::letEventsRun(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
}

void LockFile::setPauseForTests(std::function<void()> pause)
{
    pauseOverride() = std::move(pause);
}

void LockFile::setFlockForTests(std::function<int(const QString&)> errorFor)
{
    flockSlot() = std::move(errorFor);
}

LockFile::LockFile(const QString& path)
    : m_path(path)
{
}

LockFile::~LockFile()
{
    release();
}

LockFile::State LockFile::take(QString* why)
{
    if (m_fd >= 0)
        return State::Taken;
    // The lock file is read to see who holds it: a link or a FIFO in its place would be followed
    // or waited on, so anything but a small plain file there is in the way.
    qint64 size = 0;
    QString error;
    const EntryKind entry = EntryAt(m_path, &size, &error);
    if (entry == EntryKind::Unknown) {
        *why = QStringLiteral("the lock ") + shown(m_path) + QStringLiteral(" could not be looked at (") + error +
               QLatin1Char(')');
        return State::Failed;
    }
    if (entry != EntryKind::Absent && entry != EntryKind::Plain) {
        *why = QStringLiteral("the lock ") + shown(m_path) + QStringLiteral(" is ") + EntryKindText(entry) +
               QStringLiteral(", not a lock file of the program");
        return State::Failed;
    }
    if (entry == EntryKind::Plain && size > MaxBytes) {
        *why = QStringLiteral("the lock ") + shown(m_path) +
               QStringLiteral(" is larger than any lock file of the program");
        return State::Failed;
    }
    if (entry == EntryKind::Plain) {
        switch (judge(m_path, why)) {
        case Verdict::Held:
            return State::Held;
        case Verdict::Unproven:
            return State::Unproven;
        case Verdict::None:
        case Verdict::LeftOver:
            break;
        }
    }

    // Only a lock judged left over is taken over, however old: an edit of thousands of pairs may
    // take long, and a second copy must never undo it while it runs. The text is ready before the
    // file is made, so that a lock is empty for as short a moment as the file system allows.
    const QByteArray native = QFile::encodeName(m_path);
    const QByteArray text = lockText();
    Made made = makeFilled(m_path, native, text, why);
    if (made.unsupported)
        made = makeNamed(m_path, native, text, why);
    if (made.state != State::Taken)
        return made.state;
    m_device = quint64(made.file.st_dev);
    m_inode = quint64(made.file.st_ino);
    // The descriptor stays open (and with it the flock) until release.
    m_fd = made.fd;
    heldHere().insert(m_path);
    return State::Taken;
}

void LockFile::release()
{
    if (m_fd < 0)
        return;
    // Only our own lock goes: the name is looked at, not followed.
    const QByteArray native = QFile::encodeName(m_path);
    struct stat now {};
    if (::lstat(native.constData(), &now) == 0 && quint64(now.st_dev) == m_device && quint64(now.st_ino) == m_inode)
        ::unlink(native.constData());
    ::close(m_fd);
    m_fd = -1;
    heldHere().remove(m_path);
}

} // namespace qm::kit
