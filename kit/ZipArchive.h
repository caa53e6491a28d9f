#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qm::kit {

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
        NotFound,       // no such archive, or no such member
        NotAnArchive,   // not a zip file, or damaged beyond reading
        WrongPassword,  // a password is needed, or the one given is wrong
        UnsafeName,     // absolute name, ".." or a link
        NoSpace,        // the members need more room than the folder's disk has
        WriteError,
        Damaged,        // a member's data or checksum is wrong
    };

    /// The members of the archive, or nullopt with a reason.
    static std::optional<QList<Member>> list(const QString& archivePath, QString* error = nullptr);
    /// Reads one member into memory. password may be empty for an unencrypted member.
    static Result read(const QString& archivePath, const QString& memberName, const QString& password,
                       QByteArray* data, QString* error = nullptr);
    /// Unpacks one member into folder (under its bare file name).
    static Result extract(const QString& archivePath, const QString& memberName, const QString& folder,
                          const QString& password, QString* error = nullptr);
    /// Unpacks every member into folder, keeping sub-folders. Nothing is written when a name is
    /// unsafe or the members do not fit on the disk.
    static Result extractAll(const QString& archivePath, const QString& folder, const QString& password,
                             QString* error = nullptr);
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
