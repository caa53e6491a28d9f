#include "core/MediaFiles.h"
#include "kit/MediaPlayer.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using qm::kit::MediaBackend;
using qm::kit::MediaPlayer;

// Every sound and video type the program accepts plays on a machine set up by scripts/deps,
// through the real media framework. The files in fixtures/media are a tenth of a second long
// (scripts/make-media-fixtures); no sound device is needed, the framework plays them to a sink
// that needs none when there is no audio server.
class TestMediaTypes : public QObject {
    Q_OBJECT
private slots:
    void everyAcceptedTypePlays_data();
    void everyAcceptedTypePlays();
    void undecodableFileIsReported();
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
    MediaPlayer player;
    QSignalSpy failed(&player, &MediaPlayer::failed);
    QVERIFY2(player.open(path), qPrintable(player.errorString()));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.state() != MediaBackend::State::Playing, 15000);
    QVERIFY2(player.state() == MediaBackend::State::Ended,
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
}

QM_TEST_MAIN(TestMediaTypes)
#include "tst_MediaTypes.moc"
