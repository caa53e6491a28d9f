#include "main/QmApplication.h"

#include "kit/Dialogs.h"

#include <exception>

namespace qm {

namespace {
QmApplication::ExceptionHandler& handlerSlot()
{
    static QmApplication::ExceptionHandler handler;
    return handler;
}
bool terminateRequested = false;
} // namespace

QmApplication::QmApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QmApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        handleException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        handleException(QStringLiteral("An unknown error occurred."));
    }
    return false;
}

void QmApplication::setExceptionHandler(ExceptionHandler handler)
{
    handlerSlot() = std::move(handler);
}

void QmApplication::handleException(const QString& message)
{
    if (handlerSlot())
        handlerSlot()(message);
    else
        kit::Dialogs::message(QCoreApplication::applicationName(), message, kit::MsgIcon::Error);
}

void TerminateApplication()
{
    terminateRequested = true;
    QCoreApplication::quit();
}

bool TerminateRequested()
{
    return terminateRequested;
}

void ResetTerminateRequest()
{
    terminateRequested = false;
}

} // namespace qm
