#include "kit/widgets/RichEdit.h"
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
    void pictureCopiedBetweenBoxes();
    void prepareTypingIsNoEdit();
};

namespace {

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

} // namespace

void TestRichEdit::contentComesBackUnchanged()
{
    RichEdit edit;
    const RichDocument doc = styledDocument();
    edit.setRichDocument(doc);
    RichDocument mapped;
    mapped.appendContent(doc.content, doc.styles);
    const RichDocument back = edit.richDocument();
    QVERIFY(back.content == mapped.content);
    QVERIFY(back.styles == mapped.styles);
}

void TestRichEdit::loadingIsNoEdit()
{
    RichEdit edit;
    QSignalSpy edited(&edit, &RichEdit::edited);
    edit.setRichDocument(styledDocument());
    edit.clearRich();
    edit.appendRichParagraph(QStringLiteral("placeholder"), RichTextStyle{});
    edit.setParagraphDirection(Qt::RightToLeft);
    QCOMPARE(edited.count(), 0);
    QVERIFY(edit.richDocument().styles.paraStyles.last().rightToLeft);
    edit.setFocus();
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
    edit.setPlainOnly(plainOnly);
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>strong</b>"));
    data->setText(QStringLiteral("strong"));
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    const RichDocument doc = edit.richDocument();
    QCOMPARE(doc.plainText(), QStringLiteral("strong"));
    bool bold = false;
    for (const RichTextStyle& s : doc.styles.textStyles)
        bold = bold || s.bold;
    QCOMPARE(bold, boldKept);
}

void TestRichEdit::plainTextJoinsParagraphsWithCrLf()
{
    RichEdit edit;
    edit.setRichDocument(styledDocument());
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
    data->setHtml(QStringLiteral("<p><span style=\"text-decoration: overline; letter-spacing: 5px\">over</span>"
                                 "<img src=\"https://example.invalid/x.png\"><i>it</i></p>"));
    data->setText(QStringLiteral("overit"));
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    // The box shows no overline: the model has none, so a save could not keep it.
    bool overline = false;
    bool picture = false;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            overline = overline || it.fragment().charFormat().fontOverline();
            picture = picture || it.fragment().charFormat().isImageFormat();
        }
    QVERIFY(!overline);
    QVERIFY(!picture); // a picture elsewhere on the web is not part of the document
    QCOMPARE(edit.richDocument().plainText(), QStringLiteral("overit"));
    // What the box shows comes back unchanged through the model.
    RichEdit again;
    again.setRichDocument(edit.richDocument());
    QVERIFY(again.richDocument().content == edit.richDocument().content);
    QVERIFY(again.richDocument().styles == edit.richDocument().styles);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][0].toBool(), false);
    QCOMPARE(inserted[0][1].toBool(), true);
}

void TestRichEdit::pastedHtmlReadsNoFile_data()
{
    // %1 is a folder holding a picture and a style sheet.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("mimeType");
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
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(QColor(18, 52, 86));
    QVERIFY(image.save(dir.filePath(QStringLiteral("secret.png")), "PNG"));
    QFile css(dir.filePath(QStringLiteral("secret.css")));
    QVERIFY(css.open(QIODevice::WriteOnly));
    css.write("p { font-family: \"SecretFace\"; font-weight: bold }\n");
    css.close();

    RichEdit edit;
    auto* data = new QMimeData;
    data->setData(mimeType, html.arg(dir.path()).toUtf8());
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    const RichDocument doc = edit.richDocument();
    QCOMPARE(doc.plainText().trimmed(), QStringLiteral("see"));
    const QByteArray native = doc.toNative();
    QVERIFY2(!native.contains("SecretFace"), native.constData());
    for (const RichTextStyle& style : doc.styles.textStyles)
        QVERIFY(!style.bold);
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            QVERIFY(!it.fragment().charFormat().isImageFormat());
}

void TestRichEdit::pastedHtmlOutOfProportionGoesInAsText_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("a cell a hundred thousand columns wide")
        << "<table><tr><td colspan=100000>x</td></tr><tr><td colspan=99999>y</td></tr></table>";
    QString nested;
    for (int n = 0; n < 100; ++n)
        nested = QStringLiteral("<table><tr><td>") + (nested.isEmpty() ? QStringLiteral("x") : nested) +
                 QStringLiteral("</td></tr></table>");
    QTest::newRow("tables nested a hundred deep") << nested;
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
    QVERIFY(doc.plainText().contains(QLatin1Char('x')));
    for (const RichBlock& block : doc.content.blocks)
        QVERIFY(block.kind != RichBlock::Kind::Table);
    const QByteArray native = doc.toNative();
    QVERIFY2(native.size() < 64 * 1024, qPrintable(QString::number(native.size())));
    QVERIFY(RichDocument::fromNative(native).has_value());
}

void TestRichEdit::pictureCopiedBetweenBoxes()
{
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
    QCOMPARE(pasted.content.blocks.value(0).inlines.value(0).kind, RichInline::Kind::Picture);
    const QByteArray bytes = pasted.content.blocks[0].inlines[0].picture->data;
    QCOMPARE(QImage::fromData(bytes).pixelColor(2, 2), QColor(200, 30, 30));

    // Copied from that box and pasted into another: the picture's bytes go along.
    from.selectAll();
    from.copy();
    const QMimeData* held = QApplication::clipboard()->mimeData();
    QVERIFY(held->hasFormat(RichEdit::nativeMimeType()));
    // A picture alone is no text (Qt would give U+FFFC), and other programs get the picture.
    QVERIFY(!held->hasText());
    QCOMPARE(qvariant_cast<QImage>(held->imageData()).pixelColor(1, 1), QColor(200, 30, 30));
    RichEdit plain;
    plain.setPlainOnly(true);
    plain.paste();
    QVERIFY(plain.richDocument().isEmpty());
    RichEdit to;
    to.paste();
    const RichDocument copied = to.richDocument();
    QCOMPARE(copied.content.blocks.value(0).inlines.value(0).kind, RichInline::Kind::Picture);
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
    edit.prepareTyping(big, true);
    QCOMPARE(edited.count(), 0);
    QCOMPARE(edit.textCursor().selectedText().size(), edit.document()->characterCount() - 1);
    QTest::keyClicks(&edit, QStringLiteral("z"));
    const RichDocument typed = edit.richDocument();
    QCOMPARE(typed.plainText(), QStringLiteral("z"));
    QCOMPARE(typed.styles.textStyles.value(typed.content.blocks[0].inlines[0].textStyle), big);
    QVERIFY(edited.count() > 0);
}

QM_TEST_MAIN(TestRichEdit)
#include "tst_RichEdit.moc"
