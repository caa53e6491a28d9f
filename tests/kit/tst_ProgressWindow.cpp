#include "kit/base/EndSignals.h"
#include "kit/base/Ending.h"
#include "kit/widgets/Progress.h"
#include "kit/widgets/WindowPlace.h"
#include "tests/TestMain.h"

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

#include <csignal>

#include <memory>

using namespace qm::kit;

/// The progress window of a long job opens where the user looks: over its parent when the parent
/// is on the screen, else in the middle of the screen (not in its corner).
class TestProgressWindow : public QObject {
    Q_OBJECT

private slots:
    void placedWhereSeen_data();
    void placedWhereSeen();
    void programEndingCancels_data();
    void programEndingCancels();
};

void TestProgressWindow::placedWhereSeen_data()
{
    QTest::addColumn<int>("parent");  // 0 none, 1 hidden, 2 shown
    QTest::newRow("no parent") << 0;
    QTest::newRow("parent hidden while the job runs") << 1;
    QTest::newRow("parent on the screen") << 2;
}

void TestProgressWindow::placedWhereSeen()
{
    QFETCH(int, parent);
    std::unique_ptr<QWidget> owner;
    if (parent > 0) {
        owner = std::make_unique<QWidget>();
        owner->setGeometry(20, 40, 300, 200);
        if (parent == 2) {
            owner->show();
            QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
        }
    }
    Progress progress(QStringLiteral("Printing"), 10, owner.get());
    QProgressDialog* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ProgressWindow"))
            window = qobject_cast<QProgressDialog*>(w);
    QVERIFY(window);
    // Shown now rather than after the job has run for a moment: no test waits on the clock.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QPoint centre = window->geometry().center();
    const QPoint wanted = parent == 2 ? owner->geometry().center() : AvailableArea(window).center();
    QVERIFY2((centre - wanted).manhattanLength() <= 4,
             qPrintable(QStringLiteral("centre %1,%2 not %3,%4").arg(centre.x()).arg(centre.y()).arg(wanted.x()).arg(wanted.y())));
}

void TestProgressWindow::programEndingCancels_data()
{
    QTest::addColumn<bool>("signalOnly"); // the end signal came, the event loop has not seen it yet
    QTest::newRow("ending") << false;
    QTest::newRow("end signal caught") << true;
}

void TestProgressWindow::programEndingCancels()
{
    // A long job (printing thousands of pairs) stops when the program is told to end, as if the
    // user had pressed Cancel: nobody waits for it, and the close must not wait either.
    QFETCH(bool, signalOnly);
    QVERIFY(EndSignals::install());
    Progress progress(QStringLiteral("Printing"), 10);
    QVERIFY(progress.update(1, QStringLiteral("Printing page 1")));
    if (signalOnly)
        QCOMPARE(std::raise(SIGTERM), 0);
    else
        Ending::begin();
    QVERIFY(!progress.update(2, QStringLiteral("Printing page 2")));
    QVERIFY(progress.cancelled());
    Ending::resetForTests();
    EndSignals::forgetReceived();
    // A job once cancelled stays so.
    QVERIFY(!progress.update(3, QStringLiteral("Printing page 3")));
}

QM_TEST_MAIN(TestProgressWindow)
#include "tst_ProgressWindow.moc"
