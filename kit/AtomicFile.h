#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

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

    /// Tests: makes every write whose path the predicate accepts fail half way through, as a full
    /// disk would. Pass an empty function to switch it off.
    static void setFailureForTests(std::function<bool(const QString& path)> failWhen);
};

} // namespace qm::kit
