#include "core/DeckSetCopy.h"

#include "core/DeckFileNames.h"
#include "core/DeckFileSet.h"
#include "core/FileKinds.h"
#include "core/PairRows.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Ending.h"
#include "kit/base/FileDescriptor.h"
#include "kit/base/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

const QString LockName = QStringLiteral(".qmcopy-lock");
const QString BuiltMark = QStringLiteral(".qmcopy-built");
const QString ClearingMark = QStringLiteral(".qmcopy-clearing");
const QString MovingMark = QStringLiteral(".qmcopy-moving");
const QString FolderSuffix = QStringLiteral(".qmcopy");
const QString ConvertSuffix = QStringLiteral(".qmconvert");

std::function<bool(SetCopyStep, int)>& stopHook()
{
    static std::function<bool(SetCopyStep, int)> hook;
    return hook;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return text;
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool isFolderNotLink(const QString& path)
{
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularNotLink(const QString& path)
{
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

/// Whether the conversion mark at mark is this user's and was made no later than written: the
/// program makes its mark before it writes the new source.
bool ownMarkBefore(const QString& mark, const QString& written)
{
    struct stat m {};
    struct stat w {};
    if (::lstat(encoded(mark).constData(), &m) != 0 || ::lstat(encoded(written).constData(), &w) != 0)
        return false;
    if (m.st_uid != ::geteuid())
        return false;
    return m.st_mtim.tv_sec < w.st_mtim.tv_sec ||
           (m.st_mtim.tv_sec == w.st_mtim.tv_sec && m.st_mtim.tv_nsec <= w.st_mtim.tv_nsec);
}

void syncFolderAt(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool makeMark(const QString& staging, const QString& mark)
{
    const int fd = ::open(encoded(staging + QLatin1Char('/') + mark).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    syncFolderAt(staging);
    return true;
}

bool renameMark(const QString& staging, const QString& from, const QString& to)
{
    const bool ok = ::rename(encoded(staging + QLatin1Char('/') + from).constData(),
                             encoded(staging + QLatin1Char('/') + to).constData()) == 0;
    syncFolderAt(staging);
    return ok;
}

/// Removes the copy's folder and what is in it: only regular files are unlinked (never through a
/// link), and the folder goes when nothing else is left in it.
void removeCopyFolder(const QString& staging)
{
    if (!isFolderNotLink(staging))
        return;
    const QDir dir(staging);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        ::unlink(encoded(dir.filePath(name)).constData());
    ::rmdir(encoded(staging).constData());
}

/// Copies one regular file into the copy's folder. Neither side follows a link; a source larger
/// than the program reads as a file of its kind is refused; the copy stops between pieces once the
/// program is ending.
bool copyOne(const QString& source, const QString& target, QString* error, bool* stopped)
{
    kit::FileDescriptor in(::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (in.get() < 0) {
        const int code = errno;
        fail(error, QStringLiteral("The file ") + source + QStringLiteral(" could not be read: ") +
                        (code == ELOOP ? QStringLiteral("it is a symbolic link") : systemReason(code)));
        return false;
    }
    struct stat st {};
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(error, QStringLiteral("The file ") + source + QStringLiteral(" could not be read: it is not a regular file"));
        return false;
    }
    const kit::FileLimit limit = FileLimitFor(source);
    const auto tooLarge = [&] {
        fail(error, QStringLiteral("The file %1 cannot be copied: it holds more than %2 MB, more than %3 can.")
                        .arg(source)
                        .arg(limit.bytes / kit::FileLimits::MiB)
                        .arg(QLatin1String(limit.kind)));
        return false;
    };
    if (st.st_size > limit.bytes)
        return tooLarge();
    kit::FileDescriptor out(
        ::open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (out.get() < 0) {
        fail(error, QStringLiteral("The file ") + target + QStringLiteral(" could not be written: ") +
                        systemReason(errno));
        return false;
    }
    constexpr size_t Piece = 8u << 20;
    qint64 copied = 0;
    bool ranged = true;
    std::unique_ptr<char[]> buffer;
    for (;;) {
        if (kit::Ending::active()) {
            *stopped = true;
            return false;
        }
        ssize_t n = -1;
        if (ranged) {
            n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, Piece, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                          errno == EBADF)) {
                ranged = false;
                continue;
            }
        } else {
            if (!buffer)
                buffer.reset(new char[1 << 20]);
            n = ::read(in.get(), buffer.get(), 1 << 20);
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(out.get(), buffer.get() + done, size_t(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    fail(error, QStringLiteral("The file ") + target + QStringLiteral(" could not be written: ") +
                                    systemReason(errno));
                    return false;
                }
                done += w;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail(error, QStringLiteral("The file ") + source + QStringLiteral(" could not be copied: ") +
                            systemReason(errno));
            return false;
        }
        if (n == 0)
            break;
        copied += n;
        if (copied > limit.bytes)
            return tooLarge();
    }
    // Its writeback starts now, while the next files are copied: the one wait for the disk at the
    // end then finds most of the set already there.
    ::sync_file_range(out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (out.close() != 0) {
        fail(error, QStringLiteral("The file ") + target + QStringLiteral(" could not be written: ") +
                        systemReason(errno));
        return false;
    }
    return true;
}

bool writeBytes(const QString& target, const QByteArray& bytes, QString* error)
{
    kit::FileDescriptor out(
        ::open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    qsizetype done = 0;
    while (out.get() >= 0 && done < bytes.size()) {
        const ssize_t w = ::write(out.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += w;
    }
    if (out.get() < 0 || done < bytes.size() || out.close() != 0) {
        fail(error, QStringLiteral("The file ") + target + QStringLiteral(" could not be written: ") +
                        systemReason(errno));
        return false;
    }
    return true;
}

/// Waits until the copy's files are on disk. Each file's data is waited for on its own (its
/// writeback began when it was copied), so that a logout is heard between two files; then one
/// sync of a file and of the folder makes their names and sizes durable, in one journal commit.
/// A sync of each file would cost a commit each, ten times the copy; a sync of the whole file
/// system would wait for whatever other programs wrote, and could not be stopped.
bool syncCopy(const QString& staging, bool* stopped)
{
    const QDir dir(staging);
    QString last;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (kit::Ending::active()) {
            // Left to the next open: removing files still on their way to the disk would wait.
            *stopped = true;
            return false;
        }
        kit::FileDescriptor fd(::open(encoded(dir.filePath(name)).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.get() < 0)
            continue;
        ::sync_file_range(fd.get(), 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        last = dir.filePath(name);
    }
    if (!last.isEmpty()) {
        kit::FileDescriptor fd(::open(encoded(last).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.get() >= 0)
            ::fsync(fd.get());
    }
    syncFolderAt(staging);
    return true;
}

/// The deck a copy's folder holds: its one source file (the deck takes its name last, so it is
/// there until the copy is done). Read from the folder's listing, never from a file.
QString deckInCopyFolder(const QString& staging)
{
    static const QRegularExpression source(QStringLiteral("^[^.].*\\.qz[su]$|^\\.qz[su]$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QStringList sources = QDir(staging).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(source);
    return sources.size() == 1 ? sources.first() : QString();
}

/// The deck's earlier set of the target's name goes (a source of either format, companion,
/// introduction, side files): the new set takes its place whole.
bool clearTarget(const QString& folder, const QString& deckName, QString* error)
{
    const QString root = folder + QLatin1Char('/') + deckName.chopped(4);
    QStringList left;
    for (const QString& ext : {QStringLiteral(".qzs"), QStringLiteral(".qzu")})
        left += DeleteStudyFiles(root + ext);
    if (left.isEmpty())
        return true;
    fail(error, QStringLiteral("These files could not be deleted:\n") + left.join(QLatin1Char('\n')));
    return false;
}

enum class Stage { Unmarked, Built, Clearing, Moving };

Stage stageOf(const QString& staging)
{
    const auto has = [&](const QString& mark) { return isRegularNotLink(staging + QLatin1Char('/') + mark); };
    if (has(MovingMark))
        return Stage::Moving;
    if (has(ClearingMark))
        return Stage::Clearing;
    if (has(BuiltMark))
        return Stage::Built;
    return Stage::Unmarked;
}

bool isMarkName(const QString& name)
{
    return name == LockName || name == BuiltMark || name == ClearingMark || name == MovingMark;
}

/// From a complete copy on: the target's earlier set goes, then every file takes its name, the deck
/// source last. Each stage is marked before it begins, so that an open after a kill goes on from
/// there. A stop of the test hook returns true at once, as a kill would.
bool takeNames(const QString& staging, const QString& folder, const QString& deckName, Stage stage, QString* error,
               bool* killed)
{
    bool notKilled = false;
    if (!killed)
        killed = &notKilled;
    const auto stopAt = [&](SetCopyStep step, int n) { return *killed = SetCopyStopsAt(step, n); };
    if (stage == Stage::Built) {
        if (!renameMark(staging, BuiltMark, ClearingMark))
            return fail(error, QStringLiteral("The copy in ") + staging + QStringLiteral(" could not be marked.")),
                   false;
        stage = Stage::Clearing;
    }
    if (stage == Stage::Clearing) {
        if (stopAt(SetCopyStep::Clearing, 0))
            return true;
        if (!clearTarget(folder, deckName, error))
            return false;
        syncFolderAt(folder);
        if (!renameMark(staging, ClearingMark, MovingMark))
            return fail(error, QStringLiteral("The copy in ") + staging + QStringLiteral(" could not be marked.")),
                   false;
    }
    QStringList names;
    for (const QString& name :
         QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (!isMarkName(name) && name != deckName)
            names.append(name);
    if (!deckName.isEmpty() && isRegularNotLink(staging + QLatin1Char('/') + deckName))
        names.append(deckName);
    for (int i = 0; i < names.size(); ++i) {
        if (stopAt(SetCopyStep::Moving, i))
            return true;
        const QString from = staging + QLatin1Char('/') + names[i];
        const QString to = folder + QLatin1Char('/') + names[i];
        // A rename replaces a file or a link itself, never what a link points to.
        if (!isRegularNotLink(from) || ::rename(encoded(from).constData(), encoded(to).constData()) != 0) {
            fail(error, QStringLiteral("The file ") + to + QStringLiteral(" could not be written: ") +
                            systemReason(errno));
            return false;
        }
    }
    syncFolderAt(folder);
    if (stopAt(SetCopyStep::Moved, 0))
        return true;
    removeCopyFolder(staging);
    return true;
}

/// What a copy cut short left in staging: removed when it was not complete (nothing of the target
/// was touched), finished when it was. A copy that is running (its lock held) stays.
void finishCopyFolder(const QString& staging)
{
    if (!isFolderNotLink(staging))
        return;
    // Only a copy this user made is finished or removed here: one planted by someone else in a
    // shared folder must not make this user's program clear a deck and rename files into place.
    struct stat owner {};
    if (::lstat(encoded(staging).constData(), &owner) != 0 || owner.st_uid != ::geteuid())
        return;
    kit::FileDescriptor lock(
        ::open(encoded(staging + QLatin1Char('/') + LockName).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (lock.get() >= 0 && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return;
    const Stage stage = stageOf(staging);
    if (stage == Stage::Unmarked || stage == Stage::Built) {
        removeCopyFolder(staging);
        return;
    }
    // With its deck already moved out only the folder is left to go: every file had its name.
    const QString deckName = deckInCopyFolder(staging);
    if (deckName.isEmpty()) {
        // The deck takes its name last: with it gone, every other file had its name already.
        if (stage == Stage::Moving)
            removeCopyFolder(staging);
        return;
    }
    // The deck inside must be the one the folder is named for: a folder of one name never clears
    // or replaces the set of another deck.
    if (QFileInfo(SetCopyFolderFor(QFileInfo(staging).absolutePath() + QLatin1Char('/') + deckName)).absoluteFilePath() !=
        QFileInfo(staging).absoluteFilePath())
        return;
    bool killed = false;
    QString error;
    takeNames(staging, QFileInfo(staging).absolutePath(), deckName, stage, &error, &killed);
}

} // namespace

void SetSetCopyStopForTests(std::function<bool(SetCopyStep step, int n)> stop)
{
    stopHook() = std::move(stop);
}

bool SetCopyStopsAt(SetCopyStep step, int n)
{
    return stopHook() && stopHook()(step, n);
}

QString SetCopyFolderFor(const QString& targetDeck)
{
    const QFileInfo info(targetDeck);
    QString name = QLatin1Char('.') + info.fileName() + FolderSuffix;
    // A name too long for the folder keeps its start and a hash of the whole.
    if (DeckFileNames::nameBytes(name) > DeckFileNames(targetDeck).nameMax()) {
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(info.fileName().toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
        name = QLatin1Char('.') +
               DeckFileNames::cutToBytes(info.fileName(), DeckFileNames(targetDeck).nameMax() - 1 - 1 - 12 -
                                                              DeckFileNames::nameBytes(FolderSuffix)) +
               QLatin1Char('~') + hash + FolderSuffix;
    }
    return info.absolutePath() + QLatin1Char('/') + name;
}

SetCopyEnd CopyDeckSet(const QString& targetDeck, const QList<SetCopyFile>& files, const SetCopyProgress& progress,
                       QString* error)
{
    const QFileInfo target(targetDeck);
    const QString folder = target.absolutePath();
    const QString deckName = target.fileName();
    const QString staging = SetCopyFolderFor(targetDeck);
    // A copy to this name that was cut short is finished or removed first.
    finishCopyFolder(staging);
    // A link or anything but a regular file under a name the copy would take is left as it is,
    // and nothing is copied: the names are taken by renames, which would replace it.
    {
        const kit::Paths::FolderIndex targets(folder);
        for (const SetCopyFile& file : files) {
            const QString there = targets.find(file.name);
            if (there.isEmpty())
                continue;
            const QString path = folder + QLatin1Char('/') + there;
            struct stat st {};
            if (::lstat(encoded(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
                continue;
            fail(error, QStringLiteral("The file ") + path + QStringLiteral(" could not be written: ") + path +
                            (S_ISLNK(st.st_mode) ? QStringLiteral(" is a symbolic link")
                                                 : QStringLiteral(" is not a regular file")));
            return SetCopyEnd::Failed;
        }
    }
    if (::mkdir(encoded(staging).constData(), 0700) != 0) {
        const int code = errno;
        fail(error, code == EEXIST ? QString(QStringLiteral("Another copy of the program is making ") + targetDeck +
                                             QStringLiteral(" (its files are gathered in ") + staging +
                                             QStringLiteral(").  Nothing was copied."))
                                   : QString(QStringLiteral("The folder ") + staging +
                                             QStringLiteral(" for the copy could not be made: ") + systemReason(code)));
        return SetCopyEnd::Failed;
    }
    kit::FileDescriptor lock(::open(encoded(staging + QLatin1Char('/') + LockName).constData(),
                                    O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() >= 0)
        ::flock(lock.get(), LOCK_EX | LOCK_NB);  // where the file system keeps no locks, none is held

    // Each source folder is listed once: the names are looked for in the listing, not on disk.
    QHash<QString, std::shared_ptr<kit::Paths::FolderIndex>> listings;
    const auto sourceOf = [&](const QString& path) {
        const QFileInfo info(path);
        std::shared_ptr<kit::Paths::FolderIndex>& listing = listings[info.absolutePath()];
        if (!listing)
            listing = std::make_shared<kit::Paths::FolderIndex>(info.absolutePath());
        return listing->path(info.fileName());
    };
    // The files that are there, found in the listings: the progress counts only those.
    QList<std::pair<const SetCopyFile*, QString>> present;
    for (const SetCopyFile& file : files) {
        const QString from = file.bytes ? QString() : sourceOf(file.from);
        if (file.bytes || !from.isEmpty())
            present.append({&file, from});
    }
    const int total = int(present.size());
    for (int i = 0; i < total; ++i) {
        if (SetCopyStopsAt(SetCopyStep::Building, i))
            return SetCopyEnd::Failed;
        const SetCopyFile& file = *present[i].first;
        const QString to = staging + QLatin1Char('/') + file.name;
        bool stopped = kit::Ending::active();
        bool copied = !stopped;
        if (copied && file.bytes)
            copied = writeBytes(to, *file.bytes, error);
        else if (copied)
            copied = copyOne(present[i].second, to, error, &stopped);
        if (copied && progress && !progress(i + 1, total)) {
            stopped = true;
            copied = false;
        }
        if (!copied) {
            // At a logout the program ends at once: the files just written are still on their way
            // to the disk, and removing them would wait for that. The next open removes them (the
            // copy is not marked complete).
            if (!(stopped && kit::Ending::active()))
                removeCopyFolder(staging);
            if (stopped)
                fail(error, QStringLiteral("The copy to ") + targetDeck + QStringLiteral(" was stopped."));
            return stopped ? SetCopyEnd::Stopped : SetCopyEnd::Failed;
        }
    }
    if (SetCopyStopsAt(SetCopyStep::Built, 0))
        return SetCopyEnd::Failed;
    // Every byte on disk before the copy counts as complete.
    if (bool stopped = false; !syncCopy(staging, &stopped)) {
        fail(error, QStringLiteral("The copy to ") + targetDeck + QStringLiteral(" was stopped."));
        return SetCopyEnd::Stopped;
    }
    if (!makeMark(staging, BuiltMark)) {
        removeCopyFolder(staging);
        fail(error, QStringLiteral("The copy in ") + staging + QStringLiteral(" could not be marked."));
        return SetCopyEnd::Failed;
    }
    if (SetCopyStopsAt(SetCopyStep::Marked, 0))
        return SetCopyEnd::Failed;
    // From here on the copy goes to its end: a logout waits the moment the renames take.
    bool killed = false;
    if (!takeNames(staging, folder, deckName, Stage::Built, error, &killed))
        return SetCopyEnd::Failed;
    return killed ? SetCopyEnd::Failed : SetCopyEnd::Done;
}

bool MarkConversion(const QString& goes, QString* error)
{
    const QFileInfo info(goes);
    return kit::AtomicFile::write(info.absolutePath() + QStringLiteral("/.") + info.fileName() + ConvertSuffix,
                                  QByteArray("Conversion of ") + info.fileName().toUtf8() + "\r\n", error);
}

void ForgetConversion(const QString& goes)
{
    const QFileInfo info(goes);
    const QString mark = info.absolutePath() + QStringLiteral("/.") + info.fileName() + ConvertSuffix;
    if (isRegularNotLink(mark))
        QFile::remove(mark);
}

QString FinishUnfinishedCopies(const QString& deckPath)
{
    const QFileInfo deck(deckPath);
    const QString folder = deck.absolutePath();
    if (!isFolderNotLink(folder))
        return deckPath;
    QString open = deckPath;
    static const QRegularExpression conversion(QStringLiteral("^\\.([^/]+\\.qz[su])\\.qmconvert$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression olderStaged(QStringLiteral("^\\.[^/]+\\.qz[su]\\.new$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : entries) {
        if (!name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (name.endsWith(FolderSuffix, Qt::CaseInsensitive)) {
            finishCopyFolder(path);
        } else if (olderStaged.match(name).hasMatch()) {
            // What an older Save As staged before giving the copy its name.
            if (isRegularNotLink(path))
                QFile::remove(path);
        } else if (const QRegularExpressionMatch m = conversion.match(name); m.hasMatch()) {
            // The new source was written whole before the old one was to go: with both there, the
            // old one goes now; with only the old one, the conversion never happened.
            const QString goes = folder + QLatin1Char('/') + m.captured(1);
            const QString other = goes.chopped(1) + (goes.endsWith(QLatin1Char('s'), Qt::CaseInsensitive)
                                                         ? (goes.back().isUpper() ? QLatin1Char('U') : QLatin1Char('u'))
                                                         : (goes.back().isUpper() ? QLatin1Char('S') : QLatin1Char('s')));
            const QString stays = kit::Paths::findExisting(other);
            // Only this user's own mark, older than the source it left behind, removes a deck: a
            // mark someone else left in a shared folder beside two decks of one name removes none.
            if (isRegularNotLink(goes) && !stays.isEmpty() && isRegularNotLink(stays) && ownMarkBefore(path, stays))
                QFile::remove(goes);
            if (!isRegularNotLink(goes) && !stays.isEmpty() &&
                QFileInfo(goes).absoluteFilePath() == deck.absoluteFilePath())
                open = stays;
            if (!isRegularNotLink(goes) || stays.isEmpty())
                QFile::remove(path);
        }
    }
    // An older Save As's staged copy cut short in its temporary file.
    kit::AtomicFile::removeLeftovers(folder, [](const QString& target) { return olderStaged.match(target).hasMatch(); });

    // A backup mark without its backup (a backup cut short by an older version): nothing of that
    // set is opened as complete, so what is left of it goes with the mark.
    for (const bool rich : {false, true}) {
        if (!kit::Paths::findExisting(SetCopyFolderFor(BackupPathFor(open, rich))).isEmpty())
            return open;
    }
    const QString marker = kit::Paths::findExisting(BackupMarkerPath(open));
    if (!marker.isEmpty() && kit::Paths::findExisting(BackupPathFor(open, true)).isEmpty() &&
        kit::Paths::findExisting(BackupPathFor(open, false)).isEmpty() && isRegularNotLink(marker)) {
        // Only regular files go: a link planted among them stays, and so does the mark then.
        bool left = false;
        for (const QString& file : StudyFilesOf(BackupPathFor(open, true)))
            if (!isRegularNotLink(file) || !QFile::remove(file))
                left = true;
        if (!left)
            QFile::remove(marker);
    }
    return open;
}

} // namespace qm
