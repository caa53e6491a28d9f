// The plain-deck and native rich-text fuzz targets' checks over their seed corpora (and any input
// the fuzzer kept there): every file loads or is refused soundly, and what loads goes through a
// save and a load unchanged.

#include "fuzz/DeckChecks.h"
#include "tests/TestMain.h"

#include <QDirIterator>
#include <QTemporaryDir>

using namespace qm;

namespace {

QStringList corpus(const QString& name)
{
    QStringList files;
    QDirIterator it(QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/") + name, QDir::Files);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

} // namespace

class TestDeckCorpus : public QObject {
    Q_OBJECT

private slots:
    void plainDecks_data();
    void plainDecks();
    void nativeDocuments_data();
    void nativeDocuments();
};

void TestDeckCorpus::plainDecks_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = corpus(QStringLiteral("qzs"));
    QVERIFY(files.size() >= 8);
    for (const QString& file : files)
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

void TestDeckCorpus::plainDecks()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString problem = fuzz::checkPlainSource(fuzz::readDeckBytes(file), dir.filePath(QStringLiteral("run")));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestDeckCorpus::nativeDocuments_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = corpus(QStringLiteral("qzu"));
    QVERIFY(files.size() >= 4);
    for (const QString& file : files)
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

void TestDeckCorpus::nativeDocuments()
{
    QFETCH(QString, file);
    const QString problem = fuzz::checkNativeDocument(fuzz::readDeckBytes(file));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QM_TEST_MAIN(TestDeckCorpus)
#include "tst_DeckCorpus.moc"
