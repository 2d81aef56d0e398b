/*
 * Times a document tab's thumbnail scrolling and its search results table, each against Poppler
 * called directly. measureThumbnailScroll waits until the first thumbnails are drawn, then moves
 * the thumbnail view's scroll bar a page step at a time, waiting for each screen to be drawn and
 * collecting the page items seen. A StallMeter and an event filter on the render dispatcher run
 * alongside. measurePopplerThumbnails renders those pages at the thumbnails' width.
 * measureResultsSearch clears any search, starts one and runs the event loop until the search has
 * finished and the table matches the model, then times a fresh table built from the whole model.
 */
#include "bench/tabmeasurements.h"

#include "bench/benchdocuments.h"
#include "bench/drawnpages.h"
#include "bench/stallmeter.h"
#include "main/documenttabwidget.h"
#include "main/leftpanel.h"
#include "main/searchresultstable.h"
#include "main/thumbnailview.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/rendertaskdispatcher.h"
#include "viewer/render/rendertaskevents.h"
#include "viewer/searchmodel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSet>

#include <poppler-qt6.h>

namespace zelmora::Bench {

namespace {

// Milliseconds allowed for each wait until the thumbnails in sight are drawn.
constexpr int drawTimeout = 60000;

// Counts the render results that reach the GUI thread while it exists.
class FinishedRenders : public QObject
{
public:
    FinishedRenders() { RenderTaskDispatcher::instance()->installEventFilter(this); }

    int count() const { return m_count; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == RenderTaskFinishedEvent::eventType()) {
            ++m_count;
        }
        // The base filter returns false, so the event still reaches the dispatcher after being
        // counted.
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

// Items whose bounding rects meet `area` in scene coordinates; graphics items that are not
// PageItems are skipped.
QList<const PageItem*> thumbnailItems(const QGraphicsView& view, const QRectF& area)
{
    QList<const PageItem*> items;
    const QList<QGraphicsItem*> graphicsItems
        = view.scene()->items(area, Qt::IntersectsItemBoundingRect);
    for (const QGraphicsItem* graphicsItem : graphicsItems) {
        if (const auto* item = qobject_cast<const PageItem*>(graphicsItem->toGraphicsObject())) {
            items.append(item);
        }
    }
    return items;
}

// The viewport's top-left mapped into the scene, with the viewport's size in pixels.
QRectF visibleArea(const QGraphicsView& view)
{
    return {view.mapToScene(QPoint(0, 0)), QSizeF(view.viewport()->size())};
}

double seconds(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e9;
}

// Waits at most 10 ms per pass for events, so the loop does not spin busily until the deadline.
void processEventsFor(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

// The model's top-level rows stand for views and their children for results; 0 when no row belongs
// to `view`.
int resultCount(const DocumentView& view)
{
    const SearchModel* const model = SearchModel::instance();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex parent = model->index(row, 0);
        if (model->viewForIndex(parent) == &view) {
            return model->rowCount(parent);
        }
    }
    return 0;
}

// What a rebuild reads of every row: the page and the texts, each text read starting its job.
double measureWholeRebuild(DocumentTabWidget& tab)
{
    const SearchModel* const model = SearchModel::instance();
    QElapsedTimer clock;
    clock.start();
    QList<SearchResultEntry> entries;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex parent = model->index(row, 0);
        if (model->viewForIndex(parent) != tab.documentView()) {
            continue;
        }
        const int count = model->rowCount(parent);
        entries.reserve(count);
        for (int child = 0; child < count; ++child) {
            const QModelIndex index = model->index(child, 0, parent);
            QString text = index.data(SearchModel::SurroundingTextRole).toString();
            // A row's text falls back from the surrounding text to the matched text, then to the
            // view's search text.
            if (text.isEmpty()) {
                text = index.data(SearchModel::MatchedTextRole).toString();
            }
            if (text.isEmpty()) {
                text = tab.documentView()->searchText();
            }
            entries.append({index.data(SearchModel::ResultPageRole).toInt(), text,
                            QPersistentModelIndex(index)});
        }
    }
    // The timing covers both the reads of the model and filling a new table with every entry.
    SearchResultsTable table;
    table.setResults(entries);
    return seconds(clock);
}

} // namespace

ThumbnailScroll measureThumbnailScroll(DocumentTabWidget& tab)
{
    ThumbnailView* const view = tab.leftPanel()->thumbnailView();
    DrawnPages drawnPages(view);
    // A default result, with seconds at -1, tells the caller the first screen was never drawn.
    if (!drawnPages.waitUntilDrawn(DrawnPages::Repaint::Now, drawTimeout)) {
        return {};
    }

    ThumbnailScroll result;
    QSet<const PageItem*> inSight;
    const auto notice = [&]() {
        for (const PageItem* item : thumbnailItems(*view, visibleArea(*view))) {
            inSight.insert(item);
        }
    };
    notice();
    const QList<const PageItem*> allItems = thumbnailItems(*view, view->sceneRect());
    if (!allItems.isEmpty()) {
        // The first item's width stands for every thumbnail; it stays 0 when the scene has no page
        // items.
        result.thumbnailWidth = int(allItems.first()->uncroppedBoundingRect().width());
    }

    // Created after the first screen is drawn, so only renders that reach the GUI thread while
    // scrolling are counted.
    const FinishedRenders renders;
    StallMeter stalls;
    QElapsedTimer clock;
    QScrollBar* const scrollBar = view->verticalScrollBar();
    stalls.start();
    clock.start();
    // A screen per step, clamped to the maximum: with maximum 2500 and page step 1000 the values
    // are 1000, 2000, 2500, three steps; no steps when everything fits.
    while (scrollBar->value() < scrollBar->maximum()) {
        scrollBar->setValue(qMin(scrollBar->maximum(), scrollBar->value() + scrollBar->pageStep()));
        if (!drawnPages.waitUntilDrawn(DrawnPages::Repaint::Scheduled, drawTimeout)) {
            return {};
        }
        notice();
        ++result.steps;
    }
    result.seconds = seconds(clock);
    stalls.stop();
    result.longestStall = stalls.longestSeconds();
    result.rendersFinished = renders.count();

    // A thumbnail counts as drawn out of sight only if it was never among the items in sight at
    // any step.
    for (const PageItem* item : allItems) {
        if (inSight.contains(item)) {
            result.pagesInSight.append(item->index());
        } else if (drawnPages.itemDrawn(*item)) {
            ++result.drawnOutOfSight;
        }
    }
    std::sort(result.pagesInSight.begin(), result.pagesInSight.end());
    return result;
}

double measurePopplerThumbnails(const BenchDocuments& documents, const QList<int>& pages, int width)
{
    QElapsedTimer clock;
    clock.start();
    for (const int index : pages) {
        Poppler::Page* const page = documents.popplerPage(index);
        // Dots per inch that make the page's width in points come out `width` pixels: 200 px over
        // 612 pt gives about 23.5.
        const qreal resolution = 72.0 * width / page->pageSizeF().width();
        // Any page that renders to a null image makes the whole measurement -1.
        if (page->renderToImage(resolution, resolution).isNull()) {
            return -1.0;
        }
    }
    return seconds(clock);
}

ResultsSearch measureResultsSearch(DocumentTabWidget& tab, const QString& text, int timeoutSeconds)
{
    DocumentView* const view = tab.documentView();
    SearchResultsTable* const table = tab.leftPanel()->resultsTable();
    tab.clearSearch();
    // Lets the events posted by clearing the old search be handled before the clock starts.
    processEventsFor(100);

    ResultsSearch result;
    bool finished = false;
    QElapsedTimer clock;
    const QMetaObject::Connection connection
        = QObject::connect(view, &DocumentView::searchFinished, view, [&]() {
              if (!finished) {
                  // Only the first emission is recorded.
                  finished = true;
                  result.finished = seconds(clock);
              }
          });

    const auto textsInSight = [&]() {
        const auto [first, last] = table->rowsInSight();
        int count = 0;
        for (int row = first; row <= last; ++row) {
            count += table->hasResultText(row) ? 1 : 0;
        }
        // An empty range, such as first 0 and last -1, counts as 0 rows rather than a negative
        // number.
        result.rowsInSight = qMax(0, last - first + 1);
        return count;
    };

    StallMeter stalls;
    const QDeadlineTimer deadline(timeoutSeconds * 1000);
    stalls.start();
    clock.start();
    tab.startSearch(text);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        // The table is checked only once the search has finished and it holds a row for each of
        // the view's results.
        if (!finished || table->rowCount() != resultCount(*view)) {
            continue;
        }
        result.textsInSight = textsInSight();
        // With 12 rows in sight but only 9 showing text, the loop keeps waiting.
        if (result.textsInSight == result.rowsInSight) {
            result.tableComplete = seconds(clock);
            break;
        }
    }
    // On timeout tableComplete stays -1.
    stalls.stop();
    QObject::disconnect(connection);
    result.longestStall = stalls.longestSeconds();
    result.rows = table->rowCount();
    // Read again so the counts reflect the final table even when the deadline ended the loop.
    result.textsInSight = textsInSight();
    if (finished) {
        // The rebuild is timed only when the search finished, so the model holds every result.
        result.wholeRebuild = measureWholeRebuild(tab);
    }
    return result;
}

} // namespace zelmora::Bench
