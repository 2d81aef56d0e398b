#include "main/singleinstance.h"

#include "main/instanceconnection.h"
#include "main/instancerequest.h"
#include "main/mainwindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace {

constexpr int connectTimeoutMs = 200;
constexpr int writeTimeoutMs = 1000;

// The process's server; a child of the application object, so it ends with it.
QPointer<QLocalServer> singleInstanceServer;

// Listens on the server name, removing a stale server of that name (left by an instance that
// crashed) before the second attempt.
bool listenOnServerName(QLocalServer& server)
{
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

    QLocalSocket socket;
    socket.connectToServer(singleInstanceServerName(), QIODevice::ReadWrite);
    if (socket.waitForConnected(connectTimeoutMs)) {
        const QByteArray request
            = InstanceRequest::encode(documentArguments(QCoreApplication::arguments()));
        const bool written = writeRequest(socket, request);
        socket.disconnectFromServer();
        return written ? InstanceForwarding::Forwarded : InstanceForwarding::NotDelivered;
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
