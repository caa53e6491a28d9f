/*
 * Wraps libzip for reading, unpacking and adding members. Every reader opens through
 * openForReading(), which sets a Result and a message, and reads member bytes through readIndex().
 * readIndex() bounds the read by the directory size and sorts failures into wrong password or
 * damage. isSafeMemberName() and isLinkEntry() stop names that would lead outside the target
 * folder. Unpacked files are written with AtomicFile, while addOrReplace() commits through
 * zip_close(). ZipHandle discards any handle it still owns when it leaves scope, so on every early
 * return an archive is dropped without writing pending changes.
 */
#include "kit/ZipArchive.h"

#include "kit/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <sys/stat.h>
#include <zip.h>

namespace qm::kit {

namespace {

// zip_discard frees the handle without writing anything, which is the whole clean-up for read-only
// handles and drops unwritten changes for addOrReplace().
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

// Checking existence first gives a missing file NotFound rather than libzip's own open error.
// result is set on every path, and is Ok only when a handle is returned.
ZipHandle openForReading(const QString& path, ZipArchive::Result* result, QString* error)
{
    if (!QFileInfo::exists(path)) {
        *result = ZipArchive::Result::NotFound;
        setError(error, QStringLiteral("The file %1 does not exist.").arg(path));
        return nullptr;
    }
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z) {
        // The numeric code from zip_open is turned into text through a zip_error_t, which is
        // finished only after its string has been copied.
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        *result = ZipArchive::Result::NotAnArchive;
        setError(error, QStringLiteral("%1 is not a readable archive: %2")
                            .arg(path, QString::fromLocal8Bit(zip_error_strerror(&ze))));
        zip_error_fini(&ze);
        return nullptr;
    }
    *result = ZipArchive::Result::Ok;
    return ZipHandle(z);
}

// On a Unix-made entry the high 16 bits of the external attributes hold st_mode. Example: 0120777
// << 16 masks to S_IFLNK. Attributes that cannot be read, or any other origin system, count as not
// a link.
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

// ZIP_FL_ENC_GUESS has libzip guess the stored encoding and hand back UTF-8. A null name becomes
// empty, which isSafeMemberName() refuses.
QString memberName(zip_t* z, zip_uint64_t index)
{
    const char* raw = zip_get_name(z, index, ZIP_FL_ENC_GUESS);
    return raw ? QString::fromUtf8(raw) : QString();
}

ZipArchive::Result readIndex(zip_t* z, zip_uint64_t index, const QString& password, QByteArray* data,
                             QString* error)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0) {
        setError(error, QString::fromLocal8Bit(zip_strerror(z)));
        return ZipArchive::Result::Damaged;
    }
    // An empty password is passed as nullptr, so an unencrypted member opens with no password
    // given.
    const QByteArray pass = password.toLatin1();
    zip_file_t* file = zip_fopen_index_encrypted(z, index, 0, pass.isEmpty() ? nullptr : pass.constData());
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(z));
        setError(error, QString::fromLocal8Bit(zip_strerror(z)));
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
            return ZipArchive::Result::WrongPassword;
        return ZipArchive::Result::Damaged;
    }
    // The size in the directory is only a hint: read until the member ends, but never more than
    // it claims, so a lying header cannot make us allocate without bound.
    const qint64 size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
    data->resize(size);
    qint64 done = 0;
    while (done < size) {
        const zip_int64_t n = zip_fread(file, data->data() + done, static_cast<zip_uint64_t>(size - done));
        if (n < 0) {
            setError(error, QString::fromLocal8Bit(zip_file_strerror(file)));
            zip_fclose(file);
            // With the classic encryption a wrong password passes the one-byte check now and then;
            // the data then fails to inflate or fails its checksum.
            if (!pass.isEmpty() && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
                return ZipArchive::Result::WrongPassword;
            return ZipArchive::Result::Damaged;
        }
        if (n == 0)
            break;
        done += n;
    }
    // Shrinks the buffer to what actually arrived when the member ended early; the done != size
    // test below then reports it.
    data->resize(done);
    // Asking for one more byte makes libzip reach the end of the member's stream, where a check
    // that fails shows up as a negative result.
    char extra = 0;
    const zip_int64_t tail = zip_fread(file, &extra, 1);
    const int closeResult = zip_fclose(file);
    // With a password given, any such late failure is reported as WrongPassword, since a wrong key
    // can get past the open.
    if (tail < 0 || closeResult != 0 || done != size) {
        setError(error, QStringLiteral("The archive member is damaged."));
        if (!pass.isEmpty())
            return ZipArchive::Result::WrongPassword;
        return ZipArchive::Result::Damaged;
    }
    return ZipArchive::Result::Ok;
}

// Example: "sub\\a.txt" becomes "sub/a.txt", so names written with backslashes are checked and
// looked up like slash ones.
QString normalise(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

} // namespace

// Examples: "/etc/x" and "C:x" are refused (leading slash, drive colon), "a\\..\\b" is refused
// after normalising, and "a/b.txt" passes.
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

// The final return covers a value outside the listed enumerators.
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
    }
    return QString();
}

// Entries whose stat fails are left out of the list rather than failing it; sizes libzip does not
// know are 0.
std::optional<QList<ZipArchive::Member>> ZipArchive::list(const QString& archivePath, QString* error)
{
    Result result;
    ZipHandle z = openForReading(archivePath, &result, error);
    if (!z)
        return std::nullopt;
    QList<Member> members;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
        Member m;
        m.name = memberName(z.get(), static_cast<zip_uint64_t>(i));
        m.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        m.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<qint64>(st.comp_size) : 0;
        m.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        m.isLink = isLinkEntry(z.get(), static_cast<zip_uint64_t>(i));
        members.append(m);
    }
    return members;
}

ZipArchive::Result ZipArchive::read(const QString& archivePath, const QString& member, const QString& password,
                                    QByteArray* data, QString* error)
{
    Result result;
    ZipHandle z = openForReading(archivePath, &result, error);
    if (!z)
        return result;
    // The name is normalised and matched ignoring case, so "Sub\\A.TXT" finds "sub/a.txt".
    const zip_int64_t index = zip_name_locate(z.get(), normalise(member).toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        setError(error, QStringLiteral("The archive has no member %1.").arg(member));
        return Result::NotFound;
    }
    // Links are refused even for reading into memory.
    if (isLinkEntry(z.get(), static_cast<zip_uint64_t>(index))) {
        setError(error, QStringLiteral("The archive member %1 is a link.").arg(member));
        return Result::UnsafeName;
    }
    return readIndex(z.get(), static_cast<zip_uint64_t>(index), password, data, error);
}

// The name is checked before the archive is opened. The file lands under its bare name, so
// "sub/a.txt" is written as folder/a.txt.
ZipArchive::Result ZipArchive::extract(const QString& archivePath, const QString& member, const QString& folder,
                                       const QString& password, QString* error)
{
    if (!isSafeMemberName(member)) {
        setError(error, QStringLiteral("The archive member name %1 is not allowed.").arg(member));
        return Result::UnsafeName;
    }
    QByteArray data;
    const Result result = read(archivePath, member, password, &data, error);
    if (result != Result::Ok)
        return result;
    const QStorageInfo storage(folder);
    // The space check is skipped when the volume cannot be queried or reports a negative figure.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < data.size()) {
        setError(error, QStringLiteral("There is not enough free disk space to unpack %1.").arg(member));
        return Result::NoSpace;
    }
    const QString target = QDir(folder).filePath(QFileInfo(normalise(member)).fileName());
    if (!AtomicFile::write(target, data, error))
        return Result::WriteError;
    return Result::Ok;
}

// Runs in two passes: the first checks every name and sums the sizes, so an unsafe name or a total
// that does not fit stops it before anything is written. If a member fails in the second pass, the
// files written before it stay.
ZipArchive::Result ZipArchive::extractAll(const QString& archivePath, const QString& folder,
                                          const QString& password, QString* error)
{
    Result result;
    ZipHandle z = openForReading(archivePath, &result, error);
    if (!z)
        return result;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const QString name = memberName(z.get(), index);
        if (!isSafeMemberName(name) || isLinkEntry(z.get(), index)) {
            setError(error, QStringLiteral("The archive member name %1 is not allowed.").arg(name));
            return Result::UnsafeName;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total += static_cast<qint64>(st.size);
    }
    // The folder is made before QStorageInfo is built, so the volume it will live on can be
    // measured.
    QDir().mkpath(folder);
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < total) {
        setError(error, QStringLiteral("There is not enough free disk space to unpack the archive."));
        return Result::NoSpace;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const QString name = normalise(memberName(z.get(), index));
        const QString target = QDir(folder).filePath(name);
        // A name ending in "/" is a folder entry: only the folder is made.
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(target);
            continue;
        }
        QByteArray data;
        const Result r = readIndex(z.get(), index, password, &data, error);
        if (r != Result::Ok)
            return r;
        // Makes the member's parent folders, e.g. "a/b/c.txt" gives folder/a/b.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!AtomicFile::write(target, data, error))
            return Result::WriteError;
    }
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
        // NOZIP or INCONS mean an existing file is not a readable zip; every other open failure is
        // a WriteError.
        return code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS ? Result::NotAnArchive : Result::WriteError;
    }
    ZipHandle z(raw);
    // libzip keeps a pointer to the buffer until zip_close: hold the bytes until then.
    const QByteArray payload = data;
    // A freep of 0 means libzip never frees the buffer, which stays owned by payload.
    zip_source_t* source = zip_source_buffer(z.get(), payload.constData(), static_cast<zip_uint64_t>(payload.size()), 0);
    if (!source) {
        setError(error, QString::fromLocal8Bit(zip_strerror(z.get())));
        return Result::WriteError;
    }
    const zip_int64_t index =
        zip_file_add(z.get(), normalise(member).toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A source that zip_file_add did not take is still the caller's to free; once it is added,
        // the archive owns it.
        zip_source_free(source);
        setError(error, QString::fromLocal8Bit(zip_strerror(z.get())));
        return Result::WriteError;
    }
    if (!password.isEmpty()) {
        // The password goes in as Latin-1 bytes, as readIndex() sends it.
        const QByteArray pass = password.toLatin1();
        if (zip_file_set_encryption(z.get(), static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, pass.constData()) !=
            0) {
            setError(error, QString::fromLocal8Bit(zip_strerror(z.get())));
            return Result::WriteError;
        }
    }
    // On failure the handle stays open and ZipHandle discards it on return.
    if (zip_close(z.get()) != 0) {
        setError(error, QString::fromLocal8Bit(zip_strerror(z.get())));
        return Result::WriteError;
    }
    // A successful zip_close has already freed the handle, so it is released here to keep the
    // deleter from discarding it a second time.
    z.release();
    return Result::Ok;
}

} // namespace qm::kit
