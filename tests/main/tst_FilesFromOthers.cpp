#include "main/TFMain.h"

#include "core/Globals.h"
#include "core/Settings.h"
#include "kit/base/DialogScript.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/main/MainFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>

using namespace qm;

namespace {

/// A plain-text deck of three pairs; the first question names a picture when asked.
QByteArray plainDeck(bool picture)
{
    return QByteArray("[Quizmark]\r\nQ1=") + (picture ? "<BMP>DeckQ1.JPG%" : "") +
           "q1\r\nA1=a1\r\nQ2=q2\r\nA2=a2\r\nQ3=q3\r\nA3=a3\r\n";
}

/// 128 bytes of PCX header claiming 65535 bytes a line in 4 planes over 65536 lines (17 GB).
QByteArray pcxClaiming17GB()
{
    QByteArray h(128, '\0');
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    h[10] = char(0xFF);
    h[11] = char(0xFF);
    h[65] = 4;
    h[66] = char(0xFF);
    h[67] = char(0xFF);
    return h;
}

} // namespace

/// A deck folder from someone else may hold, under any name the program reads, a file that claims a
/// terabyte, a link to a file that never ends, a pipe, a folder or a picture whose header asks for
/// gigabytes. Opening such a deck refuses each with a message that names the file, never reads
/// gigabytes, waits, or ends on a failed allocation, and changes none of those files.
class TestFilesFromOthers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void plantedFile_data();
    void plantedFile();

private:
    std::unique_ptr<test::MainFixture> m_fixture;
    QString m_dir;
    QString file(const QString& name) const { return m_dir + QLatin1Char('/') + name; }
};

void TestFilesFromOthers::initTestCase()
{
    QCoreApplication::setApplicationName(ProductTitle);
}

void TestFilesFromOthers::init()
{
    m_fixture = std::make_unique<test::MainFixture>();
    QVERIFY(m_fixture->isValid());
    m_dir = m_fixture->folder(QStringLiteral("decks"));
}

void TestFilesFromOthers::cleanup()
{
    m_fixture.reset();
}

void TestFilesFromOthers::plantedFile_data()
{
    QTest::addColumn<QString>("planted"); // the name in the deck folder
    QTest::addColumn<QString>("plant");   // sparse (1 TiB), endless (a link to /proc/self/pagemap), fifo, folder, pcx
    QTest::addColumn<QStringList>("script"); // "Caption=Ok", "#Caption" (a window)
    QTest::addColumn<QString>("told");       // "Caption:text the message holds"
    QTest::addColumn<bool>("openAfter");

    const QStringList cannotLoad{QStringLiteral("Cannot Load File=Ok")};
    const QStringList cannotShow{QStringLiteral("Cannot Show File=Ok")};
    const QString large = QStringLiteral("is too large to read");
    const QString other = QStringLiteral("is not a regular file");
    const QString load = QStringLiteral("Cannot Load File:");
    const QString show = QStringLiteral("Cannot Show File:");
    QTest::newRow("companion, sparse") << "Deck.qzd"
                                       << "sparse" << cannotLoad << load + large << false;
    // A companion is written at every close: a link there is refused as such before it is read.
    QTest::newRow("companion, endless") << "Deck.qzd"
                                        << "endless" << cannotLoad << load + QStringLiteral("is a symbolic link")
                                        << false;
    QTest::newRow("deck, sparse") << "Deck.qzs"
                                  << "sparse" << cannotLoad << load + large << false;
    QTest::newRow("deck, endless") << "Deck.qzs"
                                   << "endless"
                                   << QStringList{QStringLiteral("Q&A Read-Only Warning=Ok"),
                                                  QStringLiteral("Cannot Load File=Ok")}
                                   << load + other << false;
    QTest::newRow("introduction, pipe") << "Deck.int"
                                        << "fifo" << cannotShow << show + other << true;
    QTest::newRow("introduction, folder") << "Deck.int"
                                          << "folder" << cannotShow << show + other << true;
    QTest::newRow("introduction, endless")
        << "Deck.int"
        << "endless" << QStringList{QStringLiteral("Cannot Show File=Ok"), QStringLiteral("#Introduction for Deck.qzs")}
        << show + other << true;
    QTest::newRow("introduction, sparse")
        << "Deck.int"
        << "sparse" << QStringList{QStringLiteral("Cannot Show File=Ok"), QStringLiteral("#Introduction for Deck.qzs")}
        << show + large << true;
    QTest::newRow("side file, pipe") << "DeckQ1.RTF"
                                     << "fifo" << cannotShow << show + other << true;
    QTest::newRow("side file, folder") << "DeckQ1.RTF"
                                       << "folder" << cannotShow << show + other << true;
    QTest::newRow("side file, endless") << "DeckQ1.RTF"
                                        << "endless" << cannotShow << show + other << true;
    QTest::newRow("side file, sparse") << "DeckQ1.RTF"
                                       << "sparse" << cannotShow << show + large << true;
    // The search for a picture takes only regular files: a pipe is a picture it cannot find.
    QTest::newRow("picture, pipe") << "DeckQ1.JPG"
                                   << "fifo" << QStringList{QStringLiteral("Missing Graphics File=Ok")}
                                   << QStringLiteral("Missing Graphics File:cannot locate") << true;
    QTest::newRow("picture, endless") << "DeckQ1.JPG"
                                      << "endless" << cannotShow << show + other << true;
    QTest::newRow("picture, sparse") << "DeckQ1.JPG"
                                     << "sparse" << cannotShow << show + large << true;
    QTest::newRow("picture, PCX claiming 17 GB") << "DeckQ1.JPG"
                                                 << "pcx" << cannotShow << show + QStringLiteral("too large") << true;
}

void TestFilesFromOthers::plantedFile()
{
    QFETCH(QString, planted);
    QFETCH(QString, plant);
    QFETCH(QStringList, script);
    QFETCH(QString, told);
    QFETCH(bool, openAfter);

    const bool picture = planted.endsWith(QLatin1String(".JPG"));
    test::writeFile(file(QStringLiteral("Deck.qzs")), plainDeck(picture));
    const QString target = file(planted);
    QFile::remove(target);
    qint64 sparseSize = 0;
    if (plant == QLatin1String("sparse")) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(planted.endsWith(QLatin1String(".qzs")) ? plainDeck(false) : QByteArray("[QUIZMARK]\r\n"));
        if (!f.resize(qint64(1) << 40))
            QSKIP("this file system holds no sparse file of that size");
        sparseSize = f.size();
    } else if (plant == QLatin1String("endless")) {
        QVERIFY(QFile::link(QStringLiteral("/proc/self/pagemap"), target));
    } else if (plant == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else if (plant == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(target));
    } else {
        test::writeFile(target, pcxClaiming17GB());
    }

    kit::DialogScript dialogs;
    for (const QString& step : script) {
        if (step.startsWith(QLatin1Char('#')))
            dialogs.modal(step.mid(1), [](QDialog*) { return 1; });
        else
            dialogs.answer(step.section(QLatin1Char('='), 0, 0), kit::MsgResult::Ok);
    }
    DeckPath = file(QStringLiteral("Deck.qzs"));
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();

    // The open returned, said what it had to and named the file.
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    const QString caption = told.section(QLatin1Char(':'), 0, 0);
    const QString text = dialogs.lastText(caption);
    QVERIFY2(text.contains(told.section(QLatin1Char(':'), 1)) && text.contains(planted, Qt::CaseInsensitive),
             qPrintable(text));
    QCOMPARE(DeckOpen, openAfter);
    // Nothing lost: the planted file is as it was.
    if (plant == QLatin1String("sparse"))
        QCOMPARE(QFileInfo(target).size(), sparseSize);
    else if (plant == QLatin1String("endless"))
        QCOMPARE(QFileInfo(target).symLinkTarget(), QStringLiteral("/proc/self/pagemap"));
    else if (plant == QLatin1String("fifo"))
        QVERIFY(!QFileInfo(target).isFile() && QFileInfo::exists(target));
    else if (plant == QLatin1String("folder"))
        QVERIFY(QFileInfo(target).isDir());
    else
        QCOMPARE(test::readFile(target), pcxClaiming17GB());

    if (plant == QLatin1String("folder"))
        QDir(target).removeRecursively();
    else
        QFile::remove(target);
    if (DeckOpen)
        m_fixture->windows->main->FileExitQA->trigger();
}

QM_TEST_MAIN(TestFilesFromOthers)
#include "tst_FilesFromOthers.moc"
