#pragma once

#include <QObject>
#include <QPointer>

class MainWindow;
class QLocalSocket;

// One connection from a later start, on the running instance's side: reads its one request as the
// bytes arrive, then opens the paths in the main window and brings the window to the front. An
// incomplete or damaged request opens nothing, but the window still comes to the front. A child of
// its socket; the socket is deleted once the request is handled. GUI thread only.
class InstanceConnection : public QObject
{
    Q_OBJECT

public:
    // Starts reading socket; handles at once what has already arrived.
    static void take(QLocalSocket* socket, MainWindow* mainWindow);

private:
    InstanceConnection(QLocalSocket* socket, MainWindow* mainWindow);

    void readInstanceRequest();

    QPointer<QLocalSocket> m_socket;
    QPointer<MainWindow> m_window;
    bool m_finished = false;
};
