// The pair editor's Table View and QuickDeck pages, offscreen: what the table shows for each kind
// of pair, the load-time warning, going to a clicked pair, the font and one-line options, and
// typing pair after pair with Tab.

#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/EditorHooks.h"
#include "editor/PairCellDelegate.h"
#include "editor/PairTableModel.h"
#include "editor/PairTableView.h"
#include "editor/TFEditor.h"
#include "kit/base/DialogScript.h"
#include "kit/base/IniFile.h"
#include "kit/widgets/RichEdit.h"
#include "main/TFWarningDlg.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QTextBlock>
#include <QTextLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <memory>

using namespace qm;

namespace {

/// A deck of the given pairs ("Q<n>=..." and "A<n>=..." lines) under a header.
QByteArray deckOf(const QList<QByteArray>& lines)
{
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    for (const QByteArray& line : lines)
        source += line + "\r\n";
    return source;
}

QByteArray simpleDeck(int pairs)
{
    QList<QByteArray> lines;
    for (int n = 1; n <= pairs; ++n) {
        const QByteArray k = QByteArray::number(n);
        lines << "Q" + k + "=question " + k << "A" + k + "=answer " + k;
    }
    return deckOf(lines);
}

// Writes plain text straight into the loaded deck's cell; pairNo counts from 1 and the table row
// from 0, so pair 5 is row 4. Tests use it for states the source lines do not set up, such as
// choice 1 of pair 5 left empty while its later choices stay filled.
void setCellText(int pairNo, int column, const QString& text)
{
    DeckTable->cell(pairNo - 1, column).content = kit::RichContent::fromPlainText(text);
}

} // namespace

// Each test slot runs between init and cleanup. It gets a fresh temporary directory for the deck,
// its companion file and the program INI, and the program's globals are reset around it.
class TestTableView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void marks_data();
    void marks();
    void textColumnWidth_data();
    void textColumnWidth();
    void narrowViewKeepsPositiveWidths();
    void loadWarning_data();
    void loadWarning();
    void warningOncePerLoad();
    void rowClickGoesToPair_data();
    void rowClickGoesToPair();
    void headerClickIsIgnored();
    void savedEditShowsInTable();
    void fontSizeAndOneLine();
    void documentsOnlyForRowsInSight();
    void quickDeckTab_data();
    void quickDeckTab();
    void quickDeckTabOnLastPairAddsPair();
    void enteringQuickDeckQuestionStopsPageReset();
    void oneLineShowsTheTextBesideAPicture_data();
    void oneLineShowsTheTextBesideAPicture();

private:
    // Writes the source into the temporary directory and points the deck globals at it. It then
    // writes new companion options and loads the deck, and checks that the load asks for the Table
    // View to be rebuilt.
    void openDeck(const QByteArray& source, const QString& name = QStringLiteral("marks.qzs"));
    void createEditor();
    // Makes pair n current and shows the editor, creating it on first use; AddingPair is cleared
    // so the pair shown is an existing one.
    void showPair(int n);
    void installCloseAndReopen();
    // The editor's table widget, its model, and the displayed text of one cell; cell() takes a
    // 1-based pair number, so cell(6, ptcQuestion) reads model row 5.
    PairTableView* view() const { return m_editor->RichViewEdit1; }
    PairTableModel* model() const { return m_editor->RichViewEdit1->pairModel(); }
    QString cell(int pairNo, int column) const { return model()->data(model()->index(pairNo - 1, column)).toString(); }

    // The members are destroyed in reverse order, so the editor goes before the warning dialog and
    // the temporary directory holding the deck.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFWarningDlg> m_warning;
    std::unique_ptr<TFEditor> m_editor;
};

void TestTableView::init()
{
    // Replacing the pointer deletes the previous test's directory before this test writes
    // anything.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    ResetProgramState();
    FreePairData();
    ClearDeckDocuments();
    test::usePrivateHome(m_dir->path());
    Today = 20261212;
    // The program INI lives in the temporary directory, so a test that ticks an option can read
    // the value back from this file.
    ProgramSettingsPath = m_dir->filePath(QStringLiteral("QUIZMARK.INI"));
    // Clears cached settings once ProgramSettingsPath points at the new file.
    ResetSettingsCache();
    SharedFilesDir = m_dir->filePath(QStringLiteral("shared"));
    EditorHooks = EditorHooksSet{};
    // The editor opens where it was left: the Table View of a new window.
    OpenToRavevAdid = 0;
    // Page reset starts off; enteringQuickDeckQuestionStopsPageReset turns it on itself.
    AutoResetPage = 0;
    // A warning dialog owned by the test; loadWarning checks that its CBDisable is still unticked
    // after the scripted dialog was answered.
    m_warning = std::make_unique<TFWarningDlg>();
}

void TestTableView::cleanup()
{
    // The editor is destroyed first. FEditor holds a raw pointer to it, so it is cleared right
    // after, so that no global keeps the freed window.
    m_editor.reset();
    FEditor = nullptr;
    m_warning.reset();
    DeckOpen = false;
    FreePairData();
    ClearDeckDocuments();
    EditorHooks = EditorHooksSet{};
}

void TestTableView::openDeck(const QByteArray& source, const QString& name)
{
    const QString path = m_dir->filePath(name);
    test::writeFile(path, source);
    DeckPath = path;
    DeckDir = QFileInfo(path).absolutePath() + QLatin1Char('/');
    FileKind = fkSource;
    // Options and statistics share the companion file beside the deck.
    DeckSettingsPath = CompanionPathFor(path);
    StatsFilePath = DeckSettingsPath;
    // NewDeckSettings is true only while the options are first written and the deck is loaded, and
    // it is cleared again before the test goes on.
    NewDeckSettings = true;
    QVERIFY(WriteFileOptions(false));
    LoadStatus = lsOK;
    QVERIFY(LoadQZSFile());
    QCOMPARE(LoadStatus, lsOK);
    NewDeckSettings = false;
    DeckOpen = true;
    // A fresh load must mark the Table View for rebuilding; every table test depends on the rows
    // coming from this load.
    QVERIFY(TableViewReload);
}

void TestTableView::createEditor()
{
    m_editor = std::make_unique<TFEditor>();
    FEditor = m_editor.get();
    // Cleared after construction so that no plain-format warning dialog is pending when the editor
    // is shown.
    PlainFormatWarningDue = false;
}

void TestTableView::showPair(int n)
{
    CurrentPairNo = n;
    AddingPair = false;
    if (!m_editor)
        createEditor();
    // Hiding first means the show always goes through the editor's show handling, even when the
    // editor is already visible from an earlier showPair.
    m_editor->hide();
    m_editor->show();
    QVERIFY(m_editor->isVisible());
}

void TestTableView::installCloseAndReopen()
{
    // Saves the open deck to its rich-text source and a new companion, then drops the pair data.
    // If the save fails it returns early and leaves the deck open.
    EditorHooks.ExitDeck = [] {
        kit::IniFile companion = NewCompanionFile(false);
        if (!SaveQZSFile(RichTextSource, companion))
            return;
        FreePairData();
        ClearDeckDocuments();
        DeckOpen = false;
    };
    // Reloads from the same DeckPath; DeckOpen is true only when the load succeeds and reports
    // lsOK.
    EditorHooks.OpenDeck = [] {
        LoadStatus = lsOK;
        DeckOpen = LoadQZSFile() && LoadStatus == lsOK;
    };
}

// ---------------------------------------------------------------- what the table shows

void TestTableView::marks_data()
{
    QTest::addColumn<int>("pair");
    QTest::addColumn<bool>("graphics");
    QTest::addColumn<bool>("media");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QColor>("typeColour");
    const QColor sky = PairTableModel::skyBlue();
    const QColor green = PairTableModel::moneyGreen();
    const QColor silver = PairTableModel::silver();
    const QString yes = QStringLiteral("Y");
    const QString no;
    // Columns: pair number, the graphics and media switches, then the expected Type, A/F and H/C
    // texts and the Type cell's colour. In these rows every choice type (T/F, Y/N, MC) shows sky
    // blue, every fill-in type shows money green, and every standard pair shows silver.
    QTest::newRow("standard") << 1 << true << true << QStringLiteral("STD") << no << no << silver;
    QTest::newRow("true/false: its first choice is filled")
        << 2 << true << true << QStringLiteral("T/F") << no << no << sky;
    QTest::newRow("yes/no") << 3 << true << true << QStringLiteral("Y/N") << no << no << sky;
    QTest::newRow("multiple choice") << 4 << true << true << QStringLiteral("MC") << no << no << sky;
    // Pair 5 has its first choice emptied after loading, so its type reads STD even though choices
    // 2 and on are filled.
    QTest::newRow("empty choice 1, later choices filled")
        << 5 << true << true << QStringLiteral("STD") << no << no << silver;
    QTest::newRow("fill-in") << 6 << true << true << QStringLiteral("FIB") << no << no << green;
    QTest::newRow("multiple fill-in") << 7 << true << true << QStringLiteral("MFIB") << no << no << green;
    // Pair 8 keeps its fill-in type when only choice 2 holds text.
    QTest::newRow("fill-in, empty choice 1, choice 2 filled")
        << 8 << true << true << QStringLiteral("FIB") << no << no << green;
    // Picture and media marks come from side files named from the deck's base name, the side, and
    // the pair number. Pair 9's answer file is MARKSA9.JPG.
    QTest::newRow("pasted answer picture only") << 9 << true << true << QStringLiteral("STD") << yes << no << silver;
    // Hint 2 alone leaves H/C empty, while comment 1 alone or hint 1 alone gives Y.
    QTest::newRow("only hint 2") << 10 << true << true << QStringLiteral("STD") << no << no << silver;
    QTest::newRow("only comment 1") << 11 << true << true << QStringLiteral("STD") << no << yes << silver;
    QTest::newRow("only hint 1") << 12 << true << true << QStringLiteral("STD") << no << yes << silver;
    QTest::newRow("picture name") << 13 << true << true << QStringLiteral("STD") << yes << no << silver;
    // The same pair 13 as the row before, with graphics off: its picture name no longer marks A/F.
    QTest::newRow("picture name, graphics off") << 13 << false << true << QStringLiteral("STD") << no << no << silver;
    // The side file is written as marksq14.rtf, all lower case, and still marks the pair.
    QTest::newRow("question RTF side file in lower case")
        << 14 << true << true << QStringLiteral("STD") << yes << no << silver;
    QTest::newRow("answer media name") << 15 << true << true << QStringLiteral("STD") << yes << no << silver;
    QTest::newRow("answer media name, media off") << 15 << true << false << QStringLiteral("STD") << no << no << silver;
    // A recorded question sound marks A/F even with graphics and media both off.
    QTest::newRow("recorded question sound") << 16 << false << false << QStringLiteral("STD") << yes << no << silver;
}

void TestTableView::marks()
{
    QFETCH(int, pair);
    QFETCH(bool, graphics);
    QFETCH(bool, media);
    openDeck(deckOf({"Q1=A plain question",
                     "A1=A plain answer",
                     "Q2=<MC1>TrueFalse Pair%The sun is a star.",
                     "A2=<FIB>A%True",
                     "Q3=<MC1>YesNo Pair%Is ice cold?",
                     "A3=<FIB>Y%Yes",
                     "Q4=<MC1>red<MC2>blue%Which colour?",
                     "A4=<FIB>1%Red",
                     "Q5=<MC1>x<MC2>y%Choice 1 is cleared below",
                     "A5=<FIB>2%y",
                     "Q6=<FIB>%The capital of France is ____",
                     "A6=<MC1>Paris%Paris",
                     "Q7=<FCO>%Two colours: ____ and ____",
                     "A7=<MC1>white<MC2>red%White and red",
                     "Q8=<FIB>%Choice 2 is set below",
                     "A8=<MC1>x%x",
                     "Q9=A pasted picture",
                     "A9=Its answer",
                     "Q10=Hint 2 is set below",
                     "A10=x",
                     "Q11=Only a comment",
                     "A11=<HNT>A comment%x",
                     "Q12=<HNT>A hint%Only a hint",
                     "A12=x",
                     "Q13=<BMP>map.bmp%A picture",
                     "A13=x",
                     "Q14=An RTF side file",
                     "A14=x",
                     "Q15=A media answer",
                     "A15=<WAV>bell.wav%x",
                     "Q16=A recorded sound",
                     "A16=x"}));
    // These edits go into the loaded table after the load, so they reach the view only through the
    // rebuild that showing the editor does.
    setCellText(5, colChoice1, QString());
    setCellText(8, colChoice2, QStringLiteral("later"));
    setCellText(10, colHint2, QStringLiteral("second hint"));
    // The side files are written after loading, so the A/F marks are found when the table is
    // built, not when the deck is parsed.
    test::writeFile(m_dir->filePath(QStringLiteral("MARKSA9.JPG")), QByteArray("\xFF\xD8\xFF\xD9"));
    test::writeFile(m_dir->filePath(QStringLiteral("marksq14.rtf")), QByteArray("{\\rtf1 x}"));
    test::writeFile(m_dir->filePath(QStringLiteral("MARKSQ16.WAV")), QByteArray("RIFF"));
    EnableGraphics = graphics ? 1 : 0;
    EnableAudioVideo = media ? 1 : 0;
    showPair(1);
    // A new window opens on the Table View because init set OpenToRavevAdid to 0.
    QCOMPARE(m_editor->Notebook->currentIndex(), int(TFEditor::pgTableView));
    QVERIFY(view()->isVisible());
    QCOMPARE(model()->rowCount(), 16);
    QCOMPARE(cell(pair, ptcPair), QString::number(pair));
    QTEST(cell(pair, ptcType), "type");
    QTEST(cell(pair, ptcFiles), "files");
    QTEST(cell(pair, ptcNotes), "notes");
    QTEST(model()->data(model()->index(pair - 1, ptcType), Qt::BackgroundRole).value<QColor>(), "typeColour");
    QFETCH(QString, files);
    // The A/F cell is sky blue exactly when it is marked; an unmarked cell has an invalid QColor,
    // meaning no background.
    QCOMPARE(model()->data(model()->index(pair - 1, ptcFiles), Qt::BackgroundRole).value<QColor>(),
             files.isEmpty() ? QColor() : PairTableModel::skyBlue());
    QCOMPARE(model()->headerData(ptcQuestion, Qt::Horizontal).toString(), QStringLiteral("Question"));
    // The text columns show the plain text of the deck's question and answer cells.
    QCOMPARE(cell(pair, ptcQuestion), DeckTable->cell(pair - 1, colQuestion).content.plainText());
    QCOMPARE(cell(pair, ptcAnswer), DeckTable->cell(pair - 1, colAnswer).content.plainText());
    // Building the table leaves the editor's own pair as it was.
    QCOMPARE(m_editor->QMemo->plainTextCRLF(), QStringLiteral("A plain question"));
    QVERIFY(QJPGFile.endsWith(QStringLiteral("MARKSQ1.JPG")));
}

void TestTableView::textColumnWidth_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("width");
    // The figures fit a split of whatever is left after 214 pixels of narrow columns into two
    // equal text columns, with integer division. For 600, (600 - 214) / 2 = 193. For 601, 387 / 2
    // truncates to 193, and for 294, 80 / 2 = 40.
    QTest::newRow("group of 600") << 600 << 193;
    QTest::newRow("odd width truncates") << 601 << 193;
    QTest::newRow("just wide enough") << 294 << 40;
    // At 214 or below nothing is left, so the width falls back to MinTextColumnWidth; zero and
    // negative page widths do the same.
    QTest::newRow("narrower than the narrow columns") << 214 << MinTextColumnWidth;
    QTest::newRow("no width at all") << 0 << MinTextColumnWidth;
    QTest::newRow("negative") << -300 << MinTextColumnWidth;
}

void TestTableView::textColumnWidth()
{
    QFETCH(int, page);
    QTEST(TableTextColumnWidth(page), "width");
}

void TestTableView::narrowViewKeepsPositiveWidths()
{
    openDeck(simpleDeck(5));
    showPair(2);
    PairTableView* table = view();
    // A view 30 pixels wide is far narrower than its columns; every column must still keep at
    // least 40 pixels.
    table->resize(30, 200);
    for (int column = 0; column < PairTableColumnCount; ++column)
        QVERIFY2(table->columnWidth(column) >= 40, qPrintable(QString::number(column)));
    // Once wide again, the question and answer columns share the spare width equally.
    table->resize(900, 300);
    QVERIFY(table->columnWidth(ptcQuestion) > 300);
    QCOMPARE(table->columnWidth(ptcQuestion), table->columnWidth(ptcAnswer));
}

// ---------------------------------------------------------------- the load-time warning

void TestTableView::loadWarning_data()
{
    QTest::addColumn<int>("pairs");
    // The warning is due when a deck has more than 200 pairs or its file is over 1,000,000 bytes;
    // either limit alone is enough. The ten-character flags string holds the warning switches, and
    // its seventh character turns this warning off.
    QTest::addColumn<qint64>("fileSize"); // 0: as written
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("flagsAfter");
    const QString on = QStringLiteral("1111111111");
    QTest::newRow("200 pairs") << 200 << qint64(0) << on << false << false << on;
    QTest::newRow("201 pairs") << 201 << qint64(0) << on << false << true << on;
    QTest::newRow("file of 1,000,000 bytes") << 5 << qint64(1000000) << on << false << false << on;
    QTest::newRow("file of 1,000,001 bytes") << 5 << qint64(1000001) << on << false << true << on;
    QTest::newRow("200 pairs in 1,000,000 bytes") << 200 << qint64(1000000) << on << false << false << on;
    QTest::newRow("ticked: slot 7 off, the others kept")
        << 201 << qint64(0) << QStringLiteral("1011111101") << true << true << QStringLiteral("1011110101");
    // With the seventh character already 0, 201 pairs bring no dialog, so the script expects none.
    QTest::newRow("slot 7 off") << 201 << qint64(0) << QStringLiteral("1111110111") << false << false
                                << QStringLiteral("1111110111");
}

void TestTableView::loadWarning()
{
    QFETCH(int, pairs);
    QFETCH(qint64, fileSize);
    QFETCH(QString, flags);
    QFETCH(bool, tick);
    QFETCH(bool, shown);
    openDeck(simpleDeck(pairs));
    // Padding is added after the load, so the pair count is unchanged and only the file size seen
    // when the table is shown moves past the limit.
    if (fileSize > 0) {
        // Trailing blank lines bring the file to the size; the pairs are already loaded.
        QFile file(DeckPath);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.size() < fileSize);
        // Writes exactly the missing number of newlines. For 5 small pairs and 1,000,001 bytes,
        // this is everything beyond the written source.
        QVERIFY(file.write(QByteArray(fileSize - file.size(), '\n')) > 0);
        file.close();
        QCOMPARE(QFileInfo(DeckPath).size(), fileSize);
    }
    WarningDlgEnable = flags;
    kit::DialogScript script;
    // Answers the dialog only if it is a TFWarningDlg with the expected opening text, ticking its
    // box as the row asks; anything else is rejected.
    if (shown)
        script.modal(QStringLiteral("Table View Load Times"), [tick](QDialog* dialog) {
            auto* warning = qobject_cast<TFWarningDlg*>(dialog);
            if (!warning)
                return int(QDialog::Rejected);
            if (!warning->Memo1->toPlainText().startsWith(QStringLiteral("For large and/or complex decks")))
                return int(QDialog::Rejected);
            warning->CBDisable->setChecked(tick);
            return int(QDialog::Accepted);
        });
    showPair(1);
    // done() reports whether the dialogs met matched the script. A script with nothing queued, as
    // in the rows where no warning is shown, expects no dialog at all.
    QVERIFY2(script.done(), qPrintable(script.why()));
    QTEST(WarningDlgEnable, "flagsAfter");
    QCOMPARE(model()->rowCount(), pairs);
    // The test's own dialog from init stays unticked; the tick went to the dialog the editor
    // showed.
    QVERIFY(!m_warning->CBDisable->isChecked());
}

void TestTableView::warningOncePerLoad()
{
    // 250 pairs is over the 200-pair limit, so the first showing warns once.
    openDeck(simpleDeck(250));
    {
        kit::DialogScript script;
        script.modal(QStringLiteral("Table View Load Times"), [](QDialog*) { return int(QDialog::Accepted); });
        showPair(1);
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    // Moving between pairs, saving one, leaving the page and coming back: no second warning.
    kit::DialogScript quiet;
    showPair(7);
    m_editor->QMemo->setPlainText(QStringLiteral("an edit"));
    // Moving up from pair 7 saves its edit and makes pair 8 current, without a second warning.
    m_editor->BBUp->click();
    QCOMPARE(CurrentPairNo, 8);
    // Leaving the Table View and coming back rebuilds it with pair 7's saved question, still
    // without a warning.
    m_editor->Notebook->setCurrentIndex(TFEditor::pgQuestion);
    m_editor->Notebook->setCurrentIndex(TFEditor::pgTableView);
    QVERIFY2(quiet.done(), qPrintable(quiet.why()));
    QCOMPARE(cell(7, ptcQuestion), QStringLiteral("an edit"));
}

// ---------------------------------------------------------------- clicks

void TestTableView::rowClickGoesToPair_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("page");
    // A click without Shift keeps the Table View whatever the column. With Shift, the column picks
    // the page: A/F opens Files, H/C opens Hints, and the text columns open the question or answer
    // page, while pair number and type stay on the table.
    QTest::newRow("pair number") << int(ptcPair) << false << int(TFEditor::pgTableView);
    QTest::newRow("question") << int(ptcQuestion) << false << int(TFEditor::pgTableView);
    QTest::newRow("shift on the pair number") << int(ptcPair) << true << int(TFEditor::pgTableView);
    QTest::newRow("shift on the type") << int(ptcType) << true << int(TFEditor::pgTableView);
    QTest::newRow("shift on A/F") << int(ptcFiles) << true << int(TFEditor::pgFiles);
    QTest::newRow("shift on H/C") << int(ptcNotes) << true << int(TFEditor::pgHints);
    QTest::newRow("shift on the question") << int(ptcQuestion) << true << int(TFEditor::pgQuestion);
    QTest::newRow("shift on the answer") << int(ptcAnswer) << true << int(TFEditor::pgAnswer);
}

void TestTableView::rowClickGoesToPair()
{
    QFETCH(int, column);
    QFETCH(bool, shift);
    openDeck(simpleDeck(30));
    showPair(2);
    // The current pair's row is selected and at the top.
    QCOMPARE(view()->selectionModel()->selectedRows().value(0).row(), 1);
    QCOMPARE(view()->rowAt(0), 1);
    // An unsaved edit of pair 2; the click must save it before moving to pair 6.
    m_editor->AMemo->setPlainText(QStringLiteral("edited before the click"));
    kit::DialogScript script;
    const QRect target = view()->visualRect(model()->index(5, column));
    // The click is only meaningful if row 5's cell is actually in sight in the viewport.
    QVERIFY(view()->viewport()->rect().contains(target.center()));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, target.center());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(CurrentPairNo, 6);
    QVERIFY(m_editor->isVisible());
    QCOMPARE(m_editor->QMemo->plainTextCRLF(), QStringLiteral("question 6"));
    QVERIFY(m_editor->windowTitle().startsWith(QStringLiteral("Quizmark Q&A Editor - Editing Pair 6 Of 30")));
    // Going to a pair by click leaves the go-to box empty.
    QVERIFY(m_editor->EGoToPair->text().isEmpty());
    QTEST(m_editor->Notebook->currentIndex(), "page");
    // The edit of the pair left was saved first, and the table shows it.
    QCOMPARE(DeckTable->cell(1, colAnswer).content.plainText(), QStringLiteral("edited before the click"));
    // The table is refreshed with the saved edit, in pair 2's row.
    QCOMPARE(cell(2, ptcAnswer), QStringLiteral("edited before the click"));
    // Only a plain click stays on the table, with the clicked pair's row selected and scrolled to
    // the top.
    if (!shift) {
        QCOMPARE(view()->selectionModel()->selectedRows().value(0).row(), 5);
        QCOMPARE(view()->rowAt(0), 5);
    }
}

void TestTableView::headerClickIsIgnored()
{
    openDeck(simpleDeck(10));
    showPair(3);
    // An empty script: a header click must not raise the go-to's "Error" message or any other
    // dialog.
    kit::DialogScript script; // no "Error" message: nothing is asked of the go-to
    QHeaderView* header = view()->horizontalHeader();
    QVERIFY(header->isVisible());
    // Both plain and Shift clicks are tried on the pair-number and question headers; none of them
    // changes the pair, the page or the selection.
    for (int column : {int(ptcPair), int(ptcQuestion)}) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(CurrentPairNo, 3);
    QCOMPARE(m_editor->Notebook->currentIndex(), int(TFEditor::pgTableView));
    const QModelIndexList rows = view()->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().row(), 2);
    // A click below the last row is not on a pair either.
    view()->resize(view()->width(), 2000);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, view()->viewport()->height() - 5));
    QCOMPARE(CurrentPairNo, 3);
}

void TestTableView::savedEditShowsInTable()
{
    openDeck(simpleDeck(6));
    showPair(4);
    QCOMPARE(cell(4, ptcType), QStringLiteral("STD"));
    m_editor->Notebook->setCurrentIndex(TFEditor::pgQuestion);
    // Makes the pair true/false and gives it hint 1, which the table should show as T/F and Y.
    m_editor->RBTrueFalse->setChecked(true);
    m_editor->QMemo->setPlainText(QStringLiteral("Snow is white."));
    m_editor->EH[0]->setPlainText(QStringLiteral("a hint"));
    // Saving only marks the table stale; the rows are rebuilt when the Table View page is entered
    // again.
    QVERIFY(m_editor->SavePair(0));
    QVERIFY(m_editor->TableViewStale);
    m_editor->Notebook->setCurrentIndex(TFEditor::pgTableView);
    QVERIFY(!m_editor->TableViewStale);
    QCOMPARE(cell(4, ptcType), QStringLiteral("T/F"));
    QCOMPARE(cell(4, ptcNotes), QStringLiteral("Y"));
    QCOMPARE(cell(4, ptcQuestion), QStringLiteral("Snow is white."));
    QCOMPARE(view()->selectionModel()->selectedRows().value(0).row(), 3);
}

// ---------------------------------------------------------------- font size and one line

void TestTableView::fontSizeAndOneLine()
{
    QList<QByteArray> lines;
    for (int n = 1; n <= 40; ++n) {
        const QByteArray k = QByteArray::number(n);
        // Each question has three lines joined by ^, so a row that grows with its content is about
        // three lines tall.
        lines << "Q" + k + "=first line " + k + "^second line^third line"
              << "A" + k + "=answer " + k;
    }
    openDeck(deckOf(lines));
    // Font size 10 and one-line rows are set before the editor is first shown, so the table starts
    // with them.
    EditorTableFontSize = 10;
    OneLineTable = 1;
    showPair(1);
    QSpinBox* font = m_editor->SETableFont;
    QCOMPARE(font->minimum(), 6);
    QCOMPARE(font->maximum(), 16);
    QVERIFY(m_editor->CBOneLineTable->isChecked());
    // In one-line mode every row has the same height whatever its text.
    const int small = view()->rowHeight(0);
    QCOMPARE(view()->rowHeight(5), small);

    // The spin box drives the model's font size, the first text style, the font of each cell, and
    // the row height all at once.
    font->setValue(16);
    QCOMPARE(model()->fontSize(), 16);
    QCOMPARE(model()->styles().textStyles.first().pointSize, 16.0);
    QCOMPARE(model()->data(model()->index(0, ptcPair), Qt::FontRole).value<QFont>().pointSize(), 16);
    QVERIFY(view()->rowHeight(0) > small);
    const int oneLine = view()->rowHeight(0);
    // Nothing of the header or the narrow columns is cut at the largest size.
    const QFontMetrics metrics(model()->tableFont());
    QVERIFY(view()->columnWidth(ptcType) > metrics.horizontalAdvance(QStringLiteral("MFIB")));
    QVERIFY(view()->horizontalHeader()->height() >= metrics.height());

    // Unticking the box updates the global and writes "0" to the program INI at once.
    m_editor->CBOneLineTable->setChecked(false);
    QCOMPARE(OneLineTable, 0);
    QCOMPARE(kit::IniFile(ProgramSettingsPath).readString(SettingsSection, QStringLiteral("OneLineTable"), QString()),
             QStringLiteral("0"));
    // Asks the view to size the rows now in sight to their content.
    view()->fitVisibleRows();
    // Three lines of question: the rows in sight grow to them.
    QVERIFY2(view()->rowHeight(0) > 2 * oneLine, qPrintable(QString::number(view()->rowHeight(0))));
    QCOMPARE(view()->rowAt(0), 0);
    // Every row in sight is as tall as its texts at the width they are painted at.
    const int lastInSight = view()->rowAt(view()->viewport()->height() - 1);
    QVERIFY(lastInSight >= 1);
    for (int row = 0; row <= lastInSight; ++row) {
        for (int column : {int(ptcQuestion), int(ptcAnswer)}) {
            QTextDocument* doc = model()->cellDocument(row, column);
            QVERIFY(doc);
            // Measures each document at the width its cell is painted at, because a narrower width
            // wraps into more lines.
            doc->setTextWidth(view()->visualRect(model()->index(row, column)).width());
            QVERIFY(view()->rowHeight(row) >= doc->size().height());
        }
    }

    // Back in one-line mode, rows return to the height they had before at 16 points.
    m_editor->CBOneLineTable->setChecked(true);
    QCOMPARE(OneLineTable, 1);
    QCOMPARE(view()->rowHeight(0), oneLine);

    // The size is the editor's setting, kept when the editor hides.
    m_editor->hide();
    QCOMPARE(EditorTableFontSize, 16);
}

void TestTableView::documentsOnlyForRowsInSight()
{
    openDeck(simpleDeck(1500));
    // 1500 pairs is over the limit, so the seventh character is turned off to keep the warning
    // dialog from appearing.
    WarningDlgEnable = QStringLiteral("1111110111");
    showPair(700);
    QCOMPARE(model()->rowCount(), 1500);
    // Pair 700 is row 699, scrolled to the top.
    QCOMPARE(view()->rowAt(0), 699);
    // Paint what is in sight: only those cells become documents.
    QImage image(view()->viewport()->size(), QImage::Format_ARGB32);
    // Painting the viewport makes documents only for cells in sight; fewer than 200 are cached out
    // of 1500 rows.
    view()->viewport()->render(&image);
    QVERIFY(model()->cachedDocuments() > 0);
    QVERIFY(model()->cachedDocuments() < 200);
    QTextDocument* doc = model()->cellDocument(699, ptcQuestion);
    QVERIFY(doc);
    QCOMPARE(doc->toPlainText(), QStringLiteral("question 700"));
    // Scrolling through the whole deck keeps the cache bounded.
    for (int row = 0; row < 1500; row += 40) {
        view()->scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
        view()->viewport()->render(&image);
    }
    QVERIFY(model()->cachedDocuments() <= PairTableModel::DocumentCacheSize);
}

// ---------------------------------------------------------------- QuickDeck

void TestTableView::quickDeckTab_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("fromAnswer");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("pair");
    QTest::addColumn<bool>("inAnswer");
    // Tab moves from question to answer and on to the next pair's question, and Shift+Tab runs the
    // other way. On the first pair's question, Shift+Tab has nowhere to go and leaves the focus
    // where it is.
    QTest::newRow("Tab in the question") << 2 << false << false << 2 << true;
    QTest::newRow("Shift+Tab in the answer") << 2 << true << true << 2 << false;
    QTest::newRow("Tab in the answer: next pair") << 2 << true << false << 3 << false;
    QTest::newRow("Shift+Tab in the question: previous pair") << 3 << false << true << 2 << true;
    QTest::newRow("Shift+Tab in the first pair's question") << 1 << false << true << 1 << false;
}

void TestTableView::quickDeckTab()
{
    QFETCH(int, start);
    QFETCH(bool, fromAnswer);
    QFETCH(bool, shift);
    openDeck(simpleDeck(5));
    showPair(start);
    m_editor->Notebook->setCurrentIndex(TFEditor::pgQuickDeck);
    // The window is activated and waited for, so that focus and key clicks reach the memo.
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    kit::RichEdit* from = fromAnswer ? m_editor->AQDMemo : m_editor->QQDMemo;
    from->setFocus();
    QTRY_VERIFY(from->hasFocus());
    from->moveCursor(QTextCursor::End);
    // Typing into a QuickDeck box marks the pair edited and mirrors the text into the question or
    // answer memo.
    QTest::keyClicks(from, QStringLiteral(" typed"));
    QVERIFY(PairEdited);
    // The second page edits the same texts as the question and answer pages.
    QCOMPARE((fromAnswer ? m_editor->AMemo : m_editor->QMemo)->plainTextCRLF(), from->plainTextCRLF());
    // The whole text is selected before Tab, so the key would replace it if it went into the text.
    from->selectAll();
    const QString typed = from->plainTextCRLF();
    kit::DialogScript script;
    QTest::keyClick(from, Qt::Key_Tab, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QTEST(CurrentPairNo, "pair");
    QCOMPARE(m_editor->Notebook->currentIndex(), int(TFEditor::pgQuickDeck));
    QFETCH(bool, inAnswer);
    QCOMPARE(m_editor->focusWidget(), static_cast<QWidget*>(inAnswer ? m_editor->AQDMemo : m_editor->QQDMemo));
    // No Tab went into the text; what was typed is kept, in the box or in the deck.
    const int typedPair = start;
    const QString stored = DeckTable->cell(typedPair - 1, fromAnswer ? colAnswer : colQuestion).content.plainText();
    // On the same pair the typed text stays in the box; after a move to another pair it must
    // already be saved in the deck's cell for the start pair.
    if (CurrentPairNo == start)
        QCOMPARE(from->plainTextCRLF(), typed);
    else
        QCOMPARE(stored, typed);
    QVERIFY(!typed.contains(QLatin1Char('\t')));
    // When the pair did not change, the selection made before the Tab is cleared.
    QVERIFY(!from->textCursor().hasSelection() || CurrentPairNo != start);
    QCOMPARE(m_editor->QQDMemo->plainTextCRLF(), m_editor->QMemo->plainTextCRLF());
    QCOMPARE(m_editor->AQDMemo->plainTextCRLF(), m_editor->AMemo->plainTextCRLF());
}

void TestTableView::quickDeckTabOnLastPairAddsPair()
{
    openDeck(simpleDeck(4));
    // Installs the exit and reopen hooks, which save the deck to RichTextSource and load it again,
    // before the Tab that adds a pair.
    installCloseAndReopen();
    showPair(4);
    m_editor->Notebook->setCurrentIndex(TFEditor::pgQuickDeck);
    // On the last pair there is no next pair, so the Up button is disabled.
    QVERIFY(!m_editor->BBUp->isEnabled());
    m_editor->AQDMemo->setFocus();
    m_editor->AQDMemo->setPlainText(QStringLiteral("the last answer"));
    kit::DialogScript script;
    QTest::keyClick(m_editor->AQDMemo, Qt::Key_Tab);
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The new pair is shown; it gets its row once something is typed into it.
    QCOMPARE(PairCount, 4);
    QCOMPARE(CurrentPairNo, 5);
    QVERIFY(AddingPair);
    QVERIFY(m_editor->isVisible());
    QCOMPARE(m_editor->Notebook->currentIndex(), int(TFEditor::pgQuickDeck));
    QCOMPARE(m_editor->focusWidget(), static_cast<QWidget*>(m_editor->QQDMemo));
    // The new pair's question shows the placeholder text, with focus in the QuickDeck question
    // box.
    QCOMPARE(m_editor->QQDMemo->plainTextCRLF(), NewQuestionPlaceholder);
    // The last answer, typed before the Tab, was saved to pair 4 (row 3).
    QCOMPARE(DeckTable->cell(3, colAnswer).content.plainText(), QStringLiteral("the last answer"));
}

void TestTableView::enteringQuickDeckQuestionStopsPageReset()
{
    openDeck(simpleDeck(3));
    // Page reset starts on here so the test can watch it being turned off.
    AutoResetPage = 1;
    showPair(2);
    QVERIFY(m_editor->CBAutoResetPage->isChecked());
    m_editor->Notebook->setCurrentIndex(TFEditor::pgQuickDeck);
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    m_editor->QQDMemo->setFocus();
    QTRY_VERIFY(m_editor->QQDMemo->hasFocus());
    // Giving focus to the QuickDeck question box unticks page reset, clears the global, and writes
    // "0" to the program INI.
    QVERIFY(!m_editor->CBAutoResetPage->isChecked());
    QCOMPARE(AutoResetPage, 0);
    QCOMPARE(kit::IniFile(ProgramSettingsPath).readString(SettingsSection, QStringLiteral("AutoResetPage"), QString()),
             QStringLiteral("0"));
}

void TestTableView::oneLineShowsTheTextBesideAPicture_data()
{
    QTest::addColumn<QString>("layout"); // P a picture, T the text, | a new paragraph
    QTest::newRow("picture before the text") << "PT";
    QTest::newRow("picture in a paragraph above the text") << "P|T";
    QTest::newRow("pictures around the text") << "P|PTP";
    QTest::newRow("picture after the text") << "TP";
}

// A rich question whose picture is taller than a line: a row one line high shows its text.
void TestTableView::oneLineShowsTheTextBesideAPicture()
{
    QFETCH(QString, layout);
    openDeck(deckOf({"Q1=first", "A1=one", "Q2=placeholder", "A2=two", "Q3=third", "A3=three"}));
    // The picture is 160 pixels tall, more than one line at font size 10, so a one-line row cannot
    // show all of it.
    QImage image(60, 160, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    auto picture = std::make_shared<kit::RichPicture>();
    picture->data = png;
    picture->format = "png";
    const QString text = QStringLiteral("Which river is this?");
    kit::RichContent question;
    // The first paragraph starts empty, and each '|' starts another. "P|PTP", for example, gives a
    // paragraph holding a picture, then one holding picture, text and picture.
    question.appendParagraph(QString(), 1, 0);
    question.blocks.last().inlines.clear();
    for (const QChar c : layout) {
        if (c == QLatin1Char('|')) {
            question.appendParagraph(QString(), 1, 0);
            question.blocks.last().inlines.clear();
        } else if (c == QLatin1Char('P')) {
            question.blocks.last().inlines.append(
                kit::RichInline{kit::RichInline::Kind::Picture, QString(), 1, QString(), picture});
        } else {
            question.blocks.last().inlines.append(kit::RichInline{kit::RichInline::Kind::Text, text, 1, QString(), nullptr});
        }
    }
    // Replaces pair 2's question after loading, so the rich content never passes through the
    // source file.
    DeckTable->cell(1, colQuestion).content = question;
    EditorTableFontSize = 10;
    OneLineTable = 1;
    showPair(2);
    // Makes the Table View the current tab, as a tab click would.
    m_editor->TabSetClick(TFEditor::pgTableView);
    QVERIFY(view()->isVisible());
    const int rowHeight = view()->rowHeight(1);
    QVERIFY(rowHeight < image.height());
    QTextDocument* doc = model()->cellDocument(1, ptcQuestion);
    QVERIFY(doc);
    // Lays the document out at the question column's width, so the line positions can be measured.
    doc->setTextWidth(view()->columnWidth(ptcQuestion));
    QVERIFY(doc->size().height() > 0); // laid out
    const QTextCursor found = doc->find(text);
    QVERIFY(!found.isNull());
    const QTextBlock block = found.block();
    // Finds the laid-out line that holds the text, wherever the layout put it among the pictures.
    const QTextLine line = block.layout()->lineForTextPosition(found.selectionStart() - block.position());
    QVERIFY(line.isValid());
    // The bottom of that line, counted from the top of the document, must fall inside the row.
    // That means the visible part of a one-line row shows the words and not just the picture.
    const qreal bottom = doc->documentLayout()->blockBoundingRect(block).top() + line.y() + line.height();
    QVERIFY2(bottom <= rowHeight, qPrintable(QStringLiteral("text ends at %1 in a row %2 high").arg(bottom).arg(rowHeight)));
    // Rows that grow with their content show the picture with the text.
    m_editor->CBOneLineTable->setChecked(false);
    QTextDocument* full = model()->cellDocument(1, ptcQuestion);
    QVERIFY(full);
    QVERIFY(full->toPlainText().contains(QChar::ObjectReplacementCharacter));
    QVERIFY(full->toPlainText().contains(text));
    // The deck itself keeps its picture.
    QCOMPARE(DeckTable->cell(1, colQuestion).content, question);
}

QM_TEST_MAIN(TestTableView)
#include "tst_TableView.moc"
