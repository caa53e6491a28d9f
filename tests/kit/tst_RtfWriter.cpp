/*
 * Builds rich documents, writes them to RTF with WriteRtf and reads the bytes back with ReadRtf,
 * then compares the two through describe(). describe() prints every style index as the style it
 * stands for, so documents whose style sheets number their styles differently still compare equal.
 * everyFeature() builds one document that holds text styles, paragraph styles, links, pictures and
 * a table with spans. Other tests check the raw bytes for particular control words and escapes.
 * The wide-table test sets process-wide ContentLimits through setForTests and sets them back to
 * the defaults before its checks.
 */
#include "kit/base/ContentLimits.h"
#include "kit/base/RtfReader.h"
#include "kit/base/RtfWriter.h"
#include "tests/TestMain.h"

#include <QBuffer>
#include <QImage>

using namespace qm::kit;

namespace {

// Draws a size-by-size image filled with one colour and encodes it in the given format into an
// in-memory QBuffer, so pictures need no files on disk.
QByteArray imageBytes(QSize size, QColor color, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save writes through the device, so the buffer must be open for writing first; the
    // bytes land in the array the buffer wraps.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The pixel size is always 4 x 3, whatever display size is given. That is why the written RTF
// shows \picw4\pich3 while the goal sizes come only from the display size.
std::shared_ptr<const RichPicture> picture(const char* format, QSize display)
{
    auto pic = std::make_shared<RichPicture>();
    pic->data = imageBytes(QSize(4, 3), Qt::red, format);
    pic->format = format;
    pic->displaySize = display;
    return pic;
}

// A text inline with a text style index and an optional link; kind is left at its default.
RichInline text(const QString& s, int style = 0, const QString& link = QString())
{
    RichInline i;
    i.text = s;
    i.textStyle = style;
    i.link = link;
    return i;
}

// A non-text inline such as a Tab or a LineBreak. It still carries a text style, and describe()
// prints that style for every kind except Picture.
RichInline item(RichInline::Kind kind, int style = 0)
{
    RichInline i;
    i.kind = kind;
    i.textStyle = style;
    return i;
}

// Moves the inline list in, because para() is always called with a temporary brace list.
RichBlock para(QList<RichInline> inlines, int style = 0)
{
    RichBlock b;
    b.paraStyle = style;
    b.inlines = std::move(inlines);
    return b;
}

// Flattens every field of a text style into one slash-separated token. An invalid colour prints as
// "none", so "no colour" never compares equal to a real colour. The two-argument arg() fills %7
// and %8 in one call.
QString describeStyle(const RichTextStyle& s)
{
    return QStringLiteral("%1/%2/%3%4%5%6/%7/%8/v%9%10")
        .arg(s.fontFamily)
        .arg(s.pointSize)
        .arg(int(s.bold))
        .arg(int(s.italic))
        .arg(int(s.underline))
        .arg(int(s.strikeOut))
        .arg(s.color.isValid() ? s.color.name() : QStringLiteral("none"),
             s.background.isValid() ? s.background.name() : QStringLiteral("none"))
        .arg(int(s.vAlign))
        .arg(s.isLink ? QStringLiteral("/link") : QString());
}

// Flattens a paragraph style the same way. Indents and spacing print as stored, in the units the
// style sheet keeps, not in RTF twips.
QString describePara(const RichParaStyle& p)
{
    return QStringLiteral("a%1 li%2 ri%3 fi%4 sb%5 sa%6 rtl%7")
        .arg(int(p.alignment))
        .arg(p.leftIndent)
        .arg(p.rightIndent)
        .arg(p.firstIndent)
        .arg(p.spaceBefore)
        .arg(p.spaceAfter)
        .arg(int(p.rightToLeft));
}

/// The content with every style index replaced by the style itself, one item a line, so two
/// documents whose style sheets are numbered differently compare equal when they look the same.
QString describe(const RichContent& content, const RichStyleSheet& styles, const QString& indent = QString())
{
    QString out;
    for (const RichBlock& block : content.blocks) {
        // A table prints its shape and its border and padding, then every cell with its own
        // content one indent deeper. continue skips the paragraph path, which would dereference
        // nothing useful for a table block.
        if (block.kind == RichBlock::Kind::Table) {
            const RichTable& t = *block.table;
            out += indent + QStringLiteral("table %1x%2 best%3 border%4 cellborder%5 pad%6\n")
                                .arg(t.rows)
                                .arg(t.columns)
                                .arg(t.bestWidth)
                                .arg(t.borderWidth)
                                .arg(t.cellBorderWidth)
                                .arg(t.cellPadding);
            // Every grid position is visited, including cells hidden under another cell's span.
            // Their width, spans and content must therefore round-trip too.
            for (int r = 0; r < t.rows; ++r)
                for (int c = 0; c < t.columns; ++c) {
                    const RichTableCell& cell = t.cell(r, c);
                    out += indent + QStringLiteral(" cell %1,%2 w%3 span%4x%5 v%6 bg%7\n")
                                        .arg(r)
                                        .arg(c)
                                        .arg(cell.width)
                                        .arg(cell.colSpan)
                                        .arg(cell.rowSpan)
                                        .arg(int(cell.vAlign))
                                        .arg(cell.background.isValid() ? cell.background.name() : QStringLiteral("none"));
                    // Cell content is described with the same style sheet, because cells hold
                    // style indices into the document's one sheet.
                    out += describe(cell.content, styles, indent + QStringLiteral("  "));
                }
            continue;
        }
        // value() gives a default-constructed style for an index the sheet lacks, so an unknown
        // index prints as the default rather than failing.
        out += indent + QStringLiteral("para ") + describePara(styles.paraStyles.value(block.paraStyle)) + u'\n';
        for (const RichInline& i : block.inlines) {
            out += indent + QStringLiteral("  ");
            switch (i.kind) {
            case RichInline::Kind::Text:
                out += u'"' + i.text + u'"';
                break;
            case RichInline::Kind::Tab:
                out += QStringLiteral("TAB");
                break;
            case RichInline::Kind::LineBreak:
                out += QStringLiteral("BR");
                break;
            // Pictures print their format, byte count, display size and a hash of the data. Equal
            // hashes stand for equal bytes without printing the bytes themselves.
            case RichInline::Kind::Picture:
                out += QStringLiteral("PIC %1 %2 bytes %3x%4 hash%5")
                           .arg(QString::fromLatin1(i.picture->format))
                           .arg(i.picture->data.size())
                           .arg(i.picture->displaySize.width())
                           .arg(i.picture->displaySize.height())
                           .arg(qHash(i.picture->data));
                break;
            }
            // Pictures have no text style in the description, so a picture's textStyle never
            // affects the comparison.
            if (i.kind != RichInline::Kind::Picture)
                out += u' ' + describeStyle(styles.textStyles.value(i.textStyle));
            // A link prints for any kind of inline, pictures included.
            if (!i.link.isEmpty())
                out += QStringLiteral(" -> ") + i.link;
            out += u'\n';
        }
    }
    return out;
}

QString describe(const RichDocument& doc)
{
    return describe(doc.content, doc.styles);
}

// When the written RTF does not read, this warns and returns an empty document. The caller's
// comparison then fails with a visible difference instead of dereferencing an empty optional.
RichDocument roundTrip(const RichDocument& doc)
{
    QString error;
    auto back = ReadRtf(WriteRtf(doc), &error);
    if (!back) {
        qWarning("written RTF does not read: %s", qPrintable(error));
        return {};
    }
    return *back;
}

/// A document that uses every feature the reader and writer share.
RichDocument everyFeature()
{
    RichDocument doc;
    RichStyleSheet& st = doc.styles;
    // Style 0 is the base style that plain text uses; giving it 12 pt makes its size part of every
    // comparison.
    st.textStyles[0].pointSize = 12;
    RichTextStyle s;
    s.fontFamily = QStringLiteral("Times New Roman");
    s.pointSize = 14.5;
    s.bold = true;
    s.italic = true;
    // textStyleIndex gives the sheet's index for this exact style. Each distinct style below
    // therefore has its own index to put on inlines.
    const int serif = st.textStyleIndex(s);
    s = RichTextStyle{};
    s.underline = true;
    s.strikeOut = true;
    s.color = QColor(200, 10, 20);
    s.background = QColor(255, 255, 0);
    const int marked = st.textStyleIndex(s);
    s = RichTextStyle{};
    s.vAlign = RichTextStyle::VAlign::Superscript;
    const int sup = st.textStyleIndex(s);
    s.vAlign = RichTextStyle::VAlign::Subscript;
    // s is not reset between these two, so sub differs from sup only in vAlign.
    const int sub = st.textStyleIndex(s);
    s = RichTextStyle{};
    s.isLink = true;
    s.underline = true;
    s.color = QColor(0, 0, 255);
    const int link = st.textStyleIndex(s);
    s = RichTextStyle{};
    // Braces and a backslash in a font name must be escaped in the font table and come back
    // unchanged.
    s.fontFamily = QStringLiteral("Font {with} \\ braces");
    const int odd = st.textStyleIndex(s);

    RichParaStyle p;
    p.alignment = RichParaStyle::Align::Center;
    // Written as twips, 20 to the point: 36 gives \li720, 18 gives \ri360, -12 gives \fi-240, 6
    // gives \sb120 and 3 gives \sa60. writesTablesAndPicturesAsRtf looks for exactly these values.
    p.leftIndent = 36;
    p.rightIndent = 18;
    p.firstIndent = -12;
    p.spaceBefore = 6;
    p.spaceAfter = 3;
    const int centred = st.paraStyleIndex(p);
    p = RichParaStyle{};
    p.alignment = RichParaStyle::Align::Right;
    p.rightToLeft = true;
    const int rtl = st.paraStyleIndex(p);
    p = RichParaStyle{};
    p.alignment = RichParaStyle::Align::Justify;
    const int justified = st.paraStyleIndex(p);

    RichContent& c = doc.content;
    c.blocks.append(para({text(QStringLiteral("Plain "), 0), text(QStringLiteral("serif"), serif),
                          text(QStringLiteral(" marked"), marked), text(QStringLiteral("x"), 0),
                          text(QStringLiteral("2"), sup), text(QStringLiteral("H"), 0), text(QStringLiteral("2"), sub),
                          text(QStringLiteral("O"), 0)},
                         centred));
    c.blocks.append(para({text(QStringLiteral("a"), 0), item(RichInline::Kind::Tab, serif), text(QStringLiteral("b"), 0),
                          item(RichInline::Kind::LineBreak, 0), text(QStringLiteral("c {} \\ \u00E9\u20AC\u0416\U0001F600 "
                                                                                    "\u05E9\u05DC\u05D5\u05DD"),
                                                                     0)},
                         rtl));
    // The link target holds double quotes and a backslash. In the HYPERLINK field instruction each
    // of these gains escaping backslashes, as the expected bytes in writesTablesAndPicturesAsRtf
    // show.
    c.blocks.append(para({text(QStringLiteral("See "), 0), text(QStringLiteral("the site"), link,
                                                                QStringLiteral("https://example.com/a?b=\"c\"&d=\\e")),
                          text(QStringLiteral(" or "), 0),
                          text(QStringLiteral("mail"), link, QStringLiteral("mailto:someone@example.com"))},
                         justified));
    c.blocks.append(para({text(QString(), serif)}, centred));  // an empty paragraph keeps its format
    c.blocks.append(para({text(QStringLiteral("odd font"), odd)}));
    RichInline png;
    png.kind = RichInline::Kind::Picture;
    png.picture = picture("png", QSize(40, 30));
    RichInline jpeg;
    jpeg.kind = RichInline::Kind::Picture;
    // An invalid display size means no goal size is written. The expected bytes for the JPEG go
    // straight from \pich3 to the line end.
    jpeg.picture = picture("jpeg", QSize());
    // A copy of the PNG inline with a link, so a picture can be the text of a hyperlink field.
    RichInline linkedPicture = png;
    linkedPicture.link = QStringLiteral("https://example.com/picture");
    c.blocks.append(para({text(QStringLiteral("pictures: "), 0), png, jpeg, linkedPicture}));

    auto table = std::make_shared<RichTable>(3, 3);
    table->bestWidth = 300;
    table->borderWidth = 2;
    table->cellBorderWidth = 1;
    table->cellPadding = 4;
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
            RichTableCell& cell = table->cell(r, col);
            cell.width = 100;
            cell.content = RichContent::fromPlainText(QStringLiteral("r%1c%2").arg(r).arg(col));
        }
    // The column span of (0,0) covers (0,1), which is emptied; the row span of (1,2) covers (2,2),
    // emptied below. These give \clmgf/\clmrg and \clvmgf/\clvmrg.
    table->cell(0, 0).colSpan = 2;
    table->cell(0, 1).content.clear();
    table->cell(1, 2).rowSpan = 2;
    table->cell(2, 2).content.clear();
    // One cell gets a background and two get non-default vertical alignment, so cell formatting
    // takes part in the comparison.
    table->cell(1, 0).background = QColor(0, 128, 0);
    table->cell(1, 0).vAlign = RichTableCell::VAlign::Center;
    table->cell(1, 1).vAlign = RichTableCell::VAlign::Bottom;
    table->cell(1, 1).content.blocks.append(para({text(QStringLiteral("second"), marked)}, centred));
    // A cell width of 0 must also round-trip, beside the 100-wide cells. Those are written as
    // \clwWidth1500 and \cellx1500, 15 twips per unit.
    table->cell(2, 0).width = 0;
    // A picture inside a table cell.
    table->cell(2, 1).content.blocks.append(para({png}));
    RichBlock tableBlock;
    tableBlock.kind = RichBlock::Kind::Table;
    tableBlock.table = table;
    c.blocks.append(tableBlock);
    // A paragraph after the table checks that the reader leaves table mode once the last row ends.
    c.blocks.append(para({text(QStringLiteral("after the table"), 0)}));
    return doc;
}

} // namespace

class TestRtfWriter : public QObject {
    Q_OBJECT

private slots:
    void everyFeatureRoundTrips();
    void roundTrips_data();
    void roundTrips();
    void outputIsSevenBitWithUnicodeEscapes();
    void writesTablesAndPicturesAsRtf();
    void otherPictureFormatsBecomePng();
    void wideTablesReadBack_data();
    void wideTablesReadBack();
};

void TestRtfWriter::everyFeatureRoundTrips()
{
    const RichDocument doc = everyFeature();
    const RichDocument back = roundTrip(doc);
    // Guards against describe() becoming nearly empty, in which case an equal comparison would
    // prove nothing.
    QVERIFY(describe(doc).count(u'\n') > 40);
    QCOMPARE(describe(back), describe(doc));
    // Written again, the document gives the same bytes: nothing drifts from one round to the next.
    QCOMPARE(WriteRtf(roundTrip(back)), WriteRtf(back));
}

void TestRtfWriter::roundTrips_data()
{
    QTest::addColumn<QString>("plain");
    // Each row is plain text turned into paragraphs by fromPlainText. The round trip must give the
    // same plain text back.
    QTest::newRow("empty document") << QString();
    QTest::newRow("one line") << QStringLiteral("Hello");
    QTest::newRow("empty lines") << QStringLiteral("\n\nthird\n");
    QTest::newRow("tabs") << QStringLiteral("a\tb\t\tc");
    QTest::newRow("leading spaces and digits") << QStringLiteral("  12 \u00E9 3");
    QTest::newRow("rtf specials") << QStringLiteral("{\\rtf1 not a header} \\par");
    // U+0001 cannot be written as RTF text and is expected to vanish from the round trip.
    QTest::newRow("control characters dropped") << QStringLiteral("a\u0001b");
}

void TestRtfWriter::roundTrips()
{
    QFETCH(QString, plain);
    RichDocument doc;
    doc.content = RichContent::fromPlainText(plain);
    const RichDocument back = roundTrip(doc);
    QString expected = plain;
    // The expected text is the input with the control character removed; any other input must come
    // back unchanged.
    expected.remove(QChar(1));
    QCOMPARE(back.plainText(), expected);
    // The document with the control character does not describe equally once the character is
    // gone, so only plain text is compared for that row.
    if (!plain.contains(QChar(1)))
        QCOMPARE(describe(back), describe(doc));
}

void TestRtfWriter::outputIsSevenBitWithUnicodeEscapes()
{
    RichDocument doc;
    // One Latin-1 character, U+FFFD and one character beyond 16 bits.
    doc.content = RichContent::fromPlainText(QStringLiteral("\u00E9\uFFFD\U0001F600"));
    const QByteArray rtf = WriteRtf(doc);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"));
    // Every byte is below 0x80, so nothing is written in raw 8-bit form.
    for (char ch : rtf)
        QVERIFY(static_cast<unsigned char>(ch) < 0x80);
    QVERIFY(rtf.contains("\\u233?\\u-3?\\u-10179?\\u-8704?"));
    QVERIFY(rtf.trimmed().endsWith('}'));
}

void TestRtfWriter::writesTablesAndPicturesAsRtf()
{
    const QByteArray rtf = WriteRtf(everyFeature());
    // f0 is Arial, the default font, and f1 is the first added family. The picture goals are 40 x
    // 30 times 15, that is 600 x 450 twips. A 100-wide cell is written as 1500.
    for (const char* expected :
         {"{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Times New Roman;}", "\\colortbl ;",
          "\\trowd", "\\clmgf", "\\clmrg", "\\clvmgf", "\\clvmrg", "\\clftsWidth3\\clwWidth1500\\cellx1500",
          "\\intbl", "\\cell", "\\row", "{\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal450",
          "{\\pict\\jpegblip\\picw4\\pich3\r\n", "{\\field{\\*\\fldinst{HYPERLINK \"mailto:someone@example.com\"}}",
          "HYPERLINK \"https://example.com/a?b=\\\\\"c\\\\\"&d=\\\\\\\\e\"", "\\qc\\li720\\ri360\\fi-240\\sb120\\sa60",
          "\\qr\\rtlpar", "\\qj", "\\super", "\\sub", "\\strike", "\\highlight"})
        QVERIFY2(rtf.contains(expected), expected);
}

void TestRtfWriter::otherPictureFormatsBecomePng()
{
    auto gif = std::make_shared<RichPicture>();
    // The bytes are a real BMP image tagged with the format "bmp", which is neither PNG nor JPEG.
    gif->data = imageBytes(QSize(5, 2), Qt::blue, "BMP");
    gif->format = "bmp";
    RichInline pic;
    pic.kind = RichInline::Kind::Picture;
    pic.picture = gif;
    RichDocument doc;
    doc.content.blocks.append(para({pic}));
    const RichDocument back = roundTrip(doc);
    QCOMPARE(back.content.blocks.size(), 1);
    const RichInline& item = back.content.blocks.first().inlines.first();
    QCOMPARE(item.kind, RichInline::Kind::Picture);
    // The reader sees PNG, so the writer re-encoded the image. Decoding it still gives the
    // original 5 x 2 pixels.
    QCOMPARE(item.picture->format, QByteArray("png"));
    QCOMPARE(QImage::fromData(item.picture->data).size(), QSize(5, 2));
}

void TestRtfWriter::wideTablesReadBack_data()
{
    // An RTF table of `rows` rows whose one definition gives 64 cells; `row` is what each row
    // holds after it. Written back, a table is in proportion to what it holds, and reads back
    // whole under the same limits it was read under (a reader pads rows with the cells their
    // definition gives and counts them as the file spells them).
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<qint64>("fixedBytes");  // what the limits allow beyond the file's size
    QTest::addColumn<qint64>("mostBytes");   // the most the written table may take
    // 63 empty cells after \pard\intbl; the row built from this adds "last\cell", which makes the
    // 64th.
    const QByteArray sixtyFourEmpty = QByteArray("\\pard\\intbl") + QByteArray("\\cell").repeated(63);
    // 69,120 cells that row definitions pad out of 6 KB cost as much as written ones: under a
    // fuzz run's small limits that is refused as it is read (mostBytes -1), never half-built.
    QTest::newRow("1080 rows of empty cells, small limits") << 1080 << QByteArray("\\row\n") << qint64(8192)
                                                            << qint64(-1);
    // 1080 rows of 64 empty cells are 69,120 cells, and they must be written in at most 16 KB.
    QTest::newRow("1080 rows of empty cells") << 1080 << QByteArray("\\row\n") << qint64(-1) << qint64(16 * 1024);
    QTest::newRow("1080 rows, text in the first cell") << 1080 << QByteArray("\\pard\\intbl first\\cell\\row\n")
                                                       << qint64(-1) << qint64(100 * 1024);
    // Empty cells before text are written: each a few bytes, not a paragraph of its own format.
    QTest::newRow("1080 rows, text in the last cell") << 1080 << sixtyFourEmpty + "last\\cell\\row\n" << qint64(-1)
                                                      << qint64(1080 * 64 * 8);
}

void TestRtfWriter::wideTablesReadBack()
{
    QFETCH(int, rows);
    QFETCH(QByteArray, row);
    QFETCH(qint64, fixedBytes);
    QFETCH(qint64, mostBytes);
    // Limits start at their defaults. Only documentFixedBytes is overridden, and only when the row
    // gives it.
    ContentLimits limits;
    if (fixedBytes >= 0)
        limits.documentFixedBytes = fixedBytes;
    // setForTests changes the limits for the whole process. Both paths below set the defaults back
    // before their final checks.
    ContentLimits::setForTests(limits);
    // One row definition with 64 \cellx boundaries, at 150, 300 and so on up to 9600 twips.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\trowd";
    for (int c = 1; c <= 64; ++c)
        rtf += "\\cellx" + QByteArray::number(c * 150);
    // The row text is repeated once per row, and a paragraph follows so the table has an end.
    rtf += '\n' + row.repeated(rows) + "\\pard after\\par}";
    QString error;
    const std::optional<RichDocument> doc = ReadRtf(rtf, &error);
    if (mostBytes < 0) {
        ContentLimits::setForTests(ContentLimits{});
        QVERIFY(!doc);
        QVERIFY2(error.contains(QLatin1String("table cells")), qPrintable(error));
        return;
    }
    QVERIFY2(doc, qPrintable(error));
    // The table is the first block. Its size must match the definition and the row count even
    // where rows spell no cells, because the reader pads each row to its definition.
    QCOMPARE(doc->content.blocks.first().table->rows, rows);
    QCOMPARE(doc->content.blocks.first().table->columns, 64);
    // The document is written and read again under the same limits. The written size is then
    // checked against the cap for this row.
    const QByteArray written = WriteRtf(*doc);
    const std::optional<RichDocument> back = ReadRtf(written, &error);
    ContentLimits::setForTests(ContentLimits{});
    QVERIFY2(written.size() <= mostBytes, qPrintable(QString::number(written.size())));
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(describe(*back), describe(*doc));
}

QM_TEST_MAIN(TestRtfWriter)
#include "tst_RtfWriter.moc"
