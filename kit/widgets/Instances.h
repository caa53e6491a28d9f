#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace qm::kit {

/// What one running copy told us about itself.
struct InstancePeer {
    QString serverName;          // full path of its socket
    QString mainTitle;           // its main window's title
    QStringList visibleWindows;  // titles of its visible top-level windows
    bool idle = false;           // it said that closing it would end nothing of the user's
};

/// How running copies of the program find and talk to each other, in place of window enumeration
/// and window messages. Every copy listens on a user-only local socket named
/// "quizmark-learner-<uid>-<pid>" in $XDG_RUNTIME_DIR (else the temporary folder). A new copy
/// connects to every socket of that pattern and speaks a line protocol:
///   -> "INFO"   <- "QUIZMARK-LEARNER 1", "TITLE <t>", "WINDOW <t>"..., ["IDLE 0|1"], "END"
///   -> "RAISE"  <- "ACK", then "DONE" once the main window is restored or in front
///   -> "CLOSE"  <- "ACK", then "DONE" once the copy has handled the close of its main window
/// The first reply line comes within a few hundred milliseconds or the socket counts as stale:
/// its file is removed and the copy ignored, so a dead or hung copy cannot hang start-up.
class Instances : public QObject {
    Q_OBJECT
public:
    explicit Instances(QObject* parent = nullptr);
    ~Instances() override;

    /// Starts listening for the copies started after us. mainWindow gives the title, is raised on
    /// "RAISE" and closed (its close handlers run) on "CLOSE"; closeHandler replaces the close.
    /// isIdle, when given, is reported to the asking copy (a copy without it is never idle).
    bool listen(QWidget* mainWindow, std::function<void()> closeHandler = {}, std::function<bool()> isIdle = {});
    QString serverName() const;

    /// The folder the sockets live in.
    static QString socketFolder();
    /// The name prefix of this user's sockets ("quizmark-learner-<uid>-").
    static QString namePrefix();

    /// Every copy that answers; stale sockets are removed on the way. The first answer of a copy
    /// is awaited at most timeoutMs.
    static QList<InstancePeer> findPeers(int timeoutMs = 400);
    /// Asks the copy to close its main window and waits until it has handled the close (the close
    /// may ask the user questions: a live copy that acknowledged is given closeWaitMs).
    static bool sendClose(const QString& serverName, int timeoutMs = 400, int closeWaitMs = 10 * 60 * 1000);
    /// Asks the copy to restore its main window when minimised, else to bring it to the front.
    static bool sendRaise(const QString& serverName, int timeoutMs = 400);

    /// The reply protocol's first line.
    static const char* const Magic;

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    void raiseMainWindow();

    QLocalServer* m_server = nullptr;
    QPointer<QWidget> m_mainWindow;
    std::function<void()> m_closeHandler;
    std::function<bool()> m_isIdle;
};

} // namespace qm::kit
