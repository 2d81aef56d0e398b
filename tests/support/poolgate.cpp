/*
 * Occupies every work-pool thread: the constructor queues one top-priority job per thread, each
 * counting itself in and waiting for m_open. waitUntilClosed reports whether all have entered,
 * open releases them, and the destructor waits until all have left, so no job touches the gate
 * after it is gone.
 */
#include "tests/support/poolgate.h"

#include "common/workpool.h"
#include "tests/support/testenvironment.h"

#include <chrono>
#include <limits>

#include <QThreadPool>

namespace zelmora::Test {

PoolGate::PoolGate()
    : m_threads(workPool()->maxThreadCount())
{
    noteHeldWork(1);
    for (int thread = 0; thread < m_threads; ++thread) {
        // Before every job queued meanwhile.
        workPool()->start(
            [this]() {
                std::unique_lock locker(m_mutex);
                ++m_entered;
                m_changed.notify_all();
                m_changed.wait(locker, [this]() { return m_open; });
                ++m_left;
                m_changed.notify_all();
            },
            std::numeric_limits<int>::max());
    }
}

PoolGate::~PoolGate()
{
    open();
    std::unique_lock locker(m_mutex);
    m_changed.wait(locker, [this]() { return m_left == m_threads; });
}

bool PoolGate::waitUntilClosed(int timeout)
{
    std::unique_lock locker(m_mutex);
    return m_changed.wait_for(locker, std::chrono::milliseconds(timeout),
                              [this]() { return m_entered == m_threads; });
}

void PoolGate::open()
{
    const std::lock_guard locker(m_mutex);
    // The first open balances the constructor's noteHeldWork(1); later calls, the destructor's
    // included, only notify.
    if (!m_open) {
        noteHeldWork(-1);
    }
    m_open = true;
    m_changed.notify_all();
}

} // namespace zelmora::Test
