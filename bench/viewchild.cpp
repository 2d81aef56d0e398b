/*
 * Runs each measurement of the view benchmark inside a child process and reports its results as
 * named figures for the parent to read. Every child that shows a document goes through
 * showDocument first, so its base memory figure is taken only once the first page is drawn.
 * Opening and search keep the best of several rounds through Best, which turns any failed round
 * into a failed figure. Paging runs once. The idle part samples the heap once a second while the
 * event loop runs.
 */
#include "bench/viewchild.h"

#include "bench/benchdocuments.h"
#include "bench/benchview.h"
#include "bench/childfigures.h"
#include "bench/drawnpages.h"
#include "bench/openingmeasurements.h"
#include "bench/pagingmeasurements.h"
#include "bench/searchmeasurements.h"
#include "bench/viewoptions.h"
#include "viewer/documentview.h"

#include <cstdio>

#include <QEventLoop>
#include <QTimer>

namespace zelmora::Bench {

namespace {

// Both are in milliseconds: 30 × 60 × 1000 = 1,800,000 ms for a whole search, and 60,000 ms handed
// to measureViewPaging.
constexpr int searchTimeout = 30 * 60 * 1000;
constexpr int pageTimeout = 60 * 1000;

// The smallest of the values, negative as soon as one is.
struct Best
{
    double seconds = -1.0;
    bool failed = false;

    void add(double value)
    {
        failed = failed || value < 0.0;
        // The failed flag is needed because a later good round would replace a negative minimum.
        // Adding 0.5 then 0.3 leaves 0.3. Adding -1 then sets failed and makes seconds -1. A
        // following 0.2 sets seconds to 0.2, yet value() still returns -1.
        seconds = seconds < 0.0 ? value : qMin(seconds, value);
    }
    double value() const { return failed ? -1.0 : seconds; }
};

double peakKiB()
{
    // VmHWM is the kernel's high-water mark of resident memory, so this figure never falls during
    // the life of the process.
    return double(processStatusKiB("VmHWM"));
}

bool showDocument(DocumentView& view, DrawnPages& drawnPages, const QString& filePath,
                  const QSize& viewSize)
{
    // The || chain stops at the first failing step, so open is not called on a view that could not
    // be shown. Success means the first page has been drawn, not only that the file was opened.
    if (!showView(view, viewSize) || !view.open(filePath)
        || !drawnPages.waitUntilDrawn(DrawnPages::Repaint::Scheduled)) {
        std::fprintf(stderr, "the view did not show %s\n", qPrintable(filePath));
        return false;
    }
    return true;
}

// Runs the event loop for the time given.
void stayIdle(int milliseconds)
{
    // A local event loop lets the view's queued work and timers run while this function waits. The
    // single-shot timer, tied to the loop, quits it after the given time.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int runOpeningChild(const QStringList& filePaths, const QSize& viewSize, int rounds)
{
    if (filePaths.isEmpty()) {
        return 2;
    }
    // Untimed: warms the file system and font caches, and tells the resolution of page 1.
    const qreal resolution = measureViewOpening(filePaths.constLast(), viewSize).resolution;
    // A non-positive resolution is taken as a failed warm-up opening, and nothing is timed.
    if (resolution <= 0.0) {
        return 1;
    }
    reportFigure(QStringLiteral("resolution"), resolution);

    // Figures are named by the file's index, so "drawn.0" belongs to the first file. The parent
    // matches them to its own list of lengths by that same index.
    for (qsizetype index = 0; index < filePaths.size(); ++index) {
        Best drawn;
        Best openCall;
        for (int round = 0; round < rounds; ++round) {
            const ViewOpening opening = measureViewOpening(filePaths[index], viewSize);
            drawn.add(opening.untilDrawn);
            openCall.add(opening.openCall);
        }
        // One failed round of one file fails the whole child, and the figures of the other files
        // are not reported.
        if (drawn.failed || openCall.failed) {
            std::fprintf(stderr, "opening %s failed\n", qPrintable(filePaths[index]));
            return 1;
        }
        reportFigure(QStringLiteral("drawn.%1").arg(index), drawn.value());
        reportFigure(QStringLiteral("open.%1").arg(index), openCall.value());
    }
    return 0;
}

int runSearchChild(const QString& filePath, const QString& text, const QSize& viewSize, int rounds)
{
    DocumentView view;
    DrawnPages drawnPages(&view);
    if (!showDocument(view, drawnPages, filePath, viewSize)) {
        return 1;
    }
    // Taken after the first page is drawn and before any search, so peakKiB minus baseKiB shows
    // what searching added to the peak.
    const double baseKiB = peakKiB();

    Best seconds;
    Best shown;
    Best drawn;
    double longestStall = 0.0;
    int matches = 0;
    for (int round = 0; round < rounds; ++round) {
        const ViewSearch search = measureViewSearch(view, drawnPages, text, searchTimeout);
        seconds.add(search.seconds);
        shown.add(search.firstShown);
        drawn.add(search.firstDrawn);
        // The stall keeps the worst of all rounds, not the best. The match count is simply the
        // last round's.
        longestStall = qMax(longestStall, search.longestStall);
        matches = search.matches;
    }
    // Only the total time decides failure; a negative "shown" or "drawn" is still reported as it
    // is.
    if (seconds.failed) {
        std::fprintf(stderr, "the view's search did not finish\n");
        return 1;
    }
    reportFigure(QStringLiteral("seconds"), seconds.value());
    reportFigure(QStringLiteral("shown"), shown.value());
    reportFigure(QStringLiteral("drawn"), drawn.value());
    reportFigure(QStringLiteral("stall"), longestStall);
    reportFigure(QStringLiteral("matches"), matches);
    reportFigure(QStringLiteral("baseKiB"), baseKiB);
    reportFigure(QStringLiteral("peakKiB"), peakKiB());
    return 0;
}

int runPagingChild(const QString& filePath, const QSize& viewSize)
{
    DocumentView view;
    DrawnPages drawnPages(&view);
    if (!showDocument(view, drawnPages, filePath, viewSize)) {
        return 1;
    }
    const double baseKiB = peakKiB();
    // Paging runs a single pass with no rounds, so its figures come from one run.
    const ViewPaging paging = measureViewPaging(view, drawnPages, pageTimeout);
    if (paging.seconds < 0.0) {
        return 1;
    }
    reportFigure(QStringLiteral("seconds"), paging.seconds);
    reportFigures(QStringLiteral("resolutions"), paging.resolutions);
    reportFigure(QStringLiteral("baseKiB"), baseKiB);
    reportFigure(QStringLiteral("peakKiB"), peakKiB());
    return 0;
}

int runIdleChild(const QString& filePath, const QString& pass, const QString& text,
                 const QSize& viewSize, int idleSeconds)
{
    DocumentView view;
    DrawnPages drawnPages(&view);
    if (!showDocument(view, drawnPages, filePath, viewSize)) {
        return 1;
    }
    // Any pass other than paging runs the search.
    if (pass == ViewOptions::pagingPass) {
        if (measureViewPaging(view, drawnPages, pageTimeout).seconds < 0.0) {
            return 1;
        }
    } else if (measureViewSearch(view, drawnPages, text, searchTimeout).seconds < 0.0) {
        std::fprintf(stderr, "the view's search did not finish\n");
        return 1;
    }
    // Read right after the pass, before the view is left idle, as the baseline for the idle
    // samples.
    reportFigure(QStringLiteral("passHeapKiB"), double(heapInUseKiB()));
    reportFigure(QStringLiteral("passTrimmedKiB"), double(trimmedResidentKiB()));

    std::vector<double> heap;
    // With idleSeconds 10 there are ten samples, each taken after one more second of the event
    // loop, so the list holds exactly idleSeconds entries.
    for (int second = 0; second < idleSeconds; ++second) {
        stayIdle(1000);
        heap.push_back(double(heapInUseKiB()));
    }
    reportFigures(QStringLiteral("heapKiB"), heap);
    // The plain resident size is read before the trimmed one, so it shows the memory without any
    // trim.
    reportFigure(QStringLiteral("idleResidentKiB"), double(processStatusKiB("VmRSS")));
    reportFigure(QStringLiteral("idleTrimmedKiB"), double(trimmedResidentKiB()));
    return 0;
}

} // namespace zelmora::Bench
