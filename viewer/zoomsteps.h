#pragma once

#include <QtGlobal>

namespace zelmora {

// The zoom arithmetic that the document view and the presentation view share, over the zoom
// factor and the scale limits of the viewer settings. GUI thread only.

// One zoom step in or out from the scale factor, kept within the limits.
qreal zoomedIn(qreal scaleFactor);
qreal zoomedOut(qreal scaleFactor);

// Whether a view takes `scaleFactor` in place of `present`: it differs beyond the fuzzy
// tolerance and lies within the limits, which NaN never does.
bool acceptsScaleFactor(qreal scaleFactor, qreal present);

} // namespace zelmora
