/*
 * Tests the editor's deck save against a three-pair plain deck kept in a fresh temporary folder.
 * init resets the global program state and points the settings files into that folder.
 * openChangedDeck then writes, loads and saves the deck with its companion, and edits pair 1 so
 * that each test starts with an unsaved change. The tests answer dialogs through kit::DialogScript
 * and inject write failures, throws or stops through the AtomicFile and set-copy hooks. Then they
 * reload from disk to see what survived, so init must run before openChangedDeck.
 */
#include "core/EditorDeckSave.h"

#include "core/DeckDiskStamp.h"
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckFileSet.h"
#include "core/DeckOptions.h"
#include "core/DeckSetCopy.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/DeckWriteGate.h"
#include "core/PairEditJournal.h"
#include "core/Globals.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/DialogScript.h"
#include "kit/base/IniFile.h"
#include "tests/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace qm;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so tests that must tell missing from
    // empty check QFile::exists as well.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // Creates the "my.qzs.d" folder before the first write into it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed open records the failure but returns only from this helper, not from the test.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The caption expected of the message in rows marked "plain": the display name, or the application
// name when no display name is set.
QString plainCaption()
{
    return QApplication::applicationDisplayName().isEmpty() ? QApplication::applicationName()
                                                            : QApplication::applicationDisplayName();
}

} // namespace

class TestEditorDeckSave : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void richPathChangesOnlyTheExtension_data();
    void richPathChangesOnlyTheExtension();
    void conversion_data();
    void conversion();
    void refusedSaveAsksNoFormat_data();
    void refusedSaveAsksNoFormat();
    void stoppedSaveKeepsNoEditTimeWithoutItsEdit_data();
    void stoppedSaveKeepsNoEditTimeWithoutItsEdit();
    void conversionCutShort_data();
    void conversionCutShort();

private:
    // Replaced in every init, so each data row gets its own empty folder and the previous one is
    // removed with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_deck;
    /// spanish.QZS in a folder named "my.qzs.d", loaded and changed, with a progress block on disk.
    void openChangedDeck();
};

void TestEditorDeckSave::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ResetProgramState();
    FreePairData();
    ClearDeckDocuments();
    // A fixed day keeps the edit dates the save writes the same on every run.
    Today = 20261212;
    ProgramSettingsPath = m_dir->filePath(QStringLiteral("QUIZMARK.INI"));
    // Clears cached settings after the path changes, so no values from an earlier row leak in.
    ResetSettingsCache();
    SharedFilesDir = m_dir->filePath(QStringLiteral("shared"));
    // Drops any failure hook an earlier row left behind.
    kit::AtomicFile::setFailureForTests({});
}

void TestEditorDeckSave::cleanup()
{
    // Cleared here too because a failed check returns from a test before its own reset runs.
    kit::AtomicFile::setFailureForTests({});
    FreePairData();
    ClearDeckDocuments();
}

void TestEditorDeckSave::openChangedDeck()
{
    // The folder name contains ".qzs", so the tests can show that only the file's own extension
    // changes.
    m_deck = m_dir->filePath(QStringLiteral("my.qzs.d/spanish.QZS"));
    writeBytes(m_deck, "[Quizmark]\r\nIntroAudio=\r\nQ1=uno\r\nA1=one\r\nQ2=dos\r\nA2=two\r\nQ3=tres\r\nA3=three\r\n");
    DeckPath = m_deck;
    FileKind = fkSource;
    RichTextSource = false;
    DeckSettingsPath = CompanionPathFor(m_deck);
    // Options and progress share one companion file.
    StatsFilePath = DeckSettingsPath;
    // NewDeckSettings stays true only while the options are written, so the companion exists
    // before the load, and it is reset after the load.
    NewDeckSettings = true;
    QVERIFY(WriteFileOptions(false));
    LoadStatus = lsOK;
    QVERIFY(LoadQZSFile());
    NewDeckSettings = false;
    // This progress value is saved into the companion as its "Q&A2=" block, which the later checks
    // look for.
    PairCorrectTotal[2] = 9;
    kit::IniFile companion = NewCompanionFile(false);
    QVERIFY(SaveQZSFile(false, companion));
    // Puts the deck first in the used-files list, so the conversion can be checked to rename it
    // there.
    AddUsedFile(m_deck);
    // The edit comes after the save, so the deck on disk lacks it and DeckModified is true.
    DeckTable->cell(0, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("uno!"));
    DeckModified = true;
}

void TestEditorDeckSave::richPathChangesOnlyTheExtension_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("rich");
    // Only the final suffix changes, and its case is kept letter by letter ("QZS" to "QZU", "qZs"
    // to "qZu"). A path without the plain suffix comes back unchanged.
    QTest::newRow("folder named like a deck") << QStringLiteral("/d/my.qzs.d/spanish.QZS")
                                              << QStringLiteral("/d/my.qzs.d/spanish.QZU");
    QTest::newRow("lower case") << QStringLiteral("/d/a.qzs") << QStringLiteral("/d/a.qzu");
    QTest::newRow("mixed case") << QStringLiteral("/d/a.qZs") << QStringLiteral("/d/a.qZu");
    QTest::newRow(".qzs inside the name") << QStringLiteral("/d/x.qzs.qzs") << QStringLiteral("/d/x.qzs.qzu");
    QTest::newRow("not plain text") << QStringLiteral("/d/a.qzu") << QStringLiteral("/d/a.qzu");
}

void TestEditorDeckSave::richPathChangesOnlyTheExtension()
{
    QFETCH(QString, plain);
    QTEST(RichPathForPlain(plain), "rich");
}

void TestEditorDeckSave::conversion_data()
{
    // The row names pair 1 with keeping the plain format, 2 with converting and 3 with cancelling.
    QTest::addColumn<int>("choice");           // PlainSaveChoice
    QTest::addColumn<bool>("richExists");      // a spanish.QZU is already there
    QTest::addColumn<bool>("replace");         // the answer to "Replace Existing File?"
    QTest::addColumn<bool>("failWrite");       // the new file cannot be written
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("message");      // caption of the message shown, if any

    QTest::newRow("convert") << 2 << false << false << false << true << QString();
    QTest::newRow("convert over an old .qzu, yes") << 2 << true << true << false << true << QString();
    QTest::newRow("convert over an old .qzu, no") << 2 << true << false << false << false << QStringLiteral("plain");
    QTest::newRow("convert, write fails") << 2 << false << false << true << false << QStringLiteral("Cannot Save File");
    QTest::newRow("keep the plain format") << 1 << false << false << false << true << QString();
    QTest::newRow("cancel") << 3 << false << false << false << false << QStringLiteral("plain");
}

void TestEditorDeckSave::conversion()
{
    QFETCH(int, choice);
    QFETCH(bool, richExists);
    QFETCH(bool, replace);
    QFETCH(bool, failWrite);
    QFETCH(bool, saved);
    QFETCH(QString, message);
    openChangedDeck();
    const QString rich = m_dir->filePath(QStringLiteral("my.qzs.d/spanish.QZU"));
    if (richExists)
        writeBytes(rich, "old");
    const QByteArray plainBefore = readBytes(m_deck);
    const QByteArray companionBefore = readBytes(DeckSettingsPath);
    QVERIFY(companionBefore.contains("Q&A2="));
    if (failWrite)
        kit::AtomicFile::setFailureForTests([](const QString& path) { return path.endsWith(QStringLiteral(".QZU")); });

    kit::DialogScript script;
    if (richExists)
        script.answer(QStringLiteral("Replace Existing File?"), replace ? kit::MsgResult::Yes : kit::MsgResult::No);
    if (!message.isEmpty())
        script.answer(message == QLatin1String("plain") ? plainCaption() : message);
    // The format question is asked exactly once in every row, including those that end unsaved.
    int asked = 0;
    const bool ok = SaveDeckFromEditor([&] {
        ++asked;
        return static_cast<PlainSaveChoice>(choice);
    });
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(asked, 1);
    QCOMPARE(ok, saved);
    // The edit counts as unsaved exactly when the save did not happen.
    QCOMPARE(DeckModified, !saved);

    // Only a successful conversion moves the deck to the rich file.
    const bool converted = saved && choice == 2;
    // The companion always keeps its options and progress: a cancel or a failed write never
    // leaves it empty or without its block.
    const kit::IniFile companion(DeckSettingsPath);
    QVERIFY(companion.hasKey(SettingsSection, QStringLiteral("NoPriority")));
    QVERIFY(readBytes(DeckSettingsPath).contains("Q&A2="));
    if (converted) {
        QCOMPARE(DeckPath, rich);
        QVERIFY(RichTextSource);
        // The plain file goes, but its folder, whose name looks like a deck, stays.
        QVERIFY(!QFile::exists(m_deck));
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("my.qzs.d"))).exists());
        // The rich path takes slot 1, and the old plain path appears in no other slot.
        QCOMPARE(UsedFiles[1], rich);
        for (int i = 2; i <= UsedFileMax; ++i)
            QVERIFY(UsedFiles[i] != m_deck);
        // The new file reopens with the edit and the progress.
        FreePairData();
        ClearDeckDocuments();
        LoadStatus = lsOK;
        // The reload goes through DeckPath, which now names the .QZU file, and shows both this
        // session's edit and the progress of 9.
        QVERIFY(LoadQZSFile());
        QCOMPARE(DeckTable->cell(0, colQuestion).content.plainText(), QStringLiteral("uno!"));
        QCOMPARE(PairCorrectTotal[2], 9);
    } else {
        QCOMPARE(DeckPath, m_deck);
        QVERIFY(!RichTextSource);
        QVERIFY(QFile::exists(m_deck));
        // Keeping the plain format rewrites the plain file with the edit, so only the other rows
        // expect its bytes unchanged.
        if (choice != 1)
            QCOMPARE(readBytes(m_deck), plainBefore);
        if (richExists)
            QCOMPARE(readBytes(rich), QByteArray("old"));
        else
            QVERIFY(!QFile::exists(rich));
        // Only the cancel row needs the companion byte for byte; the other unsaved rows are held
        // only to the options and progress checked above.
        if (choice == 3)
            QCOMPARE(readBytes(DeckSettingsPath), companionBefore);
    }
}

void TestEditorDeckSave::refusedSaveAsksNoFormat_data()
{
    QTest::addColumn<QString>("other");    // what another copy left on disk since this one loaded
    QTest::addColumn<QString>("refusal");  // the caption of the refusal
    QTest::newRow("deck changed by another copy") << "changed" << DeckChangedCaption;
    QTest::newRow("another copy's edit interrupted") << "journal" << "Interrupted Edit Not Finished";
    QTest::newRow("converted to rich text by another copy") << "converted" << "Deck File Missing";
}

// A plain-text deck whose save would be refused is refused before the format question: the
// user is not asked how to save what cannot be saved.
void TestEditorDeckSave::refusedSaveAsksNoFormat()
{
    QFETCH(QString, other);
    QFETCH(QString, refusal);
    openChangedDeck();
    const QString rich = m_dir->filePath(QStringLiteral("my.qzs.d/spanish.QZU"));
    if (other == QLatin1String("changed")) {
        // Appending a fourth pair through an atomic write stands for another copy's save since
        // this one loaded.
        QVERIFY(kit::AtomicFile::write(m_deck, readBytes(m_deck) + "Q4=cuatro\r\nA4=four\r\n"));
    } else if (other == QLatin1String("converted")) {
        writeBytes(rich, "the other copy's rich deck");
        // Another copy's conversion leaves its rich file and removes the plain one.
        QVERIFY(QFile::remove(m_deck));
    } else {
        // A journal file beside the deck stands for an edit another copy left interrupted.
        writeBytes(PairEditJournalPath(m_deck), "interrupted");
    }
    const QByteArray deckBefore = readBytes(m_deck);
    const QByteArray richBefore = readBytes(rich);
    const QByteArray companionBefore = readBytes(DeckSettingsPath);
    kit::DialogScript script;
    script.answer(refusal);
    int asked = 0;
    const bool ok = SaveDeckFromEditor([&] {
        ++asked;
        return PlainSaveChoice::ConvertToRich;
    });
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The refusal comes before the format question, so the callback is never called.
    QCOMPARE(asked, 0);
    QVERIFY(!ok);
    QVERIFY(DeckModified);
    QCOMPARE(readBytes(m_deck), deckBefore);
    // In the converted row the removed plain file must not be created again.
    QCOMPARE(QFile::exists(m_deck), other != QLatin1String("converted"));  // never made again
    QCOMPARE(readBytes(DeckSettingsPath), companionBefore);
    QCOMPARE(readBytes(rich), richBefore);
    // The pair texts that could not be saved are kept in their file.
    QVERIFY2(script.lastText(refusal).contains(QDir::toNativeSeparators(UnsavedPairsPath())),
             qPrintable(script.lastText(refusal)));
}

namespace {
// Thrown from the failure hook, it unwinds the save partway through, as a kill between two writes
// would; only the catch below takes it.
struct SaveStopped {};
}

void TestEditorDeckSave::stoppedSaveKeepsNoEditTimeWithoutItsEdit_data()
{
    QTest::addColumn<QString>("stopAt");  // the file whose write a kill prevents ("" none)
    QTest::newRow("stopped before the deck") << "deck";
    QTest::newRow("stopped before the progress") << "progress";
    QTest::newRow("not stopped") << "";
}

// A save killed between its two writes, then the deck opened again: the progress file never holds
// the edit time of an edit the deck does not hold.
void TestEditorDeckSave::stoppedSaveKeepsNoEditTimeWithoutItsEdit()
{
    QFETCH(QString, stopAt);
    openChangedDeck();
    // As the editor's save of pair 1 notes it.
    PairEditDate[1] = Today;
    PairEditTime[1] = 123456;
    const QString companionPath = DeckSettingsPath;
    // The hook returns false for every other path (no failure) and throws only at the chosen file.
    kit::AtomicFile::setFailureForTests([&](const QString& path) {
        if ((stopAt == QLatin1String("deck") && path == m_deck) ||
            (stopAt == QLatin1String("progress") && path == companionPath))
            throw SaveStopped{};
        return false;
    });
    bool stopped = false;
    try {
        const bool saved = SaveDeckFromEditor([] { return PlainSaveChoice::KeepPlain; });
        // This check is reached only when nothing was thrown.
        QVERIFY(saved);
    } catch (const SaveStopped&) {
        stopped = true;
    }
    // Pops any override cursor the unwound save left set, so it does not leak into later tests.
    QGuiApplication::restoreOverrideCursor();
    kit::AtomicFile::setFailureForTests({});
    QCOMPARE(stopped, !stopAt.isEmpty());

    // The next run opens the deck.
    FreePairData();
    ClearDeckDocuments();
    DeckPath = m_deck;
    kit::DialogScript script;
    LoadStatus = lsOK;
    // The reopen must show no message at all.
    QVERIFY(LoadQZSFile());
    QVERIFY2(script.done(), qPrintable(script.why()));
    const bool editOnDisk = DeckTable->cell(0, colQuestion).content.plainText() == QLatin1String("uno!");
    // The edit is on disk unless the stop came before the deck write.
    QCOMPARE(editOnDisk, stopAt != QLatin1String("deck"));
    // With the edit missing, its edit time must not appear. When stopped before the progress
    // write, either time is allowed, so only the unstopped row requires 123456.
    if (!editOnDisk)
        QVERIFY2(PairEditTime[1] != 123456, "an edit time for an edit that was never written");
    else if (stopAt.isEmpty())
        QCOMPARE(PairEditTime[1], 123456);
    // The progress of before is still there, whatever was cut short.
    QCOMPARE(PairCorrectTotal[2], 9);
}

void TestEditorDeckSave::conversionCutShort_data()
{
    QTest::addColumn<int>("step");      // SetCopyStep where the conversion is cut short
    QTest::addColumn<bool>("toRich");   // the open that follows finds the deck in the new format

    // A stop after only the mark rolls back to the plain deck; once the new source is written,
    // recovery goes forward to the rich one.
    QTest::newRow("mark made") << int(SetCopyStep::ConversionMarked) << false;
    QTest::newRow("new source written") << int(SetCopyStep::ConversionWritten) << true;
    QTest::newRow("old source removed") << int(SetCopyStep::ConversionRemoved) << true;
}

void TestEditorDeckSave::conversionCutShort()
{
    QFETCH(int, step);
    QFETCH(bool, toRich);
    openChangedDeck();
    const QString rich = m_dir->filePath(QStringLiteral("my.qzs.d/spanish.QZU"));
    // Returns true at the chosen step, which cuts the conversion short there; the save's own
    // result is not checked.
    SetSetCopyStopForTests([step](SetCopyStep at, int) { return int(at) == step; });
    SaveDeckFromEditor([] { return PlainSaveChoice::ConvertToRich; });
    // The hook is cleared first so that the recovery below is not stopped as well.
    SetSetCopyStopForTests({});
    FreePairData();
    ClearDeckDocuments();

    // The next open, of the deck as the list of used files names it.
    const QString opened = FinishUnfinishedCopies(m_deck);
    QCOMPARE(opened, toRich ? rich : m_deck);
    QCOMPARE(QFile::exists(rich), toRich);
    QCOMPARE(QFile::exists(m_deck), !toRich);
    // No second copy of the deck remains, and no conversion marks are left, hidden ones included.
    QCOMPARE(DeckTwins(opened), QStringList());
    const QStringList left = QDir(m_dir->filePath(QStringLiteral("my.qzs.d")))
                                 .entryList({QStringLiteral("*.qmconvert")}, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList());
    // It opens with no message (the test fails on any), with this session's edit when converted.
    DeckPath = opened;
    RichTextSource = toRich;
    LoadStatus = lsOK;
    QVERIFY(LoadQZSFile());
    // A rolled-back deck opens with the old "uno", because the edit was never saved in the plain
    // format.
    QCOMPARE(DeckTable->cell(0, colQuestion).content.plainText(), toRich ? QStringLiteral("uno!") : QStringLiteral("uno"));
}

QM_TEST_MAIN(TestEditorDeckSave)
#include "tst_EditorDeckSave.moc"
