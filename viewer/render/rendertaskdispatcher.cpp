/*
 * Hands the events that render tasks post from worker threads to their parents on the GUI thread.
 * The live-parent hash is filled by addParent(), emptied by removeParent(), and maps each parent
 * to one task. Finished and canceled events reach the parent only when that task's run serial
 * equals the event's. A delete-parent-later event deletes the parent only when the task serial
 * matches.
 */
#include "viewer/render/rendertaskdispatcher.h"

#include "viewer/render/rendertask.h"
#include "viewer/render/rendertaskevents.h"
#include "viewer/render/rendertaskparent.h"

#include <memory>

#include <QCoreApplication>

namespace zelmora {

RenderTaskDispatcher* RenderTaskDispatcher::s_instance = nullptr;

RenderTaskDispatcher::RenderTaskDispatcher(QObject* parent)
    : QObject(parent)
{
    registerRenderTaskEventTypes();
}

RenderTaskDispatcher::~RenderTaskDispatcher()
{
    s_instance = nullptr;
}

RenderTaskDispatcher* RenderTaskDispatcher::instance()
{
    if (s_instance == nullptr) {
        // As a child of the application object it is deleted with it, and its destructor then
        // resets the pointer.
        s_instance = new RenderTaskDispatcher(QCoreApplication::instance());
    }
    return s_instance;
}

void RenderTaskDispatcher::addParent(RenderTaskParent* parent, const RenderTask* task)
{
    // Inserting a parent that is already present replaces its task, so a parent maps to one task
    // at a time.
    m_liveParents.insert(parent, task);
}

void RenderTaskDispatcher::removeParent(RenderTaskParent* parent)
{
    // Events still queued for this parent then find no task and are dropped, delete-parent-later
    // included.
    m_liveParents.remove(parent);
}

const RenderTask* RenderTaskDispatcher::liveTask(RenderTaskParent* parent) const
{
    return m_liveParents.value(parent, nullptr);
}

bool RenderTaskDispatcher::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == RenderTaskFinishedEvent::eventType()) {
        const auto* finished = static_cast<RenderTaskFinishedEvent*>(event);
        // Must come before any field is read: its acquire load pairs with the release store that
        // ends the event's construction.
        finished->received();
        const RenderTask* task = liveTask(finished->parent);
        // A result of an earlier run is dropped: an event carrying run serial 4 that arrives after
        // the task has moved to run serial 5 calls nothing.
        if (task != nullptr && task->runSerial() == finished->runSerial) {
            finished->parent->renderFinished(finished->renderParameters, finished->rect,
                                             finished->prefetch, finished->image,
                                             finished->cropRect);
        }
        return true;
    }
    if (type == RenderTaskCanceledEvent::eventType()) {
        const auto* canceled = static_cast<RenderTaskCanceledEvent*>(event);
        canceled->received();
        const RenderTask* task = liveTask(canceled->parent);
        if (task != nullptr && task->runSerial() == canceled->runSerial) {
            canceled->parent->renderCanceled();
        }
        return true;
    }
    if (type == DeleteParentLaterEvent::eventType()) {
        const auto* deleteLater = static_cast<DeleteParentLaterEvent*>(event);
        const RenderTask* task = liveTask(deleteLater->parent);
        // Matching the task serial, and not only the address, keeps a stale event from deleting a
        // newer parent that now lives at the same address.
        if (task != nullptr && task->taskSerial() == deleteLater->taskSerial) {
            // The parent owns its task, whose discard takes the parent out of the live set.
            const std::unique_ptr<RenderTaskParent> parent(deleteLater->parent);
        }
        return true;
    }
    return QObject::event(event);
}

} // namespace zelmora
