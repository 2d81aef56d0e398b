// The document view's deferred work: the outline and the thumbnail items made when first asked
// for, and the sizes of a long document's pages read after opening and applied in one relayout.

#include "viewer/documentlayout.h"
#include "viewer/documentview.h"
#include "viewer/fallbackoutlinemodel.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/outlineexpansion.h"
#include "viewer/outlinemodel.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"
#include "viewer/render/thumbnailitem.h"

#include <QTimer>

namespace zelmora {

QAbstractItemModel* DocumentView::outlineModel()
{
    // Built only when none exists and a document is open, so the outline is converted on the first
    // request.
    if (!m_outlineModel && m_document) {
        createOutlineModel();
    }
    return m_outlineModel.get();
}

void DocumentView::createOutlineModel()
{
    // Both models ask this view for labels through pageLabel whenever they need one.
    const auto pageLabelOf = [this](int pageNumber) {
        return pageLabel(pageNumber);
    };
    Model::Outline outline = m_document->outline();
    // A document without an outline still gets a model; the fallback one asks this view for the
    // page count each time rather than taking it once.
    if (outline.isEmpty()) {
        m_outlineModel = std::make_unique<FallbackOutlineModel>(
            [this]() { return numberOfPages(); }, pageLabelOf, this);
    } else {
        m_outlineModel = std::make_unique<OutlineModel>(std::move(outline), pageLabelOf, this);
    }
    // The expansion saved for a reloaded document is applied once to the new model, then cleared
    // so no later model takes it.
    if (!m_expandedOutlinePaths.isEmpty()) {
        applyExpandedPaths(m_outlineModel.get(), m_expandedOutlinePaths, QModelIndex(),
                           QByteArray());
        m_expandedOutlinePaths.clear();
    }
}

const QList<ThumbnailItem*>& DocumentView::thumbnailItems()
{
    // After the first call, opening and reloading make the items, so the list is just returned.
    if (m_thumbnailsWanted) {
        return m_thumbnailItems;
    }
    m_thumbnailsWanted = true;
    // With no document open the flag is still set, and the next document gets its items while it
    // opens.
    if (m_pageItems.isEmpty()) {
        return m_thumbnailItems;
    }
    createThumbnailItems();
    layoutThumbnails();
    // What opening would have given them by now: the current page's frame and the results.
    const bool highlightCurrent = m_settings->documentView().highlightCurrentThumbnail();
    for (ThumbnailItem* item : std::as_const(m_thumbnailItems)) {
        const int index = item->index();
        // m_currentPage counts from 1 and the index from 0, so current page 3 frames item 2.
        item->setHighlighted(highlightCurrent && index + 1 == m_currentPage);
        // Results are copied from the page items only while every result is highlighted.
        if (highlightAll()) {
            item->setHighlights(m_pageItems.at(index)->highlights());
        }
    }
    return m_thumbnailItems;
}

void DocumentView::createThumbnailItems()
{
    m_thumbnailItems.reserve(m_pages.size());
    for (int index = 0; index < m_pages.size(); ++index) {
        const PageItem* pageItem = m_pageItems.at(index);
        // A page still on its assumed size passes it on, so the thumbnail matches the page until
        // applyPageSize gives both the real size.
        auto* item = pageItem->isPageSizeAssumed()
            ? new ThumbnailItem(m_pages.at(index), pageItem->pageSize(), pageLabel(index + 1),
                                index)
            : new ThumbnailItem(m_pages.at(index), pageLabel(index + 1), index);
        m_thumbnailsScene->addItem(item);
        m_thumbnailItems.append(item);
        connect(item, &PageItem::cropRectChanged, this, &DocumentView::onThumbnailsCropRectChanged);
        connect(item, qOverload<bool, int, qreal, qreal>(&PageItem::linkClicked), this,
                qOverload<bool, int, qreal, qreal>(&DocumentView::onPagesLinkClicked));
        // Thumbnails ask for their real size through the same queue as the page items.
        connect(item, &PageItem::pageSizeWanted, this, &DocumentView::onPageSizeWanted);
    }
}

bool DocumentView::applyPageSize(int index, const QSizeF& size)
{
    PageItem* const item = m_pageItems.at(index);
    // Only an assumed size is replaced; a real one is kept and reports no change.
    if (!item->isPageSizeAssumed()) {
        return false;
    }
    // An assumed size equal to the real one is still set but costs no relayout.
    const bool changed = item->pageSize() != size;
    item->setPageSize(size);
    // Thumbnails need not exist yet; when made later they take the page item's size.
    if (index < m_thumbnailItems.size()) {
        m_thumbnailItems.at(index)->setPageSize(size);
    }
    return changed;
}

bool DocumentView::readPageSize(int index)
{
    return m_pageItems.at(index)->isPageSizeAssumed()
        && applyPageSize(index, m_pages.at(index)->size());
}

bool DocumentView::readRowPageSizes(int index)
{
    const int count = int(m_pageItems.size());
    if (index < 0 || index >= count) {
        return false;
    }
    bool changed = false;
    // Every page that the layout puts in the row holding the index gets its real size.
    for (int row = m_layout->leftIndex(index); row <= m_layout->rightIndex(index, count); ++row) {
        changed = readPageSize(row) || changed;
    }
    if (changed) {
        layoutThumbnails();
    }
    return changed;
}

void DocumentView::onPageSizeWanted(int index)
{
    // Asked from paint, where the geometry must not change.
    m_wantedPageSizes.append(index);
    // The timer defers the reads until control returns, so asks from one paint pass are read
    // together.
    m_wantedPageSizesTimer->start();
}

void DocumentView::readWantedPageSizes()
{
    bool changed = false;
    // The queue is emptied as it is taken, so asks made meanwhile wait for the next round.
    for (const int index : std::exchange(m_wantedPageSizes, {})) {
        // Indices past the current page items are skipped.
        if (index < m_pageItems.size()) {
            changed = readPageSize(index) || changed;
        }
    }
    if (changed) {
        relayoutKeepingPosition();
        layoutThumbnails();
    }
}

void DocumentView::onPageSizesRead(int first, const QList<QSizeF>& sizes)
{
    // A batch that does not fit the current items is dropped whole: first 32 with 100 sizes needs
    // at least 132 items.
    if (first < 0 || first + sizes.size() > m_pageItems.size()) {
        return;
    }
    bool changed = false;
    for (int offset = 0; offset < sizes.size(); ++offset) {
        changed = applyPageSize(first + offset, sizes.at(offset)) || changed;
    }
    if (changed) {
        // One relayout serves the whole batch and keeps the view at its place.
        relayoutKeepingPosition();
        layoutThumbnails();
    }
    // Prefetching passed over the pages whose size was still unknown. Its timer stays silent while
    // prefetching is off.
    m_prefetchTimer->start();
}

} // namespace zelmora
