#include "kit/AtomicFile.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

using qm::kit::AtomicFile;
using qm::test::readFile;
using qm::test::writeFile;

namespace {

/// Lowers the file-size limit (ulimit -f) for the scope, with the signal ignored as the program
/// ignores it; the old limit and signal action come back at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void fileSizeLimitGivesTheRealReason_data();
    void fileSizeLimitGivesTheRealReason();
    void uncommittedWriterLeavesOldFile();
};

void TestAtomicFile::fileSizeLimitGivesTheRealReason_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("whole") << false;
    QTest::newRow("streamed") << true;
}

void TestAtomicFile::fileSizeLimitGivesTheRealReason()
{
    QFETCH(bool, streamed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzd"));
    writeFile(path, "old content");
    const QByteArray big(64 * 1024, 'x');
    QString error;
    bool written = true;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.ok());
        if (streamed) {
            AtomicFile::Writer writer(path);
            written = writer.open(&error) && writer.write(big.constData(), 1000, &error) &&
                      writer.write(big.constData(), big.size(), &error) && writer.commit(&error);
        } else {
            written = AtomicFile::write(path, big, &error);
        }
    }
    QVERIFY(!written);
    QCOMPARE(error, QStringLiteral("File too large"));
    QCOMPARE(readFile(path), QByteArray("old content"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("deck.qzd")});
}

void TestAtomicFile::uncommittedWriterLeavesOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("member.jpg"));
    writeFile(path, "old");
    {
        AtomicFile::Writer writer(path);
        QVERIFY(writer.open());
        QVERIFY(writer.write("new data", 8));
    }
    QCOMPARE(readFile(path), QByteArray("old"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("member.jpg")});
    AtomicFile::Writer writer(path);
    QVERIFY(writer.open());
    QVERIFY(writer.write("new ", 4));
    QVERIFY(writer.write("data", 4));
    QVERIFY(writer.commit());
    QCOMPARE(readFile(path), QByteArray("new data"));
}

QM_TEST_MAIN(TestAtomicFile)
#include "tst_AtomicFile.moc"
