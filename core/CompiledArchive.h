#pragma once

#include <QString>

namespace qm {

/// The archive password used when the settings do not name one.
QString DefaultArchivePassword();
/// The archive password in force: the program setting "ArchivePassword", or the default.
QString CurrentArchivePassword();

/// Unpacks the compiled study or test archive named by DeckPath into a fresh folder below the work
/// folder, trying the program's archive password and then asking for one; prepares the companion
/// file (study) or the test's options and result file (test). On success DeckPath names the
/// unpacked source. Returns false after any failure, with its message shown (none on a cancel);
/// the unpacked files are removed then.
bool OpenCompiledQZSFile();

/// The options every test runs with: fixed values, then the display keys of the test's
/// configuration file.
void ReadTestConfig(const QString& configPath);

/// The work folder for unpacked archives.
QString WorkFolderRoot();
/// Removes the folder the open archive was unpacked into (WorkFolder), if any.
void RemoveUnpackedArchive();

/// Letters and digits only: what may become part of a file name.
bool IsValidStudentID(const QString& id);

} // namespace qm
