/*
 * Reports each finished-page count under one lock, so counts reach the report in rising order.
 */
#include "progresscounter.h"

ProgressCounter::ProgressCounter(int total, Report report)
    : m_total(total)
    , m_report(std::move(report))
{ }

void ProgressCounter::pageDone()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_report(++m_done, m_total);
}
