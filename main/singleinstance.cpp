#include "main/singleinstance.h"

#include "main/instancerequest.h"
#include "main/instanceserver.h"
#include "main/mainwindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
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

// The process's server; a child of the application object, so it ends with it.
QPointer<InstanceServer> singleInstanceServer;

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
        if (InstanceServer::holdLock())
            break;
        // The holder neither answers nor has ended: it is running but cannot take the files.
        if (deadline.hasExpired())
            return InstanceForwarding::NotDelivered;
        QThread::msleep(electionPauseMs);
    }

    auto* server = new InstanceServer(application);
    if (server->listen()) {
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
        singleInstanceServer = new InstanceServer(application);
        // An instance that cannot listen still runs; it just receives no requests.
        singleInstanceServer->listen();
    }
    singleInstanceServer->serve(mainWindow);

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
