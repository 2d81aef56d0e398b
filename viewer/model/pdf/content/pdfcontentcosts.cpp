/*
 * Counts each page's content cost on a single counting thread and keeps the results per page.
 * count() and prepare() record the pages to count ahead and wake the thread. The thread handles
 * work in this order: queued requests, then the opening asked for by prepare(), then pages ahead
 * in order; after lingering idle, it ends. A caller of count() queues a Request on its own stack
 * and waits on m_done until the thread marks it done. The mutex guards every shared field, and the
 * thread lets go of it around each reader call while m_counting is set, which release() and
 * isOpen() wait out.
 */
#include "viewer/model/pdf/content/pdfcontentcosts.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <QtDebug>

namespace zelmora::Model {

namespace {

// How many pages after the one asked about are counted ahead: enough to stay ahead of a search
// going through the pages in order, a page counting in a tenth of the time Poppler searches it.
constexpr int pagesAhead = 16;
// How long the counting thread waits for more to count before it ends.
constexpr std::chrono::milliseconds linger {2000};
// How often a caller whose page waits for its turn asks its check.
constexpr std::chrono::milliseconds checkInterval {10};

} // namespace

// Members are built in declaration order, so m_source copies `source` before the move hands it to
// the reader.
PdfContentCosts::PdfContentCosts(PdfSource source)
    : m_source(source)
    , m_reader(std::move(source))
{ }

PdfContentCosts::~PdfContentCosts()
{
    // The thread must stop before the members it uses go.
    stop();
}

void PdfContentCosts::stop()
{
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        // Set under the lock so that run(), which checks it under the lock, cannot miss it between
        // its check and its wait.
        m_closing = true;
    }
    m_work.notify_all();
    m_thread.join();
}

PdfContentCosts::Count PdfContentCosts::count(int index, int numberOfPages,
                                              const QByteArray& password,
                                              const std::function<bool()>& shouldStop)
{
    std::unique_lock<std::mutex> locker(m_mutex);
    // An out-of-range index, or a closing object, gets the default Count, which is Uncounted.
    if (index < 0 || index >= numberOfPages || m_closing) {
        return {};
    }
    // Another page count throws away every kept cost. For example, 10 pages kept and then 12 asked
    // for gives 12 Unknown pages.
    if (m_pages.size() != std::size_t(numberOfPages)) {
        m_pages.assign(std::size_t(numberOfPages), Page());
    }
    m_password = password;
    // For index 5 of 30, the pages ahead are 6 to 21 (end 22); for index 25 of 30, they are 26 to
    // 29, with the end clamped to 30.
    m_aheadFrom = index + 1;
    m_aheadEnd = qMin(index + 1 + pagesAhead, numberOfPages);
    // The thread is woken even when the page is already known, so that the pages ahead still get
    // counted.
    startThread();
    m_work.notify_one();
    if (const std::optional<Count> known = knownCount(index)) {
        return *known;
    }

    // The Request lives on this stack and the thread reaches it only through m_requests, so it
    // must be marked done by run() or erased here before this returns.
    Request request;
    request.index = index;
    request.shouldStop = &shouldStop;
    m_requests.push_back(&request);
    while (!request.done) {
        // With no check to ask, there is nothing to poll, so the wait has no timeout.
        if (!shouldStop) {
            m_done.wait(locker);
            continue;
        }
        m_done.wait_for(locker, checkInterval);
        // Asked here only while the page waits for its turn, which the lock keeps it doing.
        const auto waiting = std::find(m_requests.begin(), m_requests.end(), &request);
        if (!request.done && waiting != m_requests.end() && shouldStop()) {
            // Erasing it under the lock keeps the thread from ever writing to it after this
            // returns.
            m_requests.erase(waiting);
            return {Outcome::Stopped, {}};
        }
    }
    // This is still the default Uncounted when run() ended with the request queued.
    return request.result;
}

void PdfContentCosts::prepare(int numberOfPages, const QByteArray& password)
{
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        if (m_closing) {
            return;
        }
        m_password = password;
        // A value of 0 or more is the signal that run() takes and resets.
        m_preparePages = numberOfPages;
        if (m_pages.size() != std::size_t(numberOfPages)) {
            m_pages.assign(std::size_t(numberOfPages), Page());
        }
        // The first pages are the first to be drawn as a rule.
        m_aheadFrom = 0;
        m_aheadEnd = qMin(pagesAhead, numberOfPages);
        startThread();
    }
    m_work.notify_one();
}

void PdfContentCosts::release()
{
    std::unique_lock<std::mutex> locker(m_mutex);
    // Closing the reader while the thread uses it without the lock would pull it from under the
    // count, so this waits for the thread to be idle first.
    waitUntilIdle(locker);
    m_reader.close();
}

bool PdfContentCosts::isOpen() const
{
    std::unique_lock<std::mutex> locker(m_mutex);
    waitUntilIdle(locker);
    return m_reader.isOpen();
}

bool PdfContentCosts::isCounted(int index) const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return index >= 0 && std::size_t(index) < m_pages.size()
        && m_pages[std::size_t(index)].state == PageState::Counted;
}

std::optional<PdfContentCosts::Count> PdfContentCosts::knownCount(int index) const
{
    // Precondition: the mutex is held and the index is within m_pages.
    const Page& page = m_pages[std::size_t(index)];
    switch (page.state) {
    case PageState::Counted:
        return Count {Outcome::Counted, page.cost};
    case PageState::Uncounted:
        return Count {Outcome::Uncounted, {}};
    case PageState::Unknown:
        break;
    }
    return std::nullopt;
}

void PdfContentCosts::startThread()
{
    if (!m_closing) {
        m_thread.start([this] { run(); });
    }
}

void PdfContentCosts::waitUntilIdle(std::unique_lock<std::mutex>& locker) const
{
    // m_done is notified each time m_counting is cleared.
    m_done.wait(locker, [this] { return !m_counting; });
}

void PdfContentCosts::run()
{
    // Pages counted ahead have no caller to ask, so only closing stops them. The check locks the
    // mutex itself, since the reader calls it while the thread has let go.
    const std::function<bool()> closing = [this] {
        const std::lock_guard<std::mutex> locker(m_mutex);
        return m_closing;
    };
    std::unique_lock<std::mutex> locker(m_mutex);
    for (;;) {
        // Pages already known, for example counted on request, are not counted again.
        while (m_aheadFrom < m_aheadEnd
               && m_pages[std::size_t(m_aheadFrom)].state != PageState::Unknown) {
            ++m_aheadFrom;
        }
        if (m_closing) {
            break;
        }
        if (!m_requests.empty()) {
            Request* const request = m_requests.front();
            m_requests.pop_front();
            const std::optional<Count> known = knownCount(request->index);
            request->result
                = known ? *known : countPage(request->index, *request->shouldStop, locker);
            request->done = true;
            m_done.notify_all();
        } else if (m_preparePages >= 0) {
            // The exchange makes each prepare() open the reading once.
            const int numberOfPages = std::exchange(m_preparePages, -1);
            const QByteArray password = m_password;
            m_counting = true;
            // The lock is let go while opening, so that count() and isCounted() on other threads
            // are not held up by reading the file.
            locker.unlock();
            m_reader.open(numberOfPages, password);
            locker.lock();
            m_counting = false;
            m_done.notify_all();
        } else if (m_aheadFrom < m_aheadEnd) {
            countPage(m_aheadFrom++, closing, locker);
        } else if (!m_work.wait_for(locker, linger, [this] {
                       return m_closing || !m_requests.empty() || m_preparePages >= 0
                           || m_aheadFrom < m_aheadEnd;
                   })) {
            break;
        }
    }
    // Callers that still wait get their pages uncounted.
    for (Request* const request : m_requests) {
        request->done = true;
    }
    m_requests.clear();
    m_thread.ended();
    m_done.notify_all();
}

PdfContentCosts::Count PdfContentCosts::countPage(int index,
                                                  const std::function<bool()>& shouldStop,
                                                  std::unique_lock<std::mutex>& locker)
{
    // These are copied under the lock, since other callers may change them while it is let go.
    const QByteArray password = m_password;
    const int numberOfPages = int(m_pages.size());
    ContentCost cost;
    m_counting = true;
    locker.unlock();
    const PdfContentReader::Outcome outcome
        = m_reader.count(index, numberOfPages, password, shouldStop, cost);
    locker.lock();
    m_counting = false;
    // Wakes release() and isOpen(), which wait for the reader to be idle.
    m_done.notify_all();

    // Nothing is kept, so the page stays Unknown and is counted again when next asked.
    if (outcome == PdfContentReader::Outcome::Stopped) {
        return {Outcome::Stopped, {}};
    }
    const bool counted = outcome == PdfContentReader::Outcome::Counted;
    // m_pages may have been resized by a count() with another page count while the lock was let
    // go.
    if (std::size_t(index) < m_pages.size()) {
        m_pages[std::size_t(index)]
            = {counted ? PageState::Counted : PageState::Uncounted, counted ? cost : ContentCost()};
    }
    // Logged as the page is counted; once kept, the page is answered from m_pages rather than
    // counted again.
    if (counted && (!cost.allowsText() || !cost.allowsDrawing())) {
        qWarning("Page %d of %s runs past the content budget (%llu operations, %llu bytes of "
                 "text, %llu font setups, %llu pattern cells drawn in %llu operations): it is read "
                 "as damaged, %s",
                 index + 1, qUtf8Printable(m_source.filePath),
                 static_cast<unsigned long long>(cost.operations),
                 static_cast<unsigned long long>(cost.shownBytes),
                 static_cast<unsigned long long>(cost.fontSetups),
                 static_cast<unsigned long long>(cost.tilingCells),
                 static_cast<unsigned long long>(cost.cellOperations),
                 cost.allowsDrawing() ? "without text"
                                      : (cost.allowsText() ? "blank" : "blank and without text"));
    }
    return counted ? Count {Outcome::Counted, cost} : Count {Outcome::Uncounted, {}};
}

} // namespace zelmora::Model
