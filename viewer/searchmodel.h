#pragma once

#include "viewer/searchtextcache.h"

#include <QAbstractItemModel>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QRectF>
#include <QSet>

namespace zelmora {

class SearchView;

// The one process-wide store of text-search results: one top row per view that has results,
// ordered by the views' addresses, with one child row per match, ordered by page and, within a
// page, as the page's search listed them. Two columns throughout.
//
// Besides the results it serves the text of each match and the text around it. Reading either
// role starts a text job on the program's work pool for that result alone, at most one per result
// and at most 20 at once, and answers an empty string until the text has arrived; then the rows of
// that result, and only they, report the two roles as changed. A job runs the reader its view made
// for the result (SearchView::surroundingTextReader), which holds the page it reads. Texts live in
// a bounded cache (SearchTextCache) that never pushes out texts a reader is using, so a reader that
// reads every row after every change settles even when the texts of all rows exceed the cache.
//
// Ownership: made on first use as a child of the application object. The model owns the results
// and the cached texts, and its text-job watchers as its children; it does not own the views, which
// remove their results (clearResults) before they go away. A job let go of by clearResults() keeps
// its watcher until it ends, so that it still counts against the limit of jobs, but reaches no row.
//
// Threading: everything belongs to the GUI thread except the text jobs, which run their reader on
// pool threads and hand their result back by value through their watcher. Nothing here waits for
// a job: clearResults() and the destructor cancel the jobs and let them end on their own.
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
    // Lets the text jobs still running end on their own.
    ~SearchModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // One page's matches; an empty list changes nothing.
    void insertResults(SearchView* view, int page, const QList<QRectF>& rects);
    // Cancels the view's text jobs without waiting for them and drops its texts and its row.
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
    // The rows of the result with the key on the page report their texts as changed.
    void resultTextsChanged(const TextKey& key, int page);
    // Readers re-read after each change; the text cache needs to know when that happens.
    void announceChange();

    static SearchModel* s_instance;

    QList<SearchView*> m_views;
    QHash<SearchView*, QList<Result>> m_results;
    SearchTextCache m_textCache;
    QHash<TextKey, TextWatcher*> m_textWatchers;
    // Jobs of cleared views, still running.
    QSet<TextWatcher*> m_releasedWatchers;
    // Texts not fetched for the limit of jobs while jobs of cleared views held part of it, with
    // their pages; their rows are reported as changed once such a job ends.
    QHash<TextKey, int> m_refusedTexts;
};

} // namespace zelmora
