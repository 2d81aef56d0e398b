#pragma once

#include "viewer/documentlayout.h"

namespace zelmora {

// Two pages per row, the first at the left of x = 0 and the second at its right (mirrored right
// to left); rows pair the items (0, 1), (2, 3), ..., so an odd count leaves the last item alone.
// Every row operation reaches the row structure only through leftIndex and rightIndex, which is
// all that layouts with other pairings override. Ownership, threading and units as for
// DocumentLayout.
class TwoPagesLayout : public DocumentLayout
{
public:
    TwoPagesLayout() = default;

    LayoutMode layoutMode() const override;

    int currentPage(int page) const final;
    int previousPage(int page) const final;
    int nextPage(int page, int count) const final;
    QPair<int, int> prefetchRange(int page, int count) const final;

    int leftIndex(int index) const override;
    int rightIndex(int index, int count) const override;

    qreal availableWidth(int viewportWidth) const final;

    void arrangeItems(const QList<PageItem*>& items, bool rightToLeft, qreal& left, qreal& right,
                      qreal& height) const final;
};

} // namespace zelmora
