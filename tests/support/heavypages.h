#pragma once

#include <QByteArray>

namespace zelmora::Test::HeavyPages {

// Whole PDF files of one page (unless said otherwise) in the shapes that real tools write for
// heavy pages, made at test time since they run to megabytes.

// matplotlib's scatter(x, y, s=1) and plot(x, y, '.'): one marker form of thirteen operators,
// drawn at each point after a cm that moves to it, under a title.
QByteArray markerPlot(int markers);
// R's plot(x, y, pch = "."): a one-point rectangle filled at each point.
QByteArray pointRectangles(int points);
// One line through all the points of a random walk across the page, as R draws a long series.
QByteArray polyline(int points);
// An A0 map of labels "Place n" at 3 pt, in rows; up to 75,000 fit. In Helvetica, or in a Type 3
// font whose glyphs are outlines of some forty curves, as matplotlib writes them.
QByteArray labelMap(int labels, bool type3 = false);
// An A3 page of distinct 4 x 4 images, each drawn once.
QByteArray imageMosaic(int images);

// Pages that make Poppler run a form millions of times where a reading of the page other than
// Poppler's would find nothing of it: `page` is the page that holds the work.
enum class Hostile {
    // An inner node of the page tree says it holds no page, and holds the first.
    LyingNodeCount,
    // The root says /Count 1.0.
    RealRootCount,
    // An annotation's normal appearances are of one state, and it names none.
    SingleStateAppearance,
    // An inline image's data runs into its EI.
    DataTouchingImageEnd,
    // A graphics state set a thousand times has a soft mask whose group draws the forms.
    SoftMaskGroup,
    // A Type 3 glyph draws the forms, and the page shows it.
    Type3Glyph,
    // A TJ array of more numbers than Poppler can hold.
    HugeTextArray,
};

QByteArray hostile(Hostile shape);

} // namespace zelmora::Test::HeavyPages
