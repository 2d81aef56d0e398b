#pragma once

#include <vector>

#include <QString>

namespace zelmora {

class DocumentView;

namespace Bench {

class DrawnPages;

// Paging through a document in the view.
struct ViewPaging
{
    // From the first page drawn until the last drawn; negative on failure.
    double seconds = -1.0;
    // Pixels per inch at which the view drew each page turned to, from the second page on.
    std::vector<double> resolutions;
};

// Shows the view's first page, waits until it is drawn, then turns to the next page until the
// last, each time waiting until the pages shown are drawn. The view must have a document open
// and be shown; `drawnPages` watches it.
ViewPaging measureViewPaging(DocumentView& view, DrawnPages& drawnPages, int timeoutMilliseconds);

// Loads the file with Poppler and renders its pages from the second on, one after another on
// this thread, each whole at the resolution given for it. Seconds from the first render to the
// last; negative on failure.
double measurePopplerPaging(const QString& filePath, const std::vector<double>& resolutions);

} // namespace Bench

} // namespace zelmora
