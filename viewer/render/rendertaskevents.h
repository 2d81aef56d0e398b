#pragma once

#include "renderparameters.h"

#include <QEvent>
#include <QImage>
#include <QRect>
#include <QRectF>

namespace zelmora {

class RenderTaskParent;

// The events that carry a render task's outcome to the dispatcher on the GUI thread. Each names
// its parent by address and by a number that no other task or run has had, so that an event
// whose parent was destroyed, or whose run was superseded, finds no match even when a new
// parent now lives at the same address.
class RenderTaskFinishedEvent : public QEvent
{
public:
    static QEvent::Type eventType();

    RenderTaskFinishedEvent(RenderTaskParent* parent, quint64 runSerial,
                            const RenderParameters& renderParameters, const QRect& rect,
                            bool prefetch, const QImage& image, const QRectF& cropRect);
    ~RenderTaskFinishedEvent() override;

    RenderTaskParent* const parent;
    const quint64 runSerial;
    const RenderParameters renderParameters;
    const QRect rect;
    const bool prefetch;
    const QImage image;
    const QRectF cropRect;
};

class RenderTaskCanceledEvent : public QEvent
{
public:
    static QEvent::Type eventType();

    RenderTaskCanceledEvent(RenderTaskParent* parent, quint64 runSerial);
    ~RenderTaskCanceledEvent() override;

    RenderTaskParent* const parent;
    const quint64 runSerial;
};

class DeleteParentLaterEvent : public QEvent
{
public:
    static QEvent::Type eventType();

    DeleteParentLaterEvent(RenderTaskParent* parent, quint64 taskSerial);
    ~DeleteParentLaterEvent() override;

    RenderTaskParent* const parent;
    const quint64 taskSerial;
};

// Registers the three types, in the order delete-parent-later, finished, canceled; called once
// by the dispatcher when it is made.
void registerRenderTaskEventTypes();

} // namespace zelmora
