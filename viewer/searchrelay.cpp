#include "viewer/searchrelay.h"

#include "viewer/searchtask.h"

#include <utility>

namespace zelmora {

SearchRelay::SearchRelay(SearchTask* task)
    : m_task(task)
{ }

void SearchRelay::detach()
{
    const std::lock_guard locker(m_mutex);
    m_task = nullptr;
}

// Posted under the lock, so that a task that detaches afterwards finds the call among its posted
// events, which its destruction removes.
template<typename Signal>
void SearchRelay::post(Signal signal)
{
    const std::lock_guard locker(m_mutex);
    if (m_task == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(
        m_task, [task = m_task, signal = std::move(signal)]() { signal(task); },
        Qt::QueuedConnection);
}

void SearchRelay::progressChanged(int progress, int run)
{
    post([progress, run](SearchTask* task) { emit task->progressChanged(progress, run); });
}

void SearchRelay::resultsReady(int index, const QList<QRectF>& results, int run)
{
    post([index, results, run](SearchTask* task) { emit task->resultsReady(index, results, run); });
}

void SearchRelay::runFinished(int run)
{
    post([run](SearchTask* task) { emit task->runFinished(run); });
}

} // namespace zelmora
