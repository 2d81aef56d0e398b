/*
 * Lays out one page per row, each centred on x = 0, and steps through 1-based page numbers one at
 * a time, clamped to 1..count.
 */
#include "viewer/singlepagelayout.h"

#include <QGraphicsItem>

namespace zelmora {

LayoutMode SinglePageLayout::layoutMode() const
{
    return SinglePageMode;
}

int SinglePageLayout::currentPage(int page) const
{
    return page;
}

int SinglePageLayout::previousPage(int page) const
{
    return qMax(1, page - 1);
}

int SinglePageLayout::nextPage(int page, int count) const
{
    return qMin(page + 1, count);
}

QPair<int, int> SinglePageLayout::prefetchRange(int page, int count) const
{
    const qint64 distance = prefetchDistance();
    // Prefetches half the distance behind and the full distance ahead; e.g. distance 4 at page 10
    // of 12 gives pages 8 to 12.
    return {int(qMax<qint64>(1, page - distance / 2)), int(qMin<qint64>(count, page + distance))};
}

int SinglePageLayout::leftIndex(int index) const
{
    return index;
}

int SinglePageLayout::rightIndex(int index, int) const
{
    return index;
}

qreal SinglePageLayout::availableWidth(int viewportWidth) const
{
    // Reserves the viewport margin and one spacing on each side of the page.
    return viewportWidth - ViewportMargin - 2.0 * pageSpacing();
}

void SinglePageLayout::arrangeItems(const QList<PageItem*>& items, bool, qreal& left, qreal& right,
                                    qreal& height) const
{
    const qreal spacing = pageSpacing();

    arrangeRows(items, height, [&](const RowItem& row) {
        const qreal halfWidth = row.bounds.width() / 2.0;

        // Shifts the item so the centre of its bounds sits on x = 0 and their top on the row's
        // top.
        row.item->setPos(-row.bounds.left() - halfWidth, row.top - row.bounds.top());

        left = qMin(left, -halfWidth - spacing);
        right = qMax(right, halfWidth + spacing);
    });
}

} // namespace zelmora
