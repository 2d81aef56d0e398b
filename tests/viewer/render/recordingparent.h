#pragma once

#include "viewer/render/renderparameters.h"
#include "viewer/render/rendertask.h"
#include "viewer/render/rendertaskparent.h"

#include <initializer_list>

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>

class QThread;

namespace zelmora::Test {

class FakePage;

// One thing that reached a render task's parent: a result, a cancellation, or its destruction.
struct Delivery
{
    enum Kind { Finished, Canceled, Destroyed };

    Kind kind = Finished;
    int parentId = 0;
    RenderParameters renderParameters;
    QRect rect;
    bool prefetch = false;
    QImage image;
    QRectF cropRect;
    QThread* thread = nullptr;
};

// What reached the parents of a test, in order. It outlives the parents, so that what happens
// to a parent after its destruction shows too. GUI thread only.
class DeliveryLog
{
public:
    void append(const Delivery& delivery) { m_deliveries.append(delivery); }
    const QList<Delivery>& deliveries() const { return m_deliveries; }
    QList<Delivery> deliveriesTo(int parentId) const;
    int count(Delivery::Kind kind, int parentId) const;

private:
    QList<Delivery> m_deliveries;
};

// A render task's owner that logs what the dispatcher hands it. Like a tile, it owns its task and
// ends the task's run before it goes. GUI thread only.
class RecordingParent : public RenderTaskParent
{
public:
    RecordingParent(Model::Page* page, DeliveryLog* log, int id);
    ~RecordingParent() override;

    RenderTask& task() { return m_task; }

    void renderFinished(const RenderParameters& renderParameters, const QRect& rect, bool prefetch,
                        const QImage& image, const QRectF& cropRect) override;
    void renderCanceled() override;

private:
    DeliveryLog* const m_log;
    const int m_id;
    RenderTask m_task;
};

// The neutral record with the given flags and device pixel ratio.
RenderParameters renderParameters(RenderFlags flags = {}, qreal devicePixelRatio = 1.0);

// Hands the GUI thread's posted events to their receivers. A task posts its event before it
// stops running, so once wait() has returned on a task that ran, its event is among them.
void deliverPostedEvents();

// Limits Qt's process-wide thread pool to one thread while it exists, so that a task started
// while another one renders stays queued.
class SingleThreadPool
{
public:
    SingleThreadPool();
    ~SingleThreadPool();

private:
    Q_DISABLE_COPY_MOVE(SingleThreadPool)

    const int m_maxThreadCount;
};

// Releases held pages when it goes. Declared after the parents, it goes before them, so that a
// test that stops early does not leave a parent waiting for a task blocked on a held page.
class PageReleaser
{
public:
    PageReleaser(std::initializer_list<FakePage*> pages);
    ~PageReleaser();

private:
    Q_DISABLE_COPY_MOVE(PageReleaser)

    const QList<FakePage*> m_pages;
};

} // namespace zelmora::Test
