/*
 * Holds the search tests' document builders and observers: documents with words at known places,
 * and helpers that read results back from the shared SearchModel, find the highlight in the view's
 * scene and wait on a running search. A view's results are the child rows under that view's row in
 * the model. Whether a search is still running is judged from the view's progress and from the
 * search pool's active thread count.
 */
#include "tests/viewer/viewsearchsupport.h"

#include "common/workpool.h"
#include "viewer/documentview.h"
#include "viewer/searchmodel.h"
#include "viewer/searchtask.h"

#include <cmath>

#include <QDeadlineTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace zelmora::Test {

bool PlacedWord::isMatchedBy(int resultPage, const QRectF& rect) const
{
    const qreal width = PdfBuilder::textWidth(text, fontSize);
    // Origin is where the baseline starts: the rect must begin within 1 point of it, be as wide as
    // the text within 1 point, and reach from above the baseline to below half the font size above
    // it; e.g. origin y 100 at 12 points needs top < 100 and bottom > 94.
    return resultPage == page && std::abs(rect.left() - origin.x()) < 1.0
        && std::abs(rect.width() - width) < 1.0 && rect.top() < origin.y()
        && rect.bottom() > origin.y() - fontSize / 2.0;
}

QList<PlacedWord> alphaWords()
{
    const QString alpha = QStringLiteral("alpha");
    // Pages are numbered from 1; two of the words share page 2.
    return {{2, {72.0, 100.0}, 12.0, alpha},
            {2, {72.0, 130.0}, 12.0, alpha},
            {3, {200.0, 400.0}, 12.0, alpha},
            {7, {300.0, 600.0}, 12.0, alpha}};
}

PdfBuilder wordsDocument()
{
    PdfBuilder builder;
    for (int page = 1; page <= 10; ++page) {
        const int index = builder.addPage();
        // Every page gets a line without the word, so pages without matches still have text to
        // search.
        builder.addText(index, {72.0, 60.0}, 12.0, QStringLiteral("page %1 filler").arg(page));
    }
    for (const PlacedWord& word : alphaWords()) {
        // The builder counts pages from 0, hence page - 1.
        builder.addText(word.page - 1, word.origin, word.fontSize, word.text);
    }
    return builder;
}

PdfBuilder crowdedDocument(int pages)
{
    const QStringList alphas(crowdedWordsPerLine, QStringLiteral("alpha"));
    const QStringList betas(crowdedWordsPerLine, QStringLiteral("beta"));
    const QStringList left(crowdedLinesPerPage, alphas.join(QLatin1Char(' ')));
    const QStringList right(crowdedLinesPerPage, betas.join(QLatin1Char(' ')));
    // Text without matches that the page's search still has to go through.
    const QStringList filler(
        crowdedFillerLines,
        QStringLiteral("lorem ipsum dolor sit amet consectetur adipiscing elit "
                       "sed do eiusmod tempor incididunt ut labore et dolore "
                       "magna"));
    PdfBuilder builder;
    for (int page = 0; page < pages; ++page) {
        const int index = builder.addPage();
        builder.addLines(index, {40.0, 40.0}, 12.0, left);
        // The second column starts 30 points right of the split, so alpha and beta matches fall on
        // different sides of it.
        builder.addLines(index, {crowdedColumnSplit + 30.0, 40.0}, 12.0, right);
        for (int column = 0; column < crowdedFillerColumns; ++column) {
            // Filler columns are 195 points apart, in small 3.5-point text below the word columns.
            builder.addLines(index, {20.0 + column * 195.0, 90.0}, 3.5, filler);
        }
    }
    return builder;
}

QModelIndex viewRowOf(const SearchView* view)
{
    const SearchModel* model = SearchModel::instance();
    // Linear scan of the top-level rows; an invalid index is returned when the view has no row.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (model->viewForIndex(index) == view) {
            return index;
        }
    }
    return {};
}

void storeParallelSearch(bool parallel)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                       QStringLiteral("zelmora"));
    // sync writes the value to storage before returning.
    settings.setValue(QStringLiteral("documentView/parallelSearchExecution"), parallel);
    settings.sync();
}

QList<QPair<int, QRectF>> modelResultsOf(const SearchView* view)
{
    QList<QPair<int, QRectF>> results;
    const QModelIndex parent = viewRowOf(view);
    if (!parent.isValid()) {
        return results;
    }
    const SearchModel* model = SearchModel::instance();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        results.append({index.data(SearchModel::ResultPageRole).toInt(),
                        index.data(SearchModel::ResultRectRole).toRectF()});
    }
    return results;
}

std::optional<QRectF> visibleHighlightOf(const DocumentView& view)
{
    const QList<QGraphicsItem*> sceneItems = view.scene()->items();
    for (QGraphicsItem* item : sceneItems) {
        // The first visible rectangle item in the scene's item order is taken as the highlight.
        auto* rectItem = qgraphicsitem_cast<QGraphicsRectItem*>(item);
        if (rectItem != nullptr && rectItem->isVisible()) {
            return rectItem->rect();
        }
    }
    return std::nullopt;
}

SearchTask* searchTaskOf(const DocumentView& view)
{
    return view.findChild<SearchTask*>();
}

bool waitForSearchBeyond(const DocumentView& view, int progress, int timeout)
{
    const QDeadlineTimer deadline(timeout);
    // The run resets the progress to 0 as it ends, so its end is looked for as well: it is the
    // only job of the search pool.
    while (view.searchProgress() <= progress && searchPool()->activeThreadCount() > 0) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Sleeps 200 microseconds between checks without processing events; the search itself runs
        // on the pool's threads.
        QThread::usleep(200);
    }
    // True once progress passed the given value or the pool is idle.
    return true;
}

bool searchToEnd(DocumentView& view, const QString& text, bool matchCase, bool wholeWords)
{
    QSignalSpy finished(&view, &DocumentView::searchFinished);
    view.startSearch(text, matchCase, wholeWords);
    // qWaitFor processes events while waiting and returns false if its default timeout passes
    // first.
    return QTest::qWaitFor([&finished]() { return finished.count() == 1; });
}

} // namespace zelmora::Test
