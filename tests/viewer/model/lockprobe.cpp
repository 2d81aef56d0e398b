/*
 * Runs work on its own thread from construction, lets a test ask whether it ended within a time,
 * and waits for it without limit on destruction.
 */
#include "tests/viewer/model/lockprobe.h"

#include <QDeadlineTimer>
#include <QThread>

namespace zelmora::Test {

LockProbe::LockProbe(std::function<void()> work)
    : m_thread(QThread::create(std::move(work)))
{
    m_thread->start();
}

LockProbe::~LockProbe()
{
    m_thread->wait();
}

bool LockProbe::finishedWithin(int milliseconds)
{
    return m_thread->wait(QDeadlineTimer(milliseconds));
}

} // namespace zelmora::Test
