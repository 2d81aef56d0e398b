/*
 * Keeps one cost state per page: Unknown, Counted or Uncounted. count() answers from that state
 * under the pages' mutex. Otherwise it counts the page under the reader's mutex through countPage.
 * Each count() also moves a window of up to 16 later pages, which one thread-pool job works
 * through one page at a time. The job releases the pages' mutex while it holds the reader.
 */
#include "viewer/model/pdf/pdfcontentcosts.h"

#include <QThreadPool>
#include <QtConcurrent>
#include <QtDebug>

namespace zelmora::Model {

namespace {

// How many pages after the one asked about are counted ahead: enough to stay ahead of a search
// going through the pages in order, a page counting in a tenth of the time Poppler searches it.
constexpr int pagesAhead = 16;

} // namespace

PdfContentCosts::PdfContentCosts(PdfSource source)
    : m_source(source)
    , m_reader(std::move(source))
{ }

PdfContentCosts::~PdfContentCosts()
{
    stop();
}

void PdfContentCosts::stop()
{
    {
        const std::lock_guard<std::mutex> locker(m_pagesMutex);
        // Set under the pages' mutex, which countAheadFrom also runs under. No job can start after
        // this, so the wait below covers every job.
        m_closing.store(true, std::memory_order_relaxed);
    }
    // A job not yet started is run here, where it ends at once.
    m_ahead.waitForFinished();
}

PdfContentCosts::Count PdfContentCosts::count(int index, int numberOfPages,
                                              const QByteArray& password,
                                              const std::function<bool()>& shouldStop)
{
    {
        const std::lock_guard<std::mutex> locker(m_pagesMutex);
        // Out of range gives a default Count, which is Uncounted.
        if (index < 0 || index >= numberOfPages) {
            return {};
        }
        // A different page count throws away every kept cost.
        if (m_pages.size() != std::size_t(numberOfPages)) {
            m_pages.assign(std::size_t(numberOfPages), Page());
        }
        m_password = password;
        // The window moves even when this page is already known.
        countAheadFrom(index + 1);
        if (const std::optional<Count> known = knownCount(index)) {
            return *known;
        }
    }
    // The pages' mutex is released first, so it is never held while the reader's mutex is taken.
    const std::lock_guard<std::mutex> locker(m_readerMutex);
    return countPage(index, shouldStop);
}

void PdfContentCosts::prepare(int numberOfPages, const QByteArray& password)
{
    const std::lock_guard<std::mutex> locker(m_readerMutex);
    if (!m_closing.load(std::memory_order_relaxed)) {
        m_reader.open(numberOfPages, password);
    }
}

void PdfContentCosts::release()
{
    const std::lock_guard<std::mutex> locker(m_readerMutex);
    m_reader.close();
}

bool PdfContentCosts::isOpen() const
{
    const std::lock_guard<std::mutex> locker(m_readerMutex);
    return m_reader.isOpen();
}

bool PdfContentCosts::isCounted(int index) const
{
    const std::lock_guard<std::mutex> locker(m_pagesMutex);
    return index >= 0 && std::size_t(index) < m_pages.size()
        && m_pages[std::size_t(index)].state == PageState::Counted;
}

std::optional<PdfContentCosts::Count> PdfContentCosts::knownCount(int index) const
{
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

// The page may have been counted ahead while this thread waited for the reader.
PdfContentCosts::Count PdfContentCosts::countPage(int index,
                                                  const std::function<bool()>& shouldStop)
{
    QByteArray password;
    int numberOfPages = 0;
    {
        const std::lock_guard<std::mutex> locker(m_pagesMutex);
        if (const std::optional<Count> known = knownCount(index)) {
            return *known;
        }
        password = m_password;
        numberOfPages = int(m_pages.size());
    }
    ContentCost cost;
    // Runs without the pages' mutex, so isCounted and known pages answer meanwhile.
    const PdfContentReader::Outcome outcome
        = m_reader.count(index, numberOfPages, password, shouldStop, cost);
    // Nothing is stored, so the page stays Unknown and a later ask counts it again.
    if (outcome == PdfContentReader::Outcome::Stopped) {
        return {Outcome::Stopped, {}};
    }
    const bool counted = outcome == PdfContentReader::Outcome::Counted;
    {
        const std::lock_guard<std::mutex> locker(m_pagesMutex);
        m_pages[std::size_t(index)]
            = {counted ? PageState::Counted : PageState::Uncounted, counted ? cost : ContentCost()};
    }
    // Logged once: the state is stored first, and any later ask returns it before reaching here.
    if (counted && !cost.allowsText()) {
        report(index, cost);
    }
    return counted ? Count {Outcome::Counted, cost} : Count {Outcome::Uncounted, {}};
}

void PdfContentCosts::countAheadFrom(int index)
{
    m_aheadFrom = index;
    // Example: index 10 of 100 pages gives pages 10 to 25. Index 98 gives 98 and 99.
    m_aheadEnd = qMin(index + pagesAhead, int(m_pages.size()));
    if (m_aheadFrom >= m_aheadEnd || m_closing.load(std::memory_order_relaxed)) {
        return;
    }
    // A job under way takes the new pages on its next round.
    if (m_aheadRunning) {
        return;
    }
    m_aheadRunning = true;
    m_ahead = QtConcurrent::run(QThreadPool::globalInstance(), [this] { countAhead(); });
}

// A page asked about meanwhile waits for one page's count at most, and one already counted does
// not wait at all.
void PdfContentCosts::countAhead()
{
    // Used as the stop check for each page, so stop() also cuts short a page being counted ahead.
    const auto closing = [this] {
        return m_closing.load(std::memory_order_relaxed);
    };
    std::unique_lock<std::mutex> locker(m_pagesMutex);
    while (!closing()) {
        // Skips pages already counted, or marked Uncounted, by callers or earlier rounds.
        while (m_aheadFrom < m_aheadEnd
               && m_pages[std::size_t(m_aheadFrom)].state != PageState::Unknown) {
            ++m_aheadFrom;
        }
        if (m_aheadFrom < m_aheadEnd) {
            const int index = m_aheadFrom++;
            // Released before the reader's mutex is taken, keeping the lock order. It is also
            // released so callers can be answered while the page counts.
            locker.unlock();
            {
                const std::lock_guard<std::mutex> reading(m_readerMutex);
                countPage(index, closing);
            }
            locker.lock();
        } else {
            break;
        }
    }
    // Cleared with the pages' mutex still held, so a later countAheadFrom sees it false and starts
    // a new job.
    m_aheadRunning = false;
}

void PdfContentCosts::report(int index, const ContentCost& cost) const
{
    // Pages are logged 1-based.
    qWarning("Page %d of %s runs past the content budget (%llu operations, %llu bytes of text, "
             "%llu font setups): it is read as damaged, %s",
             index + 1, qUtf8Printable(m_source.filePath),
             static_cast<unsigned long long>(cost.operations),
             static_cast<unsigned long long>(cost.shownBytes),
             static_cast<unsigned long long>(cost.fontSetups),
             cost.allowsDrawing() ? "without text" : "blank and without text");
}

} // namespace zelmora::Model
