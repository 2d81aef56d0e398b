// The document view's search: its search session runs one search at a time and keeps the current
// result; the view shows that result with its highlight rectangle and answers what the search
// model and the shell ask about the search.

#include "viewer/documentlayout.h"
#include "viewer/documentview.h"
#include "viewer/model/page.h"
#include "viewer/render/documenthold.h"
#include "viewer/render/settings.h"
#include "viewer/searchsession.h"
#include "viewer/searchtask.h"
#include "viewer/textcheck.h"

#include <QAbstractItemModel>
#include <QGraphicsRectItem>
#include <QTimer>

namespace zelmora {

// The session's progress and finished signals are passed on as the view's own. A new current
// result is shown through showSearchResult, and a cleared one hides the highlight item.
void DocumentView::connectSearchSession()
{
    connect(m_searchSession, &SearchSession::progressChanged, this,
            &DocumentView::searchProgressChanged);
    connect(m_searchSession, &SearchSession::finished, this, &DocumentView::searchFinished);
    connect(m_searchSession, &SearchSession::resultsChanged, this,
            &DocumentView::onSearchResultsChanged);
    connect(m_searchSession, &SearchSession::firstResultsArrived, this,
            &DocumentView::onFirstSearchResults);
    connect(m_searchSession, &SearchSession::currentResultChanged, this,
            &DocumentView::showSearchResult);
    connect(m_searchSession, &SearchSession::currentResultCleared, this,
            [this]() { m_highlight->setVisible(false); });
}

bool DocumentView::highlightAll() const
{
    return m_searchSession->highlightAll();
}

// The search starts from page 1 when there is no current page yet.
void DocumentView::startSearch(const QString& text, bool matchCase, bool wholeWords)
{
    m_searchSession->start(m_pages, text, matchCase, wholeWords, qMax(m_currentPage, 1),
                           m_settings->documentView().parallelSearchExecution());
}

void DocumentView::cancelSearch()
{
    m_searchSession->cancel();
}

void DocumentView::clearResults()
{
    m_searchSession->clearResults();
}

// Thumbnails are laid out again only when the settings limit them to pages with results.
void DocumentView::onSearchResultsChanged()
{
    if (m_settings->documentView().limitThumbnailsToResults()) {
        layoutThumbnails();
    }
}

// Moves focus to the view and goes to the first result through the ordinary findNext path.
void DocumentView::onFirstSearchResults()
{
    setFocus(Qt::OtherFocusReason);
    findNext();
}

// The session picks the next result relative to the current page, in the order the layout defines.
void DocumentView::findNext()
{
    m_searchSession->findNext(*m_layout, m_currentPage);
}

void DocumentView::findPrevious()
{
    m_searchSession->findPrevious(*m_layout, m_currentPage);
}

void DocumentView::findResult(const QModelIndex& index)
{
    m_searchSession->findResult(index);
}

// The jump is tracked, so going back returns to where the view was before the result; the
// highlight is placed by 0-based page index.
void DocumentView::showSearchResult(int page, const QRectF& rect)
{
    jumpToPage(page, true);
    placeHighlight(page - 1, rect);
}

// A page out of range or a null rectangle is ignored. Otherwise the highlight hides again after
// highlightDuration from the settings.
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
    return m_searchSession->task().text();
}

bool DocumentView::searchMatchCase() const
{
    return m_searchSession->task().matchCase();
}

bool DocumentView::searchWholeWords() const
{
    return m_searchSession->task().wholeWords();
}

int DocumentView::searchProgress() const
{
    return m_searchSession->task().progress();
}

bool DocumentView::searchWasCanceled() const
{
    return m_searchSession->task().wasCanceled();
}

bool DocumentView::hasSearchResults()
{
    return m_searchSession->hasResults();
}

bool DocumentView::hasText() const
{
    return anyPageHasText(m_pages);
}

void DocumentView::checkText()
{
    m_textCheck->start(m_pages);
}

// The reader returns two strings: the text inside `rect`, and the text of a horizontal strip
// around it, at least half the page wide. For example, with page width 600 and rect 500..540, the
// strip is 300 wide, starting at min(520-150, 600-300) = 300. A bad page or an empty rect gives an
// empty pair.
SearchView::TextReader DocumentView::surroundingTextReader(int page, const QRectF& rect) const
{
    const Model::Page* const modelPage
        = page >= 1 && page <= m_pages.size() && !rect.isEmpty() ? m_pages.at(page - 1) : nullptr;
    // The hold is captured alongside the page, so it lives as long as the returned reader.
    const DocumentHold::Hold hold = modelPage != nullptr ? DocumentHold::of(modelPage) : nullptr;
    return [modelPage, rect, hold]() -> QPair<QString, QString> {
        if (modelPage == nullptr) {
            return {};
        }
        const qreal pageWidth = modelPage->size().width();
        const qreal stripWidth = qMax(pageWidth / 2.0, rect.width());
        const qreal stripLeft
            = qMax(0.0, qMin(rect.center().x() - stripWidth / 2.0, pageWidth - stripWidth));
        const QRectF strip(stripLeft, rect.top(), stripWidth, rect.height());
        return qMakePair(modelPage->textFromTextBoxes(rect), modelPage->textFromTextBoxes(strip));
    };
}

// Only the first row named "Title" in column 0 counts. An empty value there falls back to the
// file's base name, just as a missing row does.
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
