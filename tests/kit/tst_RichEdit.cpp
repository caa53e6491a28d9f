/*
 * Tests of RichEdit: a RichDocument loaded into the box comes back through richDocument(), loads
 * and programmatic changes are kept apart from typing by the edited signal, and clipboard pastes
 * are checked in both rich and plain-only modes. Each test builds its own box, hands a QMimeData
 * to the application clipboard, calls paste() and then inspects the model or the QTextDocument the
 * box displays. The paste tests also check the limits: HTML never pulls in files from disk, HTML
 * out of proportion arrives as text, a huge paste is cut with a dialog that DialogScript answers,
 * and a picture keeps its bytes between boxes.
 */
#include "kit/widgets/RichEdit.h"
#include "kit/base/DialogScript.h"
#include "tests/TestMain.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace qm::kit;

/// The rich editing box: content in and out through our model, edits told from loads, and plain
/// pasting for plain-text decks.
class TestRichEdit : public QObject {
    Q_OBJECT

private slots:
    void contentComesBackUnchanged();
    void loadingIsNoEdit();
    void paste_data();
    void paste();
    void plainTextJoinsParagraphsWithCrLf();
    void pasteShowsOnlyWhatTheModelKeeps();
    void pastedHtmlReadsNoFile_data();
    void pastedHtmlReadsNoFile();
    void pastedHtmlOutOfProportionGoesInAsText_data();
    void pastedHtmlOutOfProportionGoesInAsText();
    void pastedHtmlOutOfProportionGoesInTabSeparated_data();
    void pastedHtmlOutOfProportionGoesInTabSeparated();
    void spreadsheetRangeAWindowShowsPastesAsTable();
    void pastedTextCutAtWhatABoxShows_data();
    void pastedTextCutAtWhatABoxShows();
    void pictureCopiedBetweenBoxes();
    void prepareTypingIsNoEdit();
};

namespace {

// Two paragraphs: the first is bold at 12 points and centred, through the indices the style tables
// return for those styles; the second uses index 0 of both tables and holds a tab, so a round trip
// covers character style, paragraph style and a tab character.
RichDocument styledDocument()
{
    RichDocument doc;
    RichTextStyle bold;
    bold.bold = true;
    bold.pointSize = 12;
    RichParaStyle centred;
    centred.alignment = RichParaStyle::Align::Center;
    const int b = doc.styles.textStyleIndex(bold);
    const int c = doc.styles.paraStyleIndex(centred);
    doc.content.appendParagraph(QStringLiteral("Bold and centred"), b, c);
    doc.content.appendParagraph(QStringLiteral("plain\tafter a tab"), 0, 0);
    return doc;
}

/// A spreadsheet range as a spreadsheet puts it on the clipboard; every cell holds its row and
/// column.
QString spreadsheetRange(int rows, int columns)
{
    // Each cell carries class, border and width attributes under a style block, and holds the text
    // "r.c" made from its row and column; for 80 rows by 20 columns the last cell reads "79.19",
    // which the table test checks.
    QString html = QStringLiteral("<html><head><style>td { font-family: Calibri; }</style></head><body>"
                                  "<table border=0 cellspacing=0><col width=64 span=%1>")
                       .arg(columns);
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr height=20>");
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<td class=xl65 style='border:.5pt solid windowtext'>%1</td>")
                        .arg(QStringLiteral("%1.%2").arg(r).arg(c));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

} // namespace

void TestRichEdit::contentComesBackUnchanged()
{
    RichEdit edit;
    const RichDocument doc = styledDocument();
    edit.setRichDocument(doc);
    // The expected value is the original content appended into an empty document, so it has the
    // style indices appendContent produces; the round trip through the box is compared with that
    // mapping rather than with doc itself.
    RichDocument mapped;
    mapped.appendContent(doc.content, doc.styles);
    const RichDocument back = edit.richDocument();
    QVERIFY(back.content == mapped.content);
    QVERIFY(back.styles == mapped.styles);
}

void TestRichEdit::loadingIsNoEdit()
{
    RichEdit edit;
    // The spy is attached before loading, so any edited emission from the load calls below would
    // be counted.
    QSignalSpy edited(&edit, &RichEdit::edited);
    edit.setRichDocument(styledDocument());
    edit.clearRich();
    edit.appendRichParagraph(QStringLiteral("placeholder"), RichTextStyle{});
    edit.setParagraphDirection(Qt::RightToLeft);
    // None of the four programmatic calls above may count as an edit.
    QCOMPARE(edited.count(), 0);
    // setParagraphDirection is expected to reach the model: the last paragraph style is marked
    // right to left.
    QVERIFY(edit.richDocument().styles.paraStyles.last().rightToLeft);
    edit.setFocus();
    // A real key event through the widget is what must emit edited.
    QTest::keyClicks(&edit, QStringLiteral("x"));
    QVERIFY(edited.count() > 0);
}

void TestRichEdit::paste_data()
{
    QTest::addColumn<bool>("plainOnly");
    QTest::addColumn<bool>("boldKept");
    QTest::newRow("rich deck keeps formatting") << false << true;
    QTest::newRow("plain deck pastes text only") << true << false;
}

void TestRichEdit::paste()
{
    QFETCH(bool, plainOnly);
    QFETCH(bool, boldKept);
    RichEdit edit;
    // In plain-only mode the HTML copy is expected to be ignored, so no bold style reaches the
    // model.
    edit.setPlainOnly(plainOnly);
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>strong</b>"));
    data->setText(QStringLiteral("strong"));
    // QClipboard::setMimeData takes ownership of the QMimeData, which is why it is created with
    // new and never deleted; the same holds in every paste test below.
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    const RichDocument doc = edit.richDocument();
    QCOMPARE(doc.plainText(), QStringLiteral("strong"));
    bool bold = false;
    // Any text style with bold set counts, whichever index the pasted run ended up using.
    for (const RichTextStyle& s : doc.styles.textStyles)
        bold = bold || s.bold;
    QCOMPARE(bold, boldKept);
}

void TestRichEdit::plainTextJoinsParagraphsWithCrLf()
{
    RichEdit edit;
    edit.setRichDocument(styledDocument());
    // Paragraphs are joined by CR LF with no break after the last one, and the tab inside the
    // second paragraph is kept as it is.
    QCOMPARE(edit.plainTextCRLF(), QStringLiteral("Bold and centred\r\nplain\tafter a tab"));
    QVERIFY(!edit.isEmptyRich());
    edit.clearRich();
    QVERIFY(edit.isEmptyRich());
}

void TestRichEdit::pasteShowsOnlyWhatTheModelKeeps()
{
    RichEdit edit;
    QSignalSpy inserted(&edit, &RichEdit::mimeInserted);
    auto* data = new QMimeData;
    // The HTML carries an overline, letter spacing and a picture at a remote address, none of
    // which the model is expected to hold.
    data->setHtml(QStringLiteral("<p><span style=\"text-decoration: overline; letter-spacing: 5px\">over</span>"
                                 "<img src=\"https://example.invalid/x.png\"><i>it</i></p>"));
    data->setText(QStringLiteral("overit"));
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    // The box shows no overline: the model has none, so a save could not keep it.
    bool overline = false;
    bool picture = false;
    // Every fragment of every block of the displayed QTextDocument is checked, so a leftover
    // format anywhere in the box fails the test.
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            overline = overline || it.fragment().charFormat().fontOverline();
            picture = picture || it.fragment().charFormat().isImageFormat();
        }
    QVERIFY(!overline);
    QVERIFY(!picture); // a picture elsewhere on the web is not part of the document
    // Only the text of both runs survives, without the picture.
    QCOMPARE(edit.richDocument().plainText(), QStringLiteral("overit"));
    // What the box shows comes back unchanged through the model.
    RichEdit again;
    again.setRichDocument(edit.richDocument());
    QVERIFY(again.richDocument().content == edit.richDocument().content);
    QVERIFY(again.richDocument().styles == edit.richDocument().styles);
    // One paste emits mimeInserted once; here its first argument must be false and its second
    // true, whereas the image paste below gives true then false.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][0].toBool(), false);
    QCOMPARE(inserted[0][1].toBool(), true);
}

void TestRichEdit::pastedHtmlReadsNoFile_data()
{
    // %1 is a folder holding a picture and a style sheet.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("mimeType");
    // Each row names a file in the temporary folder (%1) through a different route: a bare path, a
    // file address, a table cell, Qt's own rich-text format, or a linked style sheet.
    QTest::newRow("picture by path") << "<p>see<img src=\"%1/secret.png\"></p>" << "text/html";
    QTest::newRow("picture by file address") << "<p>see<img src=\"file://%1/secret.png\"></p>" << "text/html";
    QTest::newRow("picture in a table") << "<table><tr><td>see<img src=\"%1/secret.png\"></td></tr></table>"
                                        << "text/html";
    QTest::newRow("picture from Qt's own format") << "<p>see<img src=\"%1/secret.png\"></p>"
                                                  << "application/x-qrichtext";
    QTest::newRow("linked style sheet") << "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1/secret.css\"></head>"
                                           "<body><p>see</p></body></html>"
                                        << "text/html";
}

void TestRichEdit::pastedHtmlReadsNoFile()
{
    // Pasted HTML naming a file on this computer must not read it into the deck: pictures come only
    // from the clipboard's own data.
    QFETCH(QString, html);
    QFETCH(QString, mimeType);
    // QTemporaryDir removes its folder when it goes out of scope at the end of each row.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The picture and the style sheet really exist on disk, so a paste that followed either
    // reference would show up as an image fragment, as bold, or as the font name in the saved
    // bytes.
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(QColor(18, 52, 86));
    QVERIFY(image.save(dir.filePath(QStringLiteral("secret.png")), "PNG"));
    QFile css(dir.filePath(QStringLiteral("secret.css")));
    QVERIFY(css.open(QIODevice::WriteOnly));
    css.write("p { font-family: \"SecretFace\"; font-weight: bold }\n");
    css.close();

    RichEdit edit;
    auto* data = new QMimeData;
    // The row's MIME type is set directly, so the Qt rich-text row goes onto the clipboard under
    // application/x-qrichtext instead of text/html.
    data->setData(mimeType, html.arg(dir.path()).toUtf8());
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    const RichDocument doc = edit.richDocument();
    QCOMPARE(doc.plainText().trimmed(), QStringLiteral("see"));
    // The whole native serialization is searched, so the style sheet's font name may not appear
    // anywhere, not just in the text styles.
    const QByteArray native = doc.toNative();
    QVERIFY2(!native.contains("SecretFace"), native.constData());
    for (const RichTextStyle& style : doc.styles.textStyles)
        QVERIFY(!style.bold);
    // No image fragment may be left in the box, whichever route named the picture.
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            QVERIFY(!it.fragment().charFormat().isImageFormat());
}

void TestRichEdit::pastedHtmlOutOfProportionGoesInAsText_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("a cell a hundred thousand columns wide")
        << "<table><tr><td colspan=100000>x</td></tr><tr><td colspan=99999>y</td></tr></table>";
    // The string is built inside out: each pass wraps the previous one in a one-cell table, so
    // after 100 passes the single "x" lies 100 tables deep.
    QString nested;
    for (int n = 0; n < 100; ++n)
        nested = QStringLiteral("<table><tr><td>") + (nested.isEmpty() ? QStringLiteral("x") : nested) +
                 QStringLiteral("</td></tr></table>");
    QTest::newRow("tables nested a hundred deep") << nested;
    // The broken opening tag leaves the rows and their huge spans outside any table.
    QTest::newRow("wide cells outside a table")
        << "<ta*le><tr><td colspan=100000 rowspan=100000>x</td></tr><tr><td colspan=99999>y</td></tr></table>";
}

void TestRichEdit::pastedHtmlOutOfProportionGoesInAsText()
{
    // What the box holds after a paste stays in proportion to what was pasted, and its deck can
    // read it back; else the paste is its text.
    QFETCH(QString, html);
    RichEdit edit;
    auto* data = new QMimeData;
    data->setHtml(html);
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    const RichDocument doc = edit.richDocument();
    // The text must survive in every row, even though the structure is dropped.
    QVERIFY(doc.plainText().contains(QLatin1Char('x')));
    for (const RichBlock& block : doc.content.blocks)
        QVERIFY(block.kind != RichBlock::Kind::Table);
    const QByteArray native = doc.toNative();
    // The native form must stay under 64 KiB and be readable again, so a pasted table cannot blow
    // up into a huge grid of cells.
    QVERIFY2(native.size() < 64 * 1024, qPrintable(QString::number(native.size())));
    QVERIFY(RichDocument::fromNative(native).has_value());
}

void TestRichEdit::pastedHtmlOutOfProportionGoesInTabSeparated_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");  // what the clipboard offers as plain text beside the HTML
    QTest::addColumn<QString>("expected");
    // 1000 rows of 20 columns make 20,000 cells, more than the box takes as a table.
    const QString range = spreadsheetRange(1000, 20);
    QString tabbed;
    // The expected text joins cells with tabs and rows with "\n", with no break after the last row
    // (r < 999).
    for (int r = 0; r < 1000; ++r) {
        QStringList row;
        for (int c = 0; c < 20; ++c)
            row << QStringLiteral("%1.%2").arg(r).arg(c);
        tabbed += row.join(QLatin1Char('\t')) + (r < 999 ? QStringLiteral("\n") : QString());
    }
    QTest::newRow("spreadsheet range, HTML alone") << range << QString() << tabbed;
    // When the clipboard also offers plain text, that text is taken verbatim instead of text
    // derived from the HTML.
    QTest::newRow("spreadsheet range with its own text") << range << QStringLiteral("as the sheet has it")
                                                         << QStringLiteral("as the sheet has it");
    // Three hundred spans are opened and never closed, then bold text and a lone cell follow; the
    // expected result is two lines and no bold.
    QString deep;
    for (int n = 0; n < 300; ++n)
        deep += QStringLiteral("<span>");
    deep += QStringLiteral("<b>deep</b> <td>cell</td>");
    QTest::newRow("elements nested 300 deep") << deep << QString() << QStringLiteral("deep\ncell");
}

void TestRichEdit::pastedHtmlOutOfProportionGoesInTabSeparated()
{
    // Qt is never asked to read what is out of proportion: the box takes the text the clipboard
    // offers, or else the HTML's own, a table's cells separated by tabs and its rows by breaks.
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    RichEdit edit;
    QSignalSpy inserted(&edit, &RichEdit::mimeInserted);
    auto* data = new QMimeData;
    data->setHtml(html);
    // Rows with no text of their own put only HTML on the clipboard, so the box has to derive the
    // text itself.
    if (!text.isEmpty())
        data->setText(text);
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    const RichDocument doc = edit.richDocument();
    // Paragraph separators are turned into "\n" so the result can be compared with the expected
    // strings.
    QCOMPARE(doc.plainText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), expected);
    for (const RichBlock& block : doc.content.blocks)
        QVERIFY(block.kind != RichBlock::Kind::Table);
    // Because the HTML is never parsed as rich text, its <b> does not reach the styles.
    for (const RichTextStyle& style : doc.styles.textStyles)
        QVERIFY(!style.bold);
    // The first argument of mimeInserted is false here as well, as it is for every non-image
    // paste.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][0].toBool(), false);
}

void TestRichEdit::spreadsheetRangeAWindowShowsPastesAsTable()
{
    RichEdit edit;
    auto* data = new QMimeData;
    // 80 rows by 20 columns make 1,600 cells; unlike the 1000-row range this one is pasted as a
    // table, and the clipboard's own text is not used.
    data->setHtml(spreadsheetRange(80, 20));
    data->setText(QStringLiteral("the sheet's own text"));
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    const RichDocument doc = edit.richDocument();
    const RichTable* table = doc.firstTable();
    QVERIFY(table);
    QCOMPARE(table->rows, 80);
    QCOMPARE(table->columns, 20);
    QCOMPARE(table->cell(79, 19).content.plainText(), QStringLiteral("79.19"));
}

void TestRichEdit::pastedTextCutAtWhatABoxShows_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<bool>("plainOnly");
    QTest::newRow("text") << false << false;
    QTest::newRow("text into a plain-text deck's box") << false << true;
    QTest::newRow("a spreadsheet's HTML alone") << true << false;
}

void TestRichEdit::pastedTextCutAtWhatABoxShows()
{
    // Megabytes of text would be laid out at once with nothing else running: a paste stops at
    // what a window shows, at a line's end, and says so.
    QFETCH(bool, html);
    QFETCH(bool, plainOnly);
    // Each text line is "row ", six digits, a tab, "cell" and a newline, 16 characters, so 80,000
    // rows make 1,280,000 characters.
    const int rows = 80'000;  // 1.28 M characters as text
    QString text;
    QString markup = QStringLiteral("<table>");
    for (int r = 0; r < rows; ++r) {
        // Zero padding to six digits gives every line the same length, so the opening of the kept
        // text can be checked exactly.
        text += QStringLiteral("row %1\tcell\n").arg(r, 6, 10, QLatin1Char('0'));
        markup += QStringLiteral("<tr><td>row %1</td><td>cell</td></tr>").arg(r, 6, 10, QLatin1Char('0'));
    }
    RichEdit edit;
    edit.setPlainOnly(plainOnly);
    auto* data = new QMimeData;
    if (html)
        data->setHtml(markup + QStringLiteral("</table>"));
    else
        data->setText(text);
    QApplication::clipboard()->setMimeData(data);
    // The script answers the dialog titled "Paste Cut Short"; done() reports whether that dialog
    // appeared, and why() explains when it did not.
    qm::kit::DialogScript script;
    script.answer(QStringLiteral("Paste Cut Short"));
    edit.paste();
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString held = edit.toPlainText();
    // The kept text must stay within MaxPastedCharacters but exceed half of it, so the cut lands
    // near the limit rather than far below it.
    QVERIFY2(held.size() <= RichEdit::MaxPastedCharacters, qPrintable(QString::number(held.size())));
    QVERIFY(held.size() > RichEdit::MaxPastedCharacters / 2);
    QVERIFY(held.startsWith(QStringLiteral("row 000000\tcell\nrow 000001\tcell\n")));
    // The cut falls at a line end, with or without that line's final break.
    QVERIFY2(held.endsWith(QStringLiteral("\tcell\n")) || held.endsWith(QStringLiteral("\tcell")),
             qPrintable(held.right(30)));
    // The dialog's text must state how many characters were kept.
    QVERIFY(script.lastText(QStringLiteral("Paste Cut Short")).contains(QString::number(held.size())));
}

void TestRichEdit::pictureCopiedBetweenBoxes()
{
    // A solid 5 by 4 picture, so any pixel read back must have the fill colour.
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    RichEdit from;
    QSignalSpy inserted(&from, &RichEdit::mimeInserted);
    auto* data = new QMimeData;
    data->setImageData(image);
    QApplication::clipboard()->setMimeData(data);
    from.paste();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][0].toBool(), true);
    QCOMPARE(inserted[0][1].toBool(), false);
    const RichDocument pasted = from.richDocument();
    // QList::value returns a default-constructed element when the index is out of range, so an
    // empty paste fails this comparison instead of indexing past the end.
    QCOMPARE(pasted.content.blocks.value(0).inlines.value(0).kind, RichInline::Kind::Picture);
    // These bytes are kept so the copy into the second box can be compared byte for byte.
    const QByteArray bytes = pasted.content.blocks[0].inlines[0].picture->data;
    QCOMPARE(QImage::fromData(bytes).pixelColor(2, 2), QColor(200, 30, 30));

    // Copied from that box and pasted into another: the picture's bytes go along.
    from.selectAll();
    from.copy();
    const QMimeData* held = QApplication::clipboard()->mimeData();
    // Besides the native MIME type, the clipboard is expected to carry the picture as image data.
    QVERIFY(held->hasFormat(RichEdit::nativeMimeType()));
    // A picture alone is no text (Qt would give U+FFFC), and other programs get the picture.
    QVERIFY(!held->hasText());
    QCOMPARE(qvariant_cast<QImage>(held->imageData()).pixelColor(1, 1), QColor(200, 30, 30));
    RichEdit plain;
    // A plain-only box finds no text on this clipboard, so its paste leaves the document empty.
    plain.setPlainOnly(true);
    plain.paste();
    QVERIFY(plain.richDocument().isEmpty());
    RichEdit to;
    to.paste();
    const RichDocument copied = to.richDocument();
    QCOMPARE(copied.content.blocks.value(0).inlines.value(0).kind, RichInline::Kind::Picture);
    // The second box gets exactly the same bytes, with no fresh encoding of the picture.
    QCOMPARE(copied.content.blocks[0].inlines[0].picture->data, bytes);
}

void TestRichEdit::prepareTypingIsNoEdit()
{
    RichEdit edit;
    edit.setRichDocument(styledDocument());
    QSignalSpy edited(&edit, &RichEdit::edited);
    RichTextStyle big;
    big.fontFamily = QStringLiteral("Tahoma");
    big.pointSize = 14;
    // The test expects prepareTyping with true to select the whole document without emitting
    // edited.
    edit.prepareTyping(big, true);
    QCOMPARE(edited.count(), 0);
    // QTextDocument::characterCount includes the final paragraph separator, so one less than it is
    // the full selectable text.
    QCOMPARE(edit.textCursor().selectedText().size(), edit.document()->characterCount() - 1);
    QTest::keyClicks(&edit, QStringLiteral("z"));
    const RichDocument typed = edit.richDocument();
    QCOMPARE(typed.plainText(), QStringLiteral("z"));
    // The first inline of the first block must carry exactly the style given to prepareTyping, so
    // the typed character replaces the selection in that style.
    QCOMPARE(typed.styles.textStyles.value(typed.content.blocks[0].inlines[0].textStyle), big);
    QVERIFY(edited.count() > 0);
}

QM_TEST_MAIN(TestRichEdit)
#include "tst_RichEdit.moc"
