#include "kit/base/ContentLimits.h"
#include "kit/base/RtfReader.h"
#include "kit/base/RtfWriter.h"
#include "kit/base/RtfTokenizer.h"
#include "tests/TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QTextDocument>

using namespace qm::kit;

namespace {

// A refused input gives an empty document and a warning with the reader's reason, so the test's
// later comparisons fail with that reason in the log.
RichDocument read(const QByteArray& rtf)
{
    QString error;
    auto doc = ReadRtf(rtf, &error);
    if (!doc) {
        qWarning("ReadRtf refused: %s", qPrintable(error));
        return {};
    }
    return *doc;
}

/// The first text item of the document (looking into tables too), or nullptr.
const RichInline* firstText(const RichContent& content)
{
    // Top-level paragraphs are searched in order; a table is searched row by row, each cell
    // recursively, and its own inlines are never looked at.
    for (const RichBlock& block : content.blocks) {
        if (block.kind == RichBlock::Kind::Table && block.table) {
            const RichTable& table = *block.table;
            for (int r = 0; r < table.rows; ++r)
                for (int c = 0; c < table.columns; ++c)
                    if (const RichInline* found = firstText(table.cell(r, c).content))
                        return found;
            continue;
        }
        for (const RichInline& item : block.inlines)
            if (item.kind == RichInline::Kind::Text && !item.text.isEmpty())
                return &item;
    }
    return nullptr;
}

// Only top-level paragraphs are searched; pictures inside table cells are not collected.
QList<const RichPicture*> picturesIn(const RichContent& content)
{
    QList<const RichPicture*> found;
    for (const RichBlock& block : content.blocks)
        for (const RichInline& item : block.inlines)
            if (item.kind == RichInline::Kind::Picture && item.picture)
                found.append(item.picture.get());
    return found;
}

/// "key=value;..." checks against the first text item's style, its link and its paragraph.
QString checkAttributes(const RichDocument& doc, const QString& checks)
{
    const RichInline* item = firstText(doc.content);
    if (!item)
        return QStringLiteral("no text item");
    const RichTextStyle& s = doc.styles.textStyles.value(item->textStyle);
    const RichBlock* paragraph = nullptr;
    // The paragraph is found by comparing inlines by value, among top-level blocks only; when the
    // text sits in a table cell, no paragraph is found and the default paragraph style is checked.
    for (const RichBlock& block : doc.content.blocks)
        if (block.kind == RichBlock::Kind::Paragraph && !paragraph && block.inlines.contains(*item))
            paragraph = &block;
    const RichParaStyle p = paragraph ? doc.styles.paraStyles.value(paragraph->paraStyle) : RichParaStyle{};
    const auto flag = [](bool b) { return QString::number(int(b)); };
    const auto color = [](const QColor& c) { return c.isValid() ? c.name() : QStringLiteral("none"); };
    // Each check is "key=value"; section(u'=', 1) keeps everything after the first '=', so a link
    // value may itself contain '='.
    for (const QString& check : checks.split(u';', Qt::SkipEmptyParts)) {
        const QString key = check.section(u'=', 0, 0);
        const QString want = check.section(u'=', 1);
        QString got;
        if (key == u"font")
            got = s.fontFamily;
        else if (key == u"size")
            got = QString::number(s.pointSize);
        else if (key == u"bold")
            got = flag(s.bold);
        else if (key == u"italic")
            got = flag(s.italic);
        else if (key == u"underline")
            got = flag(s.underline);
        else if (key == u"strike")
            got = flag(s.strikeOut);
        else if (key == u"color")
            got = color(s.color);
        else if (key == u"bg")
            got = color(s.background);
        else if (key == u"valign")
            got = QString::number(int(s.vAlign));
        else if (key == u"isLink")
            got = flag(s.isLink);
        else if (key == u"link")
            got = item->link;
        else if (key == u"align")
            got = QString::number(int(p.alignment));
        else if (key == u"li")
            got = QString::number(p.leftIndent);
        else if (key == u"ri")
            got = QString::number(p.rightIndent);
        else if (key == u"fi")
            got = QString::number(p.firstIndent);
        else if (key == u"sb")
            got = QString::number(p.spaceBefore);
        else if (key == u"sa")
            got = QString::number(p.spaceAfter);
        else if (key == u"rtl")
            got = flag(p.rightToLeft);
        else
            return QStringLiteral("unknown check ") + key;
        // The first mismatch ends the checks; an empty result means every check passed.
        if (got != want)
            return QStringLiteral("%1: expected %2, got %3").arg(key, want, got);
    }
    return {};
}

// A solid blue w by h picture encoded as PNG in memory; the picture tests compare the reader's
// output with these exact bytes.
QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A solid 5 by 4 picture encoded as JPEG, used where a second, different format is needed.
QByteArray jpegBytes()
{
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

class TestRtfReader : public QObject {
    Q_OBJECT

private slots:
    void tokenizer_data();
    void tokenizer();
    void features_data();
    void features();
    void codePages_data();
    void codePages();
    void unicodeSkipping_data();
    void unicodeSkipping();
    void link();
    void table2x2();
    void tableMergesAndFlattenedNesting();
    void tableWithDifferentCellBoundaries();
    void pictures_data();
    void pictures();
    void placeholderForPicturesWeCannotDraw_data();
    void placeholderForPicturesWeCannotDraw();
    void shapeInstructionsAreNotText();
    void raisedAndLoweredTextSurvivesWriting();
    void damaged_data();
    void damaged();
    void deepNesting();
    void manyRowsStayBounded();
    void refusesWhatIsNotRtf_data();
    void refusesWhatIsNotRtf();
    void readsFixtureFiles();
    void fuzzCorpusReadsWithoutCrash();
    void rtfdumpPrintsStableJson();
};

void TestRtfReader::tokenizer_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("tokens");

    // Expected tokens use a compact notation: braces for groups, a word with its parameter, a
    // backslash and symbol, quoted text, #hh for a hex byte and bin[n] for binary data; here the
    // CR LF is dropped and splits the text into two runs.
    QTest::newRow("words and text") << QByteArray("{\\rtf1\\b0 Hi\r\n there}") << "{ rtf1 b0 'Hi' ' there' }";
    QTest::newRow("negative parameter") << QByteArray("\\fi-360x") << "fi-360 'x'";
    // One space after a control word is its delimiter and is eaten; the second space is text.
    QTest::newRow("space delimiter eaten once") << QByteArray("\\b  x") << "b ' x'";
    QTest::newRow("symbols") << QByteArray("\\~\\*\\{") << "\\~ \\* \\{";
    // A hex escape cut short by the end of input gives the single digit as a byte, 04.
    QTest::newRow("hex") << QByteArray("\\'e9\\'4") << "#e9 #04";
    // With no hex digits the escape gives an empty text token, and the letters are read as
    // ordinary text.
    QTest::newRow("hex without digits") << QByteArray("\\'zz") << "'' 'zz'";
    // A fourteen-digit parameter is clamped to 1,000,000,000.
    QTest::newRow("parameter clamped") << QByteArray("\\fs99999999999999") << "fs1000000000";
    QTest::newRow("binary") << QByteArray("\\bin3 a}\\b") << "bin[3] 'b'";  // the data may hold braces and backslashes
    // \bin99 with only two bytes left yields those two and then ends.
    QTest::newRow("binary past the end") << QByteArray("\\bin99 ab") << "bin[2]";
    // A 40-letter word is kept to its first 32 letters, and the digit after the letters is still
    // read as its parameter.
    QTest::newRow("long word cut") << QByteArray("\\" + QByteArray(40, 'a') + "1 ") << QString(32, u'a') + u'1';
    // A backslash followed by a line feed reads as par.
    QTest::newRow("backslash line end") << QByteArray("a\\\nb") << "'a' par 'b'";
}

void TestRtfReader::tokenizer()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, tokens);
    RtfTokenizer tokenizer(rtf);
    QStringList got;
    // Tokens are read until End, each written in the notation above and joined with single spaces.
    for (RtfToken t = tokenizer.next(); t.type != RtfToken::Type::End; t = tokenizer.next()) {
        switch (t.type) {
        case RtfToken::Type::GroupStart:
            got << QStringLiteral("{");
            break;
        case RtfToken::Type::GroupEnd:
            got << QStringLiteral("}");
            break;
        case RtfToken::Type::ControlWord:
            got << QString::fromLatin1(t.word) + (t.hasParam ? QString::number(t.param) : QString());
            break;
        case RtfToken::Type::ControlSymbol:
            got << u'\\' + QChar::fromLatin1(t.symbol);
            break;
        case RtfToken::Type::Text:
            got << u'\'' + QString::fromLatin1(t.text) + u'\'';
            break;
        case RtfToken::Type::HexByte:
            // A hex byte is printed as two lowercase digits, zero-padded.
            got << u'#' + QString::number(t.byte, 16).rightJustified(2, u'0');
            break;
        case RtfToken::Type::Binary:
            // Binary data is printed by length only, since it may hold any byte.
            got << QStringLiteral("bin[%1]").arg(t.text.size());
            break;
        case RtfToken::Type::End:
            break;
        }
    }
    QCOMPARE(got.join(u' '), tokens);
}

void TestRtfReader::features_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("checks");

    // Two fonts, and a colour table whose first entry is empty, so colour 0 is the automatic
    // colour, 1 red and 2 green.
    const QByteArray fonts = "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}}";
    const QByteArray colors = "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}";
    // Defaults with no formatting: not bold, 12 points, alignment 0.
    QTest::newRow("plain") << QByteArray("{\\rtf1 Hello}") << "Hello" << "bold=0;size=12;align=0";
    QTest::newRow("bold") << QByteArray("{\\rtf1 {\\b Bold}}") << "Bold" << "bold=1;italic=0";
    QTest::newRow("bold off") << QByteArray("{\\rtf1 \\b\\b0 x}") << "x" << "bold=0";
    QTest::newRow("italic") << QByteArray("{\\rtf1 \\i x}") << "x" << "italic=1";
    QTest::newRow("underline") << QByteArray("{\\rtf1 \\ul x}") << "x" << "underline=1";
    QTest::newRow("ulnone") << QByteArray("{\\rtf1 \\uldb\\ulnone x}") << "x" << "underline=0";
    QTest::newRow("strike") << QByteArray("{\\rtf1 \\strike x}") << "x" << "strike=1";
    // \fs counts half points: 28 gives 14.
    QTest::newRow("size") << QByteArray("{\\rtf1 \\fs28 x}") << "x" << "size=14";
    QTest::newRow("font") << QByteArray("{\\rtf1\\deff0" + fonts + "\\f1 x}") << "x" << "font=Times New Roman";
    // \deff1 makes font 1 the default, so text without any \f takes its name.
    QTest::newRow("default font") << QByteArray("{\\rtf1\\deff1" + fonts + "x}") << "x" << "font=Times New Roman";
    // A font's name comes in pieces (text, \' and \u characters) up to its ';', and is kept to
    // 256 characters.
    QTest::newRow("font name in pieces") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fnil Ar\\'e9al\\u8364?X;tail}}\\f0 x}")
                                       << "x" << QStringLiteral("font=Ar\u00E9al\u20ACX");
    // Only the name up to the entry's first ';' is read.
    QTest::newRow("font name after a ';' is not read") << QByteArray("{\\rtf1{\\fonttbl{\\f0 A;B;}{\\f1 C;}}\\f0 x}")
                                                      << "x" << "font=A";
    QTest::newRow("font name cut") << QByteArray("{\\rtf1{\\fonttbl{\\f0 " + QByteArray(250, 'N') + "\\u8364?"
                                                 + QByteArray(20, 'M') + ";}}\\f0 x}")
                                   << "x" << QString(QStringLiteral("font=") + QString(250, u'N') + QChar(0x20AC) + QString(5, u'M'));
    // Groups nested inside a font entry are not part of its name.
    QTest::newRow("font's own destinations") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\froman\\fprq2{\\*\\panose 0202}"
                                                           "{\\*\\falt Alt}Times;}}\\f0 x}")
                                             << "x" << "font=Times";
    // A starred entry is skipped, so \f1 names no font and the default font 0 stays.
    QTest::newRow("starred font entry skipped") << QByteArray("{\\rtf1\\deff0{\\fonttbl{\\f0 Times;}{\\*\\f1 Hidden;}}\\f1 x}")
                                                << "x" << "font=Times";
    // Entries with a negative number or no number are not usable, so \f-1 leaves the default font
    // A.
    QTest::newRow("numberless font") << QByteArray("{\\rtf1\\deff0{\\fonttbl{\\f0 A;}{\\f-1 B;}{\\fcharset0 C;}}\\f-1 x}")
                                     << "x" << "font=A";
    // \cf1 picks red from the colour table and sets no background.
    QTest::newRow("colour") << QByteArray("{\\rtf1" + colors + "\\cf1 x}") << "x" << "color=#ff0000;bg=none";
    // Colour 0 is the automatic colour, read as black.
    QTest::newRow("auto colour") << QByteArray("{\\rtf1" + colors + "\\cf0 x}") << "x" << "color=#000000";
    QTest::newRow("highlight") << QByteArray("{\\rtf1" + colors + "\\highlight2 x}") << "x" << "bg=#008000";
    QTest::newRow("cb") << QByteArray("{\\rtf1" + colors + "\\cb1 x}") << "x" << "bg=#ff0000";
    QTest::newRow("chcbpat") << QByteArray("{\\rtf1" + colors + "\\chcbpat2 x}") << "x" << "bg=#008000";
    // \highlight0 removes the background set by \highlight2.
    QTest::newRow("highlight0") << QByteArray("{\\rtf1" + colors + "\\highlight2\\highlight0 x}") << "x" << "bg=none";
    QTest::newRow("super") << QByteArray("{\\rtf1 \\super x}") << "x" << "valign=1";
    QTest::newRow("sub") << QByteArray("{\\rtf1 \\sub x}") << "x" << "valign=2";
    QTest::newRow("nosupersub") << QByteArray("{\\rtf1 \\sub\\nosupersub x}") << "x" << "valign=0";
    QTest::newRow("up") << QByteArray("{\\rtf1 \\up6 x}") << "x" << "valign=1";
    QTest::newRow("up without amount") << QByteArray("{\\rtf1 \\up x}") << "x" << "valign=1";
    QTest::newRow("dn") << QByteArray("{\\rtf1 \\dn4 x}") << "x" << "valign=2";
    QTest::newRow("up0 ends it") << QByteArray("{\\rtf1 \\up6\\up0 x}") << "x" << "valign=0";
    // \dn inside a group is undone at the group's end, so the x after it is not lowered.
    QTest::newRow("dn in a group") << QByteArray("{\\rtf1 {\\dn6 }x}") << "x" << "valign=0";
    // \plain resets every character property, colour back to black and size back to 12 points.
    QTest::newRow("plain resets") << QByteArray("{\\rtf1" + colors + "\\b\\i\\ul\\cf1\\fs40\\plain x}") << "x"
                                  << "bold=0;italic=0;underline=0;color=#000000;size=12";
    QTest::newRow("group restores") << QByteArray("{\\rtf1 {\\b\\fs40 }x}") << "x" << "bold=0;size=12";
    QTest::newRow("centre") << QByteArray("{\\rtf1\\qc x\\par}") << "x" << "align=1";
    QTest::newRow("right") << QByteArray("{\\rtf1\\qr x\\par}") << "x" << "align=2";
    QTest::newRow("justify") << QByteArray("{\\rtf1\\qj x\\par}") << "x" << "align=3";
    // Paragraph measures are in twips, 20 to the point: 720 gives 36, 360 gives 18, -240 gives
    // -12, 120 gives 6 and 60 gives 3.
    QTest::newRow("indents") << QByteArray("{\\rtf1\\li720\\ri360\\fi-240\\sb120\\sa60 x\\par}") << "x"
                             << "li=36;ri=18;fi=-12;sb=6;sa=3";
    QTest::newRow("rtl") << QByteArray("{\\rtf1\\rtlpar x}") << "x" << "rtl=1";
    QTest::newRow("ltr") << QByteArray("{\\rtf1\\rtlpar\\ltrpar x}") << "x" << "rtl=0";
    // \pard resets alignment, indent and direction together.
    QTest::newRow("pard resets") << QByteArray("{\\rtf1\\qc\\li720\\rtlpar\\pard x}") << "x" << "align=0;li=0;rtl=0";
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 A\\par B\\par}") << "A\nB" << "";
    // Two \par in a row keep an empty paragraph between A and B.
    QTest::newRow("empty paragraph kept") << QByteArray("{\\rtf1 A\\par\\par B}") << "A\n\nB" << "";
    QTest::newRow("line") << QByteArray("{\\rtf1 A\\line B}") << "A\nB" << "";
    QTest::newRow("tab") << QByteArray("{\\rtf1 A\\tab B}") << "A\tB" << "";
    // Raw line breaks in RTF are not text, so A, B and C run together.
    QTest::newRow("line ends are not text") << QByteArray("{\\rtf1 A\r\nB\nC}") << "ABC" << "";
    QTest::newRow("backslash newline is a paragraph") << QByteArray("{\\rtf1 A\\\nB}") << "A\nB" << "";
    // Each special word maps to its character: no-break space, soft hyphen, no-break hyphen,
    // dashes, bullet and the quotation marks.
    QTest::newRow("specials")
        << QByteArray("{\\rtf1 a\\~b\\-c\\_d\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}")
        << QStringLiteral("a\u00A0b\u00ADc\u2011d\u2014\u2013\u2022\u2018\u2019\u201C\u201D") << "";
    QTest::newRow("escapes") << QByteArray("{\\rtf1 \\{x\\}\\\\}") << "{x}\\" << "";
    // Document info, style sheet, headers, footers and starred unknown groups are all skipped;
    // only the body text remains.
    QTest::newRow("skipped destinations")
        << QByteArray("{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\header H}{\\footer F}"
                      "{\\*\\generator G;}{\\*\\unknownthing U}Body}")
        << "Body" << "";
    QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v hidden}b}") << "ab" << "";
    // The three bytes after \bin3 are skipped, braces included, so they neither open a group nor
    // show as text.
    QTest::newRow("binary data skipped") << QByteArray("{\\rtf1 a\\bin3 {}xb}") << "ab" << "";
    // List numbering text in \pntext is kept, with \'b7 read as a middle dot and the tab kept.
    QTest::newRow("list text kept") << QByteArray("{\\rtf1{\\pntext \\'b7\\tab}item}") << QStringLiteral("\u00B7\titem")
                                    << "";
}

void TestRtfReader::features()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QString, checks);
    const RichDocument doc = read(rtf);
    QCOMPARE(doc.plainText(), text);
    // Rows with no checks compare only the text.
    if (!checks.isEmpty()) {
        const QString why = checkAttributes(doc, checks);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
}

void TestRtfReader::codePages_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // Code page 1252 is the default: \'e9 is é, \'80 is the euro sign and \'93 an opening double
    // quotation mark.
    QTest::newRow("1252 default") << QByteArray("{\\rtf1\\ansi caf\\'e9 \\'80\\'93}") << QStringLiteral("caf\u00E9 \u20AC\u201C");
    // A raw byte above 127 is decoded in the same code page as a hex escape.
    QTest::newRow("1252 raw bytes") << QByteArray("{\\rtf1\\ansi caf\xe9}") << QStringLiteral("caf\u00E9");
    QTest::newRow("1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
                          << QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442");
    QTest::newRow("1250") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'8a\\'e8}") << QStringLiteral("\u0160\u010D");
    QTest::newRow("1253") << QByteArray("{\\rtf1\\ansi\\ansicpg1253 \\'e1}") << QStringLiteral("\u03B1");
    QTest::newRow("1255") << QByteArray("{\\rtf1\\ansi\\ansicpg1255 \\'e0}") << QStringLiteral("\u05D0");
    // \pc selects code page 437 and \pca code page 850.
    QTest::newRow("437") << QByteArray("{\\rtf1\\pc \\'82\\'b0}") << QStringLiteral("\u00E9\u2591");
    QTest::newRow("850") << QByteArray("{\\rtf1\\pca \\'82\\'d5}") << QStringLiteral("\u00E9\u0131");
    // A font's \fcharset204 overrides the document code page for text in that font: \'c6 reads as
    // Ж under f1 and Æ under f0.
    QTest::newRow("font charset over document") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f1\\'c6\\f0\\'c6}")
                                                << QStringLiteral("\u0416\u00C6");
    // A font name written in its own charset must not upset reading; only the body text is
    // compared.
    QTest::newRow("font name in its charset") << QByteArray(
        "{\\rtf1{\\fonttbl{\\f0\\fcharset204 \\'c0\\'f0;}}\\f0 x}") << "x";
    QTest::newRow("unknown code page falls back to 1252") << QByteArray("{\\rtf1\\ansicpg99999 \\'e9}")
                                                            << QStringLiteral("\u00E9");
}

void TestRtfReader::codePages()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(read(rtf).plainText(), text);
}

void TestRtfReader::unicodeSkipping_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("uc1 default") << QByteArray("{\\rtf1 \\u1046?x}") << QStringLiteral("\u0416x");
    // Negative values are taken modulo 65536: -3913 + 65536 = 61623, U+F0B7.
    QTest::newRow("negative") << QByteArray("{\\rtf1 \\u-3913?}") << QStringLiteral("\uF0B7");
    QTest::newRow("uc2") << QByteArray("{\\rtf1\\uc2 \\u1046??x}") << QStringLiteral("\u0416x");
    QTest::newRow("uc0") << QByteArray("{\\rtf1\\uc0 \\u1046 x}") << QStringLiteral("\u0416x");
    // A hex escape counts as one fallback character.
    QTest::newRow("hex fallback") << QByteArray("{\\rtf1 \\u1046\\'c6x}") << QStringLiteral("\u0416x");
    // A group's end stops the skipping even when fewer than three characters were passed over.
    QTest::newRow("fallback cut by group end") << QByteArray("{\\rtf1\\uc3 {\\u1046?}x}") << QStringLiteral("\u0416x");
    QTest::newRow("uc is per group") << QByteArray("{\\rtf1 {\\uc2 a}\\u1046?x}") << QStringLiteral("a\u0416x");
    // -10179 + 65536 is 0xD83D and -8704 + 65536 is 0xDE00, a high and low surrogate that join
    // into U+1F600.
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QStringLiteral("\U0001F600");
    QTest::newRow("huge uc is bounded") << QByteArray("{\\rtf1\\uc999999999 \\u1046?"
                                                      + QByteArray(40, 'a') + "}")
                                        << QStringLiteral("\u0416") + QString(25, u'a');  // 15 of the 40 skipped
}

void TestRtfReader::unicodeSkipping()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(read(rtf).plainText(), text);
}

void TestRtfReader::link()
{
    // Three fields: a HYPERLINK with a quoted address, a HYPERLINK with \l naming a bookmark, and
    // a PAGE field whose result is plain text.
    const RichDocument doc = read(
        "{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}Go {\\field{\\*\\fldinst{HYPERLINK \"http://example.com/x?a=1\"}}"
        "{\\fldrslt{\\ul\\cf1 here}}} now, {\\field{\\*\\fldinst HYPERLINK \\\\l \"top\"}{\\fldrslt top}}"
        " {\\field{\\*\\fldinst{ PAGE }}{\\fldrslt 7}}}");
    QCOMPARE(doc.plainText(), QStringLiteral("Go here now, top 7"));
    const QList<RichInline>& inlines = doc.content.blocks.first().inlines;
    QStringList links;
    for (const RichInline& item : inlines) {
        if (item.kind != RichInline::Kind::Text)
            continue;
        const RichTextStyle& style = doc.styles.textStyles[item.textStyle];
        // A run is styled as a link exactly when it carries a link target.
        QCOMPARE(style.isLink, !item.link.isEmpty());
        // The result's own underline and colour are kept on the link text.
        if (item.text == u"here") {
            QVERIFY(style.underline);
            QCOMPARE(style.color, QColor(0, 0, 255));
        }
        links << item.text + u'=' + item.link;
    }
    // The bookmark becomes "#top", and text outside the fields, like the PAGE result, has no link.
    QCOMPARE(links.join(u'|'), QStringLiteral("Go =|here=http://example.com/x?a=1| now, =|top=#top| 7="));
}

void TestRtfReader::table2x2()
{
    const RichDocument doc = read("{\\rtf1 Before\\par"
                                  "\\trowd\\trgaph75\\cellx1440\\cellx4320"
                                  "\\pard\\intbl A1\\cell A2\\cell\\row"
                                  "\\trowd\\trgaph75\\cellx1440\\cellx4320"
                                  "\\pard\\intbl B1\\par more\\cell \\cell\\row"
                                  "\\pard After\\par}");
    // Before, the table and After make three top-level blocks.
    QCOMPARE(doc.content.blocks.size(), 3);
    QCOMPARE(doc.content.blocks[0].kind, RichBlock::Kind::Paragraph);
    QCOMPARE(doc.content.blocks[2].kind, RichBlock::Kind::Paragraph);
    const RichTable* table = doc.firstTable();
    QVERIFY(table);
    QCOMPARE(table->rows, 2);
    QCOMPARE(table->columns, 2);
    QCOMPARE(table->rows * table->columns, 4);
    QCOMPARE(table->cell(0, 0).content.plainText(), QStringLiteral("A1"));
    QCOMPARE(table->cell(0, 1).content.plainText(), QStringLiteral("A2"));
    // A \par inside a cell becomes a line break within that cell's content.
    QCOMPARE(table->cell(1, 0).content.plainText(), QStringLiteral("B1\nmore"));
    // An empty cell holds no blocks at all.
    QVERIFY(table->cell(1, 1).content.blocks.isEmpty());  // an empty cell holds nothing
    // Cell widths come from the \cellx boundaries in twips at 96 dpi: 1440 twips is 96 pixels, and
    // 4320 - 1440 = 2880 twips is 192.
    QCOMPARE(table->cell(0, 0).width, 96);                 // 1440 twips at 96 dpi
    QCOMPARE(table->cell(0, 1).width, 192);
    // \trgaph75 gives a padding of 75 / 15 = 5 pixels.
    QCOMPARE(table->cellPadding, 5);
    // Plain text joins a row's cells with tabs and rows with line breaks, so the empty last cell
    // leaves a trailing tab.
    QCOMPARE(doc.plainText(), QStringLiteral("Before\nA1\tA2\nB1\nmore\t\nAfter"));
}

void TestRtfReader::tableMergesAndFlattenedNesting()
{
    // Row one merges its first two cells horizontally (the first yellow and centred) and starts a
    // vertical merge in its third; row two continues that merge and holds a nested table marked
    // with \itap2, \nestcell and \nestrow.
    const RichDocument doc =
        read("{\\rtf1{\\colortbl ;\\red255\\green255\\blue0;}"
             "\\trowd\\trbrdrt\\brdrs\\brdrw30\\clbrdrt\\brdrs\\brdrw15\\clmgf\\clcbpat1\\clvertalc\\cellx1000"
             "\\clmrg\\cellx2000\\clvmgf\\cellx3000"
             "\\pard\\intbl wide\\cell\\cell tall\\cell\\row"
             "\\trowd\\cellx1000\\cellx2000\\clvmrg\\cellx3000"
             "\\pard\\intbl outer\\par\\pard\\intbl\\itap2 in1\\nestcell in2\\nestcell"
             "{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}{\\nonesttables\\par}\\pard\\intbl\\cell x\\cell\\cell\\row}");
    const RichTable* table = doc.firstTable();
    QVERIFY(table);
    QCOMPARE(table->rows, 2);
    QCOMPARE(table->columns, 3);
    // \clmgf followed by \clmrg gives one cell spanning two columns.
    QCOMPARE(table->cell(0, 0).colSpan, 2);
    QCOMPARE(table->cell(0, 0).background, QColor(255, 255, 0));
    QCOMPARE(table->cell(0, 0).vAlign, RichTableCell::VAlign::Center);
    // \clvmgf in row one and \clvmrg in row two give a span of two rows.
    QCOMPARE(table->cell(0, 2).rowSpan, 2);
    // Border widths are in twips: 30 / 15 = 2 pixels for the table, 15 / 15 = 1 for the cells.
    QCOMPARE(table->borderWidth, 2);
    QCOMPARE(table->cellBorderWidth, 1);
    // The nested table's cells end up as paragraphs inside the outer cell.
    QCOMPARE(table->cell(1, 0).content.plainText(), QStringLiteral("outer\nin1\nin2\n"));
    QCOMPARE(table->cell(1, 1).content.plainText(), QStringLiteral("x"));
}

void TestRtfReader::tableWithDifferentCellBoundaries()
{
    // A cell spanning two columns written as one wider cell, the way Word and LibreOffice do.
    const RichDocument doc = read("{\\rtf1\\trowd\\cellx2880\\cellx4320\\pard\\intbl wide\\cell right\\cell\\row"
                                  "\\trowd\\cellx1440\\cellx2880\\cellx4320\\pard\\intbl a\\cell b\\cell c\\cell\\row}");
    const RichTable* table = doc.firstTable();
    QVERIFY(table);
    QCOMPARE(table->rows, 2);
    QCOMPARE(table->columns, 3);
    QCOMPARE(table->cell(0, 0).content.plainText(), QStringLiteral("wide"));
    QCOMPARE(table->cell(0, 0).colSpan, 2);
    QVERIFY(table->cell(0, 1).content.blocks.isEmpty());
    QCOMPARE(table->cell(0, 2).content.plainText(), QStringLiteral("right"));
    QCOMPARE(table->cell(1, 1).content.plainText(), QStringLiteral("b"));
    // Column widths come from the merged boundaries: 1440 twips is 96 pixels, and 2880 - 1440 is
    // also 96.
    QCOMPARE(table->cell(1, 0).width, 96);
    QCOMPARE(table->cell(0, 1).width, 96);

    // Boundaries that do not increase: one column per cell, nothing lost.
    const RichDocument odd = read("{\\rtf1\\trowd\\cellx2000\\cellx1000\\pard\\intbl a\\cell b\\cell\\row"
                                  "\\trowd\\cellx500\\pard\\intbl c\\cell\\row}");
    QCOMPARE(odd.plainText(), QStringLiteral("a\tb\nc\t"));

    // An empty cell past the defined ones is dropped, so the rows still share a grid.
    const RichDocument extra = read("{\\rtf1\\trowd\\cellx973\\cellx1304\\pard\\intbl A\\cell B\\cell\\cell\\row"
                                    "\\trowd\\cellx1304\\pard\\intbl wide\\cell\\row}");
    QVERIFY(extra.firstTable());
    QCOMPARE(extra.firstTable()->columns, 2);
    QCOMPARE(extra.firstTable()->cell(1, 0).colSpan, 2);
}

void TestRtfReader::pictures_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("display");

    const QByteArray png = pngBytes(3, 2);
    const QByteArray jpeg = jpegBytes();
    // Goal sizes are in twips, 15 to the pixel: 600 by 300 gives 40 by 20.
    QTest::newRow("png with goal size")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip\\picw3\\pich2\\picwgoal600\\pichgoal300\r\n" + png.toHex() + "}b}")
        << png << QByteArray("png") << QSize(40, 20);
    // Without goal or scale the display size is empty, so the picture is shown at its own size.
    QTest::newRow("png own size") << QByteArray("{\\rtf1 {\\pict\\pngblip " + png.toHex() + "}}") << png
                                  << QByteArray("png") << QSize();
    // Scale applies to the goal: 600 at 50% is 300 twips, 20 pixels, and 300 at 200% is 600, 40
    // pixels.
    QTest::newRow("goal and scale") << QByteArray("{\\rtf1 {\\pict\\pngblip\\picwgoal600\\pichgoal300\\picscalex50"
                                                  "\\picscaley200 "
                                                  + png.toHex() + "}}")
                                    << png << QByteArray("png") << QSize(20, 40);
    // Without a goal the scale applies to \picw and \pich: 3 by 2 at 200% gives 6 by 4.
    QTest::newRow("scale of own size") << QByteArray("{\\rtf1 {\\pict\\pngblip\\picw3\\pich2\\picscalex200\\picscaley200 "
                                                     + png.toHex() + "}}")
                                       << png << QByteArray("png") << QSize(6, 4);
    // 150 twips is 10 pixels each way.
    QTest::newRow("jpeg") << QByteArray("{\\rtf1 {\\pict\\jpegblip\\picwgoal150\\pichgoal150 " + jpeg.toHex() + "}}")
                          << jpeg << QByteArray("jpeg") << QSize(10, 10);
    // White space and line breaks inside the hex data are ignored.
    QTest::newRow("hex split over lines") << QByteArray("{\\rtf1 {\\pict\\pngblip " + png.toHex().insert(10, "\r\n ")
                                                        + "}}")
                                          << png << QByteArray("png") << QSize();
    // Raw bytes after \bin give the same picture as hex digits.
    QTest::newRow("binary") << QByteArray("{\\rtf1 {\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png
                                          + "}}")
                            << png << QByteArray("png") << QSize();
    // The \shppict picture is kept and the \nonshppict alternative skipped, so exactly one picture
    // is found.
    QTest::newRow("shppict kept, nonshppict skipped")
        << QByteArray("{\\rtf1 {\\*\\shppict{\\pict\\pngblip " + png.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8 "
                      + png.toHex() + "}}}")
        << png << QByteArray("png") << QSize();
    // A shape's picture: as LibreOffice writes it, and as Word does with a copy in the result.
    const QByteArray shape = "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright600\\shpbottom300{\\sp{\\sn shapeType}{\\sv 75}}"
                             "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picwgoal600\\pichgoal300 "
        + png.toHex() + "}}}}";
    // The picture comes from the shape's pib property, sized by its goal.
    QTest::newRow("shape picture") << QByteArray("{\\rtf1 a" + shape + "}b}") << png << QByteArray("png")
                                   << QSize(40, 20);
    // The shape's result copy is skipped, so the PNG stays the only picture even though the result
    // holds a JPEG.
    QTest::newRow("shape picture, result copy skipped")
        << QByteArray("{\\rtf1 a" + shape + "{\\shprslt{\\*\\do\\dobxcolumn{\\pict\\jpegblip " + jpeg.toHex() + "}}}}b}")
        << png << QByteArray("png") << QSize(40, 20);
    // With no picture among the shape's properties, the picture in its result is used instead.
    QTest::newRow("shape without picture shows its result")
        << QByteArray("{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 255}}}{\\shprslt{\\pict\\jpegblip "
                      + jpeg.toHex() + "}}}}")
        << jpeg << QByteArray("jpeg") << QSize();
    // A shape inside a shape group is still read.
    QTest::newRow("shape group picture")
        << QByteArray("{\\rtf1 {\\shpgrp{\\*\\shpinst{\\sp{\\sn groupLeft}{\\sv 0}}" + shape + "}}}}")
                                         << png << QByteArray("png") << QSize(40, 20);
    // Data that does not decode as the declared format gives no picture at all.
    QTest::newRow("png that is not png") << QByteArray("{\\rtf1 {\\pict\\pngblip 0102030405}}") << QByteArray()
                                         << QByteArray() << QSize();
}

void TestRtfReader::pictures()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, format);
    QFETCH(QSize, display);
    const RichDocument doc = read(rtf);
    const auto found = picturesIn(doc.content);
    // A row with no expected data must find no picture.
    if (data.isEmpty()) {
        QVERIFY(found.isEmpty());
        return;
    }
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0]->format, format);
    QCOMPARE(found[0]->data, data);
    QCOMPARE(found[0]->displaySize, display);
    QVERIFY(!QImage::fromData(found[0]->data).isNull());
}

void TestRtfReader::placeholderForPicturesWeCannotDraw_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QSize>("size");
    // A metafile becomes a PNG placeholder sized from its goal: 1500 by 750 twips gives 100 by 50
    // pixels.
    QTest::newRow("metafile with goal size")
        << QByteArray("{\\rtf1 a{\\pict\\wmetafile8\\picw2000\\pich1000\\picwgoal1500\\pichgoal750 0100090000}b}")
        << QSize(100, 50);
    // With no size at all, the placeholder is 64 by 64.
    QTest::newRow("enhanced metafile without size") << QByteArray("{\\rtf1 {\\pict\\emfblip 0100000088}}") << QSize(64, 64);
    // 1500 and 750 twips at 50% are 750 and 375, that is 50 by 25 pixels.
    QTest::newRow("scaled metafile") << QByteArray("{\\rtf1 {\\pict\\wmetafile8\\picwgoal1500\\pichgoal750"
                                                   "\\picscalex50\\picscaley50 0100}}")
                                     << QSize(50, 25);
    // The shape's metafile at 300 twips gives a 20 by 20 placeholder; the metafile in the result
    // is skipped.
    QTest::newRow("metafile in a shape, result skipped")
        << QByteArray("{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\emfblip\\picwgoal300\\pichgoal300 0100}}}}"
                      "{\\shprslt{\\pict\\wmetafile8 0100}}}}")
        << QSize(20, 20);
}

void TestRtfReader::placeholderForPicturesWeCannotDraw()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QSize, size);
    const RichDocument doc = read(rtf);
    const auto found = picturesIn(doc.content);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0]->format, QByteArray("png"));
    const QImage image = QImage::fromData(found[0]->data);
    QCOMPARE(image.size(), size);
    // The placeholder's own pixel size is its display size, so no separate size is set.
    QVERIFY(found[0]->displaySize.isEmpty());
    // It survives a write and a read like any picture.
    const RichDocument again = read(WriteRtf(doc));
    QCOMPARE(picturesIn(again.content).size(), 1);
    QCOMPARE(QImage::fromData(picturesIn(again.content)[0]->data).size(), size);
}

void TestRtfReader::shapeInstructionsAreNotText()
{
    const QByteArray rtf = "{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip "
        + pngBytes(2, 2).toHex() + "}}}{\\sp{\\sn wzName}{\\sv Picture 1}}\\par}{\\shprslt{\\pict\\wmetafile8 01}\\par}}b\\par c}";
    const RichDocument doc = read(rtf);
    QString text = doc.plainText();
    // Object replacement characters are removed, so the comparison does not depend on how pictures
    // appear in plain text.
    text.remove(QChar(0xFFFC));
    // Neither the shape's property text nor the breaks inside the shape and its result reach the
    // text.
    QCOMPARE(text, QStringLiteral("ab\nc"));
    QCOMPARE(picturesIn(doc.content).size(), 1);
}

void TestRtfReader::raisedAndLoweredTextSurvivesWriting()
{
    // The first 2 is lowered and the second raised.
    const RichDocument doc = read("{\\rtf1 H{\\dn4 2}O and x{\\up6 2}}");
    // Both the RTF writer and the native format are checked; bytes starting with "{\rtf" go back
    // through ReadRtf, the others through fromNative.
    for (const QByteArray& bytes : {WriteRtf(doc), doc.toNative()}) {
        const std::optional<RichDocument> again =
            bytes.startsWith("{\\rtf") ? ReadRtf(bytes) : RichDocument::fromNative(bytes);
        QVERIFY(again.has_value());
        QList<RichTextStyle::VAlign> aligns;
        for (const RichInline& item : again->content.blocks.first().inlines)
            if (item.kind == RichInline::Kind::Text && item.text == QStringLiteral("2"))
                aligns << again->styles.textStyles.value(item.textStyle).vAlign;
        QCOMPARE(aligns, (QList<RichTextStyle::VAlign>{RichTextStyle::VAlign::Subscript,
                                                      RichTextStyle::VAlign::Superscript}));
    }
}

void TestRtfReader::damaged_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    const QByteArray png = pngBytes(2, 2).toHex();
    QTest::newRow("missing closing braces") << QByteArray("{\\rtf1 A {\\b B {\\i C") << "A B C";
    // The brace that closes the outer group ends the document, so nothing after it is read.
    QTest::newRow("extra closing brace ends the document") << QByteArray("{\\rtf1 A}} B}") << "A";
    QTest::newRow("stray closing brace inside") << QByteArray("{\\rtf1 {A}}") << "A";
    // A picture cut off mid-data is dropped, and the text before it stays.
    QTest::newRow("truncated pict") << QByteArray("{\\rtf1 x{\\pict\\pngblip " + png.left(40)) << "x";
    // An odd number of hex digits gives no picture, and reading goes on after the group.
    QTest::newRow("odd hex digits") << QByteArray("{\\rtf1 x{\\pict\\pngblip 89504}y}") << "xy";
    QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 a\\'4") << "a";
    QTest::newRow("hex escape without digits") << QByteArray("{\\rtf1 a\\'zz}") << "azz";
    QTest::newRow("lone backslash at end") << QByteArray("{\\rtf1 a\\") << "a";
    QTest::newRow("huge fs") << QByteArray("{\\rtf1\\fs99999999999999999999 x}") << "x";
    QTest::newRow("huge negative indent") << QByteArray("{\\rtf1\\li-99999999999 x}") << "x";
    // A \bin count far past the end takes the rest of the input as data.
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 a\\bin2147483647 bcd}") << "a";
    QTest::newRow("huge u") << QByteArray("{\\rtf1 \\u99999999999?x}") << "x";
    QTest::newRow("runaway control word") << QByteArray("{\\rtf1 \\" + QByteArray(5000, 'a') + " x}") << "x";
    // \cell outside a table acts as a tab and \row as a line break.
    QTest::newRow("cell without table") << QByteArray("{\\rtf1 a\\cell b\\row c}") << "a\tb\nc";
    QTest::newRow("row without cells") << QByteArray("{\\rtf1 \\trowd\\row x}") << "x";
    // The explicit length of 11 keeps the nul byte in the input; the reader drops it.
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b}", 11) << "ab";
    // \par and \cell inside a field instruction do not break the surrounding text.
    QTest::newRow("breaks inside a field instruction") << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst{\\par HYPER\\cell LINK}}"
                                                                   "{\\fldrslt b}}c}")
                                                    << "abc";
    // A field with no result contributes no text.
    QTest::newRow("field without result") << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}}y}") << "y";
}

void TestRtfReader::damaged()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QString error;
    const auto doc = ReadRtf(rtf, &error);
    QVERIFY2(doc, qPrintable(error));
    QCOMPARE(doc->plainText(), text);
    // Even with clamped or huge parameters, the last text style's size must stay within 1 to 1638
    // points.
    const RichTextStyle& style = doc->styles.textStyles.last();
    QVERIFY(style.pointSize > 0 && style.pointSize <= 1638);
}

void TestRtfReader::deepNesting()
{
    // Groups past the depth bound are read as if their braces were not there.
    const int depth = 10000;
    // 10,000 nested groups around bold text; only the text order is checked, not whether bold
    // survives.
    const QByteArray rtf = "{\\rtf1 start" + QByteArray(depth, '{') + "\\b deep" + QByteArray(depth, '}') + " end}";
    const RichDocument doc = read(rtf);
    QCOMPARE(doc.plainText(), QStringLiteral("startdeep end"));

    // Unclosed, the same.
    const RichDocument open = read("{\\rtf1 a" + QByteArray(100000, '{') + "b");
    QCOMPARE(open.plainText(), QStringLiteral("ab"));
}

void TestRtfReader::manyRowsStayBounded()
{
    // Nine bytes a row ask for 64 cells each: past the budget, rows become tab-separated lines.
    QByteArray rtf = "{\\rtf1\\trowd";
    for (int c = 1; c <= 64; ++c)
        rtf += "\\cellx" + QByteArray::number(c * 100);
    const int rows = 20000;
    for (int r = 0; r < rows; ++r)
        rtf += "\\pard\\intbl r\\cell\\row";
    rtf += "}";
    // The cells the row definitions pad out count against the file's size like written ones:
    // 1.28 million of them in 440 KB are refused, saying why.
    QString error;
    // With the default limits the whole document is refused, and the reason names table cells.
    QVERIFY(!ReadRtf(rtf, &error));
    QVERIFY2(error.contains(QLatin1String("table cells")), qPrintable(error));
    // Under limits that allow them, the tables stay bounded all the same.
    ContentLimits generous;
    // Raising documentFixedBytes lets the same input through; the default limits are restored
    // right after the read, before any check that could return early and leave them raised for
    // later tests.
    generous.documentFixedBytes = 4 * 1024 * generous.documentPieceBytes * 1024;
    ContentLimits::setForTests(generous);
    const RichDocument doc = read(rtf);
    ContentLimits::setForTests(ContentLimits{});
    qsizetype cells = 0;
    int lines = 0;
    for (const RichBlock& block : doc.content.blocks) {
        if (block.kind == RichBlock::Kind::Table) {
            // The product is taken in qsizetype so a large row and column count cannot overflow
            // int.
            const qsizetype tableCells = qsizetype(block.table->rows) * block.table->columns;
            cells += tableCells;
            lines += block.table->rows;
            // No single table may exceed 100,000 cells, nor all tables together 1,000,000.
            QVERIFY(tableCells <= 100000);
        } else {
            QCOMPARE(block.inlines.first().text, QStringLiteral("r"));
            ++lines;
        }
    }
    QVERIFY(cells <= 1000000);
    // Every row appears once, either as a table row or as a paragraph holding its "r".
    QCOMPARE(lines, rows);

    // Vertical merge marks on every row are counted in one pass.
    QByteArray merged = "{\\rtf1\\trowd\\clvmgf\\clvmrg\\cellx100";
    for (int r = 0; r < 50000; ++r)
        merged += "\\cell\\row";
    merged += "}";
    const RichDocument mergedDoc = read(merged);
    QVERIFY(mergedDoc.firstTable());
    QCOMPARE(mergedDoc.firstTable()->cell(0, 0).rowSpan, 50000);
}

void TestRtfReader::refusesWhatIsNotRtf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Hello");
    // An incomplete header is refused, as is RTF that does not start the input.
    QTest::newRow("brace only") << QByteArray("{\\rt");
    QTest::newRow("html") << QByteArray("<html>{\\rtf1 x}</html>");
}

void TestRtfReader::refusesWhatIsNotRtf()
{
    QFETCH(QByteArray, bytes);
    QString error;
    QVERIFY(!ReadRtf(bytes, &error));
    QVERIFY(!error.isEmpty());
    // Leading spaces and line breaks before the opening brace are accepted.
    QVERIFY(ReadRtf("  \r\n{\\rtf1 x}", &error));  // leading white space is allowed
}

void TestRtfReader::readsFixtureFiles()
{
    QString error;
    const QString dir = QStringLiteral(QM_FIXTURES_DIR "/rtf/");
    auto doc = ReadRtfFile(dir + QStringLiteral("wordpad.rtf"), &error);
    QVERIFY2(doc, qPrintable(error));
    QCOMPARE(doc->plainText(), QStringLiteral("Capitals of Europe\nParis is the capital of France.\n"
                                              "Z\u00FCrich is not a capital; \u041C\u043E\u0441\u043A\u0432\u0430 is."));
    const RichInline* title = firstText(doc->content);
    QVERIFY(title);
    QVERIFY(doc->styles.textStyles[title->textStyle].bold);
    QCOMPARE(doc->styles.textStyles[title->textStyle].fontFamily, QStringLiteral("Calibri"));

    doc = ReadRtfFile(dir + QStringLiteral("word_table.rtf"), &error);
    QVERIFY2(doc, qPrintable(error));
    const RichTable* table = doc->firstTable();
    QVERIFY(table);
    QCOMPARE(table->rows, 2);
    QCOMPARE(table->columns, 2);
    QCOMPARE(table->cell(1, 1).content.plainText(), QStringLiteral("Madrid"));

    // Written by LibreOffice from a table holding a nested table and a cell spanning two columns.
    doc = ReadRtfFile(dir + QStringLiteral("libreoffice_nested.rtf"), &error);
    QVERIFY2(doc, qPrintable(error));
    // The nested table's cells become lines in the outer cell, and the spanning cell ends its row
    // with a tab.
    QCOMPARE(doc->plainText(), QStringLiteral("Intro bold link\nA\nn1\nn2\n\tB\nwide\t\nEnd"));
    table = doc->firstTable();
    QVERIFY(table);
    QCOMPARE(table->columns, 2);
    QCOMPARE(table->cell(1, 0).colSpan, 2);

    // A missing file is refused with an error that names it.
    QVERIFY(!ReadRtfFile(dir + QStringLiteral("missing.rtf"), &error));
    QVERIFY(error.contains(QStringLiteral("missing.rtf")));
}

void TestRtfReader::fuzzCorpusReadsWithoutCrash()
{
    // Every input the fuzzer has kept, and every fixture, must read (or be refused) without harm.
    int count = 0;
    // Both the fuzz corpus and the fixture folder are read.
    for (const QString& root : {QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/rtf"), QStringLiteral(QM_FIXTURES_DIR "/rtf")}) {
        QDirIterator it(root, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QString error;
            const auto doc = ReadRtf(file.readAll(), &error);
            // Each file must either read or be refused with a reason.
            QVERIFY2(doc || !error.isEmpty(), qPrintable(file.fileName()));
            if (doc) {
                // Building a QTextDocument from each result must also complete.
                QTextDocument shown;  // what is read must also show
                doc->toTextDocument(shown);
            }
            ++count;
        }
    }
    // At least five files must have been read, so a missing or empty folder cannot pass.
    QVERIFY(count >= 5);
}

void TestRtfReader::rtfdumpPrintsStableJson()
{
    const QString tool = QStringLiteral(QM_BINARY_DIR "/tools/rtfdump");
    // The tool is built separately, so the test is skipped when it is absent.
    if (!QFile::exists(tool))
        QSKIP("rtfdump is not built");
    QProcess process;
    process.start(tool, {QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/rtf/table.rtf")});
    // Each run is given up to 30 seconds.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // Output is a single JSON line: text with escaped tabs and breaks, table sizes, picture count
    // and links.
    QCOMPARE(process.readAllStandardOutput(),
             QByteArray("{\"text\":\"A\\tB\\t\\nC\\nC2\\tD\\tE\\nafter\",\"tables\":[{\"rows\":2,\"cols\":3}],"
                        "\"pictures\":0,\"links\":[]}\n"));
    process.start(tool, {QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/rtf/link.rtf")});
    QVERIFY(process.waitForFinished(30000));
    // Only the output is compared for the second file, not its exit code.
    QCOMPARE(process.readAllStandardOutput(),
             QByteArray("{\"text\":\"Example and 3\",\"tables\":[],\"pictures\":0,\"links\":[\"http://example.com/a?b=c#top\"]}\n"));
    process.start(tool, {QStringLiteral(QM_FIXTURES_DIR "/rtf/missing.rtf")});
    QVERIFY(process.waitForFinished(30000));
    // A missing file gives exit code 1 and a message on standard error.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(!process.readAllStandardError().isEmpty());
}

QM_TEST_MAIN(TestRtfReader)
#include "tst_RtfReader.moc"
