/*
 * A search view double whose text readers share one Readers block with the view through a
 * shared_ptr. Each reader counts its call, wakes any waiter, blocks while held, and then counts
 * its return. The test thread sets and reads that block under its mutex. The destructor releases
 * the hold, so no reader stays blocked once the view is gone.
 */
#include "tests/viewer/fakesearchview.h"

#include <algorithm>
#include <chrono>

namespace zelmora::Test {

FakeSearchView::FakeSearchView(const QString& title)
    : m_title(title)
{ }

FakeSearchView::~FakeSearchView()
{
    release();
}

QString FakeSearchView::matchedText(int page, const QRectF& rect)
{
    // For page 3 and a rectangle at (10.5, 20), this gives "p3 x10.5 y20".
    return QStringLiteral("p%1 x%2 y%3").arg(page).arg(rect.x()).arg(rect.y());
}

void FakeSearchView::setSearch(const QString& text, bool matchCase, bool wholeWords)
{
    m_text = text;
    m_matchCase = matchCase;
    m_wholeWords = wholeWords;
}

void FakeSearchView::setSurroundingLength(int length)
{
    const std::lock_guard locker(m_readers->mutex);
    m_readers->surroundingLength = length;
}

void FakeSearchView::hold()
{
    const std::lock_guard locker(m_readers->mutex);
    m_readers->held = true;
}

void FakeSearchView::release()
{
    const std::lock_guard locker(m_readers->mutex);
    m_readers->held = false;
    // Every reader waiting on the hold is woken to recheck it.
    m_readers->changed.notify_all();
}

bool FakeSearchView::waitForCalls(int count, int timeout)
{
    std::unique_lock locker(m_readers->mutex);
    return m_readers->changed.wait_for(locker, std::chrono::milliseconds(timeout),
                                       [this, count] { return m_readers->calls >= count; });
}

int FakeSearchView::callCount() const
{
    const std::lock_guard locker(m_readers->mutex);
    return m_readers->calls;
}

int FakeSearchView::returnedCount() const
{
    const std::lock_guard locker(m_readers->mutex);
    return m_readers->returned;
}

int FakeSearchView::mostCallsForOneResult() const
{
    const std::lock_guard locker(m_readers->mutex);
    const auto counts = m_readers->callsPerResult.values();
    // 0 while no reader has been called.
    return counts.isEmpty() ? 0 : *std::max_element(counts.cbegin(), counts.cend());
}

SearchView::TextReader FakeSearchView::surroundingTextReader(int page, const QRectF& rect) const
{
    // Captures the shared block rather than this, and the matched text computed now, so the reader
    // keeps working after the view is destroyed.
    return [readers = m_readers, matched = matchedText(page, rect)]() {
        std::unique_lock locker(readers->mutex);
        ++readers->calls;
        ++readers->callsPerResult[matched];
        // Notifies before blocking, so waitForCalls sees the call even while readers are held.
        readers->changed.notify_all();
        readers->changed.wait(locker, [&readers] { return !readers->held; });
        ++readers->returned;
        // leftJustified pads with dots and never truncates: with length 15, "p1 x0 y0" becomes "p1
        // x0 y0......."; a length at or below the text's size leaves it as it is.
        return qMakePair(matched,
                         matched.leftJustified(readers->surroundingLength, QLatin1Char('.')));
    };
}

} // namespace zelmora::Test
