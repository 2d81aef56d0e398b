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
    const std::lock_guard locker(m_mutex);
    m_surroundingLength = length;
}

void FakeSearchView::hold()
{
    const std::lock_guard locker(m_mutex);
    m_held = true;
}

void FakeSearchView::release()
{
    const std::lock_guard locker(m_mutex);
    m_held = false;
    m_changed.notify_all();
}

bool FakeSearchView::waitForCalls(int count, int timeout)
{
    std::unique_lock locker(m_mutex);
    return m_changed.wait_for(locker, std::chrono::milliseconds(timeout),
                              [this, count] { return m_calls >= count; });
}

int FakeSearchView::callCount() const
{
    const std::lock_guard locker(m_mutex);
    return m_calls;
}

int FakeSearchView::returnedCount() const
{
    const std::lock_guard locker(m_mutex);
    return m_returned;
}

int FakeSearchView::mostCallsForOneResult() const
{
    const std::lock_guard locker(m_mutex);
    const auto counts = m_callsPerResult.values();
    return counts.isEmpty() ? 0 : *std::max_element(counts.cbegin(), counts.cend());
}

QPair<QString, QString> FakeSearchView::surroundingText(int page, const QRectF& rect) const
{
    const QString matched = matchedText(page, rect);
    std::unique_lock locker(m_mutex);
    ++m_calls;
    ++m_callsPerResult[matched];
    m_changed.notify_all();
    m_changed.wait(locker, [this] { return !m_held; });
    ++m_returned;
    return {matched, matched.leftJustified(m_surroundingLength, QLatin1Char('.'))};
}

} // namespace zelmora::Test
