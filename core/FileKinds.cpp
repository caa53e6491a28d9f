/*
 * Maps a file name's extension, compared in upper case, to the read limit its reader applies, with
 * the media limit for anything not recognised.
 */
#include "core/FileKinds.h"

#include "core/MediaFiles.h"

#include <QFileInfo>

namespace qm {

kit::FileLimit FileLimitFor(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    // PictureExtensions is searched with the dot included; "photo.jpg" gives suffix "JPG" and ext
    // ".JPG".
    const QString ext = QLatin1Char('.') + suffix;
    if (suffix == QLatin1String("QZS"))
        return kit::FileLimits::PlainDeck;
    // A .~ZS backup may be of either format: the larger limit holds both.
    if (suffix == QLatin1String("QZU") || suffix == QLatin1String("~ZS"))
        return kit::FileLimits::RichDeck;
    if (suffix == QLatin1String("RTF") || suffix == QLatin1String("INT"))
        return kit::FileLimits::RtfDocument;
    if (suffix == QLatin1String("QZD") || suffix == QLatin1String("~ZD") || suffix == QLatin1String("QZG") ||
        suffix == QLatin1String("CFG") || suffix == QLatin1String("INI"))
        return kit::FileLimits::Settings;
    // JPEG counts as a picture besides whatever PictureExtensions holds.
    if (PictureExtensions().contains(ext) || suffix == QLatin1String("JPEG"))
        return kit::FileLimits::Picture;
    return kit::FileLimits::Media;
}

} // namespace qm
