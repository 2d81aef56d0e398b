#include "viewer/model/pdf/idlerelease.h"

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
        m_closing = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

// A thread that has ended its run has given up the mutex for good, so joining it here cannot
// wait for this caller.
void IdleRelease::touch()
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    m_lastTouch = Clock::now();
    if (m_running || m_closing) {
        return;
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_running = true;
    m_thread = std::thread(&IdleRelease::run, this);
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
        locker.unlock();
        m_release();
        locker.lock();
        // Touched while releasing: what was released may be held again.
        if (Clock::now() >= m_lastTouch + m_quiet) {
            break;
        }
    }
    m_running = false;
}

} // namespace zelmora::Model
