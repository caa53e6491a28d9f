/*
 * Keeps the program running when an exception escapes event delivery: notify catches it and hands
 * its text to handleException, which calls the handler kept in a function-local static or else
 * shows an error box. setHintPause installs one proxy style that answers the tooltip delay, and a
 * plain flag records a requested end for the entry routine to check.
 */
#include "main/QmApplication.h"

#include "kit/base/Dialogs.h"

#include <QPointer>
#include <QProxyStyle>
#include <exception>

namespace qm {

namespace {
QmApplication::ExceptionHandler& handlerSlot()
{
    // A function-local static is built on first use, so it is ready whatever the order of static
    // initialisation.
    static QmApplication::ExceptionHandler handler;
    return handler;
}
bool terminateRequested = false;

// Qt has no setting of its own for the tooltip's delay: the style answers it.
class HintPauseStyle : public QProxyStyle {
public:
    // The delay in milliseconds stays 700 until setHintPause sets it.
    int pause = 700;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return pause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// QPointer turns null if the style is deleted, for example when another setStyle replaces it, so
// setHintPause then installs a new one.
QPointer<HintPauseStyle>& hintPauseStyle()
{
    static QPointer<HintPauseStyle> style;
    return style;
}
} // namespace

QmApplication::QmApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QmApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // The text of what() is read as local 8-bit text.
        handleException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        handleException(QStringLiteral("An unknown error occurred."));
    }
    // This is reached only after a caught exception, and Qt then treats the event as unhandled.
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

void QmApplication::setHintPause(int milliseconds)
{
    // Installed once: setting a style again would polish every widget anew.
    if (!hintPauseStyle()) {
        hintPauseStyle() = new HintPauseStyle;
        QApplication::setStyle(hintPauseStyle());
    }
    hintPauseStyle()->pause = milliseconds;
}

void TerminateApplication()
{
    // The flag is set before quit, so the entry routine sees it even when the loop has not started
    // yet.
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
