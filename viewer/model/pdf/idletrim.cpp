#include "viewer/model/pdf/idletrim.h"

#include "common/freedmemory.h"
#include "viewer/model/pdf/pdfinstancepool.h"

#include <utility>

namespace zelmora::Model {

IdleTrim& IdleTrim::processWide()
{
    static IdleTrim* const trim
        = new IdleTrim(PdfInstancePool::defaultIdleRelease, [] { returnFreedMemory(); });
    return *trim;
}

IdleTrim::IdleTrim(std::chrono::milliseconds quiet, std::function<void()> trim)
    : m_quiet(quiet)
    , m_trim(std::move(trim))
    // As if the last work had ended a quiet spell before.
    , m_lastWork(Clock::now() - quiet)
    , m_release(quiet, [this] { trimIfDue(); })
{ }

void IdleTrim::workBegins()
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    ++m_working;
}

void IdleTrim::workEnds()
{
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        --m_working;
        m_lastWork = Clock::now();
        m_due = true;
    }
    m_release.touch();
}

void IdleTrim::memoryFreed()
{
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        m_due = true;
    }
    m_release.touch();
}

void IdleTrim::memoryLetGo()
{
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        // Work that ran within the spell has asked for a trim after it, which comes later.
        if (m_working > 0 || Clock::now() - m_lastWork < m_quiet) {
            return;
        }
        m_due = false;
    }
    trim();
}

// Work that began since the quiet spell started asks again when it ends.
void IdleTrim::trimIfDue()
{
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        if (m_working > 0 || !m_due) {
            return;
        }
        m_due = false;
    }
    trim();
}

void IdleTrim::trim()
{
    m_trim();
    ++m_trims;
}

} // namespace zelmora::Model
