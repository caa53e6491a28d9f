/*
 * Checks the glossary button sets from end to end. It covers how a set's keys are created in the
 * program settings file, how a button's caption is cut from its text, what the glossary dialog
 * writes on OK and leaves alone on Cancel, and how a button types its text at the caret of the
 * focused box in the pair editor and the question window. init gives every test its own temporary
 * directory for the settings file and any deck copy, fixes the clock, and installs an owned
 * glossary form and main window through FGlossary and EditorHooks. cleanup clears those globals
 * before it destroys what they point at, and tests that need the editor call openDeck first.
 */
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/Glossary.h"
#include "core/Settings.h"
#include "editor/EditorHooks.h"
#include "editor/EditorPages.h"
#include "editor/TFEditor.h"
#include "editor/TFGlossary.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "kit/base/IniFile.h"
#include "kit/widgets/RichEdit.h"
#include "study/GlossaryRow.h"
#include "study/TFQuestion.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>
#include <sys/stat.h>

using namespace qm;

/// Glossary buttons: the set keys in the settings file, the dialog's OK and Cancel, and typing a
/// text into the focused box of the pair editor and of the question window.
class TestGlossary : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadingASetWritesItsMissingKeys();
    void captions_data();
    void captions();
    void okWritesOnlyTheEditedSide();
    void cancelAfterAnotherSetLeavesOneSet();
    void textsAreLimitedAtEntry();
    void editorButtonInsertsAtTheCaret();
    void editorSetSelectorsMoveTogether();
    void questionWindowButtonFillsTheBlank_data();
    void questionWindowButtonFillsTheBlank();

private:
    // Each test gets its own settings file inside the temporary directory. init points
    // ProgramSettingsPath at the same path, so the program's own writes land in this file.
    QString settingsPath() const { return dir->filePath(QStringLiteral("QUIZMARK.INI")); }
    // Reads the file directly rather than the program's cache. It returns "<missing>" for an
    // absent key, so a test can tell a key that was never written from one written empty.
    QString setting(const QString& key) const
    {
        return kit::IniFile(settingsPath()).readString(QStringLiteral("QUIZMARK"), key, QStringLiteral("<missing>"));
    }
    // Writes through the program's own setter, so the value ends up where LoadGlossarySet and the
    // dialog look for it.
    void writeSetting(const QString& key, const QString& value)
    {
        WriteSettingString(key, value);
    }
    bool openDeck();

    // dir owns the temporary directory, glossary is the form that FGlossary points at, and main is
    // the window that EditorHooks.MainWindow hands out.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TFGlossary> glossary;
    std::unique_ptr<QMainWindow> main;
};

void TestGlossary::init()
{
    // Program globals are reset first, so nothing set by an earlier test reaches this one.
    ResetProgramState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    test::usePrivateHome(dir->path());
    SharedFilesDir = dir->path() + QStringLiteral("/shared");
    ProgramSettingsPath = settingsPath();
    // The cache is emptied after the path changes, so no value read from another file is served.
    ResetSettingsCache();
    // A fixed clock makes any date the program stores the same on every run.
    kit::Clock::setForTests(QDateTime(QDate(2024, 1, 7), QTime(12, 0)));
    glossary = std::make_unique<TFGlossary>();
    FGlossary = glossary.get();
    ShowGlossary = 1;
    PlainFormatWarningDue = false;
    main = std::make_unique<QMainWindow>();
    EditorHooks = {};
    // The hook captures this. cleanup empties EditorHooks before main is reset, so the hook is
    // gone before the window it returns.
    EditorHooks.MainWindow = [this] { return main.get(); };
}

void TestGlossary::cleanup()
{
    // Globals that point at owned objects are cleared before those objects are destroyed.
    DeckOpen = false;
    FEditor = nullptr;
    FGlossary = nullptr;
    glossary.reset();
    EditorHooks = {};
    main.reset();
    ResetSettingsCache();
}

bool TestGlossary::openDeck()
{
    // The fixture is copied into the temporary directory, so a save in any test changes only the
    // copy.
    const QString deckPath = dir->filePath(QStringLiteral("kinds.qzs"));
    if (!QFile::copy(QStringLiteral(QM_FIXTURES_DIR "/editor/kinds.qzs"), deckPath))
        return false;
    // The owner gets read and write rights on the copy, so the deck can be written back.
    QFile(deckPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    DeckPath = deckPath;
    DeckDir = dir->path() + QLatin1Char('/');
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(deckPath);
    StatsFilePath = DeckSettingsPath;
    NewDeckSettings = true;
    WriteFileOptions(false);
    LoadStatus = lsOK;
    // A failure of either the copy or the load returns false. DeckOpen is set only after a load
    // that succeeds.
    if (!LoadQZSFile())
        return false;
    DeckOpen = true;
    return true;
}

void TestGlossary::loadingASetWritesItsMissingKeys()
{
    // One key of set 4 exists beforehand, so the test can tell that the load keeps present values
    // while it adds the missing ones.
    writeSetting(QStringLiteral("G3AString4"), QStringLiteral("kept"));
    LoadGlossarySet(4);
    const kit::IniFile ini(settingsPath());
    // Each set has ten buttons, each with a question side and an answer side, keyed
    // G<button><side>String<set>. For example, button 3, side A, set 4 is G3AString4, giving
    // twenty keys per set.
    for (int n = 1; n <= 10; ++n)
        for (const QString& side : {QStringLiteral("Q"), QStringLiteral("A")}) {
            const QString key = QStringLiteral("G%1%2String4").arg(n).arg(side);
            QVERIFY2(ini.hasKey(QStringLiteral("QUIZMARK"), key), qPrintable(key));
            // Every key added by the load is empty; only the key written beforehand keeps its
            // value.
            if (key != QLatin1String("G3AString4"))
                QCOMPARE(ini.readString(QStringLiteral("QUIZMARK"), key), QString());
        }
    QCOMPARE(GlossaryA[3], QStringLiteral("kept"));
    QCOMPARE(setting(QStringLiteral("G3AString4")), QStringLiteral("kept"));
    // No other set is touched.
    QCOMPARE(setting(QStringLiteral("G1QString5")), QStringLiteral("<missing>"));
    // GlossaryKey takes the side first (true for the question side), then the button, then the
    // set: (true, 10, 3) gives G10QString3.
    QCOMPARE(GlossaryKey(true, 10, 3), QStringLiteral("G10QString3"));

    // Loading the set again (every fill-in question does) does not write the file again.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(settingsPath()).constData(), &before), 0);
    // The cache is emptied so the second load reads the file again and must find every key already
    // present.
    ResetSettingsCache();
    LoadGlossarySet(4);
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(settingsPath()).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
}

void TestGlossary::captions_data()
{
    // The columns are caption mode, button text, button number and expected caption. Mode 0, and a
    // value outside the named modes such as 5, gives the button number. Mode 1 gives the first
    // character, and mode 2 gives the first two, or fewer when the text is shorter. An empty text
    // gives an empty caption.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("caption");
    QTest::newRow("numbers") << 0 << QStringLiteral("alpha") << 7 << QStringLiteral("7");
    QTest::newRow("other value is numbers") << 5 << QStringLiteral("alpha") << 10 << QStringLiteral("10");
    QTest::newRow("first char") << 1 << QStringLiteral("alpha") << 1 << QStringLiteral("a");
    QTest::newRow("first two") << 2 << QStringLiteral("alpha") << 1 << QStringLiteral("al");
    QTest::newRow("two of one") << 2 << QStringLiteral("x") << 1 << QStringLiteral("x");
    QTest::newRow("empty text, empty caption") << 1 << QString() << 4 << QString();
    // A character outside the Basic Multilingual Plane takes two UTF-16 units but counts as one
    // character: the caption keeps both units and drops the x.
    QTest::newRow("astral character is one") << 1 << QStringLiteral("\U0001D11Ex") << 1 << QStringLiteral("\U0001D11E");
}

void TestGlossary::captions()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, caption);
    QCOMPARE(GlossaryCaption(text, n, mode), caption);
}

void TestGlossary::okWritesOnlyTheEditedSide()
{
    writeSetting(QStringLiteral("G1QString2"), QStringLiteral("question one"));
    writeSetting(QStringLiteral("G1AString2"), QStringLiteral("old answer"));
    kit::DialogScript script;
    // The script handles the modal dialog by its title. It runs the lambda on the open form and,
    // after OK, returns the dialog's own result.
    script.modal(QStringLiteral("Program or Edit Glossary Buttons"), [](QDialog* form) {
        auto* g = static_cast<TFGlossary*>(form);
        g->RBUseGSet[2]->click();
        // The boxes show the answer texts of set 2.
        if (g->EG[1]->text() != QLatin1String("old answer"))
            return int(QDialog::Rejected);
        // Only buttons 1 and 10 get new texts; the others stay as loaded, so button 5, which was
        // never written, saves empty.
        g->EG[1]->setText(QStringLiteral("alpha"));
        g->EG[10]->setText(QStringLiteral("omega"));
        // The caption mode and the set chosen in the dialog are kept in globals on OK, as the
        // checks below show.
        g->RBUseFirstTwoChars->click();
        g->BBOK->click();
        return g->result();
    });
    // Called with false, the dialog edits the answer side. After OK, set 2's A keys hold the new
    // texts while its Q key keeps its old value.
    QVERIFY(EditGlossary(false));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(UseGlossarySet, 2);
    QCOMPARE(UseFirstCharacter, int(gcFirstTwoChars));
    QCOMPARE(setting(QStringLiteral("G1AString2")), QStringLiteral("alpha"));
    QCOMPARE(setting(QStringLiteral("G10AString2")), QStringLiteral("omega"));
    QCOMPARE(setting(QStringLiteral("G5AString2")), QString());
    QCOMPARE(setting(QStringLiteral("G1QString2")), QStringLiteral("question one"));
    // After OK, the glossary arrays hold the saved set on both sides.
    QCOMPARE(GlossaryA[1], QStringLiteral("alpha"));
    QCOMPARE(GlossaryQ[1], QStringLiteral("question one"));
}

void TestGlossary::cancelAfterAnotherSetLeavesOneSet()
{
    QVERIFY(openDeck());
    writeSetting(QStringLiteral("G1AString1"), QStringLiteral("one"));
    writeSetting(QStringLiteral("G1AString5"), QStringLiteral("five"));
    // Captions use the first character, so set 1's button 1, holding "one", shows "o".
    UseFirstCharacter = gcFirstCharacter;
    TFEditor editor;
    FEditor = &editor;
    CurrentPairNo = 1;
    editor.show();
    auto* sea = editor.findChild<QSpinBox*>(QStringLiteral("SEA"));
    auto* seq = editor.findChild<QSpinBox*>(QStringLiteral("SEQ"));
    // Buttons are named SBG<button><side>, so SBG1A is answer button 1.
    auto* g1 = editor.findChild<QToolButton*>(QStringLiteral("SBG1A"));
    QVERIFY(sea && seq && g1);
    QVERIFY(!editor.PGlossaryA->isHidden());
    QCOMPARE(g1->text(), QStringLiteral("o"));

    kit::DialogScript script;
    script.modal(QStringLiteral("Program or Edit Glossary Buttons"), [](QDialog* form) {
        auto* g = static_cast<TFGlossary*>(form);
        // Switching to set 5 inside the dialog loads that set's texts; Cancel must then undo the
        // switch.
        g->RBUseGSet[5]->click();
        const bool shown = g->EG[1]->text() == QLatin1String("five");
        g->BBCancel->click();
        return shown ? g->result() : -1;
    });
    // The button named SBPA opens the glossary dialog as a modal window, where the script takes
    // over.
    editor.findChild<QToolButton*>(QStringLiteral("SBPA"))->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // After Cancel everything stays on set 1: the global, both spin boxes, the loaded text and the
    // caption.
    QCOMPARE(UseGlossarySet, 1);
    QCOMPARE(sea->value(), 1);
    QCOMPARE(seq->value(), 1);
    QCOMPARE(GlossaryA[1], QStringLiteral("one"));
    QCOMPARE(g1->text(), QStringLiteral("o"));
    // Nothing was written by Cancel.
    QCOMPARE(setting(QStringLiteral("G1AString5")), QStringLiteral("five"));
    editor.hide();
}

void TestGlossary::textsAreLimitedAtEntry()
{
    // With question editing on, the boxes edit the question side of the current set, so OK writes
    // G3QString1.
    GlossaryEditsQuestions = 1;
    glossary->FormShow();
    glossary->show();
    QLineEdit* box = glossary->EG[3];
    box->setFocus();
    // The test types 300 characters, more than GlossaryTextMax. The box stops taking characters at
    // the limit, and OK writes exactly that many.
    QTest::keyClicks(box, QString(300, QLatin1Char('x')));
    QCOMPARE(box->text().size(), GlossaryTextMax);
    glossary->BBOKClick();
    QCOMPARE(setting(QStringLiteral("G3QString1")).size(), GlossaryTextMax);
}

void TestGlossary::editorButtonInsertsAtTheCaret()
{
    QVERIFY(openDeck());
    // Non-ASCII text checks that the whole text is inserted at once, not only its ASCII part.
    writeSetting(QStringLiteral("G2QString1"), QStringLiteral("\u00E9t\u00E9"));
    writeSetting(QStringLiteral("G4AString1"), QStringLiteral("XY"));
    TFEditor editor;
    FEditor = &editor;
    CurrentPairNo = 1;
    editor.show();
    // Focus requests take effect only in an active window, so the test waits for activation first.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.Notebook->setCurrentIndex(TFEditor::pgQuestion);
    editor.QMemo->setFocus();
    // Focus changes arrive through events, so the check retries until the memo has focus.
    QTRY_COMPARE(QApplication::focusWidget(), editor.QMemo);
    editor.QMemo->setPlainText(QStringLiteral("ab"));
    QTextCursor c = editor.QMemo->textCursor();
    // The caret sits between a and b, so set 2's text must land there: "a", then the text, then
    // "b".
    c.setPosition(1);
    editor.QMemo->setTextCursor(c);
    QCOMPARE(GlossaryQ[2], QStringLiteral("\u00E9t\u00E9"));
    QTest::mouseClick(editor.findChild<QToolButton*>(QStringLiteral("SBG2Q")), Qt::LeftButton);
    QCOMPARE(editor.QMemo->toPlainText(), QStringLiteral("a\u00E9t\u00E9b"));
    // Clicking the tool button leaves focus in the memo, so typing can go on there.
    QCOMPARE(QApplication::focusWidget(), editor.QMemo);
    // An empty text types nothing.
    QTest::mouseClick(editor.findChild<QToolButton*>(QStringLiteral("SBG3Q")), Qt::LeftButton);
    QCOMPARE(editor.QMemo->toPlainText(), QStringLiteral("a\u00E9t\u00E9b"));

    // The answer row types the answer texts into the answer page's focused box.
    editor.Notebook->setCurrentIndex(TFEditor::pgAnswer);
    editor.AMemo->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), editor.AMemo);
    editor.AMemo->clear();
    // An answer button types into the focused box of the answer page.
    QTest::mouseClick(editor.findChild<QToolButton*>(QStringLiteral("SBG4A")), Qt::LeftButton);
    QCOMPARE(editor.AMemo->toPlainText(), QStringLiteral("XY"));
    editor.hide();
}

void TestGlossary::editorSetSelectorsMoveTogether()
{
    QVERIFY(openDeck());
    writeSetting(QStringLiteral("G1QString7"), QStringLiteral("seven"));
    // With two-character captions, "seven" on button 1 of set 7 shows "se".
    UseFirstCharacter = gcFirstTwoChars;
    TFEditor editor;
    FEditor = &editor;
    CurrentPairNo = 1;
    editor.show();
    auto* seq = editor.findChild<QSpinBox*>(QStringLiteral("SEQ"));
    auto* sea = editor.findChild<QSpinBox*>(QStringLiteral("SEA"));
    // Moving one set spin box moves the other one and the global set, and loads that set's texts
    // and captions.
    seq->setValue(7);
    QCOMPARE(sea->value(), 7);
    QCOMPARE(UseGlossarySet, 7);
    QCOMPARE(GlossaryQ[1], QStringLiteral("seven"));
    QCOMPARE(editor.findChild<QToolButton*>(QStringLiteral("SBG1Q"))->text(), QStringLiteral("se"));
    sea->setValue(3);
    QCOMPARE(seq->value(), 3);
    QCOMPARE(UseGlossarySet, 3);
    editor.hide();
}

void TestGlossary::questionWindowButtonFillsTheBlank_data()
{
    // blanks picks the several-blanks layout and its button row. reversed shows the pair with its
    // sides swapped, so the buttons carry set 3's question text "Zeta" instead of its answer
    // "answer three". In both cases the caption is the first character of the text.
    QTest::addColumn<bool>("blanks");
    QTest::addColumn<int>("reversed");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::newRow("one blank") << false << 0 << QStringLiteral("a") << QStringLiteral("answer three");
    QTest::newRow("reversed multiple blanks") << true << 1 << QStringLiteral("Z") << QStringLiteral("Zeta");
}

void TestGlossary::questionWindowButtonFillsTheBlank()
{
    QFETCH(bool, blanks);
    QFETCH(int, reversed);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    writeSetting(QStringLiteral("G3QString1"), QStringLiteral("Zeta"));
    writeSetting(QStringLiteral("G3AString1"), QStringLiteral("answer three"));
    // Set 1 is loaded into the glossary arrays before the question window sets up its buttons from
    // them.
    LoadGlossarySet(1);
    UseFirstCharacter = gcFirstCharacter;
    PairIsMultiFillIn = blanks;
    ReversedShowing = reversed;
    TFQuestion question;
    question.show();
    QVERIFY(QTest::qWaitForWindowActive(&question));
    QFrame* panel = blanks ? question.CO : question.FI;
    panel->show();
    question.SetupFIBGlossaryButtons();
    // Index 3 is button 3 of the row for the chosen layout.
    QToolButton* button = (blanks ? question.SBGAC : question.SBGA)[3];
    QCOMPARE(button->text(), caption);
    QLineEdit* box = blanks ? question.EFIM[2] : question.EBFillIn;
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    // The box holds "<>" with the caret between the two signs, so the insertion shows as "<" +
    // typed + ">".
    box->setText(QStringLiteral("<>"));
    box->setCursorPosition(1);
    button->click();
    QCOMPARE(box->text(), QStringLiteral("<") + typed + QStringLiteral(">"));
    question.hide();
}

QM_TEST_MAIN(TestGlossary)
#include "tst_Glossary.moc"
