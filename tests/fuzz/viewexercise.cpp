/*
 * Drives a DocumentView through opening, every pairing of continuous mode and layout, each scale
 * mode, zoom, rotation, paging and search, then reload and destruction. Between steps, settle()
 * runs the event loop briefly so that queued renders and signals are handled before the next
 * change. The steps only call the view. The returned line reports just whether the search finished
 * and whether the reload succeeded.
 */
#include "tests/fuzz/viewexercise.h"

#include "viewer/documentview.h"

#include <memory>

#include <QSignalSpy>
#include <QTest>

namespace zelmora::Fuzz {

namespace {

// Long enough for some renders to start and some to finish.
constexpr int settleMilliseconds = 30;
// The upper bound on waiting for the search to finish, in milliseconds.
constexpr int searchMilliseconds = 10000;

void settle()
{
    QTest::qWait(settleMilliseconds);
}

void walkModes(DocumentView& view)
{
    for (const bool continuous : {true, false}) {
        view.setContinuousMode(continuous);
        // Casts each integer below NumberOfLayoutModes to a LayoutMode; the scale and rotation
        // loops below do the same with their own counts.
        for (int layout = 0; layout < NumberOfLayoutModes; ++layout) {
            view.setLayoutMode(LayoutMode(layout));
            // Going to the last page and back makes each layout place and start rendering pages at
            // both ends of the document.
            view.lastPage();
            settle();
            view.firstPage();
        }
    }
    view.setContinuousMode(true);
    view.setLayoutMode(SinglePageMode);
    for (int scale = 0; scale < NumberOfScaleModes; ++scale) {
        view.setScaleMode(ScaleMode(scale));
        settle();
    }
    for (int step = 0; step < 3; ++step) {
        view.zoomIn();
        settle();
    }
    view.zoomOut();
    view.originalSize();
    for (int turn = 0; turn < NumberOfRotations; ++turn) {
        view.rotateRight();
        view.nextPage();
        settle();
    }
    view.rotatePageLeft(1);
}

// Returns whether the search finished in time.
bool search(DocumentView& view)
{
    QSignalSpy finished(&view, &DocumentView::searchFinished);
    view.startSearch(QStringLiteral("the"), false, false);
    // The spy is checked first because the search may already have emitted searchFinished before
    // wait() starts, and wait() would then sit out the whole timeout.
    const bool done = !finished.isEmpty() || finished.wait(searchMilliseconds);
    view.findNext();
    view.findPrevious();
    settle();
    view.clearResults();
    return done;
}

} // namespace

QString exerciseView(const QString& filePath)
{
    auto view = std::make_unique<DocumentView>();
    view->resize(800, 600);
    // The view is shown so that it lays out and paints on the offscreen platform.
    view->show();
    if (!view->open(filePath)) {
        return QStringLiteral("view: not opened");
    }
    settle();

    walkModes(*view);
    const bool searched = search(*view);
    const bool reloaded = view->refresh();
    settle();

    // Destroyed while the pages of a new zoom level render.
    view->zoomIn();
    view->zoomIn();
    // Destroys the view while the renders started by the two zoom steps may still be running.
    view.reset();

    return QStringLiteral("view: modes, zoom, rotation, search %1, reload %2, destroyed")
        .arg(searched ? QStringLiteral("finished") : QStringLiteral("timed out"),
             reloaded ? QStringLiteral("done") : QStringLiteral("failed"));
}

} // namespace zelmora::Fuzz
