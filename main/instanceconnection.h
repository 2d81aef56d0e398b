#pragma once

#include "main/instancerequest.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class MainWindow;
class QLocalSocket;

// One connection from a later start, on the running instance's side: reads its one request as
// the bytes arrive, keeping what it has read, then hands the paths to the main window's request
// queue (InstanceRequestQueue). An incomplete or damaged request hands over no paths, but the
// window still comes to the front.
//
// A connection that has not delivered its whole request within a few seconds is closed, and at
// most a fixed number are open at once: taking one more closes the oldest, preferring one that
// has delivered nothing yet. So idle or endless peers cannot use up the process's descriptors;
// such a closed connection hands nothing over and does not bring the window forward.
// A child of its socket; the socket is deleted once the request is handled or the connection
// closed. GUI thread only.
class InstanceConnection : public QObject
{
    Q_OBJECT

public:
    static constexpr int requestTimeoutMs = 5000;
    static constexpr qsizetype maximumOpen = 64;

    // Starts reading socket; handles at once what has already arrived.
    static void take(QLocalSocket* socket, MainWindow* mainWindow);
    // Reads what the open connections still deliver until the deadline, without the event loop,
    // and closes those whose request is still incomplete then.
    static void finishAll(const QDeadlineTimer& deadline);

    ~InstanceConnection() override;

private:
    InstanceConnection(QLocalSocket* socket, MainWindow* mainWindow);

    void readInstanceRequest();
    // Ends the connection without reading more.
    void finish();
    // Ends a connection whose request is overdue or that makes room for a newer one.
    void close();
    // Closes the oldest open connection, preferring one from which nothing has arrived.
    static void closeOldest();

    QPointer<QLocalSocket> m_socket;
    QPointer<MainWindow> m_window;
    InstanceRequest m_request;
    QTimer m_timeout;
    bool m_received = false;
    bool m_finished = false;
};
