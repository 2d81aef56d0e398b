#pragma once

#include "viewer/documentlayout.h"

namespace zelmora {

// One page per row, each centred on x = 0. Ownership, threading and units as for DocumentLayout.
class SinglePageLayout : public DocumentLayout
{
public:
    SinglePageLayout() = default;

    LayoutMode layoutMode() const override;

    int currentPage(int page) const override;
    int previousPage(int page) const override;
    int nextPage(int page, int count) const override;
    QPair<int, int> prefetchRange(int page, int count) const override;

    int leftIndex(int index) const override;
    int rightIndex(int index, int count) const override;

    qreal availableWidth(int viewportWidth) const override;

    // rightToLeft has no effect: a lone page is centred either way.
    void arrangeItems(const QList<PageItem*>& items, bool rightToLeft, qreal& left, qreal& right,
                      qreal& height) const override;
};

} // namespace zelmora
