#pragma once

#include "viewer/model/link.h"

namespace Poppler {
class LinkDestination;
}

namespace zelmora::Model {

// Sets `left` and `top` of the link from the destination: each clamped into 0..1 when the
// destination changes it, else NaN. The page is the caller's business, since outline entries and
// links bound it differently.
void setTargetPosition(Link& link, const Poppler::LinkDestination& destination);

} // namespace zelmora::Model
