#pragma once

#include <QString>
#include <QtGlobal>

namespace qm {

/// The most members a compiled archive may hold: the six side files of each of 5000 pairs, the
/// deck's own files, and as many again for the media its texts name. Past that an archive is no
/// deck's, and unpacking it would take hours of small files.
inline constexpr qint64 MaxArchiveMembers = 40000;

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
/// Whether the last OpenCompiledQZSFile put a study archive's options member in place of the
/// statistics file: what was read from that file before is then stale.
bool CompanionTakenFromArchive();

/// The options every test runs with: fixed values, then the display keys of the test's
/// configuration file.
void ReadTestConfig(const QString& configPath);

/// The work folder for unpacked archives.
QString WorkFolderRoot();
/// Removes the folder the open archive was unpacked into (WorkFolder), if any.
void RemoveUnpackedArchive();
/// Has what an earlier run left being removed (it ended while removing an unpacked archive)
/// removed now, in the background.
void SweepRemovedArchives();

/// Letters and digits only: what may become part of a file name.
bool IsValidStudentID(const QString& id);

} // namespace qm
