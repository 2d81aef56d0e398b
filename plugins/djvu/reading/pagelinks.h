#pragma once

#include "plugins/djvu/pdfwriter/convertedpage.h"

#include <vector>

class DjvuDocument;
class PageTargets;

// The hyperlinks of one page's annotations (its map areas), as links of the converted page: a
// rectangle keeps its place, any other shape (oval, polygon, line, text box) takes its bounding
// rectangle; a link to a page the document lacks, or with no target, is left out. DjVu
// coordinates are the page's pixels from its bottom-left corner, scaled here by pointsPerPixel.
//
// Runs on the thread that owns the document; the caller holds expressionLock().
std::vector<ConvertedLink> readPageLinks(DjvuDocument& document, int pageIndex,
                                         const PageTargets& targets, double pointsPerPixel);
