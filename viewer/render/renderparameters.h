#pragma once

#include "viewer/model/global.h"

#include <QSharedDataPointer>

namespace zelmora {

class RenderParametersData;

// How a page is rendered: resolution in dots per inch, device pixel ratio, zoom, rotation and
// post-processing. An implicitly shared value: copies share one data object until one of them is
// written. A new record has every field zero; the neutral record is defaultRenderParameters().
//
// Copies may be handed to worker threads; each thread writes only its own copies.
class RenderParameters
{
public:
    RenderParameters();
    RenderParameters(const RenderParameters& other);
    RenderParameters& operator=(const RenderParameters& other);
    ~RenderParameters();

    int resolutionX() const;
    void setResolutionX(int resolutionX);
    int resolutionY() const;
    void setResolutionY(int resolutionY);
    qreal devicePixelRatio() const;
    void setDevicePixelRatio(qreal devicePixelRatio);
    qreal scaleFactor() const;
    void setScaleFactor(qreal scaleFactor);
    Rotation rotation() const;
    void setRotation(Rotation rotation);
    RenderFlags flags() const;
    void setFlags(RenderFlags flags);

    // Whether both refer to one data object.
    bool sharesDataWith(const RenderParameters& other) const;

private:
    QSharedDataPointer<RenderParametersData> d;
};

// Equal when sharing data, or when resolutions, rotation and flags are equal and device pixel
// ratio and scale factor are fuzzily equal.
bool operator==(const RenderParameters& lhs, const RenderParameters& rhs);
bool operator!=(const RenderParameters& lhs, const RenderParameters& rhs);

// 72 dpi, ratio 1, scale 1, no rotation, no flags. Made during static initialisation.
const RenderParameters& defaultRenderParameters();

} // namespace zelmora
