#pragma once

#include <atomic>
#include <functional>

#include <QString>

class DjvuDocument;

// Runs one task for every page of a DjVu document on several threads at once. Each thread takes
// the next page not yet taken, so pages finish out of order; a task stores its result by page
// index. The calling thread works as one of the threads, with the document it opened; the others
// are made and joined within run().
//
// Each other thread decodes with a copy of the document of its own, so that no thread waits for
// another's data; a main file too large to be held once per thread is shared by all of them.
class PageWorkers
{
public:
    // Runs on a worker thread: false, with a message in error, when the page failed.
    using PageTask = std::function<bool(DjvuDocument& document, int pageIndex, QString* error)>;

    // Runs on a worker thread after each finished page, one call at a time.
    using Progress = std::function<void(int pagesDone, int pageCount)>;

    PageWorkers(int pageCount, Progress progress);

    // Runs task over pages [0, pageCount) until all are done, one fails or cancelled is set; no
    // page is begun after that. False with the first failure's message, or false with an empty
    // message when cancelled.
    //
    // prepare, when given, runs on the calling thread with the document while the other threads
    // make their copies, and no page is begun before it returns: the work that every page needs
    // done first costs no time of its own.
    bool run(DjvuDocument& document, const std::atomic<bool>& cancelled, const PageTask& task,
             QString* error, const std::function<void()>& prepare = {});

    // Main files up to this size are copied for each thread.
    static constexpr qsizetype largestCopiedFile = 64 << 20;

private:
    int m_pageCount = 0;
    Progress m_progress;
};
