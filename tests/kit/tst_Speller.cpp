/*
 * Tests the spell checker: how text is split into words, which words are skipped, a real Hunspell
 * dictionary with a personal word list, where dictionaries are found, saved options, and the check
 * and configuration dialogs. Each test gets a fresh temporary directory whose "dictionaries"
 * subfolder is the Speller's folder, and the system-folder override is reset before and after each
 * test so one test's fake system dictionaries never reach another. Dialog tests queue the expected
 * modal dialogs by caption in a DialogScript, run the check or configuration, then require the
 * script to be fully used. FakeDictionary stands in for Hunspell where a test needs a fixed word
 * list and fixed suggestions.
 */
#include "kit/widgets/SpellDialogs.h"
#include "kit/base/Speller.h"

#include "kit/base/DialogScript.h"
#include "tests/TestMain.h"
#include "tests/fakes/FakeDictionary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

using namespace qm::kit;
using qm::test::FakeDictionary;

// Lets SpellerOptions be held in a QVariant, the form QTest data columns and signal arguments use.
Q_DECLARE_METATYPE(SpellerOptions)

namespace {

// DialogScript matches dialogs by window caption; this one is the dialog that asks about each
// misspelt word.
const QString CheckCaption = QStringLiteral("Check Spelling");
// Caption of the message shown when a check finishes, and also when it cannot start for lack of a
// dictionary.
const QString EndCaption = QStringLiteral("Spell Check");

// Converts UTF-8 literals so non-ASCII words such as "café" and "don’t" compare equal to the
// QStringLiteral text they were cut from.
QStringList strings(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* item : list)
        result << QString::fromUtf8(item);
    return result;
}

// A missing or unreadable file gives an empty array, so the caller's comparison fails rather than
// this helper.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On a failed open QVERIFY records the failure and returns from this helper, so nothing is
// written.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestSpeller : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wordsOfAText_data();
    void wordsOfAText();
    void skippedWords_data();
    void skippedWords();
    void hunspellSuggestsAndLearns();
    void extraDictionaryFromTheFolder();
    void settingsKeptAcrossRuns();
    void missingDictionaryStopsTheCheck();
    void choicesInTheCheck_data();
    void choicesInTheCheck();
    void changeKeepsTheWordsFormat();
    void checkDialogKeys();
    void configurationDialogApplies();

private:
    // Recreated by init() and destroyed by cleanup(), which deletes every file a test wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Valid only between init() and cleanup(), while m_dir exists.
    QString folder() const { return m_dir->filePath(QStringLiteral("dictionaries")); }
};

void TestSpeller::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir().mkpath(folder());
    // Drops any system folders a previous test pointed the Speller at.
    Speller::setSystemFoldersForTests({});
}

void TestSpeller::cleanup()
{
    // Reset before the directory goes, so no later Speller looks in a deleted folder.
    Speller::setSystemFoldersForTests({});
    m_dir.reset();
}

void TestSpeller::wordsOfAText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("punctuation") << QStringLiteral("Hello, world!") << strings({"Hello", "world"})
                                 << QList<int>{0, 7};
    // Positions count UTF-16 units: "It's" at 0, "42" at 5 is dropped, "apples" at 8, "3.5" at 16
    // is dropped, "kg" at 20, so pure numbers, decimals included, are not words while an inner
    // apostrophe is.
    QTest::newRow("numbers skipped") << QStringLiteral("It's 42 apples, 3.5 kg") << strings({"It's", "apples", "kg"})
                                     << QList<int>{0, 8, 20};
    // A word mixing letters and digits stays whole; only all-digit runs are dropped.
    QTest::newRow("letters and digits") << QStringLiteral("A4 paper") << strings({"A4", "paper"})
                                        << QList<int>{0, 3};
    QTest::newRow("hyphen splits") << QStringLiteral("well-known") << strings({"well", "known"})
                                   << QList<int>{0, 5};
    // "é" is a single unit here, so "au" starts at 5 and "lait" at 8.
    QTest::newRow("accents") << QStringLiteral("café au lait") << strings({"café", "au", "lait"})
                             << QList<int>{0, 5, 8};
    // The curly apostrophe is kept inside the word like the straight one; "go" starts at 6.
    QTest::newRow("typographic apostrophe") << QStringLiteral("don’t go") << strings({"don’t", "go"})
                                            << QList<int>{0, 6};
    QTest::newRow("empty") << QString() << QStringList{} << QList<int>{};
    // U+FFFC is the character QTextDocument uses for an embedded object such as a picture; it
    // separates "a" at 0 from "b" at 2.
    QTest::newRow("picture between") << QStringLiteral("a\uFFFCb") << strings({"a", "b"}) << QList<int>{0, 2};
}

void TestSpeller::wordsOfAText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QFETCH(QList<int>, positions);
    QStringList found;
    QList<int> at;
    for (const SpellWord& word : Speller::words(text)) {
        found << word.text;
        at << word.position;
        // Position and length must slice exactly the reported text back out of the input.
        QCOMPARE(text.mid(word.position, word.length), word.text);
    }
    QCOMPARE(found, words);
    QCOMPARE(at, positions);
}

void TestSpeller::skippedWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("ignoreUppercase");
    QTest::addColumn<bool>("ignoreWithDigits");
    QTest::addColumn<bool>("misspelt");
    QTest::newRow("unknown") << QStringLiteral("xyzzy") << true << true << true;
    QTest::newRow("known") << QStringLiteral("apple") << true << true << false;
    QTest::newRow("capitals skipped") << QStringLiteral("XYZZY") << true << true << false;
    QTest::newRow("capitals checked") << QStringLiteral("XYZZY") << false << true << true;
    // Ignoring capitals does not cover a one-letter word: "Q" is still reported while "XYZZY" is
    // skipped.
    QTest::newRow("one capital letter checked") << QStringLiteral("Q") << true << true << true;
    QTest::newRow("digits skipped") << QStringLiteral("xyz9") << true << true << false;
    QTest::newRow("digits checked") << QStringLiteral("xyz9") << true << false << true;
    // An all-digit word is never misspelt, even with both skip options off.
    QTest::newRow("number") << QStringLiteral("1234") << false << false << false;
}

void TestSpeller::skippedWords()
{
    QFETCH(QString, word);
    QFETCH(bool, ignoreUppercase);
    QFETCH(bool, ignoreWithDigits);
    QFETCH(bool, misspelt);
    Speller speller(folder());
    SpellerOptions options;
    options.ignoreUppercase = ignoreUppercase;
    options.ignoreWithDigits = ignoreWithDigits;
    QVERIFY(speller.setOptions(options));
    // The fake knows only "apple", so every other row's result comes from the skip options alone.
    speller.setDictionary(std::make_unique<FakeDictionary>(strings({"apple"})));
    QCOMPARE(speller.isMisspelt(word), misspelt);
}

// The installed English dictionary: a suggestion for a common slip, and a word the user adds is
// accepted from then on, also by the next run's checker, which reads the personal list again.
void TestSpeller::hunspellSuggestsAndLearns()
{
    // Fails with a hint instead of silently passing when the system English dictionary is absent.
    QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/share/hunspell/en_US.dic")),
             "the hunspell-en-us package is needed (scripts/deps)");
    SpellerOptions english;
    english.language = QStringLiteral("en_US");
    {
        Speller speller(folder());
        QVERIFY(speller.setOptions(english));
        QVERIFY(speller.availableLanguages().contains(QStringLiteral("en_US")));
        QVERIFY(!speller.isMisspelt(QStringLiteral("receive")));
        QVERIFY(!speller.isMisspelt(QStringLiteral("don’t")));
        QVERIFY(speller.isMisspelt(QStringLiteral("recieve")));
        QVERIFY(speller.suggestions(QStringLiteral("recieve")).contains(QStringLiteral("receive")));
        QVERIFY(speller.isMisspelt(QStringLiteral("Quizmarkish")));
        QVERIFY(speller.addWord(QStringLiteral("Quizmarkish")));
        QVERIFY(!speller.isMisspelt(QStringLiteral("Quizmarkish")));
    }
    // The personal list is one word per line, each ending in a newline.
    QCOMPARE(readBytes(folder() + QStringLiteral("/custom.dic")), QByteArray("Quizmarkish\n"));
    Speller next(folder());
    QCOMPARE(next.options().language, QStringLiteral("en_US"));
    // A new Speller loads the dictionary for the language saved by the previous one without
    // setOptions being called.
    QVERIFY(next.dictionary());
    QVERIFY(!next.isMisspelt(QStringLiteral("Quizmarkish")));
    QVERIFY(next.isMisspelt(QStringLiteral("recieve")));
    // Taking a word out of the list makes it unknown again, in this run and the next.
    QVERIFY(next.setPersonalWords({}));
    QVERIFY(next.isMisspelt(QStringLiteral("Quizmarkish")));
    QVERIFY(Speller(folder()).isMisspelt(QStringLiteral("Quizmarkish")));
}

// A dictionary the user put into the dictionaries folder is offered beside the system's, and
// wins over a system dictionary of the same name.
void TestSpeller::extraDictionaryFromTheFolder()
{
    const QString system = m_dir->filePath(QStringLiteral("system"));
    QDir().mkpath(system);
    // A .dic file starts with its word count, as Hunspell expects.
    writeBytes(system + QStringLiteral("/xx_TEST.aff"), "SET UTF-8\n");
    writeBytes(system + QStringLiteral("/xx_TEST.dic"), "1\nsystemword\n");
    writeBytes(system + QStringLiteral("/yy_ONLY.aff"), "SET UTF-8\n");
    writeBytes(system + QStringLiteral("/yy_ONLY.dic"), "1\nyyword\n");
    writeBytes(folder() + QStringLiteral("/xx_TEST.aff"), "SET UTF-8\n");
    writeBytes(folder() + QStringLiteral("/xx_TEST.dic"), "2\nzorblax\nfrobnitz\n");
    // An .aff file without a matching .dic is not offered as a language.
    writeBytes(folder() + QStringLiteral("/lonely.aff"), "SET UTF-8\n");  // no .dic: no dictionary
    Speller::setSystemFoldersForTests({system});

    Speller speller(folder());
    // "xx_TEST" exists in both folders yet is listed once, and "lonely" is absent.
    QCOMPARE(speller.availableLanguages(), (strings({"xx_TEST", "yy_ONLY"})));
    SpellerOptions options;
    options.language = QStringLiteral("xx_TEST");
    QVERIFY(speller.setOptions(options));
    // The user folder's copy is the one loaded: its "zorblax" is known and the system copy's
    // "systemword" is not.
    QVERIFY(!speller.isMisspelt(QStringLiteral("zorblax")));
    QVERIFY(speller.isMisspelt(QStringLiteral("systemword")));
    options.language = QStringLiteral("yy_ONLY");
    QVERIFY(speller.setOptions(options));
    QVERIFY(!speller.isMisspelt(QStringLiteral("yyword")));
    // Switching language replaces the dictionary, so the user folder's word is unknown again.
    QVERIFY(speller.isMisspelt(QStringLiteral("zorblax")));
}

void TestSpeller::settingsKeptAcrossRuns()
{
    SpellerOptions options;
    options.language = QStringLiteral("de_DE");
    options.ignoreUppercase = false;
    options.ignoreWithDigits = false;
    // The Speller is a temporary; the file is checked after it is destroyed.
    QVERIFY(Speller(folder()).setOptions(options));
    const QByteArray ini = readBytes(folder() + QStringLiteral("/speller.ini"));
    // The saved file must hold a "[Quizmark]" group with the language key; the file's text is the
    // failure message.
    QVERIFY2(ini.contains("[Quizmark]") && ini.contains("Language=de_DE"), ini.constData());
    // A fresh Speller reads back options equal in every field to what was set.
    QCOMPARE(Speller(folder()).options(), options);
    // Written atomically: no temporary file is left beside it.
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("speller.ini")});
}

void TestSpeller::missingDictionaryStopsTheCheck()
{
    // A folder that was never created, so no system dictionary is found.
    Speller::setSystemFoldersForTests({m_dir->filePath(QStringLiteral("nothing"))});
    Speller speller(folder());
    QVERIFY(speller.availableLanguages().isEmpty());
    QTextEdit box;
    box.setPlainText(QStringLiteral("recieve"));
    DialogScript script;
    // Only the closing message is queued; a word dialog would find no matching entry in the
    // script.
    script.answer(EndCaption);
    // The check reports failure when it cannot run.
    QVERIFY(!CheckTextSpelling(speller, &box));
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The closing message names Hunspell as what is missing.
    QVERIFY(script.lastText(EndCaption).contains(QStringLiteral("Hunspell")));
    QCOMPARE(box.toPlainText(), QStringLiteral("recieve"));
}

void TestSpeller::choicesInTheCheck_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("completed");
    // "teh" twice, "xq" once: the dialog asks once per word unless a choice covers the rest.
    QTest::newRow("ignore") << int(SpellChoice::Ignore) << QStringLiteral("teh cat, teh xq") << 3 << true;
    QTest::newRow("ignore all") << int(SpellChoice::IgnoreAll) << QStringLiteral("teh cat, teh xq") << 2 << true;
    QTest::newRow("change") << int(SpellChoice::Change) << QStringLiteral("the cat, the xr") << 3 << true;
    QTest::newRow("change all") << int(SpellChoice::ChangeAll) << QStringLiteral("the cat, the xr") << 2 << true;
    QTest::newRow("add") << int(SpellChoice::Add) << QStringLiteral("teh cat, teh xq") << 2 << true;
    QTest::newRow("cancel") << int(SpellChoice::Cancel) << QStringLiteral("teh cat, teh xq") << 1 << false;
}

void TestSpeller::choicesInTheCheck()
{
    QFETCH(int, choice);
    QFETCH(QString, expected);
    QFETCH(int, asked);
    QFETCH(bool, completed);
    Speller speller(folder());
    // The second argument maps misspelt words to suggestions; Change takes the first, so "teh"
    // becomes "the", not "ten".
    speller.setDictionary(std::make_unique<FakeDictionary>(strings({"the", "cat"}),
                                                           QHash<QString, QStringList>{{QStringLiteral("teh"), strings({"the", "ten"})},
                                                                                       {QStringLiteral("xq"), strings({"xr"})}}));
    QTextEdit box;
    box.setPlainText(QStringLiteral("teh cat, teh xq"));
    DialogScript script;
    QStringList words;
    QStringList selected;
    // Exactly `asked` word dialogs are queued, each answering with the row's choice.
    for (int i = 0; i < asked; ++i)
        script.modal(CheckCaption, [&](QDialog* form) {
            auto* dialog = qobject_cast<SpellCheckDialog*>(form);
            words << dialog->word();
            // Read while the dialog is open, so it records what the box had selected for that
            // word.
            selected << box.textCursor().selectedText();
            return choice;
        });
    // A cancelled check shows no closing message, so none is queued.
    if (completed)
        script.answer(EndCaption);
    // Returns true only when the check ran to the end of the text.
    QCOMPARE(CheckTextSpelling(speller, &box), completed);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(box.toPlainText(), expected);
    // The word asked about is the one selected in the box.
    QCOMPARE(selected, words);
    QCOMPARE(words.first(), QStringLiteral("teh"));
    if (choice == int(SpellChoice::Add)) {
        QVERIFY(speller.personalWords().contains(QStringLiteral("teh")));
        QVERIFY(!speller.isMisspelt(QStringLiteral("teh")));
    }
    // Ignore All outlasts the check: the Speller itself no longer reports the word afterwards.
    if (choice == int(SpellChoice::IgnoreAll))
        QVERIFY(!speller.isMisspelt(QStringLiteral("teh")));
}

void TestSpeller::changeKeepsTheWordsFormat()
{
    Speller speller(folder());
    speller.setDictionary(std::make_unique<FakeDictionary>(strings({"a", "b"})));
    QTextEdit box;
    // The plain text is "a recieve b", with only the misspelt word bold.
    box.setHtml(QStringLiteral("a <b>recieve</b> b"));
    DialogScript script;
    script.modal(CheckCaption, [](QDialog* form) {
        auto* dialog = qobject_cast<SpellCheckDialog*>(form);
        dialog->EChangeTo->setText(QStringLiteral("receive"));
        // Clicking Change closes the dialog; its result code is passed back as the dialog's
        // answer.
        QTest::mouseClick(dialog->BChange, Qt::LeftButton);
        return dialog->result();
    });
    script.answer(EndCaption);
    QVERIFY(CheckTextSpelling(speller, &box));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(box.toPlainText(), QStringLiteral("a receive b"));
    QTextCursor cursor(box.document());
    // charFormat() gives the format of the character before the cursor, index 3, inside the
    // replaced word, which must still be bold.
    cursor.setPosition(4);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    // At the end the character before is the plain "b", so the bold did not spread past the
    // replacement.
    cursor.setPosition(box.toPlainText().size());
    QVERIFY(cursor.charFormat().fontWeight() != int(QFont::Bold));
}

// The dialog as a user meets it: Enter changes (with the replacement in "Change to"), Esc
// cancels, and the first suggestion is ready to be taken.
void TestSpeller::checkDialogKeys()
{
    SpellCheckDialog dialog;
    dialog.setWord(QStringLiteral("recieve"), QStringLiteral("I recieve mail"), 2,
                   {QStringLiteral("receive"), QStringLiteral("relieve")});
    // The first suggestion is filled in, ready to be taken.
    QCOMPARE(dialog.EChangeTo->text(), QStringLiteral("receive"));
    QVERIFY(dialog.BChange->isDefault());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Picking another suggestion updates the replacement.
    dialog.LBSuggestions->setCurrentRow(1);
    QCOMPARE(dialog.replacement(), QStringLiteral("relieve"));
    dialog.LBSuggestions->setFocus();
    // Return in the list triggers the default Change button, which closes the dialog.
    QTest::keyClick(dialog.LBSuggestions, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(SpellChoice::Change));
    QVERIFY(!dialog.isVisible());

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Escape ends the dialog with the Cancel choice.
    QTest::keyClick(dialog.EChangeTo, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(SpellChoice::Cancel));
    // Every button keeps its whole caption at the dialog's smallest size.
    dialog.resize(dialog.minimumSizeHint());
    // Checked on every push button the dialog owns, reporting the one whose caption would be
    // clipped.
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->objectName()));
}

void TestSpeller::configurationDialogApplies()
{
    const QString system = m_dir->filePath(QStringLiteral("system"));
    QDir().mkpath(system);
    // Two system dictionaries give the language box two entries to choose between.
    for (const char* name : {"aa_AA", "bb_BB"}) {
        writeBytes(system + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".aff"), "SET UTF-8\n");
        writeBytes(system + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".dic"), "1\nword\n");
    }
    Speller::setSystemFoldersForTests({system});
    Speller speller(folder());
    // Added in this order, "dropme" is the second row of the word list.
    QVERIFY(speller.addWord(QStringLiteral("keepme")));
    QVERIFY(speller.addWord(QStringLiteral("dropme")));
    DialogScript script;
    bool removeWaitsForASelection = false;
    script.modal(QStringLiteral("Configure Spell Checker"), [&removeWaitsForASelection](QDialog* form) {
        auto* dialog = qobject_cast<SpellConfigDialog*>(form);
        // Read before anything is selected: Remove starts disabled.
        removeWaitsForASelection = !dialog->BRemoveWord->isEnabled();
        // Language entries carry the language code as item data.
        dialog->CBLanguage->setCurrentIndex(dialog->CBLanguage->findData(QStringLiteral("bb_BB")));
        dialog->CBIgnoreUppercase->setChecked(false);
        // Row 1 is "dropme"; removing it leaves only "keepme".
        dialog->LBWords->item(1)->setSelected(true);
        QTest::mouseClick(dialog->BRemoveWord, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    // Accepting applies the changes and reports true.
    QVERIFY(ConfigureSpeller(speller));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(removeWaitsForASelection);
    // A fresh Speller proves the language, the option and the shortened word list were saved.
    const Speller next(folder());
    QCOMPARE(next.options().language, QStringLiteral("bb_BB"));
    QVERIFY(!next.options().ignoreUppercase);
    QCOMPARE(next.personalWords(), QStringList{QStringLiteral("keepme")});

    // Cancel changes nothing.
    script.modal(QStringLiteral("Configure Spell Checker"), [](QDialog* form) {
        qobject_cast<SpellConfigDialog*>(form)->CBIgnoreUppercase->setChecked(true);
        return int(QDialog::Rejected);
    });
    QVERIFY(!ConfigureSpeller(speller));
    // The option is still off from the accepted run above.
    QVERIFY(!Speller(folder()).options().ignoreUppercase);
}

QM_TEST_MAIN(TestSpeller)
#include "tst_Speller.moc"
