/*
 * Lets copies of the program run by the same user find and steer one another over local sockets. A
 * copy that calls listen serves a socket named by the socket folder, namePrefix and its process
 * id; others list that folder, ask each socket INFO, and may send RAISE or CLOSE. The protocol is
 * one command per line: INFO is answered by Magic, a TITLE line, a WINDOW line per visible
 * top-level window, an optional IDLE line and END; RAISE and CLOSE get ACK at once and DONE after
 * they are handled; anything else gets ERROR.
 */
#include "kit/widgets/Instances.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <optional>

#include <unistd.h>

namespace qm::kit {

// findPeers counts a socket only when its first INFO reply line equals this.
const char* const Instances::Magic = "QUIZMARK-LEARNER 1";

namespace {

/// Reads one line (without its end) before the deadline; nullopt when none came.
std::optional<QString> readLine(QLocalSocket& socket, const QDeadlineTimer& deadline)
{
    while (!socket.canReadLine()) {
        const qint64 left = deadline.remainingTime();  // -1: no deadline
        if (left == 0)
            return std::nullopt;
        // waitForReadyRead can fail although a full line arrived already; that still counts as a
        // line.
        if (!socket.waitForReadyRead(left < 0 ? -1 : static_cast<int>(left)) && !socket.canReadLine())
            return std::nullopt;
    }
    QByteArray line = socket.readLine();
    // Only the newline is cut.
    if (line.endsWith('\n'))
        line.chop(1);
    return QString::fromUtf8(line);
}

void removeStale(const QString& path)
{
    // A dead copy leaves its socket file behind; so does one that no longer answers.
    QLocalServer::removeServer(path);
    QFile::remove(path);
}

enum class Connect { Ok, Stale };

Connect connectTo(QLocalSocket& socket, const QString& path, int timeoutMs)
{
    socket.connectToServer(path);
    // Failing to connect within the timeout is treated as a dead copy's socket.
    if (!socket.waitForConnected(timeoutMs))
        return Connect::Stale;
    return Connect::Ok;
}

bool sendCommand(const QString& serverName, const char* command, int timeoutMs, int doneWaitMs)
{
    QLocalSocket socket;
    if (connectTo(socket, serverName, timeoutMs) != Connect::Ok)
        return false;
    socket.write(command);
    socket.write("\n");
    socket.flush();
    const auto ack = readLine(socket, QDeadlineTimer(timeoutMs));
    // True only when ACK comes within timeoutMs and DONE within doneWaitMs after it, each with its
    // own deadline.
    if (!ack || *ack != QLatin1String("ACK"))
        return false;
    const auto done = readLine(socket, QDeadlineTimer(doneWaitMs));
    return done && *done == QLatin1String("DONE");
}

} // namespace

Instances::Instances(QObject* parent) : QObject(parent) {}

Instances::~Instances()
{
    if (m_server)
        m_server->close();  // removes our socket file
}

QString Instances::socketFolder()
{
    // Uses XDG_RUNTIME_DIR when it is set and names a folder, otherwise the temp folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime);
    return QDir::cleanPath(QDir::tempPath());
}

QString Instances::namePrefix()
{
    // The user id in the name keeps the copies of different users apart in a shared /tmp.
    return QStringLiteral("quizmark-learner-%1-").arg(::getuid());
}

bool Instances::listen(QWidget* mainWindow, std::function<void()> closeHandler, std::function<bool()> isIdle)
{
    m_mainWindow = mainWindow;
    m_closeHandler = std::move(closeHandler);
    m_isIdle = std::move(isIdle);
    // The callbacks are replaced on each call, even when the server already runs.
    if (m_server)
        return true;
    const QString path = socketFolder() + QLatin1Char('/') + namePrefix() + QString::number(QCoreApplication::applicationPid());
    QLocalServer::removeServer(path);  // left by an earlier process that had our pid
    m_server = new QLocalServer(this);
    // Only this user can connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // On failure m_server stays null, so serverName gives an empty string.
    if (!m_server->listen(path)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &Instances::onNewConnection);
    return true;
}

QString Instances::serverName() const
{
    return m_server ? m_server->fullServerName() : QString();
}

void Instances::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Data can arrive before the readyRead connection is made; it is read now.
        if (socket->canReadLine())
            onReadyRead(socket);
    }
}

void Instances::onReadyRead(QLocalSocket* rawSocket)
{
    // The close handler may run an event loop during which the peer disconnects and the socket is
    // deleted later; the QPointer lets the check below notice that.
    QPointer<QLocalSocket> socket(rawSocket);
    while (socket && socket->canReadLine()) {
        // Trimming drops the newline and any stray spaces or carriage return.
        const QByteArray command = socket->readLine().trimmed();
        if (command == "INFO") {
            QByteArray reply = Magic;
            reply += '\n';
            const QString title = m_mainWindow ? m_mainWindow->windowTitle() : QString();
            reply += "TITLE " + title.toUtf8() + '\n';
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    reply += "WINDOW " + window->windowTitle().toUtf8() + '\n';
            // Without an isIdle callback no IDLE line is sent, and findPeers treats a peer as idle
            // only on "IDLE 1".
            if (m_isIdle)
                reply += m_isIdle() ? "IDLE 1\n" : "IDLE 0\n";
            reply += "END\n";
            socket->write(reply);
            socket->flush();
        } else if (command == "RAISE" || command == "CLOSE") {
            // The acknowledgement tells the caller we are alive; DONE follows once handled, which
            // for a close may take as long as the user needs for the questions it asks.
            socket->write("ACK\n");
            socket->flush();
            if (command == "RAISE")
                raiseMainWindow();
            else if (m_closeHandler)
                m_closeHandler();
            else if (m_mainWindow)
                m_mainWindow->close();
            if (!socket)
                return;
            socket->write("DONE\n");
            socket->flush();
            // Gives DONE a short time to leave before the caller disconnects.
            socket->waitForBytesWritten(200);
        } else {
            socket->write("ERROR\n");
            socket->flush();
        }
    }
}

void Instances::raiseMainWindow()
{
    if (!m_mainWindow)
        return;
    // A minimized window is only restored, not raised or activated.
    if (m_mainWindow->isMinimized()) {
        m_mainWindow->showNormal();
    } else {
        m_mainWindow->show();
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
}

QList<InstancePeer> Instances::findPeers(int timeoutMs)
{
    QList<InstancePeer> peers;
    const QString folder = socketFolder();
    const QString prefix = namePrefix();
    const QDir dir(folder);
    // QDir::System is needed because socket files are not regular files.
    const QStringList names =
        dir.entryList({prefix + QLatin1Char('*')}, QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    const QString own = QString::number(QCoreApplication::applicationPid());
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (name.mid(prefix.size()) == own)
            continue;
        const QFileInfo info(path);
        if (info.ownerId() != ::getuid())
            continue;  // never another user's file, whatever its name
        QLocalSocket socket;
        // An unreachable socket is removed.
        if (connectTo(socket, path, timeoutMs) != Connect::Ok) {
            removeStale(path);
            continue;
        }
        socket.write("INFO\n");
        socket.flush();
        // A single deadline covers the whole reply, not each line.
        const QDeadlineTimer deadline(timeoutMs);
        const auto magic = readLine(socket, deadline);
        // A socket that accepts but never answers is removed too.
        if (!magic) {
            removeStale(path);
            continue;
        }
        // It is left in place, since it is not ours to remove.
        if (*magic != QLatin1String(Magic))
            continue;  // some other program's socket: it does not count
        InstancePeer peer;
        peer.serverName = path;
        bool complete = false;
        while (const auto line = readLine(socket, deadline)) {
            if (*line == QLatin1String("END")) {
                complete = true;
                break;
            }
            if (line->startsWith(QLatin1String("TITLE ")))
                peer.mainTitle = line->mid(6);
            else if (line->startsWith(QLatin1String("WINDOW ")))
                peer.visibleWindows.append(line->mid(7));
            else if (*line == QLatin1String("IDLE 1"))
                peer.idle = true;
        }
        // A reply cut off before END is dropped, but its socket is kept.
        if (complete)
            peers.append(peer);
        socket.disconnectFromServer();
    }
    return peers;
}

bool Instances::sendClose(const QString& serverName, int timeoutMs, int closeWaitMs)
{
    return sendCommand(serverName, "CLOSE", timeoutMs, closeWaitMs);
}

bool Instances::sendRaise(const QString& serverName, int timeoutMs)
{
    // RAISE waits up to five seconds for DONE.
    return sendCommand(serverName, "RAISE", timeoutMs, 5000);
}

} // namespace qm::kit
