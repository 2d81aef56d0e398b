#pragma once

#include "textorder.h"

namespace zelmora {

// Finds two columns from the page's text as a whole: a vertical band at least as wide as the
// column gap (2.5 % of the text width, at least 1.2 median heights), lying within the middle 40 %
// of the text width, that no glyph crosses on consecutive visual lines covering at least half the
// text height, with at least three of those lines holding text on both sides and the text on each
// side reaching over at least 0.3 of the text width. The split is the middle of the widest such
// band on the tallest such run of lines; the region is that run's extent. Short fragments, such as
// the page numbers of a contents page, then cannot hide the columns. One column when none is found.
ColumnSplit findColumnGutter(const QList<VisualLine>& lines, const QRectF& textRect,
                             double medianHeight);

} // namespace zelmora
