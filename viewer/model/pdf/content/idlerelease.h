#pragma once

#include "viewer/model/pdf/content/demandthread.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace zelmora::Model {

// Calls a function once touch() has not been called for a while: for what is only worth keeping
// while something uses it. The function runs on a thread of the object's own, which lives only
// from a touch() until the function has been called after the quiet spell; the destructor ends it
// without calling the function.
//
// Thread-safe. The function runs without the object's mutex held; it must not destroy the object.
class IdleRelease
{
public:
    IdleRelease(std::chrono::milliseconds quiet, std::function<void()> release);
    ~IdleRelease();

    void touch();

private:
    using Clock = std::chrono::steady_clock;

    void run();

    const std::chrono::milliseconds m_quiet;
    const std::function<void()> m_release;
    // Standard rather than Qt primitives, which the thread sanitizer follows.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    DemandThread m_thread;
    Clock::time_point m_lastTouch;
    bool m_closing = false;
};

} // namespace zelmora::Model
