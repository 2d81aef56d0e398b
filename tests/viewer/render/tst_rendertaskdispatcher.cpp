#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/recordingparent.h"
#include "viewer/render/rendertask.h"

#include <optional>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

enum class Outcome { Finished, Canceled, DeleteLater };

// Runs the parent's task to its end and, for DeleteLater, asks for the parent's deferred
// deletion; the events stay posted.
bool endRun(RecordingParent& parent, FakePage& page, Outcome outcome, const QRect& rect)
{
    const int calls = page.renderCallCount();
    page.hold();
    parent.task().start(renderParameters(), rect, false);
    if (!page.waitForRenderCalls(calls + 1)) {
        page.release();
        return false;
    }
    if (outcome == Outcome::Canceled) {
        parent.task().cancel();
    } else if (outcome == Outcome::DeleteLater) {
        parent.task().deleteParentLater();
    }
    page.release();
    parent.task().wait();
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

// What the render-task dispatcher hands on: only to parents whose task still exists, only the
// latest run's end, and a deferred deletion once, after the results before it.
class TestRenderTaskDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void eventsOfADestroyedParentAreDropped_data();
    void eventsOfADestroyedParentAreDropped();
    void staleRunsAreDropped_data();
    void staleRunsAreDropped();
    void twoDeleteParentLaterEventsDeleteOnce();
    void pendingResultComesBeforeDeletion();
};

void TestRenderTaskDispatcher::eventsOfADestroyedParentAreDropped_data()
{
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("reuseAddress");

    for (const bool reuseAddress : {false, true}) {
        const char* after = reuseAddress ? "new parent at its address" : "parent gone";
        QTest::addRow("finished, %s", after) << Outcome::Finished << reuseAddress;
        QTest::addRow("canceled, %s", after) << Outcome::Canceled << reuseAddress;
        QTest::addRow("delete later, %s", after) << Outcome::DeleteLater << reuseAddress;
    }
}

void TestRenderTaskDispatcher::eventsOfADestroyedParentAreDropped()
{
    QFETCH(Outcome, outcome);
    QFETCH(bool, reuseAddress);

    FakePage page;
    DeliveryLog log;
    // The slot puts a new parent exactly where the destroyed one was.
    std::optional<RecordingParent> slot;
    const RecordingParent* const address = &slot.emplace(&page, &log, 1);
    QVERIFY(endRun(*slot, page, outcome, QRect(0, 0, 8, 8)));
    slot.reset();

    const QRect newRect(8, 0, 8, 8);
    if (reuseAddress) {
        QCOMPARE(&slot.emplace(&page, &log, 2), address);
        QVERIFY(endRun(*slot, page, Outcome::Finished, newRect));
    }
    deliverPostedEvents();

    const QList<Delivery> toOld = log.deliveriesTo(1);
    QCOMPARE(toOld.size(), 1);
    QCOMPARE(toOld.first().kind, Delivery::Destroyed);
    if (reuseAddress) {
        const QList<Delivery> toNew = log.deliveriesTo(2);
        QCOMPARE(toNew.size(), 1);
        QCOMPARE(toNew.first().kind, Delivery::Finished);
        QCOMPARE(toNew.first().rect, newRect);
    }
}

void TestRenderTaskDispatcher::staleRunsAreDropped_data()
{
    QTest::addColumn<Outcome>("firstOutcome");

    QTest::newRow("finished") << Outcome::Finished;
    QTest::newRow("canceled") << Outcome::Canceled;
}

void TestRenderTaskDispatcher::staleRunsAreDropped()
{
    QFETCH(Outcome, firstOutcome);

    FakePage page;
    DeliveryLog log;
    RecordingParent parent(&page, &log, 1);

    // Both runs end before the GUI thread sees either event.
    QVERIFY(endRun(parent, page, firstOutcome, QRect(0, 0, 8, 8)));
    const QRect latestRect(8, 0, 8, 8);
    QVERIFY(endRun(parent, page, Outcome::Finished, latestRect));
    deliverPostedEvents();

    const QList<Delivery> deliveries = log.deliveriesTo(1);
    QCOMPARE(deliveries.size(), 1);
    QCOMPARE(deliveries.first().kind, Delivery::Finished);
    QCOMPARE(deliveries.first().rect, latestRect);
}

void TestRenderTaskDispatcher::twoDeleteParentLaterEventsDeleteOnce()
{
    FakePage page;
    DeliveryLog log;
    // Owned by the dispatcher once the first event is handled.
    auto* parent = new RecordingParent(&page, &log, 1);
    parent->task().deleteParentLater();
    parent->task().deleteParentLater();
    deliverPostedEvents();

    QCOMPARE(log.deliveriesTo(1).size(), 1);
    QCOMPARE(log.count(Delivery::Destroyed, 1), 1);
    QCOMPARE(log.deliveries().first().thread, QCoreApplication::instance()->thread());
}

void TestRenderTaskDispatcher::pendingResultComesBeforeDeletion()
{
    FakePage page;
    DeliveryLog log;
    // Owned by the dispatcher once the deletion event is handled.
    auto* parent = new RecordingParent(&page, &log, 1);
    // The deletion is asked for before the result is posted, yet comes after it.
    QVERIFY(endRun(*parent, page, Outcome::DeleteLater, QRect(0, 0, 8, 8)));
    deliverPostedEvents();

    const QList<Delivery> deliveries = log.deliveriesTo(1);
    QCOMPARE(deliveries.size(), 2);
    QCOMPARE(deliveries.at(0).kind, Delivery::Finished);
    QCOMPARE(deliveries.at(1).kind, Delivery::Destroyed);
}

ZELMORA_TEST_MAIN(TestRenderTaskDispatcher)
#include "tst_rendertaskdispatcher.moc"
