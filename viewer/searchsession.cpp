/*
 * Turns a search task's queued signals into this view's search state. start() cancels the running
 * search and clears the model and item highlights before the task begins a new run. The three
 * handlers act only on signals of the task's current run. find() and findResult() move the current
 * result, a persistent index into the process-wide search model, which showCurrentResult() then
 * announces to the view. The task's signals and the item lists use 0-based page indices, while the
 * model and this class's interface use 1-based pages.
 */
#include "viewer/searchsession.h"

#include "viewer/documentlayout.h"
#include "viewer/render/thumbnailitem.h"
#include "viewer/searchmodel.h"
#include "viewer/searchtask.h"

namespace zelmora {

SearchSession::SearchSession(SearchView* view, const QList<PageItem*>& pageItems,
                             const QList<ThumbnailItem*>& thumbnailItems, bool highlightAll,
                             QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_pageItems(pageItems)
    , m_thumbnailItems(thumbnailItems)
    , m_highlightAll(highlightAll)
    , m_task(new SearchTask(this))
{
    // These connections carry no run filter of their own: a superseded run's signals still arrive,
    // so each handler compares the run number itself.
    connect(m_task, &SearchTask::progressChanged, this, &SearchSession::onTaskProgressChanged);
    connect(m_task, &SearchTask::resultsReady, this, &SearchSession::onTaskResultsReady);
    connect(m_task, &SearchTask::runFinished, this, &SearchSession::onTaskRunFinished);
}

bool SearchSession::hasResults() const
{
    return SearchModel::instance()->hasResults(m_view);
}

int SearchSession::currentResultPage() const
{
    return m_currentResult.isValid() ? m_currentResult.data(SearchModel::ResultPageRole).toInt()
                                     : 0;
}

void SearchSession::start(const QList<Model::Page*>& pages, const QString& text, bool matchCase,
                          bool wholeWords, int beginAtPage, bool parallelExecution)
{
    // The task's start() cancels as well; signals the old run has already queued are dropped later
    // by their run number, not by this call.
    cancel();
    clearResults();
    m_task->start(pages, text, matchCase, wholeWords, beginAtPage, parallelExecution);
}

void SearchSession::cancel()
{
    m_task->cancel();
}

void SearchSession::clearResults()
{
    SearchModel::instance()->clearResults(m_view);
    // With no current result, the next page with matches emits firstResultsArrived again, so a new
    // search takes the focus once more.
    m_currentResult = QPersistentModelIndex();
    emit currentResultCleared();
    for (PageItem* item : m_pageItems) {
        item->setHighlights({});
    }
    for (ThumbnailItem* item : m_thumbnailItems) {
        item->setHighlights({});
    }
    emit resultsChanged();
}

void SearchSession::findNext(const DocumentLayout& layout, int currentPage)
{
    find(layout, currentPage, true);
}

void SearchSession::findPrevious(const DocumentLayout& layout, int currentPage)
{
    find(layout, currentPage, false);
}

void SearchSession::findResult(const QModelIndex& index)
{
    if (SearchModel::instance()->viewForIndex(index) != m_view) {
        return;
    }
    const int page = index.data(SearchModel::ResultPageRole).toInt();
    const QRectF rect = index.data(SearchModel::ResultRectRole).toRectF();
    // Only pages 1 to the number of page items are accepted; with 4 items, a row on page 5 is
    // ignored.
    if (page < 1 || page > m_pageItems.size() || rect.isEmpty()) {
        return;
    }
    m_currentResult = index;
    showCurrentResult();
}

void SearchSession::onTaskProgressChanged(int progress, int run)
{
    // A superseded run's progress would update the row and the bar with the wrong search's
    // figures.
    if (run != m_task->currentRun()) {
        return;
    }
    SearchModel::instance()->updateView(m_view);
    emit progressChanged(progress);
}

void SearchSession::onTaskResultsReady(int index, const QList<QRectF>& results, int run)
{
    // Results of a superseded run, or queued before a cancel, belong to no search of this view.
    if (run != m_task->currentRun() || m_task->wasCanceled() || index < 0
        || index >= m_pageItems.size()) {
        return;
    }
    // The task's indices are 0-based and the model's pages 1-based, so index 0 goes into the model
    // as page 1.
    SearchModel::instance()->insertResults(m_view, index + 1, results);

    if (m_highlightAll) {
        m_pageItems.at(index)->setHighlights(results);
        // Thumbnail items made later take the page item's highlights.
        if (index < m_thumbnailItems.size()) {
            m_thumbnailItems.at(index)->setHighlights(results);
        }
    }
    emit resultsChanged();
    // This is emitted only while nothing is current. Once the view has stepped to a result, later
    // pages do not emit it again. A page without matches never emits it.
    if (!results.isEmpty() && !m_currentResult.isValid()) {
        emit firstResultsArrived();
    }
}

void SearchSession::onTaskRunFinished(int run)
{
    // Every run ends with runFinished, superseded ones too; only the current run's end is passed
    // on, whether it was cancelled or not.
    if (run == m_task->currentRun()) {
        emit finished();
    }
}

void SearchSession::find(const DocumentLayout& layout, int currentPage, bool next)
{
    // With the index dropped, the model looks from currentPage instead of stepping on from a
    // result the view no longer shows.
    if (m_currentResult.isValid() && layout.currentPage(currentResultPage()) != currentPage) {
        m_currentResult = QPersistentModelIndex();
    }
    // When no result lies in that direction, an invalid index comes back, and showCurrentResult
    // turns it into currentResultCleared.
    m_currentResult = SearchModel::instance()->findResult(m_view, m_currentResult, currentPage,
                                                          next ? SearchModel::FindNext
                                                               : SearchModel::FindPrevious);
    showCurrentResult();
}

void SearchSession::showCurrentResult()
{
    if (m_currentResult.isValid()) {
        emit currentResultChanged(currentResultPage(),
                                  m_currentResult.data(SearchModel::ResultRectRole).toRectF());
    } else {
        emit currentResultCleared();
    }
}

} // namespace zelmora
