// The one place that knows every layout, so that the base class need not include its subclasses.

#include "viewer/documentlayout.h"
#include "viewer/multiplepageslayout.h"
#include "viewer/singlepagelayout.h"
#include "viewer/twopageslayout.h"
#include "viewer/twopageswithcoverpagelayout.h"

namespace zelmora {

std::unique_ptr<DocumentLayout> DocumentLayout::fromLayoutMode(int mode)
{
    switch (mode) {
    case TwoPagesMode:
        return std::make_unique<TwoPagesLayout>();
    case TwoPagesWithCoverPageMode:
        return std::make_unique<TwoPagesWithCoverPageLayout>();
    case MultiplePagesMode:
        return std::make_unique<MultiplePagesLayout>();
    default:
        return std::make_unique<SinglePageLayout>();
    }
}

} // namespace zelmora
