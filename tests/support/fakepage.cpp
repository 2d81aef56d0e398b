#include "fakepage.h"

#include <chrono>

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
    const std::lock_guard locker(m_mutex);
    m_color = color;
}

void FakePage::setContentRect(const QRectF& contentRect)
{
    const std::lock_guard locker(m_mutex);
    m_contentRect = contentRect;
}

void FakePage::setFailing(bool failing)
{
    const std::lock_guard locker(m_mutex);
    m_failing = failing;
}

void FakePage::setSearchResults(const QList<QRectF>& results)
{
    const std::lock_guard locker(m_mutex);
    m_searchResults = results;
}

QList<QRectF> FakePage::search(const QString&, bool, bool) const
{
    const std::lock_guard locker(m_mutex);
    return m_searchResults;
}

void FakePage::setCharacters(const QList<Model::TextCharacter>& characters)
{
    const std::lock_guard locker(m_mutex);
    m_characters = characters;
}

int FakePage::charactersCallCount() const
{
    const std::lock_guard locker(m_mutex);
    return m_charactersCalls;
}

QList<Model::TextCharacter> FakePage::characters() const
{
    const std::lock_guard locker(m_mutex);
    ++m_charactersCalls;
    return m_characters;
}

void FakePage::hold()
{
    const std::lock_guard locker(m_mutex);
    m_held = true;
}

void FakePage::release()
{
    const std::lock_guard locker(m_mutex);
    m_held = false;
    m_changed.notify_all();
}

bool FakePage::waitForRenderCalls(int count, int timeout)
{
    std::unique_lock locker(m_mutex);
    return m_changed.wait_for(locker, std::chrono::milliseconds(timeout),
                              [this, count]() { return m_calls.size() >= count; });
}

QList<FakePage::RenderCall> FakePage::renderCalls() const
{
    const std::lock_guard locker(m_mutex);
    return m_calls;
}

int FakePage::renderCallCount() const
{
    const std::lock_guard locker(m_mutex);
    return int(m_calls.size());
}

QImage FakePage::render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                        const QRect& boundingRect) const
{
    std::unique_lock locker(m_mutex);
    m_calls.append({horizontalResolution, verticalResolution, rotation, boundingRect});
    m_changed.notify_all();
    m_changed.wait(locker, [this]() { return !m_held; });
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
