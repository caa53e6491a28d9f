#include "study/HintLinks.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/MediaFiles.h"
#include "kit/Dialogs.h"
#include "kit/MediaPlayer.h"
#include "kit/Paths.h"
#include "kit/RichDocument.h"
#include "kit/Shell.h"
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
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return QString();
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
        if (!found.isEmpty() && QFileInfo(found).isFile())
            return QFileInfo(found).absoluteFilePath();
    }
    return QString();
}

bool playToTheEnd(const QString& path, kit::MediaPlayer* player)
{
    std::unique_ptr<kit::MediaPlayer> own;
    if (!player) {
        own = std::make_unique<kit::MediaPlayer>();
        player = own.get();
    }
    QString resume;
    if (player->state() == kit::MediaBackend::State::Playing)
        resume = player->fileName();
    player->close();
    bool ok = false;
    {
        StudyTimerGuard guard;
        ok = player->open(path) && player->playAndWait();
    }
    player->close();
    if (!resume.isEmpty())
        player->open(resume);
    return ok;
}

} // namespace

TNoteTarget ClassifyNoteText(const QString& rawText)
{
    const QString text = rawText.trimmed();
    if (text.isEmpty())
        return {TNoteKind::Empty, QString()};
    if (isWebAddress(text))
        return {TNoteKind::WebAddress, text};
    const QString found = foundFile(text);
    if (found.isEmpty())
        return {TNoteKind::Text, QString()};
    if (found.endsWith(QLatin1String(".EXE"), Qt::CaseInsensitive))
        return {TNoteKind::WindowsProgram, found};
    if (hasMediaExtension(found))
        return {TNoteKind::Media, found};
    // A desktop entry is not started as a program (it is not one), whatever its mode bits say.
    if (QFileInfo(found).isExecutable() && !found.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return {TNoteKind::Program, found};
    return {TNoteKind::Document, found};
}

bool OpenHintLink(const QString& text, kit::MediaPlayer* player)
{
    return OpenHintLink(text, [player](const QString& path) { return playToTheEnd(path, player); });
}

bool OpenHintLink(const QString& text, const NoteMediaPlayer& playMedia)
{
    const TNoteTarget target = ClassifyNoteText(text);
    switch (target.kind) {
    case TNoteKind::Empty:
        return false;
    case TNoteKind::Text:
        return true;
    case TNoteKind::WebAddress:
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
        const kit::MsgResult answer = kit::Dialogs::question(
            QStringLiteral("Run Program"),
            QStringLiteral("This study file asks to run the program\n\n") + target.path +
                QStringLiteral("\n\nRun it only when you trust the study file.  Run this program now?"),
            kit::MsgResult::No);
        if (answer == kit::MsgResult::Yes && RunAndWait(target.path, {}) < 0)
            ShowCannotOpenMedia(target.path);
        return false;
    }
    case TNoteKind::Document: {
        StudyTimerGuard guard;
        const kit::MsgResult answer = kit::Dialogs::question(
            QStringLiteral("Open File"),
            QStringLiteral("This study file asks to open the file\n\n") + target.path +
                QStringLiteral("\n\nwith the program your desktop has for it.  Open it only when you trust the "
                               "study file.  Open this file now?"),
            kit::MsgResult::No);
        if (answer == kit::MsgResult::Yes && !kit::Shell::openFile(target.path))
            ShowCannotOpenMedia(target.path);
        return false;
    }
    case TNoteKind::Media:
        if (!playMedia || !playMedia(target.path)) {
            StudyTimerGuard guard;
            ShowCannotOpenMedia(target.path);
        }
        return false;
    }
    return false;
}

void ShowNoteViewer(const QString& caption, const kit::RichContent& content, QWidget* parent)
{
    StudyTimerGuard guard;
    QDialog viewer(parent);
    viewer.setObjectName(QStringLiteral("TFMyAnswer"));
    viewer.setWindowTitle(caption);
    viewer.resize(480, 320);
    auto* layout = new QVBoxLayout(&viewer);
    auto* memo = new QTextBrowser(&viewer);
    memo->setObjectName(QStringLiteral("Memo1"));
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
    if (EnableRTFLinks != 1)
        return;
    const QString address = target.trimmed();
    if (!isWebAddress(address))
        return;
    if (!kit::Shell::openUrl(address))
        ShowCannotOpenMedia(address);
}

} // namespace qm
