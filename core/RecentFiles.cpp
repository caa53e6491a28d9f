#include "core/RecentFiles.h"

#include "core/Settings.h"

#include <QFile>
#include <sys/stat.h>

namespace qm {

namespace {

// Paths use "/" on Linux; both markers are whole folder names, with the separators around them.
constexpr QChar Sep = QLatin1Char('/');
const QString MyFilesMarker = QStringLiteral("/My Quizmark Files/");
const QString SharedFilesMarker = QStringLiteral("/Shared Quizmark Files/");
const QString Elided = QStringLiteral("...");

void writeEntries(bool includeEmpty)
{
    SettingsWriteBatch batch;
    for (int n = 1; n <= UsedFileMax; ++n) {
        if (includeEmpty || !UsedFiles[n].isEmpty())
            WriteSettingString(UsedFileKey(n), UsedFiles[n]);
    }
}

// What comes before the path itself: nothing for a plain path, the "&", digit and blanks of a
// menu caption.
QString captionPrefix(const QString& text)
{
    const qsizetype root = text.indexOf(Sep);
    return root > 0 ? text.left(root) : QString();
}

} // namespace

bool SameDeckFile(const QString& listed, const QString& path)
{
    if (listed == path)
        return true;
    if (listed.isEmpty() || listed.compare(path, Qt::CaseInsensitive) != 0)
        return false;
    // Names that differ only in capitals are two decks on Linux, and one deck on a FAT stick or
    // an SMB share, where the folder finds either spelling: the files themselves decide.
    struct stat a {}, b {};
    return ::stat(QFile::encodeName(listed).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString UsedFileKey(int n)
{
    return QStringLiteral("UsedFilePath") + QString::number(n);
}

void CountUsedFiles()
{
    UsedFileCount = 0;
    UsedFiles[0].clear();
    for (int n = 1; n <= UsedFileMax; ++n) {
        UsedFiles[n] = ReadSettingString(UsedFileKey(n));
        if (!UsedFiles[n].isEmpty())
            UsedFileCount = n;
    }
}

void AddUsedFile(const QString& path)
{
    CountUsedFiles();
    int k = UsedFileMax;
    for (int n = 1; n <= UsedFileMax; ++n) {
        if (SameDeckFile(UsedFiles[n], path))
            k = n; // the last occurrence counts
    }
    for (int n = k; n >= 2; --n)
        UsedFiles[n] = UsedFiles[n - 1];
    UsedFiles[1] = path;
    writeEntries(false);
    UsedFileCount = 0;
    for (int n = 1; n <= UsedFileMax; ++n)
        if (!UsedFiles[n].isEmpty())
            UsedFileCount = n;
}

void RemoveUsedFile(const QString& path)
{
    CountUsedFiles();
    int k = 0;
    for (int n = 1; n <= UsedFileMax; ++n) {
        if (SameDeckFile(UsedFiles[n], path))
            k = n;
    }
    if (k == 0)
        return;
    for (int n = k; n < UsedFileMax; ++n)
        UsedFiles[n] = UsedFiles[n + 1];
    UsedFiles[UsedFileMax].clear();
    writeEntries(true);
    UsedFileCount = 0;
    for (int n = 1; n <= UsedFileMax; ++n)
        if (!UsedFiles[n].isEmpty())
            UsedFileCount = n;
}

void ClearUsedFiles()
{
    for (int n = 1; n <= UsedFileMax; ++n)
        UsedFiles[n].clear();
    UsedFileCount = 0;
    writeEntries(true);
}

QString UsedFileCaption(int index)
{
    const int n = index + 1;
    if (n < 1 || n > UsedFileMax || UsedFiles[n].isEmpty())
        return QString();
    return QLatin1Char('&') + QString::number(n) + QStringLiteral("  ") + UsedFiles[n];
}

QString ShortenFilePath(const QString& text)
{
    const qsizetype last = text.lastIndexOf(Sep);
    if (last < 0)
        return text;
    const QString folder = text.left(last + 1);
    const QString name = text.mid(last + 1);

    // Below one of the program's own folders the folders above it (home, Documents,
    // .local/share/Quizmark) are left out. A menu caption, short of room, keeps its first three
    // characters (the "&", the digit and a blank) and drops the program's folder too, as "../";
    // a title or a dialog names that folder, since the user knows the path by it.
    const QString prefix = captionPrefix(text);
    for (const QString& marker : {MyFilesMarker, SharedFilesMarker}) {
        const qsizetype at = folder.indexOf(marker);
        if (at <= prefix.size())
            continue;
        if (!prefix.isEmpty())
            return text.left(3) + QStringLiteral("..") + Sep + folder.mid(at + marker.size()) + name;
        return Elided + folder.mid(at) + name;
    }

    // Keep the first component and up to three more; shorten only when more folders follow.
    if (folder.count(Sep) < 5)
        return text;
    qsizetype end = folder.indexOf(Sep); // end of the first component
    for (int i = 0; i < 3; ++i)
        end = folder.indexOf(Sep, end + 1);
    const QString kept = folder.left(end + 1);
    if (folder.indexOf(Sep, end + 1) < 0)
        return text;
    return kept + Elided + Sep + name;
}

QString ShownDeckName(const QString& text, int fileKind)
{
    if (text.size() < 2 || (fileKind != fkStudy && fileKind != fkTest))
        return text;
    const QChar letter = fileKind == fkTest ? QLatin1Char('t') : QLatin1Char('z');
    QString shown = text;
    shown[shown.size() - 1] = shown[shown.size() - 2].isUpper() ? letter.toUpper() : letter;
    return shown;
}

} // namespace qm
