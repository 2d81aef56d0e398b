#include "viewer/searchtask.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrentMap>

namespace zelmora {

namespace {

// Mapped over the pages in parallel mode; the text and the cancel flag belong to the task, which
// outlives the map. The pages' searches wait for one another on the document's lock, so a page
// whose turn comes after a cancel is skipped rather than searched.
class Search
{
public:
    Search(const QString& text, bool matchCase, bool wholeWords, const std::atomic_int& canceled)
        : m_text(text)
        , m_matchCase(matchCase)
        , m_wholeWords(wholeWords)
        , m_canceled(canceled)
    { }

    QList<QRectF> operator()(const Model::Page* page) const
    {
        return page->search(m_text, m_matchCase, m_wholeWords,
                            [this]() { return m_canceled.load(std::memory_order_relaxed) != 0; });
    }

private:
    const QString& m_text;
    const bool m_matchCase;
    const bool m_wholeWords;
    const std::atomic_int& m_canceled;
};

} // namespace

SearchTask::SearchTask(QObject* parent)
    : QThread(parent)
{ }

SearchTask::~SearchTask()
{
    cancel();
    wait();
}

int SearchTask::start(const QList<Model::Page*>& pages, const QString& text, bool matchCase,
                      bool wholeWords, int beginAtPage, bool parallelExecution)
{
    // The arguments are read by the thread while it runs.
    if (isRunning()) {
        cancel();
        wait();
    }
    // Pairs with the release store that ends every run: the last run's reads of the fields below
    // happen before they are written again.
    m_progress.load(std::memory_order_acquire);

    m_pages = pages;
    m_text = text;
    m_matchCase = matchCase;
    m_wholeWords = wholeWords;
    m_beginAtPage = beginAtPage;
    m_parallelExecution = parallelExecution;
    m_canceled.store(0, std::memory_order_relaxed);
    m_progress.store(0, std::memory_order_relaxed);
    ++m_run;

    QThread::start(InheritPriority);
    return m_run;
}

void SearchTask::cancel()
{
    m_canceled.store(1, std::memory_order_relaxed);
}

void SearchTask::run()
{
    const int run = m_run;
    const int count = int(m_pages.size());

    if (count > 0) {
        const int first = ((m_beginAtPage - 1) % count + count) % count;
        QList<const Model::Page*> order;
        order.reserve(count);
        for (int position = 0; position < count; ++position) {
            order.append(m_pages.at((first + position) % count));
        }

        if (m_parallelExecution) {
            searchInParallel(order, first, run);
        } else {
            searchSequentially(order, first, run);
        }
    }

    m_progress.store(0, std::memory_order_release);
    emit runFinished(run);
}

void SearchTask::searchSequentially(const QList<const Model::Page*>& order, int first, int run)
{
    const int count = int(order.size());
    for (int position = 0; position < count && !isCanceled(); ++position) {
        bool skipped = false;
        const QList<QRectF> results
            = order.at(position)->search(m_text, m_matchCase, m_wholeWords, [this, &skipped]() {
                  skipped = isCanceled();
                  return skipped;
              });
        // A page searched to its end is reported; one skipped for the cancel was not searched.
        if (!skipped) {
            reportPage(position, results, count, first, run);
        }
    }
}

void SearchTask::searchInParallel(const QList<const Model::Page*>& order, int first, int run)
{
    const int count = int(order.size());
    QFuture<QList<QRectF>> future = QtConcurrent::mapped(
        &m_threadPool, order, Search(m_text, m_matchCase, m_wholeWords, m_canceled));
    for (int position = 0; position < count; ++position) {
        const QList<QRectF> results = isCanceled() ? QList<QRectF>() : future.resultAt(position);
        if (isCanceled()) {
            future.cancel();
            break;
        }
        reportPage(position, results, count, first, run);
    }
    // The pages and the text belong to the view, which may drop them once this thread ends.
    future.waitForFinished();
}

void SearchTask::reportPage(int position, const QList<QRectF>& results, int count, int first,
                            int run)
{
    emit resultsReady((first + position) % count, results, run);
    const int progress = (100 * position + 100) / count;
    m_progress.store(progress, std::memory_order_relaxed);
    emit progressChanged(progress, run);
}

} // namespace zelmora
