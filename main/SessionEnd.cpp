#include "main/SessionEnd.h"

#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Ending.h"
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
    // From here on nothing may let events run: Qt's X11 handling would end the program (exit(1))
    // in the middle of the close.
    kit::Ending::begin();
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
    kit::Ending::begin();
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
    kit::Ending::begin();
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
    Q_UNUSED(manager)
    if (m_requested)
        return;
    // A checkpoint, which the session may ask for at any time (a logout that may still be
    // cancelled, or only a save of the session): the program must not end here. What a close
    // saves is written, asking nothing, and the program runs on with the deck open; a real logout
    // ends it afterwards with its own signal, whose close then finds little left to write.
    checkpoint();
}

bool SessionEnd::checkpoint()
{
    if (!FMain)
        return true;
    // Nothing is asked, whatever the session allows: a question would hold the logout up.
    const bool wasUnattended = kit::Dialogs::unattended();
    kit::Dialogs::setUnattended(true);
    bool saved = false;
    try {
        saved = FMain->SaveInPlace();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quizmark-learner: %s\n", error.what());
    } catch (...) {
    }
    kit::Dialogs::setUnattended(wasUnattended);
    if (!saved)
        std::fprintf(stderr, "quizmark-learner: the session's checkpoint could not save everything\n");
    return saved;
}

} // namespace qm
