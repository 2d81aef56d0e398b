#pragma once

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QRectF>

namespace zelmora {

namespace Model {
class Page;
} // namespace Model

class DocumentLayout;
class PageItem;
class SearchTask;
class SearchView;
class ThumbnailItem;

// One document view's text search: runs one search at a time on a search task of its own, puts
// the results of the current run into the process-wide search model under the view, hands each
// page's results to its page and thumbnail items when all results are highlighted, and keeps one
// result current. The view does the drawing and scrolling: it shows the current result when told
// (currentResultChanged), takes the focus and steps to the next result when the first results of
// a search arrive (firstResultsArrived), and lays its thumbnails out again when the results change.
//
// Ownership: owned by its QObject parent, the view; owns the search task as its child. It neither
// owns nor copies the view's lists of page and thumbnail items, which it reads on every call and
// which must outlive it. The model pages of a search need not outlive it: each run holds its own
// (SearchRun). The view removes its results from the search model itself before it or its pages
// go away.
//
// Threading: everything runs on the GUI thread. The search task's progress, results and end of
// run come from runs on pool threads, queued; a cancelled or superseded run is not waited for, so
// its signals, and those queued before a cancel, still arrive afterwards, and are dropped by run
// number and cancel flag.
//
// Coordinates: pages are 1-based in the interface and signals; result rectangles are page points,
// as the page's search gives them.
class SearchSession : public QObject
{
    Q_OBJECT

public:
    // The results go into the search model under `view`.
    SearchSession(SearchView* view, const QList<PageItem*>& pageItems,
                  const QList<ThumbnailItem*>& thumbnailItems, bool highlightAll,
                  QObject* parent = nullptr);

    // The text, flags, progress and cancel flag of the last search.
    const SearchTask& task() const { return *m_task; }
    // Whether each page's results are handed to its items, not only the current one shown.
    bool highlightAll() const { return m_highlightAll; }
    bool hasResults() const;
    // The page of the current result; 0 when none is current.
    int currentResultPage() const;

    // Cancels the running search, clears the results and searches the pages from `beginAtPage`
    // on, wrapping around to the first page.
    void start(const QList<Model::Page*>& pages, const QString& text, bool matchCase,
               bool wholeWords, int beginAtPage, bool parallelExecution);
    // Stops the running search without waiting for it; its results still to come are dropped.
    void cancel();
    // Removes the view's results from the search model and from its items; no result is current.
    void clearResults();
    // Makes the result after (before) the current one current, or with none current the first
    // result on or after (last on or before) `currentPage`. A current result on a page that the
    // layout does not show as `currentPage` is dropped first: the view has moved away from it.
    void findNext(const DocumentLayout& layout, int currentPage);
    void findPrevious(const DocumentLayout& layout, int currentPage);
    // Makes a result row of this view current; rows of other views, results on pages beyond the
    // items and empty rectangles are ignored.
    void findResult(const QModelIndex& index);

signals:
    // Percent of the pages searched by the current run; the search model's row has changed.
    void progressChanged(int progress);
    // The current run has ended, also after a cancel.
    void finished();
    // Results of the view came into the search model or left it.
    void resultsChanged();
    // A page's results arrived while no result is current.
    void firstResultsArrived();
    // A result was made current, also the one that already was: the view shows it.
    void currentResultChanged(int page, const QRectF& rect);
    // No result is current any more, or a step found none.
    void currentResultCleared();

private:
    Q_DISABLE_COPY_MOVE(SearchSession)

    void onTaskProgressChanged(int progress, int run);
    void onTaskResultsReady(int index, const QList<QRectF>& results, int run);
    void onTaskRunFinished(int run);
    void find(const DocumentLayout& layout, int currentPage, bool next);
    void showCurrentResult();

    SearchView* const m_view;
    const QList<PageItem*>& m_pageItems;
    const QList<ThumbnailItem*>& m_thumbnailItems;
    const bool m_highlightAll;
    SearchTask* m_task = nullptr;
    QPersistentModelIndex m_currentResult;
};

} // namespace zelmora
