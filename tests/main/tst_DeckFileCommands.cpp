/*
 * Drives the main window's whole-deck file commands on real files in a private folder: create,
 * delete, back up, save as and their refusals. Each test writes the files it needs, opens a deck
 * through the `DeckPath` and `StartFromBeginning` globals and `InitQZSFile`, and queues in a
 * `kit::DialogScript` the dialogs it expects with their replies. It then calls one command slot
 * and checks `script.done()`, the open-deck globals, message texts and the folder's exact listing
 * or contents. Test hooks for write gates, copy stops and program ending are set only around the
 * command, and the `AtomicFile` failure hook is cleared in `cleanup`. Script entries must be
 * queued before the command that raises them.
 */
#include "main/TFMain.h"
#include "main/TFWarningDlg.h"

#include "core/DeckFileSet.h"
#include "core/DeckSetCopy.h"
#include "core/DeckFiles.h"
#include "core/DeckTable.h"
#include "core/DeckDiskStamp.h"
#include "core/DeckWriteGate.h"
#include "core/PairEditJournal.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/TFEditor.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Ending.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/main/MainFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <array>
#include <memory>
#include <sys/stat.h>

using namespace qm;

namespace {

// Builds a plain deck's text with `pairs` numbered question/answer lines. For example,
// `plainDeck(2, "t")` gives "[Quizmark]\r\nQ1=t1\r\nA1=a1\r\nQ2=t2\r\nA2=a2\r\n". The tag lets
// tests tell two decks apart by their question text.
QByteArray plainDeck(int pairs, const QByteArray& tag = "q")
{
    QByteArray source = "[Quizmark]\r\n";
    for (int n = 1; n <= pairs; ++n)
        source += "Q" + QByteArray::number(n) + "=" + tag + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) +
                  "=a" + QByteArray::number(n) + "\r\n";
    return source;
}

// A missing or unreadable file reads as an empty array, so comparing against an empty array stands
// for an absent or empty file.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

/// The file commands that create, copy, back up and delete whole decks, on real files in a
/// private folder with the real main window.
class TestDeckFileCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newDeckOpensWithThreePairs_data();
    void newDeckOpensWithThreePairs();
    void plainNameAsksForTheFormat_data();
    void plainNameAsksForTheFormat();
    void newDeckRefusesATakenName_data();
    void newDeckRefusesATakenName();
    void deleteTouchesOnlyTheDecksOwnFiles();
    void backupIsMarkedAndDeletedWithTheDeck();
    void backupNeverOverwritesAUsersDeck();
    void deletedBackupLeavesNoMarkOnALaterUsersDeck();
    void failingBackupClaimsNoSuccess();
    void outOfDateCopyCopiesNothing_data();
    void outOfDateCopyCopiesNothing();
    void hugeSideFileRefusedBeforeCopying_data();
    void hugeSideFileRefusedBeforeCopying();
    void failedSaveAsLeavesNoCopy();
    void saveAsReplacesOnlyThroughTheReplacedDecksGate_data();
    void saveAsReplacesOnlyThroughTheReplacedDecksGate();
    void saveAsCutShortOpensNoHalfCopy_data();
    void saveAsCutShortOpensNoHalfCopy();
    void copyStopsWhenTheProgramEnds();
    void saveAs_data();
    void saveAs();
    void replaceQuestionNamesWhatGoes_data();
    void replaceQuestionNamesWhatGoes();
    void plainConversionWarnsOfPictures_data();
    void plainConversionWarnsOfPictures();
    void twinDecksAreLeftAlone_data();
    void twinDecksAreLeftAlone();
    void longDeckNameOpensAndBacksUp();

private:
    // Created per test function in `init` and destroyed in `cleanup`, together with every window
    // it holds.
    std::unique_ptr<test::MainFixture> m_fixture;
    // The fixture's "decks" folder; every path the tests write or expect is built from it through
    // `file()`.
    QString m_dir;
    QString file(const QString& name) const { return m_dir + QLatin1Char('/') + name; }
    void openDeck(const QString& name, const QByteArray& bytes);
    /// A rich-text deck of three pairs made by the program itself, open.
    void newRichDeck(const QString& name);
    /// Files of other decks written first ("existing " + name), then the deck opened: a .qzu one
    /// made by the program, a .qzs one of three pairs.
    void openAmong(const QString& deck, const QStringList& existing);
};

void TestDeckFileCommands::initTestCase()
{
    QCoreApplication::setApplicationName(ProductTitle);
}

void TestDeckFileCommands::init()
{
    m_fixture = std::make_unique<test::MainFixture>();
    QVERIFY(m_fixture->isValid());
    m_dir = m_fixture->folder(QStringLiteral("decks"));
    WarningDlgEnable = QStringLiteral("1011111111");  // no plain-format reminder in the editor
}

void TestDeckFileCommands::cleanup()
{
    // Cleared before the fixture goes, so a failure hook left by one test never reaches the next.
    kit::AtomicFile::setFailureForTests({});
    m_fixture.reset();
}

// If the open fails, the `QVERIFY` here returns only from this helper. The failure is still
// recorded for the calling test.
void TestDeckFileCommands::openDeck(const QString& name, const QByteArray& bytes)
{
    test::writeFile(file(name), bytes);
    DeckPath = file(name);
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();
    QVERIFY(DeckOpen);
}

void TestDeckFileCommands::newRichDeck(const QString& name)
{
    // The same setting that `newDeckOpensWithThreePairs` uses, so no reminder question joins the
    // script.
    WarningDlgEnable = QStringLiteral("0011111111");
    kit::DialogScript made;
    // The picker gets the deck's path; `FileNewClick` creates and opens the deck in the editor,
    // and closing the editor leaves the deck open for the test.
    made.text(QStringLiteral("Create New Quizmark Source File"), file(name));
    m_fixture->windows->main->FileNewClick();
    QVERIFY2(made.done(), qPrintable(made.why()));
    QTest::mouseClick(FEditor->BBClose, Qt::LeftButton);
    QVERIFY(!FEditor->isVisible());
    QVERIFY(DeckOpen);
}

void TestDeckFileCommands::openAmong(const QString& deck, const QStringList& existing)
{
    // Each pre-existing file holds "existing " plus its own name, so later checks can prove it was
    // never rewritten.
    for (const QString& name : existing)
        test::writeFile(file(name), "existing " + name.toUtf8());
    // A `.qzu` deck is made by the program's own New command; any other name gets a three-pair
    // plain deck.
    if (deck.endsWith(QStringLiteral(".qzu")))
        newRichDeck(deck);
    else
        openDeck(deck, plainDeck(3));
}

void TestDeckFileCommands::newDeckOpensWithThreePairs_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");  // the file type chosen in the picker: 0 rich, 1 plain
    QTest::addColumn<QString>("created");
    QTest::addColumn<bool>("rich");
    // Rows are typed name, chosen picker type, and expected result. A typed extension wins over
    // the picker's type: "Spanish.qzs" with type 0 still makes a plain deck. A bare name or a
    // trailing dot takes the type from the picker.
    QTest::newRow("no extension: rich text") << "Spanish" << 0 << "Spanish.qzu" << true;
    QTest::newRow("no extension, plain type: plain text") << "Spanish" << 1 << "Spanish.qzs" << false;
    QTest::newRow("ending in a dot, plain type: plain text") << "Spanish." << 1 << "Spanish.qzs" << false;
    QTest::newRow("rich text") << "Spanish.qzu" << 0 << "Spanish.qzu" << true;
    QTest::newRow("plain text") << "Spanish.qzs" << 0 << "Spanish.qzs" << false;
}

void TestDeckFileCommands::newDeckOpensWithThreePairs()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, created);
    QFETCH(bool, rich);
    WarningDlgEnable = QStringLiteral("0011111111");  // the .qzs reminder switched off: no question
    kit::DialogScript script;
    script.savedAs(QStringLiteral("Create New Quizmark Source File"), file(typed), filter);
    m_fixture->windows->main->FileNewClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!script.seen().first().confirmOverwrite);  // an existing deck gets the program's message
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, file(created));
    QCOMPARE(RichTextSource, rich);
    QCOMPARE(PairCount, 3);
    // The text compared here is the program's own starting content for a new deck, three pairs in
    // both formats.
    QCOMPARE(DeckTable->cell(1, colQuestion).content.plainText(), QStringLiteral("Second dummy question"));
    QCOMPARE(DeckTable->cell(2, colAnswer).content.plainText(), QStringLiteral("Third dummy answer"));
    QVERIFY(DeckTable->cell(0, colQuestion).content.plainText().startsWith(QStringLiteral("This is the first dummy")));
    QVERIFY(QFile::exists(CompanionPathFor(file(created))));
    QVERIFY(FEditor && FEditor->isVisible());
    QCOMPARE(QDir(m_dir).entryList(QDir::Files).size(), 2);  // the source and its companion
}

void TestDeckFileCommands::plainNameAsksForTheFormat_data()
{
    QTest::addColumn<int>("reply");
    QTest::addColumn<QString>("created");  // "" none
    QTest::newRow("Yes: rich text") << int(kit::MsgResult::Yes) << "Spanish.qzu";
    QTest::newRow("No: plain text") << int(kit::MsgResult::No) << "Spanish.qzs";
    QTest::newRow("Cancel: nothing") << int(kit::MsgResult::Cancel) << "";
}

void TestDeckFileCommands::plainNameAsksForTheFormat()
{
    QFETCH(int, reply);
    QFETCH(QString, created);
    TFWarningDlg presenter;
    WarningDlgEnable = QStringLiteral("1011111111");  // the editor's own reminder off
    kit::DialogScript script;
    script.text(QStringLiteral("Create New Quizmark Source File"), file(QStringLiteral("Spanish.qzs")));
    script.modal(QStringLiteral("File Type Recommendation for New Files"), [](QDialog* form) {
        form->findChild<QCheckBox*>(QStringLiteral("CBDisable"))->setChecked(true);
        return int(QDialog::Accepted);
    });
    // The row's reply to the format question decides the result: Yes makes a `.qzu` deck, No a
    // `.qzs` deck, and Cancel leaves the folder empty.
    script.answer(QStringLiteral("Create New-Style .QZU File?"), kit::MsgResult(reply));
    m_fixture->windows->main->FileNewClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(WarningDlgEnable.left(1), QStringLiteral("0"));  // the reminder is off from now on
    QCOMPARE(DeckOpen, !created.isEmpty());
    if (DeckOpen)
        QCOMPARE(DeckPath, file(created));
    else
        QCOMPARE(QDir(m_dir).entryList(QDir::Files), QStringList());
}

void TestDeckFileCommands::newDeckRefusesATakenName_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("typed");
    // Each row holds one file that belongs to the typed name under a case-insensitive match: a
    // source of the other format, a left-behind companion, an introduction, or a side file. Any
    // one of them is enough to refuse the name.
    QTest::newRow("plain deck, other case and format") << "SPANISH.QZS" << "spanish.qzu";
    QTest::newRow("rich deck, other case") << "Spanish.QZU" << "spanish.qzu";
    QTest::newRow("companion left behind") << "spanish.QZD" << "Spanish.qzu";
    QTest::newRow("introduction") << "SPANISH.INT" << "Spanish.qzu";
    QTest::newRow("side file") << "SPANISHQ2.JPG" << "Spanish.qzu";
}

void TestDeckFileCommands::newDeckRefusesATakenName()
{
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    test::writeFile(file(existing), "kept");
    kit::DialogScript script;
    script.text(QStringLiteral("Create New Quizmark Source File"), file(typed));
    script.answer(QStringLiteral("File Already Exists"), kit::MsgResult::Cancel);
    m_fixture->windows->main->FileNewClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!DeckOpen);
    // After the refusal, the folder still holds only the file that was there, with its bytes
    // unchanged.
    QCOMPARE(QDir(m_dir).entryList(QDir::Files), QStringList{existing});
    QCOMPARE(readBytes(file(existing)), QByteArray("kept"));
}

void TestDeckFileCommands::deleteTouchesOnlyTheDecksOwnFiles()
{
    // These names look like the deck's but belong to other decks or do not match its own file
    // patterns, for example `DeckQ1x.RTF` or the `DECKBAK` files, which no backup command made.
    // All of them must survive the delete.
    const QStringList others{QStringLiteral("DeckAlpha.qzs"), QStringLiteral("DeckAlpha.qzd"),
                             QStringLiteral("DeckAlphaQ1.RTF"), QStringLiteral("DECKBAK.qzs"),
                             QStringLiteral("DECKBAKQ1.RTF"), QStringLiteral("DeckAB12.qzd"),
                             QStringLiteral("DeckQ1x.RTF")};
    for (const QString& name : others)
        test::writeFile(file(name), "other");
    // The deck's own side files, one of them in different capitals. They are deleted with the deck
    // along with `Deck.qzd` and `Deck.int`.
    test::writeFile(file(QStringLiteral("DeckQ1.RTF")), "own");
    test::writeFile(file(QStringLiteral("DECKA3.WAV")), "own");
    openDeck(QStringLiteral("Deck.qzs"), plainDeck(3));
    // Written after the open, so the delete has to find it on disk rather than rely on what it saw
    // when the deck opened.
    test::writeFile(file(QStringLiteral("Deck.int")), "own");
    QVERIFY(QFile::exists(file(QStringLiteral("Deck.qzd"))));

    kit::DialogScript script;
    script.answer(QStringLiteral("Confirm"), kit::MsgResult::Yes);
    script.answer(ProductTitle);
    m_fixture->windows->main->TutrDeleteCurrentFileClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!script.seen().isEmpty() && script.seen().first().defaultNo); // Enter does not delete
    QVERIFY(script.lastText(ProductTitle).contains(QStringLiteral("successfully deleted")));
    QVERIFY(!DeckOpen);
    QStringList left = QDir(m_dir).entryList(QDir::Files);
    QStringList expected = others;
    left.sort();
    expected.sort();
    // Both lists are sorted because the order of the directory listing is not part of what is
    // checked.
    QCOMPARE(left, expected);
}

void TestDeckFileCommands::backupIsMarkedAndDeletedWithTheDeck()
{
    test::writeFile(file(QStringLiteral("DeckQ2.JPG")), "picture");
    openDeck(QStringLiteral("Deck.qzs"), plainDeck(3));
    kit::DialogScript script;
    script.answer(ProductTitle);
    m_fixture->windows->main->TutrBackupCurrentFileClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(ProductTitle).contains(QStringLiteral("successfully backed up")));
    QVERIFY(DeckOpen);
    // The backup takes the deck's name plus "BAK" in capitals. Its side files and companion follow
    // the same stem, as `DECKBAKQ2.JPG` and `DECKBAK.QZD` show.
    QCOMPARE(readBytes(file(QStringLiteral("DECKBAK.QZS"))), readBytes(file(QStringLiteral("Deck.qzs"))));
    QCOMPARE(readBytes(file(QStringLiteral("DECKBAKQ2.JPG"))), QByteArray("picture"));
    QVERIFY(QFile::exists(file(QStringLiteral("DECKBAK.QZD"))));

    // A later backup after the picture went removes its copy.
    QVERIFY(QFile::remove(file(QStringLiteral("DeckQ2.JPG"))));
    script.answer(ProductTitle);
    m_fixture->windows->main->TutrBackupCurrentFileClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // A backup over an earlier one drops side-file copies whose originals no longer exist.
    QVERIFY(!QFile::exists(file(QStringLiteral("DECKBAKQ2.JPG"))));

    script.answer(QStringLiteral("Confirm"), kit::MsgResult::Yes);
    script.answer(ProductTitle);
    m_fixture->windows->main->TutrDeleteCurrentFileClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Deleting the deck also takes the backup the program made, so nothing at all is left in the
    // folder.
    QCOMPARE(QDir(m_dir).entryList(QDir::Files), QStringList());
}

void TestDeckFileCommands::backupNeverOverwritesAUsersDeck()
{
    // A user's deck under the backup's name, in other capitals, with no mark from the program. The
    // backup is refused rather than writing over it.
    test::writeFile(file(QStringLiteral("DeckBak.qzs")), "users own deck");
    openDeck(QStringLiteral("Deck.qzs"), plainDeck(3));
    kit::DialogScript script;
    script.answer(QStringLiteral("Backup Not Made"));
    m_fixture->windows->main->TutrBackupCurrentFileClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(readBytes(file(QStringLiteral("DeckBak.qzs"))), QByteArray("users own deck"));
    // Three files remain: the user's deck, the open deck and its companion. No backup file was
    // added.
    QCOMPARE(QDir(m_dir).entryList(QDir::Files).size(), 3);
}

void TestDeckFileCommands::deletedBackupLeavesNoMarkOnALaterUsersDeck()
{
    openDeck(QStringLiteral("Deck.qzs"), plainDeck(3));
    kit::DialogScript script;
    script.answer(ProductTitle);
    m_fixture->windows->main->TutrBackupCurrentFileClick();
    QVERIFY2(script.done(), qPrintable(script.why()));

    // The user opens the backup itself and deletes it.
    m_fixture->windows->main->FileExitQA->trigger();
    DeckPath = file(QStringLiteral("DECKBAK.QZS"));
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();
    QVERIFY(DeckOpen);
    script.answer(QStringLiteral("Confirm"), kit::MsgResult::Yes);
    script.answer(ProductTitle);
    m_fixture->windows->main->TutrDeleteCurrentFileClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Deleting the backup removed its own files and whatever marked it as a backup; only the
    // original deck and its companion are left.
    QCOMPARE(QDir(m_dir).entryList(QDir::Files), QStringList({QStringLiteral("Deck.qzd"), QStringLiteral("Deck.qzs")}));

    // A deck of the user's own under that name later is never taken for a backup.
    test::writeFile(file(QStringLiteral("DeckBak.qzs")), "users own deck");
    // A later backup of the same deck must treat the new `DeckBak.qzs` as the user's and refuse,
    // which shows no mark outlived the deleted backup.
    openDeck(QStringLiteral("Deck.qzs"), plainDeck(3));
    script.answer(QStringLiteral("Backup Not Made"));
    m_fixture->windows->main->TutrBackupCurrentFileClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(readBytes(file(QStringLiteral("DeckBak.qzs"))), QByteArray("users own deck"));
}

void TestDeckFileCommands::failingBackupClaimsNoSuccess()
{
    test::writeFile(file(QStringLiteral("DeckQ1.RTF")), "side");
    // A side file that cannot be copied, found only once the copy is under way.
    QCOMPARE(::mkfifo(QFile::encodeName(file(QStringLiteral("DeckQ2.RTF"))).constData(), 0600), 0);
    openDeck(QStringLiteral("Deck.qzs"), plainDeck(3));
    // Hidden entries are listed too, so a leftover mark or working folder would show up as a
    // difference.
    const QStringList before = QDir(m_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    kit::DialogScript script;
    script.answer(QStringLiteral("Backup Failed"));
    m_fixture->windows->main->TutrBackupCurrentFileClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The failure message names the side file that stopped the copy.
    QVERIFY(script.lastText(QStringLiteral("Backup Failed")).contains(file(QStringLiteral("DeckQ2.RTF"))));
    // Nothing of the backup is left: no mark, no first side file, no folder it was gathered in.
    QCOMPARE(QDir(m_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, file(QStringLiteral("Deck.qzs")));
}

void TestDeckFileCommands::outOfDateCopyCopiesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("other");   // what another copy did since this one opened the deck
    QTest::addColumn<QString>("refusal"); // the caption that stops the command
    // Every command gets both rows, for six cases in all.
    for (const char* command : {"backup", "save as", "delete"}) {
        // Another copy inserted a pair with a picture: a copy made with this copy's count of
        // pairs would leave that picture out, and a delete would take the other copy's pair.
        QTest::addRow("%s, deck changed elsewhere", command)
            << QString::fromLatin1(command) << QStringLiteral("changed") << DeckChangedCaption;
        // Another copy was killed during an insert: its files wait under temporary names.
        QTest::addRow("%s, interrupted edit beside the deck", command)
            << QString::fromLatin1(command) << QStringLiteral("journal")
            << QStringLiteral("Interrupted Edit Not Finished");
    }
}

void TestDeckFileCommands::outOfDateCopyCopiesNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, other);
    QFETCH(QString, refusal);
    test::writeFile(file(QStringLiteral("DeckQ1.JPG")), "picture 1");
    openDeck(QStringLiteral("Deck.qzs"), plainDeck(3));
    if (other == QLatin1String("changed")) {
        // Rewritten on disk after the open, with four pairs and different question text, so what
        // is on disk no longer matches what this copy opened. A picture for the fourth pair is
        // added beside it.
        QVERIFY(kit::AtomicFile::write(file(QStringLiteral("Deck.qzs")), plainDeck(4, "theirs")));
        test::writeFile(file(QStringLiteral("DeckQ4.JPG")), "their picture 4");
    } else {
        // A journal file at the path the program uses for this deck, beside the deck.
        test::writeFile(PairEditJournalPath(file(QStringLiteral("Deck.qzs"))), "interrupted");
    }
    const QStringList before = QDir(m_dir).entryList(QDir::Files | QDir::Hidden);
    const QByteArray deckBefore = readBytes(file(QStringLiteral("Deck.qzs")));

    kit::DialogScript script;
    // Save As first asks for a target, and Delete first asks for confirmation. Only after those
    // does the refusal come.
    if (command == QLatin1String("save as"))
        script.text(QStringLiteral("Save Current File to New Source File"), file(QStringLiteral("Copy.qzs")));
    if (command == QLatin1String("delete"))
        script.answer(QStringLiteral("Confirm"), kit::MsgResult::Yes);
    script.answer(refusal);
    if (command == QLatin1String("backup"))
        m_fixture->windows->main->TutrBackupCurrentFileClick();
    else if (command == QLatin1String("save as"))
        m_fixture->windows->main->FileSaveAsClick();
    else
        m_fixture->windows->main->TutrDeleteCurrentFileClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Nothing copied, nothing deleted, no success claimed; the deck stays open as it was.
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, file(QStringLiteral("Deck.qzs")));
    // Hidden files are included, so neither a copy nor a temporary file may be left.
    QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), before);
    QCOMPARE(readBytes(file(QStringLiteral("Deck.qzs"))), deckBefore);
    // No message with the product's caption, so no success was claimed.
    QVERIFY(script.lastText(ProductTitle).isEmpty());
}

void TestDeckFileCommands::hugeSideFileRefusedBeforeCopying_data()
{
    QTest::addColumn<bool>("backup");
    QTest::newRow("Backup") << true;
    QTest::newRow("Save As") << false;
}

void TestDeckFileCommands::hugeSideFileRefusedBeforeCopying()
{
    QFETCH(bool, backup);
    test::writeFile(file(QStringLiteral("DeckQ1.RTF")), "side");
    // A terabyte that takes no room on disk: a copy of it would fill the disk.
    {
        QFile huge(file(QStringLiteral("DeckQ3.JPG")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // 1 << 40 bytes is one tebibyte. The file is only resized, never written.
        QVERIFY(huge.resize(qint64(1) << 40));
    }
    openDeck(QStringLiteral("Deck.qzs"), plainDeck(3));
    const QStringList before = QDir(m_dir).entryList(QDir::Files | QDir::Hidden);
    // Backup and Save As refuse with different captions but the same message text.
    const QString caption = backup ? QStringLiteral("Backup Failed") : QStringLiteral("Save As Failed");
    kit::DialogScript script;
    if (backup) {
        script.answer(caption);
        m_fixture->windows->main->TutrBackupCurrentFileClick();
    } else {
        script.text(QStringLiteral("Save Current File to New Source File"), file(QStringLiteral("Other.qzs")));
        script.answer(caption);
        m_fixture->windows->main->FileSaveAsClick();
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = script.lastText(caption);
    // The message must name the oversized side file and give the reason, before anything is
    // copied.
    QVERIFY2(text.contains(file(QStringLiteral("DeckQ3.JPG")) + QStringLiteral(" cannot be copied")) &&
                 text.contains(QStringLiteral("more than a picture can")),
             qPrintable(text));
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, file(QStringLiteral("Deck.qzs")));
    QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), before);
}

void TestDeckFileCommands::saveAsReplacesOnlyThroughTheReplacedDecksGate_data()
{
    QTest::addColumn<bool>("journal");  // an edit of the replaced deck was cut short beside it
    QTest::newRow("replaced deck with an unfinished edit") << true;
    QTest::newRow("replaced deck at rest") << false;
}

void TestDeckFileCommands::saveAsReplacesOnlyThroughTheReplacedDecksGate()
{
    QFETCH(bool, journal);
    // The target deck already exists with its own text and picture, so what survives shows whether
    // it was replaced.
    test::writeFile(file(QStringLiteral("Other.qzs")), plainDeck(3, "theirs"));
    test::writeFile(file(QStringLiteral("OtherQ1.JPG")), "their picture");
    if (journal)
        test::writeFile(PairEditJournalPath(file(QStringLiteral("Other.qzs"))), "interrupted");
    test::writeFile(file(QStringLiteral("DeckQ2.JPG")), "picture 2");
    openDeck(QStringLiteral("Deck.qzs"), plainDeck(3));
    QStringList gates;
    // The observer records the file name of each deck whose write gate is entered. It captures
    // `gates` by reference, so it is cleared right after the command, before any check could
    // return early and leave it pointing at a dead local.
    SetDeckWriteGateObserverForTests(
        [&](DeckWriteKind, const QString& deck) { gates.append(QFileInfo(deck).fileName()); });
    kit::DialogScript script;
    script.text(QStringLiteral("Save Current File to New Source File"), file(QStringLiteral("Other.qzs")));
    // Yes to replacing the existing `Other.qzs`. With the journal present, the command then fails.
    script.answer(QStringLiteral("Replace Existing File?"), kit::MsgResult::Yes);
    if (journal)
        script.answer(QStringLiteral("Save As Failed"));
    m_fixture->windows->main->FileSaveAsClick();
    SetDeckWriteGateObserverForTests({});
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The copy ran in the open deck's gate, and the deck it replaces was looked at in its own.
    QVERIFY2(gates.contains(QStringLiteral("Other.qzs")), qPrintable(gates.join(u' ')));
    if (journal) {
        QVERIFY2(script.lastText(QStringLiteral("Save As Failed")).contains(QStringLiteral("interrupted")),
                 qPrintable(script.lastText(QStringLiteral("Save As Failed"))));
        // With the journal, the replaced deck and its picture stay untouched and no picture of the
        // open deck is copied over.
        QCOMPARE(readBytes(file(QStringLiteral("Other.qzs"))), plainDeck(3, "theirs"));
        QCOMPARE(readBytes(file(QStringLiteral("OtherQ1.JPG"))), QByteArray("their picture"));
        QVERIFY(!QFile::exists(file(QStringLiteral("OtherQ2.JPG"))));
        QCOMPARE(DeckPath, file(QStringLiteral("Deck.qzs")));
    } else {
        // Without the journal, `Other.qzs` becomes a copy of the open deck. Its old `OtherQ1.JPG`
        // goes, `DeckQ2.JPG` arrives as `OtherQ2.JPG`, and the copy is the deck now open.
        QCOMPARE(readBytes(file(QStringLiteral("Other.qzs"))), readBytes(file(QStringLiteral("Deck.qzs"))));
        QVERIFY(!QFile::exists(file(QStringLiteral("OtherQ1.JPG"))));
        QCOMPARE(readBytes(file(QStringLiteral("OtherQ2.JPG"))), QByteArray("picture 2"));
        QCOMPARE(DeckPath, file(QStringLiteral("Other.qzs")));
    }
    QVERIFY(DeckOpen);
}

void TestDeckFileCommands::saveAsCutShortOpensNoHalfCopy_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("whole");  // the copy is there, whole, after the next open
    // Rows give the copy step and the index at which the stop hook fires, and whether the whole
    // copy is expected afterwards. A stop while building or after marking leaves no copy, while a
    // stop during moving ends with the whole copy.
    QTest::newRow("building") << int(SetCopyStep::Building) << 3 << false;
    QTest::newRow("marked complete") << int(SetCopyStep::Marked) << 0 << false;
    QTest::newRow("moving the first file") << int(SetCopyStep::Moving) << 0 << true;
    QTest::newRow("moving the deck") << int(SetCopyStep::Moving) << 3 << true;
}

void TestDeckFileCommands::saveAsCutShortOpensNoHalfCopy()
{
    QFETCH(int, step);
    QFETCH(int, n);
    QFETCH(bool, whole);
    test::writeFile(file(QStringLiteral("DeckQ1.JPG")), "picture 1");
    test::writeFile(file(QStringLiteral("DeckA3.WAV")), "sound 3");
    openDeck(QStringLiteral("Deck.qzs"), plainDeck(3));
    // Stops once, as a kill would; the open that follows runs on.
    bool stopped = false;
    // `stopped` makes the hook fire at most once, so the reopen that follows the failed copy runs
    // without interruption.
    SetSetCopyStopForTests([&](SetCopyStep at, int i) {
        if (stopped || int(at) != step || i != n)
            return false;
        return stopped = true;
    });
    kit::DialogScript script;
    script.text(QStringLiteral("Save Current File to New Source File"), file(QStringLiteral("Copy.qzs")));
    script.answer(QStringLiteral("Save As Failed"));
    m_fixture->windows->main->FileSaveAsClick();
    // Cleared before the checks, since the hook refers to the local `stopped`.
    SetSetCopyStopForTests({});
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The deck opened again after the failed copy, as the next start would open it after a kill.
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, file(QStringLiteral("Deck.qzs")));
    const QStringList hidden = QDir(m_dir).entryList({QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden |
                                                                              QDir::NoDotAndDotDot);
    // Hidden names with "qmcopy" would be leftovers of the copy's working files; none may remain.
    QVERIFY2(hidden.filter(QStringLiteral("qmcopy")).isEmpty(), qPrintable(hidden.join(u' ')));
    QCOMPARE(QFile::exists(file(QStringLiteral("Copy.qzs"))), whole);
    // Side files follow the copy's stem (`CopyQ1.JPG`, `CopyA3.WAV`). Each exists with the
    // original's bytes exactly when the whole copy does.
    QCOMPARE(readBytes(file(QStringLiteral("CopyQ1.JPG"))), whole ? QByteArray("picture 1") : QByteArray());
    QCOMPARE(readBytes(file(QStringLiteral("CopyA3.WAV"))), whole ? QByteArray("sound 3") : QByteArray());
    QCOMPARE(QFile::exists(file(QStringLiteral("Copy.qzd"))), whole);
}

void TestDeckFileCommands::failedSaveAsLeavesNoCopy()
{
    test::writeFile(file(QStringLiteral("DeckQ1.RTF")), "side");
    // A side file that cannot be copied, found only once the copy is under way.
    QCOMPARE(::mkfifo(QFile::encodeName(file(QStringLiteral("DeckQ2.RTF"))).constData(), 0600), 0);
    openDeck(QStringLiteral("Deck.qzs"), plainDeck(3));
    const QStringList before = QDir(m_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    kit::DialogScript script;
    script.text(QStringLiteral("Save Current File to New Source File"), file(QStringLiteral("Other.qzs")));
    script.answer(QStringLiteral("Save As Failed"));
    m_fixture->windows->main->FileSaveAsClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY2(script.lastText(QStringLiteral("Save As Failed")).contains(file(QStringLiteral("DeckQ2.RTF"))),
             qPrintable(script.lastText(QStringLiteral("Save As Failed"))));
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, file(QStringLiteral("Deck.qzs")));
    // Other.qzs, Other.qzd and OtherQ1.RTF were made before the failure: all gone again.
    QCOMPARE(QDir(m_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

void TestDeckFileCommands::copyStopsWhenTheProgramEnds()
{
    // 3 << 20 bytes is 3 MiB of 'x'.
    test::writeFile(file(QStringLiteral("big.wav")), QByteArray(3 << 20, 'x'));
    // The program is marked as ending before the copy starts. `resetForTests` runs straight after,
    // before any check, so the ending state never outlives this test.
    kit::Ending::begin();
    QString error;
    const bool copied = CopyFileReplacing(file(QStringLiteral("big.wav")), file(QStringLiteral("copy.wav")), &error);
    kit::Ending::resetForTests();
    QVERIFY(!copied);
    QVERIFY2(error.contains(QStringLiteral("the program is ending")), qPrintable(error));
    // Only the source remains, so the stopped copy left no partial target or temporary file.
    QCOMPARE(QDir(m_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("big.wav")});
}

void TestDeckFileCommands::saveAs_data()
{
    QTest::addColumn<QString>("deck");           // the open deck
    QTest::addColumn<QStringList>("existing");   // files there before
    QTest::addColumn<QString>("typed");          // the name given
    // Each entry is "caption=reply" for a message box, or "@caption" for the file picker shown
    // again and cancelled.
    QTest::addColumn<QStringList>("answers");    // caption=Yes/No/Cancel/Ok, or @picker cancelled, in order
    QTest::addColumn<QString>("openAfter");      // the deck open afterwards ("" none expected change)
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("plain copy to a new name")
        << "Deck.qzs" << QStringList{QStringLiteral("DeckQ1.RTF")} << "Other.qzs" << QStringList{} << "Other.qzs"
        << QStringList{QStringLiteral("Deck.qzs"), QStringLiteral("Other.qzs"), QStringLiteral("Other.qzd"),
                       QStringLiteral("OtherQ1.RTF")}
        << QStringList{};
    QTest::newRow("rich deck as .qzs answered No becomes .qzu")
        << "Deck.qzu" << QStringList{} << "Other.qzs"
        << QStringList{QStringLiteral("Save as Plain Text .qzs File?=No")} << "Other.qzu"
        << QStringList{QStringLiteral("Other.qzu"), QStringLiteral("Deck.qzu")} << QStringList{QStringLiteral("Other.qzs")};
    QTest::newRow("Deck.qzs as Deck.qzu leaves no .qzs")
        << "Deck.qzs" << QStringList{} << "Deck.qzu"
        << QStringList{QStringLiteral("Replace Plain Text .qzs File With Unicode .qzu File?=Yes")} << "Deck.qzu"
        << QStringList{QStringLiteral("Deck.qzu"), QStringLiteral("Deck.qzd")} << QStringList{QStringLiteral("Deck.qzs")};
    QTest::newRow("Other.qzu while OTHER.QZS exists asks, Yes replaces")
        << "Deck.qzu" << QStringList{QStringLiteral("OTHER.QZS"), QStringLiteral("OTHERQ7.RTF")} << "Other.qzu"
        << QStringList{QStringLiteral("Replace Existing File?=Yes")} << "Other.qzu"
        << QStringList{QStringLiteral("Other.qzu"), QStringLiteral("Deck.qzu")}
        << QStringList{QStringLiteral("OTHER.QZS"), QStringLiteral("OTHERQ7.RTF")};
    QTest::newRow("Replace then Cancel keeps the target")
        << "Deck.qzs" << QStringList{QStringLiteral("Other.qzs")} << "Other.qzs"
        << QStringList{QStringLiteral("Replace Existing File?=Cancel")} << "Deck.qzs"
        << QStringList{QStringLiteral("Other.qzs"), QStringLiteral("Deck.qzs")} << QStringList{QStringLiteral("Other.qzd")};
    QTest::newRow("rich deck as .qzs answered Yes becomes plain text")
        << "Deck.qzu" << QStringList{} << "Other.qzs"
        << QStringList{QStringLiteral("Save as Plain Text .qzs File?=Yes")} << "Other.qzs"
        << QStringList{QStringLiteral("Other.qzs"), QStringLiteral("Other.qzd"), QStringLiteral("Deck.qzu")}
        << QStringList{QStringLiteral("Other.qzu")};
    // "deck.QZS" names the open deck's own root in other capitals. The refusal is a message box
    // captioned with the deck's file name, and after Ok the picker comes back and is cancelled,
    // leaving `Deck.qzu` open.
    QTest::newRow("rich deck as Deck.qzs is refused, then Cancel")
        << "Deck.qzu" << QStringList{} << "deck.QZS"
        << QStringList{QStringLiteral("Deck.qzu=Ok"), QStringLiteral("@Save Current File to New Source File")}
        << "Deck.qzu"
        << QStringList{QStringLiteral("Deck.qzu")} << QStringList{QStringLiteral("deck.QZS")};
    QTest::newRow("per-student statistics copied when the user agrees")
        << "Deck.qzs" << QStringList{QStringLiteral("DeckCD34.qzd"), QStringLiteral("DeckAB12.qzd")} << "Other.qzs"
        << QStringList{QStringLiteral("Copy Multi-user .QZD Files?=Yes")} << "Other.qzs"
        << QStringList{QStringLiteral("OtherAB12.qzd"), QStringLiteral("OtherCD34.qzd"), QStringLiteral("DeckAB12.qzd")}
        << QStringList{};
    QTest::newRow("a folder that cannot be written leaves the deck writable")
        << "Deck.qzs" << QStringList{} << "missing/Other.qzs"
        << QStringList{QStringLiteral("Write-Protected Disk Warning=Ok")} << "Deck.qzs"
        << QStringList{QStringLiteral("Deck.qzs")} << QStringList{QStringLiteral("missing/Other.qzs")};
    QTest::newRow("plain deck to rich text under a new name")
        << "Deck.qzs" << QStringList{} << "Other.qzu" << QStringList{} << "Other.qzu"
        << QStringList{QStringLiteral("Other.qzu"), QStringLiteral("Other.qzd"), QStringLiteral("Deck.qzs")}
        << QStringList{QStringLiteral("Other.qzs")};
}

void TestDeckFileCommands::saveAs()
{
    QFETCH(QString, deck);
    QFETCH(QStringList, existing);
    QFETCH(QString, typed);
    QFETCH(QStringList, answers);
    QFETCH(QString, openAfter);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // Files listed in `existing` are written first, then the deck is opened.
    openAmong(deck, existing);
    const QString firstQuestion = DeckTable->cell(0, colQuestion).content.plainText();

    kit::DialogScript script;
    script.text(QStringLiteral("Save Current File to New Source File"), file(typed));
    for (const QString& step : answers) {
        // `std::nullopt` answers the picker as cancelled.
        if (step.startsWith(QLatin1Char('@'))) {  // the file picker again, cancelled
            script.text(step.mid(1), std::nullopt);
            continue;
        }
        // Everything before the first '=' is the caption and everything after it the reply. A
        // reply other than Yes, No or Ok is answered as Cancel.
        const QString caption = step.section(QLatin1Char('='), 0, 0);
        const QString reply = step.section(QLatin1Char('='), 1);
        script.answer(caption, reply == QLatin1String("Yes")   ? kit::MsgResult::Yes
                               : reply == QLatin1String("No")  ? kit::MsgResult::No
                               : reply == QLatin1String("Ok")  ? kit::MsgResult::Ok
                                                               : kit::MsgResult::Cancel);
    }
    m_fixture->windows->main->FileSaveAsClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The program asks about an existing target itself: the picker must not ask first.
    QVERIFY(!script.seen().isEmpty());
    QVERIFY(!script.seen().first().confirmOverwrite);
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, file(openAfter));
    QCOMPARE(ReadOnlyDeck, 0);
    // The first question is unchanged, so the table was not reloaded from some other file.
    QCOMPARE(DeckTable->cell(0, colQuestion).content.plainText(), firstQuestion);
    // Window titles stay exactly their captions; message boxes name the deck that is open.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // Message boxes take the open deck's file name, so after a successful copy the new name
    // appears there.
    QCOMPARE(kit::Dialogs::applicationTitle(), QFileInfo(DeckPath).fileName());
    for (const QString& name : present)
        QVERIFY2(QFile::exists(file(name)), qPrintable(name));
    for (const QString& name : absent)
        QVERIFY2(!QFile::exists(file(name)), qPrintable(name));
    // A file that existed before and still exists must keep its "existing" bytes, so it was
    // neither overwritten nor replaced.
    for (const QString& name : existing)
        if (present.contains(name))
            QCOMPARE(readBytes(file(name)), "existing " + name.toUtf8());
}

void TestDeckFileCommands::replaceQuestionNamesWhatGoes_data()
{
    QTest::addColumn<QString>("deck");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("before");   // questions answered Yes before it
    QTest::addColumn<QString>("named");        // how the question begins; "@" the folder
    QTest::addColumn<QString>("newName");      // "" when the question needs not say it
    QTest::addColumn<QString>("deletes");      // how many files the question says a Yes deletes
    // Rows give the open deck, the files already there, the typed name, the questions answered Yes
    // first, how the replace question begins, the new name it mentions, and the count of files it
    // says Yes deletes.
    QTest::newRow("the rich copy's name is free, a plain deck of its root goes")
        << "Deck.qzu" << QStringList{QStringLiteral("Other.qzs"), QStringLiteral("Other.qzd")} << "Other"
        << QStringList{} << "The file @Other.qzs already exists.  It is deleted" << "Other.qzu" << "2 files";
    QTest::newRow("named as on disk")
        << "Deck.qzu" << QStringList{QStringLiteral("OTHER.QZS")} << "Other.qzu" << QStringList{}
        << "The file @OTHER.QZS already exists.  It is deleted" << "Other.qzu" << "1 file";
    QTest::newRow("to plain text while the rich deck of the root exists")
        << "Deck.qzu" << QStringList{QStringLiteral("Other.qzu")} << "Other.qzs"
        << QStringList{QStringLiteral("Save as Plain Text .qzs File?")}
        << "The file @Other.qzu already exists.  It is deleted"
        << "Other.qzs" << "1 file";
    QTest::newRow("both sources of the root")
        << "Deck.qzs" << QStringList{QStringLiteral("Other.qzs"), QStringLiteral("Other.qzu")} << "Other.qzs"
        << QStringList{} << "The files @Other.qzs and @Other.qzu already exist.  They are deleted" << "Other.qzs"
        << "2 files";
    QTest::newRow("the same name") << "Deck.qzs" << QStringList{QStringLiteral("Other.qzs")} << "Other.qzs"
                                   << QStringList{} << "The file @Other.qzs already exists.  Replace the contents of" << ""
                                   << "1 file";
    // Side files and backups go too; another deck's files of a longer name, and files of other
    // names, stay and are not counted.
    QTest::newRow("side files and backups counted")
        << "Deck.qzs"
        << QStringList{QStringLiteral("Other.qzs"),     QStringLiteral("Other.qzu"),    QStringLiteral("Other.qzd"),
                       QStringLiteral("OtherQ1.RTF"),   QStringLiteral("OTHERA12.JPG"), QStringLiteral("OtherQ3.wav"),
                       QStringLiteral("Other.~ZS"),     QStringLiteral("Other.~ZD"),    QStringLiteral("Other.INT"),
                       QStringLiteral("OtherQUIZQ1.RTF"), QStringLiteral("OtherQ1.txt"), QStringLiteral("OtherAB12.qzd")}
        << "Other.qzs" << QStringList{} << "The files @Other.qzs and @Other.qzu already exist.  They are deleted"
        << "Other.qzs" << "9 files";
}

void TestDeckFileCommands::replaceQuestionNamesWhatGoes()
{
    QFETCH(QString, deck);
    QFETCH(QStringList, existing);
    QFETCH(QString, typed);
    QFETCH(QStringList, before);
    QFETCH(QString, named);
    QFETCH(QString, newName);
    QFETCH(QString, deletes);
    openAmong(deck, existing);
    const QString caption = QStringLiteral("Replace Existing File?");
    kit::DialogScript script;
    script.text(QStringLiteral("Save Current File to New Source File"), file(typed));
    for (const QString& question : before)
        script.answer(question, kit::MsgResult::Yes);
    // The replace question is always answered Cancel, so only its wording is tested and nothing is
    // deleted.
    script.answer(caption, kit::MsgResult::Cancel);
    m_fixture->windows->main->FileSaveAsClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = script.lastText(caption);
    // `replace` changes the fetched copy in place, turning each "@" into the folder path, so the
    // expected start names full paths.
    QVERIFY2(text.startsWith(named.replace(QLatin1Char('@'), m_dir + QLatin1Char('/'))), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral(" the current file - ") + file(deck)), qPrintable(text));
    if (!newName.isEmpty())
        QVERIFY2(text.contains(QStringLiteral(" is saved as ") + file(newName) + QStringLiteral(".  Replace ")),
                 qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\"Yes\" first deletes ") + deletes + QStringLiteral(" of that deck")),
             qPrintable(text));
    // Enter answers No: another deck's files go only on a deliberate Yes.
    const kit::DialogRequest& request = script.seen().last();
    QVERIFY(request.defaultNo);
    QCOMPARE(request.buttons, kit::MsgButtons::YesNoCancel);
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, file(deck));
    // After the Cancel, every existing file still holds its original bytes.
    for (const QString& name : existing)
        QCOMPARE(readBytes(file(name)), "existing " + name.toUtf8());
}

void TestDeckFileCommands::plainConversionWarnsOfPictures_data()
{
    // `x` is the pair number counted from 1, `y` the column. In the row with a comment and a
    // table, pairs 3 and 1 give "2 pairs" and "the first is pair 1", the lowest number rather than
    // the first listed.
    QTest::addColumn<QList<QPoint>>("pictures");  // (pair, column) of each picture; (pair, -1) in a table in the question
    QTest::addColumn<QString>("warning");          // "" none
    QTest::newRow("none") << QList<QPoint>{} << "";
    QTest::newRow("one pair") << QList<QPoint>{{2, int(colQuestion)}, {2, int(colAnswer)}}
                              << "Pictures inside the text of 1 pair (pair 2) cannot be kept in a .qzs file and will "
                                 "be dropped.  Click \"Yes\"";
    QTest::newRow("a comment, and a table inside a question")
        << QList<QPoint>{{3, int(colComment1)}, {1, -1}}
        << "Pictures inside the text of 2 pairs (the first is pair 1) cannot be kept";
}

void TestDeckFileCommands::plainConversionWarnsOfPictures()
{
    QFETCH(QList<QPoint>, pictures);
    QFETCH(QString, warning);
    newRichDeck(QStringLiteral("Deck.qzu"));
    kit::RichInline picture;
    picture.kind = kit::RichInline::Kind::Picture;
    // The picture lives only in memory inside the table cell; nothing for it is written to the
    // folder.
    picture.picture = std::make_shared<kit::RichPicture>(kit::RichPicture{QByteArray("png"), "png", QSize(4, 4)});
    kit::RichBlock paragraph;
    paragraph.inlines = {picture};
    for (const QPoint& at : pictures) {
        if (at.y() >= 0) {
            // Data rows count pairs from 1 and `DeckTable` counts from 0, so pair 2 is row 1.
            DeckTable->cell(at.x() - 1, at.y()).content.blocks.append(paragraph);
            continue;
        }
        kit::RichBlock table;
        table.kind = kit::RichBlock::Kind::Table;
        // A one-by-two table with the picture in its second cell, so the warning only appears if
        // table cells are searched too.
        table.table = std::make_shared<kit::RichTable>(1, 2);
        table.table->cell(0, 1).content.blocks.append(paragraph);
        DeckTable->cell(at.x() - 1, colQuestion).content.blocks.append(table);
    }
    const QStringList before = QDir(m_dir).entryList(QDir::Files);
    kit::DialogScript script;
    script.text(QStringLiteral("Save Current File to New Source File"), file(QStringLiteral("Other.qzs")));
    // Cancelled at the format question, so the copy never starts.
    script.answer(QStringLiteral("Save as Plain Text .qzs File?"), kit::MsgResult::Cancel);
    m_fixture->windows->main->FileSaveAsClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = script.lastText(QStringLiteral("Save as Plain Text .qzs File?"));
    QVERIFY(text.contains(QStringLiteral("translated to the two default fonts")));
    if (warning.isEmpty())
        QVERIFY2(!text.contains(QStringLiteral("Picture")), qPrintable(text));
    else
        QVERIFY2(text.contains(warning), qPrintable(text));
    // Asked before anything is written.
    QCOMPARE(QDir(m_dir).entryList(QDir::Files), before);
    QVERIFY(DeckOpen);
    QCOMPARE(DeckPath, file(QStringLiteral("Deck.qzu")));
}

namespace {

/// "name=content" of every file in folder, sorted by name.
QStringList folderFiles(const QString& folder)
{
    QStringList list;
    const QDir dir(folder);
    // Contents are base64-encoded so any bytes compare as text. Hidden files are included and
    // names are sorted, so two calls compare directly.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        list.append(name + QLatin1Char('=') + QString::fromLatin1(readBytes(dir.filePath(name)).toBase64()));
    return list;
}

} // namespace

void TestDeckFileCommands::twinDecksAreLeftAlone_data()
{
    QTest::addColumn<QString>("deck");
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QString>("stem");     // the side-file stem both share
    QTest::addColumn<QString>("command");
    // In each pair, the first name upper-cases to the second under Unicode case rules, and the
    // third column is the stem their side files share.
    const std::array<std::array<QString, 3>, 4> twins{{
        {QStringLiteral("a.qzs"), QStringLiteral("A.qzs"), QStringLiteral("A")},
        {QStringLiteral("kıt.qzs"), QStringLiteral("KIT.qzs"), QStringLiteral("KIT")},
        {QStringLiteral("ﬁle.qzs"), QStringLiteral("FILE.qzs"), QStringLiteral("FILE")},
        {QStringLiteral("Straße.qzs"), QStringLiteral("STRASSE.qzs"), QStringLiteral("STRASSE")},
    }};
    // Four twin pairs times five commands give twenty rows.
    for (const auto& t : twins)
        for (const char* command : {"delete deck", "backup", "save as", "save as onto the twin's name", "new"})
            QTest::addRow("%s beside %s, %s", qPrintable(t[0]), qPrintable(t[1]), command)
                << t[0] << t[1] << t[2] << QString::fromLatin1(command);
}

void TestDeckFileCommands::twinDecksAreLeftAlone()
{
    QFETCH(QString, deck);
    QFETCH(QString, twin);
    QFETCH(QString, stem);
    QFETCH(QString, command);
    const QString collide = QStringLiteral("Deck Names Collide");
    // The twin: 12 pairs, each with its picture and sound.
    test::writeFile(file(twin), plainDeck(12, "twin"));
    // The twin's companion is given a minimal header so that the twin's set has one.
    test::writeFile(file(CompanionPathFor(twin)), "[QUIZMARK]\r\n");
    for (int n = 1; n <= 12; ++n) {
        test::writeFile(file(stem + QStringLiteral("Q%1.JPG").arg(n)), "picture " + QByteArray::number(n));
        test::writeFile(file(stem + QStringLiteral("A%1.WAV").arg(n)), "sound " + QByteArray::number(n));
    }
    kit::DialogScript script;
    // For Save As onto a name and for New, the row's deck is only typed as a target and is never
    // opened.
    const bool onto = command.startsWith(QStringLiteral("save as onto")) || command == QStringLiteral("new");
    if (onto) {
        // Another deck is open for Save As (New closes it first); the command names a deck whose
        // side files would be the twin's.
        if (command != QStringLiteral("new"))
            openDeck(QStringLiteral("other.qzs"), plainDeck(3));
    } else {
        // Opening the deck beside its twin already raises the collision message, and it must name
        // the twin.
        script.answer(collide);
        openDeck(deck, plainDeck(3));
        QVERIFY2(script.done(), qPrintable(script.why()));
        QVERIFY(script.lastText(collide).contains(file(twin)));
    }
    // Taken after the open, so the command alone must leave every file, including all 24 of the
    // twin's side files, byte for byte as it was.
    const QStringList before = folderFiles(m_dir);

    if (command == QStringLiteral("delete deck")) {
        script.answer(collide);
        m_fixture->windows->main->TutrDeleteCurrentFileClick();
    } else if (command == QStringLiteral("backup")) {
        script.answer(collide);
        m_fixture->windows->main->TutrBackupCurrentFileClick();
    } else if (command == QStringLiteral("save as")) {
        script.answer(collide);
        m_fixture->windows->main->FileSaveAsClick();
    } else if (command == QStringLiteral("new")) {
        // A name the folder holds in another case is "File Already Exists"; a name that is the
        // same only in capitals gets the message that names the twin.
        WarningDlgEnable = QStringLiteral("0011111111");  // no format question for a .qzs name
        // Only when Qt's case-insensitive compare treats the two names as equal is the name found
        // as already taken. Other rows get the collision message that names the twin.
        if (deck.compare(twin, Qt::CaseInsensitive) == 0) {
            script.text(QStringLiteral("Create New Quizmark Source File"), file(deck));
            script.answer(QStringLiteral("File Already Exists"), kit::MsgResult::Cancel);
        } else {
            script.text(QStringLiteral("Create New Quizmark Source File"), file(deck));
            script.answer(collide);
        }
        m_fixture->windows->main->FileNewClick();
    } else {
        script.savedAs(QStringLiteral("Save Current File to New Source File"), file(deck), 1);
        if (deck.compare(twin, Qt::CaseInsensitive) == 0)
            // Found as the same name in another case: the replace question, declined.
            script.answer(QStringLiteral("Replace Existing File?"), kit::MsgResult::Cancel);
        else
            script.answer(collide);
        m_fixture->windows->main->FileSaveAsClick();
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Checked only when a collision message was seen; the rows answered with "File Already Exists"
    // or the replace question have none.
    if (!script.lastText(collide).isEmpty())
        QVERIFY2(script.lastText(collide).contains(QDir::toNativeSeparators(file(twin))) &&
                     script.lastText(collide).contains(QStringLiteral("rename")),
                 qPrintable(script.lastText(collide)));
    // The folder's names and bytes match the snapshot exactly, so the command wrote, renamed and
    // deleted nothing.
    QCOMPARE(folderFiles(m_dir), before);
}

void TestDeckFileCommands::longDeckNameOpensAndBacksUp()
{
    // 82 CJK characters: the deck's name is 250 bytes, its journal's and backup's full names
    // would pass the 255 bytes a name may have.
    const QString deck = QString(82, QChar(0x6F22)) + QStringLiteral(".qzs");
    // A message during the open would be left unanswered before the next script is made.
    openDeck(deck, plainDeck(3));  // no message: the script of the next step would see it
    QCOMPARE(PairCount, 3);
    kit::DialogScript script;
    script.answer(ProductTitle);
    m_fixture->windows->main->TutrBackupCurrentFileClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(ProductTitle).contains(QStringLiteral("successfully backed up")));
    QVERIFY(DeckOpen);
    const QString backup = BackupPathFor(file(deck), false);
    // The backup path the program derives for this deck keeps its file name within 255 bytes, and
    // the backup holds exactly the deck's bytes.
    QVERIFY(QFileInfo(backup).fileName().toUtf8().size() <= 255);
    QCOMPARE(readBytes(backup), readBytes(file(deck)));
}

QM_TEST_MAIN(TestDeckFileCommands)
#include "tst_DeckFileCommands.moc"
