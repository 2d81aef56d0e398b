/*
 * Checks text search in DocumentView: where a search starts and which page it jumps to, the case
 * and whole-word flags, stepping through results with wrap-around, cancelling, replacing a running
 * search, and how views share the one SearchModel singleton. Each test runs once per row of the
 * global data, and init stores that row's parallel flag before the test body starts a search. A
 * QAbstractItemModelTester watches the singleton for the whole run. Because the model outlives
 * every test, cleanup requires that it has no rows left once a test's views are gone. The two
 * documents are built once in initTestCase and reused.
 */
#include "common/workpool.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/viewsearchsupport.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"
#include "viewer/searchmodel.h"
#include "viewer/searchtask.h"

#include <memory>

#include <QAbstractItemModelTester>
#include <QImage>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Page count of the crowded document; newSearchSupersedesRunningOne expects exactly this many
// pages times lines per page times words per line as results.
constexpr int crowdedPages = 100;

// Resizes before opening so the first layout already uses 800x600. Returns false without showing
// when the open fails, and waits for exposure so that highlights and viewport grabs reflect a
// painted window.
bool openShown(DocumentView& view, const QString& path)
{
    view.resize(800, 600);
    if (!view.open(path)) {
        return false;
    }
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

// Text for QVERIFY2 failure messages; a rectangle at 10,20 of 30 by 12 reads "highlight at 10,20
// 30x12".
QString describe(const std::optional<QRectF>& rect)
{
    if (!rect) {
        return QStringLiteral("no highlight");
    }
    return QStringLiteral("highlight at %1,%2 %3x%4")
        .arg(rect->x())
        .arg(rect->y())
        .arg(rect->width())
        .arg(rect->height());
}

// The share of the result's area that shows the highlight colour multiplied onto the page; NaN
// when none of it is in sight.
qreal yellowShare(DocumentView& view, int page, const QRectF& rect)
{
    // Pages are numbered from 1, so page 2 is the item at index 1.
    const PageItem* item = pageItems(view).at(page - 1);
    // The result rectangle goes from page coordinates through the item's page transform into the
    // scene, then into viewport pixels. The polygon's bounding box is shrunk by one pixel on each
    // side, leaving the border pixels out of the count.
    const QRect area = view.mapFromScene(item->mapToScene(item->pageTransform().mapRect(rect)))
                           .boundingRect()
                           .adjusted(1, 1, -1, -1);
    // Only what the viewport shows right now is sampled; pixels of the area outside the grab are
    // skipped below.
    const QImage image = view.viewport()->grab().toImage();
    int yellow = 0;
    int total = 0;
    // QRect's bottom() and right() are inclusive, hence the <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!image.rect().contains(x, y)) {
                continue;
            }
            const QColor color = image.pixelColor(x, y);
            ++total;
            // A pixel counts as yellow when red and green are high and blue is low: 250,240,40
            // counts, while white 255,255,255 does not.
            if (color.blue() < 60 && color.red() > 150 && color.green() > 150) {
                ++yellow;
            }
        }
    }
    // For example, 30 yellow pixels out of 40 give 0.75. NaN makes both a "> 0.5" check and a
    // comparison with 0.0 fail when the result is out of sight.
    return total == 0 ? qQNaN() : qreal(yellow) / total;
}

// Result rows are children, in column 0, of the view's own top-level row in the shared model.
QModelIndex resultIndex(const SearchView* view, int row)
{
    const SearchModel* model = SearchModel::instance();
    return model->index(row, 0, viewRowOf(view));
}

} // namespace

// Every slot runs twice, once for each row of initTestCase_data.
class DocumentViewSearchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void searchFromCurrentPage();
    void searchFlags_data();
    void searchFlags();
    void findNextAndPreviousWrapAround();
    void findNextStartsFromPageMovedTo();
    void findResultIgnoresOtherRows();
    void cancelDropsQueuedResults();
    void newSearchSupersedesRunningOne();
    void twoViewsInOneModel();
    void destroyingViewWhileSearching();
    void onlyCurrentResultHighlighted();

private:
    // Holds the generated PDFs for the whole run.
    QTemporaryDir m_folder;
    // Attached once to the singleton, which lives across all tests, and reports failures through
    // QtTest.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QString m_wordsPath;
    QString m_crowdedPath;
};

// Every test runs twice: once searching page after page on the search thread, once with the
// pages searched on the search task's pool.
void DocumentViewSearchTest::initTestCase_data()
{
    // A global column, so init can fetch it for every test function.
    QTest::addColumn<bool>("parallelSearch");

    QTest::newRow("page after page") << false;
    QTest::newRow("pages in parallel") << true;
}

void DocumentViewSearchTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_tester = std::make_unique<QAbstractItemModelTester>(
        SearchModel::instance(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // An empty path means saving failed, which the next check catches.
    m_wordsPath = wordsDocument().saveIn(m_folder.path(), QStringLiteral("words.pdf"));
    QVERIFY(!m_wordsPath.isEmpty());
    m_crowdedPath
        = crowdedDocument(crowdedPages).saveIn(m_folder.path(), QStringLiteral("crowded.pdf"));
    QVERIFY(!m_crowdedPath.isEmpty());
}

void DocumentViewSearchTest::init()
{
    // Storing the flag before each test means the searches that test starts run in its row's mode.
    QFETCH_GLOBAL(bool, parallelSearch);
    storeParallelSearch(parallelSearch);
}

void DocumentViewSearchTest::cleanup()
{
    // Every test's views are gone, and with them their rows.
    QCOMPARE(SearchModel::instance()->rowCount(), 0);
}

void DocumentViewSearchTest::searchFromCurrentPage()
{
    DocumentView view;
    QVERIFY(openShown(view, m_wordsPath));
    view.jumpToPage(5);
    QCOMPARE(view.currentPage(), 5);

    QSignalSpy finished(&view, &DocumentView::searchFinished);
    QSignalSpy pageChanges(&view, &DocumentView::currentPageChanged);
    QSignalSpy progress(&view, &DocumentView::searchProgressChanged);
    view.startSearch(QStringLiteral("ALPHA"), false, false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, zelmora::Test::tryTimeoutMs);

    // Pages 5 to 10 are searched first: page 7 holds the first result, and those found later on
    // pages 2 and 3 leave the view where it is.
    QCOMPARE(view.currentPage(), 7);
    QCOMPARE(pageChanges.count(), 1);
    QCOMPARE(pageChanges.first().at(0).toInt(), 7);
    // The four expected "alpha" results in page order: two on page 2, one on page 3 and one on
    // page 7.
    const QList<PlacedWord> words = alphaWords();
    const std::optional<QRectF> highlight = visibleHighlightOf(view);
    // Word 3 is the result on page 7, the first one found when searching from page 5.
    QVERIFY2(highlight && words.at(3).isMatchedBy(7, *highlight), qPrintable(describe(highlight)));

    const QList<QPair<int, QRectF>> results = modelResultsOf(&view);
    QCOMPARE(results.size(), words.size());
    // The rows come out in page order even though the search began on page 5.
    for (int row = 0; row < results.size(); ++row) {
        QVERIFY2(words.at(row).isMatchedBy(results.at(row).first, results.at(row).second),
                 qPrintable(QStringLiteral("row %1").arg(row)));
    }
    const QModelIndex viewRow = viewRowOf(&view);
    QCOMPARE(viewRow.data(SearchModel::ResultCountRole).toLongLong(), 4);
    QCOMPARE(viewRow.data().toString(), QStringLiteral("words"));
    QCOMPARE(resultIndex(&view, 0).data(SearchModel::SearchTextRole).toString(),
             QStringLiteral("ALPHA"));

    QList<int> percents;
    for (const QList<QVariant>& arguments : std::as_const(progress)) {
        percents.append(arguments.at(0).toInt());
    }
    // Ten steps of ten percent, one per page of the ten-page document; once the search finishes,
    // searchProgress reads 0 again.
    QCOMPARE(percents, (QList<int> {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    QCOMPARE(view.searchProgress(), 0);
    QVERIFY(view.hasSearchResults());
    QVERIFY(!view.searchWasCanceled());
    QCOMPARE(view.searchText(), QStringLiteral("ALPHA"));
}

void DocumentViewSearchTest::searchFlags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<int>("count");

    // Without matching case, "ALPHA" finds the four lowercase words; with it, it finds none.
    QTest::newRow("any case") << QStringLiteral("ALPHA") << false << false << 4;
    QTest::newRow("matching case") << QStringLiteral("ALPHA") << true << false << 0;
    // "alph" matches as part of a word, but not when whole words are required.
    QTest::newRow("part of a word") << QStringLiteral("alph") << false << false << 4;
    QTest::newRow("whole words only") << QStringLiteral("alph") << false << true << 0;
}

void DocumentViewSearchTest::searchFlags()
{
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(int, count);

    DocumentView view;
    QVERIFY(view.open(m_wordsPath));
    QSignalSpy finished(&view, &DocumentView::searchFinished);
    // A search before this one leaves results and a highlight that the new search clears.
    view.startSearch(QStringLiteral("filler"), false, false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, zelmora::Test::tryTimeoutMs);
    QVERIFY(visibleHighlightOf(view));

    view.startSearch(text, matchCase, wholeWords);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, zelmora::Test::tryTimeoutMs);
    QCOMPARE(modelResultsOf(&view).size(), count);
    QCOMPARE(view.hasSearchResults(), count > 0);
    // A search with no results also removes the highlight left by the "filler" search.
    QCOMPARE(visibleHighlightOf(view).has_value(), count > 0);
    QCOMPARE(view.searchMatchCase(), matchCase);
    QCOMPARE(view.searchWholeWords(), wholeWords);
}

void DocumentViewSearchTest::findNextAndPreviousWrapAround()
{
    DocumentView view;
    QVERIFY(openShown(view, m_wordsPath));
    QVERIFY(searchToEnd(view, QStringLiteral("alpha")));

    const QList<PlacedWord> words = alphaWords();
    // A word counts as current when the view is on its page and the visible highlight matches its
    // rectangle.
    const auto isCurrent = [&](int word) {
        const std::optional<QRectF> highlight = visibleHighlightOf(view);
        const PlacedWord& expected = words.at(word);
        return view.currentPage() == expected.page && highlight
            && expected.isMatchedBy(expected.page, *highlight);
    };
    // After the search completes, the first result, on page 2, is current.
    QVERIFY(isCurrent(0));

    // Forward through both results of page 2, then around from the last to the first.
    for (const int word : {1, 2, 3, 0}) {
        view.findNext();
        QVERIFY2(isCurrent(word), qPrintable(QStringLiteral("next: word %1").arg(word)));
    }
    // Backward steps run 3, 2, 1 and 0, then wrap to the last result again.
    for (const int word : {3, 2, 1, 0, 3}) {
        view.findPrevious();
        QVERIFY2(isCurrent(word), qPrintable(QStringLiteral("previous: word %1").arg(word)));
    }
}

void DocumentViewSearchTest::findNextStartsFromPageMovedTo()
{
    DocumentView view;
    QVERIFY(openShown(view, m_wordsPath));
    QVERIFY(searchToEnd(view, QStringLiteral("alpha")));
    QCOMPARE(view.currentPage(), 2);

    // From the result on page 2 the next would be its neighbour on page 2; from page 4 it is the
    // first result on or after page 4.
    view.jumpToPage(4);
    view.findNext();
    QCOMPARE(view.currentPage(), 7);

    // From page 7 the previous would be on page 3; from page 1 it wraps around to the last.
    view.jumpToPage(1);
    view.findPrevious();
    QCOMPARE(view.currentPage(), 7);
    const std::optional<QRectF> highlight = visibleHighlightOf(view);
    QVERIFY2(highlight && alphaWords().at(3).isMatchedBy(7, *highlight),
             qPrintable(describe(highlight)));
}

void DocumentViewSearchTest::findResultIgnoresOtherRows()
{
    DocumentView view;
    QVERIFY(openShown(view, m_wordsPath));
    QVERIFY(searchToEnd(view, QStringLiteral("alpha")));

    const QList<PlacedWord> words = alphaWords();
    // Row 2 is the only result on page 3.
    view.findResult(resultIndex(&view, 2));
    QCOMPARE(view.currentPage(), 3);
    QVERIFY(words.at(2).isMatchedBy(3, visibleHighlightOf(view).value_or(QRectF())));

    // Rows of this view that no result could have: an empty rectangle, a page beyond the last.
    SearchModel* model = SearchModel::instance();
    // Rows are placed by page: the page 5 row lands at index 3 after the three rows for pages 2
    // and 3, and the page 11 row at index 5 after the page 7 row.
    model->insertResults(&view, 5, {QRectF(100.0, 100.0, 0.0, 12.0)});
    model->insertResults(&view, 11, {QRectF(100.0, 100.0, 30.0, 12.0)});
    const QList<QPair<int, QRectF>> results = modelResultsOf(&view);
    QCOMPARE(results.size(), 6);
    QCOMPARE(results.at(3).first, 5);
    QCOMPARE(results.at(5).first, 11);

    QStandardItemModel foreign;
    auto* item = new QStandardItem;
    item->setData(7, SearchModel::ResultPageRole);
    item->setData(QRectF(300.0, 590.0, 30.0, 12.0), SearchModel::ResultRectRole);
    foreign.appendRow(item);

    // The zero-width row, the row past the last page, a row of another model carrying plausible
    // result data, the view's own top-level row and an invalid index; none of them may move the
    // view off page 3 or change its highlight.
    const QList<QModelIndex> ignored {resultIndex(&view, 3), resultIndex(&view, 5),
                                      foreign.index(0, 0), viewRowOf(&view), QModelIndex()};
    for (const QModelIndex& index : ignored) {
        view.findResult(index);
        QCOMPARE(view.currentPage(), 3);
        QVERIFY(words.at(2).isMatchedBy(3, visibleHighlightOf(view).value_or(QRectF())));
    }
}

void DocumentViewSearchTest::cancelDropsQueuedResults()
{
    DocumentView view;
    QVERIFY(view.open(m_crowdedPath));
    SearchTask* task = searchTaskOf(view);
    QSignalSpy finished(&view, &DocumentView::searchFinished);
    QSignalSpy progress(&view, &DocumentView::searchProgressChanged);

    view.startSearch(QStringLiteral("alpha"), false, false);
    // Results of the first pages wait in the event queue when the search is cancelled.
    QVERIFY(waitForSearchBeyond(view, 0));
    // Parallel searches run on the task's own pool, which nothing else uses.
    QFETCH_GLOBAL(bool, parallelSearch);
    // In parallel mode either the task's own pool is busy or the shared search pool is idle; in
    // serial mode the task's pool must be idle.
    const bool poolBusy = task->threadPool()->activeThreadCount() > 0;
    QVERIFY(parallelSearch ? poolBusy || searchPool()->activeThreadCount() == 0 : !poolBusy);
    view.cancelSearch();
    // Cancelling resets the progress and sets the cancelled flag immediately, before
    // searchFinished arrives.
    QCOMPARE(view.searchProgress(), 0);
    QVERIFY(view.searchWasCanceled());

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, zelmora::Test::tryTimeoutMs);
    QVERIFY(!progress.isEmpty());
    // The queued results were dropped: the view has no row, nothing is highlighted, and the view
    // stays on page 1 instead of jumping to a result.
    QVERIFY(!viewRowOf(&view).isValid());
    QVERIFY(!view.hasSearchResults());
    QVERIFY(!visibleHighlightOf(view));
    QCOMPARE(view.currentPage(), 1);
    QVERIFY(view.searchWasCanceled());

    // The next search takes results again.
    view.startSearch(QStringLiteral("alpha"), false, false);
    // Starting a new search clears the cancelled flag.
    QVERIFY(!view.searchWasCanceled());
    QTRY_VERIFY_WITH_TIMEOUT(view.hasSearchResults(), zelmora::Test::tryTimeoutMs);
    view.cancelSearch();
}

void DocumentViewSearchTest::newSearchSupersedesRunningOne()
{
    DocumentView view;
    QVERIFY(openShown(view, m_crowdedPath));
    QSignalSpy finished(&view, &DocumentView::searchFinished);
    QSignalSpy progress(&view, &DocumentView::searchProgressChanged);

    view.startSearch(QStringLiteral("alpha"), false, false);
    QTRY_VERIFY_WITH_TIMEOUT(view.hasSearchResults(), zelmora::Test::tryTimeoutMs);
    QVERIFY(visibleHighlightOf(view));
    // More results of the first search are queued, undelivered, when the second one starts.
    QVERIFY(waitForSearchBeyond(view, progress.last().at(0).toInt()));
    view.startSearch(QStringLiteral("beta"), false, false);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, zelmora::Test::tryTimeoutMs);

    // Everything of the first run was queued before the second run's end.
    QCOMPARE(finished.count(), 1);
    const QList<QPair<int, QRectF>> results = modelResultsOf(&view);
    // The count equals every word on every page, and the loop shows that no result lies left of
    // the column split, where the first search's matches are.
    QCOMPARE(results.size(), crowdedPages * crowdedLinesPerPage * crowdedWordsPerLine);
    for (const QPair<int, QRectF>& result : results) {
        QVERIFY2(result.second.left() > crowdedColumnSplit,
                 qPrintable(QStringLiteral("a match of the first search on page %1 at x %2")
                                .arg(result.first)
                                .arg(result.second.left())));
    }
    const std::optional<QRectF> highlight = visibleHighlightOf(view);
    QVERIFY2(highlight && highlight->left() > crowdedColumnSplit, qPrintable(describe(highlight)));

    const QModelIndex first = resultIndex(&view, 0);
    // Retried until the first row reports the second search's matched text.
    QTRY_COMPARE_WITH_TIMEOUT(first.data(SearchModel::MatchedTextRole).toString(),
                              QStringLiteral("beta"), zelmora::Test::tryTimeoutMs);
}

void DocumentViewSearchTest::twoViewsInOneModel()
{
    PdfBuilder firstBuilder;
    for (int page = 0; page < 3; ++page) {
        firstBuilder.addPage();
    }
    // Two results in the first document, on pages 1 and 3; three in the second, all on its page 2.
    firstBuilder.addText(0, {72.0, 100.0}, 12.0, QStringLiteral("alpha"));
    firstBuilder.addText(2, {72.0, 100.0}, 12.0, QStringLiteral("alpha"));
    firstBuilder.addInfo("Title", QStringLiteral("First document"));
    PdfBuilder secondBuilder;
    for (int page = 0; page < 2; ++page) {
        secondBuilder.addPage();
    }
    for (const qreal top : {100.0, 200.0, 300.0}) {
        secondBuilder.addText(1, {72.0, top}, 12.0, QStringLiteral("alpha"));
    }
    secondBuilder.addInfo("Title", QStringLiteral("Second document"));

    DocumentView first;
    DocumentView second;
    QVERIFY(openShown(first, firstBuilder.saveIn(m_folder.path(), QStringLiteral("first.pdf"))));
    QVERIFY(openShown(second, secondBuilder.saveIn(m_folder.path(), QStringLiteral("second.pdf"))));
    QSignalSpy firstFinished(&first, &DocumentView::searchFinished);
    QSignalSpy secondFinished(&second, &DocumentView::searchFinished);
    first.startSearch(QStringLiteral("alpha"), false, false);
    second.startSearch(QStringLiteral("alpha"), false, false);
    QTRY_COMPARE_WITH_TIMEOUT(firstFinished.count(), 1, zelmora::Test::tryTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(secondFinished.count(), 1, zelmora::Test::tryTimeoutMs);

    SearchModel* model = SearchModel::instance();
    QCOMPARE(model->rowCount(), 2);
    const QModelIndex firstRow = viewRowOf(&first);
    const QModelIndex secondRow = viewRowOf(&second);
    QVERIFY(firstRow.isValid() && secondRow.isValid());
    // Each view's row is labelled with its document's Title.
    QCOMPARE(firstRow.data().toString(), QStringLiteral("First document"));
    QCOMPARE(secondRow.data().toString(), QStringLiteral("Second document"));
    QCOMPARE(model->rowCount(firstRow), 2);
    QCOMPARE(model->rowCount(secondRow), 3);

    // A row of the second view leaves the first one where it is.
    const std::optional<QRectF> firstHighlight = visibleHighlightOf(first);
    QCOMPARE(first.currentPage(), 1);
    // An index belonging to another view's row is ignored by the first view.
    first.findResult(resultIndex(&second, 2));
    QCOMPARE(first.currentPage(), 1);
    QVERIFY(visibleHighlightOf(first) == firstHighlight);
    second.findResult(resultIndex(&second, 2));
    // Row 2 is the third word, at top 300; the threshold of 250 sets it apart from the words at
    // 100 and 200.
    QVERIFY(visibleHighlightOf(second).value_or(QRectF()).top() > 250.0);

    const QList<QPair<int, QRectF>> secondResults = modelResultsOf(&second);
    // Clearing one view removes only its row; the remaining row at index 0 is the second view's,
    // with its results unchanged.
    first.clearResults();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->viewForIndex(model->index(0, 0)), static_cast<SearchView*>(&second));
    QCOMPARE(modelResultsOf(&second), secondResults);
    QVERIFY(!first.hasSearchResults());
    QVERIFY(second.hasSearchResults());
    QVERIFY(!visibleHighlightOf(first));
    QVERIFY(visibleHighlightOf(second));
}

void DocumentViewSearchTest::destroyingViewWhileSearching()
{
    // Held by pointer so that the view can be destroyed in the middle of the test.
    auto view = std::make_unique<DocumentView>();
    QVERIFY(view->open(m_crowdedPath));
    view->startSearch(QStringLiteral("alpha"), false, false);
    QTRY_VERIFY_WITH_TIMEOUT(view->hasSearchResults(), zelmora::Test::tryTimeoutMs);

    // Text jobs read the view's pages on the pool while the search thread reads them too.
    const SearchModel* model = SearchModel::instance();
    const QModelIndex parent = viewRowOf(view.get());
    // Asking for the surrounding text of up to 40 rows starts text jobs while the search is still
    // running.
    for (int row = 0; row < qMin(40, model->rowCount(parent)); ++row) {
        model->index(row, 0, parent).data(SearchModel::SurroundingTextRole);
    }
    // Destroying the view removes its row at once.
    view.reset();
    QCOMPARE(model->rowCount(), 0);
    // Signals of the search, queued or still to come, die with the view.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(model->rowCount(), 0);
}

void DocumentViewSearchTest::onlyCurrentResultHighlighted()
{
    DocumentView view;
    QVERIFY(openShown(view, m_wordsPath));
    QVERIFY(searchToEnd(view, QStringLiteral("alpha")));
    QCOMPARE(view.currentPage(), 2);

    // No page item keeps the results in its highlights list, so the colour is checked by sampling
    // pixels instead.
    for (const PageItem* item : pageItems(view)) {
        QVERIFY(item->highlights().isEmpty());
    }
    // Both results of page 2 are in sight; only the current one is coloured.
    const QList<QPair<int, QRectF>> results = modelResultsOf(&view);
    // Retried until painting catches up: more than half of the current result must be yellow, and
    // the other result on the page must show none.
    QTRY_VERIFY_WITH_TIMEOUT(yellowShare(view, 2, results.at(0).second) > 0.5,
                             zelmora::Test::tryTimeoutMs);
    QCOMPARE(yellowShare(view, 2, results.at(1).second), 0.0);

    // Moving to the next result moves the colour with it.
    view.findNext();
    QTRY_VERIFY_WITH_TIMEOUT(yellowShare(view, 2, results.at(1).second) > 0.5,
                             zelmora::Test::tryTimeoutMs);
    QCOMPARE(yellowShare(view, 2, results.at(0).second), 0.0);

    // Clearing the results removes the colour from the page.
    view.clearResults();
    QTRY_COMPARE_WITH_TIMEOUT(yellowShare(view, 2, results.at(1).second), 0.0,
                              zelmora::Test::tryTimeoutMs);
}

ZELMORA_TEST_MAIN(DocumentViewSearchTest)
#include "tst_documentviewsearch.moc"
