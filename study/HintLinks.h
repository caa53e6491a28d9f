#pragma once

// Hints and comments of a deck are data: one routine decides what a note's text is (a web
// address, a sound or video file, a program, or text to show) and opens it the one safe way.

#include <QString>
#include <functional>

class QWidget;

namespace qm {

namespace kit {
class MediaPlayer;
class RichContent;
} // namespace kit

enum class TNoteKind {
    Empty,          // nothing to do
    Text,           // shown as text
    WebAddress,     // http, https or mailto, through the kit's URL opener
    Media,          // a found file with a sound or video extension
    Program,        // a found regular file that may be executed
    WindowsProgram, // a found ".EXE": not runnable here
    DesktopEntry,   // a found desktop entry: the desktop's opener may start the program it names
    Document,       // any other found file (a PDF, a text): the desktop's opener
};

struct TNoteTarget {
    TNoteKind kind = TNoteKind::Empty;
    QString path;     // the file itself (links followed to the end, the canonical path), or the address
    QString named;    // the found file as the note names it, when that is a link to path
    QString typeName; // what the file is, as the desktop's type database describes it ("PDF document")
};

/// Decides what a note's plain text names, without opening anything. A file is looked for as
/// the text itself (an absolute path), then by its file name in the deck's folder and in SoundDIR.
/// A link is followed to the file it ends at, and that file's name and content decide the kind:
/// a link named LESSON.PDF may lead to a script.
TNoteTarget ClassifyNoteText(const QString& text);

/// Routes a hint or comment text: true when it is ordinary text for the caller to show; false
/// when it was treated as a link (opened, played, run, declined or failed with a message).
/// player: the window's player, whose own file is opened again (not resumed) after a media note.
/// Every wait and prompt runs with the study timers stopped.
bool OpenHintLink(const QString& text, kit::MediaPlayer* player);

/// How a sound or video note is played: true when it played (or started to); when not, the
/// system's cause (no sound device) may be put in systemCause. The study windows play it to its
/// end; the pair editor starts it in its own player and carries on.
using NoteMediaPlayer = std::function<bool(const QString& path, QString* systemCause)>;

/// The same routing, with the caller's way of playing a media note. A media note that does not
/// play gets the cannot-open message; it is never handed to the desktop's default opener. A
/// program runs, and a document or desktop entry goes to the desktop's opener, only after the user
/// says Yes to a question naming what will run or open (the file a link ends at, by its full path)
/// and what kind of file it is (No is the default): the opener runs a desktop entry or a script as
/// readily as it shows a PDF.
bool OpenHintLink(const QString& text, const NoteMediaPlayer& playMedia);

/// The modal note viewer: content (work-document styles) under caption, with OK.
void ShowNoteViewer(const QString& caption, const kit::RichContent& content, QWidget* parent = nullptr);

/// A link in a study window's rich text: followed (http, https, mailto only) when EnableRTFLinks
/// is 1; anything else (a file, a relative target, another scheme) is never opened.
void FollowRichTextLink(const QString& target);

} // namespace qm
