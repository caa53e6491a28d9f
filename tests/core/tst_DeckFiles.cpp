/*
 * Tests loading and saving decks through the program's global state. openDeck sets DeckPath, the
 * companion and stats paths and the read-only flag the way opening a file does, then calls
 * LoadQZSFile; closeDeck saves with SaveQZSFile and frees the pair data and documents. init gives
 * each test row a fresh temporary directory as HOME, resets program state, fixes Today and points
 * the settings and shared paths into that directory, so the files written are predictable. Message
 * boxes are answered through kit::DialogScript, and each test checks script.done() after the call,
 * using why() as the failure text.
 */
#include "core/DeckFiles.h"

#include "core/DeckDocument.h"
#include "core/DeckFileSet.h"
#include "core/DeckOptions.h"
#include "core/DeckSearch.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/PlainSource.h"
#include "core/Settings.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/DialogScript.h"
#include "kit/base/TextCodec.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qm;

namespace {

// Returns an empty array when the file cannot be opened, so comparing a missing file against
// expected bytes fails rather than stopping the test.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent directories first, which paths such as "cd/ro.qzs" need. A failing QVERIFY
// here returns only from this helper, and the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Dialogs without a title of their own are matched by the application name.
QString appTitle()
{
    return QCoreApplication::applicationName();
}

/// Points the globals at a deck the way opening does (default options written into a companion
/// file that has none), and loads it.
bool openDeck(const QString& path)
{
    // ReadOnlyDeck is taken from IsDeckWritable, which tests override through
    // SetDeckWritableForTests.
    DeckPath = path;
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(path);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = IsDeckWritable(path) ? 0 : 1;
    // Default options are written only for a writable deck whose companion lacks the NoPriority
    // key; a read-only deck's companion is never created here.
    if (ReadOnlyDeck == 0 && !kit::IniFile(DeckSettingsPath).hasKey(SettingsSection, QStringLiteral("NoPriority"))) {
        NewDeckSettings = true;
        WriteFileOptions(false);
    }
    // LoadStatus is reset first, so each test reads the status of this load alone.
    LoadStatus = lsOK;
    return LoadQZSFile();
}

/// A companion file holding every option at its default, and the extra lines.
QByteArray defaultCompanion(const QByteArray& extra = QByteArray())
{
    // DeckSettingsPath is pointed at a throwaway file before the companion is built, so the global
    // never names a test deck here; openDeck sets it again later.
    DeckSettingsPath = QDir::temp().filePath(QStringLiteral("unused.qzd"));
    kit::IniFile ini = NewCompanionFile(false);
    // Each extra line is trimmed at its ends only. "Q&A" lines are appended raw as progress lines;
    // any other line with "=" after at least one character becomes a key and value in
    // SettingsSection. "TwoKLimit=  1" is written as key TwoKLimit with value "  1", the blanks
    // kept. Lines without such an "=", including the one empty line from an empty extra, are
    // dropped.
    for (const QByteArray& line : extra.split('\n')) {
        const QString text = QString::fromLatin1(line).trimmed();
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (text.startsWith(QStringLiteral("Q&A")))
            ini.appendLine(text);
        else if (eq > 0)
            ini.writeString(SettingsSection, text.left(eq), text.mid(eq + 1));
    }
    return ini.toBytes();
}

/// Pairs from..3 appended, so that no deck is below the default range of three pairs.
QByteArray pad(QByteArray source, int from)
{
    // pad(x, 2) appends pairs 2 and 3, and any from above 3 appends nothing.
    for (int n = from; n <= 3; ++n)
        source += "Q" + QByteArray::number(n) + "=pad\r\nA" + QByteArray::number(n) + "=pad\r\n";
    return source;
}

bool closeDeck()
{
    // The data is freed whether or not the save succeeds; the result tells the caller which
    // happened.
    const bool ok = SaveQZSFile(RichTextSource);
    FreePairData();
    ClearDeckDocuments();
    return ok;
}

QString cell(int pair, int column)
{
    // Pairs are numbered from 1, table rows from 0.
    return DeckTable->cell(pair - 1, column).content.plainText();
}

QByteArray generatedSource(int pairs)
{
    // Categories cycle with n % 7, so pair 7 gets "Cat0" and pair 5000 gets "Cat2"; every line
    // ends in CR LF.
    QByteArray out = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= pairs; ++n) {
        out += "Q" + QByteArray::number(n) + "=<NAM>Cat" + QByteArray::number(n % 7) + "%Question " +
               QByteArray::number(n) + "\r\n";
        out += "A" + QByteArray::number(n) + "=Answer " + QByteArray::number(n) + "\r\n";
    }
    return out;
}

void setCellText(kit::RichTable& table, int row, int column, const QString& text)
{
    table.cell(row, column).content = kit::RichContent::fromPlainText(text);
}

} // namespace

class TestDeckFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void missingAnswerLineShiftsNothing();
    void separatorInsideTextReadWhole();
    void classicFileReadsAsBefore();
    void roundTripEveryPairKindAndEscape();
    void pairLimits_data();
    void pairLimits();
    void characterLimits_data();
    void characterLimits();
    void raisingTheLimitWritesTheCompanion();
    void unchangedDeckIsNotRewritten();
    void windows1252WrittenBackAlike();
    void progressBlockReadAndWrittenOnce();
    void readOnlyDeckUsesQMStats();
    void readOnlyDecksOfTheSameNameKeepApart();
    void richDeckOf6000Rows();
    void damagedRichDeck_data();
    void damagedRichDeck();
    void failedWriteKeepsOldFiles();
    void multiUserStatisticsFile();
    void unpackedSourceIsNeverWritten();
    void deckWithoutPairs();
    void loadAndSaveKeepText_data();
    void loadAndSaveKeepText();
    void windows1252OnlyByAComment();
    void saveChecksTheLimitTheOpenApplies_data();
    void saveChecksTheLimitTheOpenApplies();
    void deckAndProgressStamps_data();
    void deckAndProgressStamps();
    void findSkipsOnlyTheNewDeckTexts_data();
    void findSkipsOnlyTheNewDeckTexts();

private:
    // Replaced in init for every test row, which deletes the previous directory along with the
    // decks and companions written there.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void TestDeckFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // HOME and the settings paths are set before any deck code runs, and ResetSettingsCache drops
    // settings cached from the previous directory.
    qputenv("HOME", m_dir->path().toUtf8());
    ResetProgramState();
    FreePairData();
    ClearDeckDocuments();
    // A fixed Today makes the stamps in new progress lines and in LastDayUsed the same on every
    // run.
    Today = 20261212;
    ProgramSettingsPath = path(QStringLiteral("QUIZMARK.INI"));
    ResetSettingsCache();
    SharedFilesDir = path(QStringLiteral("shared"));
    // Both hooks are cleared here and in cleanup, so a test that fails midway leaves no forced
    // read-only state or forced write failure behind.
    SetDeckWritableForTests({});
    kit::AtomicFile::setFailureForTests({});
}

void TestDeckFiles::cleanup()
{
    SetDeckWritableForTests({});
    kit::AtomicFile::setFailureForTests({});
    FreePairData();
    ClearDeckDocuments();
}

void TestDeckFiles::missingAnswerLineShiftsNothing()
{
    // Pair 1 has no answer line, a comment sits between lines, and "A4" has no question. Three
    // pairs load, pair 1's answer is empty, and pair 2 still gets its own answer.
    writeBytes(path(QStringLiteral("gap.qzs")), "[Quizmark]\r\nIntroAudio=\r\nQ1=one\r\n; comment\r\nQ2=two\r\n"
                                                "A2=deux\r\nQ3=three\r\nA3=trois\r\nA4=stray\r\n");
    QVERIFY(openDeck(path(QStringLiteral("gap.qzs"))));
    QCOMPARE(PairCount, 3);
    QCOMPARE(cell(1, colQuestion), QStringLiteral("one"));
    QCOMPARE(cell(1, colAnswer), QString());
    QCOMPARE(cell(2, colQuestion), QStringLiteral("two"));
    QCOMPARE(cell(2, colAnswer), QStringLiteral("deux"));
    QCOMPARE(cell(3, colAnswer), QStringLiteral("trois"));
}

void TestDeckFiles::separatorInsideTextReadWhole()
{
    // "$#$!" is the joiner the limit tests count between question and answer, but inside a pair's
    // text it is read as ordinary characters.
    writeBytes(path(QStringLiteral("sep.qzs")), pad("[Quizmark]\r\nQ1=what $#$! is this\r\nA1=a $#$! b\r\n", 2));
    QVERIFY(openDeck(path(QStringLiteral("sep.qzs"))));
    QCOMPARE(cell(1, colQuestion), QStringLiteral("what $#$! is this"));
    QCOMPARE(cell(1, colAnswer), QStringLiteral("a $#$! b"));
}

void TestDeckFiles::classicFileReadsAsBefore()
{
    // Files without our escape key read with the classic rules, blanks and single "<" included.
    writeBytes(path(QStringLiteral("old.qzs")),
               pad("[Quizmark]\r\nIntroAudio=intro.wav\r\nQ1=<NAM>Old<MC1>x%%%a^ ^b^^^c <d>\r\nA1=<FIB>1%x\r\n", 2));
    QVERIFY(openDeck(path(QStringLiteral("old.qzs"))));
    QCOMPARE(cell(1, colQCategory), QStringLiteral("Old"));
    QCOMPARE(cell(1, colChoice1), QStringLiteral("x"));
    // A lone "^" becomes a line break and "^^" a single caret, so "^b^^^c" reads as "b^" then a
    // break and "c"; "<d>" stays text.
    QCOMPARE(cell(1, colQuestion), QStringLiteral("%a\n \nb^\nc <d>"));
    QCOMPARE(cell(1, colAnswerCode), QStringLiteral("1"));
    QCOMPARE(IntroAudio, QStringLiteral("intro.wav"));
    // PairCategories is indexed by pair number from 1.
    QCOMPARE(PairCategories[1], QStringLiteral("Old"));
}

void TestDeckFiles::roundTripEveryPairKindAndEscape()
{
    const QString deck = path(QStringLiteral("round.qzs"));
    DeckPath = deck;
    // The deck is built in DeckDocument directly rather than loaded. DeckTable points at the table
    // the document owns, so it must not be used after ClearDeckDocuments.
    DeckDocument.clear();
    kit::RichTable* table = DeckDocument.appendTable(7, DeckColumnCount);
    DeckTable = table;
    auto pair = [&](int n, std::initializer_list<std::pair<int, const char*>> cells) {
        for (const auto& [column, text] : cells)
            setCellText(*table, n - 1, column, QString::fromUtf8(text));
    };
    // Standard pair with every text escape and files whose names need escaping.
    pair(1, {{colQCategory, "Esc%apes<"}, {colACategory, "Esc%apes<"},
             {colQuestion, "a^b <c> 50% ^^\n\nline after empty\n^caret first\n \n"},
             {colQPicture, "pic%1<2>.bmp"}, {colHint1, "hint ^ with\nbreak"}, {colHint3, "third hint%"},
             {colAnswer, "%starts with percent"}, {colAMedia, "sound<%>.wav"}, {colComment2, "c%"}});
    // Multiple choice, choice 2 empty, answer code 3.
    pair(2, {{colQuestion, "Pick"}, {colChoice1, "red"}, {colChoice3, "blue%"}, {colAnswerCode, "3"},
             {colAnswer, " leading blank"}});
    // Several right choices.
    pair(3, {{colQuestion, "Pick two"}, {colChoice1, "a"}, {colChoice2, "b"}, {colChoice3, "c"},
             {colAnswerCode, "50"}, {colAnswer, "a and c"}});
    // True/false and yes/no.
    pair(4, {{colQuestion, "True?"}, {colChoice1, "TrueFalse Pair"}, {colAnswerCode, "A"}});
    pair(5, {{colQuestion, "Yes?"}, {colChoice1, "YesNo Pair"}, {colAnswerCode, "N"}, {colAnswer, "No."}});
    // Fill-in with alternatives, and with several blanks.
    pair(6, {{colQuestion, "Capital of France: ____"}, {colFillInKind, "FIB"}, {colFillIn1, "Paris"},
             {colFillIn2, "paris<"}, {colAnswer, "Paris"}});
    pair(7, {{colQuestion, "__ and __"}, {colFillInKind, "FCO"}, {colFillIn1, "salt"}, {colFillIn2, "pepper"},
             {colAnswer, "salt and pepper"}, {colAPicture, "a.png"}});
    // These globals are set by hand the way a load would set them, so SaveQZSFile has a count,
    // arrays and companion path to work with.
    PairCount = 7;
    AllocatePairArrays(PairCount);
    DeckModified = true;
    DeckSettingsPath = CompanionPathFor(deck);
    StatsFilePath = DeckSettingsPath;
    IntroAudio = QStringLiteral("intro.wav");
    // A copy is taken before the save, because ClearDeckDocuments frees the table DeckTable points
    // at.
    const kit::RichTable expected = *table;
    QVERIFY(SaveQZSFile(false));
    QVERIFY(!DeckModified);
    ClearDeckDocuments();
    FreePairData();

    const QByteArray written = readBytes(deck);
    QVERIFY(written.contains("\r\nQ1="));
    // The question's empty line and trailing break are escaped in the written file, so no raw
    // double line feed appears.
    QVERIFY(!written.contains("\n\n"));

    QVERIFY(openDeck(deck));
    QCOMPARE(PairCount, 7);
    for (int n = 1; n <= 7; ++n) {
        for (int c = 0; c < DeckColumnCount; ++c) {
            QString want = expected.cell(n - 1, c).content.plainText();
            // After reloading, the answer category comes back equal to the question category, so
            // that is what the answer category is compared against.
            if (c == colACategory)
                want = expected.cell(n - 1, colQCategory).content.plainText();
            QVERIFY2(cell(n, c) == want, qPrintable(QStringLiteral("pair %1 cell %2: \"%3\" instead of \"%4\"")
                                                        .arg(n)
                                                        .arg(c)
                                                        .arg(cell(n, c), want)));
        }
    }
    QCOMPARE(IntroAudio, QStringLiteral("intro.wav"));

    // Written again unchanged, the file is the same byte for byte.
    DeckModified = true;
    QVERIFY(closeDeck());
    QCOMPARE(readBytes(deck), written);
}

void TestDeckFiles::pairLimits_data()
{
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<bool>("warned");
    QTest::newRow("4999") << 4999 << 4999 << false;
    QTest::newRow("5000") << 5000 << 5000 << false;
    // More than 5000 pairs brings the oversize warning, and only the first 5000 load.
    QTest::newRow("6000") << 6000 << 5000 << true;
}

void TestDeckFiles::pairLimits()
{
    QFETCH(int, pairs);
    QFETCH(int, loaded);
    QFETCH(bool, warned);
    writeBytes(path(QStringLiteral("big.qzs")), generatedSource(pairs));
    kit::DialogScript script;
    if (warned)
        script.answer(QStringLiteral("Oversize Source File"));
    QVERIFY(openDeck(path(QStringLiteral("big.qzs"))));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PairCount, loaded);
    // Capacity is always the loaded count plus 11, as 5011 for 5000 pairs and 11 for an empty
    // deck.
    QCOMPARE(PairCapacity, loaded + 11);
    QCOMPARE(cell(loaded, colQuestion), QStringLiteral("Question %1").arg(loaded));
    QCOMPARE(cell(loaded, colAnswer), QStringLiteral("Answer %1").arg(loaded));
    // 4999 % 7 is 1 and 5000 % 7 is 2, so the last loaded pair must carry the matching category.
    QCOMPARE(PairCategories[loaded], QStringLiteral("Cat%1").arg(loaded % 7));
}

void TestDeckFiles::characterLimits_data()
{
    QTest::addColumn<int>("twoK");
    // The limit is 2100 with TwoKLimit at 1 and 8200 with it at 0; a length equal to the limit is
    // refused.
    QTest::addColumn<int>("length");  // question line + "$#$!" + answer line
    QTest::addColumn<bool>("loads");
    QTest::newRow("2K below") << 1 << 2099 << true;
    QTest::newRow("2K at limit") << 1 << 2100 << false;
    QTest::newRow("8K below") << 0 << 8199 << true;
    QTest::newRow("8K at limit") << 0 << 8200 << false;
}

void TestDeckFiles::characterLimits()
{
    QFETCH(int, twoK);
    QFETCH(int, length);
    QFETCH(bool, loads);
    const QString deck = path(QStringLiteral("long.qzs"));
    // "Q1=" + text, "$#$!", "A1=x": the text makes up the rest.
    const int textLength = length - 3 - 4 - 4;
    writeBytes(deck, pad("[Quizmark]\r\nQ1=ok\r\nA1=ok\r\nQ2=" + QByteArray(textLength, 'x') + "\r\nA2=x\r\n", 3));
    writeBytes(CompanionPathFor(deck), defaultCompanion("TwoKLimit=  " + QByteArray::number(twoK)));
    kit::DialogScript script;
    if (!loads) {
        // Under the 2K limit a Confirm dialog comes first and is answered No, then a second
        // message explains the refusal; under 8K there is only the refusal.
        if (twoK == 1) {
            script.answer(QStringLiteral("Confirm"), kit::MsgResult::No);
            script.answer(appTitle());
        } else {
            script.answer(appTitle());
        }
    }
    QCOMPARE(openDeck(deck), loads);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(LoadStatus, loads ? int(lsOK) : int(lsInvalidEntries));
    if (!loads) {
        const QString shown = twoK == 1 ? script.lastText(QStringLiteral("Confirm")) : script.lastText(appTitle());
        QVERIFY2(shown.startsWith(QStringLiteral("Cannot load this file. Q&A Pair 2 exceeds")), qPrintable(shown));
        if (twoK == 1)
            QVERIFY(script.lastText(appTitle()).startsWith(QStringLiteral("The Q&A Pair 2 exceeds")));
        // A refused load must not leave the loading flag set.
        QVERIFY(!LoadingDeck);
    } else {
        // The question may hold more characters than SourceTextLimit allows, so the loaded cell is
        // the text length capped at that limit.
        QCOMPARE(cell(2, colQuestion).size(), qMin(textLength, SourceTextLimit));
    }
}

void TestDeckFiles::raisingTheLimitWritesTheCompanion()
{
    const QString deck = path(QStringLiteral("raise.qzs"));
    writeBytes(deck, pad("[Quizmark]\r\nQ1=" + QByteArray(3000, 'x') + "\r\nA1=x\r\n", 2));
    writeBytes(CompanionPathFor(deck), defaultCompanion("TwoKLimit=  1"));
    {
        kit::DialogScript script;
        // Answering Yes raises the limit and writes TwoKLimit as "0" into the companion, yet this
        // load still fails; only the next open reads the 3000 characters whole.
        script.answer(QStringLiteral("Confirm"), kit::MsgResult::Yes).answer(appTitle());
        QVERIFY(!openDeck(deck));
        QVERIFY2(script.done(), qPrintable(script.why()));
        QVERIFY(script.lastText(appTitle()).startsWith(QStringLiteral("The Pair character limit has been increased")));
    }
    QVERIFY(kit::IniFile(CompanionPathFor(deck)).readString(QStringLiteral("QUIZMARK"), QStringLiteral("TwoKLimit")) ==
            QStringLiteral("0"));
    FreePairData();
    QVERIFY(openDeck(deck));
    QCOMPARE(cell(1, colQuestion).size(), 3000);
}

void TestDeckFiles::unchangedDeckIsNotRewritten()
{
    const QString deck = path(QStringLiteral("lossy.qzs"));
    QByteArray source = generatedSource(6000);
    // The loader drops the comment, cuts the 400-character choice in A3 to SourceValueLimit and
    // keeps only 5000 of the 6000 pairs.
    source.replace("Q2=", "; a comment the loader drops\r\nQ2=");
    source.replace("A3=Answer 3", QByteArray("A3=<MC1>" + QByteArray(400, 'v') + "%Answer 3"));
    writeBytes(deck, source);
    kit::DialogScript script;
    script.answer(QStringLiteral("Oversize Source File"));
    QVERIFY(openDeck(deck));
    QCOMPARE(cell(3, colFillIn1).size(), SourceValueLimit);
    // An unmodified deck is not rewritten, so none of those losses reach the file; the companion
    // exists because openDeck wrote its defaults.
    QVERIFY(SaveQZSFile(false));
    QCOMPARE(readBytes(deck), source);
    QVERIFY(QFile::exists(CompanionPathFor(deck)));

    // Edited, the deck is still not cut down to its first 5000 pairs.
    setCellText(*DeckTable, 0, colQuestion, QStringLiteral("edited"));
    DeckModified = true;
    // Once edited, the save is refused with a dialog and the file keeps all 6000 pairs instead of
    // being cut down.
    script.answer(QStringLiteral("Cannot Save File"));
    QVERIFY(!closeDeck());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(readBytes(deck), source);
}

void TestDeckFiles::windows1252WrittenBackAlike()
{
    const QString deck = path(QStringLiteral("ansi.qzs"));
    writeBytes(deck, pad("[Quizmark]\r\nQ1=caf\xe9\r\nA1=na\xefve\r\n", 2));
    QVERIFY(openDeck(deck));
    QCOMPARE(cell(1, colQuestion), QStringLiteral("caf\u00e9"));
    QCOMPARE(DeckSourceEncoding, kit::TextEncoding::Windows1252);
    setCellText(*DeckTable, 0, colAnswer, QStringLiteral("na\u00efve!"));
    DeckModified = true;
    QVERIFY(closeDeck());
    const QByteArray bytes = readBytes(deck);
    // The edited answer is written back as single Windows-1252 bytes, like the question that was
    // not edited.
    QVERIFY(bytes.contains("Q1=caf\xe9\r\nA1=na\xefve!\r\n"));

    // A character the code page lacks turns the file into UTF-8 rather than into "?".
    QVERIFY(openDeck(deck));
    // These characters are outside Windows-1252, so the whole file is written as UTF-8, and the
    // question written earlier still reads back correctly.
    setCellText(*DeckTable, 0, colAnswer, QStringLiteral("\u65e5\u672c"));
    DeckModified = true;
    QVERIFY(closeDeck());
    QVERIFY(openDeck(deck));
    QCOMPARE(cell(1, colAnswer), QStringLiteral("\u65e5\u672c"));
    QCOMPARE(cell(1, colQuestion), QStringLiteral("caf\u00e9"));
}

void TestDeckFiles::progressBlockReadAndWrittenOnce()
{
    const QString deck = path(QStringLiteral("prog.qzs"));
    writeBytes(deck, generatedSource(3));
    // Progress lines are numbered 5 and 6 but are taken in order as the lines of pairs 1 and 2,
    // and the save renumbers them Q&A1 and Q&A2.
    const QByteArray line5 = "Q&A5=20261201 0112  0  00000120000202612011200009999999900000000";
    const QByteArray line6 = "Q&A6=20261202 0112  0  00000120000202612011200009999999800000000";
    writeBytes(CompanionPathFor(deck), defaultCompanion("LastDayUsed=20261211\n" + line5 + "\n" + line6));
    QVERIFY(openDeck(deck));
    QCOMPARE(PairStatsLines[0], QString::fromLatin1(line5));
    QCOMPARE(PairStatsLines[1], QString::fromLatin1(line6));
    // The pair without a line got a new one, written into the file at once.
    QVERIFY(PairStatsLines[2].startsWith(QStringLiteral("Q&A3=20261212")));
    QVERIFY(readBytes(CompanionPathFor(deck)).contains("Q&A3=20261212"));
    QCOMPARE(PairLastDate[1], 20261201);
    QCOMPARE(LastDayUsed, 20261211);
    QVERIFY(SaveQZSFile(false));
    // A second save in a row must not duplicate progress lines: the companion keeps exactly three.
    QVERIFY(SaveQZSFile(false));
    const QByteArray companion = readBytes(CompanionPathFor(deck));
    QCOMPARE(companion.count("Q&A"), 3);
    QVERIFY(companion.contains("Q&A1=20261201"));
    QVERIFY(companion.contains("Q&A2=20261202"));
    // The save updates LastDayUsed to Today.
    QVERIFY(companion.contains("LastDayUsed=20261212"));
    QVERIFY(companion.contains("NoPriority="));
}

void TestDeckFiles::readOnlyDeckUsesQMStats()
{
    const QString deck = path(QStringLiteral("cd/ro.qzs"));
    writeBytes(deck, generatedSource(3));
    const QByteArray companion = defaultCompanion(
        "Center=  1\nTwoKLimit=  1\nQ&A1=20261201 0112  0  0000012000020261201120000999999990       0");
    writeBytes(CompanionPathFor(deck), companion);
    const QByteArray source = readBytes(deck);
    // Every deck counts as read-only, so options and progress go to a copy under
    // SharedFilesDir/QMStats whose name starts with the deck's base name and "-".
    SetDeckWritableForTests([](const QString&) { return false; });
    QVERIFY(openDeck(deck));
    QCOMPARE(ReadOnlyDeck, 1);
    // The companion asks for the 2K limit, but a read-only deck is opened with TwoKLimit at 0.
    QCOMPARE(TwoKLimit, 0);
    QVERIFY(DeckSettingsPath.startsWith(SharedFilesDir + QStringLiteral("/QMStats/ro-")));
    QCOMPARE(StatsFilePath, DeckSettingsPath);
    QVERIFY(readBytes(DeckSettingsPath).contains("Center=  1"));
    QVERIFY(PairStatsLines[0].startsWith(QStringLiteral("Q&A1=20261201")));
    const QString moved = DeckSettingsPath;
    DeckModified = true;  // even so, read-only media are never written
    QVERIFY(closeDeck());
    // Neither the deck nor its companion is touched; only the QMStats copy receives the save.
    QCOMPARE(readBytes(deck), source);
    QCOMPARE(readBytes(CompanionPathFor(deck)), companion);
    QVERIFY(readBytes(moved).contains("LastDayUsed=20261212"));
}

void TestDeckFiles::readOnlyDecksOfTheSameNameKeepApart()
{
    const QString a = QMStatsPathFor(path(QStringLiteral("one/deck.qzs")), path(QStringLiteral("one/deck.qzd")));
    const QString b = QMStatsPathFor(path(QStringLiteral("two/deck.qzs")), path(QStringLiteral("two/deck.qzd")));
    // Two decks with the same file name in different folders get different stats files, and the
    // same deck always gets the same one.
    QVERIFY(a != b);
    QVERIFY(a.endsWith(QStringLiteral(".qzd")));
    QCOMPARE(QMStatsPathFor(path(QStringLiteral("one/deck.qzs")), path(QStringLiteral("one/deck.qzd"))), a);
}

void TestDeckFiles::richDeckOf6000Rows()
{
    kit::RichDocument doc;
    doc.content.appendParagraph(QStringLiteral("A deck"));
    kit::RichTable* table = doc.appendTable(6000, DeckColumnCount);
    for (int r = 0; r < 6000; ++r) {
        setCellText(*table, r, colQuestion, QStringLiteral("Q%1").arg(r + 1));
        setCellText(*table, r, colAnswer, QStringLiteral("A%1").arg(r + 1));
    }
    // A 25-character category loads as its first 20 characters.
    setCellText(*table, 0, colQCategory, QString(25, QLatin1Char('k')));
    const QString deck = path(QStringLiteral("rich.qzu"));
    writeBytes(deck, doc.toNative());
    // A rich deck's intro sound name is read from its companion file.
    writeBytes(CompanionPathFor(deck), defaultCompanion("IntroAudio=hello.wav"));
    kit::DialogScript script;
    script.answer(QStringLiteral("Oversize Source File"));
    QVERIFY(openDeck(deck));
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The warning says what happens: every pair is loaded, none is cut.
    const QString warning = script.lastText(QStringLiteral("Oversize Source File"));
    QVERIFY2(warning.contains(QStringLiteral("This file holds 6000 pairs")) &&
                 warning.contains(QStringLiteral("All of them are loaded")) &&
                 !warning.contains(QStringLiteral("only the first 5000")),
             qPrintable(warning));
    QVERIFY(RichTextSource);
    QCOMPARE(PairCount, 6000);
    QCOMPARE(PairCategories[1], QString(20, QLatin1Char('k')));
    QCOMPARE(cell(6000, colAnswer), QStringLiteral("A6000"));
    QCOMPARE(IntroAudio, QStringLiteral("hello.wav"));

    // ParsePairRecord fills CurrentSide from pair 2's question, and the text is not marked as
    // missing.
    QVERIFY(ParsePairRecord(QStringLiteral("Q"), 2));
    QCOMPARE(CurrentSide.TextData->plainText(), QStringLiteral("Q2"));
    QCOMPARE(SideHasNoText, 0);
}

void TestDeckFiles::damagedRichDeck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");  // what the message tells the user, after "cannot be loaded: "
    const QString foreign = QStringLiteral("it is not a rich-text Quizmark deck (.qzu).");
    QTest::newRow("not a document") << QByteArray("garbage \x01\x02") << foreign;
    QTest::newRow("plain-text deck named .qzu") << QByteArray("[Quizmark]\r\nQ1=a\r\nA1=b\r\n") << foreign;
    QTest::newRow("RTF") << QByteArray("{\\rtf1\\ansi hello}") << foreign;
    QTest::newRow("another program's JSON") << QByteArray("{\"format\":\"other\",\"version\":1}") << foreign;
    QTest::newRow("empty") << QByteArray() << QStringLiteral("the file is empty.");
    QTest::newRow("newer version") << QByteArray("{\"format\":\"quizmark-rich\",\"version\":7,\"content\":[]}")
                                   << QStringLiteral("it was saved by a newer version of Quizmark Learner");
    kit::RichDocument deck;
    deck.content.appendParagraph(QStringLiteral("A deck"));
    deck.appendTable(2, DeckColumnCount);
    const QByteArray whole = deck.toNative();
    // Keeping the first half of a valid document makes the message name the byte at which the file
    // ends, here whole.size() / 2.
    QTest::newRow("cut short") << whole.left(whole.size() / 2)
                               << QStringLiteral("the deck is cut short: the file ends at byte %1, before the deck does.")
                                      .arg(whole.size() / 2);
    QByteArray broken = whole;
    // Overwrites the byte ten places past the start of the "content" key with "#", and the message
    // must name that offset and the file's size.
    const qsizetype at = broken.indexOf("\"content\"") + 10;
    broken[at] = '#';
    QTest::newRow("damaged inside")
        << broken << QStringLiteral("the deck is damaged at byte %1 of its %2 bytes (").arg(at).arg(broken.size());
    kit::RichDocument noTable;
    noTable.content.appendParagraph(QStringLiteral("just text"));
    QTest::newRow("no table") << noTable.toNative() << QStringLiteral("the file is damaged (it holds no table of pairs)");
    kit::RichDocument narrow;
    // Five columns are fewer than a deck needs, so the document counts as holding no table of
    // pairs.
    narrow.appendTable(3, 5);
    QTest::newRow("table too narrow") << narrow.toNative()
                                      << QStringLiteral("the file is damaged (it holds no table of pairs)");
}

void TestDeckFiles::damagedRichDeck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const QString deck = path(QStringLiteral("bad.qzu"));
    writeBytes(deck, bytes);
    kit::DialogScript script;
    script.answer(QStringLiteral("Cannot Load File"));
    QVERIFY(!openDeck(deck));
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString message = script.lastText(QStringLiteral("Cannot Load File"));
    QVERIFY2(message.startsWith(QStringLiteral("The file ") + deck + QStringLiteral(" cannot be loaded: ") + says),
             qPrintable(message));
    // Wherever the parser's "bad JSON" wording appears, the byte position must appear with it.
    QVERIFY2(!message.contains(QStringLiteral("bad JSON")) || message.contains(QStringLiteral("damaged at byte")),
             qPrintable(message));
    QCOMPARE(LoadStatus, int(lsDamaged));
    QVERIFY(!LoadingDeck);
    // A failed load leaves no table and never writes to the file.
    QVERIFY(DeckTable == nullptr);
    QCOMPARE(readBytes(deck), bytes);
}

void TestDeckFiles::failedWriteKeepsOldFiles()
{
    const QString deck = path(QStringLiteral("fail.qzs"));
    writeBytes(deck, generatedSource(3));
    const QByteArray oldSource = readBytes(deck);
    QVERIFY(openDeck(deck));
    const QByteArray oldCompanion = readBytes(CompanionPathFor(deck));
    setCellText(*DeckTable, 0, colQuestion, QStringLiteral("changed"));
    DeckModified = true;
    // Every atomic write fails, so the deck and its companion both keep their old bytes, two
    // dialogs appear and DeckModified stays set.
    kit::AtomicFile::setFailureForTests([](const QString&) { return true; });
    kit::DialogScript script;
    script.answer(QStringLiteral("Cannot Save File")).answer(QStringLiteral("Cannot Save File"));
    QVERIFY(!SaveQZSFile(false));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(DeckModified);
    QCOMPARE(readBytes(deck), oldSource);
    QCOMPARE(readBytes(CompanionPathFor(deck)), oldCompanion);

    kit::AtomicFile::setFailureForTests({});
    QVERIFY(closeDeck());
    // With the hook cleared the close saves, and the edited question keeps its category.
    QVERIFY(readBytes(deck).contains("Q1=<NAM>Cat1%changed"));
}

void TestDeckFiles::multiUserStatisticsFile()
{
    const QString deck = path(QStringLiteral("multi.qzs"));
    writeBytes(deck, generatedSource(3));
    writeBytes(CompanionPathFor(deck), defaultCompanion());
    // A separate statistics file stands in for one user's progress, while the deck's companion
    // keeps only options.
    const QString student = path(QStringLiteral("multiAB12.qzd"));
    writeBytes(student, "[QUIZMARK]\r\nLastDayUsed=20261210\r\nQ&A1=20261210 0112  0  00000120000202612011200009999999900000000\r\n");
    MultiUser = 1;
    DeckPath = deck;
    DeckSettingsPath = CompanionPathFor(deck);
    StatsFilePath = student;
    LoadStatus = lsOK;
    QVERIFY(LoadQZSFile());
    QCOMPARE(LastDayUsed, 20261210);
    QVERIFY(PairStatsLines[0].startsWith(QStringLiteral("Q&A1=20261210")));

    // Only the student file's write fails: the save returns false and that file keeps its old
    // bytes.
    kit::AtomicFile::setFailureForTests([student](const QString& p) { return p == student; });
    const QByteArray oldStudent = readBytes(student);
    {
        kit::DialogScript script;
        script.answer(QStringLiteral("Cannot Save File"));
        QVERIFY(!SaveQZSFile(false));
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    QCOMPARE(readBytes(student), oldStudent);
    kit::AtomicFile::setFailureForTests({});
    QVERIFY(SaveQZSFile(false));
    // The successful save updates LastDayUsed and keeps the progress line in the student file, and
    // no progress line reaches the deck's companion.
    QVERIFY(readBytes(student).contains("LastDayUsed=20261212"));
    QVERIFY(readBytes(student).contains("Q&A1=20261210"));
    QVERIFY(!readBytes(CompanionPathFor(deck)).contains("Q&A"));
}

void TestDeckFiles::unpackedSourceIsNeverWritten()
{
    const QString deck = path(QStringLiteral("unpacked.qzs"));
    writeBytes(deck, generatedSource(3));
    QVERIFY(openDeck(deck));
    const QByteArray source = readBytes(deck);
    // For the study and test kinds the save reports success, yet the source file is never written.
    for (int kind : {int(fkStudy), int(fkTest)}) {
        FileKind = kind;
        setCellText(*DeckTable, 0, colQuestion, QStringLiteral("edited"));
        DeckModified = true;
        QVERIFY(SaveQZSFile(false));
        QCOMPARE(readBytes(deck), source);
    }
}

void TestDeckFiles::deckWithoutPairs()
{
    const QString deck = path(QStringLiteral("empty.qzs"));
    writeBytes(deck, "[Quizmark]\r\nIntroAudio=\r\n; nothing yet\r\n");
    // No dialog is scripted, so any message during the load fails done().
    kit::DialogScript script;  // no range repair message before the caller's "no pairs" message
    QVERIFY(openDeck(deck));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(PairCount, 0);
    QCOMPARE(PairCapacity, 11);
    // The open succeeds with an empty table and the lsNoPairs status, leaving the "no pairs"
    // message to the caller.
    QCOMPARE(LoadStatus, int(lsNoPairs));
    QVERIFY(DeckTable != nullptr);
    QCOMPARE(DeckTable->rows, 0);
    QVERIFY(!LoadingDeck);
}

void TestDeckFiles::loadAndSaveKeepText_data()
{
    QTest::addColumn<QByteArray>("pairs");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    // This key marks the file as using the newer escapes; without it, the classic rules apply.
    const QByteArray ours = "SourceEscapes=2\r\n";
    QTest::newRow("lone carriage return, classic") << QByteArray("Q1=a\rb\r\nA1=x\r\n") << int(colQuestion)
                                                   << "a\rb";
    QTest::newRow("lone carriage return, ours") << ours + "Q1=<HC1>h\ri%a\rb\r\nA1=x\r\n" << int(colHint1)
                                                << "h\ri";
    // A CR followed by the "^" break reads as CR LF, and a CR right before the line end stays at
    // the end of the text.
    QTest::newRow("carriage return before a break") << ours + "Q1=ab\r^cd\r\nA1=x\r\n" << int(colQuestion)
                                                    << "ab\r\ncd";
    QTest::newRow("carriage return ends the text") << ours + "Q1=ab\r\r\nA1=x\r\n" << int(colQuestion)
                                                   << "ab\r";
    // Answer codes are kept whole, whatever their length and whether or not letters follow digits.
    QTest::newRow("long answer code") << ours + "Q1=<MC1>a<MC2>b%q\r\nA1=<FIB>ABCD%x\r\n" << int(colAnswerCode)
                                      << "ABCD";
    QTest::newRow("answer code with letters after a number")
        << ours + "Q1=<MC1>a<MC2>b%q\r\nA1=<FIB>5xyz%x\r\n" << int(colAnswerCode) << "5xyz";
}

void TestDeckFiles::loadAndSaveKeepText()
{
    QFETCH(QByteArray, pairs);
    QFETCH(int, column);
    QFETCH(QString, expected);
    const QString deck = path(QStringLiteral("exact.qzs"));
    writeBytes(deck, pad("[Quizmark]\r\nIntroAudio=\r\n" + pairs, 2));
    QByteArray firstSave;
    // Round 1 is the first save in the program's own form; rounds 2 and 3 must write exactly those
    // bytes again.
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(openDeck(deck));
        QCOMPARE(cell(1, column), expected);
        DeckModified = true;
        QVERIFY(closeDeck());
        // From the first save on, the file is ours and a save without edits writes it unchanged.
        if (round == 1)
            firstSave = readBytes(deck);
        else
            QCOMPARE(readBytes(deck), firstSave);
    }
}

void TestDeckFiles::windows1252OnlyByAComment()
{
    // The pairs are UTF-8, but one byte of a comment is not: the file reads as Windows-1252, and
    // the save (which drops the comment) must keep it so.
    const QString deck = path(QStringLiteral("mixed.qzs"));
    writeBytes(deck, pad("[Quizmark]\r\n; caf\xe9\r\nQ1=na\xc3\xafve\r\nA1=x\r\n", 2));
    // Read as Windows-1252, the two UTF-8 bytes of the letter become two separate characters.
    const QString read = QStringLiteral("na\u00c3\u00afve");
    QVERIFY(openDeck(deck));
    QCOMPARE(DeckSourceEncoding, kit::TextEncoding::Windows1252);
    QCOMPARE(cell(1, colQuestion), read);
    DeckModified = true;
    QVERIFY(closeDeck());
    const QByteArray written = readBytes(deck);
    QVERIFY(!written.contains("; caf"));
    // Written back in the same code page, those characters give the original bytes unchanged.
    QVERIFY(written.contains("Q1=na\xc3\xafve\r\n"));

    QVERIFY(openDeck(deck));
    QCOMPARE(DeckSourceEncoding, kit::TextEncoding::Windows1252);
    QCOMPARE(cell(1, colQuestion), read);
    DeckModified = true;
    QVERIFY(closeDeck());
    QCOMPARE(readBytes(deck), written);

    // A plain Windows-1252 file gets no such key: its bytes already read back alike.
    QVERIFY(!EncodeSourceText(QStringLiteral("[Quizmark]\r\nQ1=caf\u00e9\r\n"), kit::TextEncoding::Windows1252)
                 .contains("SourceEncoding"));
}

void TestDeckFiles::saveChecksTheLimitTheOpenApplies_data()
{
    QTest::addColumn<int>("twoK");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("saved");
    // A 2500-character question is over the 2K limit that the open applied, so the save is
    // refused; under 8K the same text saves.
    QTest::newRow("2K over") << 1 << 2500 << false;
    QTest::newRow("2K below") << 1 << 2000 << true;
    QTest::newRow("8K") << 0 << 2500 << true;
}

void TestDeckFiles::saveChecksTheLimitTheOpenApplies()
{
    QFETCH(int, twoK);
    QFETCH(int, length);
    QFETCH(bool, saved);
    const QString deck = path(QStringLiteral("limit.qzs"));
    writeBytes(deck, generatedSource(3));
    writeBytes(CompanionPathFor(deck), defaultCompanion("TwoKLimit=  " + QByteArray::number(twoK)));
    const QByteArray before = readBytes(deck);
    QVERIFY(openDeck(deck));
    setCellText(*DeckTable, 1, colQuestion, QString(length, QLatin1Char('x')));
    DeckModified = true;
    kit::DialogScript script;
    if (!saved)
        script.answer(QStringLiteral("Cannot Save File"));
    QCOMPARE(closeDeck(), saved);
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (!saved) {
        // Row 1 is pair 2, which the message names, and the file stays as it was before the open.
        QVERIFY(script.lastText(QStringLiteral("Cannot Save File")).startsWith(QStringLiteral("Pair 2 is too long")));
        QCOMPARE(readBytes(deck), before);
        return;
    }
    // What was saved opens again.
    QVERIFY(openDeck(deck));
    QCOMPARE(cell(2, colQuestion).size(), length);
}

void TestDeckFiles::deckAndProgressStamps_data()
{
    QTest::addColumn<bool>("rich");
    QTest::addColumn<QString>("afterSave");
    QTest::addColumn<bool>("reported");
    // Each case runs for both plain and rich decks; the hand edit and the stampless older deck
    // apply to plain decks only.
    for (bool rich : {false, true}) {
        const QByteArray kind = rich ? "rich, " : "plain, ";
        QTest::newRow(QByteArray(kind + "deck write cut short").constData()) << rich << "cut" << true;
        QTest::newRow(QByteArray(kind + "both written").constData()) << rich << "" << false;
        QTest::newRow(QByteArray(kind + "progress of an earlier version").constData())
            << rich << "old progress" << false;
    }
    QTest::newRow("plain, deck edited by hand") << false << "hand edit" << false;
    QTest::newRow("plain, deck of an earlier version") << false << "old deck" << false;
}

void TestDeckFiles::deckAndProgressStamps()
{
    QFETCH(bool, rich);
    QFETCH(QString, afterSave);
    QFETCH(bool, reported);
    const QString deck = path(rich ? QStringLiteral("stamp.qzu") : QStringLiteral("stamp.qzs"));
    if (rich) {
        kit::RichDocument doc;
        kit::RichTable* table = doc.appendTable(4, DeckColumnCount);
        for (int r = 0; r < 4; ++r)
            setCellText(*table, r, colQuestion, QStringLiteral("Q%1").arg(r + 1));
        writeBytes(deck, doc.toNative());
    } else {
        writeBytes(deck, generatedSource(4));
    }
    // Saved once by us, so that both files carry their stamps.
    QVERIFY(openDeck(deck));
    DeckModified = true;
    QVERIFY(closeDeck());
    QVERIFY(openDeck(deck));
    // A structural edit: pair 1 removed; then the save.
    DeckTable->removeRows(0, 1);
    // The pair count is lowered by hand to match the row removed from the table.
    --PairCount;
    DeckModified = true;
    if (afterSave == QStringLiteral("cut"))
        kit::AtomicFile::setFailureForTests([deck](const QString& p) { return p == deck; });
    {
        kit::DialogScript script;
        if (afterSave == QStringLiteral("cut"))
            script.answer(QStringLiteral("Cannot Save File"));
        // The result is not checked, because the cut case is meant to fail.
        closeDeck();
        QVERIFY2(script.done(), qPrintable(script.why()));
    }
    kit::AtomicFile::setFailureForTests({});
    const QString companion = CompanionPathFor(deck);
    if (afterSave == QStringLiteral("hand edit")) {
        QByteArray bytes = readBytes(deck);
        QVERIFY(bytes.contains("DeckStamp="));
        // A hand edit leaves the DeckStamp line in place, and the mismatch is not reported.
        bytes.replace("Question 3", "Question three");
        writeBytes(deck, bytes);
    } else if (afterSave == QStringLiteral("old deck")) {
        writeBytes(deck, generatedSource(3));
    } else if (afterSave == QStringLiteral("old progress")) {
        kit::IniFile ini(companion);
        QVERIFY(ini.hasKey(SettingsSection, DeckStampKey));
        // Removing the stamp key stands for progress written before stamps existed, which is
        // accepted without a message.
        ini.removeKey(SettingsSection, DeckStampKey);
        QVERIFY(ini.save());
    }

    kit::DialogScript script;
    if (reported)
        script.answer(QStringLiteral("Progress File Mismatch"));
    QVERIFY(openDeck(deck));
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (reported) {
        QVERIFY(script.lastText(QStringLiteral("Progress File Mismatch")).contains(QStringLiteral("another version")));
        // The next save makes the two files agree again.
        QVERIFY(closeDeck());
        QVERIFY(openDeck(deck));
    }
}


void TestDeckFiles::findSkipsOnlyTheNewDeckTexts_data()
{
    // Pair 1 of a new deck, its question or answer replaced by the row's text when one is given.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("found");
    const QString plain = QStringLiteral("new.qzs");
    const QString rich = QStringLiteral("new.qzu");
    const int q = colQuestion;
    const int a = colAnswer;
    QTest::newRow("plain deck's first question") << plain << q << QString() << "dummy question" << false;
    QTest::newRow("rich deck's first question") << rich << q << QString() << "dummy question" << false;
    // Any word of a generated text is skipped, not only its whole phrase.
    QTest::newRow("any word of a generated text") << plain << q << QString() << "Insert function" << false;
    QTest::newRow("plain deck's first answer") << plain << a << QString() << "dummy answer" << false;
    QTest::newRow("rich deck's first answer") << rich << a << QString() << "first dummy" << false;
    // Pair 3's generated question typed into pair 1 is still skipped.
    QTest::newRow("a later pair's text typed again") << rich << q << "Third dummy question" << "dummy" << false;
    QTest::newRow("user question with the words") << plain << q << "Why ask a dummy question?" << "dummy question"
                                                  << true;
    QTest::newRow("user answer with the words") << rich << a << "A dummy answer, not a real one" << "dummy answer"
                                                << true;
    // Generated words with more text added, or an answer's text in the question, count as the
    // user's own and are found.
    QTest::newRow("a generated text with more words") << plain << q << "Second dummy question about cats" << "cats"
                                                      << true;
    QTest::newRow("an answer's text in the question") << plain << q << "First dummy answer" << "dummy" << true;
}

void TestDeckFiles::findSkipsOnlyTheNewDeckTexts()
{
    QFETCH(QString, file);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, find);
    const QString deck = path(file);
    QString error;
    QVERIFY2(WriteNewDeck(deck, file.endsWith(QStringLiteral(".qzu")), &error), qPrintable(error));
    QVERIFY(openDeck(deck));
    // WriteNewDeck writes three pairs of generated texts.
    QCOMPARE(PairCount, 3);
    if (!text.isEmpty())
        setCellText(*DeckTable, 0, column, text);
    TDeckSearchOptions options;
    options.skipProgramTexts = true;
    QTEST(PairMatches(1, find, options), "found");
    // The question window's find passes nothing over.
    options.skipProgramTexts = false;
    // With skipProgramTexts off, every row's search finds its words in pair 1.
    QVERIFY(PairMatches(1, find, options));
}

QM_TEST_MAIN(TestDeckFiles)
#include "tst_DeckFiles.moc"
