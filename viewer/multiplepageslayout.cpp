#include "viewer/multiplepageslayout.h"

#include "viewer/render/pageitem.h"

namespace zelmora {

LayoutMode MultiplePagesLayout::layoutMode() const
{
    return MultiplePagesMode;
}

int MultiplePagesLayout::currentPage(int page) const
{
    return page - (page - 1) % pagesPerRow();
}

int MultiplePagesLayout::previousPage(int page) const
{
    return int(qMax<qint64>(1, qint64(page) - pagesPerRow()));
}

int MultiplePagesLayout::nextPage(int page, int count) const
{
    return int(qMin<qint64>(qint64(page) + pagesPerRow(), count));
}

QPair<int, int> MultiplePagesLayout::prefetchRange(int page, int count) const
{
    const qint64 perRow = pagesPerRow();
    const qint64 distance = prefetchDistance();
    return {int(qMax<qint64>(1, page - perRow * (distance / 2))),
            int(qMin<qint64>(count, page + perRow * (distance + 1) - 1))};
}

int MultiplePagesLayout::leftIndex(int index) const
{
    return index - index % pagesPerRow();
}

int MultiplePagesLayout::rightIndex(int index, int count) const
{
    const int perRow = pagesPerRow();
    return int(qMin<qint64>(qint64(index) + perRow - index % perRow, count)) - 1;
}

qreal MultiplePagesLayout::availableWidth(int viewportWidth) const
{
    const qreal perRow = pagesPerRow();
    return (viewportWidth - ViewportMargin - (perRow + 1.0) * pageSpacing()) / perRow;
}

void MultiplePagesLayout::arrangeItems(const QList<PageItem*>& items, bool rightToLeft, qreal& left,
                                       qreal& right, qreal& height) const
{
    const qreal spacing = pageSpacing();
    const int count = int(items.size());
    qreal rowHeight = 0.0;

    for (int index = 0; index < count; ++index) {
        QGraphicsItem* const item = items.at(index);
        const QRectF bounds = item->boundingRect();

        if (rightToLeft) {
            putRightEdge(item, bounds, right - spacing, height);
            right -= bounds.width() + spacing;
        } else {
            putLeftEdge(item, bounds, left + spacing, height);
            left += bounds.width() + spacing;
        }
        rowHeight = qMax(rowHeight, bounds.height());

        if (index == rightIndex(index, count)) {
            height += rowHeight + spacing;
            rowHeight = 0.0;

            if (rightToLeft) {
                left = qMin(left, right - spacing);
                right = 0.0;
            } else {
                right = qMax(right, left + spacing);
                left = 0.0;
            }
        }
    }
}

} // namespace zelmora
