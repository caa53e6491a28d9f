/*
 * Qt Test cases for the plain-text deck reader and writer. They cover finding where a tag value
 * ends, and escaping and unescaping side text both in the classic format (escapes 1) and in the
 * format read with escapes 2. They also cover parsing one question or answer side into ParsedSide,
 * reading answer codes, and classifying and splitting source lines. ParsePlainSide reports through
 * globals (ParsedSide, ChoiceCount, SideHasNoText, PicturePanelFree), so the tests preset those
 * before a parse and read them afterwards, and init clears program state before each run. Error
 * cases go through kit::DialogScript, which answers the expected message box so a failed parse can
 * be checked without a user.
 */
#include "core/PlainSource.h"

#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/base/DialogScript.h"
#include "tests/TestMain.h"

using namespace qm;

namespace {

// Builds a QStringList from UTF-8 literals, so an expected choice list can be streamed into a test
// row in one expression.
QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

} // namespace

class TestPlainSource : public QObject {
    Q_OBJECT

private slots:
    void init();
    void findTagEnd_data();
    void findTagEnd();
    void classicUnescape_data();
    void classicUnescape();
    void classicEscape();
    void ourEscapeRoundTrip_data();
    void ourEscapeRoundTrip();
    void ourEscapeReadsClassicTextsAlike();
    void parseSide_data();
    void parseSide();
    void parseMessages_data();
    void parseMessages();
    void answerCodeOfEachFormat_data();
    void answerCodeOfEachFormat();
    void answerCodeFromTable_data();
    void answerCodeFromTable();
    void lineKinds();
};

// Runs before each test function and, for data-driven tests, before each row. Program state is
// reset, ParsedSide is emptied so no field carries over from an earlier parse, and DeckPath names
// a file that does not exist.
void TestPlainSource::init()
{
    ResetProgramState();
    ParsedSide = TPairSideText{};
    DeckPath = QStringLiteral("/nonexistent/deck.qzs");
}

void TestPlainSource::findTagEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("c");
    QTest::addColumn<int>("escapes");
    QTest::addColumn<int>("expected");
    // FindTagEnd returns the index of the first occurrence of c that is not part of a doubled
    // pair, or -1 if there is none; in "a<<b<" the pair at 1..2 is passed over and 4 is returned.
    // Runs of odd length differ by format. With escapes 1, a run of three at 2..4 gives 2 and a
    // run of five gives 4. With escapes 2, the lone character is the last of the run: 4 and 6, and
    // "<<<" at 1..3 gives 3.
    QTest::newRow("next tag") << "ab<MC2>x" << "<" << 1 << 2;
    QTest::newRow("doubled passed over") << "a<<b<" << "<" << 1 << 4;
    QTest::newRow("none") << "abc" << "%" << 1 << -1;
    QTest::newRow("last character") << "ab%" << "%" << 1 << 2;
    QTest::newRow("pair then other") << "a%%b%c" << "%" << 1 << 4;
    QTest::newRow("classic three after value") << "ab%%%x" << "%" << 1 << 2;
    QTest::newRow("classic five") << "ab%%%%%x" << "%" << 1 << 4;
    QTest::newRow("ours three after value") << "ab%%%x" << "%" << 2 << 4;
    QTest::newRow("ours five") << "ab%%%%%x" << "%" << 2 << 6;
    QTest::newRow("ours lone less") << "x<<<MC2>" << "<" << 2 << 3;
}

void TestPlainSource::findTagEnd()
{
    QFETCH(QString, text);
    QFETCH(QString, c);
    QFETCH(int, escapes);
    QFETCH(int, expected);
    // Only the first character of the c column is passed; each row gives a one-character string.
    QCOMPARE(FindTagEnd(text, c[0], escapes), expected);
}

void TestPlainSource::classicUnescape_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    // Classic reading treats "^^" as a literal caret and a single "^" as a break written back as
    // CRLF, so three carets give a caret and then a break. Doubled "<" and "%" become single, and
    // a lone "<" is kept unless a doubled one is also in the text. An empty line comes back as a
    // line holding one space.
    QTest::newRow("two carets") << "a^^b" << "a^b";
    QTest::newRow("one caret") << "a^b" << "a\r\nb";
    QTest::newRow("three carets") << "a^^^b" << "a^\r\nb";
    QTest::newRow("lone less kept") << "a<b" << "a<b";
    QTest::newRow("lone less vanishes beside doubled") << "a<b<<c" << "ab<c";
    QTest::newRow("percent doubled") << "100%% sure" << "100% sure";
    QTest::newRow("empty line written classic") << "a^ ^b" << "a\r\n \r\nb";
}

void TestPlainSource::classicUnescape()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QCOMPARE(UnescapeSideText(source, 1), expected);
}

void TestPlainSource::classicEscape()
{
    // Classic writing turns each CRLF into "^" and puts a space in an empty line so its two carets
    // don't merge into "^^". It also doubles "%", "<" and "^" but leaves ">" alone. EscapeTagValue
    // doubles "<" and "%" the same way.
    QCOMPARE(EscapeSourceText(QStringLiteral("a\r\n\r\nb"), 1), QStringLiteral("a^ ^b"));
    QCOMPARE(EscapeSourceText(QStringLiteral("5% <b> ^"), 1), QStringLiteral("5%% <<b> ^^"));
    QCOMPARE(EscapeTagValue(QStringLiteral("a<b%c"), 1), QStringLiteral("a<<b%%c"));
}

void TestPlainSource::ourEscapeRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    // Edge texts around breaks, carets, spaces, lone CRs and tag characters; each text is also its
    // own row tag.
    const char* texts[] = {"plain", "a^b", "^", "\n^", "^\n", "\n\n", "a\n\nb", "\n \n", " \n", "%", "%%x", "<x",
                           "a<<b", "\n", "x\n ^", "ends with\n", "  \n  ^^ \n\n\n%<^", "\n\n\n", "a\n  \nb",
                           "^^^\n^^", "50% off <now>", "$#$!", "a\rb", "\r", "ends in cr\r", "cr\r\nthen break",
                           "\n\r\n", "\r ^", "\n \r"};
    for (const char* t : texts)
        QTest::newRow(t) << QString::fromUtf8(t);
}

void TestPlainSource::ourEscapeRoundTrip()
{
    QFETCH(QString, text);
    // The reader gives each LF back as CRLF, so the expected text is the input with every "\n"
    // replaced. A CR already before an LF stays, so "cr\r\n" is expected as "cr\r\r\n".
    QString expected = text;
    expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // The one-argument writers are read back with escapes 2, and both the side-text path and the
    // tag-value path must give the same text.
    QCOMPARE(UnescapeSideText(EscapeSourceText(text), 2), expected);
    QCOMPARE(UnescapeTagValue(EscapeTagValue(text), 2), expected);
    // The written form never holds a lone "<" or "%", so no value can end early.
    const QString written = EscapeTagValue(text);
    QCOMPARE(FindTagEnd(written, QLatin1Char('<'), 2), -1);
    QCOMPARE(FindTagEnd(written, QLatin1Char('%'), 2), -1);
}

void TestPlainSource::ourEscapeReadsClassicTextsAlike()
{
    // Texts without empty lines or breaks before "^" are written the same way by both versions.
    const QString text = QStringLiteral("a ^ b\nc <d> 5%");
    // The escapes 2 writer is given LF-separated text and the classic writer CRLF text, so the
    // same content is fed to each in its own form and the outputs must match.
    QCOMPARE(EscapeSourceText(text, 2), EscapeSourceText(QString(text).replace(QStringLiteral("\n"),
                                                                                 QStringLiteral("\r\n")),
                                                         1));
}

void TestPlainSource::parseSide_data()
{
    // choicesBefore is loaded into ChoiceCount before parsing and decides which answer numbers
    // have a matching choice. noText and panelFree are the expected SideHasNoText and
    // PicturePanelFree, and code is the expected AnswerCode.
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("choicesBefore");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("noText");
    QTest::addColumn<int>("panelFree");

    // The BMP file takes the graphics panel, so PicturePanelFree drops to 0; the text is whatever
    // follows the unpaired "%".
    QTest::newRow("category picture text")
        << true << "Q1=<NAM>Animals<BMP>dog.bmp%What is this" << 0 << true << "Animals" << "What is this"
        << "dog.bmp" << QStringList{} << "" << 0 << 0;
    // Two choices without text leave SideHasNoText at 0, while a single choice without text sets
    // it to 1.
    QTest::newRow("two choices no text") << true << "Q1=<MC1>red<MC2>blue" << 0 << true << "" << "" << ""
                                         << list({"red", "blue"}) << "" << 0 << 1;
    QTest::newRow("single choice is text-less") << true << "Q1=<MC1>red" << 0 << true << "" << "" << ""
                                                << list({"red"}) << "" << 1 << 1;
    QTest::newRow("lower-case tags") << true << "q1=<nam>x<mc1>y%z" << 0 << true << "x" << "z" << ""
                                     << list({"y"}) << "" << 0 << 1;
    // The empty MC2 still fills the second slot, so ChoiceCount becomes 3 and not 2.
    QTest::newRow("empty choice keeps numbering") << true << "Q1=<MC1>a<MC2><MC3>c%t" << 0 << true << "" << "t"
                                                  << "" << list({"a", "", "c"}) << "" << 0 << 1;
    // A 301-character choice is cut to 300 characters and a 25-character category to 21.
    QTest::newRow("choice cut to 300") << true << QStringLiteral("Q1=<MC1>") + QString(301, QLatin1Char('x'))
                                       << 0 << true << "" << "" << "" << QStringList{QString(300, QLatin1Char('x'))}
                                       << "" << 1 << 1;
    QTest::newRow("category cut to 21") << true << QStringLiteral("Q1=<NAM>") + QString(25, QLatin1Char('c')) +
                                                       QStringLiteral("%q")
                                        << 0 << true << QString(21, QLatin1Char('c')) << "q" << "" << QStringList{}
                                        << "" << 0 << 1;
    // Without "=", parsing fails and the whole line is left as the text.
    QTest::newRow("no equals sign") << true << "Q1 what" << 0 << false << "" << "Q1 what" << "" << QStringList{}
                                    << "" << 0 << 1;
    // On answer sides a FIB value becomes AnswerCode: "2" with three choices stays "2", "all"
    // gives "A", "MC3" gives "3" and the set "50" is kept. "5x" gives an empty code, yet the parse
    // still succeeds.
    QTest::newRow("answer code number") << false << "A1=<FIB>2%text" << 3 << true << "" << "text" << ""
                                        << QStringList{} << "2" << 0 << 1;
    QTest::newRow("answer code letters") << false << "A1=<FIB>all%t" << 3 << true << "" << "t" << ""
                                         << QStringList{} << "A" << 0 << 1;
    QTest::newRow("answer code MC3") << false << "A1=<FIB>MC3%t" << 3 << true << "" << "t" << "" << QStringList{}
                                     << "3" << 0 << 1;
    QTest::newRow("answer code set") << false << "A1=<FIB>50%t" << 3 << true << "" << "t" << "" << QStringList{}
                                     << "50" << 0 << 1;
    QTest::newRow("answer code not a number") << false << "A1=<FIB>5x%t" << 6 << true << "" << "t" << ""
                                              << QStringList{} << "" << 0 << 1;
    // Parsed as pair 7 against the question line "Q1=x"; the value after "A07=" is still read as
    // the text.
    QTest::newRow("answer line of another number") << false << "A07=hello" << 0 << true << "" << "hello" << ""
                                                   << QStringList{} << "" << 0 << 1;
    // An empty answer line parses successfully and leaves every field empty.
    QTest::newRow("missing answer line") << false << "" << 0 << true << "" << "" << "" << QStringList{} << "" << 0
                                         << 1;
    // In a classic run of three "%" after a value, the first "%" ends the choice and the remaining
    // pair becomes a literal "%" at the start of the text.
    QTest::newRow("classic last value ending in percent")
        << true << "Q1=<MC1>ab%%%x" << 0 << true << "" << "%x" << "" << list({"ab"}) << "" << 0 << 1;
}

void TestPlainSource::parseSide()
{
    QFETCH(bool, question);
    QFETCH(QString, line);
    QFETCH(int, choicesBefore);
    QFETCH(bool, ok);
    QFETCH(QString, category);
    QFETCH(QString, text);
    QFETCH(QString, picture);
    QFETCH(QStringList, choices);
    QFETCH(QString, code);
    QFETCH(int, noText);
    QFETCH(int, panelFree);

    // ChoiceCount comes from the row, and the two flags are preset to the values a row expects
    // when the parse leaves them alone.
    ChoiceCount = choicesBefore;
    SideHasNoText = 0;
    PicturePanelFree = 1;
    // Only the A07 row is parsed as pair 7; every other row as pair 1.
    const int pairNo = QTest::currentDataTag() == QByteArray("answer line of another number") ? 7 : 1;
    // Question rows parse the row's line with an empty answer line, and answer rows pair it with a
    // fixed "Q1=x" question line. The last argument selects classic escapes.
    const bool result = question ? ParsePlainSide(true, pairNo, line, QString(), 1)
                                 : ParsePlainSide(false, pairNo, QStringLiteral("Q1=x"), line, 1);
    QCOMPARE(result, ok);
    QCOMPARE(ParsedSide.Category, category);
    QCOMPARE(ParsedSide.Text, text);
    QCOMPARE(ParsedSide.PictureFile, picture);
    // All six choice slots are checked, so every slot past the expected list must stay empty.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(ParsedSide.Choices[i], i < choices.size() ? choices[i] : QString());
    QCOMPARE(ParsedSide.AnswerCode, code);
    QCOMPARE(SideHasNoText, noText);
    QCOMPARE(PicturePanelFree, panelFree);
    // ChoiceCount is compared only after a successful question parse; for answer sides it still
    // holds the preset.
    if (question && ok)
        QCOMPARE(ChoiceCount, static_cast<int>(choices.size()));
}

void TestPlainSource::parseMessages_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("textStart");
    QTest::addColumn<QString>("sideText");

    // Each row must raise one message box. textStart is the start of its text, with the pair
    // number padded as the message pads it, and sideText is what ParsedSide.Text still holds after
    // the error.
    QTest::newRow("answer number without choice")
        << false << "A7=<FIB>2%still read" << "Invalid Multiple Choice Answer Number"
        << "The indicated Multiple Choice Answer Number for Answer   7 did not have a corresponding choice in the "
           "Question section. "
        << "still read";
    QTest::newRow("fourth hint") << true << "Q7=<HC1>a<HC2>b<HC3>c<HC4>d%t" << "Too Many Hints or Comments"
                                 << "Quizmark has found more than three Hints in Question     7.  Please limit the "
                                    "Hints or Comments to three "
                                 << "t";
    QTest::newRow("fourth comment") << false << "A7=<HC1>a<HC2>b<HC3>c<HC4>d" << "Too Many Hints or Comments"
                                    << "Quizmark has found more than three Comments in Answer     7." << "";
    // Only six choice slots exist, so MC7 is refused. In the row after next, a BMP and a WAV on
    // one side both want the graphics panel.
    QTest::newRow("seventh choice") << true << "Q7=<MC1>1<MC2>2<MC3>3<MC4>4<MC5>5<MC6>6<MC7>7%t"
                                    << "Too Many Multiple Choice or Fill-In Answers"
                                    << "Quizmark has found more than six Multiple Choice possibilities in Question "
                                       "    7.  Please limit the number of choices to six "
                                    << "t";
    QTest::newRow("unknown tag") << true << "Q7=<XYZ>v%t" << "Unidentified Tag Encountered"
                                 << "Quizmark has found an unreadable Tag in Question     7.  A Tag" << "t";
    QTest::newRow("picture and video") << true << "Q7=<BMP>a.bmp<WAV>b.avi%t" << "Graphics Panel Conflict"
                                       << "Quizmark has found more than one file requiring the use of the right "
                                          "hand side graphics panel associated with Question     7."
                                       << "t";
}

void TestPlainSource::parseMessages()
{
    QFETCH(bool, question);
    QFETCH(QString, line);
    QFETCH(QString, caption);
    QFETCH(QString, textStart);
    QFETCH(QString, sideText);

    // With ChoiceCount at 1, the answer number 2 in the first row has no matching choice.
    ChoiceCount = 1;
    kit::DialogScript script;
    // done() must hold after the parse, with why() printed when it doesn't; lastText gives the
    // message text shown under this caption.
    script.answer(caption);
    const bool result = question ? ParsePlainSide(true, 7, line, QString(), 1)
                                 : ParsePlainSide(false, 7, QStringLiteral("Q7=x"), line, 1);
    // Every row must fail, yet the side text after the bad tag is still read and no answer code is
    // set.
    QVERIFY(!result);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY2(script.lastText(caption).startsWith(textStart), qPrintable(script.lastText(caption)));
    QCOMPARE(ParsedSide.Text, sideText);
    QVERIFY(ParsedSide.AnswerCode.isEmpty());
}

void TestPlainSource::answerCodeOfEachFormat_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("escapes");
    QTest::addColumn<QString>("code");
    // The classic reader keeps only part of a FIB value: "ABCD" gives "A", "MC3" gives "3" and
    // "xyzw" gives "zw". With escapes 2 the value is kept as written.
    QTest::newRow("classic letters") << "ABCD" << 1 << "A";
    QTest::newRow("classic MC3") << "MC3" << 1 << "3";
    QTest::newRow("classic xyz") << "xyzw" << 1 << "zw";
    QTest::newRow("ours letters") << "ABCD" << 2 << "ABCD";
    QTest::newRow("ours lower-case") << "a" << 2 << "a";
    QTest::newRow("ours MC3") << "MC3" << 2 << "MC3";
    QTest::newRow("ours xyz") << "xyzw" << 2 << "xyzw";
    QTest::newRow("ours set") << "120" << 2 << "120";
    QTest::newRow("ours digit then letters") << "5x" << 2 << "5x";
}

void TestPlainSource::answerCodeOfEachFormat()
{
    QFETCH(QString, value);
    QFETCH(int, escapes);
    QFETCH(QString, code);
    // Six choices give every choice number a match. The value is escaped in the row's own format
    // before it is put into the line.
    ChoiceCount = 6;
    const QString line = QStringLiteral("A1=<FIB>") + EscapeTagValue(value, escapes) + QStringLiteral("%t");
    QVERIFY(ParsePlainSide(false, 1, QStringLiteral("Q1=x"), line, escapes));
    QCOMPARE(ParsedSide.AnswerCode, code);
    QCOMPARE(ParsedSide.Text, QStringLiteral("t"));
}

void TestPlainSource::answerCodeFromTable_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("code");
    // ReadAnswerCode upper-cases single letters, maps "All" to "A" and "MC3" to "3", and keeps
    // digit strings. It returns an empty code for "5x" and for an empty cell.
    QTest::newRow("a") << "a" << "A";
    QTest::newRow("50") << "50" << "50";
    QTest::newRow("5") << "5" << "5";
    QTest::newRow("MC3") << "MC3" << "3";
    QTest::newRow("none") << "n" << "N";
    QTest::newRow("All") << "All" << "A";
    QTest::newRow("set of 3 digits") << "120" << "120";
    QTest::newRow("digit then letters") << "5x" << "";
    QTest::newRow("empty") << "" << "";
}

void TestPlainSource::answerCodeFromTable()
{
    QFETCH(QString, cell);
    QFETCH(QString, code);
    QCOMPARE(ReadAnswerCode(cell), code);
}

void TestPlainSource::lineKinds()
{
    // A question line starts with Q or q and a non-zero number, with or without "=". A leading ";"
    // or "Q0" is refused, and an answer line needs a number after its letter.
    QVERIFY(IsQuestionLine(QStringLiteral("Q1=x")));
    QVERIFY(IsQuestionLine(QStringLiteral("q9")));
    QVERIFY(!IsQuestionLine(QStringLiteral("Q0=x")));
    QVERIFY(!IsQuestionLine(QStringLiteral(";Q1=x")));
    QVERIFY(IsAnswerLine(QStringLiteral("a3=")));
    QVERIFY(!IsAnswerLine(QStringLiteral("A=")));
    // Both CRLF and LF end a line. The 9000-character last line comes back holding SourceLineLimit
    // characters, and no extra line is made from the rest.
    const QStringList lines = SplitSourceLines(QStringLiteral("a\r\nb\n") + QString(9000, QLatin1Char('x')));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[2].size(), SourceLineLimit);
}

QM_TEST_MAIN(TestPlainSource)
#include "tst_PlainSource.moc"
