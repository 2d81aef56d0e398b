#pragma once

#include "viewer/model/pdf/contentcost.h"
#include "viewer/model/pdf/pdfsource.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>

class QPDF;

namespace zelmora::Model {

class PageContentCounter;
class PageTreeIndex;

// The content cost of each page of one PDF file (ContentCost), counted the first time the page is
// asked about and kept: what decides, before Poppler reads a page, whether it may draw the page
// and read its text. Counts with qpdf, whose reading of the file is opened when a count first
// needs it, on the thread that asks (a worker as a rule), opened anew now and then to bound what
// qpdf keeps, and dropped by release(); the costs of the pages stay. A page past a budget is said
// once in the log.
//
// Thread-safe: one count at a time, under the object's mutex, which is never held while anything
// else is locked.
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

    // The cost of the page with the 0-based index. `password` holds the bytes that unlocked the
    // file, empty for none; `numberOfPages` is Poppler's count. Runs on any thread. `shouldStop`
    // is asked with the object's mutex held, so it must not wait for anything.
    Count count(int index, int numberOfPages, const QByteArray& password,
                const std::function<bool()>& shouldStop);

    // Opens qpdf's reading of the file ahead of the first count, which then need not wait for it.
    // Runs on any thread.
    void prepare(int numberOfPages, const QByteArray& password);

    // Drops qpdf's reading of the file and the costs of forms kept with it.
    void release();
    bool isOpen() const;

private:
    enum class PageState { Unknown, Counted, Uncounted };

    struct Page
    {
        PageState state = PageState::Unknown;
        ContentCost cost;
    };

    bool open(int numberOfPages, const QByteArray& password);
    void close();
    void report(int index, const ContentCost& cost) const;

    const PdfSource m_source;
    mutable std::mutex m_mutex;
    std::unique_ptr<QPDF> m_pdf;
    std::unique_ptr<PageTreeIndex> m_pageTree;
    std::unique_ptr<PageContentCounter> m_counter;
    // Pages counted since the file was opened, with the objects they hold.
    int m_pagesRead = 0;
    // Once the file could not be read, it is not tried again.
    bool m_unreadable = false;
    std::vector<Page> m_pages;
};

} // namespace zelmora::Model
