#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <QString>

namespace zelmora::Test {

// The course of one scripted loader or exporter: a number of steps, then its ending, which emits
// exactly one final signal, also after cancel(), and nothing after it.
//
// The steps and the ending run inside start() on its caller's thread, or on a std::thread that
// the run owns. With waitForCancel the ending waits for cancel() instead: a run inside start()
// then ends inside cancel(), a run on its own thread ends on that thread. A cancel() that comes
// earlier ends the run before its next step, or at once when start() follows.
//
// start() and cancel() are called on the owner's thread. The destructor stops the thread and
// joins it, so the owner can be deleted at any time, and as soon as its final signal has arrived;
// a run that is stopped before its ending emits no final signal. Signals emitted on the run's
// thread must be received through queued connections (the automatic type does that): a receiver
// that deleted the owner directly on that thread would wait for itself.
class ScriptedRun
{
public:
    struct Course
    {
        bool ownThread = false;
        bool waitForCancel = false;
        int steps = 0;
        // Performs one step (0-based) with its signals; false with *error set ends the run with
        // the failure. Runs on the run's thread.
        std::function<bool(int step, QString* error)> step;
        // Emits the final signal of a run that was not cancelled.
        std::function<void()> finish;
        // Emits failed with the message.
        std::function<void(const QString& message)> fail;
        // The message of the failure that ends a cancelled run.
        QString cancelMessage;
    };

    explicit ScriptedRun(Course course);
    ~ScriptedRun();

    void start();
    void cancel();

private:
    Q_DISABLE_COPY_MOVE(ScriptedRun)

    void run();
    void endCancelled();
    // Runs emitFinal unless the run has ended already.
    void end(const std::function<void()>& emitFinal);

    const Course m_course;
    std::atomic<bool> m_started = false;
    std::atomic<bool> m_cancelled = false;
    std::atomic<bool> m_stopped = false;
    std::atomic<bool> m_waiting = false;
    std::atomic<bool> m_ended = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

} // namespace zelmora::Test
