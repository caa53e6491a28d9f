#pragma once

#include "kit/base/FileLimits.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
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
    /// One listing of a folder, for a caller that looks up many names in it (a copy of a deck's
    /// thousands of side files): findExisting lists the folder again for every name it does not
    /// find as written, which makes such a copy take minutes.
    class FolderIndex {
    public:
        explicit FolderIndex(const QString& folder);
        /// The entry named name as written, else the first in name order that equals it without
        /// regard to case (findExisting's rule); empty when there is none.
        QString find(const QString& name) const;
        /// find() as a path in the folder, empty when there is none.
        QString path(const QString& name) const;
        const QString& folder() const { return m_folder; }

    private:
        QString m_folder;
        QHash<QString, QString> m_byFolded;  // case-folded name -> first entry in name order
        QSet<QString> m_names;
    };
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
    /// How a file beside a deck is opened: only when it is a regular file. A pipe, a device, a
    /// socket or a folder is refused at once with a reason, never opened and waited on (a pipe would
    /// hold the read until someone writes into it). A link to a regular file is followed unless
    /// links is NoLinks. file is left open for reading on success, for a caller that reads it in
    /// pieces of its own size; missing (when given) says the file does not exist.
    enum class Links { Follow, NoLinks };
    static bool openRegular(QFile& file, const QString& path, QString* error = nullptr, bool* missing = nullptr,
                            Links links = Links::Follow);

    /// How a read ended.
    enum class ReadStatus {
        Read,       // bytes hold the whole file
        Missing,    // there is no such file
        NotRegular, // a pipe, a device, a socket, a folder or a file of the system (/proc, /sys)
        Link,       // a symbolic link, with NoLinks
        TooLarge,   // more than the limit
        Failed      // the system refused it, or there was no memory for it
    };
    struct FileRead {
        ReadStatus status = ReadStatus::Failed;
        QByteArray bytes;
        QString reason; // why it was not read, without the file's name ("it is a symbolic link")
        QString error;  // the message for the user: the file's path, then the reason
        explicit operator bool() const { return status == ReadStatus::Read; }
    };
    /// The one way the program reads a whole file it was given. Only a regular file is read
    /// (openRegular's rules; with NoLinks the file opened is checked to be the one looked at), in
    /// a loop that stops once more than limit.bytes came: neither the size on disk (a sparse file
    /// claims a terabyte, a file in /proc claims nothing and never ends) nor anything in the file
    /// sizes the read. A file over the limit is refused as too large for its kind; a failed
    /// allocation is a failed read, never an exception.
    static FileRead read(const QString& path, FileLimit limit, Links links = Links::Follow);
    /// read() for a caller that needs only the bytes or the message.
    static std::optional<QByteArray> readRegular(const QString& path, FileLimit limit, QString* error = nullptr,
                                                 bool* missing = nullptr, Links links = Links::Follow);

    /// Tests: called before every read() system call of read(), as if another process were writing
    /// into the file at that moment (a file that grows while it is read, or never ends); none when
    /// empty.
    static void setBeforeEachReadForTests(std::function<void()> hook);
    /// While one lives, read() takes a large file (a deck, a document, a picture) in chunks and
    /// stops between them once the program is ending, so that a logout is not kept waiting on a
    /// slow disk. Only loads that are dropped at the end take one: the close that saves at the end
    /// reads the deck again to compare it, and that read must run to its end.
    class StopAtTheEnd {
    public:
        StopAtTheEnd();
        ~StopAtTheEnd();
        StopAtTheEnd(const StopAtTheEnd&) = delete;
        StopAtTheEnd& operator=(const StopAtTheEnd&) = delete;
    };
    /// A file that is there and could not be read is never written over: what the program would
    /// write is built from what it read, and a file it could not read (too large, a folder, a pipe,
    /// a failed read, no memory) would be replaced by defaults and an empty progress, the user's
    /// own values lost. read() and openRegular() record every such path, and a later read that
    /// succeeds (or finds the file gone) takes it off the record; AtomicFile refuses to write or
    /// rename over a recorded path. Recorded by absolute path, for the life of the program.
    static bool couldNotRead(const QString& path);
    /// For a reader that refuses a file after reading it (too many lines for its kind, say).
    static void noteCouldNotRead(const QString& path);
    static void noteReadAgain(const QString& path);
    /// Tests: an empty record.
    static void forgetUnreadFilesForTests();

private:
    static FileRead readWhole(const QString& path, FileLimit limit, Links links, bool* stopped);
};

} // namespace qm::kit
