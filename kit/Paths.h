#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QFile;

namespace qm::kit {

/// What a file looked like at one moment: enough to tell that another process replaced or
/// changed it (an atomic save gives a new inode even when size and time agree).
struct FileStamp {
    bool exists = false;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// Path helpers for a Linux program whose decks and settings were often made on Windows.
class Paths {
public:
    /// The path of an existing file or folder: path itself when it exists, else the path whose file
    /// name and folder names match path's without regard to case (the first such entry in name
    /// order). Empty when there is none.
    static QString findExisting(const QString& path);
    /// path with its file name (the part after the last "/") in upper case; folders stay as given.
    static QString upperFileName(const QString& path);
    /// Every "\" turned into "/".
    static QString fromWindows(const QString& path);
    /// A stored path as this system names it: a path that holds "\" and does not exist as written
    /// came from Windows and gets "/" in their place; any other path is returned unchanged.
    static QString toNative(const QString& path);
    /// The stamp of the file path names (a symbolic link is followed); exists false when there is none.
    static FileStamp stamp(const QString& path);

    /// Whether path is a symbolic link itself (a broken one too).
    static bool isSymLink(const QString& path);
    /// Whether path is a regular file, or a link to one.
    static bool isRegularFile(const QString& path);
    /// How a file beside a deck is read: only when it is a regular file. A pipe, a device, a socket
    /// or a folder is refused at once with a reason, never opened and waited on (a pipe would hold
    /// the read until someone writes into it). A link to a regular file is followed unless links
    /// is NoLinks. file is left open for reading on success; missing (when given) says the file
    /// does not exist.
    enum class Links { Follow, NoLinks };
    static bool openRegular(QFile& file, const QString& path, QString* error = nullptr, bool* missing = nullptr,
                            Links links = Links::Follow);
    /// The whole content of a regular file (openRegular's rules), or nullopt with a reason.
    static std::optional<QByteArray> readRegular(const QString& path, QString* error = nullptr,
                                                 bool* missing = nullptr, Links links = Links::Follow);
};

} // namespace qm::kit
