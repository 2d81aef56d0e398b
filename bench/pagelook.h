#pragma once

#include <QString>

namespace zelmora::Bench {

// How far a converted PDF looks from the DjVu document it came from: its first, middle and last
// pages drawn by pdftoppm at a quarter of the DjVu page's resolution against the same pages drawn
// by ddjvu at that size (-subsample=4), as the mean difference of their colour channels (0 to
// 255) over the three pages, with ImageMagick. Drawing both at a quarter of the resolution
// smooths edges that the two renderers place half a pixel apart, which says nothing about what
// the PDF holds. Negative, with a message on standard error, when a tool fails.
double pageLookDifference(const QString& djvuPath, const QString& pdfPath, int pageCount,
                          int timeoutSeconds);

} // namespace zelmora::Bench
