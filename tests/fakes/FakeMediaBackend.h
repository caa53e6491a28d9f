#pragma once

#include "kit/media/MediaPlayer.h"

#include <QStringList>
#include <QTimer>

namespace qm::test {

/// A media backend that plays nothing: it records what it was asked and ends at once. A file whose
/// name contains "broken" fails to open; one whose name contains "undecodable" opens, and fails
/// only once it plays, from the event loop, as Qt's player does when it finds no decoder; one whose
/// name contains "stalls" plays and stands still at 0 ms without a word, as a lost stream does;
/// "stallsonce" does so only until it is stopped and played again; "standsatend" plays to its
/// end (1000 ms) and stands there without a word; "endless" plays on and on. With noSoundDevice()
/// set the system has no sound device: a file plays without a word and stands still at 0 ms (what
/// Qt's player does then with some files), unless its name contains "film" (it has a picture and
/// plays to its end), "short" (it plays silently to its end at once) or "endless" (it plays on,
/// silently). With playsOn() set every other file plays on until endForTests().
class FakeMediaBackend : public kit::MediaBackend {
public:
    static QStringList& log()
    {
        static QStringList entries;
        return entries;
    }
    /// How many backends were made since install(): players make theirs only when a file opens.
    static int& made()
    {
        static int count = 0;
        return count;
    }
    static void install()
    {
        log().clear();
        made() = 0;
        kit::MediaPlayer::setBackendFactoryForTests([] { return new FakeMediaBackend; });
    }
    static void uninstall()
    {
        kit::MediaPlayer::setBackendFactoryForTests({});
        noSoundDevice() = false;
        playsOn() = false;
    }
    static bool& playsOn()
    {
        static bool on = false;
        return on;
    }
    /// The backend made last, while it lives.
    static FakeMediaBackend*& latest()
    {
        static FakeMediaBackend* backend = nullptr;
        return backend;
    }
    static bool& noSoundDevice()
    {
        static bool none = false;
        return none;
    }

    FakeMediaBackend()
    {
        ++made();
        latest() = this;
    }
    ~FakeMediaBackend() override
    {
        if (latest() == this)
            latest() = nullptr;
    }

    bool open(const QString& path, QWidget*) override
    {
        log().append(QStringLiteral("open ") + path);
        m_failing = path.contains(QLatin1String("broken"));
        m_undecodable = path.contains(QLatin1String("undecodable"));
        m_stalls = path.contains(QLatin1String("stalls"));
        m_stallsOnce = path.contains(QLatin1String("stallsonce"));
        m_standsAtEnd = path.contains(QLatin1String("standsatend"));
        m_endless = path.contains(QLatin1String("endless"));
        m_film = path.contains(QLatin1String("film"));
        m_short = path.contains(QLatin1String("short"));
        m_position = 0;
        m_plays = 0;
        m_endError.clear();
        m_state = m_failing ? State::Failed : State::Stopped;
        return !m_failing;
    }
    void play() override
    {
        log().append(QStringLiteral("play"));
        if (m_state == State::Failed || m_state == State::Closed)
            return;
        m_state = State::Playing;
        if (m_undecodable) {
            QTimer::singleShot(0, this, [this] {
                if (m_state != State::Playing)
                    return;
                m_failing = true;
                m_state = State::Failed;
                emit finished();
            });
            return;
        }
        if (m_standsAtEnd)
            m_position = Duration;
        ++m_plays;
        if (noSoundDevice() && !m_film && !m_endless && !m_short)
            return;
        if (m_endless || m_standsAtEnd || playsOn() || (m_stalls && !(m_stallsOnce && m_plays > 1)))
            return;
        m_state = State::Ended;
        emit finished();
    }
    void stop() override
    {
        log().append(QStringLiteral("stop"));
        if (m_state != State::Failed)
            m_state = State::Stopped;
    }
    void close() override { m_state = State::Closed; }
    void endAs(State state, const QString& error) override
    {
        log().append(QStringLiteral("end as ") + (state == State::Ended ? QStringLiteral("ended") : error));
        m_state = state;
        m_endError = error;
        emit finished();
    }
    /// Tests: what a wait that nothing else ends would take to end.
    void finishForTests() { emit finished(); }
    /// Tests: a file playing on comes to its end, as the framework says it.
    void endForTests()
    {
        if (m_state != State::Playing)
            return;
        m_state = State::Ended;
        emit finished();
    }
    State state() const override { return m_state; }
    QString errorString() const override
    {
        if (!m_failing)
            return m_endError;
        return m_undecodable ? QStringLiteral("No decoder available") : QStringLiteral("cannot play");
    }
    bool hasVideo() const override { return m_film; }
    QString soundOutputMissing() const override
    {
        return noSoundDevice() ? QStringLiteral("this system has no sound device") : QString();
    }
    qint64 position() const override
    {
        if (m_endless)
            m_position += 10;
        const bool silent = noSoundDevice() && !m_film;
        return m_stalls || m_standsAtEnd || m_endless || silent ? m_position : -1;
    }
    qint64 duration() const override { return m_standsAtEnd || m_endless ? Duration : -1; }

private:
    State m_state = State::Closed;
    bool m_failing = false;
    bool m_undecodable = false;
    bool m_stalls = false;
    bool m_stallsOnce = false;
    bool m_standsAtEnd = false;
    bool m_endless = false;
    bool m_film = false;
    bool m_short = false;
    int m_plays = 0;
    mutable qint64 m_position = 0;
    QString m_endError;
    static constexpr qint64 Duration = 1000;
};

} // namespace qm::test
