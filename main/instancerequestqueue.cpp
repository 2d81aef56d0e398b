#include "main/instancerequestqueue.h"

#include "common/messagebox.h"
#include "main/documentpluginmanager.h"
#include "main/mainwindow.h"
#include "main/messagelist.h"

#include <QApplication>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr int retryIntervalMs = 100;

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

InstanceRequestQueue* InstanceRequestQueue::of(MainWindow* mainWindow)
{
    auto* queue
        = mainWindow->findChild<InstanceRequestQueue*>(QString(), Qt::FindDirectChildrenOnly);
    return queue != nullptr ? queue : new InstanceRequestQueue(mainWindow);
}

InstanceRequestQueue::InstanceRequestQueue(MainWindow* mainWindow)
    : QObject(mainWindow)
    , m_window(mainWindow)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryIntervalMs);
    connect(&m_retry, &QTimer::timeout, this, &InstanceRequestQueue::handleWaiting);
}

void InstanceRequestQueue::enqueue(const QStringList& paths, bool complete)
{
    m_waitingPaths += paths;
    ++m_waitingRequests;
    m_waitingComplete += complete ? 1 : 0;
    // Never from inside the caller: it may itself run in a nested event loop.
    QTimer::singleShot(0, this, &InstanceRequestQueue::handleWaiting);
}

void InstanceRequestQueue::handleWaiting()
{
    if (m_handling || m_waitingRequests == 0)
        return;
    // A menu runs an event loop of its own, often inside a mouse event of the view or a page
    // under it; documents opened from there could reach what that event is still using.
    if (QApplication::activeModalWidget() != nullptr
        || QApplication::activePopupWidget() != nullptr) {
        m_retry.start();
        return;
    }
    m_handling = true;
    QStringList paths;
    takeWaiting(&paths);
    handleBatch(paths);
    m_handling = false;
    // What arrived while the batch was handled.
    if (m_waitingRequests > 0)
        QTimer::singleShot(0, this, &InstanceRequestQueue::handleWaiting);
}

bool InstanceRequestQueue::takeWaiting(QStringList* paths)
{
    *paths = std::exchange(m_waitingPaths, {});
    m_waitingRequests = 0;
    return std::exchange(m_waitingComplete, 0) > 0;
}

void InstanceRequestQueue::handleBatch(const QStringList& paths)
{
    const QStringList failures = openAll(paths);
    if (!failures.isEmpty())
        warnAbout(failures);
    if (m_window != nullptr)
        bringToFront(m_window->window());
}

QStringList InstanceRequestQueue::openAll(const QStringList& paths)
{
    QStringList failures;
    for (const QString& path : paths) {
        if (m_window == nullptr)
            break;
        if (!QFileInfo::exists(path)) {
            failures.append(tr("%1: the file does not exist.").arg(path));
        } else if (!m_window->pluginManager()->canOpen(path)) {
            failures.append(tr("%1: no document plugin can open this file.").arg(path));
        } else {
            m_window->openDocument(path);
        }
    }
    return failures;
}

void InstanceRequestQueue::warnAbout(const QStringList& failures)
{
    showWarning(m_window, tr("Open Failed"),
                tr("These files could not be opened:") + QStringLiteral("\n\n")
                    + messageList(failures));
}
