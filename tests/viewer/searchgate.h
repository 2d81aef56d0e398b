#pragma once

#include "tests/support/fakepage.h"
#include "tests/support/trytimeout.h"

#include <condition_variable>
#include <mutex>

#include <QSet>

namespace zelmora::Test {

// Holds the searches of chosen pages until they are let through, and counts the searches that
// have begun and those still going. Searches run on the search thread or on pool threads; the
// test's thread closes and opens the gate and waits on it.
class SearchGate
{
public:
    void close(int page);
    void open(int page);
    void openAll();

    // Called by a search: blocks while its page is closed.
    void enter(int page);
    void leave();

    // The timeout is a watchdog against hangs.
    bool waitForEntered(int page, int timeout = zelmora::Test::tryTimeoutMs);
    // How many pages have entered.
    int enteredCount() const;
    int active() const;

    // Orders every finished search before what the caller does next, such as deleting the pages.
    // A search's last step is taken under the gate's mutex; the order that QThread::wait gives is
    // invisible to the thread sanitizer, since Qt is not built with it.
    void join() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QSet<int> m_closed;
    QSet<int> m_entered;
    int m_active = 0;
};

// A page double whose search passes through a gate under its own number.
class GatedPage : public FakePage
{
public:
    GatedPage(SearchGate* gate, int number);

    QList<QRectF> search(const QString& text, bool matchCase, bool wholeWords) const override;

private:
    SearchGate* const m_gate;
    const int m_number;
};

} // namespace zelmora::Test
