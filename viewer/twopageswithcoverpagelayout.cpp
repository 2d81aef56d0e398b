/*
 * Pairs items (1, 2), (3, 4), … after a lone cover at index 0.
 */
#include "viewer/twopageswithcoverpagelayout.h"

namespace zelmora {

LayoutMode TwoPagesWithCoverPageLayout::layoutMode() const
{
    return TwoPagesWithCoverPageMode;
}

int TwoPagesWithCoverPageLayout::leftIndex(int index) const
{
    if (index == 0) {
        return 0;
    }
    return index % 2 != 0 ? index : index - 1;
}

int TwoPagesWithCoverPageLayout::rightIndex(int index, int count) const
{
    // E.g. count 4: index 3 is odd, 3 + 1 = 4, clamped to 3, so the last item stands alone.
    return qMin(count - 1, index % 2 == 0 ? index : index + 1);
}

} // namespace zelmora
