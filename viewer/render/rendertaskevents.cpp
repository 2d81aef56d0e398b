/*
 * Registers the three render-task event types once per process and builds the events that carry
 * them. The type numbers live in file-local variables that stay QEvent::None until registration,
 * which the dispatcher's constructor runs before any event is matched. Run events end their
 * construction with a release store that received() pairs with an acquire load.
 */
#include "viewer/render/rendertaskevents.h"

namespace zelmora {

namespace {

QEvent::Type s_finishedType = QEvent::None;
QEvent::Type s_canceledType = QEvent::None;
QEvent::Type s_deleteParentLaterType = QEvent::None;

} // namespace

void registerRenderTaskEventTypes()
{
    // Only the finished type is tested, since all three are set in the same call; a second
    // dispatcher reuses the types already registered.
    if (s_finishedType != QEvent::None) {
        return;
    }
    s_deleteParentLaterType = QEvent::Type(QEvent::registerEventType());
    s_finishedType = QEvent::Type(QEvent::registerEventType());
    s_canceledType = QEvent::Type(QEvent::registerEventType());
}

RenderTaskRunEvent::RenderTaskRunEvent(QEvent::Type type, RenderTaskParent* parent,
                                       quint64 runSerial)
    : QEvent(type)
    , parent(parent)
    , runSerial(runSerial)
{ }

RenderTaskRunEvent::~RenderTaskRunEvent() = default;

void RenderTaskRunEvent::published()
{
    // Release order: every field written before this store is visible to a thread whose acquire
    // load sees it.
    m_published.store(true, std::memory_order_release);
}

void RenderTaskRunEvent::received() const
{
    // The loaded value is thrown away; the load exists only for the ordering it gives.
    m_published.load(std::memory_order_acquire);
}

QEvent::Type RenderTaskFinishedEvent::eventType()
{
    return s_finishedType;
}

RenderTaskFinishedEvent::RenderTaskFinishedEvent(RenderTaskParent* parent, quint64 runSerial,
                                                 const RenderParameters& renderParameters,
                                                 const QRect& rect, bool prefetch,
                                                 const QImage& image, const QRectF& cropRect)
    : RenderTaskRunEvent(s_finishedType, parent, runSerial)
    , renderParameters(renderParameters)
    , rect(rect)
    , prefetch(prefetch)
    , image(image)
    , cropRect(cropRect)
{
    // Last, so every member initialiser comes before the release store.
    published();
}

RenderTaskFinishedEvent::~RenderTaskFinishedEvent() = default;

QEvent::Type RenderTaskCanceledEvent::eventType()
{
    return s_canceledType;
}

RenderTaskCanceledEvent::RenderTaskCanceledEvent(RenderTaskParent* parent, quint64 runSerial)
    : RenderTaskRunEvent(s_canceledType, parent, runSerial)
{
    published();
}

RenderTaskCanceledEvent::~RenderTaskCanceledEvent() = default;

QEvent::Type DeleteParentLaterEvent::eventType()
{
    return s_deleteParentLaterType;
}

DeleteParentLaterEvent::DeleteParentLaterEvent(RenderTaskParent* parent, quint64 taskSerial)
    : QEvent(s_deleteParentLaterType)
    , parent(parent)
    , taskSerial(taskSerial)
{ }

DeleteParentLaterEvent::~DeleteParentLaterEvent() = default;

} // namespace zelmora
