/*
 * A function-local static, built on first call and shared by every caller.
 */
#include "plugins/djvu/reading/expressionlock.h"

std::mutex& expressionLock()
{
    static std::mutex lock;
    return lock;
}
