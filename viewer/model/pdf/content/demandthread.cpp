/*
 * Starts the owner's work on a new thread when none runs, joining the thread that ended first, and
 * joins the last one on destruction.
 */
#include "viewer/model/pdf/content/demandthread.h"

namespace zelmora::Model {

DemandThread::~DemandThread()
{
    join();
}

void DemandThread::start(const std::function<void()>& work)
{
    if (m_running) {
        return;
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_running = true;
    m_thread = std::thread(work);
}

void DemandThread::join()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace zelmora::Model
