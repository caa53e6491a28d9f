#include "kit/MediaPlayer.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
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

class QtMediaBackend : public MediaBackend {
public:
    QtMediaBackend()
    {
        m_player.setAudioOutput(&m_audio);
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia) {
                m_state = State::Ended;
                emit finished();
            } else if (status == QMediaPlayer::InvalidMedia) {
                m_state = State::Failed;
                emit finished();
            }
        });
        connect(&m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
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
        m_player.setSource(QUrl::fromLocalFile(path));
        m_state = m_player.error() == QMediaPlayer::NoError ? State::Stopped : State::Failed;
        if (m_state == State::Failed)
            m_error = m_player.errorString();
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
    , m_backend(factorySlot() ? factorySlot()() : new QtMediaBackend)
{
    connect(m_backend.get(), &MediaBackend::finished, this, &MediaPlayer::finished);
}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::setBackendFactoryForTests(std::function<MediaBackend*()> factory)
{
    factorySlot() = std::move(factory);
}

bool MediaPlayer::open(const QString& path, QWidget* videoArea)
{
    m_path = path;
    m_error.clear();
    if (!QFileInfo::exists(path)) {
        m_error = QStringLiteral("The file %1 does not exist.").arg(path);
        return false;
    }
    if (!m_backend->open(path, videoArea)) {
        m_error = m_backend->errorString();
        return false;
    }
    return true;
}

void MediaPlayer::play()
{
    m_backend->play();
}

void MediaPlayer::stop()
{
    m_backend->stop();
}

void MediaPlayer::close()
{
    m_backend->close();
}

MediaBackend::State MediaPlayer::state() const
{
    return m_backend->state();
}

QString MediaPlayer::errorString() const
{
    return m_error.isEmpty() ? m_backend->errorString() : m_error;
}

bool MediaPlayer::hasVideo() const
{
    return m_backend->hasVideo();
}

bool MediaPlayer::playAndWait()
{
    if (m_backend->state() == MediaBackend::State::Failed || m_backend->state() == MediaBackend::State::Closed)
        return false;
    QEventLoop loop;
    connect(m_backend.get(), &MediaBackend::finished, &loop, &QEventLoop::quit);
    m_backend->play();
    // The media may have ended (or failed) inside play() already.
    if (m_backend->state() == MediaBackend::State::Playing)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return m_backend->state() != MediaBackend::State::Failed;
}

} // namespace qm::kit
