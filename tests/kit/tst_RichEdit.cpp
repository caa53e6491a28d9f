#include "kit/RichEdit.h"
#include "tests/TestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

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

QM_TEST_MAIN(TestRichEdit)
#include "tst_RichEdit.moc"
