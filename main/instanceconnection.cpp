#include "main/instanceconnection.h"

#include "main/instancerequestqueue.h"
#include "main/mainwindow.h"

#include <algorithm>

#include <QLocalSocket>
#include <QStringList>

namespace {

// The connections open now, oldest first.
QList<InstanceConnection*>& openConnections()
{
    static QList<InstanceConnection*> connections;
    return connections;
}

} // namespace

void InstanceConnection::take(QLocalSocket* socket, MainWindow* mainWindow)
{
    if (openConnections().size() >= maximumOpen)
        closeOldest();
    auto* connection = new InstanceConnection(socket, mainWindow);
    if (socket->bytesAvailable() > 0 || socket->state() != QLocalSocket::ConnectedState)
        connection->readInstanceRequest();
}

InstanceConnection::InstanceConnection(QLocalSocket* socket, MainWindow* mainWindow)
    : QObject(socket)
    , m_socket(socket)
    , m_window(mainWindow)
{
    openConnections().append(this);
    connect(socket, &QLocalSocket::readyRead, this, &InstanceConnection::readInstanceRequest);
    // A peer that leaves before its request is complete ends it here.
    connect(socket, &QLocalSocket::disconnected, this, &InstanceConnection::readInstanceRequest);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &InstanceConnection::close);
    m_timeout.start(requestTimeoutMs);
}

InstanceConnection::~InstanceConnection()
{
    openConnections().removeOne(this);
}

void InstanceConnection::readInstanceRequest()
{
    if (m_finished || m_socket == nullptr)
        return;

    m_received = m_received || m_socket->bytesAvailable() > 0;
    const InstanceRequest::Status status = m_request.readFrom(*m_socket);
    if (status == InstanceRequest::Incomplete && m_socket->state() == QLocalSocket::ConnectedState)
        return;
    finish();
    if (m_window != nullptr)
        InstanceRequestQueue::of(m_window)->enqueue(m_request.paths(), m_request.isComplete());
}

void InstanceConnection::close()
{
    // A peer that keeps the connection without finishing its request is not answered.
    if (!m_finished)
        finish();
}

void InstanceConnection::finish()
{
    // One request per connection: whatever follows it is not read.
    m_finished = true;
    m_timeout.stop();
    openConnections().removeOne(this);
    if (m_socket != nullptr) {
        m_socket->disconnectFromServer();
        m_socket->deleteLater();
    }
}

void InstanceConnection::finishAll(const QDeadlineTimer& deadline)
{
    QList<QPointer<InstanceConnection>> connections;
    for (InstanceConnection* const connection : openConnections())
        connections.append(connection);
    for (const QPointer<InstanceConnection>& connection : connections) {
        // Each arrival is read by the connection's own handler of readyRead, which finishes the
        // connection once its request is whole or its peer has gone.
        while (connection != nullptr && !connection->m_finished && connection->m_socket != nullptr
               && !deadline.hasExpired()) {
            if (!connection->m_socket->waitForReadyRead(int(deadline.remainingTime())))
                break;
        }
        if (connection != nullptr)
            connection->close();
    }
}

void InstanceConnection::closeOldest()
{
    const QList<InstanceConnection*>& connections = openConnections();
    if (connections.isEmpty())
        return;
    const auto silent = std::find_if(connections.begin(), connections.end(),
                                     [](const InstanceConnection* c) { return !c->m_received; });
    InstanceConnection* oldest = silent != connections.end() ? *silent : connections.first();
    oldest->close();
}
