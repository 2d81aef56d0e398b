#include "bench/countingpage.h"

#include "bench/benchdocuments.h"
#include "bench/renderlog.h"

#include <QElapsedTimer>

namespace zelmora::Bench {

CountingPage::CountingPage(Model::Page* page, int index, RenderLog* log)
    : m_page(page)
    , m_index(index)
    , m_log(log)
{ }

QImage CountingPage::render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                            const QRect& boundingRect) const
{
    const qint64 faults = threadMinorFaults();
    QElapsedTimer timer;
    timer.start();
    QImage image = m_page->render(horizontalResolution, verticalResolution, rotation, boundingRect);
    m_log->record({m_index, horizontalResolution, verticalResolution, rotation, boundingRect,
                   double(timer.nsecsElapsed()) / 1e9, threadMinorFaults() - faults});
    return image;
}

} // namespace zelmora::Bench
