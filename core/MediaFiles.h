#pragma once

// Media file location and validation: turns a stored picture or sound/video name
// into the path of an existing file by a fixed search, and checks its extension.

#include <QString>
#include <QStringList>
#include <functional>

namespace qm {

/// The extension lists, in capitals with the dot.
const QStringList& PictureExtensions();
const QStringList& AudioExtensions();
const QStringList& VideoExtensions();

/// The sound search with UseSoundDIR/SoundDIR; empty when nothing is found.
QString FindSoundFile(const QString& name);
/// The picture search with UseGraphicsDIR/GraphicsDIR; empty when nothing is found.
QString FindGraphicsFile(const QString& name);

/// Where ValidateMediaFile takes the stored name of the editor's boxes ("MMEQ", "MMEA", "MMEI",
/// "BMPEQ", "BMPEA"): the editor installs it; core never includes a form. "MM" and "BMP" are
/// read from CurrentSide, "BMPALLQ" and "BMPALLA" from the deck options AllQGraphic and AllAGraphic.
using MediaNameSource = std::function<QString(const QString& kind)>;
void SetMediaNameSource(MediaNameSource source);

/// The located path for kind, or empty after a message (missing file, type not accepted, a kind
/// that is not one of the table).
QString ValidateMediaFile(const QString& kind);
/// The same with the stored name given by the caller.
QString ValidateMediaFileNamed(const QString& kind, const QString& storedName);

/// The message that the system cannot open a media file.
void ShowCannotOpenMedia(const QString& fileName);
/// The message that a file a deck names (a picture, a hint or comment file, the introduction)
/// cannot be shown, with why: a pipe, a device or a folder in its place, a file or picture too large
/// to read. The deck goes on without it.
void ShowCannotShowFile(const QString& why);

/// The media-player download address named in the cannot-open message.
inline const QString MediaPlayerDownloadAddress =
    QStringLiteral("https://www.microsoft.com/en-us/windows/windows-media-player");

} // namespace qm
