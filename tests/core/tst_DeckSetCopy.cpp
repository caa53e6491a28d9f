#include "core/DeckSetCopy.h"

#include "core/DeckFileSet.h"
#include "core/DeckFiles.h"
#include "kit/base/Ending.h"
#include "kit/base/Paths.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace qm;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

constexpr int NewPairs = 4;
constexpr int OldPairs = 6;  // an earlier set has more pairs than the new one

/// A set: source, companion, introduction and a picture and a sound of every pair, each file's
/// bytes naming the set (`tag`) and the file.
void writeSet(const QString& folder, const QString& base, const QString& ext, int pairs, const QByteArray& tag)
{
    writeBytes(folder + QLatin1Char('/') + base + ext, "deck " + tag);
    writeBytes(folder + QLatin1Char('/') + base + QStringLiteral(".QZD"), "companion " + tag);
    writeBytes(folder + QLatin1Char('/') + base + QStringLiteral(".INT"), "intro " + tag);
    for (int n = 1; n <= pairs; ++n) {
        writeBytes(folder + QStringLiteral("/%1Q%2.JPG").arg(base).arg(n), "picture " + tag + QByteArray::number(n));
        writeBytes(folder + QStringLiteral("/%1A%2.WAV").arg(base).arg(n), "sound " + tag + QByteArray::number(n));
    }
}

/// What an open of the set `base` finds: "none" (no deck of the name), the tag of a whole set, or
/// "mixed" with the first file that does not belong.
QString setFound(const QString& folder, const QString& base, const QString& ext)
{
    const QString deck = kit::Paths::findExisting(folder + QLatin1Char('/') + base + ext);
    if (deck.isEmpty()) {
        // No deck: nothing of the set may be left to be taken over by a later deck of the name.
        const QStringList left = QDir(folder).entryList({base + QStringLiteral("*")}, QDir::Files);
        return left.isEmpty() ? QStringLiteral("none") : QStringLiteral("mixed: no deck, but ") + left.join(u' ');
    }
    const QByteArray tag = readBytes(deck).mid(5);
    const int pairs = tag == "new" ? NewPairs : OldPairs;
    const auto check = [&](const QString& name, const QByteArray& expected) -> QString {
        const QByteArray bytes = readBytes(folder + QLatin1Char('/') + name);
        return bytes == expected ? QString() : QStringLiteral("mixed: ") + name + QStringLiteral(" holds \"") +
                                                   QString::fromUtf8(bytes) + QLatin1Char('"');
    };
    for (const QString& problem :
         {check(base + QStringLiteral(".QZD"), "companion " + tag), check(base + QStringLiteral(".INT"), "intro " + tag)})
        if (!problem.isEmpty())
            return problem;
    for (int n = 1; n <= OldPairs; ++n) {
        const QString picture = QStringLiteral("%1Q%2.JPG").arg(base).arg(n);
        const QString sound = QStringLiteral("%1A%2.WAV").arg(base).arg(n);
        if (n <= pairs) {
            for (const QString& problem : {check(picture, "picture " + tag + QByteArray::number(n)),
                                           check(sound, "sound " + tag + QByteArray::number(n))})
                if (!problem.isEmpty())
                    return problem;
        } else if (QFile::exists(folder + QLatin1Char('/') + picture)) {
            return QStringLiteral("mixed: ") + picture + QStringLiteral(" of the earlier set is left");
        }
    }
    return QString::fromUtf8(tag);
}

} // namespace

class TestDeckSetCopy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void backupCutShort_data();
    void backupCutShort();
    void saveAsCutShort_data();
    void saveAsCutShort();
    void stoppedCopyLeavesTheEarlierSet_data();
    void stoppedCopyLeavesTheEarlierSet();
    void runningCopyIsLeftAlone();
    void copyFolderOfAnotherNameReplacesNothing();
    void conversionMarkNewerThanTheDeckRemovesNothing();
    void leftoversOfOlderCopiesGo();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    QString m_deck;
};

void TestDeckSetCopy::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->path();
    m_deck = m_folder + QStringLiteral("/DECK.qzs");
    writeSet(m_folder, QStringLiteral("DECK"), QStringLiteral(".qzs"), NewPairs, "new");
    // The deck's own names in lower case where the program writes them.
    QVERIFY(QFile::rename(m_folder + QStringLiteral("/DECK.QZD"), CompanionPathFor(m_deck)));
    QVERIFY(QFile::rename(m_folder + QStringLiteral("/DECK.INT"), IntroPathFor(m_deck)));
    kit::Ending::resetForTests();
}

void TestDeckSetCopy::cleanup()
{
    SetSetCopyStopForTests({});
    kit::Ending::resetForTests();
}

/// Every stop point of a copy: before file 0, 3 and the last of the build, once built, once
/// marked, while the earlier set goes, before file 0, 3 and the last (the deck) take their names,
/// and once they all have.
static void addStopRows(int files, int moved, const char* earlierExpected)
{
    struct Row {
        const char* name;
        SetCopyStep step;
        int n;
        bool whole;
    };
    const Row rows[] = {
        {"building, first file", SetCopyStep::Building, 0, false},
        {"building, fourth file", SetCopyStep::Building, 3, false},
        {"building, last file", SetCopyStep::Building, files - 1, false},
        {"built", SetCopyStep::Built, 0, false},
        {"marked complete", SetCopyStep::Marked, 0, false},
        {"clearing the earlier set", SetCopyStep::Clearing, 0, true},
        {"moving, first file", SetCopyStep::Moving, 0, true},
        {"moving, fourth file", SetCopyStep::Moving, 3, true},
        {"moving, the deck", SetCopyStep::Moving, moved - 1, true},
        {"moved", SetCopyStep::Moved, 0, true},
    };
    for (const Row& row : rows) {
        QTest::addRow("%s, no earlier set", row.name) << int(row.step) << row.n << false << (row.whole ? "new" : "none");
        QTest::addRow("%s, earlier set", row.name)
            << int(row.step) << row.n << true << (row.whole ? "new" : earlierExpected);
    }
}

void TestDeckSetCopy::backupCutShort_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<QString>("found");
    // Files: companion, introduction, a picture and a sound of each pair, the mark, the deck.
    addStopRows(2 + 2 * NewPairs + 2, 2 + 2 * NewPairs + 2, "old");
}

void TestDeckSetCopy::backupCutShort()
{
    QFETCH(int, step);
    QFETCH(int, n);
    QFETCH(bool, earlier);
    QFETCH(QString, found);
    const QString bak = QStringLiteral("DECKBAK");
    if (earlier) {
        writeSet(m_folder, bak, QStringLiteral(".QZS"), OldPairs, "old");
        writeBytes(BackupMarkerPath(m_deck), "Backup of DECK.qzs\r\n");
    }
    SetSetCopyStopForTests([&](SetCopyStep at, int i) { return int(at) == step && i == n; });
    QString error;
    QCOMPARE(BackupDeckFiles(m_deck, false, NewPairs, &error), SetCopyEnd::Failed);
    SetSetCopyStopForTests({});

    // The next open of the deck finishes or removes the backup cut short.
    QCOMPARE(FinishUnfinishedCopies(m_deck), m_deck);
    QCOMPARE(setFound(m_folder, bak, QStringLiteral(".QZS")), found);
    QCOMPARE(QFile::exists(BackupMarkerPath(m_deck)), found != QLatin1String("none"));
    QVERIFY(!QFileInfo::exists(SetCopyFolderFor(BackupPathFor(m_deck, false))));
    // The deck itself was never touched.
    QCOMPARE(readBytes(m_deck), QByteArray("deck new"));
    // A backup made now is whole.
    QCOMPARE(BackupDeckFiles(m_deck, false, NewPairs, &error), SetCopyEnd::Done);
    QCOMPARE(setFound(m_folder, bak, QStringLiteral(".QZS")), QStringLiteral("new"));
}

void TestDeckSetCopy::saveAsCutShort_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<QString>("found");
    // Files: companion, introduction, a picture and a sound of each pair, the deck.
    addStopRows(2 + 2 * NewPairs + 1, 2 + 2 * NewPairs + 1, "old");
}

void TestDeckSetCopy::saveAsCutShort()
{
    QFETCH(int, step);
    QFETCH(int, n);
    QFETCH(bool, earlier);
    QFETCH(QString, found);
    // The copy keeps the new name as the user wrote it; its side files take it upper-cased.
    const QString target = m_folder + QStringLiteral("/COPY.qzs");
    if (earlier)
        writeSet(m_folder, QStringLiteral("COPY"), QStringLiteral(".qzs"), OldPairs, "old");
    SetSetCopyStopForTests([&](SetCopyStep at, int i) { return int(at) == step && i == n; });
    QString error;
    QCOMPARE(CopyDeckSetAs(m_deck, target, CompanionPathFor(m_deck), NewPairs, false, {}, &error), SetCopyEnd::Failed);
    SetSetCopyStopForTests({});

    // The next open, of the original deck (the copy is not in the list of used files yet).
    QCOMPARE(FinishUnfinishedCopies(m_deck), m_deck);
    // The copy's companion and introduction take the name's case: compare as the open finds them.
    for (const QString& ext : {QStringLiteral(".qzd"), QStringLiteral(".int")}) {
        const QString lower = m_folder + QStringLiteral("/COPY") + ext;
        if (QFile::exists(lower))
            QVERIFY(QFile::rename(lower, m_folder + QStringLiteral("/COPY") + ext.toUpper()));
    }
    QCOMPARE(setFound(m_folder, QStringLiteral("COPY"), QStringLiteral(".qzs")), found);
    QVERIFY(!QFileInfo::exists(SetCopyFolderFor(target)));
}

void TestDeckSetCopy::stoppedCopyLeavesTheEarlierSet_data()
{
    QTest::addColumn<bool>("logout");  // the program is told to end, else Cancel
    QTest::addColumn<int>("at");       // after how many files

    QTest::newRow("Cancel after the first file") << false << 1;
    QTest::newRow("Cancel after the fifth file") << false << 5;
    QTest::newRow("logout after the first file") << true << 1;
    QTest::newRow("logout after the fifth file") << true << 5;
}

void TestDeckSetCopy::stoppedCopyLeavesTheEarlierSet()
{
    QFETCH(bool, logout);
    QFETCH(int, at);
    writeSet(m_folder, QStringLiteral("DECKBAK"), QStringLiteral(".QZS"), OldPairs, "old");
    writeBytes(BackupMarkerPath(m_deck), "Backup of DECK.qzs\r\n");
    QString error;
    int calls = 0;
    int totals = 0;
    const SetCopyEnd end = BackupDeckFiles(m_deck, false, NewPairs, &error, [&](int done, int total) {
        ++calls;
        totals = total;
        if (done < at)
            return true;
        if (!logout)
            return false;
        kit::Ending::begin();
        return true;  // the copy hears the end itself
    });
    QCOMPARE(end, SetCopyEnd::Stopped);
    QCOMPARE(calls, at);
    QCOMPARE(totals, 2 + 2 * NewPairs + 2);  // the files that are there
    QVERIFY(error.contains(QStringLiteral("stopped")));
    // Cancel undoes it at once; a logout leaves that to the next open, so as not to wait for the
    // disk.
    QCOMPARE(QFileInfo::exists(SetCopyFolderFor(BackupPathFor(m_deck, false))), logout);
    FinishUnfinishedCopies(m_deck);
    QVERIFY(!QFileInfo::exists(SetCopyFolderFor(BackupPathFor(m_deck, false))));
    QCOMPARE(setFound(m_folder, QStringLiteral("DECKBAK"), QStringLiteral(".QZS")), QStringLiteral("old"));
}

void TestDeckSetCopy::runningCopyIsLeftAlone()
{
    // Another copy of the program is building a copy (its lock is held): an open leaves it.
    const QString target = m_folder + QStringLiteral("/COPY.qzs");
    QString error;
    bool checked = false;
    SetSetCopyStopForTests([&](SetCopyStep at, int i) {
        if (at == SetCopyStep::Building && i == 4) {
            FinishUnfinishedCopies(m_deck);
            checked = QFileInfo::exists(SetCopyFolderFor(target) + QStringLiteral("/COPYA1.WAV"));
        }
        return false;
    });
    QCOMPARE(CopyDeckSetAs(m_deck, target, CompanionPathFor(m_deck), NewPairs, false, {}, &error), SetCopyEnd::Done);
    QVERIFY(checked);
    QCOMPARE(readBytes(target), QByteArray("deck new"));
    QCOMPARE(readBytes(m_folder + QStringLiteral("/COPYA4.WAV")), QByteArray("sound new4"));
}

void TestDeckSetCopy::copyFolderOfAnotherNameReplacesNothing()
{
    // A copy's folder named for OTHER.qzs that holds a DECK.qzs, marked as taking its names (left
    // by someone else in a shared folder): the open of DECK.qzs clears and replaces nothing.
    const QByteArray deckBefore = readBytes(m_deck);
    const QString staging = SetCopyFolderFor(m_folder + QStringLiteral("/OTHER.qzs"));
    QVERIFY(QDir().mkpath(staging));
    writeBytes(staging + QStringLiteral("/DECK.qzs"), "planted deck");
    writeBytes(staging + QStringLiteral("/DECK.QZD"), "planted companion");
    writeBytes(staging + QStringLiteral("/.qmcopy-moving"), "");
    FinishUnfinishedCopies(m_deck);
    QCOMPARE(readBytes(m_deck), deckBefore);
    QVERIFY(readBytes(m_folder + QStringLiteral("/DECK.QZD")) != QByteArray("planted companion"));
}

void TestDeckSetCopy::conversionMarkNewerThanTheDeckRemovesNothing()
{
    // Two decks of one name, and a conversion mark made after the .qzu was written: no conversion
    // of this program's left them (it marks before it writes), so neither deck goes.
    const QString rich = m_deck.chopped(4) + QStringLiteral(".qzu");
    writeBytes(rich, "the other deck");
    const QString mark = QFileInfo(m_deck).absolutePath() + QStringLiteral("/.") + QFileInfo(m_deck).fileName() +
                         QStringLiteral(".qmconvert");
    writeBytes(mark, "Conversion of DECK.qzs\r\n");
    QFile markFile(mark);
    QVERIFY(markFile.open(QIODevice::ReadWrite));
    QVERIFY(markFile.setFileTime(QFileInfo(rich).lastModified().addSecs(60), QFileDevice::FileModificationTime));
    markFile.close();
    const QByteArray deckBefore = readBytes(m_deck);
    FinishUnfinishedCopies(m_deck);
    QCOMPARE(readBytes(m_deck), deckBefore);
    QCOMPARE(readBytes(rich), QByteArray("the other deck"));
}

void TestDeckSetCopy::leftoversOfOlderCopiesGo()
{
    // An older Save As's staged source, its temporary file, and a backup mark whose backup never
    // came (with the side files it had copied).
    writeBytes(m_folder + QStringLiteral("/.COPY.qzs.new"), "deck new");
    writeBytes(m_folder + QStringLiteral("/.COPY.qzs.new.qmtmp-a1b2c3"), "deck n");
    writeBytes(BackupMarkerPath(m_deck), "Backup of DECK.qzs\r\n");
    writeBytes(m_folder + QStringLiteral("/DECKBAKQ1.JPG"), "picture new1");
    // A user's file that only looks alike stays.
    writeBytes(m_folder + QStringLiteral("/.COPY.qzs.newer"), "mine");
    QCOMPARE(FinishUnfinishedCopies(m_deck), m_deck);
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/.COPY.qzs.new")));
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/.COPY.qzs.new.qmtmp-a1b2c3")));
    QVERIFY(!QFile::exists(BackupMarkerPath(m_deck)));
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/DECKBAKQ1.JPG")));
    QVERIFY(QFile::exists(m_folder + QStringLiteral("/.COPY.qzs.newer")));
    // A mark with its backup stays.
    writeSet(m_folder, QStringLiteral("DECKBAK"), QStringLiteral(".QZS"), OldPairs, "old");
    writeBytes(BackupMarkerPath(m_deck), "Backup of DECK.qzs\r\n");
    FinishUnfinishedCopies(m_deck);
    QCOMPARE(setFound(m_folder, QStringLiteral("DECKBAK"), QStringLiteral(".QZS")), QStringLiteral("old"));
    QVERIFY(QFile::exists(BackupMarkerPath(m_deck)));
}

QM_TEST_MAIN(TestDeckSetCopy)
#include "tst_DeckSetCopy.moc"
