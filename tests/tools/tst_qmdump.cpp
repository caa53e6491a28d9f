#include "tests/HostileZip.h"
#include "tests/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class TestQmdump : public QObject {
    Q_OBJECT

private slots:
    void dumpsTheFixtureDeck();
    void damagedDeckFails();
    void hostileDeckFailsWithReason_data();
    void hostileDeckFailsWithReason();

private:
    struct Run {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        QProcess::ExitStatus status = QProcess::CrashExit;
    };
    static Run run(const QTemporaryDir& home, const QString& deck);
};

TestQmdump::Run TestQmdump::run(const QTemporaryDir& home, const QString& deck)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QM_BINARY_DIR "/tools/qmdump"), {deck});
    Run result;
    if (!process.waitForFinished(60000))
        return result;
    result.exitCode = process.exitCode();
    result.status = process.exitStatus();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void TestQmdump::dumpsTheFixtureDeck()
{
    QTemporaryDir home;
    for (const char* name : {"small.qzs", "small.qzd"}) {
        QVERIFY(QFile::copy(QStringLiteral(QM_FIXTURES_DIR "/store/") + QLatin1String(name),
                            home.filePath(QLatin1String(name))));
    }
    const Run result = run(home, home.filePath(QStringLiteral("small.qzs")));
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QFile expected(QStringLiteral(QM_FIXTURES_DIR "/store/small.json"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(result.out, expected.readAll());
}

void TestQmdump::damagedDeckFails()
{
    QTemporaryDir home;
    QFile deck(home.filePath(QStringLiteral("broken.qzu")));
    QVERIFY(deck.open(QIODevice::WriteOnly));
    deck.write("not a deck");
    deck.close();
    const Run result = run(home, deck.fileName());
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.err.contains("Cannot Load File"), result.err.constData());
}

void TestQmdump::hostileDeckFailsWithReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    qm::test::CraftedMember huge{"HUGE.QZS", "[Quizmark]\r\nQ1=a\r\nA1=b\r\n"};
    huge.claimedSize = qint64(16) << 30;
    QTest::newRow("archive claiming 16 GiB") << "HUGE.QZZ" << qm::test::craftZip({huge});
    QTest::newRow("table claiming a million rows")
        << "claim.qzu"
        << QByteArray("{\"format\":\"quizmark-rich\",\"version\":1,\"content\":[{\"t\":{\"r\":1000000,\"c\":28}}]}");
}

void TestQmdump::hostileDeckFailsWithReason()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir home;
    QFile deck(home.filePath(name));
    QVERIFY(deck.open(QIODevice::WriteOnly));
    deck.write(bytes);
    deck.close();
    const Run result = run(home, deck.fileName());
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.err.contains("damaged"), result.err.constData());
}

QM_TEST_MAIN(TestQmdump)
#include "tst_qmdump.moc"
