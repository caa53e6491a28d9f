#pragma once

#include <QString>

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
};

} // namespace qm::kit
