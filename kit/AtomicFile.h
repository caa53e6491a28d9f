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
    /// Writes data to path. On failure returns false, leaves any old file untouched and puts a
    /// readable reason into error.
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr);
    /// Appends data: the old content and the new are written together to a new file.
    static bool append(const QString& path, const QByteArray& data, QString* error = nullptr);

    /// A file written piece by piece (an archive member streamed to disk), committed as a whole.
    /// Until commit() succeeds the old file stays as it was; a writer dropped without a commit
    /// removes its temporary file.
    class Writer {
    public:
        explicit Writer(const QString& path);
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
        std::unique_ptr<QSaveFile> m_file;
        bool m_injectFailure = false;
        qint64 m_written = 0;
    };

    /// Tests: makes every write whose path the predicate accepts fail half way through, as a full
    /// disk would. Pass an empty function to switch it off.
    static void setFailureForTests(std::function<bool(const QString& path)> failWhen);
};

} // namespace qm::kit
