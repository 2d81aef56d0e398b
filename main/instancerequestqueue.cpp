#include "main/instancerequestqueue.h"

#include "common/messagebox.h"
#include "main/documentpluginmanager.h"
#include "main/documentprogressdialog.h"
#include "main/mainwindow.h"
#include "main/messagelist.h"

#include <algorithm>
#include <utility>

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

// A modal window runs an event loop of its own, in which an opening would run and show its own
// message boxes, box inside box; a menu's loop often runs inside a mouse event of the view or a
// page under it, whose objects an opening could reach. A document's progress card is modal but
// shown without a loop of its own, so it is in the way of nothing.
bool somethingInTheWay()
{
    if (QApplication::activePopupWidget() != nullptr)
        return true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && window->isModal()
            && qobject_cast<const DocumentProgressDialog*>(window) == nullptr;
    });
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
    m_step.setSingleShot(true);
    connect(&m_step, &QTimer::timeout, this, &InstanceRequestQueue::handleNext);
}

void InstanceRequestQueue::enqueue(const QStringList& paths, bool complete)
{
    m_waiting.append({paths, complete});
    // Never from inside the caller: it may itself run in a nested event loop.
    if (!m_step.isActive())
        m_step.start(0);
}

void InstanceRequestQueue::handleNext()
{
    // Inside the event loop of an opening or of the warning: the step after it looks again.
    if (m_handling || (m_waiting.isEmpty() && !m_inBatch))
        return;
    if (somethingInTheWay()) {
        m_step.start(retryIntervalMs);
        return;
    }
    m_handling = true;
    if (!m_waiting.isEmpty()) {
        m_inBatch = true;
        openNext();
    } else {
        endBatch();
    }
    m_handling = false;
    // The rest of the batch, or what arrived while its end was shown.
    if (!m_waiting.isEmpty() || m_inBatch)
        m_step.start(0);
}

bool InstanceRequestQueue::takeWaiting(QStringList* paths)
{
    paths->clear();
    bool complete = false;
    for (const Request& request : std::as_const(m_waiting)) {
        *paths += request.paths;
        complete = complete || request.complete;
    }
    m_waiting.clear();
    m_inBatch = false;
    m_failures.clear();
    m_step.stop();
    return complete;
}

// The path leaves the queue before it is opened: an opening that shows a window runs an event
// loop, in which more requests arrive and the program may end.
void InstanceRequestQueue::openNext()
{
    Request& request = m_waiting.first();
    if (request.paths.isEmpty()) {
        m_waiting.removeFirst();
        return;
    }
    const QString path = request.paths.takeFirst();
    if (request.paths.isEmpty())
        m_waiting.removeFirst();
    if (m_window == nullptr)
        return;
    if (!QFileInfo::exists(path)) {
        m_failures.append(tr("%1: the file does not exist.").arg(path));
    } else if (!m_window->pluginManager()->canOpen(path)) {
        m_failures.append(tr("%1: no document plugin can open this file.").arg(path));
    } else {
        m_window->openDocument(path);
    }
}

void InstanceRequestQueue::endBatch()
{
    m_inBatch = false;
    const QStringList failures = std::exchange(m_failures, {});
    if (!failures.isEmpty())
        warnAbout(failures);
    if (m_window != nullptr)
        bringToFront(m_window->window());
}

void InstanceRequestQueue::warnAbout(const QStringList& failures)
{
    showWarning(m_window, tr("Open Failed"),
                tr("These files could not be opened:") + QStringLiteral("\n\n")
                    + messageList(failures));
}
