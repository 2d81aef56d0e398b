/*
 * Tests the two-level search model, where top rows stand for views that have results and their
 * child rows are those results, with two columns at every level. Each test gets a fresh model from
 * init, with a QAbstractItemModelTester attached. Cleanup destroys the tester before the model it
 * watches. The tests insert rectangles per page through insertResults and read them back by index,
 * by role and through viewForIndex. They cover ordering by page and by view address, wrap-around
 * lookups with findResult, the roles of both kinds of row, and the signals sent on inserting,
 * clearing and updating.
 */
#include "tests/support/testenvironment.h"
#include "tests/viewer/fakesearchview.h"
#include "viewer/searchmodel.h"

#include <array>
#include <memory>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Results differ only in x, so the order of the rectangles read back shows the order the model
// keeps.
QRectF rectAt(qreal x)
{
    return QRectF(x, 100, 20, 10);
}

} // namespace

// The results side of the search model: rows, order, lookups and roles. The texts of results
// have a test of their own.
class TestSearchModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyResultsMakeNoRow();
    void resultsAreOrderedByPage();
    void viewsAreOrderedByAddress();
    void findResult_data();
    void findResult();
    void findResultWithoutResults();
    void rolesOfAViewRow();
    void rolesOfAResultRow();
    void invalidPlacesGiveNothing();
    void updateViewReportsTheViewRow();

private:
    QList<QRectF> rectsOfView(SearchView* view) const;
    QModelIndex viewIndex(SearchView* view) const;

    std::unique_ptr<SearchModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestSearchModel::init()
{
    m_model = std::make_unique<SearchModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestSearchModel::cleanup()
{
    // The tester holds a pointer to the model, so it must go before the model does.
    m_tester.reset();
    m_model.reset();
}

// Searches the top rows one by one because their order follows view addresses. Returns an invalid
// index when the view has no row.
QModelIndex TestSearchModel::viewIndex(SearchView* view) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (m_model->viewForIndex(index) == view) {
            return index;
        }
    }
    return {};
}

// Collects ResultRectRole of the view's children in row order. Callers pass only views that have a
// row, because an invalid parent would make this read the top-level rows instead.
QList<QRectF> TestSearchModel::rectsOfView(SearchView* view) const
{
    const QModelIndex parent = viewIndex(view);
    QList<QRectF> rects;
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
        rects.append(m_model->index(row, 0, parent).data(SearchModel::ResultRectRole).toRectF());
    }
    return rects;
}

void TestSearchModel::emptyResultsMakeNoRow()
{
    FakeSearchView view;
    const QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);

    // An empty list must neither create a view row nor emit rowsInserted.
    m_model->insertResults(&view, 4, {});

    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(inserted.count(), 0);
    QVERIFY(!m_model->hasResults(&view));
    QVERIFY(!m_model->hasResultsOnPage(&view, 4));
}

// Pages in order whatever order they arrive in; a page given twice lands before its earlier
// results; within a page the search's order stays.
void TestSearchModel::resultsAreOrderedByPage()
{
    FakeSearchView view;
    // Pages arrive as 3, 9, 7 and are read back as 3, 7, 9, with page 7 keeping 71 before 70 as
    // given.
    m_model->insertResults(&view, 3, {rectAt(30)});
    m_model->insertResults(&view, 9, {rectAt(90), rectAt(91)});
    m_model->insertResults(&view, 7, {rectAt(71), rectAt(70)});
    QCOMPARE(rectsOfView(&view),
             QList<QRectF>({rectAt(30), rectAt(71), rectAt(70), rectAt(90), rectAt(91)}));

    // A second insert for page 7 puts 72 ahead of the earlier 71 and 70, not after them.
    m_model->insertResults(&view, 7, {rectAt(72)});
    QCOMPARE(
        rectsOfView(&view),
        QList<QRectF>({rectAt(30), rectAt(72), rectAt(71), rectAt(70), rectAt(90), rectAt(91)}));

    QVERIFY(m_model->hasResults(&view));
    QVERIFY(m_model->hasResultsOnPage(&view, 7));
    // Page 8 lies between pages with results and page 10 lies past the last one, and both report
    // none.
    QVERIFY(!m_model->hasResultsOnPage(&view, 8));
    QVERIFY(!m_model->hasResultsOnPage(&view, 10));
}

void TestSearchModel::viewsAreOrderedByAddress()
{
    // Array elements sit at increasing addresses, so rows are expected in index order even though
    // the views were inserted as 2, 0, 1.
    std::array<FakeSearchView, 3> views;
    m_model->insertResults(&views[2], 1, {rectAt(2)});
    m_model->insertResults(&views[0], 1, {rectAt(0)});
    m_model->insertResults(&views[1], 1, {rectAt(1), rectAt(1.5)});

    QCOMPARE(m_model->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(m_model->viewForIndex(m_model->index(row, 0)), &views[row]);
    }
    // Column 1 of a result row under view 1 still maps back to view 1, and its parent is column 0
    // of that view's row.
    const QModelIndex result = m_model->index(1, 1, m_model->index(1, 0));
    QCOMPARE(m_model->viewForIndex(result), &views[1]);
    QCOMPARE(m_model->parent(result), m_model->index(1, 0));

    // Removing the middle view moves views[2] up to row 1 with its results intact.
    m_model->clearResults(&views[1]);
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(m_model->viewForIndex(m_model->index(0, 0)), &views[0]);
    QCOMPARE(m_model->viewForIndex(m_model->index(1, 0)), &views[2]);
    QCOMPARE(rectsOfView(&views[2]), QList<QRectF> {rectAt(2)});
    QVERIFY(!m_model->hasResults(&views[1]));

    const QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    // Clearing a view that no longer has a row must emit no rowsRemoved.
    m_model->clearResults(&views[1]);
    QCOMPARE(removed.count(), 0);
}

void TestSearchModel::findResult_data()
{
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<int>("currentPage");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("row");

    // Rows 0 and 1 are on page 2 and row 2 is on page 5. With no current row the search starts at
    // the page: next from page 2 takes row 0, next from page 3 takes row 2, and next from page 6
    // wraps to row 0.
    QTest::newRow("next from page 2") << -1 << 2 << int(SearchModel::FindNext) << 0;
    QTest::newRow("next from page 3") << -1 << 3 << int(SearchModel::FindNext) << 2;
    QTest::newRow("next from page 6 wraps") << -1 << 6 << int(SearchModel::FindNext) << 0;
    // Previous from page 3 takes row 1. Previous from page 5 takes row 2 on that same page, so a
    // result on the current page counts in both directions. Previous from page 1 wraps to row 2.
    QTest::newRow("previous from page 3") << -1 << 3 << int(SearchModel::FindPrevious) << 1;
    QTest::newRow("previous from page 5") << -1 << 5 << int(SearchModel::FindPrevious) << 2;
    QTest::newRow("previous from page 1 wraps") << -1 << 1 << int(SearchModel::FindPrevious) << 2;
    // With a valid current row the page is ignored: next after row 1 gives row 2 even though page
    // 9 lies beyond every result.
    QTest::newRow("next after row 1") << 1 << 9 << int(SearchModel::FindNext) << 2;
    QTest::newRow("next after the last row wraps") << 2 << 1 << int(SearchModel::FindNext) << 0;
    QTest::newRow("previous before the first row wraps")
        << 0 << 5 << int(SearchModel::FindPrevious) << 2;
}

// Results on pages 2, 2 and 5; a valid current row wins over the current page.
void TestSearchModel::findResult()
{
    QFETCH(int, currentRow);
    QFETCH(int, currentPage);
    QFETCH(int, direction);
    QFETCH(int, row);

    FakeSearchView view;
    m_model->insertResults(&view, 2, {rectAt(0), rectAt(1)});
    m_model->insertResults(&view, 5, {rectAt(2)});
    const QModelIndex parent = viewIndex(&view);
    // A negative currentRow is passed as an invalid index, meaning no current result.
    const QPersistentModelIndex current
        = currentRow < 0 ? QModelIndex() : m_model->index(currentRow, 0, parent);

    const QPersistentModelIndex found
        = m_model->findResult(&view, current, currentPage, SearchModel::FindDirection(direction));
    QCOMPARE(found, QPersistentModelIndex(m_model->index(row, 0, parent)));
    QCOMPARE(m_model->viewForIndex(found), &view);
}

void TestSearchModel::findResultWithoutResults()
{
    FakeSearchView view;
    // A view that never had a row and a view whose row was cleared both give an invalid index.
    QVERIFY(!m_model->findResult(&view, {}, 1, SearchModel::FindNext).isValid());
    m_model->insertResults(&view, 1, {rectAt(0)});
    m_model->clearResults(&view);
    QVERIFY(!m_model->findResult(&view, {}, 1, SearchModel::FindPrevious).isValid());
}

void TestSearchModel::rolesOfAViewRow()
{
    // The string given to the fake view becomes the display text of its row.
    FakeSearchView view(QStringLiteral("Annual report"));
    view.setProgress(40);
    m_model->insertResults(&view, 2, {rectAt(0), rectAt(1)});
    m_model->insertResults(&view, 5, {rectAt(2)});

    const QModelIndex row = viewIndex(&view);
    // The count covers every result of the view across pages: two on page 2 plus one on page 5
    // give 3, as a qlonglong. Column 1 shows the same count.
    QCOMPARE(row.data(SearchModel::ResultCountRole), QVariant(qlonglong(3)));
    QCOMPARE(row.data(SearchModel::SearchProgressRole), QVariant(40));
    QCOMPARE(row.data(Qt::DisplayRole), QVariant(QStringLiteral("Annual report")));
    QCOMPARE(row.siblingAtColumn(1).data(Qt::DisplayRole), QVariant(qlonglong(3)));
    QCOMPARE(row.data(Qt::ToolTipRole).toString(), QStringLiteral("<b>3</b> occurrences"));
    QVERIFY(!row.data(SearchModel::ResultPageRole).isValid());
    QVERIFY(!row.data(Qt::DecorationRole).isValid());
}

void TestSearchModel::rolesOfAResultRow()
{
    FakeSearchView view;
    view.setSearch(QStringLiteral("Needle"), true, false);
    m_model->insertResults(&view, 5, {rectAt(0), rectAt(1)});
    m_model->insertResults(&view, 12, {rectAt(2)});

    const QModelIndex parent = viewIndex(&view);
    const QModelIndex result = m_model->index(1, 0, parent);
    // Row 1 is the second result on page 5.
    QCOMPARE(result.data(SearchModel::ResultPageRole), QVariant(5));
    QCOMPARE(result.data(SearchModel::ResultRectRole), QVariant(rectAt(1)));
    QCOMPARE(result.data(SearchModel::SearchTextRole), QVariant(QStringLiteral("Needle")));
    QCOMPARE(result.data(SearchModel::MatchCaseRole), QVariant(true));
    QCOMPARE(result.data(SearchModel::WholeWordsRole), QVariant(false));
    QVERIFY(!result.data(Qt::DisplayRole).isValid());
    QCOMPARE(result.siblingAtColumn(1).data(Qt::DisplayRole), QVariant(5));
    // A result's tooltip counts the results on its page, not in the whole view, and is the same in
    // both columns: 2 for page 5 and 1 for page 12.
    QCOMPARE(result.data(Qt::ToolTipRole).toString(),
             QStringLiteral("<b>2</b> occurrences on page <b>5</b>"));
    QCOMPARE(m_model->index(0, 1, parent).data(Qt::ToolTipRole).toString(),
             QStringLiteral("<b>2</b> occurrences on page <b>5</b>"));
    QCOMPARE(m_model->index(2, 1, parent).data(Qt::ToolTipRole).toString(),
             QStringLiteral("<b>1</b> occurrences on page <b>12</b>"));
    // The count role belongs to view rows only.
    QVERIFY(!result.data(SearchModel::ResultCountRole).isValid());

    // Result rows are leaves, but every level reports two columns.
    QCOMPARE(m_model->rowCount(result), 0);
    QCOMPARE(m_model->columnCount(result), 2);
    QCOMPARE(m_model->columnCount(parent), 2);
    QCOMPARE(m_model->columnCount(), 2);
    QVERIFY(!m_model->index(0, 0, result).isValid());
}

void TestSearchModel::invalidPlacesGiveNothing()
{
    FakeSearchView view;
    m_model->insertResults(&view, 1, {rectAt(0)});

    QVERIFY(!m_model->data(QModelIndex(), Qt::DisplayRole).isValid());
    QVERIFY(!m_model->index(1, 0).isValid());
    QVERIFY(!m_model->index(0, 2).isValid());
    QVERIFY(!m_model->index(1, 0, viewIndex(&view)).isValid());
    QCOMPARE(m_model->viewForIndex(QModelIndex()), nullptr);
    QVERIFY(!m_model->parent(viewIndex(&view)).isValid());

    // An index of another model does not lead into this one.
    SearchModel other;
    other.insertResults(&view, 1, {rectAt(0)});
    const QModelIndex foreign = other.index(0, 0, other.index(0, 0));
    QVERIFY(foreign.isValid());
    QCOMPARE(m_model->viewForIndex(foreign), nullptr);
    QVERIFY(!m_model->data(foreign, SearchModel::ResultPageRole).isValid());
}

void TestSearchModel::updateViewReportsTheViewRow()
{
    std::array<FakeSearchView, 2> views;
    m_model->insertResults(&views[0], 1, {rectAt(0)});
    m_model->insertResults(&views[1], 1, {rectAt(0)});
    const QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

    // updateView emits one dataChanged whose top-left and bottom-right are both the view's own
    // row.
    m_model->updateView(&views[1]);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), viewIndex(&views[1]));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), viewIndex(&views[1]));

    m_model->clearResults(&views[0]);
    // After clearing, the view has no row, so updating it emits nothing.
    m_model->updateView(&views[0]);
    QCOMPARE(changed.count(), 1);
}

ZELMORA_TEST_MAIN(TestSearchModel)
#include "tst_searchmodel.moc"
