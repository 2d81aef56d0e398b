/*
 * Decides whether the page items that a graphics view shows are fully covered by pixmaps in the
 * pixmap cache, and waits in the event loop until they are. An event filter on the viewport counts
 * its paint events. waitUntilDrawn needs that count to rise and visiblePagesDrawn to hold before
 * it returns. visiblePagesDrawn clips the viewport's scene rectangle to each page item and passes
 * the result to isDrawn, which subtracts cached candidate tiles from it.
 */
#include "bench/drawnpages.h"

#include "viewer/render/pageitem.h"
#include "viewer/render/pixmapcache.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGraphicsView>
#include <QRegion>
#include <QTimer>

namespace zelmora::Bench {

DrawnPages::DrawnPages(QGraphicsView* view, TileRects tileRects)
    : m_view(view)
    , m_tileRects(std::move(tileRects))
{
    // A graphics view paints in its viewport widget, not in the view itself, so the filter watches
    // the viewport.
    m_view->viewport()->installEventFilter(this);
}

bool DrawnPages::waitUntilDrawn(Repaint repaint, int timeoutMilliseconds)
{
    // Taken before any forced repaint, so the paint that this call causes also counts as new.
    const int paintsBefore = m_paintCount;
    if (repaint == Repaint::Now) {
        m_view->viewport()->repaint();
    }

    // Tiles that wait repaint every 100 ms by themselves; this timer keeps the loop waking even
    // if something drawn were never noticed, so that the deadline always gets checked.
    QTimer wakeUp;
    wakeUp.start(100);
    const QDeadlineTimer deadline(timeoutMilliseconds);
    // Requiring a new paint keeps a state that was already drawn before the call from ending the
    // wait at once.
    while (m_paintCount == paintsBefore || !visiblePagesDrawn()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // WaitForMoreEvents blocks until an event arrives; the 100 ms timer makes sure one does.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool DrawnPages::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        ++m_paintCount;
    }
    // The event is never consumed, so the viewport still paints.
    return QObject::eventFilter(watched, event);
}

bool DrawnPages::visiblePagesDrawn() const
{
    const QRectF visible(m_view->mapToScene(QPoint(0, 0)), QSizeF(m_view->viewport()->size()));
    const QList<QGraphicsItem*> items
        = m_view->scene()->items(visible, Qt::IntersectsItemBoundingRect);
    for (const QGraphicsItem* graphicsItem : items) {
        // Items that are not page items, including those that are no graphics objects, are
        // skipped.
        const auto* item = qobject_cast<const PageItem*>(graphicsItem->toGraphicsObject());
        if (item == nullptr) {
            continue;
        }
        const QRectF bounds = item->uncroppedBoundingRect();
        const QRectF part = item->mapRectFromScene(visible).intersected(bounds);
        if (part.isEmpty()) {
            continue;
        }
        const QRect tileArea(0, 0, int(bounds.width()), int(bounds.height()));
        // The part is shifted so that the item's uncropped top-left corner is the origin, as
        // TileRects expects, rounded outwards and clipped to the page. With bounds at (10, 20) of
        // 600 × 800 and a part (10, 420, 600.5, 400), this gives (0, 400, 601, 400), clipped to
        // (0, 400, 600, 400).
        if (!isDrawn(*item, part.translated(-bounds.topLeft()).toAlignedRect() & tileArea)) {
            return false;
        }
    }
    return true;
}

bool DrawnPages::itemDrawn(const PageItem& item) const
{
    const QRectF bounds = item.uncroppedBoundingRect();
    return isDrawn(item, QRect(0, 0, int(bounds.width()), int(bounds.height())));
}

bool DrawnPages::isDrawn(const PageItem& item, const QRect& visibleRect) const
{
    const RenderParameters& parameters = item.renderParameters();
    const QRectF bounds = item.uncroppedBoundingRect();
    // The whole page is always a candidate, for a page drawn as a single pixmap.
    QList<QRect> candidates {QRect(0, 0, int(bounds.width()), int(bounds.height()))};
    if (m_tileRects) {
        candidates.append(m_tileRects(item));
    }

    // Each cached candidate is cut out of the region, and any pixel left uncovered means the page
    // is not drawn. Candidates that overlap or reach past visibleRect do no harm.
    QRegion uncovered(visibleRect);
    for (const QRect& rect : std::as_const(candidates)) {
        if (pixmapCache().contains(pixmapCacheKey(&item, parameters, rect))) {
            uncovered -= rect;
        }
    }
    return uncovered.isEmpty();
}

} // namespace zelmora::Bench
