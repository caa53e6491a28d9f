#include "core/DeckTable.h"

#include "core/Globals.h"
#include "kit/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <optional>

namespace qm {

namespace {

struct SideFileSnapshot {
    QString folder;  // absolute, without a trailing "/"
    QSet<QString> names;
    QHash<QString, QString> byLowerName;  // decks copied from Windows: names in another case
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
    s.names = QSet<QString>(names.begin(), names.end());
    for (const QString& name : names)
        s.byLowerName.insert(name.toLower(), name);
    snapshot() = std::move(s);
}

void EndSideFileSnapshot()
{
    snapshot().reset();
}

QString FindSideFile(const QString& path)
{
    if (snapshot()) {
        const QString& folder = snapshot()->folder;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash == folder.size() && path.startsWith(folder)) {
            const QString name = path.mid(slash + 1);
            if (snapshot()->names.contains(name))
                return path;
            const QString other = snapshot()->byLowerName.value(name.toLower());
            return other.isEmpty() ? QString() : folder + QLatin1Char('/') + other;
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
        lastPrefix = deckPath.left(slash + 1) + name.left(qMax<qsizetype>(0, name.size() - 4)).toUpper();
        lastDeck = deckPath;
    }
    return lastPrefix + side + QString::number(pairNo) + ext;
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
