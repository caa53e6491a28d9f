#include "kit/media/MediaPlayer.h"

#include "kit/base/MediaContent.h"
#include "kit/base/Paths.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>


#include <algorithm>
#include <cstdlib>

namespace qm::kit {

namespace {

std::function<MediaBackend*()>& factorySlot()
{
    static std::function<MediaBackend*()> factory;
    return factory;
}

/// The media framework's parts that fetch from the network or follow the addresses a playlist
/// or streaming manifest names: ranked out, so that a pair's file is only ever played from its
/// own bytes.
const char* const ConfinedFeatures[] = {
    "souphttpsrc", "curlhttpsrc", "neonhttpsrc", "rtspsrc", "rtmpsrc", "rtmp2src", "srtsrc", "srtpdec",
    "udpsrc", "tcpclientsrc", "giosrc", "hlsdemux", "hlsdemux2", "dashdemux", "dashdemux2",
    "mssdemux", "mssdemux2", "playlistdemux", "webrtcbin", "uridownloader",
};

constexpr int DefaultWatchInterval = 1000;
// Watches in a row that playing may stand still (away from its end) before it is played again,
// and then before it fails. A new user's first file may take a moment while the framework
// starts; a tiny file stalled by the framework never moves.
constexpr int StillTurnsBeforePlayingAgain = 3;
constexpr int StillTurnsBeforeFailing = 5;
// The framework's last position of a file may fall a frame short of its duration.
constexpr qint64 EndSlackMilliseconds = 250;

const QString NoSoundDeviceText =
    QStringLiteral("this system has no sound device (no audio output was found), so no sound can be played");

bool& soundDeviceRule()
{
    static bool on = true;
    return on;
}

int& watchInterval()
{
    static int milliseconds = DefaultWatchInterval;
    return milliseconds;
}

class QtMediaBackend : public MediaBackend {
public:
    QtMediaBackend()
    {
        m_player.setAudioOutput(&m_audio);
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia) {
                m_state = State::Ended;
                emit finished();
            } else if (status == QMediaPlayer::InvalidMedia && m_state != State::Closed) {
                m_state = State::Failed;
                emit finished();
            }
        });
        connect(&m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
            if (m_state == State::Closed)
                return;
            // The first error names the cause ("missing a plug-in"); the ones after it only follow.
            if (m_error.isEmpty())
                m_error = text;
            m_state = State::Failed;
            emit finished();
        });
    }
    ~QtMediaBackend() override
    {
        close();
        m_player.setVideoOutput(static_cast<QObject*>(nullptr));
        delete m_video;
    }

    bool open(const QString& path, QWidget* videoArea) override
    {
        close();
        if (videoArea)
            showVideoIn(videoArea);
        m_error.clear();
        // Qt's player keeps the error of the file before (error() is not reset by a new source):
        // only an error it signals from here on is this file's.
        m_state = State::Stopped;
        m_player.setSource(QUrl::fromLocalFile(path));
        return m_state != State::Failed;
    }
    void play() override
    {
        if (m_state == State::Failed || m_state == State::Closed)
            return;
        m_state = State::Playing;
        m_player.play();
    }
    void stop() override
    {
        m_player.stop();
        if (m_state == State::Playing || m_state == State::Ended)
            m_state = State::Stopped;
    }
    void close() override
    {
        m_player.stop();
        m_player.setSource(QUrl());
        if (m_video)
            m_video->hide();
        m_state = State::Closed;
    }
    State state() const override { return m_state; }
    QString errorString() const override { return m_error; }
    bool hasVideo() const override { return m_player.hasVideo(); }
    qint64 position() const override { return m_player.position(); }
    qint64 duration() const override { return m_player.duration(); }
    QString soundOutputMissing() const override
    {
        // Without a device the framework does not fail: it plays a sound silently to its end, or
        // stands still.
        if (QMediaDevices::audioOutputs().isEmpty() || QMediaDevices::defaultAudioOutput().isNull())
            return NoSoundDeviceText;
        return QString();
    }
    void endAs(State state, const QString& error) override
    {
        m_player.stop();
        m_state = state;
        if (m_error.isEmpty())
            m_error = error;
        emit finished();
    }

private:
    // One video widget for the player's life, moved to the area each file asks for. A new video
    // widget gets its drawing surface only when it is first shown, after the file was handed to
    // the framework, and Qt 6.4 then swaps the framework's video sink under the loading file: in
    // a real window about every other MPEG or QuickTime file stalled (black, paused with playing
    // pending) or failed with "Internal data stream error".
    void showVideoIn(QWidget* area)
    {
        if (!m_video) {
            m_video = new QVideoWidget(area);
            m_player.setVideoOutput(m_video.data());
        } else if (m_video->parentWidget() != area) {
            if (QWidget* before = m_video->parentWidget(); before && before->layout())
                before->layout()->removeWidget(m_video);
            m_video->setParent(area);
        }
        if (!area->layout())
            new QVBoxLayout(area);
        if (area->layout()->indexOf(m_video) < 0)
            area->layout()->addWidget(m_video);
        m_video->show();
    }

    QMediaPlayer m_player;
    QAudioOutput m_audio;
    // Its area may go before the player does.
    QPointer<QVideoWidget> m_video;
    State m_state = State::Closed;
    QString m_error;
};

} // namespace

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent)
{
    connect(&m_watch, &QTimer::timeout, this, &MediaPlayer::watchPlaying);
}

MediaBackend* MediaPlayer::backend()
{
    // Qt's player starts the whole media framework (GStreamer, its plugin scan, the audio
    // server connection): a window that may never play a sound does not pay for that at start-up.
    if (!m_backend) {
        confineFramework();
        m_backend.reset(factorySlot() ? factorySlot()() : new QtMediaBackend);
        connect(m_backend.get(), &MediaBackend::finished, this, &MediaPlayer::backendFinished);
    }
    return m_backend.get();
}

void MediaPlayer::backendFinished()
{
    if (m_backend && m_backend->state() == MediaBackend::State::Ended) {
        // Played to its end before the first watch, silently: nothing was heard.
        if (const QString why = soundMissing(); !why.isEmpty()) {
            m_systemCannotPlay = why;
            m_backend->endAs(MediaBackend::State::Failed, why); // finishes it again, as failed
            return;
        }
    }
    m_watch.stop();
    const bool waited = m_wait != nullptr;
    endWait();
    emit finished();
    if (!waited && m_backend && m_backend->state() == MediaBackend::State::Ended)
        emit ended();
    if (!m_backend || m_backend->state() != MediaBackend::State::Failed || m_failureReported || waited)
        return;
    // Qt's player says the same failure several times (an error, a second error, the invalid-media
    // status): one message. Queued, so that the window's reaction (a modal message) never runs
    // inside the media framework's own signal.
    m_failureReported = true;
    const quint64 generation = m_reportGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_reportGeneration && state() == MediaBackend::State::Failed)
                emit failed(m_path);
        },
        Qt::QueuedConnection);
}

MediaPlayer::~MediaPlayer()
{
    endWait();
    // The framework may still say something while it closes: not to a player half gone.
    if (m_backend)
        m_backend->disconnect(this);
    m_backend.reset();
}

void MediaPlayer::setBackendFactoryForTests(std::function<MediaBackend*()> factory)
{
    factorySlot() = std::move(factory);
}

void MediaPlayer::setSoundDeviceRuleForTests(bool on)
{
    soundDeviceRule() = on;
}

void MediaPlayer::setWatchIntervalForTests(int milliseconds)
{
    watchInterval() = milliseconds >= 0 ? milliseconds : DefaultWatchInterval;
}

void MediaPlayer::confineFramework()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QByteArray ranks = qgetenv("GST_PLUGIN_FEATURE_RANK");
    for (const char* feature : ConfinedFeatures) {
        if (!ranks.isEmpty())
            ranks += ',';
        ranks += feature;
        ranks += ":NONE";
    }
    qputenv("GST_PLUGIN_FEATURE_RANK", ranks);
}

bool MediaPlayer::open(const QString& path, QWidget* videoArea)
{
    m_watch.stop();
    endWait();
    ++m_reportGeneration;
    m_failureReported = false;
    m_path = path;
    m_error.clear();
    m_systemCannotPlay.clear();
    if (!QFileInfo::exists(path)) {
        m_error = QStringLiteral("The file %1 does not exist.").arg(path);
        return false;
    }
    // A pipe or a device would hold the player (and a play-and-wait) until someone writes into it.
    if (!Paths::isRegularFile(path)) {
        m_error = QStringLiteral("The file %1 is not a regular file (it is a pipe, a device or a folder).").arg(path);
        return false;
    }
    // The framework decides by content, whatever the name says: a "sound" that is a playlist or a
    // streaming manifest would have it fetch from the web or open whatever file the list names.
    if (const QString why = MediaContent::refusal(path); !why.isEmpty()) {
        m_error = QStringLiteral("The file %1 is not a sound or video file Quizmark plays: %2.").arg(path, why);
        return false;
    }
    if (!backend()->open(path, videoArea)) {
        // The caller tells the user from the result; not a second time through failed().
        ++m_reportGeneration;
        m_failureReported = true;
        m_error = m_backend->errorString();
        return false;
    }
    m_playedAgain = false;
    return true;
}

// Until a file has been opened there is no backend, and nothing to play, stop or close.

void MediaPlayer::play()
{
    if (!m_backend)
        return;
    m_backend->play();
    startWatch();
}

void MediaPlayer::stop()
{
    m_watch.stop();
    if (m_backend)
        m_backend->stop();
    endWait();
}

void MediaPlayer::close()
{
    m_watch.stop();
    ++m_reportGeneration;
    if (m_backend)
        m_backend->close();
    endWait();
}

MediaBackend::State MediaPlayer::state() const
{
    return m_backend ? m_backend->state() : MediaBackend::State::Closed;
}

QString MediaPlayer::errorString() const
{
    if (!m_error.isEmpty() || !m_backend)
        return m_error;
    return m_backend->errorString();
}

bool MediaPlayer::hasVideo() const
{
    return m_backend && m_backend->hasVideo();
}

void MediaPlayer::startWatch()
{
    // The media may have ended (or failed) inside play() already.
    if (state() != MediaBackend::State::Playing)
        return;
    m_lastPosition = m_backend->position();
    m_stillTurns = 0;
    m_watch.start(watchInterval());
}

// Qt 6.4's GStreamer player now and then stands still without a word: at the end of a file
// without saying it ended; before the first frame (paused with playing pending, picture black);
// or after it lost a stream it had just started ("not-linked", seen with AIFF). Stop and Play
// brings such a file back, as a user would find out; one that still stands still fails.
void MediaPlayer::watchPlaying()
{
    if (state() != MediaBackend::State::Playing) {
        m_watch.stop();
        endWait();
        return;
    }
    const qint64 position = m_backend->position();
    // Whether the media has a picture is known once it plays (a film still loading has shown
    // none yet): a sound under way, or one standing still, can never be heard without a device.
    const QString silent = soundMissing();
    const auto failSilent = [this, &silent] {
        m_systemCannotPlay = silent;
        m_backend->endAs(MediaBackend::State::Failed, silent);
    };
    if (!silent.isEmpty() && position > 0) {
        failSilent();
        return;
    }
    if (position < 0)
        return; // a backend that cannot tell is trusted to say when it ends
    if (position != m_lastPosition) {
        m_lastPosition = position;
        m_stillTurns = 0;
        return;
    }
    ++m_stillTurns;
    const qint64 duration = m_backend->duration();
    if (position > 0 && duration > 0 && position + EndSlackMilliseconds >= duration) {
        m_backend->endAs(MediaBackend::State::Ended, QString());
    } else if (!m_playedAgain && m_stillTurns >= StillTurnsBeforePlayingAgain && !silent.isEmpty()) {
        failSilent(); // played again or not, it would stand silent
    } else if (!m_playedAgain && m_stillTurns >= StillTurnsBeforePlayingAgain) {
        m_playedAgain = true;
        m_backend->stop();
        m_backend->play();
        startWatch();
    } else if (m_playedAgain && m_stillTurns >= StillTurnsBeforeFailing) {
        m_backend->endAs(MediaBackend::State::Failed, QStringLiteral("Playing stands still and does not go on."));
    }
}

QString MediaPlayer::soundMissing() const
{
    if (!soundDeviceRule() || !m_backend || m_backend->hasVideo())
        return QString();
    return m_backend->soundOutputMissing();
}

void MediaPlayer::endWait()
{
    if (m_wait)
        m_wait->quit();
}

bool MediaPlayer::playAndWait()
{
    // The caller reports a failure from the result: a failure found while the file loaded, and
    // not yet reported, is not reported a second time through failed().
    ++m_reportGeneration;
    if (state() == MediaBackend::State::Failed) {
        m_failureReported = true;
        return false;
    }
    if (state() == MediaBackend::State::Closed || m_wait)
        return false;
    QEventLoop loop;
    // Set before play(): a failure inside play() is this wait's to report.
    m_wait = &loop;
    play();
    // Whatever ends playing ends the wait: the end, a failure, the watch, or a stop, close or open
    // from a timer or from a window closing meanwhile.
    if (state() == MediaBackend::State::Playing) {
        const QPointer<MediaPlayer> alive(this);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!alive)
            return true;
    }
    m_wait = nullptr;
    const bool failed = state() == MediaBackend::State::Failed;
    if (failed)
        m_failureReported = true;
    return !failed;
}

} // namespace qm::kit
