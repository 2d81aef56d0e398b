#pragma once

#include "viewer/documentlayout.h"

namespace zelmora {

// A configurable number of pages per row, rows starting at index 0 and growing from x = 0 to the
// right (to the left when right to left); the last row may be shorter. Ownership, threading and
// units as for DocumentLayout.
class MultiplePagesLayout : public DocumentLayout
{
public:
    MultiplePagesLayout() = default;

    LayoutMode layoutMode() const override;

    int currentPage(int page) const override;
    int previousPage(int page) const override;
    // Moves a full row ahead from the given page, which need not start its row; the view aligns
    // the result through currentPage.
    int nextPage(int page, int count) const override;
    QPair<int, int> prefetchRange(int page, int count) const override;

    int leftIndex(int index) const override;
    int rightIndex(int index, int count) const override;

    qreal availableWidth(int viewportWidth) const override;

    // Uses `left` (or `right` when right to left) as the running cursor of the current row, which
    // is why the view passes both as 0.
    void arrangeItems(const QList<PageItem*>& items, bool rightToLeft, qreal& left, qreal& right,
                      qreal& height) const override;
};

} // namespace zelmora
