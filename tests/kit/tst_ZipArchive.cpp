#include "kit/ZipArchive.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <zip.h>

using qm::kit::ZipArchive;
using Result = qm::kit::ZipArchive::Result;

namespace {

// Builds an archive the way a hostile or foreign tool could: names and attributes as given.
void makeRawArchive(const QString& path, const QList<QPair<QByteArray, QByteArray>>& members, bool asLink = false)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(z);
    QList<QByteArray> keep;
    for (const auto& [name, data] : members) {
        keep.append(data);
        zip_source_t* s = zip_source_buffer(z, keep.last().constData(), keep.last().size(), 0);
        const zip_int64_t i = zip_file_add(z, name.constData(), s, ZIP_FL_OVERWRITE);
        QVERIFY(i >= 0);
        if (asLink)
            zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    QCOMPARE(zip_close(z), 0);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestZipArchive : public QObject {
    Q_OBJECT

private slots:
    void encryptedRoundTrip();
    void wrongOrMissingPassword_data();
    void wrongOrMissingPassword();
    void replaceMemberKeepsOthers();
    void unsafeNames_data();
    void unsafeNames();
    void linkMemberRefused();
    void notAnArchive();
    void interoperatesWithInfoZip();
};

void TestZipArchive::encryptedRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzz"));
    QByteArray big(200000, 'x');
    big[123] = 'y';
    QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("DECK.QZS"), "[Quizmark]\r\n", QStringLiteral("pw12")),
             Result::Ok);
    QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("DECK.QZG"), big, QStringLiteral("pw12")), Result::Ok);
    const auto members = ZipArchive::list(path);
    QVERIFY(members.has_value());
    QCOMPARE(members->size(), 2);
    QVERIFY(members->at(0).encrypted);
    QCOMPARE(members->at(1).size, qint64(big.size()));

    const QString out = dir.filePath(QStringLiteral("work"));
    QCOMPARE(ZipArchive::extractAll(path, out, QStringLiteral("pw12")), Result::Ok);
    QCOMPARE(fileBytes(out + QStringLiteral("/DECK.QZS")), QByteArray("[Quizmark]\r\n"));
    QCOMPARE(fileBytes(out + QStringLiteral("/DECK.QZG")), big);
    QByteArray one;
    QCOMPARE(ZipArchive::read(path, QStringLiteral("deck.qzs"), QStringLiteral("pw12"), &one), Result::Ok);
    QCOMPARE(one, QByteArray("[Quizmark]\r\n"));
}

void TestZipArchive::wrongOrMissingPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong") << "nope";
    QTest::newRow("missing") << "";
    for (int i = 0; i < 64; ++i)  // the classic scheme's one-byte check lets some wrong ones through
        QTest::newRow(qPrintable(QStringLiteral("wrong %1").arg(i))) << QStringLiteral("w%1").arg(i);
}

void TestZipArchive::wrongOrMissingPassword()
{
    QFETCH(QString, password);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.qzt"));
    QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("T.QZS"), QByteArray(5000, 'q'), QStringLiteral("right")),
             Result::Ok);
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QString error;
    QCOMPARE(ZipArchive::extract(path, QStringLiteral("T.QZS"), out, password, &error), Result::WrongPassword);
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(out + QStringLiteral("/T.QZS")));
}

void TestZipArchive::replaceMemberKeepsOthers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.qzr"));
    QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("RESULT.QZR"), "one", QString()), Result::Ok);
    QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("OTHER"), "keep", QString()), Result::Ok);
    QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("RESULT.QZR"), "two", QString()), Result::Ok);
    QByteArray data;
    QCOMPARE(ZipArchive::read(path, QStringLiteral("RESULT.QZR"), QString(), &data), Result::Ok);
    QCOMPARE(data, QByteArray("two"));
    QCOMPARE(ZipArchive::read(path, QStringLiteral("OTHER"), QString(), &data), Result::Ok);
    QCOMPARE(data, QByteArray("keep"));
    QCOMPARE(ZipArchive::list(path)->size(), 2);
}

void TestZipArchive::unsafeNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("parent") << QByteArray("../evil.txt");
    QTest::newRow("nested parent") << QByteArray("a/../../evil.txt");
    QTest::newRow("backslash parent") << QByteArray("..\\evil.txt");
    QTest::newRow("absolute") << QByteArray("/tmp/evil.txt");
    QTest::newRow("drive") << QByteArray("C:evil.txt");
}

void TestZipArchive::unsafeNames()
{
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.qzz"));
    makeRawArchive(path, {{"GOOD.QZS", "fine"}, {name, "evil"}});
    const QString out = dir.filePath(QStringLiteral("work/inner"));
    QCOMPARE(ZipArchive::extractAll(path, out, QString()), Result::UnsafeName);
    // Nothing was unpacked, not even the good member, and nothing escaped the folder.
    QVERIFY(!QFile::exists(out + QStringLiteral("/GOOD.QZS")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("work/evil.txt"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("evil.txt"))));
    QCOMPARE(ZipArchive::extract(path, QString::fromLatin1(name), out, QString()), Result::UnsafeName);
}

void TestZipArchive::linkMemberRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("link.qzz"));
    makeRawArchive(path, {{"DECK.QZS", "/etc/passwd"}}, true);
    QVERIFY(ZipArchive::list(path)->at(0).isLink);
    const QString out = dir.filePath(QStringLiteral("work"));
    QCOMPARE(ZipArchive::extractAll(path, out, QString()), Result::UnsafeName);
    QCOMPARE(ZipArchive::extract(path, QStringLiteral("DECK.QZS"), out, QString()), Result::UnsafeName);
}

void TestZipArchive::notAnArchive()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("junk.qzz"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a zip file at all");
    f.close();
    QString error;
    QVERIFY(!ZipArchive::list(path, &error).has_value());
    QVERIFY(!error.isEmpty());
    QCOMPARE(ZipArchive::extractAll(path, dir.filePath(QStringLiteral("o")), QString()), Result::NotAnArchive);
    QCOMPARE(ZipArchive::extractAll(dir.filePath(QStringLiteral("none.qzz")), dir.filePath(QStringLiteral("o")),
                                    QString()),
             Result::NotFound);
}

void TestZipArchive::interoperatesWithInfoZip()
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (unzip.isEmpty() || zip.isEmpty())
        QSKIP("Info-ZIP zip/unzip not installed");
    QTemporaryDir dir;
    // Ours, read by unzip -P.
    const QString ours = dir.filePath(QStringLiteral("ours.zip"));
    QCOMPARE(ZipArchive::addOrReplace(ours, QStringLiteral("A.TXT"), "from us", QStringLiteral("s3cret")), Result::Ok);
    QProcess p;
    p.start(unzip, {QStringLiteral("-P"), QStringLiteral("s3cret"), QStringLiteral("-p"), ours, QStringLiteral("A.TXT")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), QByteArray("from us"));
    // Theirs, read by us.
    QFile src(dir.filePath(QStringLiteral("B.TXT")));
    QVERIFY(src.open(QIODevice::WriteOnly));
    src.write("from zip");
    src.close();
    QProcess z;
    z.setWorkingDirectory(dir.path());
    z.start(zip, {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pw"), QStringLiteral("theirs.zip"),
                  QStringLiteral("B.TXT")});
    QVERIFY(z.waitForFinished(20000));
    QCOMPARE(z.exitCode(), 0);
    QByteArray data;
    QCOMPARE(ZipArchive::read(dir.filePath(QStringLiteral("theirs.zip")), QStringLiteral("B.TXT"), QStringLiteral("pw"),
                              &data),
             Result::Ok);
    QCOMPARE(data, QByteArray("from zip"));
}

QM_TEST_MAIN(TestZipArchive)
#include "tst_ZipArchive.moc"
