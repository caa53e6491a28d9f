#include "core/DeckTable.h"

#include "core/Globals.h"

#include <QFileInfo>

namespace qm {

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
    const qsizetype slash = qMax(deckPath.lastIndexOf(QLatin1Char('/')), deckPath.lastIndexOf(QLatin1Char('\\')));
    const QString folder = deckPath.left(slash + 1);
    const QString name = deckPath.mid(slash + 1);
    const QString stem = name.left(qMax<qsizetype>(0, name.size() - 4));
    return folder + stem.toUpper() + side + QString::number(pairNo) + ext;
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
