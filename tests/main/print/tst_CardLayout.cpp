/*
 * These tests check the pure card-layout functions in four areas. AssignCards decides which pair
 * and side fills each card slot on a front or back pass. CardStocks and ChosenCardStock supply the
 * list of card stocks and pick one from it. LayoutCardSheet turns a page size in inches and a
 * stock into card rectangles at 96 to the inch, clamping or refusing bad geometry. CardPictureSize
 * fits a picture into a card cell. Each test is table-driven, and describe turns AssignCards
 * output into a short string so expected layouts can be written inline.
 */
#include "main/print/CardLayout.h"

#include "tests/TestMain.h"

using namespace qm;

namespace {

// "1Q 2Q|3Q -" : rows separated by "|", cards by " ", a card as pair number (1-based) and side,
// "-" for an empty card.
QString describe(const QList<QList<CardSlot>>& rows)
{
    QStringList out;
    for (const QList<CardSlot>& row : rows) {
        QStringList cards;
        // order is zero-based, so a slot with order 0 and side Question prints as "1Q"; an empty
        // slot prints "-" whatever its order holds.
        for (const CardSlot& slot : row)
            cards << (slot.isEmpty() ? QStringLiteral("-")
                                     : QString::number(slot.order + 1) +
                                           (slot.side == CardSide::Question ? QLatin1Char('Q') : QLatin1Char('A')));
        out << cards.join(QLatin1Char(' '));
    }
    // No rows join to an empty string, which is what the "no pairs" and "negative count" rows
    // expect.
    return out.join(QLatin1Char('|'));
}

// The size is in inches because LayoutCardSheet takes pageInches; at 96 to the inch it becomes the
// 816 x 1056 page that letterLayout expects.
const QSizeF Letter(8.5, 11);

} // namespace

class tst_CardLayout : public QObject {
    Q_OBJECT
private slots:
    void assignment_data();
    void assignment();
    void everyPairOnceOnEachSide_data();
    void everyPairOnceOnEachSide();
    void stocksMatchTheList();
    void letterLayout_data();
    void letterLayout();
    void geometryClampedOrRefused_data();
    void geometryClampedOrRefused();
    void pictureSize_data();
    void pictureSize();
};

void tst_CardLayout::assignment_data()
{
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<int>("pass");
    QTest::addColumn<QString>("expected");

    // Seven pairs in two columns need four rows, so pair 7 shares the last row with an empty slot.
    // On the back each row is reversed, giving "- 7A", so every answer lands behind its question.
    QTest::newRow("2x5 both sides, fronts") << 7 << 2 << true << 1 << "1Q 2Q|3Q 4Q|5Q 6Q|7Q -";
    QTest::newRow("2x5 both sides, backs mirrored") << 7 << 2 << true << 2 << "2A 1A|4A 3A|6A 5A|- 7A";
    QTest::newRow("even count, backs") << 4 << 2 << true << 2 << "2A 1A|4A 3A";
    // With one column, reversing a row changes nothing, so the back pass lists the answers in the
    // same order as the fronts.
    QTest::newRow("1x3 both sides, fronts") << 5 << 1 << true << 1 << "1Q|2Q|3Q|4Q|5Q";
    QTest::newRow("1x3 both sides, all five answers") << 5 << 1 << true << 2 << "1A|2A|3A|4A|5A";
    // One-sided printing with two columns puts a pair's question and answer side by side, one pair
    // per row; with one column the answers are dropped entirely.
    QTest::newRow("2x4 one side: question left, answer right") << 3 << 2 << false << 1 << "1Q 1A|2Q 2A|3Q 3A";
    QTest::newRow("single column one side: questions only") << 3 << 1 << false << 1 << "1Q|2Q|3Q";
    // A single pair gives the front row "1Q -", and reversing that row puts its answer on the
    // right.
    QTest::newRow("one pair, both sides, backs") << 1 << 2 << true << 2 << "- 1A";
    // Zero and negative counts both produce no rows at all, not a row of empty slots.
    QTest::newRow("no pairs") << 0 << 2 << true << 1 << "";
    QTest::newRow("negative count") << -3 << 1 << false << 1 << "";
}

void tst_CardLayout::assignment()
{
    QFETCH(int, pairs);
    QFETCH(int, columns);
    QFETCH(bool, twoSided);
    QFETCH(int, pass);
    QFETCH(QString, expected);
    QCOMPARE(describe(AssignCards(pairs, columns, twoSided, pass)), expected);
}

// Whatever the count, each pass holds every pair exactly once, and the back of each card holds the
// answer of the pair whose question is on its front (the column swapped).
void tst_CardLayout::everyPairOnceOnEachSide_data()
{
    QTest::addColumn<int>("columns");
    QTest::newRow("one column") << 1;
    QTest::newRow("two columns") << 2;
}

void tst_CardLayout::everyPairOnceOnEachSide()
{
    QFETCH(int, columns);
    // Counts 1 to 23 cover odd and even totals and many row counts, including half-empty last
    // rows.
    for (int n = 1; n <= 23; ++n) {
        const auto fronts = AssignCards(n, columns, true, 1);
        const auto backs = AssignCards(n, columns, true, 2);
        QCOMPARE(fronts.size(), backs.size());
        QList<int> seenFront(n, 0), seenBack(n, 0);
        for (int r = 0; r < fronts.size(); ++r) {
            QCOMPARE(fronts[r].size(), columns);
            for (int c = 0; c < columns; ++c) {
                const CardSlot front = fronts[r][c];
                // Front column c faces back column columns-1-c. With two columns, front column 0
                // is checked against back column 1.
                const CardSlot back = backs[r][columns - 1 - c];
                // Order is compared before the empty check, so an empty front must also face a
                // slot with the same order.
                QCOMPARE(front.order, back.order);
                if (!front.isEmpty()) {
                    QCOMPARE(front.side, CardSide::Question);
                    QCOMPARE(back.side, CardSide::Answer);
                    ++seenFront[front.order];
                    ++seenBack[back.order];
                }
            }
        }
        // Each counter must be exactly 1, so a pair that is missing or printed twice on either
        // pass fails.
        QCOMPARE(seenFront, QList<int>(n, 1));
        QCOMPARE(seenBack, QList<int>(n, 1));
    }
}

void tst_CardLayout::stocksMatchTheList()
{
    const QList<CardStock>& stocks = CardStocks();
    QCOMPARE(stocks.size(), CardStockCount);
    QCOMPARE(stocks[0].text, QStringLiteral("1 x 2 Card Stock - Avery 5389 or Equivalent"));
    QCOMPARE(stocks[5].text, QStringLiteral("2 x 5 Card Stock - Avery 5372 or Equivalent"));
    QCOMPARE(stocks[5].rows, 5);
    QCOMPARE(stocks[5].columns, 2);
    QVERIFY(stocks[2].landscape && stocks[3].landscape);
    QVERIFY(!stocks[4].landscape);
    // A false first argument gives the single-card stock whatever the index; comparing addresses
    // shows it is the very object SingleCardStock returns.
    QCOMPARE(&ChosenCardStock(false, 3), &SingleCardStock());
    QCOMPARE(ChosenCardStock(true, 4).text, stocks[4].text);
    // An index past the list (17) or negative (-1) falls back to stock 0.
    QCOMPARE(ChosenCardStock(true, 17).text, stocks[0].text);
    QCOMPARE(ChosenCardStock(true, -1).text, stocks[0].text);
}

// Card rectangles at 96 to the inch on Letter paper.
void tst_CardLayout::letterLayout_data()
{
    QTest::addColumn<int>("stock");  // -1: one card per page
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QRectF>("first");
    QTest::addColumn<QRectF>("last");

    // 2 x 5: 0.75" and 0.5" margins leave 7" x 10": cards 3.5" x 2".
    QTest::newRow("2x5") << 5 << QSizeF(816, 1056) << QRectF(72, 48, 336, 192) << QRectF(408, 816, 336, 192);
    // 2 x 3 turns the sheet: 10.8" x 8.3" usable, cards 5.4" x 2.7667".
    QTest::newRow("2x3 landscape") << 3 << QSizeF(1056, 816) << QRectF(9.6, 9.6, 518.4, 265.6)
                                   << QRectF(528, 540.8, 518.4, 265.6);
    // One card per page turns the sheet and keeps 9.6 (0.1") on every side: 1056 - 19.2 = 1036.8
    // wide and 816 - 19.2 = 796.8 high.
    QTest::newRow("1 per page") << -1 << QSizeF(1056, 816) << QRectF(9.6, 9.6, 1036.8, 796.8)
                                << QRectF(9.6, 9.6, 1036.8, 796.8);
}

void tst_CardLayout::letterLayout()
{
    QFETCH(int, stock);
    QFETCH(QSizeF, page);
    QFETCH(QRectF, first);
    QFETCH(QRectF, last);
    CardSheetInput input;
    input.pageInches = Letter;
    // A stock of -1 goes through the false branch and so gets the single-card stock.
    input.stock = ChosenCardStock(stock >= 0, stock);
    const CardSheet sheet = LayoutCardSheet(input);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.page, page);
    // A 2x5 stock must yield 10 rectangles; a single card yields one, so its first and last are
    // the same.
    QCOMPARE(sheet.cards.size(), input.stock.rows * input.stock.columns);
    // The expected values are rounded to a tenth of a pixel (265.6 for 8.3" / 3 * 96), so the
    // comparison allows 0.05 either way.
    const auto near = [](const QRectF& a, const QRectF& b) {
        return qAbs(a.x() - b.x()) < 0.05 && qAbs(a.y() - b.y()) < 0.05 && qAbs(a.width() - b.width()) < 0.05 &&
               qAbs(a.height() - b.height()) < 0.05;
    };
    QVERIFY2(near(sheet.cards.first(), first), qPrintable(QStringLiteral("first card %1,%2 %3x%4")
                                                              .arg(sheet.cards.first().x())
                                                              .arg(sheet.cards.first().y())
                                                              .arg(sheet.cards.first().width())
                                                              .arg(sheet.cards.first().height())));
    QVERIFY(near(sheet.cards.last(), last));
    // The default margin of two hundredths is kept inside each card.
    QCOMPARE(sheet.padding, 1.92);
    // content() is the card rectangle inset by padding on all four sides: 0.02" * 96 = 1.92.
    QCOMPARE(sheet.content(0, 0), sheet.cards.first().adjusted(1.92, 1.92, -1.92, -1.92));
}

void tst_CardLayout::geometryClampedOrRefused_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<int>("xOffset");
    QTest::addColumn<int>("yOffset");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("ok");

    // Every row feeds out-of-range or degenerate values. Rows marked ok must still give cards
    // inside the page; the others must fail with a message and no cards.
    QTest::newRow("negative offsets stop at the paper's edge") << 3 << Letter << -49 << -49 << 2 << 100 << true;
    QTest::newRow("offsets past their range") << 5 << Letter << 400 << -400 << 2 << 100 << true;
    QTest::newRow("zero scale") << 5 << Letter << 0 << 0 << 2 << 0 << true;
    QTest::newRow("scale past 100") << 5 << Letter << 0 << 0 << 2 << 1000 << true;
    QTest::newRow("margin larger than the card") << 5 << QSizeF(3, 5) << 0 << 0 << 50 << 100 << true;
    QTest::newRow("negative margin") << 5 << Letter << 0 << 0 << -20 << 100 << true;
    // Stock 1 on 3" x 5" paper cannot fit even after clamping, so the layout is refused.
    QTest::newRow("page narrower than the stock's margins") << 1 << QSizeF(3, 5) << 0 << 0 << 2 << 100 << false;
    QTest::newRow("tiny page") << 5 << QSizeF(1.6, 1.2) << 0 << 0 << 2 << 100 << false;
    QTest::newRow("no page") << 2 << QSizeF(0, 0) << 0 << 0 << 2 << 100 << false;
}

void tst_CardLayout::geometryClampedOrRefused()
{
    QFETCH(int, stock);
    QFETCH(QSizeF, paper);
    QFETCH(int, xOffset);
    QFETCH(int, yOffset);
    QFETCH(int, margin);
    QFETCH(int, scale);
    QFETCH(bool, ok);
    CardSheetInput input;
    input.pageInches = paper;
    // The stock is taken straight from the list by index, not through ChosenCardStock.
    input.stock = CardStocks()[stock];
    input.xOffset = xOffset;
    input.yOffset = yOffset;
    input.cardMargin = margin;
    input.xScale = input.yScale = scale;
    input.pictures = true;
    const CardSheet sheet = LayoutCardSheet(input);
    QCOMPARE(sheet.ok, ok);
    if (!ok) {
        QVERIFY(!sheet.error.isEmpty());
        QVERIFY(sheet.cards.isEmpty());
        return;
    }
    // The page rectangle starts at the origin and uses the sheet's page size in pixels, so
    // contains() checks that no card spills past any edge.
    const QRectF page(QPointF(0, 0), sheet.page);
    for (int r = 0; r < sheet.rows; ++r) {
        for (int c = 0; c < sheet.columns; ++c) {
            const QRectF card = sheet.card(r, c);
            QVERIFY(page.contains(card));
            // The scale stays between half and the whole usable width.
            QVERIFY(card.width() * sheet.columns >= 0.5 * (sheet.page.width() - 2 * input.stock.leftInches * 96) - 0.01);
            const QRectF content = sheet.content(r, c);
            // A card's content is two cells side by side: half its width or its height must reach
            // MinCardContent. The 1e-9 allows for floating-point rounding.
            QVERIFY(content.width() / 2 >= MinCardContent - 1e-9 || content.height() >= MinCardContent - 1e-9);
            QVERIFY(content.height() >= MinCardContent - 1e-9);
            // Padding stays between 0 and 48, that is at most half an inch at 96 to the inch, even
            // for a margin of 50 or -20.
            QVERIFY(sheet.padding >= 0 && sheet.padding <= 48);
        }
    }
}

void tst_CardLayout::pictureSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSizeF>("cell");
    QTest::addColumn<bool>("pictureOnly");
    QTest::addColumn<QSize>("expected");  // invalid: skipped

    // The picture fills 90% of the cell along its limiting side: 100x400 in a 200 cell reaches
    // height 180, and width 180 / 4 = 45.
    QTest::newRow("tall picture fills the height") << QSize(100, 400) << QSizeF(200, 200) << false << QSize(45, 180);
    QTest::newRow("wide picture fills the width") << QSize(400, 100) << QSizeF(200, 200) << false << QSize(180, 45);
    // A picture-only card may use twice the cell width. 400x100 is then limited by 0.9 * 400 = 360
    // wide, giving 360x90 instead of 180x45.
    QTest::newRow("picture only spreads over the card") << QSize(400, 100) << QSizeF(200, 200) << true << QSize(360, 90);
    QTest::newRow("picture only, tall") << QSize(100, 400) << QSizeF(200, 200) << true << QSize(45, 180);
    // Small pictures are enlarged: 10x10 in a 100x50 cell grows to 0.9 * 50 = 45 on each side.
    QTest::newRow("small picture grows") << QSize(10, 10) << QSizeF(100, 50) << false << QSize(45, 45);
    // A zero dimension in the picture or the cell gives no size; an invalid expected QSize marks
    // these rows.
    QTest::newRow("zero width") << QSize(0, 50) << QSizeF(100, 100) << false << QSize();
    QTest::newRow("zero height") << QSize(50, 0) << QSizeF(100, 100) << true << QSize();
    QTest::newRow("no cell") << QSize(50, 50) << QSizeF(0, 100) << false << QSize();
}

void tst_CardLayout::pictureSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSizeF, cell);
    QFETCH(bool, pictureOnly);
    QFETCH(QSize, expected);
    const std::optional<QSize> size = CardPictureSize(picture, cell, pictureOnly);
    // The optional must be empty exactly when the expected size is invalid; the size is only
    // compared when it is present.
    QCOMPARE(size.has_value(), expected.isValid());
    if (size)
        QCOMPARE(*size, expected);
}

QM_TEST_MAIN(tst_CardLayout)
#include "tst_CardLayout.moc"
