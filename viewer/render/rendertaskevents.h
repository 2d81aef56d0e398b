#pragma once

#include "viewer/render/renderparameters.h"

#include <atomic>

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
//
// The two events of a run are made on a worker thread. Qt's event queue orders their making
// before their delivery, but under a lock inside the library that ThreadSanitizer cannot see;
// the release store that ends their construction and the acquire load in received() make that
// order visible.
class RenderTaskRunEvent : public QEvent
{
public:
    ~RenderTaskRunEvent() override;

    // On the GUI thread, before the event's fields are read.
    void received() const;

    RenderTaskParent* const parent;
    const quint64 runSerial;

protected:
    RenderTaskRunEvent(QEvent::Type type, RenderTaskParent* parent, quint64 runSerial);

    // Last in the constructors of the derived events.
    void published();

private:
    std::atomic_bool m_published {false};
};

class RenderTaskFinishedEvent : public RenderTaskRunEvent
{
public:
    static QEvent::Type eventType();

    RenderTaskFinishedEvent(RenderTaskParent* parent, quint64 runSerial,
                            const RenderParameters& renderParameters, const QRect& rect,
                            bool prefetch, const QImage& image, const QRectF& cropRect);
    ~RenderTaskFinishedEvent() override;

    const RenderParameters renderParameters;
    const QRect rect;
    const bool prefetch;
    const QImage image;
    const QRectF cropRect;
};

class RenderTaskCanceledEvent : public RenderTaskRunEvent
{
public:
    static QEvent::Type eventType();

    RenderTaskCanceledEvent(RenderTaskParent* parent, quint64 runSerial);
    ~RenderTaskCanceledEvent() override;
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
