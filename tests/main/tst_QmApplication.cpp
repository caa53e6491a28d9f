#include "main/QmApplication.h"

#include "kit/base/DialogScript.h"

#include <QEvent>
#include <QTest>
#include <stdexcept>

using namespace qm;

namespace {

/// Throws from its event handler, as a failing command would.
class Thrower : public QObject {
public:
    int handled = 0;
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("The work folder is in use");
        ++handled;
        return QObject::event(event);
    }
};

} // namespace

class TestQmApplication : public QObject {
    Q_OBJECT

private slots:
    void exceptionGoesToTheHandlerAndTheProgramGoesOn();
    void withoutHandlerTheErrorBoxShowsIt();
    void terminateRequestIsRemembered();
};

void TestQmApplication::exceptionGoesToTheHandlerAndTheProgramGoesOn()
{
    QStringList seen;
    QmApplication::setExceptionHandler([&](const QString& message) { seen << message; });
    Thrower thrower;
    QEvent failing(QEvent::User);
    QVERIFY(!QCoreApplication::sendEvent(&thrower, &failing));
    QCOMPARE(seen, QStringList{QStringLiteral("The work folder is in use")});

    // Posted events too, through the event loop, which keeps running.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::sendPostedEvents(&thrower);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(thrower.handled, 1);
    QmApplication::setExceptionHandler({});
}

void TestQmApplication::withoutHandlerTheErrorBoxShowsIt()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quizmark Learner"));
    kit::DialogScript script;
    script.answer(QStringLiteral("Quizmark Learner"));
    Thrower thrower;
    QEvent failing(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &failing);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(QStringLiteral("Quizmark Learner")), QStringLiteral("The work folder is in use"));
}

void TestQmApplication::terminateRequestIsRemembered()
{
    // quit() before the loop runs does nothing, so the entry routine asks the flag.
    QVERIFY(!TerminateRequested());
    TerminateApplication();
    QVERIFY(TerminateRequested());
    ResetTerminateRequest();
    QVERIFY(!TerminateRequested());
}

int main(int argc, char** argv)
{
    // The program's own application object, not the plain one the other suites use.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QmApplication app(argc, argv);
    TestQmApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QmApplication.moc"
