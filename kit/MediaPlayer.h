#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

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

signals:
    /// Emitted when playing stops by itself: the end of the media, or an error.
    void finished();
};

/// The program's media player: open a pair's sound or video file, play it, stop it, or play it
/// and wait until it ends (the windows stay painted, but input is held back, as the study windows
/// expect). A file that cannot be played reports an error instead of throwing.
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
    bool hasVideo() const;
    /// Plays and returns when the media has ended or failed. Returns false on failure.
    bool playAndWait();

    /// Tests: every backend made afterwards comes from this factory (empty: Qt's). A player makes
    /// its backend when it first opens a file.
    static void setBackendFactoryForTests(std::function<MediaBackend*()> factory);

signals:
    void finished();

private:
    MediaBackend* backend();

    std::unique_ptr<MediaBackend> m_backend;
    QString m_path;
    QString m_error;
};

} // namespace qm::kit
