#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>

namespace zelmora {

class RenderParameters;

// Owner of a render task, told about each run's end on the GUI thread through the render-task
// dispatcher, and only while the task exists.
class RenderTaskParent
{
public:
    virtual ~RenderTaskParent() = default;

    // `rect` is the requested rectangle in logical pixels; `cropRect` is null unless margins were
    // trimmed.
    virtual void renderFinished(const RenderParameters& renderParameters, const QRect& rect,
                                bool prefetch, const QImage& image, const QRectF& cropRect)
        = 0;
    virtual void renderCanceled() = 0;

protected:
    RenderTaskParent() = default;

private:
    Q_DISABLE_COPY_MOVE(RenderTaskParent)
};

} // namespace zelmora
