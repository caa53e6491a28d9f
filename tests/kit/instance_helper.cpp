// A second copy for the instance tests: a main window with the given title that listens like the
// program does, optionally with a visible question window, minimised, or saying it is idle. It
// reports on stdout:
// "READY <socket>", "CLOSED" when asked to close, "STATE normal|minimized" when its state changes.

#include "kit/widgets/Instances.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void say(const QByteArray& line)
{
    std::fputs(QByteArray(line + "\n").constData(), stdout);
    std::fflush(stdout);
}

class StateReporter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            say(static_cast<QWidget*>(watched)->isMinimized() ? "STATE minimized" : "STATE normal");
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QWidget mainWindow;
    mainWindow.setWindowTitle(args.value(1, QStringLiteral("Quizmark Learner v10.1")));
    QWidget question;
    question.setWindowTitle(QStringLiteral("Question - Ask All Questions Equally Often Mode - deck.qzs"));
    if (args.contains(QStringLiteral("--minimized")))
        mainWindow.showMinimized();
    else
        mainWindow.show();
    if (args.contains(QStringLiteral("--studying")))
        question.show();
    StateReporter reporter;
    mainWindow.installEventFilter(&reporter);

    qm::kit::Instances instances;
    std::function<bool()> idle;
    if (args.contains(QStringLiteral("--idle")))
        idle = [] { return true; };
    if (!instances.listen(
            &mainWindow,
            [&] {
                mainWindow.close();
                say("CLOSED");
                QTimer::singleShot(0, &app, &QCoreApplication::quit);
            },
            idle))
        return 2;
    say("READY " + instances.serverName().toUtf8());
    return QApplication::exec();
}
