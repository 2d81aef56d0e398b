#include "viewer/render/rendertask.h"

#include "common/workpool.h"
#include "viewer/model/page.h"
#include "viewer/render/documenthold.h"
#include "viewer/render/rendertaskdispatcher.h"
#include "viewer/render/rendertaskevents.h"
#include "viewer/render/settings.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThreadPool>

namespace zelmora {

namespace {

constexpr int onDemandPriority = 2;
constexpr int prefetchPriority = 1;

// Task and run serials come from one counter, so that no two tasks or runs ever share a number.
// Written on the GUI thread only.
quint64 s_nextSerial = 1;

quint64 nextSerial()
{
    return s_nextSerial++;
}

// Where the content of one axis of a page image starts and ends, widened by a hundredth of the
// axis on each side.
struct ContentSpan
{
    int first;
    int last;
};

// The first and last of `count` lines that have content, never cutting more than a third off
// either end, so that a nearly blank page is not blown up to a speck.
template<typename HasContent>
ContentSpan contentSpan(int count, const HasContent& hasContent)
{
    int first = 0;
    while (first < count && !hasContent(first)) {
        ++first;
    }
    first = qMin(first, count / 3);
    int last = count - 1;
    while (last >= first && !hasContent(last)) {
        --last;
    }
    last = qMax(last, (2 * count) / 3);
    return {qMax(first - count / 100, 0), qMin(last + count / 100, count)};
}

QRect scaledRect(const QRect& rect, qreal devicePixelRatio)
{
    if (qFuzzyCompare(devicePixelRatio, 1.0)) {
        return rect;
    }
    return QRect(qRound(rect.x() * devicePixelRatio), qRound(rect.y() * devicePixelRatio),
                 qRound(rect.width() * devicePixelRatio), qRound(rect.height() * devicePixelRatio));
}

void compositePaperColor(QImage& image, QPainter::CompositionMode mode, const QColor& paperColor)
{
    if (image.isNull()) {
        return;
    }
    QPainter painter(&image);
    painter.setCompositionMode(mode);
    painter.fillRect(image.rect(), paperColor);
}

} // namespace

RenderTask::RenderTask(Model::Page* page, RenderTaskParent* parent)
    : m_parent(parent)
    , m_dispatcher(RenderTaskDispatcher::instance())
    , m_settings(Settings::instance())
    , m_page(page)
    , m_taskSerial(nextSerial())
{
    setAutoDelete(false);
    m_dispatcher->addParent(m_parent, this);
}

RenderTask::~RenderTask()
{
    // A discarded task has left the dispatcher already, and may end on a pool thread.
    if (!m_discarded) {
        m_dispatcher->removeParent(m_parent);
    }
}

void RenderTask::discard(std::unique_ptr<RenderTask> task)
{
    RenderTask* const raw = task.get();
    raw->m_dispatcher->removeParent(raw->m_parent);
    raw->m_discarded = true;
    raw->cancel(true);
    {
        // While the run has not ended the task is either queued or running: neither the pool nor
        // the run can have let go of it.
        const std::lock_guard locker(raw->m_mutex);
        if (raw->m_running && !workPool()->tryTake(raw)) {
            raw->m_self = std::move(task);
            return;
        }
    }
    task.reset();
}

void RenderTask::start(const RenderParameters& renderParameters, const QRect& rect, bool prefetch)
{
    m_renderParameters = renderParameters;
    m_rect = rect;
    m_prefetch = prefetch;
    m_runSerial = nextSerial();
    m_documentHold = DocumentHold::of(m_page);

    {
        const std::lock_guard locker(m_mutex);
        m_running = true;
    }
    m_cancelState.store(0);

    workPool()->start(this, prefetch ? prefetchPriority : onDemandPriority);
}

void RenderTask::cancel(bool force)
{
    m_cancelState.store(force ? 2 : 1);
}

bool RenderTask::isRunning() const
{
    const std::lock_guard locker(m_mutex);
    return m_running;
}

void RenderTask::wait()
{
    // A run the pool has not picked up yet would make the caller wait for whatever work is queued
    // before it; taken out of the queue, it ends here as a canceled run would.
    if (workPool()->tryTake(this)) {
        finish(true);
        return;
    }
    std::unique_lock locker(m_mutex);
    m_waitCondition.wait(locker, [this]() { return !m_running; });
}

void RenderTask::deleteParentLater()
{
    QCoreApplication::postEvent(m_dispatcher, new DeleteParentLaterEvent(m_parent, m_taskSerial),
                                Qt::LowEventPriority);
}

bool RenderTask::isCanceled() const
{
    const int cancelState = m_cancelState.load();
    return m_prefetch ? cancelState == 2 : cancelState != 0;
}

void RenderTask::finish(bool canceled)
{
    m_renderParameters = defaultRenderParameters();
    if (canceled) {
        QCoreApplication::postEvent(m_dispatcher,
                                    new RenderTaskCanceledEvent(m_parent, m_runSerial),
                                    Qt::HighEventPriority);
    }
    // Let go of last: a discarded task goes first, then possibly the document, on this thread.
    const std::shared_ptr<const void> documentHold = std::move(m_documentHold);
    std::unique_ptr<RenderTask> self;
    const std::lock_guard locker(m_mutex);
    m_running = false;
    self = std::move(m_self);
    m_waitCondition.notify_all();
}

void RenderTask::run()
{
    QImage image;
    QRectF cropRect;
    if (!renderAndProcess(image, cropRect)) {
        finish(true);
        return;
    }
    QCoreApplication::postEvent(m_dispatcher,
                                new RenderTaskFinishedEvent(m_parent, m_runSerial,
                                                            m_renderParameters, m_rect, m_prefetch,
                                                            image, cropRect),
                                Qt::HighEventPriority);
    finish(false);
}

bool RenderTask::renderAndProcess(QImage& image, QRectF& cropRect) const
{
    if (isCanceled()) {
        return false;
    }

    const qreal devicePixelRatio = m_renderParameters.devicePixelRatio();
    const qreal scale = devicePixelRatio * m_renderParameters.scaleFactor();
    // The page stops drawing once the run is canceled, so a canceled or superseded render frees
    // its worker and the document's lock at once instead of after the whole page. The image it
    // then returns is null and the cancel state stays set, so the checks below discard it.
    image = m_page->render(m_renderParameters.resolutionX() * scale,
                           m_renderParameters.resolutionY() * scale, m_renderParameters.rotation(),
                           scaledRect(m_rect, devicePixelRatio), [this]() { return isCanceled(); });
    image.setDevicePixelRatio(devicePixelRatio);

    const RenderFlags flags = m_renderParameters.flags();
    const QColor paperColor = m_settings->pageItem().paperColor();

    if (flags.testFlag(DarkenWithPaperColor) || flags.testFlag(LightenWithPaperColor)) {
        if (isCanceled()) {
            return false;
        }
        compositePaperColor(image,
                            flags.testFlag(DarkenWithPaperColor)
                                ? QPainter::CompositionMode_Darken
                                : QPainter::CompositionMode_Lighten,
                            paperColor);
    }

    if (flags.testFlag(TrimMargins)) {
        if (isCanceled()) {
            return false;
        }
        cropRect = trimMargins(paperColor.rgb() | 0xff000000u, image);
    }

    if (flags.testFlag(ConvertToGrayscale)) {
        if (isCanceled()) {
            return false;
        }
        convertToGrayscale(image);
    }

    if (flags.testFlag(InvertColors)) {
        if (isCanceled()) {
            return false;
        }
        image.invertPixels(QImage::InvertRgb);
    }

    return !isCanceled();
}

QRectF RenderTask::trimMargins(QRgb paperColor, const QImage& image)
{
    if (image.isNull()) {
        return QRectF(0.0, 0.0, 1.0, 1.0);
    }
    const QImage pixels
        = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    const int width = pixels.width();
    const int height = pixels.height();

    const auto isContent = [&pixels, paperColor](int x, int y) {
        const QRgb pixel = reinterpret_cast<const QRgb*>(pixels.constScanLine(y))[x];
        return qAlpha(pixel) != 0 && (pixel | 0xff000000u) != paperColor;
    };
    const ContentSpan columns = contentSpan(width, [&](int x) {
        for (int y = 0; y < height; ++y) {
            if (isContent(x, y)) {
                return true;
            }
        }
        return false;
    });
    const ContentSpan rows = contentSpan(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            if (isContent(x, y)) {
                return true;
            }
        }
        return false;
    });
    return QRectF(qreal(columns.first) / width, qreal(rows.first) / height,
                  qreal(columns.last - columns.first) / width,
                  qreal(rows.last - rows.first) / height);
}

void RenderTask::convertToGrayscale(QImage& image)
{
    if (image.isNull()) {
        return;
    }
    if (image.depth() != 32) {
        image.convertTo(QImage::Format_ARGB32);
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int gray = qGray(line[x]);
            line[x] = qRgba(gray, gray, gray, qAlpha(line[x]));
        }
    }
}

} // namespace zelmora
