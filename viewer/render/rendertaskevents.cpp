#include "rendertaskevents.h"

namespace zelmora {

namespace {

QEvent::Type s_finishedType = QEvent::None;
QEvent::Type s_canceledType = QEvent::None;
QEvent::Type s_deleteParentLaterType = QEvent::None;

} // namespace

void registerRenderTaskEventTypes()
{
    if (s_finishedType != QEvent::None) {
        return;
    }
    s_deleteParentLaterType = QEvent::Type(QEvent::registerEventType());
    s_finishedType = QEvent::Type(QEvent::registerEventType());
    s_canceledType = QEvent::Type(QEvent::registerEventType());
}

QEvent::Type RenderTaskFinishedEvent::eventType()
{
    return s_finishedType;
}

RenderTaskFinishedEvent::RenderTaskFinishedEvent(RenderTaskParent* parent, quint64 runSerial,
                                                 const RenderParameters& renderParameters,
                                                 const QRect& rect, bool prefetch,
                                                 const QImage& image, const QRectF& cropRect)
    : QEvent(s_finishedType)
    , parent(parent)
    , runSerial(runSerial)
    , renderParameters(renderParameters)
    , rect(rect)
    , prefetch(prefetch)
    , image(image)
    , cropRect(cropRect)
{ }

RenderTaskFinishedEvent::~RenderTaskFinishedEvent() = default;

QEvent::Type RenderTaskCanceledEvent::eventType()
{
    return s_canceledType;
}

RenderTaskCanceledEvent::RenderTaskCanceledEvent(RenderTaskParent* parent, quint64 runSerial)
    : QEvent(s_canceledType)
    , parent(parent)
    , runSerial(runSerial)
{ }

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
