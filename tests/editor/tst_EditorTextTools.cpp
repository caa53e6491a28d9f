/*
 * Drives the pair editor's text tools on a real TFEditor, using a deck copied into a temporary
 * folder and opened either as plain text or converted to rich text. Each test gets fresh program
 * state and a fixed clock from init, then calls openDeck to load the deck and set the first three
 * shared text styles that the typing checks compare against. showPair then shows the editor on one
 * pair. Tests focus, type, click, paste or trigger format actions, and compare the box's
 * RichDocument, PairEdited and, after saving, the DeckTable cell, a reloaded deck and an RTF round
 * trip. cleanup clears the warning presenter, the editor and the deck, so no global state reaches
 * the next test.
 */
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/WarningSlots.h"
#include "editor/EditorHooks.h"
#include "editor/EditorTextTools.h"
#include "editor/InsertSymbol.h"
#include "editor/TFEditor.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "kit/base/IniFile.h"
#include "kit/widgets/RichEdit.h"
#include "kit/widgets/RichFormatActions.h"
#include "kit/base/RtfReader.h"
#include "kit/base/RtfWriter.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <memory>

using namespace qm;
using Cmd = kit::RichFormatActions::Command;

// Registers the command enum with the meta-type system, so QTest::addColumn<Cmd> and QFETCH can
// keep it in a data table.
Q_DECLARE_METATYPE(kit::RichFormatActions::Command)

namespace {

// Only the family and size are set; every other field keeps its default. openDeck uses it for
// styles 0 to 2.
kit::RichTextStyle styleNamed(const QString& family, double size)
{
    kit::RichTextStyle s;
    s.fontFamily = family;
    s.pointSize = size;
    return s;
}

/// The text style of the run holding character `at` of the first paragraph.
kit::RichTextStyle styleAt(const kit::RichDocument& doc, int at)
{
    // Walks the first block's inlines, adding up their lengths: a text run counts its characters
    // and any other inline counts 1. For example, with runs "What is the " (12) and "capital" (7),
    // at 14 passes the first run (0 to 11) and falls in the second (12 to 18), so that run's style
    // is returned.
    int offset = 0;
    for (const kit::RichInline& item : doc.content.blocks.value(0).inlines) {
        const int length = item.kind == kit::RichInline::Kind::Text ? int(item.text.size()) : 1;
        // value() returns a default style when the run's style index is outside the style sheet.
        if (at < offset + length)
            return doc.styles.textStyles.value(item.textStyle);
        offset += length;
    }
    // When at lies past the last inline, or there is no first block, a default-constructed style
    // comes back, so a comparison with a named style fails.
    return {};
}

// Counts only a picture inline that has a picture object with non-empty data; an empty picture
// reads as no picture.
bool hasPicture(const kit::RichDocument& doc)
{
    for (const kit::RichBlock& block : doc.content.blocks)
        for (const kit::RichInline& item : block.inlines)
            if (item.kind == kit::RichInline::Kind::Picture && item.picture && !item.picture->data.isEmpty())
                return true;
    return false;
}

// A small solid-colour image for the clipboard; the checks only look at whether picture data
// arrived.
QImage smallImage()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    return image;
}

} // namespace

/// The pair editor's text tools on a real editor offscreen: boxes prepared on entry, leaving and
/// double click, the picture-paste warning, plain pasting on plain-text decks and the formatting
/// commands of rich-text decks through a save and a reload.
class TestEditorTextTools : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // Each _data slot fills the table for its test; QtTest runs the test once per row, with init
    // and cleanup around each run.
    void entryPreparesTyping_data();
    void entryPreparesTyping();
    void doubleClickSelectsDummyText();
    void entryKeepsParagraphDirection();
    void emptyBoxesTakeDeckDirection_data();
    void emptyBoxesTakeDeckDirection();
    void leavingDropsSelection_data();
    void leavingDropsSelection();
    void pictureWarning_data();
    void pictureWarning();
    void plainDeckPastesTextOnly();
    void toolsFollowDeckFormat_data();
    void toolsFollowDeckFormat();
    void fontSizeLimitIsNoEdit_data();
    void fontSizeLimitIsNoEdit();
    void formatsSurviveSaveAndReload_data();
    void formatsSurviveSaveAndReload();

private:
    // Loads the fixture deck, as plain text or converted to rich text, and creates the editor;
    // each test calls it because the format differs from test to test.
    void openDeck(bool rich);
    void showPair(int n);
    kit::RichEdit* box(const QString& name) const;
    void focusAway();

    // Holds the copied deck, its companion settings and the private home; each init replaces it,
    // which deletes the previous folder.
    std::unique_ptr<QTemporaryDir> dir;
    // Owned here, while the global FEditor points at the same object, so cleanup and the reload
    // test clear both together.
    std::unique_ptr<TFEditor> editor;
};

// Opens no deck; each test opens its own through openDeck. Today and the test clock are set to the
// same date.
void TestEditorTextTools::init()
{
    ResetProgramState();
    FreePairData();
    ClearDeckDocuments();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    test::usePrivateHome(dir->path());
    SharedFilesDir = dir->path() + QStringLiteral("/shared");
    Today = 20240107;
    kit::Clock::setForTests(QDateTime(QDate(2024, 1, 7), QTime(12, 0)));
    EditorHooks = {};
    PlainFormatWarningDue = false;
}

void TestEditorTextTools::cleanup()
{
    // Drops pictureWarning's presenter, whose lambda captures that test's locals by reference;
    // left in place, it would point into a finished stack frame.
    SetWarningPresenter({});
    DeckOpen = false;
    // The editor is destroyed before FEditor is cleared and before the deck data it shows is
    // freed.
    editor.reset();
    FEditor = nullptr;
    EditorHooks = {};
    FreePairData();
    ClearDeckDocuments();
}

// QFile::copy carries the source's permissions over, so the copy is made owner-writable before any
// save writes to it.
void TestEditorTextTools::openDeck(bool rich)
{
    const QString plainPath = dir->filePath(QStringLiteral("kinds.qzs"));
    QVERIFY(QFile::copy(QStringLiteral(QM_FIXTURES_DIR "/editor/kinds.qzs"), plainPath));
    QFile(plainPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Sets every global that LoadQZSFile reads, then loads. A companion settings file without the
    // NoPriority key is treated as having no settings yet, and fresh options are written first.
    // NewDeckSettings is cleared after every load, whichever branch ran.
    auto load = [](const QString& path) {
        DeckPath = path;
        DeckDir = QFileInfo(path).absolutePath() + QLatin1Char('/');
        FileKind = fkSource;
        DeckSettingsPath = CompanionPathFor(path);
        StatsFilePath = DeckSettingsPath;
        if (!kit::IniFile(DeckSettingsPath).hasKey(SettingsSection, QStringLiteral("NoPriority"))) {
            NewDeckSettings = true;
            WriteFileOptions(false);
        }
        LoadStatus = lsOK;
        const bool ok = LoadQZSFile();
        NewDeckSettings = false;
        return ok;
    };
    QVERIFY(load(plainPath));
    if (rich) {
        // The same deck saved in the rich-text format and opened from there.
        const QString richPath = dir->filePath(QStringLiteral("kinds.qzu"));
        // The deck path and both settings paths are pointed at the .qzu before the options are
        // written and the deck is saved. DeckModified is set for the save and cleared afterwards,
        // so the opened deck starts unmodified.
        DeckPath = richPath;
        DeckSettingsPath = CompanionPathFor(richPath);
        StatsFilePath = DeckSettingsPath;
        NewDeckSettings = true;
        QVERIFY(WriteFileOptions(false));
        DeckModified = true;
        QVERIFY(SaveQZSFile(true));
        DeckModified = false;
        // The in-memory deck is freed before the reload, so the table now comes from the .qzu file
        // alone.
        FreePairData();
        ClearDeckDocuments();
        // Converted, as the program converts: a .qzs beside the .qzu would share its side files.
        QVERIFY(QFile::remove(plainPath));
        // RichTextSource must be set after the load, which shows that the deck was read as rich
        // text.
        QVERIFY(load(richPath));
        QVERIFY(RichTextSource);
    }
    QVERIFY(DeckTable);
    DeckOpen = true;
    // The shared style sheet's first styles as a new deck has them.
    QList<kit::RichTextStyle>& styles = DeckDocument.styles.textStyles;
    while (styles.size() < 3)
        styles.append(kit::RichTextStyle{});
    styles[0] = styleNamed(QStringLiteral("Arial"), 8);
    styles[1] = styleNamed(QStringLiteral("Arial"), 12);
    styles[2] = styleNamed(QStringLiteral("Tahoma"), 12);
    editor = std::make_unique<TFEditor>();
    FEditor = editor.get();
}

// Setting CurrentPairNo and then hiding and showing the editor makes it show pair n. PairLoading
// must be false by then. The wait for an active window lets the later setFocus calls deliver real
// focus-in events.
void TestEditorTextTools::showPair(int n)
{
    QVERIFY(editor);
    CurrentPairNo = n;
    AddingPair = false;
    editor->hide();
    editor->show();
    QVERIFY(!editor->PairLoading);
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor.get()));
}

// Looks a box up by objectName among pairBoxes and returns nullptr when none matches.
kit::RichEdit* TestEditorTextTools::box(const QString& name) const
{
    for (kit::RichEdit* b : editor->pairBoxes())
        if (b->objectName() == name)
            return b;
    return nullptr;
}

// Moves focus off the pair boxes and waits for it, so that a later setFocus on a box counts as a
// fresh entry.
void TestEditorTextTools::focusAway()
{
    editor->ECategory->setFocus();
    QTRY_VERIFY(editor->ECategory->hasFocus());
}

// The rows show which text is selected whole on entry: the box's own placeholder and lowercase
// "dummy" text. Capitalised "Dummy", another box's placeholder and ordinary text are left
// unselected. In an empty box, typing takes the box's style: 1 for question and hint rows, 2 for
// answer, choice, fill-in and comment rows.
void TestEditorTextTools::entryPreparesTyping_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectedWhole");
    QTest::addColumn<int>("typingStyle"); // -1: the text keeps its own style (0)
    const QString dummyQ = QStringLiteral("Pair 3: dummy question");
    QTest::newRow("question placeholder") << "QMemo" << 0 << NewQuestionPlaceholder << true << 1;
    QTest::newRow("empty question") << "QMemo" << 0 << QString() << false << 1;
    QTest::newRow("dummy question") << "QMemo" << 0 << dummyQ << true << 1;
    QTest::newRow("Dummy Question with capitals") << "QMemo" << 0 << "Dummy Question" << false << -1;
    QTest::newRow("ordinary question") << "QMemo" << 0 << "What is 2+2?" << false << -1;
    QTest::newRow("answer placeholder") << "AMemo" << 1 << NewAnswerPlaceholder << true << 2;
    QTest::newRow("dummy answer") << "AMemo" << 1 << "the dummy answer" << true << 2;
    QTest::newRow("question placeholder in the answer") << "AMemo" << 1 << NewQuestionPlaceholder << false << -1;
    QTest::newRow("dummy question in the answer") << "AMemo" << 1 << dummyQ << false << -1;
    QTest::newRow("QuickDeck question placeholder") << "QQDMemo" << 5 << NewQuestionPlaceholder << true << 1;
    QTest::newRow("QuickDeck dummy answer") << "AQDMemo" << 5 << "dummy answer" << true << 2;
    QTest::newRow("empty choice") << "EMC1" << 0 << QString() << false << 2;
    QTest::newRow("choice with text") << "EMC1" << 0 << "red" << false << -1;
    QTest::newRow("empty fill-in answer") << "EFIB2" << 1 << QString() << false << 2;
    QTest::newRow("empty hint") << "EH1" << 3 << QString() << false << 1;
    QTest::newRow("empty comment") << "ECMT3" << 3 << QString() << false << 2;
}

// The order matters. Focus goes away first, the text is set in style 0, the auto-reset page box is
// ticked, and only then is the box entered. Typing "x" then either replaces a whole selection or
// fills an empty box, giving exactly "x" in typingStyle. Otherwise the x is added to the old text
// in style 0.
void TestEditorTextTools::entryPreparesTyping()
{
    QFETCH(QString, boxName);
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(bool, selectedWhole);
    QFETCH(int, typingStyle);
    openDeck(true);
    // A multiple-choice pair shows the choices, a fill-in pair the accepted answers.
    showPair(boxName.startsWith(QStringLiteral("EMC")) ? 2 : boxName.startsWith(QStringLiteral("EFIB")) ? 5 : 1);
    editor->Notebook->setCurrentIndex(page);
    kit::RichEdit* b = box(boxName);
    QVERIFY(b);
    focusAway();
    // The text in style 0, so that the style typing gets shows which style the entry chose.
    b->setRich(kit::RichContent::fromPlainText(text, 0, 0), DeckDocument.styles);
    // The flag is read after setRich, so the test checks only that entering the box leaves it
    // unchanged.
    const bool editedBefore = PairEdited;
    // Entering QQDMemo must untick this box; entering any other box leaves it ticked.
    editor->CBAutoResetPage->setChecked(true);

    b->setFocus();
    QTRY_VERIFY(b->hasFocus());
    QCOMPARE(PairEdited, editedBefore); // getting ready to type is no edit
    QCOMPARE(b->textCursor().hasSelection(), selectedWhole);
    if (selectedWhole)
        QCOMPARE(b->textCursor().selectedText(), text);
    QCOMPARE(editor->CBAutoResetPage->isChecked(), boxName != QStringLiteral("QQDMemo"));

    QTest::keyClicks(b, QStringLiteral("x"));
    const kit::RichDocument typed = b->richDocument();
    // For example, "What is 2+2?" has 12 characters, so after typing it has 13 and the x keeps
    // style 0.
    if (typingStyle < 0) {
        QVERIFY(typed.plainText().contains(QLatin1Char('x')));
        QCOMPARE(typed.plainText().size(), text.size() + 1);
        QCOMPARE(styleAt(typed, typed.plainText().indexOf(QLatin1Char('x'))), DeckDocument.styles.textStyles[0]);
    } else {
        QCOMPARE(typed.plainText(), QStringLiteral("x"));
        QCOMPARE(styleAt(typed, 0), DeckDocument.styles.textStyles[typingStyle]);
    }
}

// With the caret at the start, a double click first selects the first word. The handler then
// selects the whole text because it holds "dummy". Typing replaces everything in style 1.
void TestEditorTextTools::doubleClickSelectsDummyText()
{
    openDeck(true);
    showPair(1);
    editor->Notebook->setCurrentIndex(TFEditor::pgQuestion);
    kit::RichEdit* q = editor->QMemo;
    const QString text = QStringLiteral("my dummy question number 4");
    q->setRich(kit::RichContent::fromPlainText(text, 0, 0), DeckDocument.styles);
    q->setFocus();
    QTRY_VERIFY(q->hasFocus());
    q->moveCursor(QTextCursor::Start);
    QVERIFY(!q->textCursor().hasSelection());
    // The caret is at the start, so the centre of its rectangle lies on the first word.
    QTest::mouseDClick(q->viewport(), Qt::LeftButton, {}, q->cursorRect().center());
    // The box's own double click selects a word; the handler then selects it whole.
    QTRY_COMPARE(q->textCursor().selectedText(), text);
    QTest::keyClicks(q, QStringLiteral("y"));
    QCOMPARE(styleAt(q->richDocument(), 0), DeckDocument.styles.textStyles[1]);
}

// EMC[4] and EMC[5] start empty and are set right-to-left before they are entered. Entering must
// keep that direction, and typing uses style 2.
void TestEditorTextTools::entryKeepsParagraphDirection()
{
    openDeck(true);
    showPair(2);
    editor->Notebook->setCurrentIndex(TFEditor::pgQuestion);
    for (kit::RichEdit* b : {editor->EMC[4], editor->EMC[5]}) {
        QVERIFY(b->isEmptyRich());
        b->setParagraphDirection(Qt::RightToLeft);
        b->setFocus();
        QTRY_VERIFY(b->hasFocus());
        QTest::keyClicks(b, QStringLiteral("x"));
        const kit::RichDocument typed = b->richDocument();
        QCOMPARE(typed.plainText(), QStringLiteral("x"));
        QVERIFY(typed.styles.paraStyles.value(typed.content.blocks.value(0).paraStyle).rightToLeft);
        QCOMPARE(styleAt(typed, 0), DeckDocument.styles.textStyles[2]);
    }
}

// A nonzero biDirQ makes the question-side boxes right-to-left and a nonzero biDirA does the same
// for the rest. The plain-deck row sets both.
void TestEditorTextTools::emptyBoxesTakeDeckDirection_data()
{
    QTest::addColumn<bool>("rich");
    QTest::addColumn<int>("biDirQ");
    QTest::addColumn<int>("biDirA");
    QTest::newRow("rich, questions right-to-left") << true << 1 << 0;
    QTest::newRow("rich, answers right-to-left") << true << 0 << 1;
    QTest::newRow("plain, both right-to-left") << false << 1 << 1;
}

// The defaults are set before showPair, so showing the pair applies them. Every empty box has its
// first block's direction checked, disabled or read-only boxes included, but only usable boxes are
// typed into. checked > 0 ensures that at least one box went through the typing part.
void TestEditorTextTools::emptyBoxesTakeDeckDirection()
{
    QFETCH(bool, rich);
    QFETCH(int, biDirQ);
    QFETCH(int, biDirA);
    openDeck(rich);
    DefaultBiDirQ = biDirQ;
    DefaultBiDirA = biDirA;
    showPair(2);
    const QList<kit::RichEdit*> questionBoxes{editor->QMemo, editor->QQDMemo, editor->EH[0], editor->EH[1],
                                              editor->EH[2]};
    int checked = 0;
    for (kit::RichEdit* b : editor->pairBoxes()) {
        if (!b->isEmptyRich())
            continue;
        // The listed boxes follow DefaultBiDirQ; every other box follows DefaultBiDirA.
        const bool rightToLeft = (questionBoxes.contains(b) ? biDirQ : biDirA) != 0;
        const QTextBlock block = b->document()->begin();
        QCOMPARE(block.textDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        if (!b->isEnabled() || b->isReadOnly())
            continue; // boxes this kind of pair does not use
        // After typing, the saved paragraph style must carry the same direction the box showed.
        b->moveCursor(QTextCursor::Start);
        QTest::keyClicks(b, QStringLiteral("x"));
        const kit::RichDocument typed = b->richDocument();
        QVERIFY2(typed.plainText() == QStringLiteral("x"), qPrintable(b->objectName()));
        QVERIFY2(typed.styles.paraStyles.value(typed.content.blocks.value(0).paraStyle).rightToLeft == rightToLeft,
                 qPrintable(b->objectName()));
        ++checked;
    }
    QVERIFY(checked > 0);
}

// Tab and mouse focus changes drop the selection. Popup and active-window changes keep it, so a
// context menu or picker can still act on it. QQDMemo keeps its selection even on a tab away.
void TestEditorTextTools::leavingDropsSelection_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("selectionKept");
    QTest::newRow("question, tab away") << "QMemo" << int(Qt::TabFocusReason) << false;
    QTest::newRow("choice, click away") << "EMC2" << int(Qt::MouseFocusReason) << false;
    QTest::newRow("context menu opens") << "QMemo" << int(Qt::PopupFocusReason) << true;
    QTest::newRow("a picker window opens") << "AMemo" << int(Qt::ActiveWindowFocusReason) << true;
    QTest::newRow("QuickDeck answer keeps its selection") << "AQDMemo" << int(Qt::TabFocusReason) << true;
}

// A synthetic focus-out is sent straight to the box, without moving focus, so only its reason
// decides the outcome.
void TestEditorTextTools::leavingDropsSelection()
{
    QFETCH(QString, boxName);
    QFETCH(int, reason);
    QFETCH(bool, selectionKept);
    openDeck(true);
    showPair(2);
    kit::RichEdit* b = box(boxName);
    b->selectAll();
    QVERIFY(b->textCursor().hasSelection());
    QFocusEvent out(QEvent::FocusOut, static_cast<Qt::FocusReason>(reason));
    QApplication::sendEvent(b, &out);
    QCOMPARE(b->textCursor().hasSelection(), selectionKept);
}

// The warning appears once only on a rich deck, for a picture pasted without text, while
// WarningDlgEnable allows it. The flag string is compared before and after the paste, and only the
// ticked row expects a change. A plain-text deck shows no warning and takes no picture.
void TestEditorTextTools::pictureWarning_data()
{
    QTest::addColumn<bool>("rich");
    QTest::addColumn<bool>("withText");
    QTest::addColumn<QString>("enable");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("enableAfter");
    QTest::addColumn<bool>("pictureIn");
    QTest::newRow("picture alone") << true << false << "1111111111" << false << 1 << "1111111111" << true;
    QTest::newRow("picture alone, box ticked") << true << false << "1101111011" << true << 1 << "1101011011" << true;
    QTest::newRow("picture with text") << true << true << "1111111111" << false << 0 << "1111111111" << true;
    QTest::newRow("warning switched off") << true << false << "1111011111" << false << 0 << "1111011111" << true;
    QTest::newRow("plain-text deck takes no picture")
        << false << false << "1111111111" << false << 0 << "1111111111" << false;
}

// The presenter stands in for the warning dialog. It counts each call, checks the caption, keeps
// the text and sets WarningDlgDisable from tick. QApplication's clipboard takes ownership of the
// QMimeData. QTRY_COMPARE waits, so a warning raised after paste returns is still counted.
void TestEditorTextTools::pictureWarning()
{
    QFETCH(bool, rich);
    QFETCH(bool, withText);
    QFETCH(QString, enable);
    QFETCH(bool, tick);
    QFETCH(int, shown);
    QFETCH(QString, enableAfter);
    QFETCH(bool, pictureIn);
    openDeck(rich);
    showPair(1);
    WarningDlgEnable = enable;
    int count = 0;
    QString text;
    SetWarningPresenter([&] {
        ++count;
        QCOMPARE(WarningDlgCaption, QStringLiteral("Direct Graphics Pasting Into Q's and A's"));
        text = WarningDlgText;
        WarningDlgDisable = tick;
    });
    auto* data = new QMimeData;
    data->setImageData(smallImage());
    if (withText)
        data->setText(QStringLiteral("a caption"));
    QApplication::clipboard()->setMimeData(data);
    editor->QMemo->setFocus();
    editor->QMemo->moveCursor(QTextCursor::End);
    editor->QMemo->paste();
    QCoreApplication::processEvents();
    QTRY_COMPARE(count, shown);
    QCOMPARE(WarningDlgEnable, enableAfter);
    QCOMPARE(hasPicture(editor->QMemo->richDocument()), pictureIn);
    if (shown) {
        QVERIFY(text.startsWith(QStringLiteral("Pasting graphics directly into Q's or A's is strongly discouraged")));
        QVERIFY(text.contains(QStringLiteral("Ctrl-z after closing this dialog.\r\n\r\nSee Help|How Do I Best Use "
                                             "Graphics In My Files for detailed information on using graphics in "
                                             "your study files.")));
    }
    // SavePair(0) writes the box into row 0 of DeckTable, and the question cell there must hold
    // picture data.
    if (pictureIn) {
        // The pasted picture is in the pair once saved.
        QVERIFY(editor->SavePair(0));
        kit::RichDocument cell;
        cell.content = DeckTable->cell(0, colQuestion).content;
        QVERIFY(hasPicture(cell));
    }
}

// The clipboard offers HTML with bold, a red 30pt span and an image, plus plain text and image
// data. With the whole question selected, a plain-text deck pastes only "Bold red" as one run in
// the box's own style, and that text reaches the saved cell.
void TestEditorTextTools::plainDeckPastesTextOnly()
{
    openDeck(false);
    showPair(1);
    kit::RichEdit* q = editor->QMemo;
    q->setFocus();
    q->selectAll();
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<p><b>Bold</b> <span style=\"color:#ff0000; font-size:30pt\">red</span>"
                                 "<img src=\"data:image/png;base64,iVBORw0KGgo=\"></p>"));
    data->setText(QStringLiteral("Bold red"));
    data->setImageData(smallImage());
    QApplication::clipboard()->setMimeData(data);
    q->paste();
    const kit::RichDocument doc = q->richDocument();
    QCOMPARE(doc.plainText(), QStringLiteral("Bold red"));
    QVERIFY(!hasPicture(doc));
    // One style for all of it: the box's, none of the pasted bold, colour or size.
    QCOMPARE(doc.content.blocks.size(), 1);
    QCOMPARE(doc.content.blocks[0].inlines.size(), 1);
    const kit::RichTextStyle style = doc.styles.textStyles.value(doc.content.blocks[0].inlines[0].textStyle);
    QVERIFY(!style.bold);
    QCOMPARE(style.color, QColor(0, 0, 0));
    QVERIFY(style.pointSize < 20);
    QVERIFY(editor->SavePair(0));
    QCOMPARE(DeckTable->cell(0, colQuestion).content.plainText(), QStringLiteral("Bold red"));
}

void TestEditorTextTools::toolsFollowDeckFormat_data()
{
    QTest::addColumn<bool>("rich");
    QTest::newRow("rich-text deck") << true;
    QTest::newRow("plain-text deck") << false;
}

// On a rich deck, the toolbar is visible and every format action and the insert-symbol button are
// enabled; on a plain deck, none are. Each action needs a tooltip and an icon. The number of
// toolbar buttons carrying a format action must equal CommandCount. Rich boxes use a custom
// context menu.
void TestEditorTextTools::toolsFollowDeckFormat()
{
    QFETCH(bool, rich);
    openDeck(rich);
    showPair(1);
    QCOMPARE(editor->ToolBar1->isVisible(), rich);
    kit::RichFormatActions* actions = editor->TextTools->formatActions();
    for (QAction* action : actions->actions()) {
        QCOMPARE(action->isEnabled(), rich);
        QVERIFY2(!action->toolTip().isEmpty(), qPrintable(action->objectName()));
        QVERIFY2(!action->icon().isNull(), qPrintable(action->objectName()));
        QVERIFY(!action->text().contains(QStringLiteral("verline"))); // nothing the model cannot keep
    }
    auto* symbol = editor->ToolBar1->findChild<QToolButton*>(QStringLiteral("ToolButton13"));
    QVERIFY(symbol);
    QCOMPARE(symbol->isEnabled(), rich);
    QVERIFY(!symbol->toolTip().isEmpty());
    // Every command has its button, in order, before the insert-symbol button.
    const QList<QToolButton*> buttons =
        editor->ToolBar1->findChildren<QToolButton*>(QString(), Qt::FindChildrenRecursively);
    int withAction = 0;
    for (QToolButton* b : buttons)
        if (b->defaultAction() && actions->actions().contains(b->defaultAction()))
            ++withAction;
    QCOMPARE(withAction, int(kit::RichFormatActions::CommandCount));
    QCOMPARE(editor->QMemo->contextMenuPolicy(), rich ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    if (rich) {
        // Creating the context menu for AMemo also makes AMemo the target of the format commands,
        // which the insert-symbol check below relies on.
        std::unique_ptr<QMenu> menu(actions->createContextMenu(editor->AMemo));
        QCOMPARE(menu->objectName(), QStringLiteral("RVAPopupMenu1"));
        QVERIFY(menu->actions().contains(actions->action(kit::RichFormatActions::Bold)));
        QVERIFY(menu->actions().contains(actions->action(kit::RichFormatActions::IndentLess)));
        QCOMPARE(actions->target(), editor->AMemo);
        const QList<QAction*> items = menu->actions();
        QVERIFY(std::any_of(items.begin(), items.end(), [](const QAction* a) {
            return a->objectName() == QLatin1String("rvActionInsertSymbol1");
        }));

        // The toolbar's insert-symbol button puts the symbol into the box the commands work on.
        LastCharCode = 0x41;
        LastCharset = 1;
        editor->AMemo->moveCursor(QTextCursor::End);
        const QString before = editor->AMemo->toPlainText();
        // The script expects the Insert Symbol dialog twice: once to insert U+03A9 and once to
        // close it. script.done() fails if either is left unused. With the caret at the end, the
        // symbol is appended.
        kit::DialogScript script;
        script.modal(QStringLiteral("Insert Symbol"), [](QDialog* form) {
                  auto* d = static_cast<TFInsertSymbol*>(form);
                  d->SECode->setValue(0x3A9);
                  d->BBInsert->click();
                  return d->result();
              })
            .modal(QStringLiteral("Insert Symbol"), [](QDialog* form) {
                auto* d = static_cast<TFInsertSymbol*>(form);
                d->BBClose->click();
                return d->result();
            });
        symbol->click();
        QVERIFY2(script.done(), qPrintable(script.why()));
        QCOMPARE(editor->AMemo->toPlainText(), before + QStringLiteral("\u03A9"));
    }
}

// At 1.0, shrinking is no edit, and at 1638.0, growing is no edit, with a selection or with a bare
// caret. The opposite command at either size is an edit that moves the size by 1.
void TestEditorTextTools::fontSizeLimitIsNoEdit_data()
{
    QTest::addColumn<Cmd>("command");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("edited");
    QTest::newRow("shrink, smallest, selection") << Cmd::ShrinkFont << 1.0 << true << false;
    QTest::newRow("grow, largest, selection") << Cmd::GrowFont << 1638.0 << true << false;
    QTest::newRow("shrink, smallest, caret") << Cmd::ShrinkFont << 1.0 << false << false;
    QTest::newRow("grow, largest, caret") << Cmd::GrowFont << 1638.0 << false << false;
    QTest::newRow("grow, smallest, selection") << Cmd::GrowFont << 1.0 << true << true;
    QTest::newRow("shrink, largest, selection") << Cmd::ShrinkFont << 1638.0 << true << true;
}

// Characters 12 to 19 of "What is the capital of Italy?" are "capital". After the size is merged
// in, setPosition(15) collapses the selection to a caret inside the word. When there is no edit,
// the HTML must be byte-for-byte the same. For example, growing from 1.0 expects 2.0 at position
// 14.
void TestEditorTextTools::fontSizeLimitIsNoEdit()
{
    QFETCH(Cmd, command);
    QFETCH(double, size);
    QFETCH(bool, selected);
    QFETCH(bool, edited);
    openDeck(true);
    showPair(1);
    kit::RichEdit* q = editor->QMemo;
    q->setFocus();
    QTRY_VERIFY(q->hasFocus());
    // "capital" set to the size first, then selected (or the caret put inside it).
    QTextCursor cursor = q->textCursor();
    cursor.setPosition(12);
    cursor.setPosition(19, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontPointSize(size);
    cursor.mergeCharFormat(format);
    if (!selected)
        cursor.setPosition(15);
    q->setTextCursor(cursor);
    PairEdited = false;
    const QString before = q->toHtml();

    editor->TextTools->formatActions()->action(command)->trigger();
    QCOMPARE(PairEdited, edited);
    if (!edited)
        QCOMPARE(q->toHtml(), before);
    const double expected = edited ? size + (command == Cmd::GrowFont ? 1 : -1) : size;
    QCOMPARE(styleAt(q->richDocument(), 14).pointSize, expected);
}

// The row counts are chosen to make the results readable: Bold twice ends plain, GrowFont twice
// adds 2 points, IndentMore twice gives 2 × IndentStep, and one IndentLess at the margin leaves
// the indent at 0.
void TestEditorTextTools::formatsSurviveSaveAndReload_data()
{
    QTest::addColumn<Cmd>("command");
    QTest::addColumn<int>("times");
    QTest::newRow("bold") << Cmd::Bold << 1;
    QTest::newRow("italic") << Cmd::Italic << 1;
    QTest::newRow("underline") << Cmd::Underline << 1;
    QTest::newRow("strikeout") << Cmd::StrikeOut << 1;
    QTest::newRow("bold twice is plain again") << Cmd::Bold << 2;
    QTest::newRow("grow font") << Cmd::GrowFont << 2;
    QTest::newRow("shrink font") << Cmd::ShrinkFont << 1;
    QTest::newRow("text colour") << Cmd::TextColor << 1;
    QTest::newRow("background colour") << Cmd::BackColor << 1;
    QTest::newRow("centre") << Cmd::AlignCenter << 1;
    QTest::newRow("right") << Cmd::AlignRight << 1;
    QTest::newRow("indent") << Cmd::IndentMore << 2;
    QTest::newRow("decrease indent never below zero") << Cmd::IndentLess << 1;
}

// Selects "capital", triggers the command times times, and checks the result in the box, then
// after a save and a reload from the file, then after an RTF write and read. Each trigger of a
// colour command has a scripted colour dialog answer queued first.
void TestEditorTextTools::formatsSurviveSaveAndReload()
{
    QFETCH(Cmd, command);
    QFETCH(int, times);
    openDeck(true);
    showPair(1);
    const QString deckFile = DeckPath;
    kit::RichEdit* q = editor->QMemo;
    const QString question = q->plainTextCRLF();
    QCOMPARE(question, QStringLiteral("What is the capital of Italy?"));
    const kit::RichTextStyle before = styleAt(q->richDocument(), 12);
    // "capital" selected, as a user would drag over it.
    q->setFocus();
    QTRY_VERIFY(q->hasFocus());
    QTextCursor cursor = q->textCursor();
    cursor.setPosition(12);
    cursor.setPosition(19, QTextCursor::KeepAnchor);
    q->setTextCursor(cursor);
    QCOMPARE(q->textCursor().selectedText(), QStringLiteral("capital"));

    kit::DialogScript script;
    for (int k = 0; k < times; ++k) {
        if (command == Cmd::TextColor)
            script.color(QStringLiteral("Text Color"), QColor(0, 128, 0));
        if (command == Cmd::BackColor)
            script.color(QStringLiteral("Text Background Color"), QColor(255, 255, 0));
        editor->TextTools->formatActions()->action(command)->trigger();
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Decreasing an indent already at the margin changes nothing and is no edit.
    QCOMPARE(PairEdited, command != Cmd::IndentLess);
    // The buttons show the state of the text at the caret.
    kit::RichFormatActions* actions = editor->TextTools->formatActions();
    QCOMPARE(actions->action(Cmd::Bold)->isChecked(), command == Cmd::Bold && times % 2 == 1);
    QCOMPARE(actions->action(Cmd::AlignCenter)->isChecked(), command == Cmd::AlignCenter);
    QCOMPARE(actions->action(Cmd::AlignRight)->isChecked(), command == Cmd::AlignRight);

    // Starts from the style "capital" had before and changes the one field the command affects.
    // For example, GrowFont run twice on a 12-point run expects 14.
    auto expectedStyle = [&] {
        kit::RichTextStyle s = before;
        switch (command) {
        case Cmd::Bold:
            s.bold = times % 2 == 1;
            break;
        case Cmd::Italic:
            s.italic = true;
            break;
        case Cmd::Underline:
            s.underline = true;
            break;
        case Cmd::StrikeOut:
            s.strikeOut = true;
            break;
        case Cmd::GrowFont:
            s.pointSize += times;
            break;
        case Cmd::ShrinkFont:
            s.pointSize -= times;
            break;
        case Cmd::TextColor:
            s.color = QColor(0, 128, 0);
            break;
        case Cmd::BackColor:
            s.background = QColor(255, 255, 0);
            break;
        default:
            break;
        }
        return s;
    };
    auto expectedPara = [&] {
        kit::RichParaStyle p;
        switch (command) {
        case Cmd::AlignCenter:
            p.alignment = kit::RichParaStyle::Align::Center;
            break;
        case Cmd::AlignRight:
            p.alignment = kit::RichParaStyle::Align::Right;
            break;
        case Cmd::IndentMore:
            p.leftIndent = times * kit::RichFormatActions::IndentStep;
            break;
        default:
            break;
        }
        return p;
    };
    // Position 14 lies inside "capital", while 5 and 22 lie before and after it. The where label
    // names the stage that failed.
    auto check = [&](const kit::RichDocument& doc, const char* where) {
        QCOMPARE(doc.plainText(), QStringLiteral("What is the capital of Italy?"));
        const kit::RichTextStyle styled = styleAt(doc, 14);
        if (styled != expectedStyle())
            QFAIL(qPrintable(QStringLiteral("%1: the text style of \"capital\" differs").arg(QLatin1String(where))));
        // The words around keep their style.
        if (styleAt(doc, 5) != before || styleAt(doc, 22) != before)
            QFAIL(qPrintable(QStringLiteral("%1: the neighbours changed").arg(QLatin1String(where))));
        const kit::RichParaStyle para = doc.styles.paraStyles.value(doc.content.blocks.value(0).paraStyle);
        if (para.alignment != expectedPara().alignment || para.leftIndent != expectedPara().leftIndent)
            QFAIL(qPrintable(QStringLiteral("%1: the paragraph style differs").arg(QLatin1String(where))));
    };
    check(q->richDocument(), "box");

    // The CheckSaveAsQZS hook is set to return 1 before the save. DeckModified must be false after
    // BBSaveClick.
    EditorHooks.CheckSaveAsQZS = [] { return 1; };
    editor->BBSaveClick();
    QVERIFY(!DeckModified);
    editor->hide();
    editor.reset();
    FEditor = nullptr;

    // Reopen the deck from its file.
    FreePairData();
    ClearDeckDocuments();
    DeckPath = deckFile;
    LoadStatus = lsOK;
    QVERIFY(LoadQZSFile());
    kit::RichDocument cell;
    // The cell's content refers to styles by index, so the deck's shared style sheet is paired
    // with it before checking.
    cell.styles = DeckDocument.styles;
    cell.content = DeckTable->cell(0, colQuestion).content;
    check(cell, "reloaded deck");
    // RTF (side files, the clipboard) keeps the same.
    const std::optional<kit::RichDocument> rtf = kit::ReadRtf(kit::WriteRtf(cell));
    QVERIFY(rtf);
    check(*rtf, "RTF");
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QM_TEST_MAIN(TestEditorTextTools)
#include "tst_EditorTextTools.moc"
