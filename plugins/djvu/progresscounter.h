#pragma once

#include <functional>
#include <mutex>

// Counts pages finished by several threads and reports each new count, one report at a time,
// so that the reports (queued signals) arrive in rising order.
class ProgressCounter
{
public:
    using Report = std::function<void(int done, int total)>;

    ProgressCounter(int total, Report report);

    // Called on a worker thread when a page is finished.
    void pageDone();

private:
    std::mutex m_lock;
    const int m_total;
    int m_done = 0;
    const Report m_report;
};
