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
// found, or when they are a table (isTableInOneColumn, running text at both ends of the region
// counting).
ColumnSplit findColumnGutter(const QList<VisualLine>& lines, const QRectF& textRect,
                             double medianHeight);

// The narrowest gap between two columns: 2.5 % of the text width, at least 1.2 median heights.
double minimumColumnGap(double textWidth, double medianHeight);

// Whether the two columns of `split` are rather a table or definition list set in one column,
// whose rows read across: running text of one column crosses the split on at least as many lines
// as hold text on both sides of it, or, with `surroundedIsTable`, both above and below the
// region. Running text is half the text wide at least and has no gap of the gutter's width near
// the split.
bool isTableInOneColumn(const QList<VisualLine>& lines, const ColumnSplit& split,
                        int linesWithBothSides, bool surroundedIsTable);

} // namespace zelmora
