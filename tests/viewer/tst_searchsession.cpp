/*
 * Tests SearchSession, which runs a search over a view's model pages, fills the process-wide
 * SearchModel with the results, sets highlights on page and thumbnail items, and steps through a
 * current result. Each test gets a fresh FakeSearchView from init. Cleanup clears that view's rows
 * from the shared model, which outlives every test. The pages are GatedPage objects sharing one
 * SearchGate, and only odd page numbers carry a match, placed so that its rectangle tells the
 * page. The tests cover results and highlights after a full run, runs that are superseded or
 * canceled, how findNext and findPrevious choose under two layouts, and which indexes findResult
 * accepts.
 */
#include "common/workpool.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/fakesearchview.h"
#include "tests/viewer/searchgate.h"
#include "tests/viewer/viewsearchsupport.h"
#include "viewer/documentlayout.h"
#include "viewer/render/thumbnailitem.h"
#include "viewer/searchmodel.h"
#include "viewer/searchsession.h"
#include "viewer/searchtask.h"

#include <memory>
#include <vector>

#include <QSignalSpy>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

using Result = QPair<int, QRectF>;

// Odd pages (even indices) find one match that tells the page, even pages none.
QList<QRectF> matchesOf(int index, qreal left = 10.0)
{
    // Index 0 gives y 10 and index 2 gives y 50. The left edge lets two sets of the same pages be
    // told apart.
    return index % 2 == 0 ? QList<QRectF> {QRectF(left, 20.0 * index + 10.0, 30.0, 12.0)}
                          : QList<QRectF>();
}

// Gated model pages, the matches of each starting at `left`.
struct Pages
{
    // Each page is owned through owned and listed as a plain pointer in list, the form that
    // SearchSession::start and the items take.
    Pages(SearchGate* gate, int count, qreal left = 10.0)
    {
        for (int index = 0; index < count; ++index) {
            owned.push_back(std::make_unique<GatedPage>(gate, index));
            owned.back()->setSearchResults(matchesOf(index, left));
            list.append(owned.back().get());
        }
    }

    std::vector<std::unique_ptr<GatedPage>> owned;
    QList<Model::Page*> list;
};

// What a view holds of a document: its model pages and a page and thumbnail item for each. The
// searches' last steps are ordered before the pages go, in a way the thread sanitizer sees.
class Document
{
public:
    // Members are built in declaration order, so gate exists before pages hands its address to
    // each GatedPage.
    explicit Document(int count)
        : pages(&gate, count)
    {
        for (int index = 0; index < count; ++index) {
            Model::Page* page = pages.list.at(index);
            m_ownedPageItems.push_back(std::make_unique<PageItem>(page, index));
            pageItems.append(m_ownedPageItems.back().get());
            m_ownedThumbnailItems.push_back(
                std::make_unique<ThumbnailItem>(page, QString::number(index + 1), index));
            thumbnailItems.append(m_ownedThumbnailItems.back().get());
        }
    }

    // The destructor body runs before any member is destroyed, so joining the gate here finishes
    // every gated search step while the pages and items still exist.
    ~Document() { gate.join(); }

    SearchGate gate;
    Pages pages;
    QList<PageItem*> pageItems;
    QList<ThumbnailItem*> thumbnailItems;

private:
    std::vector<std::unique_ptr<PageItem>> m_ownedPageItems;
    std::vector<std::unique_ptr<ThumbnailItem>> m_ownedThumbnailItems;
};

// Reads the view's result rows from the shared model as page and rectangle pairs, in row order.
QList<Result> resultsOf(const SearchView* view)
{
    const QModelIndex viewRow = viewRowOf(view);
    QList<Result> results;
    for (int row = 0; row < SearchModel::instance()->rowCount(viewRow); ++row) {
        const QModelIndex index = SearchModel::instance()->index(row, 0, viewRow);
        results.append({index.data(SearchModel::ResultPageRole).toInt(),
                        index.data(SearchModel::ResultRectRole).toRectF()});
    }
    return results;
}

// Returns the first result row on the given page, or an invalid index if the view has none there.
QModelIndex resultIndex(const SearchView* view, int page)
{
    const QModelIndex viewRow = viewRowOf(view);
    for (int row = 0; row < SearchModel::instance()->rowCount(viewRow); ++row) {
        const QModelIndex index = SearchModel::instance()->index(row, 0, viewRow);
        if (index.data(SearchModel::ResultPageRole).toInt() == page) {
            return index;
        }
    }
    return {};
}

// The matches of the given pages as the search model lists them.
QList<Result> expectedResults(const QList<int>& pages, qreal left = 10.0)
{
    QList<Result> results;
    for (int page : pages) {
        for (const QRectF& rect : matchesOf(page - 1, left)) {
            results.append({page, rect});
        }
    }
    return results;
}

} // namespace

class TestSearchSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resultsAndHighlights_data();
    void resultsAndHighlights();
    void dropsRunsItNoLongerWants_data();
    void dropsRunsItNoLongerWants();
    void stepping_data();
    void stepping();
    void findResultTakesOnlyUsableRowsOfItsView();

private:
    std::unique_ptr<FakeSearchView> m_view;
};

void TestSearchSession::init()
{
    m_view = std::make_unique<FakeSearchView>();
}

void TestSearchSession::cleanup()
{
    SearchModel::instance()->clearResults(m_view.get());
    m_view.reset();
}

void TestSearchSession::resultsAndHighlights_data()
{
    // When highlightAll is false, the checks expect no highlights at all on the items after the
    // run, not even on the current result's page.
    QTest::addColumn<bool>("highlightAll");
    QTest::addColumn<int>("beginAtPage");
    QTest::addColumn<int>("firstResultPage");

    // From page 4 the search meets page 5 first; the matches on pages 1 and 3 come later and do
    // not move the current result.
    QTest::newRow("every result highlighted, from page 1") << true << 1 << 1;
    QTest::newRow("current result only, from page 4") << false << 4 << 5;
}

void TestSearchSession::resultsAndHighlights()
{
    QFETCH(bool, highlightAll);
    QFETCH(int, beginAtPage);
    QFETCH(int, firstResultPage);

    const Document document(6);
    SearchSession session(m_view.get(), document.pageItems, document.thumbnailItems, highlightAll);
    // As the view does: the first results make the result on or after its page current.
    const std::unique_ptr<DocumentLayout> layout = DocumentLayout::fromLayoutMode(SinglePageMode);
    // The lambda captures layout and beginAtPage by reference. Both live until the end of the
    // test, which waits for finished before returning.
    connect(&session, &SearchSession::firstResultsArrived, &session,
            [&]() { session.findNext(*layout, beginAtPage); });
    QSignalSpy shown(&session, &SearchSession::currentResultChanged);
    QSignalSpy changed(&session, &SearchSession::resultsChanged);
    QSignalSpy progress(&session, &SearchSession::progressChanged);
    QSignalSpy finished(&session, &SearchSession::finished);

    session.start(document.pages.list, QStringLiteral("match"), false, false, beginAtPage, false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, zelmora::Test::tryTimeoutMs);

    // Of the six pages, only pages 1, 3 and 5 carry matches.
    QCOMPARE(resultsOf(m_view.get()), expectedResults({1, 3, 5}));
    QVERIFY(session.hasResults());
    // Once for the clearing that starting does, then once for each page.
    QCOMPARE(changed.count(), 1 + 6);
    QCOMPARE(progress.last().at(0).toInt(), 100);
    // currentResultChanged fires only once: results arriving later do not move the current result.
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toInt(), firstResultPage);
    QCOMPARE(shown.at(0).at(1).toRectF(), matchesOf(firstResultPage - 1).constFirst());
    QCOMPARE(session.currentResultPage(), firstResultPage);
    for (int index = 0; index < 6; ++index) {
        const QList<QRectF> highlights = highlightAll ? matchesOf(index) : QList<QRectF>();
        QCOMPARE(document.pageItems.at(index)->highlights(), highlights);
        QCOMPARE(document.thumbnailItems.at(index)->highlights(), highlights);
    }

    QSignalSpy cleared(&session, &SearchSession::currentResultCleared);
    // Clearing removes the view's row from the shared model, sets the current page to 0, emits
    // currentResultCleared and one more resultsChanged, and empties every highlight.
    session.clearResults();
    QVERIFY(!session.hasResults());
    QVERIFY(!viewRowOf(m_view.get()).isValid());
    QCOMPARE(session.currentResultPage(), 0);
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(changed.count(), 1 + 6 + 1);
    for (int index = 0; index < 6; ++index) {
        QVERIFY(document.pageItems.at(index)->highlights().isEmpty());
        QVERIFY(document.thumbnailItems.at(index)->highlights().isEmpty());
    }
}

void TestSearchSession::dropsRunsItNoLongerWants_data()
{
    QTest::addColumn<bool>("superseded");

    QTest::newRow("a run started after it") << true;
    QTest::newRow("a cancel") << false;
}

void TestSearchSession::dropsRunsItNoLongerWants()
{
    QFETCH(bool, superseded);

    Document document(4);
    // A second set of four pages on the same gate, with matches at left 300 so that the second
    // run's results differ from the first run's.
    const Pages otherPages(&document.gate, 4, 300.0);
    SearchSession session(m_view.get(), document.pageItems, document.thumbnailItems, true);
    QSignalSpy finished(&session, &SearchSession::finished);
    QSignalSpy firstResults(&session, &SearchSession::firstResultsArrived);

    // The whole first run waits in the event queue when the second run starts or the cancel
    // comes: the test waits for the run's end without handling events.
    session.start(document.pages.list, QStringLiteral("match"), false, false, 1, false);
    QVERIFY(searchPool()->waitForDone(zelmora::Test::tryTimeoutMs));
    if (superseded) {
        session.start(otherPages.list, QStringLiteral("match"), false, false, 1, false);
        QVERIFY(searchPool()->waitForDone(zelmora::Test::tryTimeoutMs));
    } else {
        session.cancel();
    }
    // Exactly one finished signal arrives in both cases.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, zelmora::Test::tryTimeoutMs);

    // When superseded, only the second run's results on pages 1 and 3 at left 300 remain. After a
    // cancel, nothing remains.
    const QList<Result> expected = superseded ? expectedResults({1, 3}, 300.0) : QList<Result>();
    QCOMPARE(resultsOf(m_view.get()), expected);
    QCOMPARE(firstResults.count(), superseded ? 2 : 0);
    for (int index = 0; index < 4; ++index) {
        const QList<QRectF> highlights = superseded ? matchesOf(index, 300.0) : QList<QRectF>();
        QCOMPARE(document.pageItems.at(index)->highlights(), highlights);
    }
    // Only the cancel marks the session's task as canceled. Starting a new run leaves the new task
    // not canceled.
    QCOMPARE(session.task().wasCanceled(), !superseded);
}

void TestSearchSession::stepping_data()
{
    QTest::addColumn<int>("layoutMode");
    QTest::addColumn<int>("resultPage");
    QTest::addColumn<int>("viewPage");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("expectedPage");

    // Results on pages 1, 3, 5 and 7; a row of the multiple-pages layout holds three pages.
    QTest::newRow("on the result, next") << int(SinglePageMode) << 3 << 3 << true << 5;
    QTest::newRow("on the result, previous") << int(SinglePageMode) << 3 << 3 << false << 1;
    QTest::newRow("on the last result, next wraps") << int(SinglePageMode) << 7 << 7 << true << 1;
    // When the view page differs from the current result's page, stepping starts from the view
    // page. From page 6, next finds 7 and previous finds 5. From page 1, next finds the result on
    // page 1 itself.
    QTest::newRow("moved away, next from there") << int(SinglePageMode) << 3 << 6 << true << 7;
    QTest::newRow("moved away, previous from there") << int(SinglePageMode) << 3 << 6 << false << 5;
    QTest::newRow("moved to the page before") << int(SinglePageMode) << 3 << 1 << true << 1;
    // With three pages per row, view page 1 shows pages 1 to 3, which include current result 3, so
    // next steps from that result to 5. View page 7 lies in another row, so next starts there and
    // finds page 7.
    QTest::newRow("result in the row shown") << int(MultiplePagesMode) << 3 << 1 << true << 5;
    QTest::newRow("result outside the row shown") << int(MultiplePagesMode) << 3 << 7 << true << 7;
}

void TestSearchSession::stepping()
{
    QFETCH(int, layoutMode);
    QFETCH(int, resultPage);
    QFETCH(int, viewPage);
    QFETCH(bool, next);
    QFETCH(int, expectedPage);

    // The results go straight into the shared model without a run. The empty item lists leave no
    // highlights to set.
    for (int page : {1, 3, 5, 7}) {
        SearchModel::instance()->insertResults(m_view.get(), page, matchesOf(page - 1));
    }
    const QList<PageItem*> pageItems;
    const QList<ThumbnailItem*> thumbnailItems;
    SearchSession session(m_view.get(), pageItems, thumbnailItems, false);
    const std::unique_ptr<DocumentLayout> layout = DocumentLayout::fromLayoutMode(layoutMode);
    // A first step from resultPage in single-page mode makes the result on that page current. The
    // temporary layout lives until the end of this full expression.
    session.findNext(*DocumentLayout::fromLayoutMode(SinglePageMode), resultPage);
    QCOMPARE(session.currentResultPage(), resultPage);

    QSignalSpy shown(&session, &SearchSession::currentResultChanged);
    if (next) {
        session.findNext(*layout, viewPage);
    } else {
        session.findPrevious(*layout, viewPage);
    }
    QCOMPARE(session.currentResultPage(), expectedPage);
    // Each step emits currentResultChanged exactly once, carrying the new page and its rectangle.
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toInt(), expectedPage);
    QCOMPARE(shown.at(0).at(1).toRectF(), matchesOf(expectedPage - 1).constFirst());
}

void TestSearchSession::findResultTakesOnlyUsableRowsOfItsView()
{
    const Document document(4);
    SearchSession session(m_view.get(), document.pageItems, document.thumbnailItems, false);
    FakeSearchView other;
    SearchModel* model = SearchModel::instance();
    const QRectF rect(40.0, 50.0, 30.0, 12.0);
    model->insertResults(m_view.get(), 2, {rect});
    model->insertResults(m_view.get(), 3, {QRectF(40.0, 50.0, 0.0, 12.0)});
    model->insertResults(m_view.get(), 6, {rect});
    model->insertResults(&other, 2, {rect});
    QSignalSpy shown(&session, &SearchSession::currentResultChanged);

    // Each of these must be ignored: a zero-width result, a result on page 6 past the document's
    // four pages, a row of another view, a view row rather than a result, and an invalid index.
    const QList<QModelIndex> ignored {resultIndex(m_view.get(), 3), resultIndex(m_view.get(), 6),
                                      resultIndex(&other, 2), viewRowOf(m_view.get()),
                                      QModelIndex()};
    for (const QModelIndex& index : ignored) {
        session.findResult(index);
    }
    QCOMPARE(session.currentResultPage(), 0);
    QVERIFY(shown.isEmpty());

    // The current result made current again is shown again.
    session.findResult(resultIndex(m_view.get(), 2));
    session.findResult(resultIndex(m_view.get(), 2));
    QCOMPARE(session.currentResultPage(), 2);
    QCOMPARE(shown.count(), 2);
    // The signal carries the result's page and its rectangle.
    QCOMPARE(shown.at(1), QVariantList({2, rect}));

    // Clearing leaves no result to step to.
    QSignalSpy cleared(&session, &SearchSession::currentResultCleared);
    // The other view is not the one cleanup clears, so its row is removed here.
    model->clearResults(&other);
    session.clearResults();
    session.findNext(*DocumentLayout::fromLayoutMode(SinglePageMode), 1);
    // Two currentResultCleared signals arrive over these calls, and no result is current
    // afterwards.
    QCOMPARE(cleared.count(), 2);
    QCOMPARE(session.currentResultPage(), 0);
}

ZELMORA_TEST_MAIN(TestSearchSession)
#include "tst_searchsession.moc"
