#include "core/DeckTable.h"

#include "core/DeckFileNames.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/base/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace qm {

namespace {

struct SideFileSnapshot {
    QString folder;  // absolute, without a trailing "/"
    QHash<QString, QString> byLowerName;  // decks copied from Windows: names in another case
    QSet<QString> caseTwins;              // names that another name equals but for case
    QStringList extensions;               // lower case, with the dot; few in any folder
};

std::optional<SideFileSnapshot>& snapshot()
{
    static std::optional<SideFileSnapshot> slot;
    return slot;
}

} // namespace

void BeginSideFileSnapshot(const QString& folder)
{
    SideFileSnapshot s;
    const QDir dir(folder);
    s.folder = dir.absolutePath();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString lower = name.toLower();
        const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : lower.mid(dot);
        if (!s.extensions.contains(extension))
            s.extensions.append(extension);
        const auto first = s.byLowerName.constFind(lower);
        if (first == s.byLowerName.constEnd()) {
            s.byLowerName.insert(lower, name);
        } else {
            // Names that differ in case only: each is found as spelled, others find the last.
            s.caseTwins.insert(*first);
            s.caseTwins.insert(name);
            s.byLowerName.insert(lower, name);
        }
    }
    snapshot() = std::move(s);
}

void EndSideFileSnapshot()
{
    snapshot().reset();
}

namespace {

bool extensionListed(const SideFileSnapshot& folder, QStringView extension)
{
    return std::any_of(folder.extensions.cbegin(), folder.extensions.cend(),
                       [&](const QString& e) { return extension.compare(e, Qt::CaseInsensitive) == 0; });
}

} // namespace

bool SideFileKindAbsent(QStringView extension)
{
    return snapshot() && !extensionListed(*snapshot(), extension);
}

QString FindSideFile(const QString& path)
{
    if (snapshot()) {
        const SideFileSnapshot& folderNow = *snapshot();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash == folderNow.folder.size() && path.startsWith(folderNow.folder)) {
            // A deck load asks for two side files a pair, and most folders hold none of their
            // kind: the extension settles it without building a string.
            const QStringView name = QStringView(path).mid(slash + 1);
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const QStringView extension = dot < 0 ? QStringView() : name.mid(dot);
            if (!extensionListed(folderNow, extension))
                return QString();
            const auto found = folderNow.byLowerName.constFind(name.toString().toLower());
            if (found == folderNow.byLowerName.constEnd())
                return QString();
            if (*found == name || (!folderNow.caseTwins.isEmpty() && folderNow.caseTwins.contains(name.toString())))
                return path;
            return folderNow.folder + QLatin1Char('/') + *found;
        }
    }
    if (QFileInfo::exists(path))
        return path;
    return kit::Paths::findExisting(path);
}

bool SideFileExists(const QString& path)
{
    return !FindSideFile(path).isEmpty();
}

QString ReadAnswerCode(const QString& cellText)
{
    const QString text = cellText.trimmed();
    if (text.isEmpty())
        return QString();
    const QChar first = text[0];
    QString code;
    bool isNumber = false;
    int number = 0;
    if (first == QLatin1Char('N') || first == QLatin1Char('n')) {
        code = QStringLiteral("N");
    } else if (first == QLatin1Char('A') || first == QLatin1Char('a')) {
        code = QStringLiteral("A");
    } else if (first.isDigit()) {
        number = text.toInt(&isNumber);
        // Not a number: it names no choice, rather than stopping whoever reads the pair.
        if (!isNumber)
            return QString();
        code = text;
    } else {
        code = text;
    }
    if (!(isNumber && number > 6) && code.size() > 2)
        code = code.mid(2);
    return code;
}

QString SideFilePath(const QString& deckPath, const QString& side, int pairNo, const QString& ext)
{
    // Called twice per pair while a deck loads: the folder and upper-case stem are worked out once.
    static QString lastDeck;
    static QString lastPrefix;
    if (deckPath != lastDeck) {
        const qsizetype slash =
            qMax(deckPath.lastIndexOf(QLatin1Char('/')), deckPath.lastIndexOf(QLatin1Char('\\')));
        const QString name = deckPath.mid(slash + 1);
        lastPrefix = deckPath.left(slash + 1) + DeckFileNames::key(name.left(qMax<qsizetype>(0, name.size() - 4)));
        lastDeck = deckPath;
    }
    QString path;
    path.reserve(lastPrefix.size() + side.size() + 12 + ext.size());
    path += lastPrefix;
    path += side;
    AppendNumber(path, pairNo);
    path += ext;
    return path;
}

QString RootedMediaName(const QString& name)
{
    const qsizetype slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString bare = name.mid(slash + 1);
    const QString deckFolder = QFileInfo(DeckPath).absolutePath();
    return deckFolder + QLatin1Char('/') + bare;
}

bool IsVideoName(const QString& upperName)
{
    static const char* const kVideo[] = {".AVI", ".MOV", ".MPE", ".MPEG", ".MPG", ".QT"};
    for (const char* ext : kVideo) {
        if (upperName.contains(QLatin1String(ext)))
            return true;
    }
    return false;
}

} // namespace qm
