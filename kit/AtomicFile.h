#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QSaveFile;

namespace qm::kit {

/// The one way the program writes a file: into a temporary file in the same folder, renamed over
/// the old one only after every byte was written (QSaveFile). A crash, a full disk or an error
/// leaves the old file whole.
class AtomicFile {
public:
    /// When the folder is synced after the rename. The rename is an entry of the folder: until the
    /// folder is on disk, a power failure can bring back the old file although the new one was
    /// written. Later: the caller orders several writes in one folder itself and syncs the folder
    /// once when they are all done (syncFolder); the data is synced before the rename either way.
    enum class FolderSync { Now, Later };

    /// Writes data to path. On failure returns false, leaves any old file untouched and puts a
    /// readable reason into error.
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr,
                      FolderSync folderSync = FolderSync::Now);
    /// Syncs the folder that holds path (its entries: renames, new and removed files).
    static void syncFolder(const QString& path);
    /// Appends data: the old content and the new are written together to a new file.
    static bool append(const QString& path, const QByteArray& data, QString* error = nullptr);

    /// A file written piece by piece (an archive member streamed to disk), committed as a whole.
    /// Until commit() succeeds the old file stays as it was; a writer dropped without a commit
    /// removes its temporary file.
    class Writer {
    public:
        explicit Writer(const QString& path, FolderSync folderSync = FolderSync::Now);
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
        FolderSync m_folderSync = FolderSync::Now;
        std::unique_ptr<QSaveFile> m_file;
        bool m_injectFailure = false;
        qint64 m_written = 0;
    };

    /// Tests: makes every write whose path the predicate accepts fail half way through, as a full
    /// disk would. Pass an empty function to switch it off.
    static void setFailureForTests(std::function<bool(const QString& path)> failWhen);
};

} // namespace qm::kit
