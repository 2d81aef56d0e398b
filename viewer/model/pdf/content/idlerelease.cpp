/*
 * Calls the release function once touch() has been quiet for the spell: touch() stamps the time
 * and starts the thread, and run() sleeps until stamp plus spell, working the deadline out again
 * on waking, since later touches move it.
 */
#include "viewer/model/pdf/content/idlerelease.h"

#include <utility>

namespace zelmora::Model {

IdleRelease::IdleRelease(std::chrono::milliseconds quiet, std::function<void()> release)
    : m_quiet(quiet)
    , m_release(std::move(release))
{ }

IdleRelease::~IdleRelease()
{
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        // Set under the mutex, so run() sees it when woken and touch() starts no thread after
        // join().
        m_closing = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void IdleRelease::touch()
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    m_lastTouch = Clock::now();
    if (!m_closing) {
        m_thread.start([this] { run(); });
    }
}

void IdleRelease::run()
{
    std::unique_lock<std::mutex> locker(m_mutex);
    while (!m_closing) {
        const Clock::time_point due = m_lastTouch + m_quiet;
        if (Clock::now() < due) {
            m_wake.wait_until(locker, due);
            continue;
        }
        // Released unlocked, so touch() need not wait for it.
        locker.unlock();
        m_release();
        locker.lock();
        // Touched while releasing: what was released may be held again.
        if (Clock::now() >= m_lastTouch + m_quiet) {
            break;
        }
    }
    m_thread.ended();
}

} // namespace zelmora::Model
