#pragma once

#include "viewer/model/pdf/content/contentcost.h"
#include "viewer/model/pdf/content/demandthread.h"
#include "viewer/model/pdf/content/pdfcontentreader.h"
#include "viewer/model/pdf/content/pdfsource.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <QByteArray>

namespace zelmora::Model {

// The content cost of each page of one PDF file (ContentCost), counted the first time the page is
// asked about and kept: what decides, before Poppler reads a page, whether it may draw the page
// and read its text. Counts with qpdf's reading of the file (PdfContentReader), which is dropped
// by release(); the costs of the pages stay. A page past a budget is said once in the log.
//
// Only a counting thread of the object's own reads the file, which lives while there is something
// to count and a little after: what qpdf allocates and frees then stays in one heap arena, where
// counting on every thread that asked had spread it over all of theirs, each keeping what qpdf
// had freed there. The thread counts the pages asked about, in the order asked, and then the
// pages after the last one asked about, ahead, so that a search or a reader going through the
// pages in order finds them counted.
//
// Thread-safe. A caller waits for its page's count; its check is asked on the counting thread
// while the page is counted, and on the caller's own while the page waits for its turn.
class PdfContentCosts
{
public:
    enum class Outcome {
        Counted,
        // The caller's check said to stop first; nothing was kept.
        Stopped,
        // qpdf cannot read the file or the page, or reads another number of pages than Poppler,
        // or the file has changed since it was loaded.
        Uncounted,
    };

    struct Count
    {
        Outcome outcome = Outcome::Uncounted;
        ContentCost cost;
    };

    explicit PdfContentCosts(PdfSource source);
    ~PdfContentCosts();

    // Ends the counting thread and waits for it; afterwards pages not yet counted stay uncounted.
    // The destructor calls it.
    void stop();

    // The cost of the page with the 0-based index. `password` holds the bytes that unlocked the
    // file, empty for none; `numberOfPages` is Poppler's count. Runs on any thread.
    Count count(int index, int numberOfPages, const QByteArray& password,
                const std::function<bool()>& shouldStop);

    // Has qpdf's reading of the file opened, and the first pages counted, ahead of the first count
    // asked for, which then need not wait for them. Returns at once; any thread.
    void prepare(int numberOfPages, const QByteArray& password);

    // Drops qpdf's reading of the file and the costs of forms kept with it, once the page being
    // counted, if any, is done.
    void release();
    bool isOpen() const;
    // Whether the page's cost is known, without counting it.
    bool isCounted(int index) const;

private:
    enum class PageState { Unknown, Counted, Uncounted };

    struct Page
    {
        PageState state = PageState::Unknown;
        ContentCost cost;
    };

    // A caller's page, waiting for its count.
    struct Request
    {
        int index = 0;
        const std::function<bool()>* shouldStop = nullptr;
        bool done = false;
        Count result;
    };

    // Under the mutex.
    std::optional<Count> knownCount(int index) const;
    void startThread();
    void waitUntilIdle(std::unique_lock<std::mutex>& locker) const;
    // The counting thread.
    void run();
    // On the counting thread, which has let go of the mutex and set m_counting.
    Count countPage(int index, const std::function<bool()>& shouldStop,
                    std::unique_lock<std::mutex>& locker);

    const PdfSource m_source;
    mutable std::mutex m_mutex;
    // Signals work for the counting thread.
    std::condition_variable m_work;
    // Signals a request done and the reader let go of.
    mutable std::condition_variable m_done;
    DemandThread m_thread;
    // Touched by the counting thread while m_counting is set, else under the mutex.
    PdfContentReader m_reader;
    std::vector<Page> m_pages;
    std::deque<Request*> m_requests;
    QByteArray m_password;
    // Set to the number of pages while an opening ahead of the first count is wanted.
    int m_preparePages = -1;
    // The pages from m_aheadFrom up to m_aheadEnd are counted ahead.
    int m_aheadFrom = 0;
    int m_aheadEnd = 0;
    bool m_counting = false;
    bool m_closing = false;
};

} // namespace zelmora::Model
