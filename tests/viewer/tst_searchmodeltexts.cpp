#include "common/workpool.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/fakesearchview.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/searchmodel.h"

#include <chrono>
#include <memory>
#include <optional>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

constexpr int matchedRole = SearchModel::MatchedTextRole;
// Should the GUI thread wait for held text jobs, this lets them go on, and the checks then see that
// it waited.
constexpr std::chrono::minutes safetyRelease(2);
constexpr int surroundingRole = SearchModel::SurroundingTextRole;

QRectF rectAt(int position)
{
    return QRectF(position % 40 * 12, position / 40 * 14, 10, 12);
}

// Pages 1 .. pageCount with perPage results each.
void insertResults(SearchModel* model, SearchView* view, int pageCount, int perPage)
{
    for (int page = 1; page <= pageCount; ++page) {
        QList<QRectF> rects;
        for (int position = 0; position < perPage; ++position) {
            rects.append(rectAt(position));
        }
        model->insertResults(view, page, rects);
    }
}

// Lets the text jobs end and their watchers report.
void letJobsFinish()
{
    QVERIFY(workPool()->waitForDone(zelmora::Test::tryTimeoutMs));
    QCoreApplication::processEvents();
}

} // namespace

// The texts of results: jobs started by reading, their limits and their end, and readers that
// ask for more texts than the cache can hold.
class TestSearchModelTexts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aTextIsFetchedOnceThenServed();
    void equalResultsShareOneText();
    void atMostTwentyJobsAtOnce();
    void waitingJobsLeaveTheGlobalPoolFree();
    void clearingAViewLeavesItsJobsToEndAndKeepsOthers();
    void jobsNobodyCollectsLeaveNothingBehind();
    void destroyedWhileJobsRun_data();
    void destroyedWhileJobsRun();

    void fullReadsOfManyResultsSettle();
    void aReaderOfAFewRowsAtATimeKeepsGettingTexts();

private:
    QModelIndex viewIndex(SearchView* view) const;
    // Reads rows like the results table: the surrounding text, else the matched text. Returns the
    // number of rows that had a text.
    int read(SearchView* view, int first, int count) const;
    int readAll(SearchView* view) const;

    std::unique_ptr<SearchModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestSearchModelTexts::init()
{
    m_model = std::make_unique<SearchModel>();
    // All twenty jobs must be able to run, and wait, at once.
    workPool()->setMaxThreadCount(32);
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestSearchModelTexts::cleanup()
{
    m_tester.reset();
    m_model.reset();
    QVERIFY(workPool()->waitForDone(zelmora::Test::tryTimeoutMs));
    workPool()->setMaxThreadCount(QThread::idealThreadCount());
}

QModelIndex TestSearchModelTexts::viewIndex(SearchView* view) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->viewForIndex(m_model->index(row, 0)) == view) {
            return m_model->index(row, 0);
        }
    }
    return {};
}

int TestSearchModelTexts::read(SearchView* view, int first, int count) const
{
    const QModelIndex parent = viewIndex(view);
    int withText = 0;
    for (int row = first; row < first + count; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        if (!index.data(surroundingRole).toString().isEmpty()
            || !index.data(matchedRole).toString().isEmpty()) {
            ++withText;
        }
    }
    return withText;
}

int TestSearchModelTexts::readAll(SearchView* view) const
{
    return read(view, 0, m_model->rowCount(viewIndex(view)));
}

// Reading starts one job; reading again while it runs starts none; its end changes the two text
// roles of its row alone, which then serves the texts.
void TestSearchModelTexts::aTextIsFetchedOnceThenServed()
{
    FakeSearchView view;
    view.setSurroundingLength(40);
    view.hold();
    m_model->insertResults(&view, 5, {rectAt(0), rectAt(1), rectAt(2)});
    const QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    const QModelIndex parent = viewIndex(&view);
    const QModelIndex result = m_model->index(1, 0, parent);

    const QVariant before = result.data(surroundingRole);
    QCOMPARE(before.typeId(), QMetaType::QString);
    QVERIFY(before.toString().isEmpty());
    QVERIFY(view.waitForCalls(1));
    QVERIFY(result.data(surroundingRole).toString().isEmpty());
    QVERIFY(result.data(matchedRole).toString().isEmpty());

    view.release();
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, zelmora::Test::tryTimeoutMs);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), m_model->index(1, 0, parent));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), m_model->index(1, 1, parent));
    QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>({matchedRole, surroundingRole}));

    const QString matched = FakeSearchView::matchedText(5, rectAt(1));
    QCOMPARE(result.data(matchedRole).toString(), matched);
    QCOMPARE(result.data(surroundingRole).toString(), matched.leftJustified(40, QLatin1Char('.')));
    letJobsFinish();
    QCOMPARE(view.callCount(), 1);
}

void TestSearchModelTexts::equalResultsShareOneText()
{
    FakeSearchView view;
    view.hold();
    m_model->insertResults(&view, 5, {rectAt(0)});
    m_model->insertResults(&view, 5, {rectAt(1), rectAt(0)});
    const QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

    QCOMPARE(read(&view, 1, 2), 0);
    view.release();
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, zelmora::Test::tryTimeoutMs);
    const QModelIndex parent = viewIndex(&view);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), m_model->index(1, 0, parent));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), m_model->index(2, 1, parent));
    QCOMPARE(read(&view, 1, 2), 2);
    letJobsFinish();
    QCOMPARE(view.callCount(), 1);
}

void TestSearchModelTexts::atMostTwentyJobsAtOnce()
{
    FakeSearchView view;
    view.hold();
    insertResults(m_model.get(), &view, 1, 25);

    QCOMPARE(readAll(&view), 0);
    QVERIFY(view.waitForCalls(SearchModel::maximumTextJobs));
    view.release();
    letJobsFinish();
    QCOMPARE(view.callCount(), SearchModel::maximumTextJobs);
    QCOMPARE(read(&view, 0, 20), 20);

    QCOMPARE(readAll(&view), 20);
    letJobsFinish();
    QCOMPARE(readAll(&view), 25);
    QCOMPARE(view.callCount(), 25);
}

// Jobs that wait, as they do for a document's lock while a search runs, hold none of the global
// pool's threads, which Qt's painting needs for large fills: they run on the program's pool.
void TestSearchModelTexts::waitingJobsLeaveTheGlobalPoolFree()
{
    FakeSearchView view;
    view.hold();
    insertResults(m_model.get(), &view, 1, SearchModel::maximumTextJobs);
    readAll(&view);
    QVERIFY(view.waitForCalls(SearchModel::maximumTextJobs));

    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    QCOMPARE(workPool()->activeThreadCount(), SearchModel::maximumTextJobs);

    view.release();
    letJobsFinish();
}

// Clearing returns while the view's jobs are still inside its readers, drops its texts and
// reports nothing of it afterwards; the jobs still count against the limit until they end, when a
// reader turned away meanwhile is told to ask again, and another view's texts stay.
void TestSearchModelTexts::clearingAViewLeavesItsJobsToEndAndKeepsOthers()
{
    FakeSearchView cleared;
    FakeSearchView kept;
    insertResults(m_model.get(), &cleared, 1, 20);
    insertResults(m_model.get(), &kept, 1, 1);
    read(&kept, 0, 1);
    letJobsFinish();
    QCOMPARE(read(&kept, 0, 1), 1);

    cleared.hold();
    std::optional<DelayedRelease> safety;
    safety.emplace([&cleared]() { cleared.release(); }, safetyRelease);
    readAll(&cleared);
    QVERIFY(cleared.waitForCalls(20));
    const QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_model->clearResults(&cleared);
    QCOMPARE(cleared.returnedCount(), 0);
    QCOMPARE(m_model->rowCount(), 1);

    m_model->insertResults(&kept, 2, {rectAt(1)});
    QCOMPARE(read(&kept, 0, 2), 1);
    QCOMPARE(kept.callCount(), 1);

    // The first of them to end tells readers to ask again for the row turned away; nothing of
    // the cleared view arrives.
    safety.reset();
    letJobsFinish();
    QCOMPARE(cleared.returnedCount(), 20);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), m_model->index(1, 0, viewIndex(&kept)));
    QCOMPARE(read(&kept, 0, 2), 1);
    letJobsFinish();
    QCOMPARE(read(&kept, 0, 2), 2);
    QCOMPARE(kept.callCount(), 2);

    insertResults(m_model.get(), &cleared, 1, 20);
    QCOMPARE(readAll(&cleared), 0);
    QVERIFY(cleared.waitForCalls(21));
    // As a view does before it goes away.
    m_model->clearResults(&cleared);
}

// Jobs that have ended but whose results were never collected: clearing the view and destroying
// the model free them (the sanitizer build checks for leaks).
void TestSearchModelTexts::jobsNobodyCollectsLeaveNothingBehind()
{
    FakeSearchView view;
    insertResults(m_model.get(), &view, 2, 5);
    readAll(&view);
    QVERIFY(workPool()->waitForDone(zelmora::Test::tryTimeoutMs));
    const QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_model->clearResults(&view);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);

    insertResults(m_model.get(), &view, 2, 5);
    readAll(&view);
    QVERIFY(workPool()->waitForDone(zelmora::Test::tryTimeoutMs));
    m_tester.reset();
    m_model.reset();
    QCOMPARE(view.callCount(), 20);
}

void TestSearchModelTexts::destroyedWhileJobsRun_data()
{
    QTest::addColumn<int>("threads");

    QTest::newRow("every job running") << 32;
    QTest::newRow("most jobs queued") << 2;
}

// The model goes while its text jobs are still inside the view's readers, as the process-wide
// model does when the application ends during a search: it returns at once, the jobs still queued
// never call their readers, and what the running ones deliver afterwards reaches nothing.
void TestSearchModelTexts::destroyedWhileJobsRun()
{
    QFETCH(int, threads);
    workPool()->setMaxThreadCount(threads);
    FakeSearchView view;
    view.hold();
    std::optional<DelayedRelease> safety;
    safety.emplace([&view]() { view.release(); }, safetyRelease);
    insertResults(m_model.get(), &view, 1, SearchModel::maximumTextJobs);
    QCOMPARE(readAll(&view), 0);
    const int running = qMin(threads, int(SearchModel::maximumTextJobs));
    QVERIFY(view.waitForCalls(running));

    m_tester.reset();
    m_model.reset();
    QCOMPARE(view.returnedCount(), 0);

    safety.reset();
    QVERIFY(workPool()->waitForDone(zelmora::Test::tryTimeoutMs));
    QCOMPARE(view.returnedCount(), running);
    QCOMPARE(view.callCount(), running);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(view.callCount(), running);
}

// 3000 results whose texts together far exceed the cache, read in full again and again like the
// results table does: the reads come to rest, no result's text is fetched twice, the cache keeps
// its bound, and the rows read first keep their texts. When another view's results go, the room
// they leave is filled and the reads come to rest again.
void TestSearchModelTexts::fullReadsOfManyResultsSettle()
{
    FakeSearchView view;
    FakeSearchView other;
    view.setSurroundingLength(60);
    other.setSurroundingLength(60);
    insertResults(m_model.get(), &view, 10, 300);
    insertResults(m_model.get(), &other, 5, 40);
    const QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

    const auto readUntilSettled = [&]() {
        for (int pass = 0; pass < 400; ++pass) {
            const int calls = view.callCount() + other.callCount();
            const qsizetype changes = changed.count();
            readAll(&other);
            readAll(&view);
            letJobsFinish();
            if (view.callCount() + other.callCount() == calls && changed.count() == changes) {
                return true;
            }
        }
        return false;
    };

    QVERIFY(readUntilSettled());
    const int callsAtRest = view.callCount();
    const qsizetype changesAtRest = changed.count();
    QVERIFY(changesAtRest <= callsAtRest + other.callCount());
    QCOMPARE(view.mostCallsForOneResult(), 1);
    QCOMPARE(other.mostCallsForOneResult(), 1);
    QCOMPARE(readAll(&other), 200);

    // Each text costs its matched text and the 60 units around it.
    const int shown = readAll(&view);
    const int costPerText = 60 + int(FakeSearchView::matchedText(100, rectAt(29)).size());
    QVERIFY2(shown > 0 && (shown + 200) * costPerText <= SearchTextCache::maximumCost + 200 * 10,
             qPrintable(QString::number(shown)));
    QCOMPARE(read(&view, 0, shown), shown);

    letJobsFinish();
    QCOMPARE(view.callCount(), callsAtRest);
    QCOMPARE(changed.count(), changesAtRest);

    m_model->clearResults(&other);
    QVERIFY(readUntilSettled());
    const int shownAfter = readAll(&view);
    QVERIFY2(shownAfter > shown + 100, qPrintable(QString::number(shownAfter)));
    QCOMPARE(view.mostCallsForOneResult(), 1);
}

// A reader that reads a few rows at a time, moving down 1500 rows, whose texts exceed the cache,
// and back to the top, gets every row's text where it reads: texts out of its sight give way to
// those in sight.
void TestSearchModelTexts::aReaderOfAFewRowsAtATimeKeepsGettingTexts()
{
    FakeSearchView view;
    view.setSurroundingLength(60);
    insertResults(m_model.get(), &view, 5, 300);

    QList<int> windows;
    for (int first = 0; first + 40 <= 1500; first += 40) {
        windows.append(first);
    }
    windows.append(0);
    for (const int first : std::as_const(windows)) {
        int reads = 0;
        while (read(&view, first, 40) < 40 && reads < 10) {
            letJobsFinish();
            ++reads;
        }
        QVERIFY2(reads < 10, qPrintable(QStringLiteral("rows from %1").arg(first)));
    }
    QCOMPARE(view.mostCallsForOneResult(), 2);
    QVERIFY(view.callCount() <= 1540);
}

ZELMORA_TEST_MAIN(TestSearchModelTexts)
#include "tst_searchmodeltexts.moc"
