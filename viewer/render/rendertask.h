#pragma once

#include "viewer/render/renderparameters.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QRunnable>

namespace zelmora {

namespace Model {
class Page;
}

class RenderTaskDispatcher;
class RenderTaskParent;
class Settings;

// Renders one rectangle of a page on the program's work pool, post-processes it by the render
// flags and posts the result to the render-task dispatcher, which hands it to the parent on the
// GUI thread. The parent owns the task (auto-deletion is off) and lets it go through discard():
// a run still under way then owns the task until it ends, and holds the page's document
// (DocumentHold) meanwhile, so that a parent, its page and its document may go at once.
//
// Every method but run() belongs to the GUI thread. run() executes on a pool thread and touches
// only the task; the running flag is guarded by the mutex, the cancel state is atomic, and the
// request (parameters, rect, prefetch, run serial) is written by start() before the pool sees the
// task and left alone by the GUI thread until the run has finished.
//
// The rect is in logical pixels of the whole page image at the requested resolution, zoom and
// rotation, origin at its top-left corner.
class RenderTask : public QRunnable
{
public:
    RenderTask(Model::Page* page, RenderTaskParent* parent);
    ~RenderTask() override;

    // For the parent's destruction: cancels by force and never waits. The task goes at once unless
    // a run is under way, which deletes it when it ends; nothing of it reaches the parent any more.
    static void discard(std::unique_ptr<RenderTask> task);

    void start(const RenderParameters& renderParameters, const QRect& rect, bool prefetch);
    // A normal cancel stops on-demand work; prefetch work stops only when forced. Never waits.
    void cancel(bool force = false);
    bool isRunning() const;
    // Returns once no worker touches the task; a run still queued is taken out of the pool and
    // ends as canceled.
    void wait();
    void deleteParentLater();

    // 0 not canceled, 1 canceled, 2 canceled by force; kept after the run ends.
    int cancelState() const { return m_cancelState.load(); }

    // Numbers the dispatcher uses to recognise this task and its latest run.
    quint64 taskSerial() const { return m_taskSerial; }
    quint64 runSerial() const { return m_runSerial; }

    // Pool thread.
    void run() override;

    // The content rectangle as fractions of the image, each edge kept within its outer third.
    static QRectF trimMargins(QRgb paperColor, const QImage& image);
    static void convertToGrayscale(QImage& image);

private:
    Q_DISABLE_COPY_MOVE(RenderTask)

    bool isCanceled() const;
    // False when a check between the steps found the run canceled.
    bool renderAndProcess(QImage& image, QRectF& cropRect) const;
    void finish(bool canceled);

    RenderTaskParent* const m_parent;
    RenderTaskDispatcher* const m_dispatcher;
    const Settings* const m_settings;

    // Standard rather than Qt primitives: Qt's wait condition releases its mutex inside the
    // library, where ThreadSanitizer cannot see it, which would hide real races behind false ones.
    mutable std::mutex m_mutex;
    std::condition_variable m_waitCondition;
    bool m_running = false;
    bool m_discarded = false;
    // Set by discard() while a run is under way; the run's end lets go of it.
    std::unique_ptr<RenderTask> m_self;
    // Taken on the GUI thread by start(), let go of on the pool thread at the run's end.
    std::shared_ptr<const void> m_documentHold;
    std::atomic_int m_cancelState {0};

    Model::Page* const m_page;
    RenderParameters m_renderParameters = defaultRenderParameters();
    QRect m_rect;
    bool m_prefetch = false;

    const quint64 m_taskSerial;
    quint64 m_runSerial = 0;
};

} // namespace zelmora
