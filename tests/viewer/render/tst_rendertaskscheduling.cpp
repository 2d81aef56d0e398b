#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/recordingparent.h"
#include "viewer/render/rendertask.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace zelmora;
using namespace zelmora::Test;

// When a run of a render task starts, stops and ends: cancellation, pool priorities and wait().
// The thread pool is process-wide: every test releases its held pages and ends its runs.
class TestRenderTaskScheduling : public QObject
{
    Q_OBJECT

private slots:
    void cancel_data();
    void cancel();
    void onDemandRunsBeforePrefetch();
    void waitReturnsAfterTheRunEnded();
    void waitTakesAQueuedRunOutOfThePool();
};

void TestRenderTaskScheduling::cancel_data()
{
    QTest::addColumn<bool>("whileQueued");
    QTest::addColumn<bool>("prefetch");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("canceled");

    for (const bool whileQueued : {false, true}) {
        const char* when = whileQueued ? "queued" : "rendering";
        QTest::addRow("%s, on demand", when) << whileQueued << false << false << true;
        QTest::addRow("%s, on demand, forced", when) << whileQueued << false << true << true;
        QTest::addRow("%s, prefetch", when) << whileQueued << true << false << false;
        QTest::addRow("%s, prefetch, forced", when) << whileQueued << true << true << true;
    }
}

void TestRenderTaskScheduling::cancel()
{
    QFETCH(bool, whileQueued);
    QFETCH(bool, prefetch);
    QFETCH(bool, force);
    QFETCH(bool, canceled);

    const SingleThreadPool pool;
    FakePage blockerPage;
    FakePage page;
    DeliveryLog log;
    RecordingParent blocker(&blockerPage, &log, 1);
    RecordingParent parent(&page, &log, 2);
    const PageReleaser releaser {&blockerPage, &page};

    if (whileQueued) {
        blockerPage.hold();
        blocker.task().start(renderParameters(), QRect(0, 0, 4, 4), false);
        QVERIFY(blockerPage.waitForRenderCalls(1));
    } else {
        page.hold();
    }
    // No post-processing: a cancel during the render must be seen by the check before posting.
    parent.task().start(renderParameters(), QRect(0, 0, 8, 8), prefetch);
    if (!whileQueued) {
        QVERIFY(page.waitForRenderCalls(1));
    }
    parent.task().cancel(force);
    blockerPage.release();
    page.release();

    // Not wait(): it would take a queued run out of the pool itself.
    QTRY_VERIFY(!parent.task().isRunning());
    deliverPostedEvents();

    QCOMPARE(page.renderCallCount(), whileQueued && canceled ? 0 : 1);
    QCOMPARE(log.count(Delivery::Canceled, 2), canceled ? 1 : 0);
    QCOMPARE(log.count(Delivery::Finished, 2), canceled ? 0 : 1);
    const QList<Delivery> deliveries = log.deliveriesTo(2);
    QCOMPARE(deliveries.size(), 1);
    QCOMPARE(deliveries.first().thread, QCoreApplication::instance()->thread());
    if (!canceled) {
        QCOMPARE(deliveries.first().prefetch, prefetch);
    }
    // Kept after the run, so that the parent can still tell how it was canceled.
    QCOMPARE(parent.task().cancelState(), force ? 2 : 1);
}

void TestRenderTaskScheduling::onDemandRunsBeforePrefetch()
{
    const SingleThreadPool pool;
    FakePage blockerPage;
    FakePage page;
    DeliveryLog log;
    RecordingParent blocker(&blockerPage, &log, 1);
    RecordingParent prefetching(&page, &log, 2);
    RecordingParent onDemand(&page, &log, 3);
    const PageReleaser releaser {&blockerPage};

    blockerPage.hold();
    blocker.task().start(renderParameters(), QRect(0, 0, 4, 4), false);
    QVERIFY(blockerPage.waitForRenderCalls(1));

    const QRect prefetchRect(0, 0, 10, 10);
    const QRect onDemandRect(10, 0, 10, 10);
    prefetching.task().start(renderParameters(), prefetchRect, true);
    onDemand.task().start(renderParameters(), onDemandRect, false);
    QCOMPARE(page.renderCallCount(), 0);

    blockerPage.release();
    QVERIFY(page.waitForRenderCalls(2));
    const QList<FakePage::RenderCall> calls = page.renderCalls();
    QCOMPARE(calls.at(0).rect, onDemandRect);
    QCOMPARE(calls.at(1).rect, prefetchRect);

    QTRY_COMPARE(log.count(Delivery::Finished, 2), 1);
    QTRY_COMPARE(log.count(Delivery::Finished, 3), 1);
}

void TestRenderTaskScheduling::waitReturnsAfterTheRunEnded()
{
    FakePage page;
    DeliveryLog log;
    RecordingParent parent(&page, &log, 1);
    const PageReleaser releaser {&page};

    page.hold();
    parent.task().start(renderParameters(), QRect(0, 0, 8, 8), false);
    QVERIFY(page.waitForRenderCalls(1));
    QVERIFY(parent.task().isRunning());

    // The delay only gives a wait() that returns too early the time to show it; the outcome
    // does not depend on it.
    std::thread releasing([&page] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        page.release();
    });
    parent.task().wait();
    const bool runningAfterWait = parent.task().isRunning();
    releasing.join();

    QVERIFY(!runningAfterWait);
    deliverPostedEvents();
    QCOMPARE(log.count(Delivery::Finished, 1), 1);

    // An idle task's wait returns at once.
    parent.task().wait();
    QVERIFY(!parent.task().isRunning());
}

void TestRenderTaskScheduling::waitTakesAQueuedRunOutOfThePool()
{
    const SingleThreadPool pool;
    FakePage blockerPage;
    FakePage page;
    DeliveryLog log;
    RecordingParent blocker(&blockerPage, &log, 1);
    RecordingParent parent(&page, &log, 2);
    const PageReleaser releaser {&blockerPage};

    blockerPage.hold();
    blocker.task().start(renderParameters(), QRect(0, 0, 4, 4), false);
    QVERIFY(blockerPage.waitForRenderCalls(1));
    parent.task().start(renderParameters(), QRect(0, 0, 8, 8), true);
    QVERIFY(parent.task().isRunning());

    // A wait() that sat behind the blocker would hang: the watchdog releases the blocker after a
    // while, so that such a fault fails the test instead.
    std::mutex mutex;
    std::condition_variable waited;
    bool done = false;
    bool timedOut = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!waited.wait_for(lock, std::chrono::minutes(2), [&done] { return done; })) {
            timedOut = true;
            blockerPage.release();
        }
    });
    parent.task().wait();
    const bool blockerRunning = blocker.task().isRunning();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    waited.notify_all();
    watchdog.join();

    QVERIFY(!timedOut);
    QVERIFY(blockerRunning);
    QVERIFY(!parent.task().isRunning());
    deliverPostedEvents();
    QCOMPARE(page.renderCallCount(), 0);
    QCOMPARE(log.deliveriesTo(2).size(), 1);
    QCOMPARE(log.count(Delivery::Canceled, 2), 1);

    // Taken out of the pool, the task is idle and can run again.
    parent.task().start(renderParameters(), QRect(0, 0, 8, 8), false);
    blockerPage.release();
    QTRY_COMPARE(log.count(Delivery::Finished, 2), 1);
    QCOMPARE(page.renderCallCount(), 1);
    QTRY_COMPARE(log.count(Delivery::Finished, 1), 1);
}

ZELMORA_TEST_MAIN(TestRenderTaskScheduling)
#include "tst_rendertaskscheduling.moc"
