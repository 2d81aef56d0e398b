/*
 * Times a search through the document view and the same search through Poppler page by page. The
 * view search runs a local event loop fed by a 1 ms ticker, queued notices of inserted results and
 * the view's searchFinished signal. Each of them calls notice, which records when the highlight
 * first appears and when the visible pages are then drawn. A single-shot timer cancels the search
 * on timeout.
 */
#include "bench/searchmeasurements.h"

#include "bench/benchdocuments.h"
#include "bench/benchview.h"
#include "bench/drawnpages.h"
#include "viewer/documentview.h"
#include "viewer/searchmodel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsRectItem>
#include <QTimer>

#include <poppler-qt6.h>

namespace zelmora::Bench {

namespace {

double seconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e9;
}

// Sums the child rows under each top-level row of the model.
int matchCount(const SearchModel& model)
{
    int count = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        count += model.rowCount(model.index(row, 0));
    }
    return count;
}

} // namespace

ViewSearch measureViewSearch(DocumentView& view, DrawnPages& drawnPages, const QString& text,
                             int timeoutMilliseconds)
{
    // Without the highlight item nothing shows when the first result appears, so the measurement
    // gives up.
    const QGraphicsRectItem* highlight = highlightItem(view);
    if (highlight == nullptr) {
        return {};
    }
    view.clearResults();
    view.firstPage();
    // Starts from a drawn first page, so that the clock measures the search and not the first
    // paint.
    if (!drawnPages.waitUntilDrawn(DrawnPages::Repaint::Now)) {
        return {};
    }

    ViewSearch result;
    bool finished = false;
    bool timedOut = false;
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestStall = 0;

    // Called as each event that may have shown the first result ends.
    const auto notice = [&]() {
        const qint64 now = clock.nsecsElapsed();
        if (result.firstShown < 0.0 && highlight->isVisible()) {
            result.firstShown = seconds(now);
        }
        if (result.firstShown >= 0.0 && result.firstDrawn < 0.0 && drawnPages.visiblePagesDrawn()) {
            result.firstDrawn = seconds(now);
        }
        // Quits only once the search has finished and, if a result was shown, once the pages were
        // drawn after it.
        if (finished && (result.firstShown < 0.0 || result.firstDrawn >= 0.0)) {
            loop.quit();
        }
    };

    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&]() {
        const qint64 now = clock.nsecsElapsed();
        // The stall is the longest gap between ticks while searching: a 1 ms timer firing 40 ms
        // late means the event loop was blocked for about 40 ms.
        if (!finished) {
            longestStall = qMax(longestStall, now - lastTick);
        }
        lastTick = now;
        notice();
    });
    // Queued, so that the check follows the view's own handling of the same results.
    QObject::connect(SearchModel::instance(), &SearchModel::rowsInserted, &loop, notice,
                     Qt::QueuedConnection);
    QObject::connect(&view, &DocumentView::searchFinished, &loop, [&]() {
        const qint64 now = clock.nsecsElapsed();
        longestStall = qMax(longestStall, now - lastTick);
        result.seconds = seconds(now);
        finished = true;
        notice();
    });
    QTimer::singleShot(timeoutMilliseconds, &loop, [&]() {
        timedOut = true;
        loop.quit();
    });

    clock.start();
    ticker.start();
    view.startSearch(text, false, false);
    loop.exec();
    ticker.stop();
    if (timedOut) {
        // A timed-out search is cancelled, so it does not go on after the measurement has given
        // up.
        view.cancelSearch();
        return {};
    }

    result.longestStall = seconds(longestStall);
    result.matches = matchCount(*SearchModel::instance());
    return result;
}

PopplerSearch measurePopplerSearch(const BenchDocuments& documents, const QString& text)
{
    PopplerSearch result;
    QElapsedTimer clock;
    clock.start();
    for (int index = 0; index < documents.pageCount(); ++index) {
        const qsizetype matches
            = documents.popplerPage(index)->search(text, Poppler::Page::IgnoreCase).size();
        // The time to the first page with any match, taken after that page's search ends.
        if (matches > 0 && result.matches == 0) {
            result.firstMatch = seconds(clock.nsecsElapsed());
        }
        result.matches += int(matches);
    }
    result.seconds = seconds(clock.nsecsElapsed());
    return result;
}

} // namespace zelmora::Bench
