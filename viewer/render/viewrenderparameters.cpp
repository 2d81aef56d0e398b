/*
 * Fills a render-parameter record field by field from the device's logical resolution and pixel
 * ratio and the caller's scale factor, rotation and flags.
 */
#include "viewer/render/viewrenderparameters.h"

#include <QPaintDevice>

namespace zelmora {

RenderParameters viewRenderParameters(const QPaintDevice& device, bool useDevicePixelRatio,
                                      qreal scaleFactor, Rotation rotation, RenderFlags flags)
{
    RenderParameters parameters;
    parameters.setResolutionX(device.logicalDpiX());
    parameters.setResolutionY(device.logicalDpiY());
    // With the ratio turned off the record holds 1.0, even when the device reports 2.0 on a
    // high-density screen.
    parameters.setDevicePixelRatio(useDevicePixelRatio ? device.devicePixelRatioF() : 1.0);
    parameters.setScaleFactor(scaleFactor);
    parameters.setRotation(rotation);
    parameters.setFlags(flags);
    return parameters;
}

} // namespace zelmora
