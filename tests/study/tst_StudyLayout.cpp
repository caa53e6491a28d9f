#include "kit/base/DialogScript.h"
#include "kit/base/LayoutBudget.h"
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

QM_TEST_MAIN(TestStudyLayout)
#include "tst_StudyLayout.moc"
