/*
 * Maps a Poppler destination's left and top to link positions.
 */
#include "viewer/model/pdf/pdfdestination.h"

#include <poppler-link.h>

namespace zelmora::Model {

namespace {

qreal position(bool changes, double value)
{
    // Example: 1.3 becomes 1.0. NaN marks a coordinate that the destination keeps unchanged.
    return changes ? qBound(0.0, value, 1.0) : std::numeric_limits<qreal>::quiet_NaN();
}

} // namespace

void setTargetPosition(Link& link, const Poppler::LinkDestination& destination)
{
    link.left = position(destination.isChangeLeft(), destination.left());
    link.top = position(destination.isChangeTop(), destination.top());
}

} // namespace zelmora::Model
