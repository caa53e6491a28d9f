#pragma once

// The program settings file (QUIZMARK.INI in the application data folder): one section, shared
// by every running copy. Reads come from one cached read of the file (re-read when another copy
// changed it); writes go to the file at once, atomically, or once at the end of a WriteBatch.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace qm {

/// A missing key gives an empty string. At most MaxPathChars characters are returned: a folder as long as the system takes is read back whole.
QString ReadSettingString(const QString& key);
void WriteSettingString(const QString& key, const QString& value);
/// Whether the key is in the file (with any value, empty too).
bool SettingExists(const QString& key);
/// Leading blanks allowed; a missing key gives 30000, a value that does not begin with a number 0.
int ReadSettingInt(const QString& key);
/// Writes the absolute value, and puts it into the caller's variable too.
void WriteSettingInt(const QString& key, int& value);
/// Writes a window's place with its sign: a screen left of or above the primary one has negative
/// places, and its absolute value would reopen the window mirrored onto another screen.
void WriteSettingPosition(const QString& key, int value);

/// Groups many settings writes into one write of the file (start-up defaults, exit).
class SettingsWriteBatch {
public:
    SettingsWriteBatch();
    ~SettingsWriteBatch();
    SettingsWriteBatch(const SettingsWriteBatch&) = delete;
    SettingsWriteBatch& operator=(const SettingsWriteBatch&) = delete;
};

/// Why the settings file there could not be read at the last look (its path, then the reason);
/// empty when it was read or is missing. Such a file is never written over: settings are kept in
/// memory alone.
QString SettingsReadError();
inline const QString SettingsNotReadCaption = QStringLiteral("Settings Not Read");
/// Tells the user once that the settings file could not be read and is left as it is.
void ReportUnreadableSettings();

/// Forgets the cached file (tests, and after ProgramSettingsPath changes).
void ResetSettingsCache();

/// Creates the folder and every missing parent; empty on success, else the folder that failed.
QString ForceFolder(const QString& path);
/// Whether a new file can be created in the folder (probed with a uniquely named temporary file).
bool IsFolderWritable(const QString& path);

/// Sets AppDataDir, SharedFilesDir and MyFilesDir from the special folders (creating the first two
/// when missing; MyFilesDir is left to the caller, which fills it) and ProgramSettingsPath =
/// AppDataDir + "/" + SettingsSection + ".INI".
void FixProgramFolders();
/// Removes what writes of the settings file cut short left beside it (never the temporary file of
/// a write that is still running). Returns how many files went.
int RemoveSettingsLeftovers();
/// Copies into SharedFilesDir every file and folder of the installed data that it does not hold
/// yet (examples, tutorial, cheers, skins, help, dictionaries), and brings a shipped file the user
/// never changed up to the installed version (a record of what was copied tells them apart); the
/// user's files are never replaced.
void InstallSharedFiles();

/// The shared-files folder's record of the shipped files it was given (".shipped-files"): one
/// line per file, its path inside the folder, a TAB and the SHA-1 (hex) of the bytes copied.
using ShippedRecord = QMap<QString, QByteArray>;
/// Lines without a TAB after the first character are skipped; the last TAB ends the path.
ShippedRecord ParseShippedRecord(const QByteArray& text);
QByteArray ShippedRecordText(const ShippedRecord& record);

} // namespace qm
