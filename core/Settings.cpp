#include "core/Settings.h"

#include "core/Globals.h"
#include "core/PathLimits.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Folders.h"
#include "kit/base/IniFile.h"
#include "kit/base/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <climits>
#include <utility>

namespace qm {

namespace {

/// The program settings file as last read or written. Other running copies write the same file,
/// so every access first compares the file's stamp with the one seen last and re-reads on a change.
/// Values not yet on disk (inside a batch, or after a failed save) are kept apart and laid over
/// every re-read, so that neither our values nor the other copies' are lost.
struct SettingsCache {
    bool loaded = false;
    QString path;
    kit::IniFile ini;
    kit::FileStamp stamp;
    int batchDepth = 0;
    QList<std::pair<QString, QString>> unsaved; // key, value; one entry per key (first-written order)
    QString readError;    // why the file there could not be read at the last look; empty when it was
    QString reportedPath; // the file whose failed read the user was told of
};

SettingsCache& cache()
{
    static SettingsCache c;
    return c;
}

void loadFresh()
{
    SettingsCache& c = cache();
    if (c.loaded && c.path == ProgramSettingsPath && kit::Paths::stamp(c.path) == c.stamp)
        return;
    if (c.path != ProgramSettingsPath)
        c.unsaved.clear();
    const bool samePath = c.loaded && c.path == ProgramSettingsPath;
    c.path = ProgramSettingsPath;
    c.stamp = kit::Paths::stamp(c.path);
    kit::IniFile ini;
    if (!c.path.isEmpty())
        ini.load(c.path);
    c.readError = ini.readError();
    // A file that is there and cannot be read (too large, a folder, a pipe, a failed read) is
    // never written over (AtomicFile refuses it): the program runs on the values it had (the
    // built-in ones at start) and keeps what is set meanwhile in memory alone. Setting the file
    // aside under another name instead would lose the user's values at the next start should the
    // failure pass (a read error of a network share), and would move a folder or a pipe that
    // someone put there on purpose.
    if (c.readError.isEmpty() || !samePath)
        c.ini = std::move(ini);
    for (const auto& [key, value] : c.unsaved)
        c.ini.writeString(SettingsSection, key, value);
    c.loaded = true;
}

void saveNow()
{
    loadFresh();
    SettingsCache& c = cache();
    // A file that cannot be written (read-only media, no rights) keeps the values in memory only;
    // nobody is told.
    if (c.path.isEmpty() || !c.ini.save())
        return;
    c.stamp = kit::Paths::stamp(c.path);
    c.unsaved.clear();
}

void writeValue(const QString& key, const QString& value)
{
    loadFresh();
    SettingsCache& c = cache();
    auto same = [&key](const std::pair<QString, QString>& entry) {
        return entry.first.compare(key, Qt::CaseInsensitive) == 0;
    };
    const auto it = std::find_if(c.unsaved.begin(), c.unsaved.end(), same);
    // A value the file holds already is not written again: every write is a flush to disk, and
    // the deck's options are stored this way on each save. Values are read trimmed (an escaped one
    // exactly), so a padded one holds what its trimmed text does.
    if (it == c.unsaved.end() && c.ini.hasKey(SettingsSection, key) &&
        c.ini.readString(SettingsSection, key) == kit::IniFile::readsBackAs(value))
        return;
    c.ini.writeString(SettingsSection, key, value);
    if (it != c.unsaved.end())
        it->second = value;
    else
        c.unsaved.append({key, value});
    if (c.batchDepth == 0)
        saveNow();
}

} // namespace

QString ReadSettingString(const QString& key)
{
    loadFresh();
    QString value = cache().ini.readString(SettingsSection, key);
    // Cut between two characters, never inside one outside the basic plane: half of one would be
    // written back as a '?'.
    if (value.size() > MaxPathChars)
        value.truncate(value[MaxPathChars - 1].isHighSurrogate() ? MaxPathChars - 1 : MaxPathChars);
    return value;
}

void WriteSettingString(const QString& key, const QString& value)
{
    writeValue(key, value);
}

bool SettingExists(const QString& key)
{
    loadFresh();
    return cache().ini.hasKey(SettingsSection, key);
}

int ReadSettingInt(const QString& key)
{
    loadFresh();
    const kit::IniFile& ini = cache().ini;
    // An empty value counts as a missing one, as the system's profile reader has it.
    const QString text = ini.readString(SettingsSection, key);
    if (text.isEmpty())
        return 30000;
    return kit::IniFile::parseInt(text);
}

void WriteSettingInt(const QString& key, int& value)
{
    value = value == INT_MIN ? INT_MAX : qAbs(value);
    writeValue(key, QString::number(value));
}

void WriteSettingPosition(const QString& key, int value)
{
    writeValue(key, QString::number(value));
}

SettingsWriteBatch::SettingsWriteBatch()
{
    ++cache().batchDepth;
}

SettingsWriteBatch::~SettingsWriteBatch()
{
    SettingsCache& c = cache();
    if (--c.batchDepth == 0 && !c.unsaved.isEmpty())
        saveNow();
}

QString SettingsReadError()
{
    loadFresh();
    return cache().readError;
}

void ReportUnreadableSettings()
{
    const QString error = SettingsReadError();
    SettingsCache& c = cache();
    if (error.isEmpty() || c.reportedPath == c.path)
        return;
    c.reportedPath = c.path;
    kit::Dialogs::message(SettingsNotReadCaption,
                          QStringLiteral("The settings file could not be read: ") + error +
                              QStringLiteral(".\n\nThe program runs on its built-in settings and saves no settings "
                                             "until it is started again, so that the file keeps your own values. "
                                             "Make the file readable again (or move it away to start afresh), then "
                                             "start the program again."),
                          kit::MsgIcon::Warning);
}

void ResetSettingsCache()
{
    SettingsCache& c = cache();
    c.loaded = false;
    c.readError.clear();
    c.reportedPath.clear();
    c.unsaved.clear();
    c.ini = kit::IniFile();
    c.stamp = kit::FileStamp();
}

QString ForceFolder(const QString& path)
{
    QString folder = path;
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return QString();
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString parent = folder.left(slash);
        if (!QFileInfo(parent).isDir()) {
            const QString failed = ForceFolder(parent);
            if (!failed.isEmpty())
                return failed;
        }
    }
    if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
        return folder;
    return QString();
}

bool IsFolderWritable(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    // A uniquely named probe, created exclusively: a file of the user's that happens to carry a
    // probe-like name is never opened, truncated or deleted.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral("X2Y3Z1A4.XXXXXX.ZZZ")));
    probe.setAutoRemove(true);
    return probe.open();
}

// ---------------------------------------------------------------- program folders

namespace {

/// The shared-files folder's record of the shipped files it was given. A shipped file still
/// holding the recorded bytes was never changed by the user and may be replaced by a newer shipped
/// version.
const QString ShippedRecordName = QStringLiteral(".shipped-files");

ShippedRecord readShippedRecord(const QString& path)
{
    const std::optional<QByteArray> bytes = kit::Paths::readRegular(path, kit::FileLimits::ShippedRecord);
    return bytes ? ParseShippedRecord(*bytes) : ShippedRecord();
}

QByteArray fileHash(const QString& path)
{
    QFile file;
    if (!kit::Paths::openRegular(file, path))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

bool copyWhole(const QString& from, const QString& to)
{
    // The source is one of the program's own shipped files.
    const std::optional<QByteArray> bytes = kit::Paths::readRegular(from, kit::FileLimits::ShippedFile);
    return bytes && kit::AtomicFile::write(to, *bytes);
}

/// Copies what is missing from source into target, folder by folder, and replaces a shipped file
/// (not a deck) by a newer shipped version only while it still holds the bytes recorded when it
/// was copied. A file the user changed, or one copied before the record was kept and differing
/// from the shipped one, is never replaced. rel is the folder's path inside the shared-files folder.
void installShipped(const QString& source, const QString& target, const QString& rel, ShippedRecord& record,
                    QSet<QString>& seen)
{
    if (!QFileInfo(target).isDir() && !ForceFolder(target).isEmpty())
        return;
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString to = target + QLatin1Char('/') + entry.fileName();
        const QString key = rel.isEmpty() ? entry.fileName() : rel + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (!entry.isSymLink())
                installShipped(entry.filePath(), to, key, record, seen);
            continue;
        }
        // The first source that ships a file provides it.
        if (key == ShippedRecordName || seen.contains(key))
            continue;
        seen.insert(key);
        const QFileInfo there(to);
        if (there.isSymLink())
            continue;
        const QByteArray shipped = fileHash(entry.filePath());
        if (shipped.isEmpty())
            continue;
        if (!there.exists()) {
            if (copyWhole(entry.filePath(), to))
                record.insert(key, shipped);
            continue;
        }
        // Decks are never replaced: the progress the user made on one is kept in files beside it
        // that belong to the version studied.
        if (!there.isFile() || entry.suffix().startsWith(QLatin1String("qz"), Qt::CaseInsensitive))
            continue;
        const QByteArray recorded = record.value(key);
        if (recorded == shipped)
            continue;
        const QByteArray current = fileHash(to);
        if (current == shipped) {
            record.insert(key, shipped);
        } else if (!recorded.isEmpty() && current == recorded) {
            if (copyWhole(entry.filePath(), to))
                record.insert(key, shipped);
        }
    }
}

} // namespace

void FixProgramFolders()
{
    AppDataDir = kit::Folders::applicationData();
    SharedFilesDir = kit::Folders::sharedFiles();
    MyFilesDir = kit::Folders::userFiles();
    // Both folders belong to this user; the program makes them when they are not there yet.
    ForceFolder(AppDataDir);
    ForceFolder(SharedFilesDir);
    ProgramSettingsPath = AppDataDir + QLatin1Char('/') + SettingsSection + QStringLiteral(".INI");
    ResetSettingsCache();
    RemoveSettingsLeftovers();
}

int RemoveSettingsLeftovers()
{
    // A write of the settings cut short by a kill leaves its temporary file, as large as the
    // settings themselves, beside them; a write still running in another copy keeps its own.
    if (ProgramSettingsPath.isEmpty())
        return 0;
    const QFileInfo settings(ProgramSettingsPath);
    const QString name = settings.fileName();
    return kit::AtomicFile::removeLeftovers(settings.absolutePath(), [&name](const QString& target) {
        return target == name || target == kit::AtomicFile::temporaryStem(name);
    });
}

void InstallSharedFiles()
{
    const QString source = kit::Folders::installedData();
    if (SharedFilesDir.isEmpty() || !QFileInfo(source).isDir())
        return;
    const QString recordPath = SharedFilesDir + QLatin1Char('/') + ShippedRecordName;
    const ShippedRecord before = readShippedRecord(recordPath);
    ShippedRecord record = before;
    QSet<QString> seen;
    installShipped(source, SharedFilesDir, QString(), record, seen);
    const QString generated = kit::Folders::generatedData();
    if (generated != source && QFileInfo(generated).isDir())
        installShipped(generated, SharedFilesDir, QString(), record, seen);
    if (record == before)
        return;
    kit::AtomicFile::write(recordPath, ShippedRecordText(record));
}

ShippedRecord ParseShippedRecord(const QByteArray& text)
{
    ShippedRecord record;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype tab = line.lastIndexOf('\t');
        if (tab <= 0)
            continue;
        // A name that is only a byte-order mark reads as no name: no file is recorded under it.
        const QString name = QString::fromUtf8(line.left(tab));
        if (!name.isEmpty())
            record.insert(name, line.mid(tab + 1).trimmed());
    }
    return record;
}

QByteArray ShippedRecordText(const ShippedRecord& record)
{
    QByteArray text;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        text += it.key().toUtf8() + '\t' + it.value() + '\n';
    return text;
}

} // namespace qm
