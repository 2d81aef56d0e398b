#pragma once

#include "tests/support/trytimeout.h"

#include <condition_variable>
#include <mutex>

#include <QtGlobal>

namespace zelmora::Test {

// Keeps every thread of the program's work pool busy from its construction until open(), so that
// the jobs started meanwhile (a page's reading order, its renders, its links) wait in the pool's
// queue, as they do behind long renders. The destructor opens the gate and waits until every
// thread has let go of it. Made, opened and destroyed on the test's thread.
class PoolGate
{
public:
    PoolGate();
    ~PoolGate();

    // Whether every thread of the pool has come to the gate; the timeout is a watchdog against
    // hangs, since threads busy with earlier jobs come only once those have ended.
    bool waitUntilClosed(int timeout = zelmora::Test::tryTimeoutMs);
    void open();

private:
    Q_DISABLE_COPY_MOVE(PoolGate)

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const int m_threads;
    int m_entered = 0;
    int m_left = 0;
    bool m_open = false;
};

} // namespace zelmora::Test
