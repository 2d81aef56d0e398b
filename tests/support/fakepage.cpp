#include "fakepage.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QTransform>

namespace zelmora::Test {

FakePage::FakePage(const QSizeF& size, const QColor& color)
    : m_size(size)
    , m_color(color)
{ }

FakePage::~FakePage()
{
    release();
}

void FakePage::setColor(const QColor& color)
{
    const QMutexLocker locker(&m_mutex);
    m_color = color;
}

void FakePage::setContentRect(const QRectF& contentRect)
{
    const QMutexLocker locker(&m_mutex);
    m_contentRect = contentRect;
}

void FakePage::setFailing(bool failing)
{
    const QMutexLocker locker(&m_mutex);
    m_failing = failing;
}

void FakePage::hold()
{
    const QMutexLocker locker(&m_mutex);
    m_held = true;
}

void FakePage::release()
{
    const QMutexLocker locker(&m_mutex);
    m_held = false;
    m_changed.wakeAll();
}

bool FakePage::waitForRenderCalls(int count, int timeout)
{
    QDeadlineTimer deadline(timeout);
    QMutexLocker locker(&m_mutex);
    while (m_calls.size() < count) {
        if (!m_changed.wait(&m_mutex, deadline)) {
            return m_calls.size() >= count;
        }
    }
    return true;
}

QList<FakePage::RenderCall> FakePage::renderCalls() const
{
    const QMutexLocker locker(&m_mutex);
    return m_calls;
}

int FakePage::renderCallCount() const
{
    const QMutexLocker locker(&m_mutex);
    return int(m_calls.size());
}

QImage FakePage::render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                        const QRect& boundingRect) const
{
    QMutexLocker locker(&m_mutex);
    m_calls.append({horizontalResolution, verticalResolution, rotation, boundingRect});
    m_changed.wakeAll();
    while (m_held) {
        m_changed.wait(&m_mutex);
    }
    if (m_failing) {
        return QImage();
    }

    // The whole page as rendered: scaled, then turned clockwise about the origin.
    QTransform transform;
    transform.scale(horizontalResolution / 72.0, verticalResolution / 72.0);
    transform.rotate(90.0 * rotation);
    const QRect pageRect = transform.mapRect(QRectF(QPointF(), m_size)).toAlignedRect();
    const QRect target
        = boundingRect.isNull() ? pageRect.translated(-pageRect.topLeft()) : boundingRect;

    QImage image(target.size(), QImage::Format_RGB32);
    image.fill(m_color);
    if (!m_contentRect.isNull()) {
        QPainter painter(&image);
        painter.translate(-target.topLeft() - pageRect.topLeft());
        painter.setTransform(transform, true);
        painter.fillRect(QRectF(m_contentRect.x() * m_size.width(),
                                m_contentRect.y() * m_size.height(),
                                m_contentRect.width() * m_size.width(),
                                m_contentRect.height() * m_size.height()),
                         Qt::black);
    }
    return image;
}

} // namespace zelmora::Test
