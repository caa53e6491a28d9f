#include "core/CompanionMerge.h"

#include "core/DeckDiskStamp.h"
#include "core/DeckDocument.h"
#include "core/DeckFileSet.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/PairEditJournal.h"
#include "core/PairRows.h"
#include "core/PairStats.h"
#include "core/Settings.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/DialogScript.h"
#include "kit/base/FileEntry.h"
#include "kit/base/LockFile.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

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
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray plainDeck(int pairs)
{
    QByteArray out = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= pairs; ++n)
        out += "Q" + QByteArray::number(n) + "=Question " + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) +
               "=Answer " + QByteArray::number(n) + "\r\n";
    return out;
}

/// Opens the deck as a copy of the program does.
bool openDeck(const QString& deck)
{
    DeckPath = deck;
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(deck);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = 0;
    LoadStatus = lsOK;
    return OpenDeckFiles() && LoadStatus == lsOK;
}

/// The close's save: the options held in memory, then the progress.
bool saveDeck()
{
    kit::IniFile companion = NewCompanionFile(false);
    return SaveQZSFile(false, companion);
}

void closeDeck()
{
    FreePairData();
    ClearDeckDocuments();
}

/// "pair:box:hhmmss" items separated by ";": each pair answered right at that time, into that box.
void study(const QString& plan)
{
    for (const QString& item : plan.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const auto n = static_cast<size_t>(parts[0].toInt());
        PairLeitnerBox[n] = parts[1].toInt();
        PairCorrectTotal[n] += 1;
        PairCorrectToday[n] += 1;
        PairLastDate[n] = Today;
        PairLastTime[n] = parts[2].toInt();
    }
}

/// The Leitner box of every pair in the progress block of a companion file, "1,3,1".
QString boxesIn(const QString& companion)
{
    const kit::IniFile file(companion);
    QStringList boxes;
    const QStringList& lines = file.lines();
    const int start = FindPairStatsBlockStart(lines);
    for (int i = start; start >= 0 && i < lines.size(); ++i)
        boxes.append(QString::number(ParsePairStatsLine(lines[i]).leitnerBox));
    return boxes.join(QLatin1Char(','));
}

} // namespace

class TestCompanionMerge : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void twoCopiesStudyOneDeck_data();
    void twoCopiesStudyOneDeck();
    void progressFollowsThePairsAnotherCopyRenumbered_data();
    void progressFollowsThePairsAnotherCopyRenumbered();
    void openWritesOnlyUnderTheLock_data();
    void openWritesOnlyUnderTheLock();
    void unreadableCompanionIsNotWrittenOver_data();
    void unreadableCompanionIsNotWrittenOver();
    void twinSharingTheCompanionNeverWritesIt_data();
    void twinSharingTheCompanionNeverWritesIt();
    void twinWithItsOwnCompanionSavesAsBefore();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void TestCompanionMerge::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_dir->path().toUtf8());
    ResetProgramState();
    closeDeck();
    Today = 20261212;
    ProgramSettingsPath = path(QStringLiteral("QUIZMARK.INI"));
    ResetSettingsCache();
    SharedFilesDir = path(QStringLiteral("shared"));
    SetDeckWritableForTests({});
    kit::AtomicFile::setFailureForTests({});
}

void TestCompanionMerge::cleanup()
{
    closeDeck();
    kit::LockFile::setPauseForTests([] {});
}

void TestCompanionMerge::twoCopiesStudyOneDeck_data()
{
    QTest::addColumn<QString>("studiedHere");
    QTest::addColumn<QString>("studiedThere");
    QTest::addColumn<int>("secondsHere");  // the option NumSeconds set here; 0: left alone
    QTest::addColumn<int>("secondsThere");
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<int>("seconds");

    QTest::newRow("studied here only") << "1:2:100000" << "" << 0 << 0 << "2,1,1,1" << 5;
    QTest::newRow("studied there only") << "" << "2:3:100000" << 0 << 0 << "1,3,1,1" << 5;
    QTest::newRow("neither studied") << "" << "" << 0 << 0 << "1,1,1,1" << 5;
    QTest::newRow("both, different pairs") << "1:2:100000" << "2:3:100500" << 0 << 0 << "2,3,1,1" << 5;
    QTest::newRow("both, several pairs each") << "1:2:090000;4:5:090100" << "2:3:100500;3:4:100600" << 0 << 0
                                              << "2,3,4,5" << 5;
    QTest::newRow("same pair, there later") << "2:2:100000" << "2:4:110000" << 0 << 0 << "1,4,1,1" << 5;
    QTest::newRow("same pair, here later") << "2:2:120000" << "2:4:110000" << 0 << 0 << "1,2,1,1" << 5;
    QTest::newRow("same pair, same second") << "2:2:110000" << "2:4:110000" << 0 << 0 << "1,2,1,1" << 5;
    QTest::newRow("options changed there") << "" << "3:2:100000" << 0 << 9 << "1,1,2,1" << 9;
    QTest::newRow("options changed here") << "" << "3:2:100000" << 7 << 0 << "1,1,2,1" << 7;
    QTest::newRow("one option changed by both") << "" << "" << 7 << 9 << "1,1,1,1" << 7;
}

void TestCompanionMerge::twoCopiesStudyOneDeck()
{
    QFETCH(QString, studiedHere);
    QFETCH(QString, studiedThere);
    QFETCH(int, secondsHere);
    QFETCH(int, secondsThere);
    QFETCH(QString, boxes);
    QFETCH(int, seconds);

    const QString deck = path(QStringLiteral("shared.qzs"));
    const QString companion = CompanionPathFor(deck);
    writeBytes(deck, plainDeck(4));
    // The deck as both copies find it: opened once before, so it has its options and progress.
    QVERIFY(openDeck(deck));
    QVERIFY(saveDeck());
    closeDeck();
    const QByteArray before = readBytes(companion);
    const QByteArray deckBefore = readBytes(deck);

    // The other copy's session, from the same files: what it leaves on disk.
    ResetProgramState();
    Today = 20261212;
    QVERIFY(openDeck(deck));
    study(studiedThere);
    if (secondsThere)
        NumSeconds = secondsThere;
    QVERIFY(saveDeck());
    closeDeck();
    const QByteArray there = readBytes(companion);

    // This copy opened the deck before the other one saved, and closes after it.
    writeBytes(companion, before);
    ResetProgramState();
    Today = 20261212;
    QVERIFY(openDeck(deck));
    study(studiedHere);
    if (secondsHere)
        NumSeconds = secondsHere;
    writeBytes(companion, there);
    QVERIFY(saveDeck());
    QCOMPARE(boxesIn(companion), boxes);
    QCOMPARE(kit::IniFile(companion).readInt(SettingsSection, QStringLiteral("NumSeconds"), 0), seconds);
    // A second save of this copy keeps what it took over from the other.
    QVERIFY(saveDeck());
    QCOMPARE(boxesIn(companion), boxes);
    QCOMPARE(kit::IniFile(companion).readInt(SettingsSection, QStringLiteral("NumSeconds"), 0), seconds);
    closeDeck();
    QCOMPARE(readBytes(deck), deckBefore);

    // What the merged file gives the next open.
    ResetProgramState();
    Today = 20261212;
    QVERIFY(openDeck(deck));
    QStringList loaded;
    for (int n = 1; n <= PairCount; ++n)
        loaded.append(QString::number(PairLeitnerBox[static_cast<size_t>(n)]));
    QCOMPARE(loaded.join(QLatin1Char(',')), boxes);
}

void TestCompanionMerge::progressFollowsThePairsAnotherCopyRenumbered_data()
{
    // What the other copy did to the deck's text (and studied) while this copy studied it; the
    // boxes of the merged file, in the other copy's numbering.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("studiedThere");
    QTest::addColumn<QString>("studiedHere");
    QTest::addColumn<QString>("boxes");
    QTest::newRow("text fixed there") << "text" << "" << "1:2:100000;4:3:100000" << "2,1,1,3";
    QTest::newRow("text fixed there, both studied") << "text" << "2:3:100000" << "1:2:100000" << "2,3,1,1";
    QTest::newRow("pair 1 deleted there") << "delete" << "2:3:100000" << "1:2:100000;3:4:100000" << "3,4,1";
    QTest::newRow("pair inserted there after pair 2") << "insert" << "" << "3:5:100000" << "1,1,1,5,1";
    QTest::newRow("same pair studied in both, here later") << "delete" << "2:3:100000" << "2:4:110000" << "4,1,1";
}

void TestCompanionMerge::progressFollowsThePairsAnotherCopyRenumbered()
{
    QFETCH(QString, edit);
    QFETCH(QString, studiedThere);
    QFETCH(QString, studiedHere);
    QFETCH(QString, boxes);
    const QString deck = path(QStringLiteral("shared.qzs"));
    const QString companion = CompanionPathFor(deck);
    writeBytes(deck, plainDeck(4));
    QVERIFY(openDeck(deck));
    QVERIFY(saveDeck());
    closeDeck();
    const QByteArray before = readBytes(companion);
    const QByteArray deckBefore = readBytes(deck);

    // The other copy (a teacher) changes the deck's text and saves.
    ResetProgramState();
    Today = 20261212;
    QVERIFY(openDeck(deck));
    study(studiedThere);
    if (edit == QLatin1String("text")) {
        DeckTable->cell(2, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("fixed"));
        DeckModified = true;
    } else {
        QCOMPARE(int(RunPairEdit(edit == QLatin1String("delete") ? PairEdit::Delete : PairEdit::Insert,
                                 edit == QLatin1String("delete") ? 1 : 2, {})),
                 int(PairEditResult::Done));
    }
    QVERIFY(saveDeck());
    closeDeck();
    const QByteArray theirDeck = readBytes(deck);
    const QByteArray theirCompanion = readBytes(companion);
    QVERIFY(theirDeck != deckBefore);

    // This copy opened the old deck before, studied only, and closes after: nothing to say, the
    // deck stays the other copy's, and the progress goes to the pairs by identifier.
    writeBytes(deck, deckBefore);
    writeBytes(companion, before);
    ResetProgramState();
    Today = 20261212;
    QVERIFY(openDeck(deck));
    study(studiedHere);
    writeBytes(deck, theirDeck);
    writeBytes(companion, theirCompanion);
    kit::DialogScript quiet;
    QVERIFY(saveDeck());
    QVERIFY2(quiet.done(), qPrintable(quiet.why()));
    QCOMPARE(readBytes(deck), theirDeck);
    QCOMPARE(boxesIn(companion), boxes);
    // The other copy's version stamp stays: its next open finds its own progress.
    const QString theirStamp = [&] {
        const QString file = path(QStringLiteral("theirs.qzd"));
        writeBytes(file, theirCompanion);
        return kit::IniFile(file).readString(SettingsSection, DeckStampKey);
    }();
    QCOMPARE(kit::IniFile(companion).readString(SettingsSection, DeckStampKey), theirStamp);
    QVERIFY(!theirStamp.isEmpty());
    // A second save of this copy writes the same.
    QVERIFY(saveDeck());
    QCOMPARE(boxesIn(companion), boxes);
    closeDeck();

    // The other deck opens with it, the progress on its pairs.
    ResetProgramState();
    Today = 20261212;
    kit::DialogScript reopen;
    QVERIFY(openDeck(deck));
    QVERIFY2(reopen.done(), qPrintable(reopen.why()));
    QStringList loaded;
    for (int n = 1; n <= PairCount; ++n)
        loaded.append(QString::number(PairLeitnerBox[static_cast<size_t>(n)]));
    QCOMPARE(loaded.join(QLatin1Char(',')), boxes);
}

void TestCompanionMerge::openWritesOnlyUnderTheLock_data()
{
    // What the open has to add to the companion, and the pause after which the other copy lets
    // go of the deck's lock (0: it holds it on, saving or showing a message).
    QTest::addColumn<QString>("companion");
    QTest::addColumn<int>("releasedAt");
    for (const int releasedAt : {3, 0}) {
        const char* held = releasedAt ? "lock let go during the wait" : "lock held on";
        QTest::addRow("no companion yet, %s", held) << "none" << releasedAt;
        QTest::addRow("options without progress, %s", held) << "options" << releasedAt;
    }
}

void TestCompanionMerge::openWritesOnlyUnderTheLock()
{
    // An open writes default options and progress lines for new pairs: never in the middle of
    // another copy's merged save (it would write back what that copy read over what it wrote).
    QFETCH(QString, companion);
    QFETCH(int, releasedAt);
    const QString deck = path(QStringLiteral("shared.qzs"));
    const QString companionPath = CompanionPathFor(deck);
    writeBytes(deck, plainDeck(4));
    if (companion == QLatin1String("options")) {
        QVERIFY(openDeck(deck));
        QVERIFY(saveDeck());
        closeDeck();
        kit::IniFile file(companionPath);
        file.mutableLines().removeIf([](const QString& line) { return line.startsWith(QStringLiteral("Q&A")); });
        QVERIFY(file.save());
    }
    const QByteArray before = readBytes(companionPath);

    kit::LockFile other(PairEditLockPath(deck));
    QString why;
    QCOMPARE(other.take(&why), kit::LockFile::State::Taken);
    int pauses = 0;
    kit::LockFile::setPauseForTests([&] {
        if (++pauses == releasedAt)
            other.release();
    });
    ResetProgramState();
    Today = 20261212;
    kit::DialogScript quiet;
    QVERIFY(openDeck(deck));
    QVERIFY2(quiet.done(), qPrintable(quiet.why()));
    QCOMPARE(PairCount, 4);
    if (releasedAt) {
        // Waited for, then written.
        QVERIFY(readBytes(companionPath) != before);
        QVERIFY(kit::IniFile(companionPath).readString(SettingsSection, QStringLiteral("NoPriority")) != QString());
    } else {
        // Left as it is: what the open added is in memory, and the next save writes it.
        QCOMPARE(readBytes(companionPath), before);
        other.release();
        QVERIFY(saveDeck());
        QCOMPARE(boxesIn(companionPath), QStringLiteral("1,1,1,1"));
    }
}

void TestCompanionMerge::unreadableCompanionIsNotWrittenOver_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("not a companion file") << "text";
    QTest::newRow("a pipe") << "fifo";
}

void TestCompanionMerge::unreadableCompanionIsNotWrittenOver()
{
    QFETCH(QString, what);
    const QString deck = path(QStringLiteral("lost.qzs"));
    const QString companion = CompanionPathFor(deck);
    writeBytes(deck, plainDeck(3));
    QVERIFY(openDeck(deck));
    study(QStringLiteral("1:3:100000"));

    // Meanwhile something else took the companion's place.
    QFile::remove(companion);
    if (what == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(companion).constData(), 0600), 0);
    } else {
        writeBytes(companion, "This is somebody's shopping list.\r\nMilk\r\nBread\r\n");
    }
    const QByteArray deckBefore = readBytes(deck);
    kit::DialogScript script;
    script.answer(QStringLiteral("Cannot Save File"));
    QVERIFY(!saveDeck());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(QStringLiteral("Cannot Save File")).contains(QStringLiteral("was not written over")));
    if (what == QLatin1String("fifo"))
        QCOMPARE(kit::EntryAt(companion), kit::EntryKind::Special);
    else
        QCOMPARE(readBytes(companion), QByteArray("This is somebody's shopping list.\r\nMilk\r\nBread\r\n"));
    QCOMPARE(readBytes(deck), deckBefore);
    // Nothing can be saved while it is there: the close goes on, the user told.
    QVERIFY(DeckChangedElsewhere);
}

void TestCompanionMerge::twinSharingTheCompanionNeverWritesIt_data()
{
    QTest::addColumn<bool>("companionExists");
    QTest::newRow("companion of the other deck") << true;
    QTest::newRow("no companion yet") << false;
}

void TestCompanionMerge::twinSharingTheCompanionNeverWritesIt()
{
    QFETCH(bool, companionExists);
    // a.qzu (eight pairs) was studied; a.qzs beside it reads the same a.qzd.
    const QString rich = path(QStringLiteral("a.qzu"));
    const QString plain = path(QStringLiteral("a.qzs"));
    const QString companion = path(QStringLiteral("a.qzd"));
    writeBytes(rich, "not opened here");
    writeBytes(plain, plainDeck(6));
    QByteArray richProgress;
    if (companionExists) {
        DeckSettingsPath = companion;
        kit::IniFile ini = NewCompanionFile(false);
        for (int n = 1; n <= 8; ++n)
            ini.appendLine(QStringLiteral("Q&A%1=20261201 0%2   3 0 000 1000002026120110000012345678       0")
                               .arg(n)
                               .arg(n % 9));
        ini.save();
        richProgress = readBytes(companion);
    }

    kit::DialogScript script;
    script.answer(DeckTwinCaption());
    QVERIFY(openDeck(plain));
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = script.lastText(DeckTwinCaption());
    QVERIFY2(text.contains(QStringLiteral("a.qzd")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("progress and option changes of this session will not be saved")),
             qPrintable(text));
    QVERIFY(CompanionSharedByTwin);
    QCOMPARE(QFileInfo::exists(companion), companionExists);

    study(QStringLiteral("1:4:100000"));
    NumSeconds = 9;
    QVERIFY(saveDeck());
    QCOMPARE(QFileInfo::exists(companion), companionExists);
    QCOMPARE(readBytes(companion), richProgress);
    closeDeck();
    QVERIFY(!CompanionSharedByTwin);
}

void TestCompanionMerge::twinWithItsOwnCompanionSavesAsBefore()
{
    // B.QZS and b.qzs are twins by their side files, but B.QZD and b.qzd are two files here.
    writeBytes(path(QStringLiteral("B.QZS")), plainDeck(3));
    const QString deck = path(QStringLiteral("b.qzs"));
    writeBytes(deck, plainDeck(3));
    kit::DialogScript script;
    script.answer(DeckTwinCaption());
    QVERIFY(openDeck(deck));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!script.lastText(DeckTwinCaption()).contains(QStringLiteral("will not be saved")));
    QVERIFY(!CompanionSharedByTwin);
    study(QStringLiteral("2:3:100000"));
    QVERIFY(saveDeck());
    QCOMPARE(boxesIn(CompanionPathFor(deck)), QStringLiteral("1,3,1"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("B.QZD"))));
}

QM_TEST_MAIN(TestCompanionMerge)
#include "tst_CompanionMerge.moc"
