#include "main/documenttabwidget.h"
#include "main/leftpanel.h"
#include "main/searchresultstable.h"
#include "tests/main/documenttabsupport.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/viewsearchsupport.h"
#include "viewer/documentview.h"
#include "viewer/searchmodel.h"

#include <memory>
#include <vector>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

constexpr int longDocumentPages = 300;
constexpr int needlesPerPage = 3;

// Compares a tab's results table with the search model after every change of the model while
// the tab shows its results page; connected after the tab, so the tab has handled each change.
class TableFollower : public QObject
{
public:
    explicit TableFollower(const DocumentTabWidget& tab)
        : m_tab(tab)
    {
        const SearchModel* const model = SearchModel::instance();
        connect(model, &QAbstractItemModel::rowsInserted, this, &TableFollower::onRowsInserted);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TableFollower::check);
        connect(model, &QAbstractItemModel::dataChanged, this, &TableFollower::check);
    }

    // Empty while the table has matched the model after every change.
    const QString& mismatch() const { return m_mismatch; }
    int checks() const { return m_checks; }
    // Results inserted before others of the view that had arrived already.
    int insertedBefore() const { return m_insertedBefore; }

private:
    void onRowsInserted(const QModelIndex& parent, int, int last)
    {
        const SearchModel* const model = SearchModel::instance();
        if (parent.isValid() && model->viewForIndex(parent) == m_tab.documentView()
            && last < model->rowCount(parent) - 1) {
            ++m_insertedBefore;
        }
        check();
    }

    void check()
    {
        if (m_tab.leftPanelMode() != 2) {
            return;
        }
        ++m_checks;
        if (m_mismatch.isEmpty()) {
            m_mismatch = tableMismatch(*m_tab.leftPanel()->resultsTable(), *m_tab.documentView());
        }
    }

    const DocumentTabWidget& m_tab;
    QString m_mismatch;
    int m_checks = 0;
    int m_insertedBefore = 0;
};

// The rows the table has given their own texts, and the first row whose text differs from the
// model's text for it; reads the texts only of rows that have theirs.
QString textMismatch(const SearchResultsTable& table, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        if (!table.hasResultText(row)) {
            return QStringLiteral("row %1 shows \"%2\"").arg(row).arg(table.item(row, 1)->text());
        }
        const QModelIndex index
            = table.item(row, 0)->data(Qt::UserRole).value<QPersistentModelIndex>();
        const QString own = index.data(SearchModel::SurroundingTextRole).toString();
        if (own.isEmpty() || table.item(row, 1)->text() != own) {
            return QStringLiteral("row %1 shows \"%2\", its text is \"%3\"")
                .arg(row)
                .arg(table.item(row, 1)->text(), own);
        }
    }
    return {};
}

} // namespace

// The document tab's search: the results table kept in step with the search model while the
// results page shows, texts for the rows in sight, the commands that start and clear a search,
// the information about documents without text, activation of a result, and closing a tab
// whose view still searches or shows results.
class TestDocumentTabSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tableFollowsTheModelDuringASearch_data();
    void tableFollowsTheModelDuringASearch();
    void tableFollowsInsertionsInAnyOrder();
    void rowsInSightGetTheirOwnTexts();
    void resultsOffThePageLeaveTheTable_data();
    void resultsOffThePageLeaveTheTable();

private:
    QTemporaryDir m_folder;
    QString m_longPath;
    QString m_shortPath;
};

void TestDocumentTabSearch::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_longPath = needlesDocument(longDocumentPages, needlesPerPage)
                     .saveIn(m_folder.path(), QStringLiteral("long.pdf"));
    QVERIFY(!m_longPath.isEmpty());
    m_shortPath
        = needlesDocument(12, needlesPerPage).saveIn(m_folder.path(), QStringLiteral("short.pdf"));
    QVERIFY(!m_shortPath.isEmpty());
}

void TestDocumentTabSearch::init()
{
    storeParallelSearch(false);
}

void TestDocumentTabSearch::cleanup()
{
    // Every test's views are gone, and with them their rows.
    QCOMPARE(SearchModel::instance()->rowCount(), 0);
}

void TestDocumentTabSearch::tableFollowsTheModelDuringASearch_data()
{
    QTest::addColumn<bool>("parallel");

    QTest::newRow("page after page") << false;
    QTest::newRow("pages in parallel") << true;
}

void TestDocumentTabSearch::tableFollowsTheModelDuringASearch()
{
    QFETCH(bool, parallel);

    storeParallelSearch(parallel);
    const auto tab = openShownTab(m_longPath);
    QVERIFY(tab);
    const TableFollower follower(*tab);

    QVERIFY(searchInTab(*tab, QStringLiteral("needle")));

    QVERIFY2(follower.mismatch().isEmpty(), qPrintable(follower.mismatch()));
    QVERIFY(follower.checks() > 1);
    const SearchResultsTable& table = *tab->leftPanel()->resultsTable();
    QCOMPARE(table.rowCount(), longDocumentPages * needlesPerPage);
    QCOMPARE(tableMismatch(table, *tab->documentView()), QString());
}

// Pages reach the model in any order, other views' rows come and go around the view's own, and
// the view's results go: the table follows each change.
void TestDocumentTabSearch::tableFollowsInsertionsInAnyOrder()
{
    const auto tab = openShownTab(m_shortPath);
    QVERIFY(tab);
    DocumentView& view = *tab->documentView();
    QVERIFY(searchInTab(*tab, QStringLiteral("needle")));
    QHash<int, QList<QRectF>> found;
    for (const auto& [page, rect] : modelResultsOf(&view)) {
        found[page].append(rect);
    }
    QCOMPARE(found.size(), 12);
    view.clearResults();
    const SearchResultsTable& table = *tab->leftPanel()->resultsTable();
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(tab->leftPanelMode(), 2);

    const TableFollower follower(*tab);
    std::vector<std::unique_ptr<DocumentView>> others;
    for (int other = 0; other < 2; ++other) {
        others.push_back(std::make_unique<DocumentView>());
        QVERIFY(others.back()->open(m_shortPath));
    }
    SearchModel* const model = SearchModel::instance();
    for (const int page : {7, 2, 11, 12, 1, 5}) {
        model->insertResults(&view, page, found.value(page));
        model->insertResults(others.at(page % 2).get(), page, found.value(page));
    }
    // A page's later results go before those it had.
    model->insertResults(&view, 7, found.value(7).mid(1));
    model->clearResults(others.at(0).get());
    model->insertResults(&view, 3, found.value(3));

    QVERIFY2(follower.mismatch().isEmpty(), qPrintable(follower.mismatch()));
    QCOMPARE(follower.insertedBefore(), 5);
    QCOMPARE(table.rowCount(), 7 * needlesPerPage + needlesPerPage - 1);
    const auto [first, last] = table.rowsInSight();
    QTRY_VERIFY2_WITH_TIMEOUT(textMismatch(table, first, last).isEmpty(),
                              qPrintable(textMismatch(table, first, last)),
                              zelmora::Test::tryTimeoutMs);

    model->clearResults(&view);
    QVERIFY2(follower.mismatch().isEmpty(), qPrintable(follower.mismatch()));
    QCOMPARE(table.rowCount(), 0);
    model->clearResults(others.at(1).get());
}

void TestDocumentTabSearch::rowsInSightGetTheirOwnTexts()
{
    const auto tab = openShownTab(m_longPath);
    QVERIFY(tab);
    SearchResultsTable& table = *tab->leftPanel()->resultsTable();

    QVERIFY(searchInTab(*tab, QStringLiteral("needle")));

    const auto [first, last] = table.rowsInSight();
    QCOMPARE(first, 0);
    QVERIFY(last > 10 && last < 200);
    QTRY_VERIFY2_WITH_TIMEOUT(textMismatch(table, first, last).isEmpty(),
                              qPrintable(textMismatch(table, first, last)),
                              zelmora::Test::tryTimeoutMs);
    QVERIFY(table.item(0, 1)->text().contains(QStringLiteral("needle 1.1")));
    // Rows further down show the search text and have asked for no text: any that had would
    // have received it by now.
    QTest::qWait(200);
    const int middle = table.rowCount() / 2;
    for (const int row : {last + 1, middle, table.rowCount() - 1}) {
        QVERIFY(!table.hasResultText(row));
        QCOMPARE(table.item(row, 1)->text(), QStringLiteral("needle"));
    }

    table.scrollToBottom();
    const auto [bottomFirst, bottomLast] = table.rowsInSight();
    QCOMPARE(bottomLast, table.rowCount() - 1);
    QTRY_VERIFY2_WITH_TIMEOUT(textMismatch(table, bottomFirst, bottomLast).isEmpty(),
                              qPrintable(textMismatch(table, bottomFirst, bottomLast)),
                              zelmora::Test::tryTimeoutMs);
    QVERIFY(!table.hasResultText(middle));
}

void TestDocumentTabSearch::resultsOffThePageLeaveTheTable_data()
{
    QTest::addColumn<bool>("hidden");

    QTest::newRow("thumbnails shown") << false;
    QTest::newRow("panel hidden") << true;
}

void TestDocumentTabSearch::resultsOffThePageLeaveTheTable()
{
    QFETCH(bool, hidden);

    const auto tab = openShownTab(m_longPath);
    QVERIFY(tab);
    DocumentView& view = *tab->documentView();
    const SearchResultsTable& table = *tab->leftPanel()->resultsTable();
    QSignalSpy finished(&view, &DocumentView::searchFinished);
    tab->startSearch(QStringLiteral("needle"));
    // Before any result has arrived.
    if (hidden) {
        tab->hideLeftPanel();
    } else {
        tab->showThumbnails();
    }
    QSignalSpy inserted(table.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(table.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(table.model(), &QAbstractItemModel::modelReset);

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, searchInTabTimeout);
    QCOMPARE(SearchModel::instance()->rowCount(viewRowOf(&view)),
             longDocumentPages * needlesPerPage);
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reset.count(), 0);

    // Showing the results page does not fill the table; the next change does.
    tab->leftPanel()->showSearchResults();
    QCOMPARE(table.rowCount(), 0);
    SearchModel::instance()->updateView(&view);
    QCOMPARE(tableMismatch(table, view), QString());
    QCOMPARE(table.rowCount(), longDocumentPages * needlesPerPage);
}

ZELMORA_TEST_MAIN(TestDocumentTabSearch)
#include "tst_documenttabsearch.moc"
