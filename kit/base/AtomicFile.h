#pragma once

#include "kit/base/FileLimits.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>

namespace qm::kit {

/// The one way the program writes a file: into a temporary file in the same folder, renamed over
/// the old one only after every byte was written and synced. A crash, a full disk or an error
/// leaves the old file whole.
///
/// A target that is a symbolic link is refused, never written through and never replaced: files
/// beside a deck may come from someone else, and a link planted under a name the program writes
/// would otherwise carry the write to any file the user may change. Refusing (rather than
/// replacing the link by a file) also keeps a link the user made on purpose: the write fails with
/// "<path> is a symbolic link" and the link stays as it was. A target that is not a regular file
/// (a pipe, a device, a folder) is refused the same way, and so is a file that is there and that
/// a read of this program could not read (Paths::couldNotRead): "<path> could not be read, so it is
/// not written over".
///
/// The temporary file is named after the target, "<name>.qmtmp-" and six letters or digits, and
/// is locked while it is written, so that removeLeftovers can tell what a write cut short left
/// (a kill, a power cut) from a write that is running in another copy of the program. Where the
/// file system keeps no locks (NFS without its lock daemon) the write goes on without one: the
/// temporary file is still made exclusively and marked, and removeLeftovers tells a left file by
/// its age there.
class AtomicFile {
public:
    /// When the folder is synced after the rename. The rename is an entry of the folder: until the
    /// folder is on disk, a power failure can bring back the old file although the new one was
    /// written. Later: the caller orders several writes in one folder itself and syncs the folder
    /// once when they are all done (syncFolder); the data is synced before the rename either way.
    enum class FolderSync { Now, Later };

    /// What the temporary file's name carries after the target's name.
    static constexpr QStringView TemporaryMarker = u".qmtmp-";

    /// Writes data to path. On failure returns false, leaves any old file untouched and puts a
    /// readable reason into error.
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr,
                      FolderSync folderSync = FolderSync::Now);
    /// write() for a file the program reads back through Paths::read with limit: data that read
    /// would refuse as too large is not written, and the file there stays as it was. A file the
    /// program writes is always one it can read again (line ends written as CR LF where the file
    /// had LF, say, make a file grow past its limit).
    static bool write(const QString& path, const QByteArray& data, FileLimit limit, QString* error = nullptr,
                      FolderSync folderSync = FolderSync::Now);
    /// Syncs the folder that holds path (its entries: renames, new and removed files).
    static void syncFolder(const QString& path);
    /// Renames from to to, replacing a regular file there, without following a link: a target that
    /// is a symbolic link or not a regular file is refused as write() refuses it, and the rename
    /// never falls back to copying.
    static bool rename(const QString& from, const QString& to, QString* error = nullptr);

    /// The target's file name when fileName is the name of one of our temporary files
    /// ("<target>.qmtmp-" and six letters or digits), else an empty string. For a target whose name
    /// is too long to carry the marker, it is temporaryStem of that name.
    static QString temporaryTarget(QStringView fileName);
    /// What a temporary file's name holds of the target's file name: the name itself, or, when the
    /// marker and suffix would take it over the longest file name (NAME_MAX bytes), its start, cut
    /// on a character boundary, "~" and CutHashLength hexadecimal digits of a hash of the whole.
    /// removeLeftovers hands this to owned(): compare a known name through it.
    static QString temporaryStem(const QString& targetName);
    /// How many hexadecimal digits of the hash follow a cut name.
    static constexpr qsizetype CutHashLength = 12;
    /// Removes, in one listing of folder, the temporary files that writes cut short left for the
    /// targets that owned() accepts (it gets the target's file name). Only regular files are
    /// removed, never a link, and never the temporary file of a write that is still running: one
    /// that is locked stays, and where the file system keeps no locks only a file unchanged for
    /// LeftoverAgeWithoutLocks goes. Any other name stays, also one that looks like a temporary
    /// name of another program. Returns how many files went.
    static int removeLeftovers(const QString& folder, const std::function<bool(const QString& targetName)>& owned);
    /// removeLeftovers, but a left file may be kept: keep gets its path (held by this clean-up, so
    /// no writer takes it meanwhile) and its target's name, and returns the file name, in the same
    /// folder, it is to have from now on, or an empty string for a file that goes. The name is
    /// given only while nothing holds it (RenameNoReplace); a file that cannot have it stays as it
    /// is. Returns how many files went or were renamed.
    static int removeLeftovers(const QString& folder, const std::function<bool(const QString& targetName)>& owned,
                               const std::function<QString(const QString& path, const QString& targetName)>& keep);
    /// Where no lock tells a running write from a left one: how long a temporary file must have
    /// stood unchanged before it counts as left. A write takes seconds and each of its pieces
    /// moves the file's time on; the time is the file server's, whose clock may be some minutes
    /// off ours, so the margin is wide.
    static constexpr qint64 LeftoverAgeWithoutLocks = 30 * 60; // seconds

    /// Whether a write replaces a file under the target's name or refuses to.
    enum class Replace { Yes, No };

    /// A file written piece by piece (an archive member streamed to disk), committed as a whole.
    /// Until commit() succeeds the old file stays as it was; a writer dropped without a commit
    /// removes its temporary file. With Replace::No the target's name must be free: open() refuses
    /// when anything is there, and commit() gives the name only if it is still free (see
    /// RenameNoReplace).
    class Writer {
    public:
        explicit Writer(const QString& path, FolderSync folderSync = FolderSync::Now, Replace replace = Replace::Yes);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        bool open(QString* error = nullptr);
        bool write(const char* data, qint64 size, QString* error = nullptr);
        bool commit(QString* error = nullptr);
        void cancel();

    private:
        bool fail(QString* error, const QString& reason);
        QString m_path;
        QString m_temporary;
        int m_fd = -1;
        FolderSync m_folderSync = FolderSync::Now;
        Replace m_replace = Replace::Yes;
        bool m_injectFailure = false;
        qint64 m_written = 0;
    };

    /// Tests: makes every write whose path the predicate accepts fail half way through, as a full
    /// disk would. Pass an empty function to switch it off.
    static void setFailureForTests(std::function<bool(const QString& path)> failWhen);
    /// Tests: every lock that a write or removeLeftovers takes on a temporary file fails with the
    /// errno the function returns for it (0: the lock is taken), as a file system that keeps no
    /// locks (ENOLCK) or a clean-up holding the file (EWOULDBLOCK) would make it. Pass an empty
    /// function to switch it off.
    static void setLockFailureForTests(std::function<int(const QString& temporary)> lockError);
};

} // namespace qm::kit
