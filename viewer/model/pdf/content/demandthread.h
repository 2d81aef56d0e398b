#pragma once

#include <functional>
#include <thread>

namespace zelmora::Model {

// A thread that runs its owner's work while there is some: the work ends it, and start() runs it
// again when more comes. The owner's mutex guards it: start() and ended() are called with it held,
// join() without it, once the owner has told its work to end and will start none again.
class DemandThread
{
public:
    DemandThread() = default;
    ~DemandThread();

    // Starts `work` on a new thread unless one runs. A thread that has ended its work has given up
    // the owner's mutex for good, so joining it here cannot wait for the caller.
    void start(const std::function<void()>& work);
    // The work's last step.
    void ended() { m_running = false; }
    bool isRunning() const { return m_running; }

    void join();

private:
    DemandThread(const DemandThread&) = delete;
    DemandThread& operator=(const DemandThread&) = delete;

    std::thread m_thread;
    bool m_running = false;
};

} // namespace zelmora::Model
