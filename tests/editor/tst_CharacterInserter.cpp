/*
 * Qt Test suite for the character inserter (TFNGChar) and the insert-symbol command, run against
 * real widgets. init gives every test a fresh private home, settings file, glossary dialog and
 * inserter, and publishes the two windows through the globals FGlossary and FNGChar; cleanup
 * clears those globals before destroying the windows. Data-driven cases check the pure functions
 * that map a code to a character and a screen resolution to a grid layout. Widget cases show
 * windows, click grid cells and compare the text that lands in the focused box. Symbol-dialog
 * cases script each modal run through kit::DialogScript and then check LastCharCode, LastCharset
 * and LastFontName, which carry the choice from one opening to the next.
 */
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/CharacterGrid.h"
#include "editor/EditorHooks.h"
#include "editor/InsertSymbol.h"
#include "editor/TFGlossary.h"
#include "editor/TFNGChar.h"
#include "kit/base/DialogScript.h"
#include "kit/widgets/RichEdit.h"
#include "kit/widgets/WindowPlace.h"
#include "study/StudyHooks.h"
#include "study/TFQuestion.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using namespace qm;

/// The character inserter and the insert-symbol command: which character a code stands for, the
/// inserter's layout, where a click lands, and the symbol dialog's loop and remembered choice.
class TestCharacterInserter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void inserterCharacters_data();
    void inserterCharacters();
    void charsetCharacters_data();
    void charsetCharacters();
    void layoutByResolution_data();
    void layoutByResolution();
    void inserterNeverTakesTheFocus();
    void inserterWindowTakesTheLayoutsHeights_data();
    void inserterWindowTakesTheLayoutsHeights();
    void clickLandsInTheGlossaryDialogsFocusedBox();
    void codeZeroPastesNothing();
    void inserterCentredAndWholeOnScreen_data();
    void inserterCentredAndWholeOnScreen();
    void inserterOpensBesideTheGlossaryDialog_data();
    void inserterOpensBesideTheGlossaryDialog();
    void insertSymbolLoopsUntilClose();
    void insertSymbolDialogIsNotCoveredByTheInserter();
    void lastSymbolSurvivesReopeningTheDeck();
    void fontNameIsKeptUnlessChanged_data();
    void fontNameIsKeptUnlessChanged();
    void questionWindowSymbolButtonFillsTheFocusedBlank();

private:
    // Temporary folder used as the private home and as the settings location; each test gets a new
    // one from init.
    std::unique_ptr<QTemporaryDir> dir;
    // The two windows are owned here, and the globals set in init only point at them.
    std::unique_ptr<TFGlossary> glossary;
    std::unique_ptr<TFNGChar> inserter;
};

void TestCharacterInserter::init()
{
    // The private home and the settings path are switched before ResetSettingsCache, so no
    // settings cached from an earlier test outlive the switch to this test's file.
    ResetProgramState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    test::usePrivateHome(dir->path());
    ProgramSettingsPath = dir->filePath(QStringLiteral("QUIZMARK.INI"));
    ResetSettingsCache();
    EditorHooks = {};
    glossary = std::make_unique<TFGlossary>();
    FGlossary = glossary.get();
    inserter = std::make_unique<TFNGChar>();
    FNGChar = inserter.get();
}

void TestCharacterInserter::cleanup()
{
    // The globals are nulled before the windows are destroyed, so nothing reached through them
    // during destruction finds a dangling pointer.
    FNGChar = nullptr;
    FGlossary = nullptr;
    inserter.reset();
    glossary.reset();
    // questionWindowSymbolButtonFillsTheFocusedBlank installs StudyHooks.InsertSymbol, so the
    // hooks are emptied here as well.
    StudyHooks = {};
    ResetSettingsCache();
}

void TestCharacterInserter::inserterCharacters_data()
{
    // The expected characters follow Windows-1252. Codes below 32 and code 127 give nothing, 0x80
    // to 0x9F follow that code page including its undefined holes such as 0x81 and 0x8D, and 0xA0
    // to 0xFF equal Latin-1.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("character");
    QTest::newRow("0 nothing") << 0 << QString();
    QTest::newRow("31 nothing") << 31 << QString();
    QTest::newRow("space") << 32 << QStringLiteral(" ");
    QTest::newRow("A") << 65 << QStringLiteral("A");
    QTest::newRow("127 nothing") << 127 << QString();
    QTest::newRow("0x80 euro") << 0x80 << QStringLiteral("\u20AC");
    QTest::newRow("0x81 undefined") << 0x81 << QString();
    QTest::newRow("0x8D undefined") << 0x8D << QString();
    QTest::newRow("0x9F Y diaeresis") << 0x9F << QStringLiteral("\u0178");
    QTest::newRow("0xA0 no-break space") << 0xA0 << QStringLiteral("\u00A0");
    QTest::newRow("0xE9 e acute") << 0xE9 << QStringLiteral("\u00E9");
    QTest::newRow("0xFF y diaeresis") << 0xFF << QStringLiteral("\u00FF");
    // -1 falls outside the grid's 0 to 255 cells and still has to give an empty string.
    QTest::newRow("-1 beside the cells") << -1 << QString();
}

void TestCharacterInserter::inserterCharacters()
{
    QFETCH(int, code);
    QFETCH(QString, character);
    QCOMPARE(InserterCharacter(code), character);
}

void TestCharacterInserter::charsetCharacters_data()
{
    // The charset column uses the numbers the row names give. Charset 1 treats the code as a
    // Unicode code point, and the single-byte sets map 0 to 255 through their code page. For
    // example, charset 204 with code 0xC0 gives U+0410, and charset 161 with code 0xE1 gives
    // U+03B1.
    QTest::addColumn<int>("charset");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("character");
    QTest::newRow("default set is Unicode") << 1 << 0x3B1 << QStringLiteral("\u03B1");
    // Under charset 1, 0x85 is a C1 control character, so it gives nothing, like the controls
    // below 32.
    QTest::newRow("Unicode control is nothing") << 1 << 0x85 << QString();
    QTest::newRow("ANSI euro") << 0 << 0x80 << QStringLiteral("\u20AC");
    QTest::newRow("ANSI undefined") << 0 << 0x81 << QString();
    QTest::newRow("Cyrillic A") << 204 << 0xC0 << QStringLiteral("\u0410");
    QTest::newRow("Greek alpha") << 161 << 0xE1 << QStringLiteral("\u03B1");
    QTest::newRow("Greek undefined") << 161 << 0x81 << QString();
    QTest::newRow("Central European S caron") << 238 << 0x8A << QStringLiteral("\u0160");
    // The symbol set does not translate its byte, so 0x61 stays "a".
    QTest::newRow("symbol keeps its byte") << 2 << 0x61 << QStringLiteral("a");
    // A single-byte set has no code above 255, so 0x141 under charset 0 gives nothing.
    QTest::newRow("single byte above 255") << 0 << 0x141 << QString();
}

void TestCharacterInserter::charsetCharacters()
{
    QFETCH(int, charset);
    QFETCH(int, code);
    QFETCH(QString, character);
    QCOMPARE(CharsetCharacter(charset, code), character);
}

void TestCharacterInserter::layoutByResolution_data()
{
    // The rows pin the layout exactly. Cells are 20 px up to 107 dpi and 25 px from 108 dpi. The
    // upper half has 8 rows starting at code 128, and all 256 codes take 16 rows starting at 0.
    // For example, 120 dpi with all codes gives 16 rows of 25 px, a grid 424 high and a window 632
    // high.
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("all256");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("gridHeight");
    QTest::addColumn<int>("windowHeight");
    QTest::addColumn<int>("firstCode");
    QTest::newRow("96 dpi upper half") << 96 << false << 8 << 20 << 171 << 328 << 128;
    QTest::newRow("120 dpi upper half") << 120 << false << 8 << 25 << 213 << 410 << 128;
    QTest::newRow("96 dpi all") << 96 << true << 16 << 20 << 339 << 506 << 0;
    QTest::newRow("120 dpi all") << 120 << true << 16 << 25 << 424 << 632 << 0;
    QTest::newRow("107 dpi is normal") << 107 << false << 8 << 20 << 171 << 328 << 128;
    QTest::newRow("108 dpi is large") << 108 << false << 8 << 25 << 213 << 410 << 128;
}

void TestCharacterInserter::layoutByResolution()
{
    QFETCH(int, dpi);
    QFETCH(bool, all256);
    QFETCH(int, rows);
    QFETCH(int, cell);
    QFETCH(int, gridHeight);
    QFETCH(int, windowHeight);
    QFETCH(int, firstCode);
    // InserterLayout depends only on the resolution and the range, so no window is needed here.
    const InserterMetrics m = InserterLayout(dpi, all256);
    QCOMPARE(m.rows, rows);
    QCOMPARE(m.cell, cell);
    QCOMPARE(m.gridHeight, gridHeight);
    QCOMPARE(m.windowHeight, windowHeight);
    QCOMPARE(m.firstCode, firstCode);
}

void TestCharacterInserter::inserterNeverTakesTheFocus()
{
    // The line edit is shown and made active first. The activeWindow checks that follow then show
    // that neither showing the inserter nor relaying it out took the activation away.
    QLineEdit box;
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    inserter->show();
    QVERIFY(inserter->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(inserter->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(inserter->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(QApplication::activeWindow(), &box);
    // Its grid fills with the upper half at this screen's resolution, and the range switch lays it
    // out again with all 256 codes.
    const int cell = InserterLayout(qRound(inserter->screen()->logicalDotsPerInchY()), false).cell;
    QCOMPARE(inserter->StringGrid1->rows(), 8);
    QCOMPARE(inserter->StringGrid1->cellSize(), cell);
    const int dpi = qRound(inserter->screen()->logicalDotsPerInchY());
    // The grid is 16 columns of cells plus one pixel wide, for example 16 * 20 + 1 = 321 at 96
    // dpi.
    QCOMPARE(inserter->StringGrid1->size(), QSize(16 * cell + 1, InserterLayout(dpi, false).gridHeight));
    // Clicking the range switch sets the global ShowAll256Chars and relays the grid out at once,
    // from code 0 in 16 rows.
    inserter->CBShowAllChar->click();
    QCOMPARE(ShowAll256Chars, 1);
    QCOMPARE(inserter->StringGrid1->rows(), 16);
    QCOMPARE(inserter->StringGrid1->firstCode(), 0);
    // After the relayout the window is still at least as tall as the grid plus the checkbox.
    QVERIFY(inserter->height() >= inserter->StringGrid1->height() + inserter->CBShowAllChar->height());
    QCOMPARE(QApplication::activeWindow(), &box);
}

void TestCharacterInserter::inserterWindowTakesTheLayoutsHeights_data()
{
    QTest::addColumn<bool>("all256");
    QTest::newRow("upper half") << false;
    QTest::newRow("all 256") << true;
}

// The window and its grid are as high as the layout of the screen's resolution says, and the
// range switch gives the other layout's heights at once; the cells fill the grid to its foot.
void TestCharacterInserter::inserterWindowTakesTheLayoutsHeights()
{
    QFETCH(bool, all256);
    // The global is cleared before showing, so the window always opens in the upper-half layout
    // and the checkbox click is what switches it.
    ShowAll256Chars = 0;
    inserter->show();
    QVERIFY(QTest::qWaitForWindowExposed(inserter.get()));
    if (all256)
        inserter->CBShowAllChar->click();
    const InserterMetrics m = InserterLayout(qRound(inserter->screen()->logicalDotsPerInchY()), all256);
    CharacterGrid* grid = inserter->StringGrid1;
    QCOMPARE(inserter->height(), m.windowHeight);
    QCOMPARE(grid->height(), m.gridHeight);
    QCOMPARE(grid->rows(), m.rows);
    // These checks fix the vertical order: Memo1 at the top, then the checkbox, then the grid.
    QVERIFY(inserter->CBShowAllChar->geometry().bottom() < grid->geometry().top());
    QVERIFY(inserter->Memo1->height() > 0);
    QVERIFY(inserter->Memo1->geometry().bottom() < inserter->CBShowAllChar->geometry().top());
    // The last cell's code is 255 in both layouts: 128 + 16 * 8 - 1 for the upper half, and 0 + 16
    // * 16 - 1 for all codes.
    const int last = m.firstCode + 16 * m.rows - 1;
    // Two pixels in from the bottom-right corner is the last pixel of the last cell. At 20 px
    // cells the grid is 321 wide, so x = 319 falls in column 15, which spans 300 to 319.
    QCOMPARE(grid->codeAt(QPoint(grid->width() - 2, grid->height() - 2)), last);
    QCOMPARE(grid->codeAt(grid->cellCentre(last)), last);
    // firstCode + 16 is the first cell of the second row, which checks the row stride of 16 codes.
    QCOMPARE(grid->codeAt(grid->cellCentre(m.firstCode + 16)), m.firstCode + 16);
    inserter->hide();
}

void TestCharacterInserter::clickLandsInTheGlossaryDialogsFocusedBox()
{
    // AFontName and QFontName are given different families, so the grid's font family shows which
    // side was used. GlossaryEditsQuestions = 0 selects the answer side.
    AFontName = QStringLiteral("DejaVu Serif");
    QFontName = QStringLiteral("DejaVu Sans Mono");
    GlossaryEditsQuestions = 0;
    glossary->FormShow();
    glossary->show();
    QVERIFY(QTest::qWaitForWindowActive(glossary.get()));
    glossary->EG[3]->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), glossary->EG[3]);
    glossary->EG[3]->setText(QStringLiteral("ab"));
    // The cursor sits between "a" and "b", so each click inserts at the cursor and moves it on,
    // which gives "a", e acute, euro, "b".
    glossary->EG[3]->setCursorPosition(1);
    glossary->BBCharMapClick();
    QVERIFY(inserter->isVisible());
    // The grid shows the answer font, the side the dialog edits.
    QCOMPARE(inserter->StringGrid1->font().family(), QStringLiteral("DejaVu Serif"));
    CharacterGrid* grid = inserter->StringGrid1;
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellCentre(0xE9));
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellCentre(0x80));
    // An undefined code types nothing.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellCentre(0x81));
    QCOMPARE(glossary->EG[3]->text(), QStringLiteral("a\u00E9\u20ACb"));
    // The next box, EG[4], is checked to be still empty, so the clicks reached only the focused
    // box.
    QVERIFY(glossary->EG[4]->text().isEmpty());
    glossary->reject();
    glossary->hide();
}

void TestCharacterInserter::inserterOpensBesideTheGlossaryDialog_data()
{
    // When true, the inserter is first moved over a glossary box, so a position the user had
    // chosen must still give way.
    QTest::addColumn<bool>("userPutItOver");  // the inserter was left over the dialog's boxes before
    QTest::newRow("first opening") << false;
    QTest::newRow("left over the boxes before") << true;
}

// The inserter types into the dialog's ten boxes: it opens beside the dialog where the screen has
// room, and never over the boxes and their labels.
void TestCharacterInserter::inserterOpensBesideTheGlossaryDialog()
{
    QFETCH(bool, userPutItOver);
    glossary->FormShow();
    glossary->show();
    QVERIFY(QTest::qWaitForWindowExposed(glossary.get()));
    const QRect screen = kit::AvailableArea(glossary.get());
    // The dialog is put in the top-left corner of the available area, which leaves room beside it
    // for the inserter wherever the screen allows.
    glossary->move(screen.topLeft());
    QTRY_COMPARE(glossary->frameGeometry().topLeft(), screen.topLeft());
    if (userPutItOver) {
        inserter->move(glossary->EG[3]->mapToGlobal(QPoint(0, 0)));
        // WA_Moved shows that the move counts as an explicit placement before the inserter is
        // opened.
        QVERIFY(inserter->testAttribute(Qt::WA_Moved));
    }
    glossary->BBCharMapClick();
    QVERIFY(inserter->isVisible());
    QRect boxes;
    // The ten boxes EG[1] to EG[10] and their labels LEG1 to LEG10 are joined into one rectangle
    // in global coordinates. A missing widget fails the test.
    for (int n = 1; n <= 10; ++n) {
        for (const QWidget* w : {static_cast<const QWidget*>(glossary->EG[static_cast<size_t>(n)]),
                                 static_cast<const QWidget*>(glossary->findChild<QLabel*>(QStringLiteral("LEG%1").arg(n)))}) {
            QVERIFY(w);
            boxes |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        }
    }
    const QRect dialog = glossary->frameGeometry();
    const QRect placed = inserter->frameGeometry();
    // The lambda builds the failure message, which reports the inserter's frame, the covered area,
    // and the dialog and screen sizes.
    auto where = [&] {
        return QStringLiteral("inserter %1,%2 %3x%4; boxes %5,%6 %7x%8; dialog %9x%10 on %11x%12")
            .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())
            .arg(boxes.x()).arg(boxes.y()).arg(boxes.width()).arg(boxes.height())
            .arg(dialog.width()).arg(dialog.height()).arg(screen.width()).arg(screen.height());
    };
    QVERIFY2(!placed.intersects(boxes), qPrintable(where()));
    QVERIFY2(screen.contains(placed), qPrintable(where()));
    // Staying clear of the whole dialog is required only when the screen is wide enough for both
    // frames and an 8 px gap. On a narrower screen only the boxes and labels must stay uncovered.
    if (screen.width() >= dialog.width() + placed.width() + 8)
        QVERIFY2(!placed.intersects(dialog), qPrintable(where()));
    glossary->hide();
}

void TestCharacterInserter::inserterCentredAndWholeOnScreen_data()
{
    QTest::addColumn<bool>("leftAtTheBottom"); // the user left it at the screen's bottom right
    QTest::newRow("first opening") << false;
    QTest::newRow("left at the bottom right") << true;
}

// The inserter opens centred on the screen, and all 256 characters, which make it taller, stay
// on the screen wherever it stood.
void TestCharacterInserter::inserterCentredAndWholeOnScreen()
{
    QFETCH(bool, leftAtTheBottom);
    // The global is cleared, so the window opens in the shorter upper-half layout. The checkbox
    // click later makes it taller.
    ShowAll256Chars = 0;
    const QRect screen = kit::AvailableArea(inserter.get());
    if (leftAtTheBottom)
        inserter->move(screen.bottomRight() - QPoint(260, 340));
    inserter->show();
    QVERIFY(QTest::qWaitForWindowExposed(inserter.get()));
    const auto where = [&] {
        const QRect placed = inserter->frameGeometry();
        return QStringLiteral("inserter %1,%2 %3x%4 on %5,%6 %7x%8")
            .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())
            .arg(screen.x()).arg(screen.y()).arg(screen.width()).arg(screen.height());
    };
    if (!leftAtTheBottom)
        QVERIFY2((inserter->frameGeometry().center() - screen.center()).manhattanLength() <= 6, qPrintable(where()));
    QVERIFY2(screen.contains(inserter->frameGeometry()), qPrintable(where()));
    inserter->CBShowAllChar->click();
    QCOMPARE(ShowAll256Chars, 1);
    // QTRY keeps polling because the taller frame may settle only after further events are
    // processed.
    QTRY_VERIFY2(screen.contains(inserter->frameGeometry()), qPrintable(where()));
    // At 96 dpi the full layout is 506 high and the half layout 328, so a height over 400 shows
    // that the full layout took effect.
    QVERIFY(inserter->height() > 400);
    inserter->hide();
}

void TestCharacterInserter::codeZeroPastesNothing()
{
    // Setting the global before the dialog opens the inserter makes the grid start at code 0.
    ShowAll256Chars = 1;
    glossary->FormShow();
    glossary->show();
    QVERIFY(QTest::qWaitForWindowActive(glossary.get()));
    glossary->EG[1]->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), glossary->EG[1]);
    glossary->BBCharMapClick();
    CharacterGrid* grid = inserter->StringGrid1;
    // The grid's top-left pixel belongs to code 0.
    QCOMPARE(grid->codeAt(QPoint(1, 1)), 0);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellCentre(0));
    // Codes 0 and 31 are control codes and type nothing. Code 65 then types "A", which shows that
    // the clicks themselves do reach the box.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellCentre(31));
    QVERIFY(glossary->EG[1]->text().isEmpty());
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellCentre(65));
    QCOMPARE(glossary->EG[1]->text(), QStringLiteral("A"));
    glossary->hide();
}

namespace {

/// A scripted run of the symbol dialog that checks its starting choice, picks code and inserts.
std::function<int(QDialog*)> insertStep(int expectedCode, int code, QString* seen)
{
    // Values are captured by copy, and seen is written through its pointer. Each call appends
    // "code/charset/font " with the code in hex, so a failure message shows every starting choice
    // in order.
    return [=](QDialog* form) {
        auto* d = static_cast<TFInsertSymbol*>(form);
        *seen += QStringLiteral("%1/%2/%3 ").arg(d->charCode(), 0, 16).arg(d->charset()).arg(d->fontName());
        // A wrong starting code rejects without inserting anything, so the mismatch shows up in
        // the test's later checks instead of as an insertion.
        if (d->charCode() != expectedCode)
            return int(QDialog::Rejected);
        // The code is set through the spin box, and Insert is clicked. The dialog's result then
        // becomes the step's return value.
        d->SECode->setValue(code);
        d->BBInsert->click();
        return d->result();
    };
}

} // namespace

void TestCharacterInserter::insertSymbolLoopsUntilClose()
{
    // The remembered choice is set before the first opening, so the first step can check that it
    // starts there.
    LastCharCode = 0x3B1;
    LastFontName = QStringLiteral("DejaVu Serif");
    LastCharset = 1;
    QWidget window;
    auto* box = new kit::RichEdit(&window);
    box->setPlainText(QStringLiteral("[]"));
    QTextCursor c = box->textCursor();
    // The cursor goes between the brackets, so the symbols must land inside them.
    c.setPosition(1);
    box->setTextCursor(c);
    // The character format at the cursor is saved, so the test can check afterwards that the box
    // returned to its own style.
    const QTextCharFormat before = box->currentCharFormat();

    QString seen;
    kit::DialogScript script;
    // runInsertSymbol opens the dialog again after each insert until Close is pressed. Each step
    // expects the code inserted last as its starting choice: alpha, then alpha again, then beta,
    // and the fourth opening must start at gamma before it closes.
    script.modal(QStringLiteral("Insert Symbol"), insertStep(0x3B1, 0x3B1, &seen))
        .modal(QStringLiteral("Insert Symbol"), insertStep(0x3B1, 0x3B2, &seen))
        .modal(QStringLiteral("Insert Symbol"), insertStep(0x3B2, 0x3B3, &seen))
        .modal(QStringLiteral("Insert Symbol"), [&seen](QDialog* form) {
            auto* d = static_cast<TFInsertSymbol*>(form);
            seen += QStringLiteral("%1 ").arg(d->charCode(), 0, 16);
            d->BBClose->click();
            return d->result();
        });
    runInsertSymbol(&window, box);
    QVERIFY2(script.done(), qPrintable(script.why() + QLatin1Char(' ') + seen));
    QCOMPARE(box->toPlainText(), QStringLiteral("[\u03B1\u03B2\u03B3]"));
    QCOMPARE(LastCharCode, 0x3B3);
    QCOMPARE(LastCharset, 1);
    // Only the closing step appends the bare code with a trailing space, so this shows that the
    // fourth opening started at 0x3B3.
    QVERIFY(seen.endsWith(QStringLiteral("3b3 ")));
    // The symbols keep the chosen font; the box's own style is current again afterwards.
    const kit::RichDocument doc = box->richDocument();
    // At least one text style in the document must use the remembered font family.
    bool inFont = false;
    for (const kit::RichTextStyle& style : doc.styles.textStyles)
        inFont = inFont || style.fontFamily == LastFontName;
    QVERIFY(inFont);
    QCOMPARE(box->currentCharFormat().fontFamilies(), before.fontFamilies());
}

void TestCharacterInserter::insertSymbolDialogIsNotCoveredByTheInserter()
{
    // The inserter open in the middle of the screen, over the editor: where the dialog would open.
    // Where the screen has room the dialog opens beside the inserter; where it has none (the test
    // screen is small) the inserter steps aside while the dialog is open.
    QWidget window;
    const QRect screen = kit::AvailableArea(&window);
    // The editor window fills the available area minus a 20 px margin, so the inserter moved to
    // the centre lies over it.
    window.setGeometry(screen.adjusted(20, 20, -20, -20));
    auto* box = new kit::RichEdit(&window);
    window.show();
    inserter->show();
    inserter->move(screen.center() - QPoint(inserter->width() / 2, inserter->height() / 2));
    QVERIFY(QTest::qWaitForWindowExposed(inserter.get()));
    const QRect inserterFrame = inserter->frameGeometry();
    QRect dialogFrame;
    bool inserterShown = true;
    kit::DialogScript script;
    // The step runs while the dialog is open. It records the dialog's frame and whether the
    // inserter is visible, and then closes the dialog.
    script.modal(QStringLiteral("Insert Symbol"), [&](QDialog* form) {
        dialogFrame = form->frameGeometry();
        inserterShown = inserter->isVisible();
        return int(QDialog::Rejected);
    });
    runInsertSymbol(&window, box);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY2(!inserterShown || !dialogFrame.intersects(inserterFrame),
             qPrintable(QStringLiteral("dialog ") + test::rectText(dialogFrame) +
                        QStringLiteral(" under the inserter ") + test::rectText(inserterFrame)));
    // The check counts room on either axis: both frames plus an 8 px gap must fit across the
    // screen's width or down its height. The inserter must stay shown exactly when there is such
    // room.
    const bool roomBeside = screen.width() >= dialogFrame.width() + inserterFrame.width() + 8 ||
                            screen.height() >= dialogFrame.height() + inserterFrame.height() + 8;
    QCOMPARE(inserterShown, roomBeside);
    // Afterwards the inserter is back where it was, for the next character.
    QVERIFY(inserter->isVisible());
    // The frame must match exactly, so stepping aside must not leave the inserter shifted.
    QCOMPARE(inserter->frameGeometry(), inserterFrame);
}

void TestCharacterInserter::fontNameIsKeptUnlessChanged_data()
{
    QTest::addColumn<QString>("lastFont");
    // An empty picked value means the font list is left alone.
    QTest::addColumn<QString>("picked"); // empty: the user leaves the font list alone
    QTest::addColumn<QString>("stored");
    // A font this machine lacks (the deck may come from elsewhere, and "Arial" is the default)
    // is shown as its stand-in, but the deck keeps the name it asked for.
    QTest::newRow("missing font kept") << "Qm Missing Font" << "" << "Qm Missing Font";
    QTest::newRow("default font kept") << "Arial" << "" << "Arial";
    QTest::newRow("installed font kept") << "DejaVu Serif" << "" << "DejaVu Serif";
    QTest::newRow("another font picked") << "Qm Missing Font" << "DejaVu Serif" << "DejaVu Serif";
}

void TestCharacterInserter::fontNameIsKeptUnlessChanged()
{
    QFETCH(QString, lastFont);
    QFETCH(QString, picked);
    QFETCH(QString, stored);
    // Code 0xE9 under charset 1 is inserted as e acute by the first step.
    LastCharCode = 0xE9;
    LastFontName = lastFont;
    LastCharset = 1;
    QWidget window;
    auto* box = new kit::RichEdit(&window);
    kit::DialogScript script;
    // The first step changes the font only when the row names one, then inserts. The second step
    // rejects, which ends the loop.
    script
        .modal(QStringLiteral("Insert Symbol"),
               [picked](QDialog* form) {
                   auto* d = static_cast<TFInsertSymbol*>(form);
                   if (!picked.isEmpty())
                       d->CBFont->setCurrentFont(QFont(picked));
                   d->BBInsert->click();
                   return d->result();
               })
        .modal(QStringLiteral("Insert Symbol"), [](QDialog* form) {
            static_cast<TFInsertSymbol*>(form)->reject();
            return int(QDialog::Rejected);
        });
    runInsertSymbol(&window, box);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(box->toPlainText(), QStringLiteral("\u00E9"));
    // The remembered name is the stored column: the deck's requested name unless another font was
    // picked.
    QCOMPARE(LastFontName, stored);
    QStringList families;
    for (const kit::RichTextStyle& style : box->richDocument().styles.textStyles)
        families << style.fontFamily;
    // The inserted text must carry the stored family in one of the document's styles. The failure
    // message lists all the families found.
    QVERIFY2(families.contains(stored), qPrintable(families.join(QLatin1Char(','))));
}

void TestCharacterInserter::lastSymbolSurvivesReopeningTheDeck()
{
    // The deck options and the statistics share one file in the temporary folder, which
    // WriteFileOptions and ReadFileOptions then use.
    DeckSettingsPath = dir->filePath(QStringLiteral("deck.qzd"));
    StatsFilePath = DeckSettingsPath;
    LastCharCode = 0x41;
    LastFontName = QStringLiteral("DejaVu Sans");
    LastCharset = 204;
    QLineEdit box;
    QString seen;
    {
        kit::DialogScript script;
        // The first opening starts at 0x41 under charset 204 and inserts 0xC1. Under charset 204
        // that byte is U+0411, which the check after the block expects in the line edit.
        script.modal(QStringLiteral("Insert Symbol"), insertStep(0x41, 0xC1, &seen))
            .modal(QStringLiteral("Insert Symbol"), [](QDialog* form) {
                static_cast<TFInsertSymbol*>(form)->reject();
                return int(QDialog::Rejected);
            });
        // No parent window is passed, and the target is a plain QLineEdit rather than a rich edit.
        runInsertSymbol(nullptr, &box);
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    QCOMPARE(box.text(), QStringLiteral("\u0411"));
    // The deck closes (its options are written) and opens again.
    QVERIFY(WriteFileOptions(false));
    // The globals are overwritten, so only reading the options back can bring the remembered
    // values back.
    LastCharCode = 100;
    LastFontName = QStringLiteral("Arial");
    LastCharset = 1;
    QVERIFY(ReadFileOptions());
    QCOMPARE(LastCharCode, 0xC1);
    QCOMPARE(LastCharset, 204);
    QCOMPARE(LastFontName, QStringLiteral("DejaVu Sans"));
    kit::DialogScript script;
    // The reopened dialog must start at the restored code and charset, reported as "c1/204".
    script.modal(QStringLiteral("Insert Symbol"), [&seen](QDialog* form) {
        auto* d = static_cast<TFInsertSymbol*>(form);
        seen = QStringLiteral("%1/%2").arg(d->charCode(), 0, 16).arg(d->charset());
        return int(QDialog::Rejected);
    });
    runInsertSymbol(nullptr, &box);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(seen, QStringLiteral("c1/204"));
}

void TestCharacterInserter::questionWindowSymbolButtonFillsTheFocusedBlank()
{
    // The hook connects the question window's symbol button to the same command the editor uses.
    StudyHooks.InsertSymbol = &runInsertSymbol;
    // With multiple fill-in answers, the question window has several blank boxes in EFIM, and the
    // third one gets the focus.
    PairIsMultiFillIn = true;
    LastCharCode = 0xE9;
    LastCharset = 1;
    LastFontName = QStringLiteral("DejaVu Sans");
    TFQuestion question;
    question.show();
    QVERIFY(QTest::qWaitForWindowActive(&question));
    question.CO->show();
    question.EFIM[2]->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), question.EFIM[2]);
    QString seen;
    kit::DialogScript script;
    script.modal(QStringLiteral("Insert Symbol"), insertStep(0xE9, 0xE9, &seen))
        .modal(QStringLiteral("Insert Symbol"), [](QDialog*) { return int(QDialog::Rejected); });
    question.SBNGCharC->click();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(question.EFIM[2]->text(), QStringLiteral("\u00E9"));
    // The first blank must stay empty, so only the focused blank receives the symbol.
    QVERIFY(question.EFIM[1]->text().isEmpty());
    question.hide();
}

QM_TEST_MAIN(TestCharacterInserter)
#include "tst_CharacterInserter.moc"
