#include "viewer/searchrun.h"

#include "viewer/model/page.h"
#include "viewer/searchrelay.h"

#include <utility>

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrentMap>

namespace zelmora {

namespace {

// Mapped over the pages in parallel mode; the run outlives every call, since it waits for its page
// searches before it ends. The pages' searches wait for one another on the document's lock, so a
// page whose turn comes after a cancel is skipped rather than searched.
class Search
{
public:
    Search(const SearchRun* run, const SearchRun::Query* query)
        : m_run(run)
        , m_query(query)
    { }

    QList<QRectF> operator()(const Model::Page* page) const
    {
        const SearchRun* const run = m_run;
        return page->search(m_query->text, m_query->matchCase, m_query->wholeWords,
                            [run]() { return run->isCanceled(); });
    }

private:
    const SearchRun* const m_run;
    const SearchRun::Query* const m_query;
};

} // namespace

SearchRun::SearchRun(int number, const QList<Model::Page*>& pages, const Query& query,
                     int beginAtPage, std::shared_ptr<QThreadPool> pagePool,
                     std::shared_ptr<SearchRelay> relay)
    : m_number(number)
    , m_query(query)
    , m_beginAtPage(beginAtPage)
    , m_relay(std::move(relay))
    , m_pages(pages)
    , m_hold(pages.isEmpty() ? nullptr : DocumentHold::of(pages.constFirst()))
    , m_pagePool(std::move(pagePool))
{ }

void SearchRun::execute()
{
    const int count = int(m_pages.size());
    if (count > 0) {
        const int first = ((m_beginAtPage - 1) % count + count) % count;
        QList<const Model::Page*> order;
        order.reserve(count);
        for (int position = 0; position < count; ++position) {
            order.append(m_pages.at((first + position) % count));
        }

        if (m_pagePool) {
            searchInParallel(order, first);
        } else {
            searchSequentially(order, first);
        }
    }

    m_progress.store(0, std::memory_order_relaxed);
    // Before the end is told, so that whoever hears of it may count on the pages being let go.
    m_pages.clear();
    m_hold.reset();
    m_pagePool.reset();
    m_relay->runFinished(m_number);
}

void SearchRun::searchSequentially(const QList<const Model::Page*>& order, int first)
{
    const int count = int(order.size());
    for (int position = 0; position < count && !isCanceled(); ++position) {
        bool skipped = false;
        const QList<QRectF> results = order.at(position)->search(
            m_query.text, m_query.matchCase, m_query.wholeWords, [this, &skipped]() {
                skipped = isCanceled();
                return skipped;
            });
        // A page searched to its end is reported; one skipped for the cancel was not searched.
        if (!skipped) {
            reportPage(position, results, count, first);
        }
    }
}

void SearchRun::searchInParallel(const QList<const Model::Page*>& order, int first)
{
    const int count = int(order.size());
    QFuture<QList<QRectF>> future
        = QtConcurrent::mapped(m_pagePool.get(), order, Search(this, &m_query));
    for (int position = 0; position < count; ++position) {
        const QList<QRectF> results = isCanceled() ? QList<QRectF>() : future.resultAt(position);
        if (isCanceled()) {
            future.cancel();
            break;
        }
        reportPage(position, results, count, first);
    }
    // The page searches read this run's query and pages, which it lets go of once it ends.
    future.waitForFinished();
}

void SearchRun::reportPage(int position, const QList<QRectF>& results, int count, int first)
{
    m_relay->resultsReady((first + position) % count, results, m_number);
    const int progress = (100 * position + 100) / count;
    m_progress.store(progress, std::memory_order_relaxed);
    m_relay->progressChanged(progress, m_number);
}

} // namespace zelmora
