/*
 * Reads and writes program settings through one cached INI file, and provides folder helpers:
 * creating a folder, testing write access, copying installed data and matched files, deleting a
 * tree, and the standard locations of the program's folders. Each section is compiled only when
 * its macro is defined. Every settings call goes through settingsCache, which loads the file again
 * whenever ProgramSettingsPath changes. A write is saved at once unless a SettingsWriteBatch is
 * alive; in that case the outermost batch's destructor saves. While ProgramSettingsPath is empty,
 * every read returns its default and every write is dropped.
 */
#include "main/StandIns.h"

#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/Folders.h"
#include "kit/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

namespace qm {

#ifdef QM_PENDING_SETTINGS
namespace {
// One instance serves the whole program. Comparing its path with ProgramSettingsPath on each call
// means a changed path loads the new file on the next read or write, with no separate reload step.
kit::IniFile& settingsCache()
{
    static kit::IniFile ini;
    if (ini.path() != ProgramSettingsPath)
        ini.load(ProgramSettingsPath);
    return ini;
}
// Counts the SettingsWriteBatch objects now alive, so only the end of the outermost batch saves.
// Example: two nested batches take it 0→1→2→1→0, and the file is written once, at 0.
int batchDepth = 0;
void saveSettings()
{
    // With no path there is no file to write, so writes made while ProgramSettingsPath is empty
    // are never saved.
    if (batchDepth == 0 && !ProgramSettingsPath.isEmpty())
        settingsCache().save();
}
} // namespace

QString ReadSettingString(const QString& key)
{
    if (ProgramSettingsPath.isEmpty())
        return {};
    // A stored value is cut to 256 characters, however long it is.
    return settingsCache().readString(SettingsSection, key).left(256);
}
void WriteSettingString(const QString& key, const QString& value)
{
    if (ProgramSettingsPath.isEmpty())
        return;
    settingsCache().writeString(SettingsSection, key, value);
    saveSettings();
}
int ReadSettingInt(const QString& key)
{
    // 30000 is also the fallback passed to readInt below, so a missing key and a missing settings
    // file give the same result, and callers test for that value.
    if (ProgramSettingsPath.isEmpty())
        return 30000;
    return settingsCache().readInt(SettingsSection, key, 30000);
}
void WriteSettingInt(const QString& key, int& value)
{
    // The caller's variable is changed too: it receives the absolute value that is stored. For
    // example, -5 is written as 5, and the caller then holds 5.
    value = qAbs(value);
    WriteSettingString(key, QString::number(value));
}
SettingsWriteBatch::SettingsWriteBatch()
{
    ++batchDepth;
}
SettingsWriteBatch::~SettingsWriteBatch()
{
    // Saves only when this was the outermost batch; writes made during the batch stay in the cache
    // until then.
    if (--batchDepth == 0)
        saveSettings();
}
void ResetSettingsCache()
{
    // Discards the cached file, including writes that a live batch has not yet saved, so the next
    // access compares against the current ProgramSettingsPath afresh.
    settingsCache() = kit::IniFile();
}
QString ForceFolder(const QString& path)
{
    // Returns empty on success and the path itself on failure; mkpath also succeeds when the
    // folder already exists.
    return QDir().mkpath(path) ? QString() : path;
}
bool IsFolderWritable(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return false;
    // Write access is proved by creating a probe file, not by reading permission bits; the file is
    // removed again before success is reported.
    QFile probe(path + QStringLiteral("/X2Y3Z1A4.ZZZ"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}
#endif

#ifdef QM_PENDING_SETTINGS_DECL
void FixProgramFolders()
{
    // MyFilesDir is only computed here; FormCreate in TFMain creates it when it is absent and
    // fills its Tutorial and Cheers subfolders.
    AppDataDir = kit::Folders::applicationData();
    ForceFolder(AppDataDir);
    SharedFilesDir = kit::Folders::sharedFiles();
    ForceFolder(SharedFilesDir);
    MyFilesDir = kit::Folders::userFiles();
}
void InstallSharedFiles()
{
    const QString from = kit::Folders::installedData();
    // With no installed data folder there is nothing to copy.
    if (from.isEmpty() || !QFileInfo(from).isDir())
        return;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = SharedFilesDir + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        // Files already present are left alone, so files the user changed in the shared folder
        // survive each start; only missing files are copied, keeping their subfolder layout.
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(source, target);
    }
}
#endif

#ifdef QM_PENDING_GENERAL
bool ShellCopyFiles(const QString& from, const QString& to)
{
    const QFileInfo pattern(from);
    const QDir dir = pattern.dir();
    bool ok = true;
    for (const QFileInfo& file : dir.entryInfoList({pattern.fileName()}, QDir::Files)) {
        QString target = to + QLatin1Char('/') + file.fileName();
        // A name already in the target gets a "Copy of " prefix. QFile::copy never overwrites, so
        // if that name exists as well, the copy fails and the result becomes false.
        if (QFileInfo::exists(target))
            target = to + QStringLiteral("/Copy of ") + file.fileName();
        // The copy comes first in the expression, so every file is still attempted after a
        // failure; ok stays false once any copy fails.
        ok = QFile::copy(file.filePath(), target) && ok;
    }
    return ok;
}
void DeleteFolderTree(const QString& folder)
{
    QDir dir(folder);
    // A folder that does not exist counts as deleted; a failed removal throws, and AppReadInfo
    // turns that into an exception message.
    if (dir.exists() && !dir.removeRecursively())
        throw std::runtime_error("Cannot delete " + folder.toStdString());
}
#endif

} // namespace qm

#ifdef QM_PENDING_FOLDERS
namespace qm::kit {
QString Folders::applicationData()
{
    // These are paths under the platform's standard writable locations; none of these functions
    // creates the folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Northgrove Software/QMLEARNER_100");
}
QString Folders::sharedFiles()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quizmark/Shared Quizmark Files");
}
QString Folders::documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
QString Folders::userFiles()
{
    return documents() + QStringLiteral("/My Quizmark Files");
}
QString Folders::installedData()
{
    // Fixed at build time by the QM_PENDING_DATA_DIR macro.
    return QStringLiteral(QM_PENDING_DATA_DIR);
}
} // namespace qm::kit
#endif
