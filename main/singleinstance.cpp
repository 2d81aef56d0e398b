#include "main/singleinstance.h"

#include "main/instanceconnection.h"
#include "main/instancerequest.h"
#include "main/mainwindow.h"

#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

constexpr int connectTimeoutMs = 200;
constexpr int writeTimeoutMs = 1000;
// How long a start waits for the process that holds the lock to answer: it may be starting
// itself, on a busy machine, together with many other starts.
constexpr int electionTimeoutMs = 30000;
constexpr int electionPauseMs = 20;
// How often a server that stopped listening (Qt closes it when accepting a connection fails, for
// instance when the process is out of descriptors) is made to listen again.
constexpr int listeningCheckMs = 1000;

// The process's server; a child of the application object, so it ends with it.
QPointer<QLocalServer> singleInstanceServer;

QString lockFilePath()
{
#ifdef Q_OS_WIN
    // The server name is a pipe's, not a file's.
    return QDir(QDir::tempPath()).filePath(singleInstanceServerName() + QStringLiteral(".lock"));
#else
    return singleInstanceServerName() + QStringLiteral(".lock");
#endif
}

// The per-user lock that decides which process is the instance. Whoever holds it listens on the
// server name; it is held until the process ends. A holder that died leaves a stale lock, which
// the next try takes over (the holder's process id is checked, not the lock's age).
QLockFile& instanceLock()
{
    static const std::unique_ptr<QLockFile> lock = [] {
        auto file = std::make_unique<QLockFile>(lockFilePath());
        file->setStaleLockTime(0);
        return file;
    }();
    return *lock;
}

bool holdInstanceLock()
{
    QLockFile& lock = instanceLock();
    return lock.isLocked() || lock.tryLock(0);
}

// Listens on the server name, removing a stale server of that name (left by an instance that
// crashed) before the second attempt. Only the holder of the instance lock listens, so a socket
// file is never taken from a live instance.
bool listenOnServerName(QLocalServer& server)
{
    if (!holdInstanceLock())
        return false;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = singleInstanceServerName();
    if (server.listen(name))
        return true;
    QLocalServer::removeServer(name);
    return server.listen(name);
}

// Writes the whole request within the time limit; true when nothing is left unwritten.
bool writeRequest(QLocalSocket& socket, const QByteArray& request)
{
    if (socket.write(request) != request.size())
        return false;
    socket.flush();
    const QDeadlineTimer deadline(writeTimeoutMs);
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            break;
    }
    return socket.bytesToWrite() == 0;
}

// Hands this start's files to the instance that socket reached.
InstanceForwarding sendRequest(QLocalSocket& socket)
{
    const QByteArray request
        = InstanceRequest::encode(documentArguments(QCoreApplication::arguments()));
    const bool written = writeRequest(socket, request);
    socket.disconnectFromServer();
    return written ? InstanceForwarding::Forwarded : InstanceForwarding::NotDelivered;
}

// Keeps server listening for as long as it exists.
void keepListening(QLocalServer* server)
{
    auto* check = new QTimer(server);
    check->setInterval(listeningCheckMs);
    QObject::connect(check, &QTimer::timeout, server, [server] {
        if (!server->isListening())
            listenOnServerName(*server);
    });
    check->start();
}

} // namespace

QString singleInstanceServerName()
{
    const QString name = QStringLiteral("Kestrova.%1.%2")
                             .arg(QStringLiteral("varnholt"), QStringLiteral("Brisquel"));
#ifdef Q_OS_WIN
    return name;
#else
    // A bare name would put the socket in /tmp, one name for every user of the machine; the
    // runtime folder is the user's own.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
#endif
}

InstanceForwarding forwardToRunningInstance(QObject* application)
{
    if (application == nullptr)
        return InstanceForwarding::NoRunningInstance;

    // Many starts at once: the one that takes the lock becomes the instance, the others keep
    // trying to reach it until it listens.
    const QDeadlineTimer deadline(electionTimeoutMs);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(singleInstanceServerName(), QIODevice::ReadWrite);
        if (socket.waitForConnected(connectTimeoutMs))
            return sendRequest(socket);
        if (holdInstanceLock())
            break;
        // The holder neither answers nor has ended: it is running but cannot take the files.
        if (deadline.hasExpired())
            return InstanceForwarding::NotDelivered;
        QThread::msleep(electionPauseMs);
    }

    auto* server = new QLocalServer(application);
    if (listenOnServerName(*server)) {
        singleInstanceServer = server;
    } else {
        server->deleteLater();
        singleInstanceServer = nullptr;
    }
    return InstanceForwarding::NoRunningInstance;
}

void startSingleInstanceServer(QObject* application, MainWindow* mainWindow)
{
    if (application == nullptr || mainWindow == nullptr)
        return;

    if (singleInstanceServer == nullptr) {
        auto* server = new QLocalServer(application);
        // An instance that cannot listen still runs; it just receives no requests.
        listenOnServerName(*server);
        singleInstanceServer = server;
    }

    QLocalServer* server = singleInstanceServer;
    keepListening(server);
    const QPointer<MainWindow> window(mainWindow);
    QObject::connect(server, &QLocalServer::newConnection, application,
                     [server, window] { acceptInstanceConnections(server, window); });
    acceptInstanceConnections(server, mainWindow);

    for (const QString& path : documentArguments(QCoreApplication::arguments())) {
        QTimer::singleShot(0, mainWindow, [mainWindow, path] { mainWindow->openDocument(path); });
    }
}

QStringList documentArguments(const QStringList& arguments)
{
    QStringList paths;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QFileInfo file(arguments.at(index));
        if (file.exists() && file.isFile())
            paths.append(file.absoluteFilePath());
    }
    return paths;
}

void acceptInstanceConnections(QLocalServer* server, MainWindow* mainWindow)
{
    if (server == nullptr)
        return;
    while (QLocalSocket* socket = server->nextPendingConnection())
        InstanceConnection::take(socket, mainWindow);
}
