// Drives the render pipeline as a document view does, with page items in a scene shown by a
// 1280 × 800 viewport at 96 dpi fitted to the page width, and times (a) the first paint until
// the visible pages are drawn, (b) a pass through the document page by page and (c) five zoom
// steps on the first page and back, once dividing the scale factor as the zoom-out command does
// and once returning to the very factors of the way in.
//
// Each is compared with the same renders made one after another by Poppler directly on this
// thread; the way back from zooming is compared with rendering its levels afresh, since it
// should come from the pixmap cache without any render. The table also shows how much of the
// pipeline's time was spent inside Model::Page::render and how many minor page faults (memory
// touched for the first time) a render took on either side.

#include "bench/benchdocuments.h"
#include "bench/benchenvironment.h"
#include "bench/pipelinemeasurements.h"
#include "bench/pipelineview.h"
#include "common/workpool.h"
#include "viewer/model/page.h"
#include "viewer/render/pixmapcache.h"

#include <cstdio>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QThreadPool>

#include <poppler-qt6.h>

namespace {

using namespace zelmora::Bench;

constexpr int rounds = 5;
constexpr QSize viewportSize(1280, 800);
constexpr int zoomSteps = 5;
constexpr qreal zoomFactor = 1.25;

// Poppler's side of one row: the same renders replayed one after another on this thread.
struct Replay
{
    double seconds = -1.0;
    qint64 minorFaults = 0;
    std::size_t renders = 0;
};

// One row of the table: the fastest round of each side, and the most renders any pipeline round
// made, so that a round that rendered more is not hidden behind a faster one.
struct Row
{
    Stretch pipeline;
    std::size_t mostRenders = 0;
    Replay poppler;

    bool add(const Stretch& round)
    {
        if (round.seconds < 0.0) {
            return false;
        }
        if (pipeline.seconds < 0.0 || round.seconds < pipeline.seconds) {
            pipeline = round;
        }
        mostRenders = qMax(mostRenders, round.requests.size());
        return true;
    }

    bool add(const Replay& round)
    {
        if (round.seconds < 0.0) {
            return false;
        }
        if (poppler.seconds < 0.0 || round.seconds < poppler.seconds) {
            poppler = round;
        }
        return true;
    }
};

Replay replay(const BenchDocuments& documents, const Requests& requests)
{
    Replay result;
    result.renders = requests.size();
    const qint64 faults = threadMinorFaults();
    result.seconds = timedSeconds([&]() {
        for (const RenderRequest& request : requests) {
            const QRect& rect = request.rect;
            const bool whole = rect.isNull();
            // Both rotation enumerations count quarter turns clockwise from 0.
            const QImage image
                = documents.popplerPage(request.pageIndex)
                      ->renderToImage(request.horizontalResolution, request.verticalResolution,
                                      whole ? -1 : rect.x(), whole ? -1 : rect.y(),
                                      whole ? -1 : rect.width(), whole ? -1 : rect.height(),
                                      Poppler::Page::Rotation(request.rotation));
            if (image.isNull()) {
                std::fprintf(stderr, "Poppler failed on page %d\n", request.pageIndex + 1);
                return false;
            }
        }
        return true;
    });
    result.minorFaults = threadMinorFaults() - faults;
    return result;
}

double perRender(qint64 total, std::size_t renders)
{
    return renders > 0 ? double(total) / double(renders) : 0.0;
}

void printRow(const char* name, const Row& row)
{
    const Requests& requests = row.pipeline.requests;
    double inRender = 0.0;
    qint64 faults = 0;
    for (const RenderRequest& request : requests) {
        inRender += request.seconds;
        faults += request.minorFaults;
    }
    std::printf("%-31s %7zu %10.4f %10.4f %10.4f %6.3f %9.0f %9.0f\n", name, row.mostRenders,
                row.pipeline.seconds, inRender, row.poppler.seconds,
                row.pipeline.seconds / row.poppler.seconds, perRender(faults, requests.size()),
                perRender(row.poppler.minorFaults, row.poppler.renders));
}

} // namespace

int main(int argc, char* argv[])
{
    const BenchEnvironment environment;
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.pdf\n", argv[0]);
        return 2;
    }
    const auto documents = BenchDocuments::open(QString::fromLocal8Bit(argv[1]));
    if (!documents) {
        return 1;
    }
    if (documents->pageCount() == 0) {
        std::fprintf(stderr, "%s has no pages\n", argv[1]);
        return 1;
    }
    std::vector<zelmora::Model::Page*> modelPages;
    for (int index = 0; index < documents->pageCount(); ++index) {
        modelPages.push_back(documents->page(index));
    }
    Pipeline pipeline(modelPages, viewportSize);

    // One untimed pass at the fitted resolution warms the font caches of both documents.
    qreal firstScaleFactor = 0.0;
    {
        PipelineView view(pipeline.pages, &pipeline.log, viewportSize);
        view.fitToWidth();
        firstScaleFactor = view.scaleFactor(0);
        for (int index = 0; index < documents->pageCount(); ++index) {
            const qreal dpi = 96.0 * view.scaleFactor(index);
            documents->page(index)->render(dpi, dpi, zelmora::Rotation0, QRect());
            documents->popplerPage(index)->renderToImage(dpi, dpi);
        }
    }

    Row first;
    Row pass;
    Row zoomIn;
    Row zoomBack;
    Row zoomBackExact;
    int exactScaleFactors = zoomSteps;
    // The sides take turns within each round, so that a slow spell of the machine hurts both.
    for (int round = 0; round < rounds; ++round) {
        const ZoomResult dividing = measureZoom(pipeline, zoomSteps, zoomFactor, WayBack::Dividing);
        const ZoomResult exact
            = measureZoom(pipeline, zoomSteps, zoomFactor, WayBack::ExactFactors);
        if (!first.add(measureFirstPaint(pipeline)) || !pass.add(measurePagePass(pipeline))
            || !zoomIn.add(dividing.zoomIn) || !zoomBack.add(dividing.zoomBack)
            || !zoomBackExact.add(exact.zoomBack)) {
            std::fprintf(stderr, "the pipeline did not draw the visible pages\n");
            return 1;
        }
        exactScaleFactors = qMin(exactScaleFactors, dividing.exactScaleFactors);

        const Replay levelsBack = replay(*documents, dividing.levelsBack);
        if (!first.add(replay(*documents, first.pipeline.requests))
            || !pass.add(replay(*documents, pass.pipeline.requests))
            || !zoomIn.add(replay(*documents, dividing.zoomIn.requests))
            || !zoomBack.add(levelsBack) || !zoomBackExact.add(levelsBack)) {
            return 1;
        }
    }

    std::printf("%s: %d pages, viewport %dx%d, 96 dpi, fit to width (scale %.4f on page 1), "
                "best of %d rounds\n",
                argv[1], documents->pageCount(), viewportSize.width(), viewportSize.height(),
                firstScaleFactor, rounds);
    std::printf("pipeline: page items rendering on a pool of %d threads; in render: the part of "
                "it inside Model::Page::render;\npoppler: the same renders one after another on "
                "this thread (for the way back: rendering its levels afresh); faults: minor page "
                "faults\n",
                workPool()->maxThreadCount());
    std::printf("%-31s %7s %10s %10s %10s %6s %19s\n", "", "", "pipeline", "in render", "poppler",
                "", "faults per render");
    std::printf("%-31s %7s %10s %10s %10s %6s %9s %9s\n", "", "renders", "s", "s", "s", "ratio",
                "pipeline", "poppler");
    printRow("(a) first paint until drawn", first);
    printRow("(b) page by page through all", pass);
    printRow(
        qPrintable(QStringLiteral("(c) zoom in, %1 steps of x%2").arg(zoomSteps).arg(zoomFactor)),
        zoomIn);
    printRow("(c) zoom back out, dividing", zoomBack);
    printRow("(c) zoom back to exact factors", zoomBackExact);
    std::printf("zoom back out by dividing: %d of %d scale factors equal to the way in bit for "
                "bit\n",
                exactScaleFactors, zoomSteps);
    std::printf("memory: peak RSS (VmHWM) %.1f MiB; RSS %.1f MiB at most while a view held its "
                "pixmaps, %.1f MiB now;\npixmap cache %.1f MiB at most, limit %.1f MiB\n",
                processStatusKiB("VmHWM") / 1024.0, pipeline.peakResidentKiB / 1024.0,
                processStatusKiB("VmRSS") / 1024.0, pipeline.peakCacheKiB / 1024.0,
                zelmora::pixmapCache().maxCost() / 1024.0);
    return 0;
}
