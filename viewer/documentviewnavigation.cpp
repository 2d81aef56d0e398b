// The document view's movement: page commands and the jump history, the mode setters, zoom,
// rotation and prefetching.

#include "viewer/documentlayout.h"
#include "viewer/documentview.h"
#include "viewer/prefetchorder.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"
#include "viewer/zoomsteps.h"

#include <cmath>

namespace zelmora {

// Goes through jumpToPage like every other page command here, so the range check, the no-op check
// and the history handling apply.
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
    // The layout chooses the step from the current page and the page count; a result outside
    // 1..numberOfPages() makes jumpToPage return without moving.
    jumpToPage(m_layout->nextPage(m_currentPage, numberOfPages()));
}

void DocumentView::previousPage()
{
    jumpToPage(m_layout->previousPage(m_currentPage));
}

// A NaN newLeft or newTop keeps the current position on that axis, clamped to 0..1. A page outside
// 1..numberOfPages() is ignored before anything changes.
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
    // A jump that maps to the current page and moves by at most 0.01 on each axis does nothing, so
    // it records no history entry; for example left 0.300 against newLeft 0.305 counts as no move.
    if (m_layout->currentPage(page) == m_currentPage && std::abs(left - newLeft) <= 0.01
        && std::abs(top - newTop) <= 0.01) {
        return;
    }

    // The place being left is recorded before anything moves, so jumpBackward can return to it;
    // canJumpChanged follows because recording enables jumping backward and may clear the forward
    // side.
    if (trackChange) {
        m_history.record({m_currentPage, left, top});
        emit canJumpChanged(canJumpBackward(), canJumpForward());
    }

    // When the sizes read for the 0-based index report a change, the pages are laid out again
    // first, so that scrollToPage works on the new geometry.
    if (readRowPageSizes(page - 1)) {
        layoutPages();
    }
    // The stored current page is the layout's mapping of `page`, while scrollToPage is still given
    // `page` itself.
    m_currentPage = m_layout->currentPage(page);
    scrollToPage(newLeft, newTop, false, page);
    // trackChange travels with the signal, so listeners can tell recorded jumps from history
    // moves.
    emit currentPageChanged(m_currentPage, trackChange);
}

bool DocumentView::canJumpBackward() const
{
    return m_history.canJumpBackward();
}

// The current place is handed to the history so that jumpForward can return here. The jump itself
// is untracked, so it is not recorded a second time.
void DocumentView::jumpBackward()
{
    const QPointF position = currentPosition();
    const std::optional<HistoryEntry> entry
        = m_history.jumpBackward({m_currentPage, position.x(), position.y()});
    if (entry) {
        jumpToPage(entry->page, false, entry->left, entry->top);
        emit canJumpChanged(canJumpBackward(), canJumpForward());
    }
}

bool DocumentView::canJumpForward() const
{
    return m_history.canJumpForward();
}

// The mirror of jumpBackward: the current place becomes the most recent place left.
void DocumentView::jumpForward()
{
    const QPointF position = currentPosition();
    const std::optional<HistoryEntry> entry
        = m_history.jumpForward({m_currentPage, position.x(), position.y()});
    if (entry) {
        jumpToPage(entry->page, false, entry->left, entry->top);
        emit canJumpChanged(canJumpBackward(), canJumpForward());
    }
}

// The position is read before the scroll bar policy changes and is restored afterwards; the new
// mode is then announced and stored in the settings.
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

// Out-of-range and unchanged modes are ignored. The current page is remapped through the new
// layout, with an untracked signal only if it changes; below 1 there is no page yet. Afterwards
// the view shows that page's top-left corner rather than the old position.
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

// Unlike a layout change, a new scale mode keeps the reading position across the relayout.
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

// The factor is stored and saved in every mode, but it only triggers a relayout while
// ScaleFactorMode is active, because the fit modes size the pages themselves.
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

// In the fit modes, the scale actually in use is read from the current page item's render
// parameters. Without a valid current page, the stored factor is returned instead.
qreal DocumentView::effectiveScaleFactor() const
{
    if (m_scaleMode == ScaleFactorMode || m_currentPage < 1 || m_currentPage > m_pageItems.size()) {
        return m_scaleFactor;
    }
    return m_pageItems.at(m_currentPage - 1)->renderParameters().scaleFactor();
}

// The factor is set before the mode. From a fit mode, setScaleFactor only stores the factor and
// setScaleMode then lays out once; already in ScaleFactorMode, setScaleMode returns early and
// setScaleFactor has done the relayout.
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

// There is no check for an unchanged rotation, so every call lays out again and scrolls to the
// current page's top-left corner.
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

// Turns one page's own rotation, stored at its 0-based index. The pages are laid out whatever
// readRowPageSizes returns, and the view scrolls back to the position it had.
void DocumentView::rotatePage(int page, int quarterTurns)
{
    if (page < 1 || page > m_pageRotations.size()) {
        return;
    }
    m_pageRotations[page - 1] = rotated(m_pageRotations.at(page - 1), quarterTurns);
    const QPointF position = currentPosition();
    readRowPageSizes(page - 1);
    layoutPages();
    scrollToPage(position.x(), position.y(), false, page);
}

// Does nothing before there is a current page or any page items. The layout chooses the range
// around the current page, and prefetchAround starts a render for each 1-based page it chooses.
void DocumentView::onPrefetchTimeout()
{
    if (m_currentPage < 1 || m_pageItems.isEmpty()) {
        return;
    }
    const QPair<int, int> range = m_layout->prefetchRange(m_currentPage, numberOfPages());
    prefetchAround(m_currentPage, range.first, range.second,
                   [this](int page) { return m_pageItems.at(page - 1)->startRender(true); });
}

} // namespace zelmora
