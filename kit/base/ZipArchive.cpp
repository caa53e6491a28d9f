#include "kit/base/ZipArchive.h"

#include "kit/base/AtomicFile.h"
#include "kit/base/Ending.h"
#include "kit/base/FileDescriptor.h"
#include "kit/base/Paths.h"
#include "kit/base/SystemError.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtEndian>
#include <climits>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace qm::kit {

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const
    {
        if (z)
            zip_discard(z);
    }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

/// Whether the file begins with a zip signature (a member's local header, or an empty archive's
/// end record).
bool startsLikeAnArchive(const QString& path)
{
    QFile file;
    if (!Paths::openRegular(file, path))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArray("PK\x03\x04", 4) || head == QByteArray("PK\x05\x06", 4);
}

ZipHandle openForReading(const QString& path, ZipArchive::Result* result, QString* error)
{
    if (!QFileInfo::exists(path)) {
        *result = ZipArchive::Result::NotFound;
        setError(error, QStringLiteral("The file %1 does not exist.").arg(path));
        return nullptr;
    }
    // libzip would wait on a pipe for ever.
    if (!Paths::isRegularFile(path)) {
        *result = ZipArchive::Result::NotAnArchive;
        setError(error, QStringLiteral("%1 is not a regular file (it is a pipe, a device or a folder).").arg(path));
        return nullptr;
    }
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_SEEK || code == ZIP_ER_MEMORY) {
            *result = code == ZIP_ER_MEMORY ? ZipArchive::Result::Damaged : ZipArchive::Result::NotFound;
            setError(error, why + QLatin1Char('.'));
        } else if (code == ZIP_ER_NOZIP && !startsLikeAnArchive(path)) {
            *result = ZipArchive::Result::NotAnArchive;
            setError(error, QStringLiteral("%1 is not a zip archive.").arg(path));
        } else {
            // An archive cut short loses its directory at the end: libzip then sees no archive at
            // all, though the file begins as one.
            *result = ZipArchive::Result::Damaged;
            setError(error, code == ZIP_ER_NOZIP ? QStringLiteral("The archive's directory is missing.") : why + QLatin1Char('.'));
        }
        return nullptr;
    }
    *result = ZipArchive::Result::Ok;
    return ZipHandle(z);
}

bool isLinkEntry(zip_t* z, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) != 0)
        return false;
    if (opsys != ZIP_OPSYS_UNIX)
        return false;
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

QString memberName(zip_t* z, zip_uint64_t index)
{
    const char* raw = zip_get_name(z, index, ZIP_FL_ENC_GUESS);
    return raw ? QString::fromUtf8(raw) : QString();
}

/// A member's claimed sizes, from the central directory; nullopt when either is no real size.
struct Claim {
    qint64 size = 0;
    qint64 compressed = 0;
    bool encrypted = false;
};

std::optional<Claim> claimOf(zip_t* z, zip_uint64_t index, QString* error)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0) {
        setError(error, QString::fromLocal8Bit(zip_strerror(z)));
        return std::nullopt;
    }
    constexpr auto largest = static_cast<zip_uint64_t>(std::numeric_limits<qint64>::max());
    if (((st.valid & ZIP_STAT_SIZE) && st.size > largest) || ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size > largest)) {
        setError(error, QStringLiteral("A member claims a size no archive can hold."));
        return std::nullopt;
    }
    Claim c;
    c.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
    c.compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<qint64>(st.comp_size) : 0;
    c.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    return c;
}

using Sink = std::function<bool(const char* data, qint64 size)>;

/// Streams one member into sink in bounded chunks, never more than the member claims: the claim
/// is checked against the real data, never used to size a buffer. A sink that returns false
/// (a failed write) ends the stream with WriteError. With stopWhenEnding the stream stops
/// (Cancelled) once the program is ending.
ZipArchive::Result streamIndex(zip_t* z, zip_uint64_t index, const QString& password, const Sink& sink,
                               QString* error, bool stopWhenEnding = true)
{
    const std::optional<Claim> claim = claimOf(z, index, error);
    if (!claim)
        return ZipArchive::Result::Damaged;
    if (ZipArchive::looksLikeBomb(claim->size, claim->compressed)) {
        setError(error, QStringLiteral("A member unpacks to %1 bytes from %2: far more than any deck needs.")
                            .arg(claim->size)
                            .arg(claim->compressed));
        return ZipArchive::Result::Damaged;
    }
    const QByteArray pass = password.toLatin1();
    zip_file_t* file = zip_fopen_index_encrypted(z, index, 0, pass.isEmpty() ? nullptr : pass.constData());
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(z));
        setError(error, QString::fromLocal8Bit(zip_strerror(z)));
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
            return ZipArchive::Result::WrongPassword;
        return ZipArchive::Result::Damaged;
    }
    // With the classic encryption a wrong password passes the one-byte check now and then; the
    // data then fails to inflate, fails its checksum or comes out the wrong size.
    const auto damaged = claim->encrypted && !pass.isEmpty() ? ZipArchive::Result::WrongPassword
                                                             : ZipArchive::Result::Damaged;
    std::vector<char> buffer(static_cast<size_t>(ZipArchive::ChunkSize));
    qint64 done = 0;
    for (;;) {
        // A logout must not wait for a member of gigabytes to be unpacked.
        if (stopWhenEnding && Ending::active()) {
            zip_fclose(file);
            setError(error, QStringLiteral("The program is ending."));
            return ZipArchive::Result::Cancelled;
        }
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0) {
            setError(error, QString::fromLocal8Bit(zip_file_strerror(file)));
            zip_fclose(file);
            return damaged;
        }
        if (n == 0)
            break;
        done += n;
        if (done > claim->size) {
            zip_fclose(file);
            setError(error, QStringLiteral("An archive member holds more than it claims."));
            return damaged;
        }
        if (!sink(buffer.data(), n)) {
            zip_fclose(file);
            return ZipArchive::Result::WriteError;
        }
    }
    const int closeResult = zip_fclose(file);
    if (closeResult != 0 || done != claim->size) {
        setError(error, QStringLiteral("The archive member is damaged."));
        return damaged;
    }
    return ZipArchive::Result::Ok;
}

/// Streams one member into the file target, written atomically.
ZipArchive::Result streamToFile(zip_t* z, zip_uint64_t index, const QString& password, const QString& target,
                                QString* error)
{
    AtomicFile::Writer writer(target);
    if (!writer.open(error))
        return ZipArchive::Result::WriteError;
    const ZipArchive::Result r = streamIndex(
        z, index, password, [&](const char* data, qint64 size) { return writer.write(data, size, error); }, error);
    if (r != ZipArchive::Result::Ok)
        return r;
    return writer.commit(error) ? ZipArchive::Result::Ok : ZipArchive::Result::WriteError;
}

/// Streams one member into a new file of a scratch folder: written once and read while the deck is
/// open, removed at its close. Nothing there needs to survive a crash, so unlike the program's own
/// files it goes in place, without a temporary name and without syncing every member (two syncs a
/// member made an archive of thousands of side files take minutes). The name is made anew and a
/// link is never followed: a link or a folder under the name fails the write; a file of the same
/// name (a member named twice) is replaced.
ZipArchive::Result streamToScratchFile(zip_t* z, zip_uint64_t index, const QString& password, const QString& target,
                                       QString* error, qint64* done, const std::function<bool(qint64)>& advance)
{
    const QByteArray name = QFile::encodeName(target);
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(name.constData(), flags, 0600);
    if (fd < 0 && errno == EEXIST && ::unlink(name.constData()) == 0)
        fd = ::open(name.constData(), flags, 0600);
    if (fd < 0) {
        setError(error, QStringLiteral("%1 could not be written: %2").arg(target, SystemErrorText(errno)));
        return ZipArchive::Result::WriteError;
    }
    FileDescriptor file(fd);
    qint64 sinceStep = 0;
    bool cancelled = false;
    const ZipArchive::Result r = streamIndex(
        z, index, password,
        [&](const char* data, qint64 size) {
            qint64 left = size;
            while (left > 0) {
                const ssize_t n = ::write(file.get(), data + (size - left), size_t(left));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    setError(error, QStringLiteral("%1 could not be written: %2")
                                        .arg(target, SystemErrorText(n < 0 ? errno : ENOSPC)));
                    return false;
                }
                left -= n;
            }
            *done += size;
            sinceStep += size;
            // A large member reports as it goes, so that Cancel is heard inside it too.
            if (sinceStep >= ZipArchive::ProgressStepBytes) {
                sinceStep = 0;
                cancelled = !advance(*done);
                if (cancelled)
                    return false;
            }
            return true;
        },
        error);
    // Nothing of a member that was refused or cut short is left under its name.
    const auto dropped = [&](ZipArchive::Result why) {
        file.close();
        ::unlink(name.constData());
        return why;
    };
    if (cancelled) {
        setError(error, QStringLiteral("The unpack was cancelled."));
        return dropped(ZipArchive::Result::Cancelled);
    }
    if (r != ZipArchive::Result::Ok)
        return dropped(r);
    if (file.close() != 0) {
        setError(error, QStringLiteral("%1 could not be written: %2").arg(target, SystemErrorText(errno)));
        ::unlink(name.constData());
        return ZipArchive::Result::WriteError;
    }
    return ZipArchive::Result::Ok;
}

bool enoughRoom(const QString& folder, qint64 needed)
{
    const QStorageInfo storage(folder);
    return !storage.isValid() || storage.bytesAvailable() < 0 || storage.bytesAvailable() >= needed;
}

QString normalise(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

/// The member count the archive's end records give, read before libzip reads the whole central
/// directory: for a few hundred thousand members that takes libzip seconds and tens of megabytes,
/// during which an end signal goes unheard. Only the last 64 KiB (and a zip64 end record) are read.
/// An archive's comment may hold bytes that look like an end record, and libzip may settle on an
/// earlier record than the last: every record found counts, and the largest count is the one the
/// limit is checked against, so a small fake count in the comment cannot wave a large directory
/// through. nullopt when no end record is found; libzip then decides what the file is.
std::optional<quint64> endRecordCount(const QString& path)
{
    QFile file;
    if (!Paths::openRegular(file, path))
        return std::nullopt;
    constexpr qint64 endRecord = 22;
    constexpr qint64 zip64Record = 56;
    const qint64 size = file.size();
    const qint64 tail = std::min<qint64>(size, 0xFFFF + endRecord);
    if (tail < endRecord || !file.seek(size - tail))
        return std::nullopt;
    const QByteArray bytes = file.read(tail);
    if (bytes.size() != tail)
        return std::nullopt;
    const auto zip64Count = [&](const char* record, qsizetype at) -> std::optional<quint64> {
        // Zip64: the locator lies just before the end record and names the zip64 end record.
        if (at < 20 || std::memcmp(record - 20, "PK\x06\x07", 4) != 0)
            return std::nullopt;
        const quint64 zip64At = qFromLittleEndian<quint64>(record - 20 + 8);
        if (size < zip64Record || zip64At > quint64(size - zip64Record) || !file.seek(qint64(zip64At)))
            return std::nullopt;
        const QByteArray zip64 = file.read(zip64Record);
        if (zip64.size() != zip64Record || std::memcmp(zip64.constData(), "PK\x06\x06", 4) != 0)
            return std::nullopt;
        return qFromLittleEndian<quint64>(zip64.constData() + 32);
    };
    std::optional<quint64> largest;
    for (qsizetype at = bytes.size() - endRecord; at >= 0; --at) {
        const char* record = bytes.constData() + at;
        if (std::memcmp(record, "PK\x05\x06", 4) != 0)
            continue;
        const quint16 count = qFromLittleEndian<quint16>(record + 10);
        const std::optional<quint64> found =
            count != 0xFFFF ? std::optional<quint64>(count) : zip64Count(record, at);
        if (found && (!largest || *found > *largest))
            largest = found;
    }
    return largest;
}

QString tooManyMembers(qint64 count, qint64 maxMembers)
{
    return QStringLiteral("It holds %1 members, more than the %2 any deck needs.").arg(count).arg(maxMembers);
}

QString tooLargeMember(const QString& name, qint64 size, FileLimit limit)
{
    return QStringLiteral("The member %1 claims %2 bytes: more than %3 may hold (%4 MB).")
        .arg(name)
        .arg(size)
        .arg(QLatin1String(limit.kind))
        .arg(limit.bytes / FileLimits::MiB);
}

} // namespace

bool ZipArchive::isSafeMemberName(const QString& name)
{
    const QString n = normalise(name);
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')))
        return false;
    if (n.size() >= 2 && n[1] == QLatin1Char(':'))
        return false;
    const QStringList parts = n.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

QString ZipArchive::describe(Result result)
{
    switch (result) {
    case Result::Ok:
        return QStringLiteral("OK");
    case Result::NotFound:
        return QStringLiteral("not found");
    case Result::NotAnArchive:
        return QStringLiteral("not an archive");
    case Result::WrongPassword:
        return QStringLiteral("wrong password");
    case Result::UnsafeName:
        return QStringLiteral("unsafe member name");
    case Result::NoSpace:
        return QStringLiteral("not enough disk space");
    case Result::WriteError:
        return QStringLiteral("write error");
    case Result::Damaged:
        return QStringLiteral("damaged");
    case Result::TooLarge:
        return QStringLiteral("larger than allowed");
    case Result::Cancelled:
        return QStringLiteral("cancelled");
    }
    return QString();
}

std::optional<qint64> ZipArchive::totalSize(const QList<Member>& members)
{
    qint64 total = 0;
    for (const Member& m : members) {
        if (m.size < 0 || __builtin_add_overflow(total, m.size, &total))
            return std::nullopt;
    }
    return total;
}

bool ZipArchive::looksLikeBomb(qint64 size, qint64 compressedSize)
{
    if (size <= BombMinimumSize)
        return false;
    // size > compressedSize * BombRatio, without the product's overflow.
    return compressedSize <= 0 || size / BombRatio >= compressedSize;
}

ZipArchive::Result ZipArchive::checkClaims(const QList<Member>& members, QString* error)
{
    qint64 total = 0;
    qint64 totalCompressed = 0;
    for (const Member& m : members) {
        if (m.size < 0 || m.compressedSize < 0 || __builtin_add_overflow(total, m.size, &total) ||
            __builtin_add_overflow(totalCompressed, m.compressedSize, &totalCompressed)) {
            setError(error, QStringLiteral("Its members claim more bytes than any disk holds."));
            return Result::Damaged;
        }
        if (looksLikeBomb(m.size, m.compressedSize)) {
            setError(error, QStringLiteral("The member %1 unpacks to %2 bytes from %3: far more than any deck needs.")
                                .arg(m.name)
                                .arg(m.size)
                                .arg(m.compressedSize));
            return Result::Damaged;
        }
    }
    if (looksLikeBomb(total, totalCompressed)) {
        setError(error, QStringLiteral("The archive unpacks to %1 bytes from %2: far more than any deck needs.")
                            .arg(total)
                            .arg(totalCompressed));
        return Result::Damaged;
    }
    return Result::Ok;
}

ZipArchive::Result ZipArchive::checkLimits(const QList<Member>& members, const Limits& limits, QString* error)
{
    if (members.size() > limits.maxMembers) {
        setError(error, tooManyMembers(members.size(), limits.maxMembers));
        return Result::TooLarge;
    }
    if (!limits.memberLimit)
        return Result::Ok;
    for (const Member& m : members) {
        if (m.name.endsWith(QLatin1Char('/')))
            continue;
        const FileLimit limit = limits.memberLimit(m.name);
        if (m.size > limit.bytes) {
            setError(error, tooLargeMember(m.name, m.size, limit));
            return Result::TooLarge;
        }
    }
    return Result::Ok;
}

std::optional<QList<ZipArchive::Member>> ZipArchive::list(const QString& archivePath, QString* error, Result* why,
                                                          qint64 maxMembers)
{
    const std::optional<quint64> counted =
        maxMembers < std::numeric_limits<qint64>::max() ? endRecordCount(archivePath) : std::nullopt;
    if (counted && *counted > static_cast<quint64>(maxMembers)) {
        setError(error, tooManyMembers(static_cast<qint64>(std::min<quint64>(*counted, quint64(LLONG_MAX))), maxMembers));
        if (why)
            *why = Result::TooLarge;
        return std::nullopt;
    }
    Result result;
    ZipHandle z = openForReading(archivePath, &result, error);
    if (why)
        *why = result;
    if (!z)
        return std::nullopt;
    QList<Member> members;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    // Refused on the directory's count, before a list in proportion to it is built.
    if (count > maxMembers) {
        setError(error, tooManyMembers(count, maxMembers));
        if (why)
            *why = Result::TooLarge;
        return std::nullopt;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::optional<Claim> claim = claimOf(z.get(), static_cast<zip_uint64_t>(i), error);
        if (!claim) {
            if (why)
                *why = Result::Damaged;
            return std::nullopt;
        }
        Member m;
        m.name = memberName(z.get(), static_cast<zip_uint64_t>(i));
        m.size = claim->size;
        m.compressedSize = claim->compressed;
        m.encrypted = claim->encrypted;
        m.isLink = isLinkEntry(z.get(), static_cast<zip_uint64_t>(i));
        members.append(m);
    }
    return members;
}

ZipArchive::Result ZipArchive::read(const QString& archivePath, const QString& member, const QString& password,
                                    QByteArray* data, QString* error, FileLimit limit)
{
    Result result;
    ZipHandle z = openForReading(archivePath, &result, error);
    if (!z)
        return result;
    const zip_int64_t index = zip_name_locate(z.get(), normalise(member).toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        setError(error, QStringLiteral("The archive has no member %1.").arg(member));
        return Result::NotFound;
    }
    if (isLinkEntry(z.get(), static_cast<zip_uint64_t>(index))) {
        setError(error, QStringLiteral("The archive member %1 is a link.").arg(member));
        return Result::UnsafeName;
    }
    // The claim is checked before a byte is read: the data then never grows past it (streamIndex
    // stops a member that yields more than it claims).
    data->clear();
    const std::optional<Claim> claim = claimOf(z.get(), static_cast<zip_uint64_t>(index), error);
    if (!claim)
        return Result::Damaged;
    if (!looksLikeBomb(claim->size, claim->compressed) && claim->size > limit.bytes) {
        setError(error, tooLargeMember(member, claim->size, limit));
        return Result::TooLarge;
    }
    // A read into memory is bounded by its limit and runs to its end even while the program is
    // ending: the close of a test reads the earlier result file to add the student's answers.
    const Result r = streamIndex(
        z.get(), static_cast<zip_uint64_t>(index), password,
        [data](const char* bytes, qint64 size) {
            data->append(bytes, size);
            return true;
        },
        error, false);
    if (r != Result::Ok)
        data->clear();
    return r;
}

ZipArchive::Result ZipArchive::extract(const QString& archivePath, const QString& member, const QString& folder,
                                       const QString& password, QString* error)
{
    if (!isSafeMemberName(member)) {
        setError(error, QStringLiteral("The archive member name %1 is not allowed.").arg(member));
        return Result::UnsafeName;
    }
    Result result;
    ZipHandle z = openForReading(archivePath, &result, error);
    if (!z)
        return result;
    const zip_int64_t found = zip_name_locate(z.get(), normalise(member).toUtf8().constData(), ZIP_FL_NOCASE);
    if (found < 0) {
        setError(error, QStringLiteral("The archive has no member %1.").arg(member));
        return Result::NotFound;
    }
    const auto index = static_cast<zip_uint64_t>(found);
    if (isLinkEntry(z.get(), index)) {
        setError(error, QStringLiteral("The archive member %1 is a link.").arg(member));
        return Result::UnsafeName;
    }
    const std::optional<Claim> claim = claimOf(z.get(), index, error);
    if (!claim)
        return Result::Damaged;
    if (looksLikeBomb(claim->size, claim->compressed)) {
        setError(error, QStringLiteral("The member %1 unpacks to %2 bytes from %3: far more than any deck needs.")
                            .arg(member)
                            .arg(claim->size)
                            .arg(claim->compressed));
        return Result::Damaged;
    }
    if (!enoughRoom(folder, claim->size)) {
        setError(error, QStringLiteral("There is not enough free disk space to unpack %1.").arg(member));
        return Result::NoSpace;
    }
    const QString target = QDir(folder).filePath(QFileInfo(normalise(member)).fileName());
    return streamToFile(z.get(), index, password, target, error);
}

ZipArchive::Result ZipArchive::extractAll(const QString& archivePath, const QString& folder,
                                          const QString& password, QString* error, const Limits& limits,
                                          const UnpackProgress& progress)
{
    const std::optional<quint64> counted =
        limits.maxMembers < std::numeric_limits<qint64>::max() ? endRecordCount(archivePath) : std::nullopt;
    if (counted && *counted > static_cast<quint64>(limits.maxMembers)) {
        setError(error, tooManyMembers(static_cast<qint64>(std::min<quint64>(*counted, quint64(LLONG_MAX))),
                                       limits.maxMembers));
        return Result::TooLarge;
    }
    Result result;
    ZipHandle z = openForReading(archivePath, &result, error);
    if (!z)
        return result;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count > limits.maxMembers) {
        setError(error, tooManyMembers(count, limits.maxMembers));
        return Result::TooLarge;
    }
    // Every claim is checked before the first byte is written.
    QList<Member> claims;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const QString name = memberName(z.get(), index);
        if (!isSafeMemberName(name) || isLinkEntry(z.get(), index)) {
            setError(error, QStringLiteral("The archive member name %1 is not allowed.").arg(name));
            return Result::UnsafeName;
        }
        const std::optional<Claim> claim = claimOf(z.get(), index, error);
        if (!claim)
            return Result::Damaged;
        Member m;
        m.name = name;
        m.size = claim->size;
        m.compressedSize = claim->compressed;
        claims.append(m);
    }
    Result claimed = checkClaims(claims, error);
    if (claimed == Result::Ok)
        claimed = checkLimits(claims, limits, error);
    if (claimed != Result::Ok)
        return claimed;
    const qint64 total = *totalSize(claims);
    QDir().mkpath(folder);
    if (!enoughRoom(folder, total)) {
        setError(error, QStringLiteral("There is not enough free disk space to unpack the archive."));
        return Result::NoSpace;
    }
    // The work is counted in bytes, and every member as a small file's worth more: an archive of
    // thousands of small side files spends its time making files, not moving bytes.
    qint64 work = 0;
    if (__builtin_mul_overflow(count, ProgressBytesPerMember, &work) || __builtin_add_overflow(work, total, &work))
        work = std::numeric_limits<qint64>::max();
    qint64 done = 0;
    const auto advance = [&](qint64 reached) { return !progress || progress(std::min(reached, work), work); };
    for (zip_int64_t i = 0; i < count; ++i) {
        // Thousands of small members end here too, not only a large one inside streamIndex.
        if (Ending::active()) {
            setError(error, QStringLiteral("The program is ending."));
            return Result::Cancelled;
        }
        if (!advance(done)) {
            setError(error, QStringLiteral("The unpack was cancelled."));
            return Result::Cancelled;
        }
        const auto index = static_cast<zip_uint64_t>(i);
        const QString name = normalise(memberName(z.get(), index));
        const QString target = QDir(folder).filePath(name);
        done += ProgressBytesPerMember;
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(target);
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        const Result r = streamToScratchFile(z.get(), index, password, target, error, &done, advance);
        if (r != Result::Ok)
            return r;
    }
    advance(work);
    return Result::Ok;
}

ZipArchive::Result ZipArchive::addOrReplace(const QString& archivePath, const QString& member, const QByteArray& data,
                                            const QString& password, QString* error)
{
    if (!isSafeMemberName(member)) {
        setError(error, QStringLiteral("The archive member name %1 is not allowed.").arg(member));
        return Result::UnsafeName;
    }
    int code = 0;
    zip_t* raw = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE, &code);
    if (!raw) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        setError(error, QString::fromLocal8Bit(zip_error_strerror(&ze)));
        zip_error_fini(&ze);
        return code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS ? Result::NotAnArchive : Result::WriteError;
    }
    ZipHandle z(raw);
    // libzip keeps a pointer to the buffer until zip_close: hold the bytes until then.
    const QByteArray payload = data;
    zip_source_t* source = zip_source_buffer(z.get(), payload.constData(), static_cast<zip_uint64_t>(payload.size()), 0);
    if (!source) {
        setError(error, QString::fromLocal8Bit(zip_strerror(z.get())));
        return Result::WriteError;
    }
    const zip_int64_t index =
        zip_file_add(z.get(), normalise(member).toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        setError(error, QString::fromLocal8Bit(zip_strerror(z.get())));
        return Result::WriteError;
    }
    if (!password.isEmpty()) {
        const QByteArray pass = password.toLatin1();
        if (zip_file_set_encryption(z.get(), static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, pass.constData()) !=
            0) {
            setError(error, QString::fromLocal8Bit(zip_strerror(z.get())));
            return Result::WriteError;
        }
    }
    if (zip_close(z.get()) != 0) {
        setError(error, QString::fromLocal8Bit(zip_strerror(z.get())));
        return Result::WriteError;
    }
    z.release();
    return Result::Ok;
}

} // namespace qm::kit
