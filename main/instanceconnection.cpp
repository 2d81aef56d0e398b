#include "main/instanceconnection.h"

#include "main/instancerequest.h"
#include "main/mainwindow.h"

#include <QLocalSocket>
#include <QStringList>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

void bringToFront(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
#ifdef Q_OS_WIN
    // Whether the window may take the foreground is the system's decision.
    if (const WId id = window->winId())
        SetForegroundWindow(reinterpret_cast<HWND>(id));
#endif
}

} // namespace

void InstanceConnection::take(QLocalSocket* socket, MainWindow* mainWindow)
{
    auto* connection = new InstanceConnection(socket, mainWindow);
    if (socket->bytesAvailable() > 0 || socket->state() != QLocalSocket::ConnectedState)
        connection->readInstanceRequest();
}

InstanceConnection::InstanceConnection(QLocalSocket* socket, MainWindow* mainWindow)
    : QObject(socket)
    , m_socket(socket)
    , m_window(mainWindow)
{
    connect(socket, &QLocalSocket::readyRead, this, &InstanceConnection::readInstanceRequest);
    // A peer that leaves before its request is complete ends it here.
    connect(socket, &QLocalSocket::disconnected, this, &InstanceConnection::readInstanceRequest);
}

void InstanceConnection::readInstanceRequest()
{
    if (m_finished || m_socket == nullptr)
        return;

    QStringList paths;
    const InstanceRequest::Status status = InstanceRequest::read(*m_socket, paths);
    if (status == InstanceRequest::Incomplete && m_socket->state() == QLocalSocket::ConnectedState)
        return;

    // One request per connection: whatever follows it is not read.
    m_finished = true;
    const QPointer<MainWindow> window = m_window;
    m_socket->disconnectFromServer();
    m_socket->deleteLater();

    // Opening may show a message box whose event loop delivers the socket's last signals; from
    // here on only the copies above are used.
    for (const QString& path : paths) {
        if (window != nullptr)
            window->openDocument(path);
    }
    if (window != nullptr)
        bringToFront(window->window());
}
