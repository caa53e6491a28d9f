#include "kit/media/MediaPlayer.h"
#include "tests/TestMain.h"
#include "tests/fakes/FakeMediaBackend.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

using qm::kit::MediaBackend;
using qm::kit::MediaPlayer;
using qm::test::FakeMediaBackend;

namespace {

// A short, valid PCM WAV file (silence).
QByteArray silentWav(int samples)
{
    QByteArray data;
    auto u32 = [&data](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    };
    auto u16 = [&data](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    };
    data.append("RIFF");
    u32(36 + samples * 2);
    data.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    data.append("data");
    u32(samples * 2);
    data.append(QByteArray(samples * 2, '\0'));
    return data;
}

bool writeSilentWav(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(silentWav(10)) > 0;
}

/// Plays the open file as a study window plays its pair's sound (started, the event loop run
/// until it stops) or as a hint's sound is played (waited for), the watch looking at every turn.
/// The wait's result; true when started.
bool playAsTheWindowsDo(MediaPlayer& player, bool wait)
{
    MediaPlayer::setWatchIntervalForTests(0);
    bool result = true;
    if (wait) {
        result = player.playAndWait();
    } else {
        player.play();
        for (int i = 0; i < 100 && player.state() == MediaBackend::State::Playing; ++i)
            QCoreApplication::processEvents();
    }
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    MediaPlayer::setWatchIntervalForTests(-1);
    return result;
}

QString stateName(MediaBackend::State state)
{
    const char* names[] = {"Closed", "Stopped", "Playing", "Ended", "Failed"};
    return QLatin1String(names[int(state)]);
}

} // namespace

class TestMediaPlayer : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        FakeMediaBackend::uninstall();
        MediaPlayer::setSoundDeviceRuleForTests(true);
    }
    void missingFileIsAnErrorNotACrash();
    void receivedFileThatIsNoMedia_data();
    void receivedFileThatIsNoMedia();
    void playAndWaitEndsOnEndOfMedia();
    void failingMediaReportsFailure();
    void playingThatStandsStill_data();
    void playingThatStandsStill();
    void waitEndsWhenThePlayerStops_data();
    void waitEndsWhenThePlayerStops();
    void realBackendOpensAGeneratedWav();
    void noBackendUntilAFileOpens();
    void failureAfterPlay_data();
    void failureAfterPlay();
    void noSoundDevice_data();
    void noSoundDevice();
};

void TestMediaPlayer::receivedFileThatIsNoMedia_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("refused");
    QTest::newRow("streaming playlist") << QByteArray("#EXTM3U\n#EXTINF:-1,Radio\nhttp://radio.invalid/live.m3u8\n") << true;
    QTest::newRow("playlist naming a pipe")
        << QByteArray("\xEF\xBB\xBF\r\n#extm3u\r\nfile:///tmp/some-pipe\r\n") << true;
    QTest::newRow("pls playlist") << QByteArray("[playlist]\nFile1=http://radio.invalid/a.mp3\nNumberOfEntries=1\n") << true;
    QTest::newRow("streaming manifest")
        << QByteArray("<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\"><BaseURL>"
                      "http://video.invalid/</BaseURL></MPD>\n")
        << true;
    QTest::newRow("list of addresses") << QByteArray("http://radio.invalid/a.mp3\n") << true;
    QTest::newRow("list of paths") << QByteArray("/dev/zero\n") << true;
    QTest::newRow("wave") << silentWav(10) << false;
    QTest::newRow("midi") << QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 26) << false;
    QTest::newRow("mp3 with a tag") << QByteArray("ID3\x03\0\0\0\0\0\0\xFF\xFB\x90\x64\0\0\0\0", 18) << false;
    QTest::newRow("mp3 without a tag") << QByteArray("\xFF\xFB\x90\x64\0\0\0\0", 8) << false;
    QTest::newRow("manifest after a comment")
        << QByteArray("<!-- packager 2.1 -->\n<MPD type=\"static\"><Period><AdaptationSet><SegmentTemplate "
                      "media=\"seg-$Number$.m4s\" initialization=\"init.mp4\"/></AdaptationSet></Period></MPD>\n")
        << true;
    QTest::newRow("session description")
        << QByteArray("v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=Radio\r\nc=IN IP4 239.1.2.3/32\r\nm=audio 5004 RTP/AVP 96\r\n")
        << true;
    QTest::newRow("reference movie list") << QByteArray("[Reference]\nRef1=rtsp://video.invalid/a.mov\n") << true;
    QTest::newRow("riff of another kind") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << true;
    QTest::newRow("ogg") << QByteArray("OggS\0\x02\0\0\0\0\0\0\0\0", 14) << true;
    // Every sound and film the program is shipped to play passes.
    const QDir fixtures(QStringLiteral(QM_FIXTURES_DIR "/media"));
    for (const QString& name : fixtures.entryList(QDir::Files)) {
        QFile file(fixtures.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::newRow(qPrintable(QStringLiteral("fixture ") + name)) << file.read(4096) << false;
    }
}

// A pair's sound is handed to the media framework only when its first bytes can be a sound or a
// film: a playlist or manifest named like a sound would have the framework fetch from the web or
// open whatever it names, a pipe holding the window for good.
void TestMediaPlayer::receivedFileThatIsNoMedia()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);
    FakeMediaBackend::install();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Q1.WAV"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    MediaPlayer player;
    QCOMPARE(player.open(path), !refused);
    if (!refused) {
        QCOMPARE(FakeMediaBackend::log(), QStringList{QStringLiteral("open ") + path});
        return;
    }
    QVERIFY(FakeMediaBackend::log().isEmpty());
    QVERIFY2(player.errorString().contains(path) && player.errorString().contains(QLatin1String("not a sound or video")),
             qPrintable(player.errorString()));
    QVERIFY(!player.playAndWait());
}

void TestMediaPlayer::missingFileIsAnErrorNotACrash()
{
    FakeMediaBackend::install();
    MediaPlayer player;
    QVERIFY(!player.open(QStringLiteral("/nonexistent/sound.wav")));
    QVERIFY(player.errorString().contains(QStringLiteral("sound.wav")));
    QVERIFY(!player.playAndWait());
}

void TestMediaPlayer::playAndWaitEndsOnEndOfMedia()
{
    FakeMediaBackend::install();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(silentWav(10));
    f.close();
    MediaPlayer player;
    QVERIFY(player.open(path));
    QVERIFY(player.playAndWait());
    QCOMPARE(player.state(), MediaBackend::State::Ended);
    QCOMPARE(FakeMediaBackend::log(), (QStringList{QStringLiteral("open ") + path, QStringLiteral("play")}));
}

void TestMediaPlayer::failingMediaReportsFailure()
{
    FakeMediaBackend::install();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.wav"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("RIFF\x04\0\0\0WAVEjunk", 16));  // a wave's header, damaged after it
    f.close();
    MediaPlayer player;
    QVERIFY(!player.open(path));
    QCOMPARE(player.errorString(), QStringLiteral("cannot play"));
    QVERIFY(!player.playAndWait());
}

void TestMediaPlayer::playingThatStandsStill_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("wait"); // played to its end (a hint), or started (a pair)
    QTest::addColumn<QString>("finalState");
    QTest::addColumn<int>("reports");       // failed() signals
    QTest::addColumn<QStringList>("asked"); // of the backend, after open and play
    const QStringList again{QStringLiteral("stop"), QStringLiteral("play")};
    const QString gaveUp = QStringLiteral("end as Playing stands still and does not go on.");
    for (const bool wait : {true, false}) {
        const QByteArray how = wait ? "wait: " : "play: ";
        // Qt's player sometimes stands before the first frame (paused, playing pending) until
        // Stop and Play: the player does that itself.
        QTest::newRow(QByteArray(how + "stands at the start once, plays again").constData())
            << "stallsonce.mpg" << wait << "Ended" << 0 << again;
        // A file that never moves fails, so the window says so and resets its buttons.
        QTest::newRow(QByteArray(how + "never moves: plays again once, then fails").constData())
            << "stalls.mov" << wait << "Failed" << (wait ? 0 : 1) << again + QStringList{gaveUp};
        // At its end without saying so: it played, nothing to blame the file for.
        QTest::newRow(QByteArray(how + "stands at its end: ended").constData())
            << "standsatend.wav" << wait << "Ended" << 0 << QStringList{QStringLiteral("end as ended")};
    }
}

// Input is held back while a hint's sound plays to its end, and a study window shows only Stop
// while its pair's film plays: playing that stands still must come to an end either way.
void TestMediaPlayer::playingThatStandsStill()
{
    QFETCH(QString, file);
    QFETCH(bool, wait);
    QFETCH(QString, finalState);
    QFETCH(int, reports);
    QFETCH(QStringList, asked);
    FakeMediaBackend::install();
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QVERIFY(writeSilentWav(path));
    MediaPlayer player;
    QSignalSpy failed(&player, &MediaPlayer::failed);
    QSignalSpy ended(&player, &MediaPlayer::ended);
    QVERIFY(player.open(path));
    const bool played = playAsTheWindowsDo(player, wait);
    if (wait)
        QCOMPARE(played, finalState != QLatin1String("Failed"));
    QCOMPARE(stateName(player.state()), finalState);
    QCOMPARE(failed.count(), reports);
    // A window's buttons go back to Play when its own play ends; a play-and-wait has none.
    QCOMPARE(ended.count(), !wait && finalState == QLatin1String("Ended") ? 1 : 0);
    if (finalState == QLatin1String("Failed"))
        QVERIFY(!player.errorString().isEmpty());
    QCOMPARE(FakeMediaBackend::log().mid(2), asked);
}

void TestMediaPlayer::waitEndsWhenThePlayerStops_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("finalState");
    QTest::newRow("stopped") << "stop"
                             << "Stopped";
    QTest::newRow("closed") << "close"
                            << "Closed";
    QTest::newRow("another file opened") << "open"
                                         << "Stopped";
}

// A timer or a window closing (a logout) stops, closes or reuses the player while a hint's sound
// plays to its end: the wait ends at once, and the file is not blamed.
void TestMediaPlayer::waitEndsWhenThePlayerStops()
{
    QFETCH(QString, then);
    QFETCH(QString, finalState);
    FakeMediaBackend* made = nullptr;
    MediaPlayer::setBackendFactoryForTests([&made] { return made = new FakeMediaBackend; });
    QTemporaryDir dir;
    for (const char* name : {"endless.wav", "fine.wav"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(silentWav(10));
    }
    MediaPlayer player;
    QSignalSpy failed(&player, &MediaPlayer::failed);
    QVERIFY(player.open(dir.filePath(QStringLiteral("endless.wav"))));
    QTimer::singleShot(0, &player, [&] {
        if (then == QLatin1String("stop"))
            player.stop();
        else if (then == QLatin1String("close"))
            player.close();
        else
            player.open(dir.filePath(QStringLiteral("fine.wav")));
    });
    // Should the wait not end, this ends it, and the test fails instead of hanging.
    bool rescued = false;
    QTimer::singleShot(5000, &player, [&] {
        rescued = true;
        made->finishForTests();
    });
    QVERIFY(player.playAndWait());
    QVERIFY(!rescued);
    QCOMPARE(stateName(player.state()), finalState);
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 0);
}

void TestMediaPlayer::noBackendUntilAFileOpens()
{
    FakeMediaBackend::install();
    MediaPlayer player;
    player.play();
    player.stop();
    player.close();
    QCOMPARE(player.state(), MediaBackend::State::Closed);
    QVERIFY(!player.hasVideo());
    QVERIFY(!player.playAndWait());
    QVERIFY(!player.open(QStringLiteral("/nonexistent/sound.wav")));
    QCOMPARE(FakeMediaBackend::made(), 0);
    QVERIFY(FakeMediaBackend::log().isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(silentWav(10));
    f.close();
    QVERIFY(player.open(path));
    QVERIFY(player.open(path));
    QCOMPARE(FakeMediaBackend::made(), 1);
    QVERIFY(player.playAndWait());
    QCOMPARE(player.state(), MediaBackend::State::Ended);
}

void TestMediaPlayer::failureAfterPlay_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("then"); // what the window does right after play()
    QTest::addColumn<int>("reports");  // failed() signals
    QTest::addColumn<QString>("finalState");
    QTest::newRow("no decoder: reported once") << "undecodable.mid"
                                               << "" << 1 << "Failed";
    QTest::newRow("plays to its end: nothing") << "fine.wav"
                                               << "" << 0 << "Ended";
    QTest::newRow("closed before the player found out") << "undecodable.mid"
                                                        << "close" << 0 << "Closed";
    QTest::newRow("stopped before the player found out") << "undecodable.aif"
                                                         << "stop" << 0 << "Stopped";
    QTest::newRow("another file opened meanwhile") << "undecodable.mid"
                                                   << "open fine.wav" << 0 << "Stopped";
    QTest::newRow("played to the end by the caller") << "undecodable.mid"
                                                     << "wait" << 0 << "Failed";
}

// Qt's player tells that it has no decoder for a file only after play(), from the event loop:
// the player reports that once, never from inside play(), and never for a file it no longer has.
void TestMediaPlayer::failureAfterPlay()
{
    QFETCH(QString, file);
    QFETCH(QString, then);
    QFETCH(int, reports);
    QFETCH(QString, finalState);
    FakeMediaBackend::install();
    QTemporaryDir dir;
    for (const QString& name : {file, QStringLiteral("fine.wav")}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(silentWav(10));
    }
    MediaPlayer player;
    QStringList reported;
    connect(&player, &MediaPlayer::failed, this, [&reported](const QString& name) { reported << name; });
    QVERIFY(player.open(dir.filePath(file)));
    if (then == QLatin1String("wait")) {
        QVERIFY(!player.playAndWait());
        QCOMPARE(player.errorString(), QStringLiteral("No decoder available"));
    } else {
        player.play();
        QVERIFY(reported.isEmpty()); // never inside play()
        if (then == QLatin1String("close"))
            player.close();
        else if (then == QLatin1String("stop"))
            player.stop();
        else if (then.startsWith(QLatin1String("open ")))
            QVERIFY(player.open(dir.filePath(then.mid(5))));
    }
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(reported.size(), reports);
    if (reports > 0)
        QCOMPARE(reported.first(), dir.filePath(file));
    QCOMPARE(stateName(player.state()), finalState);
}

void TestMediaPlayer::noSoundDevice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("wait"); // played to its end (a hint), or started (a pair)
    QTest::addColumn<QString>("finalState");
    QTest::addColumn<int>("reports"); // failed() signals
    QTest::addColumn<bool>("rule"); // off: the framework's decoder tests, where silent playing counts
    for (const bool wait : {false, true}) {
        const QByteArray how = wait ? "waited for: " : "started: ";
        const int reports = wait ? 0 : 1;
        QTest::newRow(QByteArray(how + "sound that stands still fails, says why").constData())
            << "hello.wav" << wait << "Failed" << reports << true;
        QTest::newRow(QByteArray(how + "sound that plays on, silently, fails at once").constData())
            << "endless.wav" << wait << "Failed" << reports << true;
        QTest::newRow(QByteArray(how + "sound that ends, silently, before the first watch fails").constData())
            << "short.wav" << wait << "Failed" << reports << true;
        QTest::newRow(QByteArray(how + "film plays without its sound").constData()) << "film.avi" << wait << "Ended" << 0 << true;
    }
    QTest::newRow("rule off: a sound played silently to its end has ended")
        << "short.wav" << false << "Ended" << 0 << false;
}

// On a system without a sound device Qt's player does not fail a sound: it plays it silently to
// its end, or stands still. Nothing can be heard either way: the player ends it and says why at
// once, so the window resets its buttons and the student learns why nothing is heard.
void TestMediaPlayer::noSoundDevice()
{
    QFETCH(QString, file);
    QFETCH(bool, wait);
    QFETCH(QString, finalState);
    QFETCH(int, reports);
    QFETCH(bool, rule);
    FakeMediaBackend::install();
    FakeMediaBackend::noSoundDevice() = true;
    MediaPlayer::setSoundDeviceRuleForTests(rule);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QVERIFY(writeSilentWav(path));
    MediaPlayer player;
    QSignalSpy failed(&player, &MediaPlayer::failed);
    QSignalSpy ended(&player, &MediaPlayer::ended);
    QVERIFY(player.open(path));
    const bool played = playAsTheWindowsDo(player, wait);
    if (wait)
        QCOMPARE(played, finalState != QLatin1String("Failed"));
    QCOMPARE(stateName(player.state()), finalState);
    QCOMPARE(failed.count(), reports);
    // A window's buttons go back to Play when its own play ends; a play-and-wait has none.
    QCOMPARE(ended.count(), !wait && finalState == QLatin1String("Ended") ? 1 : 0);
    if (finalState == QLatin1String("Failed")) {
        QVERIFY2(player.errorString().contains(QStringLiteral("no sound device")), qPrintable(player.errorString()));
        QCOMPARE(player.systemCannotPlay(), player.errorString());
        // At once: not played again first, as playing that stands still is elsewhere.
        QVERIFY(!FakeMediaBackend::log().contains(QStringLiteral("stop")));
    } else {
        QVERIFY(player.systemCannotPlay().isEmpty());
    }
    player.close();
}

void TestMediaPlayer::realBackendOpensAGeneratedWav()
{
    // The real backend: opening must neither crash nor block, with or without a sound device.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("real.wav"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(silentWav(80));
    f.close();
    MediaPlayer player;
    player.open(path);
    QVERIFY(player.state() == MediaBackend::State::Stopped || player.state() == MediaBackend::State::Failed);
    player.stop();
    player.close();
    QCOMPARE(player.state(), MediaBackend::State::Closed);
}

QM_TEST_MAIN(TestMediaPlayer)
#include "tst_MediaPlayer.moc"
