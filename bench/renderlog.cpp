/*
 * One mutex guards the vector between the recording worker threads and the reading thread; readers
 * get copies.
 */
#include "bench/renderlog.h"

#include <QMutexLocker>

namespace zelmora::Bench {

void RenderLog::record(const RenderRequest& request)
{
    const QMutexLocker locker(&m_mutex);
    m_requests.push_back(request);
}

int RenderLog::count() const
{
    const QMutexLocker locker(&m_mutex);
    return int(m_requests.size());
}

std::vector<RenderRequest> RenderLog::requests(int first) const
{
    const QMutexLocker locker(&m_mutex);
    // first is clamped to [0, size], so a negative or too-large position gives a full or empty
    // copy instead of an out-of-range iterator.
    return std::vector<RenderRequest>(m_requests.begin() + qBound(0, first, int(m_requests.size())),
                                      m_requests.end());
}

} // namespace zelmora::Bench
