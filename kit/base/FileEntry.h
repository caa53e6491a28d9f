#pragma once

// What stands at a path, looked at without following a link: the small file-system questions the
// journaled edits and their lock ask below QFile, which follows links and cannot tell a FIFO from a
// file.

#include <QString>

namespace qm::kit {

enum class EntryKind {
    Absent, // nothing there (or a folder on the way is missing)
    Plain,  // a plain file
    Link,   // a symbolic link, whatever it points to
    Folder,
    Special, // a FIFO, a device or a socket
    Unknown, // it could not be looked at (see the error)
};
/// What stands at path itself. size (when given) gets a plain file's size, error the reason for
/// Unknown.
EntryKind EntryAt(const QString& path, qint64* size = nullptr, QString* error = nullptr);
/// "a symbolic link", "a folder", "a FIFO, device or socket", for messages; empty for the others.
QString EntryKindText(EntryKind kind);
/// Removes path when it is a plain file (never a link or anything else); false otherwise.
bool RemovePlainFile(const QString& path);

} // namespace qm::kit
