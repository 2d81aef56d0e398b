#pragma once

#include "viewer/model/global.h"

#include <vector>

#include <QMutex>
#include <QRect>

namespace zelmora::Bench {

// One finished call of Model::Page::render, with its arguments as the page received them and
// its cost.
struct RenderRequest
{
    int pageIndex = 0;
    qreal horizontalResolution = 0.0;
    qreal verticalResolution = 0.0;
    Rotation rotation = Rotation0;
    // Null for the whole page; else in pixels of the whole rendered page.
    QRect rect;
    // Wall time spent inside the call, and the minor page faults of the calling thread meanwhile.
    double seconds = 0.0;
    qint64 minorFaults = 0;
};

// The renders that the counting pages of one benchmark made, in the order they finished. Pages
// record from the pool's worker threads; the benchmark reads on its own thread. All operations
// are thread-safe.
class RenderLog
{
public:
    void record(const RenderRequest& request);

    int count() const;
    // The requests from position `first` on.
    std::vector<RenderRequest> requests(int first = 0) const;

private:
    mutable QMutex m_mutex;
    std::vector<RenderRequest> m_requests;
};

} // namespace zelmora::Bench
