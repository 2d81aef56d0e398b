/*
 * Times the render pipeline through a PipelineView made afresh for each measurement on the
 * Pipeline's counting pages. Each measurement notes the log's count before its work and slices the
 * log from there, so it returns only the renders recorded since. Memory is sampled while the view,
 * and so its pixmaps, still exists. measureZoom keeps each level's renders apart, so that the way
 * back can be set against the renders that first drew the levels it returns to.
 */
#include "bench/pipelinemeasurements.h"

#include "bench/benchdocuments.h"
#include "bench/countingpage.h"
#include "bench/pipelineview.h"
#include "viewer/render/pixmapcache.h"

namespace zelmora::Bench {

namespace {

// Concatenates the request lists in [begin, end) in order; an empty range gives an empty list.
Requests joined(std::vector<Requests>::const_iterator begin,
                std::vector<Requests>::const_iterator end)
{
    Requests all;
    for (auto part = begin; part != end; ++part) {
        all.insert(all.end(), part->begin(), part->end());
    }
    return all;
}

// Taken while a view still holds its pixmaps.
void sampleMemory(Pipeline& pipeline)
{
    pipeline.peakResidentKiB = qMax(pipeline.peakResidentKiB, processStatusKiB("VmRSS"));
    pipeline.peakCacheKiB = qMax(pipeline.peakCacheKiB, qint64(pixmapCache().totalCost()));
}

// Sets the scale factor on all pages, keeps the top of the first page in view and waits until it
// is drawn; the seconds taken, negative when it was not drawn.
double zoomTo(PipelineView& view, qreal scaleFactor)
{
    return timedSeconds([&]() {
        view.setScaleFactor(scaleFactor);
        view.scrollToPage(0);
        return view.waitUntilDrawn();
    });
}

} // namespace

Pipeline::Pipeline(const std::vector<Model::Page*>& modelPages, const QSize& viewportSize)
    : viewportSize(viewportSize)
{
    for (std::size_t index = 0; index < modelPages.size(); ++index) {
        countingPages.push_back(
            std::make_unique<CountingPage>(modelPages[index], int(index), &log));
        pages.push_back(countingPages.back().get());
    }
}

Pipeline::~Pipeline() = default;

Stretch measureFirstPaint(Pipeline& pipeline)
{
    PipelineView view(pipeline.pages, &pipeline.log, pipeline.viewportSize);
    view.fitToWidth();
    // Counted before show, since showing already starts the first renders.
    const int first = pipeline.log.count();
    Stretch stretch;
    stretch.seconds = timedSeconds([&]() { return view.show() && view.waitUntilDrawn(); });
    stretch.requests = pipeline.log.requests(first);
    sampleMemory(pipeline);
    return stretch;
}

Stretch measurePagePass(Pipeline& pipeline)
{
    PipelineView view(pipeline.pages, &pipeline.log, pipeline.viewportSize);
    view.fitToWidth();
    // Showing is not timed here; only the scrolls count. A failure on any page returns a default
    // Stretch, whose negative seconds mark it.
    if (!view.show()) {
        return {};
    }
    const int first = pipeline.log.count();
    Stretch stretch;
    // The default of -1 would mark failure, so the sum over pages starts from zero.
    stretch.seconds = 0.0;
    for (int index = 0; index < int(pipeline.pages.size()); ++index) {
        const double seconds = timedSeconds([&]() {
            view.scrollToPage(index);
            return view.waitUntilDrawn();
        });
        if (seconds < 0.0) {
            return {};
        }
        stretch.seconds += seconds;
    }
    stretch.requests = pipeline.log.requests(first);
    sampleMemory(pipeline);
    return stretch;
}

ZoomResult measureZoom(Pipeline& pipeline, int steps, qreal factor, WayBack wayBack)
{
    PipelineView view(pipeline.pages, &pipeline.log, pipeline.viewportSize);
    view.fitToWidth();
    int first = pipeline.log.count();
    if (!view.show() || !view.waitUntilDrawn()) {
        return {};
    }

    // The renders and the scale factor of every level, from the fitted one up.
    std::vector<Requests> levels {pipeline.log.requests(first)};
    std::vector<qreal> scaleFactors {view.scaleFactor(0)};
    ZoomResult result;
    result.zoomIn.seconds = 0.0;
    for (int step = 1; step <= steps; ++step) {
        first = pipeline.log.count();
        // Each level multiplies the last: a fitted 0.8 with factor 1.25 gives 1.0, 1.25, 1.5625
        // and so on.
        const qreal scaleFactor = scaleFactors.back() * factor;
        const double seconds = zoomTo(view, scaleFactor);
        if (seconds < 0.0) {
            return {};
        }
        result.zoomIn.seconds += seconds;
        levels.push_back(pipeline.log.requests(first));
        scaleFactors.push_back(scaleFactor);
    }
    // The way in leaves out level 0, the initial paint. levelsBack leaves out the top level, which
    // the way back never returns to. With 5 steps it holds levels 0 to 4.
    result.zoomIn.requests = joined(levels.begin() + 1, levels.end());
    result.levelsBack = joined(levels.begin(), levels.end() - 1);

    first = pipeline.log.count();
    qreal scaleFactor = scaleFactors.back();
    result.zoomBack.seconds = 0.0;
    // The way back visits levels steps-1 down to 0. Repeated division can differ in the last bits
    // from the factors that were multiplied on the way in.
    for (int step = steps - 1; step >= 0; --step) {
        const qreal wayIn = scaleFactors[std::size_t(step)];
        scaleFactor = wayBack == WayBack::Dividing ? scaleFactor / factor : wayIn;
        const double seconds = zoomTo(view, scaleFactor);
        if (seconds < 0.0) {
            return {};
        }
        result.zoomBack.seconds += seconds;
        // The comparison is exact on purpose, so that only a bit-for-bit equal factor counts.
        if (scaleFactor == wayIn) {
            ++result.exactScaleFactors;
        }
    }
    result.zoomBack.requests = pipeline.log.requests(first);
    sampleMemory(pipeline);
    return result;
}

} // namespace zelmora::Bench
