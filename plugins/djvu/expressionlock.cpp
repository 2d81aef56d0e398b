/*
 * Hands out one process-wide mutex, built on its first use.
 */
#include "plugins/djvu/expressionlock.h"

std::mutex& expressionLock()
{
    static std::mutex lock;
    return lock;
}
