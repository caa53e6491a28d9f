/*
 * Tests the window-placement helpers. Most rows call a pure function with an available screen area
 * of (0, 30, 1280, 770), a screen whose panel takes the top 30 pixels, so its bottom edge is at y
 * 800. Those helpers keep a frame on that area, centre it, move it clear of another rectangle, or
 * place two windows apart. One test uses a real widget to check that MoveFrame and FramePosition
 * agree, both before and after the window is shown.
 */
#include "kit/widgets/WindowPlace.h"
#include "tests/TestMain.h"

#include <QWidget>

using namespace qm::kit;

class TestWindowPlace : public QObject {
    Q_OBJECT

private slots:
    void keptOnScreen_data();
    void keptOnScreen();
    void frameGoesWhereAsked();
    void centred_data();
    void centred();
    void clearOf_data();
    void clearOf();
    void apart_data();
    void apart();
};

void TestWindowPlace::keptOnScreen_data()
{
    QTest::addColumn<QPoint>("asked");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("placed");
    // A screen whose panel takes the top 30 pixels.
    QTest::newRow("inside") << QPoint(10, 40) << QSize(600, 125) << QPoint(10, 40);
    // The top is raised to the area's top: y -20 becomes 30.
    QTest::newRow("title bar above the screen") << QPoint(10, -20) << QSize(600, 125) << QPoint(10, 30);
    QTest::newRow("under the panel") << QPoint(10, 10) << QSize(600, 125) << QPoint(10, 30);
    QTest::newRow("left of the screen") << QPoint(-300, 100) << QSize(600, 125) << QPoint(0, 100);
    // The frame is pulled back so its right edge meets the screen's: 1280 - 600 = 680.
    QTest::newRow("past the right edge") << QPoint(1000, 100) << QSize(600, 125) << QPoint(680, 100);
    // The bottom edge is brought up to 800: 800 - 400 = 400.
    QTest::newRow("past the bottom") << QPoint(10, 700) << QSize(600, 400) << QPoint(10, 400);
    // When the frame cannot fit, its top edge, with the title bar, is kept on the screen rather
    // than its bottom.
    QTest::newRow("taller than the screen") << QPoint(10, 300) << QSize(600, 900) << QPoint(10, 30);
}

void TestWindowPlace::keptOnScreen()
{
    QFETCH(QPoint, asked);
    QFETCH(QSize, size);
    QFETCH(QPoint, placed);
    QCOMPARE(KeepFrameOnScreen(asked, size, QRect(0, 30, 1280, 770)), placed);
}

void TestWindowPlace::frameGoesWhereAsked()
{
    QWidget window;
    window.resize(300, 200);
    // A position set while the window is hidden must still hold once it is shown.
    MoveFrame(&window, QPoint(40, 60)); // before the window is shown
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(FramePosition(&window), QPoint(40, 60));
    MoveFrame(&window, QPoint(70, 90)); // and while it is shown
    // QTRY_COMPARE retries until the value matches or times out, because a move of a shown window
    // takes effect through the window system.
    QTRY_COMPARE(FramePosition(&window), QPoint(70, 90));
    // Moving the frame must not change the window's size.
    QCOMPARE(window.size(), QSize(300, 200));
}

void TestWindowPlace::centred_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("placed");
    // The same screen, its panel taking the top 30 pixels: centred in what is left.
    QTest::newRow("small window") << QSize(600, 370) << QPoint(340, 230);
    // The halves are rounded down: (1280 - 505) / 2 = 387.5 gives 387, and 30 + (770 - 303) / 2 =
    // 263.5 gives 263.
    QTest::newRow("odd sizes") << QSize(505, 303) << QPoint(387, 263);
    // The left edge goes to 0; y is still centred: 30 + (770 - 300) / 2 = 265.
    QTest::newRow("wider than the screen keeps its left edge on it") << QSize(1400, 300) << QPoint(0, 265);
    // The top goes to the area's top, 30, and x is still centred.
    QTest::newRow("taller than the screen keeps its title bar on it") << QSize(600, 900) << QPoint(340, 30);
}

void TestWindowPlace::centred()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, placed);
    QCOMPARE(CentredFramePlace(size, QRect(0, 30, 1280, 770)), placed);
}

void TestWindowPlace::clearOf_data()
{
    QTest::addColumn<QPoint>("preferred");
    QTest::addColumn<QRect>("avoid");
    QTest::addColumn<QPoint>("placed");
    // A 400 x 300 dialog on the same screen (panel at the top: available 0,30 1280 x 770).
    QTest::newRow("already clear stays") << QPoint(100, 100) << QRect(700, 100, 340, 330) << QPoint(100, 100);
    // A dialog at x 440 to 840 overlaps the avoided 640 to 980. It moves left with an 8-pixel gap:
    // 640 - 8 - 400 = 232. On the right, 988 + 400 would pass 1280.
    QTest::newRow("covered: moves to the nearer side (left)")
        << QPoint(440, 250) << QRect(640, 200, 340, 330) << QPoint(232, 250);
    // Mirror case: 640 + 8 = 648. Moving left would need x 300 - 8 - 400 = -108, off the screen.
    QTest::newRow("covered: moves to the nearer side (right)")
        << QPoint(440, 250) << QRect(300, 200, 340, 330) << QPoint(648, 250);
    // Neither side fits (200 - 408 < 0, and 1088 + 400 > 1280), so the dialog goes 8 pixels below
    // the avoided rectangle: 370 + 8 = 378, and 378 + 300 = 678 stays within 800.
    QTest::newRow("no room beside: goes below") << QPoint(440, 100) << QRect(200, 40, 880, 330) << QPoint(440, 378);
    // When the avoided rectangle is the whole area, the preferred place is kept.
    QTest::newRow("no room anywhere: stays on the screen")
        << QPoint(440, 250) << QRect(0, 30, 1280, 770) << QPoint(440, 250);
    // Clamped first to 1280 - 400 = 880, the dialog is covered by 870 to 1210. It then moves left:
    // 870 - 8 - 400 = 462.
    QTest::newRow("off the screen and covered") << QPoint(1200, 250) << QRect(870, 200, 340, 330) << QPoint(462, 250);
}

void TestWindowPlace::clearOf()
{
    QFETCH(QPoint, preferred);
    QFETCH(QRect, avoid);
    QFETCH(QPoint, placed);
    const QRect available(0, 30, 1280, 770);
    const QPoint place = PlaceClearOf(preferred, QSize(400, 300), avoid, available);
    QCOMPARE(place, placed);
    if (!available.contains(avoid)) // a window filling the screen cannot be kept clear of
        QVERIFY(!QRect(place, QSize(400, 300)).intersects(avoid));
}

void TestWindowPlace::apart_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("front");
    QTest::addColumn<QPoint>("window");
    // PlaceApart gives no front place when both windows cannot fit.
    QTest::addColumn<QPoint>("frontPlace"); // (-1,-1): no room for both
    // A 510 x 540 dialog wanted at the middle of a 1280 x 1024 screen.
    const QPoint middle(385, 242);
    QTest::newRow("front window out of the way stays")
        << QSize(1280, 1024) << QRect(0, 0, 340, 300) << middle << QPoint(0, 0);
    // The front window, at 700 to 1040, overlaps the dialog's 385 to 895. The dialog opens to its
    // left with an 8-pixel gap: 700 - 8 - 510 = 182.
    QTest::newRow("front window at the side: the dialog opens beside it")
        << QSize(1280, 1024) << QRect(700, 300, 340, 300) << QPoint(182, 242) << QPoint(700, 300);
    // The front window overlaps the centred dialog, so it is the one that moves, 8 pixels past the
    // dialog's right edge: 385 + 510 + 8 = 903.
    QTest::newRow("front window in the middle: it moves beside the dialog")
        << QSize(1280, 1024) << QRect(470, 362, 340, 300) << middle << QPoint(903, 362);
    // The dialog is clamped to 800 - 510 = 290 and 600 - 540 = 60, and no front place is given.
    QTest::newRow("a screen too small for both")
        << QSize(800, 600) << QRect(230, 150, 340, 300) << QPoint(290, 60) << QPoint(-1, -1);
}

void TestWindowPlace::apart()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, front);
    QFETCH(QPoint, window);
    QFETCH(QPoint, frontPlace);
    // Every row asks for the same centred place and dialog size; only the screen and the front
    // window change.
    const ApartPlaces places = PlaceApart(QPoint(385, 242), QSize(510, 540), front, QRect(QPoint(0, 0), screen));
    QCOMPARE(places.window, window);
    // value_or turns "no front place" into the (-1,-1) written in the table.
    QCOMPARE(places.front.value_or(QPoint(-1, -1)), frontPlace);
    // Whenever both windows are placed, the two must not overlap.
    if (places.front)
        QVERIFY(!QRect(places.window, QSize(510, 540)).intersects(QRect(*places.front, front.size())));
}

QM_TEST_MAIN(TestWindowPlace)
#include "tst_WindowPlace.moc"
