// The document view's geometry: render parameters of the items, their placement, page-by-page
// display, scrolling, current-page tracking and the placement of the result highlight.

#include "viewer/documentlayout.h"
#include "viewer/documentview.h"
#include "viewer/model/page.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"
#include "viewer/render/thumbnailitem.h"
#include "viewer/render/viewrenderparameters.h"
#include "viewer/searchmodel.h"
#include "viewer/searchsession.h"
#include "viewer/zoomsteps.h"

#include <cmath>

#include <QGraphicsRectItem>
#include <QScrollBar>

namespace zelmora {

namespace {

// |a − b| × 10^12 ≤ min(|a|, |b|), as the render parameters compare scale factors.
bool fuzzyEqual(qreal a, qreal b)
{
    return qFuzzyCompare(a, b);
}

void applyScaleFactor(PageItem* item, RenderParameters parameters, qreal scaleFactor)
{
    // Only a fit that differs by more than rounding replaces the factor the parameters already
    // carry. A fit that comes out equal therefore leaves the view's own factor in place.
    if (!fuzzyEqual(parameters.scaleFactor(), scaleFactor)) {
        parameters.setScaleFactor(scaleFactor);
    }
    item->setRenderParameters(parameters);
}

} // namespace

LayoutMode DocumentView::layoutMode() const
{
    return m_layout->layoutMode();
}

RenderParameters DocumentView::pageRenderParameters() const
{
    return viewRenderParameters(*this, m_settings->pageItem().useDevicePixelRatio(), m_scaleFactor,
                                m_rotation, m_renderFlags);
}

void DocumentView::layoutPages()
{
    // Every item starts from the view's parameters. It gets its own rotation, then a scale fitted
    // to the space the layout leaves inside the viewport. Only after all items are scaled are they
    // arranged.
    const RenderParameters parameters = pageRenderParameters();
    const QSizeF available(m_layout->availableWidth(viewport()->width()),
                           DocumentLayout::availableHeight(viewport()->height()));

    for (PageItem* item : std::as_const(m_pageItems)) {
        RenderParameters itemParameters = parameters;
        const int index = item->index();
        // A page's own rotation is combined with the view's rotation. Items whose index lies past
        // the list of page rotations take the view's rotation alone.
        itemParameters.setRotation(index < m_pageRotations.size()
                                       ? rotated(m_rotation, m_pageRotations.at(index))
                                       : m_rotation);
        // The fit is measured on the size the item shows at its combined rotation, so a turned
        // page is fitted by its turned width and height.
        const qreal scale = fittedScaleFactor(m_scaleMode, item->displayedSize(itemParameters),
                                              available, itemParameters.scaleFactor());
        applyScaleFactor(item, itemParameters, scale);
    }

    // arrangeItems takes these by reference, and the scene rect below is built from what it leaves
    // in them. Height starts at one page spacing.
    qreal left = 0.0;
    qreal right = 0.0;
    qreal height = m_settings->documentView().pageSpacing();
    m_layout->arrangeItems(m_pageItems, m_rightToLeftMode, left, right, height);
    scene()->setSceneRect(left, 0.0, right - left, height);
}

void DocumentView::layoutThumbnails()
{
    const Settings::DocumentViewSection& settings = m_settings->documentView();
    const RenderParameters parameters = pageRenderParameters();
    const qreal size = settings.thumbnailSize();
    const qreal spacing = settings.thumbnailSpacing();

    // An unset viewport size counts as an empty one, which gives the fixed budget below.
    const QSize viewportSize
        = m_thumbnailsViewportSize.isValid() ? m_thumbnailsViewportSize : QSize(0, 0);
    const QSizeF budget = viewportSize.isNull()
        ? QSizeF(150.0, 150.0)
        : QSizeF(viewportSize.width() - 3.0 * spacing, viewportSize.height() - 3.0 * spacing);

    const SearchModel* searchModel = SearchModel::instance();
    const bool limitToResults
        = settings.limitThumbnailsToResults() && searchModel->hasResults(this);

    qreal left = 0.0;
    qreal right = 0.0;
    qreal top = 0.0;
    qreal bottom = 0.0;
    qreal cursor = spacing;
    for (ThumbnailItem* item : std::as_const(m_thumbnailItems)) {
        const QSizeF displayed = item->displayedSize(parameters);
        qreal scale;
        // A set thumbnail size fits the page inside a square of that side. For example, size 100
        // and a displayed page of 200 by 300 gives min(100/300, 100/200) = 1/3. A size of zero
        // fills the budget's width in a vertical strip, or its height less the label area in a
        // horizontal one.
        if (size != 0.0) {
            scale = qMin(size / displayed.height(), size / displayed.width());
        } else if (m_thumbnailsOrientation == Qt::Vertical) {
            scale = budget.width() / displayed.width();
        } else {
            scale = (budget.height() - item->labelAreaHeight()) / displayed.height();
        }
        applyScaleFactor(item, parameters, scale);

        // A hidden thumbnail is still scaled, but it is skipped before placement, so the cursor
        // does not move and no gap is left. Its pending render is cancelled.
        if (limitToResults && !searchModel->hasResultsOnPage(this, item->index() + 1)) {
            item->setVisible(false);
            item->cancelRender();
            continue;
        }
        item->setVisible(true);

        const QRectF rect = item->boundingRect();
        if (m_thumbnailsOrientation == Qt::Vertical) {
            // Vertical thumbnails are centred on x = 0 with their top at the cursor. Subtracting
            // rect.left() and rect.top() allows for a bounding rect that does not start at the
            // origin. The side bounds keep one spacing of margin around the widest item.
            item->setPos(-rect.left() - rect.width() / 2.0, cursor - rect.top());
            cursor += rect.height() + spacing;
            left = qMin(left, -rect.width() / 2.0 - spacing);
            right = qMax(right, rect.width() / 2.0 + spacing);
        } else {
            item->setPos(cursor - rect.left(), -rect.top() - rect.height() / 2.0);
            cursor += rect.width() + spacing;
            top = qMin(top, -rect.height() / 2.0 - spacing);
            bottom = qMax(bottom, rect.height() / 2.0 + spacing);
        }
    }

    // The strip's length is where the cursor stopped, which already includes one trailing spacing.
    if (m_thumbnailsOrientation == Qt::Vertical) {
        m_thumbnailsScene->setSceneRect(left, 0.0, right - left, cursor);
    } else {
        m_thumbnailsScene->setSceneRect(0.0, top, cursor, bottom - top);
    }
}

// left and top are fractions of the target page's uncropped rect. A page of 0 means the current
// page. In page-by-page mode only the items in the current page's row stay visible, and the scroll
// range shrinks to that row.
void DocumentView::scrollToPage(qreal left, qreal top, bool forceScroll, int page)
{
    const Settings::DocumentViewSection& settings = m_settings->documentView();
    const QRectF sceneRect = scene()->sceneRect();
    qreal visibleTop = sceneRect.top();
    qreal visibleHeight = sceneRect.height();
    const int targetPage = page == 0 ? m_currentPage : page;
    QPointF target;

    const int resultPage = m_searchSession->currentResultPage();
    const int currentLeftIndex = m_layout->leftIndex(m_currentPage - 1);
    const qreal spacing = settings.pageSpacing();

    for (PageItem* item : std::as_const(m_pageItems)) {
        const int index = item->index();
        if (m_continuousMode) {
            item->setVisible(true);
        } else if (m_layout->leftIndex(index) == currentLeftIndex) {
            item->setVisible(true);
            const QRectF rect = item->sceneBoundingRect();
            // In a two-page row each item overwrites these values, so the last item of the row
            // decides the visible band.
            visibleTop = rect.top() - spacing;
            visibleHeight = rect.height() + 2.0 * spacing;
        } else {
            item->setVisible(false);
            item->cancelRender();
        }

        if (index == targetPage - 1) {
            const QRectF rect = item->mapRectToScene(item->uncroppedBoundingRect());
            // The fractions become scene pixels rounded down. For example, a rect at left 100 with
            // width 600 and left = 0.5 gives x = 400.
            target = QPointF(std::floor(rect.left() + rect.width() * left),
                             std::floor(rect.top() + rect.height() * top));
        }

        // The highlight follows the page of the current search result, so a relayout keeps it over
        // the same spot.
        if (index + 1 == resultPage) {
            m_highlight->setPos(item->pos());
            m_highlight->setTransform(item->pageTransform());
            item->stackBefore(m_highlight);
        }

        if (index < m_thumbnailItems.size()) {
            m_thumbnailItems.at(index)->setHighlighted(settings.highlightCurrentThumbnail()
                                                       && index + 1 == m_currentPage);
        }
    }

    setSceneRect(sceneRect.left(), visibleTop, sceneRect.width(), visibleHeight);

    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    const int x = int(target.x());
    const int y = int(target.y());
    // With minimal scrolling, an axis moves only when its target falls outside the span the scroll
    // bar already shows. A forced scroll always moves both axes.
    if (!forceScroll && settings.minimalScrolling()) {
        if (x < horizontal->value() || x > horizontal->value() + horizontal->pageStep()) {
            horizontal->setValue(x);
        }
        if (y < vertical->value() || y > vertical->value() + vertical->pageStep()) {
            vertical->setValue(y);
        }
    } else {
        horizontal->setValue(x);
        vertical->setValue(y);
    }

    viewport()->update();
}

// Returns the viewport's top-left corner as fractions of the current page's uncropped rect, the
// same form scrollToPage takes. For example, a page top at 1000 with height 800 and a viewport top
// at 1200 gives y = 0.25. Without a valid current page it returns (0, 0).
QPointF DocumentView::currentPosition() const
{
    if (m_currentPage < 1 || m_currentPage > m_pageItems.size()) {
        return QPointF();
    }
    const PageItem* item = m_pageItems.at(m_currentPage - 1);
    const QRectF rect = item->mapRectToScene(item->uncroppedBoundingRect());
    const QPointF topLeft = mapToScene(viewport()->rect().topLeft());
    return QPointF((topLeft.x() - rect.left()) / rect.width(),
                   (topLeft.y() - rect.top()) / rect.height());
}

void DocumentView::relayoutKeepingPosition(bool forceScroll)
{
    const QPointF position = currentPosition();
    layoutPages();
    scrollToPage(position.x(), position.y(), forceScroll);
}

void DocumentView::onVerticalScrollBarValueChanged()
{
    // placeHighlight raises this flag around centerOn, so centring on a search result does not
    // change the current page.
    if (m_centeringOnHighlight || !m_continuousMode || m_pageItems.isEmpty()) {
        return;
    }
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    const int count = int(m_pageItems.size());
    int candidate = 0;
    // The scan starts at the current page and wraps around. Items that are off screen have their
    // renders cancelled. The first visible page that its layout reports as the current one of its
    // row, and that dominates the viewport, becomes the candidate.
    for (int step = 0; step < count; ++step) {
        const int index = (m_currentPage - 1 + step) % count;
        PageItem* item = m_pageItems.at(index);
        const QRectF rect = item->sceneBoundingRect();
        if (!rect.intersects(visible)) {
            item->cancelRender();
            continue;
        }
        const int page = index + 1;
        if (candidate == 0 && m_layout->currentPage(page) == page
            && dominatesViewport(visible, rect)) {
            candidate = page;
        }
    }
    if (candidate == 0 || candidate == m_currentPage) {
        return;
    }
    m_currentPage = candidate;
    emit currentPageChanged(m_currentPage, false);
    if (m_settings->documentView().highlightCurrentThumbnail()) {
        for (ThumbnailItem* thumbnail : std::as_const(m_thumbnailItems)) {
            thumbnail->setHighlighted(thumbnail->index() + 1 == m_currentPage);
        }
    }
}

void DocumentView::placeHighlight(int pageIndex, const QRectF& rect)
{
    // When page sizes in the result's row were only now read, the items moved, so the layout is
    // redone before the highlight takes the item's position.
    if (readRowPageSizes(pageIndex)) {
        relayoutKeepingPosition();
    }
    PageItem* item = m_pageItems.at(pageIndex);
    m_highlight->setPos(item->pos());
    m_highlight->setTransform(item->pageTransform());
    m_highlight->setRect(rect.normalized());
    m_highlight->setBrush(QBrush(m_settings->pageItem().highlightColor()));
    item->stackBefore(m_highlight);
    m_highlight->setVisible(true);

    m_centeringOnHighlight = true;
    centerOn(m_highlight);
    m_centeringOnHighlight = false;

    viewport()->update();
}

QString DocumentView::pageLabel(int pageNumber) const
{
    QString label;
    if (pageNumber >= 1 && pageNumber <= numberOfPages()) {
        label = m_pages.at(pageNumber - 1)->label();
        // A label that reads as the page's own number is dropped, so the number is shown in the
        // view's locale instead.
        if (label.toInt() == pageNumber) {
            label.clear();
        }
    }
    if (label.isEmpty()) {
        QLocale numberLocale = locale();
        // The group separator is left out, so page 1234 shows as "1234" and not with a thousands
        // mark.
        numberLocale.setNumberOptions(numberLocale.numberOptions() | QLocale::OmitGroupSeparator);
        label = numberLocale.toString(pageNumber);
    }
    return label;
}

void DocumentView::show()
{
    QGraphicsView::show();
    // Scrolling after the base show places the current page's top-left corner at the viewport's
    // corner and applies page-by-page visibility.
    scrollToPage(0.0, 0.0, true);
}

void DocumentView::resizeEvent(QResizeEvent* event)
{
    // The position is read before the base class resizes the viewport, while it still describes
    // what the user saw.
    const QPointF position = currentPosition();
    QGraphicsView::resizeEvent(event);
    // Only the fitting modes depend on the viewport size. A fixed scale factor keeps its layout
    // across a resize.
    if (m_scaleMode != ScaleFactorMode && !m_pageItems.isEmpty()) {
        layoutPages();
        scrollToPage(position.x(), position.y(), true);
    }
}

bool DocumentView::event(QEvent* event)
{
    const bool result = QGraphicsView::event(event);
    // The device pixel ratio is checked after every event, so moving to a screen with another
    // ratio re-renders both the pages and the thumbnails at the new ratio.
    if (!fuzzyEqual(devicePixelRatioF(), m_devicePixelRatio)) {
        m_devicePixelRatio = devicePixelRatioF();
        if (!m_pageItems.isEmpty()) {
            relayoutKeepingPosition();
            layoutThumbnails();
        }
    }
    return result;
}

void DocumentView::onPagesCropRectChanged()
{
    relayoutKeepingPosition();
}

void DocumentView::onThumbnailsCropRectChanged()
{
    layoutThumbnails();
}

void DocumentView::onPagesLinkClicked(bool newTab, int page, qreal left, qreal top)
{
    // Opening in a new tab passes only the page number. The left and top offsets are used only by
    // the jump in this view.
    if (newTab) {
        emit linkClicked(page);
    } else {
        jumpToPage(page, true, left, top);
    }
}

} // namespace zelmora
