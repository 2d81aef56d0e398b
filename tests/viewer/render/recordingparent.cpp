/*
 * Logs the render task's callbacks to a parent in a shared DeliveryLog, each with the thread it
 * arrived on, and offers scoped guards: SingleThreadPool limits workPool to one thread while it
 * lives, and PageReleaser releases fake pages when it goes. renderParameters and
 * deliverPostedEvents are shortcuts for the tests.
 */
#include "tests/viewer/render/recordingparent.h"

#include "common/workpool.h"
#include "tests/support/fakepage.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

namespace zelmora::Test {

// Keeps the log's order.
QList<Delivery> DeliveryLog::deliveriesTo(int parentId) const
{
    QList<Delivery> deliveries;
    for (const Delivery& delivery : m_deliveries) {
        if (delivery.parentId == parentId) {
            deliveries.append(delivery);
        }
    }
    return deliveries;
}

int DeliveryLog::count(Delivery::Kind kind, int parentId) const
{
    int count = 0;
    for (const Delivery& delivery : m_deliveries) {
        if (delivery.kind == kind && delivery.parentId == parentId) {
            ++count;
        }
    }
    return count;
}

RecordingParent::RecordingParent(Model::Page* page, DeliveryLog* log, int id)
    : m_log(log)
    , m_id(id)
    , m_task(page, this)
{ }

RecordingParent::~RecordingParent()
{
    // The task is canceled and waited for before the Destroyed entry is appended.
    m_task.cancel(true);
    m_task.wait();
    Delivery delivery;
    delivery.kind = Delivery::Destroyed;
    delivery.parentId = m_id;
    // The thread is recorded so that tests can check which thread made each delivery.
    delivery.thread = QThread::currentThread();
    m_log->append(delivery);
}

void RecordingParent::renderFinished(const RenderParameters& renderParameters, const QRect& rect,
                                     bool prefetch, const QImage& image, const QRectF& cropRect)
{
    // The braced values follow Delivery's field order: kind, parent, parameters, rect, prefetch,
    // image, crop rectangle, thread.
    m_log->append({Delivery::Finished, m_id, renderParameters, rect, prefetch, image, cropRect,
                   QThread::currentThread()});
}

void RecordingParent::renderCanceled()
{
    Delivery delivery;
    delivery.kind = Delivery::Canceled;
    delivery.parentId = m_id;
    delivery.thread = QThread::currentThread();
    m_log->append(delivery);
}

RenderParameters renderParameters(RenderFlags flags, qreal devicePixelRatio)
{
    RenderParameters parameters = defaultRenderParameters();
    // Starts from the defaults; only the flags and the device pixel ratio change.
    parameters.setFlags(flags);
    parameters.setDevicePixelRatio(devicePixelRatio);
    return parameters;
}

void deliverPostedEvents()
{
    // Delivers the events already posted for this thread, whatever object they target.
    QCoreApplication::sendPostedEvents();
}

SingleThreadPool::SingleThreadPool()
    : m_maxThreadCount(workPool()->maxThreadCount())
{
    // With one thread, pool jobs run one after another.
    workPool()->setMaxThreadCount(1);
}

SingleThreadPool::~SingleThreadPool()
{
    workPool()->setMaxThreadCount(m_maxThreadCount);
}

PageReleaser::PageReleaser(std::initializer_list<FakePage*> pages)
    : m_pages(pages)
{ }

PageReleaser::~PageReleaser()
{
    for (FakePage* page : m_pages) {
        // Each page is released in list order when the releaser goes, so every page must still
        // exist then.
        page->release();
    }
}

} // namespace zelmora::Test
