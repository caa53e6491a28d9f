#include "main/SessionEnd.h"

#include "core/Globals.h"
#include "kit/Dialogs.h"
#include "main/TFMain.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QThread>
#include <cstdio>
#include <exception>

namespace qm {

namespace {

SessionEnd* watching = nullptr;
QtMessageHandler previousHandler = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (previousHandler)
        previousHandler(type, context, text);
    // Qt's X11 platform says this and then calls exit(): the program cannot run on without its
    // display, so this report is the last moment to save.
    if (watching && type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke")) &&
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        watching->displayLost();
}

} // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent)
{
    watching = this;
    previousHandler = qInstallMessageHandler(&onMessage);
    connect(&m_signals, &kit::EndSignals::requested, this, [this](int number) {
        std::fprintf(stderr, "quizmark-learner: signal %d: saving and ending\n", number);
        request();
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, &SessionEnd::commitData, Qt::DirectConnection);
}

SessionEnd::~SessionEnd()
{
    if (watching == this) {
        qInstallMessageHandler(previousHandler);
        watching = nullptr;
    }
}

void SessionEnd::displayLost()
{
    if (m_finishing)
        return;
    m_requested = true;
    kit::Dialogs::setUnattended(true);
    // A deck half loaded has nothing whole to save; anything else is saved as a close saves it.
    if (LoadingDeck)
        return;
    std::fprintf(stderr, "quizmark-learner: the display went away: saving\n");
    finish();
}

void SessionEnd::request()
{
    if (m_requested)
        return;
    m_requested = true;
    kit::Dialogs::setUnattended(true);
    emit endRequested();
    // Ends every event loop of this thread, the nested ones first: an open dialog's exec returns
    // (its caller sees Cancel), and every loop started later returns at once. The close then runs
    // in the entry routine, below every command that was interrupted.
    QCoreApplication::exit(0);
}

int SessionEnd::finish()
{
    if (m_finishing)
        return 0;
    m_finishing = true;
    kit::Dialogs::setUnattended(true);
    if (!FMain)
        return 0;
    try {
        if (FMain->EndUnattended())
            return 0;
        std::fprintf(stderr, "quizmark-learner: not everything could be saved\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quizmark-learner: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "quizmark-learner: the close failed\n");
    }
    return 1;
}

void SessionEnd::commitData(QSessionManager& manager)
{
    if (m_requested)
        return;
    // The usual close with its questions, where the session lets us ask and nothing else is being
    // asked already (a dialog's own loop is running): the user may keep the program, and then the
    // logout is cancelled. Otherwise the same end as a signal's.
    if (FMain && QThread::currentThread()->loopLevel() <= 1 && manager.allowsInteraction()) {
        const bool closed = FMain->close();
        manager.release();
        if (!closed)
            manager.cancel();
        return;
    }
    request();
}

} // namespace qm
