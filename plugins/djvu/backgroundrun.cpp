/*
 * Runs at most one work function on its own thread, cancelling and joining it on destruction.
 */
#include "plugins/djvu/backgroundrun.h"

BackgroundRun::~BackgroundRun()
{
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

bool BackgroundRun::start(std::function<void()> work)
{
    if (m_thread.joinable())
        return false;
    m_thread = std::thread(std::move(work));
    return true;
}
