// The document view's search: one search at a time on its search task, results into the
// process-wide search model, the current result marked by the highlight rectangle.

#include "viewer/documentlayout.h"
#include "viewer/documentview.h"
#include "viewer/model/page.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"
#include "viewer/render/thumbnailitem.h"
#include "viewer/searchmodel.h"
#include "viewer/searchtask.h"

#include <QAbstractItemModel>
#include <QGraphicsRectItem>
#include <QTimer>

namespace zelmora {

void DocumentView::connectSearchTask()
{
    connect(m_searchTask, &SearchTask::progressChanged, this,
            &DocumentView::onSearchTaskProgressChanged);
    connect(m_searchTask, &SearchTask::resultsReady, this, &DocumentView::onSearchTaskResultsReady);
    connect(m_searchTask, &SearchTask::runFinished, this, &DocumentView::onSearchTaskRunFinished);
}

void DocumentView::startSearch(const QString& text, bool matchCase, bool wholeWords)
{
    cancelSearch();
    clearResults();
    m_searchTask->start(m_pages, text, matchCase, wholeWords, qMax(m_currentPage, 1),
                        m_settings->documentView().parallelSearchExecution());
}

void DocumentView::cancelSearch()
{
    m_searchTask->cancel();
    m_searchTask->wait();
}

void DocumentView::clearResults()
{
    SearchModel::instance()->clearResults(this);
    m_currentResult = QPersistentModelIndex();
    m_highlight->setVisible(false);
    for (PageItem* item : std::as_const(m_pageItems)) {
        item->setHighlights({});
    }
    for (ThumbnailItem* item : std::as_const(m_thumbnailItems)) {
        item->setHighlights({});
    }
    if (m_settings->documentView().limitThumbnailsToResults()) {
        layoutThumbnails();
    }
}

void DocumentView::onSearchTaskProgressChanged(int progress, int run)
{
    if (run != m_searchTask->currentRun()) {
        return;
    }
    SearchModel::instance()->updateView(this);
    emit searchProgressChanged(progress);
}

void DocumentView::onSearchTaskResultsReady(int index, const QList<QRectF>& results, int run)
{
    // Results of a superseded run, or queued before a cancel, belong to no search of this view.
    if (run != m_searchTask->currentRun() || m_searchTask->wasCanceled() || index < 0
        || index >= m_pageItems.size()) {
        return;
    }
    SearchModel::instance()->insertResults(this, index + 1, results);

    if (m_highlightAll) {
        m_pageItems.at(index)->setHighlights(results);
        // Thumbnail items made later take the page item's highlights.
        if (index < m_thumbnailItems.size()) {
            m_thumbnailItems.at(index)->setHighlights(results);
        }
    }
    if (m_settings->documentView().limitThumbnailsToResults()) {
        layoutThumbnails();
    }
    if (results.isEmpty() || m_currentResult.isValid()) {
        return;
    }
    setFocus(Qt::OtherFocusReason);
    findNext();
}

void DocumentView::onSearchTaskRunFinished(int run)
{
    if (run == m_searchTask->currentRun()) {
        emit searchFinished();
    }
}

void DocumentView::findNext()
{
    dropStaleResult();
    m_currentResult = SearchModel::instance()->findResult(this, m_currentResult, m_currentPage,
                                                          SearchModel::FindNext);
    showCurrentResult();
}

void DocumentView::findPrevious()
{
    dropStaleResult();
    m_currentResult = SearchModel::instance()->findResult(this, m_currentResult, m_currentPage,
                                                          SearchModel::FindPrevious);
    showCurrentResult();
}

void DocumentView::findResult(const QModelIndex& index)
{
    if (SearchModel::instance()->viewForIndex(index) != this) {
        return;
    }
    const int page = index.data(SearchModel::ResultPageRole).toInt();
    const QRectF rect = index.data(SearchModel::ResultRectRole).toRectF();
    if (page < 1 || page > numberOfPages() || rect.isEmpty()) {
        return;
    }
    m_currentResult = index;
    showCurrentResult();
}

void DocumentView::dropStaleResult()
{
    if (m_currentResult.isValid()
        && m_layout->currentPage(m_currentResult.data(SearchModel::ResultPageRole).toInt())
            != m_currentPage) {
        m_currentResult = QPersistentModelIndex();
    }
}

void DocumentView::showCurrentResult()
{
    if (!m_currentResult.isValid()) {
        m_highlight->setVisible(false);
        return;
    }
    const int page = m_currentResult.data(SearchModel::ResultPageRole).toInt();
    const QRectF rect = m_currentResult.data(SearchModel::ResultRectRole).toRectF();
    jumpToPage(page, true);
    placeHighlight(page - 1, rect);
}

void DocumentView::temporaryHighlight(int page, const QRectF& highlight)
{
    if (page < 1 || page > numberOfPages() || highlight.isNull()) {
        return;
    }
    placeHighlight(page - 1, highlight);
    QTimer::singleShot(m_settings->documentView().highlightDuration(), this,
                       &DocumentView::onTemporaryHighlightTimeout);
}

void DocumentView::onTemporaryHighlightTimeout()
{
    m_highlight->setVisible(false);
}

QString DocumentView::searchText() const
{
    return m_searchTask->text();
}

bool DocumentView::searchMatchCase() const
{
    return m_searchTask->matchCase();
}

bool DocumentView::searchWholeWords() const
{
    return m_searchTask->wholeWords();
}

int DocumentView::searchProgress() const
{
    return m_searchTask->progress();
}

bool DocumentView::searchWasCanceled() const
{
    return m_searchTask->wasCanceled();
}

bool DocumentView::hasSearchResults()
{
    return SearchModel::instance()->hasResults(this);
}

bool DocumentView::hasText() const
{
    for (const Model::Page* page : m_pages) {
        if (!page->textFromTextBoxes(QRectF(QPointF(), page->size())).isEmpty()) {
            return true;
        }
    }
    return false;
}

QPair<QString, QString> DocumentView::surroundingText(int page, const QRectF& rect) const
{
    if (page < 1 || page > m_pages.size() || rect.isEmpty()) {
        return {};
    }
    const Model::Page* modelPage = m_pages.at(page - 1);
    const qreal pageWidth = modelPage->size().width();
    const qreal stripWidth = qMax(pageWidth / 2.0, rect.width());
    const qreal stripLeft
        = qMax(0.0, qMin(rect.center().x() - stripWidth / 2.0, pageWidth - stripWidth));
    const QRectF strip(stripLeft, rect.top(), stripWidth, rect.height());
    return qMakePair(modelPage->textFromTextBoxes(rect), modelPage->textFromTextBoxes(strip));
}

QString DocumentView::title() const
{
    if (m_settings->mainWindow().documentAsTabTitle() && m_propertiesModel) {
        const QAbstractItemModel* model = m_propertiesModel.get();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == QLatin1String("Title")) {
                const QString value = model->index(row, 1).data().toString();
                if (!value.isEmpty()) {
                    return value;
                }
                break;
            }
        }
    }
    return m_fileInfo.completeBaseName();
}

} // namespace zelmora
