/*
 * Each function reads the settings section on every call, so a changed zoom factor or changed
 * limits take effect at the next zoom.
 */
#include "viewer/zoomsteps.h"

#include "viewer/render/settings.h"

#include <QSizeF>

namespace zelmora {

namespace {

const Settings::DocumentViewSection& settings()
{
    return Settings::instance()->documentView();
}

} // namespace

qreal zoomedIn(qreal scaleFactor)
{
    // With a zoom factor of 1.5 and a maximum of 4, scale 2 becomes 3, and 3 becomes 4.5, which is
    // clamped to 4.
    return qMin(settings().maximumScaleFactor(), settings().zoomFactor() * scaleFactor);
}

qreal zoomedOut(qreal scaleFactor)
{
    return qMax(settings().minimumScaleFactor(), scaleFactor / settings().zoomFactor());
}

bool acceptsScaleFactor(qreal scaleFactor, qreal present)
{
    // A value fuzzily equal to the present one is refused, so a step that changes nothing is not
    // taken.
    return !qFuzzyCompare(scaleFactor, present) && scaleFactor >= settings().minimumScaleFactor()
        && scaleFactor <= settings().maximumScaleFactor();
}

qreal fittedScaleFactor(ScaleMode scaleMode, const QSizeF& displayedSize, const QSizeF& available,
                        qreal scaleFactor)
{
    if (scaleMode == FitToPageWidthMode) {
        return available.width() / displayedSize.width();
    }
    if (scaleMode == FitToPageSizeMode) {
        // The smaller ratio makes both sides fit: 800 by 600 available for a 400 by 600 page gives
        // min(1, 2), which is 1.
        return qMin(available.height() / displayedSize.height(),
                    available.width() / displayedSize.width());
    }
    return scaleFactor;
}

} // namespace zelmora
