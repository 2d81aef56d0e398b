/*
 * Arranges pages in rows of pagesPerRow pages. Page numbers are 1-based and item indices are
 * 0-based, and the start of a row is found from the remainder against the row width. Sums of a
 * page and a row length are computed in 64 bits and clamped before they are narrowed back to int.
 */
#include "viewer/multiplepageslayout.h"

namespace zelmora {

LayoutMode MultiplePagesLayout::layoutMode() const
{
    return MultiplePagesMode;
}

int MultiplePagesLayout::currentPage(int page) const
{
    // Returns the first page of the row holding the page. With 3 per row, page 5 gives 5 - (4 % 3)
    // = 4, the first of pages 4 to 6.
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
    // Looks back half the distance in rows and ahead the full distance plus one row. With page 4,
    // 3 per row and distance 4, the range is max(1, 4 - 6) = 1 to min(count, 4 + 15 - 1) = 18.
    return {int(qMax<qint64>(1, page - perRow * (distance / 2))),
            int(qMin<qint64>(count, page + perRow * (distance + 1) - 1))};
}

int MultiplePagesLayout::leftIndex(int index) const
{
    // With 3 per row, index 5 maps to 3, the first index of its row.
    return index - index % pagesPerRow();
}

int MultiplePagesLayout::rightIndex(int index, int count) const
{
    const int perRow = pagesPerRow();
    // Returns the last index of the row, cut short by the item count. Index 5 with 3 per row gives
    // min(6, count) - 1, which is 5, or 4 when count is 5.
    return int(qMin<qint64>(qint64(index) + perRow - index % perRow, count)) - 1;
}

qreal MultiplePagesLayout::availableWidth(int viewportWidth) const
{
    const qreal perRow = pagesPerRow();
    // Gives each page an equal share of the viewport after the margin and the perRow + 1 gaps that
    // surround and separate the pages.
    return (viewportWidth - ViewportMargin - (perRow + 1.0) * pageSpacing()) / perRow;
}

void MultiplePagesLayout::arrangeItems(const QList<PageItem*>& items, bool rightToLeft, qreal& left,
                                       qreal& right, qreal& height) const
{
    const qreal spacing = pageSpacing();

    arrangeRows(items, height, [&](const RowItem& row) {
        if (rightToLeft) {
            putRightEdge(row.item, row.bounds, right - spacing, row.top);
            right -= row.bounds.width() + spacing;
        } else {
            putLeftEdge(row.item, row.bounds, left + spacing, row.top);
            left += row.bounds.width() + spacing;
        }

        // At the end of a row, the opposite edge keeps the widest extent reached by any row, and
        // the cursor returns to 0 for the next row.
        if (row.last) {
            if (rightToLeft) {
                left = qMin(left, right - spacing);
                right = 0.0;
            } else {
                right = qMax(right, left + spacing);
                left = 0.0;
            }
        }
    });
}

} // namespace zelmora
