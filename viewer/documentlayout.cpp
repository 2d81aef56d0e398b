/*
 * Shared groundwork for the page layouts: reads the viewer settings each time a layout needs page
 * spacing, pages per row or prefetch distance, clamping the last two into usable ranges. It also
 * provides helpers that place an item by the edges of its bounding rectangle, and a row loop that
 * the row-based layouts drive with a callback to position each item. dominatesViewport decides
 * which page counts as current for a given visible rectangle.
 */
#include "viewer/documentlayout.h"

#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"

#include <QGraphicsItem>
#include <QRectF>

namespace zelmora {

// Fetched once, on first use, and shared by every layout for the rest of the program.
Settings* DocumentLayout::s_settings = nullptr;

DocumentLayout::DocumentLayout()
{
    // Fetches the settings at construction, so every later static query finds the pointer already
    // set.
    settings();
}

qreal DocumentLayout::availableHeight(int viewportHeight)
{
    // The spacing is taken once above and once below the page. For example, a viewport 800 pixels
    // high with a spacing of 5 leaves 790.
    return viewportHeight - 2.0 * pageSpacing();
}

qreal DocumentLayout::pageSpacing()
{
    return settings()->documentView().pageSpacing();
}

int DocumentLayout::pagesPerRow()
{
    return qMax(1, settings()->documentView().pagesPerRow());
}

int DocumentLayout::prefetchDistance()
{
    return qMax(0, settings()->documentView().prefetchDistance());
}

void DocumentLayout::putLeftEdge(QGraphicsItem* item, const QRectF& bounds, qreal x, qreal top)
{
    // Subtracting bounds.left() allows for a rectangle that does not start at the origin. With
    // bounds starting at (-10, -20), x = 0 and top = 0 give the position (10, 20).
    item->setPos(x - bounds.left(), top - bounds.top());
}

void DocumentLayout::putRightEdge(QGraphicsItem* item, const QRectF& bounds, qreal x, qreal top)
{
    // The right edge of bounds lies at pos.x + left + width, so this puts it exactly at x.
    item->setPos(x - bounds.width() - bounds.left(), top - bounds.top());
}

void DocumentLayout::arrangeRows(const QList<PageItem*>& items, qreal& height,
                                 const std::function<void(const RowItem&)>& place) const
{
    const qreal spacing = pageSpacing();
    const int count = int(items.size());
    qreal rowHeight = 0.0;

    for (int index = 0; index < count; ++index) {
        RowItem row;
        row.item = items.at(index);
        row.bounds = row.item->boundingRect();
        row.top = height;
        // An item both starts and ends its row when its row holds only it, as in a single-page
        // layout.
        row.first = index == leftIndex(index);
        row.last = index == rightIndex(index, count);
        place(row);

        // The tallest item so far decides the row height, and the first item of a row resets it.
        // Items 100 and 120 high with spacing 5 move height down by 125.
        rowHeight = row.first ? row.bounds.height() : qMax(rowHeight, row.bounds.height());
        if (row.last) {
            height += rowHeight + spacing;
        }
    }
}

Settings* DocumentLayout::settings()
{
    if (s_settings == nullptr) {
        s_settings = Settings::instance();
    }
    return s_settings;
}

bool dominatesViewport(const QRectF& visibleRect, const QRectF& pageRect)
{
    const qreal visibleHeight = visibleRect.intersected(pageRect).height();
    const qreal halfPageHeight = pageRect.height() / 2.0;

    // Only a visible area more than twice the page height takes this branch. With 1000 visible and
    // a page 300 high, the page needs 150 visible and its top within 150 of the visible top.
    if (visibleRect.height() > 2.0 * pageRect.height()) {
        const qreal topOffset = pageRect.top() - visibleRect.top();
        return visibleHeight >= halfPageHeight && -halfPageHeight <= topOffset
            && topOffset < halfPageHeight;
    }
    return visibleHeight >= visibleRect.height() / 2.0;
}

} // namespace zelmora
