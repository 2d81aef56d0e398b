#include "common/workpool.h"

#include <cstdio>
#include <cstdlib>

#include <QThreadPool>

QThreadPool* workPool()
{
    static QThreadPool* const pool = new QThreadPool;
    return pool;
}

void settleWorkPool(int exitCode, std::chrono::milliseconds bound)
{
    if (!workPool()->waitForDone(int(bound.count()))) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
}
