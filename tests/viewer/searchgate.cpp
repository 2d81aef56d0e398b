/*
 * Pages' searches pass through this gate under their page numbers. A search records its page,
 * counts itself active and then waits on the one condition variable while its page is in the
 * closed set. The test thread closes and opens pages and waits for entries. Every change that can
 * make a waiter's predicate true notifies all waiters. Blocked searches and a test waiting in
 * waitForEntered then each recheck their own condition. GatedPage wraps FakePage::search between
 * enter and leave.
 */
#include "tests/viewer/searchgate.h"

#include <chrono>

namespace zelmora::Test {

void SearchGate::close(int page)
{
    const std::lock_guard locker(m_mutex);
    // No notify here: closing a page cannot make any waiter's predicate true.
    m_closed.insert(page);
}

void SearchGate::open(int page)
{
    const std::lock_guard locker(m_mutex);
    m_closed.remove(page);
    m_changed.notify_all();
}

void SearchGate::openAll()
{
    const std::lock_guard locker(m_mutex);
    m_closed.clear();
    m_changed.notify_all();
}

void SearchGate::enter(int page)
{
    std::unique_lock locker(m_mutex);
    // The entry is recorded and announced before blocking, so waitForEntered succeeds while the
    // search is still held at a closed page.
    m_entered.insert(page);
    ++m_active;
    m_changed.notify_all();
    m_changed.wait(locker, [this, page] { return !m_closed.contains(page); });
}

void SearchGate::leave()
{
    const std::lock_guard locker(m_mutex);
    --m_active;
    m_changed.notify_all();
}

void SearchGate::join() const
{
    const std::lock_guard locker(m_mutex);
}

bool SearchGate::waitForEntered(int page, int timeout)
{
    std::unique_lock locker(m_mutex);
    // Returns false if the page has not entered within timeout milliseconds.
    return m_changed.wait_for(locker, std::chrono::milliseconds(timeout),
                              [this, page] { return m_entered.contains(page); });
}

int SearchGate::enteredCount() const
{
    const std::lock_guard locker(m_mutex);
    return int(m_entered.size());
}

int SearchGate::active() const
{
    const std::lock_guard locker(m_mutex);
    return m_active;
}

GatedPage::GatedPage(SearchGate* gate, int number)
    : m_gate(gate)
    , m_number(number)
{ }

QList<QRectF> GatedPage::search(const QString& text, bool matchCase, bool wholeWords) const
{
    m_gate->enter(m_number);
    const QList<QRectF> results = FakePage::search(text, matchCase, wholeWords);
    m_gate->leave();
    return results;
}

} // namespace zelmora::Test
