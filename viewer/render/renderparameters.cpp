/*
 * Implements RenderParameters as an implicitly shared value over one RenderParametersData. Getters
 * read through the shared pointer, and setters write through it, so a copy that still shares its
 * data detaches before the write and other copies keep their values. Equality first checks for
 * shared data, then compares field by field. The neutral record is built once, through the
 * setters, on first use.
 */
#include "viewer/render/renderparameters.h"

#include <QSharedData>

namespace zelmora {

// The fields a new record starts with: zero resolutions, ratio and scale, no rotation and no
// flags.
class RenderParametersData : public QSharedData
{
public:
    int resolutionX = 0;
    int resolutionY = 0;
    qreal devicePixelRatio = 0.0;
    qreal scaleFactor = 0.0;
    Rotation rotation = Rotation0;
    RenderFlags flags;
};

namespace {

// A new record is all zeros, so each field is set here explicitly to give the neutral 72 dpi,
// ratio 1, scale 1 record.
RenderParameters makeDefaultRenderParameters()
{
    RenderParameters parameters;
    parameters.setResolutionX(72);
    parameters.setResolutionY(72);
    parameters.setDevicePixelRatio(1.0);
    parameters.setScaleFactor(1.0);
    parameters.setRotation(Rotation0);
    parameters.setFlags({});
    return parameters;
}

} // namespace

RenderParameters::RenderParameters()
    : d(new RenderParametersData)
{ }

RenderParameters::RenderParameters(const RenderParameters& other) = default;
RenderParameters& RenderParameters::operator=(const RenderParameters& other) = default;
RenderParameters::~RenderParameters() = default;

int RenderParameters::resolutionX() const
{
    return d->resolutionX;
}

// The non-const access through d detaches first, so a copy made earlier keeps its old resolution;
// the same holds for every setter below.
void RenderParameters::setResolutionX(int resolutionX)
{
    d->resolutionX = resolutionX;
}

int RenderParameters::resolutionY() const
{
    return d->resolutionY;
}

void RenderParameters::setResolutionY(int resolutionY)
{
    d->resolutionY = resolutionY;
}

qreal RenderParameters::devicePixelRatio() const
{
    return d->devicePixelRatio;
}

void RenderParameters::setDevicePixelRatio(qreal devicePixelRatio)
{
    d->devicePixelRatio = devicePixelRatio;
}

qreal RenderParameters::scaleFactor() const
{
    return d->scaleFactor;
}

void RenderParameters::setScaleFactor(qreal scaleFactor)
{
    d->scaleFactor = scaleFactor;
}

Rotation RenderParameters::rotation() const
{
    return d->rotation;
}

void RenderParameters::setRotation(Rotation rotation)
{
    d->rotation = rotation;
}

RenderFlags RenderParameters::flags() const
{
    return d->flags;
}

void RenderParameters::setFlags(RenderFlags flags)
{
    d->flags = flags;
}

bool RenderParameters::sharesDataWith(const RenderParameters& other) const
{
    return d.constData() == other.d.constData();
}

bool operator==(const RenderParameters& lhs, const RenderParameters& rhs)
{
    // Copies that were never written share one data object, so this answers without reading any
    // field.
    if (lhs.sharesDataWith(rhs)) {
        return true;
    }
    // The ratio and scale are compared with a relative tolerance, so 1.0 and 1.0 + 1e-13 are
    // equal, since 1e-13 × 1e12 = 0.1 ≤ 1.
    return lhs.resolutionX() == rhs.resolutionX() && lhs.resolutionY() == rhs.resolutionY()
        && lhs.rotation() == rhs.rotation() && lhs.flags() == rhs.flags()
        && qFuzzyCompare(lhs.devicePixelRatio(), rhs.devicePixelRatio())
        && qFuzzyCompare(lhs.scaleFactor(), rhs.scaleFactor());
}

bool operator!=(const RenderParameters& lhs, const RenderParameters& rhs)
{
    return !(lhs == rhs);
}

const RenderParameters& defaultRenderParameters()
{
    // A function-local static, so that other translation units may use it during their own static
    // initialisation; worker threads read it when their render tasks finish.
    static const RenderParameters parameters = makeDefaultRenderParameters();
    return parameters;
}

namespace {

// Made during static initialisation, before any thread but the main one exists.
[[maybe_unused]] const RenderParameters& s_defaultRenderParameters = defaultRenderParameters();

} // namespace

} // namespace zelmora
