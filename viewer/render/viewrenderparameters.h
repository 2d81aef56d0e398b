#pragma once

#include "viewer/model/global.h"
#include "viewer/render/renderparameters.h"

class QPaintDevice;

namespace zelmora {

// The render parameters with which a view draws its pages on `device` (the view's widget): the
// device's logical resolution, its device pixel ratio when `useDevicePixelRatio` holds (1
// otherwise), and the view's scale factor, rotation and render flags. The record has data of its
// own. GUI thread only, as the device is a widget.
RenderParameters viewRenderParameters(const QPaintDevice& device, bool useDevicePixelRatio,
                                      qreal scaleFactor, Rotation rotation, RenderFlags flags);

} // namespace zelmora
