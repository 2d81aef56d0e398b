/*
 * Starts each search as a SearchRun owned jointly by the task and its pool job. Each run's signals
 * come back through one relay shared with every run.
 */
#include "viewer/searchtask.h"

#include "common/workpool.h"
#include "viewer/searchrelay.h"

#include <QThreadPool>

namespace zelmora {

SearchTask::SearchTask(QObject* parent)
    : QObject(parent)
    , m_relay(std::make_shared<SearchRelay>(this))
    , m_threadPool(std::make_shared<QThreadPool>())
{ }

SearchTask::~SearchTask()
{
    cancel();
    // Detaching after the cancel means a run still inside a page posts nothing more to the task
    // that is going away.
    m_relay->detach();
}

int SearchTask::progress() const
{
    // A cancelled run reports 0 even while it is still finishing its page.
    return m_latest && !m_latest->isCanceled() ? m_latest->progress() : 0;
}

bool SearchTask::wasCanceled() const
{
    return m_latest && m_latest->isCanceled();
}

int SearchTask::start(const QList<Model::Page*>& pages, const QString& text, bool matchCase,
                      bool wholeWords, int beginAtPage, bool parallelExecution)
{
    cancel();
    m_query = {text, matchCase, wholeWords};
    // The number grows before the run is made, so the run carries what currentRun() now returns;
    // the first run is 1.
    ++m_run;
    m_latest = std::make_shared<SearchRun>(m_run, pages, m_query, beginAtPage,
                                           parallelExecution ? m_threadPool : nullptr, m_relay);
    searchPool()->start([run = m_latest]() { run->execute(); });
    return m_run;
}

void SearchTask::cancel()
{
    if (m_latest) {
        m_latest->cancel();
    }
}

} // namespace zelmora
