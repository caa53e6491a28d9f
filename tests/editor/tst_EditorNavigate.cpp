/*
 * Qt Test suite that drives the editor window's navigation, go-to, copy, move, insert, delete and
 * close commands on a small generated deck and checks the deck table, current pair, identifiers
 * and side files afterwards. init resets the program's globals and points every settings path into
 * a fresh temporary directory; openDeck writes and loads a numbered deck and shows a TFEditor,
 * which is also published through the global FEditor; cleanup destroys it. Buttons are pressed
 * with QTest, while a kit::DialogScript answers the message boxes and modal dialogs expected by
 * caption, and each test ends by checking that the script was fully consumed. Tests that
 * restructure the deck first install store hooks that save and reload it.
 */
#include "editor/TFEditor.h"

#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/PairRows.h"
#include "core/Settings.h"
#include "editor/EditorHooks.h"
#include "editor/TFCopyPair.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/DialogScript.h"
#include "kit/widgets/RichEdit.h"
#include "tests/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

using namespace qm;

namespace {

// QVERIFY returns from this helper only, so a failed open is recorded but the calling test goes
// on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Caption expected on the message boxes scripted as "plain": the application's display name if one
// is set, otherwise its name.
QString plainCaption()
{
    return QApplication::applicationDisplayName().isEmpty() ? QApplication::applicationName()
                                                            : QApplication::applicationDisplayName();
}

} // namespace

class TestEditorNavigate : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void previousAndNext_data();
    void previousAndNext();
    void goToPair_data();
    void goToPair();
    void goToPairByEnter();
    void copyDialogLocation_data();
    void copyDialogLocation();
    void copyDialogStartsWithoutTarget();
    void copyDialogShowsItsWholeCaption_data();
    void copyDialogShowsItsWholeCaption();
    void copyCommandsThatChangeNothing_data();
    void copyCommandsThatChangeNothing();
    void structuralCommands_data();
    void structuralCommands();
    void moveWhoseRenameFailsChangesNothing();
    void refusedSaveKeepsTheEditedPair_data();
    void refusedSaveKeepsTheEditedPair();

private:
    // Replaced in each init, which destroys the previous directory; it holds the deck, the program
    // INI, the companion settings and the DECK side files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Owns the editor shown by openDeck; the global FEditor holds only a raw pointer to it and is
    // cleared in cleanup.
    std::unique_ptr<TFEditor> m_editor;
    /// Opens a deck of `pairs` pairs and shows the editor on pair `current`.
    void openDeck(int pairs, int current);
    /// The quiet close and reopen of the main window, done by the store directly.
    void installCloseAndReopen();
    // Lists the side files as "name=content" pairs joined by ';', sorted by name, e.g.
    // "DECKQ1.JPG=q1;DECKQ3.JPG=q3".
    QString sideFiles() const;
};

// Each test starts from reset globals, an empty pair store and settings read from its own
// temporary directory.
void TestEditorNavigate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ResetProgramState();
    FreePairData();
    ClearDeckDocuments();
    // A fixed day value so date-dependent results are the same on every run.
    Today = 20261212;
    ProgramSettingsPath = m_dir->filePath(QStringLiteral("QUIZMARK.INI"));
    // The cache is reset after the new path is set, so later settings reads use this test's INI.
    ResetSettingsCache();
    SharedFilesDir = m_dir->filePath(QStringLiteral("shared"));
    // Drops the hooks that installCloseAndReopen may have installed in an earlier test.
    EditorHooks = EditorHooksSet{};
}

void TestEditorNavigate::cleanup()
{
    // The editor is destroyed before the pair data it shows is freed.
    m_editor.reset();
    FEditor = nullptr;
    FreePairData();
    ClearDeckDocuments();
}

// The source holds a header and one Qn=qn, An=an entry per pair with CRLF endings; for three pairs
// it ends "Q3=q3\r\nA3=a3\r\n".
void TestEditorNavigate::openDeck(int pairs, int current)
{
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= pairs; ++n)
        source += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) +
                  "=a" + QByteArray::number(n) + "\r\n";
    const QString path = m_dir->filePath(QStringLiteral("deck.qzs"));
    writeBytes(path, source);
    DeckPath = path;
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(path);
    StatsFilePath = DeckSettingsPath;
    NewDeckSettings = true;
    // Capped at the pair count: a two-pair deck gets 2, larger decks 3.
    HighRange = qMin(3, pairs);
    // Writes the companion settings as a new deck's before the source is loaded.
    QVERIFY(WriteFileOptions(false));
    LoadStatus = lsOK;
    QVERIFY(LoadQZSFile());
    NewDeckSettings = false;
    DeckOpen = true;
    CurrentPairNo = current;
    // Saved and current pair start equal, so the editor opens on an unchanged position.
    SavedPairNo = current;
    m_editor = std::make_unique<TFEditor>();
    FEditor = m_editor.get();
    m_editor->show();
    QVERIFY(m_editor->isVisible());
}

void TestEditorNavigate::installCloseAndReopen()
{
    // Saves through the store with a new companion; if the save fails it returns early, leaving
    // the pair data loaded and DeckOpen true.
    EditorHooks.ExitDeck = [] {
        kit::IniFile companion = NewCompanionFile(false);
        if (!SaveQZSFile(RichTextSource, companion))
            return;
        FreePairData();
        ClearDeckDocuments();
        DeckOpen = false;
    };
    EditorHooks.OpenDeck = [] {
        LoadStatus = lsOK;
        // The deck counts as open only if the load succeeds and leaves the status at lsOK.
        DeckOpen = LoadQZSFile() && LoadStatus == lsOK;
    };
}

QString TestEditorNavigate::sideFiles() const
{
    QStringList list;
    const QDir dir(m_dir->path());
    // Only names starting with the uppercase "DECK" count, so deck.qzs and QUIZMARK.INI are left
    // out; hidden files are included.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (name.startsWith(QStringLiteral("DECK")))
            list.append(name + QLatin1Char('=') + QString::fromUtf8([&] {
                            QFile f(dir.filePath(name));
                            // A file that cannot be opened is listed with empty content.
                            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                        }()));
    return list.join(QLatin1Char(';'));
}

void TestEditorNavigate::previousAndNext_data()
{
    // "next" picks the Up button, otherwise Down; the last two columns are the Down and Up enabled
    // states after the click.
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("pair");
    QTest::addColumn<bool>("downEnabled");
    QTest::addColumn<bool>("upEnabled");
    QTest::newRow("next from 2") << 2 << true << 3 << true << true;
    QTest::newRow("next to the last") << 4 << true << 5 << true << false;
    // Next on the last pair keeps pair 5 and leaves Up disabled.
    QTest::newRow("next on the last") << 5 << true << 5 << true << false;
    QTest::newRow("previous from 3") << 3 << false << 2 << true << true;
    QTest::newRow("previous to the first") << 2 << false << 1 << false << true;
    QTest::newRow("previous on the first") << 1 << false << 1 << false << true;
}

void TestEditorNavigate::previousAndNext()
{
    QFETCH(int, start);
    QFETCH(bool, next);
    openDeck(5, start);
    // As the load leaves them for the shown pair.
    m_editor->BBDown->setEnabled(start > 1);
    m_editor->BBUp->setEnabled(start < 5);
    kit::DialogScript script;
    // Up moves to the next pair and Down to the previous one.
    QTest::mouseClick(next ? m_editor->BBUp : m_editor->BBDown, Qt::LeftButton);
    QTEST(CurrentPairNo, "pair");
    QVERIFY(m_editor->isVisible());
    QTEST(m_editor->BBDown->isEnabled(), "downEnabled");
    QTEST(m_editor->BBUp->isEnabled(), "upEnabled");
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestEditorNavigate::goToPair_data()
{
    // Invalid entries expect the deck to stay on pair 2, the pair it was opened on.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("pair");
    QTest::newRow("valid") << QStringLiteral("4") << 4;
    QTest::newRow("last") << QStringLiteral("5") << 5;
    QTest::newRow("zero") << QStringLiteral("0") << 2;
    QTest::newRow("past the end") << QStringLiteral("6") << 2;
    QTest::newRow("negative") << QStringLiteral("-1") << 2;
    QTest::newRow("not a number") << QStringLiteral("x") << 2;
}

void TestEditorNavigate::goToPair()
{
    QFETCH(QString, typed);
    QFETCH(int, pair);
    openDeck(5, 2);
    kit::DialogScript script;
    // No valid row targets pair 2, so an expected 2 marks a refused entry that must show the Error
    // box.
    if (pair == 2)
        script.answer(QStringLiteral("Error"));
    m_editor->EGoToPair->setText(typed);
    QTest::mouseClick(m_editor->BBGoToPair, Qt::LeftButton);
    QCOMPARE(CurrentPairNo, pair);
    QVERIFY(m_editor->isVisible());
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (pair == 2)
        QCOMPARE(script.lastText(QStringLiteral("Error")),
                 QStringLiteral("You must enter a valid Pair Number in the edit box"));
}

// Return in the go-to box acts like the button and leaves the box empty afterwards.
void TestEditorNavigate::goToPairByEnter()
{
    openDeck(5, 1);
    kit::DialogScript script;
    QTest::keyClicks(m_editor->EGoToPair, QStringLiteral("3"));
    QTest::keyClick(m_editor->EGoToPair, Qt::Key_Return);
    QCOMPARE(CurrentPairNo, 3);
    QCOMPARE(m_editor->EGoToPair->text(), QString());
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestEditorNavigate::copyDialogLocation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("target");  // 0: refused, the dialog stays
    QTest::newRow("first") << QStringLiteral("1") << 1;
    QTest::newRow("after the last") << QStringLiteral("6") << 6;
    QTest::newRow("too far") << QStringLiteral("7") << 0;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    QTest::newRow("not a number") << QStringLiteral("x") << 0;
}

void TestEditorNavigate::copyDialogLocation()
{
    QFETCH(QString, typed);
    QFETCH(int, target);
    // The dialog is shown on its own, without the editor or a loaded deck.
    TFCopyPair dialog(5);
    dialog.FormShow();
    dialog.show();
    // The location button stays disabled until something is typed.
    QVERIFY(!dialog.BCopyToDeckLocation->isEnabled());
    QTest::keyClicks(dialog.Edit1, typed);
    QVERIFY(dialog.BCopyToDeckLocation->isEnabled());
    kit::DialogScript script;
    if (target == 0)
        script.answer(plainCaption());
    QTest::mouseClick(dialog.BCopyToDeckLocation, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(dialog.CopyTarget, target);
    // An accepted location closes the dialog with mrCancel and sets CopyTarget; a refused one
    // keeps it open with CopyTarget 0.
    QCOMPARE(dialog.isVisible(), target == 0);
    if (target == 0)
        QCOMPARE(script.lastText(plainCaption()),
                 QStringLiteral("Please enter a numerical location greater than 0 and less than 5"));
    else
        QCOMPARE(dialog.result(), int(TFCopyPair::mrCancel));
}

void TestEditorNavigate::copyDialogShowsItsWholeCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("copy") << "Copy Current Pair To...";
    QTest::newRow("move") << "Move Current Pair To...";
}

// The dialog must be wide enough for its caption in bold plus 100 pixels, for both the copy and
// the move caption.
void TestEditorNavigate::copyDialogShowsItsWholeCaption()
{
    QFETCH(QString, caption);
    TFCopyPair dialog(5);
    dialog.setWindowTitle(caption);
    dialog.FormShow();
    QFont title = dialog.font();
    title.setBold(true);
    // The caption and the title bar's icon and three buttons.
    QVERIFY2(dialog.width() >= QFontMetrics(title).horizontalAdvance(caption) + 100, qPrintable(QString::number(dialog.width())));
}

void TestEditorNavigate::copyDialogStartsWithoutTarget()
{
    // A location typed and accepted, then the next use closed by the title bar: nothing is copied.
    openDeck(5, 2);
    kit::DialogScript script;
    script.modal(QStringLiteral("Copy Current Pair To..."), [](QDialog* form) {
        auto* dialog = static_cast<TFCopyPair*>(form);
        dialog->Edit1->setText(QStringLiteral("4"));
        dialog->BCopyToDeckLocationClick();
        return dialog->result();
    });
    script.modal(QStringLiteral("Copy Current Pair To..."), [](QDialog* form) {
        auto* dialog = static_cast<TFCopyPair*>(form);
        // QCOMPARE returns from the enclosing function, so it runs inside a void lambda, as this
        // callback must return an int.
        [&] { QCOMPARE(dialog->CopyTarget, 0); }();
        return int(QDialog::Rejected);
    });
    // Cleared so a leftover target in the editor cannot make the copy happen.
    m_editor->CopyTarget = 0;
    TFCopyPair first(5);
    first.setWindowTitle(QStringLiteral("Copy Current Pair To..."));
    QCOMPARE(first.ShowModal(), int(TFCopyPair::mrCancel));
    QCOMPARE(first.CopyTarget, 4);
    // Row count before the click; closing the second dialog by the title bar must leave it
    // unchanged.
    const int rows = DeckTable->rows;
    QTest::mouseClick(m_editor->BBCopyPairTo, Qt::LeftButton);
    QCOMPARE(DeckTable->rows, rows);
    QCOMPARE(m_editor->CopyTarget, 0);
    QCOMPARE(CurrentPairNo, 2);
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestEditorNavigate::copyCommandsThatChangeNothing_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("result");    // the dialog's result, -1: no dialog
    QTest::addColumn<QString>("typed"); // a location accepted before the dialog closes
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("move the last pair to the next position")
        << true << 5 << 5 << int(TFCopyPair::mrYes) << QString() << QStringLiteral("plain")
        << QStringLiteral("Pair 5 is already at the end of the study file.");
    QTest::newRow("copy to the location after the last")
        << false << 5 << 2 << int(TFCopyPair::mrCancel) << QStringLiteral("6") << QStringLiteral("plain")
        << QStringLiteral("Please use the At End Of Deck button rather than the numbered deck location to copy a "
                          "pair to the end of the deck.");
    // Moving to location 6 is accepted and closes the dialog, but shows no message and changes
    // nothing.
    QTest::newRow("move to the location after the last")
        << true << 5 << 2 << int(TFCopyPair::mrCancel) << QStringLiteral("6") << QString() << QString();
    QTest::newRow("cancel") << false << 5 << 2 << int(TFCopyPair::mrCancel) << QString() << QString() << QString();
    // No dialog opens: moving from a two-pair deck would delete below three pairs, so only the
    // warning appears.
    QTest::newRow("move in a deck of two")
        << true << 2 << 1 << -1 << QString() << QStringLiteral("Warning")
        << QStringLiteral("Pairs cannot be deleted if less than three pairs will remain.");
}

void TestEditorNavigate::copyCommandsThatChangeNothing()
{
    QFETCH(bool, move);
    QFETCH(int, pairs);
    QFETCH(int, current);
    QFETCH(int, result);
    QFETCH(QString, typed);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    openDeck(pairs, current);
    kit::DialogScript script;
    // A non-negative result scripts the copy or move dialog; a typed location is accepted in it
    // before that result is returned.
    if (result >= 0) {
        script.modal(move ? QStringLiteral("Move Current Pair To...") : QStringLiteral("Copy Current Pair To..."),
                     [&](QDialog* form) {
                         auto* dialog = static_cast<TFCopyPair*>(form);
                         if (!typed.isEmpty()) {
                             dialog->Edit1->setText(typed);
                             dialog->BCopyToDeckLocationClick();
                         }
                         return result;
                     });
    }
    // The "plain" caption is turned into the application's caption.
    const QString shownCaption = caption == QLatin1String("plain") ? plainCaption() : caption;
    if (!caption.isEmpty())
        script.answer(shownCaption);
    QTest::mouseClick(move ? m_editor->BBMovePairTo : m_editor->BBCopyPairTo, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (!caption.isEmpty())
        QCOMPARE(script.lastText(shownCaption), text);
    QCOMPARE(DeckTable->rows, pairs);
    QCOMPARE(CurrentPairNo, current);
}

namespace {

// Question texts of the deck table in row order, e.g. "q1,q2,q3,q4,q5".
QString questions()
{
    QStringList texts;
    for (int r = 0; r < DeckTable->rows; ++r)
        texts.append(DeckTable->cell(r, colQuestion).content.plainText());
    return texts.join(QLatin1Char(','));
}

} // namespace

void TestEditorNavigate::structuralCommands_data()
{
    QTest::addColumn<QString>("command");  // insert, end, delete, delete-no, copy-next, move-to
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("files");

    // A new pair has no row until something is typed into it (nothing is renumbered before).
    QTest::newRow("insert after 2") << "insert" << 5 << 2 << "q1,q2,q3,q4,q5" << 3 << true
                                    << "DECKQ1.JPG=q1;DECKQ3.JPG=q3";
    // The new pair at the end has no row until something is typed into it.
    QTest::newRow("add at the end") << "end" << 5 << 2 << "q1,q2,q3,q4,q5" << 6 << true
                                    << "DECKQ1.JPG=q1;DECKQ3.JPG=q3";
    // Deleting pair 1 removes DECKQ1.JPG and renumbers DECKQ3.JPG to DECKQ2.JPG, keeping its q3
    // content.
    QTest::newRow("delete 1") << "delete" << 5 << 1 << "q2,q3,q4,q5" << 1 << false << "DECKQ2.JPG=q3";
    QTest::newRow("delete the last") << "delete" << 5 << 5 << "q1,q2,q3,q4" << 4 << false
                                     << "DECKQ1.JPG=q1;DECKQ3.JPG=q3";
    QTest::newRow("delete answered no") << "delete-no" << 5 << 2 << "q1,q2,q3,q4,q5" << 2 << false
                                        << "DECKQ1.JPG=q1;DECKQ3.JPG=q3";
    QTest::newRow("delete in a deck of three") << "delete-refused" << 3 << 2 << "q1,q2,q3" << 2 << false
                                               << "DECKQ1.JPG=q1;DECKQ3.JPG=q3";
    // The copy becomes pair 4, and pair 3's picture is copied to DECKQ4.JPG while the old pair 4
    // moves to 5.
    QTest::newRow("copy 3 to the next position") << "copy-next" << 5 << 3 << "q1,q2,q3,q3,q4,q5" << 4 << false
                                                 << "DECKQ1.JPG=q1;DECKQ3.JPG=q3;DECKQ4.JPG=q3";
    // Pair 1's picture follows it to DECKQ4.JPG; pair 3's shifts down to DECKQ2.JPG.
    QTest::newRow("move 1 to location 4") << "move-to" << 5 << 1 << "q2,q3,q4,q1,q5" << 1 << false
                                          << "DECKQ2.JPG=q3;DECKQ4.JPG=q1";
    // Pair 3's picture becomes DECKQ1.JPG and pair 1's becomes DECKQ2.JPG.
    QTest::newRow("move 3 to location 1") << "move-to" << 5 << 3 << "q3,q1,q2,q4,q5" << 4 << false
                                          << "DECKQ1.JPG=q3;DECKQ2.JPG=q1";
}

void TestEditorNavigate::structuralCommands()
{
    QFETCH(QString, command);
    QFETCH(int, pairs);
    QFETCH(int, start);
    openDeck(pairs, start);
    // Restructuring saves and reopens the deck through these hooks.
    installCloseAndReopen();
    // Side files for pairs 1 and 3 exist before each command, so renumbering is visible in the
    // result.
    writeBytes(m_dir->filePath(QStringLiteral("DECKQ1.JPG")), "q1");
    writeBytes(m_dir->filePath(QStringLiteral("DECKQ3.JPG")), "q3");
    // PairID is indexed by pair number, from 1, so this is the identifier of the starting pair.
    const int movedId = PairID[static_cast<size_t>(start)];

    kit::DialogScript script;
    if (command == QLatin1String("insert")) {
        QTest::mouseClick(m_editor->BBAddPair, Qt::LeftButton);
    } else if (command == QLatin1String("end")) {
        QTest::mouseClick(m_editor->BBAddAtEnd, Qt::LeftButton);
        QVERIFY(!m_editor->BBUp->isEnabled());
    } else if (command.startsWith(QLatin1String("delete"))) {
        // "delete-no" answers the confirmation No and keeps all five pairs; the other delete rows
        // answer Yes.
        script.answer(QStringLiteral("Warning"),
                      command == QLatin1String("delete-no") ? kit::MsgResult::No : kit::MsgResult::Yes);
        // A second Warning box is scripted for the deck of three, whose pair count must stay at
        // three.
        if (command == QLatin1String("delete-refused"))
            script.answer(QStringLiteral("Warning"));
        QTest::mouseClick(m_editor->BBDeletePair, Qt::LeftButton);
    } else {
        const bool move = command == QLatin1String("move-to");
        // A move goes to the location of the row's last number; a copy to the next position.
        const int location = move ? QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), -1).toInt() : 0;
        script.modal(move ? QStringLiteral("Move Current Pair To...") : QStringLiteral("Copy Current Pair To..."),
                     [location](QDialog* form) {
                         auto* dialog = static_cast<TFCopyPair*>(form);
                         // A copy takes the dialog's mrYes, the next-position choice, without
                         // typing a location.
                         if (location == 0)
                             return int(TFCopyPair::mrYes);
                         dialog->Edit1->setText(QString::number(location));
                         dialog->BCopyToDeckLocationClick();
                         return dialog->result();
                     });
        QTest::mouseClick(move ? m_editor->BBMovePairTo : m_editor->BBCopyPairTo, Qt::LeftButton);
        if (move) {
            // The moved pair keeps its identifier and its progress at its new place.
            const int at = static_cast<int>(questions().split(QLatin1Char(',')).indexOf(
                               QStringLiteral("q") + QString::number(start))) + 1;
            QCOMPARE(PairID[static_cast<size_t>(at)], movedId);
        }
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QTEST(questions(), "rows");
    // The pair count and the table's rows must agree after every command.
    QCOMPARE(PairCount, DeckTable->rows);
    QTEST(CurrentPairNo, "shown");
    QTEST(AddingPair, "adding");
    QVERIFY(m_editor->isVisible());
    QTEST(sideFiles(), "files");
    // Table rows count from 0, so the current pair's question is in row CurrentPairNo - 1; an
    // added pair has no row yet.
    if (!AddingPair)
        QCOMPARE(m_editor->QMemo->plainTextCRLF(), DeckTable->cell(CurrentPairNo - 1, colQuestion).content.plainText());
}

void TestEditorNavigate::moveWhoseRenameFailsChangesNothing()
{
    openDeck(5, 1);
    installCloseAndReopen();
    writeBytes(m_dir->filePath(QStringLiteral("DECKQ5.JPG")), "q5");
    // Moving pair 1 to the end renames pair 5's picture to pair 4's name: that rename fails. The
    // move is one change: the deck never holds the pair twice.
    SideFileRenumbering::setRenameFailureForTests(
        [](const QString&, const QString& to) { return to.endsWith(QStringLiteral("DECKQ4.JPG")); });
    kit::DialogScript script;
    // mrNo selects the move to the end of the deck.
    script.modal(QStringLiteral("Move Current Pair To..."), [](QDialog*) { return int(TFCopyPair::mrNo); });
    script.answer(QStringLiteral("Side Files Not Renumbered"));
    QTest::mouseClick(m_editor->BBMovePairTo, Qt::LeftButton);
    // Cleared right after the click, before any check can return early and leave the failure
    // installed for other tests.
    SideFileRenumbering::setRenameFailureForTests({});
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckOpen);
    QCOMPARE(questions(), QStringLiteral("q1,q2,q3,q4,q5"));
    QCOMPARE(PairCount, 5);
    // Pair 5's picture keeps its name, so no side file was renumbered.
    QCOMPARE(sideFiles(), QStringLiteral("DECKQ5.JPG=q5"));
    QCOMPARE(CurrentPairNo, 1);
    QVERIFY(m_editor->isVisible());
}

void TestEditorNavigate::refusedSaveKeepsTheEditedPair_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("insert") << QStringLiteral("insert");
    QTest::newRow("add at the end") << QStringLiteral("end");
    QTest::newRow("copy") << QStringLiteral("copy");
    QTest::newRow("close") << QStringLiteral("close");
    QTest::newRow("close box") << QStringLiteral("close box");
    QTest::newRow("next pair") << QStringLiteral("next");
    QTest::newRow("previous pair") << QStringLiteral("previous");
    QTest::newRow("go to pair") << QStringLiteral("goto");
}

void TestEditorNavigate::refusedSaveKeepsTheEditedPair()
{
    QFETCH(QString, command);
    openDeck(5, 2);
    installCloseAndReopen();
    // 4200 characters in the question make the save show "Question Section Too Large"; the edit
    // also sets PairEdited.
    m_editor->QMemo->setPlainText(QString(4200, QLatin1Char('x')));
    QVERIFY(PairEdited);
    kit::DialogScript script;
    // Copy opens its dialog first and returns mrNo before the refused save.
    if (command == QLatin1String("copy"))
        script.modal(QStringLiteral("Copy Current Pair To..."), [](QDialog*) { return int(TFCopyPair::mrNo); });
    script.answer(QStringLiteral("Question Section Too Large"));
    if (command == QLatin1String("goto"))
        m_editor->EGoToPair->setText(QStringLiteral("4"));
    // Next uses Up and previous uses Down; "close" and any unlisted command fall through to the
    // Close button.
    QPushButton* button = command == QLatin1String("insert")     ? m_editor->BBAddPair
                          : command == QLatin1String("end")      ? m_editor->BBAddAtEnd
                          : command == QLatin1String("copy")     ? m_editor->BBCopyPairTo
                          : command == QLatin1String("next")     ? m_editor->BBUp
                          : command == QLatin1String("previous") ? m_editor->BBDown
                          : command == QLatin1String("goto")     ? m_editor->BBGoToPair
                                                                 : m_editor->BBClose;
    // The close box is a close() request, which must be refused and return false.
    if (command == QLatin1String("close box"))
        QVERIFY(!m_editor->close());
    else
        QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(DeckTable->rows, 5);
    QCOMPARE(CurrentPairNo, 2);
    QVERIFY(!AddingPair);
    QVERIFY(m_editor->isVisible());
    // The whole 4200-character text is still in the editor, so nothing was reloaded over it.
    QCOMPARE(m_editor->QMemo->plainTextCRLF().size(), 4200);
}

QM_TEST_MAIN(TestEditorNavigate)
#include "tst_EditorNavigate.moc"
