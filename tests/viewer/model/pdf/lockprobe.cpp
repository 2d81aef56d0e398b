#include "tests/viewer/model/pdf/lockprobe.h"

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

bool LockProbe::finished()
{
    // Only a held lock keeps the work from ending; a busy machine merely delays it.
    constexpr int watchdogMs = 120000;
    return m_thread->wait(QDeadlineTimer(watchdogMs));
}

} // namespace zelmora::Test
