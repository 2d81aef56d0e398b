#pragma once

#include <mutex>

#include <QList>
#include <QRectF>

namespace zelmora {

class SearchTask;

// Carries the signals of a search task's runs from the threads the runs execute on to the task,
// for as long as the task exists: each signal is posted to the task as a queued call, which the
// task emits on its own thread. Once the task has detached the relay nothing more is posted, and
// what was posted before goes with the task's posted events when it is destroyed; a run may end
// long after its task.
//
// Shared by the task and every run it started. detach() belongs to the task's thread; the signals
// are relayed from any thread.
class SearchRelay
{
public:
    explicit SearchRelay(SearchTask* task);

    void detach();

    void progressChanged(int progress, int run);
    void resultsReady(int index, const QList<QRectF>& results, int run);
    void runFinished(int run);

private:
    Q_DISABLE_COPY_MOVE(SearchRelay)

    template<typename Signal>
    void post(Signal signal);

    std::mutex m_mutex;
    // Null once the task has detached.
    SearchTask* m_task = nullptr;
};

} // namespace zelmora
