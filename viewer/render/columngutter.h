#pragma once

#include "viewer/render/textorder.h"

namespace zelmora {

// Finds two columns from the page's text as a whole: a vertical band at least as wide as the
// column gap (2.5 % of the text width, at least 1.2 median heights), within the middle 40 % of the
// text width, that no glyph crosses on a run of consecutive visual lines, where at least three
// lines hold text on both sides, the text on each side reaches over at least 0.3 of the text width,
// and the lines from the first to the last with text on both sides cover at least half the text
// height. Those lines are the region (the tallest one found); the split lies halfway between the
// left column's right edge and the right column's left edge on those lines. Short fragments, such
// as the page numbers of a contents page, then cannot hide the columns. One column when none is
// found.
ColumnSplit findColumnGutter(const QList<VisualLine>& lines, const QRectF& textRect,
                             double medianHeight);

} // namespace zelmora
