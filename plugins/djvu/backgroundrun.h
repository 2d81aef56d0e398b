#pragma once

#include <atomic>
#include <functional>
#include <thread>

// The thread on which a loader or exporter does its work, with the flag that cancels it.
//
// Destroying it cancels the work and waits for the thread, so its owner declares it last: it
// goes first, while everything the work uses still exists.
class BackgroundRun
{
public:
    BackgroundRun() = default;
    ~BackgroundRun();

    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    // Starts work on a new thread; false when it was started before.
    bool start(std::function<void()> work);
    // Called from any thread; the work reads cancelled() between steps.
    void cancel() { m_cancelled = true; }
    const std::atomic<bool>& cancelled() const { return m_cancelled; }

private:
    std::atomic<bool> m_cancelled {false};
    std::thread m_thread;
};
