#pragma once

#include <QByteArray>

namespace zelmora::Test::PatternPages {

// Letter-sized PDF files of one page that paint with tiling patterns, each showing "Hello" in
// Helvetica at the top left, in black, before any pattern is chosen.

// Pages whose patterns Poppler repeats over some hundred million cells or more: it takes minutes
// or gigabytes to draw them, and draws the later cells one at a time, without stopping.
enum class Hostile {
    // Cells 0.05 pt apart fill the page.
    TinyCells,
    // The same, inside a form whose matrix shrinks cells 5 units apart to 0.05 pt.
    TinyCellsInShrunkForm,
    // The page chooses the pattern and a form that chooses no colour fills the page with it.
    PatternDrawnInForm,
    // A short line stroked with the pattern, 1000 pt wide.
    WideStroke,
    // An image mask stretched over the page, in the pattern: an XObject, and inline.
    ImageMask,
    InlineImageMask,
    // A text object shown in the pattern, which Poppler fills over the whole page.
    PatternText,
    // The page's rectangle is built before the pattern is chosen, and filled after.
    PathBeforePattern,
    // Cells one point apart whose matrix shears them 300 to 1, which Poppler counts over the box
    // of the page in the cells' space.
    ShearedCells,
    // A cell that draws a form three million times, repeated four times.
    HeavyCell,
    // A Type 3 glyph that fills its box with the pattern, shown once at 600 pt.
    GlyphPaintingThePattern,
    // A Type 3 glyph that fills its box, shown once at 600 pt in the pattern.
    GlyphShownInThePattern,
};
QByteArray hostile(Hostile shape);

// Pages in the shapes that real tools write.
enum class Real {
    // The page filled with dots 3 pt apart, as TikZ's "dots" pattern.
    DotsOverThePage,
    // 5,000 squares of 20 pt hatched with lines 4 pt apart, as a map's areas.
    HatchedAreas,
    // 100 bars with matplotlib's hatch: a cell of 72 pt holding the hatch's lines.
    HatchedBars,
    // 20 headlines shown in a pattern of 5 pt cells, each a text object of its own.
    PatternHeadlines,
    // The page filled with 3 pt cells turned by 45 degrees.
    TurnedCells,
};
QByteArray real(Real shape);

} // namespace zelmora::Test::PatternPages
