#include "core/PairRows.h"
#include "core/PairEditJournal.h"

#include "core/DeckFileNames.h"
#include "core/DeckFileSet.h"

#include "core/DeckDiskStamp.h"
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/DeckWriteGate.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/DialogScript.h"
#include "kit/base/FileLimits.h"
#include "tests/TestMain.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <memory>
#include <unistd.h>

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

bool openDeck(const QString& path)
{
    DeckPath = path;
    FileKind = fkSource;
    RichTextSource = path.endsWith(QStringLiteral(".qzu"), Qt::CaseInsensitive);
    DeckSettingsPath = CompanionPathFor(path);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = 0;
    if (!kit::IniFile(DeckSettingsPath).hasKey(SettingsSection, QStringLiteral("NoPriority"))) {
        NewDeckSettings = true;
        WriteFileOptions(false);
    }
    LoadStatus = lsOK;
    const bool ok = LoadQZSFile();
    NewDeckSettings = false;
    return ok;
}

QStringList names(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* name : list)
        result.append(QLatin1String(name));
    return result;
}

void closeDeck()
{
    FreePairData();
    ClearDeckDocuments();
}

QString questions()
{
    QStringList texts;
    for (int r = 0; r < DeckTable->rows; ++r)
        texts.append(DeckTable->cell(r, colQuestion).content.plainText());
    return texts.join(QLatin1Char(','));
}

/// The pair identifiers 1..PairCount, a fresh one (not one of the originals 1001..1005) as "new".
QString ids()
{
    QStringList list;
    for (int n = 1; n <= PairCount; ++n) {
        const int id = PairID[static_cast<size_t>(n)];
        list.append(id >= 1001 && id <= 1005 ? QString::number(id) : QStringLiteral("new"));
    }
    return list.join(QLatin1Char(','));
}

/// The edit of a test row: insert after pair a, delete pair a, or the editor's copy or move of
/// pair a to location b (its transfer files stored first for a copy; the source numbered after
/// the insertion).
PairEditResult runEdit(const QString& edit, int a, int b)
{
    if (edit == QLatin1String("insert"))
        return RunPairEdit(PairEdit::Insert, a, {});
    if (edit == QLatin1String("delete"))
        return RunPairEdit(PairEdit::Delete, a, {});
    MovePair = edit == QLatin1String("move");
    if (!MovePair && !StoreTransferFiles(a, nullptr))
        return PairEditResult::Failed;
    CopySourcePair = b <= a ? a + 1 : a;
    CopyTargetPair = b;
    return RunPairEdit(MovePair ? PairEdit::Move : PairEdit::Copy, 0, {});
}

template <typename T> QString joined(const std::vector<T>& values)
{
    QStringList list;
    for (const T& value : values) {
        if constexpr (std::is_same_v<T, QString>)
            list.append(value);
        else
            list.append(QString::number(value));
    }
    return list.join(QLatin1Char(','));
}

/// Everything an open derives from the deck's files, as text for comparing field by field.
QList<std::pair<QString, QString>> deckState()
{
    QList<std::pair<QString, QString>> state;
    auto add = [&](const char* name, const QString& value) { state.append({QLatin1String(name), value}); };
    add("PairCount", QString::number(PairCount));
    add("PairCapacity", QString::number(PairCapacity));
    const std::pair<const char*, const PairArray*> arrays[] = {
        {"PairLastDate", &PairLastDate},         {"PairLastTime", &PairLastTime},
        {"PairEditDate", &PairEditDate},         {"PairEditTime", &PairEditTime},
        {"PairCorrectToday", &PairCorrectToday}, {"PairCorrectTotal", &PairCorrectTotal},
        {"PairLeitnerBox", &PairLeitnerBox},     {"PairIncorrectToday", &PairIncorrectToday},
        {"PairIncorrectTotal", &PairIncorrectTotal}, {"PairLearnedDays", &PairLearnedDays},
        {"PairHistoryStatus", &PairHistoryStatus}, {"PairFlags", &PairFlags},
        {"PairID", &PairID},                     {"PairSpare", &PairSpare},
        {"PairPassState", &PairPassState},       {"AllCandidates", &AllCandidates},
        {"PriorityCandidates", &PriorityCandidates}, {"OtherCandidates", &OtherCandidates},
        {"InRangeCandidates", &InRangeCandidates}, {"OutOfRangeCandidates", &OutOfRangeCandidates},
        {"UnlearnedCandidates", &UnlearnedCandidates}, {"ShortTermCandidates", &ShortTermCandidates},
        {"LongTermCandidates", &LongTermCandidates}};
    for (const auto& [name, array] : arrays)
        add(name, joined(*array));
    add("LeitnerSortRecords", QString::number(LeitnerSortRecords.size()));
    add("PairCategories", joined(PairCategories));
    add("PairStatsLines", joined(PairStatsLines));
    for (int r = 0; r < DeckTable->rows; ++r)
        for (int c = 0; c < DeckTable->columns; ++c)
            add("cell", QStringLiteral("%1,%2: %3 (%4 blocks)")
                            .arg(r)
                            .arg(c)
                            .arg(DeckTable->cell(r, c).content.plainText())
                            .arg(DeckTable->cell(r, c).content.blocks.size()));
    add("DeckFileStamp", DeckFileStamp);
    add("DeckSourceEncoding", QString::number(int(DeckSourceEncoding)));
    add("DeckSourceEscapes", QString::number(DeckSourceEscapes));
    add("DeckModified", QString::number(DeckModified));
    add("LastDayUsed", QString::number(LastDayUsed));
    add("TwoKLimit", QString::number(TwoKLimit));
    add("Resume", QString::number(Resume));
    add("IntroAudio", IntroAudio);
    add("IncludedCategories", IncludedCategories.join(QLatin1Char(',')));
    return state;
}

} // namespace

class TestPairRows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copyPlans_data();
    void copyPlans();
    void structuralEdits_data();
    void structuralEdits();
    void copyAndMoveOfProgress();
    void deleteStudyFilesKeepsOtherDecks();
    void staleTargetRefused_data();
    void staleTargetRefused();
    void failedRenameOrSavePutsEverythingBack_data();
    void failedRenameOrSavePutsEverythingBack();
    void limitsRefused();
    void failedCloseOrReopenIsReported();
    void killedEditIsFinishedOrUndoneByTheNextOpen_data();
    void killedEditIsFinishedOrUndoneByTheNextOpen();
    void editedDeckIsWhatAFreshOpenGives_data();
    void editedDeckIsWhatAFreshOpenGives();
    void editsInARowNeedNoReopen();
    void failedUndoIsNotReportedAsKept();
    void temporaryNamesStayShort();
    void namesThatChangeWhenUpperCased_data();
    void namesThatChangeWhenUpperCased();
    void stampReadsTheDeckAsTheKindItWasNoted_data();
    void stampReadsTheDeckAsTheKindItWasNoted();
    void oneFileByAnotherSpellingIsNoTwin_data();
    void oneFileByAnotherSpellingIsNoTwin();
    void leftoversOfLongNamesAreCleanedUp_data();
    void leftoversOfLongNamesAreCleanedUp();
    void anotherCopysDeckIsNeverWrittenOver_data();
    void anotherCopysDeckIsNeverWrittenOver();
    void ownWritesInARowAreNeverRefused();
    void interruptedEditBlocksEveryWrite_data();
    void interruptedEditBlocksEveryWrite();
    void twinDecksAreLeftAlone_data();
    void twinDecksAreLeftAlone();
    void deleteChecksWhatIsLeftByExactName();
    void longStemsSharingTheirStartGetTheirOwnTemporaries();
    void deckWithoutAStemRenumbersItsFiles();
    void longDeckNames_data();
    void longDeckNames();
    void journalOfThePreviousReleaseIsFound();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
    /// deck.qzs with pairs q1/a1 .. q5/a5, identifiers 1001..1005 and side files that name their
    /// owner: DECKQ1.JPG "q1", DECKA2.RTF "a2", DECKQ3.WAV "q3", DECKQ4.JPG "q4", DECKA5.JPG "a5".
    void makeDeck();
    /// "name=content;..." of the deck's side files, sorted by name.
    QString sideFiles() const;
    /// Files in the deck's folder that belong to no deck: temporary names, a journal.
    QStringList strayFiles() const;
    /// Every file in the deck's folder with its bytes.
    QMap<QString, QByteArray> folder() const;
};

void TestPairRows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ResetProgramState();
    closeDeck();
    Today = 20261212;
    // The settings have their own folder, as they do beside a user's decks: what the program keeps
    // there is not a file of the deck's folder.
    QDir().mkpath(path(QStringLiteral("settings")));
    ProgramSettingsPath = path(QStringLiteral("settings/QUIZMARK.INI"));
    ResetSettingsCache();
    SharedFilesDir = path(QStringLiteral("shared"));
    SetDeckWritableForTests({});
    kit::AtomicFile::setFailureForTests({});
    SideFileRenumbering::setRenameFailureForTests({});
}

void TestPairRows::cleanup()
{
    SetDeckWritableForTests({});
    kit::AtomicFile::setFailureForTests({});
    SideFileRenumbering::setRenameFailureForTests({});
    SetPairEditStopForTests({});
    closeDeck();
}

void TestPairRows::makeDeck()
{
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= 5; ++n)
        source += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) +
                  "=a" + QByteArray::number(n) + "\r\n";
    writeBytes(path(QStringLiteral("deck.qzs")), source);
    for (const auto& [name, owner] : {std::pair{"DECKQ1.JPG", "q1"}, std::pair{"DECKA2.RTF", "a2"},
                                      std::pair{"DECKQ3.WAV", "q3"}, std::pair{"DECKQ4.JPG", "q4"},
                                      std::pair{"DECKA5.JPG", "a5"}})
        writeBytes(path(QLatin1String(name)), owner);
    QVERIFY(openDeck(path(QStringLiteral("deck.qzs"))));
    QCOMPARE(PairCount, 5);
    for (int n = 1; n <= 5; ++n)
        PairID[static_cast<size_t>(n)] = 1000 + n;
    // Written to disk, so that a reload sees the same identifiers.
    kit::IniFile companion = NewCompanionFile(false);
    QVERIFY(SaveQZSFile(false, companion));
}

QString TestPairRows::sideFiles() const
{
    QStringList list;
    const QDir dir(m_dir->path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name.startsWith(QStringLiteral("DECK"), Qt::CaseInsensitive) &&
            !name.endsWith(QStringLiteral(".qzs")) && !name.endsWith(QStringLiteral(".qzd")))
            list.append(name + QLatin1Char('=') + QString::fromUtf8(readBytes(dir.filePath(name))));
        else if (name.startsWith(QLatin1Char('.')))
            list.append(name);  // a temporary file left behind
    }
    return list.join(QLatin1Char(';'));
}

QMap<QString, QByteArray> TestPairRows::folder() const
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readBytes(path(name)));
    return files;
}

QStringList TestPairRows::strayFiles() const
{
    static const QRegularExpression own(QStringLiteral("^(deck\\.qz[sd]|DECK[QA][0-9]+\\.(RTF|WAV|JPG)|QUIZMARK\\.INI)$"));
    QStringList stray;
    for (const QString& name : QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden))
        if (!own.match(name).hasMatch())
            stray.append(name);
    return stray;
}

void TestPairRows::copyPlans_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<int>("answer");  // 0 next position, 1 end, 2 other (location or cancel)
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("currentAfter");

    QTest::newRow("move 2 to 5") << true << 2 << 5 << 2 << 6 << int(PairCopyPlan::Copy) << 2 << 6 << 5;
    QTest::newRow("move 5 to 2") << true << 2 << 2 << 5 << 6 << int(PairCopyPlan::Copy) << 6 << 2 << 1;
    QTest::newRow("copy 3 to 3") << false << 2 << 3 << 3 << 6 << int(PairCopyPlan::Copy) << 4 << 3 << 2;
    QTest::newRow("copy to next position") << false << 0 << 0 << 3 << 6 << int(PairCopyPlan::Copy) << 3 << 4 << 3;
    QTest::newRow("move to next position") << true << 0 << 0 << 3 << 6 << int(PairCopyPlan::Copy) << 3 << 5 << 4;
    QTest::newRow("copy to the end") << false << 1 << 0 << 2 << 6 << int(PairCopyPlan::Copy) << 2 << 7 << 6;
    QTest::newRow("move the last to next") << true << 0 << 0 << 6 << 6 << int(PairCopyPlan::AlreadyAtEnd) << 0 << 0
                                           << 0;
    QTest::newRow("copy to after the last") << false << 2 << 7 << 2 << 6 << int(PairCopyPlan::UseEndButton) << 0
                                            << 0 << 0;
    QTest::newRow("move to after the last") << true << 2 << 7 << 2 << 6 << int(PairCopyPlan::Nothing) << 0 << 0
                                            << 0;
    QTest::newRow("cancel") << false << 2 << 0 << 2 << 6 << int(PairCopyPlan::Nothing) << 0 << 0 << 0;
    QTest::newRow("move in a deck of 2") << true << 1 << 0 << 1 << 2 << int(PairCopyPlan::TooFewPairs) << 0 << 0
                                         << 0;
    QTest::newRow("move in a deck of 3") << true << 1 << 0 << 1 << 3 << int(PairCopyPlan::Copy) << 1 << 4 << 3;
}

void TestPairRows::copyPlans()
{
    QFETCH(bool, move);
    QFETCH(int, answer);
    QFETCH(int, location);
    QFETCH(int, current);
    QFETCH(int, pairs);
    const PairCopyPlan plan = PlanPairCopy(move, static_cast<CopyDialogAnswer>(answer), location, current, pairs);
    QTEST(int(plan.kind), "kind");
    QTEST(plan.source, "source");
    QTEST(plan.target, "target");
    QTEST(plan.currentPair, "currentAfter");
}

void TestPairRows::structuralEdits_data()
{
    QTest::addColumn<QString>("edit");   // insert N (after pair N), delete N, copy S T, move S T
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("pairIds");

    QTest::newRow("insert in the middle")
        << QStringLiteral("insert") << 2 << 0 << QStringLiteral("q1,q2,,q3,q4,q5")
        << QStringLiteral("DECKA2.RTF=a2;DECKA6.JPG=a5;DECKQ1.JPG=q1;DECKQ4.WAV=q3;DECKQ5.JPG=q4") << QStringLiteral("1001,1002,new,1003,1004,1005");
    QTest::newRow("insert at the end")
        << QStringLiteral("insert") << 5 << 0 << QStringLiteral("q1,q2,q3,q4,q5,")
        << QStringLiteral("DECKA2.RTF=a2;DECKA5.JPG=a5;DECKQ1.JPG=q1;DECKQ3.WAV=q3;DECKQ4.JPG=q4") << QStringLiteral("1001,1002,1003,1004,1005,new");
    QTest::newRow("insert before the first")
        << QStringLiteral("insert") << 0 << 0 << QStringLiteral(",q1,q2,q3,q4,q5")
        << QStringLiteral("DECKA3.RTF=a2;DECKA6.JPG=a5;DECKQ2.JPG=q1;DECKQ4.WAV=q3;DECKQ5.JPG=q4") << QStringLiteral("new,1001,1002,1003,1004,1005");
    QTest::newRow("delete 2 of 5")
        << QStringLiteral("delete") << 2 << 0 << QStringLiteral("q1,q3,q4,q5") << QStringLiteral("DECKA4.JPG=a5;DECKQ1.JPG=q1;DECKQ2.WAV=q3;DECKQ3.JPG=q4")
        << QStringLiteral("1001,1003,1004,1005");
    QTest::newRow("delete the last")
        << QStringLiteral("delete") << 5 << 0 << QStringLiteral("q1,q2,q3,q4") << QStringLiteral("DECKA2.RTF=a2;DECKQ1.JPG=q1;DECKQ3.WAV=q3;DECKQ4.JPG=q4")
        << QStringLiteral("1001,1002,1003,1004");
    QTest::newRow("copy 4 before 2")
        << QStringLiteral("copy") << 4 << 2 << QStringLiteral("q1,q4,q2,q3,q4,q5")
        << QStringLiteral("DECKA3.RTF=a2;DECKA6.JPG=a5;DECKQ1.JPG=q1;DECKQ2.JPG=q4;DECKQ4.WAV=q3;DECKQ5.JPG=q4")
        << QStringLiteral("1001,new,1002,1003,1004,1005");
    QTest::newRow("copy 2 to the end")
        << QStringLiteral("copy") << 2 << 6 << QStringLiteral("q1,q2,q3,q4,q5,q2")
        << QStringLiteral("DECKA2.RTF=a2;DECKA5.JPG=a5;DECKA6.RTF=a2;DECKQ1.JPG=q1;DECKQ3.WAV=q3;DECKQ4.JPG=q4")
        << QStringLiteral("1001,1002,1003,1004,1005,new");
    QTest::newRow("move 2 after 5")
        << QStringLiteral("move") << 2 << 6 << QStringLiteral("q1,q3,q4,q5,q2") << QStringLiteral("DECKA4.JPG=a5;DECKA5.RTF=a2;DECKQ1.JPG=q1;DECKQ2.WAV=q3;DECKQ3.JPG=q4")
        << QStringLiteral("1001,1003,1004,1005,1002");
    QTest::newRow("move 2 after 5 in one save")
        << QStringLiteral("move-one") << 2 << 6 << QStringLiteral("q1,q3,q4,q5,q2") << QStringLiteral("DECKA4.JPG=a5;DECKA5.RTF=a2;DECKQ1.JPG=q1;DECKQ2.WAV=q3;DECKQ3.JPG=q4")
        << QStringLiteral("1001,1003,1004,1005,1002");
    QTest::newRow("move 5 to 2 in one save")
        << QStringLiteral("move-one") << 5 << 2 << QStringLiteral("q1,q5,q2,q3,q4") << QStringLiteral("DECKA2.JPG=a5;DECKA3.RTF=a2;DECKQ1.JPG=q1;DECKQ4.WAV=q3;DECKQ5.JPG=q4")
        << QStringLiteral("1001,1005,1002,1003,1004");
    QTest::newRow("move 5 to 2")
        << QStringLiteral("move") << 5 << 2 << QStringLiteral("q1,q5,q2,q3,q4") << QStringLiteral("DECKA2.JPG=a5;DECKA3.RTF=a2;DECKQ1.JPG=q1;DECKQ4.WAV=q3;DECKQ5.JPG=q4")
        << QStringLiteral("1001,1005,1002,1003,1004");
}

void TestPairRows::structuralEdits()
{
    QFETCH(QString, edit);
    QFETCH(int, a);
    QFETCH(int, b);
    makeDeck();

    kit::DialogScript script;
    PairEditResult result = PairEditResult::Failed;
    if (edit == QLatin1String("insert")) {
        result = RunPairEdit(PairEdit::Insert, a, {});
    } else if (edit == QLatin1String("delete")) {
        result = RunPairEdit(PairEdit::Delete, a, {});
    } else if (edit == QLatin1String("move-one")) {
        MovePair = true;
        CopySourcePair = b <= a ? a + 1 : a;
        CopyTargetPair = b;
        result = RunPairEdit(PairEdit::Move, 0, {});
    } else {
        // The copy or move of the editor: the source's files wait in the transfer folder; the
        // source is numbered after the insertion.
        QVERIFY(StoreTransferFiles(a, nullptr));
        MovePair = edit == QLatin1String("move");
        CopySourcePair = b <= a ? a + 1 : a;
        CopyTargetPair = b;
        result = RunPairEdit(PairEdit::Copy, 0, {});
        if (MovePair && result == PairEditResult::Done)
            result = RunPairEdit(PairEdit::Delete, CopySourcePair, {});
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(result, PairEditResult::Done);
    QTEST(questions(), "rows");
    QTEST(sideFiles(), "files");
    QTEST(ids(), "pairIds");
    QCOMPARE(PairCount, DeckTable->rows);
    QCOMPARE(strayFiles(), QStringList());

    // Saved before the files were renamed: a reload finds the same rows with their progress.
    closeDeck();
    QVERIFY(openDeck(path(QStringLiteral("deck.qzs"))));
    QTEST(questions(), "rows");
    QTEST(ids(), "pairIds");
}

void TestPairRows::copyAndMoveOfProgress()
{
    makeDeck();
    PairCorrectTotal[3] = 7;
    PairLeitnerBox[3] = 4;
    kit::DialogScript script;

    // A copy starts afresh in box 1; a move keeps the statistics and identifier.
    QVERIFY(StoreTransferFiles(3, nullptr));
    MovePair = false;
    CopySourcePair = 3;
    CopyTargetPair = 6;
    QCOMPARE(RunPairEdit(PairEdit::Copy, 0, {}), PairEditResult::Done);
    QCOMPARE(PairCorrectTotal[6], 0);
    QCOMPARE(PairLeitnerBox[6], 1);
    QVERIFY(PairID[6] != 1003 && PairID[6] >= 10000000);
    QCOMPARE(PairLastDate[6], Today);

    QVERIFY(StoreTransferFiles(3, nullptr));
    MovePair = true;
    CopySourcePair = 4;  // after the insertion before it
    CopyTargetPair = 1;
    QCOMPARE(RunPairEdit(PairEdit::Copy, 0, {}), PairEditResult::Done);
    QCOMPARE(RunPairEdit(PairEdit::Delete, 4, {}), PairEditResult::Done);
    QCOMPARE(PairCorrectTotal[1], 7);
    QCOMPARE(PairLeitnerBox[1], 4);
    QCOMPARE(PairID[1], 1003);
    QCOMPARE(questions(), QStringLiteral("q3,q1,q2,q4,q5,q3"));
    QCOMPARE(readBytes(path(QStringLiteral("DECKQ1.WAV"))), QByteArray("q3"));
    QCOMPARE(readBytes(path(QStringLiteral("DECKQ6.WAV"))), QByteArray("q3"));
    QVERIFY(!QFile::exists(path(QStringLiteral("DECKQ3.WAV"))));
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestPairRows::deleteStudyFilesKeepsOtherDecks()
{
    const QStringList gone = names({"SPANISH.qzu",   "SPANISH.qzd",   "SPANISH.INT", "SPANISH.~ZD",
                           "SPANISHQ1.JPG", "SPANISHA12.RTF", "spanishq3.wav"});
    const QStringList kept = names({"SPANISH.qzs",        "SPANISHQUIZ.qzu",  "SPANISHQUIZ.qzd", "SPANISHQUIZQ1.JPG",
                           "SPANISHQUIZA2.RTF", "SPANISHAB.WAV",    "SPANISHQ.JPG",    "SPANISHQ1.JPG.bak",
                           "SPANISHBAKQ1.JPG",  "SPANISHQ1X.JPG"});
    for (const QString& name : gone + kept)
        writeBytes(path(name), "x");
    DeleteStudyFiles(path(QStringLiteral("SPANISH.qzu")));
    for (const QString& name : gone)
        QVERIFY2(!QFile::exists(path(name)), qPrintable(name));
    for (const QString& name : kept)
        QVERIFY2(QFile::exists(path(name)), qPrintable(name));
}

void TestPairRows::staleTargetRefused_data()
{
    QTest::addColumn<QString>("stale");
    QTest::newRow("same case") << QStringLiteral("DECKA6.JPG");
    QTest::newRow("other case") << QStringLiteral("decka6.jpg");
}

void TestPairRows::staleTargetRefused()
{
    QFETCH(QString, stale);
    makeDeck();
    writeBytes(path(stale), "stale");
    const QString filesBefore = sideFiles();
    const QByteArray deckBefore = readBytes(path(QStringLiteral("deck.qzs")));

    kit::DialogScript script;
    script.answer(QStringLiteral("Side Files Not Renumbered"));
    QCOMPARE(RunPairEdit(PairEdit::Insert, 2, {}), PairEditResult::Failed);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(QStringLiteral("Side Files Not Renumbered")).contains(stale));
    QCOMPARE(sideFiles(), filesBefore);
    QCOMPARE(questions(), QStringLiteral("q1,q2,q3,q4,q5"));
    QCOMPARE(ids(), QStringLiteral("1001,1002,1003,1004,1005"));
    QCOMPARE(PairCount, 5);
    QCOMPARE(readBytes(path(QStringLiteral("deck.qzs"))), deckBefore);
}

void TestPairRows::failedRenameOrSavePutsEverythingBack_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("caption");
    // A read-only folder fails the first rename; a file appearing meanwhile fails a later one.
    QTest::newRow("first rename") << QStringLiteral("prepare") << QStringLiteral("Side Files Not Renumbered");
    QTest::newRow("rename to the new name") << QStringLiteral("commit") << QStringLiteral("Side Files Not Renumbered");
    QTest::newRow("deck save") << QStringLiteral("save") << QStringLiteral("Cannot Save File");
    // The deck is written by then: the old deck is written back with the old names.
    QTest::newRow("progress save") << QStringLiteral("progress") << QStringLiteral("Cannot Save File");
}

void TestPairRows::failedRenameOrSavePutsEverythingBack()
{
    QFETCH(QString, failure);
    QFETCH(QString, caption);
    makeDeck();
    const QString filesBefore = sideFiles();
    const QByteArray deckBefore = readBytes(path(QStringLiteral("deck.qzs")));

    if (failure == QLatin1String("prepare")) {
        SideFileRenumbering::setRenameFailureForTests(
            [](const QString& from, const QString&) { return from.endsWith(QStringLiteral("DECKQ3.WAV")); });
    } else if (failure == QLatin1String("commit")) {
        SideFileRenumbering::setRenameFailureForTests(
            [](const QString&, const QString& to) { return to.endsWith(QStringLiteral("DECKQ3.JPG")); });
    } else if (failure == QLatin1String("save")) {
        kit::AtomicFile::setFailureForTests(
            [](const QString& file) { return file.endsWith(QStringLiteral("deck.qzs")); });
    } else {
        // Only the first write of the companion fails, as a disk that filled up and emptied.
        auto failed = std::make_shared<bool>(false);
        kit::AtomicFile::setFailureForTests([failed](const QString& file) {
            if (*failed || !file.endsWith(QStringLiteral("deck.qzd")))
                return false;
            return *failed = true;
        });
    }
    kit::DialogScript script;
    script.answer(caption);
    QCOMPARE(RunPairEdit(PairEdit::Delete, 2, {}), PairEditResult::Failed);
    QVERIFY2(script.done(), qPrintable(script.why()));
    SideFileRenumbering::setRenameFailureForTests({});
    kit::AtomicFile::setFailureForTests({});

    QCOMPARE(sideFiles(), filesBefore);
    QCOMPARE(questions(), QStringLiteral("q1,q2,q3,q4,q5"));
    QCOMPARE(ids(), QStringLiteral("1001,1002,1003,1004,1005"));
    QCOMPARE(PairCount, 5);
    QCOMPARE(strayFiles(), QStringList());
    closeDeck();
    QVERIFY(openDeck(path(QStringLiteral("deck.qzs"))));
    QCOMPARE(questions(), QStringLiteral("q1,q2,q3,q4,q5"));
    QCOMPARE(ids(), QStringLiteral("1001,1002,1003,1004,1005"));
    Q_UNUSED(deckBefore);
}

void TestPairRows::limitsRefused()
{
    makeDeck();
    kit::DialogScript script;
    // Three pairs must remain.
    QCOMPARE(RunPairEdit(PairEdit::Delete, 1, {}), PairEditResult::Done);
    QCOMPARE(RunPairEdit(PairEdit::Delete, 1, {}), PairEditResult::Done);
    script.answer(QStringLiteral("Warning"));
    QCOMPARE(RunPairEdit(PairEdit::Delete, 1, {}), PairEditResult::Refused);
    QCOMPARE(PairCount, 3);
    QVERIFY2(script.done(), qPrintable(script.why()));

    // At 5000 pairs nothing more is inserted or copied.
    DeckTable->insertRows(3, MaxPlainPairs - 3);
    PairCount = MaxPlainPairs;
    kit::DialogScript full;
    full.answer(QStringLiteral("File Size Limit")).answer(QStringLiteral("File Size Limit"));
    QCOMPARE(RunPairEdit(PairEdit::Insert, 1, {}), PairEditResult::Refused);
    CopySourcePair = 1;
    CopyTargetPair = 2;
    QCOMPARE(RunPairEdit(PairEdit::Copy, 0, {}), PairEditResult::Refused);
    QCOMPARE(DeckTable->rows, MaxPlainPairs);
    QVERIFY2(full.done(), qPrintable(full.why()));
}

void TestPairRows::failedCloseOrReopenIsReported()
{
    makeDeck();
    kit::DialogScript script;
    int reopened = 0;
    QCOMPARE(RunPairEdit(PairEdit::Insert, 1, {[] { return false; }, [&] { return ++reopened > 0; }, {}}),
             PairEditResult::Failed);
    QCOMPARE(reopened, 0);
    QCOMPARE(RunPairEdit(PairEdit::Insert, 1, {[] { return true; }, [] { return false; }, {}}), PairEditResult::Failed);
    QCOMPARE(RunPairEdit(PairEdit::Insert, 1, {[] { return true; }, [] { return true; }, {}}), PairEditResult::Done);
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestPairRows::killedEditIsFinishedOrUndoneByTheNextOpen_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("stop");   // PairEditStop
    QTest::addColumn<int>("index");  // the side file after which it stops
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("pairIds");

    struct Edit {
        const char* name;
        const char* edit;
        int a, b;
        const char *rows, *files, *ids;
    };
    const Edit edits[] = {
        {"insert after 2", "insert", 2, 0, "q1,q2,,q3,q4,q5", "DECKA2.RTF=a2;DECKA6.JPG=a5;DECKQ1.JPG=q1;DECKQ4.WAV=q3;DECKQ5.JPG=q4",
         "1001,1002,new,1003,1004,1005"},
        {"delete 2", "delete", 2, 0, "q1,q3,q4,q5", "DECKA4.JPG=a5;DECKQ1.JPG=q1;DECKQ2.WAV=q3;DECKQ3.JPG=q4",
         "1001,1003,1004,1005"},
        {"copy 4 before 2", "copy", 4, 2, "q1,q4,q2,q3,q4,q5",
         "DECKA3.RTF=a2;DECKA6.JPG=a5;DECKQ1.JPG=q1;DECKQ2.JPG=q4;DECKQ4.WAV=q3;DECKQ5.JPG=q4", "1001,new,1002,1003,1004,1005"},
        {"move 2 after 5", "move", 2, 6, "q1,q3,q4,q5,q2", "DECKA4.JPG=a5;DECKA5.RTF=a2;DECKQ1.JPG=q1;DECKQ2.WAV=q3;DECKQ3.JPG=q4",
         "1001,1003,1004,1005,1002"},
        {"move 5 to 2", "move", 5, 2, "q1,q5,q2,q3,q4", "DECKA2.JPG=a5;DECKA3.RTF=a2;DECKQ1.JPG=q1;DECKQ4.WAV=q3;DECKQ5.JPG=q4",
         "1001,1005,1002,1003,1004"},
    };
    const struct {
        const char* name;
        PairEditStop stop;
        int index;
    } stops[] = {
        {"journal written", PairEditStop::JournalWritten, 0},
        {"first file set aside", PairEditStop::SetAside, 0},
        {"third file set aside", PairEditStop::SetAside, 2},
        {"deck written", PairEditStop::DeckWritten, 0},
        {"progress written", PairEditStop::ProgressWritten, 0},
        {"first file renamed", PairEditStop::Renamed, 0},
        {"third file renamed", PairEditStop::Renamed, 2},
        {"journal not yet removed", PairEditStop::BeforeJournalRemoved, 0},
    };
    for (const Edit& e : edits)
        for (const auto& stop : stops)
            QTest::addRow("%s, %s", e.name, stop.name)
                << QString::fromLatin1(e.edit) << e.a << e.b << int(stop.stop) << stop.index
                << QString::fromLatin1(e.rows) << QString::fromLatin1(e.files) << QString::fromLatin1(e.ids);
}

void TestPairRows::killedEditIsFinishedOrUndoneByTheNextOpen()
{
    QFETCH(QString, edit);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, stop);
    QFETCH(int, index);
    makeDeck();
    const QString filesBefore = sideFiles();

    kit::DialogScript script;
    bool stopped = false;
    SetPairEditStopForTests([&](PairEditStop where, int at) {
        stopped = stopped || (int(where) == stop && at == index);
        return stopped;
    });
    runEdit(edit, a, b);
    SetPairEditStopForTests({});
    QVERIFY(stopped);

    // The program is gone: nothing of it but the files. The next open finds the deck before the
    // edit while the deck was not yet written, after it from then on; never a mixture, and says
    // which it was.
    closeDeck();
    const bool after = stop >= int(PairEditStop::DeckWritten);
    script.answer(after ? QStringLiteral("Interrupted Edit Finished") : QStringLiteral("Interrupted Edit Undone"));
    QVERIFY(openDeck(path(QStringLiteral("deck.qzs"))));
    if (after) {
        QTEST(questions(), "rows");
        QTEST(sideFiles(), "files");
        QTEST(ids(), "pairIds");
    } else {
        QCOMPARE(questions(), QStringLiteral("q1,q2,q3,q4,q5"));
        QCOMPARE(sideFiles(), filesBefore);
        QCOMPARE(ids(), QStringLiteral("1001,1002,1003,1004,1005"));
    }
    QCOMPARE(PairCount, DeckTable->rows);
    QCOMPARE(strayFiles(), QStringList());
    // No "Progress File Mismatch": the progress lines belong to the deck on disk.
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestPairRows::editedDeckIsWhatAFreshOpenGives_data()
{
    QTest::addColumn<QString>("edit");  // insert N (after pair N), delete N, copy S T, move S T
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::newRow("insert at the start") << QStringLiteral("insert") << 0 << 0;
    QTest::newRow("insert in the middle") << QStringLiteral("insert") << 2 << 0;
    QTest::newRow("insert at the end") << QStringLiteral("insert") << 5 << 0;
    QTest::newRow("delete the first") << QStringLiteral("delete") << 1 << 0;
    QTest::newRow("delete in the middle") << QStringLiteral("delete") << 3 << 0;
    QTest::newRow("delete the last") << QStringLiteral("delete") << 5 << 0;
    QTest::newRow("copy to the start") << QStringLiteral("copy") << 4 << 1;
    QTest::newRow("copy in the middle") << QStringLiteral("copy") << 2 << 4;
    QTest::newRow("copy to the end") << QStringLiteral("copy") << 1 << 6;
    QTest::newRow("move to the start") << QStringLiteral("move") << 5 << 1;
    QTest::newRow("move in the middle") << QStringLiteral("move") << 2 << 4;
    QTest::newRow("move to the end") << QStringLiteral("move") << 1 << 6;
}

void TestPairRows::editedDeckIsWhatAFreshOpenGives()
{
    QFETCH(QString, edit);
    QFETCH(int, a);
    QFETCH(int, b);
    makeDeck();
    // Categories, options and progress of every kind, on disk; then the next day's open.
    for (int r : {0, 2, 3})
        DeckTable->cell(r, colQCategory).content = kit::RichContent::fromPlainText(QStringLiteral("Cat%1").arg(r % 2));
    IncludedCategories = QStringList{QStringLiteral("Cat0")};
    DeckModified = true;
    {
        kit::IniFile companion = NewCompanionFile(false);
        QVERIFY(SaveQZSFile(false, companion));
    }
    closeDeck();
    Today = 20261213;
    QuietReopen = true;  // the pass state is kept, as within a study run
    QVERIFY(openDeck(path(QStringLiteral("deck.qzs"))));
    for (int n = 1; n <= 5; ++n) {
        const auto i = static_cast<size_t>(n);
        PairCorrectToday[i] = n;
        PairCorrectTotal[i] = 10 * n;
        PairIncorrectTotal[i] = n % 3;
        PairLeitnerBox[i] = 1 + n % 5;
        PairHistoryStatus[i] = n % 3;
        PairFlags[i] = n == 2 ? pfPriority : n == 4 ? pfDisabled : 0;
        // Answered right, missed, not asked: what a save keeps of a pass (a pair only shown is
        // asked again after a reopen).
        PairPassState[i] = n % 3 == 1 ? psRight : n % 3;
        PairLastDate[i] = 20261200 + n;
        PairSpare[i] = n;
    }

    QHash<int, int> passById;
    for (int n = 1; n <= 5; ++n)
        passById.insert(PairID[static_cast<size_t>(n)], PairPassState[static_cast<size_t>(n)]);

    kit::DialogScript script;
    QCOMPARE(runEdit(edit, a, b), PairEditResult::Done);
    QVERIFY2(script.done(), qPrintable(script.why()));
    const auto edited = deckState();
    // The pass state travels with its pair; a new pair (a copy too) is not asked yet.
    for (int n = 1; n <= PairCount; ++n)
        QCOMPARE(PairPassState[static_cast<size_t>(n)], passById.value(PairID[static_cast<size_t>(n)], psNotAsked));

    closeDeck();
    QVERIFY(openDeck(path(QStringLiteral("deck.qzs"))));
    const auto opened = deckState();
    QCOMPARE(edited.size(), opened.size());
    for (qsizetype k = 0; k < edited.size(); ++k) {
        QCOMPARE(edited[k].first, opened[k].first);
        QCOMPARE(edited[k].second, opened[k].second);
    }
}

void TestPairRows::editsInARowNeedNoReopen()
{
    // The program keeps editing the deck it brought up to date: every edit composes the deck
    // from the rows it holds, so the file after several edits is the one a reopen after each
    // would have written.
    makeDeck();
    kit::DialogScript script;
    QCOMPARE(RunPairEdit(PairEdit::Insert, 2, {}), PairEditResult::Done);
    DeckTable->cell(2, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("new"));
    QCOMPARE(RunPairEdit(PairEdit::Delete, 1, {}), PairEditResult::Done);
    MovePair = true;
    CopySourcePair = 6;  // pair 5, numbered after the insertion in front of it
    CopyTargetPair = 1;
    QCOMPARE(RunPairEdit(PairEdit::Move, 0, {}), PairEditResult::Done);
    MovePair = false;  // as the insert commands have it
    QCOMPARE(RunPairEdit(PairEdit::Insert, 5, {}), PairEditResult::Done);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(questions(), QStringLiteral("q5,q2,new,q3,q4,"));
    const auto edited = deckState();
    const QByteArray written = readBytes(path(QStringLiteral("deck.qzs")));

    closeDeck();
    QVERIFY(openDeck(path(QStringLiteral("deck.qzs"))));
    QCOMPARE(deckState(), edited);
    QCOMPARE(ids(), QStringLiteral("1005,1002,new,1003,1004,new"));
    // Written again from the reopened deck: byte for byte what the edits wrote.
    DeckModified = true;
    kit::IniFile companion = NewCompanionFile(false);
    QVERIFY(SaveQZSFile(false, companion));
    QCOMPARE(readBytes(path(QStringLiteral("deck.qzs"))), written);
}

void TestPairRows::failedUndoIsNotReportedAsKept()
{
    // No waiting file can take a name: the edit fails past the deck's write, and so does the
    // putting back of the previous version. The message must not say it was kept.
    makeDeck();
    const QString filesBefore = sideFiles();
    SideFileRenumbering::setRenameFailureForTests(
        [](const QString& from, const QString&) { return from.contains(QStringLiteral(".qm-renumber-")); });
    kit::DialogScript script;
    script.answer(QStringLiteral("Edit Not Undone"));
    QCOMPARE(RunPairEdit(PairEdit::Delete, 2, {}), PairEditResult::Failed);
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = script.lastText(QStringLiteral("Edit Not Undone"));
    QVERIFY2(!text.contains(QStringLiteral("was kept")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("could not be put back")), qPrintable(text));
    SideFileRenumbering::setRenameFailureForTests({});

    // The note of the putting back is left: the next open carries it out.
    closeDeck();
    script.answer(QStringLiteral("Interrupted Edit Finished"));
    QVERIFY(openDeck(path(QStringLiteral("deck.qzs"))));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(questions(), QStringLiteral("q1,q2,q3,q4,q5"));
    QCOMPARE(sideFiles(), filesBefore);
    QCOMPARE(strayFiles(), QStringList());
}

void TestPairRows::temporaryNamesStayShort()
{
    // A deck of a long name (240 bytes): its temporary names carry as much of the stem as fits a
    // name the journal accepts, and are still told from another deck's.
    const DeckFileNames deck(path(QString(120, QChar(0xE9)) + QStringLiteral(".qzs")));
    const QString name = deck.temporaryName(4294967295LL, 2147483647);
    QVERIFY(name.toUtf8().size() <= DeckFileNames::MaxTemporaryNameBytes);
    QVERIFY(name.startsWith(QString(50, QChar(0xC9))));
    QVERIFY(deck.isTemporaryName(name));
    QVERIFY(!DeckFileNames(path(QStringLiteral("other.qzs"))).isTemporaryName(name));
    QVERIFY(!deck.isTemporaryName(QStringLiteral("qm-renumber-1-1.tmp")));
    QVERIFY(DeckFileNames::isSharedTemporaryName(QStringLiteral("qm-renumber-1-1.tmp")));
}

void TestPairRows::leftoversOfLongNamesAreCleanedUp_data()
{
    QTest::addColumn<QString>("stem");  // the deck's file name without ".qzs"
    QTest::addColumn<QString>("file");  // the file whose write was cut short
    QTest::addColumn<bool>("removed");
    const QString letters(242, QLatin1Char('L'));
    const QString twoByte = QString(120, QChar(0x00DC));
    QTest::newRow("deck of 246 letters") << letters << letters + QStringLiteral(".qzs") << true;
    QTest::newRow("its companion") << letters << letters + QStringLiteral(".qzd") << true;
    QTest::newRow("its picture") << letters << letters + QStringLiteral("Q12.JPG") << true;
    QTest::newRow("two-byte letters") << twoByte << twoByte + QStringLiteral(".qzs") << true;
    QTest::newRow("two-byte letters, picture") << twoByte << twoByte + QStringLiteral("A3.WAV") << true;
    // Another deck's, whose name begins as this one's: not this deck's to remove.
    QTest::newRow("another deck beginning alike")
        << letters << letters + QStringLiteral("X.qzs") << false;
    QTest::newRow("another deck's picture beginning alike")
        << letters.left(200) << letters.left(200) + QStringLiteral("NOTES") + QString(40, QLatin1Char('N')) +
                                    QStringLiteral("Q1.JPG")
        << false;
}

void TestPairRows::leftoversOfLongNamesAreCleanedUp()
{
    // A write killed before its rename leaves its temporary file; the next open of the deck
    // removes it, also for names too long to carry the temporary's marker whole.
    QFETCH(QString, stem);
    QFETCH(QString, file);
    QFETCH(bool, removed);
    const QString deckPath = path(stem + QStringLiteral(".qzs"));
    QStringList temporaries;
    kit::AtomicFile::setLockFailureForTests([&](const QString& temporary) {
        temporaries.append(temporary);
        return 0;
    });
    QString error;
    QVERIFY2(kit::AtomicFile::write(path(file), "written", &error), qPrintable(error));
    kit::AtomicFile::setLockFailureForTests({});
    QCOMPARE(temporaries.size(), 1);
    const QString leftover = temporaries.first();
    QVERIFY(QFile::encodeName(QFileInfo(leftover).fileName()).size() <= 255);
    // What the kill leaves: the temporary file under the name the write gave it.
    writeBytes(leftover, "cut short");
    QVERIFY(QFileInfo::exists(leftover));

    QCOMPARE(RemoveWriteLeftovers(deckPath, CompanionPathFor(deckPath), CompanionPathFor(deckPath)), removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(leftover), !removed);
    QCOMPARE(readBytes(path(file)), QByteArray("written"));
}

void TestPairRows::namesThatChangeWhenUpperCased_data()
{
    QTest::addColumn<QString>("deck");
    QTest::addColumn<QString>("stem");  // the side files' stem: the deck's upper-cased whole
    QTest::addColumn<QString>("third"); // pair 3's picture as it lies on disk
    QTest::newRow("Straße") << QStringLiteral("Straße.qzs") << QStringLiteral("STRASSE")
                            << QStringLiteral("STRASSEQ3.JPG");
    QTest::newRow("kıt") << QStringLiteral("kıt.qzs") << QStringLiteral("KIT") << QStringLiteral("KITQ3.JPG");
    QTest::newRow("ﬁle") << QStringLiteral("ﬁle.qzs") << QStringLiteral("FILE") << QStringLiteral("FILEQ3.JPG");
    QTest::newRow("Straße, named on Windows")
        << QStringLiteral("Straße.qzs") << QStringLiteral("STRASSE") << QStringLiteral("straßeq3.jpg");
}

void TestPairRows::namesThatChangeWhenUpperCased()
{
    // Upper-casing these names changes their length: every caller that tells a deck's files must
    // still find them, the journal of the program's own edit above all.
    QFETCH(QString, deck);
    QFETCH(QString, stem);
    QFETCH(QString, third);
    const QString deckPath = path(deck);
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= 5; ++n)
        source += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) + "=a" +
                  QByteArray::number(n) + "\r\n";
    writeBytes(deckPath, source);
    writeBytes(path(third), "q3 picture");
    writeBytes(path(stem + QStringLiteral("NQ1.JPG")), "another deck's picture");

    const DeckFileNames names(deckPath);
    QCOMPARE(names.sideFileName(QStringLiteral("Q"), 3, QStringLiteral(".JPG")), stem + QStringLiteral("Q3.JPG"));
    QCOMPARE(SideFilePath(deckPath, QStringLiteral("Q"), 3, QStringLiteral(".JPG")),
             path(stem + QStringLiteral("Q3.JPG")));
    QVERIFY(names.isSideFile(third));
    QVERIFY(!names.isSideFile(stem + QStringLiteral("NQ1.JPG")));
    QVERIFY(names.isTemporaryName(names.temporaryName(7, 1)));
    QVERIFY(!DeckFileNames(path(QStringLiteral("other.qzs"))).isTemporaryName(names.temporaryName(7, 1)));
    // Delete and Save As's replace take the deck's files and no other deck's.
    QCOMPARE(StudyFilesOf(deckPath).filter(QStringLiteral(".JPG"), Qt::CaseInsensitive), QStringList{path(third)});
    QFile::remove(deckPath);
    QVERIFY(DeckNameTaken(deckPath));
    writeBytes(deckPath, source);
    // The clean-up of writes cut short takes the deck's side files' leftovers, no other deck's.
    writeBytes(path(stem + QStringLiteral("Q2.JPG.qmtmp-Ab12Cd")), "cut short");
    writeBytes(path(stem + QStringLiteral("NQ2.JPG.qmtmp-Ab12Cd")), "another deck's, cut short");
    // A transfer file's copy into an edit's waiting name, cut short.
    writeBytes(path(names.temporaryName(7, 2) + QStringLiteral(".qmtmp-Ab12Cd")), "copy cut short");
    QCOMPARE(RemoveWriteLeftovers(deckPath, CompanionPathFor(deckPath), CompanionPathFor(deckPath)), 2);
    QVERIFY(QFileInfo::exists(path(stem + QStringLiteral("NQ2.JPG.qmtmp-Ab12Cd"))));
    QFile::remove(path(stem + QStringLiteral("NQ2.JPG.qmtmp-Ab12Cd")));

    // The program's own edit, killed past its point of no return, is finished by the next open.
    QVERIFY(openDeck(deckPath));
    kit::DialogScript script;
    bool stopped = false;
    SetPairEditStopForTests(
        [&](PairEditStop where, int) { return stopped = stopped || where == PairEditStop::DeckWritten; });
    RunPairEdit(PairEdit::Delete, 1, {});
    SetPairEditStopForTests({});
    QVERIFY(stopped);
    closeDeck();
    script.answer(QStringLiteral("Interrupted Edit Finished"));
    QVERIFY(openDeck(deckPath));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(questions(), QStringLiteral("q2,q3,q4,q5"));
    QCOMPARE(readBytes(path(stem + QStringLiteral("Q2.JPG"))), QByteArray("q3 picture"));
    QVERIFY(!QFileInfo::exists(path(third)));
    closeDeck();

    DeleteStudyFiles(deckPath);
    QVERIFY(!QFileInfo::exists(path(stem + QStringLiteral("Q2.JPG"))));
    QVERIFY(QFileInfo::exists(path(stem + QStringLiteral("NQ1.JPG"))));
}

void TestPairRows::anotherCopysDeckIsNeverWrittenOver_data()
{
    QTest::addColumn<QString>("other");  // what another copy did to the deck since it was loaded
    QTest::addColumn<QString>("write");  // what this copy then writes
    QTest::addColumn<bool>("refused");

    const char* writes[] = {"save", "save with an unsaved pair", "insert", "delete", "copy", "move"};
    for (const char* write : writes) {
        // A save of a copy that only studied is not refused: its progress merges, silently.
        const bool refused = std::strcmp(write, "save") != 0;
        // Another copy inserted a pair at the top: its deck holds one pair more.
        QTest::addRow("inserted elsewhere, then %s", write)
            << QStringLiteral("insert at the top") << QString::fromLatin1(write) << refused;
        // The same length, other bytes: a change of one letter.
        QTest::addRow("one letter changed elsewhere, then %s", write)
            << QStringLiteral("one letter") << QString::fromLatin1(write) << refused;
    }
    // Another copy saved the same deck again (a save without edits writes the same bytes): the
    // deck is still the one loaded, and nothing of the other copy's is lost.
    QTest::newRow("same bytes written elsewhere, then save") << QStringLiteral("same bytes") << QStringLiteral("save")
                                                             << false;
    QTest::newRow("same bytes written elsewhere, then insert")
        << QStringLiteral("same bytes") << QStringLiteral("insert") << false;
}

void TestPairRows::anotherCopysDeckIsNeverWrittenOver()
{
    QFETCH(QString, other);
    QFETCH(QString, write);
    QFETCH(bool, refused);
    makeDeck();
    const QString deck = path(QStringLiteral("deck.qzs"));
    QByteArray theirs = readBytes(deck);
    if (other == QLatin1String("insert at the top"))
        theirs.replace("Q1=q1", "Q1=theirs\r\nA1=theirs answer\r\nQ2=q1");
    else if (other == QLatin1String("one letter"))
        theirs.replace("Q3=q3", "Q3=Q3");
    {
        // As another copy saves: a new file renamed into place.
        QVERIFY(kit::AtomicFile::write(deck, theirs));
    }
    if (write == QLatin1String("save with an unsaved pair")) {
        DeckTable->cell(1, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("my new question"));
        DeckModified = true;
    }
    if (QGuiApplication::clipboard())
        QGuiApplication::clipboard()->clear();
    const QMap<QString, QByteArray> before = folder();

    kit::DialogScript script;
    if (refused)
        script.answer(DeckChangedCaption);
    // The edit lock is not held while the user reads the message.
    bool lockedDuringMessage = false;
    const QString lock = PairEditLockPath(deck);
    kit::Dialogs::Handler scripted = kit::Dialogs::setHandler({});
    kit::Dialogs::setHandler([&](const kit::DialogRequest& request, QDialog* form) {
        lockedDuringMessage = lockedDuringMessage || QFile::exists(lock);
        return scripted(request, form);
    });
    bool done = false;
    if (write.startsWith(QLatin1String("save"))) {
        kit::IniFile companion = NewCompanionFile(false);
        done = SaveQZSFile(false, companion);
    } else {
        done = runEdit(write, 2, 4) == PairEditResult::Done;
    }
    kit::Dialogs::setHandler(scripted);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!lockedDuringMessage);
    QCOMPARE(done, !refused);
    if (other == QLatin1String("same bytes"))
        return;
    // Nothing of the deck written: the other copy's deck and every side file as they were; a save
    // merges its progress into the companion, pair by pair.
    const bool save = write.startsWith(QLatin1String("save"));
    QMap<QString, QByteArray> after = folder();
    QMap<QString, QByteArray> expected = before;
    if (save) {
        after.remove(QStringLiteral("deck.qzd"));
        expected.remove(QStringLiteral("deck.qzd"));
    }
    QCOMPARE(after, expected);
    if (!refused)
        return;
    const QString text = script.lastText(DeckChangedCaption);
    if (save)
        QVERIFY2(text.contains(deck + QStringLiteral(" was changed by another copy of the program since you opened it: "
                                                     "it was not written over.  Reopen it to see those changes.  "
                                                     "Your edits of its pairs were not saved.  Your progress")),
                 qPrintable(text));
    else
        QVERIFY2(text.contains(deck + QStringLiteral(" was changed by another copy of the program since you opened "
                                                     "it. Reopen it to see those changes; your change was not saved")),
                 qPrintable(text));
    // The clipboard is the user's: nothing is put there.
    const bool unsaved = write == QLatin1String("save with an unsaved pair");
    QVERIFY(!text.contains(QStringLiteral("clipboard")));
    if (QGuiApplication::clipboard())
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    // The clipboard dies with the program: the texts are kept in a file beside the settings too.
    const QStringList kept = QDir(path(QStringLiteral("settings"))).entryList({QStringLiteral("Unsaved pairs*")});
    QCOMPARE(kept.size(), unsaved ? 1 : 0);
    if (unsaved) {
        const QString keptPath = path(QStringLiteral("settings/")) + kept.first();
        QVERIFY2(text.contains(keptPath), qPrintable(text));
        QVERIFY(readBytes(keptPath).contains("Q2: my new question"));
    }
}

void TestPairRows::interruptedEditBlocksEveryWrite_data()
{
    QTest::addColumn<QString>("write");
    for (const char* write : {"save", "save with an unsaved pair", "insert", "delete", "picture"})
        QTest::newRow(write) << QString::fromLatin1(write);
}

void TestPairRows::interruptedEditBlocksEveryWrite()
{
    // Another copy was killed in the middle of an insert: its journal is beside the deck, its side
    // files wait under temporary names. Whatever this copy writes now would be undone over, or
    // strand those files: every write is refused until an open finishes or undoes that edit.
    QFETCH(QString, write);
    makeDeck();
    const QString deck = path(QStringLiteral("deck.qzs"));
    writeBytes(PairEditJournalPath(deck), "interrupted");
    if (write == QLatin1String("save with an unsaved pair")) {
        DeckTable->cell(1, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("my new question"));
        NoteUnsavedPair(2);
        DeckModified = true;
    }
    const QMap<QString, QByteArray> before = folder();
    kit::DialogScript script;
    script.answer(QStringLiteral("Interrupted Edit Not Finished"));
    bool done = false;
    if (write.startsWith(QLatin1String("save"))) {
        kit::IniFile companion = NewCompanionFile(false);
        done = SaveQZSFile(false, companion);
    } else if (write == QLatin1String("picture")) {
        const DeckWriteResult written = WriteThroughGate(DeckWriteKind::SideFile, [this](QString*) {
            writeBytes(path(QStringLiteral("DECKQ2.JPG")), "mine");
            return true;
        });
        done = written.allowed();
        ShowDeckWriteRefusal(written);
    } else {
        done = runEdit(write, 2, 4) == PairEditResult::Done;
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!done);
    QCOMPARE(folder(), before);
    const QString text = script.lastText(QStringLiteral("Interrupted Edit Not Finished"));
    QVERIFY2(text.contains(PairEditJournalPath(deck)), qPrintable(text));
    if (write == QLatin1String("save with an unsaved pair")) {
        // The message names the file, and the file is there with the pair's texts: a name alone
        // would promise texts that were never kept.
        const QStringList kept =
            QDir(path(QStringLiteral("settings"))).entryList({QStringLiteral("Unsaved pairs of deck*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString keptPath = path(QStringLiteral("settings/")) + kept.first();
        QVERIFY2(text.contains(keptPath), qPrintable(text));
        QVERIFY(readBytes(keptPath).contains("Q2: my new question"));
    }
}

void TestPairRows::ownWritesInARowAreNeverRefused()
{
    // Every write of this copy's own renews what the deck on disk is expected to hold: saves and
    // structural edits one after the other, without a reopen between them, are never taken for
    // another copy's.
    makeDeck();
    kit::DialogScript script;
    const auto save = [] {
        DeckModified = true;
        kit::IniFile companion = NewCompanionFile(false);
        return SaveQZSFile(false, companion);
    };
    QVERIFY(save());
    QCOMPARE(RunPairEdit(PairEdit::Insert, 2, {}), PairEditResult::Done);
    DeckTable->cell(2, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("new"));
    QVERIFY(save());
    QCOMPARE(RunPairEdit(PairEdit::Delete, 1, {}), PairEditResult::Done);
    QVERIFY(save());
    QVERIFY(save());
    QCOMPARE(RunPairEdit(PairEdit::Insert, 1, {}), PairEditResult::Done);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(questions(), QStringLiteral("q2,,new,q3,q4,q5"));
}

namespace {

QByteArray plainSource(int pairs)
{
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= pairs; ++n)
        source += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) + "=a" +
                  QByteArray::number(n) + "\r\n";
    return source;
}

/// Files an edit leaves only when it was cut short: temporary names, a journal, a lock.
QStringList leftByAnEdit(const QString& folder)
{
    static const QRegularExpression left(QStringLiteral("qm-renumber|\\.journal|\\.qmtmp-|\\.lock|~"));
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(left);
}

/// "name=content" of every file in folder, sorted by name.
QStringList folderFiles(const QString& folder)
{
    QStringList list;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        list.append(name + QLatin1Char('=') + QString::fromUtf8(readBytes(dir.filePath(name)).toBase64()));
    return list;
}

} // namespace

void TestPairRows::twinDecksAreLeftAlone_data()
{
    QTest::addColumn<QString>("deck");
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QString>("stem");  // the side-file stem both share
    QTest::addColumn<int>("edit");
    const std::pair<const char*, int> edits[] = {{"insert", int(PairEdit::Insert)},
                                                 {"delete", int(PairEdit::Delete)}};
    const std::array<std::array<QString, 3>, 5> twins{{
        {QStringLiteral("a.qzs"), QStringLiteral("A.qzs"), QStringLiteral("A")},
        {QStringLiteral("kıt.qzs"), QStringLiteral("KIT.qzu"), QStringLiteral("KIT")},
        {QStringLiteral("ﬁle.qzs"), QStringLiteral("FILE.qzs"), QStringLiteral("FILE")},
        {QStringLiteral("Straße.qzs"), QStringLiteral("STRASSE.QZS"), QStringLiteral("STRASSE")},
        {QStringLiteral("deck.qzs"), QStringLiteral("deck.qzu"), QStringLiteral("DECK")},
    }};
    for (const auto& t : twins)
        for (const auto& [name, edit] : edits)
            QTest::addRow("%s beside %s, %s", qPrintable(t[0]), qPrintable(t[1]), name) << t[0] << t[1] << t[2] << edit;
}

void TestPairRows::twinDecksAreLeftAlone()
{
    // Two decks whose side files have the same names: an edit of one would renumber the other's
    // pictures; the open finishes no journal and removes no leftover beside either.
    QFETCH(QString, deck);
    QFETCH(QString, twin);
    QFETCH(QString, stem);
    QFETCH(int, edit);
    writeBytes(path(deck), plainSource(5));
    writeBytes(path(twin), "twin's own source");
    for (int n = 1; n <= 5; ++n)
        writeBytes(path(stem + QStringLiteral("Q%1.JPG").arg(n)), "picture " + QByteArray::number(n));
    writeBytes(path(stem + QStringLiteral("Q2.JPG.qmtmp-Ab12Cd")), "a write of the twin's");
    kit::DialogScript script;
    script.answer(QStringLiteral("Deck Names Collide"));
    QVERIFY(openDeck(path(deck)));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(QStringLiteral("Deck Names Collide")).contains(path(twin)));
    const QStringList before = folderFiles(m_dir->path());
    QVERIFY(before.join(QLatin1Char(' ')).contains(QStringLiteral(".qmtmp-Ab12Cd")));

    script.answer(QStringLiteral("Deck Names Collide"));
    QCOMPARE(RunPairEdit(PairEdit(edit), 1, {}), PairEditResult::Refused);
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = script.lastText(QStringLiteral("Deck Names Collide"));
    QVERIFY2(text.contains(path(twin)) && text.contains(QStringLiteral("rename one of the decks")), qPrintable(text));
    QCOMPARE(PairCount, 5);
    QCOMPARE(folderFiles(m_dir->path()), before);
}

void TestPairRows::deleteChecksWhatIsLeftByExactName()
{
    // A deck of another name that differs only in case stays, and is not reported as a file of
    // this deck that could not be deleted.
    writeBytes(path(QStringLiteral("a.qzs")), plainSource(3));
    writeBytes(path(QStringLiteral("a.qzd")), "companion");
    writeBytes(path(QStringLiteral("A.qzs")), "the other deck");
    writeBytes(path(QStringLiteral("A.qzd")), "the other companion");
    QString error;
    QVERIFY2(DeleteDeckFileSet(path(QStringLiteral("a.qzs")), false, &error), qPrintable(error));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({QStringLiteral("A.qzd"), QStringLiteral("A.qzs")}));
    QCOMPARE(readBytes(path(QStringLiteral("A.qzs"))), QByteArray("the other deck"));
}

void TestPairRows::longStemsSharingTheirStartGetTheirOwnTemporaries()
{
    const QString start(120, QLatin1Char('X'));
    const DeckFileNames one(path(start + QStringLiteral("1234567890ONE.qzs")));
    const DeckFileNames two(path(start + QStringLiteral("1234567890TWO.qzs")));
    QCOMPARE(one.stem().toUtf8().size(), 133);
    QVERIFY(one.temporaryName(7, 1) != two.temporaryName(7, 1));
    QVERIFY(one.isTemporaryName(one.temporaryName(7, 1)));
    QVERIFY(!two.isTemporaryName(one.temporaryName(7, 1)));
    QVERIFY(!one.isTemporaryName(two.temporaryName(7, 1)));
    QVERIFY(one.temporaryName(4294967295LL, 2147483647).toUtf8().size() <= DeckFileNames::MaxTemporaryNameBytes);
    // A stem that fits keeps the names of the previous release.
    QCOMPARE(DeckFileNames(path(QStringLiteral("deck.qzs"))).temporaryName(7, 1),
             QStringLiteral("DECK.qm-renumber-7-1.tmp"));
}

void TestPairRows::deckWithoutAStemRenumbersItsFiles()
{
    // A deck named ".qzs": its side files are Q1.JPG, A1.WAV and so on, and an insert at the top
    // moves them as any deck's.
    const QString deck = path(QStringLiteral(".qzs"));
    writeBytes(deck, plainSource(4));
    writeBytes(path(QStringLiteral("Q1.JPG")), "q1 picture");
    writeBytes(path(QStringLiteral("A2.WAV")), "a2 sound");
    QVERIFY(openDeck(deck));
    QCOMPARE(RunPairEdit(PairEdit::Insert, 0, {}), PairEditResult::Done);
    QCOMPARE(PairCount, 5);
    QCOMPARE(readBytes(path(QStringLiteral("Q2.JPG"))), QByteArray("q1 picture"));
    QCOMPARE(readBytes(path(QStringLiteral("A3.WAV"))), QByteArray("a2 sound"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Q1.JPG"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("A2.WAV"))));
    QCOMPARE(RunPairEdit(PairEdit::Delete, 2, {}), PairEditResult::Done);
    QCOMPARE(readBytes(path(QStringLiteral("A2.WAV"))), QByteArray("a2 sound"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Q2.JPG"))));
    QCOMPARE(leftByAnEdit(m_dir->path()), QStringList());
}

void TestPairRows::longDeckNames_data()
{
    QTest::addColumn<QString>("stem");
    // 82 CJK characters: 246 bytes, 250 with ".qzs"; the longest name of 255 bytes; and one whose
    // full journal name fits but leaves no room for setting it aside.
    QTest::newRow("82 CJK characters") << QString(82, QChar(0x6F22));
    QTest::newRow("255 bytes") << QString(251, QLatin1Char('d'));
    QTest::newRow("245 bytes") << QString(241, QLatin1Char('d'));
}

void TestPairRows::longDeckNames()
{
    QFETCH(QString, stem);
    const QString deck = path(stem + QStringLiteral(".qzs"));
    writeBytes(deck, plainSource(4));
    QVERIFY(QFileInfo::exists(deck));
    for (const QString& beside : {PairEditJournalPath(deck), PairEditLockPath(deck), BackupPathFor(deck, false),
                                  BackupMarkerPath(deck)}) {
        QVERIFY2(QFileInfo(beside).fileName().toUtf8().size() <= 255, qPrintable(beside));
        QCOMPARE(QFileInfo(beside).absolutePath(), m_dir->path());
    }
    // The journal's and the backup's names are the deck's own: another long deck has others.
    const QString other = path(stem.chopped(1) + QStringLiteral("e.qzs"));
    QVERIFY(PairEditJournalPath(deck) != PairEditJournalPath(other));
    QVERIFY(PairEditLockPath(deck) != PairEditLockPath(other));
    QVERIFY(BackupPathFor(deck, false) != BackupPathFor(other, false));

    // Opened with no message (the script fails on any), edited, backed up.
    kit::DialogScript script;
    QVERIFY(openDeck(deck));
    QCOMPARE(RunPairEdit(PairEdit::Insert, 0, {}), PairEditResult::Done);
    QCOMPARE(PairCount, 5);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(leftByAnEdit(m_dir->path()), QStringList());
    // A side file where the folder takes its name.
    const QString picture = SideFilePath(deck, QStringLiteral("Q"), 1, QStringLiteral(".JPG"));
    const bool pictureFits = QFileInfo(picture).fileName().toUtf8().size() <= 255;
    if (pictureFits)
        writeBytes(picture, "picture");
    QCOMPARE(BackupNameTooLong(deck, PairCount), QString());
    QString error;
    QVERIFY2(BackupDeckFiles(deck, false, PairCount, &error) == SetCopyEnd::Done, qPrintable(error));
    QCOMPARE(readBytes(BackupPathFor(deck, false)), readBytes(deck));
    if (pictureFits)
        QCOMPARE(readBytes(SideFilePath(BackupPathFor(deck, false), QStringLiteral("Q"), 1, QStringLiteral(".JPG"))),
                 QByteArray("picture"));
    // Pair numbers no folder can hold beside the name are refused before anything is copied.
    QVERIFY(!BackupNameTooLong(deck, 100000000).isEmpty());
    closeDeck();
    QVERIFY2(DeleteDeckFileSet(deck, false, &error), qPrintable(error));
    QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("QUIZMARK.INI"));
    QCOMPARE(left, QStringList());
}

void TestPairRows::journalOfThePreviousReleaseIsFound()
{
    // A name whose full journal name fits, but not with room to set it aside: a journal the
    // previous release wrote under the full name is still the deck's journal.
    const QString deck = path(QString(241, QLatin1Char('d')) + QStringLiteral(".qzs"));
    writeBytes(deck, plainSource(4));
    const QString full = deck + QStringLiteral(".journal");
    QVERIFY(PairEditJournalPath(deck) != full);
    writeBytes(full, "QuizmarkPairEdit 2\n");
    QCOMPARE(PairEditJournalPath(deck), full);
    QString caption;
    QString text;
    QVERIFY(PairEditBlocked(deck, &caption, &text));
    QVERIFY(text.contains(full));
}

void TestPairRows::oneFileByAnotherSpellingIsNoTwin_data()
{
    QTest::addColumn<bool>("sameFile"); // the second name is the deck itself, else a deck of its own
    // On a FAT stick or an SMB share, capitals.qzs opens Capitals.qzs: one file, two spellings, as
    // a second link to the file is here.
    QTest::newRow("the deck itself") << true;
    QTest::newRow("a deck of its own") << false;
}

void TestPairRows::oneFileByAnotherSpellingIsNoTwin()
{
    QFETCH(bool, sameFile);
    const QString onDisk = path(QStringLiteral("Capitals.qzs"));
    const QString opened = path(QStringLiteral("capitals.qzs"));
    writeBytes(onDisk, plainSource(3));
    if (sameFile)
        QCOMPARE(::link(QFile::encodeName(onDisk).constData(), QFile::encodeName(opened).constData()), 0);
    else
        writeBytes(opened, plainSource(3));
    QCOMPARE(DeckTwins(opened), sameFile ? QStringList() : QStringList{onDisk});

    kit::DialogScript script;
    if (!sameFile)
        script.answer(QStringLiteral("Deck Names Collide"));
    QVERIFY(openDeck(opened));
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (!sameFile)
        return;
    // Structural edits go on as in any other folder.
    QCOMPARE(RunPairEdit(PairEdit::Insert, 1, {}), PairEditResult::Done);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PairCount, 4);
}

void TestPairRows::stampReadsTheDeckAsTheKindItWasNoted_data()
{
    QTest::addColumn<bool>("noted_rich");
    QTest::addColumn<int>("expected"); // DeckOnDisk
    // A rich deck larger than any plain one, being saved as plain text: the check before the save
    // reads the deck on disk as the rich deck it is.
    QTest::newRow("noted as rich") << true << int(DeckOnDisk::AsNoted);
    QTest::newRow("noted as plain") << false << int(DeckOnDisk::Unreadable);
}

void TestPairRows::stampReadsTheDeckAsTheKindItWasNoted()
{
    QFETCH(bool, noted_rich);
    QFETCH(int, expected);
    const QString deckPath = path(QStringLiteral("large.qzu"));
    const qint64 size = kit::FileLimits::PlainDeck.bytes + 1;
    {
        QFile deck(deckPath);
        QVERIFY(deck.open(QIODevice::WriteOnly));
        QVERIFY(deck.resize(size)); // all zero bytes, as the stamp below notes them
    }
    NoteDeckOnDisk(deckPath, QByteArray(size, '\0'), noted_rich);
    RichTextSource = false; // the kind the deck is becoming
    QString error;
    QCOMPARE(int(CompareDeckOnDisk(&error)), expected);
    ForgetDeckOnDisk();
}

QM_TEST_MAIN(TestPairRows)
#include "tst_PairRows.moc"
