#pragma once

#include "bench/renderlog.h"

#include <memory>
#include <vector>

#include <QSize>

namespace zelmora {

namespace Model {
class Page;
}

namespace Bench {

class CountingPage;

using Requests = std::vector<RenderRequest>;

// The pages as the pipeline sees them: counting stand-ins for the model pages, all recording
// into one log. Owns the stand-ins; the model pages must outlive it.
struct Pipeline
{
    Pipeline(const std::vector<Model::Page*>& modelPages, const QSize& viewportSize);
    ~Pipeline();

    const QSize viewportSize;
    RenderLog log;
    std::vector<std::unique_ptr<CountingPage>> countingPages;
    std::vector<Model::Page*> pages;
    // The most seen while a view held its pixmaps.
    qint64 peakResidentKiB = 0;
    qint64 peakCacheKiB = 0;
};

// Time and renders of one measured stretch of pipeline work; a negative time when the visible
// pages were not drawn.
struct Stretch
{
    double seconds = -1.0;
    Requests requests;
};

struct ZoomResult
{
    Stretch zoomIn;
    Stretch zoomBack;
    // The renders that first drew the levels that the way back returns to.
    Requests levelsBack;
    // How many scale factors of the way back equal those of the way in bit for bit.
    int exactScaleFactors = 0;
};

enum class WayBack {
    // Divides the present scale factor by the zoom factor, as the view's zoom-out command does.
    Dividing,
    // Returns to the very scale factors of the way in.
    ExactFactors,
};

// Each measurement makes a view of its own on the pipeline's pages, so that the pixmap cache
// starts without any of its pages, and destroys it afterwards.

// From showing the view until the visible pages are drawn.
Stretch measureFirstPaint(Pipeline& pipeline);
// Scrolls the top of every page into view in turn, each time until it is drawn.
Stretch measurePagePass(Pipeline& pipeline);
// Zooms in `steps` times by `factor` on the top of the first page, then back to where it started.
ZoomResult measureZoom(Pipeline& pipeline, int steps, qreal factor, WayBack wayBack);

} // namespace Bench

} // namespace zelmora
