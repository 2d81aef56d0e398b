/*
 * Times paging forward one page at a time in a DocumentView, and the same rendering done directly
 * with Poppler. For each page from the second on, measureViewPaging records the effective
 * resolution at which the view drew it. measurePopplerPaging renders those pages at exactly those
 * resolutions, so both sides draw the same number of pixels.
 */
#include "bench/pagingmeasurements.h"

#include "bench/benchdocuments.h"
#include "bench/benchview.h"
#include "bench/drawnpages.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <cstdio>

#include <QImage>

#include <poppler-qt6.h>

namespace zelmora::Bench {

ViewPaging measureViewPaging(DocumentView& view, DrawnPages& drawnPages, int timeoutMilliseconds)
{
    // Drawing the first page with a forced repaint before the loop keeps it out of the timing.
    view.firstPage();
    if (!drawnPages.waitUntilDrawn(DrawnPages::Repaint::Now, timeoutMilliseconds)) {
        return {};
    }

    ViewPaging result;
    // A document of one page gives 0 s and no resolutions.
    result.seconds = 0.0;
    for (int page = 2; page <= view.numberOfPages(); ++page) {
        const double seconds = timedSeconds([&]() {
            view.nextPage();
            // A page that did not become current fails at once. Scheduled requires the view to
            // paint by itself after nextPage.
            return view.currentPage() == page
                && drawnPages.waitUntilDrawn(DrawnPages::Repaint::Scheduled, timeoutMilliseconds);
        });
        if (seconds < 0.0) {
            std::fprintf(stderr, "the view did not draw page %d\n", page);
            return {};
        }
        result.seconds += seconds;
        // Looked up outside the timing: the scene is searched for the item.
        const PageItem* item = pageItem(view, page - 1);
        if (item == nullptr) {
            return {};
        }
        const RenderParameters& parameters = item->renderParameters();
        // Effective pixels per inch of this page, in the order that measurePopplerPaging reads
        // them.
        result.resolutions.push_back(parameters.resolutionX() * parameters.devicePixelRatio()
                                     * parameters.scaleFactor());
    }
    return result;
}

double measurePopplerPaging(const QString& filePath, const std::vector<double>& resolutions)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(filePath);
    // There is one resolution per page from the second on, so a file with any other page count is
    // refused.
    if (!document || document->isLocked() || document->numPages() != int(resolutions.size()) + 1) {
        return -1.0;
    }
    applyDefaultRenderHints(*document);
    // Only the rendering is timed; loading the document and applying the hints come before.
    return timedSeconds([&]() {
        for (std::size_t index = 0; index < resolutions.size(); ++index) {
            // Entry 0 of the resolutions belongs to page 2, which is Poppler's page index 1.
            const std::unique_ptr<Poppler::Page> page = document->page(int(index) + 1);
            const qreal resolution = resolutions[index];
            if (!page || page->renderToImage(resolution, resolution).isNull()) {
                return false;
            }
        }
        return true;
    });
}

} // namespace zelmora::Bench
