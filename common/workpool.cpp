#include "common/workpool.h"

#include <cstdio>
#include <cstdlib>

#include <QThreadPool>

namespace {

// Far more than searches a person starts, and still a bound should cancelled searches pile up
// inside pages that take minutes each.
constexpr int searchThreads = 64;

} // namespace

QThreadPool* workPool()
{
    static QThreadPool* const pool = new QThreadPool;
    return pool;
}

QThreadPool* searchPool()
{
    static QThreadPool* const pool = []() {
        auto* const made = new QThreadPool;
        made->setMaxThreadCount(searchThreads);
        return made;
    }();
    return pool;
}

bool waitForWorkPools(QDeadlineTimer deadline)
{
    // Neither pool's jobs start jobs on the other, so once each is done both stay done.
    return searchPool()->waitForDone(int(deadline.remainingTime()))
        && workPool()->waitForDone(int(deadline.remainingTime()));
}

void settleWorkPool(int exitCode, std::chrono::milliseconds bound)
{
    if (!waitForWorkPools(QDeadlineTimer(bound))) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
}
