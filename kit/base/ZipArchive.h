#pragma once

#include "kit/base/FileLimits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <limits>
#include <optional>

namespace qm::kit {

/// What an archive may hold for its reader, checked from the central directory before a byte is
/// written or read: a member is refused whatever it holds when it claims more than a file of its
/// kind may, so an archive cannot carry past the readers' limits what a plain file could not.
struct ZipLimits {
    qint64 maxMembers = std::numeric_limits<qint64>::max();
    /// The limit of a member by its name (its kind); empty: only the zip-bomb rule.
    std::function<FileLimit(const QString& memberName)> memberLimit;
};

/// Zip archives with the classic PKWARE password encryption, over libzip: the compiled study and
/// test files and the test-result files. Member names are checked before anything is written: an
/// absolute name, a ".." component or a link is refused, so an archive can never write outside
/// the folder it is unpacked into.
class ZipArchive {
public:
    struct Member {
        QString name;
        qint64 size = 0;
        qint64 compressedSize = 0;
        bool encrypted = false;
        bool isLink = false;
    };

    enum class Result {
        Ok,
        NotFound,       // no such archive (or one that cannot be read), or no such member
        NotAnArchive,   // not a zip file at all
        WrongPassword,  // a password is needed, or the one given is wrong
        UnsafeName,     // absolute name, ".." or a link
        NoSpace,        // the members need more room than the folder's disk has
        WriteError,
        Damaged,        // cut short, an impossible size claim, a zip bomb, wrong data or checksum
        TooLarge,       // more members, or a larger member, than the caller's limits allow
        Cancelled,      // the program is ending (kit::Ending): the unpack stopped between chunks
    };

    using Limits = ZipLimits;
    /// A member read into memory when the caller names no smaller limit.
    static constexpr FileLimit MemberInMemory{512 * FileLimits::MiB, "an archive member"};

    /// Claimed sizes come from the archive and are never trusted for an allocation: members are
    /// streamed in chunks of this size, and a member that yields more than it claims is damaged.
    static constexpr qint64 ChunkSize = 64 * 1024;
    /// A zip bomb is refused as damaged before anything is written: a member (or the whole
    /// archive) is refused when it unpacks to more than BombMinimumSize bytes AND more than
    /// BombRatio times its packed size. A deck's pictures, sounds and videos are already
    /// compressed and pack at about 1:1; its text and uncompressed pictures or sounds stay far below
    /// 100:1 at such sizes; deflate's own limit is about 1030:1, which only data made for it
    /// reaches.
    static constexpr qint64 BombMinimumSize = 64 * 1024 * 1024;
    static constexpr qint64 BombRatio = 100;

    /// The members of the archive, or nullopt with a reason (in why: NotFound, NotAnArchive or
    /// Damaged, the last also for a member whose claimed sizes no archive can hold).
    /// An archive of more than maxMembers members is refused (TooLarge) before its members are
    /// gone through.
    static std::optional<QList<Member>> list(const QString& archivePath, QString* error = nullptr,
                                             Result* why = nullptr,
                                             qint64 maxMembers = std::numeric_limits<qint64>::max());
    /// The sum of the claimed sizes, or nullopt when it overflows (a damaged archive).
    static std::optional<qint64> totalSize(const QList<Member>& members);
    /// Whether a member's (or an archive's) claimed sizes look like a zip bomb (see BombRatio).
    static bool looksLikeBomb(qint64 size, qint64 compressedSize);
    /// Ok, or Damaged with a reason when the claimed sizes overflow in sum or look like a zip bomb
    /// (a member, or the archive as a whole). extractAll applies the same rules.
    static Result checkClaims(const QList<Member>& members, QString* error = nullptr);
    /// Reads one member into memory (at most what it claims, read in chunks). A member that claims
    /// more than limit is refused (TooLarge) before anything is read. password may be empty for an
    /// unencrypted member. Bounded by limit, it runs to its end even while the program is ending
    /// (a closing save may need it); unpacks to disk stop then.
    static Result read(const QString& archivePath, const QString& memberName, const QString& password,
                       QByteArray* data, QString* error = nullptr, FileLimit limit = MemberInMemory);
    /// Unpacks one member into folder (under its bare file name).
    static Result extract(const QString& archivePath, const QString& memberName, const QString& folder,
                          const QString& password, QString* error = nullptr);
    /// How far an unpack has come: done of total units of work; false stops it (Cancelled).
    using UnpackProgress = std::function<bool(qint64 done, qint64 total)>;
    /// The work an unpack counts for a member beyond its bytes: making a file costs about as much
    /// as writing this many bytes.
    static constexpr qint64 ProgressBytesPerMember = 32 * 1024;
    /// A large member reports its progress after every this many bytes.
    static constexpr qint64 ProgressStepBytes = 1024 * 1024;

    /// Unpacks every member into folder, a scratch folder the caller removes when it is done with
    /// it: keeping sub-folders, each member streamed to disk and written in place (a member cut
    /// short by an error stays cut short; the caller removes the folder), never through a link.
    /// Nothing is written when a name is unsafe, a claimed size is impossible, the archive looks
    /// like a zip bomb, it breaks limits or the members do not fit on the disk. progress, when
    /// given, sees the work between members and inside large ones; the unpack stops (Cancelled)
    /// when it returns false, and once the program is ending. What it wrote so far is the
    /// caller's to remove.
    static Result extractAll(const QString& archivePath, const QString& folder, const QString& password,
                             QString* error = nullptr, const Limits& limits = Limits(),
                             const UnpackProgress& progress = {});
    /// Ok, or TooLarge with a reason naming the first member that breaks limits.
    static Result checkLimits(const QList<Member>& members, const Limits& limits, QString* error = nullptr);
    /// Adds a member, replacing one of the same name; the archive is created when missing. With a
    /// password the member is encrypted. libzip writes the new archive beside the old one and
    /// renames it into place, so a failure leaves the old archive whole.
    static Result addOrReplace(const QString& archivePath, const QString& memberName, const QByteArray& data,
                               const QString& password, QString* error = nullptr);

    /// Whether a member name may be unpacked: relative, no "..", no drive, not empty.
    static bool isSafeMemberName(const QString& name);
    static QString describe(Result result);
};

} // namespace qm::kit
