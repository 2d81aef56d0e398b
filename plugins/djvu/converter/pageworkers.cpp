/*
 * Runs a page task over every page on up to idealThreadCount threads, the calling thread included.
 * SharedRun holds what the threads share: an atomic counter that each thread increments to claim
 * the next page, the failure flag with the first error, and a done count reported under its mutex.
 * Helper threads first copy the document, unless it is larger than largestCopiedFile, and then
 * wait until the caller has run prepare and called setPrepared. run joins every thread and returns
 * false with the first failure's message, or with an empty message when cancelled.
 */
#include "plugins/djvu/converter/pageworkers.h"

#include "plugins/djvu/converter/phaselog.h"
#include "plugins/djvu/reading/djvudocument.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <QThread>

namespace {

// What the threads of one run share.
struct SharedRun
{
    SharedRun(const std::atomic<bool>& cancelled, const PageWorkers::PageTask& task,
              const PageWorkers::Progress& progress, int pageCount)
        : cancelled(cancelled)
        , task(task)
        , progress(progress)
        , pageCount(pageCount)
    { }

    const std::atomic<bool>& cancelled;
    const PageWorkers::PageTask& task;
    const PageWorkers::Progress& progress;
    const int pageCount;
    std::atomic<int> nextPage {0};
    std::atomic<bool> failed {false};
    std::mutex lock;
    int pagesDone = 0;
    QString error;
    bool prepared = false;
    std::condition_variable preparedChanged;

    void fail(const QString& message)
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Only the first failure's message is kept; later failures find failed already set and
        // leave error alone.
        if (!failed.exchange(true))
            error = message;
    }

    // Reports under the lock, so that the reports (queued signals) leave in rising order.
    void pageDone()
    {
        const std::lock_guard<std::mutex> guard(lock);
        progress(++pagesDone, pageCount);
    }

    void setPrepared()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            prepared = true;
        }
        // Notified after the lock is released, so the woken threads do not block on it again at
        // once.
        preparedChanged.notify_all();
    }

    void work(DjvuDocument& document, int thread, double copyMs)
    {
        {
            std::unique_lock<std::mutex> guard(lock);
            // Holds each helper thread until prepare has returned, so that no task reads state
            // that prepare is still filling.
            preparedChanged.wait(guard, [this] { return prepared; });
        }
        const double startMs = PhaseLog::elapsedMs();
        int pages = 0;
        // Cancellation and failure are checked before each page is claimed: pages already begun
        // finish, but no new one starts.
        while (!cancelled && !failed) {
            // Fetch-and-increment gives each index to exactly one thread. With 5 pages and 2
            // threads, the indices 5 and 6 end both loops.
            const int page = nextPage++;
            if (page >= pageCount)
                break;
            QString message;
            if (task(document, page, &message))
                pageDone();
            else
                fail(message);
            // Failed pages are counted too; the count serves only the log line below.
            ++pages;
        }
        if (PhaseLog::enabled()) {
            PhaseLog::note(QStringLiteral("thread %1: copy %2 ms, %3 pages in %4 ms, ended")
                               .arg(thread)
                               .arg(copyMs, 0, 'f', 1)
                               .arg(pages)
                               .arg(PhaseLog::elapsedMs() - startMs, 0, 'f', 1));
        }
    }
};

} // namespace

PageWorkers::PageWorkers(int pageCount, Progress progress)
    : m_pageCount(pageCount)
    , m_progress(std::move(progress))
{ }

bool PageWorkers::run(DjvuDocument& document, const std::atomic<bool>& cancelled,
                      const PageTask& task, QString* error, const std::function<void()>& prepare)
{
    SharedRun shared(cancelled, task, m_progress, m_pageCount);
    // At least one thread and at most one per page: 8 cores and 3 pages give 3 threads.
    const int threadCount = std::clamp(QThread::idealThreadCount(), 1, m_pageCount);
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(threadCount - 1));
    for (int i = 1; i < threadCount; ++i) {
        threads.emplace_back([&shared, &document, i] {
            // Above 64 MiB, the thread decodes with the caller's document itself instead of a copy
            // of its own.
            if (document.size() > largestCopiedFile) {
                shared.work(document, i, 0);
                return;
            }
            const double copyStartMs = PhaseLog::elapsedMs();
            QString message;
            const auto copy = document.copy(&message);
            if (copy)
                shared.work(*copy, i, PhaseLog::elapsedMs() - copyStartMs);
            else
                shared.fail(message);
        });
    }
    // prepare runs while the helpers are still copying, so its cost overlaps with theirs.
    if (prepare)
        prepare();
    shared.setPrepared();
    shared.work(document, 0, 0);
    // All threads are joined before shared goes out of scope, because each of them refers to it.
    for (std::thread& thread : threads)
        thread.join();
    // Failure is reported ahead of cancellation when both happened.
    if (shared.failed) {
        *error = shared.error;
        return false;
    }
    if (cancelled) {
        error->clear();
        return false;
    }
    return true;
}
