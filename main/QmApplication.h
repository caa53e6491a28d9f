#pragma once

#include <QApplication>
#include <functional>

namespace qm {

/// The program's application object: an exception that reaches the event loop goes to the
/// installed handler (TFMain.AppException) and the program goes on, instead of ending it.
class QmApplication : public QApplication {
    Q_OBJECT
public:
    QmApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    using ExceptionHandler = std::function<void(const QString& message)>;
    static void setExceptionHandler(ExceptionHandler handler);
    /// Gives the message to the installed handler, or shows it in an error box.
    static void handleException(const QString& message);
    /// How long the pointer rests on a control before its tooltip shows, for every window.
    static void setHintPause(int milliseconds);
};

/// A start-up step that ends the program asks for it here: the remaining start-up windows are
/// still created, then the event loop ends at once (QCoreApplication::quit does nothing before
/// the loop runs, so the entry routine checks this flag).
void TerminateApplication();
bool TerminateRequested();
/// Tests: forget an earlier request.
void ResetTerminateRequest();

} // namespace qm
