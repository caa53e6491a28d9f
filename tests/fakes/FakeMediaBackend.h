#pragma once

#include "kit/MediaPlayer.h"

#include <QStringList>
#include <QTimer>

namespace qm::test {

/// A media backend that plays nothing: it records what it was asked and ends at once. A file whose
/// name contains "broken" fails to open; one whose name contains "undecodable" opens, and fails
/// only once it plays, from the event loop, as Qt's player does when it finds no decoder; one whose
/// name contains "stalls" plays and stands still at 0 ms without a word, as a lost stream does.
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
    static void uninstall() { kit::MediaPlayer::setBackendFactoryForTests({}); }

    FakeMediaBackend() { ++made(); }

    bool open(const QString& path, QWidget*) override
    {
        log().append(QStringLiteral("open ") + path);
        m_failing = path.contains(QLatin1String("broken"));
        m_undecodable = path.contains(QLatin1String("undecodable"));
        m_stalls = path.contains(QLatin1String("stalls"));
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
        if (m_stalls)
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
    State state() const override { return m_state; }
    QString errorString() const override
    {
        if (!m_failing)
            return QString();
        return m_undecodable ? QStringLiteral("No decoder available") : QStringLiteral("cannot play");
    }
    bool hasVideo() const override { return false; }
    qint64 position() const override { return m_stalls ? 0 : -1; }

private:
    State m_state = State::Closed;
    bool m_failing = false;
    bool m_undecodable = false;
    bool m_stalls = false;
};

} // namespace qm::test
