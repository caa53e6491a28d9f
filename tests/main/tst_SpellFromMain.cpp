/*
 * Drives the Learner menu's spelling commands against a real main window fixture. Each test writes
 * a small plain deck into the fixture's home, opens it and gives the editor's speller a fake
 * dictionary. It then triggers a menu action while a DialogScript answers, by caption, the dialogs
 * it expects. The check-dialog callbacks read global study state such as CurrentPairNo and FEditor
 * while the dialog is up. Afterwards the assertions check the deck text, the modified flag and
 * that the study windows are back. The shell runner is replaced in init and restored in cleanup,
 * so the download command records the program it would open instead of starting one.
 */
#include "main/TFMain.h"

#include "core/DeckDocument.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/TFEditor.h"
#include "kit/base/DialogScript.h"
#include "kit/base/IniFile.h"
#include "kit/widgets/RichEdit.h"
#include "kit/base/Shell.h"
#include "kit/widgets/SpellDialogs.h"
#include "main/ProductTexts.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/main/MainFixture.h"
#include "tests/fakes/FakeDictionary.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>

using namespace qm;

namespace {

// DialogScript matches dialogs by these captions: CheckCaption for each per-word check dialog,
// EndCaption for the closing message box.
const QString CheckCaption = QStringLiteral("Check Spelling");
const QString EndCaption = QStringLiteral("Spell Check");

// Maps a one-based pair number to the zero-based DeckTable row, so question(2) reads row 1's
// question cell as plain text.
QString question(int pairNo)
{
    return DeckTable->cell(pairNo - 1, colQuestion).content.plainText();
}

// Builds the list from UTF-8 literals in their given order; an empty initializer list gives an
// empty QStringList.
QStringList strings(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* item : list)
        result << QString::fromUtf8(item);
    return result;
}

/// Counts the real shows of a window.
class ShowCounter : public QObject {
public:
    // The counter installs itself as the window's event filter and has no parent, so it lives only
    // as long as the test's local object.
    explicit ShowCounter(QWidget* window)
    {
        window->installEventFilter(this);
    }
    int shows = 0;

protected:
    // Only non-spontaneous Show events are counted, those caused by the program showing the
    // window; returning false passes every event on to the window unchanged.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous())
            ++shows;
        return false;
    }
};

} // namespace

/// The Learner menu's spelling commands with the real main window, editor and study windows:
/// the whole deck checked pair by pair, the checker's configuration and the dictionaries page.
class TestSpellFromMain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deckCheckCorrectsAPair();
    void cancelStopsTheRun();
    void deckWithoutMistakesStaysUnmodified();
    void readOnlyDeckIsNotChecked();
    void missingDictionaryIsReported();
    void configureFromTheMenu();
    void downloadDictionaries_data();
    void downloadDictionaries();

private:
    /// Opens a plain deck whose pairs have the given questions (answers "yes"), with a fake
    /// dictionary that knows the words listed.
    void openDeck(const QStringList& questions, const QStringList& known);

    // Created afresh in init and destroyed in cleanup, so every test starts with new main, editor
    // and study windows.
    std::unique_ptr<test::MainFixture> m_fixture;
    // Programs the replaced shell runner was asked to start, in order; the download test expects
    // exactly one.
    QStringList m_opened;
    // Chooses the runner's result: 0 when true, -1 when false, which drives the download test into
    // its no-browser message.
    bool m_browserWorks = true;
};

void TestSpellFromMain::initTestCase()
{
    // Set once for the whole test case, before any fixture creates windows.
    QCoreApplication::setApplicationName(ProductTitle);
}

void TestSpellFromMain::init()
{
    m_fixture = std::make_unique<test::MainFixture>();
    QVERIFY(m_fixture->isValid());
    m_opened.clear();
    m_browserWorks = true;
    // No real process is started while this runner is installed; it captures this, so cleanup
    // removes it.
    kit::Shell::setRunnerForTests([this](const kit::Shell::Request& request) {
        m_opened << request.program;
        return m_browserWorks ? 0 : -1;
    });
}

void TestSpellFromMain::cleanup()
{
    // The runner is reset before the fixture goes, so no lambda capturing this test object stays
    // installed.
    kit::Shell::setRunnerForTests({});
    m_fixture.reset();
}

void TestSpellFromMain::openDeck(const QStringList& questions, const QStringList& known)
{
    // mkpath also succeeds when the decks folder already exists.
    QDir().mkpath(m_fixture->home.path() + QStringLiteral("/decks"));
    const QString deck = m_fixture->home.path() + QStringLiteral("/decks/words.qzs");
    // Plain deck source with CRLF line endings; for example questions {"teh"} gives Q1=teh, Q2=yes
    // and Q3=yes, each with the answer yes.
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    // Three pairs at least: the deck options' default range asks for them.
    for (int n = 1; n <= std::max(3, int(questions.size())); ++n)
        source += "Q" + QByteArray::number(n) + "=" + (n <= questions.size() ? questions[n - 1].toUtf8() : "yes") +
                  "\r\nA" + QByteArray::number(n) + "=yes\r\n";
    test::writeFile(deck, source);
    WarningDlgEnable = QStringLiteral("1011111111");  // no plain-format warning
    DeckPath = deck;
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();
    QVERIFY(DeckOpen);
    // PairCount is compared with the padded count, at least 3, not with the number of questions
    // passed in.
    QCOMPARE(PairCount, std::max(3, int(questions.size())));
    QVERIFY(m_fixture->windows->main->LrnSpellCheckCurrentDeck->isEnabled());
    // SetupEditor creates the editor and its Speller; the fake dictionary is set afterwards so it
    // replaces whatever the editor loaded.
    m_fixture->windows->main->SetupEditor();
    QVERIFY(FEditor && FEditor->Speller);
    // "yes" is always added to the known words, so the padding pairs and every answer pass and
    // only the given questions can raise a check dialog.
    FEditor->Speller->setDictionary(std::make_unique<test::FakeDictionary>(known + strings({"yes"})));
}

// A misspelt word in pair 2 is corrected in the check dialog, while pair 2 is in the editor and
// the word selected in its box; after the run the deck holds the correction, the other pairs are
// untouched and the study run goes on at the pair it was on.
void TestSpellFromMain::deckCheckCorrectsAPair()
{
    openDeck(strings({"good day", "I recieve mail", "fine"}), strings({"good", "day", "i", "mail", "fine", "receive"}));
    // The pair the study run is on before the check; the run must come back to it.
    const int before = CurrentPairNo;
    // Recorded so the test can show that this entry's edit date does not change during the run.
    const int editDate1 = PairEditDate[1];
    // Installed before the trigger so it counts only the shows during the run.
    ShowCounter editorShows(FEditor);
    kit::DialogScript script;
    int pairShown = 0;
    QString selected;
    bool editorShown = false;
    // The callback runs while the check dialog is modal, so it captures the pair number, the
    // editor's selection and the editor's visibility at that moment, then types the replacement
    // and answers Change.
    script.modal(CheckCaption, [&](QDialog* form) {
        auto* dialog = qobject_cast<kit::SpellCheckDialog*>(form);
        pairShown = CurrentPairNo;
        selected = FEditor->QMemo->textCursor().selectedText();
        editorShown = FEditor->isVisible();
        dialog->EChangeTo->setText(QStringLiteral("receive"));
        return int(kit::SpellChoice::Change);
    });
    // Only one check dialog is registered: once "recieve" becomes "receive" no word is unknown, so
    // the next dialog expected is the end message.
    script.answer(EndCaption);
    m_fixture->windows->main->LrnSpellCheckCurrentDeck->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(pairShown, 2);
    QVERIFY(editorShown);
    // Pairs without a word to ask about are not loaded into the editor at all.
    QCOMPARE(editorShows.shows, 1);
    QCOMPARE(selected, QStringLiteral("recieve"));
    QCOMPARE(question(2), QStringLiteral("I receive mail"));
    QCOMPARE(question(1), QStringLiteral("good day"));
    QCOMPARE(question(3), QStringLiteral("fine"));
    QVERIFY(DeckModified);
    QCOMPARE(PairEditDate[1], editDate1);
    // After the run the editor is hidden and the question window is shown again.
    QVERIFY(!FEditor->isVisible());
    QCOMPARE(CurrentPairNo, before);
    QVERIFY(FQuestion->isVisible());
    QVERIFY(!FEditor->Speller->inSequence());
}

// Cancel ends the whole run: the pair being checked keeps the corrections made before the
// cancel, later pairs are not asked about, and no end message follows.
void TestSpellFromMain::cancelStopsTheRun()
{
    // Pair 1 has one unknown word, pair 2 has two ("teh" and "xb") and pair 3 has one; the third
    // dialog, at "xb", cancels.
    openDeck(strings({"teh one", "teh xb", "teh three"}), strings({"the", "one", "three"}));
    const int before = CurrentPairNo;
    kit::DialogScript script;
    QStringList asked;
    // Each call registers one more check dialog in order; the callback logs "pair:word", types the
    // replacement when one is given and returns the choice, with choice and replacement captured
    // by value because it runs after answer returns.
    auto answer = [&](kit::SpellChoice choice, const char* replacement = nullptr) {
        script.modal(CheckCaption, [&asked, choice, replacement](QDialog* form) {
            auto* dialog = qobject_cast<kit::SpellCheckDialog*>(form);
            asked << QString::number(CurrentPairNo) + QLatin1Char(':') + dialog->word();
            if (replacement)
                dialog->EChangeTo->setText(QString::fromUtf8(replacement));
            return int(choice);
        });
    };
    answer(kit::SpellChoice::Change, "the");
    answer(kit::SpellChoice::Change, "the");
    answer(kit::SpellChoice::Cancel);
    m_fixture->windows->main->LrnSpellCheckCurrentDeck->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The order shows pair 2's "teh" was changed before "xb" was cancelled, which is why
    // question(2) keeps "the" but pair 3 keeps "teh".
    QCOMPARE(asked, strings({"1:teh", "2:teh", "2:xb"}));
    QCOMPARE(question(1), QStringLiteral("the one"));
    QCOMPARE(question(2), QStringLiteral("the xb"));
    QCOMPARE(question(3), QStringLiteral("teh three"));
    QVERIFY(!FEditor->isVisible());
    QCOMPARE(CurrentPairNo, before);
    QVERIFY(FQuestion->isVisible());
    QVERIFY(!FEditor->Speller->inSequence());

    // The next run starts afresh: the cancel of the last one is forgotten.
    kit::DialogScript again;
    // After the first run only "xb" in pair 2 and "teh" in pair 3 remain unknown, so two Ignore
    // answers and the end message finish the new run.
    again.modal(CheckCaption, [](QDialog*) { return int(kit::SpellChoice::Ignore); });
    again.modal(CheckCaption, [](QDialog*) { return int(kit::SpellChoice::Ignore); });
    again.answer(EndCaption);
    m_fixture->windows->main->LrnSpellCheckCurrentDeck->trigger();
    QVERIFY2(again.done(), qPrintable(again.why()));
}

void TestSpellFromMain::deckWithoutMistakesStaysUnmodified()
{
    openDeck(strings({"one", "two"}), strings({"one", "two"}));
    // Cleared after opening, so only the check itself could set it again.
    DeckModified = false;
    kit::DialogScript script;
    script.answer(EndCaption);
    m_fixture->windows->main->LrnSpellCheckCurrentDeck->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(EndCaption), QStringLiteral("The spelling check is complete."));
    QVERIFY(!DeckModified);
}

void TestSpellFromMain::readOnlyDeckIsNotChecked()
{
    openDeck(strings({"teh"}), strings({"the"}));
    // The read-only flag is set after the deck has opened normally, and the Tutr click handler is
    // called directly rather than through the Learner action.
    ReadOnlyDeck = 1;
    kit::DialogScript script;
    // Only the write-protection warning is registered; no check dialog is scripted.
    script.answer(QStringLiteral("Write-Protected Disk Warning"));
    m_fixture->windows->main->TutrSpellCheckCurrentDeckClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(!FEditor->isVisible());
    QCOMPARE(question(1), QStringLiteral("teh"));
}

// Without a dictionary every word would pass: the run says so and stops instead of calling the
// deck free of mistakes.
void TestSpellFromMain::missingDictionaryIsReported()
{
    openDeck(strings({"teh"}), strings({"the"}));
    // With no dictionary the run must show one end message naming Hunspell, and the editor must
    // never be shown.
    FEditor->Speller->setDictionary(nullptr);
    ShowCounter editorShows(FEditor);
    kit::DialogScript script;
    script.answer(EndCaption);
    m_fixture->windows->main->LrnSpellCheckCurrentDeck->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(script.lastText(EndCaption).contains(QStringLiteral("Hunspell")));
    QCOMPARE(editorShows.shows, 0);
    QVERIFY(!FEditor->Speller->inSequence());
}

void TestSpellFromMain::configureFromTheMenu()
{
    openDeck(strings({"one"}), strings({"one"}));
    // The trailing blank belongs to the compared text; each ampersand marks a mnemonic letter.
    QCOMPARE(m_fixture->windows->main->LrnConfigureSpellChecker->text(), QStringLiteral("Con&figure Spell Checker... "));
    QCOMPARE(m_fixture->windows->main->LrnSpellCheckCurrentDeck->text(), QStringLiteral("Spell C&heck Current File..."));
    QVERIFY(m_fixture->windows->main->LrnConfigureSpellChecker->isEnabled());
    kit::DialogScript script;
    script.modal(QStringLiteral("Configure Spell Checker"), [](QDialog* form) {
        // Unchecks the ignore-with-numbers box and accepts, so the change must reach both
        // speller.ini and the live speller options.
        qobject_cast<kit::SpellConfigDialog*>(form)->CBIgnoreWithNumbers->setChecked(false);
        return int(QDialog::Accepted);
    });
    m_fixture->windows->main->LrnConfigureSpellChecker->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    const kit::IniFile ini(SharedFilesDir + QStringLiteral("/dictionaries/speller.ini"));
    // The default of 1 makes a missing key fail the comparison with 0.
    QCOMPARE(ini.readInt(QStringLiteral("Quizmark"), QStringLiteral("IgnoreWithNumbers"), 1), 0);
    QVERIFY(!FEditor->Speller->options().ignoreWithDigits);
}

// One row where the runner succeeds and one where it returns -1, as a browser that cannot start.
void TestSpellFromMain::downloadDictionaries_data()
{
    QTest::addColumn<bool>("browserWorks");
    QTest::newRow("opened") << true;
    QTest::newRow("no browser") << false;
}

void TestSpellFromMain::downloadDictionaries()
{
    QFETCH(bool, browserWorks);
    m_browserWorks = browserWorks;
    QVERIFY(m_fixture->windows->main->LrnDownloadDictionaries->isEnabled());
    kit::DialogScript script;
    // A message box under the application title is expected only when the runner fails.
    if (!browserWorks)
        script.answer(kit::Dialogs::applicationTitle());
    m_fixture->windows->main->LrnDownloadDictionaries->trigger();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Whether or not the browser works, exactly one https address is handed to the runner.
    QCOMPARE(m_opened.size(), 1);
    QVERIFY(m_opened.first().startsWith(QStringLiteral("https://")));
    if (!browserWorks)
        QCOMPARE(script.lastText(kit::Dialogs::applicationTitle()),
                 QStringLiteral("Quizmark cannot automatically access your web browser.  Please visit us on the web at ") +
                     MakerWebAddress);
}

QM_TEST_MAIN(TestSpellFromMain)
#include "tst_SpellFromMain.moc"
