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
void ShowCannotOpenMedia(const QString& fileName, const QString& systemCause = QString());
/// The message that a file a deck names (a picture, a hint or comment file, the introduction)
/// cannot be shown, with why: a pipe, a device or a folder in its place, a file or picture too large
/// to read. The deck goes on without it.
void ShowCannotShowFile(const QString& why);

/// The picture types the program reads, as the messages name them. WMF, SCM and CMS files are
/// still accepted as a pair's picture (decks from Windows name them) and then fail to open.
inline const QString ReadablePictureTypes = QStringLiteral("BMP, GIF, ICO, JPG, PCX and PNG");

} // namespace qm
