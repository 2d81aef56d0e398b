#include "main/instanceserver.h"

#include "main/instanceconnection.h"
#include "main/instancerequestqueue.h"
#include "main/mainwindow.h"
#include "main/programend.h"
#include "main/singleinstance.h"

#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>

namespace {

// How often a server that stopped listening is made to listen again.
constexpr int listeningCheckMs = 1000;
// How long the end waits for starts that have connected to finish writing their requests: they
// give up writing after a second themselves.
constexpr int finishTimeoutMs = 1000;
// At most this many connections are taken from the system's queue when the server stops, so
// that a flood of connections cannot hold the end up.
constexpr int backlogLimit = 256;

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
// server name; it is held until the instance ends. A holder that died leaves a stale lock, which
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

void startDetached(const QStringList& paths)
{
    qInfo("Starting a new instance for %lld requested files that arrived while the program ended",
          static_cast<long long>(paths.size()));
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), paths))
        qWarning("A new instance could not be started for files that arrived while the program "
                 "ended");
}

InstanceServer::SuccessorStart& successorStart()
{
    static InstanceServer::SuccessorStart start = startDetached;
    return start;
}

} // namespace

InstanceServer::InstanceServer(QObject* application)
    : QObject(application)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_listeningCheck.setInterval(listeningCheckMs);
    connect(&m_listeningCheck, &QTimer::timeout, this, [this] {
        if (!m_server->isListening())
            listen();
    });
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::holdLock()
{
    QLockFile& lock = instanceLock();
    return lock.isLocked() || lock.tryLock(0);
}

// Only the holder of the instance lock listens, so a socket file is never taken from a live
// instance.
bool InstanceServer::listen()
{
    if (m_paused || m_ended || !holdLock())
        return false;
    const QString name = singleInstanceServerName();
    if (m_server->listen(name))
        return true;
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void InstanceServer::serve(MainWindow* window)
{
    m_window = window;
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
    acceptConnections();
    m_listeningCheck.start();
    if (window != nullptr) {
        const ProgramEnd* const end = window->programEnd();
        connect(end, &ProgramEnd::considering, this, &InstanceServer::pause);
        connect(end, &ProgramEnd::cancelled, this, &InstanceServer::resume);
        connect(end, &ProgramEnd::decided, this, &InstanceServer::end);
    }
    // However the event loop ends, no request may wait in a process that no longer reads it.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &InstanceServer::end);
}

void InstanceServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection())
        InstanceConnection::take(socket, m_window);
}

void InstanceServer::pause()
{
    if (m_paused || m_ended)
        return;
    m_paused = true;
    // The system accepts connections before the server takes them; closing the server would
    // drop those whose starts have already reported their files handed over.
    bool timedOut = false;
    for (int taken = 0; taken < backlogLimit && m_server->isListening() && !timedOut; ++taken) {
        m_server->waitForNewConnection(0, &timedOut);
        acceptConnections();
    }
    m_server->close();
}

void InstanceServer::resume()
{
    if (!m_paused || m_ended)
        return;
    m_paused = false;
    listen();
}

void InstanceServer::end()
{
    if (m_ended)
        return;
    pause();
    m_ended = true;
    m_listeningCheck.stop();
    // A start that connected a moment ago may still be writing its request.
    InstanceConnection::finishAll(QDeadlineTimer(finishTimeoutMs));
    QStringList paths;
    const bool waiting
        = m_window != nullptr && InstanceRequestQueue::of(m_window)->takeWaiting(&paths);
    // The new instance takes the paths as arguments, where one beginning with '-' would be read as
    // an option of Qt's (a folder to load plug-ins from, say): each goes as the absolute path that
    // this instance would have opened. Real starts send absolute paths already.
    for (QString& path : paths)
        path = QFileInfo(path).absoluteFilePath();
    // Let go first: the new instance, and any start from now on, takes the lock at once.
    instanceLock().unlock();
    if (waiting)
        successorStart()(paths);
}

void InstanceServer::setSuccessorStart(SuccessorStart start)
{
    successorStart() = start ? std::move(start) : SuccessorStart(startDetached);
}
