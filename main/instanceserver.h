#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class MainWindow;
class QLocalServer;

// The running instance's end of the single-instance socket: listens on the server name while this
// process holds the per-user instance lock, hands every connection to the main window
// (InstanceConnection, InstanceRequestQueue), and listens again should the server stop (Qt closes
// it when accepting a connection fails, for instance when the process is out of descriptors).
//
// Follows the end of the program (ProgramEnd): it stops listening while the program considers
// ending, taking the connections already made first, so that no later start hands its files to a
// process that is about to end; it listens again when the end is cancelled. Once the end is
// decided (or the event loop has ended), the requests read but not opened are handed to a new
// instance that this one starts (startSuccessor), and the lock is let go, so that the next start
// becomes the instance at once rather than after this one's last waits.
//
// A child of the application object, owning its QLocalServer. GUI thread only.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    // Starts the program anew with the paths of requests that this instance can no longer open.
    using SuccessorStart = std::function<void(const QStringList& paths)>;

    explicit InstanceServer(QObject* application);
    ~InstanceServer() override;

    // Takes the per-user instance lock when it is free (or held by a process that died); true
    // while this process holds it.
    static bool holdLock();

    // Listens on the server name when this process holds the lock, removing first a stale socket
    // left by an instance that crashed.
    bool listen();

    // Hands the connections that arrive, and those already waiting, to window; follows its
    // program end; keeps listening until then.
    void serve(MainWindow* window);

    // The program considers ending: no more connections are taken.
    void pause();
    // The end was cancelled.
    void resume();
    // The end is decided: see the class comment. Idempotent.
    void end();

    // Replaces how a new instance is started (by default this program with the paths as its
    // arguments, detached).
    static void setSuccessorStart(SuccessorStart start);

private:
    void acceptConnections();

    QLocalServer* m_server = nullptr;
    QPointer<MainWindow> m_window;
    QTimer m_listeningCheck;
    bool m_paused = false;
    bool m_ended = false;
};
