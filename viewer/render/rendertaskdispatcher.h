#pragma once

#include <QHash>
#include <QObject>

namespace zelmora {

class RenderTask;
class RenderTaskParent;

// Receives the events that render tasks post from worker threads and hands each to its parent,
// but only while that parent's task exists and, for results, only for the task's latest run.
//
// One per process, made on the GUI thread by the first render task as a child of the application
// object; it lives and is used on the GUI thread only.
class RenderTaskDispatcher : public QObject
{
    Q_OBJECT

public:
    // Made on first use; the caller must be on the GUI thread.
    static RenderTaskDispatcher* instance();

    ~RenderTaskDispatcher() override;

    void addParent(RenderTaskParent* parent, const RenderTask* task);
    void removeParent(RenderTaskParent* parent);

    bool event(QEvent* event) override;

private:
    explicit RenderTaskDispatcher(QObject* parent);

    const RenderTask* liveTask(RenderTaskParent* parent) const;

    static RenderTaskDispatcher* s_instance;

    QHash<RenderTaskParent*, const RenderTask*> m_liveParents;
};

} // namespace zelmora
