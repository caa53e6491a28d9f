#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "kit/base/ContentLimits.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Ending.h"
#include "kit/base/IniFile.h"
#include "kit/base/RichDocument.h"
#include "kit/base/RichNativeError.h"
#include "kit/base/RtfReader.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <memory>

using namespace qm;
using test::readFile;
using test::writeFile;

namespace {

/// Limits that small files reach: a settings file or a deck of 50 lines, and rich content of one
/// piece for every 8 bytes (an ordinary paragraph of text spends more than that, one of a few
/// bytes less).
kit::ContentLimits smallLimits()
{
    kit::ContentLimits limits;
    limits.settingsLines = 50;
    limits.plainDeckLines = 50;
    limits.deckFixedBytes = 0;
    limits.documentFixedBytes = 0;
    limits.deckParagraphBytes = 16;
    limits.deckItemBytes = 16;
    limits.deckCellBytes = 16;
    limits.documentPieceBytes = 16;
    return limits;
}

QByteArray plainDeck(int pairs, int commentLines = 0)
{
    QByteArray out = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int i = 0; i < commentLines; ++i)
        out += "\r\n";
    for (int n = 1; n <= pairs; ++n) {
        out += "Q" + QByteArray::number(n) + "=Question " + QByteArray::number(n) + "\r\n";
        out += "A" + QByteArray::number(n) + "=Answer " + QByteArray::number(n) + "\r\n";
    }
    return out;
}

/// A rich deck of three pairs whose cells hold short texts, and then emptyParagraphs paragraphs
/// (3 bytes each).
QByteArray richDeck(int emptyParagraphs)
{
    kit::RichDocument doc;
    kit::RichTable* table = doc.appendTable(3, DeckColumnCount);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < DeckColumnCount; ++c)
            table->cell(r, c).content = kit::RichContent::fromPlainText(QStringLiteral("Cell text %1").arg(c));
    for (int i = 0; i < emptyParagraphs; ++i)
        doc.content.blocks.append(kit::RichBlock{});
    return doc.toNative();
}

QByteArray rtf(int paragraphs, const QByteArray& text)
{
    QByteArray out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
    for (int i = 0; i < paragraphs; ++i)
        out += text + "\\par\n";
    return out + "}";
}

QByteArray textLines(int lines, const QByteArray& line)
{
    QByteArray out;
    for (int i = 0; i < lines; ++i)
        out += line + "\n";
    return out;
}

/// A deck as notes pasted from a word processor make it: every question and answer holds
/// `paragraphs` short paragraphs of a bold term, a line of text and an italic note.
/// `pairs` pairs whose sides hold `paragraphs` paragraphs of a bold term and an italic note, each
/// ended by a plain full stop when `sentences`.
QByteArray notesDeck(int pairs, int paragraphs, bool sentences = false)
{
    kit::RichDocument doc;
    kit::RichTextStyle bold;
    bold.bold = true;
    kit::RichTextStyle italic;
    italic.italic = true;
    const int boldStyle = doc.styles.textStyleIndex(bold);
    const int italicStyle = doc.styles.textStyleIndex(italic);
    kit::RichTable* table = doc.appendTable(pairs, DeckColumnCount);
    for (int r = 0; r < pairs; ++r)
        for (int c : {int(colQuestion), int(colAnswer)})
            for (int p = 0; p < paragraphs; ++p) {
                kit::RichBlock block;
                block.inlines = {kit::RichInline{kit::RichInline::Kind::Text, QStringLiteral("Term %1").arg(p + 1), boldStyle, {}, {}},
                                 kit::RichInline{kit::RichInline::Kind::Text, QStringLiteral(": what it means, "), 0, {}, {}},
                                 kit::RichInline{kit::RichInline::Kind::Text, QStringLiteral("see note %1").arg(r), italicStyle, {}, {}}};
                if (sentences)
                    block.inlines.append(kit::RichInline{kit::RichInline::Kind::Text, QStringLiteral("."), 0, {}, {}});
                table->cell(r, c).content.blocks.append(block);
            }
    return doc.toNative();
}

/// A report a word processor exported: `rows` rows of five cells, each row with its own
/// definition (borders, widths), as Word and LibreOffice write them; 12,000 rows make 10 MB.
QByteArray reportRtf(int rows)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    for (int r = 0; r < rows; ++r) {
        out += "\\trowd\\irow" + QByteArray::number(r) + "\\ts11\\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10"
               "\\trbrdrl\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10\\trbrdrr\\brdrs\\brdrw10\\trftsWidth1\n";
        for (int c = 1; c <= 5; ++c)
            out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
                   "\\cellx" + QByteArray::number(c * 1915) + "\n";
        for (int c = 1; c <= 5; ++c)
            out += "\\pard\\plain\\ql\\intbl\\f0\\fs20 Entry " + QByteArray::number(r) + " column " +
                   QByteArray::number(c) + (c == 2 ? " {\\b bold term}" : "") + "\\cell\n";
        out += "\\pard\\plain\\intbl\\row\n";
    }
    return out + "}";
}

bool openDeck(const QString& path)
{
    DeckPath = path;
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(path);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = 0;
    LoadStatus = lsOK;
    return OpenDeckFiles({});
}

} // namespace

/// What a file builds stays in proportion to it: every reader counts what it makes (lines, keys,
/// paragraphs, items, cells) and refuses a file that makes more than its kind may, naming it; and
/// a load hears that the program is ending and stops.
class TestFileProportion : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void overCountRefused_data();
    void overCountRefused();
    void measuredLimits_data();
    void measuredLimits();
    void endingStopsReading_data();
    void endingStopsReading();
    void writerCountsAsTheReaderDoes();
    void deckTheReaderWouldRefuseIsNotSaved();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void TestFileProportion::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ResetProgramState();
    FreePairData();
    ClearDeckDocuments();
    Today = 20261212;
    ProgramSettingsPath = path(QStringLiteral("QUIZMARK.INI"));
    ResetSettingsCache();
    SharedFilesDir = path(QStringLiteral("shared"));
    kit::ContentLimits::setForTests(smallLimits());
}

void TestFileProportion::cleanup()
{
    kit::Ending::resetForTests();
    kit::ContentLimits::setForTests(kit::ContentLimits{});
    FreePairData();
    ClearDeckDocuments();
    m_dir.reset();
}

void TestFileProportion::overCountRefused_data()
{
    QTest::addColumn<QString>("reader");  // deck, rtf, text, ini
    QTest::addColumn<QString>("name");    // the file read
    QTest::addColumn<QString>("refused"); // the file the refusal names; empty: read
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("companion"); // beside a deck; empty: none
    QTest::addColumn<QString>("says");         // in the refusal

    const QByteArray noCompanion;
    QTest::newRow("plain deck of 20 pairs") << "deck" << "DECK.QZS" << "" << plainDeck(20) << noCompanion << "";
    QTest::newRow("plain deck, 60 blank lines before a pair")
        << "deck" << "DECK.QZS" << "DECK.QZS" << plainDeck(1, 60) << noCompanion
        << "it holds more than 50 lines before its 5000th pair";
    QTest::newRow("companion of 60 lines") << "deck" << "DECK.QZS" << "DECK.QZD" << plainDeck(2)
                                           << textLines(60, "a") << "its companion file ";
    QTest::newRow("rich deck of short texts") << "deck" << "DECK.qzu" << "" << richDeck(0) << noCompanion << "";
    QTest::newRow("rich deck of tiny paragraphs") << "deck" << "DECK.qzu" << "DECK.qzu" << richDeck(2000)
                                                  << noCompanion << "paragraphs, items and table cells";
    QTest::newRow("RTF of sentences") << "rtf" << "DECKQ1.RTF" << "" << rtf(200, "A sentence of some words.")
                                      << noCompanion << "";
    QTest::newRow("RTF of empty paragraphs") << "rtf" << "DECKQ1.RTF" << "DECKQ1.RTF" << rtf(2000, "") << noCompanion
                                             << "paragraphs, text items and table cells";
    QTest::newRow("RTF of one-cell rows") << "rtf" << "DECKQ1.RTF" << "DECKQ1.RTF"
                                          << rtf(500, "\\trowd\\cellx9" + QByteArray("\\cell\\row").repeated(8)) << noCompanion
                                          << "paragraphs, text items and table cells";
    QTest::newRow("text of sentences") << "text" << "INTRO.RTF" << "" << textLines(200, "A sentence of some words.")
                                       << noCompanion << "";
    QTest::newRow("text of one-letter lines") << "text" << "INTRO.RTF" << "INTRO.RTF" << textLines(2000, "a")
                                              << noCompanion << "lines, more than a document";
    QTest::newRow("settings of 50 lines") << "ini" << "QUIZMARK.INI" << "" << textLines(50, "[Q]") << noCompanion
                                          << "";
    QTest::newRow("settings of 51 lines") << "ini" << "QUIZMARK.INI" << "QUIZMARK.INI" << textLines(51, "[Q]")
                                          << noCompanion << "more than 50 lines, more than a settings file can";
}

void TestFileProportion::overCountRefused()
{
    QFETCH(QString, reader);
    QFETCH(QString, name);
    QFETCH(QString, refused);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, companion);
    QFETCH(QString, says);
    const QString file = path(name);
    writeFile(file, bytes);
    if (!companion.isEmpty())
        writeFile(CompanionPathFor(file), companion);

    QString error;
    if (reader == QLatin1String("deck")) {
        kit::DialogScript script;
        if (!refused.isEmpty())
            script.answer(QStringLiteral("Cannot Load File"));
        const bool opened = openDeck(file);
        QVERIFY2(script.done(), qPrintable(script.why()));
        QCOMPARE(opened, refused.isEmpty());
        if (opened)
            QCOMPARE(PairCount, name.endsWith(QLatin1String(".qzu")) ? 3 : 20);
        else
            error = script.lastText(QStringLiteral("Cannot Load File"));
        if (!companion.isEmpty()) // never written over
            QCOMPARE(readFile(CompanionPathFor(file)), companion);
    } else if (reader == QLatin1String("rtf")) {
        const std::optional<kit::RichDocument> doc = kit::ReadRtfFile(file, &error);
        QCOMPARE(doc.has_value(), refused.isEmpty());
    } else if (reader == QLatin1String("text")) {
        const std::optional<kit::RichDocument> doc = kit::ReadRtfOrTextFile(file, &error);
        QCOMPARE(doc.has_value(), refused.isEmpty());
    } else {
        const kit::IniFile ini(file);
        error = ini.readError();
        QCOMPARE(ini.lines().size(), refused.isEmpty() ? 50 : 0);
    }
    if (refused.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        return;
    }
    // The message names the file that failed (for a deck's companion, as its companion) and why.
    QVERIFY2(error.contains(refused == name ? name : QStringLiteral("its companion file ") + path(refused)),
             qPrintable(error));
    QVERIFY2(error.contains(says), qPrintable(error));
    QCOMPARE(readFile(file), bytes);
}

// Under the limits in force: the largest ordinary files open, while the shapes that make the most
// pieces of their bytes (where what is built would pass three times the file's size and 150 MB)
// are refused.
void TestFileProportion::measuredLimits_data()
{
    QTest::addColumn<QString>("reader");  // deck, rtf
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    QTest::newRow("5000 pairs of 12 noted paragraphs") << "deck" << notesDeck(5000, 12) << true;
    QTest::newRow("5000 pairs of 12 noted sentences") << "deck" << notesDeck(5000, 12, true) << true;
    // 19 MB, 1.1 M pieces, mostly items of some words: 192 MB once read, 207 MB promised.
    QTest::newRow("5000 pairs of 24 noted paragraphs") << "deck" << notesDeck(5000, 24) << true;
    // 9 MB: 173 MB once read, 177 MB promised.
    QTest::newRow("deck of 3 M empty paragraphs") << "deck" << richDeck(3'000'000) << false;
    QTest::newRow("300-page report, 12,000 x 5 table") << "rtf" << reportRtf(12'000) << true;
    QTest::newRow("RTF of 300,000 one-letter paragraphs") << "rtf" << rtf(300'000, "a") << false;
    QTest::newRow("RTF of 3000 rows of 64 empty cells")
        << "rtf" << rtf(1, "\\trowd" + QByteArray("\\cellx9").repeated(64) + QByteArray("\\cell").repeated(64).append("\\row").repeated(3000))
        << false;
}

void TestFileProportion::measuredLimits()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    kit::ContentLimits::setForTests(kit::ContentLimits{});
    const QString file = path(reader == QLatin1String("deck") ? QStringLiteral("DECK.qzu") : QStringLiteral("DECKQ1.RTF"));
    writeFile(file, bytes);
    QString error;
    if (reader == QLatin1String("deck")) {
        kit::DialogScript script;
        if (!read)
            script.answer(QStringLiteral("Cannot Load File"));
        QCOMPARE(openDeck(file), read);
        QVERIFY2(script.done(), qPrintable(script.why()));
        error = script.lastText(QStringLiteral("Cannot Load File"));
    } else {
        QCOMPARE(kit::ReadRtfFile(file, &error).has_value(), read);
    }
    if (!read)
        QVERIFY2(error.contains(QLatin1String("paragraphs,")), qPrintable(error));
}

// The writer's charge for a document's pieces is the reader's, each kind at its own price: a
// budget of exactly that much reads the file back, a byte less refuses it.
void TestFileProportion::writerCountsAsTheReaderDoes()
{
    kit::RichDocument doc;
    doc.styles.textStyles.append(doc.styles.textStyles.value(0));
    kit::RichTable* table = doc.appendTable(2, 3);
    table->cell(1, 2).content = kit::RichContent::fromPlainText(QStringLiteral("one\ntwo\tthree"));
    kit::RichBlock nested;
    nested.kind = kit::RichBlock::Kind::Table;
    nested.table = std::make_shared<kit::RichTable>(1, 2);
    nested.table->cell(0, 1).content = kit::RichContent::fromPlainText(QStringLiteral("inner"));
    table->cell(0, 0).content.blocks.append(nested);
    doc.content.appendParagraph(QStringLiteral("after"), 0, 0);
    doc.content.blocks.append(kit::RichBlock{});
    kit::ContentLimits priced;
    priced.deckParagraphBytes = 3;
    priced.deckItemBytes = 5;
    priced.deckCellBytes = 7;
    kit::ContentLimits::setForTests(priced);
    qint64 cost = 0;
    const QByteArray bytes = doc.toNative(&cost);
    // 7 paragraphs (3 outside, the nested table's, 3 in cells); 6 items (a tab is one of its own)
    // and 3 styles; 8 cells (6 and the nested table's 2)
    QCOMPARE(cost, 7 * 3 + (6 + 3) * 5 + 8 * 7);
    for (const qint64 limit : {cost, cost - 1}) {
        kit::ContentLimits limits = priced;
        limits.deckFixedBytes = limit - 2 * bytes.size(); // deckBudget(bytes) == limit
        kit::ContentLimits::setForTests(limits);
        QCOMPARE(limits.deckBudget(bytes.size()), limit);
        kit::RichNativeError error;
        QCOMPARE(kit::ReadRichNative(bytes, &error).has_value(), limit == cost);
    }
}

// A rich deck whose cell got a text of many short lines (pasted from elsewhere) would be a file
// the reader refuses: it is not written, the deck on disk stays as it was, and the user is told.
void TestFileProportion::deckTheReaderWouldRefuseIsNotSaved()
{
    // Small rich-content limits only: the companion the save writes has more than 50 lines.
    kit::ContentLimits limits;
    limits.deckFixedBytes = 0;
    limits.documentFixedBytes = 0;
    limits.deckParagraphBytes = 16;
    limits.deckItemBytes = 16;
    limits.deckCellBytes = 16;
    kit::ContentLimits::setForTests(limits);
    const QString file = path(QStringLiteral("DECK.qzu"));
    const QByteArray before = richDeck(0);
    writeFile(file, before);
    QVERIFY(openDeck(file));
    kit::RichContent& cell = DeckTable->cell(0, colQuestion).content;
    for (int i = 0; i < 2000; ++i)
        cell.blocks.append(kit::RichBlock{});
    DeckModified = true;
    kit::DialogScript script;
    script.answer(QStringLiteral("Cannot Save File"));
    kit::IniFile companion = NewCompanionFile(false);
    QVERIFY(!SaveQZSFile(true, companion));
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString said = script.lastText(QStringLiteral("Cannot Save File"));
    QVERIFY2(said.contains(file) && said.contains(QStringLiteral("was not changed")), qPrintable(said));
    QCOMPARE(readFile(file), before);
}

void TestFileProportion::endingStopsReading_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("bytes");
    // Each well within the limits in force (the defaults), and long enough to be looked at as it is read.
    QTest::newRow("plain deck") << "QZS" << plainDeck(5000);
    QTest::newRow("rich deck") << "qzu" << richDeck(20000);
    QTest::newRow("RTF") << "rtf" << rtf(20000, "Text");
    QTest::newRow("RTF laid out") << "layout" << rtf(20000, "Text");
}

void TestFileProportion::endingStopsReading()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, bytes);
    kit::ContentLimits::setForTests(kit::ContentLimits{});
    const QString file = path(QStringLiteral("DECK.") + reader);
    writeFile(file, bytes);
    if (reader == QLatin1String("layout")) {
        // Read before the end was asked for, laid out after: the layout stops early.
        const std::optional<kit::RichDocument> doc = kit::ReadRtfFile(file);
        QVERIFY(doc);
        QCOMPARE(doc->content.blocks.size(), 20000);
        kit::Ending::begin();
        QTextDocument shown;
        doc->toTextDocument(shown);
        QVERIFY2(shown.blockCount() < 20000, qPrintable(QString::number(shown.blockCount())));
        return;
    }
    // The program was told to end (a logout) just as the read began.
    kit::Ending::begin();
    if (reader == QLatin1String("rtf")) {
        QString error;
        QVERIFY(!kit::ReadRtfFile(file, &error));
        QVERIFY2(error.contains(QStringLiteral("the program is ending")), qPrintable(error));
        return;
    }
    // The load stops and drops what it made; the deck's files stay as they were, and the open
    // leaves no companion file that was not there (nothing written while ending).
    const QString companion = CompanionPathFor(file);
    writeFile(companion, "[QUIZMARK]\r\nNoPriority=0\r\n");
    QVERIFY(!openDeck(file));
    QCOMPARE(LoadStatus, int(lsDamaged));
    QVERIFY(!LoadingDeck);
    QCOMPARE(DeckTable, nullptr);
    QCOMPARE(readFile(file), bytes);
    QCOMPARE(readFile(companion), QByteArray("[QUIZMARK]\r\nNoPriority=0\r\n"));
}

QM_TEST_MAIN(TestFileProportion)
#include "tst_FileProportion.moc"
