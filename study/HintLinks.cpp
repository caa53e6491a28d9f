/*
 * Decides what a hint or comment text names and acts on it. ClassifyNoteText trims the text and
 * recognises a web address by its scheme. Otherwise it looks for a file by the text, then by its
 * name in DeckDir and SoundDIR, follows links to the canonical file, and sorts that file by
 * extension, MIME type and execute bit. OpenHintLink switches on that kind: text is handed back to
 * the caller, and web addresses go straight to the shell opener. Programs, documents and desktop
 * entries go to the shell only after a question whose default is No, and media goes to the
 * caller's play function. Prompts, the program run and media playing happen inside StudyTimerGuard
 * scopes.
 */
#include "study/HintLinks.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/MediaFiles.h"
#include "kit/base/Dialogs.h"
#include "kit/media/MediaPlayer.h"
#include "kit/base/Paths.h"
#include "kit/base/RichDocument.h"
#include "kit/base/Shell.h"
#include "study/StudyTimerGuard.h"
#include "study/StudyView.h"

#include <memory>

namespace qm {

namespace {

bool isWebAddress(const QString& text)
{
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool hasMediaExtension(const QString& path)
{
    // The extension is taken from the file name alone, uppercased with its dot ("song.ogg" gives
    // ".OGG"); a name without a dot is never media. more adds extensions that are checked beside
    // the audio and video lists.
    const QString name = QFileInfo(path).fileName().toUpper();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = name.mid(dot);
    static const QStringList more{QStringLiteral(".OGG"),  QStringLiteral(".OGA"), QStringLiteral(".FLAC"),
                                  QStringLiteral(".M4A"),  QStringLiteral(".WMA"), QStringLiteral(".MIDI"),
                                  QStringLiteral(".MP4"),  QStringLiteral(".WMV"), QStringLiteral(".OGV"),
                                  QStringLiteral(".WEBM"), QStringLiteral(".MKV")};
    return AudioExtensions().contains(ext) || VideoExtensions().contains(ext) || more.contains(ext);
}

QString foundFile(const QString& text)
{
    // A text spanning lines is never taken as a file name, so it stays text.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return QString();
    // name is the last path component, so "sounds/a.ogg" is also looked for as a.ogg in DeckDir
    // and then in SoundDIR. An absolute text is tried before either folder, and the first
    // candidate that exists as a regular file wins.
    const QString name = QFileInfo(kit::Paths::fromWindows(text)).fileName();
    QStringList candidates;
    if (QFileInfo(kit::Paths::fromWindows(text)).isAbsolute())
        candidates << kit::Paths::fromWindows(text);
    if (!name.isEmpty()) {
        // Only absolute folders: a relative one would depend on the program's working folder.
        for (const QString& folder : {DeckDir, SoundDIR}) {
            if (!folder.isEmpty() && QFileInfo(folder).isAbsolute())
                candidates << QDir::cleanPath(folder + QLatin1Char('/') + name);
        }
    }
    for (const QString& candidate : candidates) {
        const QString found = kit::Paths::findExisting(candidate);
        // isFile keeps a folder with a matching name from being taken as the note's file.
        if (!found.isEmpty() && QFileInfo(found).isFile())
            return QFileInfo(found).absoluteFilePath();
    }
    return QString();
}

// Plays a media note to its end in the caller's player, or in a temporary one that is destroyed on
// return. A file that was playing is closed first and opened again afterwards, but it is not
// restarted. systemCause is written only when playing fails.
bool playToTheEnd(const QString& path, kit::MediaPlayer* player, QString* systemCause)
{
    std::unique_ptr<kit::MediaPlayer> own;
    if (!player) {
        own = std::make_unique<kit::MediaPlayer>();
        player = own.get();
    }
    QString resume;
    // Only a file in the Playing state is remembered; a paused or stopped one is not opened again.
    if (player->state() == kit::MediaBackend::State::Playing)
        resume = player->fileName();
    player->close();
    bool ok = false;
    {
        StudyTimerGuard guard;
        // playAndWait runs only when open succeeds, and the guard covers just the open and the
        // play.
        ok = player->open(path) && player->playAndWait();
    }
    if (!ok)
        *systemCause = player->systemCannotPlay();
    player->close();
    if (!resume.isEmpty())
        player->open(resume);
    return ok;
}

/// What an executable file is, told from its first bytes (never from its name, which a study
/// file's author chooses): an ELF program, a script with the interpreter its "#!" line names, or
/// neither.
QString describeExecutable(const QString& path)
{
    // 256 bytes bound both the read and the interpreter line that is shown.
    constexpr qint64 HeadBytes = 256;
    QFile file;
    QByteArray head;
    // When the open fails, head stays empty and the result is the "neither" text.
    if (kit::Paths::openRegular(file, path, nullptr, nullptr, kit::Paths::Links::NoLinks))
        head = file.read(HeadBytes);
    if (head.startsWith("\x7f" "ELF"))
        return QStringLiteral("ELF program");
    if (head.startsWith("#!")) {
        qsizetype end = head.indexOf('\n');
        // The interpreter is the rest of the first line after "#!", trimmed; "#!/bin/sh\n" gives
        // "/bin/sh", and with no newline in head it is everything read.
        QByteArray line = head.mid(2, end < 0 ? -1 : end - 2).trimmed();
        // Only what can be shown as it is: printable ASCII, within the bytes read.
        QString interpreter;
        for (const char c : line)
            interpreter += (c >= 0x20 && c < 0x7f) ? QLatin1Char(c) : QLatin1Char('?');
        // "..." marks an interpreter line cut off by the 256-byte read.
        if (end < 0 && head.size() == HeadBytes)
            interpreter += QStringLiteral("...");
        return interpreter.isEmpty() ? QStringLiteral("script without an interpreter")
                                     : QStringLiteral("script run by ") + interpreter;
    }
    return QStringLiteral("executable file that is neither an ELF program nor a script");
}

/// The one question before a note's program runs or its file goes to the desktop: it names the
/// file that will run or open and what kind of file it is, and No is the default. The caller holds
/// the study timers for the question and what follows it.
bool askBeforeOpening(const TNoteTarget& target, const QString& caption, const QString& action, const QString& advice)
{
    QString text = QStringLiteral("This study file asks to %1\n\n%2\n\n").arg(action, target.path);
    if (!target.typeName.isEmpty())
        text += QStringLiteral("It is a file of the type \"%1\".  ").arg(target.typeName);
    if (!target.named.isEmpty())
        text += QStringLiteral("The study file names it through the link %1.  ").arg(target.named);
    if (!target.typeName.isEmpty() || !target.named.isEmpty())
        text += QStringLiteral("\n\n");
    // Only an explicit Yes returns true; closing the box or taking the default No declines.
    return kit::Dialogs::question(caption, text + advice, kit::MsgResult::No) == kit::MsgResult::Yes;
}

} // namespace

TNoteTarget ClassifyNoteText(const QString& rawText)
{
    // Surrounding spaces are dropped so that they do not stop the address or file match.
    const QString text = rawText.trimmed();
    if (text.isEmpty())
        return {TNoteKind::Empty, QString(), QString(), QString()};
    if (isWebAddress(text))
        return {TNoteKind::WebAddress, text, QString(), QString()};
    const QString found = foundFile(text);
    // What runs or opens is the file a link ends at: its name and content decide, not the link's.
    const QString target = found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
    if (target.isEmpty())
        return {TNoteKind::Text, QString(), QString(), QString()};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(target);
    // named is kept only when the found path differs from the canonical one, such as a link, so
    // the question can show both.
    TNoteTarget note{TNoteKind::Document, target, found != target ? found : QString(), type.comment()};
    // The order of the tests decides the kind: an ".EXE" is refused even when it is executable,
    // and a media extension wins over the execute bit, so an executable "x.ogg" is played, not
    // run.
    if (target.endsWith(QLatin1String(".EXE"), Qt::CaseInsensitive))
        note.kind = TNoteKind::WindowsProgram;
    else if (hasMediaExtension(target))
        note.kind = TNoteKind::Media;
    // A desktop entry is not started as a program (it is not one), whatever its mode bits say;
    // the desktop's opener starts the program it names.
    else if (target.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive) ||
             type.inherits(QStringLiteral("application/x-desktop")))
        note.kind = TNoteKind::DesktopEntry;
    else if (QFileInfo(target).isExecutable()) {
        note.kind = TNoteKind::Program;
        // For a program, the MIME comment is replaced by the description read from the file's
        // first bytes.
        note.typeName = describeExecutable(target);
    }
    return note;
}

bool OpenHintLink(const QString& text, kit::MediaPlayer* player)
{
    // Adapts the player to the NoteMediaPlayer form: the note is played to its end in that player,
    // or in a temporary one when player is null.
    return OpenHintLink(text, [player](const QString& path, QString* systemCause) {
        return playToTheEnd(path, player, systemCause);
    });
}

bool OpenHintLink(const QString& text, const NoteMediaPlayer& playMedia)
{
    const TNoteTarget target = ClassifyNoteText(text);
    switch (target.kind) {
    case TNoteKind::Empty:
        // Empty text is not shown, and Text returns true so that the caller shows it.
        return false;
    case TNoteKind::Text:
        return true;
    case TNoteKind::WebAddress:
        // A web address is opened without a question, and only a failure is reported.
        if (!kit::Shell::openUrl(target.path))
            ShowCannotOpenMedia(target.path);
        return false;
    case TNoteKind::WindowsProgram: {
        StudyTimerGuard guard;
        kit::Dialogs::message(QStringLiteral("Program Not Run"),
                              target.path + QStringLiteral(" is a Windows program and cannot be run here."),
                              kit::MsgIcon::Information);
        return false;
    }
    case TNoteKind::Program: {
        StudyTimerGuard guard;
        // The program runs only after Yes, with no arguments; a negative result from RunAndWait
        // brings up the cannot-open message.
        if (askBeforeOpening(target, QStringLiteral("Run Program"), QStringLiteral("run the program"),
                             QStringLiteral("Run it only when you trust the study file.  Run this program now?")) &&
            RunAndWait(target.path, {}) < 0)
            ShowCannotOpenMedia(target.path);
        return false;
    }
    case TNoteKind::DesktopEntry:
    case TNoteKind::Document: {
        StudyTimerGuard guard;
        const bool entry = target.kind == TNoteKind::DesktopEntry;
        const QString action = entry ? QStringLiteral("open the desktop entry") : QStringLiteral("open the file");
        const QString advice =
            entry ? QStringLiteral("A desktop entry can start a program.  Open it only when you trust the study "
                                   "file.  Open this desktop entry now?")
                  : QStringLiteral("It opens with the program your desktop has for it.  Open it only when you "
                                   "trust the study file.  Open this file now?");
        if (askBeforeOpening(target, QStringLiteral("Open File"), action, advice) && !kit::Shell::openFile(target.path))
            ShowCannotOpenMedia(target.path);
        return false;
    }
    case TNoteKind::Media: {
        QString systemCause;
        // A missing play function counts as a failure, and the guard covers only the message;
        // playToTheEnd holds its own guard while playing.
        if (!playMedia || !playMedia(target.path, &systemCause)) {
            StudyTimerGuard guard;
            ShowCannotOpenMedia(target.path, systemCause);
        }
        return false;
    }
    }
    // Reached only for a value that the switch does not name.
    return false;
}

void ShowNoteViewer(const QString& caption, const kit::RichContent& content, QWidget* parent)
{
    // The guard covers the whole modal viewer, from building it to closing it.
    StudyTimerGuard guard;
    QDialog viewer(parent);
    viewer.setObjectName(QStringLiteral("TFMyAnswer"));
    viewer.setWindowTitle(caption);
    viewer.resize(480, 320);
    auto* layout = new QVBoxLayout(&viewer);
    auto* memo = new QTextBrowser(&viewer);
    memo->setObjectName(QStringLiteral("Memo1"));
    // With setOpenLinks(false), clicking a link in the note does not navigate the browser away
    // from the note.
    memo->setOpenLinks(false);
    ShowRichContent(memo, content, false);
    layout->addWidget(memo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &viewer);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BBOK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &viewer, &QDialog::accept);
    layout->addWidget(buttons);
    kit::Dialogs::execModal(&viewer);
}

void FollowRichTextLink(const QString& target)
{
    // Only a value of exactly 1 turns links on; any other value drops every link.
    if (EnableRTFLinks != 1)
        return;
    const QString address = target.trimmed();
    // Any other scheme, a file or a relative target returns silently, with no message.
    if (!isWebAddress(address))
        return;
    if (!kit::Shell::openUrl(address))
        ShowCannotOpenMedia(address);
}

} // namespace qm
