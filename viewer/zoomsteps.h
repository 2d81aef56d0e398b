#pragma once

#include "viewer/model/global.h"

#include <QtGlobal>

class QSizeF;

namespace zelmora {

// The zoom arithmetic that the document view and the presentation view share, over the zoom
// factor and the scale limits of the viewer settings. GUI thread only.

// One zoom step in or out from the scale factor, kept within the limits.
qreal zoomedIn(qreal scaleFactor);
qreal zoomedOut(qreal scaleFactor);

// Whether a view takes `scaleFactor` in place of `present`: it differs beyond the fuzzy
// tolerance and lies within the limits, which NaN never does.
bool acceptsScaleFactor(qreal scaleFactor, qreal present);

// The scale factor of a page in the scale mode: in a fit mode the one at which the page, which
// shows at `displayedSize` at scale 1, takes the available width or fits the available size
// whole; otherwise `scaleFactor`. A page without extent gives an infinite or NaN factor, which
// the caller decides about.
qreal fittedScaleFactor(ScaleMode scaleMode, const QSizeF& displayedSize, const QSizeF& available,
                        qreal scaleFactor);

} // namespace zelmora
