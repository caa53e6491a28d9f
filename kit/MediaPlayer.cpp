#include "kit/MediaPlayer.h"

#include "kit/Paths.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace qm::kit {

namespace {

std::function<MediaBackend*()>& factorySlot()
{
    static std::function<MediaBackend*()> factory;
    return factory;
}

constexpr int DefaultStallTimeout = 15000;

int& stallTimeout()
{
    static int milliseconds = DefaultStallTimeout;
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
    ~QtMediaBackend() override { close(); }

    bool open(const QString& path, QWidget* videoArea) override
    {
        close();
        if (videoArea) {
            m_video = new QVideoWidget(videoArea);
            if (!videoArea->layout())
                new QVBoxLayout(videoArea);
            videoArea->layout()->addWidget(m_video);
            m_player.setVideoOutput(m_video);
        }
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
        m_player.setVideoOutput(static_cast<QObject*>(nullptr));
        delete m_video;
        m_video = nullptr;
        m_state = State::Closed;
    }
    State state() const override { return m_state; }
    QString errorString() const override { return m_error; }
    bool hasVideo() const override { return m_player.hasVideo(); }
    qint64 position() const override { return m_player.position(); }

private:
    QMediaPlayer m_player;
    QAudioOutput m_audio;
    QVideoWidget* m_video = nullptr;
    State m_state = State::Closed;
    QString m_error;
};

} // namespace

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent)
{
}

MediaBackend* MediaPlayer::backend()
{
    // Qt's player starts the whole media framework (GStreamer, its plugin scan, the audio
    // server connection): a window that may never play a sound does not pay for that at start-up.
    if (!m_backend) {
        m_backend.reset(factorySlot() ? factorySlot()() : new QtMediaBackend);
        connect(m_backend.get(), &MediaBackend::finished, this, &MediaPlayer::backendFinished);
    }
    return m_backend.get();
}

void MediaPlayer::backendFinished()
{
    emit finished();
    if (!m_backend || m_backend->state() != MediaBackend::State::Failed || m_failureReported || m_waiting)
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

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::setBackendFactoryForTests(std::function<MediaBackend*()> factory)
{
    factorySlot() = std::move(factory);
}

void MediaPlayer::setStallTimeoutForTests(int milliseconds)
{
    stallTimeout() = milliseconds > 0 ? milliseconds : DefaultStallTimeout;
}

bool MediaPlayer::open(const QString& path, QWidget* videoArea)
{
    ++m_reportGeneration;
    m_failureReported = false;
    m_path = path;
    m_error.clear();
    if (!QFileInfo::exists(path)) {
        m_error = QStringLiteral("The file %1 does not exist.").arg(path);
        return false;
    }
    // A pipe or a device would hold the player (and a play-and-wait) until someone writes into it.
    if (!Paths::isRegularFile(path)) {
        m_error = QStringLiteral("The file %1 is not a regular file (it is a pipe, a device or a folder).").arg(path);
        return false;
    }
    if (!backend()->open(path, videoArea)) {
        // The caller tells the user from the result; not a second time through failed().
        ++m_reportGeneration;
        m_failureReported = true;
        m_error = m_backend->errorString();
        return false;
    }
    return true;
}

// Until a file has been opened there is no backend, and nothing to play, stop or close.

void MediaPlayer::play()
{
    if (m_backend)
        m_backend->play();
}

void MediaPlayer::stop()
{
    if (m_backend)
        m_backend->stop();
}

void MediaPlayer::close()
{
    ++m_reportGeneration;
    if (m_backend)
        m_backend->close();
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

bool MediaPlayer::playAndWait()
{
    // The caller reports a failure from the result: a failure found while the file loaded, and
    // not yet reported, is not reported a second time through failed().
    ++m_reportGeneration;
    if (state() == MediaBackend::State::Failed) {
        m_failureReported = true;
        return false;
    }
    if (state() == MediaBackend::State::Closed)
        return false;
    QEventLoop loop;
    connect(m_backend.get(), &MediaBackend::finished, &loop, &QEventLoop::quit);
    // Playing that stands still for a whole period (the first sound of a new user may take some
    // seconds while the framework scans its plug-ins) has stalled: the wait gives up.
    QTimer watchdog;
    watchdog.setInterval(stallTimeout());
    qint64 lastPosition = -1;
    bool stalled = false;
    connect(&watchdog, &QTimer::timeout, &loop, [&] {
        const qint64 now = m_backend->position();
        if (now >= 0 && now == lastPosition && m_backend->state() == MediaBackend::State::Playing) {
            stalled = true;
            loop.quit();
        }
        lastPosition = now;
    });
    m_waiting = true;
    m_backend->play();
    // The media may have ended (or failed) inside play() already.
    if (m_backend->state() == MediaBackend::State::Playing) {
        lastPosition = m_backend->position();
        watchdog.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        watchdog.stop();
    }
    m_waiting = false;
    if (stalled) {
        m_backend->stop();
        m_error = QStringLiteral("Playing stopped and did not go on.");
        m_failureReported = true;
        return false;
    }
    const bool failed = m_backend->state() == MediaBackend::State::Failed;
    if (failed)
        m_failureReported = true;
    return !failed;
}

} // namespace qm::kit
