/*
 * These tests print cards end to end. Each builds a deck in the global DeckDocument and DeckTable,
 * builds a CardPrintJob, and paints its passes with PaintCardPages into a Letter PDF. The PDF is
 * then checked with the poppler tools pdftotext, pdfimages and pdftoppm, for page count, word
 * positions, embedded image sizes and rendered pixels. Other tests drive the TFQMPrintCards
 * dialog, which reads and writes the options in the global PrintResult string and the scale and
 * font globals. Because these globals are shared, init resets program and print state before every
 * test, and makeDeck replaces the whole deck.
 */
#include "main/print/CardPrinting.h"
#include "main/print/TFQMPrintCards.h"

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/PrintOptions.h"
#include "kit/base/DialogScript.h"
#include "study/RadioGroup.h"
#include "tests/PdfTools.h"
#include "tests/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace qm;

namespace {

// A deck of n pairs: question "Qk", answer "Ak"; pictures maps a pair to its question's picture.
void makeDeck(int n, const QHash<int, QString>& pictures = {})
{
    // The document is cleared and DeckTable replaced, so a second call in the same test starts
    // from a fresh deck with the original texts.
    DeckDocument.clear();
    DeckTable = DeckDocument.appendTable(n, DeckColumnCount);
    for (int row = 0; row < n; ++row) {
        const int pair = row + 1;
        DeckTable->cell(row, colQuestion).content = kit::RichContent::fromPlainText(QStringLiteral("Q%1").arg(pair));
        DeckTable->cell(row, colAnswer).content = kit::RichContent::fromPlainText(QStringLiteral("A%1").arg(pair));
        // Keys are 1-based pair numbers matching row + 1. The picture cell holds the file path as
        // plain text.
        if (pictures.contains(pair))
            DeckTable->cell(row, colQPicture).content = kit::RichContent::fromPlainText(pictures[pair]);
    }
    // This runs only after every cell is filled, so it sees the complete deck.
    CreateSideTable();
}

QList<int> firstPairs(int n)
{
    QList<int> pairs;
    for (int i = 1; i <= n; ++i)
        pairs << i;
    return pairs;
}

// A stock of -1 means one card per page: sheetLayout 0 and stock index 0. Any other value selects
// sheet layout with that stock index.
CardPrintJob cardJob(int pairs, int stock, bool twoSided, int style = psCardsText)
{
    CardPrintJob job;
    job.pairs = firstPairs(pairs);
    job.options.style = style;
    job.options.range = prAll;
    job.options.bothSides = twoSided ? 1 : 0;
    job.options.sheetLayout = stock >= 0 ? 1 : 0;
    job.options.stock = std::max(stock, 0);
    return job;
}

// Prints the job's passes into a PDF file on Letter paper; returns the file.
QString printToPdf(const QTemporaryDir& dir, const CardPrintJob& job, bool interleaved, QString* error = nullptr)
{
    const QString path = dir.filePath(QStringLiteral("cards.pdf"));
    // The same file name is reused, so a PDF left by an earlier print in this directory cannot
    // pass for this one.
    QFile::remove(path);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // Pass 1 is always printed; pass 2 (the backs) only for two-sided jobs.
    QList<int> passes{1};
    if (job.twoSided())
        passes << 2;
    QString reason;
    // On failure the reason goes to the caller if it asked for it, and the empty path returned is
    // what callers test with isEmpty.
    if (!PaintCardPages(printer, job, CardPages(job, passes, interleaved), &reason)) {
        if (error)
            *error = reason;
        return {};
    }
    return path;
}

// Words of a page with their left edge, from pdftotext's bounding boxes.
QMap<QString, double> wordsAt(const QString& pdf, int page)
{
    // -bbox makes pdftotext emit each word with its box, -f and -l limit output to one page, and
    // "-" sends it to standard output.
    const QString html = test::runPoppler(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                           QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    QMap<QString, double> words;
    // The groups capture xMin, yMin and the word, but only xMin is kept. A word that appears twice
    // keeps the position of its last occurrence.
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]+)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.insert(m.captured(3), m.captured(1).toDouble());
    }
    return words;
}

} // namespace

class tst_CardPrinting : public QObject {
    Q_OBJECT
private slots:
    void init();
    void twoSidedCardsInPdf();
    void everyPairOnceOnLetter_data();
    void everyPairOnceOnLetter();
    void testSheetPrintsOneSheetPerPass();
    void pagesOfPasses();
    void previewPaintsEverySheet_data();
    void previewPaintsEverySheet();
    void tinyPageIsRefused();
    void picturesAreDrawnOrSkipped();
    void printedPictureSize_data();
    void printedPictureSize();
    void photoIsEmbeddedAtPrintResolution();
    void dialogShowsAndWritesTheOptions();
    void dialogCancelAlwaysCloses();
    void singleCardDisablesTheStockList();
    void cutPairsAreNamedInRuns_data();
    void cutPairsAreNamedInRuns();
    void outlinesRoundEveryCardOfEveryPage_data();
    void outlinesRoundEveryCardOfEveryPage();
};

void tst_CardPrinting::printedPictureSize_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSizeF>("onDevice");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("printed");
    // The image is scaled to at most 300 dots per inch on the device. 3600 device pixels at 1200
    // dpi are 3", so 900 pixels; at 96 dpi the device size, 300, is already below that.
    QTest::newRow("photo on a PDF card") << QSize(4000, 3000) << QSizeF(3600, 2700) << 1200 << QSize(900, 675);
    QTest::newRow("photo at 300 dpi") << QSize(4000, 3000) << QSizeF(900, 675) << 300 << QSize(900, 675);
    QTest::newRow("photo on the screen") << QSize(4000, 3000) << QSizeF(300, 225) << 96 << QSize(300, 225);
    // The size is capped but never enlarged: 40x20 stays 40x20 although the device area is far
    // larger.
    QTest::newRow("small picture stays") << QSize(40, 20) << QSizeF(3600, 1800) << 1200 << QSize(40, 20);
    // 1200x4800 at 1200 dpi is 1" x 4", so 300x1200, and the 1:4 ratio of the image is kept.
    QTest::newRow("tall picture keeps its shape") << QSize(1000, 4000) << QSizeF(1200, 4800) << 1200
                                                  << QSize(300, 1200);
}

void tst_CardPrinting::printedPictureSize()
{
    QFETCH(QSize, image);
    QFETCH(QSizeF, onDevice);
    QFETCH(int, dpi);
    QFETCH(QSize, printed);
    QImage picture(image, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QCOMPARE(PrintedPicture(picture, onDevice, dpi).size(), printed);
}

// A phone photo on a card goes into the PDF at about 300 ppi, not at its own 4000 pixels.
void tst_CardPrinting::photoIsEmbeddedAtPrintResolution()
{
    QTemporaryDir dir;
    QImage photo(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, (x * y) % 256);
    }
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(photo.save(file, "JPEG", 80));
    makeDeck(2, {{1, file}, {2, file}});
    // Stock 4 is the 2x4 sheet; the pictures style makes the question pictures print.
    CardPrintJob job = cardJob(2, 4, true, psCardsPictures);
    const QString pdf = printToPdf(dir, job, true);
    QVERIFY(!pdf.isEmpty());
    // pdfimages -list prints a table whose third field is the type, and fourth and fifth are width
    // and height. Header lines and non-image rows are skipped by the checks below.
    const QString list = test::runPoppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    int images = 0;
    for (const QString& line : list.split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 5 || fields[2] != QLatin1String("image"))
            continue;
        ++images;
        // A card is a few inches wide: at 300 ppi well under 1500 pixels.
        QVERIFY2(fields[3].toInt() > 0 && fields[3].toInt() <= 1500 && fields[4].toInt() <= 1500, qPrintable(line));
    }
    // Each of the two pairs names the photo, so at least two images must be listed.
    QVERIFY2(images >= 2, qPrintable(list));
}

void tst_CardPrinting::init()
{
    // Both resets run before every test, so options or deck changes made by one test do not leak
    // into the next.
    ResetProgramState();
    ResetPrintState();
    DeckPath = QStringLiteral("/tmp/cards/deck.qzs");
    FileKind = fkSource;
}

// 2 x 5 stock, both sides, 7 pairs: the front holds questions 1-7 two to a row, the back holds
// the answers with the columns exchanged, so each answer is behind its question.
void tst_CardPrinting::twoSidedCardsInPdf()
{
    QTemporaryDir dir;
    makeDeck(7);
    // Stock 5 is the 2x5 sheet; the interleaved order puts the front sheet on page 1 and the back
    // on page 2.
    const QString pdf = printToPdf(dir, cardJob(7, 5, true), true);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(test::pdfPageCount(pdf), 2);
    // Letter is 612 x 792 points, which pdfinfo reports for the page size.
    QVERIFY(test::pdfPageSize(pdf).startsWith(QStringLiteral("612 x 792")));
    const auto front = wordsAt(pdf, 1);
    const auto back = wordsAt(pdf, 2);
    for (int k = 1; k <= 7; ++k) {
        QVERIFY2(front.contains(QStringLiteral("Q%1").arg(k)), qPrintable(QStringLiteral("Q%1").arg(k)));
        QVERIFY2(back.contains(QStringLiteral("A%1").arg(k)), qPrintable(QStringLiteral("A%1").arg(k)));
        QVERIFY(!front.contains(QStringLiteral("A%1").arg(k)));
    }
    // Fronts: odd pairs on the left. Backs: odd pairs on the right, pair 7 alone on the right.
    for (int k = 1; k <= 5; k += 2) {
        QVERIFY(front[QStringLiteral("Q%1").arg(k)] < front[QStringLiteral("Q%1").arg(k + 1)]);
        QVERIFY(back[QStringLiteral("A%1").arg(k)] > back[QStringLiteral("A%1").arg(k + 1)]);
    }
    // On the back, pair 7 sits in the right column of the last row while A6 sits in the left
    // column of the row before. The point of slack allows for equal positions.
    QVERIFY(back[QStringLiteral("A7")] > back[QStringLiteral("A6")] - 1);
    // More than 300 points lies in the right half of the 612-point page.
    QVERIFY(back[QStringLiteral("A7")] > 300);
}

void tst_CardPrinting::everyPairOnceOnLetter_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("answers");

    // One column of three holds 5 pairs on two sheets, so two passes give 4 pages. 13 pairs in 2x3
    // make 7 rows, hence 3 sheets a pass and 6 pages.
    QTest::newRow("1x3 both sides, 5 pairs") << 1 << true << 5 << 4 << true;
    // One-sided, each row holds one pair's question and answer, so 9 pairs on 4 rows a sheet need
    // 3 pages.
    QTest::newRow("2x4 one side, 9 pairs") << 4 << false << 9 << 3 << true;
    // One-sided with a single column drops answers, so no "A" word may appear.
    QTest::newRow("1x2 one side: questions only") << 0 << false << 3 << 2 << false;
    QTest::newRow("2x3 landscape both sides") << 3 << true << 13 << 6 << true;
    // With one card per page and two sides, 3 pairs take 6 pages.
    QTest::newRow("one per page both sides") << -1 << true << 3 << 6 << true;
}

void tst_CardPrinting::everyPairOnceOnLetter()
{
    QFETCH(int, stock);
    QFETCH(bool, twoSided);
    QFETCH(int, pairs);
    QFETCH(int, pages);
    QFETCH(bool, answers);
    QTemporaryDir dir;
    makeDeck(pairs);
    const QString pdf = printToPdf(dir, cardJob(pairs, stock, twoSided), false);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(test::pdfPageCount(pdf), pages);
    const QString text = test::pdfText(pdf);
    for (int k = 1; k <= pairs; ++k) {
        // The \b boundaries keep "Q1" from also matching "Q10" and later pairs.
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("\\bQ%1\\b").arg(k))), 1);
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("\\bA%1\\b").arg(k))), answers ? 1 : 0);
    }
}

void tst_CardPrinting::testSheetPrintsOneSheetPerPass()
{
    QTemporaryDir dir;
    makeDeck(12);
    CardPrintJob job = cardJob(12, 5, true);
    // The test sheet prints one sheet per pass: the ten cards of a 2x5 sheet hold pairs 1 to 10,
    // and pair 11 must not appear on either side.
    job.options.range = prTestSheet;
    const QString pdf = printToPdf(dir, job, true);
    QCOMPARE(test::pdfPageCount(pdf), 2);
    const QString text = test::pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Q10")) && text.contains(QStringLiteral("A10")));
    QVERIFY(!text.contains(QStringLiteral("Q11")) && !text.contains(QStringLiteral("A11")));
}

void tst_CardPrinting::pagesOfPasses()
{
    // Each CardPage is a pass and a sheet index. 23 pairs in two columns are 12 rows, which need
    // three sheets of five rows.
    const CardPrintJob job = cardJob(23, 5, true);  // 12 rows: three sheets a pass
    const QList<CardPage> apart = CardPages(job, {1, 2}, false);
    // Apart prints all of pass 1 and then all of pass 2; together alternates front and back of
    // each sheet.
    const QList<CardPage> together = CardPages(job, {1, 2}, true);
    QCOMPARE(apart, (QList<CardPage>{{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}));
    QCOMPARE(together, (QList<CardPage>{{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    QCOMPARE(CardPages(job, {2}, false), (QList<CardPage>{{2, 0}, {2, 1}, {2, 2}}));
    // A job with no pairs yields no pages at all.
    QVERIFY(CardPages(cardJob(0, 5, true), {1, 2}, true).isEmpty());
}

// The preview's printer gets the stock's orientation from the painter itself.
void tst_CardPrinting::previewPaintsEverySheet_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("landscape");
    // 23 pairs on 2x5 need 3 sheets a pass, 6 pages in all. 5 pairs on 2x2 need 3 rows, so 2
    // sheets a pass and 4 pages.
    QTest::newRow("2x5 portrait") << 5 << 23 << 6 << false;
    QTest::newRow("2x2 landscape") << 2 << 5 << 4 << true;
}

void tst_CardPrinting::previewPaintsEverySheet()
{
    QFETCH(int, stock);
    QFETCH(int, pairs);
    QFETCH(int, pages);
    QFETCH(bool, landscape);
    makeDeck(pairs);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The orientation is set opposite to what the stock needs, so the check at the end passes only
    // if painting turned the page.
    printer.setPageOrientation(landscape ? QPageLayout::Portrait : QPageLayout::Landscape);
    QPrintPreviewWidget preview(&printer);
    const CardPrintJob job = cardJob(pairs, stock, true);
    bool painted = false;
    connect(&preview, &QPrintPreviewWidget::paintRequested, this, [&](QPrinter* target) {
        painted = PaintCardPages(*target, job, CardPages(job, {1, 2}, true), nullptr);
    });
    preview.updatePreview();
    QVERIFY(painted);
    QCOMPARE(preview.pageCount(), pages);
    QCOMPARE(printer.pageLayout().orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void tst_CardPrinting::tinyPageIsRefused()
{
    makeDeck(2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // A 2" x 2.5" page cannot hold the 1x3 stock, so painting must fail before anything is
    // written.
    printer.setPageSize(QPageSize(QSizeF(2, 2.5), QPageSize::Inch));
    const CardPrintJob job = cardJob(2, 1, true);
    QString error;
    QVERIFY(!PaintCardPages(printer, job, CardPages(job, {1}, false), &error));
    QVERIFY(error.contains(QStringLiteral("too small")));
    // The file may exist only as an empty file; no page may have been written.
    QVERIFY(!QFileInfo::exists(path) || QFileInfo(path).size() == 0);
}

// A picture is drawn beside its text; an empty (zero-size) picture file and a missing one are
// skipped, the missing one reported once for the whole print.
void tst_CardPrinting::picturesAreDrawnOrSkipped()
{
    QTemporaryDir dir;
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString good = dir.filePath(QStringLiteral("red.png"));
    QVERIFY(red.save(good));
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath(QStringLiteral("gone.png"));
    makeDeck(4, {{1, good}, {2, empty}, {3, missing}});

    // The good picture loads at its 40x20 size. The zero-byte file is named but gives a null
    // image. Pair 4 names no picture and keeps its text.
    CardFace face = ComposeCardFace(1, CardSide::Question, true);
    QVERIFY(face.pictureNamed);
    QCOMPARE(face.picture.size(), QSize(40, 20));
    face = ComposeCardFace(2, CardSide::Question, true);
    QVERIFY(face.pictureNamed);
    QVERIFY(face.picture.isNull());
    face = ComposeCardFace(4, CardSide::Question, true);
    QVERIFY(!face.pictureNamed);
    QVERIFY(!face.textless);
    // A side that is only a picture spreads it over the whole card.
    DeckTable->cell(0, colQuestion).content.clear();
    QVERIFY(ComposeCardFace(1, CardSide::Question, true).textless);
    // Clearing the answer makes that face textless too, but filling the answer code cell gives it
    // something to show again.
    DeckTable->cell(0, colAnswer).content.clear();
    QVERIFY(ComposeCardFace(1, CardSide::Answer, true).textless);
    DeckTable->cell(0, colAnswerCode).content = kit::RichContent::fromPlainText(QStringLiteral("2"));
    QVERIFY(!ComposeCardFace(1, CardSide::Answer, true).textless);
    // The deck is rebuilt to restore the texts cleared above before the PDF is printed.
    makeDeck(4, {{1, good}, {2, empty}, {3, missing}});

    // The script answers the dialog titled "Missing Graphics File"; done() and why() report
    // whether it went as scripted.
    kit::DialogScript script;
    script.answer(QStringLiteral("Missing Graphics File"));
    CardPrintJob job = cardJob(4, 4, true, psCardsPictures);
    const QString pdf = printToPdf(dir, job, true);
    QVERIFY(!pdf.isEmpty());
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = test::pdfText(pdf);
    for (int k = 1; k <= 4; ++k)
        QVERIFY(text.contains(QStringLiteral("Q%1").arg(k)));
    // The red picture reached the page.
    const QString png = dir.filePath(QStringLiteral("page"));
    // The first page is rendered at 30 dpi; the page number in the output name may be zero-padded,
    // so both names are tried.
    test::runPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"),
                                                  QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                  QStringLiteral("-png"), pdf, png});
    QImage page(png + QStringLiteral("-1.png"));
    if (page.isNull())
        page = QImage(png + QStringLiteral("-01.png"));
    QVERIFY(!page.isNull());
    int redPixels = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            redPixels += qRed(page.pixel(x, y)) > 200 && qGreen(page.pixel(x, y)) < 80 && qBlue(page.pixel(x, y)) < 80;
    QVERIFY(redPixels > 50);
}

void tst_CardPrinting::dialogShowsAndWritesTheOptions()
{
    PrintResult = QStringLiteral("411105071255021");  // pictures, range, both, sheet, stock 5, table 07
    XScale = 90;
    YScale = 0;  // out of range in a hand-edited file: shown at the spin box's lowest
    TFQMPrintCards form;
    form.FormShow();
    QCOMPARE(form.RGStyle->itemIndex(), 1);
    QCOMPARE(form.RGPrintRange->itemIndex(), 1);
    QCOMPARE(form.RGCardOptions->itemIndex(), 1);
    QVERIFY(form.RBFullSheet->isChecked());
    QCOMPARE(form.CBSize->currentIndex(), 5);
    QCOMPARE(form.SEXOffset->value(), 12);
    QCOMPARE(form.SEYOffset->value(), -5);
    QCOMPARE(form.SECardMargin->value(), 2);
    QVERIFY(form.CBCutLines->isChecked());
    QCOMPARE(form.SEXScale->value(), 90);
    // The Y scale of 0 is shown at the spin box's lowest value, 50.
    QCOMPARE(form.SEYScale->value(), 50);

    form.SEXOffset->setValue(-5);
    form.SEYOffset->setValue(12);
    form.RGStyle->setItemIndex(0);
    form.CBCutLines->setChecked(false);
    // Font text that is not a number leaves QPTFontSize unchanged, as checked below.
    form.EQPFont->setText(QStringLiteral("big"));
    const int fontBefore = QPTFontSize;
    QTest::mouseClick(form.BBOK, Qt::LeftButton);
    QCOMPARE(form.choice(), TFQMPrintCards::Choice::Print);
    // The table margin (07) survives; offsets -5 and 12 are stored as 55 and 12.
    QCOMPARE(PrintResult, QStringLiteral("311105075512020"));
    QCOMPARE(QPTFontSize, fontBefore);
    // The clamped Y scale of 50 is written back to the global on OK.
    QCOMPARE(YScale, 50);

    // A damaged string starts from the defaults.
    PrintResult = QStringLiteral("garbage");
    form.FormShow();
    QCOMPARE(PrintResult, DefaultPrintResult);
    // After falling back to the defaults, the print range shows its third choice.
    QCOMPARE(form.RGPrintRange->itemIndex(), 2);
}

void tst_CardPrinting::dialogCancelAlwaysCloses()
{
    PrintResult = DefaultPrintResult;
    QPCFontSize = 80;  // the sizes that made the dialog refuse to close
    TFQMPrintCards form;
    bool warned = false;
    form.OnPreviewWarning = [&] { warned = true; };
    form.show();
    form.FormShow();
    form.SEXOffset->setValue(20);
    // Cancel closes at once, even with an out-of-range font size and a changed offset. PrintResult
    // stays as it was and no warning is raised.
    QTest::mouseClick(form.BBCancel, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(form.choice(), TFQMPrintCards::Choice::Cancelled);
    QCOMPARE(PrintResult, DefaultPrintResult);
    QVERIFY(!warned);

    // OK and Preview bring the sizes into range with a word to the user and close.
    form.show();
    form.FormShow();
    kit::DialogScript script;
    // Preview warns once, in a dialog with the application title, then brings QPCFontSize into
    // range at 50 and closes.
    script.answer(kit::Dialogs::applicationTitle());
    QTest::mouseClick(form.BBPrintPreview, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY(warned);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.choice(), TFQMPrintCards::Choice::Preview);
    QCOMPARE(QPCFontSize, 50);
}

void tst_CardPrinting::singleCardDisablesTheStockList()
{
    // The fourth character selects the layout; 0 shows the single-card choice, which disables the
    // stock list.
    PrintResult = QStringLiteral("020000050000020");
    TFQMPrintCards form;
    form.FormShow();
    QVERIFY(form.RBSingle->isChecked());
    QVERIFY(!form.CBSize->isEnabled());
    form.RBFullSheet->click();
    QVERIFY(form.CBSize->isEnabled());
    form.RBSingle->click();
    QVERIFY(!form.CBSize->isEnabled());
    QTest::mouseClick(form.BBOK, Qt::LeftButton);
    // After switching back to single card, OK stores 0 in that position.
    QCOMPARE(PrintResult.mid(3, 1), QStringLiteral("0"));
}

void tst_CardPrinting::cutPairsAreNamedInRuns_data()
{
    QTest::addColumn<QList<int>>("pairs");
    QTest::addColumn<QString>("named");
    // The message names pairs in runs: consecutive numbers merge ("5-7"), and order and repeats in
    // the input do not matter.
    QTest::newRow("one") << QList<int>{12} << ": 12.";
    QTest::newRow("apart") << QList<int>{3, 6} << ": 3, 6.";
    QTest::newRow("a run and one more") << QList<int>{5, 6, 7, 9} << ": 5-7, 9.";
    QTest::newRow("unsorted, twice") << QList<int>{9, 2, 3, 2} << ": 2-3, 9.";
}

void tst_CardPrinting::cutPairsAreNamedInRuns()
{
    QFETCH(QList<int>, pairs);
    QFETCH(QString, named);
    const QString message = CardTextCutMessage(pairs);
    QVERIFY2(message.contains(named), qPrintable(message));
}

QM_TEST_MAIN(tst_CardPrinting)
#include "tst_CardPrinting.moc"

void tst_CardPrinting::outlinesRoundEveryCardOfEveryPage_data()
{
    QTest::addColumn<int>("stock");  // -1: one card per page
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("outlines");
    // Every row prints at least two pages, so cards on later pages are checked as well as the
    // first.
    QTest::newRow("2x4 one side") << 4 << false << 9 << int(psCardsText) << true;
    QTest::newRow("2x5 both sides") << 5 << true << 13 << int(psCardsText) << true;
    QTest::newRow("1x3 with pictures") << 1 << false << 4 << int(psCardsPictures) << true;
    QTest::newRow("2x2 landscape") << 2 << true << 5 << int(psCardsText) << true;
    QTest::newRow("one card per page") << -1 << false << 3 << int(psCardsText) << true;
    QTest::newRow("no outlines asked for") << 4 << false << 9 << int(psCardsText) << false;
}

// "Print card outlines" rules a rectangle round every card of every sheet, the first card of the
// first page too, in a line that shows on paper; without it, no card has one.
void tst_CardPrinting::outlinesRoundEveryCardOfEveryPage()
{
    QFETCH(int, stock);
    QFETCH(bool, twoSided);
    QFETCH(int, pairs);
    QFETCH(int, style);
    QFETCH(bool, outlines);
    QTemporaryDir dir;
    makeDeck(pairs);
    CardPrintJob job = cardJob(pairs, stock, twoSided, style);
    job.options.outlines = outlines ? 1 : 0;
    const QString pdf = printToPdf(dir, job, true);
    QVERIFY(!pdf.isEmpty());
    const int pages = test::pdfPageCount(pdf);
    QVERIFY(pages >= 2);
    // CardSheetFor computes the same layout the print used. Its rectangles are in
    // CardPixelsPerInch units and are rescaled below to the 72-dpi image.
    QPrinter letter;
    letter.setPageSize(QPageSize(QPageSize::Letter));
    const CardSheet sheet = CardSheetFor(letter, job);
    QVERIFY(sheet.ok);
    constexpr int dpi = 72;
    for (int page = 1; page <= pages; ++page) {
        const QImage image = test::pdfPageImage(pdf, page, dpi, dir.path());
        QVERIFY(!image.isNull());
        // Dark within a pixel of where the card's edge runs, at a quarter and three quarters of it
        // (the text of a card stands in its middle, away from its edges).
        const auto ruled = [&image](QPointF at, bool across) {
            // Three pixels across the expected edge are tried, so rounding of the edge position by
            // one pixel still finds the line; grey below 160 counts as dark.
            for (int d = -1; d <= 1; ++d) {
                const QPoint p = (at + (across ? QPointF(0, d) : QPointF(d, 0))).toPoint();
                if (image.rect().contains(p) && qGray(image.pixel(p)) < 160)
                    return true;
            }
            return false;
        };
        for (int r = 0; r < sheet.rows; ++r)
            for (int c = 0; c < sheet.columns; ++c) {
                const QRectF card = sheet.card(r, c);
                const QRectF px(card.topLeft() * dpi / CardPixelsPerInch, card.size() * dpi / CardPixelsPerInch);
                // Only points a quarter and three quarters along each edge are probed, away from
                // the corners.
                for (double f : {0.25, 0.75}) {
                    const double x = px.left() + f * px.width();
                    const double y = px.top() + f * px.height();
                    const QString where = QStringLiteral("page %1 card %2,%3 at %4").arg(page).arg(r).arg(c).arg(f);
                    // Comparing with outlines checks both ways: a dark edge is required when
                    // outlines are on and forbidden when they are off.
                    QVERIFY2(ruled({x, px.top()}, true) == outlines, qPrintable(where + QStringLiteral(" top")));
                    QVERIFY2(ruled({x, px.bottom()}, true) == outlines, qPrintable(where + QStringLiteral(" bottom")));
                    QVERIFY2(ruled({px.left(), y}, false) == outlines, qPrintable(where + QStringLiteral(" left")));
                    QVERIFY2(ruled({px.right(), y}, false) == outlines, qPrintable(where + QStringLiteral(" right")));
                }
            }
    }
}
