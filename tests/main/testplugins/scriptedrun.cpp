/*
 * Runs a ScriptedRun's course. start() runs it once, either inline or on the run's own
 * std::thread. run() checks m_cancelled before each step and then ends by finish, failure or
 * cancellation. Every ending goes through end(), whose exchange on m_ended lets only the first
 * final signal through.
 */
#include "tests/main/testplugins/scriptedrun.h"

namespace zelmora::Test {

ScriptedRun::ScriptedRun(Course course)
    : m_course(std::move(course))
{ }

ScriptedRun::~ScriptedRun()
{
    // Set before cancelling, so the failure and cancel paths emit nothing while the thread is
    // joined.
    m_stopped = true;
    {
        // The flag is written under the mutex, so a thread between its predicate check and its
        // wait cannot miss the notify that follows.
        const std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void ScriptedRun::start()
{
    if (m_started.exchange(true)) {
        return;
    }
    if (m_course.ownThread) {
        m_thread = std::thread([this] { run(); });
    } else {
        run();
    }
}

void ScriptedRun::cancel()
{
    {
        const std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_wake.notify_all();
    // An inline run waiting for cancel has already returned from start() and has no thread to
    // wake, so cancel() ends it here. Before start() m_waiting is false, and run() sees
    // m_cancelled instead.
    if (!m_course.ownThread && m_waiting) {
        endCancelled();
    }
}

void ScriptedRun::run()
{
    for (int step = 0; step < m_course.steps; ++step) {
        if (m_cancelled) {
            endCancelled();
            return;
        }
        QString error;
        if (!m_course.step(step, &error)) {
            if (!m_stopped) {
                end([&] { m_course.fail(error); });
            }
            return;
        }
    }
    if (m_course.waitForCancel) {
        if (!m_course.ownThread) {
            m_waiting = true;
            if (m_cancelled) {
                endCancelled();
            }
            return;
        }
        std::unique_lock lock(m_mutex);
        // The predicate also covers a cancel that came before the wait, and spurious wakeups.
        m_wake.wait(lock, [this] { return m_cancelled.load(); });
        lock.unlock();
        endCancelled();
        return;
    }
    if (m_cancelled) {
        endCancelled();
        return;
    }
    end(m_course.finish);
}

void ScriptedRun::endCancelled()
{
    if (m_stopped) {
        return;
    }
    end([this] { m_course.fail(m_course.cancelMessage); });
}

void ScriptedRun::end(const std::function<void()>& emitFinal)
{
    if (!m_ended.exchange(true)) {
        emitFinal();
    }
}

} // namespace zelmora::Test
