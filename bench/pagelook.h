#pragma once

#include <QString>

namespace zelmora::Bench {

// How far a converted PDF looks from the DjVu document it came from: its first, middle and last
// pages drawn by pdftoppm at the DjVu page's own resolution against the same pages drawn by
// ddjvu, both then averaged over squares of 4 x 4 pixels by ImageMagick, as the mean difference
// of their colour channels (0 to 255) over the three pages. The averaging smooths edges that the
// two renderers place half a pixel apart, which says nothing about what the PDF holds. Negative,
// with a message on standard error, when a tool fails.
double pageLookDifference(const QString& djvuPath, const QString& pdfPath, int pageCount,
                          int timeoutSeconds);

} // namespace zelmora::Bench
