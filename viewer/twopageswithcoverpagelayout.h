#pragma once

#include "viewer/twopageslayout.h"

namespace zelmora {

// Two pages per row after a lone cover page: rows are (0), (1, 2), (3, 4), ..., so an even count
// leaves the last item alone. Ownership, threading and units as for DocumentLayout.
class TwoPagesWithCoverPageLayout : public TwoPagesLayout
{
public:
    TwoPagesWithCoverPageLayout() = default;

    LayoutMode layoutMode() const override;

    int leftIndex(int index) const override;
    int rightIndex(int index, int count) const override;
};

} // namespace zelmora
