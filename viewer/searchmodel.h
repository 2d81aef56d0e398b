#pragma once

#include "viewer/searchtextcache.h"

#include <QAbstractItemModel>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QRectF>
#include <QThreadPool>

namespace zelmora {

class SearchView;

// The one process-wide store of text-search results: one top row per view that has results,
// ordered by the views' addresses, with one child row per match, ordered by page and, within a
// page, as the page's search listed them. Two columns throughout.
//
// Besides the results it serves the text of each match and the text around it. Reading either
// role starts a text job on the model's own thread pool for that result alone, at most one per
// result and at most 20 at once, and answers an empty string until the text has arrived; then the
// rows of that result, and only they, report the two roles as changed. A job waits for its
// document's lock, which a running search takes page after page; on Qt's global pool, waiting
// jobs would hold the threads over which Qt's painting splits large fills, and the window would
// wait with them. Texts live in a bounded
// cache (SearchTextCache) that never pushes out texts a reader is using, so a reader that reads
// every row after every change settles even when the texts of all rows exceed the cache.
//
// Ownership: made on first use as a child of the application object. The model owns the results
// and the cached texts, its text-job pool, and its text-job watchers as its children; it does not
// own the views, which remove their results (clearResults) before they or their pages go away.
//
// Threading: everything belongs to the GUI thread except the text jobs, which call only their
// view's surroundingText() on pool threads and hand their result back by value through their
// watcher. clearResults() cancels and awaits a view's jobs; the destructor awaits all jobs.
//
// Coordinates: pages are 1-based; rectangles are page points, as the page's search gives them.
class SearchModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        ResultCountRole = Qt::UserRole + 1,
        SearchProgressRole,
        ResultPageRole,
        ResultRectRole,
        SearchTextRole,
        MatchCaseRole,
        WholeWordsRole,
        MatchedTextRole,
        SurroundingTextRole
    };

    enum FindDirection { FindNext = 0, FindPrevious = 1 };

    static constexpr int maximumTextJobs = 20;

    // Made on first use with the application object as parent.
    static SearchModel* instance();

    explicit SearchModel(QObject* parent = nullptr);
    // Waits for every text job still running.
    ~SearchModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // One page's matches; an empty list changes nothing.
    void insertResults(SearchView* view, int page, const QList<QRectF>& rects);
    // Stops and awaits the view's text jobs and drops its texts and its row.
    void clearResults(SearchView* view);
    // The result to make current: the neighbour of a valid current row, with wrap-around, or the
    // first result on or after (last on or before) the current page.
    QPersistentModelIndex findResult(SearchView* view, const QPersistentModelIndex& current,
                                     int currentPage, FindDirection direction) const;
    bool hasResults(SearchView* view) const;
    bool hasResultsOnPage(SearchView* view, int page) const;
    // The view's progress cell changes.
    void updateView(SearchView* view);

    SearchView* viewForIndex(const QModelIndex& index) const;

    QThreadPool* textJobPool() { return &m_textJobPool; }

protected slots:
    void onFetchSurroundingTextFinished();

private:
    using Result = QPair<int, QRectF>;
    using TextKey = SearchTextCache::Key;

    struct TextJob
    {
        TextKey key;
        Result result;
        SearchTextCache::Texts texts;
    };
    using TextWatcher = QFutureWatcher<TextJob>;

    static TextKey textKey(SearchView* view, const Result& result);

    int viewRow(SearchView* view) const;
    const QList<Result>* resultsOf(SearchView* view) const;
    QVariant viewData(SearchView* view, int column, int role) const;
    QVariant resultData(SearchView* view, int row, int column, int role) const;
    QString fetchSurroundingText(SearchView* view, const Result& result, int role);
    void resultTextsChanged(const TextJob& job);
    // Readers re-read after each change; the text cache needs to know when that happens.
    void announceChange();

    static SearchModel* s_instance;

    QList<SearchView*> m_views;
    QHash<SearchView*, QList<Result>> m_results;
    SearchTextCache m_textCache;
    QHash<TextKey, TextWatcher*> m_textWatchers;
    QThreadPool m_textJobPool;
};

} // namespace zelmora
