#include "viewer/twopageslayout.h"

namespace zelmora {

LayoutMode TwoPagesLayout::layoutMode() const
{
    return TwoPagesMode;
}

int TwoPagesLayout::currentPage(int page) const
{
    return page;
}

// The row's first index, taken as a page number and less one, is the first page of the previous
// row, since rows hold two pages.
int TwoPagesLayout::previousPage(int page) const
{
    return qMax(1, leftIndex(page - 1) - 1);
}

// The row's last index plus two is the page number of the next row's first page.
int TwoPagesLayout::nextPage(int page, int count) const
{
    return qMin(count, rightIndex(page - 1, count) + 2);
}

QPair<int, int> TwoPagesLayout::prefetchRange(int page, int count) const
{
    const qint64 distance = prefetchDistance();
    return {int(qMax<qint64>(1, page - distance)),
            int(qMin<qint64>(count, page + 2 * distance + 1))};
}

int TwoPagesLayout::leftIndex(int index) const
{
    return index % 2 != 0 ? index - 1 : index;
}

int TwoPagesLayout::rightIndex(int index, int count) const
{
    return qMin(count - 1, index % 2 == 0 ? index + 1 : index);
}

qreal TwoPagesLayout::availableWidth(int viewportWidth) const
{
    return (viewportWidth - ViewportMargin - 3.0 * pageSpacing()) / 2.0;
}

void TwoPagesLayout::arrangeItems(const QList<PageItem*>& items, bool rightToLeft, qreal& left,
                                  qreal& right, qreal& height) const
{
    const qreal spacing = pageSpacing();

    arrangeRows(items, height, [&](const RowItem& row) {
        const qreal extent = row.bounds.width() + 1.5 * spacing;

        // The first page goes left of x = 0 and the second right of it, mirrored right to left.
        if (row.first != rightToLeft) {
            putRightEdge(row.item, row.bounds, -spacing / 2.0, row.top);
            left = qMin(left, -extent);
        } else {
            putLeftEdge(row.item, row.bounds, spacing / 2.0, row.top);
            right = qMax(right, extent);
        }

        if (row.first && row.last) {
            right = qMax(right, spacing / 2.0);
        }
    });
}

} // namespace zelmora
