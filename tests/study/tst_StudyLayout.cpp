#include "kit/base/ContentLimits.h"
#include "kit/base/DialogScript.h"
#include "kit/base/LayoutBudget.h"
#include "core/DeckDocument.h"
#include "study/StudyView.h"
#include "tests/TestMain.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextTable>
#include <QtEndian>

using namespace qm;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString lastBlockText(const QTextDocument& doc)
{
    return doc.lastBlock().text();
}

QByteArray le32(qint32 value)
{
    QByteArray bytes(4, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le16(quint16 value)
{
    QByteArray bytes(2, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

/// A BITMAPINFOHEADER of 24-bit colour, uncompressed.
QByteArray dibHeader(qint32 width, qint32 height)
{
    return le32(40) + le32(width) + le32(height) + le16(1) + le16(24) + le32(0) + le32(0) + le32(2835) + le32(2835) +
           le32(0) + le32(0);
}

/// A BMP whose header claims width x height, followed by a few pixels only.
QByteArray bmpClaiming(qint32 width, qint32 height)
{
    const QByteArray pixels(64, '\x7f');
    return "BM" + le32(54 + pixels.size()) + le32(0) + le32(54) + dibHeader(width, height) + pixels;
}

/// An icon of one picture, a bitmap whose header claims width x height.
QByteArray icoClaiming(qint32 width, qint32 height)
{
    const QByteArray picture = dibHeader(width, height * 2) + QByteArray(64, '\x7f');
    return le16(0) + le16(1) + le16(1) + QByteArray("\0\0\0\0", 4) + le16(1) + le16(32) + le32(picture.size()) +
           le32(22) + picture;
}

/// A real JPEG whose frame header is made to claim width x height, cut short before its picture
/// data (a download that stopped).
QByteArray jpegClaimingCutShort(quint16 width, quint16 height)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG");
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    if (frame < 0)
        return {};
    qToBigEndian(height, jpeg.data() + frame + 5);
    qToBigEndian(width, jpeg.data() + frame + 7);
    // Cut right after the frame header: the reader never reaches the scan, nor says why.
    return jpeg.left(frame + 2 + qFromBigEndian<quint16>(jpeg.constData() + frame + 2));
}

QByteArray bmpOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

/// What the study windows lay out stays within what they lay out in about a second, however
/// long a legal side file or pair is; what is left out is said.
class TestStudyLayout : public QObject {
    Q_OBJECT
private slots:
    void longSideFileIsCutWithNote_data();
    void longSideFileIsCutWithNote();
    void hugeTableInPairIsCut();
    void tooLargePictureInSideFileIsSaid();
    void refusedPictureIsSaid_data();
    void refusedPictureIsSaid();
    void claimedSizeInSideFileIsSaid();
    void refusedSideFileIsSaid_data();
    void refusedSideFileIsSaid();
    void windowFontStaysOutOfTheText_data();
    void windowFontStaysOutOfTheText();

private:
    QTemporaryDir m_dir;
};

void TestStudyLayout::longSideFileIsCutWithNote_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<bool>("cut");

    const QByteArray line = QByteArray(999, 'w').replace(7, 1, " ") + "\\par\n";
    QByteArray shortFile = "{\\rtf1\\ansi ";
    for (int i = 0; i < 20; ++i)
        shortFile += line;
    QTest::newRow("twenty paragraphs: whole") << shortFile + "}" << false;

    // Paragraphs of 1000 characters: 2 MB of them is far under the reader's limits, and minutes
    // of layout at 30 MB.
    QByteArray longFile = "{\\rtf1\\ansi ";
    for (int i = 0; i < 2000; ++i)
        longFile += line;
    QTest::newRow("2000 paragraphs of 1000 characters: cut") << longFile + "}" << true;

    // 64 cells defined by each of 1562 rows and written by none: 7 KB asking for 100,000 cells.
    QByteArray padded = "{\\rtf1\\ansi \\trowd";
    for (int c = 1; c <= 64; ++c)
        padded += "\\cellx" + QByteArray::number(c * 100);
    for (int r = 0; r < 1562; ++r)
        padded += "\\row";
    QTest::newRow("7 KB of padded table rows: cut") << padded + "\\pard}" << true;
}

void TestStudyLayout::longSideFileIsCutWithNote()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, cut);
    const QString path = m_dir.filePath(QStringLiteral("DECKQ1.RTF"));
    QVERIFY(writeFile(path, rtf));

    QTextBrowser view;
    QVERIFY(LoadSideFile(&view, path));
    const QTextDocument& doc = *view.document();
    QCOMPARE(lastBlockText(doc) == kit::LayoutBudget::cutNote(), cut);
    QVERIFY2(doc.characterCount() <= kit::LayoutBudget::ShownUnits + 1000, qPrintable(QString::number(doc.characterCount())));
    // Empty cells are as costly to lay out as hundreds of characters each.
    int cells = 0;
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            cells += table->rows() * table->columns();
    QVERIFY2(cells * kit::LayoutBudget::CellUnits <= kit::LayoutBudget::ShownUnits, qPrintable(QString::number(cells)));
}

void TestStudyLayout::hugeTableInPairIsCut()
{
    // A pair whose question is a 64 x 1562 table of empty cells (300 KB as a .qzu deck).
    kit::RichContent content;
    kit::RichBlock block;
    block.kind = kit::RichBlock::Kind::Table;
    block.table = std::make_shared<kit::RichTable>(1562, 64);
    content.blocks.append(block);

    QTextBrowser view;
    ShowRichContent(&view, content, false);
    const QTextDocument& doc = *view.document();
    QCOMPARE(lastBlockText(doc), kit::LayoutBudget::cutNote());
    auto* table = qobject_cast<QTextTable*>(doc.rootFrame()->childFrames().value(0));
    QVERIFY(table);
    QCOMPARE(table->columns(), 64);
    QVERIFY2(table->rows() * 64 * kit::LayoutBudget::CellUnits <= kit::LayoutBudget::ShownUnits,
             qPrintable(QString::number(table->rows())));
    QCOMPARE(content.blocks.first().table->rows, 1562);  // the pair itself is left whole
}

void TestStudyLayout::tooLargePictureInSideFileIsSaid()
{
    QImage big(5000, 4000, QImage::Format_Mono);
    big.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(big.save(&buffer, "PNG"));
    const QByteArray rtf = "{\\rtf1\\ansi Map: {\\pict\\pngblip\\picw5000\\pich4000\\picwgoal75000\\pichgoal60000 "
        + png.toHex() + "}\\par}";
    const QString path = m_dir.filePath(QStringLiteral("MAPQ2.RTF"));
    QVERIFY(writeFile(path, rtf));

    kit::DialogScript script;
    script.answer(QStringLiteral("Cannot Show File"));
    QTextBrowser view;
    QVERIFY(LoadSideFile(&view, path));
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = script.lastText(QStringLiteral("Cannot Show File"));
    QVERIFY2(text.contains(path) && text.contains(QLatin1String("too large")), qPrintable(text));
    // The mark for the picture is small: no blown-up frame with scroll bars.
    view.resize(300, 300);
    QVERIFY(view.document()->size().width() < 300 && view.document()->size().height() < 300);
}

void TestStudyLayout::refusedPictureIsSaid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shown");
    QTest::newRow("BMP claiming 30000 x 30000") << "BIGQ1.BMP" << bmpClaiming(30000, 30000) << false;
    QTest::newRow("BMP claiming 30000 x 30000, upside down") << "BIGQ2.BMP" << bmpClaiming(30000, -30000) << false;
    QTest::newRow("ICO claiming 30000 x 30000") << "BIGQ3.ICO" << icoClaiming(30000, 30000) << false;
    QTest::newRow("JPEG claiming 65500 x 65500, cut short") << "BIGQ4.JPG" << jpegClaimingCutShort(65500, 65500) << false;
    QTest::newRow("BMP of 40 x 30: shown, nothing said") << "SMALLQ1.BMP" << bmpOf(QSize(40, 30)) << true;
}

// A picture refused for the size its header claims is not left as an empty space: the user is
// told why, whichever reader refused it.
void TestStudyLayout::refusedPictureIsSaid()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shown);
    QVERIFY(!bytes.isEmpty());
    const QString path = m_dir.filePath(name);
    QVERIFY(writeFile(path, bytes));
    kit::DialogScript script;
    if (!shown)
        script.answer(QStringLiteral("Cannot Show File"));
    const QImage picture = LoadStudyPicture(path);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(!picture.isNull(), shown);
    if (shown)
        return;
    const QString text = script.lastText(QStringLiteral("Cannot Show File"));
    QVERIFY2(text.contains(path) && text.contains(QLatin1String("too large")), qPrintable(text));
}

// The same for a picture inside a side file.
void TestStudyLayout::claimedSizeInSideFileIsSaid()
{
    const QByteArray rtf = "{\\rtf1\\ansi Map: {\\pict\\jpegblip\\picw65500\\pich65500 " +
                           jpegClaimingCutShort(65500, 65500).toHex() + "}\\par}";
    const QString path = m_dir.filePath(QStringLiteral("MAPQ3.RTF"));
    QVERIFY(writeFile(path, rtf));
    kit::DialogScript script;
    script.answer(QStringLiteral("Cannot Show File"));
    QTextBrowser view;
    QVERIFY(LoadSideFile(&view, path));
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = script.lastText(QStringLiteral("Cannot Show File"));
    QVERIFY2(text.contains(path) && text.contains(QLatin1String("too large")), qPrintable(text));
}

void TestStudyLayout::refusedSideFileIsSaid_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");  // empty: nothing is said
    QByteArray many = "{\\rtf1\\ansi ";
    for (int i = 0; i < 4000; ++i)
        many += "\\par ";
    QTest::newRow("more paragraphs than its size allows") << many + "}" << QStringLiteral("more than");
    QTest::newRow("no document at all") << QByteArray("just some words\n") << QString();
}

// A side file refused for what it holds is not left as a blank pane: the user is told why.
void TestStudyLayout::refusedSideFileIsSaid()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    // Limits small enough for a small file to pass them.
    const kit::ContentLimits before = kit::ContentLimits::current();
    kit::ContentLimits limits = before;
    limits.documentFixedBytes = 0;
    limits.documentPieceBytes = 512;
    kit::ContentLimits::setForTests(limits);
    const QString path = m_dir.filePath(QStringLiteral("MANYQ1.RTF"));
    QVERIFY(writeFile(path, bytes));
    kit::DialogScript script;
    if (!said.isEmpty())
        script.answer(QStringLiteral("Cannot Show File"));
    QTextBrowser view;
    const bool loaded = LoadSideFile(&view, path);
    kit::ContentLimits::setForTests(before);
    QVERIFY(!loaded);
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (said.isEmpty())
        return;
    const QString text = script.lastText(QStringLiteral("Cannot Show File"));
    QVERIFY2(text.contains(QLatin1String("MANYQ1.RTF")) && text.contains(said), qPrintable(text));
}

void TestStudyLayout::windowFontStaysOutOfTheText_data()
{
    QTest::addColumn<QString>("styleName");  // as a font dialog names the face chosen
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("bold face chosen by its name") << QStringLiteral("Bold") << true << false;
    QTest::newRow("italic face chosen by its name") << QStringLiteral("Italic") << false << true;
    QTest::newRow("bold by weight") << QString() << true << false;
}

// The menu and dialog font is the study windows' own font; a pair's text is shown in its text
// styles alone (plain question and answer styles here), whatever face the menus were given.
void TestStudyLayout::windowFontStaysOutOfTheText()
{
    QFETCH(QString, styleName);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const kit::RichStyleSheet before = WorkDocument.styles;
    kit::RichTextStyle menu;
    menu.fontFamily = QStringLiteral("Arial");
    menu.pointSize = 8;
    kit::RichTextStyle question = menu;
    question.pointSize = 12;
    WorkDocument.styles.textStyles = {menu, question, question};
    QFont menuFont(QStringLiteral("DejaVu Sans"), 10);
    menuFont.setBold(bold);
    menuFont.setItalic(italic);
    if (!styleName.isEmpty())
        menuFont.setStyleName(styleName);
    QWidget window;
    window.setFont(menuFont);
    auto* view = new QTextBrowser(&window);
    ShowRichContent(view, kit::RichContent::fromPlainText(QStringLiteral("What is the capital of Italy?"), 1), false);
    QTextCursor cursor(view->document());
    cursor.setPosition(3);
    const QFont shown = cursor.charFormat().font().resolve(view->document()->defaultFont());
    WorkDocument.styles = before;
    QCOMPARE(shown.styleName(), QString());
    QCOMPARE(shown.bold(), false);
    QCOMPARE(shown.italic(), false);
    QCOMPARE(shown.pointSizeF(), 12.0);
}

QM_TEST_MAIN(TestStudyLayout)
#include "tst_StudyLayout.moc"
