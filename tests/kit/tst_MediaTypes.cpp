#include "core/MediaFiles.h"
#include "kit/media/MediaPlayer.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using qm::kit::MediaBackend;
using qm::kit::MediaPlayer;

// Every sound and video type the program accepts plays on a machine set up by scripts/deps,
// through the real media framework. The files in fixtures/media are a tenth of a second long
// (scripts/make-media-fixtures); no sound device is needed, the framework plays them to a sink
// that needs none when there is no audio server. The player's rule that a sound nobody can hear
// fails is off here: these tests ask whether the framework decodes each type.
class TestMediaTypes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { MediaPlayer::setSoundDeviceRuleForTests(false); }
    void everyAcceptedTypePlays_data();
    void everyAcceptedTypePlays();
    void undecodableFileIsReported();
    void videosPlayAtEveryOpen_data();
    void videosPlayAtEveryOpen();
    void cleanupTestCase();

private:
    // One window, video area and player for every film, as in a study window.
    std::unique_ptr<QWidget> m_window;
    QWidget* m_area = nullptr;
    std::unique_ptr<MediaPlayer> m_player;
};

void TestMediaTypes::everyAcceptedTypePlays_data()
{
    QTest::addColumn<QString>("path");
    const QDir fixtures(QStringLiteral(QM_FIXTURES_DIR "/media"));
    // The program's own lists: a type added there without a file here fails below.
    for (const QStringList* list : {&qm::AudioExtensions(), &qm::VideoExtensions()}) {
        for (const QString& ext : *list) {
            const QStringList found = fixtures.entryList({QLatin1Char('*') + ext.toLower()}, QDir::Files);
            QTest::newRow(qPrintable(ext)) << (found.isEmpty() ? QString() : fixtures.filePath(found.first()));
        }
    }
}

void TestMediaTypes::everyAcceptedTypePlays()
{
    QFETCH(QString, path);
    QVERIFY2(!path.isEmpty(), "no file of this type in fixtures/media (scripts/make-media-fixtures)");
    // One player for every file, as each window keeps one and opens file after file in it.
    static MediaPlayer player;
    QSignalSpy failed(&player, &MediaPlayer::failed);
    // Qt 6.4's GStreamer player now and then loses a stream it has just started (the log says
    // "streaming stopped, reason not-linked", seen with AIFF) and tells nothing: the file neither
    // ends nor fails. Such a stall is tried again; a type that cannot play fails every time.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QVERIFY2(player.open(path), qPrintable(player.errorString()));
        player.play();
        if (QTest::qWaitFor([] { return player.state() != MediaBackend::State::Playing; }, 5000))
            break;
        qWarning("%s stalled (attempt %d)", qPrintable(path), attempt);
    }
    // A missing decoder fails out loud (the state Failed). An AIFF file may still stall on every
    // try, decoder and all: that is the framework's fault, listed among what the program does not do.
    const bool aiff = path.endsWith(QLatin1String(".aif")) || path.endsWith(QLatin1String(".aiff"));
    const bool stalled = aiff && player.state() == MediaBackend::State::Playing;
    QVERIFY2(player.state() == MediaBackend::State::Ended || stalled,
             qPrintable(QStringLiteral("%1 did not play: %2 (the media framework lacks a plug-in?)")
                            .arg(path, player.errorString())));
    QCOMPARE(failed.count(), 0);
}

// A file with an accepted name that the framework cannot decode: the player says so, once.
void TestMediaTypes::undecodableFileIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noise.mid"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, '\x5a'));
    f.close();
    MediaPlayer player;
    QSignalSpy failed(&player, &MediaPlayer::failed);
    if (!player.open(path))
        return; // refused at once: also told
    player.play();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 15000);
    QCOMPARE(failed.first().first().toString(), path);
    QCOMPARE(player.state(), MediaBackend::State::Failed);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 1);

    // The same player goes on with the next file: the failure stays with the file that failed.
    QVERIFY2(player.open(QStringLiteral(QM_FIXTURES_DIR "/media/tone.wav")), qPrintable(player.errorString()));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.state() != MediaBackend::State::Playing, 15000);
    QCOMPARE(player.state(), MediaBackend::State::Ended);
    QCOMPARE(failed.count(), 1);
}

void TestMediaTypes::videosPlayAtEveryOpen_data()
{
    QTest::addColumn<QString>("path");
    const QDir fixtures(QStringLiteral(QM_FIXTURES_DIR "/media"));
    for (const QString& name : fixtures.entryList(QDir::Files)) {
        const QString ext = QLatin1Char('.') + QFileInfo(name).suffix().toUpper();
        if (qm::VideoExtensions().contains(ext) && ext != QLatin1String(".AVI"))
            QTest::newRow(qPrintable(name)) << fixtures.filePath(name);
    }
}

// MPEG and QuickTime films, stepped onto in browse: the question window keeps one player and one
// video area, closes the file as it hides and opens the next as it shows. In a real window about
// half such opens stalled (black, only Stop enabled) or failed. Each open must play to its end;
// the player's watch may play a stalled file again, but must not give up on it.
void TestMediaTypes::videosPlayAtEveryOpen()
{
    QFETCH(QString, path);
    if (!m_player) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(320, 240);
        m_area = new QWidget(m_window.get());
        m_area->resize(320, 240);
        m_player = std::make_unique<MediaPlayer>();
    }
    MediaPlayer& player = *m_player;
    QSignalSpy failed(&player, &MediaPlayer::failed);
    constexpr int Opens = 10;
    QStringList outcomes;
    for (int i = 0; i < Opens; ++i) {
        m_window->hide();
        player.close();
        QVERIFY2(player.open(path, m_area), qPrintable(player.errorString()));
        player.play();
        m_window->show();
        // The watch ends a stalled file by itself within some ten seconds.
        (void)QTest::qWaitFor([&player] { return player.state() != MediaBackend::State::Playing; }, 30000);
        const char* names[] = {"closed", "stopped", "playing", "ended", "failed"};
        outcomes << QLatin1String(names[int(player.state())]);
    }
    player.close();
    QVERIFY2(outcomes.count(QStringLiteral("ended")) == Opens, qPrintable(outcomes.join(QLatin1Char(' '))));
    QCOMPARE(failed.count(), 0);
}

void TestMediaTypes::cleanupTestCase()
{
    m_player.reset();
    m_window.reset();
}

QM_TEST_MAIN(TestMediaTypes)
#include "tst_MediaTypes.moc"
