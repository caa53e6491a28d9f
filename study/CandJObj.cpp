#include "study/CandJObj.h"

#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/MediaFiles.h"
#include "kit/base/Dialogs.h"
#include "kit/media/MediaPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace qm {

namespace {

QString namePrefix(TCandJObj::Kind kind)
{
    return kind == TCandJObj::Kind::Cheer ? QStringLiteral("CJC") : QStringLiteral("CJJ");
}

bool isMediaFile(const QFileInfo& info)
{
    const QString extension = QLatin1Char('.') + info.suffix().toUpper();
    return AudioExtensions().contains(extension) || VideoExtensions().contains(extension);
}

bool isVideoFile(const QString& path)
{
    return VideoExtensions().contains(QLatin1Char('.') + QFileInfo(path).suffix().toUpper());
}

// The file is opened and played to its end on the caller's player. A file that cannot be opened
// or played is passed over without a message: a reward sound is not worth interrupting the study.
// The study windows wrap the whole cheer or jeer in their timer guard, so that no answer tick
// hides the window or stops the sound while it plays.
void playToEnd(kit::MediaPlayer* player, const QString& path, QWidget* videoArea)
{
    if (path.isEmpty())
        return;
    QWidget* area = isVideoFile(path) && videoArea && videoArea->isVisible() ? videoArea : nullptr;
    if (player->open(path, area))
        player->playAndWait();
}

void playCounted(TCandJObj::Kind kind, kit::MediaPlayer* player, QWidget* videoArea)
{
    if (!CheersAndJeers || !player)
        return;
    // Counted and picked before playing: the object is not touched again after the wait, in which
    // the deck might have been closed.
    const QString path = CheersAndJeers->CountAnswer(kind);
    playToEnd(player, path, videoArea);
}

} // namespace

TCandJObj::TCandJObj()
{
    CheerCounter = ShuffledRandom(EffectiveRate(CRate) - 1, 1) + 1;
    JeerCounter = ShuffledRandom(EffectiveRate(JRate) - 1, 0) + 1;

    const QString folder = CheersFolder();
    CheerFiles = ListFiles(folder, Kind::Cheer);
    JeerFiles = ListFiles(folder, Kind::Jeer);
    CheersLeft = static_cast<int>(CheerFiles.size());
    JeersLeft = static_cast<int>(JeerFiles.size());

    if (CheersLeft > 0) {
        ResetCheers();
    } else {
        kit::Dialogs::show(QStringLiteral("This file does not have at least one Cheer available.  The Enable Cheers "
                                          "option will be deselected."));
        EnableC = 0;
    }
    if (JeersLeft > 0) {
        ResetJeers();
    } else {
        kit::Dialogs::show(QStringLiteral("This file does not have at least one Jeer available.  The Enable Jeers "
                                          "option will be deselected."));
        EnableJ = 0;
    }
}

int TCandJObj::EffectiveRate(int rate)
{
    return rate < 1 ? 1 : rate;
}

QStringList TCandJObj::ListFiles(const QString& folder, Kind kind)
{
    QStringList files;
    if (folder.isEmpty())
        return files;
    // Name filters match without regard to case unless asked otherwise, so decks copied from
    // Windows with "cjc01.WAV" work. Folders, sockets, pipes and files of other types (a
    // "CJC readme.txt") are never handed to the player.
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList({namePrefix(kind) + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : entries) {
        if (!info.isFile() || !isMediaFile(info))
            continue;
        files.append(info.absoluteFilePath());
        if (files.size() == MaxFiles)
            break;
    }
    return files;
}

QString TCandJObj::CheersFolder()
{
    QString folder;
    if (UseCJDIR == 1)
        folder = CJDIR;
    else if (!DeckPath.isEmpty())
        folder = QFileInfo(DeckPath).absolutePath();
    if (folder.isEmpty() || ListFiles(folder, Kind::Cheer).isEmpty() || ListFiles(folder, Kind::Jeer).isEmpty())
        folder = MyFilesDir.isEmpty() ? QString() : MyFilesDir + QStringLiteral("/Cheers");
    return folder;
}

void TCandJObj::ResetCheers()
{
    CheersLeft = static_cast<int>(CheerFiles.size());
    std::fill(FileUsed.begin(), FileUsed.begin() + MaxFiles, false);
}

void TCandJObj::ResetJeers()
{
    JeersLeft = static_cast<int>(JeerFiles.size());
    std::fill(FileUsed.begin() + MaxFiles, FileUsed.end(), false);
}

QString TCandJObj::PickFile(Kind kind)
{
    const bool cheer = kind == Kind::Cheer;
    const QStringList& files = cheer ? CheerFiles : JeerFiles;
    int& left = cheer ? CheersLeft : JeersLeft;
    const int base = cheer ? 0 : MaxFiles;
    if (files.isEmpty() || left <= 0)
        return QString();

    const int k = ShuffledRandom(left, 1);
    int clear = -1;
    int chosen = -1;
    for (int j = 0; j < files.size(); ++j) {
        if (FileUsed[static_cast<size_t>(base + j)])
            continue;
        if (++clear == k) {
            chosen = j;
            break;
        }
    }
    if (chosen < 0)
        return QString();  // the flags and the count disagree: nothing sensible to play

    FileUsed[static_cast<size_t>(base + chosen)] = true;
    if (--left == 0) {
        if (cheer)
            ResetCheers();
        else
            ResetJeers();
    }
    return files[chosen];
}

QString TCandJObj::CountAnswer(Kind kind)
{
    const bool cheer = kind == Kind::Cheer;
    int& counter = cheer ? CheerCounter : JeerCounter;
    if (counter >= EffectiveRate(cheer ? CRate : JRate)) {
        counter = 1;
        return PickFile(kind);
    }
    ++counter;
    return QString();
}

void CreateCheersAndJeers()
{
    // One object at a time: a second creation (a deck opened again, the options switching a kind
    // on) replaces the first and starts its counters and cycles afresh.
    CheersAndJeers.reset();
    CheersAndJeers = std::make_unique<TCandJObj>();
}

void FreeCheersAndJeers()
{
    CheersAndJeers.reset();
}

void PlayCheer(kit::MediaPlayer* player, QWidget* videoArea)
{
    playCounted(TCandJObj::Kind::Cheer, player, videoArea);
}

void PlayJeer(kit::MediaPlayer* player, QWidget* videoArea)
{
    playCounted(TCandJObj::Kind::Jeer, player, videoArea);
}

} // namespace qm
