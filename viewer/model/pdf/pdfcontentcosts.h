#pragma once

#include "viewer/model/pdf/contentcost.h"
#include "viewer/model/pdf/pdfcontentreader.h"
#include "viewer/model/pdf/pdfsource.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QFuture>

namespace zelmora::Model {

// The content cost of each page of one PDF file (ContentCost), counted the first time the page is
// asked about and kept: what decides, before Poppler reads a page, whether it may draw the page
// and read its text. Counts with qpdf's reading of the file (PdfContentReader), which is dropped
// by release(); the costs of the pages stay. A page past a budget is said once in the log.
//
// A page asked about is counted on the thread that asks, and the pages after it are counted ahead
// by a job on Qt's global thread pool (below the renders), which lasts while there are such pages
// to count, so that a search or a reader going through the pages in order finds them counted. The
// pool's threads live long: a thread of its own each time would take a heap arena of its own,
// which keeps what qpdf freed there.
//
// Thread-safe: one count at a time, under the reader's mutex; the costs of the pages have a mutex
// of their own, so that a page already counted is told at once. The reader's mutex is taken
// before the pages' one, never after it, and neither is held while anything else is locked.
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

    // Ends the counting ahead and waits for it; prepare() does nothing afterwards. Counts asked
    // for still work. The destructor calls it.
    void stop();

    // The cost of the page with the 0-based index. `password` holds the bytes that unlocked the
    // file, empty for none; `numberOfPages` is Poppler's count. Runs on any thread. `shouldStop`
    // is asked with the reader's mutex held, so it must not wait for anything.
    Count count(int index, int numberOfPages, const QByteArray& password,
                const std::function<bool()>& shouldStop);

    // Opens qpdf's reading of the file ahead of the first count, which then need not wait for it,
    // unless stop() came first. Runs on any thread.
    void prepare(int numberOfPages, const QByteArray& password);

    // Drops qpdf's reading of the file and the costs of forms kept with it.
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

    // Under the pages' mutex.
    std::optional<Count> knownCount(int index) const;
    void countAheadFrom(int index);
    // Under the reader's mutex.
    Count countPage(int index, const std::function<bool()>& shouldStop);
    // The job that counts ahead.
    void countAhead();
    void report(int index, const ContentCost& cost) const;

    const PdfSource m_source;
    mutable std::mutex m_readerMutex;
    PdfContentReader m_reader;
    mutable std::mutex m_pagesMutex;
    std::vector<Page> m_pages;
    QByteArray m_password;

    // The pages from m_aheadFrom up to m_aheadEnd are counted ahead.
    QFuture<void> m_ahead;
    int m_aheadFrom = 0;
    int m_aheadEnd = 0;
    bool m_aheadRunning = false;
    std::atomic_bool m_closing {false};
};

} // namespace zelmora::Model
