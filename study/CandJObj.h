#pragma once

// Cheers and jeers: short sound or video files played as a reward after every CRate-th right
// answer and as a rebuke after every JRate-th wrong one, while the deck's options enable them.

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QWidget;

namespace qm {

namespace kit {
class MediaPlayer;
} // namespace kit

/// The cheer and jeer files of the open deck, the two answer counters, and which files have
/// been played in the current cycle (every file plays once before any plays again).
class TCandJObj {
public:
    enum class Kind { Cheer, Jeer };
    /// At most this many files of each kind are used.
    static constexpr int MaxFiles = 50;

    /// Lists the files (see ListFiles) and starts the counters at a random point, so that the
    /// first cheer or jeer comes after between 2 and rate answers. A kind with no file anywhere
    /// is switched off (EnableC or EnableJ becomes 0) after a message.
    TCandJObj();

    /// The next file of kind, picked at random among those not played yet in this cycle; the
    /// cycle starts again once its last file has been picked. Empty when there is no file.
    QString PickFile(Kind kind);
    void ResetCheers();
    void ResetJeers();

    /// Counts one right (cheer) or wrong (jeer) answer. Returns the file to play when the count
    /// reaches the rate, else empty. Reached means "at least": lowering the rate in the options
    /// below the running count makes the next answer play instead of stopping them for good.
    QString CountAnswer(Kind kind);

    /// The files named "CJC*" (cheers) or "CJJ*" (jeers) in folder, without regard to case: only
    /// regular files with a sound or video extension, by name, at most MaxFiles.
    static QStringList ListFiles(const QString& folder, Kind kind);
    /// The folder the files are taken from: CJDIR when UseCJDIR is 1, else the deck's folder; when
    /// that folder lacks either kind, the Cheers folder of the user's files for both.
    static QString CheersFolder();
    /// A rate as the counters use it: below 1 reads as 1.
    static int EffectiveRate(int rate);

    QStringList CheerFiles;
    QStringList JeerFiles;
    int CheersLeft = 0;
    int JeersLeft = 0;
    int CheerCounter = 0;
    int JeerCounter = 0;
    /// Entries 0..49: cheer k played this cycle; entries 50..99: jeer k.
    std::array<bool, 2 * MaxFiles> FileUsed{};
};

/// The cheers and jeers of the open deck; empty when none were made.
inline std::unique_ptr<TCandJObj> CheersAndJeers;

/// Makes the cheers and jeers of the open deck anew (the previous object goes first).
void CreateCheersAndJeers();
/// Frees them; nothing happens when there are none.
void FreeCheersAndJeers();

/// Counts a right answer and, when the cheer rate is reached, plays the next cheer on player and
/// returns when it has finished; a file that cannot be opened or played is skipped silently. A
/// video shows in videoArea while that is visible. Nothing happens without cheers or a player.
void PlayCheer(kit::MediaPlayer* player, QWidget* videoArea = nullptr);
/// The same for a wrong answer and the jeers.
void PlayJeer(kit::MediaPlayer* player, QWidget* videoArea = nullptr);

} // namespace qm
