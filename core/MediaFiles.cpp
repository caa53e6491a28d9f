/*
 * Turns the file names stored in a deck into existing files, and tells the user when a file is
 * missing, has a type the program does not accept, or cannot be played. ValidateMediaFile picks
 * the stored name for a kind code from the current side, the all-question or all-answer graphic
 * options, or the registered name source. It then hands off to ValidateMediaFileNamed, which looks
 * the name up through findFile and checks its extension against the list that KindTable gives for
 * that kind. Every failure shows a dialog and returns an empty string, so callers only test for
 * emptiness.
 */
#include "core/MediaFiles.h"

#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/PathLimits.h"
#include "core/TOstring.h"
#include "kit/base/Dialogs.h"
#include "kit/base/MediaContent.h"
#include "kit/base/Paths.h"

#include <QFileInfo>

namespace qm {

namespace {

// A function-local static, built on first use. It stays empty until SetMediaNameSource stores a
// function, and ValidateMediaFile checks that it is set before calling it.
MediaNameSource& nameSource()
{
    static MediaNameSource source;
    return source;
}

// An existing file by exact name first, then without regard to case, so decks made on Windows
// find their files. Empty when there is none (a folder of that name is not a media file).
QString existingFile(const QString& path)
{
    const QString found = kit::Paths::findExisting(path);
    return !found.isEmpty() && QFileInfo(found).isFile() ? found : QString();
}

// The file-name part of a stored name; names written on Windows use "\".
QString fileNamePart(const QString& name)
{
    // The later of the two separators wins, so mixed names work: for "a/b\\c.wav" the cut is at
    // index 3 and the result is "c.wav". With neither separator, the cut is -1 and mid(0) keeps
    // the whole name.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

// A stored name that is relative on Windows and on Linux alike ("pics/cat.jpg", "pics\\cat.jpg"):
// no leading separator and no drive letter.
bool isRelativeName(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    // The size check comes first so name[1] is never read on a one-character name. A name such as
    // "C:x.wav" counts as absolute here.
    return !(name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter());
}

QString findFile(const QString& name, int usePreferred, const QString& preferredDir)
{
    if (name.isEmpty())
        return QString();
    const QString file = fileNamePart(name);
    // A relative name with a folder part means a folder beside the deck, where the deck's author
    // put it; the stored name is looked up there.
    QString stored = name;
    // A difference between file and name means the name has a folder part. DeckDir is joined
    // without a separator, so with DeckDir "/d/" the name "pics\\cat.jpg" becomes
    // "/d/pics/cat.jpg" once the backslashes are replaced.
    if (isRelativeName(name) && file != name) {
        stored = DeckDir + name;
        stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    QStringList candidates;
    // A folder option of 1 puts the preferred folder first; any other value puts it third, after
    // the deck's folder. If preferredDir is empty, that candidate is the bare file name, which is
    // relative and is skipped below.
    if (usePreferred == 1) {
        candidates << preferredDir + file << stored << DeckDir + file << SharedFilesDir + QLatin1Char('/') + file;
    } else {
        candidates << stored << DeckDir + file << preferredDir + file << SharedFilesDir + QLatin1Char('/') + file;
    }
    // The first candidate that exists as a regular file wins, so the order above decides between
    // duplicates in different folders.
    for (const QString& candidate : candidates) {
        // A relative candidate (a bare stored name, or a folder option that is not set) would
        // depend on the process's current folder: only absolute candidates are looked up.
        if (QFileInfo(candidate).isRelative())
            continue;
        const QString found = existingFile(candidate);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

// The extension of the stored name in capitals, with its dot; empty when it has none.
QString upperExtension(const QString& name)
{
    const QString file = fileNamePart(name);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // Gives "cat.jpg" → ".JPG" and "README" → empty. A dot in the folder part, as in
    // "v1.2/readme", is ignored because fileNamePart cuts the folder off first.
    return dot < 0 ? QString() : file.mid(dot).toUpper();
}

enum class Search { Sound, Picture };
enum class Accept { Pictures, AudioVideo, AudioOnly };

// One row per accepted kind code: which folder option to search with, and which extension list to
// accept.
struct KindRow {
    const char* kind;
    Search search;
    Accept accept;
};

// A kind code missing from this table makes ValidateMediaFileNamed show its invalid-call error and
// return empty. Only the AudioOnly row gets the rejection message that names the Introduction.
constexpr KindRow KindTable[] = {
    {"MM", Search::Sound, Accept::AudioVideo},       {"MMEQ", Search::Sound, Accept::AudioVideo},
    {"MMEA", Search::Sound, Accept::AudioVideo},     {"MMEI", Search::Sound, Accept::AudioOnly},
    {"BMP", Search::Picture, Accept::Pictures},      {"BMPEQ", Search::Picture, Accept::Pictures},
    {"BMPEA", Search::Picture, Accept::Pictures},    {"BMPALLQ", Search::Picture, Accept::Pictures},
    {"BMPALLA", Search::Picture, Accept::Pictures},
};

// A linear, case-sensitive match against the table's codes.
const KindRow* findKind(const QString& kind)
{
    for (const KindRow& row : KindTable) {
        if (kind == QLatin1String(row.kind))
            return &row;
    }
    return nullptr;
}

void showWarning(const QString& caption, const TOstring& text)
{
    kit::Dialogs::message(caption, text.Text(), kit::MsgIcon::Warning);
}

} // namespace

const QStringList& PictureExtensions()
{
    // The entries are in capitals with their dot, matching what upperExtension returns.
    // QStringList::contains compares case-sensitively here, so lookups depend on that
    // upper-casing.
    static const QStringList list{QStringLiteral(".BMP"), QStringLiteral(".CMS"), QStringLiteral(".GIF"),
                                  QStringLiteral(".ICO"), QStringLiteral(".JPG"), QStringLiteral(".PCX"),
                                  QStringLiteral(".PNG"), QStringLiteral(".SCM"), QStringLiteral(".WMF")};
    return list;
}

const QStringList& AudioExtensions()
{
    static const QStringList list{QStringLiteral(".AIF"), QStringLiteral(".AIFF"), QStringLiteral(".ASF"),
                                  QStringLiteral(".AU"),  QStringLiteral(".MID"),  QStringLiteral(".MPA"),
                                  QStringLiteral(".MP2"), QStringLiteral(".MP3"),  QStringLiteral(".RMI"),
                                  QStringLiteral(".SND"), QStringLiteral(".WAV")};
    return list;
}

const QStringList& VideoExtensions()
{
    static const QStringList list{QStringLiteral(".AVI"), QStringLiteral(".MOV"), QStringLiteral(".MPE"),
                                  QStringLiteral(".MPEG"), QStringLiteral(".MPG"), QStringLiteral(".QT")};
    return list;
}

QString FindSoundFile(const QString& name)
{
    // With UseSoundDIR equal to 1, SoundDIR is searched before the deck's own folders.
    return findFile(name, UseSoundDIR, SoundDIR);
}

QString FindGraphicsFile(const QString& name)
{
    return findFile(name, UseGraphicsDIR, GraphicsDIR);
}

void SetMediaNameSource(MediaNameSource source)
{
    // Replaces any earlier source. An empty function leaves the kinds not read directly in
    // ValidateMediaFile with an empty name.
    nameSource() = std::move(source);
}

// Four kinds are read directly from program state. Any other kind in the table goes to the name
// source. A kind not in the table, or a table kind with no source set, leaves stored empty: the
// first case fails the table check, and the second ends in the missing-file warning with an empty
// name.
QString ValidateMediaFile(const QString& kind)
{
    QString stored;
    if (kind == QLatin1String("MM"))
        stored = CurrentSide.MediaFile;
    else if (kind == QLatin1String("BMP"))
        stored = CurrentSide.PictureFile;
    else if (kind == QLatin1String("BMPALLQ"))
        stored = AllQGraphic;
    else if (kind == QLatin1String("BMPALLA"))
        stored = AllAGraphic;
    else if (findKind(kind) && nameSource())
        stored = nameSource()(kind);
    return ValidateMediaFileNamed(kind, stored);
}

QString ValidateMediaFileNamed(const QString& kind, const QString& storedName)
{
    const KindRow* row = findKind(kind);
    if (!row) {
        kit::Dialogs::message(QStringLiteral("Invalid Call"), QStringLiteral("Invalid call to validate file!!"),
                              kit::MsgIcon::Error);
        return QString();
    }
    // The name is cut to MaxPathChars before the search. The cut name is both the one looked up
    // and the one shown in the messages.
    const QString name = storedName.left(MaxPathChars);
    // Only the picture rows search with the graphics folder option; the MM rows use the sound one.
    const QString found = row->search == Search::Picture ? FindGraphicsFile(name) : FindSoundFile(name);

    TOstring msg(1024);
    if (found.isEmpty()) {
        if (row->search == Search::Picture) {
            msg.AddText(QStringLiteral("Quizmark cannot locate the graphics file ") + name +
                        QStringLiteral(" referenced by the currently-displayed Question or Answer."));
            msg.AddText(QStringLiteral(" Please check its path in the Editor's Associated Files page."));
            showWarning(QStringLiteral("Missing Graphics File"), msg);
        } else {
            msg.AddText(QStringLiteral("Quizmark cannot locate the multi-media file ") + name +
                        QStringLiteral(" referenced by the currently-displayed Question or Answer."));
            msg.AddText(QStringLiteral(" Please check its path in the Editor's Associated Files page."));
            showWarning(QStringLiteral("Missing Multi-Media File"), msg);
        }
        return QString();
    }

    // The extension comes from the stored name rather than from the path that was found. A name
    // with no extension never matches any list, so it is refused.
    const QString ext = upperExtension(name);
    bool accepted = false;
    switch (row->accept) {
    case Accept::Pictures:
        accepted = PictureExtensions().contains(ext);
        break;
    case Accept::AudioVideo:
        accepted = AudioExtensions().contains(ext) || VideoExtensions().contains(ext);
        break;
    case Accept::AudioOnly:
        accepted = AudioExtensions().contains(ext);
        break;
    }
    if (!ext.isEmpty() && accepted)
        return found;

    // The message switches on the same accept value as the check above, so each warning names the
    // list that the file failed.
    switch (row->accept) {
    case Accept::Pictures:
        msg.AddText(QStringLiteral("The graphics file ") + name +
                    QStringLiteral(" referenced by the currently-displayed Question or Answer"));
        msg.AddText(QStringLiteral(" is not one of the types (") + ReadablePictureTypes + QLatin1Char(')'));
        msg.AddText(QStringLiteral(" that is compatible with Quizmark."));
        showWarning(QStringLiteral("Incompatible Graphics File"), msg);
        break;
    case Accept::AudioVideo:
        msg.AddText(QStringLiteral("The multi-media file ") + name +
                    QStringLiteral(" referenced by the currently-displayed Question or Answer"));
        msg.AddText(QStringLiteral(" is not one of the types (.AIF, .AIFF, .AU, .MID, .MPA, .MP2, .MP3,"));
        msg.AddText(QStringLiteral(" .RMI, .SND, .WAV, .AVI, .MOV, .MPE, .MPEG, .MPG, .QT) that is"));
        msg.AddText(QStringLiteral(" compatible with Quizmark"));
        showWarning(QStringLiteral("Incompatible Multi-Media File"), msg);
        break;
    case Accept::AudioOnly:
        msg.AddText(QStringLiteral("The audio file ") + name + QStringLiteral(" referenced by the Introduction"));
        msg.AddText(QStringLiteral(" is not one of the types (.AIF, .AIFF, .AU, .MID, .MPA, .MP2, .MP3,"));
        msg.AddText(QStringLiteral(" .RMI, .SND, .WAV) that is"));
        msg.AddText(QStringLiteral(" compatible with Quizmark"));
        showWarning(QStringLiteral("Incompatible Audio File"), msg);
        break;
    }
    // A file that exists but has the wrong type also returns empty, the same as a missing one.
    return QString();
}

void ShowCannotOpenMedia(const QString& fileName, const QString& systemCause)
{
    TOstring msg(1024);
    // A system cause takes priority: when one is given, neither the file's content nor its type is
    // examined.
    if (!systemCause.isEmpty()) {
        // Nothing is wrong with the file: say what is, and what to do.
        msg.AddText(QStringLiteral("Quizmark cannot play the file ") + fileName + QStringLiteral(": ") + systemCause +
                    QStringLiteral(". Connect a sound device, or start the system's sound service, and open the "
                                   "file again."));
        kit::Dialogs::message(QStringLiteral("Can't Open File"), msg.Text(), kit::MsgIcon::Error);
        return;
    }
    // The content check applies only to an existing regular file whose extension is not a
    // picture's. An empty refusal from MediaContent falls through to the generic message.
    if (!PictureExtensions().contains(upperExtension(fileName)) && QFileInfo(fileName).isFile()) {
        // A file named as a sound whose content is none: say what it is, not that plug-ins lack.
        if (const QString why = kit::MediaContent::refusal(fileName); !why.isEmpty()) {
            msg.AddText(QStringLiteral("Quizmark cannot play the file ") + fileName +
                        QStringLiteral(": it is not a sound or video file Quizmark plays (") + why + QStringLiteral(")."));
            kit::Dialogs::message(QStringLiteral("Can't Open File"), msg.Text(), kit::MsgIcon::Error);
            return;
        }
    }
    msg.AddText(QStringLiteral("Your system indicates it doesn't know how to open the file ") + fileName +
                QStringLiteral(". The file may be damaged, "));
    // The second half of the message depends only on the extension: a picture type gets the
    // readable-types hint, and anything else gets the GStreamer package hint.
    if (PictureExtensions().contains(upperExtension(fileName))) {
        msg.AddText(QStringLiteral("or be in a format Quizmark does not read: it shows pictures in the types "));
        msg.AddText(ReadablePictureTypes + QStringLiteral(", not in WMF, SCM or CMS."));
    } else {
        msg.AddText(QStringLiteral("or the GStreamer plug-ins that play this type of file are not installed. "));
        msg.AddText(QStringLiteral("Quizmark plays sound and video through GStreamer: install the packages "));
        msg.AddText(QStringLiteral("gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly "));
        msg.AddText(QStringLiteral("and gstreamer1.0-libav (and timgm6mb-soundfont for MIDI), then try again."));
    }
    kit::Dialogs::message(QStringLiteral("Can't Open File"), msg.Text(), kit::MsgIcon::Error);
}

void ShowCannotShowFile(const QString& why)
{
    kit::Dialogs::message(QStringLiteral("Cannot Show File"), why, kit::MsgIcon::Warning);
}

} // namespace qm
