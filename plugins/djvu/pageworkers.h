#pragma once

#include <atomic>
#include <functional>

#include <QString>

// Runs one task for every page of a document on several threads at once. Each thread takes the
// next page not yet taken, so pages finish out of order; a task stores its result by page index.
// The calling thread works as one of the threads; the others are made and joined within run().
class PageWorkers
{
public:
    // Runs on a worker thread: false, with a message in error, when the page failed.
    using PageTask = std::function<bool(int pageIndex, QString* error)>;

    explicit PageWorkers(int pageCount);

    // Runs task over pages [0, pageCount) until all are done, one fails or cancelled is set; no
    // page is begun after that. False with the first failure's message, or false with an empty
    // message when cancelled.
    bool run(const std::atomic<bool>& cancelled, const PageTask& task, QString* error);

private:
    int m_pageCount = 0;
};
