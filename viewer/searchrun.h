#pragma once

#include "viewer/render/documenthold.h"

#include <atomic>
#include <memory>

#include <QList>
#include <QRectF>
#include <QString>

class QThreadPool;

namespace zelmora {

namespace Model {
class Page;
} // namespace Model

class SearchRelay;

// One search of a document's pages for a text, page after page from a given page on, wrapping
// around to the first page; in parallel mode the pages are searched on a pool while the run hands
// their results out in the same order. It reports through its task's relay, each signal with the
// run's number, and runFinished() last, also after a cancel.
//
// Ownership: the run holds what it reads from its making until its end: its own copy of the page
// list, the text and flags, the hold on the pages' document (DocumentHold) and a share of the pool
// of its page searches. So the view may let go of the pages, and the task may go, while the run is
// inside a page that nothing stops; the run lets go of them all just before it reports its end.
// Pages that no view adopted have no hold: their owner keeps them until the run has ended. Shared
// by its task, while it is the task's latest run, and the job that executes it.
//
// Threading: made and cancelled on the GUI thread; execute() runs once on a thread of
// searchPool(), and in parallel mode the pages' searches run on the run's pool. The cancel flag
// and the progress are atomic; the other members are written only while the run is made and by
// execute() itself.
//
// Coordinates: page indices in signals are 0-based; match rectangles are page points, as
// Model::Page::search gives them.
class SearchRun
{
public:
    struct Query
    {
        QString text;
        bool matchCase = false;
        bool wholeWords = false;
    };

    // Takes the hold on the pages' document; beginAtPage is 1-based and wraps around. Searches on
    // `pagePool` in parallel mode, and page after page on its own thread when it is null.
    SearchRun(int number, const QList<Model::Page*>& pages, const Query& query, int beginAtPage,
              std::shared_ptr<QThreadPool> pagePool, std::shared_ptr<SearchRelay> relay);

    // Takes effect between pages and where a page asks whether to stop; does not wait.
    void cancel() { m_canceled.store(true, std::memory_order_relaxed); }
    bool isCanceled() const { return m_canceled.load(std::memory_order_relaxed); }
    // Percent of the pages done; 0 once the run has ended.
    int progress() const { return m_progress.load(std::memory_order_relaxed); }

    // Runs on a pool thread.
    void execute();

private:
    Q_DISABLE_COPY_MOVE(SearchRun)

    void searchSequentially(const QList<const Model::Page*>& order, int first);
    void searchInParallel(const QList<const Model::Page*>& order, int first);
    void reportPage(int position, const QList<QRectF>& results, int count, int first);

    const int m_number;
    const Query m_query;
    const int m_beginAtPage;
    const std::shared_ptr<SearchRelay> m_relay;
    QList<Model::Page*> m_pages;
    DocumentHold::Hold m_hold;
    std::shared_ptr<QThreadPool> m_pagePool;
    std::atomic_bool m_canceled {false};
    std::atomic_int m_progress {0};
};

} // namespace zelmora
