/*
 * Rules used when a deck is opened: the deck kind from its file extension, the introduction file
 * beside the deck, the check of a typed student ID and where a student's statistics file goes.
 * Each works on paths and text alone, taking names apart with QFileInfo.
 */
#include "main/DeckOpenRules.h"

#include "core/CompiledArchive.h"
#include "core/Globals.h"

#include <QFileInfo>

namespace qm {

int DeckFileKindFor(const QString& deckPath)
{
    const QString extension = QFileInfo(deckPath).suffix();
    // Only A to Z fold: the extensions are plain ASCII, so a Latin-1 compare is enough.
    auto is = [&](const char* name) { return extension.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("QZS") || is("QZU"))
        return fkSource;
    if (is("QZT"))
        return fkTest;
    if (is("QZZ"))
        return fkStudy;
    return -1;
}

QString IntroFileFor(const QString& deckPath)
{
    // Example: "Bio.qzs" becomes "Bio.int"; a path shorter than three characters becomes just
    // "int".
    return deckPath.left(std::max<qsizetype>(0, deckPath.size() - 3)) + QStringLiteral("int");
}

StudentIDCheck CheckStudentID(const QString& id)
{
    // Emptiness is tested before length, so an empty ID reports Empty rather than WrongLength.
    if (id.isEmpty())
        return StudentIDCheck::Empty;
    if (id.size() != 4)
        return StudentIDCheck::WrongLength;
    return IsValidStudentID(id) ? StudentIDCheck::Ok : StudentIDCheck::BadCharacters;
}

QString PerStudentStatsPath(const QString& deckPath, const QString& companionPath, const QString& id, int storeLocal,
                            bool readOnlyDeck, const QString& sharedFilesDir)
{
    // Drops four characters, the dot and a three-letter extension: "/d/Bio.qzs" with id "AB12"
    // gives "/d/BioAB12.QZD" in the last case below.
    auto withoutExtension = [](const QString& name) { return name.left(std::max<qsizetype>(0, name.size() - 4)); };
    // storeLocal 1 wins over a read-only deck; any other storeLocal value falls through to the
    // next tests.
    if (storeLocal == 1)
        return sharedFilesDir + QStringLiteral("/Data/") + withoutExtension(QFileInfo(deckPath).fileName()) + id +
               QStringLiteral(".QZD");
    if (readOnlyDeck)
        return sharedFilesDir + QStringLiteral("/QMStats/") + withoutExtension(QFileInfo(companionPath).fileName()) +
               id + QStringLiteral(".QZD");
    return withoutExtension(deckPath) + id + QStringLiteral(".QZD");
}

} // namespace qm
