// The document view's geometry and movement: render parameters of the items, their placement,
// page-by-page display, scrolling, current-page tracking, history, modes, zoom, rotation and
// prefetching.

#include "documentlayout.h"
#include "documentview.h"
#include "page.h"
#include "pageitem.h"
#include "searchmodel.h"
#include "settings.h"
#include "thumbnailitem.h"
#include "zoomsteps.h"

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
    if (!fuzzyEqual(parameters.scaleFactor(), scaleFactor)) {
        parameters.setScaleFactor(scaleFactor);
    }
    item->setRenderParameters(parameters);
}

Rotation rotated(Rotation rotation, int quarterTurns)
{
    return Rotation((int(rotation) + quarterTurns + 4) % 4);
}

} // namespace

LayoutMode DocumentView::layoutMode() const
{
    return m_layout->layoutMode();
}

RenderParameters DocumentView::pageRenderParameters() const
{
    RenderParameters parameters;
    parameters.setResolutionX(logicalDpiX());
    parameters.setResolutionY(logicalDpiY());
    parameters.setDevicePixelRatio(
        m_settings->pageItem().useDevicePixelRatio() ? devicePixelRatioF() : 1.0);
    parameters.setScaleFactor(m_scaleFactor);
    parameters.setRotation(m_rotation);
    parameters.setFlags(m_renderFlags);
    return parameters;
}

void DocumentView::layoutPages()
{
    const RenderParameters parameters = pageRenderParameters();
    const qreal availableWidth = m_layout->availableWidth(viewport()->width());
    const qreal availableHeight = DocumentLayout::availableHeight(viewport()->height());

    for (PageItem* item : std::as_const(m_pageItems)) {
        RenderParameters itemParameters = parameters;
        const int index = item->index();
        itemParameters.setRotation(index < m_pageRotations.size()
                                       ? rotated(m_rotation, m_pageRotations.at(index))
                                       : m_rotation);
        const QSizeF displayed = item->displayedSize(itemParameters);
        qreal scale = itemParameters.scaleFactor();
        if (m_scaleMode == FitToPageWidthMode) {
            scale = availableWidth / displayed.width();
        } else if (m_scaleMode == FitToPageSizeMode) {
            scale = qMin(availableHeight / displayed.height(), availableWidth / displayed.width());
        }
        applyScaleFactor(item, itemParameters, scale);
    }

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
        if (size != 0.0) {
            scale = qMin(size / displayed.height(), size / displayed.width());
        } else if (m_thumbnailsOrientation == Qt::Vertical) {
            scale = budget.width() / displayed.width();
        } else {
            scale = (budget.height() - item->labelAreaHeight()) / displayed.height();
        }
        applyScaleFactor(item, parameters, scale);

        if (limitToResults && !searchModel->hasResultsOnPage(this, item->index() + 1)) {
            item->setVisible(false);
            item->cancelRender();
            continue;
        }
        item->setVisible(true);

        const QRectF rect = item->boundingRect();
        if (m_thumbnailsOrientation == Qt::Vertical) {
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

    if (m_thumbnailsOrientation == Qt::Vertical) {
        m_thumbnailsScene->setSceneRect(left, 0.0, right - left, cursor);
    } else {
        m_thumbnailsScene->setSceneRect(0.0, top, cursor, bottom - top);
    }
}

void DocumentView::scrollToPage(qreal left, qreal top, bool forceScroll, int page)
{
    const Settings::DocumentViewSection& settings = m_settings->documentView();
    const QRectF sceneRect = scene()->sceneRect();
    qreal visibleTop = sceneRect.top();
    qreal visibleHeight = sceneRect.height();
    const int targetPage = page == 0 ? m_currentPage : page;
    QPointF target;

    const int resultPage
        = m_currentResult.isValid() ? m_currentResult.data(SearchModel::ResultPageRole).toInt() : 0;
    const int currentLeftIndex = m_layout->leftIndex(m_currentPage - 1);
    const qreal spacing = settings.pageSpacing();

    for (PageItem* item : std::as_const(m_pageItems)) {
        const int index = item->index();
        if (m_continuousMode) {
            item->setVisible(true);
        } else if (m_layout->leftIndex(index) == currentLeftIndex) {
            item->setVisible(true);
            const QRectF rect = item->sceneBoundingRect();
            visibleTop = rect.top() - spacing;
            visibleHeight = rect.height() + 2.0 * spacing;
        } else {
            item->setVisible(false);
            item->cancelRender();
        }

        if (index == targetPage - 1) {
            const QRectF rect = item->mapRectToScene(item->uncroppedBoundingRect());
            target = QPointF(std::floor(rect.left() + rect.width() * left),
                             std::floor(rect.top() + rect.height() * top));
        }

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
    if (m_centeringOnHighlight || !m_continuousMode || m_pageItems.isEmpty()) {
        return;
    }
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    const int count = int(m_pageItems.size());
    int candidate = 0;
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

void DocumentView::firstPage()
{
    jumpToPage(1);
}

void DocumentView::lastPage()
{
    jumpToPage(numberOfPages());
}

void DocumentView::nextPage()
{
    jumpToPage(m_layout->nextPage(m_currentPage, numberOfPages()));
}

void DocumentView::previousPage()
{
    jumpToPage(m_layout->previousPage(m_currentPage));
}

void DocumentView::jumpToPage(int page, bool trackChange, qreal newLeft, qreal newTop)
{
    if (page < 1 || page > numberOfPages()) {
        return;
    }
    const QPointF position = currentPosition();
    const qreal left = position.x();
    const qreal top = position.y();
    if (std::isnan(newLeft)) {
        newLeft = qBound(0.0, left, 1.0);
    }
    if (std::isnan(newTop)) {
        newTop = qBound(0.0, top, 1.0);
    }
    if (m_layout->currentPage(page) == m_currentPage && std::abs(left - newLeft) <= 0.01
        && std::abs(top - newTop) <= 0.01) {
        return;
    }

    if (trackChange) {
        m_past.append({m_currentPage, left, top});
        m_future.clear();
        emit canJumpChanged(true, false);
    }

    m_currentPage = m_layout->currentPage(page);
    scrollToPage(newLeft, newTop, false, page);
    emit currentPageChanged(m_currentPage, trackChange);
}

bool DocumentView::canJumpBackward() const
{
    return !m_past.isEmpty();
}

void DocumentView::jumpBackward()
{
    if (m_past.isEmpty()) {
        return;
    }
    const QPointF position = currentPosition();
    m_future.prepend({m_currentPage, position.x(), position.y()});
    const HistoryEntry entry = m_past.takeLast();
    jumpToPage(entry.page, false, entry.left, entry.top);
    emit canJumpChanged(!m_past.isEmpty(), !m_future.isEmpty());
}

bool DocumentView::canJumpForward() const
{
    return !m_future.isEmpty();
}

void DocumentView::jumpForward()
{
    if (m_future.isEmpty()) {
        return;
    }
    const QPointF position = currentPosition();
    m_past.append({m_currentPage, position.x(), position.y()});
    const HistoryEntry entry = m_future.takeFirst();
    jumpToPage(entry.page, false, entry.left, entry.top);
    emit canJumpChanged(!m_past.isEmpty(), !m_future.isEmpty());
}

void DocumentView::setContinuousMode(bool continuousMode)
{
    if (m_continuousMode == continuousMode) {
        return;
    }
    m_continuousMode = continuousMode;
    const QPointF position = currentPosition();
    updateScrollBarPolicy();
    scrollToPage(position.x(), position.y(), true);
    emit continuousModeChanged(m_continuousMode);
    m_settings->documentView().setContinuousMode(m_continuousMode);
}

void DocumentView::setLayoutMode(LayoutMode layoutMode)
{
    if (layoutMode < 0 || layoutMode >= NumberOfLayoutModes
        || layoutMode == m_layout->layoutMode()) {
        return;
    }
    m_layout = DocumentLayout::fromLayoutMode(layoutMode);
    if (m_currentPage >= 1) {
        const int currentPage = m_layout->currentPage(m_currentPage);
        if (currentPage != m_currentPage) {
            m_currentPage = currentPage;
            emit currentPageChanged(m_currentPage, false);
        }
    }
    layoutPages();
    scrollToPage(0.0, 0.0, true);
    emit layoutModeChanged(m_layout->layoutMode());
    m_settings->documentView().setLayoutMode(m_layout->layoutMode());
}

void DocumentView::setScaleMode(ScaleMode scaleMode)
{
    if (scaleMode < 0 || scaleMode >= NumberOfScaleModes || scaleMode == m_scaleMode) {
        return;
    }
    m_scaleMode = scaleMode;
    const QPointF position = currentPosition();
    updateScrollBarPolicy();
    layoutPages();
    scrollToPage(position.x(), position.y(), true);
    emit scaleModeChanged(m_scaleMode);
    m_settings->documentView().setScaleMode(m_scaleMode);
}

void DocumentView::setScaleFactor(qreal scaleFactor)
{
    if (!acceptsScaleFactor(scaleFactor, m_scaleFactor)) {
        return;
    }
    m_scaleFactor = scaleFactor;
    if (m_scaleMode == ScaleFactorMode) {
        relayoutKeepingPosition();
    }
    emit scaleFactorChanged(m_scaleFactor);
    m_settings->documentView().setScaleFactor(m_scaleFactor);
}

void DocumentView::setThumbnailsOrientation(Qt::Orientation orientation)
{
    if (m_thumbnailsOrientation != orientation) {
        m_thumbnailsOrientation = orientation;
        layoutThumbnails();
    }
}

void DocumentView::setThumbnailsViewportSize(const QSize& size)
{
    if (m_thumbnailsViewportSize != size) {
        m_thumbnailsViewportSize = size;
        layoutThumbnails();
    }
}

qreal DocumentView::effectiveScaleFactor() const
{
    if (m_scaleMode == ScaleFactorMode || m_currentPage < 1 || m_currentPage > m_pageItems.size()) {
        return m_scaleFactor;
    }
    return m_pageItems.at(m_currentPage - 1)->renderParameters().scaleFactor();
}

void DocumentView::zoomIn()
{
    setScaleFactor(zoomedIn(effectiveScaleFactor()));
    setScaleMode(ScaleFactorMode);
}

void DocumentView::zoomOut()
{
    setScaleFactor(zoomedOut(effectiveScaleFactor()));
    setScaleMode(ScaleFactorMode);
}

void DocumentView::originalSize()
{
    setScaleFactor(1.0);
    setScaleMode(ScaleFactorMode);
}

void DocumentView::rotateLeft()
{
    setRotation(rotated(m_rotation, -1));
}

void DocumentView::rotateRight()
{
    setRotation(rotated(m_rotation, 1));
}

void DocumentView::setRotation(Rotation rotation)
{
    m_rotation = rotation;
    layoutPages();
    scrollToPage(0.0, 0.0, true);
    emit rotationChanged(m_rotation);
}

void DocumentView::rotatePageLeft(int page)
{
    rotatePage(page, -1);
}

void DocumentView::rotatePageRight(int page)
{
    rotatePage(page, 1);
}

void DocumentView::rotatePage(int page, int quarterTurns)
{
    if (page < 1 || page > m_pageRotations.size()) {
        return;
    }
    m_pageRotations[page - 1] = rotated(m_pageRotations.at(page - 1), quarterTurns);
    const QPointF position = currentPosition();
    layoutPages();
    scrollToPage(position.x(), position.y(), false, page);
}

void DocumentView::onPrefetchTimeout()
{
    if (m_currentPage < 1 || m_pageItems.isEmpty()) {
        return;
    }
    const QPair<int, int> range = m_layout->prefetchRange(m_currentPage, numberOfPages());
    const int limit = range.second - range.first + 1;
    int count = 0;
    for (int index = m_currentPage - 1; index <= range.second - 1 && count < limit; ++index) {
        count += m_pageItems.at(index)->startRender(true);
    }
    for (int index = m_currentPage - 1; index >= range.first - 1 && count < limit; --index) {
        count += m_pageItems.at(index)->startRender(true);
    }
}

void DocumentView::placeHighlight(int pageIndex, const QRectF& rect)
{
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
        if (label.toInt() == pageNumber) {
            label.clear();
        }
    }
    if (label.isEmpty()) {
        QLocale numberLocale = locale();
        numberLocale.setNumberOptions(numberLocale.numberOptions() | QLocale::OmitGroupSeparator);
        label = numberLocale.toString(pageNumber);
    }
    return label;
}

void DocumentView::show()
{
    QGraphicsView::show();
    scrollToPage(0.0, 0.0, true);
}

void DocumentView::resizeEvent(QResizeEvent* event)
{
    const QPointF position = currentPosition();
    QGraphicsView::resizeEvent(event);
    if (m_scaleMode != ScaleFactorMode && !m_pageItems.isEmpty()) {
        layoutPages();
        scrollToPage(position.x(), position.y(), true);
    }
}

bool DocumentView::event(QEvent* event)
{
    const bool result = QGraphicsView::event(event);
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
    if (newTab) {
        emit linkClicked(page);
    } else {
        jumpToPage(page, true, left, top);
    }
}

} // namespace zelmora
