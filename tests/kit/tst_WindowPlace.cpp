#include "kit/WindowPlace.h"
#include "tests/TestMain.h"

#include <QWidget>

using namespace qm::kit;

class TestWindowPlace : public QObject {
    Q_OBJECT

private slots:
    void keptOnScreen_data();
    void keptOnScreen();
    void frameGoesWhereAsked();
};

void TestWindowPlace::keptOnScreen_data()
{
    QTest::addColumn<QPoint>("asked");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("placed");
    // A screen whose panel takes the top 30 pixels.
    QTest::newRow("inside") << QPoint(10, 40) << QSize(600, 125) << QPoint(10, 40);
    QTest::newRow("title bar above the screen") << QPoint(10, -20) << QSize(600, 125) << QPoint(10, 30);
    QTest::newRow("under the panel") << QPoint(10, 10) << QSize(600, 125) << QPoint(10, 30);
    QTest::newRow("left of the screen") << QPoint(-300, 100) << QSize(600, 125) << QPoint(0, 100);
    QTest::newRow("past the right edge") << QPoint(1000, 100) << QSize(600, 125) << QPoint(680, 100);
    QTest::newRow("past the bottom") << QPoint(10, 700) << QSize(600, 400) << QPoint(10, 400);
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
    MoveFrame(&window, QPoint(40, 60)); // before the window is shown
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(FramePosition(&window), QPoint(40, 60));
    MoveFrame(&window, QPoint(70, 90)); // and while it is shown
    QTRY_COMPARE(FramePosition(&window), QPoint(70, 90));
    QCOMPARE(window.size(), QSize(300, 200));
}

QM_TEST_MAIN(TestWindowPlace)
#include "tst_WindowPlace.moc"
