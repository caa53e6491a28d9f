#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QEventLoop;
class QWidget;

namespace qm::kit {

/// What plays a sound or video file. The real one is Qt Multimedia; tests install a fake so that
/// no test needs a sound device or waits for a file to finish.
class MediaBackend : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Stopped, Playing, Ended, Failed };
    using QObject::QObject;
    ~MediaBackend() override = default;
    virtual bool open(const QString& path, QWidget* videoArea) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void close() = 0;
    virtual State state() const = 0;
    virtual QString errorString() const = 0;
    virtual bool hasVideo() const = 0;
    /// How far playing has got, in milliseconds; -1 when the backend cannot tell.
    virtual qint64 position() const { return -1; }
    /// How long the media lasts, in milliseconds; -1 when the backend cannot tell.
    virtual qint64 duration() const { return -1; }
    /// Why this system cannot play sound at all (it has no sound device), for a message; empty
    /// when it can.
    virtual QString soundOutputMissing() const { return QString(); }
    /// The player's verdict on playing that stands still: Ended (it stands at its end, which the
    /// framework did not say) or Failed (it does not go on; error says why). Stops the framework's
    /// playing, takes that state and emits finished().
    virtual void endAs(State state, const QString& error) = 0;

signals:
    /// Emitted when playing stops by itself: the end of the media, or an error.
    void finished();
};

/// The program's media player: open a pair's sound or video file, play it, stop it, or play it
/// and wait until it ends (the windows stay painted, but input is held back, as the study windows
/// expect). A file that cannot be played reports an error instead of throwing: open() refuses a
/// file that is missing or that the system rejects at once; a file that opened but turns out not
/// to play (the system finds no decoder for it, which it often says only after play()) is reported
/// through failed(), which every window that plays connects to its message and its buttons.
/// Playing is watched: playing that stands still at its end has ended; playing that stands still
/// elsewhere is stopped and played again once, and then fails, so no window waits for ever with
/// only Stop to press. On a system without a sound device nothing of media without a picture can
/// be heard: it fails at the first watch, or at its end when it ends sooner, naming that cause
/// (systemCannotPlay).
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    /// Opens the file; video is shown in videoArea when given. False (see errorString) when the
    /// file is missing or cannot be played.
    bool open(const QString& path, QWidget* videoArea = nullptr);
    void play();
    void stop();
    void close();
    MediaBackend::State state() const;
    QString fileName() const { return m_path; }
    QString errorString() const;
    /// Why the open file could not be heard when the cause is the system's, not the file's (no
    /// sound device); empty otherwise, and after another open.
    QString systemCannotPlay() const { return m_systemCannotPlay; }
    bool hasVideo() const;
    /// Plays and returns when the media is no longer playing: it ended, failed, stalled (see the
    /// class), or anything stopped, closed or opened the player meanwhile. Returns false when the
    /// file failed or stalled, true otherwise. Input is held back during the wait.
    bool playAndWait();
    /// Tests: how often playing is watched (default 1000 ms; 0 watches at every turn of the event
    /// loop, with no wait on the clock; negative restores the default).
    static void setWatchIntervalForTests(int milliseconds);

    /// Tests: every backend made afterwards comes from this factory (empty: Qt's). A player makes
    /// its backend when it first opens a file.
    static void setBackendFactoryForTests(std::function<MediaBackend*()> factory);
    /// Tests of the media framework's decoders on a machine without a sound device: a sound that
    /// plays silently to its end has ended, as where it is heard (false). True restores the rule.
    static void setSoundDeviceRuleForTests(bool on);

    /// Ranks out the media framework's network sources and the demuxers that follow playlists
    /// and streaming manifests (through GST_PLUGIN_FEATURE_RANK, kept with what the user set
    /// there). Must run before the framework starts: the program calls it first thing, and a
    /// player before it makes its first backend.
    static void confineFramework();

signals:
    /// Playing stopped by itself: the end of the media, or an error.
    void finished();
    /// A play() (not a playAndWait()) reached the end of the media: the window's buttons go back
    /// to Play.
    void ended();
    /// The open file cannot be played after all. Comes once per open, from the event loop (never
    /// inside open() or play()), and not for a file opened again or closed in the meantime. A
    /// playAndWait() reports by its result instead.
    void failed(const QString& fileName);

private:
    MediaBackend* backend();
    void backendFinished();
    void startWatch();
    void watchPlaying();
    /// Ends a play-and-wait in progress, if any.
    void endWait();
    /// Why nothing of the open media can be heard on this system (no sound device, and no picture
    /// to show instead); empty otherwise.
    QString soundMissing() const;

    std::unique_ptr<MediaBackend> m_backend;
    QString m_path;
    QString m_error;
    QString m_systemCannotPlay;
    // Bumped whenever a pending failure must no longer be reported (another open, a close, a
    // wait that reports the failure itself).
    quint64 m_reportGeneration = 0;
    bool m_failureReported = false;
    QEventLoop* m_wait = nullptr;
    QTimer m_watch;
    qint64 m_lastPosition = -1;
    int m_stillTurns = 0;
    bool m_playedAgain = false;
};

} // namespace qm::kit
